// The movement rules of the sandbox through HTTP: entry, amount text, request
// identifiers, cancellation, reconciliation, correction, reallocation and the
// closed-day rules.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QDate>
#include <QTest>

#include <functional>
#include <future>
#include <latch>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace ledravine;

namespace {

// Builds the AAAA-MM-JJ text that the API takes as a day. The clock's date is read at each call
// and `offset` counts calendar days from it, so day(-1) on 1 March gives the last day of February.
std::string day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

// Prefix match for messages whose tail depends on the document picked, such as the figure after an
// opening bracket. An empty `start` matches whatever text there is, so for the success rows that
// pass "" the status is what decides.
bool startsWith(const std::string& text, const QString& start)
{
    return QString::fromStdString(text).startsWith(start);
}

// Cents as a cashier types them: units, a decimal comma, two decimals.
std::string typedAmount(std::int64_t cents)
{
    // The remainder needs its leading zero back: 1205 cents gives rest 5 and "12,05", whereas 1250
    // gives "12,50". Without the padding 1205 would be sent as "12,5", which the server reads as
    // 12,50. `cents` must not be negative, since the remainder would then carry a sign of its own.
    const std::int64_t rest = cents % 100;
    return std::to_string(cents / 100) + (rest < 10 ? ",0" : ",") + std::to_string(rest);
}

// `verb` is simply the last path segment. It is an action for the posts (modifier, annuler,
// rapprocher, affecter) and a history list for the gets (modifications, affectations).
std::string movementPath(const Json& movement, const std::string& verb)
{
    return "/api/v1/caisse/mouvements/" + std::to_string(movement["id"].get<std::int64_t>()) + "/" + verb;
}

// The correction form's body for `movement` left as it is, with a valid reason:
// every key, as the application sends it.
Json correction(const Json& movement)
{
    // The revision is copied from the movement as the caller last saw it, and the server compares
    // it with the current one. A caller that has corrected the movement since must pass the newer
    // item or get a 409. The amount goes back from cents to typed text, and mode "partiel" makes
    // the server read that text. Tests overwrite single keys of the result to change one thing at
    // a time.
    return Json{{"revision", movement["revision"]},
                {"mode", "partiel"},
                {"amount", typedAmount(movement["amount_cents"].get<std::int64_t>())},
                {"method", movement["method"]},
                {"operation_day", movement["operation_day"]},
                {"label", movement["label"]},
                {"note", movement["note"]},
                {"external_ref", movement["external_ref"]},
                {"reason", "Erreur de saisie"}};
}

// The body the application sends with `verb`; a correction brings the amount to
// 25,00 on `day`, a reallocation moves the payment to `target`.
Json operationBody(const QString& verb, const Json& movement, const std::string& day, const Json& target)
{
    // The amount is fixed at 25,00 so that closedDayOperations_data can state the cash shift in
    // advance: a payment recorded at 10,00 gains 1500 cents, and one brought in from another day
    // adds the full 2500.
    if (verb == QLatin1String("modifier")) {
        Json body = correction(movement);
        body["amount"] = "25,00";
        body["operation_day"] = day;
        return body;
    }
    if (verb == QLatin1String("annuler"))
        return Json{{"reason", "Erreur de caisse"}};
    // `target` is read in this branch and nowhere else, so the other verbs accept a null document
    // here.
    if (verb == QLatin1String("affecter"))
        return Json{{"doc_key", target["doc_key"]}};
    // What is left is "rapprocher", which needs no field: the path already names the movement.
    return Json::object();
}

}  // namespace

// One server process and two logged-in accounts serve the whole run, and what one test records
// stays there for the next. The tests therefore look up documents by their properties instead of
// by fixed keys, and compare balances before and after an action instead of with absolute figures.
// Qt Test runs the slots in the order declared here, and each slot with a _data twin runs once per
// row of it.
class TestSandboxMovements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void amountText_data();
    void amountText();
    void entryRefusals_data();
    void entryRefusals();
    void settleDocument();
    void requestIdRecordsOnce();
    void cancel();
    void reconcile();
    void correctionRules_data();
    void correctionRules();
    void correctionHistory();
    void revisionPastSignedIntegers();
    void reallocation_data();
    void reallocation();
    void refusedByState_data();
    void refusedByState();
    void correctionAgainstDocument_data();
    void correctionAgainstDocument();
    // Records a payment on yesterday's date, which the server refuses once closedDay has closed
    // that day, so this slot has to stay ahead of it.
    void correctionKeepsOldAndNewValues();
    void concurrentCorrectionsApplyOnce();
    void reallocationBetweenDocuments();
    void closedDayOperations_data();
    void closedDayOperations();
    // Has to remain the last test: it closes yesterday for good, which moves the lock date and
    // stops later entries on that day.
    void closedDay();

private:
    // A movement body with every key the application sends.
    Json movement(const std::string& kind, const std::string& amount);
    // Fills in the document and its client together, because the server refuses a payment whose
    // client differs from the document's.
    Json payment(const Json& doc, const std::string& amount);
    // The first open document that `accept` takes, from the whole list.
    Json openDocument(const std::function<bool(const Json&)>& accept);
    // Reads the document again from the server. The Json values the tests hold are snapshots, so
    // this is how they see the effect of a payment, a cancellation or a move.
    Json document(const Json& docKey);
    // Two open documents of one client, each with at least `cents` left to pay.
    std::pair<Json, Json> documentPair(std::int64_t cents);
    // The balance shown by the day's summary, in cents. Tests read it on both sides of an action
    // and check the difference.
    std::int64_t balance(const std::string& day);
    // The closing part of the day's summary, which is null while the day is still open.
    Json closingOf(const std::string& day);
    // Records the body as `who`; the movement, or null when refused.
    Json record(SandboxClient& who, const Json& body);

    // Declared ahead of the clients so that it is destroyed after them, members being destroyed in
    // reverse order.
    std::unique_ptr<SandboxProcess> m_sandbox;
    // Logged in as caisse1, the account whose corrections the server accepts. Tests use it where a
    // refusal must come from something other than a lack of rights.
    std::unique_ptr<SandboxClient> m_editor;
    // Logged in as caisse2, which can record, cancel on an open day, reconcile and reallocate, but
    // gets a 403 for correcting a payment or cancelling on a closed day.
    std::unique_ptr<SandboxClient> m_cashier;
    // Number of bodies built by movement() so far; it goes into each request_id to keep them
    // distinct.
    int m_requests = 0;
};

void TestSandboxMovements::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    // A failed check in initTestCase stops Qt Test from running the test functions, so none of
    // them has to cope with a missing server or client.
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_editor = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    m_cashier = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_editor->loginAs("caisse1"));
    QVERIFY(m_cashier->loginAs("caisse2"));
}

Json TestSandboxMovements::movement(const std::string& kind, const std::string& amount)
{
    // The counter separates bodies built within the same millisecond and the clock separates one
    // run from another. The server answers a known identifier with the entry it already holds, so
    // two bodies sharing one would yield a single movement. The remaining defaults form an entry
    // dated today and paid in cash. An expense gets a category because the server demands one,
    // while a "versement" still needs a client or a document from the caller.
    return Json{{"request_id",
                 "test-" + std::to_string(++m_requests) + "-" + std::to_string(QDateTime::currentMSecsSinceEpoch())},
                {"kind", kind},
                {"operation_day", day()},
                {"method", "especes"},
                {"mode", "partiel"},
                {"amount", amount},
                {"doc_key", ""},
                {"client_code", ""},
                {"label", "Essai"},
                {"category", kind == "depense" ? "Transport" : ""},
                {"payee", ""},
                {"note", ""},
                {"external_ref", ""}};
}

Json TestSandboxMovements::payment(const Json& doc, const std::string& amount)
{
    // The result is valid as long as the amount fits in what the document still has to pay.
    // Callers then break or change one key.
    Json body = movement("versement", amount);
    body["doc_key"] = doc["doc_key"];
    body["client_code"] = doc["client_code"];
    return body;
}

