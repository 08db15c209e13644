#pragma once

#include "calendar.h"
#include "json.h"

#include <chrono>
#include <string>

namespace ledravine::sandbox {

class Database;
struct Caller;

// Requests to read Sage again. The sandbox has no Sage to read: a request
// simply reports "complete" once the configured delay has passed, and its end
// becomes the time of the last reading. Callers hold the database lock.
class SageSync final {
public:
    SageSync(Database& db, const Clock& now, std::chrono::milliseconds delay) : m_db(db), m_now(now), m_delay(delay) { }

    // {"request_id", "status"}.
    Json request(const Caller& caller);
    // Query "request_id": {"request_id", "status"}, status "complete" or
    // "en_cours". 422 for an unreadable identifier, 404 for an unknown one.
    Json status(const Query& query);
    // When the last finished reading ended; `fallback` when none has.
    std::string lastReading(const std::string& fallback);

private:
    std::int64_t nowMillis() const;

    Database& m_db;
    const Clock& m_now;
    std::chrono::milliseconds m_delay;
};

}  // namespace ledravine::sandbox
