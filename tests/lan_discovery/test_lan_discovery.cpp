/*
 * Exercises LAN discovery end to end without leaving loopback: a UDP responder plays the bridges'
 * beacons, and small HTTP servers play their /health answers. A test starts these first, since the
 * system picks their ports, then hands the ports to LanDiscovery through a scope built by
 * testScope. The discovery sends its query, reads the beacons, asks /health at the addresses they
 * name, and its result is compared with an exact list. Beacon parsing, fallback hosts and the
 * scope's address filter are also checked directly, from tables of rows. Request counts on the
 * servers show who was asked and how often.
 */
#include "lan_discovery/lan_discovery.h"
#include "support/local_http_server.h"

#include <QCoroTask>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <map>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using ledravine::testsupport::HttpReply;
using ledravine::testsupport::LocalHttpServer;

namespace ledravine {

// QCOMPARE finds this by argument-dependent lookup, so it must stay in the namespace of LanBridge.
// It prints the server and the cash state as well, because LanBridge::toString() leaves both out
// and a mismatch in them would otherwise print two identical texts.
char* toString(const LanBridge& bridge)
{
    const QString ready = bridge.cashReady ? QStringLiteral("ready") : QStringLiteral("not ready");
    // The three-argument arg() fills all places in one pass, so a company name that happens to
    // contain %2 is printed as it is. The returned buffer is freed by the test macro that asked
    // for it.
    return QTest::toString(QStringLiteral("%1 [%2] %3").arg(bridge.toString(), bridge.server, ready));
}

}  // namespace ledravine

namespace {

using ledravine::DiscoveryScope;
using ledravine::LanBridge;
using ledravine::LanDiscovery;

const QHostAddress kLocalHost(QHostAddress::LocalHost);

// The braces fill the fields by position, and the first three are all strings: swapping two of
// them still compiles and only shows as a failed comparison.
LanBridge bridge(const QString& baseUrl, const QString& company, const QString& server, bool cashReady)
{
    return LanBridge{baseUrl, company, server, cashReady};
}

// A bridge's beacon naming 127.0.0.1 and `port`.
QByteArray loopbackBeacon(quint16 port)
{
    // Company, server and cash are left out on purpose of the check: whatever a test finds in
    // those fields can only have come from the health answer.
    return "QUENTARIUM;ip=127.0.0.1;port=" + QByteArray::number(port);
}

// For the plain case of status 200 with the default content type. Rows that need another status,
// type or no type at all build their HttpReply directly.
HttpReply health(const QByteArray& json)
{
    return HttpReply::json(200, json);
}

// Replies to every query it receives with a fixed list of datagrams, each sent
// from a socket bound to the address the test chose, so that the sender
// address of a reply can differ from 127.0.0.1.
class BeaconResponder final
{
public:
    // An aggregate, so that a test can write just {data} and let the reply come from 127.0.0.1.
    struct Beacon
    {
        // Sent byte for byte, which lets a test send malformed beacons and invalid UTF-8.
        QByteArray data;
        // Must be an address this machine can bind, otherwise start() returns false.
        QHostAddress from = kLocalHost;
    };

    // Only stores the beacons and connects the signal; no socket is bound until start(), so port()
    // is of no use before that.
    explicit BeaconResponder(QList<Beacon> beacons)
        : m_beacons(std::move(beacons))
    {
        // The lambda keeps a pointer to the responder. The socket is both sender and context, and
        // as a member it cannot outlive the object the pointer leads to.
        QObject::connect(&m_query, &QUdpSocket::readyRead, &m_query, [this] { answer(); });
    }

    // Binds the query socket and the reply sockets; false when one cannot be.
    bool start()
    {
        // Port 0 lets the system pick a free port, so that tests running at the same time do not
        // collide. The test reads the choice back through port().
        if (!m_query.bind(kLocalHost, 0))
            return false;
        for (const Beacon& beacon : std::as_const(m_beacons)) {
            // operator[] adds an empty entry for an address seen for the first time. Beacons with
            // the same source address then share one socket, and binding happens once per address.
            auto& socket = m_senders[beacon.from.toString()];
            if (!socket) {
                socket = std::make_unique<QUdpSocket>();
                // Only the address matters here, as it is what the receiver sees as the sender;
                // the port can be any free one.
                if (!socket->bind(beacon.from, 0))
                    return false;
            }
        }
        return true;
    }

    quint16 port() const { return m_query.localPort(); }
    // One entry per datagram received, in order of arrival, so its size tells how many queries
    // were sent.
    const QList<QByteArray>& queries() const { return m_queries; }

private:
    // Runs from the event loop, so replies go out only while the test is waiting in one, for
    // example inside QCoro::waitFor.
    void answer()
    {
        // Reads until nothing is pending, because QUdpSocket does not signal readyRead again for
        // new datagrams while earlier ones are left unread.
        while (m_query.hasPendingDatagrams()) {
            const QNetworkDatagram query = m_query.receiveDatagram();
            m_queries.append(query.data());
            // Replies go out in list order, which the flood test counts on when it expects the
            // first addresses to be kept. at() throws for an address without a socket, so start()
            // must have succeeded before a query arrives.
            for (const Beacon& beacon : std::as_const(m_beacons))
                m_senders.at(beacon.from.toString())
                    ->writeDatagram(beacon.data, query.senderAddress(), query.senderPort());
        }
    }

