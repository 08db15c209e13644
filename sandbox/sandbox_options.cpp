/*
 * Turns the command line into a set of options or the text of the first mistake, without printing
 * or exiting itself. Parsing starts from the member initialisers and overwrites them argument by
 * argument, testing the flags that stand alone before the options that consume the next argument.
 * Numbers pass through one bounded reader before they are stored. The database path stays empty
 * unless given; its default is worked out separately from the environment.
 */
#include "sandbox_options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace ledravine::sandbox {

namespace {

// The whole text must be a number: from_chars stops at the first character that does not fit, so
// "80x" reads as 80 with end short of the text and is refused, as are an empty text, a leading
// space or a plus sign. A number out of range may already be in out, so out counts only after
// true.
bool readNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= minimum && out <= maximum;
}

}  // namespace

std::string SandboxOptions::usage()
{
    // The default numbers are plain text here, separate from the member initialisers, so a change
    // has to be made in both places; only the database path is computed.
    return "usage: ledravine-sandbox [options]\n"
           "  --host ADDRESS          address to listen on (default 127.0.0.1)\n"
           "  --port N                HTTP port, 0 for any free port (default 8120)\n"
           "  --udp-port N            discovery port, 0 for none (default 28120)\n"
           "  --db PATH               database file (default "
        + defaultDatabasePath()
        + ")\n"
          "  --seed demo|bench       fill an empty database\n"
          "  --movements N           movements of the bench seed (default 1000000)\n"
          "  --documents N           documents of the bench seed (default 100000)\n"
          "  --sync-delay-ms N       time a Sage read request takes (default 5000)\n"
          "  --token-idle-days N     days a session may stay unused (default 30)\n"
          "  --head-time-ms N        time a request head may take to arrive (default 10000)\n"
          "  --connections-per-address N\n"
          "                          connections one address may hold open (default 48)\n"
          "  --demo-password TEXT    password of the seeded accounts (default demo1234)\n"
          "  --test-hooks            enable the fault injection of /__test/hooks\n"
          "  --quiet                 no line per request on stderr\n"
          "  --help                  show this text\n";
}

std::string SandboxOptions::defaultDatabasePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A variable set to an empty text counts as unset, otherwise the path would begin at the root
    // directory. With neither variable the path is relative to the working directory.
    if (dataHome && *dataHome)
        base = dataHome;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/ledravine-sandbox/sandbox.db";
}

std::variant<SandboxOptions, std::string> SandboxOptions::parse(int argc, const char* const* argv)
{
    SandboxOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (name == "--help" || name == "-h") {
            // Reading goes on, so a mistake later on the line still returns its text instead of
            // the options.
            options.help = true;
            continue;
        }
        if (name == "--test-hooks") {
            options.testHooks = true;
            continue;
        }
        if (name == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (i + 1 >= argc)
            return "missing value after " + std::string(name);
        // The next argument is taken whatever it looks like: "--port -1" reaches the range check
        // and ends as a bad port.
        const std::string value = argv[++i];
        std::int64_t number = 0;
        if (name == "--host") {
            options.host = value;
        } else if (name == "--port" || name == "--udp-port") {
            if (!readNumber(value, 0, 65535, number))
                return "bad port: " + value;
            (name == "--port" ? options.port : options.udpPort) = static_cast<int>(number);
        } else if (name == "--db") {
            options.databasePath = value;
        } else if (name == "--seed") {
            if (value != "demo" && value != "bench")
                return "unknown seed: " + value + " (demo or bench)";
            options.seed = value;
        } else if (name == "--movements" || name == "--documents") {
            if (!readNumber(value, 0, 100'000'000, number))
                return "bad count: " + value;
            (name == "--movements" ? options.benchMovements : options.benchDocuments) = number;
        } else if (name == "--sync-delay-ms") {
            if (!readNumber(value, 0, 600'000, number))
                return "bad delay: " + value;
            options.syncDelay = std::chrono::milliseconds(number);
        } else if (name == "--token-idle-days") {
            if (!readNumber(value, 1, 3650, number))
                return "bad number of days: " + value;
            options.tokenIdleLimit = std::chrono::days(number);
        } else if (name == "--head-time-ms") {
            if (!readNumber(value, 100, 600'000, number))
                return "bad time: " + value;
            options.headTime = std::chrono::milliseconds(number);
        } else if (name == "--connections-per-address") {
            if (!readNumber(value, 1, 10'000, number))
                return "bad count: " + value;
            // The bound of 10'000 keeps this narrowing to int lossless.
            options.connectionsPerAddress = static_cast<int>(number);
        } else if (name == "--demo-password") {
            if (value.size() < 8)
                return "the demo password needs at least 8 characters";
            options.demoPassword = value;
        } else {
            return "unknown option: " + std::string(name);
        }
    }
    return options;
}

}  // namespace ledravine::sandbox
