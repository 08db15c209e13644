/*
 * Checks the closing sheet of a cash drawer in both its forms, PDF and Excel workbook. The helpers
 * build one sample closing record and a count of notes and coins; the tests pass these through
 * closingDocument and renderPdf, or closingWorkbook and buildExcel, then read the finished output
 * back and compare texts, positions and cell types. A few cases look at the document's blocks
 * before rendering, where a single line is easier to isolate. The expected closing times hold only
 * because main() sets the time zone before the tests run.
 */
#include "cash_api/cash_error.h"
#include "print/pdf_reading.h"
#include "print/pdf_renderer.h"
#include "print/report_contents.h"
#include "print/workbook.h"
#include "print/workbook_reading.h"

#include <QGuiApplication>
#include <QTest>

using namespace ledravine;
using testsupport::PdfReading;
using testsupport::PdfWord;
using testsupport::WorkbookReading;

namespace {

// The JSON's raison and the second field differ, so the expected headings and footer show which of
// them reaches the sheet: the raison does.
const ReportSession kSession{Json::parse(R"({"raison":"Quincaillerie du Plateau","adresse":"12 avenue Nasser",
    "ville":"Abidjan"})"),
                             QStringLiteral("Session SARL"), QStringLiteral("caisse1")};

// Closed with 1 500 F more than expected, at 18:42 local time (the tests run
// an hour ahead of UTC).
JsonObject closingRecord()
{
    // Amounts are whole cents: 1384550 - 1234550 = 150000, printed as +1 500,00 F. The difference
    // is a stored field of its own, so a test that changes an amount must also change it if the
    // three are to agree.
    return Json::parse(R"({"day":"2024-03-05","expected_cents":1234550,"counted_cents":1384550,
        "difference_cents":150000,"author":"patron","created_at":"2024-03-05T17:42:10.123+00:00"})");
}

// Pieces are set by row position, not by face value, so two rows may share the same denomination,
// as the out-of-range test needs.
DrawerCount countOf(const QList<std::pair<Denomination, qint64>>& rows)
{
    QList<Denomination> values;
    for (const auto& row : rows)
        values.append(row.first);
    DrawerCount count(values);
    for (qsizetype row = 0; row < rows.size(); ++row)
        count.setPieces(row, rows[row].second);
    return count;
}

