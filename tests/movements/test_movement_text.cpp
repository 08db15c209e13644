/*
 * Checks, row by row, the texts and buttons that cardFor, detailTitle, detailLines and
 * detailButtons derive from a movement's JSON. Each test slot has a matching _data slot: QtTest
 * fills a table from it and runs the slot once per row, where record() parses the JSON and the
 * results are compared with the row's columns. The card and line tests need nothing but the
 * record. The button test also needs a CashApi, because the correction right and the locked date
 * decide what is offered, so session() builds one for each row.
 */
#include "cash_api/cash_api.h"
#include "support/stored_session.h"
#include "movements/movement_card_text.h"
#include "movements/movement_detail.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

using namespace ledravine;

namespace {

// Takes the bytes of a row as they stand: toStdString() on a QByteArray copies without converting,
// so accented labels reach the parser as UTF-8.
JsonObject record(const QByteArray& json)
{
    return Json::parse(json.toStdString());
}

}  // namespace

// The texts of a movement's card and detail, and the buttons its detail offers.
class TestMovementText final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Numbers the settings files. The increment comes before the use, so sessions get 1.ini, 2.ini
    // and so on, and no session reads what an earlier one stored in the shared folder.
    int m_stores = 0;

    // A cashier session (not the owner) with or without the correction right,
    // whose cash book is locked up to 2024-05-31.
    std::unique_ptr<CashApi> session(bool canEdit)
    {
        CashApi::Options options;
        // The .invalid domain is reserved and never resolves, so a request that slipped out to the
        // cloud address could not reach a real host.
        options.cloudBaseUrl = QStringLiteral("https://cloud.invalid");
        auto api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("%1.ini").arg(++m_stores)),
                                                {.owner = false, .canEditMovements = canEdit}, options);
        // The bound is inclusive: buttons_data expects 2024-05-31 itself to behave as locked and
        // 2024-06-03 as open. Moving this date means moving the dates of those rows too.
        api->adoptLockedUntil(QStringLiteral("2024-05-31"));
        return api;
    }