Json TestSandboxMovements::openDocument(const std::function<bool(const Json&)>& accept)
{
    // The limit of 1000 replaces paging: a document beyond it would not be found.
    const auto reply =
        m_editor->get("/api/v1/caisse/documents", {{"q", ""}, {"status", "non_soldee"}, {"limit", "1000"}});
    for (const auto& doc : reply.body["items"]) {
        if (accept(doc))
            return doc;
    }
    // Null tells the caller that nothing matched. Tests check is_object() on it before they read a
    // key.
    return nullptr;
}

Json TestSandboxMovements::document(const Json& docKey)
{
    return m_editor->get("/api/v1/caisse/document", {{"key", docKey.get<std::string>()}}).body["item"];
}

std::pair<Json, Json> TestSandboxMovements::documentPair(std::int64_t cents)
{
    const Json open =
        m_editor->get("/api/v1/caisse/documents", {{"status", "non_soldee"}, {"limit", "1000"}}).body["items"];
    // Both documents must pass this threshold, so that a small payment fits on either one and can
    // be moved in both directions.
    const auto enough = [cents](const Json& d) { return d["remaining_cents"].get<std::int64_t>() >= cents; };
    for (const auto& first : open) {
        if (!enough(first))
            continue;
        for (const auto& second : open) {
            // The key comparison keeps a document from being paired with itself, since both loops
            // walk the same list.
            if (enough(second) && first["client_code"] == second["client_code"]
                && first["doc_key"] != second["doc_key"])
                return {first, second};
        }
    }
    // Both halves are null together, so a test that checks the first one has checked the pair.
    return {nullptr, nullptr};
}

std::int64_t TestSandboxMovements::balance(const std::string& when)
{
    return m_editor->get("/api/v1/caisse/summary", {{"day", when}}).body["balance_cents"].get<std::int64_t>();
}

Json TestSandboxMovements::closingOf(const std::string& when)
{
    return m_editor->get("/api/v1/caisse/summary", {{"day", when}}).body["closing"];
}

Json TestSandboxMovements::record(SandboxClient& who, const Json& body)
{
    const auto reply = who.post("/api/v1/caisse/mouvements", body);
    // A 200 also gives null, because the server uses it to replay an entry already recorded under
    // the same request_id. An object here therefore means that a new movement was created.
    return reply.status == 201 ? reply.body["item"] : Json(nullptr);
}

// Each row gives the text as typed, the status and, for an accepted amount, the cents it must
// become. Refused rows carry 0 cents, which amountText does not look at.
void TestSandboxMovements::amountText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("detail");

    const QString unreadable = QStringLiteral("Montant illisible : écrivez par exemple 12345.50 ou 12 345,50.");
    QTest::newRow("grouped, decimal comma") << "12 345,50" << 201 << qint64(1234550) << "";
    QTest::newRow("decimal point") << "12345.50" << 201 << qint64(1234550) << "";
    // A single decimal stands for tenths, so ",5" becomes 50 cents and not 5.
    QTest::newRow("one decimal") << "12345,5" << 201 << qint64(1234550) << "";
    QTest::newRow("no-break space grouping") << "1\u00a0000" << 201 << qint64(100000) << "";
    QTest::newRow("whole units, blanks around") << "  250 " << 201 << qint64(25000) << "";
    QTest::newRow("empty") << "" << 422 << qint64(0) << "Indiquez un montant.";
    // Blanks count as no amount at all and get the same message as an empty text, not the one for
    // unreadable text.
    QTest::newRow("blank") << "   " << 422 << qint64(0) << "Indiquez un montant.";
    QTest::newRow("letters") << "douze" << 422 << qint64(0) << unreadable;
    // A point is a decimal separator and not a grouping sign, so a text holding both a point and a
    // comma is refused instead of being guessed at.
    QTest::newRow("two separators") << "12.345,50" << 422 << qint64(0) << unreadable;
    // Three digits after the point could be meant as thousands or as decimals; the server refuses
    // the text and does not round it to 12,35 or read it as 12345.
    QTest::newRow("three decimals") << "12.345" << 422 << qint64(0) << unreadable;
    QTest::newRow("currency sign") << "500 F" << 422 << qint64(0) << unreadable;
    QTest::newRow("zero") << "0,00" << 422 << qint64(0) << "Le montant doit être supérieur à zéro.";
    // A minus sign is readable, so the refusal is about the value and shares its message with
    // zero.
    QTest::newRow("negative") << "-5" << 422 << qint64(0) << "Le montant doit être supérieur à zéro.";
}

void TestSandboxMovements::amountText()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(qint64, cents);
    QFETCH(QString, detail);

    // A "fonds" entry needs neither client nor document, which leaves the amount as the one thing
    // that can fail.
    const auto reply = m_cashier->post("/api/v1/caisse/mouvements", movement("fonds", typed.toStdString()));
    QCOMPARE(reply.status, status);
    // For the accepted rows this compares with "", so a success must come without an error
    // message.
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    if (status == 201)
        QCOMPARE(reply.body["item"]["amount_cents"].get<qint64>(), cents);
}

// `change` is a name that entryRefusals translates into an alteration of a valid body, not a value
// sent as it stands. A new row needs its branch there, or the untouched valid body is sent.
void TestSandboxMovements::entryRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    QTest::newRow("no request identifier") << "request_id" << 422 << "Identifiant de saisie (« request_id ») manquant.";
    QTest::newRow("unknown kind") << "kind" << 422
                                  << "Type de mouvement inconnu : versement, depense, fonds ou sortie.";
    // entryRefusals sends 30 February 2024, which has the right form but is not a day of the
    // calendar.
    QTest::newRow("no such day") << "operation_day" << 422 << "Date d’opération invalide : AAAA-MM-JJ attendu.";
    QTest::newRow("unknown method") << "method" << 422
                                    << "Mode de paiement inconnu : especes, mobile_money, carte, virement ou cheque.";
    QTest::newRow("float deposit by card")
        << "fonds by card" << 422 << "Un fond de caisse ou une sortie de caisse se fait en espèces.";
    QTest::newRow("expense without category") << "expense category" << 422 << "Indiquez la catégorie de la dépense.";
    QTest::newRow("expense tied to a document") << "expense document" << 422
                                                << "Seul un versement client se rattache à une pièce ou à un compte "
                                                   "client.";
    QTest::newRow("payment tied to nothing")
        << "no account" << 422 << "Choisissez un compte client ou une pièce Sage pour ce versement.";
    QTest::newRow("unknown document") << "unknown document" << 404 << "Pièce Sage introuvable : 6:FA99999.";
    QTest::newRow("unknown client") << "unknown client" << 404 << "Compte client introuvable : XX999.";
    QTest::newRow("client of another document")
        << "other client" << 422 << "Le compte client ne correspond pas à celui de la pièce.";
    QTest::newRow("whole balance of an estimate") << "estimate solde" << 422
                                                  << "Le solde ne se calcule que sur le net à payer de l’en-tête "
                                                     "Sage : saisissez le montant.";
    // The expected text stops at the bracket and is compared as a prefix, so the figure that
    // follows can vary with the document.
    QTest::newRow("more than the balance")
        << "overpayment" << 409 << "Le montant dépasse le reste à payer de la pièce (";
}

