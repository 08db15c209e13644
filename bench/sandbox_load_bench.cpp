// The sandbox cash server under load and under hostile clients, over real HTTP
// on 127.0.0.1: a burst of connections, slow senders, a deep journal page
// beside the light requests, eight home screens at once, and a burst of wrong
// passwords against the process's memory.
//
//   sandbox_load_bench --server PATH --db FILE [--seconds S]
//
// FILE is a database filled by `ledravine-sandbox --seed bench`; it is copied
// first, so the same data serves every run. PATH is the server program, so an
// older build can be measured with the same bench.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Json = nlohmann::json;
using Stopwatch = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The steady clock never jumps with the system time, so a clock correction in mid-run cannot
// distort a duration or make it negative.
double millisSince(Stopwatch::time_point start)
{
    return std::chrono::duration<double, std::milli>(Stopwatch::now() - start).count();
}

// Takes the list by value because it sorts it, leaving the caller's order alone. An empty list
// gives 0.
double percentile(std::vector<double> times, int percent)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    // The index is n * percent / 100, capped at the last element. With 20 times, 50 picks index
    // 10, the eleventh smallest, and 100 would give index 20, which the cap turns into 19, the
    // slowest.
    return times[std::min(times.size() - 1, times.size() * static_cast<std::size_t>(percent) / 100)];
}

// The server as a child process on a free port, stopped with SIGTERM.
class ServerProcess
{
public:
    // Both ports are passed as 0, so the real HTTP port is known only from the line the server
    // prints. The constructor returns once that line has been read in full, so a finished object
    // has a port that can be used at once.
    ServerProcess(const std::string& program, const std::string& database)
    {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl(program.c_str(), program.c_str(), "--port", "0", "--udp-port", "0", "--quiet", "--db",
                  database.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit ends the child without running the exit
            // handlers or flushing the stream buffers it inherited from the bench; the parent then
            // sees the pipe close and reports that the server did not start.
            _exit(127);
        }
        // The parent must drop its own write end: while it holds one, read never reports end of
        // file, and a server that dies during start-up would leave the loop below waiting for
        // ever.
        close(out[1]);
        std::string text;
        char buffer[256];
        // A read may stop in the middle of the line, so the loop also waits for the newline after
        // the address. Without that, port 45123 could be taken as 45.
        while (text.find("listening on http://127.0.0.1:") == std::string::npos
               || text.find('\n', text.find("listening on")) == std::string::npos) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                throw std::runtime_error("server did not start: " + text);
            text.append(buffer, static_cast<std::size_t>(n));
        }
        m_port = std::stoi(text.substr(text.find("127.0.0.1:") + 10));
        // The read end stays open as long as the server lives: a later write to a pipe without a
        // reader would raise SIGPIPE in the server.
        m_output = out[0];
    }
    ~ServerProcess()
    {
        kill(m_pid, SIGTERM);
        // Blocks until the server has really ended and reaps it, so once the object is gone no
        // process is using the database copy.
        waitpid(m_pid, nullptr, 0);
        close(m_output);
    }
    int port() const { return m_port; }
    // Peak and current resident memory in MB, from /proc.
    std::pair<double, double> memory() const
    {
        // The kernel gives both values in kB, so "VmRSS: 51200 kB" becomes 50 MB; stod skips the
        // blanks and stops at the unit. VmHWM is a high-water mark, so reading it after a burst
        // still shows a peak that has already passed.
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        double peak = 0;
        double now = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::stod(line.substr(6)) / 1024;
            if (line.rfind("VmRSS:", 0) == 0)
                now = std::stod(line.substr(6)) / 1024;
        }
        return {peak, now};
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_output = -1;
};

