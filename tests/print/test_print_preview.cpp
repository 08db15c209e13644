#include "print/cups_server.h"
#include "print/pdf_reading.h"
#include "print/pdf_renderer.h"
#include "print/print_preview.h"
#include "print/report_contents.h"
#include "print/report_windows.h"
#include "cash_api/cash_error.h"
#include "support/in_window.h"
#include "support/wait_for.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfView>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ledravine;
using testsupport::PdfReading;

namespace {

const QString kFileName = QStringLiteral("LEDRAVINE-journal-2024-03-01-2024-03-31.pdf");

const ReportSession kSession{JsonObject::object(), QStringLiteral("Boutique"), QStringLiteral("caisse1")};

// A finished report as the report hands it over: its layout and the PDF of it.
PrintedReport finishedReport(ReportDocument document, const QString& fileName)
{
    auto layout = std::make_shared<const ReportDocument>(std::move(document));
    QByteArray pdf = renderPdf(*layout, fileName);
    return {std::move(pdf), fileName, std::move(layout)};
}

// A journal of three pages.
PrintedReport threePages()
{
    JournalData data{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString(), {},
                     JsonObject::object(),         JsonObject::object()};
    for (int index = 1; index <= 40; ++index)
        data.movements.push_back(
            {{"id", index}, {"kind", "versement"}, {"method", "especes"}, {"amount_cents", 100 * index}});
    return finishedReport(journalDocument(data, kSession), kFileName);
}

// The one-page portrait voucher of a movement.
PrintedReport voucherReport()
{
    const JsonObject movement = {{"id", 1842},          {"kind", "versement"},     {"operation_day", "2024-03-05"},
                                 {"method", "especes"}, {"amount_cents", 4500000}, {"author", "caisse1"}};
    return finishedReport(voucherDocument(movement, kSession), QStringLiteral("LEDRAVINE-piece-1842.pdf"));
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the save dialog with `path` ("" cancels) and records the names it
// was offered.
PrintServices savingTo(QString path, QStringList* offered,
                       std::function<QCoro::Task<bool>(QWidget*, PrintedReport)> print = {})
{
    PrintServices services;
    services.chooseSavePath = [path, offered](QWidget*, QString suggested) -> QCoro::Task<QString> {
        offered->append(suggested);
        co_return path;
    };
    services.print = print ? std::move(print) : [](QWidget*, PrintedReport) -> QCoro::Task<bool> { co_return false; };
    return services;
}

// Whether the line draws any of its text in red: the error red has a red
// channel far above the other two, the grey of the other lines none.
bool drawnInRed(QWidget* line)
{
    const QImage image = line->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() - std::max(pixel.green(), pixel.blue()) > 80)
                return true;
        }
    return false;
}

// One report's output shown in a preview over `host`, as the report runs
// it. When the test ends, passed or failed, the preview is gone and the
// output has finished, so the next test meets only its own preview.
class PreviewRun final
{
public:
    PreviewRun(QWidget& host, PrintServices services, PrintedReport report)
        : m_host(host)
        , m_output(&host, std::move(services))
        , m_running(run(std::move(report)))
    {
    }
    ~PreviewRun()
    {
        qDeleteAll(m_host.findChildren<PrintPreview*>());
        // Going on would leave the output writing into this object once freed.
        if (!QTest::qWaitFor([this] { return m_done; }))
            qFatal("The report's output did not finish once its preview was gone.");
    }
    Q_DISABLE_COPY_MOVE(PreviewRun)

    // The preview, once it shows; null before.
    PrintPreview* preview() const
    {
        PrintPreview* preview = m_host.findChild<PrintPreview*>();
        return preview && preview->isVisible() ? preview : nullptr;
    }
    bool done() const { return m_done; }
    // The message of the report's failure, "" when it completed.
    const QString& failure() const { return m_failure; }

private:
    QCoro::Task<> run(PrintedReport report)
    {
        try {
            co_await m_output.print(std::move(report));
        } catch (const std::exception& error) {
            m_failure = clean(error);
        }
        m_done = true;
    }

