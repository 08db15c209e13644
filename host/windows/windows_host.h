#pragma once

// What the program does on Windows besides showing its window: the console,
// COM, the title bar's colours and the command line. Plain Win32, no Qt.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ledravine::host::windows {

// Longest argument kept, in UTF-16 units (the limit of a Windows command line).
inline constexpr std::size_t kMaxArgumentUnits = 32767;

// Whether the title bar should be dark for the user's "AppsUseLightTheme"
// value: dark for 0, light for any other value, no opinion without a value.
std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The same decision from the user's settings: nothing when the value is
// missing or is not a 32-bit number.
std::optional<bool> systemPrefersDarkTitleBar();

// Sets the window's immersive dark mode to follow the user's settings, at
// creation and whenever the system colours or theme change. Leaves the window
// as it is, and returns false, when the settings say nothing or the attribute
// cannot be set.
bool applyTitleBarTheme(HWND window);

// A windowed program has no console: writes to the one it was started from,
// when there is one; under a debugger without one, opens its own.
void attachConsole();

// Each argument in UTF-8, at most kMaxArgumentUnits long (a surrogate pair is
// never cut in two); one that is not valid UTF-16 becomes "".
std::vector<std::string> utf8Arguments(int argc, const wchar_t* const* argv);

// This process's arguments after the program name, from its command line.
std::vector<std::string> commandLineArguments();

// The directory holding this program, without a trailing separator; "" when
// Windows cannot say.
std::wstring executableDirectory();

// COM for this thread as a single-threaded apartment, for as long as it lives.
// When the thread already has another kind of apartment it is left alone.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
};

}  // namespace ledravine::host::windows
