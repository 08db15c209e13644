/*
 * Runs CashApi logins against two loopback HTTP servers, one playing the bridge and one the cloud,
 * and checks the resulting session, the error text and what is left in the settings file.
 * fixture() starts the servers, fills a store with an earlier session and restores it; attempt()
 * then logs in and turns the outcome into one string to compare. Discovery is aimed at closed
 * ports unless a test supplies a beacon responder. isPrivateHttp() is the exception: it checks the
 * address rule alone, with no server.
 */
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/preferences_store.h"
#include "support/beacon_responder.h"
#include "support/local_http_server.h"
#include "support/free_ports.h"
#include "support/wait_for.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using namespace std::chrono_literals;
namespace http = testsupport;

namespace {

// A login endpoint that accepts one account and answers with `role`.
http::LocalHttpServer::Handler loginHandler(const QByteArray& role, const QByteArray& token,
                                            const QByteArray& extra = QByteArray())
{
    // Captures by value, since the handler is called long after the arguments are gone. The
    // `false` makes a body that is not JSON come back as a discarded value instead of throwing
    // inside the server.
    return [=](const http::HttpRequest& request) {
        const Json body = Json::parse(request.body.toStdString(), nullptr, false);
        if (textAt(body, "username") != QLatin1String("awa") || textAt(body, "password") != QLatin1String(" pw "))
            return http::HttpReply::json(401, R"({"detail":"Identifiants invalides."})");
        Json answer{{"role", role.toStdString()}, {"token", token.toStdString()}};
        // update() overwrites keys that are already there, so `extra` can add account fields and
        // could also replace the role or token.
        if (!extra.isEmpty())
            answer.update(Json::parse(extra.toStdString()));
        return http::HttpReply::json(200, QByteArray::fromStdString(answer.dump()));
    };
}

// How a server behaves at login. OtherRole accepts the same name and password as Accepts but
// answers with the role "magasinier", so a refusal must come from the client.
enum class Peer { Accepts, Refuses, OtherRole, Unreachable };

}  // namespace

Q_DECLARE_METATYPE(Peer)

// The three sessions a login can open and what it leaves in the store.
class TestLogin final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Numbers the settings files, so that no fixture starts from what an earlier row stored.
    int m_files = 0;

    // Members are destroyed from last to first: the api goes before the store and the servers it
    // talks to.
    struct Fixture
    {
        http::LocalHttpServer bridge;
        http::LocalHttpServer cloud;
        QString bridgeUrl;
        QString storeFile;
        std::shared_ptr<PreferencesStore> store;
        std::unique_ptr<CashApi> api;
    };

    static void serve(http::LocalHttpServer& server, Peer peer, const QByteArray& token, const QByteArray& extra = {})
    {
        switch (peer) {
        case Peer::Accepts:
            server.route("POST", QStringLiteral("/api/v1/auth/login"), loginHandler("caisse", token, extra));
            break;
        case Peer::Refuses:
            server.route("POST", QStringLiteral("/api/v1/auth/login"),
                         http::HttpReply::json(401, R"({"detail":"Identifiants invalides."})"));
            break;
        case Peer::OtherRole:
            server.route("POST", QStringLiteral("/api/v1/auth/login"), loginHandler("magasinier", token));
            break;
        case Peer::Unreachable:
            // The port was taken by listen() and is now free again, so a connection to it is
            // refused at once and the test need not wait for a time limit.
            server.close();
            break;
        }
    }

    // A session that already had a cloud token and a company, as after a
    // restart; the discovery finds nothing unless a test sets a responder.
    std::unique_ptr<Fixture> fixture(Peer bridge, Peer cloud, DiscoveryScope scope = quietScope())
    {
        // A server that cannot listen gives a null fixture, which callers check with QVERIFY. That
        // macro returns without a value on failure, so it cannot be used in this function.
        auto f = std::make_unique<Fixture>();
        if (!f->bridge.listen() || !f->cloud.listen())
            return nullptr;
        // Both addresses are read before serve(), which may close the server they came from; the
        // tests still need the address of an unreachable peer.
        f->bridgeUrl = f->bridge.baseUrl();
        const QString cloudUrl = f->cloud.baseUrl();
        // The two servers hand out different tokens, so a test can tell which login a token came
        // from.
        serve(f->bridge, bridge, "lan-token");
        serve(f->cloud, cloud, "cloud-token",
              R"({"username":"Awa D.","company":"Boutique","account_owner":false,"can_edit_cash_movements":true})");
        f->storeFile = m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files));
        f->store = std::make_shared<PreferencesStore>(f->storeFile);
        // These values differ from what the servers answer, so a field that a login left alone can
        // be told from one it replaced. Both flags start false for the same reason.
        f->store->setText(QStringLiteral("ledravine_base"), QStringLiteral("https://previous.example"));
        f->store->setSecret(QStringLiteral("ledravine_token"), QStringLiteral("previous-token"));
        f->store->setText(QStringLiteral("ledravine_username"), QStringLiteral("ancien"));
        f->store->setText(QStringLiteral("ledravine_company"), QStringLiteral("Ancienne"));
        f->store->setFlag(QStringLiteral("ledravine_owner"), false);
        f->store->setFlag(QStringLiteral("ledravine_can_edit_movements"), false);
        RequestLimits limits;
        limits.bridgeLogin = limits.cloudLogin = 2s;
        f->api = std::make_unique<CashApi>(CashApi::Options{cloudUrl, limits, f->store, std::move(scope)});
        // Has to finish before a login is tried: the bridge-only outcomes expect values from this
        // earlier session to remain.
        testsupport::waitFor(f->api->restore());
        return f;
    }

    // Nothing answers on the closed ports, so no bridge is found, and the short limits keep that
    // empty search from slowing every login.
    static DiscoveryScope quietScope()
    {
        DiscoveryScope scope = DiscoveryScope::loopback();
        scope.queryPort = testsupport::closedTcpPort();
        scope.probePort = testsupport::closedTcpPort();
        scope.listeningWindow = 100ms;
        scope.healthTimeLimit = 500ms;
        return scope;
    }

    // Gives the attached bridge's address, "cloud only" when no bridge was attached, or "error: "
    // and the message. The name is typed with spaces around it and the server accepts just "awa",
    // so it must be trimmed; the password's spaces are part of it and must arrive untouched.
    static QString attempt(CashApi& api, const QString& address, std::optional<LanBridge> chosen = std::nullopt)
    {
        try {
            const auto attached =
                testsupport::waitFor(api.login(address, QStringLiteral("  awa "), QStringLiteral(" pw "), chosen));
            return attached ? attached->baseUrl : QStringLiteral("cloud only");
        } catch (const std::exception& error) {
            return QStringLiteral("error: ") + clean(error);
        }
    }

