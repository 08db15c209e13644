/*
 * Turns the bytes of loopback clients into HttpRequest values and writes back the replies that a
 * test has configured. Each accepted socket gets a Connection, which buffers input, parses one
 * request at a time and asks the server's replyFor() for the answer. That call records the request
 * and looks up its route, after which the answer may be held, delayed, dropped or streamed. m_busy
 * keeps the requests of one connection in sequence, and m_pending tells whether a closing
 * connection still owes an exchangeEnded().
 */
#include "support/local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace ledravine::testsupport {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray firstHeader(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool carriesBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

// Incomplete leaves the buffer alone until more bytes arrive, Complete lets the caller remove the
// bytes read, and Malformed leads to a 400 and a closed connection.
enum class Parse { Incomplete, Complete, Malformed };

// Reads a chunked body starting at `from`; on success `end` is just past the
// final empty line.
Parse readChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end)
{
    // For "4\r\nWiki\r\n0\r\n\r\n" at offset 0, the first size line ends at 1, the data starts at
    // 3 and the next size line at 9. The zero chunk then moves pos to 12, where the empty line
    // gives an end of 14.
    qsizetype pos = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // A size line may carry extensions after ";", which are dropped: "1a;x=y" is read as
        // hexadecimal 1a, that is 26 bytes.
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Malformed;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers, if any, end with an empty line.
            if (buffer.mid(pos, 2) == "\r\n") {
                end = pos + 2;
                return Parse::Complete;
            }
            const qsizetype trailersEnd = buffer.indexOf("\r\n\r\n", pos);
            if (trailersEnd < 0)
                return Parse::Incomplete;
            end = trailersEnd + 4;
            return Parse::Complete;
        }
        // The 2 is for the line break after the data; the chunk is taken only once both have
        // arrived.
        if (buffer.size() < pos + size + 2)
            return Parse::Incomplete;
        body.append(buffer.mid(pos, size));
        pos += size + 2;
    }
}

// Reads one request from the front of `buffer`; on success `consumed` is its
// length in bytes.
Parse readRequest(const QByteArray& buffer, HttpRequest& request, qsizetype& consumed)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return Parse::Incomplete;
    // Splitting on "\n" leaves a "\r" at the end of the lines, which trimmed() removes here and in
    // the loop below.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return Parse::Malformed;
    // Parsing starts again from the front of the buffer each time bytes arrive, so nothing of an
    // earlier, incomplete attempt may remain in the result.
    request = HttpRequest();
    request.method = requestLine.at(0);
    const QByteArray target = requestLine.at(1);
    // "/a?x=1" gives path "/a" and query "x=1"; "/a?" gives an empty query with hasQuery set.
    const qsizetype question = target.indexOf('?');
    request.hasQuery = question >= 0;
    request.path = QString::fromLatin1(question >= 0 ? target.left(question) : target);
    request.query = question >= 0 ? QString::fromLatin1(target.mid(question + 1)) : QString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon (-1) as well as one with an empty name (0).
        if (colon <= 0)
            return Parse::Malformed;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const qsizetype bodyStart = headEnd + 4;
    // Chunked encoding is tested first, so a Content-Length sent along with it is ignored.
    if (request.header("Transfer-Encoding").toLower().contains("chunked"))
        return readChunked(buffer, bodyStart, request.body, consumed);
    // Without a Content-Length the body is empty and the request ends with its head. With a head
    // end at 50 and a length of 10, the body starts at 54 and 64 bytes are needed.
    qsizetype length = 0;
    if (request.hasHeader("Content-Length")) {
        bool ok = false;
        length = request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0)
            return Parse::Malformed;
    }
    if (buffer.size() < bodyStart + length)
        return Parse::Incomplete;
    request.body = buffer.mid(bodyStart, length);
    consumed = bodyStart + length;
    return Parse::Complete;
}

// Persistent unless the client asks to close, which is the HTTP/1.1 default.
bool keepsAlive(const HttpRequest& request)
{
    return !request.header("Connection").toLower().contains("close");
}

}  // namespace

QByteArray HttpRequest::header(const QByteArray& name) const
{
    return firstHeader(headers, name);
}

bool HttpRequest::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&name](const auto& header) { return sameName(header.first, name); });
}

HttpReply HttpReply::json(int status, const QByteArray& body, const QByteArray& contentType)
{
    return raw(status, body, contentType);
}

