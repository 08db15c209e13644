/*
 * Pins the French texts of the reports section and what its actions send. Most slots pass a table
 * row to a text function and compare the whole string. The closing and report slots go further:
 * they open a HomeFixture, run the state's report actions to their end, then look at the requests
 * its server received, the questions its windows were asked and the messages shown. Reports are
 * not drawn here, as FakeReports takes the runner's place and keeps each request.
 */
#include "reports/report_progress.h"
#include "reports/report_texts.h"

#include "../home/home_fixture.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

// Lets QTest keep a Json in a data column and QFETCH take it out again. The macro specialises a
// template of Qt's, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(ledravine::Json)

namespace {

const QString kClosings = QStringLiteral("/api/v1/caisse/closings");

// A report runner that records what it was asked and ends as told.
struct FakeReports
{
    // Filled before the outcome is decided, so a report that fails is recorded too.
    QList<ReportRequest> asked;
    bool fails = false;

    // The returned runner points back to this object, which must outlive it and stay where it is.
    // The coroutine never suspends: it has finished when the call returns, and an exception is
    // kept in the task until someone awaits it.
    ReportRunner runner()
    {
        return [this](const ReportRequest& request) -> QCoro::Task<> {
            asked.append(request);
            if (fails)
                throw std::runtime_error("Le serveur met trop de temps à répondre.");
            co_return;
        };
    }
};

}  // namespace

