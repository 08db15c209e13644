#include "print/cups_server.h"
#include "print/pdf_renderer.h"
#include "print/print_preview.h"
#include "print/report_contents.h"
#include "print/report_windows.h"
#include "cash_api/cash_error.h"
#include "support/in_window.h"
#include "support/wait_for.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;

namespace {

const QString kFileName = QStringLiteral("LEDRAVINE-journal-2024-03-01-2024-03-31.pdf");

// A journal of three pages.
QByteArray threePages()
{
    JournalData data{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString(), {},
                     JsonObject::object(), JsonObject::object()};
    for (int index = 1; index <= 40; ++index)
        data.movements.push_back({{"id", index}, {"kind", "versement"}, {"method", "especes"}, {"amount_cents", 100 * index}});
    return renderPdf(journalDocument(data, {JsonObject::object(), QStringLiteral("Boutique"), QStringLiteral("caisse1")}),
                     kFileName);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the save dialog with `path` ("" cancels) and records the names it
// was offered.
PrintServices savingTo(QString path, QStringList* offered, std::function<QCoro::Task<bool>(QWidget*, QByteArray, QString)> print = {})
{
    PrintServices services;
    services.chooseSavePath = [path, offered](QWidget*, QString suggested) -> QCoro::Task<QString> {
        offered->append(suggested);
        co_return path;
    };
    services.print = print ? std::move(print) : [](QWidget*, QByteArray, QString) -> QCoro::Task<bool> { co_return false; };
    return services;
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
        m_pdf = threePages();
        m_window.resize(1280, 720);
        m_window.show();
    }

    void showsThePagesAndTheirCount()
    {
        auto* preview = new PrintPreview(m_pdf, kFileName, savingTo({}, &m_offered), &m_window);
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
        auto* preview = new PrintPreview(m_pdf, kFileName, savingTo(path, &offered), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Enregistrer le PDF…")));
        QTRY_COMPARE(offered, QStringList{kFileName});
        QTRY_VERIFY2(preview->statusText().startsWith(status), qPrintable(preview->statusText()));
        QVERIFY(preview->isVisible());
        if (written)
            QCOMPARE(contentOf(path), m_pdf);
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
        QVERIFY2(cups.start(&error), qPrintable(error));
        QVERIFY2(cups.addFileQueue(QStringLiteral("comptoir"), &error), qPrintable(error));
        QStringList asked;
        const auto chooseQueue = [&asked](QWidget*, QByteArray pdf, QString fileName) -> QCoro::Task<bool> {
            // What the system print dialog leaves once a queue is chosen.
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(QStringLiteral("comptoir"));
            printer.setDocName(fileName);
            asked << printer.printerName() << fileName;
            sendToPrinter(printer, pdf, fileName);
            co_return true;
        };
        QStringList offered;
        auto* preview = new PrintPreview(m_pdf, kFileName, savingTo({}, &offered, chooseQueue), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_COMPARE(preview->statusText(), QStringLiteral("3 pages • Document envoyé à l’imprimante."));
        QCOMPARE(asked, (QStringList{QStringLiteral("comptoir"), kFileName}));
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(cups.outputFile(QStringLiteral("comptoir"))), m_pdf, 20000);
        delete preview;
    }

    void printFailureIsSaidInThePreview()
    {
        const auto refuse = [](QWidget*, QByteArray, QString) -> QCoro::Task<bool> {
            throw CashError(QStringLiteral("Impression impossible : l’imprimante « absente » est inconnue."));
            co_return false;
        };
        QStringList offered;
        auto* preview = new PrintPreview(m_pdf, kFileName, savingTo({}, &offered, refuse), &m_window);
        preview->open();
        QVERIFY(testsupport::clickButton(preview, QStringLiteral("Imprimer…")));
        QTRY_COMPARE(preview->statusText(),
                     QStringLiteral("3 pages • Impression impossible : l’imprimante « absente » est inconnue."));
        QVERIFY(preview->isVisible());
        delete preview;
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
            co_await output.print(m_pdf, kFileName);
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
    QByteArray m_pdf;
    QWidget m_window;
    QStringList m_offered;
};

QTEST_MAIN(TestPrintPreview)
#include "test_print_preview.moc"
