/*
 * Sends one HTTP/1.1 POST over a socket and turns the bytes that come back into a status and a
 * body, or into a failure message. After start(), the socket's signals drive the exchange: the
 * request is written once the connection is ready, then arriving bytes pass through readAnswer()
 * to the reader. The reader keeps its place between calls in a stage, a partial line and a count
 * of body bytes left. Success, failure and abort() all meet in finish(), which emits finished()
 * once.
 */
#include "cash_api/single_post.h"

#include <QSslSocket>
#include <QUrl>

namespace ledravine {

namespace {

// Several socket errors share one message: the three TLS errors read as a secure channel failure,
// the two network ones as the network being down. `detail` is used only for errors without a case
// of their own.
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

}  // namespace

// Moves `at` past what it consumes and keeps a partial line in m_line and m_matched, so a
// terminator split over two calls is still found. On true, m_line holds the text without its
// terminator and `at` is on the byte after it. The stageAfter functions must clear m_line before
// the next line is read.
bool HttpAnswerReader::takeLine(QByteArrayView bytes, qsizetype& at, QByteArrayView terminator)
{
    const qsizetype from = at;
    while (at < bytes.size() && m_matched < terminator.size()) {
        const char byte = bytes[at++];
        // The terminators ("\r\n", "\r\n\r\n") repeat no longer prefix, so
        // a mismatch restarts at their first byte.
        if (byte == terminator[m_matched])
            ++m_matched;
        else
            m_matched = byte == terminator[0] ? 1 : 0;
    }
    m_line.append(bytes.sliced(from, at - from));
    if (m_matched < terminator.size())
        return false;
    m_line.chop(terminator.size());
    m_matched = 0;
    return true;
}

HttpAnswerReader::Stage HttpAnswerReader::stageAfterHead()
{
    // The final blank line is already chopped, so no empty entry ends the list. Each line still
    // carries its "\r", which trimmed() removes.
    const QList<QByteArray> lines = m_line.split('\n');
    m_line.clear();
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    const int status = statusLine.size() >= 2 ? statusLine.at(1).toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !ok || status < 100 || status > 599)
        return Stage::Malformed;
    // -1 stands for no Content-Length at all, which must stay distinct from a declared length of
    // 0: the first reads until the connection closes, the second completes at once.
    qint64 contentLength = -1;
    bool chunked = false;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon or with nothing before it.
        if (colon <= 0)
            return Stage::Malformed;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            contentLength = value.toLongLong(&ok);
            if (!ok || contentLength < 0)
                return Stage::Malformed;
        } else if (name == "transfer-encoding") {
            chunked = value.toLower().contains("chunked");
        }
    }
    // An interim answer: the real one follows.
    if (status < 200)
        return Stage::Head;
    // From here the order of the tests decides how the body ends: 204 and 304 have none whatever
    // their headers say, and chunked wins over a Content-Length.
    m_answer.status = status;
    m_answer.body.clear();
    if (status == 204 || status == 304)
        return Stage::Complete;
    if (chunked)
        return Stage::ChunkSize;
    if (contentLength < 0)
        return Stage::UntilClosed;
    m_remaining = contentLength;
    return contentLength == 0 ? Stage::Complete : Stage::Sized;
}

HttpAnswerReader::Stage HttpAnswerReader::stageAfterChunkSize()
{
    bool ok = false;
    // The size is hexadecimal and may be followed by extensions after a semicolon: "1a;x=y" gives
    // 26 bytes. A size of 0 marks the last chunk and completes the answer.
    const qint64 size = m_line.split(';').first().trimmed().toLongLong(&ok, 16);
    m_line.clear();
    if (!ok || size < 0)
        return Stage::Malformed;
    m_remaining = size;
    return size == 0 ? Stage::Complete : Stage::ChunkData;
}

