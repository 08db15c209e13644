#pragma once

#include "cash_api/http_exchange.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <memory>

class QSslSocket;

namespace ledravine {

// Where the reading of an HTTP/1.1 answer stands.
enum class AnswerParse { NeedMore, Complete, Malformed };

// Reads the answer in `received` (interim 1xx answers skipped; body by
// Content-Length, chunks, or up to the end of the connection when
// `connectionClosed`). Fills `answer` when Complete.
AnswerParse parseHttpAnswer(const QByteArray& received, bool connectionClosed, HttpReply& answer);

// One POST on a connection of its own, closed after the answer. Unlike
// QNetworkAccessManager, which sends a request again when the server closes
// the connection before answering, it never sends the body twice: a change
// the server may have applied is never applied a second time.
class SinglePost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SinglePost)

public:
    // The raw headers of `request` are sent as they are.
    SinglePost(const QNetworkRequest& request, QByteArray body);
    ~SinglePost() override;

    void start();
    // Stops at once; finished() follows with failure "abandoned".
    void abort();

    bool isFinished() const { return m_finished; }
    // Empty when an answer was read; otherwise the French message.
    const QString& failure() const { return m_failure; }
    const HttpReply& answer() const { return m_answer; }

Q_SIGNALS:
    void finished();

private:
    void sendRequest();
    void readAnswer(bool connectionClosed);
    void fail(const QString& message);
    void finish();

    QNetworkRequest m_request;
    QByteArray m_body;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_received;
    HttpReply m_answer;
    QString m_failure;
    bool m_finished = false;
};

}  // namespace ledravine