    QList<Beacon> m_beacons;
    QUdpSocket m_query;
    // Keyed by the address in text form. The sockets sit behind pointers because a QUdpSocket can
    // be neither copied nor moved.
    std::map<QString, std::unique_ptr<QUdpSocket>> m_senders;
    QList<QByteArray> m_queries;
};

// Starts from the loopback scope and changes only ports, times and local addresses, so the
// restriction on hosts stays in force. Tests pass 1 for a port that plays no part in what they
// check.
DiscoveryScope testScope(quint16 queryPort, quint16 probePort, const QList<QHostAddress>& localAddresses = {})
{
    DiscoveryScope scope = DiscoveryScope::loopback();
    scope.queryPort = queryPort;
    scope.probePort = probePort;
    // Shorter than the 3 s of the build's scope, since a discovery that listens for beacons has to
    // sit through it. The two limits below are generous instead, so that a busy machine does not
    // lose an answer that should count; tests about time limits set their own.
    scope.listeningWindow = 1s;
    scope.healthTimeLimit = 10s;
    scope.searchTimeLimit = 30s;
    // The list is captured by copy: the scope is used long after this function has returned, when
    // a reference to the parameter would dangle.
    scope.localAddresses = [localAddresses] { return localAddresses; };
    return scope;
}

// A health server on `address`, answering GET /health with `reply`.
std::unique_ptr<LocalHttpServer> healthServer(const HttpReply& reply, const QHostAddress& address = kLocalHost,
                                              quint16 port = 0)
{
    // Gives back null when the address and port cannot be listened on. Callers must check for it;
    // serversOnOnePort uses it as the sign to try another port.
    auto server = std::make_unique<LocalHttpServer>();
    if (!server->listen(address, port))
        return nullptr;
    server->route("GET", QStringLiteral("/health"), reply);
    return server;
}

// Health servers listening on one port shared by all their addresses, each
// with its own reply; empty when no such port was found.
std::vector<std::unique_ptr<LocalHttpServer>> serversOnOnePort(const QList<QPair<QHostAddress, HttpReply>>& wanted)
{
    // The first server takes a port chosen by the system and the others try the same number on
    // their own addresses. If four are wanted and the third is refused, two are in the list, 2
    // differs from 4, and the round starts over with a new port. Twenty failed rounds give an
    // empty list.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<std::unique_ptr<LocalHttpServer>> servers;
        // Reset to 0 in each round so that the system chooses again; keeping the old number would
        // run into the same refusal.
        quint16 port = 0;
        for (const auto& [address, reply] : wanted) {
            auto server = healthServer(reply, address, port);
            if (!server)
                break;
            // From the second server on, the port is no longer 0 and therefore binding.
            port = server->port();
            servers.push_back(std::move(server));
        }
        // A break leaves the list short, and this comparison is what notices it. The servers of a
        // failed round are destroyed at the end of the loop body.
        if (servers.size() == static_cast<size_t>(wanted.size()))
            return servers;
    }
    return {};
}

// Takes the list by value and sorts its own copy. It is for results whose order is not part of
// what the test checks.
QList<LanBridge> byBaseUrl(QList<LanBridge> bridges)
{
    std::sort(bridges.begin(), bridges.end(),
              [](const LanBridge& a, const LanBridge& b) { return a.baseUrl < b.baseUrl; });
    return bridges;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// test of the same name, which then runs once per row. The class has no fields: each test builds
// its own servers and scope, so any of them can be run alone.
class TestLanDiscovery final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bridgeText();

    void parseBeacon_data();
    void parseBeacon();

    void fallbackHosts_data();
    void fallbackHosts();

    void loopbackScopeAllows_data();
    void loopbackScopeAllows();
    void buildScope();

    void confirmAnswer_data();
    void confirmAnswer();
    void confirmFailures_data();
    void confirmFailures();
    void confirmSendsBareRequest();
    void confirmStopsAtTheAnswerLimit_data();
    void confirmStopsAtTheAnswerLimit();

    void discoverMergesAndConfirms();
    void discoverFallsBack_data();
    void discoverFallsBack();
    void probeLocalFallbacks();
    void discoveriesRunSideBySide();
    void aBeaconFloodKeepsTheFirstCandidates();
    void aBridgeAnnouncedAfterSilentOnesIsFoundWithinTheSearchBound();
};

// The text holds the address and the company only. An empty company still leaves the separator and
// its trailing space, and the server name SRV does not show up.
void TestLanDiscovery::bridgeText()
{
    QCOMPARE(bridge(QStringLiteral("http://127.0.0.1:8120"), QStringLiteral("ACME"), QString(), true).toString(),
             QStringLiteral("http://127.0.0.1:8120 · ACME"));
    QCOMPARE(bridge(QStringLiteral("http://10.0.0.2:8125"), QString(), QStringLiteral("SRV"), false).toString(),
             QStringLiteral("http://10.0.0.2:8125 · "));
}

