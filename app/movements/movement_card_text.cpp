#include "movements/movement_card_text.h"

#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"

namespace ledravine {

MovementCardText cardFor(const JsonObject& movement)
{
    MovementCardText card;
    const MovementRecord record(movement);
    const QString kind = record.kind();
    card.entry = isEntryKind(kind);
    card.cancelled = record.voided();
    card.title = kindLabel(kind) + QStringLiteral(" N° ") + record.idText();
    if (card.cancelled)
        card.title += QStringLiteral(" • Annulé");
    card.subtitle = record.label() + QStringLiteral(" • ") + methodLabel(record.method());
    card.amount = (card.entry ? QStringLiteral("+") : QStringLiteral("-")) + displayAmount(record.amountCents());
    return card;
}

}  // namespace ledravine
