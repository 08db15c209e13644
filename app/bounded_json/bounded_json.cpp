#include "bounded_json/bounded_json.h"

#include <nlohmann/json.hpp>

namespace ledravine {

namespace {

// Whether the containers of `text` ever nest deeper than kMaxJsonDepth,
// counting the brackets and braces outside strings. One pass, whatever the
// text: the parser's own depth callback would cost, for each object ending
// in a list, a scan of that whole list, and a reply of a hundred thousand
// movements would take minutes. A text that is not JSON may be counted
// wrongly; the parser refuses it anyway.
bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonDepth)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace

template <class BasicJson>
BasicJson parseBoundedJson(std::string_view text)
{
    // A deeper document is never built: its levels cost no more than the scan.
    if (nestsTooDeep(text))
        return BasicJson(BasicJson::value_t::discarded);
    return BasicJson::parse(text.begin(), text.end(), nullptr, false);
}

template nlohmann::json parseBoundedJson<nlohmann::json>(std::string_view text);
template nlohmann::ordered_json parseBoundedJson<nlohmann::ordered_json>(std::string_view text);

}  // namespace ledravine
