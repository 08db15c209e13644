#include "ui/shortcut_sheet.h"

#include "ui/text_line.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ledravine::ui {

namespace {

// The key in a rounded cap, as printed on a keyboard.
QLabel* keyCap(const QString& key)
{
    auto* cap = new QLabel(key);
    cap->setObjectName(QStringLiteral("shortcutKey"));
    cap->setFont(bodyFont(13, QFont::DemiBold));
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(
        QStringLiteral("#shortcutKey { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 1px 6px; }")
            .arg(colors::navy.name(), colors::surface.name(), colors::outline.name()));
    cap->setAccessibleName(key);
    return cap;
}

}  // namespace

ShortcutSheet::ShortcutSheet(const QList<KeyGroup>& groups, QWidget* parent)
    : Dialog(sheetTitle, parent)
{
    setObjectName(QStringLiteral("shortcutSheet"));
    setCardSize(540);
    // One grid for every group, so that the texts line up from top to
    // bottom; tight rows, so that the whole list fits a laptop's screen.
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const KeyGroup& group : groups) {
        if (row > 0)
            grid->setRowMinimumHeight(row++, 6);
        QLabel* heading = textLine(group.title, colors::muted, 13, QFont::DemiBold);
        heading->setObjectName(QStringLiteral("shortcutGroup"));
        grid->addWidget(heading, row++, 0, 1, 2);
        for (const KeyLine& line : group.lines) {
            grid->addWidget(keyCap(line.key), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
            QLabel* text = textLine(line.text, colors::navy, 14);
            text->setObjectName(QStringLiteral("shortcutText"));
            grid->addWidget(text, row++, 1, Qt::AlignVCenter);
        }
    }
    bodyLayout()->addLayout(grid);
    connect(addButton(QStringLiteral("Fermer"), Button::Variant::Filled), &Button::clicked, this, &QDialog::accept);
}

ShortcutSheet::~ShortcutSheet() = default;

}  // namespace ledravine::ui
