#pragma once

// The Windows data protection API on plain bytes, for the current user.

#include <optional>
#include <string>
#include <string_view>

namespace ledravine::platform {

// The sealed form of `plain`, which only this user on this machine can open,
// or nothing when the system refuses.
std::optional<std::string> dpapiProtect(std::string_view plain);

// The bytes sealed in `sealed`, or nothing when it is empty, damaged, or was
// sealed for someone else.
std::optional<std::string> dpapiUnprotect(std::string_view sealed);

}  // namespace ledravine::platform
