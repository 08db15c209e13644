/*
 * Drives the login screen against a running sandbox process, with one data row per outcome:
 * accepted, refused by account, refused by password. The process is started once and shared by the
 * rows, while each row builds its own CashApi, frame and preferences file. A row waits for
 * discovery to finish, types the credentials and presses Return. It then checks either the switch
 * of screen and the stored file, or the error on the page that stays.
 */
#include "cash_api/cash_api.h"
#include "cash_api/preferences_store.h"
#include "sandbox_process.h"
#include "shell/cash_app.h"
#include "shell/login_page.h"
#include "shell/login_page_state.h"
#include "support/free_ports.h"
#include "support/wait_for.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using namespace std::chrono_literals;

// The whole start of a session against the sandbox server: the login screen
// finds it as a bridge by its beacon and health answer, the cashier logs in,
// and the frame switches to the home screen.
class TestLoginSandbox final : public QObject
{
    Q_OBJECT

    quint16 m_udpPort = testsupport::freeUdpPort();
    // Declared after m_udpPort, since members are initialised in declaration order and the port is
    // read here.
    SandboxProcess m_sandbox{SandboxProcess::Options{QStringLiteral("demo"), false, m_udpPort, 0, {}, {}}};
    QTemporaryDir m_folder;
    int m_files = 0;

private Q_SLOTS:
    void initTestCase()
    {
        ui::applyTheme(*qApp);
        // A failure here makes Qt Test skip the login rows, so none of them waits for a missing
        // server.
        QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString()));
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("error");
        QTest::newRow("cashier with the correction right") << "caisse1" << SandboxProcess::demoPassword() << true << "";
        QTest::newRow("storekeeper")
            << "magasin" << SandboxProcess::demoPassword() << false
            << "Ce compte est réservé au magasinier. Activez un compte LEDRAVINE dans le bridge.";
        QTest::newRow("wrong password") << "caisse1"
                                        << "pas le bon" << false << "";
    }

    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, loggedIn);
        QFETCH(QString, error);

        // The counter gives 1.ini, 2.ini and 3.ini for the three rows, so no row starts from what
        // another one stored.
        const QString storeFile = m_folder.filePath(QStringLiteral("%1.ini").arg(++m_files));
        DiscoveryScope scope = DiscoveryScope::loopback();
        scope.queryPort = m_udpPort;
        // Nothing accepts connections on this port, so no bridge can turn up through it.
        scope.probePort = testsupport::closedTcpPort();
        scope.listeningWindow = 500ms;
        // The sandbox plays the cloud as well as the bridge.
        CashApi api(
            CashApi::Options{m_sandbox.baseUrl().toString(), {}, std::make_shared<PreferencesStore>(storeFile), scope});
        testsupport::waitFor(api.restore());
        CashApp frame(api);
        frame.resize(1280, 720);
        frame.show();

        auto* page = qobject_cast<LoginPage*>(frame.currentScreen());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().detecting(), 10000);
        QCOMPARE(page->state().bridges().size(), 1);
        QCOMPARE(page->state().chosenBridge()->company, QStringLiteral("Quincaillerie du Plateau"));
        QCOMPARE(page->state().addressField(), m_sandbox.baseUrl().toString());

        const auto fields = page->findChildren<ui::TextField*>();
        // findChildren() follows the child tree, so these indexes depend on the order in which the
        // page creates its fields.
        fields.at(1)->setText(user);
        fields.at(2)->setText(password);
        QTest::keyClick(fields.at(2)->lineEdit(), Qt::Key_Return);

        if (loggedIn) {
            QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<LoginPage*>(frame.currentScreen()), 10000);
            QVERIFY(frame.state().loggedIn());
            QVERIFY(api.lanActive());
            QVERIFY(!api.token().isEmpty());
            QCOMPARE(api.username(), user);
            QVERIFY(api.canEditMovements());
            // The file is read raw to check that neither token is written in clear. contains() is
            // true for an empty needle, so an empty token fails here too.
            QFile stored(storeFile);
            QVERIFY(stored.open(QIODevice::ReadOnly));
            const QByteArray content = stored.readAll();
            QVERIFY(!content.contains(api.token().toUtf8()));
            QVERIFY(!content.contains(api.lanToken().toUtf8()));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->state().busy(), 10000);
        QCOMPARE(frame.currentScreen(), page);
        QVERIFY(!page->state().error().isEmpty());
        // An empty expected text, as in the wrong password row, only asks that some error is
        // shown.
        if (!error.isEmpty())
            QCOMPARE(page->state().error(), error);
        QVERIFY(api.token().isEmpty());
    }
};

QTEST_MAIN(TestLoginSandbox)
#include "test_login_sandbox.moc"