void TestSandboxMovements::entryRefusals()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QString, detail);

    // COMPTOIR is left out because the "other client" row sets that very code, which would be no
    // mismatch on a COMPTOIR document.
    const Json header = openDocument(
        [](const Json& d) { return d["amount_source"] == "sage_entete" && d["client_code"] != "COMPTOIR"; });
    // A document whose amount comes from its lines and not from the Sage header; the "estimate
    // solde" row needs one, as the server will not compute a whole balance for it.
    const Json estimate = openDocument([](const Json& d) { return d["amount_source"] == "lignes_ttc"; });
    QVERIFY(header.is_object() && estimate.is_object());

    // Starts from a payment with nothing else wrong, so that each branch below introduces the one
    // fault its row is named after.
    Json body = payment(header, "100");
    if (change == QLatin1String("request_id")) {
        // Blanks instead of a removed key: an identifier without visible characters counts as
        // missing.
        body["request_id"] = "  ";
    } else if (change == QLatin1String("kind")) {
        body["kind"] = "retrait";
    } else if (change == QLatin1String("operation_day")) {
        body["operation_day"] = "2024-02-30";
    } else if (change == QLatin1String("method")) {
        body["method"] = "bitcoin";
    } else if (change == QLatin1String("fonds by card")) {
        body = movement("fonds", "100");
        body["method"] = "carte";
    } else if (change == QLatin1String("expense category")) {
        body = movement("depense", "100");
        // movement() fills in a category for an expense, so it has to be emptied here.
        body["category"] = "";
    } else if (change == QLatin1String("expense document")) {
        body = movement("depense", "100");
        body["doc_key"] = header["doc_key"];
    } else if (change == QLatin1String("no account")) {
        body = movement("versement", "100");
    } else if (change == QLatin1String("unknown document")) {
        body["doc_key"] = "6:FA99999";
    } else if (change == QLatin1String("unknown client")) {
        // Begun from a bare movement without a document, so that the client lookup is what fails
        // and not the match between client and document.
        body = movement("versement", "100");
        body["client_code"] = "XX999";
    } else if (change == QLatin1String("other client")) {
        body["client_code"] = "COMPTOIR";
    } else if (change == QLatin1String("estimate solde")) {
        body = payment(estimate, "");
        body["mode"] = "solde";
        // In "solde" mode the amount is sent as null, since the server works it out. Here the
        // refusal has to come from the kind of document and not from an amount.
        body["amount"] = nullptr;
    } else if (change == QLatin1String("overpayment")) {
        // Dividing drops the cents and adding one unit then goes over the balance in every case:
        // 12345 cents left gives "124", which is 12400, and 12300 left gives "124" as well.
        body["amount"] = std::to_string(header["remaining_cents"].get<std::int64_t>() / 100 + 1);
    }

    const auto reply = m_cashier->post("/api/v1/caisse/mouvements", body);
    QCOMPARE(reply.status, status);
    QVERIFY2(startsWith(reply.detail(), detail), reply.detail().c_str());
}

void TestSandboxMovements::settleDocument()
{
    // The amount source matters because "solde" is computed from the header's net amount, and the
    // balance must be above zero for there to be something to settle.
    const Json doc = openDocument([](const Json& d) {
        return d["amount_source"] == "sage_entete" && d["remaining_cents"].get<std::int64_t>() > 0;
    });
    QVERIFY(doc.is_object());
    const std::int64_t remaining = doc["remaining_cents"].get<std::int64_t>();
    Json body = payment(doc, "");
    body["mode"] = "solde";
    // No amount is sent, so the value checked below can come from nowhere but the server's own
    // computation of the balance.
    body["amount"] = nullptr;
    body["method"] = "cheque";
    const Json paid = record(*m_cashier, body);
    QVERIFY(paid.is_object());
    QCOMPARE(paid["amount_cents"].get<std::int64_t>(), remaining);
    QCOMPARE(paid["client_code"], doc["client_code"]);
    QCOMPARE(paid["author"], Json("caisse2"));
    QCOMPARE(paid["revision"], Json(0));
    QCOMPARE(paid["voided"], Json(false));
    QCOMPARE(paid["document_type_doc"], doc["type_doc"]);
    QCOMPARE(paid["document_net_cents"], doc["net_cents"]);
    // The document fields on the returned item describe it after the payment, hence 0 and not the
    // balance read earlier.
    QCOMPARE(paid["document_remaining_cents"], Json(0));
    QCOMPARE(paid["document_amount_source"], Json("sage_entete"));

    const Json after = document(doc["doc_key"]);
    QCOMPARE(after["status"], Json("soldee"));
    QCOMPARE(after["remaining_cents"], Json(0));
    // The payment lowers what remains at once but stays counted as unreconciled until it is
    // reconciled with Sage; reconcile() tests that second step.
    QCOMPARE(after["unreconciled_cents"].get<std::int64_t>(),
             doc["unreconciled_cents"].get<std::int64_t>() + remaining);

    const auto linked =
        m_cashier->get("/api/v1/caisse/mouvements",
                       {{"doc_key", doc["doc_key"].get<std::string>()}, {"kind", "versement"}, {"limit", "500"}});
    QCOMPARE(linked.status, 200);
    QVERIFY(std::any_of(linked.body["items"].begin(), linked.body["items"].end(),
                        [&](const Json& m) { return m["id"] == paid["id"]; }));
    // Holds while the document has no more than 500 payments, the limit asked for above.
    QCOMPARE(linked.body["total"].get<std::size_t>(), linked.body["items"].size());

    // Without a new identifier the server would replay the first entry with a 200, and the settled
    // document would not be tested.
    body["request_id"] = "settle-again";
    const auto again = m_cashier->post("/api/v1/caisse/mouvements", body);
    QCOMPARE(again.status, 409);
    QCOMPARE(again.detail(), std::string("Cette pièce est déjà soldée."));
}

void TestSandboxMovements::requestIdRecordsOnce()
{
    const std::int64_t before = balance(day());
    Json body = movement("fonds", "1 000");
    const auto first = m_cashier->post("/api/v1/caisse/mouvements", body);
    QCOMPARE(first.status, 201);
    // The amount and label are changed under the same identifier to show that the repeat returns
    // the stored entry and neither updates it nor records a second one.
    body["amount"] = "9 999";
    body["label"] = "Autre chose";
    const auto repeat = m_cashier->post("/api/v1/caisse/mouvements", body);
    QCOMPARE(repeat.status, 200);
    QCOMPARE(repeat.body, first.body);
    // Another account gets neither the entry nor a new one.
    const auto elsewhere = m_editor->post("/api/v1/caisse/mouvements", body);
    // Identifiers are tied to the account that used them: a second account is refused, so it does
    // not receive the entry of the first.
    QCOMPARE(elsewhere.status, 409);
    QCOMPARE(elsewhere.detail(),
             std::string("Cet identifiant de saisie (« request_id ») a déjà servi pour un autre compte."));
    // One entry of 1 000 units is 100000 cents. Had either of the later posts been recorded, the
    // balance would also hold 999900 more.
    QCOMPARE(balance(day()), before + 100000);
}

void TestSandboxMovements::cancel()
{
    // More than 1000 cents must be left so that the payment of 10 units fits and the document
    // stays open after it.
    const Json doc = openDocument([](const Json& d) {
        return d["amount_source"] == "sage_entete" && d["remaining_cents"].get<std::int64_t>() > 1000;
    });
    QVERIFY(doc.is_object());
    const Json paid = record(*m_cashier, payment(doc, "10"));
    QVERIFY(paid.is_object());
    const std::string path = "/api/v1/caisse/mouvements/" + std::to_string(paid["id"].get<std::int64_t>()) + "/annuler";
    // Read after the payment, so it already holds the 1000 cents that the cancellation must take
    // off again.
    const std::int64_t before = balance(day());

    // A reason made of a space and a tab is empty once trimmed, and the movement stays live: the
    // next request still manages to cancel it.
    const auto blank = m_cashier->post(path, Json{{"reason", " \t "}});
    QCOMPARE(blank.status, 422);
    QCOMPARE(blank.detail(), std::string("Indiquez le motif de l’annulation."));

    const auto done = m_cashier->post(path, Json{{"reason", "  Saisi deux fois "}});
    QCOMPARE(done.status, 200);
    QCOMPARE(done.body["item"]["voided"], Json(true));
    QCOMPARE(done.body["item"]["void_reason"], Json("Saisi deux fois"));
    QCOMPARE(balance(day()), before - 1000);
    // `doc` was read before the payment, so equality means the document got its whole balance
    // back.
    QCOMPARE(document(doc["doc_key"])["remaining_cents"], doc["remaining_cents"]);

    const auto again = m_cashier->post(path, Json{{"reason", "encore"}});
    QCOMPARE(again.status, 409);
    QCOMPARE(again.detail(), std::string("Ce mouvement est déjà annulé."));
}

