#pragma once

#include "calendar.h"
#include "json.h"

#include <chrono>
#include <deque>
#include <map>
#include <string>

namespace ledravine::sandbox {

class Database;
struct Caller;

// Requests to read Sage again. The sandbox has no Sage to read: a request
// simply reports "complete" once the configured delay has passed, and its end
// becomes the time of the last reading. Callers hold the database lock.
class SageSync final
{
public:
    SageSync(Database& db, const Clock& now, std::chrono::milliseconds delay)
        : m_db(db)
        , m_now(now)
        , m_delay(delay)
    {
    }

    // Read requests one account may make within any minute: a cashier presses
    // the button and waits for the reading, so more than this is a runaway.
    static constexpr std::size_t requestsPerMinute = 10;

    // {"request_id", "status"}. ApiError 429 beyond requestsPerMinute for the
    // caller's account.
    Json request(const Caller& caller);
    // Query "request_id": {"request_id", "status"}, status "complete" or
    // "en_cours". 422 for an unreadable identifier, 404 for an unknown one.
    Json status(const Query& query);
    // When the last finished reading ended; `fallback` when none has.
    std::string lastReading(const std::string& fallback);
    // The query lastReading runs, bound with the current time in milliseconds;
    // it is answered through the index on the reading's end.
    static const char* const lastReadingQuery;

private:
    std::int64_t nowMillis() const;

    Database& m_db;
    const Clock& m_now;
    std::chrono::milliseconds m_delay;
    // Per account, when its requests of the last minute came, oldest first.
    std::map<std::string, std::deque<std::chrono::system_clock::time_point>> m_recent;
};

}  // namespace ledravine::sandbox
