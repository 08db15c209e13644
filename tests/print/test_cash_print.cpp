/*
 * Runs the cash reports against a local HTTP server and checks the requests sent, the files handed
 * over and the messages of failures. ReportServer answers with default routes, which a test
 * replaces where it needs others, and records each request. RecordingOutput stands where a printer
 * would be and keeps what it receives. A test starts a report, failureOf() waits for it and
 * returns its error text, and the recorded requests are then compared in the normal form of
 * requestLine(). Printed text and page counts are read back from the PDF through PdfReading.
 */
#include "print/cash_print.h"
#include "print/pdf_reading.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "support/local_http_server.h"
#include "support/stored_session.h"
#include "support/wait_for.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace ledravine;
using testsupport::PdfReading;
namespace http = ledravine::testsupport;

namespace {

// These paths serve both for routing and for the expected request lines.
const QString kMeta = QStringLiteral("/api/v1/caisse/meta");
const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");
const QString kDocuments = QStringLiteral("/api/v1/caisse/documents");
const QString kDaily = QStringLiteral("/api/v1/caisse/reports/daily");
const QString kSummary = QStringLiteral("/api/v1/caisse/summary");

// The query pairs of a request, decoded, as "name=value" ("name=" for a
// name sent alone), sorted.
QStringList queryPairs(const http::HttpRequest& request)
{
    // Sorting makes comparisons independent of the order in which the client writes its
    // parameters.
    QStringList pairs;
    if (!request.hasQuery || request.query.isEmpty())
        return pairs;
    const auto decode = [](QString text) {
        // Plus signs become spaces before percent decoding, so a "+" sent as "%2B" survives.
        return QUrl::fromPercentEncoding(text.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    };
    // Only the first "=" separates name and value; later ones stay in the value. A name without
    // "=" has an empty value.
    for (const QString& pair : request.query.split(QLatin1Char('&')))
        pairs << decode(pair.section(QLatin1Char('='), 0, 0)) + QLatin1Char('=')
                + decode(pair.section(QLatin1Char('='), 1));
    pairs.sort();
    return pairs;
}

// A missing name gives a null string, which toInt() reads as 0, so the list handlers below treat a
// request without an offset as one for the first page.
QString queryValue(const http::HttpRequest& request, const QString& name)
{
    for (const QString& pair : queryPairs(request))
        if (pair.section(QLatin1Char('='), 0, 0) == name)
            return pair.section(QLatin1Char('='), 1);
    return QString();
}

// "path" or "path pair&pair…" with the pairs sorted, for whole-request
// comparisons.
QString requestLine(const QString& path, QStringList pairs = {})
{
    // Expected pairs may be listed in any order, as they are sorted here the way queryPairs()
    // sorts the received ones.
    pairs.sort();
    return pairs.isEmpty() ? path : path + QLatin1Char(' ') + pairs.join(QLatin1Char('&'));
}

// Puts a received request in the form of the expected lines, so that whole lists can be compared
// at once.
QString requestLine(const http::HttpRequest& request)
{
    return requestLine(request.path, queryPairs(request));
}

// A paged list of `available` records: each answer holds at most `perPage`
// of them, whatever "limit" asks, and "total" as given (left out when
// negative).
http::LocalHttpServer::Handler pagedList(int available, int perPage, int total)
{
    // The values are captured by copy because the handler outlives this call.
    return [=](const http::HttpRequest& request) {
        const int offset = queryValue(request, QStringLiteral("offset")).toInt();
        const int limit = queryValue(request, QStringLiteral("limit")).toInt();
        // With 1200 records, pages of 500 and a limit of 1000, offset 1000 ends at 1200 and gives
        // 200 entries. Offset 1200 also ends at 1200 and gives an empty page.
        const int end = std::min(available, offset + std::min(limit, perPage));
        Json items = Json::array();
        for (int index = offset; index < end; ++index) {
            // One record shape serves both the movements and the documents route. Ids start at 1
            // and follow the offset, so no two pages share an id.
            items.push_back({{"id", index + 1},
                             {"operation_day", "2024-03-05"},
                             {"kind", "versement"},
                             {"method", "especes"},
                             {"amount_cents", 100},
                             {"piece", "FA" + std::to_string(index + 1)},
                             {"net_cents", 100}});
        }
        Json reply = {{"items", items}};
        if (total >= 0)
            reply["total"] = total;
        return http::HttpReply::json(200, QByteArray::fromStdString(reply.dump()));
    };
}

// A server whose pages never end: every answer holds 1000 entries named by
// `idKey` and announces 10^15 in all. The entries are the same on every page
// when `repeats`, else the ones the offset asks for.
http::LocalHttpServer::Handler endlessList(const std::string& idKey, bool repeats)
{
    return [=](const http::HttpRequest& request) {
        // When repeating, every page has the ids 1 to 1000. Otherwise offset 2000 gives 2001 to
        // 3000.
        const qint64 first = repeats ? 0 : queryValue(request, QStringLiteral("offset")).toLongLong();
        Json items = Json::array();
        for (qint64 index = first; index < first + 1000; ++index)
            items.push_back({{idKey, index + 1}, {"kind", "versement"}, {"amount_cents", 100}});
        // The total does not fit in 32 bits, so the client has to read it as a 64-bit number.
        const Json reply = {{"items", items}, {"total", 1'000'000'000'000'000}};
        return http::HttpReply::json(200, QByteArray::fromStdString(reply.dump()));
    };
}

// Keeps every finished report instead of printing it.
class RecordingOutput final : public ReportOutput
{
public:
    struct Printed
    {
        QByteArray pdf;
        QString fileName;
        // The layout of a PDF, for printers that take no PDF.
        std::shared_ptr<const ReportDocument> document;
    };
    QList<Printed> printed;
    // The workbooks, in the same form.
    QList<Printed> shared;

    // Takes the report over by moving its parts. Nothing is awaited, so the report is recorded in
    // one go.
    QCoro::Task<> print(PrintedReport report) override
    {
        printed.append({std::move(report.pdf), std::move(report.fileName), std::move(report.document)});
        co_return;
    }

    QCoro::Task<> shareExcel(QByteArray workbook, QString fileName) override
    {
        // The workbook's bytes go into the member called `pdf`, and there is no layout to keep
        // with them.
        shared.append({std::move(workbook), std::move(fileName), nullptr});
        co_return;
    }
};

// `print` lives in the coroutine's frame and so lasts until the report ends. Day and count are
// taken by value for the same reason, while `api` and `output` are references that the caller must
// keep alive.
QCoro::Task<> printClosing(CashApi& api, ReportOutput& output, QString day, std::optional<DrawerCount> count,
                           CashReportFormat format = CashReportFormat::pdf)
{
    CashPrint print(api, output);
    co_await print.closing(std::move(day), std::move(count), format);
}

// Built like printClosing(), with the movement moved into the coroutine so that it does not depend
// on the caller's copy.
QCoro::Task<> printVoucher(CashApi& api, ReportOutput& output, JsonObject movement,
                           CashReportFormat format = CashReportFormat::pdf)
{
    CashPrint print(api, output);
    co_await print.voucher(std::move(movement), format);
}

// A cash server on 127.0.0.1 with an empty period, and a cloud session on it.
class ReportServer
{
public:
    ReportServer()
    {
        // Listening comes first, since the session below needs the server's address. A failed
        // check returns from the constructor and leaves m_api null.
        QVERIFY(m_server.listen());
        // A request to a path without a route gets a 404, so an unexpected one shows up as a
        // failed report.
        m_server.setFallback(http::HttpReply::json(404, R"({"detail":"Introuvable."})"));
        m_server.route(
            "GET", kMeta,
            http::HttpReply::json(200, R"({"societe":{"raison":"Quincaillerie du Plateau"},"locked_until":null})"));
        m_server.route("GET", kDaily, http::HttpReply::json(200, R"({"opening_cents":500000,"balance_cents":650000})"));
        // Both lists are empty by default and announce a total of 0, so a report makes one request
        // for its list.
        m_server.route("GET", kMovements, pagedList(0, 1000, 0));
        m_server.route("GET", kDocuments, pagedList(0, 1000, 0));
        // The amounts agree with each other: 1384550 counted less 1234550 expected is the
        // difference of 150000.
        m_server.route("GET", kSummary,
                       http::HttpReply::json(200, R"({"balance_cents":1234550,"closing":{"day":"2024-03-05",
                           "expected_cents":1234550,"counted_cents":1384550,"difference_cents":150000,
                           "author":"patron","created_at":"2024-03-05T18:42:10"}})"));
        http::StoredSession session;
        session.baseUrl = m_server.baseUrl();
        session.token = QStringLiteral("cloud-token");
        session.username = QStringLiteral("caisse1");
        session.company = QStringLiteral("Session SARL");
        CashApi::Options options;
        // Names under ".invalid" never resolve, so a request that ignored the session's base URL
        // would fail instead of leaving the machine.
        options.cloudBaseUrl = QStringLiteral("https://cloud.invalid");
        m_api = http::restoredSession(m_folder.filePath(QStringLiteral("session.ini")), session, options);
        // Whatever restoring the session may have sent is forgotten, so sent() begins with the
        // report's own requests.
        m_server.clearRequests();
    }

    http::LocalHttpServer& server() { return m_server; }
    CashApi& api() { return *m_api; }

    // Every request as requestLine() writes it.
    QStringList sent() const
    {
        QStringList lines;
        for (const http::HttpRequest& request : m_server.requests())
            lines << requestLine(request);
        return lines;
    }

    // The "offset" of every request for `path`, in order.
    QStringList offsets(const QString& path) const
    {
        // The offsets show how a report paged: which pages it asked for, in which order and where
        // it stopped.
        QStringList values;
        for (const http::HttpRequest& request : m_server.requests())
            if (request.path == path)
                values << queryValue(request, QStringLiteral("offset"));
        return values;
    }

    // Runs `report` to its end: "" when it succeeded, else its message.
    static QString failureOf(QCoro::Task<> report)
    {
        // Only CashError is turned into text. Other exceptions pass through to the test.
        try {
            http::waitFor(std::move(report));
        } catch (const CashError& error) {
            return error.message();
        }
        return QString();
    }

private:
    QTemporaryDir m_folder;
    http::LocalHttpServer m_server;
    std::unique_ptr<CashApi> m_api;
};

// The reports the tests start by name, with the period of March 2024 unless
// the name says otherwise.
QCoro::Task<> startReport(CashApi& api, ReportOutput& output, const QString& report,
                          CashReportFormat format = CashReportFormat::pdf)
{
    // Not a coroutine itself: `report` is only compared before the task is returned, so the
    // reference need not outlive the call.
    if (report == QLatin1String("voucher")) {
        // The id 1842 comes back in the file name expected of the voucher, LEDRAVINE-piece-1842.
        const Json movement = Json::parse(R"({"id":1842,"kind":"versement","operation_day":"2024-03-05",
            "method":"especes","amount_cents":4500000,"author":"caisse1","created_at":"2024-03-05T09:12:00"})");
        return printVoucher(api, output, movement, format);
    }
    if (report == QLatin1String("closing"))
        return printClosing(api, output, QStringLiteral("2024-03-05"), std::nullopt, format);
    // "journal" has no branch of its own: it is the request with its kind left at the default. A
    // misspelt report name would run the journal too.
    ReportRequest request;
    request.format = format;
    request.dateFrom = QStringLiteral("2024-03-01");
    request.dateTo = QStringLiteral("2024-03-31");
    if (report == QLatin1String("documents")) {
        request.kind = ReportRequest::Kind::Documents;
        request.status = QStringLiteral("non_soldee");
    } else if (report == QLatin1String("expenses of one day")) {
        // Both ends are the same day, which is the case where a journal needs a single daily
        // report.
        request.dateFrom = request.dateTo = QStringLiteral("2024-03-05");
        request.movementKind = QStringLiteral("depense");
    }
    return runReport(api, output, request);
}

// The period that startReport() sets, as query pairs. The two must be changed together.
const QStringList kPeriod{"date_from=2024-03-01", "date_to=2024-03-31"};

}  // namespace

// The printed reports against a server: what they ask for, in which order
// and with which query, how they page, how they fail, and what they hand to
// the output.
class TestCashPrint final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestsAndOutput_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("fileName");
        // The company data comes first, then the movements, then the daily reports of the first
        // and of the last day of the period. The empty "kind=" is sent even when no kind is
        // chosen.
        QTest::newRow("journal of a month")
            << "journal"
            << QStringList{requestLine(kMeta),
                           requestLine(kMovements, kPeriod + QStringList{"kind=", "limit=1000", "offset=0"}),
                           requestLine(kDaily, {"day=2024-03-01"}), requestLine(kDaily, {"day=2024-03-31"})}
            << "LEDRAVINE-journal-2024-03-01-2024-03-31.pdf";
        // First and last day coincide, so the daily report is asked for once and not twice. The
        // kind replaces "journal" in the file name.
        QTest::newRow("expenses of one day") << "expenses of one day"
                                             << QStringList{requestLine(kMeta),
                                                            requestLine(kMovements,
                                                                        {"date_from=2024-03-05", "date_to=2024-03-05",
                                                                         "kind=depense", "limit=1000", "offset=0"}),
                                                            requestLine(kDaily, {"day=2024-03-05"})}
                                             << "LEDRAVINE-depense-2024-03-05-2024-03-05.pdf";
        // Documents need no daily report. Without a type the query asks for invoices only.
        QTest::newRow("unsettled documents")
            << "documents"
            << QStringList{requestLine(kMeta),
                           requestLine(kDocuments,
                                       kPeriod
                                           + QStringList{"status=non_soldee", "invoices_only=true", "q=", "limit=1000",
                                                         "offset=0"})}
            << "LEDRAVINE-documents-non_soldee-2024-03-01-2024-03-31.pdf";
        // The movement is already at hand, so only the company data is fetched.
        QTest::newRow("voucher") << "voucher" << QStringList{requestLine(kMeta)} << "LEDRAVINE-piece-1842.pdf";
        // The closing is taken from the summary of its day.
        QTest::newRow("closing sheet") << "closing"
                                       << QStringList{requestLine(kMeta), requestLine(kSummary, {"day=2024-03-05"})}
                                       << "LEDRAVINE-cloture-2024-03-05.pdf";
    }
    void requestsAndOutput()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, requests);
        QFETCH(QString, fileName);
        ReportServer server;
        RecordingOutput output;
        // Checked first, so that a failed report shows its own message and not a mismatch in the
        // lists below.
        QCOMPARE(ReportServer::failureOf(startReport(server.api(), output, report)), QString());
        // Compares the complete list, so an additional, missing or reordered request fails the
        // test.
        QCOMPARE(server.sent(), requests);
        QCOMPARE(output.printed.size(), 1);
        QCOMPARE(output.printed.first().fileName, fileName);
        QVERIFY(output.printed.first().pdf.startsWith("%PDF"));
        // The PDF travels with its layout, turned as its pages are.
        QVERIFY(output.printed.first().document);
        // The two list reports are landscape; the voucher and the closing sheet are portrait.
        QCOMPARE(output.printed.first().document->frame.landscape,
                 report != QLatin1String("voucher") && report != QLatin1String("closing"));
        // The header shows the company the server has just sent.
        QCOMPARE(textAt(server.api().companyInfo(), "raison"), QStringLiteral("Quincaillerie du Plateau"));
    }

    // The spreadsheet format fetches the same data and offers a workbook
    // under the report's name.
    void workbooks_data()
    {
        // The names are those of the PDF reports with another extension.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("journal") << "journal"
                                 << "LEDRAVINE-journal-2024-03-01-2024-03-31.xlsx";
        QTest::newRow("documents") << "documents"
                                   << "LEDRAVINE-documents-non_soldee-2024-03-01-2024-03-31.xlsx";
        QTest::newRow("voucher") << "voucher"
                                 << "LEDRAVINE-piece-1842.xlsx";
        QTest::newRow("closing sheet") << "closing"
                                       << "LEDRAVINE-cloture-2024-03-05.xlsx";
    }

    void workbooks()
    {
        QFETCH(QString, report);
        QFETCH(QString, fileName);
        // A PDF run on a server of its own supplies the expected requests, so they need not be
        // listed a second time.
        ReportServer pdfServer;
        RecordingOutput pdfOutput;
        QCOMPARE(ReportServer::failureOf(startReport(pdfServer.api(), pdfOutput, report)), QString());
        ReportServer server;
        RecordingOutput output;
        QCOMPARE(ReportServer::failureOf(startReport(server.api(), output, report, CashReportFormat::excel)),
                 QString());
        QCOMPARE(server.sent(), pdfServer.sent());
        // A workbook must go to shareExcel() only and never reach the printer as well.
        QVERIFY(output.printed.isEmpty());
        QCOMPARE(output.shared.size(), 1);
        QCOMPARE(output.shared.first().fileName, fileName);
        // An xlsx workbook is a zip archive.
        QVERIFY(output.shared.first().pdf.startsWith("PK"));
    }

    // The company data is the first request of each report, so all four must stop on its failure.
    void failingMeta_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("journal") << "journal";
        QTest::newRow("documents") << "documents";
        QTest::newRow("voucher") << "voucher";
        QTest::newRow("closing sheet") << "closing";
    }
    void failingMeta()
    {
        QFETCH(QString, report);
        ReportServer server;
        // Replaces the default answer. The "detail" text of the reply is expected back unchanged
        // as the error message.
        server.server().route("GET", kMeta, http::HttpReply::json(403, R"({"detail":"Session expirée."})"));
        RecordingOutput output;
        QCOMPARE(ReportServer::failureOf(startReport(server.api(), output, report)),
                 QStringLiteral("Session expirée."));
        // A single recorded request shows that the report did not go on to its own data.
        QCOMPARE(server.sent(), QStringList{requestLine(kMeta)});
        QVERIFY(output.printed.isEmpty());
    }

    // The sheet prints the closing the server sends for the day, with the
    // count it is given while that count adds up to the recorded amount.
    void closingSheetOfTheSummary_data()
    {
        QTest::addColumn<QByteArray>("counted");
        QTest::addColumn<QStringList>("expected");
        // The recorded amount equals the count set below: 1 x 10 000 + 7 x 500 + 345 x 1 is 13 845
        // F, or 1384500 cents. The sheet therefore lists the pieces.
        QTest::newRow("count of the closing")
            << QByteArray("1384500")
            << QStringList{
                   "Fiche de clôture de caisse 05/03/2024", "Montant compté 13 845,00 F", "Clôturée par patron",
                   "Billet de 10 000 F 1 10 000,00 F",      "Pièce de 1 F 345 345,00 F",  "Total compté 13 845,00 F"};
        // 1384550 cents is 50 more than the pieces add up to, so the count no longer belongs to
        // this closing. The sheet keeps the recorded amount and says that no breakdown was
        // entered.
        QTest::newRow("closing sent again with another amount")
            << QByteArray("1384550") << QStringList{"Montant compté 13 845,50 F", "Billetage non saisi sur ce poste."};
    }
    void closingSheetOfTheSummary()
    {
        QFETCH(QByteArray, counted);
        QFETCH(QStringList, expected);
        ReportServer server;
        // `counted` is spliced into the JSON as a bare number, which is why the column holds
        // bytes.
        server.server().route("GET", kSummary,
                              http::HttpReply::json(200,
                                                    R"({"balance_cents":1234550,"closing":{"day":"2024-03-05",)"
                                                    R"("expected_cents":1234550,"counted_cents":)"
                                                        + counted + R"(,"author":"patron"}})"));
        RecordingOutput output;
        // The denominations are in francs, while the server's amounts are in cents. setPieces()
        // takes the position in this list, so 0 is the 10 000 F note.
        DrawerCount count(
            {{10'000, Denomination::Form::note}, {500, Denomination::Form::coin}, {1, Denomination::Form::coin}});
        count.setPieces(0, 1);
        count.setPieces(1, 7);
        count.setPieces(2, 345);
        QCOMPARE(ReportServer::failureOf(printClosing(server.api(), output, QStringLiteral("2024-03-05"), count)),
                 QString());
        QCOMPARE(output.printed.size(), 1);
        // simplified() turns each run of white space, non-breaking spaces and line breaks
        // included, into one plain space. The expected lines can then be written without regard to
        // column widths.
        const QString text = PdfReading(output.printed.first().pdf).pageText(1).simplified();
        for (const QString& line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" absent from: ") + text));
    }

    // A day without a closing in its summary has no sheet.
    void closingSheetOfAnOpenDay_data()
    {
        // The three forms a summary can take without a usable closing. A string in its place must
        // be treated like null and not break the report.
        QTest::addColumn<QByteArray>("summary");
        QTest::newRow("closing null") << QByteArray(R"({"balance_cents":1234550,"closing":null})");
        QTest::newRow("closing absent") << QByteArray(R"({"balance_cents":1234550})");
        QTest::newRow("closing not an object") << QByteArray(R"({"balance_cents":1234550,"closing":"2024-03-05"})");
    }
    void closingSheetOfAnOpenDay()
    {
        QFETCH(QByteArray, summary);
        ReportServer server;
        server.server().route("GET", kSummary, http::HttpReply::json(200, summary));
        RecordingOutput output;
        // The message shows the day as 05/03/2024, while the request carries it as 2024-03-05.
        QCOMPARE(
            ReportServer::failureOf(printClosing(server.api(), output, QStringLiteral("2024-03-05"), std::nullopt)),
            QStringLiteral("La journée du 05/03/2024 n’est pas clôturée."));
        // The summary has to be asked for, as only the server knows whether the day is closed. The
        // outer parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(server.sent(), (QStringList{requestLine(kMeta), requestLine(kSummary, {"day=2024-03-05"})}));
        QVERIFY(output.printed.isEmpty());
        QVERIFY(output.shared.isEmpty());
    }

    // Each row gives the records on the server, the most it puts on a page, the total it announces
    // (-1 for none), the offsets expected and the records loaded in the end.
    void journalPaging_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("offsets");
        QTest::addColumn<int>("loaded");
        // 1000, 1000 and 500 records add up to the total, so no fourth request is made.
        QTest::newRow("2500 with their total") << 2500 << 1000 << 2500 << QStringList{"0", "1000", "2000"} << 2500;
        // The pages bring 500, 500, 200 and then 0 records. The announced 5000 is never reached,
        // so the empty page at offset 1200 is what ends the loop.
        QTest::newRow("short pages, larger total, until an empty page")
            << 1200 << 500 << 5000 << QStringList{"0", "500", "1000", "1200"} << 1200;
        // The next offset follows the records received and not the limit of 1000 asked for. At
        // 1200 the total is reached and no empty page is fetched.
        QTest::newRow("short pages up to the total") << 1200 << 500 << 1200 << QStringList{"0", "500", "1000"} << 1200;
        // Without a total the report cannot know of more, so it stops after 1000 although the
        // server has 2500.
        QTest::newRow("no total: first page only") << 2500 << 1000 << -1 << QStringList{"0"} << 1000;
        // An empty page ends the paging even though the server announces 10 records.
        QTest::newRow("empty first page") << 0 << 1000 << 10 << QStringList{"0"} << 0;
    }
    void journalPaging()
    {
        QFETCH(int, available);
        QFETCH(int, perPage);
        QFETCH(int, total);
        QFETCH(QStringList, offsets);
        QFETCH(int, loaded);
        ReportServer server;
        server.server().route("GET", kMovements, pagedList(available, perPage, total));
        RecordingOutput output;
        QList<qsizetype> progress;
        QList<qint64> totals;
        // Pages are numbered from 1, so the first call finds an empty list and must say 1. A
        // failed comparison returns from the callback only, but still marks the test as failed.
        CashPrint print(server.api(), output, [&progress, &totals](int page, qsizetype count, qint64 said) {
            QCOMPARE(page, int(progress.size()) + 1);
            progress << count;
            totals << said;
        });
        QCOMPARE(ReportServer::failureOf(print.period(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"),
                                                      QStringLiteral("versement"))),
                 QString());
        QCOMPARE(server.offsets(kMovements), offsets);
        // Every page has to repeat the filters; only the offset may differ. It is taken from the
        // request itself because the offsets were already checked above.
        for (const http::HttpRequest& request : server.server().requests()) {
            if (request.path != kMovements)
                continue;
            QStringList expected = kPeriod
                + QStringList{"kind=versement", "limit=1000",
                              "offset=" + queryValue(request, QStringLiteral("offset"))};
            // Needed because queryPairs() returns sorted pairs.
            expected.sort();
            QCOMPARE(queryPairs(request), expected);
        }
        // One progress report per page; in the end, every record the server
        // handed out.
        QCOMPARE(progress.size(), offsets.size());
        // The count told with each page is cumulative, so the last one is the whole number of
        // records.
        QCOMPARE(progress.last(), qsizetype(loaded));
        // With each page, the total the server gave (0 when it gave none).
        QCOMPARE(totals, QList<qint64>(offsets.size(), std::max(total, 0)));
        QCOMPARE(output.printed.size(), 1);
    }

    // A journal or documents report is drawn on a thread of its own: the
    // event loop goes on meanwhile (a timer set as the layout starts fires
    // before the report is handed over), and the pages drawn are told, up
    // to all of them.
    void layoutRunsAsideAndTellsItsPages_data()
    {
        // Both list reports are covered, as each has its own layout to draw.
        QTest::addColumn<bool>("documents");
        QTest::newRow("journal") << false;
        QTest::newRow("documents") << true;
    }
    void layoutRunsAsideAndTellsItsPages()
    {
        QFETCH(bool, documents);
        ReportServer server;
        // 2500 records in three pages make a layout long enough to need well over ten printed
        // pages.
        server.server().route("GET", documents ? kDocuments : kMovements, pagedList(2500, 1000, 2500));
        RecordingOutput output;
        QList<std::pair<int, int>> told;
        // -1 means that the timer never fired, which differs from firing before anything was
        // handed over, when the value is 0.
        qsizetype handedOverWhenTimerFired = -1;
        CashPrint print(server.api(), output, {}, [&](int drawn, int pages) {
            // Set at the first call only. The timer can fire only if the event loop runs while the
            // pages are drawn; with a blocked loop it would find the report already handed over,
            // or not fire at all.
            if (told.isEmpty())
                QTimer::singleShot(0, [&] { handedOverWhenTimerFired = output.printed.size(); });
            told.append({drawn, pages});
        });
        const QString first = QStringLiteral("2024-03-01");
        const QString last = QStringLiteral("2024-03-31");
        QCOMPARE(ReportServer::failureOf(documents ? print.documents(QStringLiteral("non_soldee"),
                                                                     CashReportFormat::pdf, first, {}, last, {})
                                                   : print.period(first, last, {})),
                 QString());
        // 0 proves both that the timer fired and that the output was still empty at that moment.
        QCOMPARE(handedOverWhenTimerFired, 0);
        QCOMPARE(output.printed.size(), 1);
        QVERIFY(told.size() >= 2);
        // The first call comes before the number of pages is known, so both values are 0.
        QCOMPARE(told.first(), (std::pair{0, 0}));
        // Starts at 2 because the opening pair of zeros is already checked. Equal neighbours are
        // allowed, a step backwards is not.
        for (qsizetype index = 2; index < told.size(); ++index)
            QVERIFY(told[index].first >= told[index - 1].first);
        const auto [drawn, pages] = told.last();
        // The last call must report completion, and its page count is compared with the one read
        // back from the PDF.
        QCOMPARE(drawn, pages);
        QCOMPARE(PdfReading(output.printed.first().pdf).pageCount(), pages);
        QVERIFY(pages > 10);
    }

    void endlessPaging_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("offsets");
        const QString repeated = QStringLiteral("Le serveur renvoie deux fois la même page : le rapport est arrêté.");
        // The second page repeats the first, so the report stops after two requests and keeps the
        // first 1000 records.
        QTest::newRow("journal, same page again") << "journal" << true << repeated << QStringList{"0", "1000"};
        QTest::newRow("documents, same page again") << "documents" << true << repeated << QStringList{"0", "1000"};
        // Three pages fill the ceiling of 3000 exactly, which is still allowed. The fourth, at
        // offset 3000, would pass it and stops the report.
        QTest::newRow("journal, new movements forever")
            << "journal" << false << "Le serveur annonce plus de 3 000 mouvements : le rapport est arrêté."
            << QStringList{"0", "1000", "2000", "3000"};
        QTest::newRow("documents, new documents forever")
            << "documents" << false << "Le serveur annonce plus de 3 000 documents : le rapport est arrêté."
            << QStringList{"0", "1000", "2000", "3000"};
    }
    // However many records a server announces, a report stops with a
    // message once its pages bring nothing new or pass the ceiling, and
    // never holds more than the ceiling.
    void endlessPaging()
    {
        QFETCH(QString, report);
        QFETCH(bool, repeats);
        QFETCH(QString, message);
        QFETCH(QStringList, offsets);
        const bool journal = report == QLatin1String("journal");
        const QString path = journal ? kMovements : kDocuments;
        ReportServer server;
        // Movements are recognised by "id" and documents by "doc_key", so the entries must carry
        // the key of the list under test.
        server.server().route("GET", path, endlessList(journal ? "id" : "doc_key", repeats));
        RecordingOutput output;
        qsizetype loaded = 0;
        CashPrint print(server.api(), output, [&loaded](int, qsizetype count, qint64) { loaded = count; });
        // Low enough to be passed with four pages. The message quotes this number, so the expected
        // texts depend on it.
        print.setRecordCeiling(3000);
        const QString first = QStringLiteral("2024-03-01");
        const QString last = QStringLiteral("2024-03-31");
        QCOMPARE(ReportServer::failureOf(journal ? print.period(first, last, QString())
                                                 : print.documents(QStringLiteral("soldee"), CashReportFormat::pdf,
                                                                   first, QString(), last, QString())),
                 message);
        QCOMPARE(server.offsets(path), offsets);
        // The page that stops the report is not counted: four requests leave 3000 records loaded,
        // two leave 1000.
        QCOMPARE(loaded, qsizetype(1000 * (offsets.size() - 1)));
        QVERIFY(output.printed.isEmpty());
    }

    // The offset moves by every entry of a page; entries that are not
    // objects are dropped from what is printed.
    void strayEntries()
    {
        ReportServer server;
        // Five entries, of which two are objects. Moving on by 5 reaches the total at once;
        // counting only the two objects would lead to a second request at offset 2.
        server.server().route("GET", kMovements,
                              http::HttpReply::json(200, R"({"items":[{"id":1},7,"x",null,{"id":2}],"total":5})"));
        RecordingOutput output;
        qsizetype loaded = -1;
        CashPrint print(server.api(), output, [&loaded](int, qsizetype count, qint64) { loaded = count; });
        QCOMPARE(ReportServer::failureOf(
                     print.period(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QString())),
                 QString());
        QCOMPARE(server.offsets(kMovements), QStringList{"0"});
        // The progress count covers only the entries that are kept.
        QCOMPARE(loaded, 2);
    }

    void failingRequest_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("failingPair");
        QTest::addColumn<QString>("message");
        // Rows fail on a request in the middle of a report, after others have succeeded. The
        // failing one is picked out by a query pair, since its path alone also matches requests
        // that must work.
        QTest::newRow("second page of movements") << "journal" << kMovements << "offset=1000"
                                                  << "Base Sage indisponible.";
        // The failure on the first day must also prevent the request for the last day.
        QTest::newRow("opening daily report") << "journal" << kDaily << "day=2024-03-01"
                                              << "Journal indisponible.";
        QTest::newRow("closing daily report") << "journal" << kDaily << "day=2024-03-31"
                                              << "Journal indisponible.";
        QTest::newRow("second page of documents") << "documents" << kDocuments << "offset=1000"
                                                  << "Pont Sage injoignable.";
    }
    void failingRequest()
    {
        QFETCH(QString, report);
        QFETCH(QString, path);
        QFETCH(QString, failingPair);
        QFETCH(QString, message);
        ReportServer server;
        // Both lists hold 1500 records, so each has a second page at offset 1000 that can fail.
        server.server().route("GET", kMovements, pagedList(1500, 1000, 1500));
        server.server().route("GET", kDocuments, pagedList(1500, 1000, 1500));
        const http::LocalHttpServer::Handler pages = pagedList(1500, 1000, 1500);
        const auto daily = http::HttpReply::json(200, R"({"opening_cents":500000,"balance_cents":650000})");
        const QByteArray failure = QByteArray(R"({"detail":")") + message.toUtf8() + "\"}";
        // Takes over the route under test. Requests without the failing pair get the normal answer
        // for that path, so the report reaches the failing one.
        server.server().route("GET", path, [=](const http::HttpRequest& request) {
            if (queryPairs(request).contains(failingPair))
                return http::HttpReply::json(503, failure);
            return path == kDaily ? daily : pages(request);
        });
        RecordingOutput output;
        // The server's text is expected as it is, even though the status is 503.
        QCOMPARE(ReportServer::failureOf(startReport(server.api(), output, report)), message);
        // Nothing is asked after the failed request, and nothing is printed.
        const http::HttpRequest& last = server.server().requests().last();
        // The last recorded request is the failing one, which shows that nothing followed it.
        QCOMPARE(last.path, path);
        QVERIFY(queryPairs(last).contains(failingPair));
        QVERIFY(output.printed.isEmpty());
    }

    void documentsQuery_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("pairs");
        // Without a type, type_doc is left out of the query, while "q=" is sent even when the
        // search is empty.
        QTest::newRow("settled, no type") << "soldee"
                                          << ""
                                          << "" << QStringList{"status=soldee", "invoices_only=true", "q="};
        // Types 3 and 1 turn invoices_only off, while type 7 and no type leave it on.
        QTest::newRow("unsettled delivery notes")
            << "non_soldee"
            << "3"
            << "" << QStringList{"status=non_soldee", "invoices_only=false", "q=", "type_doc=3"};
        QTest::newRow("posted invoices") << "non_soldee"
                                         << "7"
                                         << ""
                                         << QStringList{"status=non_soldee", "invoices_only=true", "q=", "type_doc=7"};
        QTest::newRow("orders") << "soldee"
                                << "1"
                                << "" << QStringList{"status=soldee", "invoices_only=false", "q=", "type_doc=1"};
        // A search text goes into "q" and changes none of the other pairs.
        QTest::newRow("searched") << "non_soldee"
                                  << ""
                                  << "dupont" << QStringList{"status=non_soldee", "invoices_only=true", "q=dupont"};
    }
    void documentsQuery()
    {
        QFETCH(QString, status);
        QFETCH(QString, type);
        QFETCH(QString, search);
        QFETCH(QStringList, pairs);
        ReportServer server;
        // 1500 records force a second page, so the test also sees whether the filters are repeated
        // there.
        server.server().route("GET", kDocuments, pagedList(1500, 1000, 1500));
        ReportRequest request;
        request.kind = ReportRequest::Kind::Documents;
        request.dateFrom = QStringLiteral("2024-03-01");
        request.dateTo = QStringLiteral("2024-03-31");
        request.status = status;
        request.typeFilter = type;
        request.search = search;
        // Set for the journal only: the documents report must not send it.
        request.movementKind = QStringLiteral("versement");
        RecordingOutput output;
        QCOMPARE(ReportServer::failureOf(runReport(server.api(), output, request)), QString());
        // The order does not matter here, since requestLine() sorts the pairs.
        const QStringList common = kPeriod + pairs + QStringList{"limit=1000"};
        // The whole list is compared, so a daily report or a movements request would fail the test
        // too.
        QCOMPARE(server.sent(),
                 (QStringList{requestLine(kMeta), requestLine(kDocuments, common + QStringList{"offset=0"}),
                              requestLine(kDocuments, common + QStringList{"offset=1000"})}));
        QCOMPARE(output.printed.size(), 1);
        // The status is part of the file name; type and search are not.
        QCOMPARE(output.printed.first().fileName,
                 QStringLiteral("LEDRAVINE-documents-%1-2024-03-01-2024-03-31.pdf").arg(status));
    }

    void documentsPaging_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("offsets");
        // A full page that reaches the total ends the paging, without a further request to find an
        // empty page.
        QTest::newRow("1000 of 1000") << 1000 << QStringList{"0"};
        // One record more needs a second page, which holds that record alone.
        QTest::newRow("1001") << 1001 << QStringList{"0", "1000"};
    }
    void documentsPaging()
    {
        QFETCH(int, count);
        QFETCH(QStringList, offsets);
        ReportServer server;
        server.server().route("GET", kDocuments, pagedList(count, 1000, count));
        RecordingOutput output;
        qsizetype loaded = 0;
        // The callback's `count` hides the outer one: it is the number loaded so far, not the
        // number on the server.
        CashPrint print(server.api(), output, [&loaded](int, qsizetype count, qint64) { loaded = count; });
        QCOMPARE(ReportServer::failureOf(print.documents(QStringLiteral("soldee"), CashReportFormat::pdf,
                                                         QStringLiteral("2024-03-01"), QString(),
                                                         QStringLiteral("2024-03-31"), QString())),
                 QString());
        QCOMPARE(server.offsets(kDocuments), offsets);
        QCOMPARE(loaded, qsizetype(count));
    }
};

// Supplies main(), which runs each test slot with the rows of its _data slot. The .moc file is
// included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCashPrint)
#include "test_cash_print.moc"
