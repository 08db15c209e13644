/*
 * Runs the home state against a local server with replies set beforehand. In the documents section
 * a refresh posts a request to read Sage, polls its status until it is complete or the time is up,
 * then reloads the section shown and gives a message. Opening a document reads its detail, shows
 * it, and goes on to a payment entry or the list of payments according to the button pressed.
 * Replies are set before the home opens, and the tests then judge by the requests sent, the
 * messages, and the windows recorded by the fakes.
 */
#include "home/home_fixture.h"

#include <QElapsedTimer>

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

const QString request = QStringLiteral("/api/v1/caisse/sync/request");
// The server's count takes the path without its query, while the list from home.sent() holds the
// query too. That is why the tests count polls with this path but add ?request_id= when they check
// one.
const QString status = QStringLiteral("/api/v1/caisse/sync/status");
const QString document = QStringLiteral("/api/v1/caisse/document");
const QString done = QStringLiteral("Documents Sage lus et envoyés par le pont.");
const QString noAnswer = QStringLiteral("Le pont Sage ne répond pas. Vérifiez qu’il est ouvert sur le serveur et que "
                                        "la synchronisation LEDRAVINE est active.");

// The documents section shown, with a short pace for the Sage read request.
void openDocuments(HomeFixture& home)
{
    home.open();
    // At 50 ms a poll and 400 ms in all, a test of the deadline ends in under a second. This has
    // to be set before a refresh starts.
    home.state().setSageReadTiming({50ms, 400ms});
    home.showSection(HomeSection::Documents);
    // Comes last, so that the requests made while opening do not enter the counts of a test.
    home.server().clearRequests();
}

// Windows answering with preset choices, recording what they were shown.
struct FakeDocumentWindows
{
    // What the cashier will press in the detail window. It must be set before the flow starts,
    // since the window answers at once.
    DocumentAction detailAnswer = DocumentAction::Close;
    // Left empty, it stands for a list of payments closed without a choice.
    std::optional<JsonObject> paymentAnswer;
    QList<DocumentDetail> details;
    QList<PaymentsList> paymentLists;

    // The functions returned keep a pointer to this object, so it has to outlive the flow that
    // uses them. The entry and movement windows come from the other fake, which records what they
    // open in its own lists.
    DocumentWindows windows(testsupport::FakeWindows& movementWindows)
    {
        return DocumentWindows{
            [this](const DocumentDetail& detail) -> QCoro::Task<DocumentAction> {
                details.append(detail);
                const DocumentAction answer = detailAnswer;
                co_return answer;
            },
            [this](const PaymentsList& payments) -> QCoro::Task<std::optional<JsonObject>> {
                paymentLists.append(payments);
                const std::optional<JsonObject> answer = paymentAnswer;
                co_return answer;
            },
            movementWindows.entryOpener(),
            movementWindows.movementWindows(),
        };
    }
};

}  // namespace

