#include "sandbox_server.h"

#include "api_error.h"
#include "database.h"
#include "sandbox_services.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace ledravine::sandbox {

namespace {

constexpr const char* jsonType = "application/json; charset=utf-8";

Json detailOf(const std::string& detail)
{
    return Json{{"detail", detail}};
}

std::string replyText(const Json& body)
{
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string defaultDetail(int status)
{
    switch (status) {
    case 400:
        return "Requête invalide.";
    case 404:
        return "Ressource introuvable.";
    case 405:
        return "Méthode non prise en charge pour cette adresse.";
    case 408:
        return "Requête trop lente à arriver.";
    case 413:
        return "Requête trop volumineuse.";
    case 414:
        return "Adresse de requête trop longue.";
    case 431:
        return "En-têtes de requête trop volumineux.";
    default:
        return status >= 500 ? "Erreur interne du serveur de caisse." : "Requête refusée.";
    }
}

Json parseBody(const httplib::Request& request)
{
    if (request.body.empty())
        throw ApiError(400, "Corps de requête manquant : un objet JSON est attendu.");
    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded())
        throw ApiError(400, "Corps de requête illisible : un objet JSON est attendu.");
    if (!body.is_object())
        throw ApiError(400, "Le corps de la requête doit être un objet JSON.");
    return body;
}

Query queryOf(const httplib::Request& request)
{
    Query query;
    for (const auto& [name, value] : request.params)
        query.emplace(name, value);
    return query;
}

// The query as the handlers read it, as one text; each name and value is
// prefixed by its length, so that no two queries share a text.
std::string queryKey(const Query& query)
{
    std::string key;
    for (const auto& [name, value] : query) {
        for (const std::string* part : {&name, &value})
            key.append(std::to_string(part->size())).append(1, ':').append(*part);
    }
    return key;
}

// The last few answers of one route as sent, each for the query and the
// database generation it was built at. Answers of an older generation are
// never given again; they are dropped as soon as a newer one is kept.
class KeptAnswers final
{
public:
    std::shared_ptr<const std::string> find(const std::string& key, std::uint64_t generation)
    {
        const std::lock_guard guard(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.generation == generation && entry.key == key)
                return entry.text;
        }
        return nullptr;
    }

    void keep(const std::string& key, std::uint64_t generation, std::shared_ptr<const std::string> text)
    {
        const std::lock_guard guard(m_mutex);
        // A reader that started before a write may finish after a newer answer
        // was kept: its answer is already out of date.
        if (!m_entries.empty() && m_entries.front().generation > generation)
            return;
        std::erase_if(m_entries,
                      [&](const Entry& entry) { return entry.generation != generation || entry.key == key; });
        m_entries.push_front(Entry{key, generation, std::move(text)});
        if (m_entries.size() > capacity)
            m_entries.pop_back();
    }

private:
    // The home screens of a shop ask for a few days at most: today, and the
    // days a cashier goes back to.
    static constexpr std::size_t capacity = 8;

    struct Entry
    {
        std::string key;
        std::uint64_t generation;
        std::shared_ptr<const std::string> text;
    };
    std::mutex m_mutex;
    // Newest first.
    std::deque<Entry> m_entries;
};

std::int64_t idOf(const httplib::Request& request)
{
    return std::stoll(request.matches[1].str());
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-escapes decoded once; nothing when an escape is malformed.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result.push_back(text[i]);
            continue;
        }
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high < 0 ? -1 : hexValue(text[i + 2]);
        if (low < 0)
            return std::nullopt;
        result.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return result;
}

// The account name that ends an account's address. The application escapes the
// name as one segment, so a "/" inside it arrives as "%2F"; routing sees the
// path already decoded, where "a%2Fb" and "a/b" look alike, so the name is read
// from the address as sent: its last segment, decoded once.
std::string accountNameOf(const httplib::Request& request, std::string_view parent)
{
    const std::string_view target(request.target);
    const std::string_view path = target.substr(0, target.find('?'));
    const auto slash = path.rfind('/');
    const auto decodedParent = percentDecoded(path.substr(0, slash));
    const auto name = percentDecoded(path.substr(slash + 1));
    if (!decodedParent || *decodedParent != parent || !name)
        throw ApiError(404, defaultDetail(404));
    return *name;
}

