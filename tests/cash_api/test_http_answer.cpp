#include "cash_api/single_post.h"

#include <QTest>

using namespace ledravine;

Q_DECLARE_METATYPE(ledravine::AnswerParse)

// Reading an HTTP/1.1 answer off a connection of our own.
class TestHttpAnswer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<AnswerParse>("result");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n";
        QTest::newRow("content length") << ok + R"({"a":1})" << false << AnswerParse::Complete << 200 << QByteArray(R"({"a":1})");
        QTest::newRow("body still arriving") << ok + R"({"a")" << false << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("cut short by the server") << ok + R"({"a")" << true << AnswerParse::Malformed << 0 << QByteArray();
        QTest::newRow("headers still arriving") << QByteArray("HTTP/1.1 201 Created\r\nContent-") << false
                                                << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 422 Unprocessable\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "4\r\n{\"de\r\nA;ext=1\r\ntail\":\"x\"}\r\n0\r\n\r\n")
                                 << false << AnswerParse::Complete << 422 << QByteArray(R"({"detail":"x"})");
        QTest::newRow("chunked, last chunk missing") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n")
                                                     << false << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("bad chunk size") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n")
                                        << false << AnswerParse::Malformed << 0 << QByteArray();
        QTest::newRow("interim answer skipped") << "HTTP/1.1 100 Continue\r\n\r\n" + ok + R"({"a":1})" << false
                                                << AnswerParse::Complete << 200 << QByteArray(R"({"a":1})");
        QTest::newRow("until the end of the connection") << QByteArray("HTTP/1.0 502 Bad Gateway\r\n\r\n<html>")
                                                         << true << AnswerParse::Complete << 502 << QByteArray("<html>");
        QTest::newRow("no length, connection open") << QByteArray("HTTP/1.0 200 OK\r\n\r\n{}") << false
                                                    << AnswerParse::NeedMore << 0 << QByteArray();
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << AnswerParse::Complete
                                    << 204 << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << AnswerParse::Malformed << 0
                                  << QByteArray();
        QTest::newRow("status out of range") << QByteArray("HTTP/1.1 999 Odd\r\n\r\n") << false << AnswerParse::Malformed
                                             << 0 << QByteArray();
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -4\r\n\r\n") << false
                                         << AnswerParse::Malformed << 0 << QByteArray();
        QTest::newRow("nothing at all") << QByteArray() << true << AnswerParse::Malformed << 0 << QByteArray();
    }

    void parse()
    {
        QFETCH(QByteArray, received);
        QFETCH(bool, closed);
        QFETCH(AnswerParse, result);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpReply answer;
        QCOMPARE(parseHttpAnswer(received, closed, answer), result);
        if (result == AnswerParse::Complete) {
            QCOMPARE(answer.status, status);
            QCOMPARE(answer.body, body);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpAnswer)
#include "test_http_answer.moc"