AnswerParse HttpAnswerReader::read(QByteArrayView bytes, bool connectionClosed)
{
    // One call may cross several stages, since each pass consumes what its stage needs and leaves
    // the rest to the next. Bytes after a final stage are not looked at.
    qsizetype at = 0;
    while (at < bytes.size() && m_stage != Stage::Complete && m_stage != Stage::Malformed
           && m_stage != Stage::CutShort) {
        switch (m_stage) {
        case Stage::Head:
            if (takeLine(bytes, at, "\r\n\r\n"))
                m_stage = stageAfterHead();
            break;
        case Stage::ChunkSize:
            if (takeLine(bytes, at, "\r\n"))
                m_stage = stageAfterChunkSize();
            break;
        case Stage::ChunkData:
        case Stage::ChunkEnd:
        case Stage::Sized: {
            // Takes no more than the stage still expects. With 5 bytes remaining and 8 received, 5
            // go to the body and the other 3 are left for the next stage. With 3 received, all are
            // taken, 2 remain and the loop ends until the next call.
            const qsizetype taken = qsizetype(qMin(qint64(bytes.size() - at), m_remaining));
            if (m_stage != Stage::ChunkEnd)
                m_answer.body.append(bytes.sliced(at, taken));
            at += taken;
            m_remaining -= taken;
            if (m_remaining > 0)
                break;
            if (m_stage == Stage::ChunkData) {
                // The line break that closes every chunk.
                m_stage = Stage::ChunkEnd;
                m_remaining = 2;
            } else {
                // After a chunk's line break comes the next size line; a body of known length is
                // simply done.
                m_stage = m_stage == Stage::ChunkEnd ? Stage::ChunkSize : Stage::Complete;
            }
            break;
        }
        case Stage::UntilClosed:
            m_answer.body.append(bytes.sliced(at));
            at = bytes.size();
            break;
        case Stage::Complete:
        case Stage::Malformed:
        case Stage::CutShort:
            break;
        }
    }
    // Tested after the loop, so bytes handed over together with the close are consumed first. The
    // close is a proper end only for a body without a declared length; in any other unfinished
    // stage it cuts the answer short.
    if (connectionClosed && m_stage == Stage::UntilClosed)
        m_stage = Stage::Complete;
    else if (connectionClosed && m_stage != Stage::Complete && m_stage != Stage::Malformed)
        m_stage = Stage::CutShort;
    switch (m_stage) {
    case Stage::Complete:
        return AnswerParse::Complete;
    case Stage::Malformed:
        return AnswerParse::Malformed;
    case Stage::CutShort:
        return AnswerParse::CutShort;
    default:
        return AnswerParse::NeedMore;
    }
}

SinglePost::SinglePost(const QNetworkRequest& request, QByteArray body, qsizetype maxAnswerSize)
    : m_request(request)
    , m_body(std::move(body))
    , m_socket(std::make_unique<QSslSocket>())
    , m_maxAnswerSize(maxAnswerSize)
{
    // For https, connected comes before the TLS handshake is done, so the request waits for
    // encrypted. Plain http has no such signal and sends here.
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

// Emits finished() before returning, unless the exchange had already ended, in which case nothing
// happens and the earlier result stays.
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
    // The port is named only when the URL gives one: a URL with :8080 adds ":8080", one without
    // leaves the host alone.
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray& name : m_request.rawHeaderList())
        head += name + ": " + m_request.rawHeader(name) + "\r\n";
    // The length is counted from the encoded bytes of the body. "Connection: close" asks the
    // server to end the connection after its answer, which also marks the end of a body sent
    // without a length.
    head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
    m_socket->write(head + m_body);
}

void SinglePost::readAnswer(bool connectionClosed)
{
    // A remote close can be reported by both errorOccurred and disconnected; whichever comes after
    // the end of the exchange is ignored.
    if (m_finished)
        return;
    const QByteArray bytes = m_socket->readAll();
    // Counts every byte received, status line, headers and interim answers included, and is
    // checked before parsing, so the reader's buffers stay within the limit too.
    m_receivedSize += bytes.size();
    if (m_receivedSize > m_maxAnswerSize) {
        fail(answerTooLargeText());
        return;
    }
    switch (m_reader.read(bytes, connectionClosed)) {
    case AnswerParse::Complete:
        finish();
        return;
    case AnswerParse::NeedMore:
        return;
    case AnswerParse::CutShort:
        // As a GET says it: what did arrive may not be read as an answer.
        fail(socketFailureText(QAbstractSocket::RemoteHostClosedError, m_request.url().host(), QString()));
        return;
    case AnswerParse::Malformed:
        fail(QStringLiteral("Réponse serveur illisible (réponse HTTP invalide)."));
        return;
    }
}

void SinglePost::fail(const QString& message)
{
    // The first outcome wins: a late error replaces neither an answer nor an earlier failure.
    if (m_finished)
        return;
    m_failure = message;
    finish();
}

void SinglePost::finish()
{
    m_finished = true;
    // Disconnecting must precede abort(): closing the socket can emit disconnected, which would
    // otherwise lead back into readAnswer(). The signal goes out last, when the state and the
    // failure text are already set.
    m_socket->disconnect(this);
    m_socket->abort();
    Q_EMIT finished();
}

}  // namespace ledravine
