// What keeps the sandbox's figures whole through HTTP: which days may still be
// closed, the days and amounts a movement may hold, totals that would not fit
// in 64-bit cents, control characters in queries, the index behind the last
// Sage reading and the pace of Sage read requests.

#include "database.h"
#include "sage_sync.h"
#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace ledravine;

namespace {

// Checks, through a real sandbox process, that refused requests change no figure and that accepted
// ones change the right ones. Two accounts are logged in: the editor, who may correct the locked
// period, and the cashier, who may not. Records of earlier rows stay in the book, so tests read a
// figure, send the request and compare the figure again instead of expecting fixed totals. Qt runs
// the slots in declaration order and the state carries over, so the last two, which kill the
// process and edit its database file, have to stay at the end.
QDate dateOf(const std::string& day)
{
    return QDate::fromString(QString::fromStdString(day), Qt::ISODate);
}

std::string isoDay(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

std::string day(int offset = 0)
{
    return isoDay(QDate::currentDate().addDays(offset));
}

const std::string closingsPath = "/api/v1/caisse/closings";
const std::string movementsPath = "/api/v1/caisse/mouvements";
const QString unreadable = QStringLiteral("Montant illisible : écrivez par exemple 12345.50 ou 12 345,50.");
const QString tooHigh = QStringLiteral("Montant trop élevé : 1 000 000 000,00 F au plus.");
const QString outOfRange =
    QStringLiteral("Total hors limites : les montants enregistrés dépassent ce que la caisse sait additionner.");

}  // namespace

class TestSandboxIntegrity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void closingOfPastDays_data();
    void closingOfPastDays();
    void closingInsideTheLockedPeriodWithTheRight();
    void bookedDay_data();
    void bookedDay();
    void amountText_data();
    void amountText();
    void controlCharactersInQueries_data();
    void controlCharactersInQueries();
    void readRequestsPerMinute();
    // The two below stop the sandbox to work on its database file.
    void lastReadingThroughIndex();
    // Must stay the last test: its planted deposits make today's summary answer 409, and
    // amountText() reads the balance from that summary.
    void totalsOutOfRange();

private:
    Json deposit(const std::string& when, const std::string& amount);
    Json summary(const std::string& when);
    Json closings();
    // The latest Sunday of the locked period that no closing covers.
    std::string unclosedLockedSunday();
    std::string firstRecordedDay();

    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_editor;
    std::unique_ptr<SandboxClient> m_cashier;
    int m_requests = 0;
};

void TestSandboxIntegrity::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_editor = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    m_cashier = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_editor->loginAs("caisse1"));
    QVERIFY(m_cashier->loginAs("caisse2"));
}

// Draws a new request id on each call: integrity-1, then integrity-2. With a repeated id the
// server would give back the earlier movement and record nothing.
Json TestSandboxIntegrity::deposit(const std::string& when, const std::string& amount)
{
    return cashDeposit("integrity-" + std::to_string(++m_requests), when, amount);
}

Json TestSandboxIntegrity::summary(const std::string& when)
{
    return m_editor->get("/api/v1/caisse/summary", {{"day", when}}).body;
}

Json TestSandboxIntegrity::closings()
{
    return m_editor->get(closingsPath).body["items"];
}

// Searches backwards from the end of the locked period, asking for the summary of each Sunday it
// meets. Returns an empty string when no period is locked or no Sunday is free, which callers have
// to check. A Sunday that a test has closed is passed over by later calls.
std::string TestSandboxIntegrity::unclosedLockedSunday()
{
    const Json locked = m_editor->get("/api/v1/caisse/meta").body["locked_until"];
    if (!locked.is_string())
        return {};
    const QDate first = dateOf(firstRecordedDay());
    // Starts one day before locked_until and stops short of the first recorded day: with a lock up
    // to a Monday, the Sunday before it is the first candidate.
    for (QDate d = dateOf(locked.get<std::string>()).addDays(-1); d > first; d = d.addDays(-1)) {
        if (d.dayOfWeek() == Qt::Sunday && summary(isoDay(d))["closing"].is_null())
            return isoDay(d);
    }
    return {};
}

