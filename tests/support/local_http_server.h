#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <map>

namespace ledravine::testsupport {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the server received it.
struct HttpRequest
{
    QByteArray method;
    // The path without the query, as sent (still percent-encoded).
    QString path;
    // The text after "?", "" when there was none; `hasQuery` tells "?" alone
    // from no query at all.
    QString query;
    bool hasQuery = false;
    // In the order received, names as the client wrote them.
    HttpHeaders headers;
    QByteArray body;

    // The first value of header `name` (compared case-insensitively), or a
    // null QByteArray when the header is absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// What the server does with one request.
struct HttpReply
{
    int status = 200;
    // Sent as given, in order. "Content-Length" is added unless present here
    // (never for 1xx, 204 and 304 answers, which carry no body).
    HttpHeaders headers;
    QByteArray body;
    // Wait this long before answering (or before dropping the connection).
    std::chrono::milliseconds delay{0};
    // Close the connection without writing any answer.
    bool drop = false;
    // Kept back until LocalHttpServer::releaseHeld(), then answered after
    // `delay`: a server that is slow for exactly as long as the test needs.
    // Once released, later requests are answered at once.
    bool held = false;
    // When set, the body: asked for one piece at a time, the next once the
    // previous one has gone out to the client, until it gives an empty
    // piece. The server never holds more than one piece, so a body may be as
    // large as a test needs, or endless. No Content-Length is added; the
    // headers (a Content-Length, or chunked encoding with the pieces framed
    // as chunks) are the test's. The exchange ends when the body does or
    // when the client closes the connection.
    std::function<QByteArray()> bodyPieces;

    // A reply with "Content-Type: application/json" (or `contentType`).
    static HttpReply json(int status, const QByteArray& body,
                          const QByteArray& contentType = QByteArrayLiteral("application/json"));
    // A reply with the given status, content type and body; no content type
    // header at all when `contentType` is null.
    static HttpReply raw(int status, const QByteArray& body, const QByteArray& contentType = QByteArray());
    // A connection closed after `delay` without any answer.
    static HttpReply dropped(std::chrono::milliseconds delay = std::chrono::milliseconds(0));

    HttpReply& withHeader(const QByteArray& name, const QByteArray& value);
    HttpReply& after(std::chrono::milliseconds wait);
    HttpReply& heldBack();
    HttpReply& streamed(std::function<QByteArray()> pieces);
};

// A small HTTP/1.1 server on a loopback address for tests: answers each
// request by method and path with a canned reply or a handler, and records
// every request. Keeps connections alive, reads bodies sent with
// Content-Length or chunked encoding, and answers the requests of one
// connection in order. Lives on the thread that creates it and needs that
// thread's event loop.
class LocalHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalHttpServer)

public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Starts listening on `address` (which must be in 127.0.0.0/8) and
    // `port` (0: chosen by the system). Returns false when the address is not
    // loopback or the port cannot be bound.
    bool listen(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    // Stops listening and closes every open connection.
    void close();

    QHostAddress address() const;
    quint16 port() const;
    // "http://" + address + ":" + port.
    QString baseUrl() const;

    // Answers `method` `path` (path without query, exact match) with `reply`
    // or with what `handler` returns; a later route for the same pair
    // replaces the earlier one.
    void route(const QByteArray& method, const QString& path, const HttpReply& reply);
    void route(const QByteArray& method, const QString& path, Handler handler);
    // The answer to requests that match no route; 404 with an empty body
    // unless set.
    void setFallback(const HttpReply& reply);

    // Every complete request received, in arrival order.
    const QList<HttpRequest>& requests() const;
    // How many requests were received for `method` `path`.
    int count(const QByteArray& method, const QString& path) const;
    void clearRequests();
    // Lets every reply held back so far go, and holds none from now on.
    void releaseHeld();

Q_SIGNALS:
    // Emitted once a request has been read completely, before it is answered.
    void requestReceived(const ledravine::testsupport::HttpRequest& request);
    // Emitted once a request is over for the server: its answer written, its
    // connection dropped as the reply said, or closed by the client before
    // the answer went out.
    void exchangeEnded();
    // Emitted by releaseHeld().
    void heldReleased();

private:
    class Connection;

    void accept();
    HttpReply replyFor(const HttpRequest& request);

    QTcpServer m_server;
    std::map<QPair<QByteArray, QString>, Handler> m_routes;
    HttpReply m_fallback;
    QList<HttpRequest> m_requests;
    bool m_heldReleased = false;
};

}  // namespace ledravine::testsupport

Q_DECLARE_METATYPE(ledravine::testsupport::HttpRequest)
Q_DECLARE_METATYPE(ledravine::testsupport::HttpReply)
