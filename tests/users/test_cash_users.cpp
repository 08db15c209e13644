/*
 * Runs the cashier accounts screen and the state object behind it against a local HTTP server,
 * checking both the requests sent and what is shown. The server and one API session are created
 * once and shared, so init() restores the usual answers and empties the request log before each
 * test. Some tests call CashUsersState directly and wait for its tasks to end. Others open the
 * real widgets, press their controls and poll until the state is no longer busy. A test that needs
 * a different answer sets its own route at its start.
 */
#include "users/cash_users.h"
#include "users/cash_users_state.h"

#include "ui/button.h"
#include "ui/icon_button.h"
#include "ui/switch.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "support/local_http_server.h"
#include "support/stored_session.h"
#include "support/wait_for.h"

using namespace ledravine;
using namespace std::chrono_literals;
namespace http = ledravine::testsupport;

namespace {

// Serves both as the route of the list and as the start of an account's own path.
const QString kUsers = QStringLiteral("/api/v1/accounts/users");
// The second name holds a slash, a space and the signs ?, # and %, which must all be
// percent-encoded inside a path segment. Its "active" is the string "oui" and not a JSON boolean,
// which listAndStatus() relies on.
const QByteArray kList = R"({"items":[{"username":"awa","active":true,"can_edit_cash_movements":false},)"
                         R"({"username":"a/b c?d#e%f","active":"oui","can_edit_cash_movements":true}]})";

// Answers the credentials dialog with `typed`, and records each opening.
struct FakeCredentials
{
    // No value stands for a dialog that was cancelled.
    std::optional<Credentials> typed;
    // One entry per opening: the account whose password is changed, or no value when an account is
    // being added.
    QList<std::optional<QString>> asked;

    // The returned function keeps a pointer to this object, so the object must outlive the state
    // that holds the function. The tests declare it before the state, and locals are destroyed in
    // reverse order. The answer is read when the dialog is asked for, not when asker() is called.
    CredentialsAsker asker()
    {
        return [this](std::optional<QString> username) -> QCoro::Task<std::optional<Credentials>> {
            asked.append(username);
            const std::optional<Credentials> answer = typed;
            co_return answer;
        };
    }
};

// A list of `count` accounts named "caisse01", "caisse02", …, the one at
// `longAt` (when in range) carrying `longName` instead.
QByteArray manyAccounts(int count, int longAt = -1, const QString& longName = {})
{
    QJsonArray items;
    for (int index = 0; index < count; ++index) {
        // The number is index + 1, padded to two digits: index 4 gives "caisse05". The default
        // longAt of -1 matches no index, so all names are then short ones.
        const QString name =
            index == longAt ? longName : QStringLiteral("caisse%1").arg(index + 1, 2, 10, QLatin1Char('0'));
        // Even indexes are active and odd ones are not, so accounts 17 and 29, used by the
        // scrolling test, both start switched off.
        items.append(QJsonObject{{"username", name}, {"active", index % 2 == 0}, {"can_edit_cash_movements", false}});
    }
    return QJsonDocument(QJsonObject{{"items", items}}).toJson(QJsonDocument::Compact);
}

// The horizontal span of `widget` in `card`'s coordinates.
QPair<int, int> spanIn(const QWidget* widget, const QWidget* card)
{
    // mapTo() needs the card to be an ancestor of the widget. The second number is the first
    // column past the widget: one at 10 with a width of 40 gives 10 and 50.
    const QPoint left = widget->mapTo(card, QPoint(0, 0));
    return {left.x(), left.x() + widget->width()};
}

}  // namespace

// Registers the type with Qt's meta-type system, through which the "typed" column of
// credentials_data() is stored and fetched. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<ledravine::Credentials>)

