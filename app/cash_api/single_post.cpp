#include "cash_api/single_post.h"

#include <QSslSocket>
#include <QUrl>

namespace ledravine {

namespace {

// A larger answer is not a cash-server answer; reading on would only fill memory.
constexpr qsizetype kMaxAnswerSize = 64 * 1024 * 1024;

QString socketFailureText(QAbstractSocket::SocketError error, const QString& host, const QString& detail)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return connectionFailureText(ConnectionFailure::Refused, host);
    case QAbstractSocket::HostNotFoundError:
        return connectionFailureText(ConnectionFailure::HostNotFound, host);
    case QAbstractSocket::RemoteHostClosedError:
        return connectionFailureText(ConnectionFailure::ClosedWithoutAnswer, host);
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return connectionFailureText(ConnectionFailure::SecureChannel, host);
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return connectionFailureText(ConnectionFailure::NetworkDown, host);
    default:
        return connectionFailureText(ConnectionFailure::Other, host, detail);
    }
}

// The body of a chunked answer starting at `from`; NeedMore until the last
// (empty) chunk has arrived.
AnswerParse readChunks(const QByteArray& received, qsizetype from, QByteArray& body)
{
    body.clear();
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = received.indexOf("\r\n", at);
        if (lineEnd < 0)
            return AnswerParse::NeedMore;
        bool ok = false;
        const qint64 size = received.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxAnswerSize)
            return AnswerParse::Malformed;
        at = lineEnd + 2;
        if (size == 0)
            return AnswerParse::Complete;
        if (received.size() < at + size + 2)
            return AnswerParse::NeedMore;
        body += received.mid(at, size);
        at += size + 2;
    }
}

}  // namespace

AnswerParse parseHttpAnswer(const QByteArray& received, bool connectionClosed, HttpReply& answer)
{
    const AnswerParse incomplete = connectionClosed ? AnswerParse::Malformed : AnswerParse::NeedMore;
    qsizetype start = 0;
    for (;;) {
        const qsizetype headerEnd = received.indexOf("\r\n\r\n", start);
        if (headerEnd < 0)
            return incomplete;
        const QList<QByteArray> lines = received.mid(start, headerEnd - start).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
        if (!statusLine.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 599)
            return AnswerParse::Malformed;
        qint64 contentLength = -1;
        bool chunked = false;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QByteArray line = lines.at(index).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return AnswerParse::Malformed;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                contentLength = value.toLongLong(&ok);
                if (!ok || contentLength < 0 || contentLength > kMaxAnswerSize)
                    return AnswerParse::Malformed;
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            }
        }
        const qsizetype bodyStart = headerEnd + 4;
        if (status < 200) {
            // An interim answer: the real one follows.
            start = bodyStart;
            continue;
        }
        answer.status = status;
        if (status == 204 || status == 304) {
            answer.body.clear();
            return AnswerParse::Complete;
        }
        if (chunked) {
            const AnswerParse chunks = readChunks(received, bodyStart, answer.body);
            return chunks == AnswerParse::NeedMore ? incomplete : chunks;
        }
        if (contentLength >= 0) {
            if (received.size() - bodyStart < contentLength)
                return incomplete;
            answer.body = received.mid(bodyStart, contentLength);
            return AnswerParse::Complete;
        }
        if (!connectionClosed)
            return AnswerParse::NeedMore;
        answer.body = received.mid(bodyStart);
        return AnswerParse::Complete;
    }
}

SinglePost::SinglePost(const QNetworkRequest& request, QByteArray body)
    : m_request(request)
    , m_body(std::move(body))
    , m_socket(std::make_unique<QSslSocket>())
{
    connect(m_socket.get(), &QSslSocket::connected, this, [this] {
        if (m_request.url().scheme() != QLatin1String("https"))
            sendRequest();
    });
    connect(m_socket.get(), &QSslSocket::encrypted, this, &SinglePost::sendRequest);
    connect(m_socket.get(), &QSslSocket::readyRead, this, [this] { readAnswer(false); });
    connect(m_socket.get(), &QSslSocket::disconnected, this, [this] { readAnswer(true); });
    connect(m_socket.get(), &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            // The end of the connection may also be the end of the answer.
            readAnswer(true);
            return;
        }
        fail(socketFailureText(error, m_request.url().host(), m_socket->errorString()));
    });
}

SinglePost::~SinglePost() = default;

void SinglePost::start()
{
    const QUrl url = m_request.url();
    if (url.scheme() == QLatin1String("https"))
        m_socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

void SinglePost::abort()
{
    fail(QStringLiteral("abandoned"));
}

void SinglePost::sendRequest()
{
    const QUrl url = m_request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : m_request.rawHeaderList())
        head += name + ": " + m_request.rawHeader(name) + "\r\n";
    head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
    m_socket->write(head + m_body);
}

void SinglePost::readAnswer(bool connectionClosed)
{
    if (m_finished)
        return;
    m_received += m_socket->readAll();
    if (m_received.size() > kMaxAnswerSize) {
        fail(QStringLiteral("Réponse serveur trop volumineuse."));
        return;
    }
    switch (parseHttpAnswer(m_received, connectionClosed, m_answer)) {
    case AnswerParse::Complete:
        finish();
        return;
    case AnswerParse::NeedMore:
        return;
    case AnswerParse::Malformed:
        fail(m_received.isEmpty()
                 ? socketFailureText(QAbstractSocket::RemoteHostClosedError, m_request.url().host(), QString())
                 : QStringLiteral("Réponse serveur illisible (réponse HTTP invalide)."));
        return;
    }
}

void SinglePost::fail(const QString& message)
{
    if (m_finished)
        return;
    m_failure = message;
    finish();
}

void SinglePost::finish()
{
    m_finished = true;
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT finished();
}

}  // namespace ledravine
