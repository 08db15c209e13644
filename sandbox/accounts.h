#pragma once

#include "json.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ledravine::sandbox {

class Database;

// The account behind a valid bearer token.
struct Caller
{
    std::string username;
    bool owner = false;
    // The correction right; an owner always has it.
    bool canEdit = false;
};

// Accounts, login and bearer tokens, and the owner's management of cashier
// accounts. Every public operation is one unit of work under the database lock
// and throws ApiError with a French detail when it refuses.
class Accounts final
{
public:
    static constexpr std::string_view cashRole = "caisse";

    static constexpr std::chrono::days defaultTokenIdleLimit{30};

    // Tokens unused for longer than `tokenIdleLimit` are refused and removed.
    explicit Accounts(Database& db, std::chrono::days tokenIdleLimit = defaultTokenIdleLimit)
        : m_db(db)
        , m_tokenIdleLimit(tokenIdleLimit)
    {
    }

    // Body {"username", "password"} sent from `address`. Answers role,
    // username, owner flag, the correction right, the company name and, for the
    // cash role only, a new token. 401 for a wrong name or password, 403 for a
    // disabled account, 429 while the name or the address must wait after
    // repeated wrong passwords (loginFreeFailures per name, loginFreeFailures
    // times four per address; then a wait that doubles with each failure, up to
    // loginLongestWait). Logins still being checked count as failures until
    // they are known, so that parallel guesses get no more checks than
    // sequential ones. The address's wait holds for unknown names and wrong
    // passwords: an account whose own wait is over still opens with its
    // right password.
    Json login(const Json& body, const std::string& company, const std::string& address);

    static constexpr int loginFreeFailures = 5;
    static constexpr std::chrono::seconds loginLongestWait{300};

    // The account of an "Authorization: Bearer <token>" header value; 401 when
    // the header is missing, the token unknown or idle for longer than the
    // limit (it is then deleted), or the account disabled or not a cash
    // account. Must be called outside any unit of work: a token's last use is
    // written through the writing connection, at most once per
    // tokenUseGranularity.
    Caller authenticate(std::string_view authorization);

    static constexpr std::chrono::hours tokenUseGranularity{1};

    // Deletes every token idle for longer than the limit; also done at each
    // login. The caller holds the database lock.
    void purgeIdleTokens();

    // Cashier accounts (cash role, not owner), by name. 403 unless owner.
    Json listCashiers(const Caller& caller);
    // Body {"username", "password", "can_edit_cash_movements"}: 201 material.
    // 403 unless owner; 422 for an unusable name or a short password; 409 for a
    // name already taken.
    Json createCashier(const Caller& caller, const Json& body);
    // Body with any of "password", "active", "can_edit_cash_movements". 403
    // unless owner; 404 for a name that is not a cashier account. A new password
    // or a disabled account ends the account's open sessions.
    Json updateCashier(const Caller& caller, const std::string& username, const Json& body);

    // For the seeds: adds an account as given (no checks).
    void addAccount(const std::string& username, std::string_view password, std::string_view role, bool owner,
                    bool canEdit, bool active);
    // True when `password` opens `username` (used to tell the operator whether
    // the demo password still works).
    bool passwordMatches(const std::string& username, std::string_view password);

private:
    void requireOwner(const Caller& caller) const;
    Json cashierJson(const std::string& username);

    using Clock = std::chrono::steady_clock;
    struct Failures
    {
        int count = 0;
        // Logins of this name or address whose password is being checked.
        int checking = 0;
        Clock::time_point last;
        Clock::time_point waitUntil;
    };
    // Seconds `key` must still wait, 0 when it may try: its wait, or a
    // second while the logins being checked could use up its free failures
    // (after a wait, that is while one is checked).
    std::int64_t secondsToWait(const std::string& key, int freeFailures, Clock::time_point now);
    void recordFailure(const std::string& key, int freeFailures, Clock::time_point now);
    // Failures of `key` still remembered at `now`.
    int recentFailures(const std::string& key, Clock::time_point now) const;

    // Milliseconds since the epoch before which a token's last use is too old.
    std::int64_t idleCutoffMs(std::int64_t nowMs) const;

    Database& m_db;
    std::chrono::days m_tokenIdleLimit;
    std::mutex m_failuresMutex;
    std::map<std::string, Failures> m_failures;
};

}  // namespace ledravine::sandbox
