#pragma once

#include "cash_api/json.h"

#include <QString>

namespace ledravine {

// The texts and marks of the card that stands for one movement.
struct MovementCardText
{
    // kindLabel + " N° " + id, with " • Annulé" for a cancelled movement.
    QString title;
    // label + " • " + method label.
    QString subtitle;
    // "+" or "-" then the amount with its currency; a cancelled movement
    // keeps its sign, a zero amount has none.
    QString amount;
    // Money in ("versement", "fonds"): down-left arrow on green; otherwise
    // up-right arrow on orange.
    bool entry = false;
    // "voided" is the JSON value true: the amount is greyed.
    bool cancelled = false;
};

// The card of a MovementRecord; missing keys read as empty texts or zero.
MovementCardText cardFor(const JsonObject& movement);

}  // namespace ledravine
