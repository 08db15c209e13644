/*
 * Checks which screen the cash frame shows for a given stored session, and how it moves between
 * login and home. Each case writes a session to its own ini file, restores a CashApi from it and
 * builds the frame on top. Two tests replace the screens by named empty widgets, so the choice can
 * be read from the object name and the callbacks called by hand. One test runs the real screens
 * against a local HTTP server, and the last looks at the waiting screen alone.
 */
#include "cash_api/cash_api.h"
#include "support/stored_session.h"
#include "ui/circular_progress.h"
#include "home/cash_home.h"
#include "shell/cash_app.h"
#include "shell/login_page.h"
#include "support/local_http_server.h"

#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

using namespace ledravine;

// Lets a stored session be a column type in the data table of screenChoice().
Q_DECLARE_METATYPE(ledravine::testsupport::StoredSession)

// The frame's choice between the login and home screens, and the switches
// through the callbacks it hands to them.
class TestCashApp final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Numbers the ini files, 1.ini, 2.ini and so on, so that no case inherits the session of the
    // one before.
    int m_files = 0;

    std::unique_ptr<CashApi> apiWith(const testsupport::StoredSession& session)
    {
        CashApi::Options options;
        options.cloudBaseUrl = QStringLiteral("https://cloud.example");
        return testsupport::restoredSession(m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files)), session,
                                            options);
    }

    // Builds a factory that hands the frame's callback out through `leave` each time a screen is
    // made. `leave` must outlive the frame, which is why the tests declare their functions before
    // it. The widget has no parent here: the frame takes it over.
    static CashApp::ScreenFactory namedScreen(const QString& name, std::function<void()>* leave)
    {
        return [name, leave](CashApi&, std::function<void()> callback) {
            *leave = std::move(callback);
            auto* screen = new QWidget;
            screen->setObjectName(name);
            return screen;
        };
    }

private Q_SLOTS:
    void screenChoice_data()
    {
        QTest::addColumn<testsupport::StoredSession>("stored");
        QTest::addColumn<QString>("screen");
        QTest::newRow("empty store") << testsupport::StoredSession{} << "login";
        QTest::newRow("stored cloud token") << testsupport::StoredSession{.token = QStringLiteral("plain")} << "home";
        // A bridge token alone does not count as logged in: without a cloud token the frame opens
        // on the login.
        QTest::newRow("bridge-only session")
            << testsupport::StoredSession{.lanBaseUrl = QStringLiteral("http://127.0.0.1:8120"),
                                          .lanToken = QStringLiteral("lan")}
            << "login";
    }

    void screenChoice()
    {
        QFETCH(testsupport::StoredSession, stored);
        QFETCH(QString, screen);
        const auto api = apiWith(stored);
        std::function<void()> leaveLogin;
        std::function<void()> leaveHome;
        CashApp frame(*api, namedScreen(QStringLiteral("login"), &leaveLogin),
                      namedScreen(QStringLiteral("home"), &leaveHome));
        QVERIFY(!frame.state().restoring());
        QCOMPARE(frame.currentScreen()->objectName(), screen);
        QCOMPARE(frame.state().loggedIn(), screen == QLatin1String("home"));
    }

    void switchesThroughTheCallbacks()
    {
        // The store stays empty throughout, so the move to home below comes from the callback
        // alone and not from a token.
        const auto api = apiWith({});
        std::function<void()> leaveLogin;
        std::function<void()> leaveHome;
        CashApp frame(*api, namedScreen(QStringLiteral("login"), &leaveLogin),
                      namedScreen(QStringLiteral("home"), &leaveHome));
        // A QPointer turns null when its widget is destroyed, which lets the test see the deletion
        // without touching a dead object.
        QPointer<QWidget> login = frame.currentScreen();
        leaveLogin();
        QCOMPARE(frame.currentScreen()->objectName(), QStringLiteral("home"));
        QVERIFY(frame.state().loggedIn());
        // No event loop runs in this test, so the deferred deletion of the old screen has to be
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(login.isNull(), "the replaced screen is discarded");
        leaveHome();
        QCOMPARE(frame.currentScreen()->objectName(), QStringLiteral("login"));
        QVERIFY(!frame.state().loggedIn());
    }

    void productScreensSwitchOnLogout()
    {
        // The home screen loads its day view when shown: answer it locally.
        testsupport::LocalHttpServer cloud;
        // Must come first: the session below needs the base URL of a server that already listens.
        QVERIFY(cloud.listen());
        cloud.setFallback(testsupport::HttpReply::json(200, "{}"));
        const auto api =
            apiWith({.baseUrl = cloud.baseUrl(), .token = QStringLiteral("plain"), .username = QStringLiteral("awa")});
        CashApp frame(*api);
        frame.show();
        auto* home = qobject_cast<CashHome*>(frame.currentScreen());
        QVERIFY(home);
        // Waits until the home screen has sent its one summary request, so the logout happens on a
        // page that is really in use.
        QTRY_VERIFY(cloud.count("GET", QStringLiteral("/api/v1/caisse/summary")) == 1);
        testsupport::waitFor(home->state().logout());
        QTRY_VERIFY(qobject_cast<LoginPage*>(frame.currentScreen()));
        QVERIFY(api->token().isEmpty());
        // Logout drops the token but keeps the user name, which the login screen can then offer
        // again.
        QCOMPARE(api->username(), QStringLiteral("awa"));
    }

    // While the session is read the window shows only a circular indicator,
    // centred.
    void restoringScreenIsACentredSpinner()
    {
        std::unique_ptr<QWidget> page(restoringScreen());
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        const auto* spinner = page->findChild<ui::CircularProgress*>(QStringLiteral("restoringProgress"));
        QVERIFY(spinner);
        QVERIFY(page->findChildren<QProgressBar*>().isEmpty());
        // geometry() counts from the spinner's parent and rect() from the page's own corner, so
        // the two agree only while that parent starts at the page's origin. At 900 by 600 both
        // centres are (449, 299).
        QCOMPARE(spinner->geometry().center(), page->rect().center());
        QCOMPARE(spinner->accessibleName(), QStringLiteral("Chargement"));
    }
};

QTEST_MAIN(TestCashApp)
#include "test_cash_app.moc"
