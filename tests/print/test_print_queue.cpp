/*
 * Paints PDFs in memory, submits them through submitPdf to a queue on a private CUPS server, and
 * compares the file that queue writes with what was sent. The same server then answers for the
 * job's attributes, so the options are checked as the scheduler recorded them. One server and one
 * queue serve the whole run, which means jobs share a single output file. Refusals are checked by
 * the text of the CashError they raise, and the last test points CUPS at a socket with no server
 * and then back again.
 */
#include "cash_api/cash_error.h"
#include "cups_server.h"
#include "print/print_queue.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <cups/cups.h>

#include <memory>

using namespace ledravine;

namespace {

const QString kQueue = QStringLiteral("caisse");
constexpr int kJobTimeoutMs = 30000;

// Pixels no compression can shrink: a picture of them makes a document far
// larger than one slice of what submitPdf writes at a time.
QImage noise(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The fixed seed gives the same pixels, and so the same picture, on every run.
    QRandomGenerator generator(20240301);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // Format_RGB32 holds one 32-bit value per pixel and expects the top byte to be 0xff, so
        // only the lower 24 bits are random.
        for (int x = 0; x < side; ++x)
            line[x] = 0xff000000u | (generator.generate() & 0x00ffffffu);
    }
    return image;
}

// A real PDF as the reports are made: compressed streams, so binary bytes.
QByteArray makePdf(int pages, bool withPicture)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter, then the writer, before the buffer is read. The
        // end of a PDF is written only when painting finishes, so reading inside the block would
        // give a truncated document.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QStringLiteral("Journal de caisse"));
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            // The writer already starts on a first page: three pages take two calls, and a call
            // for page 1 would leave a blank sheet in front.
            if (page > 1)
                writer.newPage();
            painter.drawText(QPointF(300, 300),
                             QStringLiteral("Journal de caisse — page %1 sur %2").arg(page).arg(pages));
            if (withPicture && page == 1)
                painter.drawImage(QRectF(300, 600, 6000, 6000), noise(512));
        }
    }
    return buffer.data();
}

