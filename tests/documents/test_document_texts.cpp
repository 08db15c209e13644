/*
 * Checks the French wording that functions build from a document's JSON, without opening a window.
 * Each slot ending in _data fills a table of rows, and the slot of the same name runs once per
 * row, fetching the inputs and comparing the results with the expected columns. The JSON is
 * written as raw text in the rows, so a key can be missing, null or of the wrong type. The rows
 * cover cards, detail lines, buttons, the list of payments and the height of that list's content.
 */
#include "documents/document_texts.h"

#include <QTest>

using namespace ledravine;

Q_DECLARE_METATYPE(ledravine::DocumentLine)

namespace {

JsonObject parsed(const QByteArray& json)
{
    return Json::parse(json.toStdString());
}

// Flattens the lines into plain strings so that a row can state the whole detail in order. A
// divider shows as "—" and a gap as an empty string, which makes their position part of the
// comparison. Any other role shows only its text, so a change between two such roles goes
// unnoticed here.
QStringList texts(const QList<DocumentLine>& lines)
{
    QStringList shown;
    for (const auto& line : lines)
        shown << (line.role == DocumentLine::Role::Divider   ? QStringLiteral("—")
                      : line.role == DocumentLine::Role::Gap ? QStringLiteral("")
                                                             : line.text);
    return shown;
}

// Expected as the last line of every detailLines row, after a gap; a change of wording is made
// here once.
const QString reconcileNote =
    QStringLiteral("Rapprochez le versement avec Sage après sa saisie dans Sage pour éviter de le compter deux fois.");

}  // namespace

