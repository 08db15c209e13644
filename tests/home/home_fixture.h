#pragma once

#include "cash_api/cash_api.h"
#include "home/cash_home_state.h"
#include "support/local_http_server.h"
#include "support/stored_session.h"

#include "fake_windows.h"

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
    FakeWindows& windows() { return m_windows; }
    // Every message the state raised for the message bar.
    const QStringList& messages() const { return m_messages; }
    const QList<std::chrono::milliseconds>& messageTimes() const { return m_messageTimes; }
    bool loggedOut() const { return m_loggedOut; }

    // Answers GET `path` with `body` (status 200 unless given).
    void serve(const QString& path, const QByteArray& body, int status = 200)
    {
        m_server.route("GET", path, HttpReply::json(status, body));
    }
    void serve(const QString& path, const HttpReply& reply) { m_server.route("GET", path, reply); }

    // Builds a cloud session of "caisse1" on the server, with `session`'s
    // rights and bridge, then the state.
    void open(StoredSession session = {}, std::chrono::milliseconds getLimit = std::chrono::milliseconds(10'000))
    {
        session.baseUrl = m_server.baseUrl();
        session.token = QStringLiteral("cloud-token");
        session.username = QStringLiteral("caisse1");
        session.company = QStringLiteral("Quincaillerie du Plateau");
        CashApi::Options options;
        options.cloudBaseUrl = QStringLiteral("https://cloud.invalid");
        options.limits.cloudGet = options.limits.bridgeGet = getLimit;
        m_api = restoredSession(m_folder.filePath(QStringLiteral("session.ini")), session, options);
        m_state = std::make_unique<CashHomeState>(
            *m_api, [this] { m_loggedOut = true; }, [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
        QObject::connect(m_state.get(), &CashHomeState::message, m_state.get(),
                         [this](const QString& text, std::chrono::milliseconds duration) {
                             m_messages << text;
                             m_messageTimes << duration;
                         });
    }

    // Shows `section` and waits for its refresh.
    void showSection(HomeSection section)
    {
        m_state->select(section);
        settle();
    }

    // Waits until the refresh started by the state itself is over.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20'000); }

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
    FakeWindows m_windows;
    QStringList m_messages;
    QList<std::chrono::milliseconds> m_messageTimes;
    std::unique_ptr<CashApi> m_api;
    std::unique_ptr<CashHomeState> m_state;
    bool m_loggedOut = false;
};

}  // namespace ledravine::testsupport