HttpReply HttpReply::raw(int status, const QByteArray& body, const QByteArray& contentType)
{
    HttpReply reply;
    reply.status = status;
    reply.body = body;
    // Tests for null and not for empty, so an empty but non-null type still produces the header.
    if (!contentType.isNull())
        reply.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    return reply;
}

HttpReply HttpReply::dropped(std::chrono::milliseconds delay)
{
    HttpReply reply;
    reply.drop = true;
    reply.delay = delay;
    return reply;
}

HttpReply& HttpReply::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

HttpReply& HttpReply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

HttpReply& HttpReply::heldBack()
{
    held = true;
    return *this;
}

HttpReply& HttpReply::streamed(std::function<QByteArray()> pieces)
{
    bodyPieces = std::move(pieces);
    return *this;
}

// One client connection: reads requests in order and answers each before
// reading the next.
class LocalHttpServer::Connection final : public QObject
{
public:
    Connection(QTcpSocket* socket, LocalHttpServer* server)
        : QObject(server)
        , m_socket(socket)
        , m_server(server)
    {
        // The socket becomes a child of the connection, and the connection is a child of the
        // server, so deleting either one takes the socket with it.
        m_socket->setParent(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readMore);
        // This also runs after an ordinary close. endExchange() has cleared m_pending by then, so
        // the exchange is not reported twice.
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            // A request still waiting for its answer ends here.
            if (m_pending)
                Q_EMIT m_server->exchangeEnded();
            m_pending = false;
            deleteLater();
        });
        // Bytes may have arrived before readyRead was connected, and no signal would announce them
        // again.
        readMore();
    }

private:
    void readMore()
    {
        m_buffer.append(m_socket->readAll());
        handleNext();
    }

    void handleNext()
    {
        // While an answer is under way, new bytes only pile up in m_buffer; endExchange() calls
        // back here to read them.
        if (m_busy)
            return;
        HttpRequest request;
        qsizetype consumed = 0;
        switch (readRequest(m_buffer, request, consumed)) {
        case Parse::Incomplete:
            return;
        case Parse::Malformed:
            // No route is consulted and requests() does not list this input. m_busy stays set
            // because the answer closes the connection, so the rest of the buffer is never parsed.
            m_busy = true;
            answer(HttpReply::raw(400, QByteArray()), false);
            return;
        case Parse::Complete:
            break;
        }
        // Only the bytes of this request go; a pipelined one behind it stays for the next round.
        m_buffer.remove(0, consumed);
        m_busy = true;
        m_pending = true;
        // The handler runs now, even when the reply is held or delayed: those settings postpone
        // the writing, not the choice of the answer.
        const HttpReply reply = m_server->replyFor(request);
        const bool keepAlive = keepsAlive(request);
        const bool headOnly = request.method == "HEAD";
        // Captures copies, since it can run long after this function and its locals are gone.
        const auto respond = [this, reply, keepAlive, headOnly] {
            // Passing this as context cancels the timer if the connection is deleted during the
            // delay.
            QTimer::singleShot(reply.delay, this, [this, reply, keepAlive, headOnly] {
                if (reply.drop) {
                    // Cleared before abort(), which emits disconnected at once; that handler would
                    // otherwise report the same exchange a second time.
                    m_pending = false;
                    m_socket->abort();
                    deleteLater();
                    Q_EMIT m_server->exchangeEnded();
                    return;
                }
                answer(reply, keepAlive, headOnly);
            });
        };
        // Once releaseHeld() has been called its signal may not come again, so the flag sends
        // later held replies straight on. For a waiting reply, the delay starts at the release.
        if (reply.held && !m_server->m_heldReleased)
            connect(m_server, &LocalHttpServer::heldReleased, this, respond, Qt::SingleShotConnection);
        else
            respond();
    }

    void answer(const HttpReply& reply, bool keepAlive, bool headOnly = false)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : reply.headers) {
            hasLength = hasLength || sameName(name, "Content-Length");
            out += name + ": " + value + "\r\n";
        }
        const bool body = carriesBody(reply.status);
        const bool streamed = body && !headOnly && reply.bodyPieces;
        // A HEAD answer still announces the size of the body that it leaves out. A streamed body
        // has no known size, so its framing is left to the reply's headers.
        if (body && !hasLength && !streamed)
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        if (!keepAlive)
            out += "Connection: close\r\n";
        out += "\r\n";
        if (body && !headOnly && !streamed)
            out += reply.body;
        m_socket->write(out);
        if (streamed) {
            // The exchange stays open here; streamBody() ends it after the last piece.
            streamBody(reply.bodyPieces, keepAlive);
            return;
        }
        endExchange(keepAlive);
    }

    // Writes the next piece each time the client has taken what was
    // written, until an empty piece.
    void streamBody(const std::function<QByteArray()>& pieces, bool keepAlive)
    {
        const auto writeNext = [this, pieces, keepAlive] {
            // bytesWritten can report only part of a piece. Asking for the next one before the
            // rest has gone would let unsent data grow in memory.
            if (m_socket->bytesToWrite() > 0)
                return;
            const QByteArray piece = pieces();
            if (!piece.isEmpty()) {
                m_socket->write(piece);
                return;
            }
            // Must come before endExchange(), which may answer the next request on this socket;
            // its bytes would otherwise call this lambda again.
            disconnect(m_streaming);
            endExchange(keepAlive);
        };
        m_streaming = connect(m_socket, &QTcpSocket::bytesWritten, this, writeNext);
        // Starts the stream if the head has already gone out. If not, this call returns at once
        // and bytesWritten brings the first piece.
        writeNext();
    }

    void endExchange(bool keepAlive)
    {
        // Cleared before the socket is closed, so that the disconnected handler finds nothing left
        // to report.
        m_pending = false;
        Q_EMIT m_server->exchangeEnded();
        if (!keepAlive) {
            m_socket->disconnectFromHost();
            return;
        }
        // The next request may already be complete in the buffer, in which case no further
        // readyRead would come to start it.
        m_busy = false;
        handleNext();
    }

    QTcpSocket* m_socket;
    LocalHttpServer* m_server;
    QByteArray m_buffer;
    // The body being streamed to the client, while it lasts.
    QMetaObject::Connection m_streaming;
    bool m_busy = false;
    // A request read and not answered yet.
    bool m_pending = false;
};

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent)
    , m_fallback(HttpReply::raw(404, QByteArray()))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

