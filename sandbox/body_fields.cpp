/*
 * Reads typed values out of a JSON body it only refers to, so the body must outlive the reader.
 * The text and integer readers share find, which treats null like a missing key, while flag looks
 * the key up itself and refuses null. Wrong types end in refuse, which throws. Two free functions
 * trim text and count its characters.
 */
#include "body_fields.h"

#include "api_error.h"

#include <algorithm>
#include <limits>

namespace ledravine::sandbox {

namespace {

[[noreturn]] void refuse(std::string_view key, std::string_view expected)
{
    throw ApiError(422, "Le champ « " + std::string(key) + " » doit être " + std::string(expected) + ".");
}

}  // namespace

// The pointer leads into the body itself and is null for an absent or null value.
const Json* BodyFields::find(std::string_view key) const
{
    const auto it = m_body.find(key);
    if (it == m_body.end() || it->is_null())
        return nullptr;
    return &*it;
}

// True for a key that holds null, which find reports as nothing.
bool BodyFields::has(std::string_view key) const
{
    return m_body.contains(key);
}

std::string BodyFields::text(std::string_view key, std::size_t maxLength) const
{
    return textOrNull(key, maxLength).value_or(std::string());
}

std::optional<std::string> BodyFields::textOrNull(std::string_view key, std::size_t maxLength) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        refuse(key, "un texte");
    const auto& result = value->get_ref<const std::string&>();
    // The limit is in bytes: an "é" uses two of them.
    if (result.size() > maxLength)
        throw ApiError(422, "Le champ « " + std::string(key) + " » est trop long.");
    return result;
}

std::optional<bool> BodyFields::flag(std::string_view key) const
{
    const auto it = m_body.find(key);
    if (it == m_body.end())
        return std::nullopt;
    if (!it->is_boolean())
        refuse(key, "vrai ou faux");
    return it->get<bool>();
}

std::optional<std::int64_t> BodyFields::integerOrNull(std::string_view key) const
{
    const Json* value = find(key);
    if (!value)
        return std::nullopt;
    // An unsigned number past the signed range would read back negative.
    const bool tooLarge = value->is_number_unsigned()
        && value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A number written with a decimal point, such as 3.0, is a float in JSON and is refused too.
    if (!value->is_number_integer() || tooLarge)
        refuse(key, "un nombre entier");
    return value->get<std::int64_t>();
}

std::string trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Text made only of blanks gives an empty string; without this return the length below would
    // be computed from npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Counts the bytes that begin a character: "é" is C3 A9, and only C3 counts, giving 1.
std::size_t characterCount(std::string_view text)
{
    // Continuation bytes (10xxxxxx) carry the rest of a character begun earlier.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace ledravine::sandbox