// The cashier accounts screen against a scripted server: what each change
// sends, the list reloaded after it, and the refusals.
class TestCashUsers final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order, so the API below goes before the server it talks to
    // and the folder that holds its session file.
    http::LocalHttpServer m_server;
    std::unique_ptr<CashApi> m_api;

    // The POSTs since the last clear, as "path body".
    QStringList posts() const
    {
        // Kept in order of arrival and without the GETs, so the reload after a change does not
        // show up here. Paths are compared in their encoded form.
        QStringList lines;
        for (const auto& request : m_server.requests())
            if (request.method == "POST")
                lines << request.path + QLatin1Char(' ') + QString::fromUtf8(request.body);
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server has to be listening before its address is read for the options and for the
        // stored session, which both point to it.
        QVERIFY(m_server.listen());
        CashApi::Options options;
        options.cloudBaseUrl = m_server.baseUrl();
        m_api = http::restoredSession(m_folder.filePath(QStringLiteral("session.ini")),
                                      {.baseUrl = m_server.baseUrl(), .token = QStringLiteral("t"), .owner = true},
                                      options);
    }

    // Qt Test calls this before each test function and before each data row, so the counts in a
    // test cover that row alone. The fallback answers requests without a route of their own, which
    // lets the POST of a change succeed.
    void init()
    {
        m_server.route("GET", kUsers, http::HttpReply::json(200, kList));
        m_server.setFallback(http::HttpReply::json(200, R"({"item":{}})"));
        m_server.clearRequests();
    }

    void listAndStatus()
    {
        FakeCredentials credentials;
        CashUsersState state(*m_api, credentials.asker());
        // The state counts as busy from its creation, before a load has been asked for, and stops
        // being so when the first list has arrived.
        QVERIFY(state.busy());
        testsupport::waitFor(state.reload());
        QVERIFY(!state.busy());
        QCOMPARE(state.users().size(), std::size_t(2));
        QCOMPARE(accountStatus(CashierAccount(state.users()[0])), QStringLiteral("Actif"));
        // Only JSON true is active.
        QCOMPARE(accountStatus(CashierAccount(state.users()[1])), QStringLiteral("Désactivé"));
    }

    // One POST with exactly one body key to the account's own path, then
    // one GET of the list.
    void switches_data()
    {
        QTest::addColumn<bool>("rightSwitch");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("sent");
        // Ends with the space that posts() puts between path and body. The slash of the name
        // appears as %2F, so it does not start a new path segment, and its percent sign as %25.
        const QString path = kUsers + QStringLiteral("/a%2Fb%20c%3Fd%23e%25f ");
        QTest::newRow("disable") << false << false << path + R"({"active":false})";
        QTest::newRow("enable") << false << true << path + R"({"active":true})";
        QTest::newRow("withdraw the right") << true << false << path + R"({"can_edit_cash_movements":false})";
    }
    void switches()
    {
        QFETCH(bool, rightSwitch);
        QFETCH(bool, value);
        QFETCH(QString, sent);
        FakeCredentials credentials;
        CashUsersState state(*m_api, credentials.asker());
        const QString name = QStringLiteral("a/b c?d#e%f");
        // The wait covers the whole change including the reload, so the checks below can look at
        // the requests at once without polling.
        testsupport::waitFor(rightSwitch ? state.editRight(name, value) : state.enabled(name, value));
        QCOMPARE(posts(), QStringList{sent});
        QCOMPARE(m_server.count("GET", kUsers), 1);
        // The GET must be the last request: a list fetched before the POST would show the old
        // value.
        QCOMPARE(m_server.requests().last().method, QByteArray("GET"));
        QVERIFY(!state.busy());
        QCOMPARE(state.error(), QString());
    }

    // A row without a username adds an account, one with a username changes a password. An empty
    // "sent" means that no request at all is expected.
    void credentials_data()
    {
        QTest::addColumn<std::optional<QString>>("username");
        QTest::addColumn<std::optional<Credentials>>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<std::optional<QString>>("result");
        // The name "  moussa " is sent and returned as "moussa", while " pass 123 " keeps its
        // spaces, since they can be part of a password.
        QTest::newRow("add: identifier trimmed, password as typed")
            << std::optional<QString>()
            << std::optional(Credentials{QStringLiteral("  moussa "), QStringLiteral(" pass 123 "), true})
            << kUsers + R"( {"username":"moussa","password":" pass 123 ","can_edit_cash_movements":true})"
            << std::optional(QStringLiteral("moussa"));
        // The body holds the password alone; the correction right in the typed credentials is left
        // out as well.
        QTest::newRow("change: no username in the body")
            << std::optional(QStringLiteral("a/b c?d#e%f"))
            << std::optional(Credentials{QStringLiteral("a/b c?d#e%f"), QStringLiteral("nouveau-mot"), false})
            << kUsers + R"(/a%2Fb%20c%3Fd%23e%25f {"password":"nouveau-mot"})"
            << std::optional(QStringLiteral("a/b c?d#e%f"));
        QTest::newRow("cancelled") << std::optional<QString>() << std::optional<Credentials>() << QString()
                                   << std::optional<QString>();
    }
    void credentials()
    {
        QFETCH(std::optional<QString>, username);
        QFETCH(std::optional<Credentials>, typed);
        QFETCH(QString, sent);
        QFETCH(std::optional<QString>, result);
        FakeCredentials credentials;
        credentials.typed = typed;
        CashUsersState state(*m_api, credentials.asker());
        QCOMPARE(testsupport::waitFor(state.credentials(username)), result);
        QCOMPARE(credentials.asked, QList<std::optional<QString>>{username});
        // A cancelled dialog must cause neither a POST nor a reload, while a completed one causes
        // exactly one of each.
        QCOMPARE(posts(), sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(m_server.count("GET", kUsers), sent.isEmpty() ? 0 : 1);
    }

    // A refusal shows the server's words; the list stays as it was, so the
    // switch is drawn back at its old value.
    void refusedChangeKeepsTheList()
    {
        // Overrides the answer for this one account's path. The GET route from init() stays in
        // place, so the list itself still loads.
        m_server.route(
            "POST", kUsers + QStringLiteral("/awa"),
            http::HttpReply::json(403, R"({"detail":"Seul le propriétaire du compte peut gérer les caissiers."})"));
        QWidget window;
        window.resize(800, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* users = new CashUsers(*m_api, &window);
        users->open();
        // Checked before the event loop has run again, so the reply cannot have been handled yet:
        // the screen is still loading and adding is blocked.
        QVERIFY(users->state().busy());
        QVERIFY(!users->addButton()->isEnabled());
        QTRY_VERIFY(!users->state().busy());
        QVERIFY(users->addButton()->isEnabled());
        QCOMPARE(users->accountCards().size(), 2);
        auto* active = users->accountCards().first()->findChild<ui::Switch*>(QStringLiteral("active"));
        QVERIFY(active->isChecked());
        // The account whose "active" is the string "oui" must be drawn as off.
        QVERIFY(!users->accountCards().last()->findChild<ui::Switch*>(QStringLiteral("active"))->isChecked());
        // A real press: the switch's card is redrawn while its release is
        // being handled.
        QTest::mouseClick(active, Qt::LeftButton);
        QTRY_COMPARE(users->state().error(),
                     QStringLiteral("Seul le propriétaire du compte peut gérer les caissiers."));
        QVERIFY(users->findChild<QLabel*>(QStringLiteral("error"))->isVisible());
        QVERIFY(!users->state().busy());
        // The single GET is the first load. A refused change does not fetch the list again.
        QCOMPARE(m_server.count("GET", kUsers), 1);
        // Looked up again because the cards were rebuilt after the refusal; the earlier pointer
        // may belong to a switch that no longer exists.
        auto* redrawn = users->accountCards().first()->findChild<ui::Switch*>(QStringLiteral("active"));
        QVERIFY(redrawn->isChecked());
        QVERIFY(redrawn->isEnabled());
    }

    // A name of 64 characters is cut with an ellipsis: every card keeps its
    // key button and switches inside the dialog, and the whole name stays in
    // the tooltip and the accessible name.
    void longNameIsElided()
    {
        // One word, with nowhere to wrap.
        const QString longName = QStringLiteral("ResponsableDeLaCaissePrincipaleDuMagasinDeLaRueDesOrfevres")
                                     .leftJustified(64, QLatin1Char('X'));
        // Twelve accounts with the long name at index 5, so it has ordinary cards before and after
        // it.
        m_server.route("GET", kUsers, http::HttpReply::json(200, manyAccounts(12, 5, longName)));
        QWidget window;
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* users = new CashUsers(*m_api, &window);
        users->open();
        QTRY_VERIFY(!users->state().busy());
        QCOMPARE(users->accountCards().size(), 12);
        const QWidget* dialogCard = users->card();
        QVERIFY(dialogCard->width() <= 560);
        for (const QWidget* card : users->accountCards()) {
            QList<const QWidget*> controls{card->findChild<ui::Switch*>(QStringLiteral("active")),
                                           card->findChild<ui::Switch*>(QStringLiteral("editRight"))};
            // The key button has no object name to search for, so it is picked out by its tooltip.
            for (const ui::IconButton* button : card->findChildren<ui::IconButton*>())
                if (button->toolTip() == QStringLiteral("Changer le mot de passe"))
                    controls << button;
            // Shows that the key button was found. The two switches are counted even when the
            // search returned null, which is why each pointer is checked again in the loop.
            QCOMPARE(controls.size(), 3);
            for (const QWidget* control : controls) {
                QVERIFY(control);
                const auto [left, right] = spanIn(control, dialogCard);
                QVERIFY2(left >= 0 && right <= dialogCard->width(),
                         qPrintable(QStringLiteral("%1: %2 to %3 in a card %4 wide")
                                        .arg(card->accessibleName())
                                        .arg(left)
                                        .arg(right)
                                        .arg(dialogCard->width())));
            }
        }
        const QWidget* card = users->accountCards().at(5);
        QCOMPARE(card->accessibleName(), longName);
        const QLabel* name = nullptr;
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->toolTip() == longName)
                name = label;
        QVERIFY(name);
        QVERIFY2(name->text().endsWith(QChar(0x2026)) && name->text().size() < longName.size(),
                 qPrintable(name->text()));
        // Without its last character, the ellipsis, the shown text must be the beginning of the
        // real name, so the cut is at the end and not in the middle.
        QVERIFY(longName.startsWith(name->text().chopped(1)));
        QCOMPARE(name->accessibleName(), longName);
        const auto* key = card->findChild<ui::IconButton*>();
        // The name must end before the key button starts, or the two would overlap.
        QVERIFY(spanIn(name, dialogCard).second <= spanIn(key, dialogCard).first);
        // A short name fits and is shown whole.
        bool shortWhole = false;
        // Index 4 is "caisse05". A card has several labels, so it is enough that one of them
        // matches in both text and accessible name.
        for (const QLabel* label : users->accountCards().at(4)->findChildren<QLabel*>())
            shortWhole |= label->text() == QStringLiteral("caisse05") && label->accessibleName() == label->text();
        QVERIFY(shortWhole);
    }

    // After a change far down the list, the list is drawn again from the
    // server: it stays where it was scrolled, the changed account in view
    // and its control focused.
    void changeKeepsTheScrollAndTheAccountInView_data()
    {
        QTest::addColumn<int>("account");
        QTest::addColumn<QString>("control");
        // Accounts are counted from 0, so 29 is the last of the 30.
        QTest::newRow("last account, activation") << 29 << "active";
        QTest::newRow("last account, correction right") << 29 << "editRight";
        QTest::newRow("middle account, activation") << 17 << "active";
    }
    void changeKeepsTheScrollAndTheAccountInView()
    {
        QFETCH(int, account);
        QFETCH(QString, control);
        m_server.route("GET", kUsers, http::HttpReply::json(200, manyAccounts(30)));
        QWidget window;
        window.resize(1000, 800);
        window.show();
        // Waits for the window to be active and not just visible, because the focus checked at the
        // end needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* users = new CashUsers(*m_api, &window);
        users->open();
        QTRY_VERIFY(!users->state().busy());
        auto* scroll = users->findChild<QScrollArea*>();
        QWidget* target = users->accountCards().at(account);
        QScrollBar* bar = scroll->verticalScrollBar();
        // The scroll range is known only after the cards have been laid out, so it is polled
        // before scrolling.
        QTRY_VERIFY(bar->maximum() > 0);
        scroll->ensureWidgetVisible(target);
        QVERIFY(bar->value() > 0);
        const int before = bar->value();
        const QString name = target->accessibleName();
        // Forgets the first load, so that the one GET awaited below is the reload after the
        // change.
        m_server.clearRequests();
        QTest::mouseClick(target->findChild<ui::Switch*>(control), Qt::LeftButton);
        QTRY_COMPARE(m_server.count("GET", kUsers), 1);
        QTRY_VERIFY(!users->state().busy());
        QCOMPARE(posts().size(), 1);
        QTRY_COMPARE(users->accountCards().size(), 30);
        QWidget* redrawn = users->accountCards().at(account);
        // The same place in the list must still hold the same account, or the position checks
        // below would compare two different cards.
        QCOMPARE(redrawn->accessibleName(), name);
        QCOMPARE(bar->value(), before);
        // The card's rectangle in viewport coordinates. The check asks for the whole card to be
        // visible, not just a part of it.
        const QRect inView(redrawn->mapTo(scroll->viewport(), QPoint(0, 0)), redrawn->size());
        QVERIFY2(scroll->viewport()->rect().contains(inView),
                 qPrintable(QStringLiteral("card at %1, %2 high; view %3 high")
                                .arg(inView.top())
                                .arg(inView.height())
                                .arg(scroll->viewport()->height())));
        // The keyboard goes on from the control it pressed.
        QTRY_VERIFY(redrawn->findChild<ui::Switch*>(control)->hasFocus());
    }

    // The credentials dialog: the identifier focused, the password hidden.
    void credentialsDialog()
    {
        QWidget window;
        window.resize(800, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* dialog = new CredentialsDialog(std::nullopt, &window);
        dialog->open();
        QCOMPARE(dialog->title(), QStringLiteral("Ajouter un caissier"));
        QTRY_VERIFY(dialog->identifierField()->lineEdit()->hasFocus());
        QCOMPARE(dialog->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->identifierField()->lineEdit(), QStringLiteral("fatou"));
        // Quotes and dashes are typed to check that the password comes back character for
        // character.
        QTest::keyClicks(dialog->passwordField()->lineEdit(), QStringLiteral("l'\"mot--de"));
        // One click toggles the box, so the right being granted below also shows that it started
        // unticked.
        dialog->rightBox()->click();
        const Credentials typed = dialog->credentials();
        QCOMPARE(typed.identifier, QStringLiteral("fatou"));
        QCOMPARE(typed.password, QStringLiteral("l'\"mot--de"));
        QVERIFY(typed.canEditMovements);
        // Lives on the stack and is declared after its parent window, so it is destroyed first and
        // the window does not try to delete it. With a name given, the form has no identifier
        // field and no box for the right.
        CredentialsDialog change(QStringLiteral("awa"), &window);
        QCOMPARE(change.title(), QStringLiteral("Nouveau mot de passe"));
        QVERIFY(!change.identifierField());
        QVERIFY(!change.rightBox());
    }
};

// Supplies main() with an application object and runs the private slots as tests. The .moc include
// that follows is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestCashUsers)
#include "test_cash_users.moc"