private Q_SLOTS:
    void isPrivateHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("localhost") << "http://localhost:8120" << true;
        QTest::newRow("loopback") << "http://127.0.0.1:8120" << true;
        QTest::newRow("other loopback address") << "http://127.0.0.2:8120" << false;
        QTest::newRow("10/8") << "http://10.1.2.3:8120" << true;
        QTest::newRow("name starting like 10/8") << "http://10.anything.x.y" << false;
        QTest::newRow("name ending in a private address") << "http://10.1.1.1.evil.example.com" << false;
        QTest::newRow("name with a private first label") << "http://10.evil.example.com" << false;
        QTest::newRow("octal first part, really 8.1.1.1") << "http://010.1.1.1" << false;
        QTest::newRow("octal first part, really 122.22.1.1") << "http://0172.22.1.1" << false;
        QTest::newRow("leading zero elsewhere") << "http://10.01.1.1" << false;
        QTest::newRow("hexadecimal part") << "http://0xa.1.1.1" << false;
        QTest::newRow("part above 255") << "http://10.1.1.256" << false;
        QTest::newRow("signed part") << "http://10.+1.1.1" << false;
        // What stands before `@` is a user name; the host here is 8.8.8.8.
        QTest::newRow("user part hiding the host") << "http://10.0.0.1@8.8.8.8" << false;
        QTest::newRow("zero parts") << "http://10.0.0.0:8120" << true;
        QTest::newRow("192.168") << "http://192.168.1.10" << true;
        QTest::newRow("192.169") << "http://192.169.1.10" << false;
        // The private block runs from 172.16 to 172.31. These four rows test both ends and the
        // first value beyond each.
        QTest::newRow("172.31") << "http://172.31.0.5" << true;
        QTest::newRow("172.16") << "http://172.16.0.5" << true;
        QTest::newRow("172.32") << "http://172.32.0.5" << false;
        QTest::newRow("172.15") << "http://172.15.0.5" << false;
        QTest::newRow("scheme in capitals") << "HTTP://10.0.0.1" << true;
        QTest::newRow("https is not a bridge") << "https://10.0.0.1" << false;
        QTest::newRow("public address") << "http://8.8.8.8" << false;
        QTest::newRow("three parts") << "http://10.0.0" << false;
        QTest::newRow("host name") << "http://caisse.local" << false;
        QTest::newRow("not a URL") << "::::" << false;
        QTest::newRow("empty") << "" << false;
    }

    void isPrivateHttp()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPrivate);
        QCOMPARE(CashApi::isPrivateHttp(address), isPrivate);
    }

    // "bridge" in the result column is a marker that outcomes() replaces with the bridge's real
    // address, since its port is not known until the server listens.
    void outcomes_data()
    {
        QTest::addColumn<Peer>("bridge");
        QTest::addColumn<Peer>("cloud");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("lanActive");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<QString>("company");

        QTest::newRow("hybrid") << Peer::Accepts << Peer::Accepts << "bridge"
                                << "cloud-token" << true << "Awa D." << false << true << "Boutique";
        // A bridge that refuses or cannot be reached does not fail the login as long as the cloud
        // accepts; the session simply has no bridge.
        QTest::newRow("cloud only, typed bridge refused")
            << Peer::Refuses << Peer::Accepts << "cloud only"
            << "cloud-token" << false << "Awa D." << false << true << "Boutique";
        QTest::newRow("cloud only, typed bridge unreachable")
            << Peer::Unreachable << Peer::Accepts << "cloud only"
            << "cloud-token" << false << "Awa D." << false << true << "Boutique";
        // The cloud knows the account but not in a usable role, so name and owner flag stay as
        // stored. In the next two rows the cloud gave no account at all, and the name becomes the
        // typed "awa" with the owner flag true. The earlier token and company remain in all three.
        QTest::newRow("bridge only, cloud refuses the role")
            << Peer::Accepts << Peer::OtherRole << "bridge"
            << "previous-token" << true << "ancien" << false << true << "Ancienne";
        QTest::newRow("bridge only, cloud unreachable")
            << Peer::Accepts << Peer::Unreachable << "bridge"
            << "previous-token" << true << "awa" << true << true << "Ancienne";
        QTest::newRow("bridge only, cloud refuses the password")
            << Peer::Accepts << Peer::Refuses << "bridge"
            << "previous-token" << true << "awa" << true << true << "Ancienne";
    }

    void outcomes()
    {
        QFETCH(Peer, bridge);
        QFETCH(Peer, cloud);
        QFETCH(QString, result);
        QFETCH(QString, token);
        QFETCH(bool, lanActive);
        QFETCH(QString, username);
        QFETCH(bool, owner);
        QFETCH(bool, canEdit);
        QFETCH(QString, company);

        auto f = fixture(bridge, cloud);
        QVERIFY(f);
        const QString bridgeAddress = f->bridgeUrl;
        const QString cloudAddress = f->api->cloudDefault();
        // The address is typed with spaces around it and two slashes at its end; the attached
        // address must come back without them.
        QCOMPARE(attempt(*f->api, QStringLiteral(" %1// ").arg(bridgeAddress)),
                 result == QLatin1String("bridge") ? bridgeAddress : result);
        QCOMPARE(f->api->token(), token);
        QCOMPARE(f->api->lanActive(), lanActive);
        QCOMPARE(f->api->lanBaseUrl(), lanActive ? bridgeAddress : QString());
        QCOMPARE(f->api->username(), username);
        QCOMPARE(f->api->accountOwner(), owner);
        QCOMPARE(f->api->canEditMovements(), canEdit);
        QCOMPARE(f->api->company(), company);
        // A typed bridge address sends the cloud part to the default cloud.
        QCOMPARE(f->api->baseUrl(), cloudAddress);

        // The next start restores the same session.
        CashApi restored(CashApi::Options{QStringLiteral("https://other.example"),
                                          {},
                                          std::make_shared<PreferencesStore>(f->storeFile)});
        // A second store reads the same file, so this sees what was really written. The default
        // cloud given here is a different one, which shows that the stored address wins over the
        // default.
        testsupport::waitFor(restored.restore());
        QCOMPARE(restored.baseUrl(), cloudAddress);
        QCOMPARE(restored.token(), token);
        QCOMPARE(restored.lanActive(), lanActive);
        QCOMPARE(restored.lanToken(), lanActive ? QStringLiteral("lan-token") : QString());
        QCOMPARE(restored.username(), username);
        QCOMPARE(restored.accountOwner(), owner);
        QCOMPARE(restored.canEditMovements(), canEdit);
        QSettings raw(f->storeFile, QSettings::IniFormat);
        // Read past the store, directly from the file. The tokens used here all contain the word
        // "token", so finding it would mean one was written in plain text. Without a bridge the
        // second value is empty and passes as well.
        QVERIFY(!raw.value(QStringLiteral("ledravine_token")).toString().contains(QLatin1String("token")));
        QVERIFY(!raw.value(QStringLiteral("ledravine_lan_token")).toString().contains(QLatin1String("token")));
    }

    void failures_data()
    {
        QTest::addColumn<Peer>("bridge");
        QTest::addColumn<Peer>("cloud");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        const QString https = QStringLiteral("Utilisez une adresse HTTPS, ou un pont local détecté.");
        QTest::newRow("public plain http") << Peer::Accepts << Peer::Accepts << "http://172.32.0.5:8120" << https;
        QTest::newRow("http to a public host") << Peer::Accepts << Peer::Accepts << "http://caisse.example" << https;
        QTest::newRow("https in capitals is not https")
            << Peer::Accepts << Peer::Accepts << "HTTPS://caisse.example" << https;
        // When both sides fail, the message shown is the cloud's and not the bridge's
        // "Identifiants invalides."
        QTest::newRow("no bridge, cloud refuses the role")
            << Peer::Refuses << Peer::OtherRole << "bridge"
            << "Ce compte est réservé au magasinier. Activez un compte LEDRAVINE dans le bridge.";
        QTest::newRow("no bridge, wrong password") << Peer::Refuses << Peer::Refuses << "bridge"
                                                   << "Identifiants invalides.";
        QTest::newRow("no bridge, cloud unreachable") << Peer::Unreachable << Peer::Unreachable << "bridge"
                                                      << "Connexion refusée par 127.0.0.1.";
    }

    void failures()
    {
        QFETCH(Peer, bridge);
        QFETCH(Peer, cloud);
        QFETCH(QString, address);
        QFETCH(QString, message);
        auto f = fixture(bridge, cloud);
        QVERIFY(f);
        // Adds a bridge to the earlier session, then restores again so that the api holds it too.
        // The token is written with setText() and not setSecret(), and the bridge must still count
        // as active in the rows refused early.
        f->store->setText(QStringLiteral("ledravine_lan_base"), QStringLiteral("http://10.9.9.9:8120"));
        f->store->setText(QStringLiteral("ledravine_lan_token"), QStringLiteral("old-lan"));
        testsupport::waitFor(f->api->restore());
        // Rows refused for their address stop before the bridge phase, so their stored bridge must
        // survive; the others must lose it.
        const bool refusedBeforeAnything = message.startsWith(QLatin1String("Utilisez"));
        if (address == QLatin1String("bridge"))
            address = f->bridgeUrl;
        QCOMPARE(attempt(*f->api, address), QStringLiteral("error: ") + message);

        // The session keys keep the previous session; the bridge keys are
        // cleared once the bridge phase ran.
        QSettings raw(f->storeFile, QSettings::IniFormat);
        QCOMPARE(raw.value(QStringLiteral("ledravine_base")).toString(), QStringLiteral("https://previous.example"));
        QCOMPARE(raw.value(QStringLiteral("ledravine_username")).toString(), QStringLiteral("ancien"));
        QCOMPARE(f->store->secret(QStringLiteral("ledravine_token")), QStringLiteral("previous-token"));
        QCOMPARE(raw.contains(QStringLiteral("ledravine_lan_base")), refusedBeforeAnything);
        QCOMPARE(f->api->lanActive(), refusedBeforeAnything);
    }

    void httpsAddressIsNormalised()
    {
        auto f = fixture(Peer::Refuses, Peer::Accepts);
        QVERIFY(f);
        // Nothing listens on this port, so the login has to fail. That is enough here: baseUrl()
        // must hold the trimmed address even after a failed attempt.
        const QString https = QStringLiteral("https://127.0.0.1:%1").arg(testsupport::closedTcpPort());
        QVERIFY(attempt(*f->api, QStringLiteral("  %1// ").arg(https)).startsWith(QLatin1String("error: ")));
        QCOMPARE(f->api->baseUrl(), https);
    }

    void secondBridgeAttachedWhenTheFirstRefuses()
    {
        // Two cash-ready bridges announced by beacon; "A" sorts first and
        // refuses the password, "B" accepts.
        http::LocalHttpServer first;
        http::LocalHttpServer second;
        http::LocalHttpServer notReady;
        QVERIFY(first.listen() && second.listen() && notReady.listen());
        // "cash_ready" here and "cash" on the second server both mark a bridge as usable; the
        // third has neither key.
        first.route("GET", QStringLiteral("/health"),
                    http::HttpReply::json(200, R"({"service":"QUENTARIUM","company":"A","cash_ready":true})"));
        second.route("GET", QStringLiteral("/health"),
                     http::HttpReply::json(200, R"({"service":"QUENTARIUM","company":"B","cash":true})"));
        // Company "0" would sort before "A", and this server accepts the login below. If it were
        // not left out for lacking a cash key, it would be tried first and attached.
        notReady.route("GET", QStringLiteral("/health"),
                       http::HttpReply::json(200, R"({"service":"QUENTARIUM","company":"0"})"));
        first.route("POST", QStringLiteral("/api/v1/auth/login"), http::HttpReply::json(401, R"({"detail":"Refusé"})"));
        second.route("POST", QStringLiteral("/api/v1/auth/login"), loginHandler("caisse", "second-token"));
        notReady.route("POST", QStringLiteral("/api/v1/auth/login"), loginHandler("caisse", "not-ready"));

        testsupport::BeaconResponder responder;
        QVERIFY(responder.listen());
        // Announced with the second bridge first, so the order of attempts has to come from
        // sorting and not from arrival.
        responder.setBeacons({testsupport::BeaconResponder::beaconFor(second.port()),
                              testsupport::BeaconResponder::beaconFor(first.port()),
                              testsupport::BeaconResponder::beaconFor(notReady.port())});
        DiscoveryScope scope = quietScope();
        scope.queryPort = responder.port();
        scope.listeningWindow = 300ms;

        auto f = fixture(Peer::Refuses, Peer::Accepts, scope);
        QVERIFY(f);
        // The typed address is the cloud's, so the bridge must come from discovery. The fixture's
        // own bridge is not announced and plays no part.
        QCOMPARE(attempt(*f->api, f->api->cloudDefault()), second.baseUrl());
        QCOMPARE(f->api->lanToken(), QStringLiteral("second-token"));
        QCOMPARE(f->api->lanLabel(), QStringLiteral("B"));
        // Exactly one attempt: the first bridge was tried, and its refusal moved the login on
        // instead of being repeated.
        QCOMPARE(first.count("POST", QStringLiteral("/api/v1/auth/login")), 1);
        QCOMPARE(notReady.count("POST", QStringLiteral("/api/v1/auth/login")), 0);
        QCOMPARE(f->api->token(), QStringLiteral("cloud-token"));
    }

    void chosenBridgeNotReadyIsNotTried()
    {
        auto f = fixture(Peer::Accepts, Peer::Accepts);
        QVERIFY(f);
        // The last field is false, and the chosen bridge must then be left alone although it would
        // accept the login. chosenBridgeLabel() passes true and gets attached.
        const LanBridge chosen{f->bridgeUrl, QStringLiteral("Boutique"), QStringLiteral("SRV"), false};
        const quint16 cloudPort = testsupport::closedTcpPort();
        // The cloud port is closed too, so the error can only be the cloud's.
        QCOMPARE(attempt(*f->api, QStringLiteral("https://127.0.0.1:%1").arg(cloudPort), chosen),
                 QStringLiteral("error: Connexion refusée par 127.0.0.1."));
        QCOMPARE(f->bridge.requests().size(), 0);
        QVERIFY(!f->api->lanActive());
    }

    void chosenBridgeLabel()
    {
        auto f = fixture(Peer::Accepts, Peer::Accepts);
        QVERIFY(f);
        const LanBridge chosen{f->bridge.baseUrl(), QString(), QStringLiteral("SRV-SAGE"), true};
        QCOMPARE(attempt(*f->api, f->api->cloudDefault(), chosen), f->bridge.baseUrl());
        // The chosen bridge has no company name, so the label is built from its address and third
        // field; with a company, as in the beacon test, the label is that name.
        QCOMPARE(f->api->lanLabel(), f->bridge.baseUrl() + QStringLiteral(" · SRV-SAGE"));
        // The login must be the first request the chosen bridge receives, with no health check
        // before it.
        const auto body = Json::parse(f->bridge.requests().first().body.toStdString());
        // Compared as text, which fixes the order of the two fields and rules out a third. The
        // check below makes sure the token of the earlier session is not sent along.
        QCOMPARE(body.dump(), std::string(R"({"username":"awa","password":" pw "})"));
        QVERIFY(!f->bridge.requests().first().hasHeader("Authorization"));
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "test_login.moc"
