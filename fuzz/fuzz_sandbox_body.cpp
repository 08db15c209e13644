// A request body as the sandbox reads it: any JSON, every typed reader over
// every key it has and the keys the services ask for.
#include "api_error.h"
#include "body_fields.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace ledravine::sandbox;

namespace {

void readKey(const BodyFields& fields, const std::string& key)
{
    (void)fields.has(key);
    try {
        const std::string text = fields.text(key, 40);
        (void)trimmed(text);
        (void)characterCount(text);
    } catch (const ApiError&) {
    }
    try {
        (void)fields.textOrNull(key);
    } catch (const ApiError&) {
    }
    try {
        (void)fields.flag(key);
    } catch (const ApiError&) {
    }
    try {
        (void)fields.integerOrNull(key);
    } catch (const ApiError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)trimmed(text);
    (void)characterCount(text);
    const Json body = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!body.is_object())
        return 0;
    const BodyFields fields(body);
    for (const auto& [key, value] : body.items())
        readKey(fields, key);
    for (const char* key : {"amount", "label", "revision", "voided", "id"})
        readKey(fields, key);
    return 0;
}
