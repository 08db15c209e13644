// What survives a crash of the sandbox, the fault hooks the client's tests rely
// on, and the discovery beacon.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QDate>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace ledravine;

namespace {

// Runs a real sandbox process and talks to it over HTTP, to see what is still there after a crash,
// a lost reply or an injected failure. The cash book tests share one process with the fault hooks
// on and one logged-in client, so their deposits pile up: each test compares with a count taken
// before, or uses a request id of its own. changesSurviveKill() leaves a new client in place for
// the tests after it. The stop and beacon tests start processes of their own.
std::string day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

// Dated today, so what it records falls in the range that depositsToday() counts. The request id
// decides whether a post is new: a known one gives back the first movement, whatever amount comes
// with it.
Json deposit(const std::string& requestId, const std::string& amount)
{
    return cashDeposit(requestId, day(), amount);
}

}  // namespace

class TestSandboxDurability : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void changesSurviveKill();
    void retryAfterTimeoutGetsFirstResult();
    void failureHooks_data();
    void failureHooks();
    void beacon();
    void stopRightAfterStart();

private:
    std::int64_t depositsToday();

    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_client;
};

void TestSandboxDurability::initTestCase()
{
    SandboxProcess::Options options;
    options.testHooks = true;
    m_sandbox = std::make_unique<SandboxProcess>(options);
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_client = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_client->loginAs("caisse1"));
}

std::int64_t TestSandboxDurability::depositsToday()
{
    return m_client->get("/api/v1/caisse/mouvements", {{"date_from", day()}, {"date_to", day()}, {"kind", "fonds"}})
        .body["total"]
        .get<std::int64_t>();
}

void TestSandboxDurability::changesSurviveKill()
{
    const auto recorded = m_client->post("/api/v1/caisse/mouvements", deposit("kill-1", "777"));
    QCOMPARE(recorded.status, 201);
    const auto closed =
        m_client->post("/api/v1/caisse/closings", Json{{"day", day(-1)}, {"counted_amount", "1000.00"}});
    QCOMPARE(closed.status, 201);
    // Copied now, because the client that holds it is replaced after the restart. No login is made
    // there: it would open another session and hide the loss of this one.
    const std::string token = m_client->token();

    m_sandbox->kill();
    QVERIFY2(m_sandbox->restart(), qPrintable(m_sandbox->errorString()));
    m_client = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    // Sessions are stored too: the token of before the crash still opens the cash book.
    m_client->setToken(token);
    QCOMPARE(m_client->get("/api/v1/caisse/meta").status, 200);

    // Same id, other amount: 200 with 77700 cents can only be the stored 777 coming back. Had the
    // crash lost it, this post would be new and answer 201 with 100 cents.
    const auto again = m_client->post("/api/v1/caisse/mouvements", deposit("kill-1", "1"));
    QCOMPARE(again.status, 200);
    QCOMPARE(again.body["item"]["id"], recorded.body["item"]["id"]);
    QCOMPARE(again.body["item"]["amount_cents"], Json(77700));
    const Json closing = m_client->get("/api/v1/caisse/summary", {{"day", day(-1)}}).body["closing"];
    QCOMPARE(closing, closed.body["item"]);
}

void TestSandboxDurability::retryAfterTimeoutGetsFirstResult()
{
    const std::int64_t before = depositsToday();
    // "after" lets the save happen and then holds the reply for 3000 ms, longer than the impatient
    // client waits.
    const auto armed = m_client->post(
        "/__test/hooks",
        Json{{"method", "POST"}, {"path", "/api/v1/caisse/mouvements"}, {"delay_ms", 3000}, {"when", "after"}});
    QCOMPARE(armed.status, 200);

    // A separate client keeps the short timeout away from m_client. It logs in before the timeout
    // is cut, so only the deposit runs into it.
    SandboxClient impatient(m_sandbox->baseUrl());
    QVERIFY(impatient.loginAs("caisse1"));
    impatient.setReadTimeout(1);
    QCOMPARE(impatient.post("/api/v1/caisse/mouvements", deposit("slow-1", "50")).status, 0);

    const auto retry = m_client->post("/api/v1/caisse/mouvements", deposit("slow-1", "50"));
    QCOMPARE(retry.status, 200);
    QCOMPARE(retry.body["item"]["amount_cents"], Json(5000));
    QCOMPARE(depositsToday(), before + 1);
}

