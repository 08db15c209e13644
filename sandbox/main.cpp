#include "beacon_responder.h"
#include "cash_schema.h"
#include "credentials.h"
#include "database.h"
#include "sandbox_options.h"
#include "sandbox_server.h"
#include "sandbox_services.h"
#include "seeder.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>
#include <thread>

using namespace ledravine::sandbox;

namespace {

void seedIfEmpty(const SandboxOptions& options, SandboxServices& services)
{
    if (options.seed.empty())
        return;
    if (!isUnseeded(services.db)) {
        std::cout << "database already filled: --seed " << options.seed << " ignored" << std::endl;
        return;
    }
    std::cout << "seeding " << options.seed << " data..." << std::endl;
    Seeder seeder(services);
    if (options.seed == "demo")
        seeder.demo(options.demoPassword);
    else
        seeder.bench(options.demoPassword, options.benchMovements, options.benchDocuments);
}

void printAccounts(const SandboxOptions& options, SandboxServices& services)
{
    if (options.seed.empty())
        return;
    std::cout << "demo accounts:\n";
    for (const auto& account : Seeder::demoAccounts())
        std::cout << "  " << account.username << "  -  " << account.description << '\n';
    // Only a password that still opens the owner's account is worth printing.
    if (services.accounts.passwordMatches(Seeder::ownerName(), options.demoPassword))
        std::cout << "demo password: " << options.demoPassword << '\n';
    else
        std::cout << "demo password: changed since the seed (not " << options.demoPassword << ")\n";
    std::cout.flush();
}

}  // namespace

// What may escape before the try below is running out of memory while reading
// the options: ending on std::terminate is right for it.
int main(int argc, char** argv)  // NOLINT(bugprone-exception-escape): only out-of-memory escapes
{
    const auto parsed = SandboxOptions::parse(argc, argv);
    if (const auto* mistake = std::get_if<std::string>(&parsed)) {
        std::cerr << "ledravine-sandbox: " << *mistake << '\n' << SandboxOptions::usage();
        return 2;
    }
    const auto& options = std::get<SandboxOptions>(parsed);
    if (options.help) {
        std::cout << SandboxOptions::usage();
        return 0;
    }
    if (!Credentials::initialise()) {
        std::cerr << "ledravine-sandbox: libsodium cannot start\n";
        return 1;
    }

    // Termination requests are taken by one thread with sigwait, so the server
    // stops cleanly instead of being cut inside a write.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        const std::string path =
            options.databasePath.empty() ? SandboxOptions::defaultDatabasePath() : options.databasePath;
        if (const auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder);
        Database db(path);
        ensureSchema(db);
        SandboxServices services(db, options.syncDelay, options.tokenIdleLimit);
        {
            auto lock = db.lock();
            services.accounts.purgeIdleTokens();
        }
        seedIfEmpty(options, services);
        printAccounts(options, services);

        const SandboxServer::Options serverOptions{
            .testHooks = options.testHooks,
            .logRequests = !options.quiet,
            .headTime = options.headTime,
            .connectionsPerAddress = static_cast<std::size_t>(options.connectionsPerAddress),
        };
        SandboxServer server(services, serverOptions);
        const int port = server.bind(options.host, options.port);
        std::optional<BeaconResponder> beacon;
        if (options.udpPort != 0) {
            std::string company;
            std::string serverName;
            {
                auto lock = db.lock();
                company = services.companyName();
                serverName = services.settings.value("server", "SANDBOX");
            }
            // Discovery is a convenience: a port taken by another bridge must not stop the server.
            try {
                beacon.emplace(options.host, options.udpPort,
                               BeaconResponder::beaconText(options.host, port, company, serverName));
            } catch (const std::runtime_error& error) {
                std::cerr << "ledravine-sandbox: no discovery answers: " << error.what() << '\n';
            }
        }
        std::thread stopper([&server, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        std::cout << "database " << path << '\n';
        std::cout << "listening on http://" << options.host << ':' << port << std::endl;
        server.run();
        // A stop that came from elsewhere than a signal still has to release the waiting thread.
        // SIGTERM is blocked everywhere and taken by that thread's sigwait:
        // this wakes it, it does not end it.
        pthread_kill(stopper.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread): wakes sigwait
        stopper.join();
    } catch (const std::exception& error) {
        std::cerr << "ledravine-sandbox: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
