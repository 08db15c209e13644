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

// Reads an amount typed by a cashier into cents. The rule, which the desktop
// client applies to the same text for its live difference:
// - blanks around the text are ignored (space, tab, line breaks, no-break,
//   narrow no-break and thin spaces);
// - an optional "-" right before the digits; never a "+";
// - the units as plain digits, or grouped by thousands: a first group of one
//   to three digits, then groups of exactly three, each after one space,
//   no-break space, narrow no-break space or thin space; twelve digits at most;
// - then optionally "," or "." and one or two decimals.
// So "12 345,50", "12345.50" and "-12,5" read; "+12", "1 2 3", "12,345",
// ".5" and "12." do not (a point or comma always has units before it and
// decimals after it). Returns nothing when the text does not read.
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
