#include "print/cash_print.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/formatting.h"
#include "cash_api/records.h"
#include "print/pdf_renderer.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <atomic>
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
FinishedReport finished(CashReportFormat format, const QString& stem, Workbook workbook, Document document,
                        const PageProgress& progress = {})
{
    if (format == CashReportFormat::excel)
        return {buildExcel(workbook()), xlsxFileName(stem), nullptr};
    auto layout = std::make_shared<const ReportDocument>(document());
    QByteArray pdf = renderPdf(*layout, stem, progress);
    return {std::move(pdf), pdfFileName(stem), std::move(layout)};
}

using ReportBuild = std::function<FinishedReport(const PageProgress&)>;

// The build of a journal or documents report of `records`, which it keeps.
template <typename Records, typename Workbook, typename Document>
ReportBuild buildOf(CashReportFormat format, QString stem, Records records, ReportSession session, Workbook workbook,
                    Document document)
{
    auto kept = std::make_shared<const Records>(std::move(records));
    return [=](const PageProgress& progress) {
        return finished(
            format, stem, [&] { return workbook(*kept, session); }, [&] { return document(*kept, session); }, progress);
    };
}

// Builds a report on a thread of its own, so that the window goes on
// answering while thousands of pages are laid out; the pages drawn are told
// to `drawing` ten times a second. `build` holds what it prints. When the
// application quits meanwhile, the build is stopped and waited for.
QCoro::Task<FinishedReport> builtAside(ReportBuild build, LayoutProgress drawing)
{
    struct Shared
    {
        std::atomic<int> drawn{0};
        std::atomic<int> pages{0};
        std::atomic_bool stop{false};
    };
    auto shared = std::make_shared<Shared>();
    QPromise<FinishedReport> promise;
    QFuture<FinishedReport> future = promise.future();
    promise.start();
    QThread* thread = QThread::create([promise = std::move(promise), build = std::move(build), shared]() mutable {
        const PageProgress progress = [&shared](int drawn, int pages) {
            shared->drawn = drawn;
            shared->pages = pages;
            return !shared->stop;
        };
        try {
            promise.addResult(build(progress));
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (QCoreApplication* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, thread, [thread, shared] {
            shared->stop = true;
            thread->wait();
        });
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&drawing, &shared] {
        if (drawing && shared->pages > 0)
            drawing(shared->drawn, shared->pages);
    });
    if (drawing)
        drawing(0, 0);
    thread->start();
    ticker.start();
    FinishedReport report = co_await future;
    // The last pages drawn since the last tick.
    if (drawing && shared->pages > 0)
        drawing(shared->drawn, shared->pages);
    co_return report;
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

CashPrint::CashPrint(CashApi& api, ReportOutput& output, LoadProgress progress, LayoutProgress layingOut)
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
    // Named rather than a temporary of the co_await (see above).
    const ReportBuild build = buildOf(format, journalFileStem(kind, firstDay, lastDay), std::move(data), session,
                                      journalWorkbook, journalDocument);
    FinishedReport report = co_await builtAside(build, m_layingOut);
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
    const ReportBuild build = buildOf(format, documentsFileStem(status, firstDay, lastDay), std::move(data), session,
                                      documentsWorkbook, documentsDocument);
    FinishedReport report = co_await builtAside(build, m_layingOut);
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

QCoro::Task<> CashPrint::closing(QString day, std::optional<DrawerCount> count, CashReportFormat format)
{
    const ReportSession session = co_await refreshedSession();
    const Query query{{QStringLiteral("day"), day}};
    // Named rather than a temporary of the co_await: GCC 12 destroys such a
    // temporary twice.
    QCoro::Task<JsonObject> request = m_api.get(endpoints::summary, query);
    const JsonObject summary = co_await std::move(request);
    const DaySummary record(summary);
    if (!record.isClosed())
        throw CashError(QStringLiteral("La journée du %1 n’est pas clôturée.").arg(shortDay(day)));
    // The closing may have been sent again since the count was kept: a count
    // that no longer adds up to the recorded amount is not this closing's.
    if (count && count->totalCents() != centsOf(record.closing().countedCents()))
        count.reset();
    const ClosingSheetData data{day, record.closing().json(), std::move(count)};
    FinishedReport report = finished(
        format, closingFileStem(day), [&] { return closingWorkbook(data, session); },
        [&] { return closingDocument(data, session); });
    co_await handOver(m_output, std::move(report));
}

QCoro::Task<> runReport(CashApi& api, ReportOutput& output, ReportRequest request, LoadProgress progress,
                        LayoutProgress layingOut)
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
