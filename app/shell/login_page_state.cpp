/*
 * Holds what the login form shows and runs its two operations, the bridge search and the login. A
 * search sets the chosen bridge, the address and the info line together, then announces them with
 * one changed(). A login hands a snapshot of the fields to m_save, whose own changes are passed on
 * as changed() and whose success calls the callback.
 */
#include "shell/login_page_state.h"

#include "cash_api/cash_api.h"
#include "lan_discovery/lan_discovery.h"

#include <QPointer>

namespace ledravine {

namespace {

// Takes its texts by value so that the coroutine owns them while suspended; `api` is a reference
// and must outlive the login.
QCoro::Task<> logIn(CashApi& api, QString address, QString user, QString password, std::optional<LanBridge> bridge)
{
    co_await api.login(std::move(address), std::move(user), std::move(password), std::move(bridge));
}

}  // namespace

LoginPageState::LoginPageState(CashApi& api, std::function<void()> onLoggedIn, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_onLoggedIn(std::move(onLoggedIn))
    , m_addressField(api.baseUrl())
    , m_userField(api.username())
    , m_restoreNotice(api.takeRestoreNotice())
{
    connect(&m_save, &FormSave::changed, this, &LoginPageState::changed);
    // The frame replaces (and later deletes) this screen.
    connect(&m_save, &FormSave::succeeded, this, [this] { m_onLoggedIn(); });
}

QList<LanBridge> LoginPageState::chipBridges() const
{
    return m_bridges.mid(0, kMaxChips);
}

QString LoginPageState::chipLabel(const LanBridge& bridge)
{
    return bridge.company.isEmpty() ? bridge.baseUrl : bridge.company;
}

// Like the other two setters, emits nothing: the text comes from the field, which already shows
// it.
void LoginPageState::setAddressField(const QString& text)
{
    m_addressField = text;
}

void LoginPageState::setUserField(const QString& text)
{
    m_userField = text;
}

void LoginPageState::setPasswordField(const QString& text)
{
    m_passwordField = text;
}

QCoro::Task<> LoginPageState::detect()
{
    // The screen can be deleted while the search is awaited, so no member is touched after the
    // await until this pointer is checked.
    QPointer<LoginPageState> self(this);
    m_detecting = true;
    m_save.setError(QString());
    m_info = QStringLiteral("Recherche du pont QUENTARIUM…");
    Q_EMIT changed();

    // Discovery never fails: an empty list proposes the cloud.
    LanDiscovery discovery(m_api.discoveryScope());
    const QList<LanBridge> found = co_await discovery.discover();
    if (!self)
        co_return;

    m_bridges = found;
    m_chosenBridge.reset();
    // The first bridge that is cashReady wins, else the first found. With A not ready, B and C
    // ready, B is chosen; with none ready, A is.
    for (const LanBridge& bridge : found) {
        if (bridge.cashReady) {
            m_chosenBridge = bridge;
            break;
        }
    }
    if (!m_chosenBridge && !found.isEmpty())
        m_chosenBridge = found.first();

    if (!m_chosenBridge) {
        m_addressField = m_api.cloudDefault();
        m_info = QStringLiteral("Aucun pont local. Connexion cloud ") + m_api.cloudDefault();
    } else {
        m_addressField = m_chosenBridge->baseUrl;
        m_info = QStringLiteral("Pont détecté : ") + chipLabel(*m_chosenBridge);
        if (!m_chosenBridge->server.isEmpty())
            m_info += QStringLiteral(" (") + m_chosenBridge->server + QLatin1Char(')');
    }
    m_detecting = false;
    Q_EMIT changed();
}

void LoginPageState::chooseBridge(const LanBridge& bridge)
{
    m_chosenBridge = bridge;
    m_addressField = bridge.baseUrl;
    m_info = QStringLiteral("Pont choisi : ") + bridge.company + QStringLiteral(" · ") + bridge.server;
    Q_EMIT changed();
}

QCoro::Task<> LoginPageState::login()
{
    // The notice taken from the API at construction lasts until the first login attempt.
    m_restoreNotice.clear();
    CashApi& api = m_api;
    // Built before the await: a capturing temporary inside a co_await
    // expression is destroyed twice by GCC 12.
    std::function<QCoro::Task<>()> request = [&api, address = m_addressField, user = m_userField,
                                              password = m_passwordField, bridge = m_chosenBridge] {
        return logIn(api, address, user, password, bridge);
    };
    co_await m_save.run(std::move(request));
}

}  // namespace ledravine
