// Idle sessions of the sandbox: a token unused for longer than the limit is
// refused and removed, a used one is kept alive, and a database from before
// tokens had a last use keeps its sessions. Last uses are planted straight in
// the database file.

#include "database.h"
#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTest>

#include <cstdint>
#include <map>
#include <memory>

using namespace ledravine;

namespace {

// 64-bit on purpose: the tests multiply these by up to 31 days, and 31 × 86,400,000 =
// 2,678,400,000 ms no longer fits in a signed 32-bit int.
constexpr std::int64_t minuteMs = 60'000;
constexpr std::int64_t dayMs = 24 * 60 * minuteMs;
// Compared as a whole with the detail of the 401 reply, so any change of wording on the server
// side fails idleToken().
const QString invalidSession = QStringLiteral("Session expirée ou invalide. Reconnectez-vous.");

// Gives the key under which a token's row is found: the SHA-256 of its text, as 64 lowercase hex
// digits. The table is searched by digest, so the three database helpers all pass the clear token
// through here first.
std::string digestOf(const std::string& token)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(token), QCryptographicHash::Sha256).toHex().toStdString();
}

// Wall clock in milliseconds since the epoch, the unit of last_used_ms, so that planted and read
// values can be compared directly.
std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

// The tests talk to a real sandbox process over HTTP and reach behind it into its database file.
// Those with the same arguments share one process and one database, so rows left by earlier tests
// stay there, and each test checks only the tokens it holds itself.
class TestSandboxTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idleToken_data();
    void idleToken();
    void idleTokensPurgedAtStart();
    void tokensOfAnOlderDatabaseSurvive();

private:
    // One sandbox per command line, started on first use; null when it does not start.
    SandboxProcess* sandboxWith(const QStringList& arguments);
    // Null when the login is refused, so callers check the pointer before they use it.
    static std::unique_ptr<SandboxClient> loggedIn(SandboxProcess& sandbox, const std::string& username);
    static std::int64_t tokenCount(SandboxProcess& sandbox, const std::string& token);
    static std::int64_t lastUse(SandboxProcess& sandbox, const std::string& token);
    static void setLastUse(SandboxProcess& sandbox, const std::string& token, std::int64_t whenMs);

    // Keyed by the whole argument list, order included. The processes live as long as the test
    // object.
    std::map<QStringList, std::unique_ptr<SandboxProcess>> m_sandboxes;
};

SandboxProcess* TestSandboxTokens::sandboxWith(const QStringList& arguments)
{
    // Creates an empty entry on first use. The entry is filled only once the process has started,
    // so after a failed start the next call with the same arguments tries again.
    auto& sandbox = m_sandboxes[arguments];
    if (!sandbox) {
        SandboxProcess::Options options;
        options.extraArguments = arguments;
        auto started = std::make_unique<SandboxProcess>(options);
        if (!started->start()) {
            qWarning("sandbox did not start: %s", qPrintable(started->errorString()));
            return nullptr;
        }
        sandbox = std::move(started);
    }
    return sandbox.get();
}

std::unique_ptr<SandboxClient> TestSandboxTokens::loggedIn(SandboxProcess& sandbox, const std::string& username)
{
    auto client = std::make_unique<SandboxClient>(sandbox.baseUrl());
    if (!client->loginAs(username))
        return nullptr;
    return client;
}

// Like the two helpers below, this opens the database file for the length of the call instead of
// asking over HTTP, so it also works while the sandbox is killed.
std::int64_t TestSandboxTokens::tokenCount(SandboxProcess& sandbox, const std::string& token)
{
    sandbox::Database db(sandbox.databasePath().toStdString());
    return db.scalar(-1, "SELECT COUNT(*) FROM tokens WHERE digest = ?", digestOf(token));
}

std::int64_t TestSandboxTokens::lastUse(SandboxProcess& sandbox, const std::string& token)
{
    sandbox::Database db(sandbox.databasePath().toStdString());
    return db.scalar(-1, "SELECT last_used_ms FROM tokens WHERE digest = ?", digestOf(token));
}

// Changes an existing row only: when no row has this digest, the update matches nothing and plants
// nothing.
void TestSandboxTokens::setLastUse(SandboxProcess& sandbox, const std::string& token, std::int64_t whenMs)
{
    sandbox::Database db(sandbox.databasePath().toStdString());
    db.run("UPDATE tokens SET last_used_ms = ? WHERE digest = ?", whenMs, digestOf(token));
}

void TestSandboxTokens::idleToken_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qint64>("idleMinutes");
    QTest::addColumn<bool>("accepted");
    // Whether the request writes a new last use.
    QTest::addColumn<bool>("refreshed");

    // The rows without arguments test the default limit from both sides: 29 days (41,760 minutes)
    // passes and 31 days (44,640 minutes) does not. The one-day rows show that the option moves
    // that limit.
    const QStringList oneDay{QStringLiteral("--token-idle-days"), QStringLiteral("1")};
    QTest::newRow("used 29 days ago") << QStringList() << qint64{29 * 24 * 60} << true << true;
    QTest::newRow("used 31 days ago") << QStringList() << qint64{31 * 24 * 60} << false << false;
    // Accepted without a write: a use this recent is left alone, while the accepted rows of 20
    // hours and 29 days expect a new value.
    QTest::newRow("used 30 minutes ago, kept as is") << QStringList() << qint64{30} << true << false;
    QTest::newRow("limit 1 day, used 2 days ago") << oneDay << qint64{2 * 24 * 60} << false << false;
    QTest::newRow("limit 1 day, used 20 hours ago") << oneDay << qint64{20 * 60} << true << true;
}