void TestSandboxDurability::failureHooks_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("recorded");

    QTest::newRow("read fails before") << "GET"
                                       << "/api/v1/caisse/summary"
                                       << "before" << 503 << false;
    QTest::newRow("save fails before") << "POST"
                                       << "/api/v1/caisse/mouvements"
                                       << "before" << 500 << false;
    QTest::newRow("save recorded, then fails") << "POST"
                                               << "/api/v1/caisse/mouvements"
                                               << "after" << 502 << true;
}

void TestSandboxDurability::failureHooks()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, when);
    QFETCH(int, status);
    QFETCH(bool, recorded);

    const auto armed = m_client->post("/__test/hooks",
                                      Json{{"method", method.toStdString()},
                                           {"path", path.toStdString()},
                                           {"when", when.toStdString()},
                                           {"status", status},
                                           {"detail", "Pont indisponible."}});
    QCOMPARE(armed.status, 200);
    // This count is a GET on the movements path. It does not use up the hook armed for a POST on
    // that path, nor the one armed for a GET on the summary.
    const std::int64_t before = depositsToday();
    // Unique to the row but the same for both sends, so the second send acts as a retry of the
    // first.
    const std::string requestId = "hook-" + std::string(QTest::currentDataTag());
    const auto send = [&] {
        return method == QLatin1String("GET") ? m_client->get(path.toStdString(), {{"day", day()}})
                                              : m_client->post(path.toStdString(), deposit(requestId, "10"));
    };
    const auto failed = send();
    QCOMPARE(failed.status, status);
    QCOMPARE(failed.detail(), std::string("Pont indisponible."));
    QCOMPARE(depositsToday(), before + (recorded ? 1 : 0));

    // The hook was for one request only.
    const auto next = send();
    // For a save, 200 means the failed try had recorded it and 201 that this one does. Either way
    // the row ends with one deposit more.
    QCOMPARE(next.status, method == QLatin1String("GET") ? 200 : recorded ? 200 : 201);
    QCOMPARE(depositsToday(), before + (method == QLatin1String("GET") ? 0 : 1));
}

// A termination asked for as soon as the server says it listens must end it
// cleanly: the HTTP library ignores a stop that comes before its accept loop
// runs, which a loaded machine made happen.
void TestSandboxDurability::stopRightAfterStart()
{
    SandboxProcess::Options options;
    options.seed.clear();
    // The stop races with the server's accept loop, so a single round could pass by luck.
    for (int round = 0; round < 20; ++round) {
        SandboxProcess server(options);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY2(server.stop(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(server.errorString())));
    }
}

void TestSandboxDurability::beacon()
{
    // Port 0 lets the system pick a free port. The probe is closed before the bridge starts, as
    // the bridge has to bind that same port.
    QUdpSocket probe;
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 freePort = probe.localPort();
    probe.close();

    SandboxProcess::Options options;
    options.seed.clear();
    options.udpPort = freePort;
    SandboxProcess bridge(options);
    QVERIFY2(bridge.start(), qPrintable(bridge.errorString()));
    // The names come from /health rather than from fixed text, so the beacon must agree with what
    // HTTP says.
    const Json health = SandboxClient(bridge.baseUrl()).get("/health").body;

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, 0));
    QCOMPARE(socket.writeDatagram(QByteArray("QUENTARIUM?"), QHostAddress::LocalHost, freePort), qint64(11));
    QVERIFY(socket.waitForReadyRead(10000));
    const QNetworkDatagram reply = socket.receiveDatagram();
    // The last two values go in through one arg() call, which fills %2 and %3 in a single pass: a
    // percent sign in the company name is not taken for a place marker.
    const QString expected = QStringLiteral("QUENTARIUM;ip=127.0.0.1;port=%1;company=%2;server=%3;cash=1")
                                 .arg(bridge.port())
                                 .arg(QString::fromStdString(health["company"].get<std::string>()),
                                      QString::fromStdString(health["server"].get<std::string>()));
    QCOMPARE(QString::fromUtf8(reply.data()), expected);
}

QTEST_GUILESS_MAIN(TestSandboxDurability)
#include "test_sandbox_durability.moc"
