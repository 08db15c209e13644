#pragma once

#include "cash_api/cash_api.h"
#include "cash_api/preferences_store.h"
#include "home/cash_home_state.h"
#include "support/local_http_server.h"

#include "fake_home_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

#include <memory>

namespace ledravine::testsupport {

// A cash server on 127.0.0.1 answering every request of the home screen with
// a small default reply, a cloud session on it, and a home state whose clock
// says 2024-06-03 10:00.
class HomeFixture
{
public:
    static inline const QString meta = QStringLiteral("/api/v1/caisse/meta");
    static inline const QString summary = QStringLiteral("/api/v1/caisse/summary");
    static inline const QString daily = QStringLiteral("/api/v1/caisse/reports/daily");
    static inline const QString documents = QStringLiteral("/api/v1/caisse/documents");
    static inline const QString movements = QStringLiteral("/api/v1/caisse/mouvements");
    static inline const QString closings = QStringLiteral("/api/v1/caisse/closings");

    HomeFixture()
    {
        QVERIFY(m_server.listen());
        m_server.setFallback(HttpReply::json(404, R"({"detail":"Introuvable."})"));
        serve(meta, R"({"societe":{"raison":"Quincaillerie"},"locked_until":null})");
        serve(summary, R"({"balance_cents":1000})");
        serve(daily, R"({"movements":[]})");
        serve(documents, R"({"items":[],"total":0})");
        serve(movements, R"({"items":[],"total":0})");
        serve(closings, R"({"items":[]})");
    }

    LocalHttpServer& server() { return m_server; }
    CashApi& api() { return *m_api; }
    CashHomeState& state() { return *m_state; }
    FakeHomeDialogs& dialogs() { return m_dialogs; }
    bool loggedOut() const { return m_loggedOut; }

    // Answers GET `path` with `body` (status 200 unless given).
    void serve(const QString& path, const QByteArray& body, int status = 200)
    {
        m_server.route("GET", path, HttpReply::json(status, body));
    }
    void serve(const QString& path, const HttpReply& reply) { m_server.route("GET", path, reply); }

    // Builds the session and the state; `stored` pre-fills the preferences.
    void open(const QList<std::pair<QString, QString>>& stored = {}, const QList<std::pair<QString, bool>>& flags = {},
              std::chrono::milliseconds getLimit = std::chrono::milliseconds(10'000))
    {
        auto store = std::make_shared<PreferencesStore>(m_folder.filePath(QStringLiteral("session.ini")));
        store->setText(QStringLiteral("ledravine_base"), m_server.baseUrl());
        store->setText(QStringLiteral("ledravine_token"), QStringLiteral("cloud-token"));
        store->setText(QStringLiteral("ledravine_username"), QStringLiteral("caisse1"));
        store->setText(QStringLiteral("ledravine_company"), QStringLiteral("Quincaillerie du Plateau"));
        for (const auto& [key, value] : stored)
            store->setText(key, value);
        for (const auto& [key, value] : flags)
            store->setFlag(key, value);
        RequestLimits limits;
        limits.cloudGet = limits.bridgeGet = getLimit;
        m_api = std::make_unique<CashApi>(CashApi::Options{QStringLiteral("https://cloud.invalid"), limits, store});
        ledravine::testsupport::waitFor(m_api->restore());
        m_state = std::make_unique<CashHomeState>(*m_api, m_dialogs, [this] { m_loggedOut = true; },
                                                  [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
    }

    // Waits until the refresh started by the state itself is over.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20'000);
    }

    // Every request since the last clear, as "path?query" (or the path alone).
    QStringList sent() const
    {
        QStringList lines;
        for (const auto& request : m_server.requests())
            lines << (request.hasQuery ? request.path + QLatin1Char('?') + request.query : request.path);
        return lines;
    }

private:
    QTemporaryDir m_folder;
    LocalHttpServer m_server;
    FakeHomeDialogs m_dialogs;
    std::unique_ptr<CashApi> m_api;
    std::unique_ptr<CashHomeState> m_state;
    bool m_loggedOut = false;
};

}  // namespace ledravine::testsupport
