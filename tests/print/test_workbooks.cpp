/*
 * Builds the journal, documents and voucher workbooks from small JSON records and checks what
 * comes out. In most tests the content goes through buildExcel and is then read back by
 * WorkbookReading, so the expected rows describe the finished sheet. Other tests stop earlier, at
 * the company name, a single amount cell or the error thrown while the content is made. Amounts go
 * in as cents and come out in whole units, so 1234550 is expected as 12345.5. Expected rows depend
 * on position: a row added to a report's heading shifts the indexes used here.
 */
#include "cash_api/cash_error.h"
#include "print/report_contents.h"
#include "print/workbook.h"
#include "print/workbook_reading.h"

#include <QTest>

using namespace ledravine;
using testsupport::WorkbookReading;

namespace {

// The spaces around the name are deliberate: titles are expected without them. The second value is
// another company name, so a title taken from the wrong place shows up at once.
const ReportSession kSession{Json::parse(R"({"raison":"  Quincaillerie du Plateau "})"), QStringLiteral("Session SARL"),
                             QStringLiteral("caisse1")};

// The amount is a Json and not an integer so that tests can also pass text where a number is due.
JsonObject movement(qint64 id, const char* kind, const char* method, Json cents)
{
    return {{"id", id},         {"operation_day", "2024-03-05"}, {"kind", kind},
            {"method", method}, {"amount_cents", cents},         {"label", "Règlement"}};
}

// An empty kind stands for all movements. The two reports differ in balance_cents: the final
// balance must come from the last one, 62345.5, while reading the first would give 99.99.
JournalData journal(const QString& kind, JsonList movements)
{
    return {QStringLiteral("2024-03-05"),
            QStringLiteral("2024-03-05"),
            kind,
            std::move(movements),
            Json::parse(R"({"opening_cents":5000000,"balance_cents":9999})"),
            Json::parse(R"({"opening_cents":5000000,"balance_cents":6234550})")};
}

// The workbook as a reader sees it.
WorkbookReading read(const WorkbookContent& content)
{
    // Each call writes a whole workbook and reads it again, so a fault in either the content or
    // the writing shows in the rows.
    return WorkbookReading(buildExcel(content));
}

}  // namespace

