// Stand-in for the host: opens data\app.dll in the directory of this program,
// found as the real host finds it, and calls its entry point. Exit code 0 when
// the library was loaded and answered; 1 with the reason otherwise.
#include "windows_host.h"

#include <cstdio>
#include <string>

namespace {

using StartFunction = int (*)(int argc, const char* const* argv);

int fail(const char* what, const std::wstring& path)
{
    std::printf("%s: %ls (error %lu)\n", what, path.c_str(), GetLastError());
    return 1;
}

}  // namespace

int main()
{
    const std::wstring directory = ledravine::host::windows::executableDirectory();
    const std::wstring path = directory + L"\\data\\app.dll";
    // The full path only: no search of the other folders Windows looks in.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr)
        return fail("cannot load", path);
    const auto start =
        reinterpret_cast<StartFunction>(reinterpret_cast<void*>(GetProcAddress(library, "ledravine_start")));
    if (start == nullptr)
        return fail("no ledravine_start in", path);
    const char* const arguments[] = {"one", "two", "three"};
    const int answer = start(3, arguments);
    if (answer != 3) {
        std::printf("ledravine_start answered %d for 3 arguments\n", answer);
        return 1;
    }
    std::printf("loaded %ls\n", path.c_str());
    return 0;
}
