#pragma once

#include "print/report_document.h"

#include <QByteArray>
#include <QString>

namespace ledravine {

// The report fonts, Barlow Regular and SemiBold read from the application's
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

private:
    int m_regularId = -1;
    int m_boldId = -1;
    QString m_regularFamily;
    QString m_boldFamily;
};

// Lays the document out on A4 pages in the house style and writes it as one
// PDF, text kept as text and the fonts embedded as subsets. `title` goes into
// the document's properties. Fails with a CashError when the fonts cannot be
// loaded.
QByteArray renderPdf(const ReportDocument& document, const QString& title);

}  // namespace ledravine