// Returns a connected blocking socket that the caller must close, or -1 with nothing left open.
int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One GET /health on its own connection; false when the connection is refused,
// reset or closed before a complete status line.
bool rawHealth(int port)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return false;
    // "Connection: close" asks the server to hang up after its reply, and that is what ends the
    // receive loop below; on a kept-alive connection recv would go on waiting after the whole
    // reply had arrived.
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a reset connection into an error return; the default SIGPIPE
    // would kill the whole bench.
    bool ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::string reply;
    char buffer[4096];
    // A return of 0 is the server's orderly close and ends the loop normally. A negative one, such
    // as a reset, counts as a failure even if part of the reply had come in.
    for (ssize_t n; ok && (n = recv(fd, buffer, sizeof buffer, 0)) != 0;) {
        if (n < 0) {
            ok = false;
            break;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return ok && reply.rfind("HTTP/1.1 200", 0) == 0;
}

// What a phase needs to make signed-in requests. It holds no connection, so threads can share one
// session for reading while each opens its own client.
struct Session
{
    int port;
    httplib::Headers headers;
};

Session login(int port)
{
    httplib::Client client("127.0.0.1", port);
    const auto reply =
        client.Post("/api/v1/auth/login", R"({"username":"caisse1","password":"demo1234"})", "application/json");
    if (!reply || reply->status != 200)
        throw std::runtime_error("login refused");
    // A body that is not JSON, or has no string token, throws here, and main reports it like a
    // refused login.
    return {port, {{"Authorization", "Bearer " + Json::parse(reply->body)["token"].get<std::string>()}}};
}

// The clock stops before the status is checked, and a reply other than 200 throws, so a quick
// error never passes for a quick answer. Status 0 in the message means that no reply came at all.
double timedGet(httplib::Client& client, const Session& session, const std::string& path,
                const httplib::Params& query = {})
{
    const auto start = Stopwatch::now();
    const auto reply = client.Get(path, query, session.headers);
    const double took = millisSince(start);
    if (!reply || reply->status != 200)
        throw std::runtime_error(path + " failed: " + std::to_string(reply ? reply->status : 0));
    return took;
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&now));
    return text;
}

std::string daysAgo(int days)
{
    // Steps back in whole days of 86400 seconds: 30 days are 2 592 000 seconds. The result is then
    // written as a local date, as in today().
    const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days) * 86400;
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&then));
    return text;
}

// (a) 40 clients connect at the same instant, five times over.
void burst(int port)
{
    constexpr int clients = 40;
    constexpr int rounds = 5;
    int failures = 0;
    double worst = 0;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<int> failed = 0;
        std::atomic<bool> go = false;
        std::vector<double> times(clients);
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                // Each thread waits here until all 40 exist, so the cost of creating threads stays
                // out of the times and the connections start together.
                while (!go)
                    std::this_thread::yield();
                const auto start = Stopwatch::now();
                if (!rawHealth(port))
                    ++failed;
                // Each thread writes only its own slot of a vector sized beforehand, so no lock is
                // needed. Failed attempts are timed too, so the slowest time may belong to one of
                // them.
                times[static_cast<std::size_t>(i)] = millisSince(start);
            });
        }
        go = true;
        for (auto& thread : threads)
            thread.join();
        failures += failed;
        worst = std::max(worst, *std::max_element(times.begin(), times.end()));
        std::this_thread::sleep_for(200ms);
    }
    std::printf("| (a) %d simultaneous connections x %d | failed or reset: %d | slowest: %.0f ms |\n", clients, rounds,
                failures, worst);
}

// (b) 16 clients send a request head one byte every 300 ms while /health is
// asked for on fresh connections.
void slowSenders(int port)
{
    constexpr int senders = 16;
    std::atomic<bool> done = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        threads.emplace_back([&] {
            // The head is 246 bytes long, so at 300 ms a byte it takes over 73 seconds to
            // complete. The 20 probes need about 6 seconds when answered promptly, so the senders
            // then hold unfinished requests throughout.
            const std::string head =
                "GET /health HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(200, 'a') + "\r\n\r\n";
            while (!done) {
                const int fd = connectTo(port);
                if (fd < 0)
                    return;
                for (std::size_t at = 0; at < head.size() && !done; ++at) {
                    // A failed send means the server has dropped this connection; the outer loop
                    // then opens another, which keeps up the pressure on a server that cuts slow
                    // clients off.
                    if (send(fd, &head[at], 1, MSG_NOSIGNAL) != 1)
                        break;
                    std::this_thread::sleep_for(300ms);
                }
                close(fd);
            }
        });
    }
    // Gives the senders time to connect and send their first few bytes, so that even the first
    // probe meets a server already holding them.
    std::this_thread::sleep_for(1s);
    std::vector<double> times;
    int failed = 0;
    for (int i = 0; i < 20; ++i) {
        // A new client for each probe forces a new connection, so the time includes waiting to be
        // accepted beside the slow ones.
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30s);
        const auto start = Stopwatch::now();
        const auto reply = client.Get("/health");
        times.push_back(millisSince(start));
        if (!reply || reply->status != 200)
            ++failed;
        std::this_thread::sleep_for(250ms);
    }
    // The senders check the flag after each byte, so they stop within about one 300 ms pause
    // instead of finishing their heads.
    done = true;
    for (auto& thread : threads)
        thread.join();
    std::printf("| (b) /health beside %d slow senders | median %.1f ms | max %.1f ms | failed %d |\n", senders,
                percentile(times, 50), percentile(times, 100), failed);
}

