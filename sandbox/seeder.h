#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ledravine::sandbox {

struct SandboxServices;

// Fills an empty database: a demo shop with a few weeks of history, or a large
// data set for benchmarks. Runs before the server serves anything.
class Seeder final
{
public:
    struct DemoAccount
    {
        std::string username;
        std::string description;
        std::string role;
        bool owner;
        bool canEdit;
        bool active;
    };

    explicit Seeder(SandboxServices& services)
        : m_services(services)
    {
    }

    // The accounts both seeds create, all with the password given to the seed.
    static const std::vector<DemoAccount>& demoAccounts();
    // The name of the demo's owner account.
    static std::string ownerName();

    // A company block, about 50 clients, a few hundred documents of every type,
    // status and amount source, and six weeks of movements with cancellations,
    // corrections, reallocations, reconciliations and closings, up to today
    // (the last two days stay open). Recorded through the same rules as the
    // server's requests.
    void demo(std::string_view password);
    // The demo accounts and company with `documents` documents and `movements`
    // movements over two years, written directly in bulk; every day but the last
    // two is closed.
    void bench(std::string_view password, std::int64_t movements, std::int64_t documents);

private:
    void common(std::string_view password);

    SandboxServices& m_services;
};

}  // namespace ledravine::sandbox
