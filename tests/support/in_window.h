#pragma once

#include "ui/button.h"
#include "ui/dialog.h"

#include <QWidget>

// Finding and pressing what an in-window dialog shows, for widget tests.
namespace ledravine::testsupport {

// Clicks the visible button reading `text` under `root`; false when none.
inline bool clickButton(QWidget* root, const QString& text)
{
    for (ui::Button* button : root->findChildren<ui::Button*>()) {
        if (button->isVisible() && button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

// The visible in-window dialog titled `title` under `host`; null when none.
inline ui::Dialog* dialogTitled(const QWidget& host, const QString& title)
{
    for (ui::Dialog* dialog : host.findChildren<ui::Dialog*>())
        if (dialog->isVisible() && dialog->title() == title)
            return dialog;
    return nullptr;
}

}  // namespace ledravine::testsupport