private Q_SLOTS:
    void card_data()
    {
        // QFETCH and QTEST find these columns by name and expect the same type, so a column
        // renamed or retyped here must be changed in card() as well.
        QTest::addColumn<QByteArray>("movement");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("cancelled");
        // The last two digits are the cents and the rest is grouped by thousands: 123456 gives 1
        // 234,56. A versement is money in, hence the plus sign and entry being true.
        QTest::newRow("payment") << QByteArray(
            R"({"id":12,"kind":"versement","label":"Facture FA-0042","method":"especes","amount_cents":123456})")
                                 << "Versement N° 12"
                                 << "Facture FA-0042 • Espèces"
                                 << "+1 234,56 F" << true << false;
        // Cancelling adds its mark to the title only. The amount keeps its sign and entry stays
        // true, so the card still tells which way the money went.
        QTest::newRow("cancelled payment") << QByteArray(
            R"({"id":118,"kind":"versement","label":"Acompte","method":"mobile_money","amount_cents":5000,"voided":true})")
                                           << "Versement N° 118 • Annulé"
                                           << "Acompte • Mobile money"
                                           << "+50,00 F" << true << true;
        QTest::newRow("float deposit") << QByteArray(
            R"({"id":3,"kind":"fonds","label":"Ouverture","method":"especes","amount_cents":1250000})")
                                       << "Fond de caisse N° 3"
                                       << "Ouverture • Espèces"
                                       << "+12 500,00 F" << true << false;
        QTest::newRow("expense") << QByteArray(
            R"({"id":57,"kind":"depense","label":"Carburant","method":"carte","amount_cents":2500})")
                                 << "Dépense N° 57"
                                 << "Carburant • Carte"
                                 << "-25,00 F" << false << false;
        QTest::newRow("cancelled withdrawal keeps its sign") << QByteArray(
            R"({"id":9,"kind":"sortie","label":"Banque","method":"especes","amount_cents":100000,"voided":true})")
                                                             << "Sortie de caisse N° 9 • Annulé"
                                                             << "Banque • Espèces"
                                                             << "-1 000,00 F" << false << true;
        // A kind without a French title is shown as received, in lower case, and is treated as
        // money out: 700 gives -7,00 F. The method is translated independently of the kind.
        QTest::newRow("unknown kind is an exit")
            << QByteArray(R"({"id":7,"kind":"transfert","label":"Coffre","method":"cheque","amount_cents":700})")
            << "transfert N° 7"
            << "Coffre • Chèque"
            << "-7,00 F" << false << false;
        // Three readings in one row: the text "true" is not the boolean, so no mark appears; a
        // null label leaves an empty part before the separator; and "Especes" with a capital does
        // not match the known code, so it is shown untranslated.
        QTest::newRow("voided as text is not cancelled") << QByteArray(
            R"({"id":8,"kind":"versement","label":null,"method":"Especes","amount_cents":100,"voided":"true"})")
                                                         << "Versement N° 8"
                                                         << " • Especes"
                                                         << "+1,00 F" << true << false;
        // Text in amount_cents reads as zero, and a zero on an exit is written without the minus
        // sign it would otherwise get.
        QTest::newRow("unreadable amount on an exit has no sign")
            << QByteArray(R"({"id":4,"kind":"sortie","label":"Banque","method":"especes","amount_cents":"beaucoup"})")
            << "Sortie de caisse N° 4"
            << "Banque • Espèces"
            << "0,00 F" << false << false;
        // Missing fields turn into empty texts while the fixed parts, " N° " and the bullet,
        // remain. A missing kind does not count as an entry.
        QTest::newRow("empty record") << QByteArray("{}") << " N° "
                                      << " • "
                                      << "0,00 F" << false << false;
    }

    void card()
    {
        QFETCH(QByteArray, movement);
        // One call yields all five values. A failed QTEST leaves the slot, so a row reports only
        // its first wrong field.
        const MovementCardText card = cardFor(record(movement));
        QTEST(card.title, "title");
        QTEST(card.subtitle, "subtitle");
        QTEST(card.amount, "amount");
        QTEST(card.entry, "entry");
        QTEST(card.cancelled, "cancelled");
    }

    void detailLinesInOrder_data()
    {
        QTest::addColumn<QByteArray>("movement");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        // Runs parallel to the lines column: the role at an index belongs to the text at the same
        // index, so a line added to a row needs its role here too.
        QTest::addColumn<QList<int>>("roles");
        using Role = DetailLine::Role;
        // Corrections come before reallocations, although allocation_history stands first in the
        // JSON and carries the earliest date. The headline takes amount_cents, 1000000 giving 10
        // 000,00 F, and not the 9 900,00 F of the last correction.
        QTest::newRow("payment with every field and histories")
            << QByteArray(R"({"id":118,"kind":"versement","operation_day":"2024-05-03","amount_cents":1000000,
                  "method":"virement","label":"Solde facture","client_code":"CL001","doc_key":"FA-0042",
                  "category":"Ventes","payee":"Atelier","external_ref":"REF-9","note":"Payé au guichet",
                  "reconciled":true,
                  "allocation_history":[{"old_doc_key":"FA-0041","new_doc_key":"FA-0042","created_at":"2024-05-01T10:00:00"}],
                  "edit_history":[
                    {"author":"caisse1","created_at":"2024-05-04T09:00:00","reason":"Erreur de frappe",
                     "old_values":{"amount_cents":1250000},"new_values":{"amount_cents":1000000}},
                    {"author":"patron","created_at":"2024-05-05T09:00:00","reason":"Remise",
                     "old_values":{"amount_cents":1000000},"new_values":{"amount_cents":990000}}]})")
            << "Versement N° 118"
            << QStringList{"2024-05-03 • 10 000,00 F",
                           "Mode : Virement",
                           "Libellé : Solde facture",
                           "Client : CL001",
                           "Pièce : FA-0042",
                           "Catégorie : Ventes",
                           "Bénéficiaire : Atelier",
                           "Référence : REF-9",
                           "Note : Payé au guichet",
                           "Rapproché avec Sage",
                           "Correction par caisse1 (2024-05-04T09:00:00) : 12 500,00 F → 10 000,00 F. Motif : Erreur "
                           "de frappe",
                           "Correction par patron (2024-05-05T09:00:00) : 10 000,00 F → 9 900,00 F. Motif : Remise",
                           "Affectation : FA-0041 → FA-0042 (2024-05-01T10:00:00)"}
            << QList<int>{int(Role::Headline), int(Role::Plain),      int(Role::Plain),   int(Role::Plain),
                          int(Role::Plain),    int(Role::Plain),      int(Role::Plain),   int(Role::Plain),
                          int(Role::Plain),    int(Role::Reconciled), int(Role::History), int(Role::History),
                          int(Role::History)};
        // An empty doc_key, a null category and an absent payee all yield no line at all. The
        // detail title carries no "• Annulé", unlike the card's; the cancellation shows as a last
        // line with its own role.
        QTest::newRow("cancelled payment, empty and null optional fields")
            << QByteArray(
                   R"({"id":5,"kind":"versement","operation_day":"2024-06-02","amount_cents":5000,"method":"especes",
                  "label":"Acompte","client_code":"CL002","doc_key":"","category":null,"voided":true,"void_reason":"Doublon"})")
            << "Versement N° 5"
            << QStringList{"2024-06-02 • 50,00 F", "Mode : Espèces", "Libellé : Acompte", "Client : CL002",
                           "Annulé : Doublon"}
            << QList<int>{int(Role::Headline), int(Role::Plain), int(Role::Plain), int(Role::Plain),
                          int(Role::Cancelled)};
        // The headline amount has no sign: 2500 gives 25,00 F here, while the card of the same
        // expense shows -25,00 F.
        QTest::newRow("expense") << QByteArray(
            R"({"id":57,"kind":"depense","operation_day":"2024-06-02","amount_cents":2500,"method":"carte",
                  "label":"Carburant","category":"Transport","payee":"Station"})")
                                 << "Dépense N° 57"
                                 << QStringList{"2024-06-02 • 25,00 F", "Mode : Carte", "Libellé : Carburant",
                                                "Catégorie : Transport", "Bénéficiaire : Station"}
                                 << QList<int>{int(Role::Headline), int(Role::Plain), int(Role::Plain),
                                               int(Role::Plain), int(Role::Plain)};
    }

    void detailLinesInOrder()
    {
        QFETCH(QByteArray, movement);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, roles);
        const JsonObject parsed = record(movement);
        QTEST(detailTitle(parsed), "title");
        QStringList texts;
        QList<int> shownRoles;
        // Both lists grow in the same pass, which keeps texts and roles aligned by index.
        for (const auto& line : detailLines(parsed)) {
            texts << line.text;
            shownRoles << int(line.role);
        }
        // Texts are compared before roles because a missing or extra line shifts both lists, and
        // the text tells which line it was.
        QCOMPARE(texts, lines);
        QCOMPARE(shownRoles, roles);
    }

    void buttons_data()
    {
        QTest::addColumn<QByteArray>("movement");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QStringList>("buttons");
        // The day falls after the lock set in session(), so in rows using it only the right can
        // make a difference.
        const QByteArray open = R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":"FA-1"})";
        // The seven buttons in display order. The lists are compared element by element, so a
        // changed order fails as surely as a missing button.
        const QByteArray all{"Fermer,PDF,Excel,Modifier,Rapprocher Sage,Réaffecter,Annuler"};
        const QByteArray prints{"Fermer,PDF,Excel"};
        auto list = [](const QByteArray& names) { return QString::fromUtf8(names).split(QLatin1Char(',')); };
        QTest::newRow("open payment, right") << open << true << list(all);
        // Without the right, only "Modifier" goes; on an open day, cancelling does not depend on
        // it.
        QTest::newRow("open payment, no right")
            << open << false << list("Fermer,PDF,Excel,Rapprocher Sage,Réaffecter,Annuler");
        // A cancelled movement keeps only closing and printing, whatever the right. The next row
        // expects the same of a reconciled one.
        QTest::newRow("cancelled payment, right")
            << QByteArray(R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":"FA-1","voided":true})")
            << true << list(prints);
        QTest::newRow("reconciled payment, right") << QByteArray(
            R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":"FA-1","reconciled":true})")
                                                   << true << list(prints);
        // As with voided on the card, only a real boolean counts: the text "true" leaves all seven
        // buttons.
        QTest::newRow("reconciled as text counts as open") << QByteArray(
            R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":"FA-1","reconciled":"true"})")
                                                           << true << list(all);
        // The day is the bound itself. The lock takes "Annuler" away and the missing right takes
        // "Modifier", while reconciling and reallocating stay possible on a locked day.
        QTest::newRow("locked day, no right")
            << QByteArray(R"({"id":1,"kind":"versement","operation_day":"2024-05-31","doc_key":"FA-1"})") << false
            << list("Fermer,PDF,Excel,Rapprocher Sage,Réaffecter");
        // The correction right outweighs the lock: 2024-05-30 lies before the bound, yet nothing
        // is withheld.
        QTest::newRow("locked day, right")
            << QByteArray(R"({"id":1,"kind":"versement","operation_day":"2024-05-30","doc_key":"FA-1"})") << true
            << list(all);
        // Without a document there is nothing to reconcile, so "Rapprocher Sage" goes, but the
        // payment can still be reallocated. The next row expects a null doc_key to act like an
        // empty one.
        QTest::newRow("payment to a client account, no right")
            << QByteArray(R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":""})") << false
            << list("Fermer,PDF,Excel,Réaffecter,Annuler");
        QTest::newRow("payment with null doc_key, right")
            << QByteArray(R"({"id":1,"kind":"versement","operation_day":"2024-06-03","doc_key":null})") << true
            << list("Fermer,PDF,Excel,Modifier,Réaffecter,Annuler");
        // The kind decides here, not doc_key: an expense that names a document still gets no
        // correction, reconciliation or reallocation.
        QTest::newRow("expense, right") << QByteArray(
            R"({"id":2,"kind":"depense","operation_day":"2024-06-03","doc_key":"FA-1"})")
                                        << true << list("Fermer,PDF,Excel,Annuler");
        // "Annuler" is the one operation an exit has, and the lock removes it when the right is
        // missing.
        QTest::newRow("withdrawal on a locked day, no right")
            << QByteArray(R"({"id":2,"kind":"sortie","operation_day":"2024-05-01"})") << false << list(prints);
        // The right would lift the lock, but the cancellation still wins and leaves only the
        // prints.
        QTest::newRow("cancelled deposit on a locked day, right")
            << QByteArray(R"({"id":2,"kind":"fonds","operation_day":"2024-05-01","voided":true})") << true
            << list(prints);
    }

    void buttons()
    {
        QFETCH(QByteArray, movement);
        QFETCH(bool, canEdit);
        QFETCH(QStringList, buttons);
        // Built anew for each row, so no right carries over from the row before, and held until
        // the slot ends because detailButtons works on a reference to it.
        const auto api = session(canEdit);
        QStringList shown;
        for (const auto& button : detailButtons(record(movement), *api)) {
            shown << button.text;
            // Only the prints leave the dialog open; only "Annuler" is red.
            QCOMPARE(button.closesDialog, button.action != DetailAction::Pdf && button.action != DetailAction::Excel);
            QCOMPARE(button.danger, button.action == DetailAction::Reverse);
        }
        QCOMPARE(shown, buttons);
    }
};

// Runs on a QCoreApplication, without a display. The functions tested here must therefore not
// create widgets; a test that does needs QTEST_MAIN.
QTEST_GUILESS_MAIN(TestMovementText)
#include "test_movement_text.moc"
