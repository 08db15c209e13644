#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace ledravine::sandbox {

// Replies keep their keys in the order written, which makes them easy to read.
using Json = nlohmann::ordered_json;

// The query of a GET request: each name with its first value.
using Query = std::map<std::string, std::string>;

}  // namespace ledravine::sandbox