void TestSandboxMovements::reconcile()
{
    const Json doc = openDocument([](const Json& d) {
        return d["amount_source"] == "sage_entete" && d["remaining_cents"].get<std::int64_t>() > 1000;
    });
    QVERIFY(doc.is_object());
    const Json paid = record(*m_cashier, payment(doc, "10"));
    // A payment on the client's account with no document, to show that reconciliation needs a Sage
    // document and not just a client.
    Json onAccount = movement("versement", "10");
    onAccount["client_code"] = doc["client_code"];
    const Json unlinked = record(*m_cashier, onAccount);
    const Json expense = record(*m_cashier, movement("depense", "10"));
    QVERIFY(paid.is_object() && unlinked.is_object() && expense.is_object());

    const auto noDocument = m_cashier->post(movementPath(unlinked, "rapprocher"), Json::object());
    QCOMPARE(noDocument.status, 409);
    QCOMPARE(noDocument.detail(), std::string("Ce versement n’est lié à aucune pièce Sage : rien à rapprocher."));
    const auto notPayment = m_cashier->post(movementPath(expense, "rapprocher"), Json::object());
    QCOMPARE(notPayment.status, 409);
    QCOMPARE(notPayment.detail(), std::string("Seul un versement client se rapproche avec Sage."));

    // Read once the payment is on the document, so its 1000 cents are already part of
    // unreconciled_cents.
    const Json before = document(doc["doc_key"]);
    const auto done = m_cashier->post(movementPath(paid, "rapprocher"), Json::object());
    QCOMPARE(done.status, 200);
    QCOMPARE(done.body["item"]["reconciled"], Json(true));
    const Json after = document(doc["doc_key"]);
    // Reconciling moves the 1000 cents from the unreconciled sum to the sum paid in Sage. What
    // remains to pay is the same before and after, because the payment already counted.
    QCOMPARE(after["sage_paid_cents"].get<std::int64_t>(), before["sage_paid_cents"].get<std::int64_t>() + 1000);
    QCOMPARE(after["unreconciled_cents"].get<std::int64_t>(), before["unreconciled_cents"].get<std::int64_t>() - 1000);
    QCOMPARE(after["remaining_cents"], before["remaining_cents"]);

    // std::pair deduces const char* for both members, which gives the three pairs one type
    // although the texts differ in length; the braced list requires that.
    for (const auto& [verb, detail] :
         {std::pair{"rapprocher", "Ce versement est déjà rapproché avec Sage."},
          std::pair{"annuler", "Un versement rapproché avec Sage ne peut plus être annulé."},
          std::pair{"affecter", "Un versement rapproché avec Sage ne peut plus être réaffecté."}}) {
        // One body serves the three verbs, with the reason for "annuler" and the key for
        // "affecter". The account with the correction right sends it, so the refusal is due to the
        // reconciled state.
        const auto refused = m_editor->post(movementPath(paid, verb), Json{{"reason", "essai"}, {"doc_key", "x"}});
        QCOMPARE(refused.status, 409);
        QCOMPARE(refused.detail(), std::string(detail));
    }
}

// Each refused row breaks one rule and keeps the rest valid, and the last row breaks none. The
// revision is the number the form claims to start from, while the freshly recorded movement is at
// 0.
void TestSandboxMovements::correctionRules_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    QTest::newRow("without the right") << "caisse2"
                                       << "versement" << 0 << "Erreur de frappe"
                                       << "20" << 403 << "Droit de correction requis pour modifier un versement.";
    QTest::newRow("not a payment") << "caisse1"
                                   << "depense" << 0 << "Erreur de frappe"
                                   << "20" << 409 << "Seul un versement client peut être corrigé.";
    // The message quotes the movement's current revision, 0, and not the 3 that was sent.
    QTest::newRow("stale revision") << "caisse1"
                                    << "versement" << 3 << "Erreur de frappe"
                                    << "20" << 409
                                    << "Ce versement a été modifié entre-temps (révision 0). Rouvrez-le pour partir "
                                       "de sa version actuelle.";
    // Surrounding blanks are removed before counting: seven characters were typed, but three are
    // left.
    QTest::newRow("reason of three letters")
        << "caisse1"
        << "versement" << 0 << "  abc  "
        << "20" << 422 << "Indiquez un motif de correction d’au moins 4 caractères.";
    // The minimum applies to characters. Counted in UTF-8 bytes, this reason would be six long and
    // would pass.
    QTest::newRow("three accented letters, six bytes")
        << "caisse1"
        << "versement" << 0 << "éèà"
        << "20" << 422 << "Indiquez un motif de correction d’au moins 4 caractères.";
    QTest::newRow("three letters between line breaks and tabs")
        << "caisse1"
        << "versement" << 0 << "\n\tabc\r\n"
        << "20" << 422 << "Indiquez un motif de correction d’au moins 4 caractères.";
    QTest::newRow("unreadable amount") << "caisse1"
                                       << "versement" << 0 << "Erreur de frappe"
                                       << "vingt" << 422
                                       << "Montant illisible : écrivez par exemple 12345.50 ou 12 345,50.";
    // The shortest reason accepted, which pins the limit at four from the other side.
    QTest::newRow("reason of four letters") << "caisse1"
                                            << "versement" << 0 << "abcd"
                                            << "20" << 200 << "";
}

// 2^64 - 1 is an integer in JSON, but not one the server can hold: it must be
// refused as such, not read as -1.
void TestSandboxMovements::revisionPastSignedIntegers()
{
    // The movement is recorded normally first, so it exists at revision 0 and the correction has
    // just one unusable field.
    Json body = movement("versement", "10");
    body["client_code"] = "COMPTOIR";
    const Json recorded = record(*m_cashier, body);
    QVERIFY(recorded.is_object());
    const auto reply =
        m_editor->post("/api/v1/caisse/mouvements/" + std::to_string(recorded["id"].get<std::int64_t>()) + "/modifier",
                       Json{{"revision", std::numeric_limits<std::uint64_t>::max()},
                            {"mode", "partiel"},
                            {"amount", "20"},
                            {"method", "carte"},
                            {"operation_day", day()},
                            {"label", "Corrigé"},
                            {"note", ""},
                            {"external_ref", ""},
                            {"reason", "Erreur de frappe"}});
    // A 422 and not a 409: the value is refused as a field, before it could be compared with the
    // movement's revision and reported as stale.
    QCOMPARE(reply.status, 422);
    QCOMPARE(QString::fromStdString(reply.detail()),
             QStringLiteral("Le champ « revision » doit être un nombre entier."));
}

void TestSandboxMovements::correctionRules()
{
    QFETCH(QString, who);
    QFETCH(QString, kind);
    QFETCH(int, revision);
    QFETCH(QString, reason);
    QFETCH(QString, amount);
    QFETCH(int, status);
    QFETCH(QString, detail);

    Json body = movement(kind.toStdString(), "10");
    // A payment must name a client or a document, while an expense that names one is refused, so
    // the code depends on the kind. Otherwise the "not a payment" row would fail at entry and not
    // reach the correction.
    body["client_code"] = kind == QLatin1String("versement") ? "COMPTOIR" : "";
    const Json recorded = record(*m_cashier, body);
    QVERIFY(recorded.is_object());
    // The cashier records each movement, and `who` picks the account that tries to correct it.
    SandboxClient& client = who == QLatin1String("caisse1") ? *m_editor : *m_cashier;
    const auto reply =
        client.post("/api/v1/caisse/mouvements/" + std::to_string(recorded["id"].get<std::int64_t>()) + "/modifier",
                    Json{{"revision", revision},
                         {"mode", "partiel"},
                         {"amount", amount.toStdString()},
                         {"method", "carte"},
                         {"operation_day", day()},
                         {"label", "Corrigé"},
                         {"note", ""},
                         {"external_ref", ""},
                         {"reason", reason.toStdString()}});
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    if (status == 200) {
        // 20 units make 2000 cents, and the first correction takes the revision from 0 to 1.
        QCOMPARE(reply.body["item"]["amount_cents"], Json(2000));
        QCOMPARE(reply.body["item"]["method"], Json("carte"));
        QCOMPARE(reply.body["item"]["revision"], Json(1));
    }
}

