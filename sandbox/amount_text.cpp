/*
 * Turns typed amounts into whole cents and cents back into French text, refusing what does not
 * read or fit. requiredAmount runs parseAmountText, which trims the edges, reads the digit groups
 * and then the decimals, and adds the limit on size. Sums and differences go through the checked
 * functions, which throw rather than wrap around. No state is kept between calls.
 */
#include "amount_text.h"

#include "api_error.h"

#include <array>
#include <string>
#include <vector>

namespace ledravine::sandbox {

namespace {

// Twelve digits make at most 99 999 999 999 999 cents, so the arithmetic below cannot overflow.
// Leading zeros count as digits too.
constexpr std::size_t maxUnitDigits = 12;

// Space, no-break space, narrow no-break space and thin space: what a cashier
// or a locale puts between thousands.
constexpr std::array<std::string_view, 4> groupBlanks = {" ", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89"};
constexpr std::string_view edgeBlanks = "\t\r\n";

// The length of the blank that starts `text` at `at`, 0 when there is none.
std::size_t blankAt(std::string_view text, std::size_t at, bool atEdge)
{
    if (atEdge && at < text.size() && edgeBlanks.find(text[at]) != std::string_view::npos)
        return 1;
    for (const auto blank : groupBlanks) {
        if (text.substr(at, blank.size()) == blank)
            return blank.size();
    }
    return 0;
}

std::string_view withoutEdgeBlanks(std::string_view text)
{
    while (const std::size_t n = blankAt(text, 0, true))
        text.remove_prefix(n);
    for (bool trimmedOne = true; trimmedOne && !text.empty();) {
        trimmedOne = false;
        // The blanks are one to three bytes long, so each length is tried from the end; a match
        // counts only when the blank found fills exactly those bytes.
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            if (blankAt(text, text.size() - n, true) == n) {
                text.remove_suffix(n);
                trimmedOne = true;
                break;
            }
        }
    }
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::int64_t> parseAmountText(std::string_view typed)
{
    const std::string_view text = withoutEdgeBlanks(typed);
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        ++i;

    // The units as runs of digits, each blank between two runs being one
    // thousands separator.
    std::vector<std::size_t> runs;
    // For "12 345,50" the runs are 2 and 3 digits, units ends at 12345 and cents at 50, giving
    // 1234550.
    std::int64_t units = 0;
    std::size_t unitDigits = 0;
    while (true) {
        std::size_t run = 0;
        while (i < text.size() && isDigit(text[i])) {
            units = units * 10 + (text[i] - '0');
            ++run;
            ++i;
            if (++unitDigits > maxUnitDigits)
                return std::nullopt;
        }
        // Also refuses a sign alone, two blanks in a row, and a blank before the decimal mark.
        if (run == 0)
            return std::nullopt;
        runs.push_back(run);
        const std::size_t blank = blankAt(text, i, false);
        if (blank == 0)
            break;
        i += blank;
    }
    if (runs.size() > 1) {
        // Grouping is judged only when a separator was seen: "1234" reads, "1234 567" does not.
        if (runs.front() > 3)
            return std::nullopt;
        for (std::size_t r = 1; r < runs.size(); ++r) {
            if (runs[r] != 3)
                return std::nullopt;
        }
    }

    std::int64_t cents = 0;
    if (i < text.size()) {
        if (text[i] != ',' && text[i] != '.')
            return std::nullopt;
        ++i;
        // Everything left counts as decimals, so trailing characters are refused here or by the
        // digit test.
        const std::size_t decimals = text.size() - i;
        if (decimals < 1 || decimals > 2)
            return std::nullopt;
        for (std::size_t d = 0; d < decimals; ++d) {
            if (!isDigit(text[i + d]))
                return std::nullopt;
            cents = cents * 10 + (text[i + d] - '0');
        }
        // A single decimal is tenths: "12,5" gives 5, then 50 cents.
        if (decimals == 1)
            cents *= 10;
    }
    const std::int64_t total = units * 100 + cents;
    // The sign is applied to the whole total, so "-0,50" gives -50 although its units are zero.
    return negative ? -total : total;
}

std::int64_t requiredAmount(std::string_view text, const std::string& unreadable)
{
    const auto cents = parseAmountText(text);
    if (!cents)
        throw ApiError(422, unreadable);
    if (*cents > amountCeilingCents || *cents < -amountCeilingCents)
        throw ApiError(422, "Montant trop élevé : " + amountLabel(amountCeilingCents) + " au plus.");
    return *cents;
}

void refuseTotalOutOfRange()
{
    throw ApiError(409, "Total hors limites : les montants enregistrés dépassent ce que la caisse sait additionner.");
}

std::int64_t checkedSum(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    // The builtin reports overflow instead of wrapping silently; the refusal throws, so the return
    // below is reached only with an exact result.
    if (__builtin_add_overflow(a, b, &result))
        refuseTotalOutOfRange();
    return result;
}

std::int64_t checkedDifference(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        refuseTotalOutOfRange();
    return result;
}

std::string amountLabel(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negated as unsigned because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    const std::string units = std::to_string(magnitude / 100);
    std::string grouped;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A space goes in where a multiple of three digits remains: 1234567 gets one before the 2
        // and one before the 5.
        if (i > 0 && (units.size() - i) % 3 == 0)
            grouped.push_back(' ');
        grouped.push_back(units[i]);
    }
    const auto hundredths = magnitude % 100;
    return (negative ? "-" : "") + grouped + "," + (hundredths < 10 ? "0" : "") + std::to_string(hundredths) + " F";
}

}  // namespace ledravine::sandbox
