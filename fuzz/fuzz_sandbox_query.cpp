// A GET query as the sandbox reads it. Input: "name=value" pairs joined by
// "&", the first value of a name counting, as the HTTP layer hands them over.
#include "api_error.h"
#include "query_fields.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace ledravine::sandbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Query query;
    // Runs while at <= size, so an empty input still gives one pair with an empty name, as does a
    // trailing "&". For "a=1&b", at goes 0, 4, then 6, past the size of 5, and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('&', at), text.size());
        const std::string_view pair = text.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        // Only the first "=" splits: "a=b=c" gives "b=c". Without one, substr(0, npos) takes the
        // whole pair as the name, with an empty value.
        query.emplace(std::string(pair.substr(0, equals)),
                      equals == std::string_view::npos ? std::string() : std::string(pair.substr(equals + 1)));
        at = end + 1;
    }
    const QueryFields fields(query);
    for (const auto& [key, value] : query) {
        // Each reader has its own try, so a value refused by one still reaches the others.
        try {
            (void)fields.text(key);
        } catch (const ApiError&) {
        }
        try {
            (void)fields.day(key, "jour");
        } catch (const ApiError&) {
        }
        try {
            (void)fields.choice(key, {"especes", "carte"}, "choix");
        } catch (const ApiError&) {
        }
        try {
            (void)fields.integer(key, 50, 1, 500, "nombre");
        } catch (const ApiError&) {
        }
        try {
            (void)fields.integer(key, 0, std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max(), "nombre");
        } catch (const ApiError&) {
        }
    }
    return 0;
}