// (c) one client pages the journal at offset 900 000 while another asks for meta.
void deepPage(const Session& session)
{
    std::atomic<bool> done = false;
    std::atomic<int> pages = 0;
    // Not locked: only the pager thread appends to it, and it is read after the join. The page
    // counter is atomic because the main thread polls it meanwhile.
    std::vector<double> pageTimes;
    std::thread pager([&] {
        httplib::Client client("127.0.0.1", session.port);
        client.set_read_timeout(60s);
        while (!done) {
            pageTimes.push_back(timedGet(client, session, "/api/v1/caisse/mouvements",
                                         {{"kind", ""}, {"limit", "100"}, {"offset", "900000"}}));
            ++pages;
        }
    });
    httplib::Client client("127.0.0.1", session.port);
    client.set_read_timeout(60s);
    std::vector<double> times;
    const auto start = Stopwatch::now();
    // Runs for at least 10 seconds and until three pages are in. If a page takes 6 seconds, the
    // loop goes on to about 18 seconds, so the page median never rests on one or two samples.
    while (millisSince(start) < 10'000 || pages < 3) {
        times.push_back(timedGet(client, session, "/api/v1/caisse/meta"));
        std::this_thread::sleep_for(20ms);
    }
    done = true;
    // The pager finishes the page it is on before it sees the flag, and that page is counted too.
    pager.join();
    std::printf("| (c) meta beside the journal at offset 900 000 | meta median %.1f ms, p95 %.1f ms | page median "
                "%.0f ms (%d pages) |\n",
                percentile(times, 50), percentile(times, 95), percentile(pageTimes, 50), pages.load());
}

// (d) 8 home screens for `seconds`: the day view, the journal and the
// documents, each section's requests sent together as the client does.
void homeScreens(const Session& session, int seconds)
{
    const std::string day = today();
    const std::string from = daysAgo(30);
    struct Page
    {
        std::string name;
        std::string path;
        httplib::Params query;
    };
    // Each inner list is one section, whose requests go out together. "meta" stands in all four,
    // so its row in the table gathers the times from every section.
    const std::vector<std::vector<Page>> sections = {
        {{"meta", "/api/v1/caisse/meta", {}},
         {"summary", "/api/v1/caisse/summary", {{"day", day}}},
         {"reports/daily", "/api/v1/caisse/reports/daily", {{"day", day}}}},
        {{"meta", "/api/v1/caisse/meta", {}},
         {"mouvements (period)",
          "/api/v1/caisse/mouvements",
          {{"date_from", from}, {"date_to", day}, {"kind", ""}, {"limit", "100"}, {"offset", "0"}}}},
        {{"meta", "/api/v1/caisse/meta", {}},
         {"documents (period)",
          "/api/v1/caisse/documents",
          {{"q", ""}, {"status", ""}, {"date_from", from}, {"date_to", day}, {"limit", "80"}, {"offset", "0"}}}},
        {{"meta", "/api/v1/caisse/meta", {}},
         {"closings", "/api/v1/caisse/closings", {}},
         {"summary", "/api/v1/caisse/summary", {{"day", day}}}},
    };
    std::mutex mutex;
    std::map<std::string, std::vector<double>> times;
    std::atomic<int> failures = 0;
    const auto start = Stopwatch::now();
    std::vector<std::thread> screens;
    for (int screen = 0; screen < 8; ++screen) {
        screens.emplace_back([&, screen] {
            // Each screen starts at its own index: screens 0 and 4 open the first section, 1 and 5
            // the second, and so on. The first wave is therefore 20 requests spread over all four
            // sections. The time limit is checked only between sections, so one already begun is
            // completed.
            for (std::size_t round = static_cast<std::size_t>(screen); millisSince(start) < seconds * 1000.0; ++round) {
                const auto& section = sections[round % sections.size()];
                std::vector<std::thread> requests;
                for (const auto& page : section) {
                    requests.emplace_back([&] {
                        httplib::Client client("127.0.0.1", session.port);
                        client.set_read_timeout(60s);
                        // An exception that left a thread would end the whole program, so a failed
                        // request is counted here. It adds no time, and the request numbers in the
                        // table are those of successes only.
                        try {
                            const double took = timedGet(client, session, page.path, page.query);
                            // Taken after the measurement, so waiting for the lock does not count
                            // as server time.
                            const std::lock_guard guard(mutex);
                            times[page.name].push_back(took);
                        } catch (const std::exception&) {
                            ++failures;
                        }
                    });
                }
                // The next section starts only when the slowest reply of this one is in, so a slow
                // page holds back its own screen and not the other seven.
                for (auto& request : requests)
                    request.join();
            }
        });
    }
    for (auto& screen : screens)
        screen.join();
    std::printf("| (d) 8 home screens, %d s | failures %d |\n", seconds, failures.load());
    std::printf("| page | requests | median ms | p99 ms | max ms |\n|---|---|---|---|---|\n");
    for (const auto& [name, list] : times)
        std::printf("| %s | %zu | %.1f | %.1f | %.1f |\n", name.c_str(), list.size(), percentile(list, 50),
                    percentile(list, 99), percentile(list, 100));
}

