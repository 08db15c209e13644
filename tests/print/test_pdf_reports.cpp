#include "print/pdf_file.h"
#include "print/pdf_reading.h"
#include "print/pdf_renderer.h"
#include "print/report_contents.h"

#include <QFile>
#include <QPrinter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using testsupport::PdfReading;
using testsupport::PdfWord;

namespace {

const ReportSession kSession{Json::parse(R"({"raison":"Quincaillerie du Plateau","profession":"Quincaillerie",
    "adresse":"12 avenue Nasser","ville":"Abidjan","telephone":"27 20 00 00","siret":"CI-ABJ-123"})"),
                             QStringLiteral("Session SARL"), QStringLiteral("caisse1")};

JsonObject movement(int id, const char* kind, qint64 cents, const QString& label = QStringLiteral("Règlement"))
{
    JsonObject record = JsonObject::object();
    record["id"] = id;
    record["operation_day"] = "2024-03-05";
    record["kind"] = kind;
    record["method"] = "especes";
    record["amount_cents"] = cents;
    record["label"] = label.toStdString();
    return record;
}

JournalData journalOf(int count)
{
    JournalData data{QStringLiteral("2024-03-01"),
                     QStringLiteral("2024-03-31"),
                     QString(),
                     {},
                     Json::parse(R"({"opening_cents":500000})"),
                     Json::parse(R"({"balance_cents":650000})")};
    for (int index = 1; index <= count; ++index)
        data.movements.push_back(movement(index, index % 3 == 0 ? "depense" : "versement", 1000 * index));
    return data;
}