// Asks for a single movement and takes it for the oldest, so it relies on the server listing the
// oldest first. An empty book gives an empty string.
std::string TestSandboxIntegrity::firstRecordedDay()
{
    const Json oldest = m_editor->get(movementsPath, {{"limit", "1"}}).body["items"];
    return oldest.empty() ? std::string() : oldest[0]["operation_day"].get<std::string>();
}

void TestSandboxIntegrity::closingOfPastDays_data()
{
    QTest::addColumn<QString>("who");
    // "sunday": a day of the locked period never closed; "before first": the
    // day before the first movement; otherwise the day itself.
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    const QString right =
        QStringLiteral("Droit de correction requis pour clôturer une journée de la période clôturée.");
    // Ends before the date, which depends on the recorded data; the test therefore compares only
    // the start of the detail.
    const QString nothingBefore = QStringLiteral("La caisse n’a rien enregistré avant le ");
    QTest::newRow("unclosed sunday of the locked period without the right") << "caisse2"
                                                                            << "sunday" << 403 << right;
    QTest::newRow("day before the first movement") << "caisse1"
                                                   << "before first" << 409 << nothingBefore;
    // 409 and not 403: the check against the first movement wins over the missing right.
    QTest::newRow("day before the first movement without the right") << "caisse2"
                                                                     << "before first" << 409 << nothingBefore;
    // Sent as plain text. QDate has no year 0, so this day could not pass through dateOf().
    QTest::newRow("first day of the calendar") << "caisse1"
                                               << "0000-01-01" << 409 << nothingBefore;
    QTest::newRow("first day of the era") << "caisse1"
                                          << "2000-01-01" << 409 << nothingBefore;
}

void TestSandboxIntegrity::closingOfPastDays()
{
    QFETCH(QString, who);
    QFETCH(QString, which);
    QFETCH(int, status);
    QFETCH(QString, detail);

    std::string target = which.toStdString();
    if (which == QLatin1String("sunday"))
        target = unclosedLockedSunday();
    else if (which == QLatin1String("before first"))
        target = isoDay(dateOf(firstRecordedDay()).addDays(-1));
    // Without this, a book with no unclosed Sunday would send an empty day and the row would test
    // something else.
    QVERIFY(!target.empty());

    const Json before = closings();
    SandboxClient& client = who == QLatin1String("caisse1") ? *m_editor : *m_cashier;
    const auto reply = client.post(closingsPath, Json{{"day", target}, {"counted_amount", "100,00"}});
    QCOMPARE(reply.status, status);
    QVERIFY2(QString::fromStdString(reply.detail()).startsWith(detail), reply.detail().c_str());
    // Not one closed figure moved, the next closed day's least of all.
    QCOMPARE(closings(), before);
    QVERIFY(summary(target)["closing"].is_null());
}

// Closing a forgotten day changes the cash that the following closing opens with, so that closing
// is worked out again. The test finds both days, closes the Sunday, then compares the later
// closing with the daily report and with its own earlier count.
void TestSandboxIntegrity::closingInsideTheLockedPeriodWithTheRight()
{
    const std::string sunday = unclosedLockedSunday();
    QVERIFY(!sunday.empty());
    const Json items = closings();
    // The closing right after the Sunday, which the drawer's cash flows into.
    Json next;
    // ISO days compare as text in date order. Each match overwrites the one before, so the last
    // one stays: it is the closing nearest to the Sunday as long as the list runs from newest to
    // oldest.
    for (const auto& closing : items) {
        if (closing["day"].get<std::string>() > sunday)
            next = closing;
    }
    QVERIFY(next.is_object());

    const auto reply = m_editor->post(closingsPath, Json{{"day", sunday}, {"counted_amount", "1 234,00"}});
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.body["item"]["counted_cents"], Json(123400));

    // The next closed day is closed again: it opens with the Sunday's count,
    // keeps its own count, and its expected cash follows.
    const std::string nextDay = next["day"].get<std::string>();
    const auto report = m_editor->get("/api/v1/caisse/reports/daily", {{"day", nextDay}});
    QCOMPARE(report.status, 200);
    const Json reclosed = summary(nextDay)["closing"];
    QCOMPARE(reclosed["counted_cents"], next["counted_cents"]);
    QCOMPARE(reclosed["expected_cents"], report.body["balance_cents"]);
    // Counted less expected: a count of 50000 against a balance of 48000 gives 2000, and a
    // shortage is negative.
    QCOMPARE(reclosed["difference_cents"].get<std::int64_t>(),
             next["counted_cents"].get<std::int64_t>() - report.body["balance_cents"].get<std::int64_t>());
    // Only when the next closing is the very next day does nothing lie between the two; otherwise
    // movements on the days between may change the opening cash.
    if (dateOf(nextDay) == dateOf(sunday).addDays(1))
        QCOMPARE(report.body["opening_cents"], Json(123400));
}