void TestSandboxMovements::correctionHistory()
{
    Json body = movement("versement", "1 000");
    body["client_code"] = "COMPTOIR";
    const Json recorded = record(*m_cashier, body);
    QVERIFY(recorded.is_object());
    const std::string base = "/api/v1/caisse/mouvements/" + std::to_string(recorded["id"].get<std::int64_t>());
    // Read after the entry, so the 100000 cents first recorded are included and what follows
    // measures the corrections alone.
    const std::int64_t before = balance(day());
    const auto correction = [&](const Json& revision, const std::string& amount) {
        return m_editor->post(base + "/modifier",
                              Json{{"revision", revision},
                                   {"mode", "partiel"},
                                   {"amount", amount},
                                   {"method", "especes"},
                                   {"operation_day", day()},
                                   {"label", "Essai"},
                                   {"note", ""},
                                   {"external_ref", ""},
                                   {"reason", "Montant mal saisi"}});
    };
    // A null revision is accepted and the correction applied without a match; it still raises the
    // movement to revision 1.
    QCOMPARE(correction(nullptr, "1 500").status, 200);
    // Revision 0 became stale with the previous correction, so this one is refused and must leave
    // neither a change nor a history line.
    QCOMPARE(correction(0, "1 200").status, 409);
    QCOMPARE(correction(1, "1 200").status, 200);
    // From 1 000 to 1 200 units is 20000 cents. The 1 500 in between must leave nothing behind in
    // the balance.
    QCOMPARE(balance(day()), before + 20000);

    const auto history = m_editor->get(base + "/modifications");
    QCOMPARE(history.status, 200);
    const Json& items = history.body["items"];
    // Two lines for three attempts, as the refused one is not recorded. They come oldest first,
    // and the old amount of the second line is the new amount of the first.
    QCOMPARE(items.size(), std::size_t{2});
    QCOMPARE(items[0]["author"], Json("caisse1"));
    QCOMPARE(items[0]["reason"], Json("Montant mal saisi"));
    QCOMPARE(items[0]["old_values"]["amount_cents"], Json(100000));
    QCOMPARE(items[0]["new_values"]["amount_cents"], Json(150000));
    QCOMPARE(items[1]["old_values"]["amount_cents"], Json(150000));
    QCOMPARE(items[1]["new_values"]["amount_cents"], Json(120000));
    QVERIFY(items[1]["created_at"].is_string());
    // Corrections and reallocations have separate histories; a correction writes nothing in the
    // second.
    QCOMPARE(m_editor->get(base + "/affectations").body["items"], Json::array());
    // An unknown movement gives a 404, which sets it apart from a known movement whose list is
    // empty.
    QCOMPARE(m_editor->get("/api/v1/caisse/mouvements/99999999/modifications").status, 404);
}

// `extraCents` is added to the payment and not to the document: with 1, the payment is one cent
// larger than the balance it is moved onto.
void TestSandboxMovements::reallocation_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("extraCents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    QTest::newRow("balance exactly covers the payment") << "same client" << qint64(0) << 200 << "";
    QTest::newRow("balance one cent short") << "same client" << qint64(1) << 409 << "Le reste de cette pièce (";
    QTest::newRow("document of another client")
        << "other client" << qint64(0) << 409 << "Cette pièce appartient à un autre client que celui du versement.";
    QTest::newRow("settled document") << "settled" << qint64(0) << 409
                                      << "Cette pièce n’est pas ouverte : elle est soldée ou son montant est à "
                                         "vérifier.";
    QTest::newRow("unknown document") << "unknown" << qint64(0) << 404 << "Pièce Sage introuvable : 6:FA99999.";
}

void TestSandboxMovements::reallocation()
{
    QFETCH(QString, target);
    QFETCH(qint64, extraCents);
    QFETCH(int, status);
    QFETCH(QString, detail);

    // A payment on a client account, exactly as large as an open document of the
    // same client (plus `extraCents`), moved onto that document.
    const Json settled =
        m_cashier->get("/api/v1/caisse/documents", {{"status", "soldee"}, {"limit", "1000"}}).body["items"];
    // Finds a settled document of the given client, or null when there is none. It serves both to
    // choose `doc` and, later, to name the target of the "settled" row.
    const auto settledOf = [&](const Json& client) {
        const auto it =
            std::find_if(settled.begin(), settled.end(), [&](const Json& d) { return d["client_code"] == client; });
        return it == settled.end() ? Json(nullptr) : *it;
    };
    // For the "settled" row the client must also own a settled document. Without that condition
    // the target could belong to someone else and the refusal would be about the client.
    const Json doc = openDocument([&](const Json& d) {
        return d["client_code"] != "COMPTOIR" && d["remaining_cents"].get<std::int64_t>() > 0
            && d["remaining_cents"].get<std::int64_t>() < 100'000'000
            && (target != QLatin1String("settled") || settledOf(d["client_code"]).is_object());
    });
    QVERIFY(doc.is_object());
    // With 1205 cents left and one extra, the payment is 1206 and is typed as "12,06".
    const std::int64_t amount = doc["remaining_cents"].get<std::int64_t>() + extraCents;
    Json body = movement("versement", typedAmount(amount));
    // The client is set but doc_key stays empty: the payment starts on the account, which is why
    // the history below has "" as the old key.
    body["client_code"] = doc["client_code"];
    const Json paid = record(*m_cashier, body);
    QVERIFY(paid.is_object());
    QCOMPARE(paid["amount_cents"].get<std::int64_t>(), amount);

    // The document itself is the target unless the row asks for another one, and the balance rows
    // rely on this default.
    std::string targetKey = doc["doc_key"].get<std::string>();
    if (target == QLatin1String("other client"))
        targetKey = openDocument([&](const Json& d) { return d["client_code"] != doc["client_code"]; })["doc_key"]
                        .get<std::string>();
    if (target == QLatin1String("settled"))
        targetKey = settledOf(doc["client_code"])["doc_key"].get<std::string>();
    if (target == QLatin1String("unknown"))
        targetKey = "6:FA99999";

    const std::int64_t cashBefore = balance(day());
    const std::string base = "/api/v1/caisse/mouvements/" + std::to_string(paid["id"].get<std::int64_t>());
    const auto reply = m_cashier->post(base + "/affecter", Json{{"doc_key", targetKey}});
    QCOMPARE(reply.status, status);
    QVERIFY2(startsWith(reply.detail(), detail), reply.detail().c_str());
    // Moving a payment between an account and a document changes no cash, whether the move is
    // accepted or refused.
    QCOMPARE(balance(day()), cashBefore);
    const Json history = m_cashier->get(base + "/affectations").body["items"];
    // A refused move must not leave a line in the history either.
    if (status != 200) {
        QCOMPARE(history, Json::array());
        return;
    }
    QCOMPARE(reply.body["item"]["doc_key"], Json(targetKey));
    // The payment was made exactly as large as the balance, so the document ends at zero and
    // changes status.
    QCOMPARE(document(targetKey)["remaining_cents"], Json(0));
    QCOMPARE(document(targetKey)["status"], Json("soldee"));
    QCOMPARE(history.size(), std::size_t{1});
    QCOMPARE(history[0]["old_doc_key"], Json(""));
    QCOMPARE(history[0]["new_doc_key"], Json(targetKey));
    QCOMPARE(history[0]["author"], Json("caisse2"));
    // Repeating an accepted move is refused, so the history does not gain a line from one document
    // to the same document.
    const auto same = m_cashier->post(base + "/affecter", Json{{"doc_key", targetKey}});
    QCOMPARE(same.status, 409);
    QCOMPARE(same.detail(), std::string("Le versement est déjà lié à cette pièce."));
}

