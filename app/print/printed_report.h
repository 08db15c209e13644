#pragma once

#include "print/report_document.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace ledravine {

// A finished PDF report as it travels to the preview and the printer: the
// bytes that are shown, saved and sent to a queue, and the layout they were
// drawn from, painted again on a printer that takes no PDF. The layout of a
// long journal is large: it is shared, never copied.
struct PrintedReport
{
    QByteArray pdf;
    // "LEDRAVINE-….pdf".
    QString fileName;
    // Never null.
    std::shared_ptr<const ReportDocument> document;
};

}  // namespace ledravine
