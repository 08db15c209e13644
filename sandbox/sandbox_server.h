#pragma once

#include "json.h"
#include "test_hooks.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace ledravine::sandbox {

struct Caller;
struct SandboxServices;

// The HTTP face of the sandbox: every request of the cash interface, /health,
// and the test hooks when enabled. Every reply is JSON; every refusal carries a
// French "detail"; no request, however malformed, stops the server.
class SandboxServer final
{
public:
    struct Options
    {
        bool testHooks = false;
        // One line per request on stderr (method, path, status; never a body).
        bool logRequests = true;
        // A connection whose request head has not fully arrived this long
        // after it opened is answered 408 and closed, however steadily it
        // trickles bytes. For the later requests of a kept-alive connection
        // the time runs from the request's first byte, the wait between
        // requests being bounded on its own.
        std::chrono::milliseconds headTime{10000};
        // Connections one peer address may hold open at once; the ones past
        // it are closed as they are accepted, before they take a worker.
        std::size_t connectionsPerAddress = 48;
    };

    SandboxServer(SandboxServices& services, Options options);
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // Binds host:port (port 0: a free one); returns the port bound. Throws
    // std::runtime_error when the address cannot be bound.
    int bind(const std::string& host, int port);
    // Serves until stop() is called from another thread.
    void run();
    // Ends run(), also when it comes before run() has started serving.
    void stop();

    // Bodies above this size are refused with 413.
    static constexpr std::size_t maxBodyBytes = std::size_t{256} * 1024;

private:
    // The body is `text` as sent when there is one (an answer kept from an
    // earlier request), `body` otherwise.
    struct Reply
    {
        Reply() = default;  // NOLINT(bugprone-exception-escape): a null Json is made without throwing
        Reply(int code, Json json)
            : status(code)
            , body(std::move(json))
        {
        }
        Reply(int code, std::shared_ptr<const std::string> sent)
            : status(code)
            , text(std::move(sent))
        {
        }

        int status = 200;
        Json body;
        std::shared_ptr<const std::string> text;
    };
    using Handler = std::function<Reply(const httplib::Request&)>;
    using GetHandler = std::function<Json(const Caller&, const httplib::Request&)>;
    using PostHandler = std::function<Reply(const Caller&, const Json&, const httplib::Request&)>;

    void routes();
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // A route that needs a session and runs under the database lock.
    void cashGet(const std::string& pattern, GetHandler handler);
    void cashPost(const std::string& pattern, PostHandler handler);
    // A cashGet whose answers are kept as sent, per query, until the next
    // committed write: for large answers, where writing the reply out costs
    // far more than the query.
    void keptCashGet(const std::string& pattern, GetHandler handler);
    void serve(const httplib::Request& request, httplib::Response& response, const Handler& handler);
    static void answerBrokenly(const TestHooks::Hook& hook, httplib::Response& response);
    Caller caller(const httplib::Request& request);

    SandboxServices& m_services;
    Options m_options;
    TestHooks m_hooks;
    std::unique_ptr<httplib::Server> m_http;
    std::atomic<bool> m_finished = false;
};

}  // namespace ledravine::sandbox
