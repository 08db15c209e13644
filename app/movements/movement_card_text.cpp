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
    // An amount that reads as zero (unreadable ones included) has no direction
    // to show: "-0,00 F" would look like money that left.
    const qint64 cents = centsOf(record.amountCents());
    const QString sign = cents == 0 ? QString() : card.entry ? QStringLiteral("+") : QStringLiteral("-");
    card.amount = sign + displayAmount(record.amountCents());
    return card;
}

}  // namespace ledravine