using Clock = std::chrono::steady_clock;

// The request line and the header block are refused past these sizes, before
// the rest is read.
constexpr std::size_t maxRequestLineBytes = 8192;
constexpr std::size_t maxHeadBytes = std::size_t{32} * 1024;
// The whole of one request, head and body, must arrive within this time (or
// the head time when longer), so a client that sends a byte now and then holds
// a worker for no longer.
constexpr auto requestReadTime = std::chrono::seconds(10);
// Each wait for bytes, and the wait for the next request on an idle connection.
constexpr auto quietTime = std::chrono::seconds(5);
constexpr std::size_t requestsPerConnection = 100;
// Workers kept for the other addresses when one holds all the connections it
// may.
constexpr std::size_t sparedWorkers = 16;
constexpr std::size_t minimumWorkers = 64;

std::string reasonPhrase(int status)
{
    switch (status) {
    case 408:
        return "Request Timeout";
    case 414:
        return "URI Too Long";
    default:
        return "Request Header Fields Too Large";
    }
}

std::string refusalText(int status)
{
    const std::string body = Json{{"detail", defaultDetail(status)}}.dump();
    return "HTTP/1.1 " + std::to_string(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + jsonType
        + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The address and port at one end of `socket` (getpeername or getsockname);
// an empty address when the socket has none.
template <typename Lookup>
void socketAddress(Lookup lookup, int socket, std::string& ip, int& port)
{
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ip.clear();
    port = 0;
    if (lookup(socket, reinterpret_cast<sockaddr*>(&storage), &length) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&storage);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (storage.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&storage);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

// One accepted connection as the library reads and writes it, with the limits
// the library's own socket stream lacks: a deadline for each head and each
// request, and a cap on the head. A head past its cap is answered here (414 or
// 431), as is a request that does not arrive in time (408); the library's own
// answer is then dropped and the connection closes. A connection whose reading
// failed for any reason closes too: what follows on it is no request.
class ConnectionStream final : public httplib::Stream
{
public:
    // `acceptedAt`: the head time of the first request runs from there, the
    // time spent waiting for a worker included.
    ConnectionStream(int socket, Clock::time_point acceptedAt, std::chrono::milliseconds headTime)
        : m_socket(socket)
        , m_headTime(headTime)
        , m_requestStart(acceptedAt)
        , m_deadline(acceptedAt + headTime)
    {
    }

    // Waits up to `idle` for the first byte of a request; false when none came.
    // The first request's wait counts against its head time.
    bool awaitRequest(std::chrono::milliseconds idle)
    {
        return !pending().empty() || waitFor(POLLIN, m_served == 0 ? remaining() : idle);
    }

    void startRequest()
    {
        if (m_served++ > 0) {
            m_requestStart = Clock::now();
            m_deadline = m_requestStart + m_headTime;
        }
        m_headBytes = 0;
        m_lineBytes = 0;
        m_newlines = 0;
        m_inHead = true;
        m_firstLine = true;
    }

    void closeAfterReply() { m_close = true; }
    bool closing() const { return m_close; }

    bool is_readable() const override { return !pending().empty() || waitFor(POLLIN, remaining()); }
    bool is_writable() const override { return waitFor(POLLOUT, quietTime); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_refused || m_broken)
            return -1;
        if (pending().empty() && !fill())
            return -1;
        const std::size_t count = std::min(size, pending().size());
        std::copy_n(pending().data(), count, ptr);
        if (m_inHead && !checkHead(std::string_view(ptr, count)))
            return -1;
        m_start += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // The refusal is already on the wire: whatever the library says next
        // about this request is not.
        if (m_refused)
            return static_cast<ssize_t>(size);
        if (!is_writable())
            return -1;
        return ::send(m_socket, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        socketAddress(::getpeername, m_socket, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        socketAddress(::getsockname, m_socket, ip, port);
    }
    socket_t socket() const override { return m_socket; }

private:
    std::string_view pending() const { return std::string_view(m_buffer).substr(m_start); }

    // Until the deadline, but never longer than one quiet time; zero once it
    // has passed, so that only bytes already received are still taken: past
    // its deadline a head can only grow as fast as it is read, up to its cap.
    std::chrono::milliseconds remaining() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        return std::clamp(left, std::chrono::milliseconds(0), std::chrono::milliseconds(quietTime));
    }

    bool waitFor(short events, std::chrono::milliseconds timeout) const
    {
        pollfd entry{m_socket, events, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        return ready > 0;
    }

    bool fill()
    {
        if (!waitFor(POLLIN, remaining()))
            return refuse(408);
        m_buffer.resize(4096);
        const ssize_t received = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        m_buffer.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
        m_start = 0;
        if (received <= 0) {
            m_broken = true;
            m_close = true;
        }
        return received > 0;
    }

    // Follows the head as the library takes it; false once it has refused it.
    bool checkHead(std::string_view bytes)
    {
        for (const char c : bytes) {
            ++m_headBytes;
            if (c == '\n') {
                m_firstLine = false;
                m_lineBytes = 0;
                if (++m_newlines == 2) {
                    // The body has until the end of the whole request's time.
                    m_inHead = false;
                    m_deadline = m_requestStart + std::max<std::chrono::milliseconds>(m_headTime, requestReadTime);
                    return true;
                }
            } else if (c != '\r') {
                m_newlines = 0;
                ++m_lineBytes;
            }
            if (m_firstLine && m_lineBytes > maxRequestLineBytes)
                return refuse(414);
            if (m_headBytes > maxHeadBytes)
                return refuse(431);
        }
        return true;
    }

    bool refuse(int status)
    {
        const std::string text = refusalText(status);
        if (waitFor(POLLOUT, quietTime))
            ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
        m_refused = true;
        m_close = true;
        return false;
    }

    int m_socket;
    std::chrono::milliseconds m_headTime;
    std::string m_buffer;
    std::size_t m_start = 0;
    std::size_t m_served = 0;
    Clock::time_point m_requestStart;
    Clock::time_point m_deadline;
    std::size_t m_headBytes = 0;
    std::size_t m_lineBytes = 0;
    int m_newlines = 0;
    bool m_inHead = true;
    bool m_firstLine = true;
    bool m_refused = false;
    // The peer closed its end, or the connection failed.
    bool m_broken = false;
    bool m_close = false;
};

// The connection the calling worker is serving, so that a handler can ask for
// it to close once its answer is sent.
thread_local ConnectionStream* t_connection = nullptr;

void closeAfterReply()
{
    if (t_connection)
        t_connection->closeAfterReply();
}

// The connections open per peer address, so that one address cannot take all
// the workers however many connections it opens.
class OpenConnections final
{
public:
    explicit OpenConnections(std::size_t perAddress)
        : m_perAddress(perAddress)
    {
    }

    // Counts one more connection from `address`; false, counting nothing, when
    // the address already holds as many as it may.
    bool admit(const std::string& address)
    {
        const std::lock_guard lock(m_mutex);
        auto& open = m_open[address];
        if (open >= m_perAddress)
            return false;
        ++open;
        return true;
    }

    void release(const std::string& address)
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_open.find(address);
        if (entry != m_open.end() && --entry->second == 0)
            m_open.erase(entry);
    }

private:
    const std::size_t m_perAddress;
    std::mutex m_mutex;
    std::map<std::string, std::size_t> m_open;
};

class AdmissionQueue;
// Set on the accepting thread while it hands a new connection over.
thread_local AdmissionQueue* t_admission = nullptr;

// The task queue the library's accept loop hands each new connection to, as a
// job that calls process_and_close_socket. The job runs at once on the
// accepting thread, so that a connection is admitted or turned away there,
// before it waits for a worker; an admitted one is then served by a worker.
class AdmissionQueue final : public httplib::TaskQueue
{
public:
    explicit AdmissionQueue(std::size_t workers)
        : m_workers(workers)
    {
    }

    void enqueue(std::function<void()> admit) override
    {
        t_admission = this;
        admit();
        t_admission = nullptr;
    }

    void shutdown() override { m_workers.shutdown(); }

    void serve(std::function<void()> connection) { m_workers.enqueue(std::move(connection)); }

private:
    httplib::ThreadPool m_workers;
};

// The library's server with its connections admitted through AdmissionQueue
// and read through ConnectionStream, and a listen queue deep enough for a
// shop's bursts (the library's own is fixed at five).
class GuardedHttpServer final : public httplib::Server
{
public:
    GuardedHttpServer(std::chrono::milliseconds headTime, std::size_t connectionsPerAddress)
        : m_headTime(headTime)
        , m_open(connectionsPerAddress)
    {
        // Slow clients (and the test hooks' delays) each hold a worker until
        // their request is read or times out: keep plenty for everybody else,
        // and more than one address may take.
        const std::size_t workers = std::max(minimumWorkers, connectionsPerAddress + sparedWorkers);
        new_task_queue = [workers] { return new AdmissionQueue(workers); };
    }

    void deepenListenQueue() { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(socket_t socket) override
    {
        const auto acceptedAt = Clock::now();
        std::string address;
        int port = 0;
        socketAddress(::getpeername, socket, address, port);
        // Turned away at once and without an answer: writing one could hold
        // the accepting thread on a client that already has its share.
        if (!m_open.admit(address)) {
            ::close(socket);
            return false;
        }
        auto connection = [this, socket, acceptedAt, address] {
            serve(socket, acceptedAt);
            m_open.release(address);
        };
        if (t_admission)
            t_admission->serve(std::move(connection));
        else
            connection();
        return true;
    }

    void serve(socket_t socket, Clock::time_point acceptedAt)
    {
        ConnectionStream stream(socket, acceptedAt, m_headTime);
        t_connection = &stream;
        for (std::size_t left = requestsPerConnection; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!stream.awaitRequest(quietTime))
                break;
            stream.startRequest();
            bool closed = false;
            const bool served = process_request(stream, left == 1, closed, nullptr);
            if (!served || closed || stream.closing())
                break;
        }
        t_connection = nullptr;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }

    const std::chrono::milliseconds m_headTime;
    OpenConnections m_open;
};

std::atomic<std::uint64_t> incidentCount = 0;

// The answer to an unexpected failure: the cause goes to the log under a
// number the user can quote, never the body nor the headers (passwords,
// tokens).
// `text` as one line of the log: control characters (C0, DEL and the C1
// range, line separators included) and the backslash written as escapes, so
// that a request cannot end a line and forge the next one, nor write raw
// bytes into the log.
std::string logLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    char escape[8];
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            line += escape;
        } else if (byte == '\\') {
            line += "\\\\";
        } else if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80
                   && static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(text[at + 1]));
            line += escape;
            ++at;
        } else if (byte == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80
                   && (static_cast<unsigned char>(text[at + 2]) == 0xA8
                       || static_cast<unsigned char>(text[at + 2]) == 0xA9)) {
            std::snprintf(escape, sizeof escape, "\\u20%02x", static_cast<unsigned char>(text[at + 2]) - 0x80);
            line += escape;
            at += 2;
        } else {
            line += char(byte);
        }
    }
    return line;
}

