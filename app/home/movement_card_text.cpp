/*
 * Turns a movement's JSON into the texts and flags of its card, so that whoever draws the card
 * needs no JSON.
 */
#include "home/movement_card_text.h"

#include "cash_api/formatting.h"

namespace ledravine {

MovementCardText cardFor(const JsonObject& movement)
{
    MovementCardText card;
    const QString kind = textAt(movement, "kind");
    card.entry = isEntryKind(kind);
    card.cancelled = flagAt(movement, "voided");
    card.title = kindLabel(kind) + QStringLiteral(" N° ") + textAt(movement, "id");
    if (card.cancelled)
        card.title += QStringLiteral(" • Annulé");
    card.subtitle = textAt(movement, "label") + QStringLiteral(" • ") + methodLabel(valueAt(movement, "method"));
    // The sign follows from the kind alone, so a cancelled movement keeps it; only the title and
    // the flag tell it apart.
    card.amount = (card.entry ? QStringLiteral("+") : QStringLiteral("-")) + displayAmount(valueAt(movement, "amount_cents"));
    return card;
}

}  // namespace ledravine
