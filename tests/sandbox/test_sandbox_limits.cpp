// What the sandbox refuses to a hostile or careless client on the wire: bodies
// and heads past their caps, a request that never finishes arriving, repeated
// wrong passwords; and how an unexpected failure is answered and logged.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ledravine;
using namespace std::chrono_literals;

namespace {

// A raw connection to the sandbox, to send what no well-behaved client sends.
class RawConnection final
{
public:
    explicit RawConnection(quint16 port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_socket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }

    // False once the server has closed or reset the connection.
    bool send(const std::string& bytes)
    {
        return ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

    // Everything the server sends until it closes the connection (or stays
    // silent for `patience`).
    std::string readToEnd(std::chrono::milliseconds patience = 20s)
    {
        std::string received;
        pollfd entry{m_socket, POLLIN, 0};
        while (::poll(&entry, 1, static_cast<int>(patience.count())) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

    // True when the server has closed the connection (reads end at once).
    bool closedByServer()
    {
        pollfd entry{m_socket, POLLIN, 0};
        if (::poll(&entry, 1, 0) <= 0)
            return false;
        char byte;
        return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
    }

private:
    int m_socket;
    bool m_connected = false;
};

int statusOf(const std::string& reply)
{
    if (reply.rfind("HTTP/1.1 ", 0) != 0)
        return 0;
    return std::stoi(reply.substr(9, 3));
}

std::string bodyOf(const std::string& reply)
{
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// Starts a sandbox of the demo seed on `database` in `server`, logging every
// request on its stderr, on `port` (0: any free one); its address once it
// listens, an empty URL when it ended first.
QUrl startLoggingServer(QProcess& server, const QString& database, quint16 port = 0)
{
    server.start(SandboxProcess::binaryPath(),
                 {QStringLiteral("--port"), QString::number(port), QStringLiteral("--udp-port"), QStringLiteral("0"),
                  QStringLiteral("--db"), database, QStringLiteral("--seed"), QStringLiteral("demo")});
    QByteArray announced;
    const bool listening = QTest::qWaitFor(
        [&] {
            announced += server.readAllStandardOutput();
            return announced.contains("\nlistening on http://") || server.state() == QProcess::NotRunning;
        },
        60000);
    const int at = announced.indexOf("listening on http://");
    if (!listening || at < 0)
        return {};
    return QUrl(QString::fromUtf8(announced.mid(at + 13, announced.indexOf('\n', at) - at - 13)));
}

}  // namespace

class TestSandboxLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oversizedBodiesAreRefused_data();
    void oversizedBodiesAreRefused();
    void oversizedHeadsAreRefused_data();
    void oversizedHeadsAreRefused();
    void aRequestThatNeverEndsIsCutOff();
    void aBurstOfConnectionsIsServed();
    void repeatedWrongPasswordsMustWait();
    void parallelGuessesGetNoMoreChecks();
    void anAddressWaitLeavesRightPasswordsIn();
    void anInternalFailureIsNumberedAndLogged();
    void aRequestCannotForgeLogLines();
    void aPortInUseIsRefused();

private:
    std::unique_ptr<SandboxProcess> m_sandbox;
};

void TestSandboxLimits::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
}

void TestSandboxLimits::oversizedBodiesAreRefused_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("chunks");

    // The bodies are never finished: a server that waits for their end instead
    // of answering at the cap answers nothing useful.
    QTest::newRow("chunked, past the cap")
        << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n")
        << 80;
    QTest::newRow("declared length past the cap")
        << QByteArray("POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: 1000000000\r\n\r\n")
        << 0;
}

void TestSandboxLimits::oversizedBodiesAreRefused()
{
    QFETCH(QByteArray, head);
    QFETCH(int, chunks);

    RawConnection connection(m_sandbox->port());
    QVERIFY(connection.connected());
    QVERIFY(connection.send(head.toStdString()));
    const std::string chunk = "1000\r\n" + std::string(0x1000, 'a') + "\r\n";
    for (int i = 0; i < chunks && connection.send(chunk); ++i) { }
    const std::string reply = connection.readToEnd();
    QCOMPARE(statusOf(reply), 413);
    QCOMPARE(Json::parse(bodyOf(reply), nullptr, false)["detail"], Json("Requête trop volumineuse."));
}

void TestSandboxLimits::oversizedHeadsAreRefused_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    QTest::newRow("request line past 8 KiB") << QByteArray("GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n") << 414
                                             << QStringLiteral("Adresse de requête trop longue.");
    QByteArray manyHeaders("GET /health HTTP/1.1\r\nHost: x\r\n");
    for (int i = 0; i < 64; ++i)
        manyHeaders += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(1000, 'b') + "\r\n";
    QTest::newRow("64 headers of 1 KB") << manyHeaders << 431 << QStringLiteral("En-têtes de requête trop volumineux.");
}

