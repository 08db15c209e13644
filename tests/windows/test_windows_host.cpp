// Checks of the Windows pieces of the program, run by scripts/test-windows.sh
// (under Wine on Linux) with one of these first arguments:
//   expect-dark | expect-light | expect-unreadable   the title bar, after the
//       script has set AppsUseLightTheme to 0, to 1, to text, or removed it;
//   checks ARG...   everything else, among which reading back from the
//       command line the arguments that main() below expects: accented
//       letters, a character outside the BMP, a space, an empty argument.
// Exit code 0 when every check held.
#include "windows_host.h"
#include "platform/dpapi_bytes.h"

#include <objbase.h>

#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace win = ledravine::host::windows;
namespace platform = ledravine::platform;

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char* what, int line)
{
    if (ok) {
        ++passed;
        return;
    }
    ++failed;
    std::printf("FAIL line %d: %s\n", line, what);
}

#define CHECK(condition) check(static_cast<bool>(condition), #condition, __LINE__)

std::string text(std::u8string_view utf8)
{
    return {reinterpret_cast<const char*>(utf8.data()), utf8.size()};
}

int finish(const char* mode)
{
    std::printf("%s: %d passed, %d failed\n", mode, passed, failed);
    return failed == 0 ? 0 : 1;
}

// --- title bar ------------------------------------------------------------

void checkTitleBarDecision()
{
    CHECK(win::darkTitleBarFor(0u) == true);
    CHECK(win::darkTitleBarFor(1u) == false);
    CHECK(win::darkTitleBarFor(2u) == false);
    CHECK(win::darkTitleBarFor(0xFFFFFFFFu) == false);
    CHECK(!win::darkTitleBarFor(std::nullopt).has_value());
}

