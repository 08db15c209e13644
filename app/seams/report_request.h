#pragma once

#include "seams/report_format.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// What one report is asked to cover, read from the home screen when its
// button is pressed.
struct ReportRequest
{
    enum class Kind {
        // The cash journal of a period, for one movement kind or all.
        Period,
        // The documents of a period with one status.
        Documents,
    };

    Kind kind = Kind::Period;
    QString dateFrom;
    QString dateTo;
    // Period: the movement kind, "" for all.
    QString movementKind;
    // Documents: "soldee" or "non_soldee", the search text and the type.
    QString status;
    QString search;
    QString typeFilter;
    CashReportFormat format = CashReportFormat::pdf;
};

// Builds and hands over one report (print or save dialog); completes when it
// is done, also when the user cancelled the dialog. Fails with the reason.
using ReportRunner = std::function<QCoro::Task<>(const ReportRequest& request)>;

}  // namespace ledravine
