#pragma once

#include <nlohmann/json.hpp>

#include <QTest>
#include <QUrl>

#include <map>
#include <memory>
#include <string>

namespace httplib {
class Client;
}

namespace ledravine {

using Json = nlohmann::ordered_json;

// One answer of the sandbox: the status (0 when no answer came, for instance
// after a time-out) and the body read as JSON (discarded when it is not JSON).
struct SandboxReply
{
    int status = 0;
    Json body;

    std::string detail() const;
};

// A plain HTTP client for the sandbox's own tests, speaking the interface as
// the application does: JSON bodies, bearer token, query pairs.
class SandboxClient final
{
public:
    explicit SandboxClient(const QUrl& baseUrl);
    ~SandboxClient();

    void setToken(const std::string& token) { m_token = token; }
    const std::string& token() const { return m_token; }
    // Logs in with the seeded password and keeps the token; false on refusal.
    bool loginAs(const std::string& username);
    // Gives up on answers slower than this (seconds).
    void setReadTimeout(int seconds);

    SandboxReply get(const std::string& path, const std::multimap<std::string, std::string>& query = {});
    SandboxReply post(const std::string& path, const Json& body);
    // Sends `body` unchanged, whatever it holds.
    SandboxReply postRaw(const std::string& path, const std::string& body);

private:
    std::unique_ptr<httplib::Client> m_http;
    std::string m_token;
};

// The body of a new cash deposit ("fonds" paid in cash) with every field the
// interface asks for; the other fields empty.
Json cashDeposit(const std::string& requestId, const std::string& day, const std::string& amount,
                 const std::string& label = "Appoint");

}  // namespace ledravine

// Readable values in the messages of failed comparisons.
namespace QTest {
template <>
inline char* toString(const ledravine::Json& value)
{
    return qstrdup(value.dump().c_str());
}
template <>
inline char* toString(const std::string& value)
{
    return qstrdup(value.c_str());
}
}  // namespace QTest
