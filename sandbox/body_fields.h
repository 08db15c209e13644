#pragma once

#include "json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

// Typed reading of a request body (a JSON object). A value of the wrong JSON
// type is refused with ApiError 422 and a French message naming the key.
class BodyFields final
{
public:
    explicit BodyFields(const Json& body)
        : m_body(body)
    {
    }

    bool has(std::string_view key) const;
    // The text under `key`; "" when absent or null. Longer than `maxLength`
    // bytes: refused.
    std::string text(std::string_view key, std::size_t maxLength = 500) const;
    // The text under `key`; nothing when absent or null.
    std::optional<std::string> textOrNull(std::string_view key, std::size_t maxLength = 500) const;
    // The boolean under `key`; nothing when absent.
    std::optional<bool> flag(std::string_view key) const;
    // The whole number under `key`; nothing when absent or null.
    std::optional<std::int64_t> integerOrNull(std::string_view key) const;

private:
    const Json* find(std::string_view key) const;

    const Json& m_body;
};

// Text with blanks, tabs and line breaks removed at both ends.
std::string trimmed(std::string_view text);

// Characters (code points) of UTF-8 text, which is what a person counts; the
// bodies' texts are valid UTF-8, as the JSON reader refuses anything else.
std::size_t characterCount(std::string_view text);

}  // namespace ledravine::sandbox
