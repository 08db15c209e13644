#pragma once

#include "common/form_save.h"
#include "lan_discovery/lan_bridge.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// What the login screen shows and does: the typed texts, the bridges found,
// the search and the login. Testable without pixels; the LoginPage widget
// draws it and forwards the user's actions.
class LoginPageState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginPageState)

public:
    // At most this many bridges get a chip.
    static constexpr int kMaxChips = 4;

    // Starts with the session's address and user name, and takes what the
    // session's restore has to say.
    LoginPageState(CashApi& api, std::function<void()> onLoggedIn, QObject* parent = nullptr);

    const QString& addressField() const { return m_addressField; }
    const QString& userField() const { return m_userField; }
    const QString& passwordField() const { return m_passwordField; }
    bool busy() const { return m_save.busy(); }
    bool detecting() const { return m_detecting; }
    // The login's failure, else what the start could not restore.
    const QString& error() const { return m_save.error().isEmpty() ? m_restoreNotice : m_save.error(); }
    const QString& info() const { return m_info; }
    const std::optional<LanBridge>& chosenBridge() const { return m_chosenBridge; }
    const QList<LanBridge>& bridges() const { return m_bridges; }

    // The bridges that get a chip, and the text of each chip.
    QList<LanBridge> chipBridges() const;
    static QString chipLabel(const LanBridge& bridge);

    void setAddressField(const QString& text);
    void setUserField(const QString& text);
    void setPasswordField(const QString& text);

    // Searches the network for bridges and proposes the best one (or the
    // cloud). Completes when the search is over; never fails.
    QCoro::Task<> detect();
    // Makes `bridge` the one the login will try.
    void chooseBridge(const LanBridge& bridge);
    // Logs in with the typed texts; on success calls onLoggedIn, else shows
    // the message in `error`. Never fails.
    QCoro::Task<> login();

Q_SIGNALS:
    void changed();

private:
    CashApi& m_api;
    std::function<void()> m_onLoggedIn;
    QString m_addressField;
    QString m_userField;
    QString m_passwordField;
    FormSave m_save;
    // Stays through searches; the first login attempt ends it.
    QString m_restoreNotice;
    bool m_detecting = false;
    QString m_info;
    std::optional<LanBridge> m_chosenBridge;
    QList<LanBridge> m_bridges;
};

}  // namespace ledravine