void TestSandboxIntegrity::bookedDay_data()
{
    // "create" records a deposit on the day; "correct" moves a payment to it.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("detail");

    const QString future =
        QStringLiteral("Date d’opération à venir : une opération se saisit au plus tard le jour même.");
    const QString old = QStringLiteral("Date d’opération trop ancienne : le 2000-01-01 au plus tôt.");
    for (const char* operation : {"create", "correct"}) {
        const auto row = [&](const char* what, const std::string& when, const QString& detail) {
            QTest::addRow("%s, %s", operation, what) << operation << QString::fromStdString(when) << detail;
        };
        row("tomorrow", day(1), future);
        row("a year ahead", day(366), future);
        row("last day of the calendar", "9999-12-31", future);
        // One day before the earliest allowed day, so the row sits right at the limit.
        row("eve of the era", "1999-12-31", old);
        row("first day of the calendar", "0000-01-01", old);
    }
}

void TestSandboxIntegrity::bookedDay()
{
    QFETCH(QString, operation);
    QFETCH(QString, when);
    QFETCH(QString, detail);

    const std::string target = when.toStdString();
    if (operation == QLatin1String("create")) {
        const auto reply = m_cashier->post(movementsPath, deposit(target, "10"));
        QCOMPARE(reply.status, 422);
        QCOMPARE(QString::fromStdString(reply.detail()), detail);
        // No movement can be booked on these days, so the count must be exactly 0 and no count
        // from before is needed.
        QCOMPARE(m_editor->get(movementsPath, {{"date_from", target}, {"date_to", target}}).body["total"], Json(0));
        return;
    }

    // The payment reuses the deposit's fields and its fresh request id; the kind is replaced and a
    // client code added.
    Json payment = deposit(day(), "10");
    payment["kind"] = "versement";
    payment["client_code"] = "COMPTOIR";
    const auto recorded = m_cashier->post(movementsPath, payment);
    QCOMPARE(recorded.status, 201);
    const Json& paid = recorded.body["item"];
    const std::string path = movementsPath + "/" + std::to_string(paid["id"].get<std::int64_t>());
    // The editor sends the correction, as the account with the right of correction; with the
    // cashier, a refusal could come from the missing right instead of the day.
    const auto reply = m_editor->post(path + "/modifier",
                                      Json{{"revision", 0},
                                           {"mode", "partiel"},
                                           {"amount", "10,00"},
                                           {"method", "especes"},
                                           {"operation_day", target},
                                           {"label", ""},
                                           {"note", ""},
                                           {"external_ref", ""},
                                           {"reason", "Mauvais jour"}});
    QCOMPARE(reply.status, 422);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    // An empty history shows that the refused correction was not kept either.
    QCOMPARE(m_editor->get(path + "/modifications").body["items"], Json::array());
}

