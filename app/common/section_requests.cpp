/*
 * Loads replies side by side and gathers the pages of a list. settle() turns a request that throws
 * into an empty optional and a shared failure, which lets metaAndPage() wait for both requests
 * before it throws. PagedRecords::take() then appends a page or starts the list again.
 */
#include "common/section_requests.h"

#include "cash_api/cash_error.h"

namespace ledravine {

QCoro::Task<std::optional<JsonObject>> settle(QCoro::Task<JsonObject> request,
                                              std::shared_ptr<std::exception_ptr> firstFailure)
{
    try {
        co_return co_await std::move(request);
    } catch (...) {
        if (!*firstFailure)
            *firstFailure = std::current_exception();
    }
    co_return std::nullopt;
}

QCoro::Task<MetaAndPage> metaAndPage(CashApi& api, QString path, Query query)
{
    auto failure = std::make_shared<std::exception_ptr>();
    // QCoro tasks start when called, so both requests are under way before the first is awaited.
    auto metaRequest = settle(api.refreshSageCompany(), failure);
    auto pageRequest = settle(api.get(std::move(path), std::move(query)), failure);
    auto meta = co_await std::move(metaRequest);
    auto page = co_await std::move(pageRequest);
    if (*failure)
        std::rethrow_exception(*failure);
    // With no failure recorded, neither settle() returned nullopt, so both optionals hold a value.
    co_return MetaAndPage{std::move(*meta), std::move(*page)};
}

void PagedRecords::take(const JsonObject& page, bool more)
{
    // Read before any member changes, because totalOf() may throw.
    const qint64 total = totalOf(page);
    JsonList items = listOf(valueAt(page, "items"));
    m_total = total;
    if (!more) {
        m_records.clear();
        ++m_generation;
    }
    m_records.insert(m_records.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

qint64 totalOf(const JsonObject& reply)
{
    const Json& total = valueAt(reply, "total");
    if (total.is_null())
        return 0;
    // Both -1 and the text "12" are refused here.
    if (!total.is_number() || integerOf(total) < 0)
        throw CashError(QStringLiteral("Réponse serveur illisible : total des résultats invalide."));
    return integerOf(total);
}

}  // namespace ledravine
