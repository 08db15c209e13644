/*
 * Sends blocking HTTP requests to the sandbox and turns the outcome into a SandboxReply, so a test
 * compares a status instead of handling transport errors. get() and postRaw() add the bearer
 * header while a token is held, and post() is postRaw() with the JSON written out. loginAs() goes
 * through post() and keeps the token that later calls send.
 */
#include "sandbox_client.h"

#include "sandbox_process.h"

#include <httplib.h>

namespace ledravine {

std::string SandboxReply::detail() const
{
    // The order of the tests matters: a discarded or list body has no keys, and reading a missing
    // key of a const JSON object is undefined.
    if (!body.is_object() || !body.contains("detail") || !body["detail"].is_string())
        return {};
    return body["detail"].get<std::string>();
}

SandboxClient::SandboxClient(const QUrl& baseUrl)
    : m_http(std::make_unique<httplib::Client>(baseUrl.host().toStdString(), baseUrl.port()))
{
    m_http->set_read_timeout(30);
}

// Defined here because the header only declares httplib::Client, and unique_ptr needs the complete
// type to delete it.
SandboxClient::~SandboxClient() = default;

void SandboxClient::setReadTimeout(int seconds)
{
    m_http->set_read_timeout(seconds);
}

bool SandboxClient::loginAs(const std::string& username)
{
    // Dropping the old token first sends the login without a bearer header and leaves no session
    // behind after a refusal.
    m_token.clear();
    const auto reply = post("/api/v1/auth/login",
                            Json{{"username", username}, {"password", SandboxProcess::demoPassword().toStdString()}});
    if (reply.status != 200 || !reply.body["token"].is_string())
        return false;
    m_token = reply.body["token"].get<std::string>();
    return true;
}

namespace {

SandboxReply replyOf(const httplib::Result& result)
{
    if (!result)
        return {};
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing.
    return SandboxReply{result->status, Json::parse(result->body, nullptr, false)};
}

}  // namespace

SandboxReply SandboxClient::get(const std::string& path, const std::multimap<std::string, std::string>& query)
{
    httplib::Params params(query.begin(), query.end());
    httplib::Headers headers;
    if (!m_token.empty())
        headers.emplace("Authorization", "Bearer " + m_token);
    return replyOf(m_http->Get(path, params, headers));
}

SandboxReply SandboxClient::post(const std::string& path, const Json& body)
{
    return postRaw(path, body.dump());
}

SandboxReply SandboxClient::postRaw(const std::string& path, const std::string& body)
{
    httplib::Headers headers;
    if (!m_token.empty())
        headers.emplace("Authorization", "Bearer " + m_token);
    return replyOf(m_http->Post(path, headers, body, "application/json; charset=utf-8"));
}

Json cashDeposit(const std::string& requestId, const std::string& day, const std::string& amount,
                 const std::string& label)
{
    return Json{{"request_id", requestId}, {"kind", "fonds"},  {"operation_day", day}, {"method", "especes"},
                {"mode", "partiel"},       {"amount", amount}, {"doc_key", ""},        {"client_code", ""},
                {"label", label},          {"category", ""},   {"payee", ""},          {"note", ""},
                {"external_ref", ""}};
}

}  // namespace ledravine
