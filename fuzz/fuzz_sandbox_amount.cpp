// An amount typed by a cashier, as the sandbox reads it: an amount it reads
// is written back by amountLabel() in a form it reads as the same cents.
#include "amount_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace ledravine::sandbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto cents = parseAmountText(text)) {
        std::string label = amountLabel(*cents);
        if (label.size() < 2 || label.compare(label.size() - 2, 2, " F") != 0)
            std::abort();
        label.resize(label.size() - 2);
        if (parseAmountText(label) != cents)
            std::abort();
    }
    if (size >= sizeof(std::int64_t)) {
        std::int64_t cents = 0;
        std::memcpy(&cents, data, sizeof cents);
        (void)amountLabel(cents);
    }
    return 0;
}
