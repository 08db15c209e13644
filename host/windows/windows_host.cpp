/*
 * Implements the Win32 side of the host: title bar theme, console, command line, program directory
 * and COM. The theme path reads the user's registry value, turns it into a dark, light or unknown
 * choice, and passes a known choice to a DWM function looked up at run time. Command line
 * arguments are split by Windows, then converted to UTF-8 one by one. Failures come back as empty
 * values or false rather than exceptions.
 */
#include "windows_host.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <ios>

namespace ledravine::host::windows {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers do not name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

using SetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// dwmapi.dll is looked up once, in the system folder only, so the program
// needs no import of it and still starts where desktop composition is absent.
SetWindowAttribute dwmSetWindowAttribute()
{
    // The static keeps the result of the first lookup, even a null one. The library is not freed,
    // so the pointer stays valid for the life of the process.
    static const SetWindowAttribute function = []() -> SetWindowAttribute {
        const HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dwm)
            return nullptr;
        // Through void(*)() so that the compiler accepts the change of signature.
        return reinterpret_cast<SetWindowAttribute>(
            reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    return function;
}

std::string toUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // The count stops at the limit, so a longer text gives exactly 32767. If that cut falls
    // between the two halves of a surrogate pair, the length drops to 32766.
    std::size_t length = wcsnlen(text, kMaxArgumentUnits);
    // Cut at the limit, the text goes on: text[length] is still readable.
    if (length == kMaxArgumentUnits && IS_HIGH_SURROGATE(text[length - 1]) && IS_LOW_SURROGATE(text[length]))
        --length;
    if (length == 0)
        return {};
    // This first call only measures. The flag makes a lone surrogate fail the conversion instead
    // of becoming a replacement character, which leads to the empty result below.
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string result(std::size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, int(length), result.data(), size, nullptr, nullptr)
        != size)
        return {};
    return result;
}

}  // namespace

std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::optional<bool> systemPrefersDarkTitleBar()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // The type filter makes a value of another registry type fail here, just like a missing one.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return darkTitleBarFor(std::uint32_t(value));
}

bool applyTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = systemPrefersDarkTitleBar();
    const SetWindowAttribute setAttribute = dwmSetWindowAttribute();
    if (!dark || !setAttribute)
        return false;
    const BOOL value = *dark ? TRUE : FALSE;
    return SUCCEEDED(setAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof value));
}

void attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent() || !AllocConsole())
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

std::vector<std::string> utf8Arguments(int argc, const wchar_t* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(toUtf8(argv[i]));
    return arguments;
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    // The first entry is the program name. The strings are copied before LocalFree releases the
    // block that holds them all.
    std::vector<std::string> arguments = count > 1 ? utf8Arguments(count - 1, argv + 1) : std::vector<std::string>{};
    LocalFree(argv);
    return arguments;
}

std::wstring executableDirectory()
{
    // Paths may be longer than MAX_PATH: the buffer grows until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A truncated name returns the full buffer size, so only a smaller length proves that it
        // fitted. From 260 units the buffer doubles up to 33280, the first size past the limit,
        // and then gives up.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // The longest path Windows knows, in UTF-16 units.
        constexpr std::size_t kLongestPath = 32767;
        if (path.size() >= kLongestPath)
            return {};
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring{} : path.substr(0, separator);
}

ComApartment::ComApartment()
    : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
{
}

ComApartment::~ComApartment()
{
    // Only a successful initialisation is balanced, including one that found the same apartment
    // already set up on this thread.
    if (initialised_)
        CoUninitialize();
}

}  // namespace ledravine::host::windows