void TestSandboxIntegrity::amountText_data()
{
    // "movement": a deposit today; "closing": the count of today, refused only.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    // Cents the row adds to today's balance: 0 when refused, which lets one check after the post
    // serve both outcomes.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("detail");

    const QString countUnreadable =
        QStringLiteral("Montant compté illisible : écrivez par exemple 12345.50 ou 12 345,50.");
    // A billion francs is 100 000 000 000 cents. This deposit stays in today's book, so later
    // tests have to reckon with it.
    QTest::newRow("the ceiling itself") << "movement"
                                        << "1 000 000 000,00" << 201 << qint64(100'000'000'000) << "";
    QTest::newRow("a cent above the ceiling") << "movement"
                                              << "1 000 000 000,01" << 422 << qint64(0) << tooHigh;
    QTest::newRow("twelve digits") << "movement"
                                   << "999999999999" << 422 << qint64(0) << tooHigh;
    QTest::newRow("count above the ceiling") << "closing"
                                             << "1000000000.01" << 422 << qint64(0) << tooHigh;
    // A count may carry a minus sign, and the ceiling holds for its size without the sign.
    QTest::newRow("negative count above the ceiling") << "closing"
                                                      << "-1 000 000 000,01" << 422 << qint64(0) << tooHigh;
    QTest::newRow("single digits apart") << "movement"
                                         << "1 2 3" << 422 << qint64(0) << unreadable;
    // After a blank exactly three digits must follow: 12 34 is not read as 1234.
    QTest::newRow("group of two") << "movement"
                                  << "12 34" << 422 << qint64(0) << unreadable;
    // Once blanks are used, the first group has at most three digits.
    QTest::newRow("first group of four") << "movement"
                                         << "1234 567" << 422 << qint64(0) << unreadable;
    QTest::newRow("group of four") << "movement"
                                   << "1 2345" << 422 << qint64(0) << unreadable;
    QTest::newRow("two blanks") << "movement"
                                << "1  234" << 422 << qint64(0) << unreadable;
    QTest::newRow("blank before the decimals") << "movement"
                                               << "1 234 ,50" << 422 << qint64(0) << unreadable;
    QTest::newRow("tab between groups") << "movement"
                                        << "1\t234" << 422 << qint64(0) << unreadable;
    // The same text as in a movement row, but a refused count has its own wording.
    QTest::newRow("count with digits apart") << "closing"
                                             << "1 2 3" << 422 << qint64(0) << countUnreadable;
    // Narrow no-break, thin and plain blanks all group digits: 1 234,50 becomes 123450 cents.
    QTest::newRow("narrow no-break space grouping") << "movement"
                                                    << "1\u202f234,50" << 201 << qint64(123450) << "";
    QTest::newRow("thin space grouping") << "movement"
                                         << "12\u2009345" << 201 << qint64(1234500) << "";
    QTest::newRow("two groups") << "movement"
                                << "1 234 567,89" << 201 << qint64(123456789) << "";
    QTest::newRow("no-break spaces around") << "movement"
                                            << "\u00a0250\u00a0" << 201 << qint64(25000) << "";
}

void TestSandboxIntegrity::amountText()
{
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(qint64, cents);
    QFETCH(QString, detail);

    if (where == QLatin1String("closing")) {
        const Json before = closings();
        const auto reply = m_cashier->post(closingsPath, Json{{"day", day()}, {"counted_amount", typed.toStdString()}});
        QCOMPARE(reply.status, status);
        QCOMPARE(QString::fromStdString(reply.detail()), detail);
        QCOMPARE(closings(), before);
        return;
    }
    // Read anew for each row, since deposits of earlier rows remain. With a balance of 5000, the
    // row that types 250 must end at 30000 and a refused row at 5000 again.
    const std::int64_t balance = summary(day())["balance_cents"].get<std::int64_t>();
    const auto reply = m_cashier->post(movementsPath, deposit(day(), typed.toStdString()));
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    if (status == 201)
        QCOMPARE(reply.body["item"]["amount_cents"].get<qint64>(), cents);
    QCOMPARE(summary(day())["balance_cents"].get<std::int64_t>(), balance + cents);
}

void TestSandboxIntegrity::controlCharactersInQueries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("value");

    const auto row = [](const char* tag, const char* path, const char* name, QByteArray value) {
        QTest::newRow(tag) << QString::fromLatin1(path) << QString::fromLatin1(name) << value;
    };
    // The length is passed because the constructor would otherwise stop at the NUL and leave a
    // plain search for ab.
    row("NUL ending a document search", "/api/v1/caisse/documents", "q", QByteArray("ab\0", 3));
    row("NUL inside a long document search", "/api/v1/caisse/documents", "q", QByteArray("FA0\001", 6));
    row("NUL inside a short document search", "/api/v1/caisse/documents", "q", QByteArray("a\0", 2));
    row("escape character in a document search", "/api/v1/caisse/documents", "q", QByteArray("\x1b[2J"));
    row("delete character in a document search", "/api/v1/caisse/documents", "q", QByteArray("abc\x7f"));
    row("NUL in a client search", "/api/v1/caisse/clients", "q", QByteArray("Du\0pont", 7));
    row("NUL in a document key", "/api/v1/caisse/document", "key", QByteArray("6:FA\0", 5));
    row("line break inside a movement filter", "/api/v1/caisse/mouvements", "client_code", QByteArray("CL\n01"));
    // A valid day up to the NUL: the check must come before the day is read, or the ending could
    // be lost unnoticed.
    row("NUL in a day", "/api/v1/caisse/summary", "day", QByteArray("2024-05-01\0", 11));
}

