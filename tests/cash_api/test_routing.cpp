/*
 * Runs a client against two local servers, one as the bridge and one as the cloud, and checks
 * which of them gets each request. makeApi() sets how the bridge behaves and restores a session
 * that knows both; outcome() then turns the answer's "from" or the thrown error into one text to
 * compare, while the servers' records of requests give the counts and headers. The two servers are
 * shared by the class, so init() empties their records before each test. Other tests check query
 * encoding, the default time limits, and that each kind of request obeys its own limit.
 */
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/preferences_store.h"
#include "support/local_http_server.h"
#include "support/stored_session.h"

#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include "support/free_ports.h"
#include "support/wait_for.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::LocalHttpServer;
namespace http = testsupport;

namespace {

// Refused is produced by the address given to the client, the other values by the reply m_bridge
// gives; makeApi() has to handle each of them.
enum class BridgeBehaviour { Answers, Refused, TimesOut, Unreadable, Status404, Status503 };

// Each kind of request that has a time limit of its own.
enum class Request { BridgeGet, CloudGet, BridgePost, CloudPost, BridgeLogin, CloudLogin };
// Must name each Request value: eachRequestStopsAtItsOwnLimit() lengthens the limits through this
// list, and a kind left out would keep its default instead of the long 20 s.
constexpr Request kEveryRequest[] = {Request::BridgeGet, Request::CloudGet,    Request::BridgePost,
                                     Request::CloudPost, Request::BridgeLogin, Request::CloudLogin};

// Returns a reference into limits, so a caller can set a limit through it as well as read it; the
// reference is good only as long as limits is.
std::chrono::milliseconds& limitOf(RequestLimits& limits, Request request)
{
    switch (request) {
    case Request::BridgeGet:
        return limits.bridgeGet;
    case Request::CloudGet:
        return limits.cloudGet;
    case Request::BridgePost:
        return limits.bridgePost;
    case Request::CloudPost:
        return limits.cloudPost;
    case Request::BridgeLogin:
        return limits.bridgeLogin;
    case Request::CloudLogin:
        // Leaves the switch for the return below it, so the function ends with a return for any
        // value. Without a default, a compiler can still point out an enumerator that has no case.
        break;
    }
    return limits.cloudLogin;
}

// The kinds of request as the rows of a table, named after what is sent where.
void addRequestRows()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("seconds");
    QTest::newRow("GET to the bridge") << Request::BridgeGet << 20;
    QTest::newRow("GET to the cloud") << Request::CloudGet << 45;
    QTest::newRow("POST to the bridge") << Request::BridgePost << 20;
    QTest::newRow("POST to the cloud") << Request::CloudPost << 90;
    QTest::newRow("login to a bridge") << Request::BridgeLogin << 8;
    QTest::newRow("login to the cloud") << Request::CloudLogin << 12;
}

// "" when the task completes, else its cleaned error text prefixed with "error: ".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        testsupport::waitFor(std::move(task));
        // The task's value is dropped: a request that completes when it should time out shows up
        // as an empty text.
        return QString();
    } catch (const std::exception& error) {
        return QStringLiteral("error: ") + clean(error);
    }
}

// Runs one request and returns its decoded answer's "from", or the cleaned
// error text prefixed with "error: ".
QString outcome(QCoro::Task<JsonObject> request)
{
    try {
        // The servers name themselves in "from", so this text tells which one answered. The
        // "error: " prefix keeps a failure from passing for an answer.
        return textAt(testsupport::waitFor(std::move(request)), "from");
    } catch (const std::exception& error) {
        return QStringLiteral("error: ") + clean(error);
    }
}

}  // namespace

Q_DECLARE_METATYPE(BridgeBehaviour)
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(ledravine::Query)

