#include "reports/report_actions.h"

#include "cash_api/endpoints.h"
#include "cash_api/movement_kinds.h"

#include <QPointer>

#include <utility>

namespace ledravine {

ReportActions::ReportActions(OperationRunner& runner, const SectionHost& host, FiltersShown filters, QObject* parent)
    : QObject(parent)
    , m_runner(runner)
    , m_host(host)
    , m_filters(std::move(filters))
{
}

ReportActions::~ReportActions() = default;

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
    const ReportFilters filters = m_filters();
    request.dateFrom = m_host.dateFrom();
    request.dateTo = m_host.dateTo();
    request.status = std::move(status);
    request.search = filters.search;
    request.typeFilter = filters.typeFilter;
    request.format = format;
    co_await runThroughRunner(std::move(request), std::move(run));
}

QCoro::Task<> ReportActions::closeDay(TextAsker ask)
{
    QPointer<ReportActions> guard(this);
    const QString day = m_host.day();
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
    const std::optional<QString> counted = co_await ask(request);
    if (!guard || !counted)
        co_return;
    JsonObject body = JsonObject::object();
    body["day"] = jsonText(day);
    body["counted_amount"] = jsonText(*counted);
    co_await m_runner.post(endpoints::closings, std::move(body));
}

QCoro::Task<> ReportActions::runThroughRunner(ReportRequest request, ReportRunner run)
{
    std::function<QCoro::Task<>()> operation = [run = std::move(run), request] { return run(request); };
    co_await m_runner.action(std::move(operation));
}

}  // namespace ledravine
