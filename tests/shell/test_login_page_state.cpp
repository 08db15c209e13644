/*
 * Tests the logic behind the login screen without any widget: opening values, search, chips, info
 * line, errors and login. startBridges() starts local HTTP servers and hands their beacons to the
 * responder, makeApi() restores a CashApi whose search asks that responder, and the tests then run
 * detect() or login() to the end with waitFor(). Bridges, beacons and cloud routes are shared, so
 * a test that searches first sets its own bridges, and one that logs in to the cloud first sets
 * its own reply.
 */
#include "cash_api/cash_api.h"
#include "cash_api/preferences_store.h"
#include "cash_api/session_keys.h"
#include "support/stored_session.h"
#include "platform/secret_protection.h"
#include "shell/login_page_state.h"
#include "support/beacon_responder.h"
#include "support/local_http_server.h"
#include "support/free_ports.h"
#include "support/wait_for.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using namespace std::chrono_literals;
namespace http = testsupport;

namespace {

// What one fake bridge says of itself in its health reply. `ready` is sent as cash_ready and
// decides which bridge the search prefers.
struct BridgeSpec
{
    QByteArray company;
    QByteArray server;
    bool ready;
};

}  // namespace

using BridgeSpecs = QList<BridgeSpec>;
Q_DECLARE_METATYPE(BridgeSpecs)

