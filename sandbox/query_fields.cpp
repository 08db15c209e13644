#include "query_fields.h"

#include "api_error.h"
#include "body_fields.h"
#include "calendar.h"

#include <charconv>

namespace ledravine::sandbox {

std::string QueryFields::text(const std::string& key, std::size_t maxLength) const
{
    const auto it = m_query.find(key);
    if (it == m_query.end())
        return {};
    std::string value = trimmed(it->second);
    if (value.size() > maxLength)
        throw ApiError(422, "Le paramètre « " + key + " » est trop long.");
    return value;
}

std::string QueryFields::day(const std::string& key, std::string_view refusal) const
{
    std::string value = text(key);
    if (!value.empty() && !isIsoDay(value))
        throw ApiError(422, std::string(refusal));
    return value;
}

std::string QueryFields::choice(const std::string& key, std::initializer_list<std::string_view> allowed,
                                std::string_view refusal) const
{
    std::string value = text(key);
    if (value.empty())
        return value;
    for (const auto candidate : allowed) {
        if (value == candidate)
            return value;
    }
    throw ApiError(422, std::string(refusal));
}

std::int64_t QueryFields::integer(const std::string& key, std::int64_t fallback, std::int64_t minimum,
                                  std::int64_t maximum, std::string_view refusal) const
{
    const std::string value = text(key);
    if (value.empty())
        return fallback;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || number < minimum || number > maximum)
        throw ApiError(422, std::string(refusal));
    return number;
}

}  // namespace ledravine::sandbox
