/*
 * Turns the buttons of the reports section into work for the operation runner. A report reads the
 * host's period and the filters once, packs them in a ReportRequest and passes it to the caller's
 * function. Closing the day asks for an amount, posts it, then keeps or forgets the drawer count
 * behind it in the shared ClosingCounts; the closing sheet looks that count up again later. What a
 * step needs after a wait is copied into its operation or coroutine.
 */
#include "reports/report_actions.h"

#include "cash_api/cash_api.h"
#include "cash_api/endpoints.h"
#include "cash_api/formatting.h"
#include "cash_api/records.h"
#include "cash_api/movement_kinds.h"

#include <QPointer>

#include <utility>

namespace ledravine {

namespace {

// The total of the count the cashier chose to use, as the counted field
// takes it.
QCoro::Task<std::optional<QString>> countedTotal(std::shared_ptr<DrawerCount> count, DrawerCounter counter,
                                                 qint64 expectedCents)
{
    // The counter works on the DrawerCount by reference; the shared pointer held as a parameter
    // keeps it alive until the counter ends, even if the closing dialog is gone by then.
    const std::optional<qint64> total = co_await counter(*count, expectedCents);
    if (!total)
        co_return std::nullopt;
    // Same writing as closingPrefill(), since both end in the same field: 1234550 cents become
    // "12345.50".
    co_return plainAmount(*total);
}

// Sends the closing; once the server took it, the count behind it (or none)
// is the one its sheet shows.
QCoro::Task<> sendClosing(CashApi& api, std::shared_ptr<ClosingCounts> counts, QString day, JsonObject body,
                          std::optional<DrawerCount> count)
{
    // A post that fails throws here, so the counts are touched only once the closing was accepted.
    co_await api.post(endpoints::closings, std::move(body));
    if (count)
        counts->keep(day, *count);
    else
        counts->forget(day);
}

}  // namespace

// `m_counts` is never null, which closingCounts() relies on when it dereferences it. The runner
// and the host are kept by reference and must outlive this object.
ReportActions::ReportActions(OperationRunner& runner, const SectionHost& host, FiltersShown filters,
                             std::shared_ptr<ClosingCounts> counts, QObject* parent)
    : QObject(parent)
    , m_runner(runner)
    , m_host(host)
    , m_filters(std::move(filters))
    , m_counts(counts ? std::move(counts) : std::make_shared<ClosingCounts>())
{
}

ReportActions::~ReportActions() = default;

// Only the journal follows the movement kind chosen in the filters; payments and expenses impose
// their own. The two documents cards leave through invoiceReport(), which builds a request of its
// own, and return at once because `run` has been moved away.
QCoro::Task<> ReportActions::report(ReportCard::Report card, CashReportFormat format, ReportRunner run)
{
    using Report = ReportCard::Report;
    ReportRequest request;
    request.dateFrom = m_host.dateFrom();
    request.dateTo = m_host.dateTo();
    request.format = format;
    switch (card) {
    case Report::Journal:
        request.movementKind = m_filters().movementKind;
        break;
    case Report::Payments:
        request.movementKind = kinds::payment;
        break;
    case Report::Expenses:
        request.movementKind = kinds::expense;
        break;
    case Report::Unsettled:
        co_await invoiceReport(QStringLiteral("non_soldee"), format, std::move(run));
        co_return;
    case Report::Settled:
        co_await invoiceReport(QStringLiteral("soldee"), format, std::move(run));
        co_return;
    }
    co_await runThroughRunner(std::move(request), std::move(run));
}

QCoro::Task<> ReportActions::invoiceReport(QString status, CashReportFormat format, ReportRunner run)
{
    ReportRequest request;
    request.kind = ReportRequest::Kind::Documents;
    // Taken once, so the search and the type come from the same state of the filters.
    const ReportFilters filters = m_filters();
    request.dateFrom = m_host.dateFrom();
    request.dateTo = m_host.dateTo();
    request.status = std::move(status);
    request.search = filters.search;
    request.typeFilter = filters.typeFilter;
    request.format = format;
    co_await runThroughRunner(std::move(request), std::move(run));
}

QCoro::Task<> ReportActions::closeDay(TextAsker ask, DrawerCounter counter)
{
    // The dialog can stay open for long, and this object may be destroyed meanwhile; the guard
    // tells after the wait.
    QPointer<ReportActions> guard(this);
    const QString day = m_host.day();
    // A copy: the prefill, the live difference and the expected balance of the count all rest on
    // the same summary, even if the host adopts a new one while the dialog is open.
    const JsonObject summary = m_host.summary();
    TextRequest request{
        QStringLiteral("Clôturer le ") + day,
        QString(),
        QStringLiteral("Montant espèces compté"),
        QStringLiteral("Clôturer"),
    };
    request.text = QStringLiteral("Comptez les espèces réellement présentes. Après clôture, aucune saisie ou "
                                  "annulation ne sera possible sur cette journée.");
    request.initial = closingPrefill(summary);
    request.decimal = true;
    request.liveLine = [summary](const QString& typed) { return countedDifferenceLine(typed, summary); };
    // Lives while the dialog is open: reopening the count shows it as left.
    auto count = std::make_shared<DrawerCount>(storedDenominations(m_runner.api().preferences()));
    if (counter) {
        request.helpLabel = QStringLiteral("Compter les billets et pièces");
        // This lambda is no coroutine itself: it hands its captures to countedTotal() as
        // parameters, which live in that coroutine's own frame and not in the lambda.
        request.help = [count, counter, expected = centsOf(valueAt(summary, "balance_cents"))] {
            return countedTotal(count, counter, expected);
        };
    }
    const std::optional<QString> counted = co_await ask(request);
    // The guard comes first, since the lines below use members. No amount means that nothing is
    // sent.
    if (!guard || !counted)
        co_return;
    JsonObject body = JsonObject::object();
    body["day"] = jsonText(day);
    body["counted_amount"] = jsonText(*counted);
    // The count is the closing's only when the amount sent is its total.
    std::optional<DrawerCount> countSent;
    // With a count of 1234550 cents, "12345.50" keeps it; if the cashier then types 12300 instead,
    // `countSent` stays empty and sendClosing() forgets any count held for the day.
    if (!count->isEmpty() && count->totalCents() && readTypedAmount(*counted) == count->totalCents())
        countSent = *count;
    // Captures no `this`: the counts are shared and the rest is copied, so only the API must still
    // exist while the closing is sent.
    std::function<QCoro::Task<>()> operation = [&api = m_runner.api(), counts = m_counts, day, body, countSent] {
        return sendClosing(api, counts, day, body, countSent);
    };
    co_await m_runner.action(std::move(operation));
}

QCoro::Task<> ReportActions::closingSheet(CashReportFormat format, ClosingSheetPrinter print)
{
    const QString day = m_host.day();
    const DaySummary summary(m_host.summary());
    std::optional<DrawerCount> count;
    // An open day has no counted amount to look up, so its count stays empty. For a closed one the
    // lookup gets the counted cents as well as the day.
    if (summary.isClosed())
        count = m_counts->countOf(day, centsOf(summary.closing().countedCents()));
    std::function<QCoro::Task<>()> operation = [print = std::move(print), day, count, format] {
        return print(day, count, format);
    };
    co_await m_runner.action(std::move(operation));
}

QCoro::Task<> ReportActions::runThroughRunner(ReportRequest request, ReportRunner run)
{
    std::function<QCoro::Task<>()> operation = [run = std::move(run), request] { return run(request); };
    co_await m_runner.action(std::move(operation));
}

}  // namespace ledravine
