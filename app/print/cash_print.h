#pragma once

#include "cash_api/http_exchange.h"
#include "cash_api/json.h"
#include "cash_api/paged_list.h"
#include "print/printed_report.h"
#include "print/report_contents.h"
#include "seams/report_request.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// Where a finished report goes: the preview and print dialog in the window,
// or a file for the command-line export. Cancelling is not a failure.
class ReportOutput
{
public:
    virtual ~ReportOutput() = default;
    // The finished PDF, its file name and its layout.
    virtual QCoro::Task<> print(PrintedReport report) = 0;
    // The finished workbook and the file name it is offered under
    // ("LEDRAVINE-….xlsx").
    virtual QCoro::Task<> shareExcel(QByteArray workbook, QString fileName) = 0;
};

// Told after each page of records is loaded: the page number (from 1), how
// many records have been loaded so far and how many the server says there
// are in all (0 when it did not say).
using LoadProgress = std::function<void(int page, qsizetype loaded, qint64 total)>;

// Told while a journal or documents report is laid out: the pages drawn out
// of how many there are, 0 of 0 until they are counted.
using LayoutProgress = std::function<void(int drawn, int pages)>;

// The printed reports: each one reloads the company block, fetches what it
// prints afresh from the server, builds the whole document and hands it to
// the output. Every failure is a CashError with the message for the user.
class CashPrint
{
public:
    // `layingOut` is told once the records of a journal or documents report
    // are all in, while its document is built and drawn; that happens on a
    // thread of its own, so that the window goes on answering.
    CashPrint(CashApi& api, ReportOutput& output, LoadProgress progress = {}, LayoutProgress layingOut = {});

    // The cash journal of a period, for one movement kind or all ("").
    QCoro::Task<> period(QString firstDay, QString lastDay, QString kind,
                         CashReportFormat format = CashReportFormat::pdf);

    // The documents of a period with one status ("soldee", "non_soldee").
    QCoro::Task<> documents(QString status, CashReportFormat format, QString firstDay, QString search, QString lastDay,
                            QString typeCode);

    // The voucher of one movement as the detail dialog holds it (histories
    // included).
    QCoro::Task<> voucher(JsonObject movement, CashReportFormat format = CashReportFormat::pdf);

    // The voucher of the movement `fetch` gives (histories included), asked
    // for once the company block is fresh, as every report starts with it.
    // Fails with what `fetch` fails with.
    using MovementFetch = std::function<QCoro::Task<JsonObject>()>;
    QCoro::Task<> fetchedVoucher(MovementFetch fetch, CashReportFormat format);

    // The closing sheet of `day` ("YYYY-MM-DD") as the day summary gives its
    // closing, with the drawer count when there is one. Fails with a
    // CashError "La journée du 05/03/2024 n’est pas clôturée." when the
    // summary has no closing, as a request fails otherwise.
    QCoro::Task<> closing(QString day, std::optional<DrawerCount> count,
                          CashReportFormat format = CashReportFormat::pdf);

    // The most records a journal or documents report reads before it stops
    // with a message.
    void setRecordCeiling(qint64 ceiling) { m_recordCeiling = ceiling; }

private:
    QCoro::Task<ReportSession> refreshedSession();
    // Every entry of a paged list, as readPages() reads it.
    QCoro::Task<JsonList> allPages(PagedList list);

    CashApi& m_api;
    ReportOutput& m_output;
    LoadProgress m_progress;
    LayoutProgress m_layingOut;
    qint64 m_recordCeiling = kMaxListedEntries;
};

// Runs one report of the reports section as the request describes it,
// telling its progress as CashPrint does.
QCoro::Task<> runReport(CashApi& api, ReportOutput& output, ReportRequest request, LoadProgress progress = {},
                        LayoutProgress layingOut = {});

}  // namespace ledravine
