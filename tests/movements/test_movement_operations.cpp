/*
 * Drives the operations on one recorded payment through HomeFixture, whose scripted server records
 * the requests and whose fake windows give prepared answers. A test routes the replies it needs,
 * opens the fixture, sets the answers and waits for the operation's coroutine. It then checks what
 * was asked, what was sent and what the user was shown. The payment and its invoice are rebuilt on
 * demand by small helpers, so a test can change its copy freely. Routes have to be in place before
 * the operation starts, and a locked day is set after opening because it refreshes the live
 * session.
 */
#include "movements/edit_movement_form_state.h"
#include "movements/reallocation_search.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>

#include "../home/home_fixture.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");
const QString kDocument = QStringLiteral("/api/v1/caisse/document");

JsonObject parse(const char* json)
{
    return Json::parse(json);
}

// A payment of 12 500,00 F of 2024-06-03 tied to FA-7, at revision 3.
JsonObject payment()
{
    // Several tests lean on these values: revision 3 has to come back in the correction body,
    // 2024-06-03 is compared with the lock dates, and 1250000 cents is the amount a candidate
    // document has to cover.
    return parse(R"({"id":41,"kind":"versement","operation_day":"2024-06-03","amount_cents":1250000,)"
                 R"("method":"carte","label":"Acompte","note":"Client pressé","external_ref":"R-9",)"
                 R"("client_code":"CL01","doc_key":"FA-7","revision":3})");
}

// The document the payment is tied to, under the same key FA-7. Its balance of 500000 cents is
// smaller than the payment itself, and the correction tests still save against it.
JsonObject invoice(const char* amountSource = "sage_entete")
{
    JsonObject doc = parse(R"({"doc_key":"FA-7","type_label":"Facture","piece":"FA7","client_name":"Garage Sow",)"
                           R"("remaining_cents":500000})");
    doc["amount_source"] = amountSource;
    return doc;
}

// The JSON body of the last POST to `path`, as compact text.
QString lastBody(HomeFixture& home, const QString& path)
{
    // Later matches overwrite earlier ones, so the last POST wins. Parsing and dumping again
    // removes differences of spacing. With no matching POST the body stays a default Json, which
    // equals none of the objects the tests expect.
    Json body;
    for (const auto& request : home.server().requests())
        if (request.method == "POST" && request.path == path)
            body = Json::parse(request.body.toStdString());
    return QString::fromStdString(body.dump());
}

// Serialises an expected value the same way as lastBody(), so that the two texts can be compared
// directly and a mismatch prints both.
QString dumped(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// Locks the days up to `lockedUntil` in the fixture's session, with or
// without the correction right.
void lockDays(HomeFixture& home, const char* lockedUntil, bool canEdit)
{
    // The new meta answer has to be served before the refresh that reads it. The requests are
    // cleared last, so that the refresh does not enter the counts a test makes afterwards. Call
    // this once the fixture is open.
    Json meta{{"locked_until", lockedUntil}, {"can_edit_cash_movements", canEdit}};
    home.serve(HomeFixture::meta, QByteArray::fromStdString(meta.dump()));
    testsupport::waitFor(home.api().refreshSageCompany());
    home.server().clearRequests();
}

const QString kClosedQuestion = QStringLiteral("Corriger une écriture clôturée ?");

}  // namespace

// Lets a Json travel in a QVariant, which addColumn<Json> and QFETCH need for the data tables
// below. The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(ledravine::Json)

