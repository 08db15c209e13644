// A long cash journal from the sandbox's bench seed (1 000 000 movements over
// 730 days, about 1 370 a day), end to end:
//
// - ledravine-export journal of the last 36 days (49 315 movements on the
//   seed), one process per round, against LibreOffice converting a CSV of
//   the same rows (fetched once beforehand) to PDF;
// - in the application, the journal of the last 21 days (28 767 movements):
//   from its card pressed to the preview open, then to its first page drawn.
//
// Run by hand: report_bench [--db FILE] [--rounds N] [--no-office]. Without
// --db the server seeds its own database first (about two minutes); with it,
// a copy of a bench-seeded database is used. Results in print_results.md.

#include "cash_api/cash_api.h"
#include "cash_api/endpoints.h"
#include "cash_api/paged_list.h"
#include "home/cash_home.h"
#include "home/cash_home_state.h"
#include "print/print_preview.h"
#include "print/report_contents.h"
#include "reports/reports_view.h"
#include "sandbox_process.h"
#include "support/wait_for.h"
#include "ui/list_card.h"
#include "ui/theme.h"

#include "bench_support.h"
#include "office_pdf.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledravine;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The last `days` days before today, as the bench seed fills them.
std::pair<QDate, QDate> lastDays(int days)
{
    const QDate today = QDate::currentDate();
    return {today.addDays(-days), today.addDays(-1)};
}

// Runs `program` to its end; its wall-clock time in seconds, -1 on failure.
double timedRun(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double time = seconds(timer);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? time : -1;
}

// Every movement of the period as the journal's CSV; how many there are.
qsizetype writeCsv(CashApi& api, std::pair<QDate, QDate> period, const QString& path)
{
    const Query query{{QStringLiteral("date_from"), period.first.toString(Qt::ISODate)},
                      {QStringLiteral("date_to"), period.second.toString(Qt::ISODate)},
                      {QStringLiteral("kind"), QString()}};
    JsonList movements;
    const PageReader keep = [&movements](int, Json& items, qint64) {
        for (Json& item : items)
            movements.push_back(std::move(item));
        return false;
    };
    testsupport::waitFor(
        readPages(api, PagedList{endpoints::movements, query, "id", QStringLiteral("mouvements")}, keep));
    bench::writeJournalCsv(movements, path);
    return qsizetype(movements.size());
}

void exporting(SandboxProcess& sandbox, const QString& token, int rounds, bool office)
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("config"));
    const QString data = folder.filePath(QStringLiteral("data"));
    // The key of the stored token goes where ledravine-export looks for it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString base = sandbox.baseUrl().toString(QUrl::StripTrailingSlash);
    CashApi::Options options;
    options.cloudBaseUrl = base;
    const auto api =
        testsupport::restoredSession(config + QStringLiteral("/LEDRAVINE/ledravine.conf"),
                                     {.baseUrl = base, .token = token, .username = QStringLiteral("caisse1")}, options);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

    const auto period = lastDays(36);
    const QString csv = folder.filePath(QStringLiteral("journal.csv"));
    const qsizetype count = writeCsv(*api, period, csv);
    const QString exporter = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ledravine-export"));
    const QStringList exportArguments{QStringLiteral("journal"),
                                      QStringLiteral("--from"),
                                      period.first.toString(Qt::ISODate),
                                      QStringLiteral("--to"),
                                      period.second.toString(Qt::ISODate),
                                      QStringLiteral("--output"),
                                      folder.filePath(QStringLiteral("journal.pdf"))};
    const QStringList officeArguments = bench::officeToPdf(csv, folder.path());
    // The first conversion creates LibreOffice's profile: not counted.
    if (office)
        timedRun(QStringLiteral("soffice"), officeArguments);
    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(timedRun(exporter, exportArguments, environment));
        if (office)
            theirs.push_back(timedRun(QStringLiteral("soffice"), officeArguments));
    }
    std::printf("ledravine-export journal, %s to %s, %lld movements, median of %d rounds\n",
                qPrintable(period.first.toString(Qt::ISODate)), qPrintable(period.second.toString(Qt::ISODate)),
                static_cast<long long>(count), rounds);
    std::printf("| Program | Time (median) |\n|:---|---:|\n");
    std::printf("| ledravine-export (fetch, lay out, write) | %.2f s |\n", median(ours));
    if (office) {
        std::printf("| LibreOffice (CSV of the same rows to PDF) | %.2f s |\n", median(theirs));
        std::printf("\nLibreOffice takes %.2f × as long.\n", median(theirs) / median(ours));
    }
    std::fflush(stdout);
}

void firstPage(SandboxProcess& sandbox, const QString& token, int rounds)
{
    QTemporaryDir folder;
    const auto api = bench::session(folder, sandbox.baseUrl().toString(QUrl::StripTrailingSlash), token);
    CashHome home(*api, [] {});
    home.resize(1280, 900);
    home.show();
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);
    home.state().select(HomeSection::Reports);
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);
    const auto period = lastDays(21);
    const RangeChooser lastWeeks = [period](QDate, QDate, QDate,
                                            QDate) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        co_return period;
    };
    testsupport::waitFor(home.state().selectRange(lastWeeks));
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);

    std::vector<double> opened, drawn;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        home.reportsView()->reportCards().first()->click();
        PrintPreview* preview = nullptr;
        if (!QTest::qWaitFor([&] { return (preview = home.findChild<PrintPreview*>()) && preview->isVisible(); },
                             120'000)) {
            std::printf("the preview did not open\n");
            return;
        }
        opened.push_back(seconds(timer));
        // The view draws its first page as the document reads it.
        QPdfDocument* document = preview->findChild<QPdfDocument*>();
        const QSizeF size = document->pagePointSize(0);
        document->render(0, (size * 1.3).toSize());
        drawn.push_back(seconds(timer));
        pages = preview->pageCount();
        preview->close();
        preview->deleteLater();
        QTest::qWait(200);
    }
    std::printf("\nIn the application, journal of %s to %s (%d pages), median of %d rounds\n",
                qPrintable(period.first.toString(Qt::ISODate)), qPrintable(period.second.toString(Qt::ISODate)), pages,
                rounds);
    std::printf("| From the card pressed to | Time (median) |\n|:---|---:|\n");
    std::printf("| the preview open | %.2f s |\n| its first page drawn | %.2f s |\n", median(opened), median(drawn));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::applyTheme(application);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption database(QStringLiteral("db"), QStringLiteral("A bench-seeded database to copy."),
                                      QStringLiteral("file"));
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds (default 3)."),
                                          QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption noOffice(QStringLiteral("no-office"), QStringLiteral("Skip LibreOffice."));
    parser.addOptions({database, roundsOption, noOffice});
    parser.process(application);
    const int rounds = std::max(1, parser.value(roundsOption).toInt());

    SandboxProcess::Options options;
    options.seed = QStringLiteral("bench");
    options.databaseTemplate = parser.value(database);
    SandboxProcess sandbox(options);
    if (!sandbox.start(600'000)) {
        std::printf("sandbox: %s\n", qPrintable(sandbox.errorString()));
        return 1;
    }
    const QString token = sandbox.login(QStringLiteral("caisse1"));
    exporting(sandbox, token, rounds, !parser.isSet(noOffice));
    firstPage(sandbox, token, rounds);
    return 0;
}
