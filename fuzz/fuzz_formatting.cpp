// The formatting readers over any text and any JSON value a record may hold.
#include "bounded_json/bounded_json.h"
#include "cash_api/formatting.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace ledravine;

namespace {

void format(const Json& value)
{
    (void)money(value);
    (void)centsOf(value);
    (void)displayAmount(value);
    (void)methodLabel(value);
    (void)integerOf(value, -1);
    (void)textOf(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    format(Json(text));
    const QString typed = QString::fromUtf8(text.data(), qsizetype(text.size()));
    (void)shortDay(typed);
    (void)readTypedAmount(typed);
    const Json parsed = parseBoundedJson<Json>(text);
    if (!parsed.is_discarded())
        format(parsed);
    // The same bytes as the numbers a reply may carry.
    if (size >= sizeof(double)) {
        double real = 0;
        std::int64_t whole = 0;
        std::uint64_t unsignedWhole = 0;
        std::memcpy(&real, data, sizeof real);
        std::memcpy(&whole, data, sizeof whole);
        std::memcpy(&unsignedWhole, data, sizeof unsignedWhole);
        format(Json(real));
        format(Json(whole));
        format(Json(unsignedWhole));
    }
    return 0;
}