// The workbooks of the reports, read back with a real spreadsheet reader:
// their one sheet, the rows in their order and amounts as numbers.
class TestWorkbooks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalOfEveryKindForOneDay()
    {
        JsonObject payment = movement(1842, "versement", "especes", 1234550);
        // The key itself contains the bar that rowTexts puts between cells, so "Règlement •
        // 6|FA0042" in the expected rows is one cell, not two.
        payment["doc_key"] = "6|FA0042";
        payment["document_type_doc"] = 6;
        payment["document_net_cents"] = 5000000;
        payment["document_remaining_cents"] = 3765450;
        payment["document_amount_source"] = "lignes_ttc";
        JsonObject cancelled = movement(1843, "versement", "especes", 1000000);
        // A cancelled movement keeps its row, its number and its invoice amounts, but its own
        // amount is left out of both Entrée and Sortie. Its 10000 is also missing from the totals,
        // where Espèces stays at 12345.5.
        cancelled["voided"] = true;
        cancelled["document_type_doc"] = 7;
        cancelled["document_net_cents"] = 200000;
        cancelled["document_remaining_cents"] = 0;
        // An expense without a document: its amount goes under Sortie, and the two invoice columns
        // have no cell. Blank cells at the end of a row leave no mark in rowTexts, while a gap
        // between filled cells reads "(vide)".
        const JsonObject expense = movement(1844, "depense", "carte", 250000);
        const WorkbookReading book = read(journalWorkbook(journal(QString(), {payment, cancelled, expense}), kSession));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Rapport")});
        QCOMPARE(book.rowTexts(),
                 (QStringList{
                     "Quincaillerie du Plateau|Journal de caisse",
                     "Période : 05/03/2024",
                     "Type : Tous les mouvements",
                     "Établi par caisse1",
                     "Solde d’ouverture espèces|50000",
                     "Solde final espèces|62345.5",
                     "Valeur facture et reste actuel sont répétés si plusieurs versements concernent la même facture. "
                     "Ne pas les additionner dans ce rapport.",
                     "Date|N°|Type|Libellé / pièce|Mode|Entrée|Sortie|Valeur facture|Reste actuel",
                     "2024-03-05|1842|Versement|Règlement • 6|FA0042|Espèces|12345.5|(vide)|50000|37654.5",
                     "2024-03-05|1843|Versement|Règlement (ANNULÉ)|Espèces|(vide)|(vide)|2000|0",
                     "2024-03-05|1844|Dépense|Règlement|Carte|(vide)|2500",
                     "Totaux par mode de paiement",
                     "Mode|Versements|Autres entrées|Sorties",
                     "Espèces|12345.5|0|0",
                     "Carte|0|0|2500",
                 }));
        // Amounts are numbers, the movement number an integer.
        QCOMPARE(book.cell(9, 6).typeId(), QMetaType::Double);
        // Rows and columns count from 1: row 9 is the first movement, after four heading rows, two
        // balances, the note and the column titles. Column 6 is Entrée and column 2 is N°.
        QCOMPARE(book.cell(9, 6).toDouble(), 12345.5);
        QCOMPARE(book.cell(9, 2).typeId(), QMetaType::LongLong);
        QCOMPARE(book.cell(9, 2).toLongLong(), 1842);
    }

    void journalOfOneKindHasNoBalances_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        // This kind has a title of its own; the next one shares the general title of the journal.
        QTest::newRow("depense") << "depense"
                                 << "Dépenses";
        QTest::newRow("fonds") << "fonds"
                               << "Journal de caisse";
    }

    void journalOfOneKindHasNoBalances()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        // The journal still carries both reports with their balances, so the missing rows come
        // from the kind and not from missing data.
        const WorkbookReading book = read(journalWorkbook(journal(kind, {}), kSession));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        const QStringList rows = book.rowTexts();
        QCOMPARE(rows.value(0), QStringLiteral("Quincaillerie du Plateau|") + title);
        // With no balance rows, the note moves up to index 4, right after the "Établi par" row,
        // and the column titles to index 5.
        QVERIFY(rows.value(4).startsWith(QStringLiteral("Valeur facture et reste actuel")));
        QVERIFY(rows.value(5).startsWith(QStringLiteral("Date|N°|Type")));
        // No movement: the totals block still has its title and headers.
        QCOMPARE(rows.mid(6), (QStringList{"Totaux par mode de paiement", "Mode|Versements|Autres entrées|Sorties"}));
    }

    // Without an opening balance in the first day's report, no balance row.
    void journalWithoutOpeningBalance()
    {
        JournalData data = journal(QString(), {});
        // The last report still has its final balance, yet the note already stands at index 4:
        // without an opening balance the final one is left out too.
        data.openingReport = Json::parse(R"({"balance_cents":100})");
        const QStringList rows = read(journalWorkbook(data, kSession)).rowTexts();
        QVERIFY(rows.value(4).startsWith(QStringLiteral("Valeur facture et reste actuel")));
    }

    void company_data()
    {
        QTest::addColumn<Json>("company");
        QTest::addColumn<QString>("cell");
        QTest::newRow("raison trimmed") << Json::parse(R"({"raison":" Q "})") << "Q";
        // A name made of spaces counts as given and is trimmed to nothing; the session's name does
        // not replace it. That happens when the value is null or the whole block is absent, as in
        // the next two rows.
        QTest::newRow("raison of spaces stays empty") << Json::parse(R"({"raison":"   "})") << "";
        QTest::newRow("raison null") << Json::parse(R"({"raison":null})") << "Session SARL";
        QTest::newRow("no block") << Json() << "Session SARL";
        // A value that is not text is written out as text instead of being refused.
        QTest::newRow("raison a number") << Json::parse(R"({"raison":42})") << "42";
    }

    void company()
    {
        QFETCH(Json, company);
        QFETCH(QString, cell);
        // The session's own name is padded here as well, so the rows that fall back on it also
        // check that it is trimmed.
        QCOMPARE(workbookCompany({company, QStringLiteral(" Session SARL "), QStringLiteral("caisse1")}), cell);
    }

    void documentsWithoutEstimates()
    {
        // The documents are added afterwards, which leaves the last member empty at first. No
        // record names lignes_ttc as its amount source, so the column titles follow the "Établi
        // par" row with no note between them.
        DocumentsData data{QStringLiteral("soldee"),
                           QStringLiteral("2024-03-01"),
                           QStringLiteral("2024-03-31"),
                           QString(),
                           QString(),
                           {}};
        data.documents.push_back(Json::parse(R"({"date_doc":"2024-03-02","piece":"FA0001","client_code":"CL01",
            "client_name":"Dupont","net_cents":1000050,"sage_paid_cents":1000050,"unreconciled_cents":0,
            "remaining_cents":0})"));
        // Nothing is known of the Sage payment here. The null becomes a blank cell and not 0, yet
        // the total of that column still adds up, to 10000.5. The 200000 of unreconciled_cents
        // appears under Versements caisse as 2000.
        data.documents.push_back(Json::parse(R"({"date_doc":"2024-03-03","piece":"FA0002","client_code":"CL02",
            "client_name":"Diop","net_cents":200000,"sage_paid_cents":null,"unreconciled_cents":200000,
            "remaining_cents":0})"));
        const WorkbookReading book = read(documentsWorkbook(data, kSession));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        // The title row is skipped. The last row sums each amount column, for example 10000.5 +
        // 2000 = 12000.5 for Valeur facture.
        QCOMPARE(book.rowTexts().mid(1),
                 (QStringList{
                     "Période : du 01/03/2024 au 31/03/2024",
                     "Statut : Soldées   •   Type : Toutes les factures",
                     "Établi par caisse1",
                     "Date|Pièce|Client|Valeur facture|Réglé Sage|Versements caisse|Reste",
                     "2024-03-02|FA0001|CL01 Dupont|10000.5|10000.5|0|0",
                     "2024-03-03|FA0002|CL02 Diop|2000|(vide)|2000|0",
                     "TOTAL|(vide)|(vide)|12000.5|10000.5|2000|0",
                 }));
    }

    void documentsWithAnEstimateHaveTheNote()
    {
        DocumentsData data{QStringLiteral("non_soldee"), QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
                           QStringLiteral("dupont"),     QStringLiteral("3"),          {}};
        // One record with this amount source is enough to bring in the note at index 4, which
        // pushes the column titles to 5 and the document to 6.
        data.documents.push_back(Json::parse(R"({"piece":"BL1","net_cents":100,"amount_source":"lignes_ttc"})"));
        const QStringList rows = read(documentsWorkbook(data, kSession)).rowTexts();
        QCOMPARE(rows.value(0), QStringLiteral("Quincaillerie du Plateau|Documents non soldés"));
        QCOMPARE(rows.value(4), QStringLiteral("Certains montants proviennent des lignes TTC et restent estimés."));
        QCOMPARE(rows.value(5), QStringLiteral("Date|Pièce|Client|Valeur pièce|Réglé Sage|Versements caisse|Reste"));
        // The missing date leaves a gap, while the client cell holds a single space: code and name
        // are joined by one even when both are absent. The 100 cents read as 1, and the missing
        // amounts after it leave no trace.
        QCOMPARE(rows.value(6), QStringLiteral("(vide)|BL1| |1"));
    }

    void voucherOfACashExpense()
    {
        // This movement has no document fields, so the voucher goes from Pièce Sage straight to
        // Libellé, without the rows for the invoice value and what remains. Absent texts such as
        // the client keep their row with the field's name.
        JsonObject expense = movement(77, "depense", "especes", 350000);
        expense["category"] = "Carburant";
        const WorkbookReading book = read(voucherWorkbook(expense, kSession));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        QCOMPARE(book.rowTexts(),
                 (QStringList{
                     "Quincaillerie du Plateau|Dépense N° 77",
                     "Date : 2024-03-05",
                     "",
                     "Établi par caisse1",
                     "Champ|Valeur",
                     "Date|2024-03-05",
                     "Montant|3500",
                     "Mode|Espèces",
                     "Client",
                     "Pièce Sage",
                     "Libellé|Règlement",
                     "Catégorie|Carburant",
                     "Bénéficiaire",
                     "Référence",
                     "Note",
                 }));
    }

    // An empty text is a cell of the sheet, so that a reader finds the empty
    // subtitle's row and every field's value; a null amount is no cell.
    void emptyTextsAreWrittenCells_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("held");
        // The references follow the voucher's rows: A3 is the subtitle, row 5 holds Champ and
        // Valeur, and the fields start at row 6. Adding or moving a field changes the numbers
        // below it.
        QTest::newRow("empty subtitle") << "A3" << true;
        QTest::newRow("absent client") << "B9" << true;
        QTest::newRow("absent Sage document") << "B10" << true;
        QTest::newRow("absent category") << "B14" << true;
        QTest::newRow("absent note") << "B17" << true;
        QTest::newRow("null remainder") << "B12" << false;
    }
    void emptyTextsAreWrittenCells()
    {
        QFETCH(QString, reference);
        QFETCH(bool, held);
        JsonObject payment = movement(1842, "versement", "especes", 4500000);
        // The document type and amounts bring in rows 11 and 12, Valeur facture and Reste actuel.
        // Without them Catégorie and Note would not stand in rows 14 and 17.
        payment["document_type_doc"] = 7;
        payment["document_net_cents"] = 9000000;
        payment["document_remaining_cents"] = nullptr;
        const WorkbookReading book = read(voucherWorkbook(payment, kSession));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        QCOMPARE(book.rowTexts().value(2), QString());
        // The row texts cannot tell an empty cell at the end of a row from a missing one, so the
        // sheet is asked directly whether the cell exists.
        QCOMPARE(book.holds(reference), held);
    }

    void voucherOfACorrectedInvoicePayment()
    {
        JsonObject payment = movement(1842, "versement", "especes", 4500000);
        payment["doc_key"] = "6|FA0042";
        payment["document_type_doc"] = 7;
        payment["document_net_cents"] = 9000000;
        payment["revision"] = 1;
        payment["voided"] = true;
        // Each history entry adds a row after Note: the old and new document keys joined by an
        // arrow, then the reason with the author in brackets. The old and new amounts of the edit
        // are not printed in these rows.
        payment["allocation_history"] = Json::parse(R"([{"old_doc_key":"6|FA0041","new_doc_key":"6|FA0042"}])");
        payment["edit_history"] = Json::parse(R"([{"reason":"erreur de saisie","author":"caisse1",
            "old_values":{"amount_cents":5000000},"new_values":{"amount_cents":4500000}}])");
        const QStringList rows = read(voucherWorkbook(payment, kSession)).rowTexts();
        // The first five rows, from the title to Champ and Valeur, are skipped. Reste actuel keeps
        // its row although the record has no remaining amount.
        QCOMPARE(rows.mid(5),
                 (QStringList{
                     "Date|2024-03-05",
                     "Montant|45000",
                     "Mode|Espèces",
                     "Client",
                     "Pièce Sage|6|FA0042",
                     "Valeur facture|90000",
                     "Reste actuel",
                     "Libellé|Règlement",
                     "Catégorie",
                     "Bénéficiaire",
                     "Référence",
                     "Note",
                     "Affectation|6|FA0041 → 6|FA0042",
                     "Modification|erreur de saisie (caisse1)",
                 }));
    }

    // A value that must be a number and is not fails the export.
    void unreadableNumbersFail_data()
    {
        // The number picks the builder: 0 for the journal, 1 for the documents, 2 for the voucher.
        QTest::addColumn<int>("report");
        QTest::addColumn<Json>("record");
        QTest::newRow("journal amount as text") << 0 << Json(movement(1, "versement", "especes", "1000"));
        QTest::newRow("journal number as text")
            << 0 << Json(JsonObject{{"id", "12"}, {"kind", "depense"}, {"amount_cents", 100}});
        QTest::newRow("document amount as text") << 1 << Json::parse(R"({"piece":"FA1","net_cents":"100"})");
        QTest::newRow("voucher amount as text") << 2 << Json(movement(1, "depense", "especes", "12,00"));
        QTest::newRow("voucher history not a list")
            << 2 << Json(JsonObject{{"id", 1}, {"amount_cents", 100}, {"edit_history", "aucune"}});
    }

    void unreadableNumbersFail()
    {
        QFETCH(int, report);
        QFETCH(Json, record);
        // The three builders return the same type, which the lambda needs because its return type
        // is deduced. buildExcel is not called: the error must come while the content is put
        // together, before a sheet is written.
        const auto build = [&] {
            if (report == 0)
                return journalWorkbook(journal(QString(), {record}), kSession);
            if (report == 1) {
                return documentsWorkbook({QStringLiteral("soldee"),
                                          QStringLiteral("2024-03-01"),
                                          QStringLiteral("2024-03-31"),
                                          QString(),
                                          QString(),
                                          {record}},
                                         kSession);
            }
            return voucherWorkbook(record, kSession);
        };
        try {
            build();
            // Reached when a bad value is accepted. QFAIL records the failure, as a build that
            // throws nothing would otherwise pass unnoticed.
            QFAIL("the workbook was built");
        } catch (const CashError& error) {
            // The second wording covers a history that cannot be read. Either beginning is
            // accepted for any record, so the test does not tie a record to its message.
            QVERIFY2(clean(error).startsWith(QStringLiteral("Export Excel impossible"))
                         || clean(error).startsWith(QStringLiteral("Historique du mouvement illisible")),
                     qPrintable(clean(error)));
        }
    }

    void amountCells_data()
    {
        QTest::addColumn<Json>("cents");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<double>("value");
        // A null amount gives a cell of kind empty whose number is still 0, which keeps it apart
        // from a true amount of zero.
        QTest::newRow("null") << Json() << true << 0.0;
        QTest::newRow("12 345,50") << Json(1234550) << false << 12345.5;
        QTest::newRow("negative") << Json(-150000) << false << -1500.0;
        // Cents stored as a floating-point number are accepted like integers: 1050.0 gives 10.5.
        QTest::newRow("float cents") << Json(1050.0) << false << 10.5;
    }

    void amountCells()
    {
        QFETCH(Json, cents);
        QFETCH(bool, empty);
        QFETCH(double, value);
        const Cell cell = amountCell(cents);
        QCOMPARE(cell.kind == Cell::Kind::empty, empty);
        QCOMPARE(cell.number, value);
    }
};

// QTEST_MAIN supplies the main function and the application object. The .moc include has to follow
// the class, because Q_OBJECT is used in a source file and its generated code needs the full
// definition.
QTEST_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