void TestSandboxLimits::oversizedHeadsAreRefused()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QFETCH(QString, detail);

    RawConnection connection(m_sandbox->port());
    QVERIFY(connection.connected());
    connection.send(head.toStdString());
    const std::string reply = connection.readToEnd();
    QCOMPARE(statusOf(reply), status);
    QCOMPARE(Json::parse(bodyOf(reply), nullptr, false)["detail"], Json(detail.toStdString()));
}

void TestSandboxLimits::aRequestThatNeverEndsIsCutOff()
{
    // A byte every half second never lets a wait for the next byte run out: only
    // a limit on the whole request frees the worker.
    RawConnection connection(m_sandbox->port());
    QVERIFY(connection.connected());
    QVERIFY(connection.send("GET /health HTTP/1.1\r\n"));
    bool closed = false;
    for (int i = 0; i < 80 && !closed; ++i) {
        std::this_thread::sleep_for(500ms);
        closed = connection.closedByServer() || !connection.send("X");
    }
    QVERIFY2(closed, "the server still waits for the head after 40 seconds");
}

void TestSandboxLimits::aBurstOfConnectionsIsServed()
{
    constexpr int clients = 40;
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (int i = 0; i < clients; ++i)
        connections.push_back(std::make_unique<RawConnection>(m_sandbox->port()));
    for (auto& connection : connections)
        QVERIFY(connection->connected()
                && connection->send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    for (auto& connection : connections)
        QCOMPARE(statusOf(connection->readToEnd()), 200);
}

void TestSandboxLimits::repeatedWrongPasswordsMustWait()
{
    SandboxClient client(m_sandbox->baseUrl());
    const Json wrong{{"username", "caisse2"}, {"password", "not the password"}};
    const Json right{{"username", "caisse2"}, {"password", SandboxProcess::demoPassword().toStdString()}};
    for (int i = 0; i < 5; ++i) {
        const auto reply = client.post("/api/v1/auth/login", wrong);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.detail(), std::string("Identifiant ou mot de passe incorrect."));
    }
    // Even the right password waits: the answer must not tell a guesser that
    // the last guess was the one.
    const auto refused = client.post("/api/v1/auth/login", right);
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.detail().rfind("Trop de tentatives de connexion. Réessayez dans ", 0) == 0,
             refused.detail().c_str());
    // Another account is not held up by this one's failures.
    QVERIFY(SandboxClient(m_sandbox->baseUrl()).loginAs("caisse1"));

    // Once the wait is over, the right password opens the session; asking
    // meanwhile is answered 429 and does not lengthen the wait.
    SandboxReply accepted;
    QTRY_VERIFY_WITH_TIMEOUT((accepted = client.post("/api/v1/auth/login", right)).status != 429, 30'000);
    QCOMPARE(accepted.status, 200);
    QVERIFY(accepted.body["token"].is_string());
}

void TestSandboxLimits::anInternalFailureIsNumberedAndLogged()
{
    // A server of its own, to read what it writes on stderr.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString database = folder.filePath(QStringLiteral("sandbox.db"));
    QProcess server;
    const QUrl baseUrl = startLoggingServer(server, database);
    QVERIFY(baseUrl.isValid());

    SandboxClient client(baseUrl);
    QVERIFY(client.loginAs("caisse1"));
    // A table gone from under the server: its next read of it fails inside.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DROP TABLE sync_requests", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const auto reply = client.get("/api/v1/caisse/sync/status", {{"request_id", "1"}});
    QCOMPARE(reply.status, 500);
    const std::string detail = reply.detail();
    const std::string prefix = "Erreur interne du serveur de caisse (incident n° ";
    QVERIFY2(detail.rfind(prefix, 0) == 0, detail.c_str());
    const std::string number = detail.substr(prefix.size(), detail.size() - prefix.size() - 2);

    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    const QByteArray log = server.readAllStandardError();
    QVERIFY2(log.contains(QByteArray::fromStdString("incident " + number + ": GET /api/v1/caisse/sync/status: ")),
             log.constData());
    QVERIFY(log.contains("sync_requests"));
    QVERIFY(!log.contains(QByteArray::fromStdString(client.token())));
    QVERIFY(!log.contains(SandboxProcess::demoPassword().toUtf8()));
}