// `state` is what refusedByState does to the movement beforehand, and `verb` is the operation that
// must then be refused with a 409.
void TestSandboxMovements::refusedByState_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("detail");

    QTest::newRow("correction of a cancelled payment") << "cancelled"
                                                       << "modifier"
                                                       << "Un mouvement annulé ne peut plus être corrigé.";
    QTest::newRow("correction of a reconciled payment")
        << "reconciled"
        << "modifier"
        << "Un versement rapproché avec Sage ne peut plus être corrigé.";
    QTest::newRow("reconciliation of a cancelled payment") << "cancelled"
                                                           << "rapprocher"
                                                           << "Un mouvement annulé ne se rapproche pas.";
    QTest::newRow("reallocation of a cancelled payment") << "cancelled"
                                                         << "affecter"
                                                         << "Un mouvement annulé ne peut pas être réaffecté.";
    QTest::newRow("reallocation of an expense") << "expense"
                                                << "affecter"
                                                << "Seul un versement client peut être réaffecté.";
}

void TestSandboxMovements::refusedByState()
{
    QFETCH(QString, state);
    QFETCH(QString, verb);
    QFETCH(QString, detail);

    // The request itself is valid and sent with the correction right: only the
    // movement's state may refuse it.
    const auto [doc, other] = documentPair(100000);
    // The second document is needed as a valid target for "affecter"; it is null exactly when this
    // one is.
    QVERIFY(doc.is_object());
    // An expense has no document, so for that state the pair merely supplies the target.
    const Json recorded =
        record(*m_cashier, state == QLatin1String("expense") ? movement("depense", "10") : payment(doc, "10"));
    QVERIFY(recorded.is_object());
    if (state == QLatin1String("cancelled"))
        QCOMPARE(m_cashier->post(movementPath(recorded, "annuler"), Json{{"reason", "Saisi deux fois"}}).status, 200);
    if (state == QLatin1String("reconciled"))
        QCOMPARE(m_cashier->post(movementPath(recorded, "rapprocher"), Json::object()).status, 200);

    const auto reply =
        m_editor->post(movementPath(recorded, verb.toStdString()), operationBody(verb, recorded, day(), other));
    QCOMPARE(reply.status, 409);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    // Both histories are read, whichever verb was tried, to show that the refusal left no line in
    // either.
    QCOMPARE(m_editor->get(movementPath(recorded, "modifications")).body["items"], Json::array());
    QCOMPARE(m_editor->get(movementPath(recorded, "affectations")).body["items"], Json::array());
}

// `overBalanceCents` is added to the largest amount the correction may reach, so 0 sits on the
// limit and 1 just above it.
void TestSandboxMovements::correctionAgainstDocument_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("overBalanceCents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    QTest::newRow("whole balance, other live payments counted") << "header"
                                                                << "solde" << qint64(0) << 200 << "";
    QTest::newRow("typed amount equal to the balance") << "header"
                                                       << "partiel" << qint64(0) << 200 << "";
    QTest::newRow("typed amount one cent over the balance")
        << "header"
        << "partiel" << qint64(1) << 409 << "Le montant dépasse le reste à payer de la pièce (";
    QTest::newRow("whole balance of an estimate")
        << "estimate"
        << "solde" << qint64(0) << 422
        << "Le solde ne se calcule que sur le net à payer de l’en-tête Sage : saisissez le montant.";
    QTest::newRow("whole balance of a payment on a client account")
        << "account"
        << "solde" << qint64(0) << 422 << "Le mode « solde » demande une pièce Sage.";
}

void TestSandboxMovements::correctionAgainstDocument()
{
    QFETCH(QString, link);
    QFETCH(QString, mode);
    QFETCH(qint64, overBalanceCents);
    QFETCH(int, status);
    QFETCH(QString, detail);

    // The "account" row also looks for a header document, but takes just its client from it.
    const std::string source = link == QLatin1String("estimate") ? "lignes_ttc" : "sage_entete";
    const Json doc = openDocument([&](const Json& d) {
        // A balance of 100000 cents leaves room for the three payments below, which come to 6000
        // together.
        return d["amount_source"] == source && d["remaining_cents"].get<std::int64_t>() >= 100000;
    });
    QVERIFY(doc.is_object());
    Json body = payment(doc, "10");
    // Clearing the key while keeping the client turns the payment into one on the client's
    // account.
    if (link == QLatin1String("account"))
        body["doc_key"] = "";
    const Json paid = record(*m_cashier, body);
    QVERIFY(paid.is_object());

    // Beside the payment corrected, the document holds a reconciled payment,
    // which still counts, and a cancelled one, which does not.
    const std::int64_t available = doc["remaining_cents"].get<std::int64_t>() - 2000;
    // With 100000 cents left at first, the reconciled 2000 brings the limit to 98000. The
    // corrected payment's own 1000 does not reduce it, since the new amount replaces it, and the
    // cancelled 3000 no longer counts. The other two links expect a refusal in "solde" mode, so
    // they use neither these payments nor `available`.
    if (link == QLatin1String("header")) {
        const Json reconciled = record(*m_cashier, payment(doc, "20"));
        const Json cancelled = record(*m_cashier, payment(doc, "30"));
        QVERIFY(reconciled.is_object() && cancelled.is_object());
        QCOMPARE(m_cashier->post(movementPath(reconciled, "rapprocher"), Json::object()).status, 200);
        QCOMPARE(m_cashier->post(movementPath(cancelled, "annuler"), Json{{"reason", "Doublon"}}).status, 200);
    }

    Json change = correction(paid);
    change["mode"] = mode.toStdString();
    // In "solde" mode no amount is sent, and the server has to arrive at `available` by itself; in
    // "partiel" mode the same figure is typed in.
    change["amount"] = mode == QLatin1String("solde") ? Json(nullptr) : Json(typedAmount(available + overBalanceCents));
    const auto reply = m_editor->post(movementPath(paid, "modifier"), change);
    QCOMPARE(reply.status, status);
    QVERIFY2(startsWith(reply.detail(), detail), reply.detail().c_str());
    const Json history = m_editor->get(movementPath(paid, "modifications")).body["items"];
    if (status != 200) {
        QCOMPARE(history, Json::array());
        return;
    }
    // Both accepted rows end on the same amount, so computing the balance and checking a typed
    // amount must count the other payments alike.
    QCOMPARE(reply.body["item"]["amount_cents"].get<std::int64_t>(), available);
    QCOMPARE(history.size(), std::size_t{1});
    QCOMPARE(history[0]["new_values"]["amount_cents"].get<std::int64_t>(), available);
    // The history keeps the mode the form was sent with, although the resulting amount is the same
    // for both.
    QCOMPARE(history[0]["new_values"]["mode"], Json(mode.toStdString()));
    const Json after = document(doc["doc_key"]);
    QCOMPARE(after["remaining_cents"], Json(0));
    QCOMPARE(after["status"], Json("soldee"));
}

void TestSandboxMovements::correctionKeepsOldAndNewValues()
{
    Json body = movement("versement", "10");
    body["client_code"] = "COMPTOIR";
    // Dated yesterday so that the correction can also change the day, which requires that
    // yesterday is not closed yet.
    body["operation_day"] = day(-1);
    body["note"] = "Premier passage";
    body["external_ref"] = "REC-1";
    const Json paid = record(*m_cashier, body);
    QVERIFY(paid.is_object());
    const std::int64_t before = balance(day(-1));

    Json change = correction(paid);
    // The blanks, line break and tab around the amount, label and reason are there to show that
    // they are trimmed: the history must hold 1250, "Règlement corrigé" and "Ticket mal lu".
    change["amount"] = " 12,50 ";
    change["method"] = "carte";
    change["operation_day"] = day();
    change["label"] = "  Règlement corrigé ";
    change["note"] = "Vu avec le client";
    change["external_ref"] = "REC-2";
    change["reason"] = "\n Ticket mal lu \t";
    const auto reply = m_editor->post(movementPath(paid, "modifier"), change);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body["item"]["revision"], Json(1));
    // Yesterday loses the full 1000 cents, since the payment has left that day; the new amount of
    // 1250 plays no part in it.
    QCOMPARE(balance(day(-1)), before - 1000);

    const auto history = m_cashier->get(movementPath(paid, "modifications"));
    QCOMPARE(history.status, 200);
    QCOMPARE(history.body["items"].size(), std::size_t{1});
    // Refers into `history`, which lives to the end of the function.
    const Json& line = history.body["items"][0];
    QCOMPARE(line["author"], Json("caisse1"));
    QCOMPARE(line["reason"], Json("Ticket mal lu"));
    QVERIFY(line["created_at"].is_string());
    // Being text is not enough: the time must also parse as an ISO date and time.
    QVERIFY(QDateTime::fromString(QString::fromStdString(line["created_at"].get<std::string>()), Qt::ISODateWithMs)
                .isValid());
    const Json oldValues{{"amount_cents", 1000},     {"mode", "partiel"}, {"method", "especes"},
                         {"operation_day", day(-1)}, {"label", "Essai"},  {"note", "Premier passage"},
                         {"external_ref", "REC-1"}};
    const Json newValues{{"amount_cents", 1250},
                         {"mode", "partiel"},
                         {"method", "carte"},
                         {"operation_day", day()},
                         {"label", "Règlement corrigé"},
                         {"note", "Vu avec le client"},
                         {"external_ref", "REC-2"}};
    // Compares key by key, so a difference stops at the field concerned, and further keys in the
    // stored values do not matter.
    for (const auto& [key, value] : oldValues.items())
        QCOMPARE(line["old_values"][key], value);
    for (const auto& [key, value] : newValues.items())
        QCOMPARE(line["new_values"][key], value);
}

