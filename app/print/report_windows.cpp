#include "print/report_windows.h"

#include "cash_api/cash_error.h"
#include "print/saved_file.h"
#include "ui/dialog_run.h"

namespace ledravine {

namespace {

// Tells `handingOver` as the finished report goes to the output, before the
// preview or the save dialog opens and waits for the user.
class HandingOver final : public ReportOutput
{
public:
    HandingOver(ReportOutput& output, std::function<void()> handingOver)
        : m_output(output)
        , m_handingOver(std::move(handingOver))
    {
    }

    QCoro::Task<> print(PrintedReport report) override
    {
        m_handingOver();
        co_await m_output.print(std::move(report));
    }

    QCoro::Task<> shareExcel(QByteArray workbook, QString fileName) override
    {
        m_handingOver();
        co_await m_output.shareExcel(std::move(workbook), std::move(fileName));
    }

private:
    ReportOutput& m_output;
    std::function<void()> m_handingOver;
};

// One report's line in the progress, from its start until it is handed over
// or fails; nothing once the progress is gone with its screen.
class ProgressLine final
{
public:
    ProgressLine(QPointer<ReportProgress> progress, ReportProgress::Records records)
        : m_progress(std::move(progress))
        , m_id(m_progress ? m_progress->start(records) : 0)
    {
    }
    ~ProgressLine() { finish(); }
    Q_DISABLE_COPY_MOVE(ProgressLine)

    void loaded(qsizetype loaded, qint64 total)
    {
        if (m_progress)
            m_progress->loaded(m_id, loaded, total);
    }
    void layingOut(int drawn, int pages)
    {
        if (m_progress)
            m_progress->layingOut(m_id, drawn, pages);
    }
    void finish()
    {
        if (m_progress)
            m_progress->finish(m_id);
        m_progress = nullptr;
    }

private:
    QPointer<ReportProgress> m_progress;
    int m_id;
};

// The output lives as long as the task that uses it.
QCoro::Task<> runReportInPreview(CashApi& api, std::shared_ptr<ReportOutput> output, QPointer<ReportProgress> progress,
                                 ReportRequest request)
{
    ProgressLine line(std::move(progress),
                      request.kind == ReportRequest::Kind::Documents ? ReportProgress::Records::documents
                                                                     : ReportProgress::Records::movements);
    HandingOver handingOver(*output, [&line] { line.finish(); });
    // Named rather than temporaries of the co_await: GCC 12 destroys such
    // temporaries twice.
    const LoadProgress loaded = [&line](int, qsizetype count, qint64 total) { line.loaded(count, total); };
    const LayoutProgress layingOut = [&line](int drawn, int pages) { line.layingOut(drawn, pages); };
    co_await runReport(api, handingOver, std::move(request), loaded, layingOut);
}

QCoro::Task<> printVoucherInPreview(CashApi& api, std::shared_ptr<ReportOutput> output, JsonObject movement,
                                    CashReportFormat format)
{
    CashPrint print(api, *output);
    co_await print.voucher(std::move(movement), format);
}

QCoro::Task<> printClosingInPreview(CashApi& api, std::shared_ptr<ReportOutput> output, QString day,
                                    std::optional<DrawerCount> count, CashReportFormat format)
{
    CashPrint print(api, *output);
    co_await print.closing(std::move(day), std::move(count), format);
}

}  // namespace

PreviewOutput::PreviewOutput(QWidget* host, PrintServices services)
    : m_host(host)
    , m_services(std::move(services))
{
}

PreviewOutput::~PreviewOutput() = default;

QCoro::Task<> PreviewOutput::print(PrintedReport report)
{
    if (!m_host)
        co_return;
    auto* preview = new PrintPreview(std::move(report), m_services, m_host);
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

ReportRunner reportRunnerOver(CashApi& api, QWidget* host, ReportProgress& progress, PrintServices services)
{
    auto output = std::make_shared<PreviewOutput>(host, std::move(services));
    QPointer<ReportProgress> shown(&progress);
    return
        [&api, output, shown](const ReportRequest& request) { return runReportInPreview(api, output, shown, request); };
}

ClosingSheetPrinter closingSheetPrinterOver(CashApi& api, QWidget* host, PrintServices services)
{
    auto output = std::make_shared<PreviewOutput>(host, std::move(services));
    return [&api, output](QString day, std::optional<DrawerCount> count, CashReportFormat format) {
        return printClosingInPreview(api, output, std::move(day), std::move(count), format);
    };
}

VoucherPrinter voucherPrinterOver(CashApi& api, QWidget* host, PrintServices services)
{
    auto output = std::make_shared<PreviewOutput>(host, std::move(services));
    return [&api, output](JsonObject movement, CashReportFormat format) {
        return printVoucherInPreview(api, output, std::move(movement), format);
    };
}

}  // namespace ledravine
