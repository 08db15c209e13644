#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

// Where the services read the time: the system clock when serving, a clock set
// to past days while the demo seed writes its history.
using Clock = std::function<std::chrono::system_clock::time_point()>;

// The first day cash may be booked on: an earlier day is a mistyped year.
inline constexpr std::string_view earliestBookedDay = "2000-01-01";

// True for a real calendar day written exactly as YYYY-MM-DD.
bool isIsoDay(std::string_view text);

// The local calendar day of `when`, as YYYY-MM-DD.
std::string localDay(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

// `day` (YYYY-MM-DD, valid) moved by `days`, as YYYY-MM-DD.
std::string addDays(std::string_view day, int days);

// Day of the week of a valid YYYY-MM-DD day: 0 Sunday ... 6 Saturday.
int weekday(std::string_view day);

// Local time with milliseconds and the zone offset, e.g. 2024-05-03T10:15:30.123+02:00.
std::string timestamp(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace ledravine::sandbox
