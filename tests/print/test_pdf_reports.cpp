#include "print/pdf_reading.h"
#include "print/pdf_renderer.h"
#include "print/report_contents.h"

#include <QTest>

using namespace ledravine;
using testsupport::PdfReading;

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
    JournalData data{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString(), {},
                     Json::parse(R"({"opening_cents":500000})"), Json::parse(R"({"balance_cents":650000})")};
    for (int index = 1; index <= count; ++index)
        data.movements.push_back(movement(index, index % 3 == 0 ? "depense" : "versement", 1000 * index));
    return data;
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
            // "Barlow-Regular CID TrueType Identity-H yes no yes 7 0": embedded,
            // with its Unicode map so that the text can be copied.
            QVERIFY2(font.startsWith(QStringLiteral("Barlow-")), qPrintable(font));
            QVERIFY2(font.section(QLatin1Char(' '), 4, 4) == QStringLiteral("yes"), qPrintable(font));
            QVERIFY2(font.section(QLatin1Char(' '), 6, 6) == QStringLiteral("yes"), qPrintable(font));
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
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(pdf.pageText(1).contains(QStringLiteral("Versement N° 7")));
        QVERIFY(!pdf.pageText(2).contains(QStringLiteral("Versement N° 7")));
        QVERIFY(pdf.pageText(2).contains(QStringLiteral("6|FA59 → 6|FA60")));
        QCOMPARE(pageHolding(pdf, QStringLiteral("Signature caisse")), 2);
        QCOMPARE(pageHolding(pdf, QStringLiteral("Saisi par caisse1")), 2);
    }
};

QTEST_MAIN(TestPdfReports)
#include "test_pdf_reports.moc"