int titleBar(std::string_view mode)
{
    const std::optional<bool> expected = mode == "expect-dark" ? std::optional<bool>(true)
        : mode == "expect-light"                               ? std::optional<bool>(false)
                                                               : std::nullopt;
    CHECK(win::systemPrefersDarkTitleBar() == expected);
    const HWND window = CreateWindowExW(0, L"STATIC", L"LEDRAVINE", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    CHECK(window != nullptr);
    // Something is set exactly when the settings gave an answer.
    CHECK(win::applyTitleBarTheme(window) == expected.has_value());
    DestroyWindow(window);
    return finish(mode.data());
}

// --- arguments ------------------------------------------------------------

void checkArgumentConversion()
{
    const std::wstring accents = L"\u00e9 \u00e0 \u00fc \u20ac";
    const std::wstring clef = L"\U0001D11E";
    const wchar_t unpairedHigh[] = {0xD834, L'a', 0};
    const wchar_t unpairedLow[] = {L'a', 0xDD1E, 0};
    const std::wstring tooLong(40000, L'a');
    const std::wstring atLimit(win::kMaxArgumentUnits, L'b');
    // A pair that would straddle the limit is left out whole...
    const std::wstring pairAcrossLimit = std::wstring(win::kMaxArgumentUnits - 1, L'c') + clef + L"d";
    // ...and one that ends on it is kept.
    const std::wstring pairAtLimit = std::wstring(win::kMaxArgumentUnits - 2, L'e') + clef + L"f";

    const wchar_t* argv[] = {accents.c_str(),     clef.c_str(),    unpairedHigh,    L"",
                             unpairedLow,         tooLong.c_str(), atLimit.c_str(), pairAcrossLimit.c_str(),
                             pairAtLimit.c_str(), nullptr,         L"last"};
    const std::vector<std::string> arguments = win::utf8Arguments(int(std::size(argv)), argv);
    CHECK(arguments.size() == std::size(argv));
    if (arguments.size() != std::size(argv))
        return;
    CHECK(arguments[0] == text(u8"\u00e9 \u00e0 \u00fc \u20ac"));
    CHECK(arguments[1] == "\xF0\x9D\x84\x9E");
    CHECK(arguments[2].empty());
    CHECK(arguments[3].empty());
    CHECK(arguments[4].empty());
    CHECK(arguments[5] == std::string(win::kMaxArgumentUnits, 'a'));
    CHECK(arguments[6] == std::string(win::kMaxArgumentUnits, 'b'));
    CHECK(arguments[7] == std::string(win::kMaxArgumentUnits - 1, 'c'));
    CHECK(arguments[8] == std::string(win::kMaxArgumentUnits - 2, 'e') + "\xF0\x9D\x84\x9E");
    CHECK(arguments[9].empty());
    CHECK(arguments[10] == "last");
    CHECK(win::utf8Arguments(0, argv).empty());
}

void checkCommandLine(const std::vector<std::string>& given)
{
    const std::vector<std::string> read = win::commandLineArguments();
    CHECK(read == given);
    if (read != given)
        for (const std::string& argument : read)
            std::printf("  read argument: [%s]\n", argument.c_str());
}

// The application library is found beside the program before the toolkit
// starts, from this directory.
void checkExecutableDirectory()
{
    const std::wstring directory = win::executableDirectory();
    CHECK(!directory.empty());
    CHECK(!directory.empty() && directory.back() != L'\\' && directory.back() != L'/');
    const DWORD attributes = GetFileAttributesW((directory + L"\\test_windows_host.exe").c_str());
    CHECK(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// --- DPAPI ----------------------------------------------------------------

void checkDataProtection()
{
    const std::string plain = text(u8"mot de passe \u00e9\u20ac") + std::string("\0\x01\xFF", 3);
    const std::optional<std::string> sealed = platform::dpapiProtect(plain);
    CHECK(sealed.has_value());
    if (!sealed)
        return;
    CHECK(sealed->find("mot de passe") == std::string::npos);
    CHECK(platform::dpapiUnprotect(*sealed) == plain);

    // The blob ends with the encrypted data and its signature: any change there
    // must be caught.
    bool tamperingCaught = true;
    for (std::size_t i = sealed->size() - 48; i < sealed->size(); ++i) {
        std::string tampered = *sealed;
        tampered[i] = char(tampered[i] ^ 0x01);
        if (platform::dpapiUnprotect(tampered).has_value()) {
            std::printf("  byte %zu of %zu changed unnoticed\n", i, sealed->size());
            tamperingCaught = false;
        }
    }
    CHECK(tamperingCaught);
    CHECK(!platform::dpapiUnprotect(sealed->substr(0, sealed->size() - 8)).has_value());
    CHECK(!platform::dpapiUnprotect("").has_value());
    CHECK(!platform::dpapiUnprotect(plain).has_value());

    const std::optional<std::string> sealedEmpty = platform::dpapiProtect("");
    CHECK(sealedEmpty.has_value() && platform::dpapiUnprotect(*sealedEmpty) == std::string());
}

// --- COM ------------------------------------------------------------------

std::optional<APTTYPE> apartmentType()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return std::nullopt;
    return type;
}

// The first single-threaded apartment of a process is its "main" one.
bool isSingleThreaded(std::optional<APTTYPE> type)
{
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

// Each case on a thread of its own, so that nothing is left from another.
void onNewThread(void (*body)())
{
    const HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* function) -> DWORD {
            reinterpret_cast<void (*)()>(function)();
            return 0;
        },
        reinterpret_cast<void*>(body), 0, nullptr);
    CHECK(thread != nullptr);
    if (!thread)
        return;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void checkComApartment()
{
    onNewThread([] {
        {
            win::ComApartment apartment;
            CHECK(apartment.initialised());
            CHECK(isSingleThreaded(apartmentType()));
            CHECK(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == RPC_E_CHANGED_MODE);
            {
                win::ComApartment nested;
                CHECK(nested.initialised());
            }
            CHECK(isSingleThreaded(apartmentType()));
        }
        CHECK(!apartmentType().has_value());
    });

    onNewThread([] {
        CHECK(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            win::ComApartment apartment;
            CHECK(!apartment.initialised());
        }
        // The thread's own apartment is still there: not released by mistake.
        CHECK(apartmentType() == APTTYPE_MTA);
        CoUninitialize();
    });
}

// --- console --------------------------------------------------------------

bool hasConsole()
{
    const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(output);
    return true;
}

bool isConsoleStream(FILE* stream)
{
    const int descriptor = _fileno(stream);
    return descriptor >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))) == FILE_TYPE_CHAR;
}

// The child side: attaches as the program does, then says through its exit
// code whether it ended up as `expectation` says. Started without a console.
int consoleChild(std::string_view expectation)
{
    if (hasConsole())
        return 10;
    win::attachConsole();
    if (expectation == "none")
        return hasConsole() ? 11 : 0;
    if (!hasConsole())
        return 12;
    if (expectation == "own") {
        // Its own console, with both streams now writing there.
        if (!isConsoleStream(stdout) || !isConsoleStream(stderr))
            return 13;
        if (std::fputs("stdout\n", stdout) < 0 || std::fflush(stdout) != 0 || std::fputs("stderr\n", stderr) < 0)
            return 14;
    }
    return 0;
}