// Forty wrong passwords for one name sent at once: as many are checked as
// when they come one after the other, the rest wait.
void TestSandboxLimits::parallelGuessesGetNoMoreChecks()
{
    SandboxProcess own;
    QVERIFY2(own.start(), qPrintable(own.errorString()));
    const Json wrong{{"username", "caisse1"}, {"password", "not the password"}};
    std::vector<int> statuses(40);
    std::vector<std::thread> guesses;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        guesses.emplace_back([&, i] {
            SandboxClient client(own.baseUrl());
            statuses[i] = client.post("/api/v1/auth/login", wrong).status;
        });
    }
    for (auto& guess : guesses)
        guess.join();
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 401), 5);
    QCOMPARE(std::count(statuses.begin(), statuses.end(), 429), 35);
}

// Twenty unknown names from one address make it wait, but an account whose
// own wait is over still opens with its right password; a wrong one waits.
void TestSandboxLimits::anAddressWaitLeavesRightPasswordsIn()
{
    SandboxProcess own;
    QVERIFY2(own.start(), qPrintable(own.errorString()));
    SandboxClient client(own.baseUrl());
    for (int i = 0; i < 20; ++i) {
        const Json guess{{"username", "inconnu" + std::to_string(i)}, {"password", "whatever it is"}};
        QCOMPARE(client.post("/api/v1/auth/login", guess).status, 401);
    }
    const Json another{{"username", "inconnu99"}, {"password", "whatever it is"}};
    QCOMPARE(client.post("/api/v1/auth/login", another).status, 429);
    const Json wrong{{"username", "caisse1"}, {"password", "not the password"}};
    QCOMPARE(client.post("/api/v1/auth/login", wrong).status, 429);
    QVERIFY(client.loginAs("caisse1"));
}

// What a request puts in the log stays on its own line: an encoded line
// break or NUL in its path is written as an escape.
void TestSandboxLimits::aRequestCannotForgeLogLines()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess server;
    const QUrl baseUrl = startLoggingServer(server, folder.filePath(QStringLiteral("sandbox.db")));
    QVERIFY(baseUrl.isValid());
    RawConnection connection(quint16(baseUrl.port()));
    QVERIFY(connection.connected());
    QVERIFY(connection.send("GET /api/v1/caisse/x%0Aincident%2099%3A%20GET%20/forged%00%C2%85end HTTP/1.1\r\n"
                            "Host: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    QVERIFY(statusOf(connection.readToEnd()) != 0);
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    const QByteArray log = server.readAllStandardError();
    QVERIFY2(log.contains("/api/v1/caisse/x\\x0aincident 99: GET /forged\\x00\\u0085end"), log.constData());
    for (const QByteArray& line : log.split('\n'))
        QVERIFY2(!line.startsWith("incident 99"), line.constData());
    QVERIFY(!log.contains('\0'));
}

// A second server asked for a port in use does not start beside the first
// (the kernel would share the connections between the two).
void TestSandboxLimits::aPortInUseIsRefused()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess first;
    const QUrl baseUrl = startLoggingServer(first, folder.filePath(QStringLiteral("first.db")));
    QVERIFY(baseUrl.isValid());
    QProcess second;
    QVERIFY(
        !startLoggingServer(second, folder.filePath(QStringLiteral("second.db")), quint16(baseUrl.port())).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
    QVERIFY(second.exitCode() != 0);
    QVERIFY2(second.readAllStandardError().contains(QByteArray("cannot listen on 127.0.0.1:")
                                                    + QByteArray::number(baseUrl.port())),
             "the refusal names the address");
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestSandboxLimits)
#include "test_sandbox_limits.moc"
