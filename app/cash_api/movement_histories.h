#pragma once

#include "cash_api/json.h"

#include <QCoro/QCoroTask>

namespace ledravine {

class CashApi;

// The record with the histories of a payment attached: "allocation_history"
// first, then (and only then) "edit_history", each a failed request reading
// as an empty list. Other kinds come back unchanged, without a request. An
// id that is not a whole number asks nothing and reads as empty histories.
QCoro::Task<JsonObject> withHistories(CashApi& api, JsonObject movement);

}  // namespace ledravine
