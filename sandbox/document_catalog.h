#pragma once

#include "json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ledravine::sandbox {

class Database;

// What the cash book needs to know about one Sage document to accept a payment.
struct DocumentState
{
    std::string docKey;
    std::string clientCode;
    std::string amountSource;
    std::string status;
    std::int64_t remainingCents = 0;
    std::int64_t unreconciledCents = 0;
    // The net minus what Sage shows as paid (0 when the amount is unknown):
    // what this system's unreconciled payments may add up to.
    std::int64_t openCents = 0;

    // What a payment may still take, `ownShare` being the part of the
    // unreconciled payments that belongs to the payment being corrected.
    // ApiError 409 when the figures add up beyond 64-bit cents.
    std::int64_t available(std::int64_t ownShare = 0) const;
};

// The Sage documents and client accounts the bridge has read, with the amounts
// derived from the payments recorded here. Callers hold the database lock.
class DocumentCatalog final
{
public:
    explicit DocumentCatalog(Database& db)
        : m_db(db)
    {
    }

    // Query "q" (number, client code or name, reference), "status", "type_doc",
    // "invoices_only", "date_from", "date_to", "limit" (default 80, at most
    // 1000), "offset". Answers "items" (newest first) and "total".
    Json list(const Query& query);
    // Query "key": {"item": the document with its "reference" and
    // "document_links"}. 422 without key, 404 for an unknown one.
    Json detail(const Query& query);
    // Query "q" (code or name) and "limit" (default 30, at most 200).
    Json clients(const Query& query);

    std::optional<DocumentState> find(const std::string& docKey);
    bool clientExists(const std::string& code);
    // Recomputes the derived amounts and status of one document from its
    // payments; of every document when `docKey` is empty.
    void refresh(const std::string& docKey);

    // Sage's name for a document type.
    static std::string typeLabel(std::int64_t typeDoc);

private:
    Database& m_db;
};

}  // namespace ledravine::sandbox
