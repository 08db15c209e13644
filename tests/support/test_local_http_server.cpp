/*
 * Checks the local HTTP test server from two sides: through QNetworkAccessManager, as an ordinary
 * client, and through a bare TCP socket, where the exact bytes in both directions matter. A test
 * registers its routes on the server made by init(), sends requests, then compares the replies and
 * often the requests the server recorded. The helpers wait by running an event loop instead of
 * blocking, so that socket events are handled while a test waits.
 */
#include "support/local_http_server.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using ledravine::testsupport::HttpReply;
using ledravine::testsupport::HttpRequest;
using ledravine::testsupport::LocalHttpServer;

namespace {

// The values kept from a reply after the QNetworkReply is deleted. The status is 0 when no HTTP
// status was received, as with a dropped connection.
struct Answer
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// Sends one request and waits until it finishes, whatever the outcome: a network error is returned
// in the Answer and does not fail the test here.
Answer send(QNetworkAccessManager& network, const QByteArray& method, const QString& url,
            const QByteArray& body = QByteArray())
{
    QNetworkRequest request{QUrl(url)};
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The caller owns the reply of sendCustomRequest(). It is deleted on return, after its values
    // have been copied into the Answer.
    const std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QCoro::waitFor(qCoro(reply.get()).waitForFinished());
    return Answer{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->rawHeader("Content-Type"), reply->readAll()};
}

// Writes `parts` one after the other on a plain socket, letting the server
// read between them, and returns everything received until the server closes
// the connection.
QByteArray rawExchange(const LocalHttpServer& server, const QList<QByteArray>& parts)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(server.address(), server.port());
    // Without a connection the result is empty, which matches none of the expected replies.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    for (const QByteArray& part : parts) {
        socket.write(part);
        // Runs the event loop so that this part goes out before the next is written. Without the
        // pause the parts could arrive joined, and the split request would no longer test
        // reassembly.
        QTest::qWait(20);
    }
    // The end of the exchange is the server closing the connection, so the last request must ask
    // for that or be malformed. If the connection stays open for 5 s, the prefix makes the
    // comparison fail and still shows what arrived.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return "left open after: " + received;
    return received + socket.readAll();
}

}  // namespace

// Qt Test calls init() and cleanup() around each test and, for a test with a _data slot, around
// each row.
class TestLocalHttpServer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusesAddressOutsideLoopback();
    void recordsRequests();
    void routes_data();
    void routes();
    void handlerSeesRequest();
    void delayedAndDroppedReplies();
    void rawRequests_data();
    void rawRequests();

private:
    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

// A new server each time keeps routes and recorded requests from leaking into the next test. A
// failed listen() here skips the test body.
void TestLocalHttpServer::init()
{
    m_server = std::make_unique<LocalHttpServer>();
    QVERIFY(m_server->listen());
    m_network = std::make_unique<QNetworkAccessManager>();
}

void TestLocalHttpServer::cleanup()
{
    // The client goes first, so that its kept-alive connections end while the server still exists.
    m_network.reset();
    m_server.reset();
}

void TestLocalHttpServer::refusesAddressOutsideLoopback()
{
    LocalHttpServer server;
    QVERIFY(!server.listen(QHostAddress(QHostAddress::AnyIPv4)));
    QVERIFY(!server.listen(QHostAddress(QStringLiteral("192.0.2.1"))));
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.5.6"))));
    QCOMPARE(server.baseUrl(), QStringLiteral("http://127.0.5.6:%1").arg(server.port()));
}

