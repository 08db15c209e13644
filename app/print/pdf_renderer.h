#pragma once

#include "print/report_document.h"

#include <QByteArray>
#include <QList>
#include <QPageRanges>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace ledravine {

// The report fonts, Barlow Regular and SemiBold, and behind them the
// Ledravine Symbols family for what Barlow lacks, read from the application's
// assets and registered while a PDF is built; unregistered when it is gone.
class PrintFonts
{
    Q_DISABLE_COPY_MOVE(PrintFonts)

public:
    // Fails with a CashError when a font cannot be read.
    PrintFonts();
    ~PrintFonts();

    const QString& regularFamily() const { return m_regularFamily; }
    const QString& boldFamily() const { return m_boldFamily; }
    // In a regular and a bold weight.
    const QString& symbolFamily() const { return m_symbolFamily; }

private:
    void release();

    QList<int> m_ids;
    QString m_regularFamily;
    QString m_boldFamily;
    QString m_symbolFamily;
};

// Told after each page is drawn: how many are, out of how many. Returns
// false to stop the report.
using PageProgress = std::function<bool(int drawn, int pages)>;

// Lays the document out on A4 pages in the house style and writes it as one
// PDF, text kept as text and the fonts embedded as subsets. `title` goes into
// the document's properties. Fails with a CashError when the fonts cannot be
// loaded, or when `progress` stops it.
QByteArray renderPdf(const ReportDocument& document, const QString& title, const PageProgress& progress = {});

// Lays the document out in the house style on the pages of `device` (a PDF
// writer, a printer), on its paper turned to the report's orientation, with
// the report's margins measured from the paper's edge, and paints the pages
// `wanted` selects (from 1; all when empty), each still numbered among all.
// The text stays text: a printer without PDF gets the same vector pages as
// the PDF. Each page is handed to the device as soon as it is drawn, so what
// is held while painting does not grow with the number of pages. Fails with
// a CashError when the fonts cannot be loaded or the device cannot be
// painted on.
void paintReport(QPagedPaintDevice& device, const ReportDocument& document, const QPageRanges& wanted = {});

}  // namespace ledravine
