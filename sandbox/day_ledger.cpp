/*
 * Works out how much cash the drawer should hold on a given day and records the counts that close
 * days. A balance starts from the counted cash of the last earlier closing and adds the net cash
 * of the days after it, so a stored count becomes the base for what follows. The reports read that
 * balance, while close() checks the day, stores expected and counted cash in one transaction, then
 * has the next closing computed again. Days are ISO text, and comparing them as text gives
 * calendar order.
 */
#include "day_ledger.h"

#include "accounts.h"
#include "amount_text.h"
#include "api_error.h"
#include "body_fields.h"
#include "database.h"
#include "movement_rows.h"
#include "query_fields.h"
#include "sql_filter.h"

namespace ledravine::sandbox {

namespace {

Json lockedValue(const std::string& lockedUntil)
{
    return lockedUntil.empty() ? Json(nullptr) : Json(lockedUntil);
}

// high * 2^32 + low, as invoice_days keeps remaining cents; refused as any
// other total beyond 64-bit cents.
std::int64_t splitTotal(std::int64_t high, std::int64_t low)
{
    // Both the multiplication and the final addition are checked. With high = 1 and low = 5 the
    // result is 4294967296 + 5 = 4294967301.
    std::int64_t whole = 0;
    if (__builtin_mul_overflow(high, std::int64_t{1} << 32, &whole))
        refuseTotalOutOfRange();
    return checkedSum(whole, low);
}

}  // namespace

std::string DayLedger::lockedUntil()
{
    // MAX without GROUP BY gives one row even on an empty table, with a NULL in it. That is why
    // the step is not tested but the column is.
    auto row = m_db.query("SELECT MAX(day) FROM closings");
    row.step();
    return row.isNull(0) ? std::string() : row.text(0);
}

bool DayLedger::isLocked(const std::string& day, const std::string& lockedUntil)
{
    return !lockedUntil.empty() && day <= lockedUntil;
}

std::int64_t DayLedger::openingBalance(const std::string& day)
{
    // The comparison is strict: a closing of `day` itself must not feed that day's opening, or its
    // own count would replace the cash it is checked against.
    auto closing = m_db.query("SELECT day, counted_cents FROM closings WHERE day < ? ORDER BY day DESC LIMIT 1", day);
    // Left empty when no closing comes before `day`. Any day sorts after the empty text, so the
    // query below then starts from the first day that has cash.
    std::string since;
    std::int64_t counted = 0;
    if (closing.step()) {
        since = closing.text(0);
        counted = closing.integer(1);
    }
    // Added here rather than by SQL's SUM, so that a total out of range is a
    // clean refusal; the days since the last closing are few.
    auto days = m_db.query("SELECT net_cents FROM day_cash WHERE day > ? AND day < ?", since, day);
    // With 10000 counted on the 1st, +2500 net on the 2nd and -700 on the 3rd, the 4th opens with
    // 11800. The net of the 1st is left out, as its count already includes it.
    std::int64_t balance = counted;
    while (days.step())
        balance = checkedSum(balance, days.integer(0));
    return balance;
}

std::int64_t DayLedger::endBalance(const std::string& day)
{
    return checkedSum(openingBalance(day), m_db.scalar(0, "SELECT net_cents FROM day_cash WHERE day = ?", day));
}

std::string DayLedger::firstRecordedDay()
{
    auto row = m_db.query("SELECT MIN(operation_day) FROM movements");
    row.step();
    // Today stands in when nothing is recorded, so on an empty book close() refuses past days and
    // accepts today alone.
    return row.isNull(0) ? localDay(m_now()) : row.text(0);
}

void DayLedger::requireReopenRight(const Caller& caller, const std::string& day, const std::string& refusal)
{
    if (isLocked(day) && !caller.canEdit)
        throw ApiError(403, refusal);
}

void DayLedger::recloseCovering(const std::string& day)
{
    // One closing is enough. Later ones open from this closing's counted cash, which does not
    // change here, so their expected cash stays right.
    auto covering = m_db.query("SELECT day, counted_cents FROM closings WHERE day >= ? ORDER BY day LIMIT 1", day);
    if (!covering.step())
        return;
    const std::string closed = covering.text(0);
    const std::int64_t counted = covering.integer(1);
    // Read back from the tables, so the change that calls for this must already be written when
    // the method runs.
    const std::int64_t expected = endBalance(closed);
    m_db.run("UPDATE closings SET expected_cents = ?, difference_cents = ?, updated_at = ? WHERE day = ?", expected,
             checkedDifference(counted, expected), timestamp(m_now()), closed);
}

namespace {

constexpr const char* closingColumns =
    "SELECT day, expected_cents, counted_cents, difference_cents, author, created_at, updated_at FROM closings ";

Json closingOf(const Statement& row)
{
    return Json{{"day", row.text(0)},
                {"expected_cents", row.integer(1)},
                {"counted_cents", row.integer(2)},
                {"difference_cents", row.integer(3)},
                {"author", row.text(4)},
                {"created_at", row.text(5)},
                {"updated_at", row.text(6)}};
}

}  // namespace

Json DayLedger::closingJson(const std::string& day)
{
    auto row = m_db.query(std::string(closingColumns) + "WHERE day = ?", day);
    return row.step() ? closingOf(row) : Json(nullptr);
}

std::string DayLedger::requiredDay(const Query& query)
{
    std::string day = QueryFields(query).day("day", "Jour invalide : AAAA-MM-JJ attendu.");
    if (day.empty())
        throw ApiError(422, "Indiquez le jour (paramètre « day »).");
    return day;
}

Json DayLedger::summary(const Query& query)
{
    const std::string day = requiredDay(query);
    // The invoice figures add up all days to `day` included, not that day alone. Unpaid cents come
    // as two sums, high and low, which splitTotal() joins below; COALESCE gives zeros when no
    // invoice day matches.
    auto invoices =
        m_db.query("SELECT COALESCE(SUM(paid), 0), COALESCE(SUM(unpaid), 0), COALESCE(SUM(unpaid_high), 0), "
                   "COALESCE(SUM(unpaid_low), 0) FROM invoice_days WHERE day <= ?",
                   day);
    stepInRange(invoices);
    return Json{{"day", day},
                {"balance_cents", endBalance(day)},
                {"invoices_remaining_cents", splitTotal(invoices.integer(2), invoices.integer(3))},
                {"invoices_paid", invoices.integer(0)},
                {"invoices_unpaid", invoices.integer(1)},
                {"closing", closingJson(day)},
                {"locked_until", lockedValue(lockedUntil())}};
}

Json DayLedger::dailyReport(const Query& query)
{
    const std::string day = requiredDay(query);
    const std::string locked = lockedUntil();
    auto rows = m_db.query(std::string(movementSelect) + "WHERE m.operation_day = ? ORDER BY m.id", day);
    Json movements = Json::array();
    while (rows.step())
        movements.push_back(movementJson(rows, locked));
    // Read apart from the day's net because the reply shows the opening too; their sum is what
    // endBalance() would return.
    const std::int64_t opening = openingBalance(day);
    const std::int64_t net = m_db.scalar(0, "SELECT net_cents FROM day_cash WHERE day = ?", day);
    // Moved rather than copied: a busy day holds well over a thousand movements.
    return Json{{"day", day},
                {"movements", std::move(movements)},
                {"opening_cents", opening},
                {"balance_cents", checkedSum(opening, net)},
                {"closing", closingJson(day)}};
}

Json DayLedger::closings()
{
    auto rows = m_db.query(std::string(closingColumns) + "ORDER BY day DESC");
    Json items = Json::array();
    while (rows.step())
        items.push_back(closingOf(rows));
    return Json{{"items", std::move(items)}, {"locked_until", lockedValue(lockedUntil())}};
}

Json DayLedger::close(const Caller& caller, const Json& body)
{
    const BodyFields fields(body);
    const std::string day = trimmed(fields.text("day", 32));
    // The shape is checked before the comparisons below, since text order is calendar order for
    // ISO days only.
    if (!isIsoDay(day))
        throw ApiError(422, "Jour de clôture invalide : AAAA-MM-JJ attendu.");
    const std::string countedText = fields.text("counted_amount", 64);
    if (trimmed(countedText).empty())
        throw ApiError(422, "Indiquez le montant espèces compté.");
    const std::int64_t counted =
        requiredAmount(countedText, "Montant compté illisible : écrivez par exemple 12345.50 ou 12 345,50.");
    if (day > localDay(m_now()))
        throw ApiError(422, "Impossible de clôturer une journée à venir.");
    if (!closingJson(day).is_null())
        throw ApiError(409, "La journée du " + day + " est déjà clôturée.");
    if (const std::string first = firstRecordedDay(); day < first) {
        throw ApiError(409,
                       "La caisse n’a rien enregistré avant le " + first + " : la journée du " + day
                           + " ne peut pas être clôturée.");
    }
    // Closing a day of the locked period changes the opening cash of the next
    // closed day: it reopens that day, as any other change there.
    requireReopenRight(caller, day, "Droit de correction requis pour clôturer une journée de la période clôturée.");

    Transaction unit(m_db);
    // The new row cannot influence its own expected cash, because the opening looks at earlier
    // closings only.
    const std::int64_t expected = endBalance(day);
    const std::string now = timestamp(m_now());
    m_db.run("INSERT INTO closings(day, expected_cents, counted_cents, difference_cents, author, created_at, "
             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
             day, expected, counted, checkedDifference(counted, expected), caller.username, now, now);
    // Starts at the next day, as searching from `day` would find the row just inserted. If the
    // 10th is closed while the 12th already is, the search from the 11th finds the 12th, which now
    // opens with the cash counted on the 10th. When no later day is closed, nothing happens.
    recloseCovering(addDays(day, 1));
    unit.commit();
    // At least the closing just inserted exists, so the locked day cannot be empty here and needs
    // no null.
    return Json{{"item", closingJson(day)}, {"locked_until", lockedUntil()}};
}

}  // namespace ledravine::sandbox
