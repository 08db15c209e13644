#pragma once

#include "cash_api/cash_api.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace ledravine {

// One of several requests started together: its reply, or nothing when it
// failed. The first failure in time goes to `firstFailure`, for the banner.
QCoro::Task<std::optional<JsonObject>> settle(QCoro::Task<JsonObject> request,
                                              std::shared_ptr<std::exception_ptr> firstFailure);

// The meta answer and one page of a list, asked together.
struct MetaAndPage
{
    JsonObject meta;
    JsonObject page;
};

// Asks meta (through refreshSageCompany) and GET `path` at once. Fails with
// the first failure once both are over, so that neither is applied without
// the other.
QCoro::Task<MetaAndPage> metaAndPage(CashApi& api, QString path, Query query);

// The "total" of a paged reply: missing counts as 0; anything but a number
// fails with "Réponse serveur illisible : total des résultats invalide.".
qint64 totalOf(const JsonObject& reply);

// The records of a section's list loaded so far, page after page, and the
// server's total.
class PagedRecords
{
public:
    const JsonList& records() const { return m_records; }
    qint64 total() const { return m_total; }
    bool hasMore() const { return qint64(m_records.size()) < m_total; }
    // Counts the lists that replaced the one before (a first page), so that
    // a view knows a list it draws from its first card again.
    int generation() const { return m_generation; }

    // Takes in a page read (its "items" and "total"): appended with `more`,
    // else in place of what was loaded. Fails as totalOf() does, changing
    // nothing.
    void take(const JsonObject& page, bool more);

private:
    JsonList m_records;
    qint64 m_total = 0;
    int m_generation = 0;
};

}  // namespace ledravine