void TestSandboxMovements::concurrentCorrectionsApplyOnce()
{
    Json body = movement("versement", "10");
    body["client_code"] = "COMPTOIR";
    const Json paid = record(*m_cashier, body);
    QVERIFY(paid.is_object());

    // Four forms opened on the same revision are saved at the same moment, each
    // on its own connection.
    constexpr int writers = 4;
    // Declared before `replies`, and so destroyed after it. If a check returns early, the futures
    // from std::async wait for their threads in their destructors, while the latch those threads
    // use still exists.
    std::latch ready(writers);
    std::vector<std::future<SandboxReply>> replies;
    for (int i = 0; i < writers; ++i) {
        Json change = correction(paid);
        // Amounts of 20 to 23 make the four requests different corrections and not repeats of one.
        change["amount"] = std::to_string(20 + i);
        // The async policy is required: a deferred task would run inside the first get(), alone,
        // and wait at the latch for three others that had not started. `change` is copied because
        // it ends with each turn of the loop, while the movement and the latch outlive the
        // threads.
        replies.push_back(std::async(std::launch::async, [&, change] {
            SandboxClient writer(m_sandbox->baseUrl());
            writer.setToken(m_editor->token());
            // Each thread has its client ready before it waits here, so the four posts leave
            // together once the last one arrives.
            ready.arrive_and_wait();
            return writer.post(movementPath(paid, "modifier"), change);
        }));
    }
    int applied = 0;
    for (auto& pending : replies) {
        const SandboxReply reply = pending.get();
        if (reply.status == 200) {
            ++applied;
            continue;
        }
        QCOMPARE(reply.status, 409);
        // Which request wins is not fixed, but the others must find revision 1, left by the one
        // correction that was applied.
        QCOMPARE(reply.detail(),
                 std::string("Ce versement a été modifié entre-temps (révision 1). Rouvrez-le pour "
                             "partir de sa version actuelle."));
    }
    QCOMPARE(applied, 1);
    // The history confirms that the three refused requests stored nothing.
    QCOMPARE(m_editor->get(movementPath(paid, "modifications")).body["items"].size(), std::size_t{1});
}

void TestSandboxMovements::reallocationBetweenDocuments()
{
    const auto [from, to] = documentPair(100000);
    QVERIFY(from.is_object());
    const Json paid = record(*m_cashier, payment(from, "10"));
    QVERIFY(paid.is_object());
    const std::int64_t cash = balance(day());
    // Read again after the payment: the `from` snapshot is older and still shows the balance
    // without these 1000 cents.
    const std::int64_t fromRemaining = document(from["doc_key"])["remaining_cents"].get<std::int64_t>();
    const std::int64_t toRemaining = document(to["doc_key"])["remaining_cents"].get<std::int64_t>();

    const auto moved = m_cashier->post(movementPath(paid, "affecter"), Json{{"doc_key", to["doc_key"]}});
    QCOMPARE(moved.status, 200);
    QCOMPARE(moved.body["item"]["doc_key"], to["doc_key"]);
    // Apart from the document, the movement must stay as it was. That includes its revision, so a
    // reallocation does not make an open correction form stale.
    for (const char* key :
         {"amount_cents", "operation_day", "method", "client_code", "label", "revision", "voided", "reconciled"})
        QCOMPARE(moved.body["item"][key], paid[key]);
    QCOMPARE(balance(day()), cash);
    QCOMPARE(document(from["doc_key"])["remaining_cents"].get<std::int64_t>(), fromRemaining + 1000);
    QCOMPARE(document(to["doc_key"])["remaining_cents"].get<std::int64_t>(), toRemaining - 1000);

    // Moving the payment back is accepted, because the first document recovered the 1000 cents
    // when the payment left it.
    QCOMPARE(m_cashier->post(movementPath(paid, "affecter"), Json{{"doc_key", from["doc_key"]}}).status, 200);
    const Json history = m_cashier->get(movementPath(paid, "affectations")).body["items"];
    QCOMPARE(history.size(), std::size_t{2});
    // The lines come oldest first, and the old key of the second is the new key of the first.
    QCOMPARE(history[0]["old_doc_key"], from["doc_key"]);
    QCOMPARE(history[0]["new_doc_key"], to["doc_key"]);
    QCOMPARE(history[1]["old_doc_key"], to["doc_key"]);
    QCOMPARE(history[1]["new_doc_key"], from["doc_key"]);
    QVERIFY(history[1]["created_at"].is_string());
    QCOMPARE(m_cashier->get(movementPath(paid, "modifications")).body["items"], Json::array());
}

// `expectedShift` is the change, in cents, that the operation must make to the expected cash of
// the closed day; a refused operation makes none.
void TestSandboxMovements::closedDayOperations_data()
{
    QTest::addColumn<QString>("who");
    // The payment is first moved onto the closed day by a cashier with the right.
    QTest::addColumn<bool>("onClosedDay");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<qint64>("expectedShift");

    const QString cancelRight = QStringLiteral("Droit de correction requis pour annuler une écriture clôturée.");
    const QString correctRight = QStringLiteral("Droit de correction requis pour modifier un versement.");
    // The payment comes from today at 10,00 and is corrected to 25,00 on the closed day, which did
    // not hold it before, so the whole 2500 is added.
    QTest::newRow("correction into the closed day") << "caisse1" << false << "modifier" << 200 << "" << qint64(2500);
    QTest::newRow("correction into the closed day without the right")
        << "caisse2" << false << "modifier" << 403 << correctRight << qint64(0);
    // The payment already counts for 1000 cents on that day, so raising it to 2500 adds the
    // difference, 1500.
    QTest::newRow("correction on the closed day") << "caisse1" << true << "modifier" << 200 << "" << qint64(1500);
    QTest::newRow("correction on the closed day without the right")
        << "caisse2" << true << "modifier" << 403 << correctRight << qint64(0);
    // The cancelled payment takes its 1000 cents out of the expected cash.
    QTest::newRow("cancellation on the closed day") << "caisse1" << true << "annuler" << 200 << "" << qint64(-1000);
    QTest::newRow("cancellation on the closed day without the right")
        << "caisse2" << true << "annuler" << 403 << cancelRight << qint64(0);
    // This row and the next need no correction right even on a closed day: linking a payment to
    // Sage or to another document leaves the cash alone.
    QTest::newRow("reconciliation without the right") << "caisse2" << true << "rapprocher" << 200 << "" << qint64(0);
    QTest::newRow("reallocation without the right") << "caisse2" << true << "affecter" << 200 << "" << qint64(0);
}