Json incident(const httplib::Request& request, std::string_view cause)
{
    const std::uint64_t number = ++incidentCount;
    std::cerr << "incident " << number << ": " << logLine(request.method) << ' ' << logLine(request.path) << ": "
              << logLine(cause) << std::endl;
    return detailOf("Erreur interne du serveur de caisse (incident n° " + std::to_string(number) + ").");
}

}  // namespace

SandboxServer::SandboxServer(SandboxServices& services, Options options)
    : m_services(services)
    , m_options(options)
    , m_http(std::make_unique<GuardedHttpServer>(options.headTime, options.connectionsPerAddress))
{
    m_http->set_payload_max_length(maxBodyBytes);
    m_http->set_read_timeout(quietTime);
    m_http->set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(quietTime).count());
    // A declared length past the cap is refused before a byte of the body is
    // read; the connection then closes, as its body is still on the way.
    m_http->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        if (request.get_header_value<std::uint64_t>("Content-Length") <= maxBodyBytes)
            return httplib::Server::HandlerResponse::Unhandled;
        closeAfterReply();
        response.status = 413;
        response.set_content(detailOf(defaultDetail(413)).dump(), jsonType);
        return httplib::Server::HandlerResponse::Handled;
    });
    m_http->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            response.set_content(detailOf(defaultDetail(response.status)).dump(), jsonType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_http->set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr failure) {
            std::string cause = "unknown exception";
            try {
                std::rethrow_exception(std::move(failure));
            } catch (const std::exception& error) {
                cause = error.what();
            } catch (...) {
            }
            response.status = 500;
            response.set_content(incident(request, cause).dump(), jsonType);
        });
    // The library's default would also set SO_REUSEPORT: a second server
    // started on the same port would then share its connections with this
    // one, half of the requests going to another database. SO_REUSEADDR alone
    // still lets a restarted server take its port back at once.
    m_http->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (m_options.logRequests) {
        m_http->set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::cerr << logLine(request.method) << ' ' << logLine(request.path) << ' ' << response.status << '\n';
        });
    }
    routes();
}

