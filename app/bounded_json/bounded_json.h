#pragma once

#include <string_view>

namespace ledravine {

// Nesting allowed in JSON read from outside (servers, machines of the shop's
// network). No reply of ours comes near it, and the recursive copies and
// dumps of a JSON value must stay far from the end of the stack.
inline constexpr int kMaxJsonDepth = 200;

// `text` read as one JSON document of type BasicJson (nlohmann::json or
// nlohmann::ordered_json). A discarded value when the text is not JSON
// (invalid UTF-8 included) or nests objects and lists more than kMaxJsonDepth
// levels deep. Never throws on any text.
template <class BasicJson>
BasicJson parseBoundedJson(std::string_view text);

}  // namespace ledravine
