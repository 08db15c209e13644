/*
 * Completes a payment record with its two histories, fetched by one request after the other. Each
 * request absorbs its own CashError, so one failure neither prevents the other request nor loses
 * the movement.
 */
#include "cash_api/movement_histories.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/records.h"

namespace ledravine {

namespace {

// A history of a payment; a request that fails reads as an empty history.
QCoro::Task<JsonList> historyOf(CashApi& api, QString path)
{
    try {
        const JsonObject reply = co_await api.get(std::move(path));
        co_return listOf(valueAt(reply, "items"));
    } catch (const CashError&) {
        co_return JsonList{};
    }
}

}  // namespace

QCoro::Task<JsonObject> withHistories(CashApi& api, JsonObject movement)
{
    // The view refers to `movement`, which the coroutine owns by value, so it stays valid while
    // the requests are pending.
    const MovementRecord record(movement);
    if (!record.isPayment())
        co_return movement;
    JsonList allocations;
    JsonList corrections;
    if (const auto id = record.id()) {
        const QString base = endpoints::movement(*id);
        allocations = co_await historyOf(api, base + QStringLiteral("/affectations"));
        corrections = co_await historyOf(api, base + QStringLiteral("/modifications"));
    }
    // An empty JsonList becomes the JSON list [], not null.
    movement["allocation_history"] = Json(std::move(allocations));
    movement["edit_history"] = Json(std::move(corrections));
    co_return movement;
}

}  // namespace ledravine
