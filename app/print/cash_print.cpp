#include "print/cash_print.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "print/pdf_renderer.h"

#include <memory>

namespace ledravine {

namespace {

// A report built in the format asked for, ready to hand over: the PDF with
// its layout, or the workbook in `bytes` (no layout).
struct FinishedReport
{
    QByteArray bytes;
    QString fileName;
    std::shared_ptr<const ReportDocument> document;
};

template <typename Workbook, typename Document>
FinishedReport finished(CashReportFormat format, const QString& stem, Workbook workbook, Document document)
{
    if (format == CashReportFormat::excel)
        return {buildExcel(workbook()), xlsxFileName(stem), nullptr};
    auto layout = std::make_shared<const ReportDocument>(document());
    QByteArray pdf = renderPdf(*layout, stem);
    return {std::move(pdf), pdfFileName(stem), std::move(layout)};
}

FinishedReport finishedVoucher(const JsonObject& movement, const ReportSession& session, CashReportFormat format)
{
    return finished(
        format, voucherFileStem(movement), [&] { return voucherWorkbook(movement, session); },
        [&] { return voucherDocument(movement, session); });
}

QCoro::Task<> handOver(ReportOutput& output, FinishedReport report)
{
    if (!report.document) {
        co_await output.shareExcel(std::move(report.bytes), std::move(report.fileName));
        co_return;
    }
    // Named rather than a temporary of the co_await: GCC 12 destroys such a
    // temporary twice.
    PrintedReport printed{std::move(report.bytes), std::move(report.fileName), std::move(report.document)};
    co_await output.print(std::move(printed));
}

}  // namespace

CashPrint::CashPrint(CashApi& api, ReportOutput& output, LoadProgress progress, std::function<void()> layingOut)
    : m_api(api)
    , m_output(output)
    , m_progress(std::move(progress))
    , m_layingOut(std::move(layingOut))
{
}

QCoro::Task<ReportSession> CashPrint::refreshedSession()
{
    co_await m_api.refreshSageCompany();
    co_return ReportSession{m_api.companyInfo(), m_api.company(), m_api.username()};
}

QCoro::Task<JsonList> CashPrint::allPages(PagedList list)
{
    JsonList entries;
    const auto keep = [this, &entries](int page, Json& items, qint64 total) {
        // The page's objects are moved into the report, not copied: a year's
        // journal holds hundreds of thousands of them.
        if (items.is_array()) {
            for (Json& item : items) {
                if (item.is_object())
                    entries.push_back(std::move(item));
            }
        }
        if (m_progress)
            m_progress(page, qsizetype(entries.size()), total);
        return false;
    };
    // Named rather than a temporary of the co_await (see period()).
    const PageReader reader = keep;
    co_await readPages(m_api, std::move(list), reader, m_recordCeiling);
    co_return entries;
}

QCoro::Task<> CashPrint::period(QString firstDay, QString lastDay, QString kind, CashReportFormat format)
{
    const ReportSession session = co_await refreshedSession();
    JournalData data{firstDay, lastDay, kind, {}, JsonObject::object(), JsonObject::object()};
    Query query{{QStringLiteral("date_from"), firstDay},
                {QStringLiteral("date_to"), lastDay},
                {QStringLiteral("kind"), kind}};
    // Named rather than a temporary of the co_await: GCC 12 destroys such a
    // temporary twice.
    PagedList movements{endpoints::movements, std::move(query), "id", QStringLiteral("mouvements")};
    data.movements = co_await allPages(std::move(movements));
    const QString dailyPath = endpoints::dailyReport;
    const Query openingDay{{QStringLiteral("day"), firstDay}};
    data.openingReport = co_await m_api.get(dailyPath, openingDay);
    data.closingReport = data.openingReport;
    if (lastDay != firstDay) {
        const Query closingDay{{QStringLiteral("day"), lastDay}};
        data.closingReport = co_await m_api.get(dailyPath, closingDay);
    }
    if (m_layingOut)
        m_layingOut();
    FinishedReport report = finished(
        format, journalFileStem(kind, firstDay, lastDay), [&] { return journalWorkbook(data, session); },
        [&] { return journalDocument(data, session); });
    co_await handOver(m_output, std::move(report));
}

QCoro::Task<> CashPrint::documents(QString status, CashReportFormat format, QString firstDay, QString search,
                                   QString lastDay, QString typeCode)
{
    const ReportSession session = co_await refreshedSession();
    DocumentsData data{status, firstDay, lastDay, search, typeCode, {}};
    Query query{
        {QStringLiteral("status"), status},
        {QStringLiteral("invoices_only"), invoicesOnly(typeCode) ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("date_from"), firstDay},
        {QStringLiteral("date_to"), lastDay},
        {QStringLiteral("q"), search}};
    if (!typeCode.isEmpty())
        query.append({QStringLiteral("type_doc"), typeCode});
    PagedList documents{endpoints::documents, std::move(query), "doc_key", QStringLiteral("documents")};
    data.documents = co_await allPages(std::move(documents));
    if (m_layingOut)
        m_layingOut();
    FinishedReport report = finished(
        format, documentsFileStem(status, firstDay, lastDay), [&] { return documentsWorkbook(data, session); },
        [&] { return documentsDocument(data, session); });
    co_await handOver(m_output, std::move(report));
}

QCoro::Task<> CashPrint::voucher(JsonObject movement, CashReportFormat format)
{
    const ReportSession session = co_await refreshedSession();
    co_await handOver(m_output, finishedVoucher(movement, session, format));
}

QCoro::Task<> CashPrint::fetchedVoucher(MovementFetch fetch, CashReportFormat format)
{
    const ReportSession session = co_await refreshedSession();
    const JsonObject movement = co_await fetch();
    co_await handOver(m_output, finishedVoucher(movement, session, format));
}

QCoro::Task<> runReport(CashApi& api, ReportOutput& output, ReportRequest request, LoadProgress progress,
                        std::function<void()> layingOut)
{
    CashPrint print(api, output, std::move(progress), std::move(layingOut));
    if (request.kind == ReportRequest::Kind::Documents) {
        co_await print.documents(request.status, request.format, request.dateFrom, request.search, request.dateTo,
                                 request.typeFilter);
    } else {
        co_await print.period(request.dateFrom, request.dateTo, request.movementKind, request.format);
    }
}

}  // namespace ledravine