void TestSandboxMovements::closedDayOperations()
{
    QFETCH(QString, who);
    QFETCH(bool, onClosedDay);
    QFETCH(QString, verb);
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(qint64, expectedShift);

    // The last closed day as the server reports it. The test needs a day closed beforehand, which
    // is why the value has to be text and not null.
    const Json locked = m_editor->get("/api/v1/caisse/meta").body["locked_until"];
    QVERIFY(locked.is_string());
    const std::string closed = locked.get<std::string>();
    const auto [doc, other] = documentPair(100000);
    QVERIFY(doc.is_object());
    Json paid = record(*m_cashier, payment(doc, "10"));
    QVERIFY(paid.is_object());
    // A new entry dated on a closed day is refused, so the payment is recorded today and then
    // moved there by a correction.
    if (onClosedDay) {
        Json move = correction(paid);
        move["operation_day"] = closed;
        const Json opened = closingOf(closed);
        const auto moved = m_editor->post(movementPath(paid, "modifier"), move);
        QCOMPARE(moved.status, 200);
        // Takes over the corrected item with its new revision, 1. The body built below copies that
        // number, and the older one would be refused as stale.
        paid = moved.body["item"];
        QCOMPARE(closingOf(closed)["expected_cents"].get<std::int64_t>(),
                 opened["expected_cents"].get<std::int64_t>() + 1000);
    }

    // Read after the move onto the closed day, so the shift measures just the operation under
    // test. Comparing with this value also keeps the rows independent of what earlier ones left on
    // the same day.
    const Json before = closingOf(closed);
    SandboxClient& client = who == QLatin1String("caisse1") ? *m_editor : *m_cashier;
    const auto reply = client.post(movementPath(paid, verb.toStdString()), operationBody(verb, paid, closed, other));
    QCOMPARE(reply.status, status);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
    if (status == 200)
        QCOMPARE(reply.body["item"]["closed"], Json(true));

    // The day is closed again with the cash counted at its closing; only the
    // expected cash follows the change.
    const Json after = closingOf(closed);
    QCOMPARE(after["counted_cents"], before["counted_cents"]);
    QCOMPARE(after["expected_cents"].get<std::int64_t>(), before["expected_cents"].get<std::int64_t>() + expectedShift);
    // The difference is counted minus expected, and it has to be worked out again when the
    // expected cash changes.
    QCOMPARE(after["difference_cents"].get<std::int64_t>(),
             after["counted_cents"].get<std::int64_t>() - after["expected_cents"].get<std::int64_t>());
}

void TestSandboxMovements::closedDay()
{
    const std::string yesterday = day(-1);
    // The test depends on yesterday being open, otherwise the two entries and the closing below
    // would be refused.
    QVERIFY(m_editor->get("/api/v1/caisse/summary", {{"day", yesterday}}).body["closing"].is_null());
    Json cash = movement("versement", "5 000");
    cash["client_code"] = "COMPTOIR";
    cash["operation_day"] = yesterday;
    const Json first = record(*m_cashier, cash);
    // A new identifier turns the same body into a second payment; with the old one the server
    // would replay the first.
    cash["request_id"] = "closed-day-second";
    const Json second = record(*m_cashier, cash);
    QVERIFY(first.is_object() && second.is_object());

    const auto close = [&](const std::string& when, const std::string& counted) {
        return m_cashier->post("/api/v1/caisse/closings", Json{{"day", when}, {"counted_amount", counted}});
    };
    // These four attempts must fail without closing anything, as the real closing of yesterday
    // further down still has to succeed.
    QCOMPARE(close(yesterday, "").detail(), std::string("Indiquez le montant espèces compté."));
    QCOMPARE(close(yesterday, "douze").status, 422);
    QCOMPARE(close(day(1), "10").detail(), std::string("Impossible de clôturer une journée à venir."));
    QCOMPARE(close("2024-13-01", "10").status, 422);

    // Read just before closing, since this balance is what the closing must take as the expected
    // cash.
    const std::int64_t expected = balance(yesterday);
    const auto closed = close(yesterday, "12 345,50");
    QCOMPARE(closed.status, 201);
    QCOMPARE(closed.body["item"]["expected_cents"].get<std::int64_t>(), expected);
    QCOMPARE(closed.body["item"]["counted_cents"], Json(1234550));
    // Counted minus expected: negative when cash is missing, positive when there is too much.
    QCOMPARE(closed.body["item"]["difference_cents"].get<std::int64_t>(), 1234550 - expected);
    QCOMPARE(closed.body["locked_until"], Json(yesterday));
    const auto twice = close(yesterday, "1");
    QCOMPARE(twice.status, 409);
    QCOMPARE(twice.detail(), "La journée du " + yesterday + " est déjà clôturée.");
    // The closing just made comes first in the list.
    QCOMPARE(m_cashier->get("/api/v1/caisse/closings").body["items"][0]["day"], Json(yesterday));
    QCOMPARE(m_cashier->get("/api/v1/caisse/meta").body["locked_until"], Json(yesterday));

    // A fresh identifier again: a known one could be answered with the stored entry, and the lock
    // on the day would go untested.
    cash["request_id"] = "closed-day-refused";
    const auto late = m_cashier->post("/api/v1/caisse/mouvements", cash);
    QCOMPARE(late.status, 409);
    QCOMPARE(late.detail(), "La journée du " + yesterday + " est clôturée : aucune saisie n’est possible.");
    const auto listed =
        m_cashier->get("/api/v1/caisse/mouvements",
                       {{"date_from", yesterday}, {"date_to", yesterday}, {"kind", ""}, {"limit", "100"}});
    QCOMPARE(listed.body["locked_until"], Json(yesterday));
    QVERIFY(std::all_of(listed.body["items"].begin(), listed.body["items"].end(),
                        [](const Json& m) { return m["closed"] == Json(true); }));

    const std::string cancelPath =
        "/api/v1/caisse/mouvements/" + std::to_string(first["id"].get<std::int64_t>()) + "/annuler";
    // The cashier recorded this payment, yet having entered it gives no right to cancel it once
    // its day is closed.
    const auto noRight = m_cashier->post(cancelPath, Json{{"reason", "Erreur"}});
    QCOMPARE(noRight.status, 403);
    QCOMPARE(noRight.detail(), std::string("Droit de correction requis pour annuler une écriture clôturée."));
    QCOMPARE(m_editor->post(cancelPath, Json{{"reason", "Erreur"}}).status, 200);

    // The day was re-closed: the cash counted stays, the expected cash follows.
    const Json reclosed = m_cashier->get("/api/v1/caisse/summary", {{"day", yesterday}}).body["closing"];
    QCOMPARE(reclosed["counted_cents"], Json(1234550));
    // One of the two payments of 5 000 units is gone, which takes 500000 cents off the expected
    // cash.
    QCOMPARE(reclosed["expected_cents"].get<std::int64_t>(), expected - 500000);
    // The expected cash fell while the count stayed, so the difference rises by the same 500000
    // cents.
    QCOMPARE(reclosed["difference_cents"].get<std::int64_t>(), 1234550 - expected + 500000);

    // Revision 0 is right for the second payment, because cancelling the first did not touch it.
    // The correction also changes the day, which takes the payment out of the closed one.
    const auto corrected =
        m_editor->post("/api/v1/caisse/mouvements/" + std::to_string(second["id"].get<std::int64_t>()) + "/modifier",
                       Json{{"revision", 0},
                            {"mode", "partiel"},
                            {"amount", "4000"},
                            {"method", "especes"},
                            {"operation_day", day()},
                            {"label", ""},
                            {"note", ""},
                            {"external_ref", ""},
                            {"reason", "Mauvais jour"}});
    QCOMPARE(corrected.status, 200);
    const Json moved = m_cashier->get("/api/v1/caisse/summary", {{"day", yesterday}}).body["closing"];
    QCOMPARE(moved["counted_cents"], Json(1234550));
    // The second payment leaves with its former 500000 cents, which makes 1000000 with the
    // cancelled one. Its new amount of 4000 units belongs to today.
    QCOMPARE(moved["expected_cents"].get<std::int64_t>(), expected - 1000000);
}

// The guiless main runs the tests on a QCoreApplication, without a display. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSandboxMovements)
#include "test_sandbox_movements.moc"
