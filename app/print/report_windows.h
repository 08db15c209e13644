#pragma once

#include "print/cash_print.h"
#include "print/print_preview.h"
#include "reports/report_actions.h"
#include "reports/report_progress.h"
#include "seams/report_request.h"
#include "seams/voucher_printer.h"

#include <QPointer>
#include <QWidget>

namespace ledravine {

class CashApi;

// Hands each finished PDF to a print preview drawn over `host` and completes
// when the preview is closed, failing with the preview's last failure when no
// print or save succeeded after it; offers each workbook in the save dialog and
// writes it where the user chose. Nothing happens once the host is gone.
class PreviewOutput final : public ReportOutput
{
public:
    PreviewOutput(QWidget* host, PrintServices services);
    ~PreviewOutput() override;

    QCoro::Task<> print(PrintedReport report) override;
    QCoro::Task<> shareExcel(QByteArray workbook, QString fileName) override;

private:
    QPointer<QWidget> m_host;
    PrintServices m_services;
};

// The reports of the reports section, shown in the preview over `host`, each
// telling `progress` how far it got until its preview or save dialog opens
// or it fails.
ReportRunner reportRunnerOver(CashApi& api, QWidget* host, ReportProgress& progress,
                              PrintServices services = PrintServices::system());

// The closing sheet of a day, shown in the preview over `host`.
ClosingSheetPrinter closingSheetPrinterOver(CashApi& api, QWidget* host,
                                            PrintServices services = PrintServices::system());

// The voucher of the movement detail, shown in the preview over `host`.
VoucherPrinter voucherPrinterOver(CashApi& api, QWidget* host, PrintServices services = PrintServices::system());

}  // namespace ledravine
