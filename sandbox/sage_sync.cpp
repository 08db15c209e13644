/*
 * Simulates a reading as one row whose end is fixed when it is inserted; nothing updates the row
 * afterwards. It counts as complete once the injected clock reaches ready_at_ms, and the same
 * comparison picks the last reading. The end is stored twice, in milliseconds for comparing and as
 * text for giving back. The window behind the request limit lives in memory only, so it starts
 * empty with each new object.
 */
#include "sage_sync.h"

#include "accounts.h"
#include "api_error.h"
#include "database.h"
#include "query_fields.h"

#include <limits>

namespace ledravine::sandbox {

std::int64_t SageSync::nowMillis() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_now().time_since_epoch()).count();
}

const char* const SageSync::lastReadingQuery =
    "SELECT ready_at FROM sync_requests WHERE ready_at_ms <= ? ORDER BY ready_at_ms DESC LIMIT 1";

Json SageSync::request(const Caller& caller)
{
    const auto now = m_now();
    auto& recent = m_recent[caller.username];
    // A time exactly one minute old leaves the window: after ten requests at 12:00:00, an eleventh
    // passes at 12:01:00. Refused requests are not recorded, so retrying does not lengthen the
    // wait.
    while (!recent.empty() && recent.front() <= now - std::chrono::minutes(1))
        recent.pop_front();
    if (recent.size() >= requestsPerMinute) {
        throw ApiError(429,
                       "Trop de demandes de lecture Sage : " + std::to_string(requestsPerMinute)
                           + " par minute au plus. Réessayez dans un instant.");
    }
    recent.push_back(now);
    const auto readyAt = now + m_delay;
    m_db.run("INSERT INTO sync_requests(requested_by, created_at, ready_at_ms, ready_at) VALUES (?, ?, ?, ?)",
             caller.username, timestamp(now),
             std::chrono::duration_cast<std::chrono::milliseconds>(readyAt.time_since_epoch()).count(),
             timestamp(readyAt));
    // The caller's lock keeps another insert from changing this identifier first.
    return Json{{"request_id", m_db.lastInsertId()}, {"status", "en_cours"}};
}

Json SageSync::status(const Query& query)
{
    const auto id = QueryFields(query).integer("request_id", 0, 1, std::numeric_limits<std::int64_t>::max(),
                                               "Identifiant de lecture (« request_id ») invalide.");
    if (id == 0)
        throw ApiError(422, "Identifiant de lecture (« request_id ») manquant.");
    auto row = m_db.query("SELECT ready_at_ms FROM sync_requests WHERE id = ?", id);
    if (!row.step())
        throw ApiError(404, "Demande de lecture Sage introuvable.");
    return Json{{"request_id", id}, {"status", nowMillis() >= row.integer(0) ? "complete" : "en_cours"}};
}

std::string SageSync::lastReading(const std::string& fallback)
{
    auto row = m_db.query(lastReadingQuery, nowMillis());
    return row.step() ? row.text(0) : fallback;
}

}  // namespace ledravine::sandbox
