// Outside JSON: never more than the allowed nesting, and what is read writes
// back to the same value.
#include "bounded_json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Containers are what count: a scalar is 0, an empty array 1 and [[1]] 2, as each array or object
// adds one to its deepest element.
template <class BasicJson>
int depthOf(const BasicJson& value)
{
    int deepest = 0;
    if (value.is_structured()) {
        for (const auto& element : value)
            deepest = std::max(deepest, depthOf(element));
        ++deepest;
    }
    return deepest;
}

template <class BasicJson>
void check(std::string_view text)
{
    const BasicJson parsed = ledravine::parseBoundedJson<BasicJson>(text);
    if (parsed.is_discarded())
        return;
    if (depthOf(parsed) > ledravine::kMaxJsonDepth)
        std::abort();
    // dump() keeps the nesting, so the second reading meets the same limit as the first: a refusal
    // or a different value here is a loss in writing or reading.
    const BasicJson again = ledravine::parseBoundedJson<BasicJson>(parsed.dump());
    if (again.is_discarded() || again != parsed)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check<nlohmann::json>(text);
    check<nlohmann::ordered_json>(text);
    return 0;
}
