// The day's report as sent: an answer given again from memory must be the very
// bytes the server would write out afresh, and a write must show in the next
// answer.

#include "database.h"
#include "day_ledger.h"
#include "sandbox_client.h"
#include "sandbox_process.h"

#include <httplib.h>

#include <QDate>
#include <QTest>

#include <memory>

using namespace ledravine;

namespace {

std::string day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

const std::string reportPath = "/api/v1/caisse/reports/daily";

// What the report of `when` holds on disk now, written out as the server
// writes its replies.
std::string builtReport(const QString& databasePath, const std::string& when)
{
    sandbox::Database db(databasePath.toStdString());
    const sandbox::Clock now = [] { return std::chrono::system_clock::now(); };
    auto lock = db.readLock();
    return sandbox::DayLedger(db, now)
        .dailyReport(sandbox::Query{{"day", when}})
        .dump(-1, ' ', false, sandbox::Json::error_handler_t::replace);
}

}  // namespace

class TestSandboxDailyReport : public QObject
{
    Q_OBJECT

public:
    // What a write does to the report read before it.
    enum class Effect { None, Changes, AsBuilt };

private Q_SLOTS:
    void initTestCase();
    void answerAfterWrite_data();
    void answerAfterWrite();

private:
    // The raw body of the report of `when`, after checking its status.
    std::string report(const std::string& when);
    Json deposit(const std::string& when, const std::string& label);

    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_editor;
    std::unique_ptr<httplib::Client> m_raw;
    int m_requests = 0;
};

Q_DECLARE_METATYPE(TestSandboxDailyReport::Effect)

void TestSandboxDailyReport::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_editor = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_editor->loginAs("caisse1"));
    m_raw = std::make_unique<httplib::Client>("127.0.0.1", m_sandbox->port());
    m_raw->set_bearer_token_auth(m_editor->token());
}

std::string TestSandboxDailyReport::report(const std::string& when)
{
    const auto reply = m_raw->Get(reportPath, httplib::Params{{"day", when}}, httplib::Headers{});
    if (!reply || reply->status != 200)
        return "no report: " + (reply ? std::to_string(reply->status) + " " + reply->body : std::string("no answer"));
    return reply->body;
}

Json TestSandboxDailyReport::deposit(const std::string& when, const std::string& label)
{
    return cashDeposit("daily-report-" + std::to_string(++m_requests), when, "12,34", label);
}

void TestSandboxDailyReport::answerAfterWrite_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("dayOfWrite");
    QTest::addColumn<Effect>("effect");

    QTest::newRow("no write between") << "" << 0 << Effect::None;
    QTest::newRow("deposit of the day") << "deposit" << 0 << Effect::Changes;
    // Moves the opening cash when the day before is open, nothing otherwise.
    QTest::newRow("deposit of the day before") << "deposit" << -1 << Effect::AsBuilt;
    QTest::newRow("refused deposit") << "refused" << 0 << Effect::None;
    // Checked at each step: the deposit shows, then its cancellation.
    QTest::newRow("cancellation of a movement of the day") << "cancel" << 0 << Effect::Changes;
}

void TestSandboxDailyReport::answerAfterWrite()
{
    QFETCH(QString, write);
    QFETCH(int, dayOfWrite);
    QFETCH(Effect, effect);

    const std::string today = day();
    // A first reading, then one that may come from memory.
    QCOMPARE(report(today), builtReport(m_sandbox->databasePath(), today));
    const std::string before = report(today);
    QCOMPARE(before, builtReport(m_sandbox->databasePath(), today));

    const std::string label = "Appoint " + std::to_string(m_requests + 1);
    if (write == "deposit") {
        const auto created = m_editor->post("/api/v1/caisse/mouvements", deposit(day(dayOfWrite), label));
        QVERIFY2(created.status == 201, created.detail().c_str());
    } else if (write == "refused") {
        Json body = deposit(day(dayOfWrite), label);
        body["amount"] = "douze";
        QCOMPARE(m_editor->post("/api/v1/caisse/mouvements", body).status, 422);
    } else if (write == "cancel") {
        const auto created = m_editor->post("/api/v1/caisse/mouvements", deposit(day(dayOfWrite), label));
        QCOMPARE(created.status, 201);
        const std::string moved = report(today);
        QVERIFY(moved.find(label) != std::string::npos);
        QCOMPARE(moved, builtReport(m_sandbox->databasePath(), today));
        const std::string id = std::to_string(created.body["item"]["id"].get<std::int64_t>());
        const auto cancelled =
            m_editor->post("/api/v1/caisse/mouvements/" + id + "/annuler", Json{{"reason", "Saisie en double"}});
        QCOMPARE(cancelled.status, 200);
        const std::string voided = report(today);
        QVERIFY(voided != moved);
        QCOMPARE(voided, builtReport(m_sandbox->databasePath(), today));
        return;
    }

    const std::string after = report(today);
    QCOMPARE(after, builtReport(m_sandbox->databasePath(), today));
    switch (effect) {
    case Effect::None:
        QCOMPARE(after, before);
        break;
    case Effect::Changes:
        QVERIFY(after != before);
        QVERIFY(after.find(label) != std::string::npos);
        break;
    case Effect::AsBuilt:
        break;
    }
}

QTEST_GUILESS_MAIN(TestSandboxDailyReport)
#include "test_sandbox_daily_report.moc"
