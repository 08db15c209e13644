#pragma once

#include "ui/dialog.h"
#include "ui/screen_shortcuts.h"

namespace ledravine::ui {

// "Raccourcis clavier": every key of `groups`, each heading followed by its
// keys, one line each (the key in a small key cap, then what it does), and
// the button "Fermer". Drawn in `parent`'s window like the other dialogs;
// Escape, a tap outside or "Fermer" close it.
class ShortcutSheet final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutSheet)

public:
    ShortcutSheet(const QList<KeyGroup>& groups, QWidget* parent);
    ~ShortcutSheet() override;

    static inline const QString sheetTitle = QStringLiteral("Raccourcis clavier");
};

}  // namespace ledravine::ui
