/*
 * Drives the real login page, with its buttons, chips and fields, against servers on this machine.
 * A beacon responder announces the bridges, small HTTP servers play their health check, and
 * another plays the cloud. The page starts a search as soon as it opens, so each test waits for
 * that search to end before it acts. Responder and cloud are shared by all tests: beacons and
 * routes set by one stay until another replaces them, and the first test relies on the six bridges
 * set up in initTestCase().
 */
#include "cash_api/cash_api.h"
#include "cash_api/preferences_store.h"
#include "shell/login_page.h"
#include "shell/login_page_state.h"
#include "support/beacon_responder.h"
#include "support/free_ports.h"
#include "support/local_http_server.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/choice_chip.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using namespace std::chrono_literals;
namespace http = testsupport;

// The login screen as the cashier sees it: fields, buttons and chips follow
// the search and the login.
class TestLoginPage final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    http::BeaconResponder m_responder;
    http::LocalHttpServer m_cloud;
    // Keeps the six bridges of initTestCase() listening for the whole run, since the beacons name
    // their ports.
    std::vector<std::unique_ptr<http::LocalHttpServer>> m_bridges;

    // Builds a restored CashApi whose search can reach the test's own responder only. All tests
    // share one prefs.ini, so whatever one stores is there for the next.
    std::unique_ptr<CashApi> makeApi()
    {
        auto store = std::make_shared<PreferencesStore>(m_folder.filePath(QStringLiteral("prefs.ini")));
        DiscoveryScope scope = DiscoveryScope::loopback();
        scope.queryPort = m_responder.port();
        // Nothing listens on this port, so bridges can be found through the beacons alone.
        scope.probePort = testsupport::closedTcpPort();
        // Keeps each search short, far below the 5 seconds the tests allow for it.
        scope.listeningWindow = 300ms;
        auto api = std::make_unique<CashApi>(CashApi::Options{m_cloud.baseUrl(), {}, store, scope});
        testsupport::waitFor(api->restore());
        return api;
    }

    // Tells three cases apart: the text of a shown label, an empty string for a hidden one, and
    // "<missing>" when no label has that accessible name. A check for "no error" therefore fails
    // if the label itself disappears.
    static QString labelText(const QWidget& page, const QString& name)
    {
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            if (label->accessibleName() == name)
                return label->isVisibleTo(&page) ? label->text() : QString();
        }
        return QStringLiteral("<missing>");
    }

    // Matches the start of the text because the captions change with the state: "Détecter" finds
    // the search button at rest, but not while it reads "Détection…". Null when nothing matches.
    static ui::Button* button(const QWidget& page, const QString& prefix)
    {
        for (ui::Button* candidate : page.findChildren<ui::Button*>()) {
            if (candidate->text().startsWith(prefix))
                return candidate;
        }
        return nullptr;
    }

    // A bridge answering the health check for `company`; null when it cannot listen.
    static std::unique_ptr<http::LocalHttpServer> bridgeFor(const char* company)
    {
        auto server = std::make_unique<http::LocalHttpServer>();
        if (!server->listen())
            return nullptr;
        const Json health{{"service", "QUENTARIUM"}, {"company", company}, {"server", "SRV"}, {"cash", true}};
        server->route("GET", QStringLiteral("/health"),
                      http::HttpReply::json(200, QByteArray::fromStdString(health.dump())));
        return server;
    }

    // No bridge around, and a cloud that refuses every login after 300 ms.
    void refuseLoginsSlowly()
    {
        // Without a bridge the login can only go to the cloud. This has to be set before the page
        // is built, as the page searches on opening.
        m_responder.setBeacons({});
        // The delay keeps the login pending long enough for the tests to look at the disabled
        // buttons.
        m_cloud.route("POST", QStringLiteral("/api/v1/auth/login"),
                      http::HttpReply::json(401, R"({"detail":"Mot de passe incorrect."})").after(300ms));
    }

    static ui::ChoiceChip* chip(const QWidget& page, const QString& text)
    {
        for (ui::ChoiceChip* candidate : page.findChildren<ui::ChoiceChip*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // Writes a picture only when LEDRAVINE_SCREENSHOTS names a folder. The result of the save is
    // ignored, so a missing folder does not fail a test.
    static void saveShot(QWidget& page, const QString& name)
    {
        const QString folder = qEnvironmentVariable("LEDRAVINE_SCREENSHOTS");
        if (!folder.isEmpty())
            page.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Before any page is built, so that sizes and layouts are those of the real theme.
        ui::applyTheme(*qApp);
        QVERIFY(m_responder.listen());
        QVERIFY(m_cloud.listen());
        QByteArrayList beacons;
        // Six companies, two more than the page has chips for, and not in alphabetical order, so
        // both the limit and the sorting show.
        for (const char* company : {"Boutique Centre", "Dépôt", "Annexe", "Marché", "Port", "Gare"}) {
            auto server = std::make_unique<http::LocalHttpServer>();
            QVERIFY(server->listen());
            const Json health{{"service", "QUENTARIUM"}, {"company", company}, {"server", "SRV"}, {"cash", true}};
            server->route("GET", QStringLiteral("/health"),
                          http::HttpReply::json(200, QByteArray::fromStdString(health.dump())));
            // The port is known only once the server listens.
            beacons << http::BeaconResponder::beaconFor(server->port());
            m_bridges.push_back(std::move(server));
        }
        m_responder.setBeacons(beacons);
    }

    void searchAtOpeningThenChips()
    {
        // Declared before the page, which refers to it, so it is destroyed after the page.
        const auto api = makeApi();
        LoginPage page(*api, [] {});
        page.resize(1280, 720);
        page.show();
        // The first paint already shows the search.
        ui::Button* detect = button(page, QStringLiteral("Détection…"));
        QVERIFY(detect);
        QVERIFY(!detect->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().detecting(), 5000);
        QCOMPARE(detect->text(), QStringLiteral("Détecter le pont local"));
        QVERIFY(detect->isEnabled());
        const auto chips = page.findChildren<ui::ChoiceChip*>();
        // Six bridges answered, but the page offers four at most.
        QCOMPARE(chips.size(), 4);
        QCOMPARE(chips.first()->text(), QStringLiteral("Annexe"));
        QCOMPARE(chips.first()->accessibleName(), QStringLiteral("Annexe"));
        QCOMPARE(page.findChild<ui::TextField*>()->text(), page.state().chosenBridge()->baseUrl);
        QCOMPARE(labelText(page, QStringLiteral("Erreur")), QString());
        // The row is laid out again after the text change, on the next pass.
        QTRY_VERIFY2(detect->width() >= detect->sizeHint().width(), "the detect button is not cut");
        saveShot(page, QStringLiteral("login-1280x720"));

        // Chips are sorted by company and not by order of reply: "Dépôt" was announced second but
        // stands third, after "Annexe" and "Boutique Centre".
        chips.at(2)->click();
        QCOMPARE(page.state().chosenBridge()->company, QStringLiteral("Dépôt"));
        page.resize(360, 640);
        QTRY_COMPARE(page.size(), QSize(360, 640));
        // The layout pass the resize asked for, before the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        saveShot(page, QStringLiteral("login-360x640"));
    }

    // The same companies answer from other addresses on the second search:
    // their chips read the same, yet each must choose the bridge found last.
    void chipChoosesTheBridgeOfTheLatestSearch()
    {
        // Each server gets its own port, so equal names have different addresses. The first pair
        // keeps listening during the second search, so a chip still tied to an old bridge would
        // show only in the address, which is what the checks compare.
        const auto firstAnnexe = bridgeFor("Annexe");
        const auto firstPort = bridgeFor("Port");
        const auto nextAnnexe = bridgeFor("Annexe");
        const auto nextPort = bridgeFor("Port");
        QVERIFY(firstAnnexe && firstPort && nextAnnexe && nextPort);
        m_responder.setBeacons({http::BeaconResponder::beaconFor(firstAnnexe->port()),
                                http::BeaconResponder::beaconFor(firstPort->port())});
        const auto api = makeApi();
        LoginPage page(*api, [] {});
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().detecting(), 5000);
        QVERIFY(chip(page, QStringLiteral("Port")));
        // Index 1 is "Port", as "Annexe" sorts before it.
        QCOMPARE(page.state().chipBridges().at(1).baseUrl, firstPort->baseUrl());

        m_responder.setBeacons(
            {http::BeaconResponder::beaconFor(nextAnnexe->port()), http::BeaconResponder::beaconFor(nextPort->port())});
        button(page, QStringLiteral("Détecter"))->click();
        // The click starts the search at once. Without this check the wait below could pass on the
        // search that had already ended.
        QVERIFY(page.state().detecting());
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().detecting(), 5000);
        QCOMPARE(page.state().chipBridges().at(1).baseUrl, nextPort->baseUrl());

        // Looked up again after the second search, so the test does not depend on the page keeping
        // the same chip widget.
        ui::ChoiceChip* port = chip(page, QStringLiteral("Port"));
        QVERIFY(port);
        port->click();
        QCOMPARE(page.state().chosenBridge()->baseUrl, nextPort->baseUrl());
        QCOMPARE(page.findChild<ui::TextField*>()->text(), nextPort->baseUrl());
        QVERIFY(port->isChecked());
        QVERIFY(!chip(page, QStringLiteral("Annexe"))->isChecked());
        // The tooltip names the address the chip now stands for.
        QCOMPARE(port->toolTip(), page.state().chipBridges().at(1).toString());
    }

    void wrongPasswordInRedThenButtonsBack()
    {
        refuseLoginsSlowly();
        const auto api = makeApi();
        LoginPage page(*api, [] {});
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().detecting(), 5000);
        auto fields = page.findChildren<ui::TextField*>();
        // In order: address, user name, password. The tests below count on these positions.
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields.at(2)->accessibleName(), QStringLiteral("Mot de passe"));
        QCOMPARE(fields.at(2)->lineEdit()->echoMode(), QLineEdit::Password);
        fields.at(1)->setText(QStringLiteral("awa"));
        fields.at(2)->setText(QStringLiteral("faux"));
        // Return in the password field must start the login just as the button does.
        QTest::keyClick(fields.at(2)->lineEdit(), Qt::Key_Return);
        ui::Button* login = button(page, QStringLiteral("Connexion…"));
        QVERIFY(login);
        QVERIFY(!login->isEnabled());
        // While a login runs no search may start either, though the caption of that button does
        // not change.
        QVERIFY(!button(page, QStringLiteral("Détecter"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().busy(), 5000);
        QCOMPARE(login->text(), QStringLiteral("Se connecter"));
        QVERIFY(login->isEnabled());
        QCOMPARE(labelText(page, QStringLiteral("Erreur")), QStringLiteral("Mot de passe incorrect."));
        // The refused password stays in its field, so that it can be corrected instead of typed
        // again.
        QCOMPARE(fields.at(2)->text(), QStringLiteral("faux"));
        saveShot(page, QStringLiteral("login-error"));
    }

    // "Se connecter" pressed from the keyboard is disabled while the login
    // runs: the focus waits on the page, not on a field Enter would act in,
    // and comes back to the button when the refusal arrives.
    void refusalGivesTheFocusBackToTheButton()
    {
        refuseLoginsSlowly();
        const auto api = makeApi();
        LoginPage page(*api, [] {});
        page.show();
        // Qt reports a focus widget only within the active window, so the focus checks need this
        // first.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().detecting(), 5000);
        auto fields = page.findChildren<ui::TextField*>();
        fields.at(1)->setText(QStringLiteral("awa"));
        fields.at(2)->setText(QStringLiteral("faux"));
        // Fetched before the click: during the login the button reads "Connexion…" and this lookup
        // would not find it. The same widget is checked again at the end.
        ui::Button* login = button(page, QStringLiteral("Se connecter"));
        login->setFocus(Qt::TabFocusReason);
        QTest::keyClick(login, Qt::Key_Space);
        QVERIFY(page.state().busy());
        // Qt takes the focus away from a widget that gets disabled and would pass it along the tab
        // order, so the page has to claim it.
        QCOMPARE(QApplication::focusWidget(), &page);
        QTRY_VERIFY_WITH_TIMEOUT(!page.state().busy(), 5000);
        QVERIFY(login->hasFocus());
    }
};

QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
