// The documents section under load.
//
// First, against a local canned server, pages of 80 documents are appended up
// to 5 000 and the whole window is repainted while the list scrolls. Then,
// unless --no-sandbox is given, the sandbox server is started on its bench
// seed and searches are typed into the section: each is timed from the end of
// the typing pause (the debounce firing) to the list redrawn with the answer.

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "documents/document_list_model.h"
#include "documents/documents_view.h"
#include "home/cash_home.h"
#include "sandbox_process.h"
#include "support/local_http_server.h"
#include "support/wait_for.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include "bench_support.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace ledravine;
namespace http = ledravine::testsupport;

namespace {

// Both the total the canned server announces and the card count at which scrolling() stops, so the
// two must stay the same number.
constexpr int totalDocuments = 5000;

const char* const clients[] = {"Quincaillerie Diallo", "Boutique Ndiaye", "Garage Sow",
                               "Pharmacie Fall",       "Menuiserie Ba",   "Épicerie Sarr"};
// Picked by number % 5, so three documents in five carry "sage_entete"; the repeats are weights.
const char* const sources[] = {"sage_entete", "sage_entete", "lignes_ttc", "sage_entete", "indisponible"};

// Derives every field from `number` by remainders, so a page asked for twice has the same content.
// Number 7 gets type 7 (7 % 4 = 3), source "lignes_ttc" (7 % 5 = 2), a net of 2500 * 8 = 20000
// and, being odd, half of it remaining: 10000, hence "non_soldee".
Json document(int number, const QString& day)
{
    const int types[] = {1, 3, 6, 7};
    const char* const labels[] = {"Bon de commande", "Bon de livraison", "Facture", "Facture comptabilisée"};
    const int pick = number % 4;
    const std::string source = sources[number % 5];
    // Without an available amount the net is 0, which makes the remaining amount 0 too and the
    // status "soldee", as for number 4.
    const qint64 net = source == "indisponible" ? 0 : 2500 * (number % 400 + 1);
    // Multiples of 3 are settled; of the others, even numbers owe the whole net and odd ones half.
    const qint64 remaining = number % 3 == 0 ? 0 : net / (number % 2 + 1);
    return Json{{"doc_key", "D" + std::to_string(number)},
                {"type_doc", types[pick]},
                {"type_label", labels[pick]},
                {"piece", "P" + std::to_string(100000 + number)},
                {"status", remaining == 0 ? "soldee" : "non_soldee"},
                {"client_code", "CL" + std::to_string(1000 + number % 300)},
                {"client_name", clients[number % 6]},
                {"date_doc", day.toStdString()},
                {"amount_source", source},
                {"net_cents", net},
                {"remaining_cents", remaining}};
}

// Meta, summary and daily report are fixed replies; only the documents route computes its answer,
// from the offset and limit of each request. Its handler holds its own copy of `day`, since it
// runs after this function has returned.
void serveCanned(http::LocalHttpServer& server, const QString& day)
{
    auto json = [](const Json& body) { return http::HttpReply::json(200, QByteArray::fromStdString(body.dump())); };
    server.route("GET", QStringLiteral("/api/v1/caisse/meta"),
                 json({{"societe", {{"raison", "Quincaillerie du Plateau"}}},
                       {"locked_until", nullptr},
                       {"synced_at", "2024-06-03T09:58:12.5"}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/summary"), json({{"balance_cents", 48627500}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/reports/daily"), json({{"movements", Json::array()}}));
    server.route("GET", QStringLiteral("/api/v1/caisse/documents"), [day](const http::HttpRequest& request) {
        const QUrlQuery query(request.query);
        // toInt() gives 0 for a missing parameter: no offset means the first page, and no limit an
        // empty one.
        const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        Json items = Json::array();
        // The bound cuts the last page short: offset 4960 with limit 80 yields 4960 to 4999, 40
        // documents.
        for (int number = offset; number < std::min(offset + limit, totalDocuments); ++number)
            items.push_back(document(number, day));
        return http::HttpReply::json(
            200, QByteArray::fromStdString(Json{{"items", items}, {"total", totalDocuments}}.dump()));
    });
}

// Runs the event loop while it polls, which lets the replies arrive. On timeout the macro returns
// from the enclosing function, so this one returns void and its callers carry on.
void waitIdle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);
}

// Shows `home` at 1280×720 on the documents section, loaded.
void showDocuments(CashHome& home)
{
    home.resize(1280, 720);
    home.show();
    // Any loading under way is waited out before the section changes, so that the second wait
    // concerns the documents alone.
    waitIdle(home);
    home.state().select(HomeSection::Documents);
    waitIdle(home);
}

// Counts the model's rows, that is the documents fetched so far, not the total the server
// announces.
int loaded(const CashHome& home)
{
    return home.documentsView()->model()->rowCount();
}

// Appends page after page and prints a row of timings about every thousand cards. The server is
// declared before the session and the window, so it is destroyed after both. If it cannot listen,
// nothing is printed.
void scrolling()
{
    QTemporaryDir folder;
    http::LocalHttpServer server;
    if (!server.listen())
        return;
    serveCanned(server, today());
    const auto api = bench::session(folder, server.baseUrl(), QStringLiteral("bench"));
    CashHome home(*api, [] {});
    showDocuments(home);
    auto* scroll = home.documentsView()->findChild<QScrollArea*>();

    std::printf("Documents section, canned server, pages of 80\n");
    std::printf("%-10s %-22s %-22s %-22s\n", "cards", "append page (ms)", "redraw mean (ms)", "redraw worst (ms)");
    int nextReport = 1000;
    // Pages of 80 rarely end on a round thousand, so the test is "at least nextReport": rows come
    // at 1040, 2000, 3040, 4000 and 5000 cards.
    while (loaded(home) < totalDocuments) {
        QElapsedTimer timer;
        timer.start();
        testsupport::waitFor(home.state().refresh(true));
        // Handles the events the new cards have posted while the clock still runs, so the append
        // time covers them as well as the request.
        QApplication::processEvents();
        const double append = double(timer.nsecsElapsed()) / 1e6;
        if (loaded(home) >= nextReport || loaded(home) == totalDocuments) {
            const bench::Timing timing = bench::redraw(home, scroll, 60);
            std::printf("%-10d %-22.2f %-22.2f %-22.2f\n", loaded(home), append, timing.mean, timing.worst);
            nextReport += 1000;
        }
    }
}

