// How the sandbox shares its workers between connections: a request head that
// trickles in is cut off once its time is up, however steadily its bytes come,
// and one address cannot hold more connections than its share; everybody else
// is served meanwhile, and kept-alive connections may idle between requests.

#include "sandbox_process.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace ledravine;

namespace {

const QByteArray healthRequest("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");

// The loopback address the test's own probes come from.
QHostAddress probeAddress()
{
    return QHostAddress(QStringLiteral("127.0.0.1"));
}

// Other loopback addresses: the server on 127.0.0.1 sees each as a peer of
// its own.
QHostAddress otherAddress(int index)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + index));
}

int statusOf(const QByteArray& reply)
{
    if (!reply.startsWith("HTTP/1.1 "))
        return 0;
    return reply.mid(9, 3).toInt();
}

// A connection to the sandbox from a chosen local address, followed through
// the event loop: what came back, and whether it has ended (closed by the
// server, or failed).
class Connection final
{
public:
    Connection(const QHostAddress& from, quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::connected, [this] { m_connected = true; });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_ended = true; });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, [this] { m_ended = true; });
        m_bound = m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    Q_DISABLE_COPY_MOVE(Connection)

    bool bound() const { return m_bound; }
    bool connected() const { return m_connected; }
    bool ended() const { return m_ended; }
    const QByteArray& received() const { return m_received; }

    // Nothing once the connection has ended.
    void send(const QByteArray& bytes)
    {
        if (m_connected && !m_ended)
            m_socket.write(bytes);
    }

    // The answer with its whole body (sized by Content-Length) has arrived.
    bool answered() const
    {
        const qsizetype end = m_received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = m_received.left(end).toLower();
        const qsizetype at = head.indexOf("\r\ncontent-length: ");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 18, head.indexOf("\r\n", at + 2) - at - 18).toLongLong();
        return m_received.size() >= end + 4 + length;
    }

    void forgetAnswer() { m_received.clear(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_bound = false;
    bool m_connected = false;
    bool m_ended = false;
};

// How a slow client sends its head.
enum class Pace {
    // Connects and sends nothing.
    Silent,
    // Sends the start of a head once, then nothing more.
    Stalled,
    // One line of an endless head on each tick.
    Lines,
    // One byte of an endless head on each tick.
    Bytes,
};

// The piece of an endless head that goes out at `tick` (from 0): its request
// line, then header lines without end.
QByteArray headLine(int tick)
{
    return tick == 0 ? QByteArray("GET /health HTTP/1.1\r\n")
                     : "X-Filler-" + QByteArray::number(tick) + ": " + QByteArray(8, 'a') + "\r\n";
}

// A connection that sends an endless head at its pace, a piece on each tick.
class SlowClient final
{
public:
    SlowClient(const QHostAddress& from, quint16 port, Pace pace)
        : m_connection(from, port)
        , m_pace(pace)
    {
    }

    Connection& connection() { return m_connection; }

    void tick()
    {
        if (!m_connection.connected() || m_connection.ended())
            return;
        switch (m_pace) {
        case Pace::Silent:
            return;
        case Pace::Stalled:
            if (m_ticks++ == 0)
                m_connection.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            return;
        case Pace::Lines:
            m_connection.send(headLine(m_ticks++));
            return;
        case Pace::Bytes:
            while (m_pending.isEmpty())
                m_pending = headLine(m_lines++);
            m_connection.send(m_pending.left(1));
            m_pending.remove(0, 1);
            return;
        }
    }

private:
    Connection m_connection;
    Pace m_pace;
    int m_ticks = 0;
    int m_lines = 0;
    QByteArray m_pending;
};

// Sends a piece for every client at once, then one on each tick of a timer.
class Trickle final
{
public:
    explicit Trickle(std::vector<std::unique_ptr<SlowClient>>& clients)
    {
        const auto tick = [&clients] {
            for (auto& client : clients)
                client->tick();
        };
        tick();
        QObject::connect(&m_timer, &QTimer::timeout, tick);
        m_timer.start(200);
    }

    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

bool allConnected(std::vector<std::unique_ptr<SlowClient>>& clients)
{
    for (auto& client : clients) {
        if (!client->connection().connected())
            return false;
    }
    return true;
}

bool allEnded(std::vector<std::unique_ptr<SlowClient>>& clients)
{
    for (auto& client : clients) {
        if (!client->connection().ended())
            return false;
    }
    return true;
}

// The status of GET /health sent from `from` on a connection of its own; 0
// when the connection ended without an answer, -1 when it is still waiting
// after a minute.
int healthFrom(const QHostAddress& from, quint16 port)
{
    Connection probe(from, port);
    if (!probe.bound())
        return -1;
    if (!QTest::qWaitFor([&] { return probe.connected() || probe.ended(); }, 60000))
        return -1;
    probe.send(healthRequest);
    if (!QTest::qWaitFor([&] { return probe.ended(); }, 60000))
        return -1;
    return statusOf(probe.received());
}

SandboxProcess::Options serverWith(const QStringList& limits)
{
    SandboxProcess::Options options;
    options.seed = QString();
    options.extraArguments = limits;
    return options;
}

}  // namespace

class TestSandboxConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slowHeadsAreCutOff_data();
    void slowHeadsAreCutOff();
    void connectionsPastTheAddressCapAreClosed_data();
    void connectionsPastTheAddressCapAreClosed();
    void keptAliveConnectionsIdleBetweenRequests();
};