// Each row gives the raw datagram and the sender's address, then whether a bridge comes out and
// which one. Where found is false the expected bridge is a mere filler and is not compared.
void TestLanDiscovery::parseBeacon_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("found");
    QTest::addColumn<LanBridge>("expected");

    // Differs from every ip written in the rows, so the expected address tells whether the
    // beacon's own ip or the sender's was used.
    const QString sender = QStringLiteral("10.0.0.7");
    QTest::newRow("all fields") << QByteArray("QUENTARIUM;ip=192.168.1.20;port=8125;company=ACME;server=SRV-1;cash=1")
                                << sender << true
                                << bridge(QStringLiteral("http://192.168.1.20:8125"), QStringLiteral("ACME"),
                                          QStringLiteral("SRV-1"), true);
    QTest::newRow("ip absent: sender address")
        << QByteArray("QUENTARIUM;port=8130;company=X") << sender << true
        << bridge(QStringLiteral("http://10.0.0.7:8130"), QStringLiteral("X"), QString(), false);
    // Blanks are trimmed first, so an ip made only of spaces counts as absent rather than as a bad
    // address.
    QTest::newRow("ip blank: sender address")
        << QByteArray("QUENTARIUM;ip=   ;port=8130") << sender << true
        << bridge(QStringLiteral("http://10.0.0.7:8130"), QString(), QString(), false);
    QTest::newRow("ip trimmed") << QByteArray("QUENTARIUM;ip= 10.0.0.9 ;port=8130") << sender << true
                                << bridge(QStringLiteral("http://10.0.0.9:8130"), QString(), QString(), false);
    QTest::newRow("port absent: 8120") << QByteArray("QUENTARIUM;ip=10.0.0.9") << sender << true
                                       << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    // The whole value must be a number: a parser that stopped at the first letter would give port
    // 81.
    QTest::newRow("port not a number: 8120")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;port=81a5") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    QTest::newRow("port negative: 8120") << QByteArray("QUENTARIUM;ip=10.0.0.9;port=-8125") << sender << true
                                         << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    QTest::newRow("port empty: 8120") << QByteArray("QUENTARIUM;ip=10.0.0.9;port=") << sender << true
                                      << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    // 99999 is above 65535. Cut down to 16 bits it would become 34463, so the range has to be
    // checked before the value is narrowed.
    QTest::newRow("port out of range: 8120")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;port=99999") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    // The leading zero must not select octal, where the digit 8 is invalid. The address shows
    // 8125, so it is written from the parsed number and not from the text received.
    QTest::newRow("port with leading zero, written in decimal")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;port=08125") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8125"), QString(), QString(), false);
    // Only an absent or blank ip is replaced by the sender's address. One that is present but
    // unusable drops the whole beacon.
    QTest::newRow("ip 0.0.0.0 ignored despite a sender")
        << QByteArray("QUENTARIUM;ip=0.0.0.0;port=8125;cash=1") << sender << false << LanBridge();
    QTest::newRow("sender 0.0.0.0 ignored")
        << QByteArray("QUENTARIUM;port=8125") << QStringLiteral("0.0.0.0") << false << LanBridge();
    QTest::newRow("no ip and no sender ignored")
        << QByteArray("QUENTARIUM;port=8125") << QString() << false << LanBridge();
    QTest::newRow("wrong prefix ignored")
        << QByteArray("HELLO;ip=10.0.0.9;port=8125") << sender << false << LanBridge();
    QTest::newRow("lower-case prefix ignored")
        << QByteArray("quentarium;ip=10.0.0.9") << sender << false << LanBridge();
    QTest::newRow("prefix not at the start ignored")
        << QByteArray(" QUENTARIUM;ip=10.0.0.9") << sender << false << LanBridge();
    QTest::newRow("prefix alone: sender address and defaults")
        << QByteArray("QUENTARIUM") << sender << true
        << bridge(QStringLiteral("http://10.0.0.7:8120"), QString(), QString(), false);
    QTest::newRow("repeated keys: the later value counts")
        << QByteArray("QUENTARIUM;company=A;port=8125;ip=10.0.0.1;company=B;port=8126;ip=10.0.0.2;cash=1;cash=0")
        << sender << true << bridge(QStringLiteral("http://10.0.0.2:8126"), QStringLiteral("B"), QString(), false);
    // Only the first equals sign separates, so "server==S" gives the key server and the value
    // "=S".
    QTest::newRow("value split at the first =")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;company=A=B;server==S") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QStringLiteral("A=B"), QStringLiteral("=S"), false);
    QTest::newRow("pieces without key ignored")
        << QByteArray("QUENTARIUM;=10.0.0.1;ip;;company=C;=x") << sender << true
        << bridge(QStringLiteral("http://10.0.0.7:8120"), QStringLiteral("C"), QString(), false);
    QTest::newRow("cash other than 1 not ready")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;cash=true") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QString(), QString(), false);
    // IP, Cash and Company are unknown keys and are passed over without an error, which leaves the
    // sender's address and the defaults.
    QTest::newRow("keys are case-sensitive")
        << QByteArray("QUENTARIUM;IP=10.0.0.9;Cash=1;Company=X") << sender << true
        << bridge(QStringLiteral("http://10.0.0.7:8120"), QString(), QString(), false);
    QTest::newRow("UTF-8 company")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;company=Soci\xc3\xa9t\xc3\xa9 G\xc3\xa9n\xc3\xa9rale") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QStringLiteral("Société Générale"), QString(), false);
    // The byte C3 announces a second byte that the semicolon is not, so it alone becomes U+FFFD
    // and the semicolon still separates. FF and FE become one U+FFFD each, and cash=1 after them
    // is still read.
    QTest::newRow("invalid UTF-8 replaced, not rejected")
        << QByteArray("QUENTARIUM;ip=10.0.0.9;company=Caf\xc3;server=\xff\xfeX;cash=1") << sender << true
        << bridge(QStringLiteral("http://10.0.0.9:8120"), QStringLiteral("Caf\uFFFD"), QStringLiteral("\uFFFD\uFFFDX"),
                  true);
    // The sender's address does not step in for an ip that was given and refused.
    QTest::newRow("host name refused") << QByteArray("QUENTARIUM;ip=bridge.example;port=8125") << sender << false
                                       << LanBridge();
    QTest::newRow("address with a port refused")
        << QByteArray("QUENTARIUM;ip=10.0.0.9:9000") << sender << false << LanBridge();
    QTest::newRow("address with a path refused")
        << QByteArray("QUENTARIUM;ip=10.0.0.9/x?") << sender << false << LanBridge();
    QTest::newRow("address in short form refused")
        << QByteArray("QUENTARIUM;ip=127.1") << sender << false << LanBridge();
}

void TestLanDiscovery::parseBeacon()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, sender);
    QFETCH(bool, found);
    QFETCH(LanBridge, expected);

    // parseBeacon takes text, so the bytes are decoded here. fromUtf8 never fails: it puts U+FFFD
    // in place of what it cannot decode, which the row on invalid UTF-8 expects.
    const std::optional<LanBridge> parsed = LanDiscovery::parseBeacon(QString::fromUtf8(datagram), sender);
    // A failed QCOMPARE leaves the test at once, so the value below is read only when there is
    // one.
    QCOMPARE(parsed.has_value(), found);
    if (found)
        QCOMPARE(*parsed, expected);
}

void TestLanDiscovery::fallbackHosts_data()
{
    QTest::addColumn<QList<QHostAddress>>("local");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no address") << QList<QHostAddress>() << QStringList{QStringLiteral("127.0.0.1")};
    QTest::newRow("one address: its .1, then itself")
        << QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.20"))}
        << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.20")};
    QTest::newRow("same network: .1 once")
        << QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.20")),
                               QHostAddress(QStringLiteral("192.168.1.30")), QHostAddress(QStringLiteral("10.4.0.9"))}
        << QStringList{QStringLiteral("127.0.0.1"),    QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.20"),
                       QStringLiteral("192.168.1.30"), QStringLiteral("10.4.0.1"),    QStringLiteral("10.4.0.9")};
    QTest::newRow("the address is the .1") << QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.1"))}
                                           << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("192.168.1.1")};
    // An IPv6 address adds nothing, neither itself nor a gateway, and does not stop the addresses
    // after it.
    QTest::newRow("IPv6 skipped") << QList<QHostAddress>{QHostAddress(QStringLiteral("fd00::5")),
                                                         QHostAddress(QStringLiteral("172.16.3.4"))}
                                  << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("172.16.3.1"),
                                                 QStringLiteral("172.16.3.4")};
}

void TestLanDiscovery::fallbackHosts()
{
    QFETCH(QList<QHostAddress>, local);
    QFETCH(QStringList, expected);
    QCOMPARE(LanDiscovery::fallbackHosts(local), expected);
}