// Types `text` into the search field and returns the time from the debounce
// firing to the list redrawn with the answer, in ms. The load starts within
// the debounce's firing, so the clock starts with it; its end is stamped by
// the state's own signal, as polling would add its period.
double timedSearch(CashHome& home, const QString& text)
{
    QElapsedTimer sinceDebounce;
    // Negative means no answer yet; it is both the condition waited for below and the guard that
    // keeps the first stamp.
    double loaded = -1;
    // The first changed() with loading on starts the clock, and the first one after it with
    // loading off stops it. Later signals leave both values alone.
    const QMetaObject::Connection stamps =
        QObject::connect(&home.state(), &CashHomeState::changed, [&home, &sinceDebounce, &loaded] {
            if (home.state().loading() && !sinceDebounce.isValid())
                sinceDebounce.start();
            else if (!home.state().loading() && sinceDebounce.isValid() && loaded < 0)
                loaded = double(sinceDebounce.nsecsElapsed()) / 1e6;
        });
    home.documentsView()->searchField()->lineEdit()->setText(text);
    const bool answered = QTest::qWaitFor([&loaded] { return loaded >= 0; }, 10'000);
    // The lambda refers to local variables of this function, so it must be disconnected before any
    // return.
    QObject::disconnect(stamps);
    if (!answered)
        return -1;
    // Painting has its own clock, so the delay between the stamp and qWaitFor noticing it is not
    // counted.
    QElapsedTimer painting;
    painting.start();
    home.repaint();
    return loaded + double(painting.nsecsElapsed()) / 1e6;
}

// Seeds a sandbox with `documents` documents, widens the period to a year and times each search 20
// times. A sandbox that fails to start ends the run with its error printed.
void searching(int documents)
{
    SandboxProcess::Options sandboxOptions;
    sandboxOptions.seed = QStringLiteral("bench");
    sandboxOptions.extraArguments = {QStringLiteral("--documents"), QString::number(documents),
                                     QStringLiteral("--movements"), QStringLiteral("20000")};
    SandboxProcess sandbox(sandboxOptions);
    QElapsedTimer seeding;
    seeding.start();
    if (!sandbox.start(600'000)) {
        std::printf("sandbox: %s\n", qPrintable(sandbox.errorString()));
        return;
    }
    std::printf("\nSandbox bench seed: %d documents, seeded and started in %.0f s\n", documents,
                double(seeding.elapsed()) / 1000);
    QTemporaryDir folder;
    const auto api = bench::session(folder, sandbox.baseUrl().toString(QUrl::StripTrailingSlash),
                                    sandbox.login(QStringLiteral("caisse1")));
    CashHome home(*api, [] {});
    showDocuments(home);
    // Stands in for the date dialog: it ignores the four dates it is given and answers at once
    // with the year up to today. It captures nothing, so the coroutine depends on no closure.
    const RangeChooser lastYear = [](QDate, QDate, QDate,
                                     QDate) -> QCoro::Task<std::optional<std::pair<QDate, QDate>>> {
        co_return std::pair{QDate::currentDate().addYears(-1), QDate::currentDate()};
    };
    testsupport::waitFor(home.state().selectRange(lastYear));
    waitIdle(home);

    std::printf("Debounced search over the last 12 months, 20 rounds each\n");
    std::printf("%-28s %-8s %-14s %-14s %-14s\n", "search", "cards", "median (ms)", "p95 (ms)", "max (ms)");
    const QStringList searches = {QStringLiteral("CL0042"), QStringLiteral("FA"), QStringLiteral("Garage"),
                                  QStringLiteral("Diallo 17"), QStringLiteral("zzz")};
    for (const QString& search : searches) {
        std::vector<double> times;
        for (int round = 0; round < 20; ++round) {
            // Another text first, so that every round sends its request.
            timedSearch(home, QStringLiteral("*"));
            times.push_back(timedSearch(home, search));
        }
        // The percentiles are read by index from the sorted times. With 20 rounds the median is at
        // index 10 and p95 at 20 * 95 / 100 = 19, the last one, so p95 and max print the same
        // value.
        std::sort(times.begin(), times.end());
        std::printf("%-28s %-8d %-14.1f %-14.1f %-14.1f\n", qPrintable(search), loaded(home), times[times.size() / 2],
                    times[times.size() * 95 / 100], times.back());
    }
}

}  // namespace

// The scrolling part runs every time; --no-sandbox leaves out only the searches. Each part builds
// its own session and window, so neither inherits the other's loaded list.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::applyTheme(application);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption noSandbox(QStringLiteral("no-sandbox"), QStringLiteral("Skip the search on the sandbox."));
    const QCommandLineOption documents(QStringLiteral("documents"),
                                       QStringLiteral("Documents of the sandbox's bench seed (default 100000)."),
                                       QStringLiteral("count"), QStringLiteral("100000"));
    parser.addOptions({noSandbox, documents});
    parser.process(application);

    scrolling();
    if (!parser.isSet(noSandbox))
        searching(parser.value(documents).toInt());
    return 0;
}
