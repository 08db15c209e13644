#pragma once

#include "accounts.h"
#include "calendar.h"
#include "day_ledger.h"
#include "document_catalog.h"
#include "movement_book.h"
#include "sage_sync.h"
#include "settings.h"

#include <chrono>

namespace ledravine::sandbox {

class Database;

// Every service of the sandbox over one database and one clock.
struct SandboxServices
{
    SandboxServices(Database& database, std::chrono::milliseconds syncDelay,
                    std::chrono::days tokenIdleLimit = Accounts::defaultTokenIdleLimit)
        : db(database)
        , settings(database)
        , accounts(database, tokenIdleLimit)
        , documents(database)
        , ledger(database, now)
        , movements(database, ledger, documents, now)
        , sync(database, now, syncDelay)
    {
    }

    // The company block as stored, an empty object when none.
    Json societe();
    // The company name announced by /health, the beacon and the login.
    std::string companyName();
    // {"societe", "can_edit_cash_movements", "locked_until", "synced_at", ...}
    // for the caller. The caller holds the database lock.
    Json meta(const Caller& caller);

    Database& db;
    Clock now = [] { return std::chrono::system_clock::now(); };
    Settings settings;
    Accounts accounts;
    DocumentCatalog documents;
    DayLedger ledger;
    MovementBook movements;
    SageSync sync;
};

}  // namespace ledravine::sandbox
