/*
 * Reads decoded JSON leniently: a missing key or a value of another type gives an empty text,
 * false, a fallback or nothing instead of an exception. The functions that take a key find the
 * value through valueAt() and pass it to the reader of single values, and the integer readers
 * leave the range check to wholeNumberOf().
 */
#include "cash_api/json.h"

#include <cmath>
#include <limits>

namespace ledravine {

QString textOf(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return {};
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    default:
        // With the default handler dump() throws on a string that is not valid UTF-8; `replace`
        // puts the replacement character there.
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

const Json& valueAt(const Json& object, std::string_view key)
{
    // The result is a reference, so the null for an absent key must outlive the call; one static
    // value serves every miss.
    static const Json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

QString textAt(const Json& object, std::string_view key)
{
    return textOf(valueAt(object, key));
}

bool flagAt(const Json& object, std::string_view key)
{
    const Json& value = valueAt(object, key);
    return value.is_boolean() && value.get<bool>();
}

std::optional<qint64> wholeNumberOf(const Json& value)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every whole double below it converts
        // exactly, while beyond it the conversion is undefined.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 0x1p63)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    // Must come before the is_number_integer() test, which is true for unsigned numbers as well.
    if (value.is_number_unsigned()) {
        // The parser keeps integers above the signed range as unsigned; read
        // as qint64 they would wrap to negative numbers.
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

qint64 integerOf(const Json& value, qint64 fallback)
{
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Cut first, then checked for range: -12.9 gives -12, while 1e300 gives the fallback.
        return std::isfinite(number) ? wholeNumberOf(Json(std::trunc(number))).value_or(fallback) : fallback;
    }
    return wholeNumberOf(value).value_or(fallback);
}

qint64 integerAt(const Json& object, std::string_view key, qint64 fallback)
{
    return integerOf(valueAt(object, key), fallback);
}

Json jsonText(const QString& text)
{
    return Json(text.toStdString());
}

}  // namespace ledravine
