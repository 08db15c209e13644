#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

// The largest amount one movement or one cash count may hold: 1 000 000 000,00.
// Far above any shop's drawer, and low enough that no realistic number of
// movements brings a total near the limits of 64-bit cents.
inline constexpr std::int64_t amountCeilingCents = 100'000'000'000;

// Reads an amount typed by a cashier into cents. Accepted: an optional leading
// "-", digits that may be grouped by thousands with one blank (space, no-break
// space, narrow no-break space, thin space) between groups — a first group of
// one to three digits, then groups of exactly three — then optionally "," or
// "." and one or two decimals: "12 345,50", "12345.50", "12345,5", "-25.00".
// Blanks around the text are ignored. Returns nothing for an empty text, for
// anything else ("1 2 3", "12 34"), and for amounts of a thousand billion units
// or more.
std::optional<std::int64_t> parseAmountText(std::string_view text);

// parseAmountText for a request: ApiError 422 with `unreadable` when the text
// does not read, and with a French message when the amount, either sign, lies
// beyond amountCeilingCents.
std::int64_t requiredAmount(std::string_view text, const std::string& unreadable);

// a + b and a - b on cents; ApiError 409 instead of a total that would not fit.
std::int64_t checkedSum(std::int64_t a, std::int64_t b);
std::int64_t checkedDifference(std::int64_t a, std::int64_t b);

// The French refusal of a total beyond what 64-bit cents hold.
[[noreturn]] void refuseTotalOutOfRange();

// Cents written for a French message: "-1 234,56 F".
std::string amountLabel(std::int64_t cents);

}  // namespace ledravine::sandbox
