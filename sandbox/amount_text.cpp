#include "amount_text.h"

#include <string>

namespace ledravine::sandbox {

namespace {

constexpr std::size_t maxUnitDigits = 12;

// Drops every blank a cashier or a locale may put between digit groups.
std::string withoutBlanks(std::string_view text)
{
    static constexpr std::string_view blanks[] = {" ", "\t", "\r", "\n", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        bool skipped = false;
        for (const auto blank : blanks) {
            if (text.substr(i, blank.size()) == blank) {
                i += blank.size();
                skipped = true;
                break;
            }
        }
        if (!skipped)
            result.push_back(text[i++]);
    }
    return result;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::int64_t> parseAmountText(std::string_view text)
{
    const std::string compact = withoutBlanks(text);
    std::size_t i = 0;
    const bool negative = !compact.empty() && compact[0] == '-';
    if (negative)
        ++i;

    std::int64_t units = 0;
    std::size_t unitDigits = 0;
    while (i < compact.size() && isDigit(compact[i])) {
        units = units * 10 + (compact[i] - '0');
        ++unitDigits;
        ++i;
    }
    if (unitDigits == 0 || unitDigits > maxUnitDigits)
        return std::nullopt;

    std::int64_t cents = 0;
    if (i < compact.size()) {
        if (compact[i] != ',' && compact[i] != '.')
            return std::nullopt;
        ++i;
        const std::size_t decimals = compact.size() - i;
        if (decimals < 1 || decimals > 2)
            return std::nullopt;
        for (std::size_t d = 0; d < decimals; ++d) {
            if (!isDigit(compact[i + d]))
                return std::nullopt;
            cents = cents * 10 + (compact[i + d] - '0');
        }
        if (decimals == 1)
            cents *= 10;
    }
    const std::int64_t total = units * 100 + cents;
    return negative ? -total : total;
}

std::string amountLabel(std::int64_t cents)
{
    const bool negative = cents < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string units = std::to_string(magnitude / 100);
    std::string grouped;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (i > 0 && (units.size() - i) % 3 == 0)
            grouped.push_back(' ');
        grouped.push_back(units[i]);
    }
    const auto hundredths = magnitude % 100;
    return (negative ? "-" : "") + grouped + "," + (hundredths < 10 ? "0" : "") + std::to_string(hundredths) + " F";
}

}  // namespace ledravine::sandbox
