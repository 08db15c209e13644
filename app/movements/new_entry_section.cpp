/*
 * Builds a column of clickable cards, one per kind of movement, from the fixed table that
 * entryKinds() returns. The constructor turns each entry into a ui::ListCard named after the kind
 * code, and a click sends that same code out through kindChosen(). card() finds a card again by
 * the same name, so the code is what ties table, widget and signal together.
 */
#include "movements/new_entry_section.h"

#include "cash_api/movement_kinds.h"
#include "ui/list_card.h"
#include "ui/section_heading.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QVBoxLayout>

namespace ledravine {

const QList<EntryKind>& entryKinds()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The constructor walks it in order: moving an entry here moves its card on screen.
    static const QList<EntryKind> offers = {
        {kinds::payment, ui::icons::callReceived, QStringLiteral("Versement client"),
         QStringLiteral("Règlement partiel ou complet lié à une pièce Sage")},
        {kinds::expense, ui::icons::callMade, QStringLiteral("Dépense"),
         QStringLiteral("Décaissement avec catégorie et bénéficiaire")},
        {kinds::deposit, ui::icons::addCard, QStringLiteral("Fond de caisse"),
         QStringLiteral("Apport d’espèces dans la caisse")},
        {kinds::withdrawal, ui::icons::outbound, QStringLiteral("Sortie de caisse"),
         QStringLiteral("Retrait ou remise d’espèces")},
    };
    return offers;
}

NewEntrySection::NewEntrySection(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(new ui::SectionHeading(QStringLiteral("Saisir un mouvement"), nullptr, this));

    layout->addWidget(ui::textLine(
        QStringLiteral("Les versements peuvent être liés à une pièce Sage ou à un compte client."), ui::colors::muted));
    layout->addSpacing(4);

    for (const EntryKind& kind : entryKinds()) {
        // Same marks as the movement cards: green for money in, orange for money out.
        const bool entry = isEntryKind(kind.code);
        ui::CardRow row;
        row.icon = kind.icon;
        row.badgeBackground = entry ? ui::colors::tintGreen : ui::colors::tintOrange;
        row.badgeForeground = entry ? ui::colors::success : ui::colors::warning;
        row.title = kind.title;
        row.subtitle = kind.subtitle;
        row.chevron = true;
        auto* card = new ui::ListCard(row, this);
        // This name is the key card() searches by, so each code must appear once in the table;
        // with a duplicate, card() would return the first.
        card->setObjectName(kind.code);
        // The lambda keeps its own copy of the code, so it does not depend on the loop variable
        // once the constructor has returned.
        connect(card, &ui::ListCard::clicked, this, [this, code = kind.code] { Q_EMIT kindChosen(code); });
        layout->addWidget(card);
        m_cards.append(card);
    }
    // Takes the spare height below the last card, so the cards stay together at the top.
    layout->addStretch(1);
}

NewEntrySection::~NewEntrySection() = default;

ui::ListCard* NewEntrySection::card(const QString& code) const
{
    for (auto* card : m_cards) {
        if (card->objectName() == code)
            return card;
    }
    return nullptr;
}

}  // namespace ledravine