void TestLocalHttpServer::recordsRequests()
{
    m_server->route("POST", QStringLiteral("/api/v1/items"),
                    HttpReply::json(201, R"({"id":7})").withHeader("X-Trace", "abc"));

    // The query mixes an escaped letter, a plus sign and a name without a value. It must be
    // recorded as sent, without decoding, and apart from the path.
    QNetworkRequest request{QUrl(m_server->baseUrl() + QStringLiteral("/api/v1/items?q=caf%C3%A9+noir&limit"))};
    request.setRawHeader("Authorization", "Bearer tok");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    const std::unique_ptr<QNetworkReply> reply(m_network->post(request, QByteArrayLiteral(R"({"amount":"12,50"})")));
    QCoro::waitFor(qCoro(reply.get()).waitForFinished());

    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    QCOMPARE(reply->rawHeader("X-Trace"), QByteArray("abc"));
    QCOMPARE(reply->readAll(), QByteArray(R"({"id":7})"));

    QCOMPARE(m_server->requests().size(), 1);
    const HttpRequest& received = m_server->requests().constFirst();
    QCOMPARE(received.method, QByteArray("POST"));
    QCOMPARE(received.path, QStringLiteral("/api/v1/items"));
    QVERIFY(received.hasQuery);
    QCOMPARE(received.query, QStringLiteral("q=caf%C3%A9+noir&limit"));
    // Header names are looked up without regard to case. An absent header gives a null array,
    // which isNull() tells apart from an empty value.
    QCOMPARE(received.header("authorization"), QByteArray("Bearer tok"));
    QCOMPARE(received.header("CONTENT-TYPE"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(received.header("X-Absent").isNull());
    QCOMPARE(received.body, QByteArray(R"({"amount":"12,50"})"));
    // The path is counted without its query, and the method must match too.
    QCOMPARE(m_server->count("POST", QStringLiteral("/api/v1/items")), 1);
    QCOMPARE(m_server->count("GET", QStringLiteral("/api/v1/items")), 0);

    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void TestLocalHttpServer::routes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("GET route") << QByteArray("GET") << QStringLiteral("/a") << 200 << QByteArray("get a");
    QTest::newRow("query ignored for routing")
        << QByteArray("GET") << QStringLiteral("/a?x=1") << 200 << QByteArray("get a");
    QTest::newRow("same path, other method")
        << QByteArray("POST") << QStringLiteral("/a") << 201 << QByteArray("post a");
    // GET /b is registered twice, with 200 and then 503; the second registration wins.
    QTest::newRow("later route replaces") << QByteArray("GET") << QStringLiteral("/b") << 503 << QByteArray("second");
    // Routes match the whole path: /a/more does not fall under /a.
    QTest::newRow("no route: fallback") << QByteArray("GET") << QStringLiteral("/a/more") << 418
                                        << QByteArray("teapot");
    // A 204 reply has no body in HTTP, so the text given to the route must be left out. On a
    // kept-alive connection those bytes would be read as the start of the next reply.
    QTest::newRow("no body for 204") << QByteArray("DELETE") << QStringLiteral("/a") << 204 << QByteArray();
}

void TestLocalHttpServer::routes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    m_server->route("GET", QStringLiteral("/a"), HttpReply::raw(200, "get a", "text/plain"));
    m_server->route("POST", QStringLiteral("/a"), HttpReply::raw(201, "post a"));
    m_server->route("DELETE", QStringLiteral("/a"), HttpReply::raw(204, "never sent"));
    m_server->route("GET", QStringLiteral("/b"), HttpReply::raw(200, "first"));
    m_server->route("GET", QStringLiteral("/b"), HttpReply::raw(503, "second"));
    m_server->setFallback(HttpReply::raw(418, "teapot"));

    const Answer answer = send(*m_network, method, m_server->baseUrl() + target, method == "POST" ? "{}" : "");
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body, body);
}

