#include "sandbox_server.h"

#include "api_error.h"
#include "database.h"
#include "sandbox_services.h"

#include <httplib.h>

#include <iostream>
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

std::string defaultDetail(int status)
{
    switch (status) {
    case 400:
        return "Requête invalide.";
    case 404:
        return "Ressource introuvable.";
    case 405:
        return "Méthode non prise en charge pour cette adresse.";
    case 413:
        return "Requête trop volumineuse.";
    case 414:
        return "Adresse de requête trop longue.";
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

}  // namespace

SandboxServer::SandboxServer(SandboxServices& services, Options options)
    : m_services(services), m_options(options), m_http(std::make_unique<httplib::Server>())
{
    // Test hooks hold a worker while they wait: keep enough workers for the
    // other requests of a test.
    m_http->new_task_queue = [] { return new httplib::ThreadPool(16); };
    m_http->set_payload_max_length(maxBodyBytes);
    m_http->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            response.set_content(detailOf(defaultDetail(response.status)).dump(), jsonType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_http->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(detailOf(defaultDetail(500)).dump(), jsonType);
    });
    if (m_options.logRequests) {
        m_http->set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::cerr << request.method << ' ' << request.path << ' ' << response.status << '\n';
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
    return bound;
}

void SandboxServer::run()
{
    m_http->listen_after_bind();
}

void SandboxServer::stop()
{
    m_http->stop();
}

void SandboxServer::serve(const httplib::Request& request, httplib::Response& response, const Handler& handler)
{
    const auto hook = m_options.testHooks ? m_hooks.take(request.method, request.path) : std::nullopt;
    Reply reply;
    if (hook && !hook->after)
        std::this_thread::sleep_for(hook->delay);
    if (hook && !hook->after && hook->status != 0) {
        reply = Reply{hook->status, detailOf(hook->detail)};
    } else {
        try {
            reply = handler(request);
        } catch (const ApiError& error) {
            reply = Reply{error.status(), detailOf(error.detail())};
        } catch (const std::exception& error) {
            std::cerr << "error on " << request.method << ' ' << request.path << ": " << error.what() << '\n';
            reply = Reply{500, detailOf(defaultDetail(500))};
        }
    }
    if (hook && hook->after) {
        std::this_thread::sleep_for(hook->delay);
        if (hook->status != 0)
            reply = Reply{hook->status, detailOf(hook->detail)};
    }
    response.status = reply.status;
    response.set_content(reply.body.dump(-1, ' ', false, Json::error_handler_t::replace), jsonType);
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
    m_http->Post(pattern,
                 [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
                     serve(request, response, handler);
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
        auto lock = m_services.db.lock();
        return Reply{200, handler(who, request)};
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
        auto lock = s.db.lock();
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
            auto lock = s.db.lock();
            company = s.companyName();
        }
        return Reply{200, s.accounts.login(body, company)};
    });

    cashGet("/api/v1/caisse/meta", [&s](const Caller& who, const httplib::Request&) { return s.meta(who); });
    cashGet("/api/v1/caisse/summary",
            [&s](const Caller&, const httplib::Request& r) { return s.ledger.summary(queryOf(r)); });
    cashGet("/api/v1/caisse/reports/daily",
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
