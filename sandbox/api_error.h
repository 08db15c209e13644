#pragma once

#include <stdexcept>
#include <string>

namespace ledravine::sandbox {

// A refusal meant for the client: the HTTP status and the French message sent
// under "detail". Thrown by the services; the HTTP layer turns it into a reply.
class ApiError final : public std::runtime_error
{
public:
    ApiError(int status, const std::string& detail)
        : std::runtime_error(detail)
        , m_status(status)
    {
    }

    int status() const { return m_status; }
    std::string detail() const { return what(); }

private:
    int m_status;
};

}  // namespace ledravine::sandbox