// Says which hosts the loopback scope lets the discovery contact.
void TestLanDiscovery::loopbackScopeAllows_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("127.0.0.1") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("elsewhere in 127/8") << QStringLiteral("127.8.9.10") << true;
    QTest::newRow("private network") << QStringLiteral("192.168.1.1") << false;
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255") << false;
    QTest::newRow("any") << QStringLiteral("0.0.0.0") << false;
    // The check goes by IPv4 addresses written out, so a name is refused even when it would
    // resolve to 127.0.0.1.
    QTest::newRow("host name") << QStringLiteral("localhost") << false;
    QTest::newRow("IPv6 loopback") << QStringLiteral("::1") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLanDiscovery::loopbackScopeAllows()
{
    QFETCH(QString, host);
    QFETCH(bool, allowed);
    QCOMPARE(DiscoveryScope::loopback().allows(host), allowed);
    // The ports and times changed by testScope must have no influence on which hosts are allowed.
    QCOMPARE(testScope(1, 1).allows(host), allowed);
}

// Ports and times are the same in both kinds of build. Only the addresses and the permitted hosts
// depend on LEDRAVINE_LAN_DISCOVERY_NETWORK.
void TestLanDiscovery::buildScope()
{
    const DiscoveryScope scope = DiscoveryScope::forBuild();
    QCOMPARE(scope.queryPort, quint16(28120));
    QCOMPARE(scope.probePort, quint16(8120));
    QCOMPARE(scope.listeningWindow, 3000ms);
    QCOMPARE(scope.healthTimeLimit, 2000ms);
    // Comes before the call below, since an empty function must not be called.
    QVERIFY(scope.localAddresses);
    const QList<QHostAddress> local = scope.localAddresses();
#if LEDRAVINE_LAN_DISCOVERY_NETWORK
    QCOMPARE(scope.broadcastAddress, QHostAddress(QHostAddress::Broadcast));
    QCOMPARE(scope.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
    QVERIFY(scope.allows(QStringLiteral("192.168.1.1")));
    // A machine without a network gives an empty list, and the loop then has nothing to check.
    for (const QHostAddress& address : local) {
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!address.isLoopback());
        QVERIFY(!address.isInSubnet(QHostAddress(QStringLiteral("169.254.0.0")), 16));
    }
#else
    QCOMPARE(scope.broadcastAddress, kLocalHost);
    QCOMPARE(scope.bindAddress, kLocalHost);
    QVERIFY(local.isEmpty());
    // A loopback build stays confined even when handed the network scope.
    QVERIFY(!DiscoveryScope::network().allows(QStringLiteral("192.168.1.1")));
    QVERIFY(!DiscoveryScope::network().allows(QStringLiteral("255.255.255.255")));
    QVERIFY(DiscoveryScope::network().allows(QStringLiteral("127.0.0.1")));
#endif
}

// Each row is one HTTP answer and the bridge it should lead to. Company, server and cash are
// looked at only where found is true.
void TestLanDiscovery::confirmAnswer_data()
{
    QTest::addColumn<HttpReply>("reply");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("cashReady");

    // The same word in two encodings: é is the two bytes C3 A9 in UTF-8 and the single byte E9 in
    // Latin-1. Which one decodes properly shows which charset was applied.
    const QByteArray utf8Company = "{\"service\":\"QUENTARIUM\",\"company\":\"Soci\xc3\xa9t\xc3\xa9\"}";
    const QByteArray latin1Company = "{\"service\":\"QUENTARIUM\",\"company\":\"Soci\xe9t\xe9\"}";
    const QString societe = QStringLiteral("Société");

    QTest::newRow("full answer") << health(R"({"service":"QUENTARIUM","company":"ACME","server":"SRV-1","cash":true})")
                                 << true << QStringLiteral("ACME") << QStringLiteral("SRV-1") << true;
    // Either flag is enough: cash is false here and cash_ready alone makes the bridge ready.
    QTest::newRow("cash_ready alone suffices")
        << health(R"({"service":"QUENTARIUM","company":"ACME","cash":false,"cash_ready":true})") << true
        << QStringLiteral("ACME") << QString() << true;
    // Only the JSON value true counts; the text "true" and the number 1 do not, yet the answer
    // still names a bridge.
    QTest::newRow("cash as text is not ready") << health(R"({"service":"QUENTARIUM","cash":"true","cash_ready":1})")
                                               << true << QString() << QString() << false;
    QTest::newRow("database when company is absent")
        << health(R"({"service":"QUENTARIUM","database":"BIJOU","server":"S"})") << true << QStringLiteral("BIJOU")
        << QStringLiteral("S") << false;
    // null is treated like a missing key, for the company as for the server.
    QTest::newRow("database when company is null")
        << health(R"({"service":"QUENTARIUM","company":null,"database":"BIJOU","server":null})") << true
        << QStringLiteral("BIJOU") << QString() << false;
    QTest::newRow("company wins over database")
        << health(R"({"service":"QUENTARIUM","company":"ACME","database":"BIJOU"})") << true << QStringLiteral("ACME")
        << QString() << false;
    QTest::newRow("values that are not texts in text form")
        << health(R"({"service":"QUENTARIUM","company":42,"server":true})") << true << QStringLiteral("42")
        << QStringLiteral("true") << false;
    // The service is first OTHER and then QUENTARIUM; a reader that kept the first value would
    // refuse this answer.
    QTest::newRow("later duplicate key counts")
        << health(R"({"service":"OTHER","company":"A","service":"QUENTARIUM","company":"B"})") << true
        << QStringLiteral("B") << QString() << false;
    QTest::newRow("application/json without charset: UTF-8")
        << HttpReply::json(200, utf8Company) << true << societe << QString() << false;
    QTest::newRow("media type compared without case")
        << HttpReply::json(200, utf8Company, "Application/JSON") << true << societe << QString() << false;
    QTest::newRow("named charset: Latin-1")
        << HttpReply::json(200, latin1Company, "application/json; charset=ISO-8859-1") << true << societe << QString()
        << false;
    QTest::newRow("named charset, quoted")
        << HttpReply::json(200, utf8Company, "text/plain; charset=\"utf-8\"") << true << societe << QString() << false;
    QTest::newRow("other type without charset: Latin-1")
        << HttpReply::json(200, latin1Company, "text/plain") << true << societe << QString() << false;
    // C3 and A9 are each read as a character of their own, giving Ã and ©. The name comes out
    // garbled, but the answer is still accepted.
    QTest::newRow("other type without charset: UTF-8 bytes read as Latin-1")
        << HttpReply::json(200, utf8Company, "text/plain") << true << QStringLiteral("SociÃ©tÃ©") << QString() << false;
    QTest::newRow("no content type: Latin-1")
        << HttpReply::raw(200, latin1Company) << true << societe << QString() << false;

    QTest::newRow("status 204") << HttpReply::raw(204, QByteArray()) << false << QString() << QString() << false;
    // Success in general is not enough: 201 is refused although its body would pass under status
    // 200.
    QTest::newRow("status 201 with a bridge body")
        << HttpReply::json(201, R"({"service":"QUENTARIUM","company":"ACME"})") << false << QString() << QString()
        << false;
    QTest::newRow("status 503 with a bridge body")
        << HttpReply::json(503, R"({"service":"QUENTARIUM","company":"ACME"})") << false << QString() << QString()
        << false;
    QTest::newRow("another service") << health(R"({"service":"OTHER","company":"ACME"})") << false << QString()
                                     << QString() << false;
    QTest::newRow("service in lower case")
        << health(R"({"service":"quentarium"})") << false << QString() << QString() << false;
    QTest::newRow("service missing") << health(R"({"company":"ACME","cash":true})") << false << QString() << QString()
                                     << false;
    QTest::newRow("service not a text") << health(R"({"service":["QUENTARIUM"]})") << false << QString() << QString()
                                        << false;
    QTest::newRow("body a list") << health(R"([{"service":"QUENTARIUM"}])") << false << QString() << QString() << false;
    QTest::newRow("body the text QUENTARIUM") << health(R"("QUENTARIUM")") << false << QString() << QString() << false;
    QTest::newRow("body not JSON") << HttpReply::raw(200, "<html>QUENTARIUM</html>", "text/html") << false << QString()
                                   << QString() << false;
    QTest::newRow("empty body") << health(QByteArray()) << false << QString() << QString() << false;
    // Stricter than for beacons: here an undecodable byte refuses the whole answer instead of
    // being replaced.
    QTest::newRow("invalid UTF-8 under application/json")
        << HttpReply::json(200, "{\"service\":\"QUENTARIUM\",\"company\":\"\xff\"}") << false << QString() << QString()
        << false;
    // A machine of the shop's network must never end the program, however
    // deep its answer nests: past 200 levels it is no bridge.
    const QByteArray deepList = QByteArray("[").repeated(50000) + QByteArray("]").repeated(50000);
    QTest::newRow("list nested 50 000 levels deep") << health(deepList) << false << QString() << QString() << false;
    // The service is right and only the company is too deep, so the limit must hold for values
    // inside the object as well.
    QTest::newRow("company nested 50 000 levels deep")
        << health(R"({"service":"QUENTARIUM","company":)" + deepList + "}") << false << QString() << QString() << false;
    // The object around it is the first level: 1 + 199 makes the 200 that are still read. The row
    // after next adds one more pair of brackets and reaches 201.
    const QByteArray lists199 = QByteArray("[").repeated(199) + QByteArray("]").repeated(199);
    // A company that is not a text is turned into its JSON text, so the expected name is the
    // brackets themselves.
    QTest::newRow("200 levels read") << health(R"({"service":"QUENTARIUM","company":)" + lists199 + "}") << true
                                     << QString::fromLatin1(lists199) << QString() << false;
    QTest::newRow("201 levels refused") << health(R"({"service":"QUENTARIUM","company":[)" + lists199 + "]}") << false
                                        << QString() << QString() << false;
    // An unknown charset refuses the answer; there is no falling back to UTF-8 or Latin-1, even
    // though this body is plain ASCII.
    QTest::newRow("unknown charset") << HttpReply::json(200, R"({"service":"QUENTARIUM"})",
                                                        "application/json; charset=x-unknown")
                                     << false << QString() << QString() << false;
}

