#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace ledravine::sandbox {

// The command line of ledravine-sandbox.
struct SandboxOptions
{
    // Loopback unless the operator names another address.
    std::string host = "127.0.0.1";
    // 0: a free port, announced on the "listening on" line.
    int port = 8120;
    // 0: no discovery responder.
    int udpPort = 28120;
    // Empty: defaultDatabasePath().
    std::string databasePath;
    // "", "demo" or "bench"; applied only to a database without accounts.
    std::string seed;
    std::int64_t benchMovements = 1'000'000;
    std::int64_t benchDocuments = 100'000;
    std::chrono::milliseconds syncDelay{5000};
    // A token unused for longer is refused and removed.
    std::chrono::days tokenIdleLimit{30};
    // A connection whose request head has not fully arrived this long after
    // it opened (after the first byte, for the later requests of a kept-alive
    // connection) is closed.
    std::chrono::milliseconds headTime{10000};
    // Connections one peer address may hold open at once; past it, the new
    // ones are closed as they come.
    int connectionsPerAddress = 48;
    bool testHooks = false;
    // No line per request on stderr.
    bool quiet = false;
    // Password of every seeded account.
    std::string demoPassword = "demo1234";
    bool help = false;

    // The options, or the text of the first mistake.
    static std::variant<SandboxOptions, std::string> parse(int argc, const char* const* argv);
    static std::string usage();
    // $XDG_DATA_HOME/ledravine-sandbox/sandbox.db, or under ~/.local/share.
    static std::string defaultDatabasePath();
};

}  // namespace ledravine::sandbox
