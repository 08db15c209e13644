#include "print/report_windows.h"

#include "cash_api/cash_error.h"
#include "print/saved_file.h"
#include "ui/dialog_run.h"

namespace ledravine {

namespace {

// The output lives as long as the task that uses it.
QCoro::Task<> runReportInPreview(CashApi& api, std::shared_ptr<ReportOutput> output, ReportRequest request)
{
    co_await runReport(api, *output, std::move(request));
}

QCoro::Task<> printVoucherInPreview(CashApi& api, std::shared_ptr<ReportOutput> output, JsonObject movement,
                                    CashReportFormat format)
{
    CashPrint print(api, *output);
    co_await print.voucher(std::move(movement), format);
}

}  // namespace

PreviewOutput::PreviewOutput(QWidget* host, PrintServices services)
    : m_host(host)
    , m_services(std::move(services))
{
}

PreviewOutput::~PreviewOutput() = default;

QCoro::Task<> PreviewOutput::print(QByteArray pdf, QString fileName)
{
    if (!m_host)
        co_return;
    auto* preview = new PrintPreview(std::move(pdf), std::move(fileName), m_services, m_host);
    const ui::DialogEnd<QString> end = co_await ui::runDialogReading(preview, &PrintPreview::failure, QString());
    // A preview left after a refused print or save must not end the report
    // as a success: its failure is the report's.
    if (!end.value.isEmpty())
        throw CashError(end.value);
}

QCoro::Task<> PreviewOutput::shareExcel(QByteArray workbook, QString fileName)
{
    if (!m_host)
        co_return;
    const QString path = co_await m_services.chooseSavePath(m_host, fileName);
    // Cancelled: nothing is written, and that is no failure.
    if (!path.isEmpty())
        writeFileAtomically(path, workbook);
}

ReportRunner reportRunnerOver(CashApi& api, QWidget* host, PrintServices services)
{
    auto output = std::make_shared<PreviewOutput>(host, std::move(services));
    return [&api, output](const ReportRequest& request) { return runReportInPreview(api, output, request); };
}

VoucherPrinter voucherPrinterOver(CashApi& api, QWidget* host, PrintServices services)
{
    auto output = std::make_shared<PreviewOutput>(host, std::move(services));
    return [&api, output](JsonObject movement, CashReportFormat format) {
        return printVoucherInPreview(api, output, std::move(movement), format);
    };
}

}  // namespace ledravine
