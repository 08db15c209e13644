#pragma once

#include "common/drawer_count.h"
#include "common/operation_runner.h"
#include "common/section_host.h"
#include "reports/report_texts.h"
#include "seams/questions.h"
#include "seams/report_request.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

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

// Opens the count of the drawer over the closing dialog, on `count` (kept
// from one opening to the next while the closing dialog stays open) against
// the expected cents; the total to use, or nothing when the cashier went
// back.
using DrawerCounter = std::function<QCoro::Task<std::optional<qint64>>(DrawerCount& count, qint64 expectedCents)>;

// Builds and hands over the closing sheet of a closed day, with the drawer
// count behind its closing when this workstation has it. Fails with the
// reason.
using ClosingSheetPrinter =
    std::function<QCoro::Task<>(QString day, std::optional<DrawerCount> count, CashReportFormat format)>;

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

    // `counts` keeps the drawer counts of the closings sent from here; none
    // gives the actions counts of their own.
    ReportActions(OperationRunner& runner, const SectionHost& host, FiltersShown filters,
                  std::shared_ptr<ClosingCounts> counts = {}, QObject* parent = nullptr);
    ~ReportActions() override;

    // The filters of the other sections shown now.
    ReportFilters filters() const { return m_filters(); }

    // Runs the report of `card` in `format` through the runner, on the period
    // and filters shown now.
    QCoro::Task<> report(ReportCard::Report card, CashReportFormat format, ReportRunner run);
    // The documents report of `status` ("soldee" or "non_soldee").
    QCoro::Task<> invoiceReport(QString status, CashReportFormat format, ReportRunner run);
    // Asks the counted cash of the day shown (prefilled with the expected
    // balance) and sends the closing as typed through the runner. With a
    // counter, the dialog offers the count of the drawer on the shop's values;
    // a closing sent with the total of that count keeps the count for its
    // sheet.
    QCoro::Task<> closeDay(TextAsker ask, DrawerCounter counter = {});
    // The closing sheet of the day shown, through the runner.
    QCoro::Task<> closingSheet(CashReportFormat format, ClosingSheetPrinter print);

    const ClosingCounts& closingCounts() const { return *m_counts; }

private:
    QCoro::Task<> runThroughRunner(ReportRequest request, ReportRunner run);

    OperationRunner& m_runner;
    const SectionHost& m_host;
    FiltersShown m_filters;
    std::shared_ptr<ClosingCounts> m_counts;
};

}  // namespace ledravine
