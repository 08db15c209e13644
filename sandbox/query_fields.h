#pragma once

#include "json.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

// Typed reading of a GET query. Every value is optional; a value that does not
// read is refused with ApiError 422 and the French message given by the caller.
class QueryFields final
{
public:
    explicit QueryFields(const Query& query)
        : m_query(query)
    {
    }

    // The value trimmed, "" when absent; longer than `maxLength`: refused (422);
    // holding a control character: refused (400).
    std::string text(const std::string& key, std::size_t maxLength = 200) const;
    // "" or a valid YYYY-MM-DD day.
    std::string day(const std::string& key, std::string_view refusal) const;
    // "" or one of `allowed`.
    std::string choice(const std::string& key, std::initializer_list<std::string_view> allowed,
                       std::string_view refusal) const;
    // `fallback` when absent or empty; otherwise a decimal whole number within
    // [minimum, maximum].
    std::int64_t integer(const std::string& key, std::int64_t fallback, std::int64_t minimum, std::int64_t maximum,
                         std::string_view refusal) const;

private:
    const Query& m_query;
};

}  // namespace ledravine::sandbox