class TestRouting final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    LocalHttpServer m_bridge;
    LocalHttpServer m_cloud;

    // Each call makes a new session but sets the fallback of the shared m_bridge, so only the
    // behaviour asked for by the latest call is in force.
    std::unique_ptr<CashApi> makeApi(BridgeBehaviour behaviour,
                                     const QString& cloudToken = QStringLiteral("cloud-secret"))
    {
        // A port where nothing listens gets the connection refused. m_bridge keeps running but is
        // never asked, hence the 0 bridge requests in the Refused rows.
        const QString bridgeBase = behaviour == BridgeBehaviour::Refused
            ? QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedTcpPort())
            : m_bridge.baseUrl();
        CashApi::Options options;
        options.cloudBaseUrl = QStringLiteral("https://cloud.invalid");
        // 400 ms is well under the 1500 ms delay of TimesOut, so the bridge request gives up
        // first; the cloud has 2 s for its part of a fallback.
        options.limits.bridgeGet = options.limits.bridgePost = 400ms;
        options.limits.cloudGet = options.limits.cloudPost = 2s;
        // A file of its own per session, 1.ini, 2.ini and so on, so that nothing saved by one test
        // is read by the next.
        auto api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("%1.ini").arg(qrand())),
                                                {.baseUrl = m_cloud.baseUrl(),
                                                 .token = cloudToken,
                                                 .lanBaseUrl = bridgeBase,
                                                 .lanToken = QStringLiteral("lan-secret")},
                                                options);

        switch (behaviour) {
        case BridgeBehaviour::Answers:
        case BridgeBehaviour::Refused:
            m_bridge.setFallback(http::HttpReply::json(200, R"({"from":"bridge"})"));
            break;
        case BridgeBehaviour::TimesOut:
            m_bridge.setFallback(http::HttpReply::json(200, R"({"from":"bridge"})").after(1500ms));
            break;
        case BridgeBehaviour::Unreadable:
            m_bridge.setFallback(http::HttpReply::raw(200, "<html>ok</html>", "text/html"));
            break;
        case BridgeBehaviour::Status404:
            m_bridge.setFallback(http::HttpReply::json(404, R"({"detail":"Route inconnue du pont."})"));
            break;
        case BridgeBehaviour::Status503:
            m_bridge.setFallback(http::HttpReply::json(503, R"({"detail":"Sage indisponible."})"));
            break;
        }
        return api;
    }

    static int qrand()
    {
        static int next = 0;
        return ++next;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_bridge.listen());
        QVERIFY(m_cloud.listen());
        // Set once for the class: the cloud answers any path without a route of its own, and only
        // the bridge's behaviour changes from row to row.
        m_cloud.setFallback(http::HttpReply::json(200, R"({"from":"cloud"})"));
    }

    void init()
    {
        // Counts and header checks run over the whole record, so one request left by an earlier
        // row would make a correct 0 or 1 fail.
        m_bridge.clearRequests();
        m_cloud.clearRequests();
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<BridgeBehaviour>("bridge");
        QTest::addColumn<int>("bridgeRequests");
        QTest::addColumn<int>("cloudRequests");
        QTest::addColumn<QString>("expected");

        const QString timeout =
            QStringLiteral("error: Le serveur met trop de temps à répondre. Réessayez dans quelques secondes.");
        const QString refused = QStringLiteral("error: Connexion refusée par 127.0.0.1.");
        const auto B = BridgeBehaviour::Answers;

        // For the paths of this first group the bridge has the last word: on a refusal, a
        // time-out, an error status or an unreadable body the cloud is not asked, and the error
        // goes to the caller.
        QTest::newRow("GET summary from the bridge")
            << QByteArray("GET") << "/api/v1/caisse/summary" << B << 1 << 0 << "bridge";
        QTest::newRow("GET daily report, bridge 503 is final")
            << QByteArray("GET") << "/api/v1/caisse/reports/daily" << BridgeBehaviour::Status503 << 1 << 0
            << "error: Sage indisponible.";
        QTest::newRow("GET summary, bridge time-out is final")
            << QByteArray("GET") << "/api/v1/caisse/summary" << BridgeBehaviour::TimesOut << 1 << 0 << timeout;
        QTest::newRow("GET closings, unreadable bridge answer is final")
            << QByteArray("GET") << "/api/v1/caisse/closings" << BridgeBehaviour::Unreadable << 1 << 0
            << "error: Réponse serveur illisible (200).";
        QTest::newRow("GET movement history, refused connection is final")
            << QByteArray("GET") << "/api/v1/caisse/mouvements/12/affectations" << BridgeBehaviour::Refused << 0 << 0
            << refused;
        QTest::newRow("GET movements, bridge 404 is final")
            << QByteArray("GET") << "/api/v1/caisse/mouvements" << BridgeBehaviour::Status404 << 1 << 0
            << "error: Route inconnue du pont.";

        // These cash paths may fall back instead: each kind of bridge failure leads to one cloud
        // request, whose answer replaces the bridge's error.
        QTest::newRow("GET meta from the bridge")
            << QByteArray("GET") << "/api/v1/caisse/meta" << B << 1 << 0 << "bridge";
        QTest::newRow("GET documents, bridge refused: cloud")
            << QByteArray("GET") << "/api/v1/caisse/documents" << BridgeBehaviour::Refused << 0 << 1 << "cloud";
        QTest::newRow("GET documents, bridge time-out: cloud")
            << QByteArray("GET") << "/api/v1/caisse/documents" << BridgeBehaviour::TimesOut << 1 << 1 << "cloud";
        QTest::newRow("GET document, unreadable bridge: cloud")
            << QByteArray("GET") << "/api/v1/caisse/document" << BridgeBehaviour::Unreadable << 1 << 1 << "cloud";
        QTest::newRow("GET clients, bridge 404: cloud")
            << QByteArray("GET") << "/api/v1/caisse/clients" << BridgeBehaviour::Status404 << 1 << 1 << "cloud";
        QTest::newRow("GET sync status, bridge 503: cloud")
            << QByteArray("GET") << "/api/v1/caisse/sync/status" << BridgeBehaviour::Status503 << 1 << 1 << "cloud";
        QTest::newRow("GET accounts from the cloud only")
            << QByteArray("GET") << "/api/v1/accounts/users" << B << 0 << 1 << "cloud";
        // "caisses" begins with the same letters as "caisse", so a prefix test that ignored the
        // slash after it would send this request to the bridge.
        QTest::newRow("GET path that only looks like the cash prefix")
            << QByteArray("GET") << "/api/v1/caisses/meta" << B << 0 << 1 << "cloud";

        QTest::newRow("POST movement to the bridge")
            << QByteArray("POST") << "/api/v1/caisse/mouvements" << B << 1 << 0 << "bridge";
        QTest::newRow("POST cancel, bridge 503 is final")
            << QByteArray("POST") << "/api/v1/caisse/mouvements/7/annuler" << BridgeBehaviour::Status503 << 1 << 0
            << "error: Sage indisponible.";
        QTest::newRow("POST sync request, no fallback on refusal")
            << QByteArray("POST") << "/api/v1/caisse/sync/request" << BridgeBehaviour::Refused << 0 << 0 << refused;
        // After a time-out the bridge may still carry out the request; sending it to the cloud as
        // well could have it done twice.
        QTest::newRow("POST sync request, no fallback on time-out")
            << QByteArray("POST") << "/api/v1/caisse/sync/request" << BridgeBehaviour::TimesOut << 1 << 0 << timeout;
        QTest::newRow("POST account to the cloud")
            << QByteArray("POST") << "/api/v1/accounts/users/paul" << B << 0 << 1 << "cloud";
    }

    void routing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(BridgeBehaviour, bridge);
        QFETCH(int, bridgeRequests);
        QFETCH(int, cloudRequests);
        QFETCH(QString, expected);

        auto api = makeApi(bridge);
        // Holds even for Refused: the session has the bridge's address and token, so the rows test
        // failures met while sending, not a bridge left out beforehand.
        QVERIFY(api->lanActive());
        const QString result = method == "GET"
            ? outcome(api->get(path, {{QStringLiteral("day"), QStringLiteral("2024-05-31")}}))
            : outcome(api->post(path, JsonObject{{"reason", "Erreur de saisie"}, {"amount", "12,50"}}));
        QCOMPARE(result, expected);
        QCOMPARE(m_bridge.count(method, path), bridgeRequests);
        QCOMPARE(m_cloud.count(method, path), cloudRequests);

        // Each server must get its own token; after a fallback, the cloud must not receive the
        // bridge's.
        for (const auto& request : m_bridge.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer lan-secret"));
        for (const auto& request : m_cloud.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer cloud-secret"));
        // After a fallback both servers can hold a request, so this also checks that the cloud's
        // carries the same query as the bridge's.
        for (const auto* server : {&m_bridge, &m_cloud}) {
            for (const auto& request : server->requests()) {
                if (method == "GET") {
                    QCOMPARE(request.query, QStringLiteral("day=2024-05-31"));
                    QVERIFY(!request.hasHeader("Content-Type"));
                    QVERIFY(request.body.isEmpty());
                } else {
                    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
                    // Byte for byte: the members in the order they were given, reason before
                    // amount, and no blanks between them.
                    QCOMPARE(request.body, QByteArray(R"({"reason":"Erreur de saisie","amount":"12,50"})"));
                    QVERIFY(!request.hasQuery);
                }
            }
        }
    }

    void getWithoutCloudSessionAfterBridgeFailure()
    {
        auto api = makeApi(BridgeBehaviour::Refused, QString());
        QCOMPARE(outcome(api->get(QStringLiteral("/api/v1/caisse/meta"))),
                 QStringLiteral("error: Pont local indisponible et aucune session cloud."));
        // The error is raised before anything is sent: a GET without a cloud token makes no
        // request there.
        QCOMPARE(m_cloud.requests().size(), 0);
    }

    void postWithEmptyCloudTokenStillSendsBearer()
    {
        auto api = makeApi(BridgeBehaviour::Answers, QString());
        m_cloud.route("POST", QStringLiteral("/api/v1/accounts/users"),
                      http::HttpReply::json(401, R"({"detail":"Session expirée."})"));
        // An empty token does not stop a POST the way it stops the GET in the test above: it is
        // sent, and the text shown is the server's own.
        QCOMPARE(outcome(api->post(QStringLiteral("/api/v1/accounts/users"), JsonObject::object())),
                 QStringLiteral("error: Session expirée."));
        QCOMPARE(m_cloud.requests().size(), 1);
        // Trailing blanks of a header value are not significant in HTTP: the
        // scheme arrives with nothing after it.
        QCOMPARE(m_cloud.requests().first().header("Authorization").trimmed(), QByteArray("Bearer"));
    }

    void bridgeWithoutTokenIsNotUsed()
    {
        const auto session = testsupport::restoredSession(
            m_folder.filePath(QStringLiteral("no-lan-token.ini")),
            {.baseUrl = m_cloud.baseUrl(), .token = QStringLiteral("cloud-secret"), .lanBaseUrl = m_bridge.baseUrl()},
            CashApi::Options{QStringLiteral("https://cloud.invalid"), {}, nullptr});
        CashApi& api = *session;
        QVERIFY(!api.lanActive());
        // In routing() this path never goes to the cloud; with no usable bridge in the session,
        // the cloud is where it is sent.
        QCOMPARE(outcome(api.get(QStringLiteral("/api/v1/caisse/summary"))), QStringLiteral("cloud"));
        QCOMPARE(m_bridge.requests().size(), 0);
    }

    void queryEncoding_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<bool>("hasQuery");
        QTest::addColumn<QString>("expected");
        // hasQuery tells a URL without a question mark from one with nothing after it; both would
        // have an empty query text.
        QTest::newRow("no pairs, no question mark") << Query{} << false << "";
        QTest::newRow("empty value written as the name alone")
            << Query{{"q", ""}, {"limit", "30"}} << true << "q&limit=30";
        // Form rules, character by character: a blank becomes +, & becomes %26, = becomes %3D, /
        // becomes %2F, and é its two UTF-8 bytes, %C3%A9.
        QTest::newRow("form encoding") << Query{{"q", "Dupont & fils=1/2 é"}, {"status", "non_soldee"}} << true
                                       << "q=Dupont+%26+fils%3D1%2F2+%C3%A9&status=non_soldee";
        QTest::newRow("caller's order kept") << Query{{"z", "1"}, {"a", "2"}, {"m", ""}} << true << "z=1&a=2&m";
    }

    void queryEncoding()
    {
        QFETCH(Query, query);
        QFETCH(bool, hasQuery);
        QFETCH(QString, expected);
        auto api = makeApi(BridgeBehaviour::Answers);
        QCOMPARE(outcome(api->get(QStringLiteral("/api/v1/caisse/documents"), query)), QStringLiteral("bridge"));
        QCOMPARE(m_bridge.requests().size(), 1);
        QCOMPARE(m_bridge.requests().first().hasQuery, hasQuery);
        QCOMPARE(m_bridge.requests().first().query, expected);
    }

    // The limits a session gets when nobody chooses others.
    void productionLimits_data() { addRequestRows(); }
    void productionLimits()
    {
        QFETCH(Request, request);
        QFETCH(int, seconds);
        CashApi::Options options;
        // options.limits stays untouched, and no other test uses this file, so api.limits() shows
        // the built-in values.
        options.store = std::make_shared<PreferencesStore>(m_folder.filePath(QStringLiteral("production.ini")));
        const CashApi api(std::move(options));
        RequestLimits limits = api.limits();
        QCOMPARE(limitOf(limits, request), std::chrono::milliseconds(std::chrono::seconds(seconds)));
    }

    // Only the limit of the request sent is short: a request that waited on
    // any other limit would get the late answer instead of the time-out.
    void eachRequestStopsAtItsOwnLimit_data() { addRequestRows(); }
    void eachRequestStopsAtItsOwnLimit()
    {
        QFETCH(Request, request);
        // Plays bridge and cloud at once: whichever side a request goes to, it meets the same 1500
        // ms delay. Declared before session, it outlives the client.
        LocalHttpServer slow;
        QVERIFY(slow.listen());
        slow.setFallback(
            http::HttpReply::json(200, R"({"from":"late","role":"caisse","token":"late-token"})").after(1500ms));
        RequestLimits limits;
        for (const Request other : kEveryRequest)
            limitOf(limits, other) = 20s;
        // 300 ms against a delay of 1500 ms: only this limit can expire before the answer, the 20
        // s ones cannot. It has to follow the loop, which would overwrite it.
        limitOf(limits, request) = 300ms;

        CashApi::Options options;
        options.cloudBaseUrl = slow.baseUrl();
        options.limits = limits;
        const auto session = testsupport::restoredSession(
            m_folder.filePath(QStringLiteral("limits-%1.ini").arg(QTest::currentDataTag())),
            {.baseUrl = slow.baseUrl(),
             .token = QStringLiteral("cloud-secret"),
             .lanBaseUrl = slow.baseUrl(),
             .lanToken = QStringLiteral("lan-secret")},
            options);
        CashApi& api = *session;

        // A typed bridge address nobody answers and a chosen bridge that is not
        // ready: the login goes straight to the cloud, without a search.
        const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedTcpPort());
        const LanBridge notReady{slow.baseUrl(), QStringLiteral("Boutique"), QStringLiteral("SRV"), false};
        QString result;
        switch (request) {
        // This path has no fallback, so the bridge's time-out comes back as it is; a path such as
        // documents would go on to the cloud.
        case Request::BridgeGet:
            result = failureOf(api.get(QStringLiteral("/api/v1/caisse/summary")));
            break;
        case Request::CloudGet:
            result = failureOf(api.get(QStringLiteral("/api/v1/accounts/users")));
            break;
        case Request::BridgePost:
            result = failureOf(api.post(QStringLiteral("/api/v1/caisse/mouvements"), JsonObject::object()));
            break;
        case Request::CloudPost:
            result = failureOf(api.post(QStringLiteral("/api/v1/accounts/users"), JsonObject::object()));
            break;
        case Request::BridgeLogin:
            result = failureOf(api.attachLan(LanBridge{slow.baseUrl(), QStringLiteral("Boutique"), QString(), true},
                                             QStringLiteral("awa"), QStringLiteral("pw")));
            break;
        case Request::CloudLogin:
            result = failureOf(api.login(nobody, QStringLiteral("awa"), QStringLiteral("pw"), notReady));
            break;
        }
        QCOMPARE(result,
                 QStringLiteral("error: Le serveur met trop de temps à répondre. Réessayez dans quelques secondes."));
        // A single request shows there was no second attempt and no fallback, since either would
        // land on this same server.
        QCOMPARE(slow.requests().size(), 1);
    }

    void lateAnswerAfterTimeoutIsIgnored()
    {
        auto api = makeApi(BridgeBehaviour::TimesOut);
        QSignalSpy bridgeDone(&m_bridge, &http::LocalHttpServer::exchangeEnded);
        // Gives up after about 400 ms, while the bridge's reply is due at 1500 ms; api lives until
        // the method ends, so the late reply finds the client still there.
        QCOMPARE(outcome(api->post(QStringLiteral("/api/v1/caisse/mouvements"), JsonObject::object())),
                 QStringLiteral("error: Le serveur met trop de temps à répondre. Réessayez dans quelques secondes."));
        // The bridge answers later, or sees the client gone; nothing must
        // break when it does.
        QTRY_COMPARE_WITH_TIMEOUT(bridgeDone.size(), 1, 20'000);
        // Lets events already queued for the client run while api still exists, so that an error
        // in handling them would show in this test.
        QCoreApplication::processEvents();
        QCOMPARE(m_bridge.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRouting)
#include "test_routing.moc"
