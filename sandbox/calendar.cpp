/*
 * Converts between time points, local calendar days and YYYY-MM-DD text. Day arithmetic parses the
 * text into a calendar date and counts in whole days, so clock changes do not affect it; localDay
 * and timestamp go through the system's local time zone instead. Only isIsoDay checks its input,
 * so text from outside must pass it before reaching addDays or weekday.
 */
#include "calendar.h"

#include <cstdio>
#include <ctime>

namespace ledravine::sandbox {

namespace {

// Reads fixed positions without any check: the text needs ten characters with digits in the right
// places. The date may still be impossible, such as February 30.
std::chrono::year_month_day parseDay(std::string_view text)
{
    const auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    return std::chrono::year_month_day{std::chrono::year{number(0, 4)},
                                       std::chrono::month{static_cast<unsigned>(number(5, 2))},
                                       std::chrono::day{static_cast<unsigned>(number(8, 2))}};
}

std::string formatDay(std::chrono::year_month_day day)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return buffer;
}

std::tm localTime(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The reentrant form fills the caller's own structure, so threads do not share a result.
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace

bool isIsoDay(std::string_view text)
{
    // The shape is checked before parseDay indexes the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9'))
            return false;
    }
    // Refuses days the calendar lacks: 2023-02-29 fails, 2024-02-29 passes.
    return parseDay(text).ok();
}

std::string localDay(std::chrono::system_clock::time_point when)
{
    const std::tm local = localTime(when);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
    return buffer;
}

std::string addDays(std::string_view day, int days)
{
    // Going through a day count carries over months and years: 2024-02-28 plus 2 gives 2024-03-01.
    const std::chrono::sys_days moved = std::chrono::sys_days{parseDay(day)} + std::chrono::days{days};
    return formatDay(std::chrono::year_month_day{moved});
}

int weekday(std::string_view day)
{
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{parseDay(day)}}.c_encoding());
}

std::string timestamp(std::chrono::system_clock::time_point when)
{
    const std::tm local = localTime(when);
    char base[32];
    std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &local);
    char zone[8];
    std::strftime(zone, sizeof zone, "%z", &local);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char result[48];
    // %z gives +0200; ISO 8601 with a colon reads everywhere.
    std::snprintf(result, sizeof result, "%s.%03lld%.3s:%.2s", base, static_cast<long long>(millis), zone, zone + 3);
    return result;
}

}  // namespace ledravine::sandbox
