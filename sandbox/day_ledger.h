#pragma once

#include "calendar.h"
#include "json.h"

#include <cstdint>
#include <string>

namespace ledravine::sandbox {

class Database;
struct Caller;

// The cash drawer day by day: expected balances, the day summary and report,
// and the closings that lock days. A day is locked when it is on or before the
// last closed day. The drawer of a day opens with the cash counted at the last
// closing before it, plus the cash movements of the days in between. Callers
// hold the database lock.
class DayLedger final
{
public:
    DayLedger(Database& db, const Clock& now)
        : m_db(db)
        , m_now(now)
    {
    }

    // Query "day": expected cash, invoice figures and the day's closing.
    Json summary(const Query& query);
    // Query "day": the day's movements oldest first, opening and closing cash.
    Json dailyReport(const Query& query);
    // Every closing, newest first, with "locked_until".
    Json closings();
    // Body {"day", "counted_amount" (text)}: closes the day with the expected
    // cash computed here. 422 for a bad day, a future day, an unreadable amount
    // or one beyond the ceiling; 409 when the day is already closed or comes
    // before the first recorded day; 403 for a day of the locked period without
    // the correction right (with it, the next closed day is closed again).
    Json close(const Caller& caller, const Json& body);

    // The last closed day, "" when none.
    std::string lockedUntil();
    bool isLocked(const std::string& day) { return isLocked(day, lockedUntil()); }
    static bool isLocked(const std::string& day, const std::string& lockedUntil);
    // Cash expected in the drawer at the end of `day`; ApiError 409 when the
    // total does not fit in 64-bit cents.
    std::int64_t endBalance(const std::string& day);
    // A change on a locked day reopens and recloses it, which needs the
    // correction right: ApiError 403 with `refusal` without it.
    void requireReopenRight(const Caller& caller, const std::string& day, const std::string& refusal);
    // After a change on a locked day: the closing whose expected cash covers
    // `day` (the first on or after it) is computed again; its counted cash
    // stays as it was counted.
    void recloseCovering(const std::string& day);

private:
    std::int64_t openingBalance(const std::string& day);
    // The day of the earliest movement; today when there is none.
    std::string firstRecordedDay();
    Json closingJson(const std::string& day);
    std::string requiredDay(const Query& query);

    Database& m_db;
    const Clock& m_now;
};

}  // namespace ledravine::sandbox
