#pragma once

#include "cash_api/json.h"
#include "cash_api/records.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// What the credentials dialog gives back.
struct Credentials
{
    // The identifier as typed (add mode), or the account's user name.
    QString identifier;
    // Exactly as typed.
    QString password;
    // The correction-right tick box (add mode).
    bool canEditMovements = false;
};

// Shows the credentials dialog: for a new account when `username` is none,
// for a new password of `username` otherwise. Nothing when the user cancelled.
using CredentialsAsker = std::function<QCoro::Task<std::optional<Credentials>>(std::optional<QString> username)>;

// The path of one account: the user name percent-encoded as a single path
// segment, so that "/", "?", "#", "%" or blanks in it reach that account.
QString accountPath(const QString& username);

// "Actif" when the account's "active" is JSON true, "Désactivé" otherwise.
QString accountStatus(const CashierAccount& account);

// The state of the cashier accounts screen: the accounts as the server
// lists them, whether a request runs, and the last failure. Every change is
// a request followed by a fresh list; the list is never edited here.
class CashUsersState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashUsersState)

public:
    // `api` must outlive the state; `ask` shows the credentials dialog.
    CashUsersState(CashApi& api, CredentialsAsker ask, QObject* parent = nullptr);
    ~CashUsersState() override;

    const JsonList& users() const { return m_users; }
    bool busy() const { return m_busy; }
    const QString& error() const { return m_error; }

    // Loads the list; a failure keeps the previous one. Never fails.
    QCoro::Task<> reload();
    // Adds an account (no user name) or changes the password of `username`;
    // the identifier after a successful change, nothing otherwise.
    QCoro::Task<std::optional<QString>> credentials(std::optional<QString> username = std::nullopt);
    // Activates or deactivates the account.
    QCoro::Task<> enabled(QString username, bool value);
    // Grants or withdraws the correction right.
    QCoro::Task<> editRight(QString username, bool value);

    // The screen has closed: late answers change nothing more.
    void close() { m_closed = true; }

Q_SIGNALS:
    void changed();

private:
    void start();
    // POSTs `body` to `path`, then reloads; a failure goes to error().
    QCoro::Task<bool> change(QString path, JsonObject body);

    CashApi& m_api;
    const CredentialsAsker m_ask;
    JsonList m_users;
    bool m_busy = true;
    QString m_error;
    bool m_closed = false;
};

}  // namespace ledravine
