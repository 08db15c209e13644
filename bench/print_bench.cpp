// The cash journal PDF of 1 000, 10 000 and 50 000 movements, built from the
// loaded records, against LibreOffice converting the same table to PDF.
// Run by hand: print_bench [--no-office] [--keep DIR] (keeps the PDFs)
// [--only N] (one size);
// results in print_results.md.

#include "print/pdf_renderer.h"
#include "print/report_contents.h"
#include "report_records.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledravine;
using bench::journal;
using bench::kSession;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The same nine columns as the PDF's table, as a CSV LibreOffice can read.
void writeCsv(const JournalData& data, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    out << "Date;N°;Type;Libellé / pièce;Mode;Entrée;Sortie;Valeur facture;Reste actuel\n";
    for (const JsonObject& movement : data.movements) {
        QStringList cells = journalRow(movement);
        for (QString& cell : cells)
            cell = QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        out << cells.join(QLatin1Char(';')) << '\n';
    }
}

double officeSeconds(const QString& csv, const QString& outDir)
{
    QProcess office;
    QElapsedTimer timer;
    timer.start();
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:59,34,76"),
                  QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir, csv});
    office.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const bool office = !app.arguments().contains(QStringLiteral("--no-office"));
    const qsizetype keepAt = app.arguments().indexOf(QStringLiteral("--keep"));
    const QString keep = keepAt > 0 ? app.arguments().value(keepAt + 1) : QString();
    QTemporaryDir dir;
    std::printf("| Movements | Pages | PDF size | Our PDF, median of 5 (best) | LibreOffice (one run) | Ratio | Peak memory |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    if (office) {
        // The first conversion creates LibreOffice's profile: not counted.
        const JournalData warm = journal(10);
        writeCsv(warm, dir.filePath(QStringLiteral("warm.csv")));
        officeSeconds(dir.filePath(QStringLiteral("warm.csv")), dir.path());
    }
    const qsizetype onlyAt = app.arguments().indexOf(QStringLiteral("--only"));
    const QList<int> sizes = onlyAt > 0 ? QList<int>{app.arguments().value(onlyAt + 1).toInt()} : QList<int>{1000, 10000, 50000};
    for (const int count : sizes) {
        const JournalData data = journal(count);
        std::vector<double> times;
        QByteArray pdf;
        for (int round = 0; round < (count > 10000 ? 1 : 5); ++round) {
            QElapsedTimer timer;
            timer.start();
            pdf = renderPdf(journalDocument(data, kSession), QStringLiteral("journal"));
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        std::sort(times.begin(), times.end());
        const double ours = times[times.size() / 2];
        const int pages = int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page\r")) + int(pdf.count("/Type /Page "));
        if (!keep.isEmpty()) {
            QFile kept(QStringLiteral("%1/journal-%2.pdf").arg(keep).arg(count));
            if (kept.open(QIODevice::WriteOnly))
                kept.write(pdf);
        }
        double theirs = 0;
        if (office) {
            const QString csv = dir.filePath(QStringLiteral("journal-%1.csv").arg(count));
            writeCsv(data, csv);
            theirs = officeSeconds(csv, dir.path());
        }
        std::printf("| %d | %d | %.1f MB | %.3f s (%.3f s) | %s | %s | %.0f MB |\n", count, pages, double(pdf.size()) / 1e6,
                    ours, times.front(),
                    office ? qPrintable(QString::number(theirs, 'f', 2) + QStringLiteral(" s")) : "-",
                    office ? qPrintable(QString::number(theirs / ours, 'f', 1) + QStringLiteral(" ×")) : "-",
                    peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