// Face values are in whole francs, unlike the record's cents. The form decides the wording on the
// sheet: "Billet de" for a note, "Pièce de" for a coin.
const Denomination kNote5000{5'000, Denomination::Form::note};
const Denomination kNote10000{10'000, Denomination::Form::note};
const Denomination kCoin500{500, Denomination::Form::coin};
const Denomination kCoin1{1, Denomination::Form::coin};

// This total differs from the 13 845,50 F of closingRecord(), and the sheet is expected to print
// both as they stand. The row with zero pieces must be printed too.
DrawerCount shopCount()
{
    // 3 × 10 000 + 20 × 5 000 + 0 × 500 + 1 200 × 1 = 131 200 F.
    return countOf({{kNote10000, 3}, {kNote5000, 20}, {kCoin500, 0}, {kCoin1, 1'200}});
}

// Each call builds a fresh record and count, so a test can alter its copy without touching the
// others. Pass std::nullopt for a day closed without a count.
ClosingSheetData sheet(std::optional<DrawerCount> count = shopCount())
{
    return {QStringLiteral("2024-03-05"), closingRecord(), std::move(count)};
}

// The value of the line `label` of the document's body; a null text when
// the line is left out.
QString lineValue(const ReportDocument& document, const QString& label)
{
    // Blocks of other kinds are skipped, since get_if gives null for them. The first line with the
    // label wins, and a value made of spaces counts as left out.
    for (const ReportBlock& block : document.body)
        if (const auto* line = std::get_if<LineBlock>(&block); line && line->label == label)
            return line->value.trimmed().isEmpty() ? QString() : line->value;
    return QString();
}

// The pointer refers into `words`, so the list must outlive it. Only a whole word matches, and
// null means that none did.
const PdfWord* wordOf(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& word : words)
        if (word.text == text)
            return &word;
    return nullptr;
}

}  // namespace

// The sheet of a closed day, read back as its readers see it: the PDF with
// poppler, the workbook with a spreadsheet reader.
class TestClosingSheet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countedDayOnOnePortraitPage()
    {
        const PdfReading pdf(renderPdf(closingDocument(sheet(), kSession), QStringLiteral("cloture")));
        const QString problems = pdf.structureProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QCOMPARE(pdf.pageCount(), 1);
        // A4 upright in points of 1/72 inch: 210 mm is 595.28 and 297 mm is 841.89, hence the
        // rounding.
        QCOMPARE(qRound(pdf.pageSize().width()), 595);
        QCOMPARE(qRound(pdf.pageSize().height()), 842);

        // simplified() turns each run of white space, line breaks and no-break spaces included,
        // into one plain space. The expected texts can therefore run across cells and lines.
        const QString text = pdf.pageText(1).simplified();
        for (const QString& expected : {
                 // A table row reads as its three cells in a line: "Billet de 5 000 F 20 100
                 // 000,00 F" is the 5 000 F note, 20 pieces, then 100 000,00 F.
                 QStringLiteral("Quincaillerie du Plateau"),
                 QStringLiteral("12 avenue Nasser · Abidjan"),
                 QStringLiteral("Fiche de clôture de caisse 05/03/2024"),
                 QStringLiteral("Solde espèces attendu 12 345,50 F"),
                 QStringLiteral("Montant compté 13 845,50 F"),
                 QStringLiteral("Écart +1 500,00 F"),
                 QStringLiteral("Clôturée par patron"),
                 QStringLiteral("Le 05/03/2024 à 18:42"),
                 QStringLiteral("Billetage Valeur Nombre Total"),
                 QStringLiteral("Billet de 10 000 F 3 30 000,00 F"),
                 QStringLiteral("Billet de 5 000 F 20 100 000,00 F"),
                 QStringLiteral("Pièce de 500 F 0 0,00 F"),
                 QStringLiteral("Pièce de 1 F 1 200 1 200,00 F"),
                 QStringLiteral("Total compté 131 200,00 F"),
                 QStringLiteral("Le caissier : ____________________ Le responsable : ____________________"),
                 QStringLiteral("Quincaillerie du Plateau • Établi par caisse1 Page 1/1"),
             })
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" absent from: ") + text));
        QVERIFY(!text.contains(QStringLiteral("Billetage non saisi")));

        // The signatures at the foot of the page, under the count, above the
        // footer.
        const QList<PdfWord> words = pdf.words(1);
        const PdfWord* total = wordOf(words, QStringLiteral("compté"));
        const PdfWord* cashier = wordOf(words, QStringLiteral("caissier"));
        const PdfWord* page = wordOf(words, QStringLiteral("1/1"));
        // Must come before the boxes are read: a failed QVERIFY leaves the test, so no null
        // pointer is followed.
        QVERIFY(total && cashier && page);
        // Vertical positions grow downwards, so this puts the signatures below 673.6 points, in
        // the last fifth of the page.
        QVERIFY(cashier->box.top() > 842 * 0.8);
        QVERIFY(cashier->box.top() > total->box.bottom() + 100);
        QVERIFY(page->box.top() > cashier->box.bottom());
    }

    void dayWithoutACountSaysSo()
    {
        const PdfReading pdf(renderPdf(closingDocument(sheet(std::nullopt), kSession), QStringLiteral("cloture")));
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.pageText(1).simplified();
        // One unbroken text, so the notice must follow the closing time directly with nothing
        // printed between them.
        QVERIFY2(text.contains(QStringLiteral("Écart +1 500,00 F Clôturée par patron Le 05/03/2024 à 18:42 "
                                              "Billetage non saisi sur ce poste.")),
                 qPrintable(text));
        // "Nombre" is a column heading of the count table; its absence shows that the table was
        // dropped, not left empty.
        QVERIFY(!text.contains(QStringLiteral("Nombre")));
        QVERIFY(!text.contains(QStringLiteral("Total compté")));
        QVERIFY(text.contains(QStringLiteral("Le caissier : ")));
        QVERIFY(text.contains(QStringLiteral("Le responsable : ")));
    }

    // A count beyond what 64 bits hold prints a dash where its figure would
    // be, never a wrapped one.
    void countOutOfRangePrintsNoWrongFigure_data()
    {
        QTest::addColumn<QList<qint64>>("francs");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        // 9·10^11 F × 99 999 is 8,99·10^18 cents, within range; twice that
        // is not.
        QTest::newRow("total out of range")
            << QList<qint64>{900'000'000'000, 900'000'000'000}
            << QStringList{QStringLiteral("Billet de 900 000 000 000 F 99 999 89 999 100 000 000 000,00 F"),
                           QStringLiteral("Billet de 900 000 000 000 F 99 999 89 999 100 000 000 000,00 F")}
            << QStringLiteral("Total compté —");
        // 10^15 F × 99 999 is about 10^22 cents, far beyond the 9,22·10^18 limit, so that row
        // shows a dash. The 10 F row still prints its 999 990,00 F, but the total, which includes
        // the lost row, is a dash as well.
        QTest::newRow("one row out of range")
            << QList<qint64>{1'000'000'000'000'000, 10}
            << QStringList{QStringLiteral("Billet de 1 000 000 000 000 000 F 99 999 —"),
                           QStringLiteral("Billet de 10 F 99 999 999 990,00 F")}
            << QStringLiteral("Total compté —");
    }
    void countOutOfRangePrintsNoWrongFigure()
    {
        QFETCH(QList<qint64>, francs);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        QList<std::pair<Denomination, qint64>> counted;
        // Each face value becomes a note counted 99 999 times, the figure that the expected rows
        // carry.
        for (const qint64 value : francs)
            counted.append({Denomination{value, Denomination::Form::note}, 99'999});
        const ClosingSheetData data = sheet(countOf(counted));
        const QString text =
            PdfReading(renderPdf(closingDocument(data, kSession), QStringLiteral("cloture"))).pageText(1).simplified();
        for (const QString& row : rows)
            QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral(" absent from: ") + text));
        QVERIFY2(text.contains(total), qPrintable(text));

        const WorkbookReading book(buildExcel(closingWorkbook(data, kSession)));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        // Rows and columns are numbered from 1, so rowCount() is the last row, the total: label in
        // column 1, amount in column 3.
        QCOMPARE(book.cell(book.rowCount(), 1).toString(), QStringLiteral("Total compté"));
        QCOMPARE(book.cell(book.rowCount(), 3).toString(), QStringLiteral("—"));
    }

    // The lines as the closing record gives them: the difference with its
    // sign, the time in local time, a blank value left out.
    void linesOfTheRecord_data()
    {
        // `fields` is a JSON fragment laid over the sample record, so each row states just the
        // field it is about.
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::newRow("more than expected") << QByteArray(R"({"difference_cents":150000})") << "Écart"
                                            << "+1 500,00 F";
        QTest::newRow("less than expected") << QByteArray(R"({"difference_cents":-50000})") << "Écart"
                                            << "-500,00 F";
        QTest::newRow("as expected") << QByteArray(R"({"difference_cents":0})") << "Écart"
                                     << "0,00 F";
        QTest::newRow("expected amount") << QByteArray(R"({"expected_cents":-250})") << "Solde espèces attendu"
                                         << "-2,50 F";
        // One hour ahead, 23:30 UTC is 00:30 the next day, so the date must move along with the
        // time.
        QTest::newRow("time in UTC") << QByteArray(R"({"created_at":"2024-03-05T23:30:00Z"})") << "Le"
                                     << "06/03/2024 à 00:30";
        // 20:42 at +03:00 is 17:42 UTC, hence 18:42 local: the offset in the text must be applied,
        // not dropped.
        QTest::newRow("time with its own zone") << QByteArray(R"({"created_at":"2024-03-05T20:42:10.5+03:00"})") << "Le"
                                                << "05/03/2024 à 18:42";
        // Without an offset the time is taken as already local and is not shifted.
        QTest::newRow("local time") << QByteArray(R"({"created_at":"2024-03-05T09:05:59"})") << "Le"
                                    << "05/03/2024 à 09:05";
        // With no time of day the text passes through unchanged, not even reordered to 05/03/2024.
        QTest::newRow("a day only, as sent") << QByteArray(R"({"created_at":"2024-03-05"})") << "Le"
                                             << "2024-03-05";
        QTest::newRow("not a date, as sent") << QByteArray(R"({"created_at":"hier soir"})") << "Le"
                                             << "hier soir";
        QTest::newRow("no time: line left out") << QByteArray(R"({"created_at":null})") << "Le" << QString();
        QTest::newRow("blank author: line left out") << QByteArray(R"({"author":"  "})") << "Clôturée par" << QString();
    }
    void linesOfTheRecord()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, label);
        QFETCH(QString, value);
        ClosingSheetData data = sheet();
        // update() replaces the keys named in the fragment and keeps the rest of the record.
        data.closing.update(Json::parse(fields.toStdString()));
        QCOMPARE(lineValue(closingDocument(data, kSession), label), value);
    }

    void workbookOfACountedDay()
    {
        const WorkbookReading book(buildExcel(closingWorkbook(sheet(), kSession)));
        QVERIFY2(book.valid(), qPrintable(book.error()));
        QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Rapport")});
        // Cells are joined by "|", and "(vide)" stands for the empty middle cell of the total row.
        // Amounts are in francs here: 1234550 cents gives 12345.5.
        QCOMPARE(book.rowTexts(),
                 (QStringList{
                     "Quincaillerie du Plateau|Fiche de clôture de caisse",
                     "05/03/2024",
                     "",
                     "Établi par caisse1",
                     "Champ|Valeur",
                     "Solde espèces attendu|12345.5",
                     "Montant compté|13845.5",
                     "Écart|1500",
                     "Clôturée par|patron",
                     "Le|05/03/2024 à 18:42",
                     "Billetage",
                     "Valeur|Nombre|Total",
                     "Billet de 10 000 F|3|30000",
                     "Billet de 5 000 F|20|100000",
                     "Pièce de 500 F|0|0",
                     "Pièce de 1 F|1200|1200",
                     "Total compté|(vide)|131200",
                 }));
        // Amounts and counts are numbers a spreadsheet sums, not texts.
        const QList<std::pair<int, int>> numbers{{6, 2}, {7, 2}, {8, 2}, {13, 2}, {13, 3}, {16, 2}, {17, 3}};
        for (const auto& [row, column] : numbers)
            QVERIFY2(book.cell(row, column).typeId() != QMetaType::QString, qPrintable(book.rowText(row)));
    }

    void workbookWithoutACount()
    {
        ClosingSheetData data = sheet(std::nullopt);
        // The two amounts still differ by +1 500 F, so the -500 expected below shows that the
        // stored difference is written, not a recomputed one.
        data.closing["difference_cents"] = -50000;
        const QStringList rows = WorkbookReading(buildExcel(closingWorkbook(data, kSession))).rowTexts();
        // Skips the five heading rows, down to "Champ|Valeur", which the counted day already
        // covers.
        QCOMPARE(rows.mid(5),
                 (QStringList{
                     "Solde espèces attendu|12345.5",
                     "Montant compté|13845.5",
                     "Écart|-500",
                     "Clôturée par|patron",
                     "Le|05/03/2024 à 18:42",
                     "Billetage non saisi sur ce poste.",
                 }));
    }

    void workbookRefusesAnAmountThatIsNotANumber()
    {
        ClosingSheetData data = sheet();
        // A text in place of the integer cents must raise CashError while the workbook is being
        // composed, before any file is built.
        data.closing["counted_cents"] = "13845,50";
        QVERIFY_THROWS_EXCEPTION(CashError, closingWorkbook(data, kSession));
    }
};

// In a POSIX TZ value the sign is reversed: "WAT-1" means one hour ahead of UTC. It is set first,
// so that no time is converted under the machine's own zone.
int main(int argc, char* argv[])
{
    // An hour ahead of UTC all year round, so that the closing times read
    // the same on every machine.
    qputenv("TZ", "WAT-1");
    // Qt needs a QGuiApplication before it can use the fonts that the PDF is drawn with.
    QGuiApplication application(argc, argv);
    TestClosingSheet test;
    // qExec returns non-zero when a test fails, which becomes the exit status of the program.
    return QTest::qExec(&test, argc, argv);
}

#include "test_closing_sheet.moc"
