#pragma once

#include "cash_api/http_exchange.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <memory>

class QSslSocket;

namespace ledravine {

// Where the reading of an HTTP/1.1 answer stands. CutShort: the connection
// ended before the answer did (nothing wrong in what came).
enum class AnswerParse { NeedMore, Complete, Malformed, CutShort };

// Reads one HTTP/1.1 answer as its bytes arrive (interim 1xx answers
// skipped; body by Content-Length, chunks, or up to the end of the
// connection). Each byte is looked at once, whatever the size of the pieces
// it comes in: a server sending one byte at a time costs no more than one
// sending the whole answer at once. Sizes are not bounded here: the caller
// counts the bytes it hands over.
class HttpAnswerReader final
{
public:
    // Reads `bytes`, the next ones received; `connectionClosed` when none
    // follow. Once Complete, Malformed or CutShort, the result stays and
    // further bytes are ignored.
    AnswerParse read(QByteArrayView bytes, bool connectionClosed);
    // The answer once read() returned Complete.
    const HttpReply& answer() const { return m_answer; }

private:
    enum class Stage { Head, ChunkSize, ChunkData, ChunkEnd, Sized, UntilClosed, Complete, Malformed, CutShort };

    bool takeLine(QByteArrayView bytes, qsizetype& at, QByteArrayView terminator);
    Stage stageAfterHead();
    Stage stageAfterChunkSize();

    Stage m_stage = Stage::Head;
    // The head or chunk-size line read so far, and how many bytes of its
    // terminator the last bytes matched.
    QByteArray m_line;
    qsizetype m_matched = 0;
    // Body bytes still expected in the current chunk or before the end.
    qint64 m_remaining = 0;
    HttpReply m_answer;
};

// One POST on a connection of its own, closed after the answer. Unlike
// QNetworkAccessManager, which sends a request again when the server closes
// the connection before answering, it never sends the body twice: a change
// the server may have applied is never applied a second time.
class SinglePost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SinglePost)

public:
    // The raw headers of `request` are sent as they are. An answer past
    // `maxAnswerSize` bytes fails with answerTooLargeText().
    SinglePost(const QNetworkRequest& request, QByteArray body, qsizetype maxAnswerSize = kMaxAnswerSize);
    ~SinglePost() override;

    void start();
    // Stops at once; finished() follows with failure "abandoned".
    void abort();

    bool isFinished() const { return m_finished; }
    // Empty when an answer was read; otherwise the French message.
    const QString& failure() const { return m_failure; }
    const HttpReply& answer() const { return m_reader.answer(); }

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
    HttpAnswerReader m_reader;
    qsizetype m_maxAnswerSize;
    qsizetype m_receivedSize = 0;
    QString m_failure;
    bool m_finished = false;
};

}  // namespace ledravine