SandboxServer::~SandboxServer() = default;

int SandboxServer::bind(const std::string& host, int port)
{
    const int bound = port == 0 ? m_http->bind_to_any_port(host) : (m_http->bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    static_cast<GuardedHttpServer&>(*m_http).deepenListenQueue();
    return bound;
}

void SandboxServer::run()
{
    m_http->listen_after_bind();
    m_finished = true;
}

void SandboxServer::stop()
{
    // The library ignores a stop that comes before its accept loop runs: a
    // termination signal right after "listening on" would be lost and the
    // server would go on. Wait until the loop runs (or has ended).
    while (!m_http->is_running() && !m_finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_http->stop();
}

void SandboxServer::serve(const httplib::Request& request, httplib::Response& response, const Handler& handler)
{
    const auto hook = m_options.testHooks ? m_hooks.take(request.method, request.path) : std::nullopt;
    Reply reply;
    if (hook && !hook->after)
        std::this_thread::sleep_for(hook->delay);
    if (hook && !hook->after && hook->fails()) {
        reply = Reply{hook->status, detailOf(hook->detail)};
    } else {
        try {
            reply = handler(request);
        } catch (const ApiError& error) {
            reply = Reply{error.status(), detailOf(error.detail())};
        } catch (const std::exception& error) {
            reply = Reply{500, incident(request, error.what())};
        }
    }
    if (hook && hook->after) {
        std::this_thread::sleep_for(hook->delay);
        if (hook->status != 0)
            reply = Reply{hook->status, detailOf(hook->detail)};
    }
    if (hook && hook->fails() && hook->answer != TestHooks::Hook::Answer::Json) {
        answerBrokenly(*hook, response);
        return;
    }
    response.status = reply.status;
    if (reply.text)
        response.set_content(*reply.text, jsonType);
    else
        response.set_content(replyText(reply.body), jsonType);
}

void SandboxServer::answerBrokenly(const TestHooks::Hook& hook, httplib::Response& response)
{
    if (hook.answer == TestHooks::Hook::Answer::Html) {
        response.status = hook.status;
        response.set_content("<html><head><title>" + std::to_string(hook.status)
                                 + "</title></head><body><h1>Internal Server Error</h1></body></html>",
                             "text/html");
        return;
    }
    // A provider that gives up before its first byte: the status line and headers
    // are sent, then the library closes the connection.
    response.status = 200;
    response.set_content_provider(1, jsonType, [](size_t, size_t, httplib::DataSink&) { return false; });
}

void SandboxServer::get(const std::string& pattern, Handler handler)
{
    m_http->Get(pattern,
                [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                    serve(request, response, handler);
                });
}

void SandboxServer::post(const std::string& pattern, Handler handler)
{
    // The body is read here rather than by the library, which caps only a
    // declared length: a chunked body is stopped as soon as it passes the cap.
    m_http->Post(pattern,
                 [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                      const httplib::ContentReader& read) {
                     httplib::Request withBody = request;
                     bool tooLarge = false;
                     read([&](const char* data, std::size_t length) {
                         tooLarge = withBody.body.size() + length > maxBodyBytes;
                         if (!tooLarge)
                             withBody.body.append(data, length);
                         return !tooLarge;
                     });
                     if (tooLarge) {
                         closeAfterReply();
                         response.status = 413;
                         response.set_content(detailOf(defaultDetail(413)).dump(), jsonType);
                         return;
                     }
                     serve(withBody, response, handler);
                 });
}

Caller SandboxServer::caller(const httplib::Request& request)
{
    return m_services.accounts.authenticate(request.get_header_value("Authorization"));
}

void SandboxServer::cashGet(const std::string& pattern, GetHandler handler)
{
    get(pattern, [this, handler = std::move(handler)](const httplib::Request& request) {
        const Caller who = caller(request);
        auto lock = m_services.db.readLock();
        return Reply{200, handler(who, request)};
    });
}

void SandboxServer::keptCashGet(const std::string& pattern, GetHandler handler)
{
    get(pattern,
        [this, handler = std::move(handler), kept = std::make_shared<KeptAnswers>()](const httplib::Request& request) {
            const Caller who = caller(request);
            const Query query = queryOf(request);
            const std::string key = queryKey(query);
            // Taken before the reading starts, so that the answer holds at least
            // every write this generation counts.
            const std::uint64_t generation = m_services.db.generation();
            if (auto text = kept->find(key, generation))
                return Reply{200, std::move(text)};
            std::shared_ptr<const std::string> text;
            {
                auto lock = m_services.db.readLock();
                text = std::make_shared<const std::string>(replyText(handler(who, request)));
            }
            kept->keep(key, generation, text);
            return Reply{200, std::move(text)};
        });
}

void SandboxServer::cashPost(const std::string& pattern, PostHandler handler)
{
    post(pattern, [this, handler = std::move(handler)](const httplib::Request& request) {
        const Caller who = caller(request);
        const Json body = parseBody(request);
        auto lock = m_services.db.lock();
        return handler(who, body, request);
    });
}

void SandboxServer::routes()
{
    auto& s = m_services;
    constexpr const char* movement = R"(/api/v1/caisse/mouvements/(\d{1,18}))";

    get("/health", [&s](const httplib::Request&) {
        auto lock = s.db.readLock();
        return Reply{200,
                     Json{{"service", "QUENTARIUM"},
                          {"company", s.companyName()},
                          {"database", s.settings.value("database", "LEDRAVINE_SANDBOX")},
                          {"server", s.settings.value("server", "SANDBOX")},
                          {"cash", true},
                          {"cash_ready", true}}};
    });
    post("/api/v1/auth/login", [&s](const httplib::Request& request) {
        const Json body = parseBody(request);
        std::string company;
        {
            auto lock = s.db.readLock();
            company = s.companyName();
        }
        return Reply{200, s.accounts.login(body, company, request.remote_addr)};
    });

    cashGet("/api/v1/caisse/meta", [&s](const Caller& who, const httplib::Request&) { return s.meta(who); });
    cashGet("/api/v1/caisse/summary",
            [&s](const Caller&, const httplib::Request& r) { return s.ledger.summary(queryOf(r)); });
    keptCashGet("/api/v1/caisse/reports/daily",
                [&s](const Caller&, const httplib::Request& r) { return s.ledger.dailyReport(queryOf(r)); });
    cashGet("/api/v1/caisse/documents",
            [&s](const Caller&, const httplib::Request& r) { return s.documents.list(queryOf(r)); });
    cashGet("/api/v1/caisse/document",
            [&s](const Caller&, const httplib::Request& r) { return s.documents.detail(queryOf(r)); });
    cashGet("/api/v1/caisse/clients",
            [&s](const Caller&, const httplib::Request& r) { return s.documents.clients(queryOf(r)); });
    cashGet("/api/v1/caisse/mouvements",
            [&s](const Caller&, const httplib::Request& r) { return s.movements.list(queryOf(r)); });
    cashPost("/api/v1/caisse/mouvements", [&s](const Caller& who, const Json& body, const httplib::Request&) {
        auto recorded = s.movements.create(who, body);
        return Reply{recorded.repeated ? 200 : 201, std::move(recorded.reply)};
    });
    cashPost(std::string(movement) + "/annuler", [&s](const Caller& who, const Json& body, const httplib::Request& r) {
        return Reply{200, s.movements.cancel(who, idOf(r), body)};
    });
    cashPost(std::string(movement) + "/rapprocher", [&s](const Caller& who, const Json&, const httplib::Request& r) {
        return Reply{200, s.movements.reconcile(who, idOf(r))};
    });
    cashPost(std::string(movement) + "/modifier", [&s](const Caller& who, const Json& body, const httplib::Request& r) {
        return Reply{200, s.movements.correct(who, idOf(r), body)};
    });
    cashPost(std::string(movement) + "/affecter", [&s](const Caller& who, const Json& body, const httplib::Request& r) {
        return Reply{200, s.movements.reallocate(who, idOf(r), body)};
    });
    cashGet(std::string(movement) + "/affectations",
            [&s](const Caller&, const httplib::Request& r) { return s.movements.allocationHistory(idOf(r)); });
    cashGet(std::string(movement) + "/modifications",
            [&s](const Caller&, const httplib::Request& r) { return s.movements.correctionHistory(idOf(r)); });
    cashGet("/api/v1/caisse/closings", [&s](const Caller&, const httplib::Request&) { return s.ledger.closings(); });
    cashPost("/api/v1/caisse/closings", [&s](const Caller& who, const Json& body, const httplib::Request&) {
        return Reply{201, s.ledger.close(who, body)};
    });
    cashPost("/api/v1/caisse/sync/request", [&s](const Caller& who, const Json&, const httplib::Request&) {
        return Reply{200, s.sync.request(who)};
    });
    cashGet("/api/v1/caisse/sync/status",
            [&s](const Caller&, const httplib::Request& r) { return s.sync.status(queryOf(r)); });

    // Account management hashes passwords, which is slow: those operations take
    // the database lock themselves, only around their database work.
    get("/api/v1/accounts/users", [this, &s](const httplib::Request& request) {
        return Reply{200, s.accounts.listCashiers(caller(request))};
    });
    post("/api/v1/accounts/users", [this, &s](const httplib::Request& request) {
        const Caller who = caller(request);
        return Reply{201, s.accounts.createCashier(who, parseBody(request))};
    });
    post("/api/v1/accounts/users/.+", [this, &s](const httplib::Request& request) {
        const Caller who = caller(request);
        const std::string name = accountNameOf(request, "/api/v1/accounts/users");
        return Reply{200, s.accounts.updateCashier(who, name, parseBody(request))};
    });

    if (m_options.testHooks) {
        post("/__test/hooks", [this](const httplib::Request& request) {
            return Reply{200, m_hooks.arm(parseBody(request))};
        });
        m_http->Delete("/__test/hooks", [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response, [this](const httplib::Request&) {
                m_hooks.clear();
                return Reply{200, Json{{"cleared", true}}};
            });
        });
    }
}

}  // namespace ledravine::sandbox