// The document painted through a QPrinter into a PDF file by Qt's own
// writer, on A4 paper set to `orientation` beforehand (the report turns it
// as it needs), the pages `wanted` only (all when empty): the file's bytes.
QByteArray paintedByQt(const ReportDocument& document, QPageLayout::Orientation orientation = QPageLayout::Portrait,
                       const QPageRanges& wanted = {})
{
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("qt.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
    paintReport(printer, document, wanted);
    QFile file(printer.outputFileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number of the page whose text holds `needle`, 0 when none does.
int pageHolding(const PdfReading& pdf, const QString& needle)
{
    for (int page = 1; page <= pdf.pageCount(); ++page)
        if (pdf.pageText(page).contains(needle))
            return page;
    return 0;
}

}  // namespace

// The reports as a reader of the PDF sees them: pages, paper, fonts, the
// frame on every page and the table continuing with its header row.
class TestPdfReports final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void journalSpansPagesWithFrameOnEach()
    {
        const JournalData data = journalOf(40);
        const PdfReading pdf(renderPdf(journalDocument(data, kSession), QStringLiteral("journal")));
        QVERIFY(pdf.valid());
        QCOMPARE(pdf.pageCount(), 3);
        QCOMPARE(qRound(pdf.pageSize().width()), 842);
        QCOMPARE(qRound(pdf.pageSize().height()), 595);
        for (int page = 1; page <= 3; ++page) {
            const QString text = pdf.pageText(page);
            QVERIFY2(text.contains(QStringLiteral("Quincaillerie du Plateau")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("LEDRAVINE")));
            QVERIFY(text.contains(QStringLiteral("Journal de caisse")));
            QVERIFY(text.contains(QStringLiteral("Période : du 01/03/2024 au 31/03/2024")));
            QVERIFY(text.contains(QStringLiteral("Libellé / pièce")));
            QVERIFY(text.contains(QStringLiteral("Page %1/3").arg(page)));
            QVERIFY(text.simplified().contains(QStringLiteral("Quincaillerie du Plateau • Établi par caisse1")));
        }
        // Every row is there once, in order, and the foot of the report
        // comes after the last row.
        const QString all = pdf.text();
        QVERIFY(all.contains(QStringLiteral("40 mouvements dans la période.")));
        QVERIFY(all.contains(QStringLiteral("12 avenue Nasser · Abidjan")));
        QVERIFY(all.contains(QStringLiteral("Tél. 27 20 00 00")));
        QVERIFY(all.contains(QStringLiteral("SIRET CI-ABJ-123")));
        QVERIFY(all.contains(QStringLiteral("Solde d’ouverture espèces : 5 000,00 F")));
        QCOMPARE(pageHolding(pdf, QStringLiteral("Total versements")), 3);
        QVERIFY(all.indexOf(QStringLiteral("400,00")) > all.indexOf(QStringLiteral("390,00")));
    }

    // More distinct numbers and amounts than the renderer keeps shaped, on
    // more pages than any other test: every movement is still on a page, in
    // order, and the last page counts them all.
    void everyMovementOfALongJournalIsPrintedInOrder()
    {
        constexpr int kCount = 3000;
        JournalData data = journalOf(0);
        for (int index = 0; index < kCount; ++index)
            data.movements.push_back(movement(700000 + index, "versement", 1000 + 37 * index));
        const PdfReading pdf(renderPdf(journalDocument(data, kSession), QStringLiteral("journal")));
        QVERIFY(pdf.pageCount() > 1);
        const QString all = pdf.text();
        qsizetype previous = -1;
        for (int index = 0; index < kCount; ++index) {
            const QString number = QString::number(700000 + index);
            const qsizetype found = all.indexOf(number, previous + 1);
            QVERIFY2(found > previous, qPrintable(number));
            previous = found;
        }
        QVERIFY(all.contains(QStringLiteral("%1 mouvements dans la période.").arg(kCount)));
        QVERIFY(pdf.pageText(pdf.pageCount()).contains(QStringLiteral("Page %1/%1").arg(pdf.pageCount())));
    }

    // A long journal's file carries its header once, however many pages
    // repeat it, and each cell's text as one string: it weighs well under
    // half of what Qt's own PDF writer makes of the same pages.
    void longJournalFileIsCompact()
    {
        JournalData data = journalOf(0);
        for (int index = 0; index < 3000; ++index)
            data.movements.push_back(movement(700000 + index, index % 3 ? "versement" : "depense", 1000 + 37 * index,
                                              QStringLiteral("Règlement client • 6|FA%1").arg(24000 + index)));
        const ReportDocument document = journalDocument(data, kSession);
        const QByteArray ours = renderPdf(document, QStringLiteral("journal"));
        const qsizetype theirs = paintedByQt(document).size();
        QVERIFY(PdfReading(ours).pageCount() > 100);
        QVERIFY2(ours.size() * 5 < theirs * 2,
                 qPrintable(QStringLiteral("%1 bytes against %2").arg(ours.size()).arg(theirs)));
    }

    // A shop passes movement 1 000 within months: a number of any length
    // reads whole in the "N°" column and its row stays one line high.
    void longMovementNumbersStayOnOneLine_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("four digits") << 1234;
        QTest::newRow("seven digits") << 1234567;
    }
    void longMovementNumbersStayOnOneLine()
    {
        QFETCH(int, number);
        JournalData data = journalOf(0);
        for (const int id : {1, 2, number, 3, 4})
            data.movements.push_back(movement(id, "versement", 100000));
        const PdfReading pdf(renderPdf(journalDocument(data, kSession), QStringLiteral("journal")));
        QCOMPARE(pdf.pageCount(), 1);
        const QList<PdfWord> words = pdf.words(1);
        QList<QRectF> days;
        QList<QRectF> kinds;
        const PdfWord* numberWord = nullptr;
        for (const PdfWord& word : words) {
            if (word.text == QStringLiteral("2024-03-05"))
                days << word.box;
            else if (word.text == QStringLiteral("Versement"))
                kinds << word.box;
            else if (word.text == QString::number(number))
                numberWord = &word;
        }
        QVERIFY2(numberWord, qPrintable(pdf.pageText(1)));
        QCOMPARE(days.size(), 5);
        QCOMPARE(kinds.size(), 5);
        // Between the day and the kind of its own row.
        QVERIFY(numberWord->box.left() > days[2].right());
        QVERIFY(numberWord->box.right() < kinds[2].left());
        QVERIFY(qAbs(numberWord->box.top() - days[2].top()) < 1);
        // Every row as high as the first, a one-line one.
        const double pitch = days[1].top() - days[0].top();
        for (qsizetype row = 1; row + 1 < days.size(); ++row)
            QVERIFY2(qAbs(days[row + 1].top() - days[row].top() - pitch) < 0.5,
                     qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                    .arg(row + 1)
                                    .arg(days[row + 1].top() - days[row].top())
                                    .arg(pitch)));
    }

    // A printer that takes no PDF gets the report's own pages drawn on it:
    // turned as the report is whatever the printer was set to, every page
    // there with its text, and only the pages asked for.
    void printerGetsTheReportsOwnPages_data()
    {
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("journal, landscape") << false << QString();
        QTest::newRow("journal, pages 2 and 3") << false << QStringLiteral("2-3");
        QTest::newRow("journal, pages 1 and 3") << false << QStringLiteral("1,3");
        QTest::newRow("voucher, portrait") << true << QString();
    }
    void printerGetsTheReportsOwnPages()
    {
        QFETCH(bool, voucher);
        QFETCH(QString, ranges);
        JsonObject record = movement(1842, "versement", 4500000);
        record["author"] = "caisse1";
        const ReportDocument document =
            voucher ? voucherDocument(record, kSession) : journalDocument(journalOf(40), kSession);
        const PdfReading rendered(renderPdf(document, QStringLiteral("rapport")));

        // The printer set the other way round from the report.
        const QPageRanges wanted = QPageRanges::fromString(ranges);
        const PdfReading printed(
            paintedByQt(document, voucher ? QPageLayout::Landscape : QPageLayout::Portrait, wanted));
        QVERIFY(printed.valid());
        QCOMPARE(printed.pageSize().width() > printed.pageSize().height(), !voucher);
        QList<int> pages;
        for (int page = 1; page <= rendered.pageCount(); ++page)
            if (wanted.isEmpty() || wanted.contains(page))
                pages << page;
        QCOMPARE(printed.pageCount(), pages.size());
        // The same words on the same lines: the two writers' fonts differ in
        // what a reader takes for the width of a blank.
        for (int index = 0; index < pages.size(); ++index)
            QCOMPARE(printed.pageText(index + 1).simplified(), rendered.pageText(pages[index]).simplified());
        QVERIFY(printed.text().contains(voucher ? QStringLiteral("Versement N° 1842") : QStringLiteral("Page 3/3")));
    }

    // Our own writer's file passes a strict checker, and poppler draws it
    // as it draws the same pages painted through Qt's PDF writer: every
    // glyph there, from the right font, in its place, page after page.
    void pagesLookAsQtDrawsThem_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("journal") << QStringLiteral("journal");
        QTest::newRow("voucher with symbols") << QStringLiteral("voucher");
        QTest::newRow("voucher over two pages") << QStringLiteral("long voucher");
    }
    void pagesLookAsQtDrawsThem()
    {
        QFETCH(QString, report);
        JsonObject record = movement(1842, "versement", 4500000);
        record["author"] = "caisse1";
        record["created_at"] = "2024-03-05T09:12:00";
        record["note"] = "Rendu ≥ 5 000 F ✓ dossier № 12";
        record["edit_history"] = Json::parse(R"([{"old_values":{"amount_cents":5000000},
            "new_values":{"amount_cents":4500000},"reason":"erreur de saisie","author":"caisse1"}])");
        if (report == QStringLiteral("long voucher")) {
            Json history = Json::array();
            for (int index = 0; index < 60; ++index)
                history.push_back({{"old_doc_key", "6|FA" + std::to_string(index)},
                                   {"new_doc_key", "6|FA" + std::to_string(index + 1)},
                                   {"created_at", "2024-03-05T10:00:00"}});
            record["allocation_history"] = history;
        }
        const ReportDocument document = report == QStringLiteral("journal") ? journalDocument(journalOf(40), kSession)
                                                                            : voucherDocument(record, kSession);

        const PdfReading ours(renderPdf(document, QStringLiteral("rapport")));
        const QString problems = ours.structureProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        const PdfReading qt(paintedByQt(document));

        QVERIFY(ours.pageCount() >= (report == QStringLiteral("voucher") ? 1 : 2));
        QCOMPARE(ours.pageCount(), qt.pageCount());
        for (int page = 1; page <= ours.pageCount(); ++page) {
            const QImage mine = ours.pageImage(page, 60).convertToFormat(QImage::Format_RGB32);
            const QImage theirs = qt.pageImage(page, 60).convertToFormat(QImage::Format_RGB32);
            QVERIFY(!mine.isNull());
            QCOMPARE(mine.size(), theirs.size());
            qsizetype differing = 0;
            for (int y = 0; y < mine.height(); ++y)
                for (int x = 0; x < mine.width(); ++x) {
                    const QRgb a = mine.pixel(x, y);
                    const QRgb b = theirs.pixel(x, y);
                    if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))})
                        > 64)
                        ++differing;
                }
            // Anti-aliasing may round an edge differently here and there.
            QVERIFY2(differing * 2000 <= qsizetype(mine.width()) * mine.height(),
                     qPrintable(QStringLiteral("page %1: %2 pixels differ").arg(page).arg(differing)));
        }
    }

    // A font that the machine's fallback may bring for a script ours lack,
    // without TrueType outlines (here one with CFF outlines), cannot be
    // embedded: its glyphs are drawn as shapes, so the text is still on the
    // paper, where it was.
    void textInAFontWeCannotEmbedIsStillDrawn()
    {
        // 24 points at the writer's 1200 dots per inch.
        const QRawFont cff(QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"), 400);
        QVERIFY2(cff.isValid(), "fonts-cantarell comes with scripts/install-deps.sh");
        QVERIFY(cff.fontTable("glyf").isEmpty());
        const QList<quint32> glyphs = cff.glyphIndexesForString(QStringLiteral("CAISSE"));
        QList<QPointF> positions;
        double x = 0;
        for (const QPointF& advance : cff.advancesForGlyphIndexes(glyphs)) {
            positions << QPointF(x, 0);
            x += advance.x();
        }
        QGlyphRun run;
        run.setRawFont(cff);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        const double unitsPerPoint = 1200 / 72.0;
        PdfFile file(QSizeF(595, 842), unitsPerPoint, QStringLiteral("essai"));
        // Baseline 100 points down, 72 points in.
        file.drawGlyphs(QPointF(72, 100) * unitsPerPoint, run, Qt::black);
        const PdfReading pdf(file.finish());
        const QString problems = pdf.structureProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
        QVERIFY2(pdf.fonts().isEmpty(), qPrintable(pdf.fonts().join(u'\n')));
        // At 72 dots per inch a dot is a point: ink over the word's width
        // just above the baseline, none below the descenders.
        const QImage page = pdf.pageImage(1, 72).convertToFormat(QImage::Format_Grayscale8);
        const auto inked = [&page](const QRect& area) {
            int count = 0;
            for (int py = area.top(); py <= area.bottom(); ++py)
                for (int px = area.left(); px <= area.right(); ++px)
                    count += qGray(page.pixel(px, py)) < 128 ? 1 : 0;
            return count;
        };
        const int width = int(x / unitsPerPoint);
        QVERIFY2(width > 60, qPrintable(QString::number(width)));
        QVERIFY(inked(QRect(72, 84, width, 14)) > width * 2);
        QCOMPARE(inked(QRect(72, 108, width, 30)), 0);
        QCOMPARE(inked(QRect(72 + width + 4, 70, 100, 40)), 0);
    }

    void fontsAreEmbeddedSubsets()
    {
        const QByteArray bytes = renderPdf(journalDocument(journalOf(3), kSession), QStringLiteral("journal"));
        // The two fonts weigh 200 kB whole: a smaller file carries only
        // the glyphs it uses.
        QVERIFY2(bytes.size() < 100'000, QByteArray::number(bytes.size()));
        const PdfReading pdf(bytes);
        const QStringList fonts = pdf.fonts();
        QVERIFY2(fonts.size() >= 2, qPrintable(fonts.join(QLatin1Char('\n'))));
        bool regular = false;
        bool semiBold = false;
        for (const QString& font : fonts) {
            // "KQXWZB+Barlow-Regular CID TrueType Identity-H yes yes yes 7 0":
            // embedded, a subset, with its Unicode map so that the text can
            // be copied.
            QVERIFY2(font.section(QLatin1Char('+'), 1).startsWith(QStringLiteral("Barlow-")), qPrintable(font));
            for (const int column : {4, 5, 6})
                QVERIFY2(font.section(QLatin1Char(' '), column, column) == QStringLiteral("yes"), qPrintable(font));
            regular = regular || font.contains(QStringLiteral("Regular"));
            semiBold = semiBold || font.contains(QStringLiteral("SemiBold"));
        }
        QVERIFY(regular);
        QVERIFY(semiBold);
    }

    void voucherIsOnePortraitPage()
    {
        JsonObject record = movement(1842, "versement", 4500000);
        record["revision"] = 1;
        record["edit_history"] = Json::parse(R"([{"old_values":{"amount_cents":5000000},
            "new_values":{"amount_cents":4500000},"reason":"erreur de saisie","author":"caisse1"}])");
        record["author"] = "caisse1";
        record["created_at"] = "2024-03-05T09:12:00";
        const PdfReading pdf(renderPdf(voucherDocument(record, kSession), QStringLiteral("piece")));
        QCOMPARE(pdf.pageCount(), 1);
        QCOMPARE(qRound(pdf.pageSize().width()), 595);
        QCOMPARE(qRound(pdf.pageSize().height()), 842);
        const QString text = pdf.pageText(1);
        QVERIFY2(text.contains(QStringLiteral("Versement N° 1842")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("50 000,00 F → 45 000,00 F ; erreur de saisie ; caisse1")));
        QVERIFY(text.contains(QStringLiteral("Signature caisse")));
        QVERIFY(!text.contains(QStringLiteral("Page ")));
    }

    // Barlow has no arrow, no narrow space and few symbols: the PDF draws
    // them from the font shipped beside it, never from one the machine
    // happens to have, and a reader copies them back as typed.
    void symbolsBarlowLacksComeFromOurOwnFont_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("symbolFont");
        QTest::newRow("correction, bold") << QByteArray(R"({"edit_history":[{"old_values":{"amount_cents":5000000},
                "new_values":{"amount_cents":4500000},"reason":"erreur de saisie","author":"caisse1"}]})")
                                          << QStringLiteral("50 000,00 F → 45 000,00 F") << QStringLiteral("Bold");
        QTest::newRow("allocation, bold")
            << QByteArray(R"({"allocation_history":[{"old_doc_key":"6|FA1","new_doc_key":"6|FA2",
                "created_at":"2024-03-05T10:00:00"}]})")
            << QStringLiteral("6|FA1 → 6|FA2") << QStringLiteral("Bold");
        QTest::newRow("symbols in a note, bold")
            << QByteArray(R"({"note":"Rendu ≥ 5 000 F ✓ dossier № 12"})")
            << QStringLiteral("Rendu ≥ 5 000 F ✓ dossier № 12") << QStringLiteral("Bold");
        QTest::newRow("arrow in plain text")
            << QByteArray(R"({"author":"caisse1 → caisse2"})") << QStringLiteral("Saisi par caisse1 → caisse2")
            << QStringLiteral("Regular");
    }
    void symbolsBarlowLacksComeFromOurOwnFont()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, expected);
        QFETCH(QString, symbolFont);
        JsonObject record = movement(1842, "versement", 4500000);
        record["author"] = "caisse1";
        record["created_at"] = "2024-03-05T09:12:00";
        record.update(Json::parse(fields.toStdString()));
        const PdfReading pdf(renderPdf(voucherDocument(record, kSession), QStringLiteral("piece")));
        QVERIFY(pdf.valid());
        QVERIFY2(pdf.text().contains(expected), qPrintable(pdf.text()));
        const QStringList ours{QStringLiteral("Barlow-Regular"), QStringLiteral("Barlow-SemiBold"),
                               QStringLiteral("LedravineSymbols-Regular"), QStringLiteral("LedravineSymbols-Bold")};
        QStringList names;
        for (const QString& font : pdf.fonts()) {
            // A subset's name carries a "ABCDEF+" tag of its own.
            const QString name = font.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('+'), -1);
            QVERIFY2(ours.contains(name), qPrintable(font));
            QVERIFY2(font.section(QLatin1Char(' '), 4, 4) == QStringLiteral("yes"), qPrintable(font));
            names << name;
        }
        QVERIFY2(names.contains(QStringLiteral("LedravineSymbols-") + symbolFont), qPrintable(names.join(u' ')));
    }

    void longVoucherContinuesWithItsFootOnTheLastPage()
    {
        JsonObject record = movement(7, "versement", 100000);
        Json history = Json::array();
        for (int index = 0; index < 60; ++index) {
            history.push_back({{"old_doc_key", "6|FA" + std::to_string(index)},
                               {"new_doc_key", "6|FA" + std::to_string(index + 1)},
                               {"created_at", "2024-03-05T10:00:00"}});
        }
        record["allocation_history"] = history;
        record["author"] = "caisse1";
        record["created_at"] = "2024-03-05T09:12:00";
        const PdfReading pdf(renderPdf(voucherDocument(record, kSession), QStringLiteral("piece")));
        const int last = pdf.pageCount();
        QVERIFY(last >= 2);
        QVERIFY(pdf.pageText(1).contains(QStringLiteral("Versement N° 7")));
        // The full header once; the next page only names the voucher.
        QVERIFY(!pdf.pageText(2).contains(QStringLiteral("Quincaillerie du Plateau")));
        QVERIFY(pdf.pageText(2).simplified().contains(QStringLiteral("Versement N° 7 • 05/03/2024 (suite)")));
        QVERIFY(pageHolding(pdf, QStringLiteral("6|FA59 → 6|FA60")) >= 2);
        QCOMPARE(pageHolding(pdf, QStringLiteral("Signature caisse")), last);
        QCOMPARE(pageHolding(pdf, QStringLiteral("Saisi par caisse1")), last);
    }

    // A voucher that overflows (many corrections, a long note) names itself
    // and counts its pages on every page, and signs on the last one.
    void everyPageOfALongVoucherNamesItAndCountsPages()
    {
        JsonObject record = movement(270, "versement", 4500000);
        record["operation_day"] = "2024-06-03";
        record["revision"] = 35;
        Json edits = Json::array();
        for (int index = 0; index < 35; ++index) {
            edits.push_back({{"old_values", {{"amount_cents", 5000000 + index}}},
                             {"new_values", {{"amount_cents", 5000001 + index}}},
                             {"reason", "erreur de saisie"},
                             {"author", "caisse1"}});
        }
        record["edit_history"] = edits;
        QString note;
        for (int index = 1; index <= 120; ++index)
            note += QStringLiteral("Remarque %1 sur le versement du client. ").arg(index);
        record["note"] = note.toStdString();
        record["author"] = "caisse1";
        record["created_at"] = "2024-06-03T09:12:00";
        const PdfReading pdf(renderPdf(voucherDocument(record, kSession), QStringLiteral("piece")));
        const int pages = pdf.pageCount();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf.pageText(page).simplified();
            QVERIFY2(text.contains(page == 1 ? QStringLiteral("Versement N° 270 Date de l’opération : 03/06/2024")
                                             : QStringLiteral("Versement N° 270 • 03/06/2024 (suite)")),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Page %1/%2").arg(page).arg(pages)), qPrintable(text));
            QCOMPARE(text.contains(QStringLiteral("Signature client")), page == pages);
        }
        // Nothing was lost to the page numbers.
        QVERIFY(pdf.text().contains(QStringLiteral("50 000,34 F → 50 000,35 F")));
        QVERIFY(pdf.text().simplified().contains(QStringLiteral("Remarque 120 sur le versement")));
    }
};

QTEST_MAIN(TestPdfReports)
#include "test_pdf_reports.moc"