// A file that cannot be opened reads as empty, so a job that left no output fails the size
// comparison.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The PDF goes to a CUPS queue byte for byte, with the job's options, and a
// refused job ends in a French message. Runs against a private cupsd.
class TestPrintQueue final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every test of the class and leaves m_server null.
        if (CupsServer::daemonPath().isEmpty())
            QSKIP("cupsd is not installed (Debian package cups-daemon): no CUPS server to print to");
        m_server = std::make_unique<CupsServer>();
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY2(m_server->addFileQueue(kQueue, &error), qPrintable(error));
        QVERIFY(cupsAvailable());
    }

    void cleanupTestCase() { m_server.reset(); }

    void printsTheBytesAsGiven_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("pageRanges");
        QTest::addColumn<QString>("serverCopies");
        // Empty: the job must have no page-ranges at all.
        QTest::addColumn<QString>("serverRanges");

        QTest::newRow("one page, all pages")
            << 1 << false << QStringLiteral("LEDRAVINE-journal-2024-03-01-2024-03-31.pdf") << 1 << QString()
            << QStringLiteral("1") << QString();
        // Page ranges come back normalised: a single page "1" is reported as "1-1", and " 1-3,5 "
        // in the next row as "1-3,5-5", without its blanks.
        QTest::newRow("two copies of the first page")
            << 3 << false << QStringLiteral("LEDRAVINE-état-de-caisse-2024-03.pdf") << 2 << QStringLiteral("1")
            << QStringLiteral("2") << QStringLiteral("1-1");
        QTest::newRow("large document, several ranges")
            << 12 << true << QStringLiteral("LEDRAVINE-grand-livre-2024.pdf") << 3 << QStringLiteral(" 1-3,5 ")
            << QStringLiteral("3") << QStringLiteral("1-3,5-5");
    }
    void printsTheBytesAsGiven()
    {
        QFETCH(int, pages);
        QFETCH(bool, withPicture);
        QFETCH(QString, title);
        QFETCH(int, copies);
        QFETCH(QString, pageRanges);
        QFETCH(QString, serverCopies);
        QFETCH(QString, serverRanges);

        const QByteArray pdf = makePdf(pages, withPicture);
        QVERIFY(pdf.startsWith("%PDF-"));
        // 4 * 64 * 1024 is 262,144 bytes. The raw picture has 512 * 512 * 3 = 786,432 random
        // bytes; this checks that enough of them remain in the PDF for the row to test a large
        // document.
        if (withPicture)
            QVERIFY2(pdf.size() > 4 * 64 * 1024, qPrintable(QString::number(pdf.size())));
        // A stale output from an earlier job must not pass for this one.
        QFile::remove(m_server->outputFile(kQueue));

        const int jobId = submitPdf(pdf, PrintJob{kQueue, title, copies, pageRanges});
        QVERIFY(jobId > 0);
        QString error;
        // The output is read only once the job has ended; earlier it could be missing or
        // incomplete.
        QVERIFY2(m_server->waitForJob(jobId, kJobTimeoutMs, &error), qPrintable(error));

        const QByteArray printed = fileContents(m_server->outputFile(kQueue));
        // Comparing sizes first makes a truncated or padded job show both numbers; the next check
        // tells only whether the bytes differ.
        QCOMPARE(printed.size(), pdf.size());
        QVERIFY(printed == pdf);

        // An absent attribute becomes an empty string, which is what the first row expects for
        // page-ranges. A failed query would look the same, hence the separate checks that error is
        // still empty.
        const auto attribute = [&](const char* name) {
            const std::optional<QString> value = m_server->jobAttribute(jobId, name, &error);
            return value.value_or(QString());
        };
        QCOMPARE(attribute("job-name"), title);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(attribute("document-format-supplied"), QStringLiteral("application/pdf"));
        QCOMPARE(attribute("copies"), serverCopies);
        QCOMPARE(attribute("page-ranges"), serverRanges);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Each row spoils one argument and keeps the others valid, so the refusal can be traced to
    // that argument. The reason is only a fragment of the expected message.
    void refusals_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("pageRanges");
        QTest::addColumn<bool>("emptyDocument");
        QTest::addColumn<QString>("reason");

        QTest::newRow("unknown queue") << QStringLiteral("absente") << 1 << QString() << false
                                       << QStringLiteral("l’imprimante « absente » est inconnue");
        QTest::newRow("no queue chosen") << QString() << 1 << QString() << false << QStringLiteral("aucune imprimante");
        QTest::newRow("no copy") << kQueue << 0 << QString() << false << QStringLiteral("exemplaires");
        QTest::newRow("empty document") << kQueue << 1 << QString() << true << QStringLiteral("vide");
        QTest::newRow("pages in reverse order")
            << kQueue << 1 << QStringLiteral("5-2") << false << QStringLiteral("refuse les options du travail");
    }
    void refusals()
    {
        QFETCH(QString, printer);
        QFETCH(int, copies);
        QFETCH(QString, pageRanges);
        QFETCH(bool, emptyDocument);
        QFETCH(QString, reason);

        const QByteArray pdf = emptyDocument ? QByteArray() : makePdf(1, false);
        // Returning a job number is the failure here. Only CashError is caught, so another kind of
        // exception does not count as a refusal.
        try {
            const int jobId = submitPdf(pdf, PrintJob{printer, QStringLiteral("refus.pdf"), copies, pageRanges});
            QFAIL(qPrintable(QStringLiteral("accepted as job %1").arg(jobId)));
        } catch (const CashError& failure) {
            QVERIFY2(failure.message().startsWith(QStringLiteral("Impression impossible : ")),
                     qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(reason), qPrintable(failure.message()));
        }
    }

    // With no server behind CUPS_SERVER, nothing hangs: both calls say so.
    void serverNotRunning()
    {
        {
            const QByteArray own = qgetenv("CUPS_SERVER");
            // The guard runs when the inner block ends, and also when a failed check returns
            // early, so later calls find the private server again. The variable is restored first,
            // because cupsSetServer(nullptr) drops the current choice and lets CUPS work out its
            // default anew.
            const auto restore = qScopeGuard([&] {
                qputenv("CUPS_SERVER", own);
                cupsSetServer(nullptr);
            });
            qputenv("CUPS_SERVER", QFile::encodeName(m_server->folder() + QStringLiteral("/absent.sock")));
            cupsSetServer(nullptr);

            QVERIFY(!cupsAvailable());
            try {
                // The arguments are otherwise valid, so the refusal comes from the server that
                // does not answer.
                submitPdf(makePdf(1, false), PrintJob{kQueue, QStringLiteral("sans-serveur.pdf"), 1, QString()});
                QFAIL("submitted without a server");
            } catch (const CashError& failure) {
                QVERIFY2(failure.message().startsWith(
                             QStringLiteral("Impression impossible : le serveur d’impression ne répond pas")),
                         qPrintable(failure.message()));
            }
        }
        // Outside the block the guard has already run, so this shows that the private server is
        // reachable again.
        QVERIFY(cupsAvailable());
    }

private:
    // Created in initTestCase and shared by the tests; null until then, and throughout when cupsd
    // is not installed.
    std::unique_ptr<CupsServer> m_server;
};

QTEST_MAIN(TestPrintQueue)

#include "test_print_queue.moc"