// The login screen's search, chips, info line and login, driven without
// pixels against bridges and a cloud on 127.0.0.1.
class TestLoginPageState final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Gives each CashApi a preferences file of its own, so no session passes from one test to
    // another.
    int m_files = 0;
    std::vector<std::unique_ptr<http::LocalHttpServer>> m_bridges;
    http::BeaconResponder m_responder;
    http::LocalHttpServer m_cloud;

    // `storedToken` is written as the store holds it, protected or not.
    std::unique_ptr<CashApi> makeApi(const QString& storedToken = {})
    {
        const QString file = m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files));
        // Written before the session is restored from the same file, so that the restore meets
        // this token.
        if (!storedToken.isEmpty())
            PreferencesStore(file).setText(Keys::token, storedToken);
        DiscoveryScope scope = DiscoveryScope::loopback();
        scope.queryPort = m_responder.port();
        // A port nobody listens on: bridges are found through their beacons or not at all.
        scope.probePort = testsupport::closedTcpPort();
        scope.listeningWindow = 250ms;
        scope.healthTimeLimit = 500ms;
        RequestLimits limits;
        // Both kinds of login give up after two seconds, so an address that never answers cannot
        // hold up the run.
        limits.bridgeLogin = limits.cloudLogin = 2s;
        // The restored address differs from the cloud default, so a test can tell which of the two
        // the address field shows.
        return testsupport::restoredSession(
            file, {.baseUrl = QStringLiteral("https://restored.example"), .username = QStringLiteral("awa")},
            CashApi::Options{m_cloud.baseUrl(), limits, {}, scope});
    }

    // Replaces the bridges of the previous test by the given ones; an empty list means that a
    // search finds nothing. It returns void because QVERIFY leaves the function with a bare
    // return.
    void startBridges(const BridgeSpecs& specs)
    {
        // Destroys the earlier servers, so only the bridges of the current test can answer.
        m_bridges.clear();
        QByteArrayList beacons;
        for (const BridgeSpec& spec : specs) {
            auto server = std::make_unique<http::LocalHttpServer>();
            QVERIFY(server->listen());
            const Json health{{"service", "QUENTARIUM"},
                              {"company", spec.company.toStdString()},
                              {"server", spec.server.toStdString()},
                              {"cash_ready", spec.ready}};
            server->route("GET", QStringLiteral("/health"),
                          http::HttpReply::json(200, QByteArray::fromStdString(health.dump())));
            // A bridge accepts any login and hands out its own token, "lan", which differs from
            // the "t" of the cloud.
            server->route("POST", QStringLiteral("/api/v1/auth/login"),
                          http::HttpReply::json(200, R"({"role":"caisse","token":"lan"})"));
            beacons << http::BeaconResponder::beaconFor(server->port());
            m_bridges.push_back(std::move(server));
        }
        // Set last, once each announced server is listening and has its routes.
        m_responder.setBeacons(beacons);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_responder.listen());
        QVERIFY(m_cloud.listen());
    }

    void opensWithTheSession()
    {
        const auto api = makeApi();
        LoginPageState state(*api, [] {});
        // The fields start from the stored session, not from the cloud default. The password is
        // not filled in.
        QCOMPARE(state.addressField(), QStringLiteral("https://restored.example"));
        QCOMPARE(state.userField(), QStringLiteral("awa"));
        QVERIFY(state.passwordField().isEmpty());
    }

    void detect_data()
    {
        QTest::addColumn<BridgeSpecs>("bridges");
        QTest::addColumn<int>("chips");
        QTest::addColumn<QString>("chosenCompany");
        QTest::addColumn<QString>("info");

        // CLOUD here and ADDRESS further down stand for URLs whose ports are known only at run
        // time; detect() puts them in before it compares.
        QTest::newRow("no bridge") << BridgeSpecs{} << 0 << ""
                                   << "Aucun pont local. Connexion cloud CLOUD";
        QTest::newRow("one bridge with server") << BridgeSpecs{{"Boutique", "SRV-SAGE", true}} << 1 << "Boutique"
                                                << "Pont détecté : Boutique (SRV-SAGE)";
        // "Alpha" sorts first but is not ready, so the choice falls on "Zulu".
        QTest::newRow("ready one chosen first") << BridgeSpecs{{"Alpha", "", false}, {"Zulu", "", true}} << 2 << "Zulu"
                                                << "Pont détecté : Zulu";
        // Announced as Beta, then Alpha. With none ready, the first by name is chosen, not the
        // first to be announced.
        QTest::newRow("none ready: the first") << BridgeSpecs{{"Beta", "", false}, {"Alpha", "", false}} << 2 << "Alpha"
                                               << "Pont détecté : Alpha";
        // The limit applies to the chips only: detect() also checks that the full list still holds
        // all six.
        QTest::newRow("six bridges, four chips") << BridgeSpecs{{"A", "", true}, {"B", "", true}, {"C", "", true},
                                                                {"D", "", true}, {"E", "", true}, {"F", "", true}}
                                                 << 4 << "A"
                                                 << "Pont détecté : A";
        QTest::newRow("empty company shows the address") << BridgeSpecs{{"", "SRV", true}} << 1 << ""
                                                         << "Pont détecté : ADDRESS (SRV)";
    }

    void detect()
    {
        QFETCH(BridgeSpecs, bridges);
        QFETCH(int, chips);
        QFETCH(QString, chosenCompany);
        QFETCH(QString, info);
        startBridges(bridges);
        const auto api = makeApi();
        LoginPageState state(*api, [] {});
        // An address typed beforehand must give way to the result of the search, be it the chosen
        // bridge or, with none found, the cloud default.
        state.setAddressField(QStringLiteral("https://typed.example"));

        // detect() runs up to its first wait before it returns, so the checks that follow see the
        // search under way without any turn of the event loop.
        auto running = state.detect();
        // The search shows before anything is found.
        QVERIFY(state.detecting());
        QCOMPARE(state.info(), QStringLiteral("Recherche du pont QUENTARIUM…"));
        testsupport::waitFor(std::move(running));
        QVERIFY(!state.detecting());

        QCOMPARE(state.bridges().size(), bridges.size());
        QCOMPARE(state.chipBridges().size(), chips);
        if (bridges.isEmpty()) {
            QVERIFY(!state.chosenBridge());
            QCOMPARE(state.addressField(), api->cloudDefault());
            QCOMPARE(state.info(), QString(info).replace(QLatin1String("CLOUD"), api->cloudDefault()));
            return;
        }
        QVERIFY(state.chosenBridge());
        QCOMPARE(state.chosenBridge()->company, chosenCompany);
        QCOMPARE(state.addressField(), state.chosenBridge()->baseUrl);
        QCOMPARE(state.info(), QString(info).replace(QLatin1String("ADDRESS"), state.chosenBridge()->baseUrl));
        // The expected company serves only to pick the case: a chip shows its company, or its
        // address when the company is empty.
        QCOMPARE(LoginPageState::chipLabel(state.chipBridges().first()),
                 chosenCompany.isEmpty() ? state.chipBridges().first().baseUrl : state.chipBridges().first().company);
    }

    void choosingAChip()
    {
        startBridges({{"Boutique", "SRV", true}, {"", "SRV-2", true}});
        const auto api = makeApi();
        LoginPageState state(*api, [] {});
        testsupport::waitFor(state.detect());
        // An empty company sorts first.
        const LanBridge unnamed = state.bridges().at(0);
        QVERIFY(unnamed.company.isEmpty());
        QCOMPARE(LoginPageState::chipLabel(unnamed), unnamed.baseUrl);
        state.chooseBridge(unnamed);
        QCOMPARE(*state.chosenBridge(), unnamed);
        QCOMPARE(state.addressField(), unnamed.baseUrl);
        // Two spaces follow the colon because the empty company name is still written between
        // them. A choice by hand also reads differently from a detection: "Pont choisi" with a dot
        // instead of "Pont détecté" with brackets.
        QCOMPARE(state.info(), QStringLiteral("Pont choisi :  · SRV-2"));
    }

    void wrongPasswordShowsTheCloudDetail()
    {
        startBridges({});
        // The delay leaves time to see busy() while the reply is pending.
        m_cloud.route("POST", QStringLiteral("/api/v1/auth/login"),
                      http::HttpReply::json(401, R"({"detail":"Mot de passe incorrect."})").after(200ms));
        const auto api = makeApi();
        bool loggedIn = false;
        LoginPageState state(*api, [&] { loggedIn = true; });
        // The slash at the end must do no harm: the login still has to reach the cloud's route and
        // bring back its detail.
        state.setAddressField(api->cloudDefault() + QStringLiteral("/"));
        state.setPasswordField(QStringLiteral("faux"));
        auto running = state.login();
        QVERIFY(state.busy());
        testsupport::waitFor(std::move(running));
        QVERIFY(!state.busy());
        QVERIFY(!loggedIn);
        QCOMPARE(state.error(), QStringLiteral("Mot de passe incorrect."));
        // A refusal leaves the password in place for correction.
        QCOMPARE(state.passwordField(), QStringLiteral("faux"));
    }

    void successCallsOnLoggedIn()
    {
        startBridges({});
        m_cloud.route(
            "POST", QStringLiteral("/api/v1/auth/login"),
            http::HttpReply::json(200, R"({"role":"caisse","token":"t","username":"awa","company":"Boutique"})"));
        const auto api = makeApi();
        bool loggedIn = false;
        LoginPageState state(*api, [&] { loggedIn = true; });
        // Nothing is expected to answer on port 1, and there is no bridge to fall back on, so this
        // first login must fail without calling the callback.
        state.setAddressField(QStringLiteral("https://127.0.0.1:1"));
        testsupport::waitFor(state.login());
        QVERIFY2(!loggedIn, "an unreachable https cloud with no bridge is a failure");
        QVERIFY(!state.error().isEmpty());
        // The second try uses the same state object, so it also shows that a success clears the
        // error left by the failure.
        state.setAddressField(api->cloudDefault());
        testsupport::waitFor(state.login());
        QVERIFY(loggedIn);
        QCOMPARE(api->token(), QStringLiteral("t"));
        QVERIFY(state.error().isEmpty());
    }

    // A stored token that cannot be read back is said on the login screen
    // through the search, and ends with the next login attempt.
    void unreadableSessionIsSaidUntilTheLogin()
    {
        startBridges({});
        m_cloud.route("POST", QStringLiteral("/api/v1/auth/login"),
                      http::HttpReply::json(200, R"({"role":"caisse","token":"t","username":"awa"})"));
        const auto api =
            makeApi(QString::fromLatin1(platform::kProtectedPrefix) + QStringLiteral("c2NlbGzDqSBhaWxsZXVycw=="));
        const QString notice = QStringLiteral("La session enregistrée n’a pas pu être relue : reconnectez-vous.");
        // The notice is there as soon as the state is built, before any search or login.
        LoginPageState state(*api, [] {});
        QCOMPARE(state.error(), notice);
        testsupport::waitFor(state.detect());
        QCOMPARE(state.error(), notice);
        // The first state has used up the notice: a second one on the same CashApi starts without
        // an error.
        QVERIFY2(LoginPageState(*api, [] {}).error().isEmpty(), "said once");

        state.setAddressField(api->cloudDefault());
        testsupport::waitFor(state.login());
        QVERIFY(state.error().isEmpty());
    }

    void discardedDuringTheSearchChangesNothing()
    {
        // One bridge, so the search has a result to deliver after its state is gone.
        startBridges({{"Boutique", "", true}});
        const auto api = makeApi();
        // Created with new because it has to be destroyed halfway, while the search is still
        // waiting. The CashApi it refers to lives on until the end of the test.
        auto* state = new LoginPageState(*api, [] {});
        auto running = state->detect();
        delete state;
        // Runs the search to its end without its owner. There is no value left to compare: the
        // test passes when the task finishes and nothing breaks on the way.
        testsupport::waitFor(std::move(running));
    }
};

// No application with windows is needed, as the state works without widgets.
QTEST_GUILESS_MAIN(TestLoginPageState)
#include "test_login_page_state.moc"
