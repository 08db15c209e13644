#include "bounded_json/bounded_json.h"

#include <nlohmann/json.hpp>

namespace ledravine {

template <class BasicJson>
BasicJson parseBoundedJson(std::string_view text)
{
    using Event = typename BasicJson::parse_event_t;
    // The depth is checked while the document is read: a deeper document is
    // never built, and its deeper levels cost no more than a scan.
    bool tooDeep = false;
    const typename BasicJson::parser_callback_t keepWithinDepth = [&tooDeep](int depth, Event event, BasicJson&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJsonDepth)
            tooDeep = true;
        return !tooDeep;
    };
    BasicJson parsed = BasicJson::parse(text.begin(), text.end(), keepWithinDepth, false);
    if (tooDeep)
        return BasicJson(BasicJson::value_t::discarded);
    return parsed;
}

template nlohmann::json parseBoundedJson<nlohmann::json>(std::string_view text);
template nlohmann::ordered_json parseBoundedJson<nlohmann::ordered_json>(std::string_view text);

}  // namespace ledravine
