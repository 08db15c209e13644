// Stand-in for the application library: its entry point answers with the
// number of arguments it was given, so the host can tell it reached it.
extern "C" __declspec(dllexport) int ledravine_start(int argc, const char* const* argv)
{
    int counted = 0;
    while (counted < argc && argv[counted] != nullptr)
        ++counted;
    return counted;
}