void TestSandboxConnections::slowHeadsAreCutOff_data()
{
    QTest::addColumn<Pace>("pace");
    // The answer each slow client gets: 408, or nothing (0).
    QTest::addColumn<int>("answer");
    // Whether that answer can be lost: a client still sending when the server
    // closes may be reset before it reads it.
    QTest::addColumn<bool>("answerMayBeLost");

    QTest::newRow("silent after connecting") << Pace::Silent << 0 << false;
    QTest::newRow("head begun, then silent") << Pace::Stalled << 408 << false;
    QTest::newRow("a header line at a time") << Pace::Lines << 408 << true;
    QTest::newRow("a byte at a time") << Pace::Bytes << 408 << true;
}

// More slow clients than the server has workers, spread over addresses so
// that no address reaches its cap: only the head time frees the workers.
void TestSandboxConnections::slowHeadsAreCutOff()
{
    QFETCH(Pace, pace);
    QFETCH(int, answer);
    QFETCH(bool, answerMayBeLost);

    SandboxProcess server(serverWith({QStringLiteral("--head-time-ms"), QStringLiteral("1000")}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    constexpr int addresses = 4;
    constexpr int perAddress = 20;
    std::vector<std::unique_ptr<SlowClient>> clients;
    for (int i = 0; i < addresses * perAddress; ++i) {
        clients.push_back(std::make_unique<SlowClient>(otherAddress(i % addresses), server.port(), pace));
        QVERIFY(clients.back()->connection().bound());
    }
    QTRY_VERIFY_WITH_TIMEOUT(allConnected(clients), 60000);
    Trickle trickle(clients);

    // Answered while the slow clients go on sending.
    QCOMPARE(healthFrom(probeAddress(), server.port()), 200);

    QTRY_VERIFY_WITH_TIMEOUT(allEnded(clients), 60000);
    for (auto& client : clients) {
        const QByteArray& received = client->connection().received();
        if (answerMayBeLost && received.isEmpty())
            continue;
        QCOMPARE(statusOf(received), answer);
        if (answer == 408)
            QVERIFY2(received.contains("Connection: close\r\n") && received.endsWith("trop lente à arriver.\"}"),
                     received.constData());
    }
}

void TestSandboxConnections::connectionsPastTheAddressCapAreClosed_data()
{
    QTest::addColumn<int>("cap");

    QTest::newRow("one per address") << 1;
    QTest::newRow("four per address") << 4;
}

// The connections within the cap, and the excess ones, all hold their heads
// open line by line for far less than the head time: only the cap can close
// the excess ones.
void TestSandboxConnections::connectionsPastTheAddressCapAreClosed()
{
    QFETCH(int, cap);

    SandboxProcess server(serverWith({QStringLiteral("--connections-per-address"), QString::number(cap),
                                      QStringLiteral("--head-time-ms"), QStringLiteral("600000")}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QHostAddress crowded = otherAddress(0);

    std::vector<std::unique_ptr<SlowClient>> held;
    for (int i = 0; i < cap; ++i) {
        held.push_back(std::make_unique<SlowClient>(crowded, server.port(), Pace::Lines));
        QVERIFY(held.back()->connection().bound());
    }
    // Accepted in the order they connected: these are the ones within the cap.
    QTRY_VERIFY_WITH_TIMEOUT(allConnected(held), 60000);
    Trickle heldTrickle(held);

    std::vector<std::unique_ptr<SlowClient>> excess;
    for (int i = 0; i < 3; ++i) {
        excess.push_back(std::make_unique<SlowClient>(crowded, server.port(), Pace::Lines));
        QVERIFY(excess.back()->connection().bound());
    }
    Trickle excessTrickle(excess);
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(excess), 60000);
    for (auto& client : excess)
        QCOMPARE(client->connection().received(), QByteArray());

    // Another address is served as usual, and the crowded one is still held
    // to its cap.
    QCOMPARE(healthFrom(probeAddress(), server.port()), 200);
    QCOMPARE(healthFrom(crowded, server.port()), 0);

    // The held connections were never turned away: they are answered once
    // their heads end.
    heldTrickle.stop();
    for (auto& client : held) {
        QVERIFY(!client->connection().ended());
        client->connection().send("Connection: close\r\n\r\n");
    }
    QTRY_VERIFY_WITH_TIMEOUT(allEnded(held), 60000);
    for (auto& client : held)
        QVERIFY2(statusOf(client->connection().received()) == 200, client->connection().received().constData());

    // Their places are free again once the server has let them go.
    QTRY_COMPARE_WITH_TIMEOUT(healthFrom(crowded, server.port()), 200, 60000);
}

// The head time runs per request: a kept-alive connection that idles between
// requests for longer than it is not closed for that.
void TestSandboxConnections::keptAliveConnectionsIdleBetweenRequests()
{
    SandboxProcess server(serverWith({QStringLiteral("--head-time-ms"), QStringLiteral("1000")}));
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    Connection client(probeAddress(), server.port());
    QVERIFY(client.bound());
    QTRY_VERIFY_WITH_TIMEOUT(client.connected() || client.ended(), 60000);
    for (int request = 0; request < 3; ++request) {
        if (request > 0) {
            // A silent connection opened as the idle time starts is closed
            // once a head's time has passed: by then the kept-alive one has
            // idled longer than a head may take.
            Connection witness(probeAddress(), server.port());
            QVERIFY(witness.bound());
            QTRY_VERIFY_WITH_TIMEOUT(witness.ended(), 60000);
        }
        QVERIFY2(!client.ended(), "the server closed a kept-alive connection between requests");
        client.forgetAnswer();
        client.send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(client.answered() || client.ended(), 60000);
        QCOMPARE(statusOf(client.received()), 200);
        QVERIFY(!client.received().contains("Connection: close"));
    }
}

QTEST_GUILESS_MAIN(TestSandboxConnections)
#include "test_sandbox_connections.moc"