void TestLocalHttpServer::handlerSeesRequest()
{
    int calls = 0;
    // The counter is captured by reference, so no request may reach this route after the test
    // returns.
    m_server->route("POST", QStringLiteral("/echo"), [&calls](const HttpRequest& request) {
        ++calls;
        return HttpReply::json(200, "{\"n\":" + QByteArray::number(calls) + ",\"got\":" + request.body + "}");
    });

    // Several requests on the kept-alive connection, answered in order.
    for (int n = 1; n <= 3; ++n) {
        // Round 2 sends [20] and expects {"n":2,"got":[20]}: the handler runs anew for each
        // request and sees that request's body.
        const Answer answer = send(*m_network, "POST", m_server->baseUrl() + QStringLiteral("/echo"),
                                   "[" + QByteArray::number(n * 10) + "]");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        QCOMPARE(answer.body, "{\"n\":" + QByteArray::number(n) + ",\"got\":[" + QByteArray::number(n * 10) + "]}");
    }
    QCOMPARE(calls, 3);
}

void TestLocalHttpServer::delayedAndDroppedReplies()
{
    m_server->route("GET", QStringLiteral("/slow"), HttpReply::raw(200, "late").after(100ms));
    m_server->route("GET", QStringLiteral("/gone"), HttpReply::dropped());

    // Only the arrival of the complete delayed reply is checked, not how long it took.
    const Answer slow = send(*m_network, "GET", m_server->baseUrl() + QStringLiteral("/slow"));
    QCOMPARE(slow.status, 200);
    QCOMPARE(slow.body, QByteArray("late"));

    const Answer gone = send(*m_network, "GET", m_server->baseUrl() + QStringLiteral("/gone"));
    QCOMPARE(gone.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(gone.status, 0);
    // At least one, not exactly one: QNetworkAccessManager may send a request again when the
    // connection closes without a reply.
    QVERIFY(m_server->count("GET", QStringLiteral("/gone")) >= 1);
}

// The expected bytes are compared exactly, so the order of the headers and the absence of others
// are part of the check.
void TestLocalHttpServer::rawRequests_data()
{
    QTest::addColumn<QList<QByteArray>>("parts");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QList<QByteArray>>("bodies");

    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    const QByteArray okClose = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // The chunks of 4 and 5 bytes join to "Wikipedia". The extension after the second size is
    // ignored, and the chunk of size 0 ends the body.
    QTest::newRow("chunked body")
        << QList<QByteArray>{"POST /r HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                             "4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\n\r\n"}
        << okClose << QList<QByteArray>{"Wikipedia"};
    // The cuts fall inside the request line, a header name and the body, whose 2 and 3 bytes make
    // up the announced 5.
    QTest::newRow("request split across writes")
        << QList<QByteArray>{"POST /r HT", "TP/1.1\r\nContent-Le", "ngth: 5\r\nConnection: close\r\n\r\nab", "cde"}
        << okClose << QList<QByteArray>{"abcde"};
    // Content-Length alone separates the two: after the one byte "1" the next request begins. Only
    // the second reply carries Connection: close, as only the second request asks for it.
    QTest::newRow("two requests in one write, answered in order")
        << QList<QByteArray>{"POST /r HTTP/1.1\r\nContent-Length: 1\r\n\r\n1"
                             "POST /r HTTP/1.1\r\nContent-Length: 1\r\nConnection: close\r\n\r\n2"}
        << ok + okClose << QList<QByteArray>{"1", "2"};
    // A malformed request is answered with 400 and closes the connection unasked. It is not
    // recorded, hence no bodies.
    QTest::newRow("malformed request line")
        << QList<QByteArray>{"NONSENSE\r\n\r\n"}
        << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
        << QList<QByteArray>();
}

void TestLocalHttpServer::rawRequests()
{
    QFETCH(QList<QByteArray>, parts);
    QFETCH(QByteArray, expected);
    QFETCH(QList<QByteArray>, bodies);

    m_server->route("POST", QStringLiteral("/r"), HttpReply::raw(200, "ok"));

    // The exchange has to come first: the list of requests is complete only once the connection
    // has closed.
    QCOMPARE(rawExchange(*m_server, parts), expected);
    QList<QByteArray> received;
    for (const HttpRequest& request : m_server->requests())
        received.append(request.body);
    QCOMPARE(received, bodies);
}

// No widgets are used, so a QCoreApplication is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestLocalHttpServer)
#include "test_local_http_server.moc"
