#pragma once

#include "common/operation_runner.h"
#include "common/section_host.h"
#include "reports/report_texts.h"
#include "seams/questions.h"
#include "seams/report_request.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// The filters of the other sections that a report follows.
struct ReportFilters
{
    // The journal's movement kind, "" for all.
    QString movementKind;
    // The documents' search text and type.
    QString search;
    QString typeFilter;
};

// The buttons of the reports section: the reports, each on the period and
// filters shown when it is pressed, and the closing of the day. Each runs
// through the runner, which says how it ended and reloads after a change.
class ReportActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportActions)

public:
    // The filters shown now.
    using FiltersShown = std::function<ReportFilters()>;

    ReportActions(OperationRunner& runner, const SectionHost& host, FiltersShown filters, QObject* parent = nullptr);
    ~ReportActions() override;

    // The filters of the other sections shown now.
    ReportFilters filters() const { return m_filters(); }

    // Runs the report of `card` in `format` through the runner, on the period
    // and filters shown now.
    QCoro::Task<> report(ReportCard::Report card, CashReportFormat format, ReportRunner run);
    // The documents report of `status` ("soldee" or "non_soldee").
    QCoro::Task<> invoiceReport(QString status, CashReportFormat format, ReportRunner run);
    // Asks the counted cash of the day shown (prefilled with the expected
    // balance) and sends the closing as typed through the runner.
    QCoro::Task<> closeDay(TextAsker ask);

private:
    QCoro::Task<> runThroughRunner(ReportRequest request, ReportRunner run);

    OperationRunner& m_runner;
    const SectionHost& m_host;
    FiltersShown m_filters;
};

}  // namespace ledravine
