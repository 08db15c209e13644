#include "accounts.h"

#include "api_error.h"
#include "body_fields.h"
#include "calendar.h"
#include "credentials.h"
#include "database.h"

#include <algorithm>
#include <optional>

namespace ledravine::sandbox {

namespace {

constexpr const char* invalidSession = "Session expirée ou invalide. Reconnectez-vous.";
constexpr std::size_t minPasswordLength = 8;
constexpr std::size_t maxPasswordLength = 256;
// Names are limited in characters; this bounds the bytes read before they are
// counted (64 characters of up to four bytes, with blanks around them).
constexpr std::size_t maxNameBytes = 320;

struct StoredAccount
{
    std::string hash;
    std::string role;
    bool owner;
    bool canEdit;
    bool active;
};

std::optional<StoredAccount> findAccount(Database& db, const std::string& username)
{
    auto row =
        db.query("SELECT password_hash, role, owner, can_edit, active FROM accounts WHERE username = ?", username);
    if (!row.step())
        return std::nullopt;
    return StoredAccount{row.text(0), row.text(1), row.integer(2) != 0, row.integer(3) != 0, row.integer(4) != 0};
}

// Any printable name: the application escapes it as one segment of the
// account's address, so "/", "?", "#", "%" and blanks are fine. Control
// characters are not, as they cannot be typed nor shown in a list.
bool isUsableName(std::string_view name)
{
    const std::size_t length = characterCount(name);
    if (length < 2 || length > 64)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void checkPassword(const std::string& password)
{
    if (characterCount(password) < minPasswordLength)
        throw ApiError(422, "Le mot de passe doit contenir au moins 8 caractères.");
}

}  // namespace

namespace {

// Failures are forgotten after a quiet quarter of an hour.
constexpr auto forgetFailuresAfter = std::chrono::minutes(15);

}  // namespace

int Accounts::recentFailures(const std::string& key, Clock::time_point now) const
{
    const auto found = m_failures.find(key);
    if (found == m_failures.end() || found->second.last + forgetFailuresAfter < now)
        return 0;
    return found->second.count;
}

std::int64_t Accounts::secondsToWait(const std::string& key, int freeFailures, Clock::time_point now)
{
    const auto found = m_failures.find(key);
    if (found == m_failures.end())
        return 0;
    if (found->second.waitUntil > now)
        return std::chrono::ceil<std::chrono::seconds>(found->second.waitUntil - now).count();
    // Once the wait is over, one more try at a time.
    const int checking = found->second.checking;
    return checking > 0 && recentFailures(key, now) + checking >= freeFailures ? 1 : 0;
}

void Accounts::recordFailure(const std::string& key, int freeFailures, Clock::time_point now)
{
    // A table grown by many names or addresses drops what it no longer needs.
    if (m_failures.size() > 4096)
        std::erase_if(m_failures, [now](const auto& entry) {
            return entry.second.last + forgetFailuresAfter < now && entry.second.waitUntil < now
                && entry.second.checking == 0;
        });
    const int count = recentFailures(key, now);
    auto& failures = m_failures[key];
    failures.count = count;
    failures.last = now;
    if (++failures.count < freeFailures)
        return;
    const int doublings = std::min(failures.count - freeFailures, 16);
    failures.waitUntil =
        now + std::min<Clock::duration>(std::chrono::seconds(std::int64_t{1} << doublings), loginLongestWait);
}

Json Accounts::login(const Json& body, const std::string& company, const std::string& address)
{
    const BodyFields fields(body);
    const std::string username = trimmed(fields.text("username", maxNameBytes));
    const std::string password = fields.text("password", maxPasswordLength);
    if (username.empty() || password.empty())
        throw ApiError(422, "Identifiant et mot de passe obligatoires.");

    std::optional<StoredAccount> account;
    {
        auto lock = m_db.lock();
        account = findAccount(m_db, username);
    }

    // Guessing is slowed for each name and each address, and a waiting login
    // is refused before the costly check. The check is counted before it
    // starts: parallel logins see those still under way.
    const std::string nameKey = "name " + username;
    const std::string addressKey = "address " + address;
    const auto refuse = [](std::int64_t wait) {
        return ApiError(429,
                        "Trop de tentatives de connexion. Réessayez dans " + std::to_string(wait)
                            + (wait > 1 ? " secondes." : " seconde."));
    };
    std::int64_t addressWait = 0;
    {
        const std::lock_guard guard(m_failuresMutex);
        const auto now = Clock::now();
        addressWait = secondsToWait(addressKey, loginFreeFailures * 4, now);
        // The address's wait is for guessing names: a known account is held
        // back by its own wait alone.
        const std::int64_t wait = std::max(secondsToWait(nameKey, loginFreeFailures, now), account ? 0 : addressWait);
        if (wait > 0)
            throw refuse(wait);
        ++m_failures[nameKey].checking;
        ++m_failures[addressKey].checking;
    }
    // The slow check runs outside the lock so that one login does not hold up
    // every other request.
    bool valid = false;
    if (account)
        valid = Credentials::verifyPassword(password, account->hash);
    else
        Credentials::verifyAgainstNothing(password);
    {
        const std::lock_guard guard(m_failuresMutex);
        const auto now = Clock::now();
        --m_failures[nameKey].checking;
        --m_failures[addressKey].checking;
        if (!valid) {
            recordFailure(nameKey, loginFreeFailures, now);
            recordFailure(addressKey, loginFreeFailures * 4, now);
            if (addressWait > 0)
                throw refuse(secondsToWait(addressKey, loginFreeFailures * 4, now));
            throw ApiError(401, "Identifiant ou mot de passe incorrect.");
        }
        // Kept while other logins of the name are being checked: they count
        // on it.
        Failures& failures = m_failures[nameKey];
        failures.count = 0;
        failures.waitUntil = {};
    }
    if (!account->active)
        throw ApiError(403, "Ce compte est désactivé. Contactez le responsable de la caisse.");

    Json answer{{"role", account->role},
                {"username", username},
                {"company", company},
                {"account_owner", account->owner},
                {"can_edit_cash_movements", account->owner || account->canEdit}};
    // Only cash accounts have anything to do on this server: others get their
    // role so the client can explain, but no session.
    if (account->role != cashRole) {
        answer["token"] = nullptr;
        return answer;
    }
    const std::string token = Credentials::newToken();
    auto lock = m_db.lock();
    purgeIdleTokens();
    m_db.run("INSERT INTO tokens(digest, username, created_at, last_used_ms) VALUES (?, ?, ?, ?)",
             Credentials::tokenDigest(token), username, timestamp(), nowMs());
    answer["token"] = token;
    return answer;
}

Caller Accounts::authenticate(std::string_view authorization)
{
    constexpr std::string_view scheme = "Bearer ";
    if (authorization.substr(0, scheme.size()) != scheme || authorization.size() == scheme.size())
        throw ApiError(401, "Authentification requise : connectez-vous.");
    const std::string digest = Credentials::tokenDigest(trimmed(authorization.substr(scheme.size())));

    Caller caller;
    std::int64_t lastUsedMs = 0;
    {
        auto lock = m_db.readLock();
        auto row = m_db.query("SELECT a.username, a.owner, a.can_edit, t.last_used_ms FROM tokens t JOIN accounts a "
                              "ON a.username = t.username WHERE t.digest = ? AND a.active = 1 AND a.role = ?",
                              digest, cashRole);
        if (!row.step())
            throw ApiError(401, invalidSession);
        const bool owner = row.integer(1) != 0;
        caller = Caller{row.text(0), owner, owner || row.integer(2) != 0};
        lastUsedMs = row.integer(3);
    }

    // Reads run on read-only connections: the last use is written only when it
    // is an hour old, so a busy session costs one write an hour, not one per
    // request. The idle limit is therefore kept to within that hour.
    const std::int64_t now = nowMs();
    const std::int64_t cutoff = idleCutoffMs(now);
    const std::int64_t refreshBefore = now - std::chrono::milliseconds(tokenUseGranularity).count();
    if (lastUsedMs >= refreshBefore)
        return caller;
    auto lock = m_db.lock();
    if (lastUsedMs < cutoff) {
        // A request of the same session may have refreshed it meanwhile.
        m_db.run("DELETE FROM tokens WHERE digest = ? AND last_used_ms < ?", digest, cutoff);
        throw ApiError(401, invalidSession);
    }
    m_db.run("UPDATE tokens SET last_used_ms = ? WHERE digest = ? AND last_used_ms < ?", now, digest, now);
    return caller;
}

std::int64_t Accounts::idleCutoffMs(std::int64_t nowMs) const
{
    return nowMs - std::chrono::milliseconds(m_tokenIdleLimit).count();
}

void Accounts::purgeIdleTokens()
{
    m_db.run("DELETE FROM tokens WHERE last_used_ms < ?", idleCutoffMs(nowMs()));
}

void Accounts::requireOwner(const Caller& caller) const
{
    if (!caller.owner)
        throw ApiError(403, "Seul le propriétaire du compte peut gérer les caissiers.");
}

Json Accounts::cashierJson(const std::string& username)
{
    auto row = m_db.query("SELECT username, active, can_edit FROM accounts WHERE username = ?", username);
    row.step();
    return Json{{"username", row.text(0)},
                {"active", row.integer(1) != 0},
                {"can_edit_cash_movements", row.integer(2) != 0}};
}

Json Accounts::listCashiers(const Caller& caller)
{
    requireOwner(caller);
    auto lock = m_db.lock();
    auto rows = m_db.query(
        "SELECT username, active, can_edit FROM accounts WHERE role = ? AND owner = 0 ORDER BY username", cashRole);
    Json items = Json::array();
    while (rows.step()) {
        items.push_back(Json{{"username", rows.text(0)},
                             {"active", rows.integer(1) != 0},
                             {"can_edit_cash_movements", rows.integer(2) != 0}});
    }
    return Json{{"items", items}};
}

Json Accounts::createCashier(const Caller& caller, const Json& body)
{
    requireOwner(caller);
    const BodyFields fields(body);
    const std::string username = trimmed(fields.text("username", maxNameBytes));
    const std::string password = fields.text("password", maxPasswordLength);
    const bool canEdit = fields.flag("can_edit_cash_movements").value_or(false);
    if (!isUsableName(username)) {
        throw ApiError(422, "Identifiant invalide : 2 à 64 caractères, sans caractère de contrôle.");
    }
    checkPassword(password);
    const std::string hash = Credentials::hashPassword(password);

    auto lock = m_db.lock();
    // "PATRON" beside "patron" would be two accounts a person cannot tell
    // apart (letters of the basic Latin alphabet; SQLite folds no others).
    if (auto same = m_db.query("SELECT username FROM accounts WHERE username = ? COLLATE NOCASE", username);
        same.step())
        throw ApiError(409, "Le compte « " + same.text(0) + " » existe déjà.");
    m_db.run("INSERT INTO accounts(username, password_hash, role, owner, can_edit, active, created_at) "
             "VALUES (?, ?, ?, 0, ?, 1, ?)",
             username, hash, cashRole, canEdit, timestamp());
    return Json{{"item", cashierJson(username)}};
}

Json Accounts::updateCashier(const Caller& caller, const std::string& username, const Json& body)
{
    requireOwner(caller);
    const BodyFields fields(body);
    const std::optional<std::string> password = fields.textOrNull("password", maxPasswordLength);
    const std::optional<bool> active = fields.flag("active");
    const std::optional<bool> canEdit = fields.flag("can_edit_cash_movements");
    if (!password && !active && !canEdit)
        throw ApiError(422, "Aucune modification demandée.");
    if (password)
        checkPassword(*password);
    const std::string hash = password ? Credentials::hashPassword(*password) : std::string();

    auto lock = m_db.lock();
    const auto account = findAccount(m_db, username);
    if (!account || account->role != cashRole || account->owner)
        throw ApiError(404, "Compte caissier introuvable.");
    Transaction unit(m_db);
    if (password)
        m_db.run("UPDATE accounts SET password_hash = ? WHERE username = ?", hash, username);
    if (active)
        m_db.run("UPDATE accounts SET active = ? WHERE username = ?", *active, username);
    if (canEdit)
        m_db.run("UPDATE accounts SET can_edit = ? WHERE username = ?", *canEdit, username);
    if (password || (active && !*active))
        m_db.run("DELETE FROM tokens WHERE username = ?", username);
    unit.commit();
    return Json{{"item", cashierJson(username)}};
}

void Accounts::addAccount(const std::string& username, std::string_view password, std::string_view role, bool owner,
                          bool canEdit, bool active)
{
    const std::string hash = Credentials::hashPassword(password);
    auto lock = m_db.lock();
    m_db.run("INSERT INTO accounts(username, password_hash, role, owner, can_edit, active, created_at) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             username, hash, role, owner, canEdit, active, timestamp());
}

bool Accounts::passwordMatches(const std::string& username, std::string_view password)
{
    std::optional<StoredAccount> account;
    {
        auto lock = m_db.lock();
        account = findAccount(m_db, username);
    }
    return account && Credentials::verifyPassword(password, account->hash);
}

}  // namespace ledravine::sandbox