// The reports section's texts, its report requests and the day closing.
class TestReports final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressLines_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<qsizetype>("loaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        // The casts are needed: QTest refuses a value whose type is not exactly that of its
        // column, and a bare 3000 is an int.
        QTest::newRow("thousands grouped")
            << false << qsizetype(3000) << qint64(28767) << "3 000 mouvements sur 28 767";
        QTest::newRow("documents") << true << qsizetype(1000) << qint64(1200) << "1 000 documents sur 1 200";
        QTest::newRow("one document") << true << qsizetype(1) << qint64(1) << "1 document sur 1";
        // A total of 0 stands for an unknown one, so the line gives the loaded count alone.
        QTest::newRow("no total said") << false << qsizetype(1000) << qint64(0) << "1 000 mouvements";
        // A total below what is already loaded cannot be right: 1200 loaded against 1000 would
        // read as nonsense, so the total is dropped as if it were unknown.
        QTest::newRow("more than the total said") << false << qsizetype(1200) << qint64(1000) << "1 200 mouvements";
    }
    void progressLines()
    {
        QFETCH(bool, documents);
        QFETCH(qsizetype, loaded);
        QFETCH(qint64, total);
        QFETCH(QString, line);
        QCOMPARE(loadedLine(documents ? ReportProgress::Records::documents : ReportProgress::Records::movements, loaded,
                            total),
                 line);
    }

    // Once the records are in, the line and the bar follow the pages drawn
    // out of the report's, after a line without a bar while they are
    // counted.
    void layoutProgress_data()
    {
        QTest::addColumn<int>("drawn");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("maximum");
        // With 0 pages the maximum is 0 as well, which tells this state from "none drawn yet",
        // where the value is also 0 but the maximum is 12.
        QTest::newRow("pages not counted yet") << 0 << 0 << "Mise en page…" << qint64(0) << qint64(0);
        // French puts zero in the singular, hence "0 page" here and "pages" only from two on.
        QTest::newRow("none drawn yet") << 0 << 12 << "Mise en page : 0 page sur 12" << qint64(0) << qint64(12);
        QTest::newRow("one drawn") << 1 << 12 << "Mise en page : 1 page sur 12" << qint64(1) << qint64(12);
        QTest::newRow("thousands grouped")
            << 1200 << 1780 << "Mise en page : 1 200 pages sur 1 780" << qint64(1200) << qint64(1780);
    }
    void layoutProgress()
    {
        QFETCH(int, drawn);
        QFETCH(int, pages);
        QFETCH(QString, line);
        QFETCH(qint64, value);
        QFETCH(qint64, maximum);
        ReportProgress progress;
        // start() returns the number that the later calls must pass to say which report they speak
        // of.
        const int report = progress.start(ReportProgress::Records::movements);
        // All 2500 records are in before the layout starts, so the comparisons below also show
        // that neither the line nor the bar keeps the loading figures.
        progress.loaded(report, 2500, 2500);
        progress.layingOut(report, drawn, pages);
        QCOMPARE(progress.line(), line);
        QCOMPARE(progress.value(), value);
        QCOMPARE(progress.maximum(), maximum);
    }

    void filterLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("line");
        // Without a filter there is no line at all, rather than one listing the defaults.
        QTest::newRow("no filter") << ""
                                   << ""
                                   << ""
                                   << "";
        // One filter is enough to bring out the whole line: the journal and document parts then
        // appear with their "all" wording even though neither is set.
        QTest::newRow("search only") << ""
                                     << ""
                                     << "abc"
                                     << "Journal : tous les types   •   Documents : toutes les factures   •   "
                                        "Recherche : abc";
        // A known kind is shown by its label, a type by its number, and an empty search leaves its
        // part out.
        QTest::newRow("kind and type") << "fonds"
                                       << "3"
                                       << ""
                                       << "Journal : Fond de caisse   •   Documents : type 3";
        // A kind without a label is shown as it came, so the reader still sees that a filter is
        // on.
        QTest::newRow("unknown kind as is") << "bizarre"
                                            << ""
                                            << ""
                                            << "Journal : bizarre   •   Documents : toutes les factures";
    }
    void filterLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, search);
        QFETCH(QString, line);
        // Qualified because this slot has the same name and would hide the free function inside
        // the class.
        QCOMPARE(ledravine::filterLine(kind, type, search), line);
    }

    void closingBlock_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("open");
        // Before any summary has arrived, a missing balance reads as zero and a missing closing as
        // an open day.
        QTest::newRow("before the first load") << Json::object() << "Solde espèces attendu : 0,00 F"
                                               << "" << true;
        // An explicit null closing means open, just like an absent one. Amounts are in cents:
        // 1234550 is 12 345,50 F.
        QTest::newRow("open day") << Json::parse(R"({"balance_cents":1234550,"closing":null})")
                                  << "Solde espèces attendu : 12 345,50 F"
                                  << "" << true;
        QTest::newRow("closed day") << Json::parse(R"({"balance_cents":1234550,"closing":{"counted_cents":1230000}})")
                                    << "Solde espèces attendu : 12 345,50 F"
                                    << "Journée clôturée • Compté 12 300,00 F" << false;
        // Whatever is not null closes the day, even a value of the wrong type. Its count cannot be
        // read then and shows as 0,00 F, while the day stays shut to entries.
        QTest::newRow("closing not an object")
            << Json::parse(R"({"balance_cents":0,"closing":"oui"})") << "Solde espèces attendu : 0,00 F"
            << "Journée clôturée • Compté 0,00 F" << false;
    }
    void closingBlock()
    {
        QFETCH(Json, summary);
        QFETCH(QString, expected);
        QFETCH(QString, closed);
        QFETCH(bool, open);
        QCOMPARE(expectedBalanceLine(summary), expected);
        QCOMPARE(closedDayLine(summary), closed);
        QCOMPARE(dayIsOpen(summary), open);
    }

    void recentClosing()
    {
        // The three amounts agree: 4850000 counted less 5000000 expected is -150000 cents, shown
        // with its sign as -1 500,00 F.
        const Json closing = Json::parse(
            R"({"day":"2024-06-01","counted_cents":4850000,"expected_cents":5000000,"difference_cents":-150000})");
        QCOMPARE(closingTitle(closing), QStringLiteral("2024-06-01 • 48 500,00 F"));
        QCOMPARE(closingSubtitle(closing), QStringLiteral("Attendu 50 000,00 F • Écart -1 500,00 F"));
    }

    void prefill_data()
    {
        QTest::addColumn<Json>("summary");
        QTest::addColumn<QString>("prefill");
        // The prefill goes into an input field, so it has a dot, two decimals and no grouping,
        // unlike the displayed 12 345,50 F.
        QTest::newRow("grouped balance") << Json::parse(R"({"balance_cents":1234550})") << "12345.50";
        QTest::newRow("negative") << Json::parse(R"({"balance_cents":-2500})") << "-25.00";
        QTest::newRow("absent") << Json::object() << "0.00";
    }
    void prefill()
    {
        QFETCH(Json, summary);
        QFETCH(QString, prefill);
        QCOMPARE(closingPrefill(summary), prefill);
    }

    void countedDifference_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        // The expected balance is 12 345,50 F.
        QTest::newRow("the prefill") << "12345.50"
                                     << "Écart avec le solde attendu : 0,00 F";
        // 1230000 less the expected 1234550 is -4550 cents, so a shortfall carries a minus sign.
        QTest::newRow("grouped with a comma") << "12 300,00"
                                              << "Écart avec le solde attendu : -45,50 F";
        // A single decimal counts tenths: 12350,5 is 1235050 cents, 500 above the balance. A
        // surplus gets an explicit plus sign.
        QTest::newRow("more, one decimal") << "12350,5"
                                           << "Écart avec le solde attendu : +5,00 F";
        QTest::newRow("no decimals") << "13000"
                                     << "Écart avec le solde attendu : +654,50 F";
        // Text that is no amount gives no line, so a half-typed figure never shows a misleading
        // difference.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters") << "12a"
                                 << "";
        // The dot is a decimal separator and never a grouping one: 1.234 is refused, not read as
        // 1234.
        QTest::newRow("three decimals") << "1.234"
                                        << "";
        // A space may only stand before a full group of three digits.
        QTest::newRow("bad grouping") << "12 34"
                                      << "";
        // The escape takes exactly four hex digits, so the 345 after it stays part of the amount.
        // A thin space groups digits like a plain one.
        QTest::newRow("thin space grouping") << "12\u2009345,50"
                                             << "Écart avec le solde attendu : 0,00 F";
        // The server refuses a plus sign: no difference may suggest otherwise.
        QTest::newRow("plus sign") << "+12345.50"
                                   << "";
    }
    void countedDifference()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QCOMPARE(countedDifferenceLine(typed, Json::parse(R"({"balance_cents":1234550})")), line);
    }

    // The day closing sends the field's text as typed, never parsed.
    void closeDay_data()
    {
        // The optional is the dialog's answer: a text, even an empty one, means confirmed, and no
        // value means the user went back.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("body");
        QTest::newRow("prefill kept") << std::optional(QStringLiteral("12345.50"))
                                      << R"({"day":"2024-06-03","counted_amount":"12345.50"})";
        QTest::newRow("typed the French way")
            << std::optional(QStringLiteral("12 345,50")) << R"({"day":"2024-06-03","counted_amount":"12 345,50"})";
        // An emptied field is still posted, leaving the refusal to the server.
        QTest::newRow("emptied") << std::optional(QString()) << R"({"day":"2024-06-03","counted_amount":""})";
        // Going back posts nothing, which the empty body stands for.
        QTest::newRow("Retour") << std::optional<QString>() << "";
    }
    void closeDay()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, body);
        HomeFixture home;
        // The summary gives the prefill and the live difference their balance, so it is set before
        // the home opens.
        home.serve(HomeFixture::summary, R"({"balance_cents":1234550,"closing":null})");
        home.server().route("POST", kClosings, http::HttpReply::json(200, "{}"));
        home.open();
        home.showSection(HomeSection::Reports);
        // Forgets the requests made while opening, leaving those of the closing to look at.
        home.server().clearRequests();
        home.windows().reasonAnswer = answer;
        testsupport::waitFor(home.state().reportActions().closeDay(home.windows().movementWindows().reason));
        // The question is asked once in each row, also when the user then goes back.
        QCOMPARE(home.windows().reasons.size(), 1);
        const TextRequest& asked = home.windows().reasons.first();
        QCOMPARE(asked.title, QStringLiteral("Clôturer le 2024-06-03"));
        QCOMPARE(asked.fieldLabel, QStringLiteral("Montant espèces compté"));
        QCOMPARE(asked.initial, QStringLiteral("12345.50"));
        QCOMPARE(asked.confirm, QStringLiteral("Clôturer"));
        // The live line is a function of the typed text: 12 000 is 1200000 cents, less 1234550
        // gives -34550.
        QCOMPARE(asked.liveLine(QStringLiteral("12 000")), QStringLiteral("Écart avec le solde attendu : -345,50 F"));
        // Stays empty when no POST was made, which is what the "Retour" row expects. Bodies are
        // compared as text, so the order of the keys counts too.
        QString sent;
        for (const auto& request : home.server().requests())
            if (request.method == "POST")
                sent = QString::fromUtf8(request.body);
        QCOMPARE(sent, body);
        if (answer) {
            QTRY_VERIFY(home.messages().contains(QStringLiteral("Opération terminée.")));
        } else {
            // Going back is neither a success nor an error, so nothing is said.
            QVERIFY(home.messages().isEmpty());
        }
    }

    // What each card asks for; a cancelled print dialog is no failure.
    void reportRequests_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("asked");
        // Enums travel as int and are cast back when the report is asked for. The journal takes
        // the kind filter set in the test.
        QTest::newRow("journal, PDF") << int(ReportCard::Report::Journal) << int(CashReportFormat::pdf)
                                      << "period 2024-06-03..2024-06-03 kind=depense CashReportFormat.pdf";
        // The payments card fixes its own kind: the filter says depense, yet versement is asked
        // for.
        QTest::newRow("payments ignore the kind filter")
            << int(ReportCard::Report::Payments) << int(CashReportFormat::excel)
            << "period 2024-06-03..2024-06-03 kind=versement "
               "CashReportFormat.excel";
        // Document cards carry the search and the type filter, and each card sets its own status.
        QTest::newRow("settled documents, workbook")
            << int(ReportCard::Report::Settled) << int(CashReportFormat::excel)
            << "documents 2024-06-03..2024-06-03 status=soldee q=Garage type=6 CashReportFormat.excel";
        QTest::newRow("unsettled documents, PDF")
            << int(ReportCard::Report::Unsettled) << int(CashReportFormat::pdf)
            << "documents 2024-06-03..2024-06-03 status=non_soldee q=Garage type=6 CashReportFormat.pdf";
    }
    void reportRequests()
    {
        QFETCH(int, card);
        QFETCH(int, format);
        QFETCH(QString, asked);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        state.journalSection().setKindFilter(QStringLiteral("depense"));
        state.documentsSection().setTypeFilter(QStringLiteral("6"));
        state.documentsSection().setSearchField(QStringLiteral(" Garage "));
        // The search may follow the field with a delay, so it is polled until it holds the trimmed
        // text. Asking for the report earlier could miss the filter.
        QTRY_COMPARE(state.search(), QStringLiteral("Garage"));
        home.settle();
        FakeReports reports;
        testsupport::waitFor(
            state.reportActions().report(ReportCard::Report(card), CashReportFormat(format), reports.runner()));
        QCOMPARE(reports.asked.size(), 1);
        const ReportRequest& request = reports.asked.first();
        // Each kind of request is written with its own fields, so one string comparison covers
        // them together.
        const QString shown = request.kind == ReportRequest::Kind::Period
            ? QStringLiteral("period %1..%2 kind=%3 %4")
                  .arg(request.dateFrom, request.dateTo, request.movementKind, toString(request.format))
            : QStringLiteral("documents %1..%2 status=%3 q=%4 type=%5 %6")
                  .arg(request.dateFrom, request.dateTo, request.status, request.search, request.typeFilter,
                       toString(request.format));
        QCOMPARE(shown, asked);
        // The whole list is compared: exactly one message, with no error beside it.
        QCOMPARE(home.messages(), QStringList{QStringLiteral("Opération terminée.")});
    }

    void failedReportShowsOnlyItsError()
    {
        HomeFixture home;
        home.open();
        home.settle();
        // Without this the requests made by opening the home would be counted below.
        home.server().clearRequests();
        FakeReports reports;
        reports.fails = true;
        testsupport::waitFor(
            home.state().reportActions().report(ReportCard::Report::Journal, CashReportFormat::pdf, reports.runner()));
        QCOMPARE(home.messages().size(), 1);
        // The exact wording of the error is left open; what matters is that a failure is not
        // announced as done.
        QVERIFY(home.messages().first() != QStringLiteral("Opération terminée."));
        // No refresh follows a failure.
        QCOMPARE(home.server().requests().size(), 0);
    }
};

// Runs on a QCoreApplication, without a display, so nothing here may create a widget. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
