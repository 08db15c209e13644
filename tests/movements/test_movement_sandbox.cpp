/*
 * Checks the movement form end to end against a sandbox server running as a separate process. The
 * setup starts that process, logs in and restores a session whose POST time limit is deliberately
 * short; both tests then share the server and the session. One test types into the real widgets,
 * the other drives the form's state directly through a timeout and a retry. Each reads the day's
 * movements back from the server and finds its own by label, so a label has to stay unique to its
 * test.
 */
#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "support/stored_session.h"
#include "movements/movement_entry.h"
#include "movements/movement_form.h"
#include "movements/movement_form_state.h"
#include "sandbox_process.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace ledravine;
using namespace std::chrono_literals;

namespace {

const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");

}  // namespace

// The form against the real sandbox server: what it records, and a retry
// after a save that timed out although the server had recorded it.
class TestMovementSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Members are destroyed in reverse order, so the client goes first, then the server process,
    // then the folder with the stored preferences. Keep this order when adding members.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<CashApi> m_api;

    // The movements of today whose label is `label`.
    JsonList recordedWithLabel(const QString& label)
    {
        // Asks for a single day, with both bounds set to today. The label is compared here on the
        // client, over at most 1000 movements.
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        const JsonObject page = testsupport::waitFor(m_api->get(kMovements,
                                                                {{QStringLiteral("date_from"), day},
                                                                 {QStringLiteral("date_to"), day},
                                                                 {QStringLiteral("limit"), QStringLiteral("1000")}}));
        JsonList found;
        for (const JsonObject& movement : listOf(valueAt(page, "items"))) {
            if (textAt(movement, "label") == label)
                found.push_back(movement);
        }
        return found;
    }

    bool armHook(const Json& hook) { return m_sandbox->armHook(QByteArray::fromStdString(hook.dump())); }

private Q_SLOTS:
    void initTestCase()
    {
        ui::applyTheme(*qApp);
        QVERIFY(m_folder.isValid());
        SandboxProcess::Options options;
        // Without this option the server is not started for test hooks, which armHook() relies on.
        options.testHooks = true;
        m_sandbox = std::make_unique<SandboxProcess>(options);
        // A failure in initTestCase() makes Qt Test skip the test functions, so they can use
        // m_sandbox and m_api without checking them.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));

        const QString token = m_sandbox->login(QStringLiteral("caisse1"));
        QVERIFY(!token.isEmpty());
        const QString base = m_sandbox->baseUrl().toString(QUrl::StripTrailingSlash);
        CashApi::Options session;
        session.cloudBaseUrl = base;
        // Short enough for the delayed answer below to time out.
        session.limits.cloudPost = 1500ms;
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")),
                                             {.baseUrl = base, .token = token}, session);
    }

    void paymentOnClientAccountIsListed()
    {
        QWidget window;
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The task stays pending while the form is open. It is kept so that the test can fill in
        // the form, and awaited after the click on "save".
        auto task = openMovementForm(*m_api, &window, QStringLiteral("versement"), std::nullopt);
        auto* form = window.findChild<MovementForm*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));

        auto* search = form->findChild<ui::TextField*>(QStringLiteral("clientSearch"));
        QTest::keyClicks(search->lineEdit(), QStringLiteral("COMPTOIR"));
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!form->state().clients().empty(), 20000);
        QCOMPARE(textAt(form->state().clients().front(), "code"), QStringLiteral("COMPTOIR"));
        form->state().chooseClient(0);

        auto* amount = form->findChild<ui::TextField*>(QStringLiteral("amount"));
        // Typed the French way, with a space for thousands and a decimal comma: "1 234,50" has to
        // be recorded as 123450 cents.
        QTest::keyClicks(amount->lineEdit(), QStringLiteral("1 234,50"));
        QTest::keyClicks(form->findChild<ui::TextField*>(QStringLiteral("label"))->lineEdit(),
                         QStringLiteral("Acompte comptoir e2e"));
        form->findChild<ui::Button*>(QStringLiteral("save"))->click();
        QVERIFY(testsupport::waitFor(std::move(task)).saved());

        const JsonList found = recordedWithLabel(QStringLiteral("Acompte comptoir e2e"));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(textAt(found[0], "kind"), QStringLiteral("versement"));
        QCOMPARE(textAt(found[0], "client_code"), QStringLiteral("COMPTOIR"));
        QCOMPARE(integerAt(found[0], "amount_cents"), 123450);
        // The test never touches the method, so "especes" is what the form sends by default.
        QCOMPARE(textAt(found[0], "method"), QStringLiteral("especes"));
        QCOMPARE(textAt(found[0], "operation_day"), QDate::currentDate().toString(Qt::ISODate));
    }

    // The first answer comes after the client gave up, but the movement was
    // committed: the retry with the same identifier must not record it twice.
    void retryAfterTimeoutRecordsOnce()
    {
        MovementFormState state(*m_api, QStringLiteral("depense"), std::nullopt);
        state.setAmountField(QStringLiteral("2500"));
        state.setLabelField(QStringLiteral("Dépense relancée e2e"));
        state.setCategoryField(QStringLiteral("Fournitures"));

        // Applies to one POST, so the retry is answered normally. The 4000 ms delay exceeds the
        // 1500 ms limit of the session, and "after" places it once the movement is recorded.
        QVERIFY(armHook(Json{{"method", "POST"},
                             {"path", kMovements.toStdString()},
                             {"count", 1},
                             {"delay_ms", 4000},
                             {"when", "after"}}));
        testsupport::waitFor(state.save());
        QCOMPARE(state.error(), timeoutMessage());
        QVERIFY(!state.saving());

        // Connected after the failed save, so the count covers the retry alone. The same state
        // object is saved again without an edit, as the retry depends on the identifier it keeps.
        int recorded = 0;
        connect(&state, &MovementFormState::recorded, this, [&recorded] { ++recorded; });
        testsupport::waitFor(state.save());
        QCOMPARE(state.error(), QString());
        QCOMPARE(recorded, 1);

        const JsonList found = recordedWithLabel(QStringLiteral("Dépense relancée e2e"));
        QCOMPARE(found.size(), std::size_t(1));
        QCOMPARE(integerAt(found[0], "amount_cents"), 250000);
        QCOMPARE(textAt(found[0], "category"), QStringLiteral("Fournitures"));
    }
};

// Unlike a guiless main, this one creates the application object that the widgets and the theme
// need.
QTEST_MAIN(TestMovementSandbox)
#include "test_movement_sandbox.moc"
