/*
 * Checks what the client makes of replies from a local HTTP server: the decoded object on success,
 * or the cleaned text of the thrown CashError on failure. One server and one restored session, set
 * up in initTestCase(), serve the tests that send requests; each of these routes its reply first,
 * then asks for that path. decoding() runs a table of reply shapes, and separate tests cover
 * answers past the size limit and a change whose connection is dropped. The last tests call
 * clean(), listOf() and mapOf() directly.
 */
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "support/local_http_server.h"
#include "support/stored_session.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

#include <memory>
#include <stdexcept>

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::LocalHttpServer;
namespace http = testsupport;

Q_DECLARE_METATYPE(ledravine::Json)

namespace {

// `inner` inside `levels` times `open` ... `close`.
QByteArray nested(const QByteArray& open, const QByteArray& inner, const QByteArray& close, int levels)
{
    // nested("[", "", "]", 2) gives "[[]]". The result is levels deep plus whatever depth inner
    // has of its own, which matters for the rows at the 200-level boundary.
    return open.repeated(levels) + inner + close.repeated(levels);
}

}  // namespace

// How a server's reply reaches the screens: decoded objects, or the message
// that clean() makes of the failure.
class TestReplies final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    LocalHttpServer m_cloud;
    std::unique_ptr<CashApi> m_api;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cloud.listen());
        CashApi::Options options;
        // Names under .invalid never resolve: a request that used this address instead of the one
        // stored in the session would fail rather than reach some host.
        options.cloudBaseUrl = QStringLiteral("https://cloud.invalid");
        // The time-out row delays its reply by 1 s, well past these 300 ms. The other rows of
        // decoding() run under the same limit.
        options.limits.cloudGet = 300ms;
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")),
                                             {.baseUrl = m_cloud.baseUrl(), .token = QStringLiteral("t")}, options);
    }

    void decoding_data()
    {
        QTest::addColumn<http::HttpReply>("reply");
        QTest::addColumn<Json>("expectedObject");
        // An empty text marks a row that must succeed. A row with a text must fail, and its
        // expectedObject is a null Json that is not compared.
        QTest::addColumn<QString>("expectedError");

        QTest::newRow("object") << http::HttpReply::json(200, R"({"b":1,"a":{"x":[1,2]}})")
                                << Json::parse(R"({"b":1,"a":{"x":[1,2]}})") << "";
        // 2^53 + 1, the first integer a double cannot hold: read through a double it would come
        // back as 9007199254740992.
        QTest::newRow("exact 64-bit integers") << http::HttpReply::json(200, R"({"id":9007199254740993})")
                                               << Json::parse(R"({"id":9007199254740993})") << "";
        QTest::newRow("list at the top is an empty object")
            << http::HttpReply::json(200, R"([{"a":1}])") << Json::object() << "";
        QTest::newRow("text at the top is an empty object")
            << http::HttpReply::json(201, R"("ok")") << Json::object() << "";
        // The body holds é as the UTF-8 bytes C3 A9. Decoding by the declared latin1 would give
        // two characters instead of one, and the comparison would fail.
        QTest::newRow("json read whatever the content type")
            << http::HttpReply::raw(200, R"({"a":"é"})", "text/plain; charset=latin1") << Json::parse(R"({"a":"é"})")
            << "";
        QTest::newRow("HTML error page") << http::HttpReply::raw(502, "<html><body>Bad Gateway</body></html>",
                                                                 "text/html")
                                         << Json() << "Réponse serveur illisible (502).";
        QTest::newRow("empty body") << http::HttpReply::raw(200, "") << Json() << "Réponse serveur illisible (200).";
        // C3 opens a two-byte sequence, but 28 is "(" and not a continuation byte, so the body is
        // refused although its quotes and braces match.
        QTest::newRow("invalid UTF-8") << http::HttpReply::json(200, "{\"a\":\"\xC3\x28\"}") << Json()
                                       << "Réponse serveur illisible (200).";
        QTest::newRow("truncated JSON") << http::HttpReply::json(200, R"({"a":)") << Json()
                                        << "Réponse serveur illisible (200).";
        // A reply from any server must never end the program, however deep
        // it nests: past 200 levels it is unreadable.
        QTest::newRow("list nested 50 000 levels deep")
            << http::HttpReply::json(200, nested("[", "", "]", 50000)) << Json() << "Réponse serveur illisible (200).";
        QTest::newRow("object nested 50 000 levels deep")
            << http::HttpReply::json(200, nested(R"({"a":)", "1", "}", 50000)) << Json()
            << "Réponse serveur illisible (200).";
        // The nesting is refused before detail is looked at: the message is the unreadable one
        // with 422, not a printed detail.
        QTest::newRow("detail nested 50 000 levels deep")
            << http::HttpReply::json(422, nested("[", "", "]", 50000).prepend(R"({"detail":)").append("}")) << Json()
            << "Réponse serveur illisible (422).";
        // 900 KB of empty objects, read whole (a reader that rescanned the
        // list at each object took minutes here).
        QByteArray manyObjects = "{\"items\":[{}";
        // Starts at 1 because the opening text already holds the first {}. The body ends up as 10
        // + 2 + 299,999 × 3 + 2 = 900,011 bytes.
        for (int index = 1; index < 300000; ++index)
            manyObjects += ",{}";
        manyObjects += "]}";
        QTest::newRow("300 000 objects in a list")
            << http::HttpReply::json(200, manyObjects) << Json::parse(manyObjects.toStdString()) << "";
        // 199 wrappers plus the inner {} make exactly 200 levels, the deepest that is read. The
        // next row adds one wrapper and is refused.
        QTest::newRow("200 levels read") << http::HttpReply::json(200, nested(R"({"a":)", "{}", "}", 199))
                                         << Json::parse(nested(R"({"a":)", "{}", "}", 199).toStdString()) << "";
        QTest::newRow("201 levels unreadable") << http::HttpReply::json(200, nested(R"({"a":)", "{}", "}", 200))
                                               << Json() << "Réponse serveur illisible (200).";
        QTest::newRow("detail text") << http::HttpReply::json(409, R"({"detail":"Révision périmée."})") << Json()
                                     << "Révision périmée.";
        QTest::newRow("detail list printed")
            << http::HttpReply::json(422, R"({"detail":[{"loc":["body","amount"],"msg":"requis"}]})") << Json()
            << R"([{"loc":["body","amount"],"msg":"requis"}])";
        // The doubled backslash puts the JSON escape \n in the body; decoding turns it into a real
        // line break, and the text is cut there.
        QTest::newRow("detail cut at its first line")
            << http::HttpReply::json(409, "{\"detail\":\"Refusé.\\ntrace 1\\ntrace 2\"}") << Json() << "Refusé.";
        // 5 << 20 is 5,242,880 characters on a single line, so cutting at a line break would not
        // shorten it: a second limit keeps 300 characters and adds the ellipsis, 301 in all.
        QTest::newRow("5 MB detail cut to a line")
            << http::HttpReply::json(500, QByteArray(R"({"detail":")") + QByteArray(5 << 20, 'x') + QByteArray(R"("})"))
            << Json() << QString(300, QLatin1Char('x')) + QStringLiteral("…");
        QTest::newRow("detail null") << http::HttpReply::json(500, R"({"detail":null})") << Json()
                                     << "Erreur du serveur (500).";
        QTest::newRow("no detail") << http::HttpReply::json(403, R"({"error":"x"})") << Json()
                                   << "Erreur du serveur (403).";
        QTest::newRow("error status with a list")
            << http::HttpReply::json(400, R"([1])") << Json() << "Erreur du serveur (400).";
        // The 302 in the message shows that the client judged this reply itself, and its empty
        // body is unreadable.
        QTest::newRow("redirect is not followed") << http::HttpReply::raw(302, "").withHeader("Location", "/elsewhere")
                                                  << Json() << "Réponse serveur illisible (302).";
        QTest::newRow("time-out") << http::HttpReply::json(200, "{}").after(1s) << Json()
                                  << "Le serveur met trop de temps à répondre. Réessayez dans quelques secondes.";
        QTest::newRow("connection closed without answer")
            << http::HttpReply::dropped() << Json() << "Le serveur 127.0.0.1 a fermé la connexion sans répondre.";
    }

    void decoding()
    {
        QFETCH(http::HttpReply, reply);
        QFETCH(Json, expectedObject);
        QFETCH(QString, expectedError);
        // A path per row, made from its tag, keeps one row's route from answering another: "no
        // detail" becomes /api/v1/caisse/no_detail.
        const QString path = QStringLiteral("/api/v1/caisse/%1")
                                 .arg(QTest::currentDataTag())
                                 .replace(QLatin1Char(' '), QLatin1Char('_'));
        m_cloud.route("GET", path, reply);
        try {
            const JsonObject answer = testsupport::waitFor(m_api->get(path));
            QVERIFY2(expectedError.isEmpty(), "the request should have failed");
            // Comparing the dumped texts makes the order of the members count as well as their
            // values.
            QCOMPARE(answer.dump(), expectedObject.dump());
        } catch (const CashError& error) {
            QCOMPARE(clean(error), expectedError);
            // Tied both ways: the time-out row must set isTimeout(), and the other failures must
            // leave it false.
            QCOMPARE(error.isTimeout(), expectedError.startsWith(QStringLiteral("Le serveur met trop")));
        }
    }

    void answerPastTheSizeLimit_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<bool>("chunked");
        // Chunked: endless. Sized: a declared gigabyte, written as it is taken.
        QTest::newRow("GET, endless chunked body") << QByteArray("GET") << true;
        QTest::newRow("GET, declared length past the limit") << QByteArray("GET") << false;
        QTest::newRow("POST, endless chunked body") << QByteArray("POST") << true;
        QTest::newRow("POST, declared length past the limit") << QByteArray("POST") << false;
    }

    void answerPastTheSizeLimit()
    {
        QFETCH(QByteArray, verb);
        QFETCH(bool, chunked);
        const RequestLimits usual = m_api->limits();
        RequestLimits limits = usual;
        // 65,536 bytes, which four pieces of 16 KiB fill exactly; the fifth goes past it.
        limits.answerSize = 64 * 1024;
        // Long enough never to be what stops the request.
        limits.cloudGet = limits.cloudPost = 60s;
        m_api->setLimits(limits);
        // A guard, because QFAIL and QCOMPARE return from the method at once on failure, and a
        // plain call at the end would be skipped. m_api is shared with the other tests, which need
        // its usual limits.
        const auto restoreLimits = qScopeGuard([this, usual] { m_api->setLimits(usual); });

        const QByteArray piece(16 * 1024, ' ');
        // HTTP chunk framing: the size in hexadecimal, here 4000 for 16,384, then the data, each
        // closed by CRLF. This makes a chunk 16,392 bytes long.
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        constexpr qint64 declared = qint64(1) << 30;
        auto sent = std::make_shared<qint64>(0);
        http::HttpReply reply = http::HttpReply::json(200, QByteArray());
        if (chunked) {
            reply.withHeader("Transfer-Encoding", "chunked").streamed([chunk, sent] {
                *sent += chunk.size();
                return chunk;
            });
        } else {
            reply.withHeader("Content-Length", QByteArray::number(declared)).streamed([piece, sent] {
                // 65,536 pieces of 16,384 bytes make up the declared length exactly; after them
                // the writer returns an empty array.
                if (*sent >= declared)
                    return QByteArray();
                *sent += piece.size();
                return piece;
            });
        }
        const QString path = QStringLiteral("/api/v1/caisse/volumineux");
        m_cloud.route(verb, path, reply);
        QSignalSpy ended(&m_cloud, &LocalHttpServer::exchangeEnded);

        try {
            if (verb == "GET")
                testsupport::waitFor(m_api->get(path));
            else
                testsupport::waitFor(m_api->post(path, JsonObject::object()));
            QFAIL("the request should have failed");
        } catch (const CashError& error) {
            QCOMPARE(clean(error), QStringLiteral("Réponse serveur trop volumineuse."));
        }
        // The client hung up: the server stops writing long before the body
        // would have ended.
        QTRY_COMPARE(ended.count(), 1);
        // The chunked rows have no end of their own, so the same gigabyte serves as the bound on
        // what was written.
        QVERIFY(*sent < declared);
    }

    void changeIsNeverSentTwice()
    {
        // The server reads the change and closes the connection without a
        // word: it may have applied it, so the client must not send it again.
        const QString path = QStringLiteral("/api/v1/caisse/mouvements/7/annuler");
        m_cloud.route("POST", path, http::HttpReply::dropped());
        try {
            testsupport::waitFor(m_api->post(path, JsonObject{{"reason", "Doublon"}}));
            QFAIL("the change should have failed");
        } catch (const CashError& error) {
            QCOMPARE(clean(error), QStringLiteral("Le serveur 127.0.0.1 a fermé la connexion sans répondre."));
        }
        // Gives a second POST time to arrive; checked at once, the count would be 1 even for a
        // client that resends a moment later.
        QTest::qWait(300);
        // m_cloud's record is not cleared between tests, so the count relies on no other test
        // posting to this path.
        QCOMPARE(m_cloud.count("POST", path), 1);
    }

    void cleanText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading prefix") << "Exception: Utilisez une adresse HTTPS, ou un pont local détecté."
                                        << "Utilisez une adresse HTTPS, ou un pont local détecté.";
        // The prefix is removed where it first occurs, not just at the start.
        QTest::newRow("prefix in the middle") << "Erreur: Exception: Sage fermé"
                                              << "Erreur: Sage fermé";
        QTest::newRow("only the first prefix") << "Exception: Exception: double"
                                               << "Exception: double";
        QTest::newRow("no prefix") << "Connexion refusée"
                                   << "Connexion refusée";
        // A text that names a time-out is replaced whole, by the same sentence that decoding()
        // expects for a real one.
        QTest::newRow("time-out text") << "TimeoutException after 0:00:20.000000"
                                       << "Le serveur met trop de temps à répondre. Réessayez dans quelques secondes.";
    }

    void cleanText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ledravine::clean(std::runtime_error(text.toStdString())), expected);
        QCOMPARE(ledravine::clean(std::make_exception_ptr(std::runtime_error(text.toStdString()))), expected);
    }

    void cashErrorCarriesTheExceptionPrefix()
    {
        const CashError error(QStringLiteral("Pont local indisponible et aucune session cloud."));
        QCOMPARE(error.text(), QStringLiteral("Exception: Pont local indisponible et aucune session cloud."));
        QCOMPARE(ledravine::clean(error), QStringLiteral("Pont local indisponible et aucune session cloud."));
    }

    void listOfAndMapOf()
    {
        const Json list = Json::parse(R"([{"a":1}, 3, {"b":2}, "x", null])");
        const JsonList objects = listOf(list);
        // Of five elements only the two objects stay, in their order; the number, the text and the
        // null are dropped without an error.
        QCOMPARE(objects.size(), std::size_t(2));
        QCOMPARE(objects[0].dump(), std::string(R"({"a":1})"));
        QCOMPARE(objects[1].dump(), std::string(R"({"b":2})"));
        QVERIFY(listOf(Json()).empty());
        QVERIFY(listOf(Json::parse(R"({"items":[{"a":1}]})")).empty());
        QCOMPARE(mapOf(Json::parse(R"({"z":1,"a":2})")).dump(), std::string(R"({"z":1,"a":2})"));
        // A list or a text gives an empty object rather than an exception.
        QVERIFY(mapOf(list) == JsonObject::object());
        QVERIFY(mapOf(Json("text")) == JsonObject::object());
    }
};

QTEST_GUILESS_MAIN(TestReplies)
#include "test_replies.moc"
