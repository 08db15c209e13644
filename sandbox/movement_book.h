#pragma once

#include "calendar.h"
#include "json.h"
#include "page_ends.h"

#include <cstdint>

namespace ledravine::sandbox {

class Database;
class DayLedger;
class DocumentCatalog;
struct Caller;

// The cash movements and every change to them. Each change is one transaction;
// a change on a locked day re-closes the day with its counted cash kept.
// Refusals are ApiError with a French detail. Callers hold the database lock.
class MovementBook final
{
public:
    MovementBook(Database& db, DayLedger& ledger, DocumentCatalog& documents, const Clock& now)
        : m_db(db)
        , m_ledger(ledger)
        , m_documents(documents)
        , m_now(now)
    {
    }

    struct Recorded
    {
        Json reply;
        // True when the request identifier was already known and the reply is
        // the first one's.
        bool repeated = false;
    };

    // Body of a new movement ("request_id", "kind", "operation_day", "method",
    // "mode", "amount", "doc_key", "client_code", "label", "category", "payee",
    // "note", "external_ref"). Recorded once per "request_id": a repeat answers
    // the movement recorded first, whatever else it holds.
    Recorded create(const Caller& caller, const Json& body);
    // Query "date_from", "date_to", "kind", "doc_key", "client_code", "limit"
    // (default 100, at most 1000), "offset": oldest first, with "total" and
    // "locked_until".
    Json list(const Query& query);

    // Body {"reason"}. A locked day needs the correction right.
    Json cancel(const Caller& caller, std::int64_t id, const Json& body);
    // Marks a payment linked to a document as entered in Sage.
    Json reconcile(const Caller& caller, std::int64_t id);
    // Body {"revision", "mode", "amount", "method", "operation_day", "label",
    // "note", "external_ref", "reason"}; needs the correction right and the
    // current revision.
    Json correct(const Caller& caller, std::int64_t id, const Json& body);
    // Body {"doc_key"}: moves a payment to another open document of its client
    // whose balance covers it.
    Json reallocate(const Caller& caller, std::int64_t id, const Json& body);

    Json allocationHistory(std::int64_t id);
    Json correctionHistory(std::int64_t id);

private:
    struct Stored;

    Stored load(std::int64_t id);
    Json reply(std::int64_t id);
    void afterChange(const std::string& docKey, const std::string& day);

    Database& m_db;
    DayLedger& m_ledger;
    DocumentCatalog& m_documents;
    const Clock& m_now;
    PageEnds m_pageEnds;
};

}  // namespace ledravine::sandbox