LocalHttpServer::~LocalHttpServer()
{
    // Deletes the connections while the routes and other members still exist; the QObject base
    // would delete its children only after those members are gone.
    close();
}

bool LocalHttpServer::listen(const QHostAddress& address, quint16 port)
{
    const bool loopback = address.protocol() == QAbstractSocket::IPv4Protocol
        && address.isInSubnet(QHostAddress(QStringLiteral("127.0.0.0")), 8);
    return loopback && m_server.listen(address, port);
}

void LocalHttpServer::close()
{
    m_server.close();
    const auto connections = findChildren<Connection*>(Qt::FindDirectChildrenOnly);
    for (Connection* connection : connections)
        delete connection;
}

QHostAddress LocalHttpServer::address() const
{
    return m_server.serverAddress();
}

quint16 LocalHttpServer::port() const
{
    return m_server.serverPort();
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://") + address().toString() + QLatin1Char(':') + QString::number(port());
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, const HttpReply& reply)
{
    // Wraps a copy of the reply in a handler, so replyFor() has one kind of route to deal with.
    route(method, path, [reply](const HttpRequest&) { return reply; });
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, Handler handler)
{
    m_routes.insert_or_assign(qMakePair(method, path), std::move(handler));
}

void LocalHttpServer::setFallback(const HttpReply& reply)
{
    m_fallback = reply;
}

const QList<HttpRequest>& LocalHttpServer::requests() const
{
    return m_requests;
}

int LocalHttpServer::count(const QByteArray& method, const QString& path) const
{
    return static_cast<int>(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const HttpRequest& request) {
        return request.method == method && request.path == path;
    }));
}

void LocalHttpServer::clearRequests()
{
    m_requests.clear();
}

void LocalHttpServer::releaseHeld()
{
    // Set before the signal, so a request handled while the slots run is not held with nothing
    // left to release it.
    m_heldReleased = true;
    Q_EMIT heldReleased();
}

void LocalHttpServer::accept()
{
    // One newConnection signal can cover several waiting clients, so the queue is emptied until it
    // returns null.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new Connection(socket, this);
}

HttpReply LocalHttpServer::replyFor(const HttpRequest& request)
{
    // Recorded before the signal, so a directly connected slot already finds the request in
    // requests(). The route is looked up afterwards, so that slot can still set the answer to this
    // very request.
    m_requests.append(request);
    Q_EMIT requestReceived(request);
    const auto route = m_routes.find(qMakePair(request.method, request.path));
    return route != m_routes.end() ? route->second(request) : m_fallback;
}

}  // namespace ledravine::testsupport
