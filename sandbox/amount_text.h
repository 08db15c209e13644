#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

// Reads an amount typed by a cashier into cents. Accepted: an optional leading
// "-", digits that may be grouped with blanks (space, no-break space, narrow
// no-break space), then optionally "," or "." and one or two decimals:
// "12 345,50", "12345.50", "12345,5", "-25.00". Blanks around the text are
// ignored. Returns nothing for an empty text, for anything else, and for
// amounts of a thousand billion units or more.
std::optional<std::int64_t> parseAmountText(std::string_view text);

// Cents written for a French message: "-1 234,56 F".
std::string amountLabel(std::int64_t cents);

}  // namespace ledravine::sandbox
