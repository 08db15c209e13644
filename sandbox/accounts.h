#pragma once

#include "json.h"

#include <string>
#include <string_view>

namespace ledravine::sandbox {

class Database;

// The account behind a valid bearer token.
struct Caller {
    std::string username;
    bool owner = false;
    // The correction right; an owner always has it.
    bool canEdit = false;
};

// Accounts, login and bearer tokens, and the owner's management of cashier
// accounts. Every public operation is one unit of work under the database lock
// and throws ApiError with a French detail when it refuses.
class Accounts final {
public:
    static constexpr std::string_view cashRole = "caisse";

    explicit Accounts(Database& db) : m_db(db) { }

    // Body {"username", "password"}. Answers role, username, owner flag, the
    // correction right, the company name and, for the cash role only, a new
    // token. 401 for a wrong name or password, 403 for a disabled account.
    Json login(const Json& body, const std::string& company);

    // The account of an "Authorization: Bearer <token>" header value; 401 when
    // the header is missing, the token unknown, or the account disabled or not
    // a cash account.
    Caller authenticate(std::string_view authorization);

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

    Database& m_db;
};

}  // namespace ledravine::sandbox