// The operations on a recorded movement: the correction form's state, the
// cancellation, the reconciliation and the reallocation, against a scripted
// server.
class TestMovementOperations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void correctionBody_data()
    {
        QTest::addColumn<bool>("withDocument");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<Json>("expected");
        // The body expected when nothing but the reason is typed. The amount goes as text in
        // francs, not in cents: 1250000 becomes "12500.00". The revision is the one the payment
        // was read at.
        const Json unchanged{{"revision", 3},
                             {"mode", "partiel"},
                             {"amount", "12500.00"},
                             {"method", "carte"},
                             {"operation_day", "2024-06-03"},
                             {"label", "Acompte"},
                             {"note", "Client pressé"},
                             {"external_ref", "R-9"},
                             {"reason", "Erreur de saisie"}};
        // Differs from the unchanged body by the three edits made in the test. The typed "  10000
        // " is sent trimmed but not reformatted, hence "10000" and not "10000.00", and the emptied
        // method is sent as "especes".
        Json partial = unchanged;
        partial["amount"] = "10000";
        partial["method"] = "especes";
        partial["label"] = "Acompte corrigé";
        QTest::newRow("partial with a document") << true << "partiel" << true << partial;
        // The test types 10000 in this row too. In mode "solde" the typed amount is dropped and
        // the key is still present, with null as its value.
        Json settle = partial;
        settle["mode"] = "solde";
        settle["amount"] = nullptr;
        QTest::newRow("settle: no amount") << true << "solde" << true << settle;
        QTest::newRow("client account") << false << "partiel" << true << partial;
        QTest::newRow("unchanged form sends every key") << true << "partiel" << false << unchanged;
    }
    void correctionBody()
    {
        QFETCH(bool, withDocument);
        QFETCH(QString, mode);
        QFETCH(bool, edit);
        QFETCH(Json, expected);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/modifier"), http::HttpReply::json(200, "{}"));
        home.open({.canEditMovements = true});
        JsonObject corrected = payment();
        if (!withDocument)
            corrected.erase("doc_key");
        // The confirmation callback answers no, and a declined question sends nothing. A request
        // that does reach the server therefore also shows that no question stood in the way for
        // this open day.
        EditMovementFormState state(home.api(), corrected, withDocument ? std::optional(invoice()) : std::nullopt,
                                    [](const Confirmation&) -> QCoro::Task<bool> { co_return false; });
        // These checks come before any edit, to see what the form derives from the payment alone.
        // Without a document there is no choice of mode, yet mode() is still "partiel" and is sent
        // as such; the client line takes the place of the document.
        QCOMPARE(state.amountField(), QStringLiteral("12500.00"));
        QCOMPARE(state.mode(), QStringLiteral("partiel"));
        QCOMPARE(state.modes().size(), withDocument ? 2 : 0);
        QCOMPARE(state.clientLine(), withDocument ? QString() : QStringLiteral("Client : CL01"));
        if (edit) {
            state.setMode(mode);
            // The blanks and the line break around the typed values are there on purpose: the
            // expected body holds the trimmed texts.
            state.setAmountField(QStringLiteral("  10000 "));
            state.setMethod(QString());
            state.setLabelField(QStringLiteral(" Acompte corrigé\n"));
        }
        state.setReasonField(QStringLiteral("\tErreur de saisie "));
        // The spy has to be attached before save() runs, since the signal is emitted while the
        // save completes and would otherwise be missed.
        QSignalSpy corrected_(&state, &EditMovementFormState::corrected);
        testsupport::waitFor(state.save());
        QCOMPARE(corrected_.count(), 1);
        QCOMPARE(lastBody(home, kMovements + QStringLiteral("/41/modifier")), dumped(expected));
        QCOMPARE(state.error(), QString());
    }

    void reasonLength_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("sent");
        // The length is counted after trimming. "  abc \n" holds seven characters but three
        // remain, one below the minimum of four, while "abcd" is exactly at the limit.
        QTest::newRow("three letters with blanks") << QStringLiteral("  abc \n") << false;
        QTest::newRow("four letters") << QStringLiteral("abcd") << true;
        QTest::newRow("blanks only") << QStringLiteral("      ") << false;
    }
    void reasonLength()
    {
        QFETCH(QString, reason);
        QFETCH(bool, sent);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/modifier"), http::HttpReply::json(200, "{}"));
        home.open({.canEditMovements = true});
        EditMovementFormState state(home.api(), payment(), invoice(),
                                    [](const Confirmation&) -> QCoro::Task<bool> { co_return false; });
        state.setReasonField(reason);
        testsupport::waitFor(state.save());
        // A reason that is too short is stopped in the form itself: the server receives no
        // request, and the message comes from the state.
        QCOMPARE(home.server().count("POST", kMovements + QStringLiteral("/41/modifier")), sent ? 1 : 0);
        const QString refusal = QStringLiteral("Indiquez un motif de correction d’au moins 4 caractères.");
        QCOMPARE(state.error(), sent ? QString() : refusal);
        // The message goes away on the edit as such, not because the reason has become valid: six
        // blanks followed by "x" still count as one letter, and the error is cleared all the same.
        if (!sent) {
            // Any edit of the reason clears the message.
            state.setReasonField(reason + QLatin1Char('x'));
            QCOMPARE(state.error(), QString());
        }
    }

    // Moving a payment of an open day onto a locked day asks before saving;
    // declining sends nothing and keeps the form as it was.
    void closedDayAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("declined") << false;
        QTest::newRow("confirmed") << true;
    }
    void closedDayAsksFirst()
    {
        QFETCH(bool, answer);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/modifier"), http::HttpReply::json(200, "{}"));
        home.open({.canEditMovements = true});
        // The lock ends on 1 June, so the payment of 3 June starts on an open day and 31 May falls
        // inside the locked period. The correction right is granted, which leaves the question as
        // the one thing between the form and the request.
        lockDays(home, "2024-06-01", true);
        QList<Confirmation> asked;
        // The last argument fixes the form's clock at 3 June 2024, 10:00, so the test does not
        // depend on the day it is run.
        EditMovementFormState state(
            home.api(), payment(), invoice(),
            [&asked, answer](const Confirmation& question) -> QCoro::Task<bool> {
                asked.append(question);
                co_return answer;
            },
            [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
        QVERIFY(!state.touchesClosedDay());
        // The date picker is replaced by a coroutine that ignores the three dates it is given and
        // returns 31 May at once. Choosing the day asks nothing by itself; the question comes with
        // save().
        testsupport::waitFor(state.chooseDate(
            [](QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> { co_return QDate(2024, 5, 31); }));
        QCOMPARE(state.operationDay(), QStringLiteral("2024-05-31"));
        QVERIFY(state.touchesClosedDay());
        state.setReasonField(QStringLiteral("Mauvais jour"));
        testsupport::waitFor(state.save());
        // One question is expected in both rows. Declining it is not an error: no message appears
        // and the typed reason is still there for another attempt.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, kClosedQuestion);
        QCOMPARE(asked.first().yes, QStringLiteral("Confirmer"));
        QCOMPARE(home.server().count("POST", kMovements + QStringLiteral("/41/modifier")), answer ? 1 : 0);
        QCOMPARE(state.error(), QString());
        QCOMPARE(state.reasonField(), QStringLiteral("Mauvais jour"));
    }

    // A refusal of the server lands in the error line, everything typed stays.
    void refusedCorrectionKeepsTheForm()
    {
        HomeFixture home;
        // The status is a conflict, and the "detail" text of the reply is expected word for word
        // in the error line.
        home.server().route("POST", kMovements + QStringLiteral("/41/modifier"),
                            http::HttpReply::json(409, R"({"detail":"Ce versement a été modifié entre-temps."})"));
        home.open({.canEditMovements = true});
        EditMovementFormState state(home.api(), payment(), invoice(),
                                    [](const Confirmation&) -> QCoro::Task<bool> { co_return false; });
        state.setReasonField(QStringLiteral("Erreur de saisie"));
        testsupport::waitFor(state.save());
        QCOMPARE(state.error(), QStringLiteral("Ce versement a été modifié entre-temps."));
        // saving() has to fall back to false after a refusal too, otherwise the form would look
        // busy for good.
        QVERIFY(!state.saving());
        QCOMPARE(state.reasonField(), QStringLiteral("Erreur de saisie"));
    }

    // The correction opens on the document read afresh; no form when that
    // read fails; none is asked for a payment on a client account.
    void editOpensOnTheDocument_data()
    {
        QTest::addColumn<bool>("tied");
        QTest::addColumn<int>("documentStatus");
        QTest::addColumn<bool>("opened");
        QTest::newRow("tied, document read") << true << 200 << true;
        QTest::newRow("tied, read fails") << true << 503 << false;
        QTest::newRow("client account") << false << 200 << true;
    }
    void editOpensOnTheDocument()
    {
        QFETCH(bool, tied);
        QFETCH(int, documentStatus);
        QFETCH(bool, opened);
        HomeFixture home;
        // The same route serves the three rows with the row's status. In the "client account" row
        // it would answer 200, so the absence of a GET there comes from the operation and not from
        // the server.
        home.serve(kDocument, QByteArray::fromStdString(Json{{"item", invoice()}}.dump()), documentStatus);
        home.open({.canEditMovements = true});
        // The fake edit window reports a saved correction as soon as it opens. That outcome is
        // what leads to the reload of the summary checked below.
        home.windows().editResult = FormResult{FormResult::Outcome::Saved, {}};
        // An untied payment is given here with an empty doc_key, where correctionBody() removes
        // the key altogether. Both forms have to count as a payment without a document.
        JsonObject movement = payment();
        if (!tied)
            movement["doc_key"] = "";
        testsupport::waitFor(
            home.state().movementOperations().editMovement(movement, home.windows().movementWindows().edit));
        QCOMPARE(home.server().count("GET", kDocument), tied ? 1 : 0);
        QCOMPARE(home.windows().edits.size(), opened ? 1 : 0);
        if (opened) {
            // The second member of a recorded edit is the optional document handed to the form:
            // present for a tied payment, empty for one on a client account.
            QCOMPARE(home.windows().edits.first().second.has_value(), tied);
            // A correction reloads the section shown.
            QVERIFY(home.server().count("GET", HomeFixture::summary) == 1);
        } else {
            // A failed read is reported in one message, and since nothing was corrected the
            // summary is not loaded again.
            QCOMPARE(home.messages().size(), 1);
            QCOMPARE(home.server().count("GET", HomeFixture::summary), 0);
        }
    }

    void reversal_data()
    {
        QTest::addColumn<bool>("lockedDay");
        QTest::addColumn<bool>("flaggedClosed");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("sent");
        // The column "asked" mixes window titles with this refusal, which is a message and not a
        // window. One list can then state everything the cashier was shown, whether the
        // cancellation went on or was stopped.
        const QString refused = QStringLiteral("Droit de correction requis pour annuler une écriture clôturée.");
        const QStringList both{QStringLiteral("Annuler une écriture clôturée ?"),
                               QStringLiteral("Annuler le mouvement")};
        const QString notice = QStringLiteral("L’annulation reclôturera automatiquement la caisse après correction.");
        // On an open day the correction right is not needed: the row has none, and the
        // cancellation is sent after the reason alone.
        QTest::newRow("open day: the reason only")
            << false << false << false << QList<bool>{} << QStringList{QStringLiteral("Annuler le mouvement")}
            << QString() << true;
        QTest::newRow("locked day without the right")
            << true << false << false << QList<bool>{} << QStringList{refused} << QString() << false;
        // The closed flag carried by the movement is enough by itself. The day is open in this
        // row, yet the refusal is the same as for a locked day.
        QTest::newRow("flagged closed without the right")
            << false << true << false << QList<bool>{} << QStringList{refused} << QString() << false;
        QTest::newRow("locked day with the right")
            << true << false << true << QList<bool>{true} << both << notice << true;
        QTest::newRow("flagged closed with the right")
            << false << true << true << QList<bool>{true} << both << notice << true;
        // Declining the first question ends the flow before the reason is asked, so no request
        // leaves. The empty notice of this row is not compared, as there is no reason window to
        // read it from.
        QTest::newRow("closed entry, first question declined")
            << true << false << true << QList<bool>{false}
            << QStringList{QStringLiteral("Annuler une écriture clôturée ?")} << QString() << false;
    }
    void reversal()
    {
        QFETCH(bool, lockedDay);
        QFETCH(bool, flaggedClosed);
        QFETCH(bool, right);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(QString, notice);
        QFETCH(bool, sent);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/annuler"), http::HttpReply::json(200, "{}"));
        home.open({.owner = false, .canEditMovements = right});
        // The lock includes its last day: with 2024-06-03 the payment of that very day is closed,
        // with 2024-06-01 it is open. The right is passed again because the refreshed meta carries
        // it as well.
        lockDays(home, lockedDay ? "2024-06-03" : "2024-06-01", right);
        JsonObject movement = payment();
        movement["closed"] = flaggedClosed;
        home.windows().confirmAnswers = answers;
        // Sent exactly as typed, blanks included.
        home.windows().reasonAnswer = QStringLiteral("  ");
        const MovementWindows windows = home.windows().movementWindows();
        testsupport::waitFor(home.state().movementOperations().reverse(movement, windows.confirm, windows.reason));
        // Titles are gathered by kind: confirmations, then reason requests, then messages
        // containing "Droit". The expected lists follow this grouping. The filter keeps the
        // refusal and leaves out the success message, which is checked apart.
        QStringList shown;
        for (const Confirmation& question : home.windows().confirmations)
            shown << question.title;
        for (const TextRequest& request : home.windows().reasons)
            shown << request.title;
        shown << home.messages().filter(QStringLiteral("Droit"));
        QCOMPARE(shown, asked);
        if (!home.windows().reasons.isEmpty())
            QCOMPARE(home.windows().reasons.first().notice, notice);
        QCOMPARE(home.server().count("POST", kMovements + QStringLiteral("/41/annuler")), sent ? 1 : 0);
        if (sent) {
            // Two blanks are sent as two blanks. Unlike the correction form, this flow neither
            // trims the reason nor asks for a minimum length.
            QCOMPARE(lastBody(home, kMovements + QStringLiteral("/41/annuler")), QStringLiteral(R"({"reason":"  "})"));
            QTRY_VERIFY(home.messages().contains(QStringLiteral("Opération terminée.")));
        }
    }

    // A cancellation waiting on a slow server is shown as running, and the
    // detail opened again meanwhile does not offer it: a second press cannot
    // send it twice. Once refused, it is offered again.
    void runningCancellationIsNotOfferedTwice()
    {
        const QString cancel = kMovements + QStringLiteral("/41/annuler");
        HomeFixture home;
        // The refusal is prepared but held back until releaseHeld(), which leaves the cancellation
        // in flight for as long as the test needs, with no timing involved.
        home.server().route(
            "POST", cancel,
            http::HttpReply::json(409, R"({"detail":"Journée verrouillée par la clôture."})").heldBack());
        home.open();
        // Tells the fake detail window to close with "Reverse" whenever it is opened, as if the
        // cashier had pressed that button.
        home.windows().closeWith = DetailAction::Reverse;
        home.windows().reasonAnswer = QStringLiteral("Doublon");
        const MovementWindows windows = home.windows().movementWindows();
        // Looks at the detail opened last, so it has to be called after the showMovement() it is
        // meant to judge.
        const auto offers = [&home](DetailAction action) {
            const QList<DetailButton>& buttons = home.windows().details.last().buttons;
            return std::any_of(buttons.begin(), buttons.end(),
                               [action](const DetailButton& button) { return button.action == action; });
        };

        // The task is kept and not awaited, since it cannot finish while the reply is held.
        // Waiting for the POST to arrive makes sure the cancellation is really running before the
        // detail is opened again.
        auto first = home.state().movementOperations().showMovement(payment(), windows);
        QTRY_COMPARE(home.server().count("POST", cancel), 1);
        QCOMPARE(home.state().movementOperations().running().busyLines(),
                 QStringList{QStringLiteral("Annulation du mouvement N° 41 en cours…")});

        // The fake detail answers "Annuler" even though it is not offered.
        testsupport::waitFor(home.state().movementOperations().showMovement(payment(), windows));
        // The running action alone is withdrawn here, as reallocation remains on offer. The fake
        // window still answers with the missing action, which shows that the operation is also
        // refused behind the buttons: a message appears and the count stays at one POST.
        QVERIFY(!offers(DetailAction::Reverse));
        QVERIFY(offers(DetailAction::Reallocate));
        QCOMPARE(home.messages().last(), QStringLiteral("Cette opération est déjà en cours sur ce mouvement."));
        QCOMPARE(home.server().count("POST", cancel), 1);

        // The held reply has to be released before the first task is awaited, or the wait could
        // not end normally.
        home.server().releaseHeld();
        testsupport::waitFor(std::move(first));
        QCOMPARE(home.messages().last(), QStringLiteral("Journée verrouillée par la clôture."));
        QVERIFY(home.state().movementOperations().running().busyLines().isEmpty());
        // The fake window now closes without an action. Opening the detail again then shows its
        // buttons without starting another cancellation, and the total stays at one POST.
        home.windows().closeWith = DetailAction::Close;
        testsupport::waitFor(home.state().movementOperations().showMovement(payment(), windows));
        QVERIFY(offers(DetailAction::Reverse));
        QCOMPARE(home.server().count("POST", cancel), 1);
    }

    // The reconciliation sends an empty JSON object, after its question.
    void reconcile_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void reconcile()
    {
        QFETCH(bool, answer);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/rapprocher"), http::HttpReply::json(200, "{}"));
        home.open();
        home.windows().confirmAnswers = {answer};
        testsupport::waitFor(
            home.state().movementOperations().confirmReconcile(payment(), home.windows().movementWindows().confirm));
        // The question is asked in both rows; the answer decides whether the request follows.
        QCOMPARE(home.windows().confirmations.size(), 1);
        QCOMPARE(home.windows().confirmations.first().title, QStringLiteral("Rapprocher avec Sage ?"));
        QCOMPARE(home.server().count("POST", kMovements + QStringLiteral("/41/rapprocher")), answer ? 1 : 0);
        if (answer) {
            // Compares the raw bytes and not a parsed value, so a body that is missing or written
            // in another way would fail.
            const auto requests = home.server().requests();
            for (const auto& request : requests)
                if (request.method == "POST")
                    QCOMPARE(request.body, QByteArray("{}"));
        }
    }

    void candidates_data()
    {
        QTest::addColumn<Json>("document");
        QTest::addColumn<bool>("receives");
        // A document qualifies when its balance covers the whole payment. Here 1250000 cents
        // against 1250000 is enough, and the next row, at 1249999, is refused.
        QTest::newRow("balance equal to the payment")
            << Json::parse(R"({"client_code":"CL01","doc_key":"FA-8","remaining_cents":1250000})") << true;
        QTest::newRow("one cent short") << Json::parse(
            R"({"client_code":"CL01","doc_key":"FA-8","remaining_cents":1249999})")
                                        << false;
        // The balance is far above the payment, so the key FA-7, shared with the payment, is the
        // one reason left to refuse it. The row for another client isolates the client code in the
        // same way.
        QTest::newRow("the payment's own document")
            << Json::parse(R"({"client_code":"CL01","doc_key":"FA-7","remaining_cents":9999999})") << false;
        QTest::newRow("another client") << Json::parse(
            R"({"client_code":"CL02","doc_key":"FA-8","remaining_cents":9999999})")
                                        << false;
        QTest::newRow("no balance") << Json::parse(R"({"client_code":"CL01","doc_key":"FA-8"})") << false;
    }
    void candidates()
    {
        QFETCH(Json, document);
        QFETCH(bool, receives);
        QCOMPARE(canReceive(document, payment()), receives);
        // A payment on a client account has no document of its own to skip.
        JsonObject onAccount = payment();
        // The very key refused above is accepted once the payment has no doc_key, with a balance
        // exactly equal to the amount.
        onAccount.erase("doc_key");
        JsonObject free = Json::parse(R"({"client_code":"CL01","doc_key":"FA-7","remaining_cents":1250000})");
        QVERIFY(canReceive(free, onAccount));
        // Nothing to pay: any document of the client can take it.
        JsonObject nothing = payment();
        // With a null amount the missing balance no longer matters, although the same document was
        // refused for 1250000 cents in the "no balance" row.
        nothing["amount_cents"] = nullptr;
        QVERIFY(canReceive(Json::parse(R"({"client_code":"CL01","doc_key":"FA-8"})"), nothing));
    }

    // A search answered after a later one was sent shows nothing: the list
    // always belongs to the text in the field.
    void onlyTheLatestSearchIsShown()
    {
        HomeFixture home;
        // The key of the document is built from the searched text, so the result tells which
        // search it came from. The balance of 2000000 cents covers the payment, which keeps
        // canReceive() from filtering it out.
        home.server().route("GET", HomeFixture::documents, [](const http::HttpRequest& request) {
            const QString text = QUrlQuery(request.query).queryItemValue(QStringLiteral("q"));
            const Json doc{{"client_code", "CL01"},
                           {"doc_key", "FA-" + text.toStdString()},
                           {"remaining_cents", 2000000}};
            auto reply = http::HttpReply::json(200, QByteArray::fromStdString(Json{{"items", {doc}}}.dump()));
            // The first search is the slow one.
            return text == QLatin1String("lent") ? reply.after(400ms) : reply;
        });
        home.open();
        ReallocationSearch search(home.api(), payment());
        search.setSearchField(QStringLiteral("lent"));
        // find() is started while the field reads "lent" and its task is kept aside. The field is
        // changed afterwards, and the second search overtakes the first by about 400 ms.
        auto slow = search.find();
        search.setSearchField(QStringLiteral("vite"));
        testsupport::waitFor(search.find());
        // The newer answer is in, but searching() stays true until the older request has ended
        // too. The late answer then ends the search without replacing the candidates.
        QVERIFY(search.searching());
        testsupport::waitFor(std::move(slow));
        QVERIFY(!search.searching());
        QCOMPARE(search.candidates().size(), std::size_t(1));
        QCOMPARE(textAt(search.candidates().front(), "doc_key"), QStringLiteral("FA-vite"));
        const QStringList sent = home.sent();
        QCOMPARE(sent.filter(QStringLiteral("status=non_soldee&limit=100")).size(), 2);
    }

    // An empty field searches the payment's client code; no candidate left
    // reads as the message; a failure keeps the earlier candidates.
    void searchMessages()
    {
        HomeFixture home;
        int calls = 0;
        // The counter makes the server answer differently on three successive searches: a document
        // that fits, one of another client, then a failure.
        home.server().route("GET", HomeFixture::documents, [&calls](const http::HttpRequest&) {
            ++calls;
            if (calls == 1)
                return http::HttpReply::json(
                    200, R"({"items":[{"client_code":"CL01","doc_key":"FA-9","remaining_cents":1300000}]})");
            if (calls == 2)
                return http::HttpReply::json(200, R"({"items":[{"client_code":"CL02","doc_key":"FA-3"}]})");
            return http::HttpReply::json(503, R"({"detail":"Serveur indisponible."})");
        });
        home.open();
        ReallocationSearch search(home.api(), payment());
        testsupport::waitFor(search.find());
        // The field was never filled, so the client code CL01 of the payment is used as the search
        // text.
        QVERIFY(home.sent().last().contains(QStringLiteral("q=CL01&status=non_soldee&limit=100")));
        QCOMPARE(search.candidates().size(), std::size_t(1));
        QCOMPARE(search.message(), QString());
        // The server does return a document this time, but it belongs to CL02. The message is thus
        // about what is left after filtering, not about an empty reply.
        testsupport::waitFor(search.find());
        QVERIFY(search.candidates().empty());
        QCOMPARE(search.message(), QStringLiteral("Aucune pièce ouverte de ce client ne peut recevoir ce montant."));
        testsupport::waitFor(search.find());
        // A failure must not read like a search that found nothing, so the test checks that a
        // message is there and that it is a different one.
        QVERIFY(!search.message().isEmpty());
        QVERIFY(search.message() != QStringLiteral("Aucune pièce ouverte de ce client ne peut recevoir ce montant."));
    }

    // The flow: search, a confirmation naming the document, then the request.
    void reallocate_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("chosen and confirmed") << true << true;
        QTest::newRow("chosen, confirmation declined") << true << false;
        QTest::newRow("search closed") << false << false;
    }
    void reallocate()
    {
        QFETCH(bool, chosen);
        QFETCH(bool, confirmed);
        HomeFixture home;
        home.server().route("POST", kMovements + QStringLiteral("/41/affecter"), http::HttpReply::json(200, "{}"));
        home.open();
        home.windows().confirmAnswers = {confirmed};
        // Filled in by the fake window and checked after the flow, because QVERIFY contains a
        // plain return, which a coroutine does not allow. Starting at false, it also fails if the
        // window is never opened.
        bool quietAtOpening = false;
        home.windows().onReallocation =
            [chosen, &quietAtOpening](ReallocationSearch& search) -> QCoro::Task<std::optional<QString>> {
            // Nothing is searched before the cashier asks.
            quietAtOpening = search.candidates().empty() && !search.searching() && search.message().isEmpty();
            if (!chosen)
                co_return std::nullopt;
            co_return QStringLiteral("FA-9");
        };
        const MovementWindows windows = home.windows().movementWindows();
        testsupport::waitFor(
            home.state().movementOperations().reallocate(payment(), windows.reallocation, windows.confirm));
        QCOMPARE(home.windows().reallocations, 1);
        QVERIFY(quietAtOpening);
        // Closing the search ends the flow at once: no confirmation is shown and nothing is sent.
        QCOMPARE(home.windows().confirmations.size(), chosen ? 1 : 0);
        if (chosen) {
            QCOMPARE(home.windows().confirmations.first().text,
                     QStringLiteral("Le versement sera lié à FA-9. L’ancienne affectation restera dans l’historique. "
                                    "Le solde espèces ne change pas."));
        }
        QCOMPARE(home.server().count("POST", kMovements + QStringLiteral("/41/affecter")), confirmed ? 1 : 0);
        if (confirmed)
            QCOMPARE(lastBody(home, kMovements + QStringLiteral("/41/affecter")),
                     QStringLiteral(R"({"doc_key":"FA-9"})"));
        // The fake window picks FA-9 without calling find(), so a request for documents would mean
        // that the flow had searched by itself.
        QCOMPARE(home.server().count("GET", HomeFixture::documents), 0);
    }
};

// Runs the tests on a QCoreApplication, which is enough because the windows are replaced by fakes.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMovementOperations)
#include "test_movement_operations.moc"
