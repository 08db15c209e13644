#pragma once

#include "ui/icons.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace ledravine {

namespace ui {
class ListCard;
}

// One kind of movement offered by the "Nouvelle saisie" section.
struct EntryKind
{
    QString code;
    ui::Icon icon;
    QString title;
    QString subtitle;
};

// The four kinds in the order they are offered: customer payment, expense,
// float deposit, cash withdrawal.
const QList<EntryKind>& entryKinds();

// The items of the "Nouvelle saisie" section: the heading "Saisir un
// mouvement", the explanatory line and one card per kind. The home screen
// puts it in its scrolling section area; choosing a card (click, Enter or
// Space) emits kindChosen() with the kind code, and the home screen opens
// the form for it.
class NewEntrySection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewEntrySection)

public:
    explicit NewEntrySection(QWidget* parent = nullptr);
    ~NewEntrySection() override;

    // The card of `code`, or null when no card has that kind.
    ui::ListCard* card(const QString& code) const;

Q_SIGNALS:
    void kindChosen(const QString& kind);

private:
    QList<ui::ListCard*> m_cards;
};

}  // namespace ledravine
