/*
 * Drives the movement entry form end to end against a local HTTP server and checks both what the
 * form shows and what it posts. A test builds a form state with a clock stuck on one day, fills it
 * in through setters, waits for its coroutine tasks, then compares the form's fields or the
 * requests the server recorded. The server and the API session are shared by the whole run, so
 * recorded requests and default routes are reset before each test row. Replies that arrive late or
 * carry an error status exercise time-outs, refusals, double presses and forms closed while a save
 * is running.
 */
#include "cash_api/cash_api.h"
#include "support/stored_session.h"
#include "movements/movement_form_state.h"
#include "support/local_http_server.h"
#include "support/wait_for.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <set>

using namespace ledravine;
using namespace std::chrono_literals;
using Reply = testsupport::HttpReply;
using testsupport::LocalHttpServer;

namespace {

const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");
const QString kClients = QStringLiteral("/api/v1/caisse/clients");

// 2024-05-03 10:00 local: "today" of every state below.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 5, 3), QTime(10, 0));
}

// An empty string stands for "no document", so data rows can leave the column blank; other text
// has to be valid JSON because it goes straight to the parser.
std::optional<JsonObject> docFrom(const QString& json)
{
    if (json.isEmpty())
        return std::nullopt;
    return Json::parse(json.toStdString());
}

// Runs a chooser that answers `answer` and records what it was asked.
struct ChooserProbe
{
    // Set before the chooser is called; nullopt plays a user who cancels.
    std::optional<QDate> answer;
    QDate initial;
    QDate first;
    QDate last;
    int calls = 0;

    // The returned lambda captures this, so the probe has to outlive its use. The body has no
    // co_await and QCoro tasks start at once, so the fields are already filled in when the call
    // returns.
    DateChooser chooser()
    {
        return [this](QDate initialDay, QDate firstDay, QDate lastDay) -> QCoro::Task<std::optional<QDate>> {
            // Each call overwrites the recorded days, so after two calls the probe holds the
            // arguments of the second one.
            ++calls;
            initial = initialDay;
            first = firstDay;
            last = lastDay;
            co_return answer;
        };
    }
};

}  // namespace

class TestMovementFormState final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order, so the API object declared below goes before the
    // server it talks to and the folder that holds its settings file.
    LocalHttpServer m_server;
    std::unique_ptr<CashApi> m_api;

    // Builds a form on the shared API session. The clock is injected, so "today" is 2024-05-03
    // whatever day the tests run. It dereferences m_api, which initTestCase() fills.
    std::unique_ptr<MovementFormState> makeState(const QString& kind, std::optional<JsonObject> doc = std::nullopt)
    {
        return std::make_unique<MovementFormState>(*m_api, kind, std::move(doc), [] { return fixedNow(); });
    }

    // Parses the bodies posted to the movements path since the last clearRequests(). The filter
    // matters because client searches are recorded by the same server and would otherwise be
    // counted.
    QList<JsonObject> postedBodies() const
    {
        QList<JsonObject> bodies;
        for (const auto& request : m_server.requests()) {
            if (request.method == "POST" && request.path == kMovements)
                bodies.append(Json::parse(request.body.toStdString()));
        }
        return bodies;
    }

    // Answers a client search with two clients and a bare 7 between them. The 7 is not an object
    // and must be dropped, so index 0 is CL0042 and index 1 is COMPTOIR. Tests rely on these
    // positions.
    void routeClients()
    {
        m_server.route("GET", kClients,
                       Reply::json(200,
                                   R"({"items":[{"code":"CL0042","name":"Quincaillerie Diallo"},7,)"
                                   R"({"code":"COMPTOIR","name":"Clients divers comptoir"}]})"));
    }

