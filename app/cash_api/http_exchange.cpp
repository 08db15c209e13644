/*
 * Carries out one HTTP exchange as a coroutine and turns its outcome into a status with a body, or
 * into a CashError with a French message. exchange() checks the address, hands a POST to
 * postOnce() and sends any other verb as a GET through the access manager. Both paths arm a
 * single-shot timer that sets a flag and aborts, and they test that flag before other outcomes,
 * because the abort would otherwise pass for a network failure. The access manager is held by
 * reference and must outlive the exchange.
 */
#include "cash_api/http_exchange.h"

#include "cash_api/cash_error.h"
#include "cash_api/single_post.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

#include <memory>

namespace ledravine {

namespace {

// Blanks are left out of the escaping and turned into "+" afterwards. A "+" of the text is already
// "%2B" by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
QByteArray formEncode(const QString& text)
{
    return QUrl::toPercentEncoding(text, QByteArrayLiteral(" ")).replace(' ', '+');
}

// Called only when the reply carries no HTTP status, so the error codes Qt derives from a 4xx or
// 5xx answer do not end up here.
QString networkFailureText(const QNetworkReply& reply)
{
    const QString host = reply.url().host();
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return connectionFailureText(ConnectionFailure::Refused, host);
    case QNetworkReply::HostNotFoundError:
        return connectionFailureText(ConnectionFailure::HostNotFound, host);
    case QNetworkReply::RemoteHostClosedError:
        return connectionFailureText(ConnectionFailure::ClosedWithoutAnswer, host);
    case QNetworkReply::SslHandshakeFailedError:
        return connectionFailureText(ConnectionFailure::SecureChannel, host);
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return connectionFailureText(ConnectionFailure::NetworkDown, host);
    // The whole address is shown rather than the host, since a wrong scheme would not be visible
    // in the host alone.
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("Adresse de serveur invalide : %1").arg(reply.url().toString());
    default:
        return connectionFailureText(ConnectionFailure::Other, host, reply.errorString());
    }
}

}  // namespace

QString connectionFailureText(ConnectionFailure failure, const QString& host, const QString& detail)
{
    switch (failure) {
    case ConnectionFailure::Refused:
        return QStringLiteral("Connexion refusée par %1.").arg(host);
    case ConnectionFailure::HostNotFound:
        return QStringLiteral("Serveur introuvable : %1.").arg(host);
    case ConnectionFailure::ClosedWithoutAnswer:
        return QStringLiteral("Le serveur %1 a fermé la connexion sans répondre.").arg(host);
    case ConnectionFailure::SecureChannel:
        return QStringLiteral("Connexion sécurisée impossible avec %1.").arg(host);
    case ConnectionFailure::NetworkDown:
        return QStringLiteral("Réseau indisponible.");
    // Leaves the switch for the general message below. With no default label, a compiler can warn
    // when a new failure has no case.
    case ConnectionFailure::Other:
        break;
    }
    // Both values go in with a single arg() call, so a "%1" inside the system's own words is not
    // taken for a placeholder.
    return QStringLiteral("Erreur réseau avec %1 : %2").arg(host, detail);
}

QString answerTooLargeText()
{
    return QStringLiteral("Réponse serveur trop volumineuse.");
}

QByteArray encodeQuery(const Query& pairs)
{
    QByteArray query;
    for (const auto& [name, value] : pairs) {
        // The separator depends on what is already written, so none leads or trails: ("q", "")
        // then ("limit", "1000") gives "q&limit=1000".
        if (!query.isEmpty())
            query += '&';
        query += formEncode(name);
        if (!value.isEmpty())
            query += '=' + formEncode(value);
    }
    return query;
}

QNetworkRequest bareRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // Manual loading and saving keep the access manager's cookie jar out of the request in both
    // directions.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return request;
}