void TestSandboxIntegrity::controlCharactersInQueries()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QByteArray, value);

    // toStdString() copies by length, so a NUL in the value reaches the query.
    const auto reply = m_cashier->get(path.toStdString(), {{name.toStdString(), value.toStdString()}});
    QCOMPARE(reply.status, 400);
    QCOMPARE(QString::fromStdString(reply.detail()),
             QStringLiteral("Le paramètre « %1 » contient un caractère de contrôle.").arg(name));
}

void TestSandboxIntegrity::readRequestsPerMinute()
{
    const std::string path = "/api/v1/caisse/sync/request";
    std::int64_t last = 0;
    // Uses the server's own constant, but the message below spells out 10: a change of the limit
    // has to change that text too.
    for (std::size_t i = 0; i < sandbox::SageSync::requestsPerMinute; ++i) {
        const auto reply = m_cashier->post(path, Json::object());
        QCOMPARE(reply.status, 200);
        last = reply.body["request_id"].get<std::int64_t>();
    }
    const auto refused = m_cashier->post(path, Json::object());
    QCOMPARE(refused.status, 429);
    QCOMPARE(refused.detail(),
             std::string("Trop de demandes de lecture Sage : 10 par minute au plus. Réessayez dans un instant."));

    // The requests made are still followed, and the limit is the account's own.
    const auto status = m_cashier->get("/api/v1/caisse/sync/status", {{"request_id", std::to_string(last)}});
    QCOMPARE(status.status, 200);
    QCOMPARE(status.body["status"], Json("complete"));
    QCOMPARE(m_editor->post(path, Json::object()).status, 200);
    QCOMPARE(m_cashier->post(path, Json::object()).status, 429);
}

