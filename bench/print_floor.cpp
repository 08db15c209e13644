// The floor print_bench measures the journal PDF against: libharu writing the
// same cells as the journal's table, Barlow embedded, with the least layout
// that still looks like a table (fixed row height, no wrapping, a header row
// and shading per page, "Page n/N" at the foot). Never part of the app.
// Run: print_floor COUNT OUT.pdf; prints "seconds pages bytes peak-kB".

#include "print/report_contents.h"
#include "print/table_layout.h"
#include "report_records.h"

#include <QElapsedTimer>
#include <QFile>

#include <hpdf.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <variant>

using namespace ledravine;

namespace {

// Lengths are in PDF points, with y rising from the foot of the page.
constexpr double kMargin = 30;
constexpr double kRowHeight = 19.6;
constexpr double kPadding = 5;
constexpr double kTextSize = 8;

// Called by libharu on any error. It ends the process, which is why the calls below don't check
// their results, and the exit code 1 tells print_bench that the run failed.
void failed(HPDF_STATUS error, HPDF_STATUS detail, void*)
{
    std::fprintf(stderr, "libharu error 0x%04X (%u)\n", unsigned(error), unsigned(detail));
    std::exit(1);
}

// HPDF_TRUE embeds the font. The "UTF-8" encoder is available only after HPDF_UseUTFEncodings, so
// that call has to come first.
HPDF_Font loadFont(HPDF_Doc pdf, const char* file)
{
    const QByteArray path = QByteArrayLiteral(LEDRAVINE_FONTS_DIR "/") + file;
    return HPDF_GetFont(pdf, HPDF_LoadTTFontFromFile(pdf, path.constData(), HPDF_TRUE), "UTF-8");
}

// `y` is the lower edge. PDF allows no path painting inside a text object, so this must be called
// outside BeginText and EndText.
void fill(HPDF_Page page, double x, double y, double width, double height, double red, double green, double blue)
{
    HPDF_Page_SetRGBFill(page, HPDF_REAL(red), HPDF_REAL(green), HPDF_REAL(blue));
    HPDF_Page_Rectangle(page, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(width), HPDF_REAL(height));
    HPDF_Page_Fill(page);
}

void text(HPDF_Page page, double x, double y, const QString& value)
{
    HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(y), value.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_floor COUNT OUT.pdf\n");
        return 2;
    }
    const JournalData data = bench::journal(std::atoi(argv[1]));
    QElapsedTimer timer;
    timer.start();
    const ReportDocument document = journalDocument(data, bench::kSession);
    const TableBlock* table = nullptr;
    // The last table in the body wins. The pointer looks into `document`, which must stay alive
    // and unchanged while the pages are written.
    for (const ReportBlock& block : document.body)
        if (const auto* found = std::get_if<TableBlock>(&block))
            table = found;
    if (!table)
        return 1;

    HPDF_Doc pdf = HPDF_New(failed, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_UseUTFEncodings(pdf);
    HPDF_SetCurrentEncoder(pdf, "UTF-8");
    const HPDF_Font regular = loadFont(pdf, "Barlow-Regular.ttf");
    const HPDF_Font bold = loadFont(pdf, "Barlow-SemiBold.ttf");

    const double width = 842 - 2 * kMargin;
    const QList<double> widths = columnWidths(table->widths, width);
    // (595 - 60 - 20) / 19.6 gives 26 whole rows; one is the header, leaving 25 for movements. The
    // 20 points are held back for the page number.
    const int perPage = int((595 - 2 * kMargin - 20) / kRowHeight) - 1;
    const qsizetype rows = table->rows.size();
    // Rounds up: 51 rows make (51 + 24) / 25 = 3 pages. An empty table still gets one page, with
    // its header.
    const int pages = int(std::max<qsizetype>(1, (rows + perPage - 1) / perPage));
    for (int pageIndex = 0; pageIndex < pages; ++pageIndex) {
        HPDF_Page page = HPDF_AddPage(pdf);
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE);
        double top = 595 - kMargin;
        fill(page, kMargin, top - kRowHeight, width, kRowHeight, 0.086, 0.196, 0.29);
        const qsizetype first = qsizetype(pageIndex) * perPage;
        const qsizetype end = std::min(rows, first + perPage);
        // All shading is painted before the text so that it lies beneath it. The + 2 steps over
        // the header and down to the row's lower edge. The row's index in the whole table decides
        // its shade, so the banding doesn't restart on each page.
        for (qsizetype row = first; row < end; ++row)
            if (rowShaded(int(row)))
                fill(page, kMargin, top - kRowHeight * double(row - first + 2), width, kRowHeight, 0.918, 0.965, 0.98);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        HPDF_Page_SetFontAndSize(page, bold, HPDF_REAL(kTextSize));
        double x = kMargin;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            text(page, x + kPadding, top - kRowHeight + kPadding + 2, table->headers.value(column));
            x += widths[column];
        }
        HPDF_Page_SetRGBFill(page, 0.129, 0.129, 0.129);
        HPDF_Page_SetFontAndSize(page, regular, HPDF_REAL(kTextSize));
        for (qsizetype row = first; row < end; ++row) {
            // Moving down before drawing skips the header and puts the text in the bands shaded
            // above. After 25 rows the last lower edge is at 565 - 26 × 19.6 = 55.4, clear of the
            // page number at 30.
            top -= kRowHeight;
            x = kMargin;
            for (qsizetype column = 0; column < widths.size(); ++column) {
                text(page, x + kPadding, top - kRowHeight + kPadding + 2, table->rows[row].value(column));
                x += widths[column];
            }
        }
        text(page, kMargin + width - 40, kMargin, QStringLiteral("Page %1/%2").arg(pageIndex + 1).arg(pages));
        HPDF_Page_EndText(page);
    }
    // The PDF is built in memory and copied out before HPDF_Free releases it, so the timed span
    // ends with the bytes in hand and no disk write.
    HPDF_SaveToStream(pdf);
    HPDF_UINT32 size = HPDF_GetStreamSize(pdf);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    HPDF_Free(pdf);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The same four fields in the same order as print_bench's child, since one parser reads both.
    std::printf("%.3f %d %lld %ld\n", seconds, pages, static_cast<long long>(bytes.size()), usage.ru_maxrss);
    return 0;
}