namespace {

CashError timeoutError(std::chrono::milliseconds limit)
{
    // Counted in floating-point seconds so that a limit of 1500 ms reads "1.5" instead of being
    // cut to 1.
    return CashError(QStringLiteral("la requête a dépassé %1 s.").arg(std::chrono::duration<double>(limit).count()),
                     CashError::Kind::Timeout);
}

// What the access manager may keep of an answer before the body is taken
// from it: without a bound it reads the socket as fast as the server writes.
constexpr qint64 kReadBufferSize = qint64{1024} * 1024;

// The parameters are taken by value because the coroutine goes on using them after it has been
// suspended; references to a caller's temporaries would dangle.
QCoro::Task<HttpReply> postOnce(QNetworkRequest request, QByteArray body, std::chrono::milliseconds limit,
                                qsizetype maxAnswerSize)
{
    SinglePost post(request, std::move(body), maxAnswerSize);
    bool timedOut = false;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &post, [&timedOut, &post] {
        timedOut = true;
        post.abort();
    });
    limitTimer.start(limit);
    post.start();
    // When start() has already ended the exchange, its finished signal has passed and waiting for
    // it would never resume.
    if (!post.isFinished())
        co_await qCoro(&post, &SinglePost::finished);
    limitTimer.stop();
    // Tested before failure(): an exchange ended by the timer must be reported as Timeout,
    // whatever state the abort left in `post`.
    if (timedOut)
        throw timeoutError(limit);
    if (!post.failure().isEmpty())
        throw CashError(post.failure(), CashError::Kind::Network);
    co_return post.answer();
}

}  // namespace

QCoro::Task<HttpReply> exchange(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
                                QByteArray body, std::chrono::milliseconds limit, qsizetype maxAnswerSize)
{
    // QUrl accepts an address without a host, such as "/caisse", as valid, hence the second test.
    // The error reaches the caller when it awaits the task.
    if (!request.url().isValid() || request.url().host().isEmpty())
        throw CashError(QStringLiteral("Adresse de serveur invalide : %1").arg(request.url().toString()),
                        CashError::Kind::Network);
    // A change is sent on a connection of its own so that it can never be
    // replayed; reads go through the access manager.
    if (verb == "POST")
        co_return co_await postOnce(request, std::move(body), limit, maxAnswerSize);

    // The coroutine can resume from inside the reply's own finished signal. Deleting the reply
    // directly would destroy it while it is still emitting, so the deletion waits for the event
    // loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        network.get(request), [](QNetworkReply* finished) { finished->deleteLater(); });

    bool timedOut = false;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    limitTimer.start(limit);

    // The body is taken as it arrives, so that its size is known before it
    // is all in memory: an endless answer stops at the limit.
    reply->setReadBufferSize(kReadBufferSize);
    QByteArray answer;
    bool tooLarge = false;
    const auto takeArrived = [&answer, &tooLarge, &reply, maxAnswerSize] {
        answer.append(reply->readAll());
        // An answer of exactly `maxAnswerSize` bytes is accepted. Once `tooLarge` is set, a
        // further call stops here and does not abort again.
        if (answer.size() <= maxAnswerSize || tooLarge)
            return;
        tooLarge = true;
        answer.clear();
        // Last: aborting finishes the reply, which may end this coroutine.
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeArrived);

    if (!reply->isFinished())
        co_await qCoro(reply.get()).waitForFinished();
    limitTimer.stop();
    // Takes the bytes still waiting in the reply. This last read can itself pass the limit, so
    // `tooLarge` must be tested after it.
    if (!tooLarge && !timedOut)
        takeArrived();

    // Both flags come before the status: an aborted reply may already have received its status
    // line, and its partial body would then be returned as an answer.
    if (timedOut)
        throw timeoutError(limit);
    if (tooLarge)
        throw CashError(answerTooLargeText(), CashError::Kind::Network);
    // A status means the server answered, so a 404 or 500 is returned with its body even though Qt
    // reports an error for it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw CashError(networkFailureText(*reply), CashError::Kind::Network);
    co_return HttpReply{status.toInt(), answer};
}

}  // namespace ledravine