void TestSandboxIntegrity::lastReadingThroughIndex()
{
    // A database made before the index existed gets it when it is opened.
    m_sandbox->kill();
    {
        // The block ends db before the restart, so the server does not open the file next to this
        // connection.
        sandbox::Database db(m_sandbox->databasePath().toStdString());
        db.exec("DROP INDEX IF EXISTS sync_requests_by_ready");
    }
    QVERIFY2(m_sandbox->restart(), qPrintable(m_sandbox->errorString()));
    QCOMPARE(m_editor->get("/api/v1/caisse/meta").status, 200);

    sandbox::Database db(m_sandbox->databasePath().toStdString());
    QCOMPARE(
        db.scalar(0, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'sync_requests_by_ready'"),
        std::int64_t{1});
    // EXPLAIN QUERY PLAN tells how SQLite would run the statement without running it. The text is
    // the server's own constant, so a changed query is checked as well; the maximum only fills its
    // parameter.
    auto plan = db.query("EXPLAIN QUERY PLAN " + std::string(sandbox::SageSync::lastReadingQuery),
                         std::numeric_limits<std::int64_t>::max());
    QString steps;
    while (plan.step())
        steps += QString::fromStdString(plan.text(3)) + QLatin1Char('\n');
    // SQLite says COVERING when the index alone holds every column the query needs; both forms use
    // the index.
    QVERIFY2(steps.contains(QLatin1String("USING INDEX sync_requests_by_ready"))
                 || steps.contains(QLatin1String("USING COVERING INDEX sync_requests_by_ready")),
             qPrintable(steps));
    // A temporary b-tree means SQLite sorts rows itself; here the order has to come from the
    // index.
    QVERIFY2(!steps.contains(QLatin1String("TEMP B-TREE")), qPrintable(steps));
}

void TestSandboxIntegrity::totalsOutOfRange()
{
    // Records no request can make, as an import from elsewhere could leave them:
    // two deposits that fit one by one but not together, on the open days.
    constexpr std::int64_t huge = 5'000'000'000'000'000'000;
    // Stopped before the file is changed, so that the server does not write to it at the same time
    // and meets the planted rows on its next start.
    m_sandbox->kill();
    {
        sandbox::Database db(m_sandbox->databasePath().toStdString());
        // Today's cash is brought to just under the limit.
        const std::int64_t today = db.scalar(0, "SELECT net_cents FROM day_cash WHERE day = ?", day());
        // Leaves today's net 1000 cents under the largest 64-bit value: with 300 already there,
        // the deposit is the maximum less 1300. A negative net counts as 0, because subtracting it
        // could itself overflow.
        const std::int64_t nearLimit =
            std::numeric_limits<std::int64_t>::max() - 1'000 - std::max<std::int64_t>(today, 0);
        // Writes straight into the table, past the ceiling of a billion francs that a posted
        // amount has.
        const auto plant = [&](const std::string& requestId, const std::string& when, std::int64_t cents) {
            db.run("INSERT INTO movements(request_id, kind, operation_day, amount_cents, method, author, created_at) "
                   "VALUES (?, 'fonds', ?, ?, 'especes', 'import', ?)",
                   requestId, when, cents, when + "T08:00:00.000+00:00");
        };
        // Yesterday's cash carries into today's balance: 5 × 10^18 plus about 9.2 × 10^18 is more
        // than 64 bits hold, though each part fits.
        plant("import-yesterday", day(-1), huge);
        plant("import-today", day(), nearLimit);
    }
    QVERIFY2(m_sandbox->restart(), qPrintable(m_sandbox->errorString()));

    for (const auto& [path, when] :
         {std::pair{"/api/v1/caisse/summary", day()}, std::pair{"/api/v1/caisse/reports/daily", day()}}) {
        const auto reply = m_editor->get(path, {{"day", when}});
        QCOMPARE(reply.status, 409);
        QCOMPARE(QString::fromStdString(reply.detail()), outOfRange);
    }

    // A deposit that would carry today's cash past the limit is refused and
    // leaves nothing behind.
    const auto listed = [&] {
        // A number of movements, not a sum of amounts, so the list still answers while the
        // balances cannot.
        return m_editor->get(movementsPath, {{"date_from", day()}, {"date_to", day()}}).body["total"];
    };
    const Json before = listed();
    // 10 000,00 is 1 000 000 cents, against the 1000 left for today.
    const auto refused = m_cashier->post(movementsPath, deposit(day(), "10 000,00"));
    QCOMPARE(refused.status, 409);
    QCOMPARE(QString::fromStdString(refused.detail()), outOfRange);
    QCOMPARE(listed(), before);

    // A closing of today would put the wrapped total in its expected cash.
    const Json closedBefore = closings();
    // The count of 100 is acceptable in itself; the expected cash is what cannot be worked out.
    const auto closing = m_editor->post(closingsPath, Json{{"day", day()}, {"counted_amount", "100"}});
    QCOMPARE(closing.status, 409);
    QCOMPARE(QString::fromStdString(closing.detail()), outOfRange);
    QCOMPARE(closings(), closedBefore);
}

QTEST_GUILESS_MAIN(TestSandboxIntegrity)
#include "test_sandbox_integrity.moc"
