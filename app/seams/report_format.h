#pragma once

#include <QString>

namespace ledravine {

// The output of a report: a PDF for the print dialog, or a workbook saved
// where the user chooses.
enum class CashReportFormat { pdf, excel };

// "CashReportFormat.pdf" or "CashReportFormat.excel".
inline QString toString(CashReportFormat format)
{
    return format == CashReportFormat::excel ? QStringLiteral("CashReportFormat.excel")
                                             : QStringLiteral("CashReportFormat.pdf");
}

}  // namespace ledravine
