#pragma once

#include "json.h"

#include <string>

namespace ledravine::sandbox {

class Statement;

// The start of every query that reads movements for a reply: the movement's
// columns and those of its linked document, in the order movementJson reads
// them. Continue with WHERE / ORDER BY on the aliases "m" and "d".
extern const char* const movementSelect;

// The wire form of one row read through movementSelect. "closed" is true when
// the movement's day is on or before `lockedUntil` ("" when no day is closed).
Json movementJson(const Statement& row, const std::string& lockedUntil);

}  // namespace ledravine::sandbox
