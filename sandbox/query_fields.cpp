/*
 * Turns optional query parameters into checked values, or refuses them with an ApiError. The day,
 * choice and integer readers all start from text(), so its length and control-character refusals
 * come first, with their own messages instead of the caller's. Absent and empty parameters both
 * come back from it as "".
 */
#include "query_fields.h"

#include "api_error.h"
#include "body_fields.h"
#include "calendar.h"

#include <algorithm>
#include <charconv>

namespace ledravine::sandbox {

std::string QueryFields::text(const std::string& key, std::size_t maxLength) const
{
    const auto it = m_query.find(key);
    if (it == m_query.end())
        return {};
    std::string value = trimmed(it->second);
    // Counts bytes after trimming, so an accented letter in UTF-8 uses two.
    if (value.size() > maxLength)
        throw ApiError(422, "Le paramètre « " + key + " » est trop long.");
    // No search or filter is typed with control characters, and a NUL would cut
    // the text short on its way into SQLite's full-text search.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative where char is signed,
    // and accented text refused.
    if (std::any_of(value.begin(), value.end(), control))
        throw ApiError(400, "Le paramètre « " + key + " » contient un caractère de contrôle.");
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
    // The fallback is not held to the minimum and maximum.
    if (value.empty())
        return fallback;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // "12abc" parses as 12 but stops before the end, so it is refused; overflow sets the error.
    if (error != std::errc() || end != value.data() + value.size() || number < minimum || number > maximum)
        throw ApiError(422, std::string(refusal));
    return number;
}

}  // namespace ledravine::sandbox
