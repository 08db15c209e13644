#include "ui/screen_shortcuts.h"

#include "ui/dialog.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace ledravine::ui {

QString keyText(const QKeySequence& key)
{
    // The portable text: the native one is translated, and spelled with
    // symbols on macOS.
    return key.toString(QKeySequence::PortableText);
}

QString shortcutToolTip(const QString& text, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(text, keyText(key));
}

QString shortcutDescription(const QKeySequence& key)
{
    return QStringLiteral("Raccourci : ") + keyText(key);
}

void showShortcut(QWidget& control, const QString& name, const QKeySequence& key, const QString& description)
{
    control.setToolTip(shortcutToolTip(name, key));
    // Set after the tooltip: a control without text takes its tooltip as its
    // name, and the name says what the control is, not how to reach it.
    control.setAccessibleName(name);
    const QString shortcut = shortcutDescription(key);
    control.setAccessibleDescription(description.isEmpty() ? shortcut : description + QStringLiteral(". ") + shortcut);
}

bool dialogOver(const QWidget& screen)
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    // The kit's dialogs are drawn inside the window, as its children: Qt
    // counts none of them as a modal window.
    const QList<Dialog*> dialogs = screen.window()->findChildren<Dialog*>();
    return std::ranges::any_of(
        dialogs, [&screen](const Dialog* dialog) { return dialog->isVisible() && !dialog->isAncestorOf(&screen); });
}

ScreenShortcuts::ScreenShortcuts(QWidget& screen)
    : QObject(&screen)
    , m_screen(screen)
{
}

ScreenShortcuts::~ScreenShortcuts() = default;

QShortcut* ScreenShortcuts::add(const QString& group, const QKeySequence& key, const QString& text,
                                std::function<void()> run)
{
    // A window shortcut of the screen: Qt matches it only while the screen
    // is visible in the active window, wherever the focus is there.
    auto* shortcut = new QShortcut(key, &m_screen);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, run = std::move(run)] {
        if (!dialogOver(m_screen))
            run();
    });
    list(group, key, text);
    return shortcut;
}

void ScreenShortcuts::list(const QString& group, const QKeySequence& key, const QString& text)
{
    groupNamed(group).lines.append({keyText(key), text});
}

void ScreenShortcuts::list(KeyGroup group)
{
    m_groups.append(std::move(group));
}

KeyGroup& ScreenShortcuts::groupNamed(const QString& title)
{
    for (KeyGroup& group : m_groups) {
        if (group.title == title)
            return group;
    }
    m_groups.append({title, {}});
    return m_groups.last();
}

}  // namespace ledravine::ui
