#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <utility>

class QNetworkAccessManager;

namespace ledravine {

// Query pairs in the caller's order.
using Query = QList<std::pair<QString, QString>>;

// The largest answer read from a server, GET or POST. A page of 1000
// movements is about half a megabyte and a day's report a few megabytes: a
// larger answer is not a cash-server answer, and reading on would only fill
// memory until the system ends the program.
inline constexpr qsizetype kMaxAnswerSize = qsizetype{64} * 1024 * 1024;

// The failure of a request whose answer grew past its limit.
QString answerTooLargeText();

struct HttpReply
{
    int status = 0;
    QByteArray body;
};

// Why no answer came back, as far as the user can act on it.
enum class ConnectionFailure { Refused, HostNotFound, ClosedWithoutAnswer, SecureChannel, NetworkDown, Other };

// The French message for a connection failure with `host`; `detail` (the
// system's own words) is shown only for Other.
QString connectionFailureText(ConnectionFailure failure, const QString& host, const QString& detail = QString());

// `pairs` written as an HTML form would: UTF-8 percent escapes, "+" for a
// blank, a pair with an empty value as its name alone, pairs joined by "&".
QByteArray encodeQuery(const Query& pairs);

// A request to `url` that keeps no cookies, uses no cache and follows no
// redirect: a 3xx is the server's answer like any other.
QNetworkRequest bareRequest(const QUrl& url);

// One exchange with no retry: a POST goes out on a connection of its own and
// is never sent twice. Completes with the status and the raw body of any HTTP
// answer (errors included); fails with a CashError of kind Network (French
// text) when no answer came, or Timeout when `limit` passed first, in which
// case a late answer is ignored. An answer that grows past `maxAnswerSize`
// bytes (head included for a POST) fails with answerTooLargeText() and its
// connection is closed at once.
// `verb` is "GET" or "POST".
QCoro::Task<HttpReply> exchange(QNetworkAccessManager& network, QNetworkRequest request, QByteArray verb,
                                QByteArray body, std::chrono::milliseconds limit, qsizetype maxAnswerSize);

}  // namespace ledravine