std::optional<DWORD> debugUntilExit(const PROCESS_INFORMATION& process)
{
    DEBUG_EVENT event{};
    for (;;) {
        if (!WaitForDebugEvent(&event, 30000))
            return std::nullopt;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default:
            break;
        }
        const bool exited =
            event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == process.dwProcessId;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (exited)
            return event.u.ExitProcess.dwExitCode;
    }
}

// Runs this program as a console child with no console of its own; the exit
// code tells what it found, or nothing when it could not be run.
std::optional<DWORD> runConsoleChild(const wchar_t* expectation, bool underDebugger)
{
    wchar_t path[MAX_PATH];
    if (GetModuleFileNameW(nullptr, path, MAX_PATH) == 0)
        return std::nullopt;
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" console-child " + expectation;
    // Its standard streams go into a pipe, so that reopening them has
    // something to replace (the C runtime of Wine cannot reopen a stream that
    // has no descriptor, as those of a program started from a shortcut have).
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (!CreatePipe(&pipeRead, &pipeWrite, &inherited, 0))
        return std::nullopt;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipeRead;
    startup.hStdOutput = startup.hStdError = pipeWrite;
    PROCESS_INFORMATION process{};
    const DWORD flags = DETACHED_PROCESS | (underDebugger ? DEBUG_ONLY_THIS_PROCESS : 0);
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                                        &startup, &process);
    if (!started) {
        CloseHandle(pipeRead);
        CloseHandle(pipeWrite);
        return std::nullopt;
    }
    std::optional<DWORD> exitCode;
    if (underDebugger) {
        exitCode = debugUntilExit(process);
    } else if (WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            exitCode = code;
    }
    if (!exitCode)
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // What the child wrote went to a console, if anywhere, never here.
    DWORD unread = 0;
    if (exitCode && *exitCode == 0 && (!PeekNamedPipe(pipeRead, nullptr, 0, nullptr, &unread, nullptr) || unread != 0))
        exitCode = 20;
    CloseHandle(pipeRead);
    CloseHandle(pipeWrite);
    if (exitCode && *exitCode != 0)
        std::printf("  console child \"%ls\"%s exited with %lu\n", expectation, underDebugger ? " (debugged)" : "",
                    static_cast<unsigned long>(*exitCode));
    return exitCode;
}

void checkConsole()
{
    // With a console here, a child attaches to it. (Under Wine, a program
    // started from a pipe has a console that cannot be written to: replaced.)
    const bool hadConsole = hasConsole();
    if (!hadConsole) {
        FreeConsole();
        AllocConsole();
    }
    CHECK(hasConsole());
    CHECK(runConsoleChild(L"attached", false) == 0u);
    // Without one, a child opens none of its own, unless it is being debugged.
    FreeConsole();
    CHECK(!hasConsole());
    CHECK(runConsoleChild(L"none", false) == 0u);
    CHECK(runConsoleChild(L"own", true) == 0u);
    if (hadConsole)
        AttachConsole(ATTACH_PARENT_PROCESS);
}

// --- resources ------------------------------------------------------------

BOOL CALLBACK countResource(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

void checkResources()
{
    const HMODULE self = GetModuleHandleW(nullptr);
    CHECK(FindResourceW(self, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)) != nullptr);  // RT_GROUP_ICON
    for (const int size : {16, 32, 48, 256}) {
        const auto icon = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        CHECK(icon != nullptr);
        if (!icon)
            continue;
        ICONINFO info{};
        BITMAP bitmap{};
        CHECK(GetIconInfo(icon, &info) && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0);
        CHECK(bitmap.bmWidth == size && bitmap.bmHeight == size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    // One manifest only: a second one from the toolchain would be ignored.
    int manifests = 0;
    EnumResourceNamesW(self, MAKEINTRESOURCEW(24), countResource, reinterpret_cast<LONG_PTR>(&manifests));
    CHECK(manifests == 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "console-child")
        return consoleChild(argc > 2 ? argv[2] : "");
    if (mode == "expect-dark" || mode == "expect-light" || mode == "expect-unreadable")
        return titleBar(mode);
    if (mode != "checks") {
        std::printf("usage: test_windows_host expect-dark|expect-light|expect-unreadable|checks ARG...\n");
        return 2;
    }
    checkTitleBarDecision();
    checkArgumentConversion();
    // The arguments as the script gave them, which the C runtime's own
    // conversion (to the ANSI code page) could not all keep.
    std::vector<std::string> expected = {"checks", text(u8"\u00e9 \u00e0 \u00fc \u20ac"), "\xF0\x9D\x84\x9E", "a b",
                                         ""};
    checkCommandLine(expected);
    checkExecutableDirectory();
    checkDataProtection();
    checkComApartment();
    checkResources();
    checkConsole();
    return finish("checks");
}
