/*
 * Checks how HTTP answers are read, at two levels. parse() hands byte arrays straight to
 * HttpAnswerReader, with a flag for a closed connection, and compares outcome, status and body.
 * answerOneByteAtATime() goes through a real socket: SinglePost sends a request to a
 * DrippingServer on the loopback interface, and one event loop runs both ends while the answer
 * drips back. Both tests take their cases from the rows of their `_data` slot, matched by column
 * name in QFETCH.
 */
#include "cash_api/single_post.h"

#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace ledravine;

// Test columns are stored as meta types, so this declaration has to stand at global scope, ahead
// of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(ledravine::AnswerParse)

namespace {

// Answers the first request of every connection with `answer`, written one
// byte per turn of the event loop, each byte flushed on its own; closes the
// connection after the last byte.
class DrippingServer final : public QObject
{
public:
    explicit DrippingServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        // One newConnection signal can stand for several waiting sockets, so the loop takes them
        // until none is left. The socket is also the context of its readyRead connection, which
        // therefore ends when the socket is destroyed.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { receive(socket); });
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/x").arg(m_server.serverPort())); }

private:
    // Can run several times for one request, as its bytes may arrive in pieces. A call tests just
    // the newest piece for the closing brace; the request head is not parsed.
    void receive(QTcpSocket* socket)
    {
        // The client sends its head and body in one write ending with "}".
        if (!socket->readAll().endsWith('}') || socket->property("answering").toBool())
            return;
        // Set before the timer exists, so a later readyRead on this socket returns early and
        // cannot start a second answer over the first.
        socket->setProperty("answering", true);
        // Without this the system may hold back small writes and send several bytes together.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
            // Tested before writing, so the close comes one turn after the last byte: an answer of
            // 3 bytes takes three writing turns and a fourth to close. An empty answer closes on
            // the first turn.
            if (*sent == m_answer.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(m_answer.mid((*sent)++, 1));
            socket->flush();
        });
        // An interval of 0 fires once per pass of the event loop, which lets the client in the
        // same thread read between two bytes.
        timer->start(0);
    }

    QTcpServer m_server;
    QByteArray m_answer;
};

}  // namespace