void TestLanDiscovery::confirmAnswer()
{
    QFETCH(HttpReply, reply);
    QFETCH(bool, found);
    QFETCH(QString, company);
    QFETCH(QString, server);
    QFETCH(bool, cashReady);

    const auto bridgeServer = healthServer(reply);
    QVERIFY(bridgeServer);
    // Both ports are mere fillers, because confirm() is handed the full address to ask.
    const LanDiscovery discovery(testScope(1, 1));
    // waitFor runs an event loop until the task ends, which is what lets a server in the same
    // process answer meanwhile.
    const std::optional<LanBridge> confirmed = QCoro::waitFor(discovery.confirm(bridgeServer->baseUrl()));
    // Exactly one request, for refused answers too: a bad answer is not asked for again.
    QCOMPARE(bridgeServer->count("GET", QStringLiteral("/health")), 1);
    QCOMPARE(confirmed.has_value(), found);
    if (found)
        QCOMPARE(*confirmed, bridge(bridgeServer->baseUrl(), company, server, cashReady));
}

void TestLanDiscovery::confirmFailures_data()
{
    QTest::addColumn<HttpReply>("reply");

    const QByteArray bridgeBody = R"({"service":"QUENTARIUM","company":"ACME","cash":true})";
    // The body is that of a valid bridge, so only its lateness can refuse it: 3 s against the 300
    // ms set in the test.
    QTest::newRow("answer after the time limit") << health(bridgeBody).after(3s);
    QTest::newRow("connection closed without an answer") << HttpReply::dropped();
    // The target exists and answers as a bridge, so following the redirect would yield a result
    // and fail the test.
    QTest::newRow("redirect to a bridge not followed")
        << HttpReply::raw(302, QByteArray()).withHeader("Location", "/bridge-health");
}

void TestLanDiscovery::confirmFailures()
{
    QFETCH(HttpReply, reply);

    const auto bridgeServer = healthServer(reply);
    QVERIFY(bridgeServer);
    bridgeServer->route("GET", QStringLiteral("/bridge-health"),
                        health(R"({"service":"QUENTARIUM","company":"ACME","cash":true})"));
    DiscoveryScope scope = testScope(1, 1);
    scope.healthTimeLimit = 300ms;
    const LanDiscovery discovery(scope);

    const std::optional<LanBridge> confirmed = QCoro::waitFor(discovery.confirm(bridgeServer->baseUrl()));
    QVERIFY(!confirmed.has_value());
    // Holds for every row, but only the redirect row could ever bring a request here.
    QCOMPARE(bridgeServer->count("GET", QStringLiteral("/bridge-health")), 0);
}

void TestLanDiscovery::confirmStopsAtTheAnswerLimit_data()
{
    QTest::addColumn<bool>("endless");
    // A bridge's own words behind blanks that take it past the limit: read
    // whole, it would be confirmed.
    QTest::newRow("bridge answer padded past the limit") << false;
    // A chunked body states no length in advance, so the reader can only stop by counting what it
    // has received.
    QTest::newRow("endless chunked answer") << true;
}

