// The cash journal PDF of 1 000, 10 000 and 50 000 movements, built from the
// loaded records, side by side with the libharu floor (print_floor, the same
// cells) and LibreOffice converting the same table to PDF: one process per
// PDF, the three taken in turn, several rounds, medians reported.
// Run by hand: print_bench [--no-office] [--rounds N] [--only N] [--keep DIR]
// (keeps the PDFs); results in print_results.md.
// print_bench --child COUNT OUT.pdf builds one journal PDF and prints
// "seconds pages bytes peak-kB", as print_floor does.

#include "print/pdf_renderer.h"
#include "print/report_contents.h"
#include "office_pdf.h"
#include "report_records.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace ledravine;
using bench::journal;
using bench::kSession;

namespace {

// Builds one journal PDF in a process of its own, so that the peak memory it prints belongs to
// that one PDF. The single line it prints is what runProcess splits into fields; a file that can't
// be opened or is written short gives exit code 1 and no line.
int child(const QStringList& arguments)
{
    const JournalData data = journal(arguments.value(0).toInt());
    // The clock starts once the records exist and stops before the file is written, so the figure
    // covers laying out the document and rendering it. print_floor times the same span; move one
    // and the other must follow, or the ratios stop comparing like with like.
    QElapsedTimer timer;
    timer.start();
    const QByteArray pdf = renderPdf(journalDocument(data, kSession), QStringLiteral("journal"));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    QFile out(arguments.value(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size())
        return 1;
    // Pages are counted by searching the raw bytes. The character after "/Page" matters: without
    // the newline, carriage return or space, the "/Type /Pages" node of the page tree would be
    // counted too.
    const int pages =
        int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page\r")) + int(pdf.count("/Type /Page "));
    // The peak covers the whole process, records included, and Linux gives it in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %d %lld %ld\n", seconds, pages, static_cast<long long>(pdf.size()), usage.ru_maxrss);
    return 0;
}

// One process's figures: its build time as it reports it, its wall-clock
// time as seen from here, and what it reports of its pages, file and memory.
struct Run
{
    double build = 0;
    double process = 0;
    int pages = 0;
    double megabytes = 0;
    double peak = 0;
};

// Starts a program, waits for it without a time limit and measures it from outside, start-up and
// exit included. With `reports` false, as for LibreOffice, just the `process` time is filled in
// and the other fields keep their zeros.
Run runProcess(const QString& program, const QStringList& arguments, bool reports)
{
    QProcess process;
    // Errors go straight to this terminal, which leaves standard output to the figures read below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    Run run;
    run.process = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    // simplified() drops the final newline and folds runs of spaces, so a good line splits into
    // exactly four fields. "0.512 40 1234567 98304" becomes 0.512 s, 40 pages, 1.23 MB and a peak
    // of 96 MB.
    const QList<QByteArray> fields = process.readAllStandardOutput().simplified().split(' ');
    if (reports && fields.size() == 4) {
        run.build = fields[0].toDouble();
        run.pages = fields[1].toInt();
        // File size is in millions of bytes, while the peak below is kilobytes divided by 1024.
        run.megabytes = fields[2].toDouble() / 1e6;
        run.peak = fields[3].toDouble() / 1024.0;
    }
    return run;
}

// Sorts its own copy, so the caller's order is kept. It needs at least one value; with an even
// number it takes the upper of the two middle ones, the third smallest of four.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The medians of one program's rounds at one size.
struct Summary
{
    double build = 0;
    double process = 0;
    int pages = 0;
    double megabytes = 0;
    double peak = 0;
};

// Each median is taken on its own, so build and process time may come from different rounds. Pages
// and file size are read from the first run, since the rounds repeat the same input. `runs` must
// not be empty.
Summary summarise(const std::vector<Run>& runs)
{
    std::vector<double> build, process, peak;
    for (const Run& run : runs) {
        build.push_back(run.build);
        process.push_back(run.process);
        peak.push_back(run.peak);
    }
    // The values fill Summary by position and must follow the order of its fields.
    return {median(build), median(process), runs.front().pages, runs.front().megabytes, median(peak)};
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // This executable is both the driver and its own child. Index 0 is the program's name, so a
    // result above 0 means the option was given.
    const qsizetype childAt = arguments.indexOf(QStringLiteral("--child"));
    if (childAt > 0)
        return child(arguments.mid(childAt + 1));

    const bool office = !arguments.contains(QStringLiteral("--no-office"));
    const qsizetype keepAt = arguments.indexOf(QStringLiteral("--keep"));
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    // A missing or unreadable number becomes 0 and is raised to 1, so each vector of runs has a
    // first element.
    const int rounds = roundsAt > 0 ? std::max(1, arguments.value(roundsAt + 1).toInt()) : 3;
    const qsizetype onlyAt = arguments.indexOf(QStringLiteral("--only"));
    const QList<int> sizes =
        onlyAt > 0 ? QList<int>{arguments.value(onlyAt + 1).toInt()} : QList<int>{1000, 10000, 50000};
    // Removed with all it holds when main returns. The CSVs and LibreOffice's PDFs go here even
    // with --keep, which moves just the other two programs' PDFs.
    QTemporaryDir dir;
    const QString out = keepAt > 0 ? arguments.value(keepAt + 1) : dir.path();
    const QString self = QCoreApplication::applicationFilePath();
    const QString floor = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("print_floor"));
    const QString soffice = QStringLiteral("soffice");
    const auto officeArguments = [&](const QString& csv) { return bench::officeToPdf(csv, dir.path()); };
    if (office) {
        // The first conversion creates LibreOffice's profile: not counted.
        bench::writeJournalCsv(journal(10).movements, dir.filePath(QStringLiteral("warm.csv")));
        runProcess(soffice, officeArguments(dir.filePath(QStringLiteral("warm.csv"))), false);
    }

    std::printf("| Movements | Program | Pages | Build (median) | Process (median) | Peak memory | PDF size |\n");
    std::printf("|---:|:---|---:|---:|---:|---:|---:|\n");
    // Ordered by count, so the second table runs from the smallest size up.
    std::map<int, std::pair<Summary, Summary>> measured;
    for (const int count : sizes) {
        const QString csv = dir.filePath(QStringLiteral("journal-%1.csv").arg(count));
        if (office)
            bench::writeJournalCsv(journal(count).movements, csv);
        std::vector<Run> ours, theirs, libreOffice;
        for (int round = 0; round < rounds; ++round) {
            const QString number = QString::number(count);
            // The name depends on the count alone, so each round overwrites the last one's PDF.
            ours.push_back(runProcess(
                self, {QStringLiteral("--child"), number, QStringLiteral("%1/journal-%2.pdf").arg(out, number)}, true));
            theirs.push_back(runProcess(floor, {number, QStringLiteral("%1/floor-%2.pdf").arg(out, number)}, true));
            if (office)
                libreOffice.push_back(runProcess(soffice, officeArguments(csv), false));
        }
        const Summary our = summarise(ours);
        const Summary base = summarise(theirs);
        measured[count] = {our, base};
        for (const auto& [name, summary] : {std::pair{"LEDRAVINE", our}, std::pair{"libharu floor", base}})
            std::printf("| %d | %s | %d | %.2f s | %.2f s | %.0f MB | %.1f MB |\n", count, name, summary.pages,
                        summary.build, summary.process, summary.peak, summary.megabytes);
        if (office)
            std::printf("| %d | LibreOffice | | | %.2f s | | |\n", count, summarise(libreOffice).process);
        // Shows a size's rows before the next, longer size starts, even when the output is
        // redirected to a file.
        std::fflush(stdout);
    }
    std::printf(
        "\n| Movements | Build time / floor | Process time / floor | Peak memory / floor | PDF size / floor |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const auto& [count, pair] : measured) {
        const auto& [our, base] = pair;
        // Ours over the floor: a build of 1.2 s against 0.6 s prints 2.00 ×.
        std::printf("| %d | %.2f × | %.2f × | %.2f × | %.2f × |\n", count, our.build / base.build,
                    our.process / base.process, our.peak / base.peak, our.megabytes / base.megabytes);
    }
    // Checked with count() first, because operator[] would insert an empty entry; with --only the
    // line is left out. Five times the movements in five times the time prints 5.00 ×, so a higher
    // figure means worse than linear growth.
    if (measured.count(10000) && measured.count(50000))
        std::printf("\nGrowth 10 000 → 50 000 (build time): ours %.2f ×, floor %.2f ×\n",
                    measured[50000].first.build / measured[10000].first.build,
                    measured[50000].second.build / measured[10000].second.build);
    return 0;
}