// Reading an HTTP/1.1 answer off a connection of our own.
class TestHttpAnswer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // status and body are compared only in rows that expect Complete, so the other rows leave them
    // at 0 and empty.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<AnswerParse>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n";
        QTest::newRow("content length") << ok + R"({"a":1})" << false << AnswerParse::Complete << 200
                                        << QByteArray(R"({"a":1})");
        // Content-Length promises 7 bytes and 4 have come. With the connection open that is
        // NeedMore; the next row has the same bytes with it closed, which makes CutShort.
        QTest::newRow("body still arriving") << ok + R"({"a")" << false << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("cut short by the server")
            << ok + R"({"a")" << true << AnswerParse::CutShort << 0 << QByteArray();
        QTest::newRow("headers still arriving")
            << QByteArray("HTTP/1.1 201 Created\r\nContent-") << false << AnswerParse::NeedMore << 0 << QByteArray();
        // Chunk sizes are hexadecimal and the part after `;` is passed over: 4 takes `{"de`, A
        // takes the 10 bytes `tail":"x"}`, and 0 ends the body.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 422 Unprocessable\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "4\r\n{\"de\r\nA;ext=1\r\ntail\":\"x\"}\r\n0\r\n\r\n")
                                 << false << AnswerParse::Complete << 422 << QByteArray(R"({"detail":"x"})");
        QTest::newRow("head cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-") << true << AnswerParse::CutShort
                                        << 0 << QByteArray();
        QTest::newRow("chunked, last chunk missing")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n") << false
            << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("bad chunk size") << QByteArray(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n")
                                        << false << AnswerParse::Malformed << 0 << QByteArray();
        QTest::newRow("interim answer skipped") << "HTTP/1.1 100 Continue\r\n\r\n" + ok + R"({"a":1})" << false
                                                << AnswerParse::Complete << 200 << QByteArray(R"({"a":1})");
        // With neither a length nor chunks, the close alone marks the end of the body. This row
        // completes because closed is true; the next one, still open, has to wait.
        QTest::newRow("until the end of the connection") << QByteArray("HTTP/1.0 502 Bad Gateway\r\n\r\n<html>") << true
                                                         << AnswerParse::Complete << 502 << QByteArray("<html>");
        QTest::newRow("no length, connection open")
            << QByteArray("HTTP/1.0 200 OK\r\n\r\n{}") << false << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << AnswerParse::Complete
                                    << 204 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << AnswerParse::Malformed << 0
                                  << QByteArray();
        QTest::newRow("status out of range")
            << QByteArray("HTTP/1.1 999 Odd\r\n\r\n") << false << AnswerParse::Malformed << 0 << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n") << false
                                         << AnswerParse::Malformed << 0 << QByteArray();
        // The 4 bytes of the first chunk are themselves two line breaks, so chunk data has to be
        // taken by count and not by searching for the next line break.
        QTest::newRow("chunk holding line breaks")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n\r\n\r\n\r\n1\r\nx\r\n0\r\n\r\n")
            << false << AnswerParse::Complete << 200 << QByteArray("\r\n\r\nx");
        QTest::newRow("nothing at all") << QByteArray() << true << AnswerParse::CutShort << 0 << QByteArray();
    }

    void answerOneByteAtATime_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        // "é" takes two bytes in UTF-8, so size() gives 51 and not 50. The chunked row sends 3
        // bytes, then the other 48, whose size is written as hexadecimal 30.
        const QByteArray body = R"({"detail":"Mouvement enregistré.","lines":[1,2,3]})";
        QTest::newRow("content length") << "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n"
                + body << 201 << body;
        QTest::newRow("chunked") << "HTTP/1.1 422 Unprocessable\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "3\r\n{\"d\r\n"
                + QByteArray::number(body.size() - 3, 16) + "\r\n" + body.mid(3) + "\r\n0\r\n\r\n"
                                 << 422 << body;
        QTest::newRow("until the end of the connection")
            << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\n\r\n" + body << 200 << body;
    }

    // A slow or hostile server may send its answer in the smallest pieces
    // there are: it is still read whole, once.
    void answerOneByteAtATime()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        DrippingServer server(answer);
        QVERIFY(server.listen());
        QNetworkRequest request(server.url());
        request.setRawHeader("Content-Type", "application/json");
        SinglePost post(request, R"({"a":1})");
        QSignalSpy finished(&post, &SinglePost::finished);
        post.start();
        QVERIFY(finished.wait(30000));
        QCOMPARE(post.failure(), QString());
        QCOMPARE(post.answer().status, status);
        QCOMPARE(post.answer().body, body);
    }

    // The same answer read whole and one byte per read: the reader keeps its
    // place between reads.
    void parse()
    {
        QFETCH(QByteArray, received);
        QFETCH(bool, closed);
        QFETCH(AnswerParse, result);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpAnswerReader whole;
        QCOMPARE(whole.read(received, closed), result);
        HttpAnswerReader byteByByte;
        // Results inside the loop are ignored, as an unfinished answer gives NeedMore on the way.
        // closed stays false until the bytes are used up; the empty read after the loop passes the
        // row's value, and must still report an outcome that was reached earlier.
        for (qsizetype at = 0; at < received.size(); ++at)
            byteByByte.read(QByteArrayView(received).sliced(at, 1), false);
        QCOMPARE(byteByByte.read({}, closed), result);
        if (result == AnswerParse::Complete) {
            QCOMPARE(whole.answer().status, status);
            QCOMPARE(whole.answer().body, body);
            QCOMPARE(byteByByte.answer().status, status);
            QCOMPARE(byteByByte.answer().body, body);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpAnswer)
#include "test_http_answer.moc"
