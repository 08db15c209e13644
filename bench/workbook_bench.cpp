// The cash journal workbook of 10 000 movements, against openpyxl writing the
// same cells, side by side in one run; then LibreOffice reads our workbook
// back (`soffice --headless --convert-to csv`) and the numbers must be the
// same. Run by hand: workbook_bench [--count N]; results in
// workbook_results.md.

#include "print/workbook.h"
#include "report_records.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace ledravine;

namespace {

// The cells as JSON rows for the Python side: strings, numbers, null.
QByteArray cellsAsJson(const QList<CellRow>& rows)
{
    QJsonArray sheet;
    for (const CellRow& row : rows) {
        QJsonArray cells;
        for (const Cell& cell : row) {
            switch (cell.kind) {
            case Cell::Kind::empty:
                // An empty cell must still take its place as null, otherwise the cells after it
                // would move one column to the left in the Python rows.
                cells.append(QJsonValue());
                break;
            case Cell::Kind::text:
                cells.append(cell.text);
                break;
            case Cell::Kind::integer:
                // JSON numbers are passed as doubles here, which hold whole numbers exactly up to
                // 2^53.
                cells.append(double(cell.integer));
                break;
            case Cell::Kind::number:
                cells.append(cell.number);
                break;
            }
        }
        sheet.append(cells);
    }
    return QJsonDocument(sheet).toJson(QJsonDocument::Compact);
}

// openpyxl, in its ordinary mode or write-only (its fastest), timed from
// the first cell to the saved file; the JSON is read before the clock starts.
const char* const kOpenpyxl = R"(
import json, sys, time, openpyxl
rows = json.load(open(sys.argv[1]))
start = time.perf_counter()
if sys.argv[3] == "write-only":
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Rapport")
else:
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Rapport"
for row in rows:
    sheet.append(row)
book.save(sys.argv[2])
print(time.perf_counter() - start)
)";

// Runs the script three times, each in a new interpreter, and returns the median in seconds. The
// script measures itself and prints the result, so starting Python and importing openpyxl are not
// part of it.
double openpyxlSeconds(const QString& cellsPath, const QString& output, const QString& mode)
{
    std::vector<double> times;
    for (int round = 0; round < 3; ++round) {
        QProcess python;
        // With -c, the script sees the arguments after it as sys.argv[1] to [3]: the cells, the
        // output file and the mode. Their order must match the script.
        python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                       : QStringLiteral("python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kOpenpyxl), cellsPath, output, mode});
        // -1 waits without a limit; the default of 30 seconds could cut off a slow run with a
        // large --count.
        python.waitForFinished(-1);
        times.push_back(python.readAllStandardOutput().trimmed().toDouble());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Works on a copy and needs at least one time. With the five rounds of main it returns index 2,
// the true middle.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The numbers of the CSV LibreOffice wrote, in reading order.
std::vector<double> numbersOf(const QString& csvPath)
{
    QFile file(csvPath);
    std::vector<double> numbers;
    if (!file.open(QIODevice::ReadOnly))
        return numbers;
    // Fields that do not parse as a number, empty ones included, are dropped: "12.5,Vente,,3"
    // gives 12.5 and 3. A missing file gives an empty list, which main then sees as a difference
    // in length.
    for (const QByteArray& line : file.readAll().split('\n')) {
        for (const QByteArray& field : line.split(',')) {
            bool number = false;
            const double value = field.toDouble(&number);
            if (number)
                numbers.push_back(value);
        }
    }
    return numbers;
}

std::vector<double> numbersOf(const QList<CellRow>& rows)
{
    // Goes row by row and from left to right, the order in which the CSV is read, because main
    // compares the two lists by position.
    std::vector<double> numbers;
    for (const CellRow& row : rows)
        for (const Cell& cell : row)
            if (cell.kind == Cell::Kind::number || cell.kind == Cell::Kind::integer)
                numbers.push_back(cell.kind == Cell::Kind::number ? cell.number : double(cell.integer));
    return numbers;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Position 0 is the program's own name, so a result above 0 means the option was given;
    // otherwise the count is 10000.
    const qsizetype countAt = app.arguments().indexOf(QStringLiteral("--count"));
    const int count = countAt > 0 ? app.arguments().value(countAt + 1).toInt() : 10000;
    QTemporaryDir dir;
    const WorkbookContent content = journalWorkbook(bench::journal(count), bench::kSession);
    // The same rows feed the Python side and the expected numbers, so both comparisons start from
    // the same cells.
    const QList<CellRow> rows = workbookRows(content);

    std::vector<double> ours;
    QByteArray workbook;
    // The clock covers buildExcel alone. The bytes of the last round are the ones saved and
    // checked below.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        workbook = buildExcel(content);
        ours.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    // The base name matters: LibreOffice names its output after the input, so journal.xlsx becomes
    // the journal.csv read further down.
    const QString ourPath = dir.filePath(QStringLiteral("journal.xlsx"));
    QFile saved(ourPath);
    saved.open(QIODevice::WriteOnly);
    saved.write(workbook);
    // Closing writes out what is still buffered, so that the other process finds the whole
    // workbook.
    saved.close();

    const QString cellsPath = dir.filePath(QStringLiteral("cells.json"));
    QFile cells(cellsPath);
    cells.open(QIODevice::WriteOnly);
    cells.write(cellsAsJson(rows));
    cells.close();
    const QString openpyxlPath = dir.filePath(QStringLiteral("openpyxl.xlsx"));
    // Both modes save to the same path, the second over the first; these files serve only for
    // timing and are not read back.
    const double writeOnly = openpyxlSeconds(cellsPath, openpyxlPath, QStringLiteral("write-only"));
    const double ordinary = openpyxlSeconds(cellsPath, openpyxlPath, QStringLiteral("ordinary"));

    // LibreOffice reads our workbook back.
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                  QStringLiteral("--outdir"), dir.path(), ourPath});
    // The CSV is complete only once soffice has exited, so it must not be read before this
    // returns.
    office.waitForFinished(-1);
    const std::vector<double> expected = numbersOf(rows);
    const std::vector<double> readBack = numbersOf(dir.filePath(QStringLiteral("journal.csv")));
    // The lengths are compared first. If they differ, the loop does not run at all, so no index
    // can go past the end of the shorter list; it also stops at the first number that differs.
    bool same = expected.size() == readBack.size();
    for (std::size_t index = 0; same && index < expected.size(); ++index)
        same = std::abs(expected[index] - readBack[index]) < 1e-9;

    const double mine = median(ours);
    std::printf("| Movements | Rows | Workbook size | Ours, median of 5 | openpyxl write-only, median of 3 (ratio) | "
                "openpyxl ordinary, median of 3 (ratio) | LibreOffice reads back |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---|\n");
    // The ratios divide openpyxl's time by ours: 0.5 s against 0.1 s prints 5.0, and a value above
    // 1 means ours was faster.
    std::printf("| %d | %lld | %.2f MB | %.3f s | %.3f s (%.1f ×) | %.3f s (%.1f ×) | %s (%zu numbers) |\n", count,
                static_cast<long long>(rows.size()), double(workbook.size()) / 1e6, mine, writeOnly, writeOnly / mine,
                ordinary, ordinary / mine, same ? "the same numbers" : "DIFFERENT numbers", readBack.size());
    // The exit status carries only the result of the read-back; the timings do not affect it.
    return same ? 0 : 1;
}