// What the documents section and a document's detail say of a document.
class TestDocumentTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lastReading_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QString>("line");
        // The T becomes a space and everything from the dot on is dropped, the offset +00:00
        // included.
        QTest::newRow("fractions cut") << QByteArray(R"({"synced_at":"2024-06-03T09:15:42.123456+00:00"})")
                                       << "Dernière lecture Sage : 2024-06-03 09:15:42";
        // Without a dot there is nothing to cut at, so the Z stays at the end.
        QTest::newRow("no fraction") << QByteArray(R"({"synced_at":"2024-06-03T09:15:42Z"})")
                                     << "Dernière lecture Sage : 2024-06-03 09:15:42Z";
        // A missing key, a number and a null all give an empty line rather than a label without a
        // date.
        QTest::newRow("absent") << QByteArray("{}") << "";
        QTest::newRow("not a text") << QByteArray(R"({"synced_at":17})") << "";
        QTest::newRow("null") << QByteArray(R"({"synced_at":null})") << "";
    }

    void lastReading()
    {
        QFETCH(QByteArray, meta);
        QTEST(lastReadingLine(parsed(meta)), "line");
    }

    void card_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<QString>("amounts");
        // Amounts travel as whole cents: 1250050 reads 12 500,50 F, with the thousands set apart
        // and a comma before the two decimals.
        QTest::newRow("not settled") << QByteArray(
            R"({"status":"non_soldee","date_doc":"2024-05-02","net_cents":1250050,"remaining_cents":50000})")
                                     << "Non soldé" << false << "2024-05-02   •   Net 12 500,50 F   •   Reste 500,00 F";
        QTest::newRow("settled") << QByteArray(
            R"({"status":"soldee","date_doc":"2024-05-02","net_cents":100,"remaining_cents":0})")
                                 << "Soldé" << true << "2024-05-02   •   Net 1,00 F   •   Reste 0,00 F";
        // The source lignes_ttc changes the label of the net amount. The 4500 left to pay is not
        // shown although it is present: "à vérifier" takes its place.
        QTest::newRow("unreliable amount") << QByteArray(
            R"({"status":"indetermine","date_doc":"d","amount_source":"lignes_ttc","net_cents":4500,"remaining_cents":4500})")
                                           << "Montant à vérifier" << false
                                           << "d   •   TTC lignes estimé 45,00 F   •   Reste à vérifier";
        // A status that is not known reads as not settled. The 999 of net_cents is ignored because
        // the source says no amount is available, yet the 7 cents remaining are still shown as
        // 0,07 F.
        QTest::newRow("no usable amount") << QByteArray(
            R"({"status":"x","date_doc":"d","amount_source":"indisponible","net_cents":999,"remaining_cents":7})")
                                          << "Non soldé" << false
                                          << "d   •   Net à payer non calculé dans Sage   •   Reste 0,07 F";
        // An empty object still gives a full card: the missing date leaves nothing before the
        // first bullet and missing amounts count as 0.
        QTest::newRow("keys missing") << QByteArray("{}") << "Non soldé" << false
                                      << "   •   Net 0,00 F   •   Reste 0,00 F";
    }

    void card()
    {
        QFETCH(QByteArray, document);
        const DocumentCardText card = documentCard(parsed(document));
        QTEST(card.status, "status");
        QTEST(card.settled, "settled");
        QTEST(card.amounts, "amounts");
    }

    void detailLines_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QStringList>("lines");
        // A fragment, not valid JSON by itself: each row puts the opening brace before it and its
        // own keys and the closing brace after it, so the trailing comma has to stay.
        const QByteArray base =
            R"("doc_key":"FA-9","client_code":"CL7","client_name":"Sow","date_doc":"2024-05-02","reference":"R1",)"
            R"("sage_paid_cents":1000,"unreconciled_cents":250,)";
        const QStringList head{"CL7 • Sow", "Date : 2024-05-02", "Référence : R1", "—"};
        // From sage_paid_cents 1000 and unreconciled_cents 250 in the base; these two lines follow
        // the net amount, and its warning if there is one, in every row.
        const QStringList paid{"Réglé dans Sage : 10,00 F", "Versements LEDRAVINE non rapprochés : 2,50 F"};
        // Only the link whose target_doc_key is the document's own key, FA-9, gives an "Issu de"
        // line; BC-2 leads to FA-1 and is left out.
        QTest::newRow("two links, one to another document")
            << "{" + base
                + R"("amount_source":"sage_entete","net_cents":5000,"remaining_cents":3750,"status":"non_soldee",)"
                  R"("document_links":[{"target_doc_key":"FA-9","source_type_doc":3,"source_piece":"BL-4"},)"
                  R"({"target_doc_key":"FA-1","source_type_doc":1,"source_piece":"BC-2"}]})"
            << head + QStringList{"Issu de : Bon de livraison BL-4", "Net 50,00 F"} + paid
                + QStringList{"Solde estimé : 37,50 F", "", reconcileNote};
        // Both links lead to this document, so both are shown, in the order received. With no
        // amount_source the label is the plain "Net".
        QTest::newRow("order and type 6 read as invoice")
            << "{" + base
                + R"("net_cents":0,"remaining_cents":0,"status":"soldee","document_links":[)"
                  R"({"target_doc_key":"FA-9","source_type_doc":1,"source_piece":"BC-1"},)"
                  R"({"target_doc_key":"FA-9","source_type_doc":6,"source_piece":"FA-0"}]})"
            << head + QStringList{"Issu de : Bon de commande BC-1", "Issu de : Facture FA-0", "Net 0,00 F"} + paid
                + QStringList{"Solde estimé : 0,00 F", "", reconcileNote};
        // The balance is remaining_cents as received, 45,00 F, not the net less the two paid
        // amounts, which would be 4500 - 1000 - 250 = 3250. The estimate adds a warning right
        // under the amount.
        QTest::newRow("estimated from the lines") << "{" + base
                + R"("amount_source":"lignes_ttc","net_cents":4500,"remaining_cents":4500,"status":"non_soldee"})"
                                                  << head
                + QStringList{"TTC lignes estimé 45,00 F",
                              "L’en-tête Sage indique 0. Ce montant provient de la somme TTC des lignes et peut "
                              "différer "
                              "du net à payer réel. Vérifiez dans Sage avant un versement."}
                + paid + QStringList{"Solde estimé : 45,00 F", "", reconcileNote};
        // A text in place of the list of links counts as no link. With the status indetermine the
        // balance line is left out, and the gap comes straight after the paid amounts.
        QTest::newRow("no usable amount, unreliable: no balance")
            << "{" + base + R"("amount_source":"indisponible","status":"indetermine","document_links":"none"})"
            << head
                + QStringList{"Net à payer non calculé dans Sage",
                              "Le pont n’a pas reçu de montant exploitable. Vérifiez le document dans Sage."}
                + paid + QStringList{"", reconcileNote};
    }

    void detailLines()
    {
        QFETCH(QByteArray, detail);
        QTEST(texts(documentLines(parsed(detail))), "lines");
    }

    void detailButtons_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("remaining 0") << QByteArray(R"({"remaining_cents":0})") << false
                                     << QStringList{"Fermer", "Voir les versements"};
        // A missing amount, or one sent as text such as "500", counts as nothing left to pay, so
        // no payment is offered.
        QTest::newRow("remaining missing")
            << QByteArray("{}") << true << QStringList{"Fermer", "Modifier les versements"};
        QTest::newRow("remaining as text")
            << QByteArray(R"({"remaining_cents":"500"})") << true << QStringList{"Fermer", "Modifier les versements"};
        // One cent is enough to offer a payment, with or without the right to edit; that right
        // only turns "Voir" into "Modifier" on the second button.
        QTest::newRow("something to pay, cashier")
            << QByteArray(R"({"remaining_cents":1})") << false
            << QStringList{"Fermer", "Voir les versements", "Enregistrer un versement"};
        QTest::newRow("something to pay, with the right")
            << QByteArray(R"({"remaining_cents":1})") << true
            << QStringList{"Fermer", "Modifier les versements", "Enregistrer un versement"};
    }

    void detailButtons()
    {
        QFETCH(QByteArray, detail);
        QFETCH(bool, canEdit);
        QStringList shown;
        for (const auto& button : documentButtons(parsed(detail), canEdit))
            shown << button.text;
        QTEST(shown, "buttons");
        const auto buttons = documentButtons(parsed(detail), canEdit);
        // The last button is filled exactly when it records a payment. The comparison above ends
        // the slot on a mismatch, so the list is known not to be empty here.
        QCOMPARE(buttons.last().filled, buttons.last().action == DocumentAction::RecordPayment);
    }

    void payments_data()
    {
        QTest::addColumn<QByteArray>("payments");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<bool>>("editable");
        // One ordinary payment, one both voided and reconciled, and one reconciled whose method is
        // a number instead of a text.
        const QByteArray three =
            R"([{"id":4,"amount_cents":150000,"operation_day":"2024-06-01","method":"especes"},)"
            R"({"id":5,"amount_cents":100,"operation_day":"2024-06-02","method":"carte","voided":true,"reconciled":true},)"
            R"({"id":6,"amount_cents":200,"operation_day":"2024-06-03","method":7,"reconciled":true}])";
        // The bar separates the two texts of an entry, as payments() joins them. N° 5 shows only
        // "Annulé" though it is reconciled too, and the method 7 is shown as it came.
        const QStringList lines{"N° 4 • 1 500,00 F|2024-06-01 • Espèces", "N° 5 • 1,00 F|2024-06-02 • Carte • Annulé",
                                "N° 6 • 2,00 F|2024-06-03 • 7 • Rapproché Sage"};
        // Only N° 4 can be edited: being voided or reconciled closes a payment even to someone
        // with the right.
        QTest::newRow("with the right") << three << "non_soldee" << true << "Ouvrez un versement pour le modifier."
                                        << "" << lines << QList<bool>{true, false, false};
        QTest::newRow("cashier: chevrons only") << three << "non_soldee" << false << ""
                                                << "" << lines << QList<bool>{false, false, false};
        // With no payment the hint is empty despite the right to edit, and the message depends on
        // the document's status.
        QTest::newRow("none, settled") << QByteArray("[]") << "soldee" << true << ""
                                       << "Cette pièce est soldée dans Sage. Aucun versement LEDRAVINE lié à corriger."
                                       << QStringList{} << QList<bool>{};
        QTest::newRow("none") << QByteArray("[]") << "non_soldee" << true << ""
                              << "Aucun versement LEDRAVINE lié à cette pièce." << QStringList{} << QList<bool>{};
    }

    void payments()
    {
        QFETCH(QByteArray, payments);
        QFETCH(QString, status);
        QFETCH(bool, canEdit);
        JsonObject detail{{"piece", "FA-9"}, {"status", status.toStdString()}};
        JsonList list;
        for (const auto& payment : Json::parse(payments.toStdString()))
            list.push_back(payment);
        const PaymentsList shown = paymentsList(detail, list, canEdit);
        QCOMPARE(shown.title, QStringLiteral("Versements • FA-9"));
        QTEST(shown.hint, "hint");
        QTEST(shown.empty, "empty");
        QStringList lines;
        QList<bool> editable;
        // Collects the editable flags beside the texts, in the same order, so the two lists can be
        // read row against row.
        for (const auto& entry : shown.entries) {
            lines << entry.first + QLatin1Char('|') + entry.second;
            editable << entry.editable;
        }
        QTEST(lines, "lines");
        QTEST(editable, "editable");
    }

    void paymentsHeight_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("content");
        // 55 % of the window: 600 gives 330. For 1000 it would be 550, held at 420, and 763 gives
        // 419.65, cut to 419 rather than rounded.
        QTest::newRow("600") << 600 << 330;
        QTest::newRow("1000") << 1000 << 420;
        QTest::newRow("763") << 763 << 419;
    }

    void paymentsHeight()
    {
        QFETCH(int, window);
        QTEST(paymentsContentHeight(window), "content");
    }
};

// Runs with a core application only, so no widget can be created in these tests.
QTEST_GUILESS_MAIN(TestDocumentTexts)
#include "test_document_texts.moc"
