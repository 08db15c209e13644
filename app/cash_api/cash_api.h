#pragma once

#include "cash_api/http_exchange.h"
#include "cash_api/json.h"
#include "lan_discovery/discovery_scope.h"
#include "lan_discovery/lan_bridge.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ledravine {

class PreferencesStore;

// The cloud service address compiled into this build (no trailing slash).
QString defaultCloudBaseUrl();

// How long each kind of request may take before it is abandoned, and how
// large any answer may grow.
struct RequestLimits
{
    std::chrono::milliseconds bridgeGet{20'000};
    std::chrono::milliseconds cloudGet{45'000};
    std::chrono::milliseconds bridgePost{20'000};
    std::chrono::milliseconds cloudPost{90'000};
    std::chrono::milliseconds bridgeLogin{8'000};
    std::chrono::milliseconds cloudLogin{12'000};
    qsizetype answerSize = kMaxAnswerSize;
};

// The user's session with the cash server and the only way to reach it.
// Exactly one lives in the process; screens hold it by reference.
class CashApi final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashApi)

public:
    struct Options
    {
        QString cloudBaseUrl = defaultCloudBaseUrl();
        RequestLimits limits;
        // Null: the user's own preferences store.
        std::shared_ptr<PreferencesStore> store;
        // Where the login looks for bridges when none was chosen.
        DiscoveryScope discoveryScope = DiscoveryScope::forBuild();
    };

    CashApi();
    explicit CashApi(Options options);
    ~CashApi() override;

    const QString& baseUrl() const { return m_baseUrl; }
    const QString& lanBaseUrl() const { return m_lanBaseUrl; }
    const QString& token() const { return m_token; }
    const QString& lanToken() const { return m_lanToken; }
    const QString& username() const { return m_username; }
    const QString& company() const { return m_company; }
    bool accountOwner() const { return m_accountOwner; }
    bool canEditMovements() const { return m_canEditMovements; }
    bool lanActive() const { return m_lanActive; }
    const QString& lanLabel() const { return m_lanLabel; }
    const QString& lockedUntil() const { return m_lockedUntil; }
    // What the last restore could not bring back ("" when all went well): a
    // stored token that could not be read was dropped and the user must log
    // in again. Said once: taking it clears it.
    QString takeRestoreNotice() { return std::exchange(m_restoreNotice, QString()); }
    const JsonObject& companyInfo() const { return m_companyInfo; }
    const QString& cloudDefault() const { return m_cloudDefault; }
    const RequestLimits& limits() const { return m_limits; }
    // Applies to the requests started from now on.
    void setLimits(const RequestLimits& limits) { m_limits = limits; }
    const DiscoveryScope& discoveryScope() const { return m_discoveryScope; }
    // The user's preferences, where the session is kept too.
    PreferencesStore& preferences() const { return *m_store; }

    // The movements list reports the last closed day; a non-empty value
    // replaces the session's, an empty one leaves it.
    void adoptLockedUntil(const QString& day);

    // Reads the stored session into the fields; a missing key takes its default.
    // A token stored protected that cannot be read back is removed from the
    // store and leaves the restore notice.
    QCoro::Task<> restore();

    // Ends the cloud session and forgets the bridge; the address, user name,
    // company and rights stay so the login screen can propose them again.
    QCoro::Task<> logout();

    // Forgets the attached bridge, in memory and in the store.
    QCoro::Task<> clearLan();

    // Opens a session from what the login screen holds: attaches a bridge
    // (`chosen`, else the cash-ready ones a discovery finds, else the typed
    // address when it is a private http one) and logs in to the cloud, then
    // stores the session. Completes with the attached bridge (none: cloud
    // only); fails with the message for the login screen, leaving the stored
    // session keys as they were.
    QCoro::Task<std::optional<LanBridge>> login(QString address, QString username, QString password,
                                                std::optional<LanBridge> chosen = std::nullopt);

    // Logs in to one bridge and keeps it. Fails when the bridge refuses or
    // answers for an account that is not a cashier's; nothing changes then.
    QCoro::Task<> attachLan(LanBridge bridge, QString username, QString password);

    // A plain-http address on the local network (localhost, 127.0.0.1,
    // 10.x, 172.16-31.x, 192.168.x): the address of a bridge.
    static bool isPrivateHttp(const QString& address);

    // GET "/api/v1/caisse/meta": updates the company block, the correction
    // right and the locked day, and returns the answer unchanged. Fails like
    // get(); on failure nothing changes.
    QCoro::Task<JsonObject> refreshSageCompany();

    // True when `day` (blanks trimmed) is on or before the last closed day.
    bool isDayClosed(const QString& day) const;

    // GET base + path + query from the bridge or the cloud. Completes with the
    // decoded object; fails with a CashError carrying the message for the user.
    QCoro::Task<JsonObject> get(QString path, Query query = {});

    // POST the body as JSON; no fallback between servers.
    QCoro::Task<JsonObject> post(QString path, JsonObject body);

    // The reply of a server as an object: unreadable bodies (nested too deep
    // included), error statuses and their "detail" become a CashError.
    static JsonObject decode(int status, const QByteArray& body);

private:
    bool preferLan(const QString& path) const;
    QString restoredSecret(const QString& key);
    static bool lanJournalOnly(const QString& path);
    QCoro::Task<JsonObject> requestLogin(QString base, QString username, QString password,
                                         std::chrono::milliseconds limit);
    QCoro::Task<HttpReply> send(QString base, QString path, QByteArray query, QString bearer, QByteArray verb,
                                QByteArray body, std::chrono::milliseconds limit);

    QString m_baseUrl;
    QString m_lanBaseUrl;
    QString m_token;
    QString m_lanToken;
    QString m_username;
    QString m_company;
    bool m_accountOwner = false;
    bool m_canEditMovements = false;
    bool m_lanActive = false;
    QString m_lanLabel;
    QString m_lockedUntil;
    QString m_restoreNotice;
    JsonObject m_companyInfo = JsonObject::object();

    QString m_cloudDefault;
    RequestLimits m_limits;
    DiscoveryScope m_discoveryScope;
    std::shared_ptr<PreferencesStore> m_store;
    QNetworkAccessManager* m_network;
};

// A JSON list's objects, in order; anything else gives an empty list.
JsonList listOf(const Json& value);

// A copy of a JSON object; anything else gives an empty object.
JsonObject mapOf(const Json& value);

}  // namespace ledravine