private Q_SLOTS:
    // Runs once before the tests. The server must be listening before its base URL is read,
    // because that URL goes both into the options and into the stored session.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_server.listen());
        CashApi::Options options;
        options.cloudBaseUrl = m_server.baseUrl();
        // The limit sits between the delays used below: a 200 ms reply still arrives in time,
        // while a 2500 ms reply runs into the time-out.
        options.limits.cloudGet = options.limits.cloudPost = 1500ms;
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")),
                                             {.baseUrl = m_server.baseUrl(), .token = QStringLiteral("cloud-token")},
                                             options);
    }

    // Qt Test calls this before each test function and each data row. It zeroes the request counts
    // and puts back the default replies, which several tests replace with errors or delays.
    void init()
    {
        m_server.clearRequests();
        m_server.route("POST", kMovements, Reply::json(200, R"({"item":{"id":1}})"));
        routeClients();
    }

    void body_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<bool>("pickClient");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("method");
        // The list is read by position, so each row must supply six entries, empty ones included.
        QTest::addColumn<QStringList>("typed");  // amount, label, category, payee, note, reference
        QTest::addColumn<QString>("expected");  // the body without "request_id"

        const QString sageDoc = QStringLiteral(
            R"({"doc_key":"FA00123","client_code":"CL0007","client_name":"Boulangerie Sow","piece":"FA00123",)"
            R"("type_label":"Facture","remaining_cents":1250050,"amount_source":"sage_entete"})");

        // Outer blanks are trimmed but the amount is otherwise sent as typed: " 1 500,50 " becomes
        // "1 500,50", with its inner space and comma. Category and payee are typed here yet go out
        // empty for this kind.
        QTest::newRow("payment on a client account")
            << "versement"
            << "" << true << ""
            << "mobile_money" << QStringList{" 1 500,50 ", "Acompte", "ignored", "ignored", " note\n", "\tREC-1 "}
            << R"({"kind":"versement","operation_day":"2024-05-03","method":"mobile_money","mode":"partiel",)"
               R"("amount":"1 500,50","doc_key":"","client_code":"CL0042","label":"Acompte","category":"",)"
               R"("payee":"","note":"note","external_ref":"REC-1"})";
        // The typed 100.5 replaces the amount prefilled from the document, which would have been
        // 12500.50. The client code comes from the document, with no search needed.
        QTest::newRow("payment on a document, partial")
            << "versement" << sageDoc << false << "partiel"
            << "carte" << QStringList{"100.5", "", "", "", "", ""}
            << R"({"kind":"versement","operation_day":"2024-05-03","method":"carte","mode":"partiel",)"
               R"("amount":"100.5","doc_key":"FA00123","client_code":"CL0007","label":"","category":"",)"
               R"("payee":"","note":"","external_ref":""})";
        // With mode "solde" the amount is sent as null, even though 99 was typed.
        QTest::newRow("payment on a document, Complet")
            << "versement" << sageDoc << false << "solde"
            << "cheque" << QStringList{"99", "Solde facture", "", "", "", "CHQ 5521"}
            << R"({"kind":"versement","operation_day":"2024-05-03","method":"cheque","mode":"solde",)"
               R"("amount":null,"doc_key":"FA00123","client_code":"CL0007","label":"Solde facture",)"
               R"("category":"","payee":"","note":"","external_ref":"CHQ 5521"})";
        // Nothing is typed as amount, so the prefill goes out; without remaining_cents that is
        // "0.00". The empty method falls back to "especes", and the chosen CL0042 fills the gap
        // left by the document.
        QTest::newRow("document without client code takes the chosen client")
            << "versement"
            << R"({"doc_key":"BL9","amount_source":"lignes_ttc"})" << true << "partiel"
            << "" << QStringList{"", "", "", "", "", ""}
            << R"({"kind":"versement","operation_day":"2024-05-03","method":"especes","mode":"partiel",)"
               R"("amount":"0.00","doc_key":"BL9","client_code":"CL0042","label":"","category":"",)"
               R"("payee":"","note":"","external_ref":""})";
        // Mode "solde" is requested without a document, and the body still says "partiel" with the
        // typed amount. This kind does send category and payee, both trimmed.
        QTest::newRow("expense")
            << "depense"
            << "" << false << "solde"
            << "virement" << QStringList{"12 000", " Carburant ", " Transport ", " Station Total ", "", "T-88"}
            << R"({"kind":"depense","operation_day":"2024-05-03","method":"virement","mode":"partiel",)"
               R"("amount":"12 000","doc_key":"","client_code":"","label":"Carburant","category":"Transport",)"
               R"("payee":"Station Total","note":"","external_ref":"T-88"})";
        QTest::newRow("float deposit")
            << "fonds"
            << "" << false << ""
            << "" << QStringList{"50000", "Fond du matin", "", "", "Remis par le gérant", ""}
            << R"({"kind":"fonds","operation_day":"2024-05-03","method":"especes","mode":"partiel",)"
               R"("amount":"50000","doc_key":"","client_code":"","label":"Fond du matin","category":"",)"
               R"("payee":"","note":"Remis par le gérant","external_ref":""})";
        // Three blanks are not an empty string, so the test does set them; trimming then gives an
        // empty amount. The form still posts it and leaves the refusal to the server.
        QTest::newRow("withdrawal, empty amount")
            << "sortie"
            << "" << false << ""
            << "" << QStringList{"   ", "Remise banque", "", "", "", ""}
            << R"({"kind":"sortie","operation_day":"2024-05-03","method":"especes","mode":"partiel",)"
               R"("amount":"","doc_key":"","client_code":"","label":"Remise banque","category":"",)"
               R"("payee":"","note":"","external_ref":""})";
    }

    // What reaches the server, key by key and in order, for each kind.
    void body()
    {
        QFETCH(QString, kind);
        QFETCH(QString, doc);
        QFETCH(bool, pickClient);
        QFETCH(QString, mode);
        QFETCH(QString, method);
        QFETCH(QStringList, typed);
        QFETCH(QString, expected);

        auto state = makeState(kind, docFrom(doc));
        // Choosing works by index into the search results, so the search must have finished first.
        if (pickClient) {
            testsupport::waitFor(state->searchClient());
            state->chooseClient(0);
        }
        // An empty column means the mode is left alone, which checks the default "partiel". The
        // method below is set even when empty, which checks the fallback to "especes".
        if (!mode.isEmpty())
            state->setMode(mode);
        state->setMethod(method);
        // Setting an empty amount would wipe the prefilled one, so the field is touched when the
        // row has something to type.
        if (!typed[0].isEmpty())
            state->setAmountField(typed[0]);
        state->setLabelField(typed[1]);
        state->setCategoryField(typed[2]);
        state->setPayeeField(typed[3]);
        state->setNoteField(typed[4]);
        state->setReferenceField(typed[5]);

        // The spy has to be connected before save() runs, or the signal would be missed.
        QSignalSpy recorded(state.get(), &MovementFormState::recorded);
        testsupport::waitFor(state->save());
        QCOMPARE(recorded.count(), 1);
        QVERIFY(!state->saving());
        QCOMPARE(state->error(), QString());

        const auto bodies = postedBodies();
        QCOMPARE(bodies.size(), 1);
        JsonObject sent = bodies.first();
        // The identifier must be the first key. Its value differs on each run, so it is compared
        // with the state's own and then removed before the rest is matched.
        QCOMPARE(QString::fromStdString(sent.begin().key()), QStringLiteral("request_id"));
        QCOMPARE(textAt(sent, "request_id"), state->requestId());
        sent.erase("request_id");
        // Comparing dumped text rather than objects makes key order count. The expected text is
        // parsed and dumped too, so that both sides get the same spacing and escaping.
        QCOMPARE(QString::fromStdString(sent.dump()),
                 QString::fromStdString(Json::parse(expected.toStdString()).dump()));
    }

    // A payment without a document needs a chosen client; the check happens in the form, before a
    // request is made.
    void missingClientSendsNothing()
    {
        auto state = makeState(QStringLiteral("versement"));
        state->setAmountField(QStringLiteral("1000"));
        testsupport::waitFor(state->save());
        QCOMPARE(state->error(), QStringLiteral("Choisissez un compte client ou ouvrez un document Sage."));
        QVERIFY(!state->saving());
        QCOMPARE(m_server.count("POST", kMovements), 0);

        // A search alone is not a choice.
        testsupport::waitFor(state->searchClient());
        // Results are listed now but none is chosen, so this save must be stopped as well.
        testsupport::waitFor(state->save());
        QCOMPARE(m_server.count("POST", kMovements), 0);
    }

    void failures_data()
    {
        QTest::addColumn<Reply>("firstReply");
        QTest::addColumn<QString>("message");
        // A "detail" text in the reply is shown word for word; without one, the next row expects a
        // general message that carries the status code.
        QTest::newRow("refusal with detail")
            << Reply::json(409, R"({"detail":"La journée du 2024-05-03 est clôturée : aucune saisie n’est possible."})")
            << "La journée du 2024-05-03 est clôturée : aucune saisie n’est possible.";
        QTest::newRow("server error without detail") << Reply::json(500, "{}") << "Erreur du serveur (500).";
        // 2500 ms is beyond the 1500 ms limit set in initTestCase(), so the form gives up before
        // the reply comes.
        QTest::newRow("time-out") << Reply::json(200, "{}").after(2500ms)
                                  << "Le serveur met trop de temps à répondre. Réessayez dans quelques secondes.";
    }

    // A failed save keeps everything typed and the request identifier; the
    // next press sends the same identifier and succeeds.
    void failures()
    {
        QFETCH(Reply, firstReply);
        QFETCH(QString, message);
        int answered = 0;
        // The first POST gets the failing reply and later ones succeed. The handler refers to
        // locals of this function, so it must not be called after it returns; init() replaces the
        // route before the next row.
        m_server.route("POST", kMovements, [&](const testsupport::HttpRequest&) {
            return answered++ == 0 ? firstReply : Reply::json(200, R"({"item":{"id":9}})");
        });

        auto state = makeState(QStringLiteral("depense"));
        state->setAmountField(QStringLiteral("2500"));
        state->setLabelField(QStringLiteral("Eau"));
        QSignalSpy recorded(state.get(), &MovementFormState::recorded);
        testsupport::waitFor(state->save());
        QCOMPARE(state->error(), message);
        QVERIFY(!state->saving());
        QCOMPARE(recorded.count(), 0);
        QCOMPARE(state->amountField(), QStringLiteral("2500"));
        QCOMPARE(state->labelField(), QStringLiteral("Eau"));

        testsupport::waitFor(state->save());
        QCOMPARE(state->error(), QString());
        QCOMPARE(recorded.count(), 1);
        const auto bodies = postedBodies();
        // Both attempts count, even in the time-out row: the server had received the first request
        // although the form stopped waiting for it. That is why the retry must carry the same
        // identifier.
        QCOMPARE(bodies.size(), 2);
        QCOMPARE(textAt(bodies[0], "request_id"), state->requestId());
        QCOMPARE(textAt(bodies[1], "request_id"), state->requestId());

        // Reopening the form is a new entry.
        QVERIFY(makeState(QStringLiteral("depense"))->requestId() != state->requestId());
    }

    void savingFlagAndButtonText()
    {
        // The 200 ms delay keeps the first save open long enough to look at the flag and press
        // again.
        m_server.route("POST", kMovements, Reply::json(200, "{}").after(200ms));
        auto state = makeState(QStringLiteral("fonds"));
        QCOMPARE(state->saveButtonText(), QStringLiteral("Enregistrer"));
        // The task is kept, not awaited: save() must have raised the flag by the time it returns
        // its task.
        auto running = state->save();
        QVERIFY(state->saving());
        QCOMPARE(state->saveButtonText(), QStringLiteral("Enregistrement…"));
        // A second press while saving sends nothing more.
        testsupport::waitFor(state->save());
        // The first save is awaited last; the count below then covers both presses.
        testsupport::waitFor(std::move(running));
        QVERIFY(!state->saving());
        QCOMPARE(m_server.count("POST", kMovements), 1);
    }

    // A form closed while its save runs: the request goes on, and its end
    // still reaches whoever opened the form.
    void closedFormStillReportsItsSave_data()
    {
        using Outcome = FormResult::Outcome;
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("recorded") << 201 << int(Outcome::SavedAfterClose) << QString();
        QTest::newRow("refused") << 422 << int(Outcome::FailedAfterClose) << QStringLiteral("Indiquez un montant.");
    }

    // After close() the outcome is read from the saver, not from the form's error line. The
    // refused row also checks that the server's detail text travels in the result.
    void closedFormStillReportsItsSave()
    {
        QFETCH(int, status);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        m_server.route(
            "POST", kMovements,
            Reply::json(status, status == 201 ? R"({"id":9})" : R"({"detail":"Indiquez un montant."})").after(200ms));
        auto state = makeState(QStringLiteral("sortie"));
        auto running = state->save();
        // Closing must come while the delayed reply is pending; closing with no save running gives
        // Cancelled, as checked further down.
        state->close();
        const FormResult result = testsupport::waitFor(state->saver().resultAfterClose());
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        testsupport::waitFor(std::move(running));
        QCOMPARE(m_server.count("POST", kMovements), 1);

        // No save running: closing is a plain cancel.
        auto idle = makeState(QStringLiteral("sortie"));
        idle->close();
        QCOMPARE(int(testsupport::waitFor(idle->saver().resultAfterClose()).outcome),
                 int(FormResult::Outcome::Cancelled));

        // Deleting the state while the request runs is quiet.
        auto gone = makeState(QStringLiteral("sortie"));
        // The task is held apart from the state, so it can still be awaited after the state is
        // destroyed. It must finish without touching the deleted object.
        auto orphan = gone->save();
        gone.reset();
        testsupport::waitFor(std::move(orphan));
        // One POST from the closed form and one from the deleted one; the idle form sent none.
        QCOMPARE(m_server.count("POST", kMovements), 2);
    }

    // An identifier is a time in microseconds, a dash and a random number. Each part is checked by
    // itself, then the whole for uniqueness.
    void requestIdentifier()
    {
        const QRegularExpression form(QStringLiteral("^(\\d+)-(\\d+)$"));
        const qint64 before = QDateTime::currentMSecsSinceEpoch() * 1000;
        std::set<QString> seen;
        // The second parts are collected separately, because the changing time could make whole
        // identifiers differ even if the draw were constant.
        std::set<QString> draws;
        for (int i = 0; i < 200; ++i) {
            const QString id = newRequestId();
            const auto match = form.match(id);
            QVERIFY2(match.hasMatch(), qPrintable(id));
            bool ok = false;
            const qint64 micros = match.captured(1).toLongLong(&ok);
            QVERIFY(ok);
            QVERIFY(micros >= before);
            // The clock here drops the fraction of a millisecond, hence the +1. An identifier made
            // at 1000.7 ms reads 1000700, above 1000 * 1000 but below 1001 * 1000.
            QVERIFY(micros <= (QDateTime::currentMSecsSinceEpoch() + 1) * 1000);
            const qulonglong draw = match.captured(2).toULongLong(&ok);
            QVERIFY(ok);
            // The largest value that fits in 32 unsigned bits.
            QVERIFY(draw <= 4294967295ULL);
            seen.insert(id);
            draws.insert(match.captured(2));
        }
        QCOMPARE(seen.size(), std::size_t(200));
        // A constant or a small counter would repeat; 32 random bits do not.
        QVERIFY(draws.size() > 195);

        // The identifier belongs to the form, not to its content, so editing fields must leave it
        // unchanged.
        auto state = makeState(QStringLiteral("fonds"));
        const QString id = state->requestId();
        state->setAmountField(QStringLiteral("1"));
        state->setMode(QStringLiteral("solde"));
        QCOMPARE(state->requestId(), id);
    }

    void documentPrefill_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("documentLine");
        QTest::addColumn<QString>("balanceLine");
        // The same cents are written two ways: 1250050 gives "12500.50" in the input field, with a
        // dot and no grouping, and 12 500,50 in the balance line.
        QTest::newRow("remaining 1 250 050 cents")
            << R"({"type_label":"Facture","piece":"FA1","client_name":"Sow","remaining_cents":1250050})"
            << "12500.50"
            << "Facture FA1 • Sow"
            << "Solde estimé : 12 500,50 F";
        QTest::newRow("no remaining value") << R"({"type_label":"Bon de livraison","piece":"BL7","client_name":"Ba"})"
                                            << "0.00"
                                            << "Bon de livraison BL7 • Ba"
                                            << "Solde estimé : 0,00 F";
        // Missing type and client names become empty text while the separators stay, which
        // explains the leading blank and the trailing bullet.
        QTest::newRow("millions") << R"({"remaining_cents":123456789,"piece":"X"})"
                                  << "1234567.89"
                                  << " X • "
                                  << "Solde estimé : 1 234 567,89 F";
        QTest::newRow("no document") << ""
                                     << ""
                                     << ""
                                     << "";
    }

    void documentPrefill()
    {
        QFETCH(QString, doc);
        QFETCH(QString, amount);
        QFETCH(QString, documentLine);
        QFETCH(QString, balanceLine);
        auto state = makeState(QStringLiteral("versement"), docFrom(doc));
        QCOMPARE(state->amountField(), amount);
        QCOMPARE(state->documentLine(), documentLine);
        QCOMPARE(state->balanceLine(), balanceLine);
        // Having a document is enough to drop the client requirement, even though these rows carry
        // no client_code.
        QCOMPARE(state->needsClient(), doc.isEmpty());
        QCOMPARE(state->operationDay(), QStringLiteral("2024-05-03"));
        QCOMPARE(state->mode(), QStringLiteral("partiel"));
        QCOMPARE(state->method(), QStringLiteral("especes"));
    }

    // Settling the full balance is offered for "sage_entete" alone among these sources. The
    // "lignes_ttc" source adds a notice that the figure is an estimate, and "indisponible" shows
    // none.
    void modes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("notice");
        QTest::newRow("Sage header") << "sage_entete" << QStringList{"Partiel", "Complet"} << false;
        QTest::newRow("lines estimate") << "lignes_ttc" << QStringList{"Partiel"} << true;
        QTest::newRow("unavailable") << "indisponible" << QStringList{"Partiel"} << false;
    }

    void modes()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, labels);
        QFETCH(bool, notice);
        auto state = makeState(QStringLiteral("versement"),
                               Json{{"amount_source", source.toStdString()}, {"remaining_cents", 5000}});
        QStringList shown;
        for (const auto& [label, value] : state->modes())
            shown.append(label);
        QCOMPARE(shown, labels);
        QCOMPARE(state->estimateNotice().isEmpty(), !notice);

        // The last mode is "Complet" when two are offered and "Partiel" otherwise, so
        // settlesBalance() must be true in the two-mode row and false in the others.
        state->setMode(state->modes().last().second);
        QCOMPARE(state->settlesBalance(), labels.size() == 2);
        // The line is built from remaining_cents whichever mode is set: 5000 cents gives 50,00.
        QCOMPARE(state->settleLine(), QStringLiteral("Montant à solder : 50,00 F"));
    }

    void labelsPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("labelField");
        QTest::addColumn<QStringList>("methods");
        // The order counts too, since the lists are compared element by element.
        const QStringList five{"especes", "mobile_money", "carte", "virement", "cheque"};
        QTest::newRow("payment") << "versement"
                                 << "Versement"
                                 << "Libellé / motif" << five;
        QTest::newRow("expense") << "depense"
                                 << "Dépense"
                                 << "Libellé de la dépense *" << five;
        // Float deposits and withdrawals offer a single method; the other two kinds offer all
        // five.
        QTest::newRow("float deposit") << "fonds"
                                       << "Fond de caisse"
                                       << "Libellé / motif" << QStringList{"especes"};
        QTest::newRow("withdrawal") << "sortie"
                                    << "Sortie de caisse"
                                    << "Libellé / motif" << QStringList{"especes"};
    }

    void labelsPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, labelField);
        QFETCH(QStringList, methods);
        auto state = makeState(kind);
        QCOMPARE(state->title(), title);
        QCOMPARE(state->labelFieldLabel(), labelField);
        QCOMPARE(state->methods(), methods);
        QCOMPARE(state->dateButtonText(), QStringLiteral("Date : 2024-05-03"));
        // No document is open here, so there is no mode to pick, even for a payment.
        QVERIFY(state->modes().isEmpty());
        QCOMPARE(state->needsClient(), kind == QLatin1String("versement"));
    }

    void clientSearch()
    {
        auto state = makeState(QStringLiteral("versement"));
        QCOMPARE(state->clientSearchLabel(), QStringLiteral("Rechercher un client"));
        state->setClientSearchField(QStringLiteral("  quinc "));
        testsupport::waitFor(state->searchClient());
        // The search text is trimmed before it goes into the query. The last recorded request is
        // the one just awaited.
        QCOMPARE(m_server.requests().last().query, QStringLiteral("q=quinc&limit=30"));
        QCOMPARE(state->clients().size(), std::size_t(2));
        QCOMPARE(MovementFormState::clientLine(state->clients()[1]),
                 QStringLiteral("COMPTOIR • Clients divers comptoir"));

        // Choosing does several things at once: it stores the client, writes its line into the
        // search field and label, and empties the result list.
        state->chooseClient(0);
        QCOMPARE(textAt(*state->client(), "code"), QStringLiteral("CL0042"));
        QCOMPARE(state->clientSearchField(), QStringLiteral("CL0042 • Quincaillerie Diallo"));
        QCOMPARE(state->clientSearchLabel(), QStringLiteral("CL0042 • Quincaillerie Diallo"));
        QVERIFY(state->clients().empty());

        // Searching again sends the chosen line as typed; the choice stays
        // until another line is chosen.
        testsupport::waitFor(state->searchClient());
        // The query is form-encoded: blanks become plus signs and the bullet becomes its three
        // UTF-8 bytes, E2 80 A2.
        QCOMPARE(m_server.requests().last().query, QStringLiteral("q=CL0042+%E2%80%A2+Quincaillerie+Diallo&limit=30"));
        QCOMPARE(textAt(*state->client(), "code"), QStringLiteral("CL0042"));
        // This index refers to the results of the second search, since the first choice had
        // emptied the list.
        state->chooseClient(1);
        QCOMPARE(textAt(*state->client(), "code"), QStringLiteral("COMPTOIR"));

        // An empty search is sent too, as the name alone.
        state->setClientSearchField(QStringLiteral("   "));
        testsupport::waitFor(state->searchClient());
        QCOMPARE(m_server.requests().last().query, QStringLiteral("q&limit=30"));
    }

    // A failed search reports its error but leaves the earlier results in place, so a client can
    // still be chosen from them.
    void clientSearchFailureKeepsResults()
    {
        auto state = makeState(QStringLiteral("versement"));
        testsupport::waitFor(state->searchClient());
        QCOMPARE(state->clients().size(), std::size_t(2));
        m_server.route("GET", kClients, Reply::json(503, R"({"detail":"Sage indisponible."})"));
        testsupport::waitFor(state->searchClient());
        QCOMPARE(state->error(), QStringLiteral("Sage indisponible."));
        QCOMPARE(state->clients().size(), std::size_t(2));

        // The error line stays until a save starts.
        routeClients();
        testsupport::waitFor(state->searchClient());
        // Even a successful search leaves the old message showing; the save below is what clears
        // it.
        QCOMPARE(state->error(), QStringLiteral("Sage indisponible."));
        state->chooseClient(0);
        testsupport::waitFor(state->save());
        QCOMPARE(state->error(), QString());
    }

    void chooseDate_data()
    {
        QTest::addColumn<QString>("startDay");
        QTest::addColumn<QDate>("answer");
        QTest::addColumn<QDate>("expectedInitial");
        QTest::addColumn<QString>("expectedDay");
        const QDate today(2024, 5, 3);
        QTest::newRow("yesterday") << "" << today.addDays(-1) << today << "2024-05-02";
        QTest::newRow("today") << "" << today << today << "2024-05-03";
        QTest::newRow("first day allowed") << "" << QDate(2000, 1, 1) << today << "2000-01-01";
        // The chooser is given limits, but its answer is checked again: a day outside them is
        // ignored and the earlier day stays. The next row tests the lower limit from one day below
        // it.
        QTest::newRow("tomorrow refused") << "" << today.addDays(1) << today << "2024-05-03";
        QTest::newRow("before 2000 refused") << "" << QDate(1999, 12, 31) << today << "2024-05-03";
        // An invalid QDate marks cancellation in the table; the test turns it into nullopt before
        // calling the chooser.
        QTest::newRow("cancelled") << "" << QDate() << today << "2024-05-03";
        QTest::newRow("opens on the chosen day")
            << "2023-01-15" << QDate(2023, 1, 20) << QDate(2023, 1, 15) << "2023-01-20";
    }

    void chooseDate()
    {
        QFETCH(QString, startDay);
        QFETCH(QDate, answer);
        QFETCH(QDate, expectedInitial);
        QFETCH(QString, expectedDay);
        auto state = makeState(QStringLiteral("depense"));
        ChooserProbe probe;
        // A first round moves the form to the start day, so that the second round can show the
        // chooser opening on that day instead of today.
        if (!startDay.isEmpty()) {
            probe.answer = QDate::fromString(startDay, Qt::ISODate);
            testsupport::waitFor(state->chooseDate(probe.chooser()));
        }
        probe.answer = answer.isValid() ? std::optional<QDate>(answer) : std::nullopt;
        testsupport::waitFor(state->chooseDate(probe.chooser()));
        QCOMPARE(probe.initial, expectedInitial);
        QCOMPARE(probe.first, QDate(2000, 1, 1));
        // The upper limit comes from the injected clock, so it is the fixed day and not the real
        // date.
        QCOMPARE(probe.last, QDate(2024, 5, 3));
        QCOMPARE(state->operationDay(), expectedDay);
        // The body must follow the displayed day, including when the answer was refused or
        // cancelled.
        QCOMPARE(textAt(state->buildBody(), "operation_day"), expectedDay);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestMovementFormState)
#include "test_movement_form_state.moc"
