// Response times of the sandbox cash server on a large data set: the pages the
// application asks for, over real HTTP on 127.0.0.1.
//
//   sandbox_bench [--movements N] [--documents M] [--rounds R] [--db PATH]
//
// Without --db the data set is built in a temporary file and removed at the
// end; with --db an existing bench database is reused as it is.

#include "calendar.h"
#include "cash_schema.h"
#include "credentials.h"
#include "database.h"
#include "sandbox_server.h"
#include "sandbox_services.h"
#include "seeder.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace ledravine::sandbox;
using Stopwatch = std::chrono::steady_clock;

namespace {

struct BenchSettings
{
    // The two sizes matter only when a database is seeded; one that already holds data keeps its
    // own.
    std::int64_t movements = 1'000'000;
    std::int64_t documents = 100'000;
    int rounds = 20;
    // Empty means a temporary database, deleted at the end.
    std::string databasePath;
};

struct Case
{
    std::string name;
    std::string path;
    httplib::Params query;
};

double millisSince(Stopwatch::time_point start)
{
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// Runs one request `rounds` times and prints its line of the result table.
void measure(httplib::Client& client, const httplib::Headers& headers, const Case& c, int rounds)
{
    std::vector<double> times;
    std::size_t items = 0;
    // -1 stands for a reply without a total and is printed as an empty cell.
    long long total = -1;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Stopwatch::now();
        const auto result = client.Get(c.path, c.query, headers);
        // Taken before the status check and the parsing, so a time covers the request and its
        // reply alone.
        times.push_back(millisSince(start));
        // An empty result means no HTTP reply came and is shown as 0. One failure ends the case
        // with a failure line in place of its figures.
        if (!result || result->status != 200) {
            std::cout << "| " << c.name << " | failed: " << (result ? result->status : 0) << " | | | | |\n";
            return;
        }
        // The reply is parsed in the first round only; later rounds just add their times.
        if (i == 0) {
            const auto body = Json::parse(result->body);
            const auto& list = body.contains("items") ? body["items"] : body["movements"];
            items = list.size();
            total = body.contains("total") ? body["total"].get<long long>() : -1;
        }
    }
    std::sort(times.begin(), times.end());
    char line[256];
    // After sorting, 20 rounds give the median at index 10 and the 95th percentile at 20 × 95 /
    // 100 = 19, which is also the slowest. The two columns can differ only from 21 rounds up.
    std::snprintf(line, sizeof line, "| %s | %zu | %s | %.1f | %.1f | %.1f |", c.name.c_str(), items,
                  total < 0 ? "" : std::to_string(total).c_str(), times[times.size() / 2],
                  times[std::min(times.size() - 1, times.size() * 95 / 100)], times.back());
    std::cout << line << '\n';
}

// Reads a whole period page after page of 1000, as a report does, and prints
// the time of the first page, of the page at four fifths of the way and of the
// slowest one, then the time of that deep page asked alone (no page before it).
void measureReading(httplib::Client& client, const httplib::Headers& headers, const std::string& from,
                    const std::string& to)
{
    // Fetches the page at `offset` and returns its time with the period's total, or -1 as the
    // total when the request fails. Parsing comes after the clock is read.
    const auto page = [&](long long offset) {
        const httplib::Params query{{"date_from", from},
                                    {"date_to", to},
                                    {"kind", ""},
                                    {"limit", "1000"},
                                    {"offset", std::to_string(offset)}};
        const auto start = Stopwatch::now();
        const auto result = client.Get("/api/v1/caisse/mouvements", query, headers);
        const double took = millisSince(start);
        if (!result || result->status != 200)
            return std::pair(took, -1LL);
        return std::pair(took, Json::parse(result->body)["total"].get<long long>());
    };
    const auto [first, total] = page(0);
    if (total < 0) {
        std::cout << "reading page after page: failed\n";
        return;
    }
    // Rounded down to a whole page so that the loop lands on it exactly: 1 000 000 movements give
    // 800 000, and 49 315 give 39 000. Under 1 250 movements it is 0, which the loop never visits,
    // and the deep time stays 0.
    const long long deep = total * 4 / 5 / 1000 * 1000;
    double atDeep = 0;
    // Starts from the first page, which the loop doesn't ask for again.
    double slowest = first;
    // Strictly in order, one page after the other: the deep page is timed here straight after its
    // predecessor, which is what the lone request further down is compared with.
    for (long long offset = 1000; offset < total; offset += 1000) {
        const double took = page(offset).first;
        slowest = std::max(slowest, took);
        if (offset == deep)
            atDeep = took;
    }
    // Asked again after a page elsewhere, the deep page has no page before it.
    page(0);
    const double alone = page(deep).first;
    char line[256];
    std::snprintf(line, sizeof line, "| %lld movements | %.1f | %.1f (offset %lld) | %.1f | %.1f |", total, first,
                  atDeep, deep, slowest, alone);
    std::cout << "\n| read page after page | first page ms | deep page ms | slowest ms | deep page alone ms |\n"
                 "|---|---|---|---|---|\n"
              << line << '\n';
}

// Takes options as name and value pairs. An unknown name is refused, and so is a last name without
// its value: the loop stops short of it, and the even argc makes the result false.
bool parse(int argc, char** argv, BenchSettings& settings)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--movements")
            settings.movements = std::stoll(value);
        else if (name == "--documents")
            settings.documents = std::stoll(value);
        else if (name == "--rounds")
            settings.rounds = std::max(1, std::stoi(value));
        else if (name == "--db")
            settings.databasePath = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv)
{
    BenchSettings settings;
    // Arguments are read first, and credentials are initialised only if they are accepted. Either
    // refusal ends with exit code 2.
    if (!parse(argc, argv, settings) || !Credentials::initialise()) {
        std::cerr << "usage: sandbox_bench [--movements N] [--documents M] [--rounds R] [--db PATH]\n";
        return 2;
    }
    // Must be settled before the path is filled in below, because it later decides whether the
    // file is deleted.
    const bool temporary = settings.databasePath.empty();
    if (temporary) {
        // The process number keeps two runs at the same time from sharing a file.
        settings.databasePath =
            (std::filesystem::temp_directory_path() / ("sandbox-bench-" + std::to_string(getpid()) + ".db")).string();
    }

    // Declared outside the block so that it outlives it. The end of the block destroys the server,
    // the services and the database, in that order, before the files are removed.
    int status = 0;
    {
        Database db(settings.databasePath);
        // The tables must exist before isUnseeded looks at the database and before anything is
        // seeded.
        ensureSchema(db);
        SandboxServices services(db, std::chrono::milliseconds(0));
        // A database that already has data skips this, so --movements and --documents have no
        // effect on it.
        if (isUnseeded(db)) {
            const auto start = Stopwatch::now();
            // The password must match the one in the login below. A database given with --db needs
            // the same one for "patron", or the run ends with "login refused".
            Seeder(services).bench("bench password", settings.movements, settings.documents);
            std::printf("seeded %lld movements and %lld documents in %.1f s\n",
                        static_cast<long long>(settings.movements), static_cast<long long>(settings.documents),
                        millisSince(start) / 1000);
        }

        SandboxServer server(services, SandboxServer::Options{false, false});
        // Port 0 lets the system choose a free one. Binding happens before the thread starts
        // because the client needs the number.
        const int port = server.bind("127.0.0.1", 0);
        // The thread holds a reference to `server`, so it has to be joined before the server goes
        // out of scope.
        std::thread serving([&server] { server.run(); });

        httplib::Client client("127.0.0.1", port);
        // In seconds. A reply slower than this counts as a failed request.
        client.set_read_timeout(60);
        const auto login = client.Post("/api/v1/auth/login", R"({"username":"patron","password":"bench password"})",
                                       "application/json");
        if (!login || login->status != 200) {
            std::cerr << "login refused\n";
            status = 1;
        } else {
            // Sent with each measured request; the token comes from the login reply.
            const httplib::Headers headers{
                {"Authorization", "Bearer " + Json::parse(login->body)["token"].get<std::string>()}};
            const std::string today = localDay();
            // Counting both ends, the three spans are 31, 365 and 730 days.
            const std::string month = addDays(today, -30);
            const std::string year = addDays(today, -364);
            const std::string longAgo = addDays(today, -729);
            // Each entry is a line of the table, run in this order. Offsets count rows, not pages:
            // page 10 of 80 rows starts at 9 × 80 = 720.
            const std::vector<Case> cases = {
                {"documents, last 12 months, page 1",
                 "/api/v1/caisse/documents",
                 {{"q", ""},
                  {"status", ""},
                  {"date_from", year},
                  {"date_to", today},
                  {"limit", "80"},
                  {"offset", "0"}}},
                {"documents, all, page 1", "/api/v1/caisse/documents", {{"q", ""}, {"status", ""}, {"limit", "80"}}},
                {"documents, all, page 10",
                 "/api/v1/caisse/documents",
                 {{"q", ""}, {"status", ""}, {"limit", "80"}, {"offset", "720"}}},
                {"documents, not settled",
                 "/api/v1/caisse/documents",
                 {{"q", ""}, {"status", "non_soldee"}, {"limit", "80"}}},
                {"documents, invoices of the year",
                 "/api/v1/caisse/documents",
                 {{"q", ""},
                  {"status", ""},
                  {"type_doc", "6"},
                  {"date_from", year},
                  {"date_to", today},
                  {"limit", "80"}}},
                {"documents, search a client code",
                 "/api/v1/caisse/documents",
                 {{"q", "CL01234"}, {"status", ""}, {"limit", "80"}}},
                {"documents, search a name",
                 "/api/v1/caisse/documents",
                 {{"q", "Diop"}, {"status", "non_soldee"}, {"limit", "100"}}},
                {"movements, one day",
                 "/api/v1/caisse/mouvements",
                 {{"date_from", today}, {"date_to", today}, {"kind", ""}, {"limit", "100"}, {"offset", "0"}}},
                {"movements, one month",
                 "/api/v1/caisse/mouvements",
                 {{"date_from", month}, {"date_to", today}, {"kind", ""}, {"limit", "100"}, {"offset", "0"}}},
                {"movements, two years",
                 "/api/v1/caisse/mouvements",
                 {{"date_from", longAgo}, {"date_to", today}, {"kind", ""}, {"limit", "100"}, {"offset", "0"}}},
                {"movements, two years, payments",
                 "/api/v1/caisse/mouvements",
                 {{"date_from", longAgo}, {"date_to", today}, {"kind", "versement"}, {"limit", "100"}}},
                {"movements, report page of 1000",
                 "/api/v1/caisse/mouvements",
                 {{"date_from", month}, {"date_to", today}, {"kind", ""}, {"limit", "1000"}, {"offset", "0"}}},
                {"movements of one document",
                 "/api/v1/caisse/mouvements",
                 {{"doc_key", "6:FA00003"}, {"kind", "versement"}, {"limit", "500"}}},
                {"day summary", "/api/v1/caisse/summary", {{"day", today}}},
                {"daily report", "/api/v1/caisse/reports/daily", {{"day", addDays(today, -3)}}},
                {"closings", "/api/v1/caisse/closings", {}},
                {"meta", "/api/v1/caisse/meta", {}},
            };
            std::cout << "\n| request | items | total | median ms | p95 ms | max ms |\n|---|---|---|---|---|---|\n";
            for (const auto& c : cases)
                measure(client, headers, c, settings.rounds);
            // Comes last and over the longest span, so it reads the most pages.
            measureReading(client, headers, longAgo, today);
        }
        // Reached after a refused login as well. Stopping makes run() return so that join() can
        // finish; destroying a thread that is still joinable would terminate the program.
        server.stop();
        serving.join();
    }
    if (temporary) {
        // The database may have left its write-ahead log and shared-memory files beside it.
        // Removing a file that doesn't exist is not an error, so all three names are tried. A
        // database given with --db is kept.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(settings.databasePath + suffix);
    }
    return status;
}
