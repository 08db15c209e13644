/*
 * Sends account changes to the cash API and fetches the server's list again after each one that
 * succeeds. credentials(), enabled() and editRight() build a JSON body and pass it to change(),
 * which posts it and then runs reload(). Both steps share m_busy and m_error, which start()
 * resets, and tell listeners through changed(). Because the object may be destroyed while a
 * request is awaited, its members are touched again only after a QPointer check.
 */
#include "users/cash_users_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"

#include <QPointer>
#include <QUrl>

#include <exception>

namespace ledravine {

QString accountPath(const QString& username)
{
    // The encoding turns a user name such as a/b into a%2Fb; its output is plain ASCII, so
    // fromLatin1 loses nothing.
    return endpoints::users + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

QString accountStatus(const CashierAccount& account)
{
    return account.active() ? QStringLiteral("Actif") : QStringLiteral("Désactivé");
}

CashUsersState::CashUsersState(CashApi& api, CredentialsAsker ask, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_ask(std::move(ask))
{
}

CashUsersState::~CashUsersState() = default;

void CashUsersState::start()
{
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
}

QCoro::Task<> CashUsersState::reload()
{
    QPointer<CashUsersState> self(this);
    start();
    try {
        const JsonObject reply = co_await m_api.get(endpoints::users);
        if (!self)
            co_return;
        m_users = listOf(valueAt(reply, "items"));
    } catch (...) {
        if (!self)
            co_return;
        m_error = clean(std::current_exception());
    }
    // Success and failure meet here; once closed, m_busy stays set and changed() is not emitted.
    if (m_closed)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<bool> CashUsersState::change(QString path, JsonObject body)
{
    QPointer<CashUsersState> self(this);
    start();
    try {
        co_await m_api.post(path, std::move(body));
    } catch (...) {
        if (self && !m_closed) {
            m_busy = false;
            m_error = clean(std::current_exception());
            Q_EMIT changed();
        }
        co_return false;
    }
    if (!self)
        co_return false;
    co_await reload();
    // self is tested first, as m_error is gone with the object. A failed reload also gives false,
    // even though the post went through.
    co_return self&& m_error.isEmpty();
}

QCoro::Task<std::optional<QString>> CashUsersState::credentials(std::optional<QString> username)
{
    QPointer<CashUsersState> self(this);
    const std::optional<Credentials> typed = co_await m_ask(username);
    if (!self || !typed || m_closed)
        co_return std::nullopt;
    JsonObject body = JsonObject::object();
    QString path = endpoints::users;
    QString identifier;
    if (username) {
        identifier = *username;
        path = accountPath(*username);
        body["password"] = jsonText(typed->password);
    } else {
        // Only the identifier is trimmed; the password is passed on as typed.
        identifier = typed->identifier.trimmed();
        body["username"] = jsonText(identifier);
        body["password"] = jsonText(typed->password);
        body["can_edit_cash_movements"] = typed->canEditMovements;
    }
    if (!co_await change(std::move(path), std::move(body)))
        co_return std::nullopt;
    co_return identifier;
}

QCoro::Task<> CashUsersState::enabled(QString username, bool value)
{
    JsonObject body = JsonObject::object();
    body["active"] = value;
    co_await change(accountPath(username), std::move(body));
}

QCoro::Task<> CashUsersState::editRight(QString username, bool value)
{
    JsonObject body = JsonObject::object();
    body["can_edit_cash_movements"] = value;
    co_await change(accountPath(username), std::move(body));
}

}  // namespace ledravine