// (e) 48 wrong passwords at once, against the server's resident memory.
void wrongPasswords(const ServerProcess& server)
{
    // The peak covers the server's whole life, including the earlier phases. It rises here only if
    // the logins need more memory than anything before them did.
    const auto [peakBefore, before] = server.memory();
    std::vector<std::thread> threads;
    std::vector<int> statuses(48);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", server.port());
            client.set_read_timeout(120s);
            const auto reply = client.Post(
                "/api/v1/auth/login",
                R"({"username":"caisse1","password":"wrong password )" + std::to_string(i) + "\"}", "application/json");
            // 0 stands for a request that got no reply, next to the real HTTP statuses.
            statuses[i] = reply ? reply->status : 0;
        });
    }
    const auto start = Stopwatch::now();
    for (auto& thread : threads)
        thread.join();
    const double took = millisSince(start);
    const auto [peakAfter, after] = server.memory();
    std::map<int, int> counts;
    for (const int status : statuses)
        ++counts[status];
    std::string answers;
    // The map is ordered by status, so requests without a reply come first: 8 of those and 40
    // answers of 401 would print as "8 x 0 40 x 401".
    for (const auto& [status, count] : counts)
        answers += std::to_string(count) + " x " + std::to_string(status) + " ";
    std::printf("| (e) 48 wrong passwords at once | peak RSS %.0f MB -> %.0f MB (RSS now %.0f MB) | %.0f ms | %s|\n",
                peakBefore, peakAfter, after, took, answers.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::string program;
    std::string database;
    int seconds = 30;
    // Arguments are read in pairs; a last name without a value is left out, and an unknown name is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--server")
            program = argv[i + 1];
        else if (name == "--db")
            database = argv[i + 1];
        else if (name == "--seconds")
            seconds = std::stoi(argv[i + 1]);
    }
    if (program.empty() || database.empty()) {
        std::cerr << "usage: sandbox_load_bench --server PATH --db FILE [--seconds S]\n";
        return 2;
    }
    const auto copy = std::filesystem::temp_directory_path() / "sandbox_load_bench.db";
    // These are SQLite's side files for the copy. Any left from an earlier run belong to the
    // previous contents and must not be found beside the fresh copy.
    std::filesystem::remove(copy.string() + "-wal");
    std::filesystem::remove(copy.string() + "-shm");
    std::filesystem::copy_file(database, copy, std::filesystem::copy_options::overwrite_existing);
    try {
        // The server lives only inside this block, so its destructor stops it on success and on a
        // failure in a later phase alike. The wrong passwords come last, after the phases whose
        // times they could disturb.
        ServerProcess server(program, copy.string());
        const Session session = login(server.port());
        burst(server.port());
        slowSenders(server.port());
        deepPage(session);
        homeScreens(session, seconds);
        wrongPasswords(server);
    } catch (const std::exception& error) {
        std::cerr << "sandbox_load_bench: " << error.what() << '\n';
        return 1;
    }
    // Comes after the block, when the server has exited and no longer has the file open.
    std::filesystem::remove(copy);
    return 0;
}