void TestLanDiscovery::confirmStopsAtTheAnswerLimit()
{
    QFETCH(bool, endless);
    const QByteArray bridgeBody = R"({"service":"QUENTARIUM","company":"ACME","cash":true})";
    HttpReply reply = health(QByteArray());
    // Shared with the callback that the reply carries into the server, so the count stays valid
    // for whichever of the two lives longer.
    auto sent = std::make_shared<qint64>(0);
    if (endless) {
        const QByteArray piece(16 * 1024, ' ');
        // One chunk in HTTP framing: the size in hexadecimal, a line end, the data, a line end.
        // For 16384 blanks that is "4000" and 16392 bytes in all.
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        reply.withHeader("Transfer-Encoding", "chunked").streamed([chunk, sent] {
            *sent += chunk.size();
            // The same full chunk each time. Only a chunk of size zero would end the body, and
            // none is ever sent.
            return chunk;
        });
    } else {
        // JSON allows blanks before a value, so the body is valid as a whole and only its size can
        // refuse it. The blanks alone use up the limit, which leaves the object beyond it.
        reply = health(QByteArray(DiscoveryScope::kMaxHealthAnswer, ' ') + bridgeBody);
    }
    const auto bridgeServer = healthServer(reply);
    QVERIFY(bridgeServer);
    // Set up before the request, so that the end of the exchange cannot be missed.
    QSignalSpy ended(bridgeServer.get(), &LocalHttpServer::exchangeEnded);
    DiscoveryScope scope = testScope(1, 1);
    // Never what ends the check.
    scope.healthTimeLimit = 1h;
    scope.searchTimeLimit = 1h;
    const LanDiscovery discovery(scope);

    const std::optional<LanBridge> confirmed = QCoro::waitFor(discovery.confirm(bridgeServer->baseUrl()));
    QVERIFY(!confirmed.has_value());
    // The server learns that the connection is gone only through its own events, possibly after
    // confirm() has returned, hence the waiting comparison.
    QTRY_COMPARE(ended.count(), 1);
    // The count is of bytes produced, which runs ahead of those read because of the buffers in
    // between. The bound is therefore loose: 64 MiB is about 4094 chunks.
    if (endless)
        QVERIFY(*sent < 64 * 1024 * 1024);
}

void TestLanDiscovery::confirmSendsBareRequest()
{
    // The first answer sets a cookie, so the second request is the one that would carry it if the
    // discovery kept cookies.
    const auto bridgeServer =
        healthServer(health(R"({"service":"QUENTARIUM"})").withHeader("Set-Cookie", "sid=abc; Path=/"));
    QVERIFY(bridgeServer);
    // Nothing listens on the port of a server that was closed.
    quint16 closedPort = 0;
    {
        // The port is read while the server still listens; leaving the block destroys the server
        // and frees the port.
        LocalHttpServer closed;
        QVERIFY(closed.listen());
        closedPort = closed.port();
    }
    const LanDiscovery discovery(testScope(1, 1));

    // The same discovery object is used for both calls, as cookies kept between requests would
    // only show that way.
    QVERIFY(QCoro::waitFor(discovery.confirm(bridgeServer->baseUrl())).has_value());
    QVERIFY(QCoro::waitFor(discovery.confirm(bridgeServer->baseUrl())).has_value());
    // A refused connection, like the malformed address after it, gives an empty result and not an
    // exception.
    QVERIFY(!QCoro::waitFor(discovery.confirm(QStringLiteral("http://127.0.0.1:%1").arg(closedPort))).has_value());
    QVERIFY(!QCoro::waitFor(discovery.confirm(QStringLiteral("not a url"))).has_value());

    // Only the two successful calls reached this server.
    QCOMPARE(bridgeServer->requests().size(), 2);
    for (const auto& request : bridgeServer->requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/health"));
        QVERIFY(!request.hasQuery);
        QVERIFY(request.body.isEmpty());
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Cookie"));
        QVERIFY(!request.hasHeader("Content-Type"));
    }
}

void TestLanDiscovery::discoverMergesAndConfirms()
{
    const QHostAddress otherLoopback(QStringLiteral("127.0.0.2"));
    // beta: announced twice, the second time with invalid UTF-8 in it.
    const auto beta = healthServer(health(R"({"service":"QUENTARIUM","company":"beta","server":"B","cash":true})"));
    // Alpha: the beacon says ready, the health answer says not.
    const auto upperAlpha =
        healthServer(health(R"({"service":"QUENTARIUM","company":"Alpha","cash":false,"cash_ready":false})"));
    // alpha: announced without ip from 127.0.0.2, named by its database.
    const auto lowerAlpha = healthServer(
        health(R"({"service":"QUENTARIUM","database":"alpha","server":"A","cash_ready":true})"), otherLoopback);
    // This server and the next are announced properly but must fail the health check. The third
    // would pass it, but is named only in beacons that must be ignored.
    const auto noContent = healthServer(HttpReply::raw(204, QByteArray()));
    const auto otherService = healthServer(health(R"({"service":"OTHER","company":"aaa","cash":true})"));
    const auto neverAnnounced = healthServer(health(R"({"service":"QUENTARIUM","company":"ghost","cash":true})"));
    QVERIFY(beta && upperAlpha && lowerAlpha && noContent && otherService && neverAnnounced);

    const auto at = [](const LocalHttpServer& server) {
        return QByteArray("ip=127.0.0.1;port=") + QByteArray::number(server.port());
    };
    // The beacons contradict the health answers deliberately in name and cash state, so the result
    // shows that the health answer has the last word. The last two both lead to neverAnnounced:
    // one has the wrong prefix, the other the address 0.0.0.0.
    BeaconResponder responder({
        {"QUENTARIUM;" + at(*beta) + ";company=Beacon name;cash=0"},
        {"QUENTARIUM;" + at(*upperAlpha) + ";company=Alpha;cash=1"},
        {"QUENTARIUM;port=" + QByteArray::number(lowerAlpha->port()) + ";company=x", otherLoopback},
        {"QUENTARIUM;" + at(*noContent) + ";cash=1"},
        {"QUENTARIUM;" + at(*otherService) + ";cash=1"},
        {"QUENTARIUM;company=Caf\xc3;cash=\xff;" + at(*beta)},
        {"BRIDGE;" + at(*neverAnnounced)},
        {"QUENTARIUM;ip=0.0.0.0;port=" + QByteArray::number(neverAnnounced->port())},
    });
    QVERIFY(responder.start());
    const LanDiscovery discovery(testScope(responder.port(), 1));

    const QList<LanBridge> found = QCoro::waitFor(discovery.discover());

    // One query for the whole search, with exactly this text.
    QCOMPARE(responder.queries(), QList<QByteArray>{QByteArray("QUENTARIUM?")});
    // Ready bridges come first, by company name, so alpha and beta precede Alpha, which sorts
    // before beta but is not ready.
    QCOMPARE(found,
             (QList<LanBridge>{
                 bridge(lowerAlpha->baseUrl(), QStringLiteral("alpha"), QStringLiteral("A"), true),
                 bridge(beta->baseUrl(), QStringLiteral("beta"), QStringLiteral("B"), true),
                 bridge(upperAlpha->baseUrl(), QStringLiteral("Alpha"), QString(), false),
             }));
    QCOMPARE(lowerAlpha->baseUrl(), QStringLiteral("http://127.0.0.2:%1").arg(lowerAlpha->port()));
    // Every candidate is confirmed once, the twice announced one included.
    for (const auto* server : {beta.get(), upperAlpha.get(), lowerAlpha.get(), noContent.get(), otherService.get()})
        QCOMPARE(server->count("GET", QStringLiteral("/health")), 1);
    QCOMPARE(neverAnnounced->requests().size(), 0);
}

