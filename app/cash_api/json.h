#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace ledravine {

// Wire JSON keeps the order of keys as written by the caller or the server, and
// integers stay exact 64-bit values.
using Json = nlohmann::ordered_json;

// A decoded server record: always a JSON object. A missing key is never an
// error; every reader applies its own default.
using JsonObject = Json;
using JsonList = std::vector<JsonObject>;

// The text form of a JSON value: a string as it is, null as "", booleans as
// "true"/"false", numbers in decimal, lists and objects as compact JSON.
QString textOf(const Json& value);

// The value under `key` of an object, or null when the key is absent or the
// value is not an object.
const Json& valueAt(const Json& object, std::string_view key);

// Text form of the value under `key`; "" when absent or null.
QString textAt(const Json& object, std::string_view key);

// True only when the value under `key` is the JSON value true.
bool flagAt(const Json& object, std::string_view key);

// The whole number a JSON number holds (a float is cut toward zero); `fallback`
// for any other value or a number outside the 64-bit signed range.
qint64 integerOf(const Json& value, qint64 fallback = 0);

// The number a JSON number holds when it is a whole number within the 64-bit
// signed range, written as an integer or not (12, 12.0, 1.2e1); nothing for
// a fraction, any other value or a number out of range.
std::optional<qint64> wholeNumberOf(const Json& value);

// integerOf() of the value under `key`.
qint64 integerAt(const Json& object, std::string_view key, qint64 fallback = 0);

// A JSON string holding the UTF-8 form of `text`.
Json jsonText(const QString& text);

}  // namespace ledravine
