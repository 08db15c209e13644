#pragma once

#include <QByteArray>
#include <QString>

namespace ledravine {

// One print job: the queue, the job's name (the report's file name, e.g.
// "LEDRAVINE-journal-2024-03-01-2024-03-31.pdf"), copies and page ranges as
// the print dialog gives them ("1-3,5"; empty for all pages).
struct PrintJob
{
    QString printer;
    QString title;
    int copies = 1;
    QString pageRanges;
};

// True when a CUPS server answers (the default one, or the one CUPS_SERVER
// names).
bool cupsAvailable();

// Sends the PDF bytes as they are (document format application/pdf, no
// re-rendering) to the CUPS queue and returns the job id. Blocks until the
// server has the whole document. Throws a CashError with a French message
// when the queue is unknown or the server refuses the job.
int submitPdf(const QByteArray& pdf, const PrintJob& job);

}  // namespace ledravine