// An empty list means that no responder is started at all; the other row has one whose replies all
// have to be thrown away. Both must end in the fallback probe.
void TestLanDiscovery::discoverFallsBack_data()
{
    QTest::addColumn<QList<QByteArray>>("beacons");

    QTest::newRow("nobody listens") << QList<QByteArray>();
    QTest::newRow("only replies that are ignored")
        << QList<QByteArray>{"BRIDGE;ip=127.0.0.1;port=1", "QUENTARIUM;ip=0.0.0.0", "QUENTARIUM;ip=bridge.example"};
}

void TestLanDiscovery::discoverFallsBack()
{
    QFETCH(QList<QByteArray>, beacons);

    QList<BeaconResponder::Beacon> replies;
    for (const QByteArray& beacon : std::as_const(beacons))
        replies.append({beacon});
    std::unique_ptr<BeaconResponder> responder;
    quint16 queryPort = 0;
    if (!beacons.isEmpty()) {
        responder = std::make_unique<BeaconResponder>(replies);
        QVERIFY(responder->start());
        queryPort = responder->port();
    } else {
        // Bound just to learn a free port number, then closed at the end of the block, so the
        // query goes to a port where nobody answers.
        QUdpSocket unused;
        QVERIFY(unused.bind(kLocalHost, 0));
        queryPort = unused.localPort();
    }

    // The position in this list is the index used for the request counts at the end. All four need
    // the same port, since the scope has a single probe port for all hosts.
    const auto servers = serversOnOnePort({
        {kLocalHost, health(R"({"service":"QUENTARIUM","company":"Zeta","cash":true})")},
        {QHostAddress(QStringLiteral("127.0.1.1")), health(R"({"service":"QUENTARIUM","company":"Gamma"})")},
        {QHostAddress(QStringLiteral("127.0.1.7")),
         health(R"({"service":"QUENTARIUM","company":"Delta","cash":true})")},
        {QHostAddress(QStringLiteral("127.0.2.9")), health(R"({"service":"OTHER","company":"Omega","cash":true})")},
    });
    QVERIFY(!servers.empty());
    const quint16 probePort = servers.front()->port();
    // 127.0.2.1 has no server; the addresses outside loopback are skipped by
    // the scope; an IPv6 address has no ".1".
    const QList<QHostAddress> local{
        QHostAddress(QStringLiteral("127.0.1.7")), QHostAddress(QStringLiteral("127.0.2.9")),
        QHostAddress(QStringLiteral("192.0.2.10")), QHostAddress(QStringLiteral("fd00::7"))};
    const LanDiscovery discovery(testScope(queryPort, probePort, local));

    const QList<LanBridge> found = QCoro::waitFor(discovery.discover());

    const auto url = [probePort](const char* host) {
        return QStringLiteral("http://%1:%2").arg(QLatin1String(host)).arg(probePort);
    };
    // Sorted like announced bridges, not in probing order: Delta and Zeta are ready and in order
    // of name, then Gamma, which is not ready.
    QCOMPARE(found,
             (QList<LanBridge>{
                 bridge(url("127.0.1.7"), QStringLiteral("Delta"), QString(), true),
                 bridge(url("127.0.0.1"), QStringLiteral("Zeta"), QString(), true),
                 bridge(url("127.0.1.1"), QStringLiteral("Gamma"), QString(), false),
             }));
    // Confirmed bridges are asked twice: by the probe, then as candidates.
    QCOMPARE(servers.at(0)->count("GET", QStringLiteral("/health")), 2);
    QCOMPARE(servers.at(1)->count("GET", QStringLiteral("/health")), 2);
    QCOMPARE(servers.at(2)->count("GET", QStringLiteral("/health")), 2);
    // The probe already turns this one down as another service, so it never becomes a candidate
    // and is not asked again.
    QCOMPARE(servers.at(3)->count("GET", QStringLiteral("/health")), 1);
}

void TestLanDiscovery::probeLocalFallbacks()
{
    const auto servers = serversOnOnePort({
        {kLocalHost, health(R"({"service":"QUENTARIUM","company":"Home","cash":true})")},
        {QHostAddress(QStringLiteral("127.0.3.1")), health(R"({"service":"QUENTARIUM","company":"Gateway"})")},
        {QHostAddress(QStringLiteral("127.0.3.5")), health(R"({"service":"QUENTARIUM","company":"Self"})")},
        {QHostAddress(QStringLiteral("127.0.4.1")), HttpReply::dropped()},
    });
    QVERIFY(!servers.empty());
    const quint16 port = servers.front()->port();
    const LanDiscovery discovery(
        testScope(1, port, {QHostAddress(QStringLiteral("127.0.3.5")), QHostAddress(QStringLiteral("127.0.4.6"))}));

    const QList<LanBridge> found = QCoro::waitFor(discovery.probeLocalFallbacks());

    const auto url = [port](const char* host) {
        return QStringLiteral("http://%1:%2").arg(QLatin1String(host)).arg(port);
    };
    // Sorted here because this test does not settle the order in which the probe returns its
    // results.
    QCOMPARE(byBaseUrl(found),
             (QList<LanBridge>{
                 bridge(url("127.0.0.1"), QStringLiteral("Home"), QString(), true),
                 bridge(url("127.0.3.1"), QStringLiteral("Gateway"), QString(), false),
                 bridge(url("127.0.3.5"), QStringLiteral("Self"), QString(), false),
             }));
    // Once each, against twice in a full discovery, where the probe is followed by the
    // confirmation.
    for (size_t i = 0; i < 3; ++i)
        QCOMPARE(servers.at(i)->count("GET", QStringLiteral("/health")), 1);
    // Qt's HTTP client may send a request again on a connection closed
    // without an answer, so the dropping host is only known to be asked.
    QVERIFY(servers.at(3)->count("GET", QStringLiteral("/health")) >= 1);
}