    QWidget& m_host;
    PreviewOutput m_output;
    bool m_done = false;
    QString m_failure;
    QCoro::Task<> m_running;
};

// A private print server with one queue, "comptoir", writing its jobs to a
// file; false, with the reason in `error`, when either fails.
bool startWithQueue(CupsServer& cups, QString* error)
{
    return cups.start(error) && cups.addFileQueue(QStringLiteral("comptoir"), error);
}

}  // namespace

// The preview of a finished report: its pages, the save and print paths,
// and the same bytes reaching the file and the printer queue.
class TestPrintPreview final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_report = threePages();
        m_window.resize(1280, 720);
        m_window.show();
    }

    void showsThePagesAndTheirCount()
    {
        auto* preview = new PrintPreview(m_report, savingTo({}, &m_offered), &m_window);
        preview->open();
        QCOMPARE(preview->title(), kFileName);
        QCOMPARE(preview->pageCount(), 3);
        QCOMPARE(preview->statusText(), QStringLiteral("3 pages"));
        QStringList buttons;
        for (const ui::Button* button : preview->findChildren<ui::Button*>())
            buttons << button->text() + QLatin1Char(':') + button->accessibleName();
        QVERIFY2(buttons.contains(QStringLiteral("Imprimer…:Imprimer…")), qPrintable(buttons.join(QLatin1Char(','))));
        QVERIFY(buttons.contains(QStringLiteral("Enregistrer le PDF…:Enregistrer le PDF…")));
        QVERIFY(buttons.contains(QStringLiteral("Fermer:Fermer")));
        delete preview;
    }

    // Ctrl+P and Ctrl+S press "Imprimer…" and "Enregistrer le PDF…" while
    // the focus is anywhere in the preview, never from behind it; each
    // button tells its key.
    void keysPressPrintAndSave_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("asked");
        QTest::newRow("Ctrl+P prints") << QKeySequence(Qt::CTRL | Qt::Key_P) << "Imprimer…"
                                       << "print";
        QTest::newRow("Ctrl+S saves") << QKeySequence(Qt::CTRL | Qt::Key_S) << "Enregistrer le PDF…"
                                      << "save";
    }

    void keysPressPrintAndSave()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, button);
        QFETCH(QString, asked);
        QStringList calls;
        PrintServices services;
        services.chooseSavePath = [&calls](QWidget*, QString) -> QCoro::Task<QString> {
            calls << QStringLiteral("save");
            co_return QString();
        };
        services.print = [&calls](QWidget*, PrintedReport) -> QCoro::Task<bool> {
            calls << QStringLiteral("print");
            co_return false;
        };
        auto* behind = new QLineEdit(&m_window);
        behind->show();
        auto* preview = new PrintPreview(m_report, services, &m_window);
        preview->open();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));

        for (const ui::Button* shown : preview->findChildren<ui::Button*>()) {
            if (shown->text() != button)
                continue;
            QCOMPARE(shown->toolTip(), button + QStringLiteral(" (") + key.toString() + QLatin1Char(')'));
            QCOMPARE(shown->accessibleName(), button);
            QCOMPARE(shown->accessibleDescription(), QStringLiteral("Raccourci : ") + key.toString());
        }

        auto* pages = preview->findChild<QPdfView*>();
        QVERIFY(pages);
        pages->setFocus();
        QTRY_VERIFY(pages->hasFocus());
        QTest::keySequence(pages, key);
        QCOMPARE(calls, QStringList{asked});

        behind->setFocus();
        QTRY_VERIFY(behind->hasFocus());
        QTest::keySequence(behind, key);
        QCOMPARE(calls, QStringList{asked});
        delete preview;
        delete behind;
    }

    void save_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << "rapport.pdf" << false << "3 pages • PDF enregistré : " << true;
        QTest::newRow("existing file replaced") << "rapport.pdf" << true << "3 pages • PDF enregistré : " << true;
        QTest::newRow("cancelled") << "" << false << "3 pages" << false;
        QTest::newRow("folder missing") << "absent/rapport.pdf" << false << "3 pages • Impossible d’écrire " << false;
    }

    void save()
    {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        QFETCH(QString, status);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = target.isEmpty() ? QString() : dir.filePath(target);
        if (existing) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("ancien contenu");
        }
        QStringList offered;
        auto* preview = new PrintPreview(m_report, savingTo(path, &offered), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Enregistrer le PDF…")));
        QTRY_COMPARE(offered, QStringList{kFileName});
        QTRY_VERIFY2(preview->statusText().startsWith(status), qPrintable(preview->statusText()));
        QVERIFY(preview->isVisible());
        if (written)
            QCOMPARE(contentOf(path), m_report.pdf);
        else if (!path.isEmpty())
            QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written || existing ? 1 : 0);
        delete preview;
    }

    // The PDF goes to a CUPS queue as it is: the file the queue writes holds
    // the very bytes of the preview.
    void printsTheSameBytesToACupsQueue()
    {
        if (CupsServer::daemonPath().isEmpty())
            QSKIP("The CUPS scheduler (cupsd) is not installed.");
        CupsServer cups;
        QString error;
        QVERIFY2(startWithQueue(cups, &error), qPrintable(error));
        QStringList asked;
        const auto chooseQueue = [&asked](QWidget*, PrintedReport report) -> QCoro::Task<bool> {
            // What the system print dialog leaves once a queue is chosen.
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(QStringLiteral("comptoir"));
            printer.setDocName(report.fileName);
            asked << printer.printerName() << report.fileName;
            sendToPrinter(printer, report);
            co_return true;
        };
        QStringList offered;
        auto* preview = new PrintPreview(m_report, savingTo({}, &offered, chooseQueue), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_COMPARE(preview->statusText(), QStringLiteral("3 pages • Document envoyé à l’imprimante."));
        QCOMPARE(asked, (QStringList{QStringLiteral("comptoir"), kFileName}));
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(cups.outputFile(QStringLiteral("comptoir"))), m_report.pdf, 20000);
        delete preview;
    }

    // A printer that takes no PDF (every printer on Windows) gets the
    // report's own pages painted on its paper, turned to the report's
    // orientation, with the text kept as text: what it prints reads as the
    // report's PDF, page for page, for the pages chosen.
    void paintsTheReportsOwnPagesOnAPrinterWithoutPdf_data()
    {
        QTest::addColumn<bool>("voucher");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("journal on portrait paper") << false << QString();
        QTest::newRow("journal, pages 2 and 3") << false << QStringLiteral("2-3");
        QTest::newRow("voucher on landscape paper") << true << QString();
    }
    void paintsTheReportsOwnPagesOnAPrinterWithoutPdf()
    {
        QFETCH(bool, voucher);
        QFETCH(QString, ranges);
        const PrintedReport report = voucher ? voucherReport() : m_report;
        const QPageRanges wanted = QPageRanges::fromString(ranges);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString printed = folder.filePath(QStringLiteral("imprime.pdf"));
        const auto choosePrinter = [&](QWidget*, PrintedReport chosen) -> QCoro::Task<bool> {
            // The printer writes what is painted on it to a file; its paper
            // is turned the other way from the report's.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(voucher ? QPageLayout::Landscape : QPageLayout::Portrait);
            printer.setPageRanges(wanted);
            sendToPrinter(printer, chosen, PrinterRoute::painted);
            co_return true;
        };
        auto* preview = new PrintPreview(report, savingTo({}, &m_offered, choosePrinter), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_VERIFY2(preview->statusText().endsWith(QStringLiteral(" • Document envoyé à l’imprimante.")),
                     qPrintable(preview->statusText()));
        delete preview;

        const PdfReading shown(report.pdf);
        QCOMPARE(shown.pageCount(), voucher ? 1 : 3);
        QList<int> pages;
        for (int page = 1; page <= shown.pageCount(); ++page)
            if (wanted.isEmpty() || wanted.contains(page))
                pages << page;
        const PdfReading paper(contentOf(printed));
        QVERIFY(paper.valid());
        QCOMPARE(paper.pageSize().width() > paper.pageSize().height(), !voucher);
        QCOMPARE(paper.pageCount(), pages.size());
        for (int index = 0; index < pages.size(); ++index) {
            QVERIFY(!shown.pageText(pages[index]).trimmed().isEmpty());
            // The same words on the same lines; the two writers' fonts
            // differ in what a reader takes for the width of a blank.
            QCOMPARE(paper.pageText(index + 1).simplified(), shown.pageText(pages[index]).simplified());
        }
    }

    void printFailureIsSaidInThePreview()
    {
        const auto refuse = [](QWidget*, PrintedReport) -> QCoro::Task<bool> {
            throw CashError(QStringLiteral("Impression impossible : l’imprimante « absente » est inconnue."));
            co_return false;
        };
        QStringList offered;
        auto* preview = new PrintPreview(m_report, savingTo({}, &offered, refuse), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_COMPARE(preview->statusText(),
                     QStringLiteral("3 pages • Impression impossible : l’imprimante « absente » est inconnue."));
        QVERIFY(preview->isVisible());
        delete preview;
    }

    // A queue that refuses jobs: the preview says so in red, and closing it
    // ends the report with that refusal rather than as a success.
    void refusedPrintEndsTheReportWithTheRefusal()
    {
        if (CupsServer::daemonPath().isEmpty())
            QSKIP("The CUPS scheduler (cupsd) is not installed.");
        CupsServer cups;
        QString error;
        QVERIFY2(startWithQueue(cups, &error), qPrintable(error));
        QVERIFY2(cups.rejectJobs(QStringLiteral("comptoir"), &error), qPrintable(error));
        const auto chooseQueue = [](QWidget*, PrintedReport report) -> QCoro::Task<bool> {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(QStringLiteral("comptoir"));
            sendToPrinter(printer, report);
            co_return true;
        };
        PreviewRun report(m_window, savingTo({}, &m_offered, chooseQueue), m_report);
        PrintPreview* preview = nullptr;
        QTRY_VERIFY((preview = report.preview()) != nullptr);
        auto* line = preview->findChild<QLabel*>(QStringLiteral("previewStatus"));
        QVERIFY(!drawnInRed(line));
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_VERIFY(!preview->failure().isEmpty());
        QVERIFY2(preview->failure().contains(QStringLiteral("« comptoir »")), qPrintable(preview->failure()));
        QCOMPARE(preview->statusText(), QStringLiteral("3 pages • ") + preview->failure());
        QVERIFY(drawnInRed(line));
        const QString refusal = preview->failure();
        QVERIFY(!report.done());
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Fermer")));
        QTRY_VERIFY(report.done());
        QCOMPARE(report.failure(), refusal);
    }

    // Closing the preview ends the report with the last failure said in it,
    // unless a print or a save succeeded after it; cancelling a dialog
    // neither fails nor makes up for a failure.
    void closingEndsWithTheLastUnmendedFailure_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("failureStart");
        QTest::newRow("print refused") << QStringList{"print refused"} << "Impression impossible";
        QTest::newRow("save failed") << QStringList{"save failed"} << "Impossible d’écrire";
        QTest::newRow("print refused, then cancelled")
            << QStringList{"print refused", "print cancelled"} << "Impression impossible";
        QTest::newRow("save failed, then cancelled")
            << QStringList{"save failed", "save cancelled"} << "Impossible d’écrire";
        QTest::newRow("printed, then save failed") << QStringList{"print sent", "save failed"} << "Impossible d’écrire";
        QTest::newRow("print refused, then saved") << QStringList{"print refused", "save done"} << "";
        QTest::newRow("save failed, then printed") << QStringList{"save failed", "print sent"} << "";
        QTest::newRow("only cancelled") << QStringList{"print cancelled", "save cancelled"} << "";
    }

    void closingEndsWithTheLastUnmendedFailure()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, failureStart);
        QTemporaryDir dir;
        auto step = std::make_shared<QString>();
        auto calls = std::make_shared<int>(0);
        PrintServices services;
        services.chooseSavePath = [step, calls, &dir](QWidget*, QString) -> QCoro::Task<QString> {
            ++*calls;
            if (*step == QLatin1String("save done"))
                co_return dir.filePath(QStringLiteral("rapport.pdf"));
            if (*step == QLatin1String("save failed"))
                co_return dir.filePath(QStringLiteral("absent/rapport.pdf"));
            co_return QString();
        };
        services.print = [step, calls](QWidget*, PrintedReport) -> QCoro::Task<bool> {
            ++*calls;
            if (*step == QLatin1String("print refused"))
                throw CashError(QStringLiteral("Impression impossible : l’imprimante « comptoir » est inconnue."));
            co_return *step == QLatin1String("print sent");
        };
        PreviewRun report(m_window, services, m_report);
        PrintPreview* preview = nullptr;
        QTRY_VERIFY((preview = report.preview()) != nullptr);
        const auto idle = [preview] {
            return std::ranges::all_of(preview->findChildren<ui::Button*>(), &ui::Button::isEnabled);
        };
        for (const QString& next : steps) {
            QTRY_VERIFY(idle());
            *step = next;
            const int before = *calls;
            const QString button = next.startsWith(QLatin1String("print")) ? QStringLiteral("Imprimer…")
                                                                           : QStringLiteral("Enregistrer le PDF…");
            QVERIFY(testsupport::clickButton(preview, button));
            QTRY_COMPARE(*calls, before + 1);
        }
        QTRY_VERIFY(idle());
        const QString said = preview->failure();
        QVERIFY2(failureStart.isEmpty() ? said.isEmpty() : said.startsWith(failureStart), qPrintable(said));
        if (!said.isEmpty())
            QCOMPARE(preview->statusText(), QStringLiteral("3 pages • ") + said);
        QCOMPARE(drawnInRed(preview->findChild<QLabel*>(QStringLiteral("previewStatus"))), !said.isEmpty());
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Fermer")));
        QTRY_VERIFY(report.done());
        QCOMPARE(report.failure(), said);
    }

    // A workbook goes straight to the save dialog: written whole where the
    // user chose, replacing what was there, or not at all when cancelled.
    void workbookIsSavedWhereChosen_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("saved over an existing file") << false;
        QTest::newRow("cancelled") << true;
    }

    void workbookIsSavedWhereChosen()
    {
        QFETCH(bool, cancelled);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.xlsx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("ancien classeur");
        }
        QStringList offered;
        PreviewOutput output(&m_window, savingTo(cancelled ? QString() : path, &offered));
        testsupport::waitFor(output.shareExcel(QByteArray("PK classeur"), QStringLiteral("LEDRAVINE-piece-1842.xlsx")));
        QCOMPARE(offered, QStringList{QStringLiteral("LEDRAVINE-piece-1842.xlsx")});
        QCOMPARE(contentOf(path), cancelled ? QByteArray("ancien classeur") : QByteArray("PK classeur"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // The report's output completes when its preview is closed.
    void outputCompletesWhenThePreviewCloses()
    {
        PreviewOutput output(&m_window, savingTo({}, &m_offered));
        bool done = false;
        const auto show = [&]() -> QCoro::Task<> {
            co_await output.print(m_report);
            done = true;
        };
        QCoro::Task<> running = show();
        PrintPreview* preview = nullptr;
        QTRY_VERIFY((preview = m_window.findChild<PrintPreview*>()) != nullptr);
        QTRY_VERIFY(preview->isVisible());
        QVERIFY(!done);
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Fermer")));
        QTRY_VERIFY(done);
    }

private:
    PrintedReport m_report;
    QWidget m_window;
    QStringList m_offered;
};

QTEST_MAIN(TestPrintPreview)
#include "test_print_preview.moc"