// The Sage read request of the refresh button and the document flows.
class TestDocumentFlows final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void productionPace()
    {
        // Default values, as used when nobody calls setSageReadTiming: the deadline leaves room
        // for 40 intervals of 3 seconds.
        const CashHomeState::SageReadTiming timing;
        QCOMPARE(timing.pollInterval, 3000ms);
        QCOMPARE(timing.deadline, 120'000ms);
    }

    void outsideTheDocumentsAPlainRefresh()
    {
        HomeFixture home;
        home.open();
        home.showSection(HomeSection::Journal);
        home.server().clearRequests();
        testsupport::waitFor(home.state().refreshAction());
        // Outside the documents section the bridge is not asked to read Sage: the refresh is one
        // reload of the movements.
        QCOMPARE(home.server().count("POST", request), 0);
        QCOMPARE(home.server().count("GET", HomeFixture::movements), 1);
        QVERIFY(!home.state().syncing());
    }

    void completeAtTheFirstPoll_data()
    {
        QTest::addColumn<QByteArray>("requestReply");
        // A JSON parser reads 17.0 as a floating-point number. Both forms must be accepted and
        // lead to the same poll, ?request_id=17.
        QTest::newRow("integer") << QByteArray(R"({"request_id":17})");
        QTest::newRow("whole number with a point") << QByteArray(R"({"request_id":17.0})");
    }
    void completeAtTheFirstPoll()
    {
        QFETCH(QByteArray, requestReply);
        HomeFixture home;
        home.server().route("POST", request, http::HttpReply::json(200, requestReply));
        home.serve(status, R"({"status":"complete"})");
        openDocuments(home);
        // Started before the request, so the time covers at least the first wait. The bound below
        // is 50 * 95 / 100 = 47 ms in whole numbers.
        QElapsedTimer clock;
        clock.start();
        // Kept without waiting, so that the state can be looked at while the read runs.
        auto running = home.state().refreshAction();
        // True as soon as the call returns, so the flag is set before the first wait. The second
        // press depends on that to be turned away.
        QVERIFY(home.state().syncing());
        // A second press while it runs sends nothing.
        testsupport::waitFor(home.state().refreshAction());
        testsupport::waitFor(std::move(running));
        // The poll waits its interval; a coarse timer may fire up to 5 %
        // early.
        QVERIFY(clock.elapsed() >= 50 * 95 / 100);
        // One request for two presses, then a single poll and a single reload, as the status is
        // complete at the first answer.
        QCOMPARE(home.server().count("POST", request), 1);
        QCOMPARE(home.sent().filter(status), QStringList{status + QStringLiteral("?request_id=17")});
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 1);
        QCOMPARE(home.messages(), QStringList{done});
        QCOMPARE(home.messageTimes().first(), 4000ms);
        QVERIFY(!home.state().syncing());
        QCOMPARE(home.state().error(), QString());
    }

    void neverComplete()
    {
        HomeFixture home;
        home.server().route("POST", request, http::HttpReply::json(200, R"({"request_id":3})"));
        // Any time the status is not complete the poll goes on, so this reply leads to the
        // deadline.
        home.serve(status, R"({"status":"en_cours"})");
        openDocuments(home);
        testsupport::waitFor(home.state().refreshAction());
        QCOMPARE(home.state().error(), noAnswer);
        QVERIFY(!home.state().syncing());
        // 400 ms hold at most 8 intervals of 50 ms. Asking for 4 leaves room for slow timers and
        // for the time of the replies.
        QVERIFY(home.server().count("GET", status) >= 4);
        // A read that did not finish reloads nothing. The reason goes to error(), and no message
        // is shown.
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 0);
        QVERIFY(home.messages().isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("requestReply");
        QTest::addColumn<int>("statusCode");
        QTest::addColumn<QString>("error");
        // A refused poll is not tried again until the deadline: the first 503 ends the read, with
        // its detail as the error.
        QTest::newRow("a failed poll ends it") << QByteArray(R"({"request_id":3})") << 503 << "Pont arrêté.";
        // The id as text is not converted, although "3" could be read as a number.
        QTest::newRow("no request id")
            << QByteArray(R"({"request_id":"3"})") << 200
            << "Réponse du pont illisible : la demande de lecture Sage n’a pas d’identifiant.";
        // Cut to 3, it would follow another request.
        QTest::newRow("a fraction as request id")
            << QByteArray(R"({"request_id":3.5})") << 200
            << "Réponse du pont illisible : la demande de lecture Sage n’a pas d’identifiant.";
    }

    void failures()
    {
        QFETCH(QByteArray, requestReply);
        QFETCH(int, statusCode);
        QFETCH(QString, error);
        HomeFixture home;
        home.server().route("POST", request, http::HttpReply::json(200, requestReply));
        // In the rows with a bad id the status would answer complete. A flow that polled all the
        // same would reload the documents and show the message, and the checks below would fail.
        home.serve(status,
                   statusCode == 200 ? QByteArray(R"({"status":"complete"})")
                                     : QByteArray(R"({"detail":"Pont arrêté."})"),
                   statusCode);
        openDocuments(home);
        testsupport::waitFor(home.state().refreshAction());
        QCOMPARE(home.state().error(), error);
        QVERIFY(!home.state().syncing());
        // Covers both cases: one poll when the poll itself fails, none when there is no id to ask
        // with. A second try would go past it.
        QVERIFY(home.server().count("GET", status) <= 1);
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 0);
        QVERIFY(home.messages().isEmpty());
    }

    // The cashier goes to the journal while the bridge reads Sage: the end
    // reloads the journal, and the message still comes.
    void switchingDuringTheWait()
    {
        HomeFixture home;
        home.server().route("POST", request, http::HttpReply::json(200, R"({"request_id":8})"));
        // The reply is held for 150 ms, so the switch falls within the wait. With the 50 ms
        // interval that makes about 200 ms, still inside the deadline of 400 ms.
        home.serve(status, http::HttpReply::json(200, R"({"status":"complete"})").after(150ms));
        openDocuments(home);
        auto running = home.state().refreshAction();
        home.showSection(HomeSection::Journal);
        // Cleared after the switch, so that the one movement request counted below is the reload
        // at the end of the read and not the opening of the journal.
        home.server().clearRequests();
        testsupport::waitFor(std::move(running));
        home.settle();
        QCOMPARE(home.server().count("GET", HomeFixture::movements), 1);
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 0);
        QCOMPARE(home.messages(), QStringList{done});
    }

    // The tick stays off while the bridge reads.
    void noAutomaticRefreshWhileReading()
    {
        HomeFixture home;
        home.server().route("POST", request, http::HttpReply::json(200, R"({"request_id":8})"));
        home.serve(status, http::HttpReply::json(200, R"({"status":"complete"})").after(200ms));
        openDocuments(home);
        auto running = home.state().refreshAction();
        // Waits until the server has the request, so the tick comes while the read is under way.
        QTRY_COMPARE(home.server().count("POST", request), 1);
        home.state().autoRefreshTick();
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 0);
        // The read is brought to its end before the home is destroyed, since the running task
        // works on its state.
        testsupport::waitFor(std::move(running));
    }

    // The last three columns say which windows follow the detail: a payment entry, the list of
    // payments, and the detail of a payment picked in that list.
    void documentFlow_data()
    {
        QTest::addColumn<DocumentAction>("pressed");
        QTest::addColumn<bool>("paymentChosen");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("paymentLists");
        QTest::addColumn<int>("movementDetails");
        QTest::newRow("closed") << DocumentAction::Close << false << QStringList{} << 0 << 0;
        // The entry opens for the document just read: its piece, FA-9, is in the recorded text.
        QTest::newRow("record a payment")
            << DocumentAction::RecordPayment << false << QStringList{"versement FA-9"} << 0 << 0;
        QTest::newRow("payments, none chosen") << DocumentAction::Payments << false << QStringList{} << 1 << 0;
        QTest::newRow("payments, one opened") << DocumentAction::Payments << true << QStringList{} << 1 << 1;
    }

    void documentFlow()
    {
        QFETCH(DocumentAction, pressed);
        QFETCH(bool, paymentChosen);
        HomeFixture home;
        // The flow is given only the key, so the title "Facture FA-9" checked below can come from
        // nowhere but this answer.
        home.serve(document,
                   R"({"item":{"doc_key":"FA-9","type_label":"Facture","piece":"FA-9","remaining_cents":500}})");
        home.serve(HomeFixture::movements, R"({"items":[{"id":4,"kind":"depense","amount_cents":500}],"total":1})");
        home.open();
        FakeDocumentWindows fake;
        fake.detailAnswer = pressed;
        // Picks the payment with the id the server has in its movements. In the other rows the
        // list closes without a choice.
        if (paymentChosen)
            fake.paymentAnswer = JsonObject{{"id", 4}, {"kind", "depense"}};
        testsupport::waitFor(
            home.state().documentFlow().showDocument(JsonObject{{"doc_key", "FA-9"}}, fake.windows(home.windows())));
        QVERIFY(home.sent().contains(document + QStringLiteral("?key=FA-9")));
        QCOMPARE(fake.details.size(), 1);
        QCOMPARE(fake.details.first().title, QStringLiteral("Facture FA-9"));
        // QTEST compares with the data column of that name, so these three need no QFETCH. The
        // sizes are cast because the type has to be that of the column, int.
        QTEST(home.windows().entries, "entries");
        QTEST(int(fake.paymentLists.size()), "paymentLists");
        QTEST(int(home.windows().details.size()), "movementDetails");
        if (!fake.paymentLists.isEmpty()) {
            // The payments are asked for by document and kind with a limit of 500, and what the
            // server returns is shown as one list.
            QVERIFY(home.sent().contains(HomeFixture::movements
                                         + QStringLiteral("?doc_key=FA-9&kind=versement&limit=500")));
            QCOMPARE(fake.paymentLists.first().entries.size(), 1);
        }
    }

    void failedReadsShowTheMessageBar_data()
    {
        QTest::addColumn<bool>("detailFails");
        QTest::newRow("detail") << true;
        QTest::newRow("payments") << false;
    }

    void failedReadsShowTheMessageBar()
    {
        QFETCH(bool, detailFails);
        HomeFixture home;
        if (detailFails)
            home.serve(document, R"({"detail":"Document introuvable."})", 404);
        else
            home.serve(document, R"({"item":{"doc_key":"FA-9"}})");
        // Fails in both rows with the same text as the detail, so the message is the same and the
        // count of detail windows tells which read failed.
        home.serve(HomeFixture::movements, R"({"detail":"Document introuvable."})", 404);
        home.open();
        FakeDocumentWindows fake;
        // Leads on to the payments in the second row. In the first the flow ends before a window
        // could answer.
        fake.detailAnswer = DocumentAction::Payments;
        testsupport::waitFor(
            home.state().documentFlow().showDocument(JsonObject{{"doc_key", "FA-9"}}, fake.windows(home.windows())));
        QCOMPARE(home.messages(), QStringList{"Document introuvable."});
        // A failed detail opens no window at all. When the payments fail, the detail has been
        // shown already, but the list is not opened.
        QCOMPARE(int(fake.details.size()), detailFails ? 0 : 1);
        QVERIFY(fake.paymentLists.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDocumentFlows)
#include "test_document_flows.moc"