void TestSandboxTokens::idleToken()
{
    QFETCH(QStringList, arguments);
    QFETCH(qint64, idleMinutes);
    QFETCH(bool, accepted);
    QFETCH(bool, refreshed);

    SandboxProcess* started = sandboxWith(arguments);
    QVERIFY(started);
    SandboxProcess& sandbox = *started;
    const auto cashier = loggedIn(sandbox, "caisse1");
    QVERIFY(cashier);
    const std::string token = cashier->token();
    // A fresh login counts as a use.
    QVERIFY(lastUse(sandbox, token) >= nowMs() - 10 * minuteMs);

    // The running sandbox reads the planted value: the database is shared in WAL mode.
    const std::int64_t planted = nowMs() - idleMinutes * minuteMs;
    // Planted after the login, which has just written a last use of its own, and before the
    // request that has to judge it.
    setLastUse(sandbox, token, planted);
    // Taken between the planting and the request. The planted value lies at least 30 minutes
    // before it, so a last use at or after this moment can only have been written since.
    const std::int64_t before = nowMs();
    const auto reply = cashier->get("/api/v1/caisse/meta");

    if (!accepted) {
        QCOMPARE(reply.status, 401);
        QCOMPARE(QString::fromStdString(reply.detail()), invalidSession);
        // The refusal also deletes the row, so the second request below fails for want of a token
        // and not because of its age.
        QCOMPARE(tokenCount(sandbox, token), std::int64_t{0});
        // Gone for good, not refused once.
        QCOMPARE(cashier->get("/api/v1/caisse/meta").status, 401);
        return;
    }
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body["username"], Json("caisse1"));
    if (refreshed)
        QVERIFY2(lastUse(sandbox, token) >= before, qPrintable(QString::number(lastUse(sandbox, token) - before)));
    else
        QCOMPARE(lastUse(sandbox, token), planted);
}

void TestSandboxTokens::idleTokensPurgedAtStart()
{
    SandboxProcess* started = sandboxWith({});
    QVERIFY(started);
    SandboxProcess& sandbox = *started;
    const auto stale = loggedIn(sandbox, "caisse1");
    const auto recent = loggedIn(sandbox, "caisse2");
    QVERIFY(stale && recent);

    // Killed before the planting, so that no running process can refresh or remove the rows, and
    // the restart is the first to see the new values.
    sandbox.kill();
    setLastUse(sandbox, stale->token(), nowMs() - 31 * dayMs);
    setLastUse(sandbox, recent->token(), nowMs() - 29 * dayMs);
    QVERIFY2(sandbox.restart(), qPrintable(sandbox.errorString()));

    // Removed before any request names it.
    QCOMPARE(tokenCount(sandbox, stale->token()), std::int64_t{0});
    QCOMPARE(tokenCount(sandbox, recent->token()), std::int64_t{1});
    // A new client carries the old token without logging in. A login here would open another
    // session and prove nothing about the one that had to survive.
    SandboxClient recentAgain(sandbox.baseUrl());
    recentAgain.setToken(recent->token());
    QCOMPARE(recentAgain.get("/api/v1/caisse/meta").status, 200);
}

void TestSandboxTokens::tokensOfAnOlderDatabaseSurvive()
{
    SandboxProcess* started = sandboxWith({});
    QVERIFY(started);
    SandboxProcess& sandbox = *started;
    const auto cashier = loggedIn(sandbox, "caisse2");
    QVERIFY(cashier);

    // The tokens table as it was before sessions expired.
    sandbox.kill();
    {
        // The inner block closes this connection before the sandbox opens the file again.
        sandbox::Database db(sandbox.databasePath().toStdString());
        // Dropping the column also loses every last use, and version 2 makes the restart treat the
        // file as an old one and upgrade it.
        db.exec("ALTER TABLE tokens DROP COLUMN last_used_ms; PRAGMA user_version = 2;");
    }
    // The check below allows one second because the upgrade writes whole seconds: begun at 5,400
    // ms and written at 5,900 ms, the value is stored as 5,000, below the start but above 4,400.
    const std::int64_t beforeUpgrade = nowMs();
    QVERIFY2(sandbox.restart(), qPrintable(sandbox.errorString()));

    // Counted from the upgrade (to the second), so the session goes on.
    QVERIFY(lastUse(sandbox, cashier->token()) >= beforeUpgrade - 1000);
    SandboxClient again(sandbox.baseUrl());
    again.setToken(cashier->token());
    QCOMPARE(again.get("/api/v1/caisse/meta").status, 200);
    sandbox::Database db(sandbox.databasePath().toStdString());
    // The restart must have brought the file from version 2 up to 4, not merely added the column
    // back.
    QCOMPARE(db.scalar(0, "PRAGMA user_version"), std::int64_t{4});
}

QTEST_GUILESS_MAIN(TestSandboxTokens)

#include "test_sandbox_tokens.moc"