void TestLanDiscovery::discoveriesRunSideBySide()
{
    const auto server = healthServer(health(R"({"service":"QUENTARIUM","company":"ACME","cash":true})"));
    QVERIFY(server);
    BeaconResponder responder({{loopbackBeacon(server->port())}});
    QVERIFY(responder.start());
    const DiscoveryScope scope = testScope(responder.port(), 1);

    const LanDiscovery kept(scope);
    // A QCoro task starts running as soon as it is called, so both searches are under way before
    // the first waitFor.
    QCoro::Task<QList<LanBridge>> first = kept.discover();
    // The second discovery's LanDiscovery is gone before its task ends.
    QCoro::Task<QList<LanBridge>> second = LanDiscovery(scope).discover();

    const QList<LanBridge> expected{bridge(server->baseUrl(), QStringLiteral("ACME"), QString(), true)};
    QCOMPARE(QCoro::waitFor(first), expected);
    QCOMPARE(QCoro::waitFor(second), expected);
    // Each search sends its own query and, as the next line shows, makes its own health check;
    // nothing is shared between them.
    QCOMPARE(responder.queries().size(), 2);
    QCOMPARE(server->count("GET", QStringLiteral("/health")), 2);
}

void TestLanDiscovery::aBeaconFloodKeepsTheFirstCandidates()
{
    // Sixty hosts that accept the health check and never answer it, then a
    // real bridge announced after them all.
    std::vector<std::unique_ptr<LocalHttpServer>> silent;
    QList<BeaconResponder::Beacon> beacons;
    for (int i = 0; i < 60; ++i) {
        silent.push_back(healthServer(HttpReply::json(200, "{}").heldBack()));
        QVERIFY(silent.back());
        beacons.append({loopbackBeacon(silent.back()->port())});
    }
    // Its beacon is the sixty-first, far behind the number of candidates that are kept.
    const auto late = healthServer(health(R"({"service":"QUENTARIUM","company":"Late","cash":true})"));
    QVERIFY(late);
    beacons.append({loopbackBeacon(late->port())});
    BeaconResponder responder(beacons);
    QVERIFY(responder.start());
    DiscoveryScope scope = testScope(responder.port(), 1);
    // Short, because the silent hosts use up their full time limit and would otherwise hold the
    // search for 10 s a turn.
    scope.healthTimeLimit = 300ms;
    const LanDiscovery discovery(scope);

    const QList<LanBridge> found = QCoro::waitFor(discovery.discover());

    // Empty although a real bridge was announced: it came after the candidate limit had been
    // reached, and no silent host counts as found.
    QCOMPARE(found, QList<LanBridge>());
    // Exactly the first sixteen addresses announced were asked.
    for (size_t i = 0; i < silent.size(); ++i) {
        const bool asked = silent.at(i)->count("GET", QStringLiteral("/health")) > 0;
        // Checks both directions: indexes 0 to 15 must have been asked, 16 to 59 must not. The
        // index is printed on failure to show where the limit fell.
        QVERIFY2(asked == (i < size_t(DiscoveryScope::kMaxCandidates)), qPrintable(QString::number(i)));
    }
    QCOMPARE(late->count("GET", QStringLiteral("/health")), 0);
}

void TestLanDiscovery::aBridgeAnnouncedAfterSilentOnesIsFoundWithinTheSearchBound()
{
    // Sixty beacons naming, over and over, a few hosts that accept the
    // health check and never answer it; then a real bridge. Only the search's
    // bound, not the checks' own time limit, can end the silent checks.
    std::vector<std::unique_ptr<LocalHttpServer>> silent;
    // One fewer than the checks that may run at once, which keeps one free for the real bridge.
    // With as many silent hosts as places, the bridge would have to wait for one to give up.
    for (int i = 0; i < DiscoveryScope::kConcurrentConfirmations - 1; ++i) {
        silent.push_back(healthServer(HttpReply::json(200, "{}").heldBack()));
        QVERIFY(silent.back());
    }
    QList<BeaconResponder::Beacon> beacons;
    // The modulo walks through the silent servers again and again, so it needs at least one, that
    // is kConcurrentConfirmations of 2 or more. Sixty beacons name only these few addresses;
    // counted without repeats they leave room for the real bridge among the candidates.
    for (int i = 0; i < 60; ++i)
        beacons.append({loopbackBeacon(silent.at(i % silent.size())->port())});
    const auto real = healthServer(health(R"({"service":"QUENTARIUM","company":"ACME","cash":true})"));
    QVERIFY(real);
    beacons.append({loopbackBeacon(real->port())});
    BeaconResponder responder(beacons);
    QVERIFY(responder.start());
    DiscoveryScope scope = testScope(responder.port(), 1);
    // Longer than the test's own wait, so a silent check can only be ended by the 3 s search limit
    // below.
    scope.healthTimeLimit = 1h;
    scope.searchTimeLimit = 3s;
    const LanDiscovery discovery(scope);

    bool done = false;
    QList<LanBridge> found;
    // A coroutine lambda finds its captures in the lambda object itself, so the object is kept in
    // a named variable while the task runs. A temporary called in place would be gone at the first
    // suspension.
    const auto search = [&]() -> QCoro::Task<> {
        found = co_await discovery.discover();
        // Set after the result has been stored, so a true value means that found is complete.
        done = true;
    };
    const QCoro::Task<> running = search();

    // Ten times the bound: a search waiting on a silent host first would
    // still be waiting.
    QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    // Reaching the search limit is not a failure: the bridge confirmed by then is still returned.
    QCOMPARE(found, (QList<LanBridge>{bridge(real->baseUrl(), QStringLiteral("ACME"), QString(), true)}));
    // Many beacons for the same address lead to a single request.
    for (const auto& server : silent)
        QCOMPARE(server->count("GET", QStringLiteral("/health")), 1);
}

// Starts a QCoreApplication, which gives the sockets their event loop without needing a display.
// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLanDiscovery)
#include "test_lan_discovery.moc"
