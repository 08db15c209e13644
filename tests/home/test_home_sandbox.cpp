/*
 * Follows one cashier's session end to end through the home screen, against a sandbox server that
 * runs as a process of its own. The test logs in through the same CashApi that the screen is then
 * built on, records a payment directly over that API, and looks for it in the journal, the day
 * view and the detail dialog before logging out. Each step feeds the next: the server's answer
 * gives the movement's id, the id finds the journal row, and that row's record opens the detail.
 * The steps therefore cannot change places, and each section has to finish loading before it is
 * read.
 */
#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/preferences_store.h"
#include "home/cash_home.h"
#include "home/day_view.h"
#include "movements/journal_view.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_entry.h"
#include "movements/movement_list.h"
#include "movements/movement_list_model.h"
#include "sandbox_process.h"
#include "ui/card_delegate.h"
#include "ui/figure_tile.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "support/wait_for.h"

using namespace ledravine;

namespace {

// Spins the event loop for up to a minute, as the answers come from a real server. A timeout
// records a failure and returns from this helper, not from the test that called it.
void settle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 60'000);
}

// Goes through every widget of the application, so the dialog is found whatever its parent. A
// hidden dialog does not count, and a null result means "not yet" to the polling caller.
MovementDetailDialog* openDetail()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<MovementDetailDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

}  // namespace

// The home screen against the sandbox cash server: a cashier logs in, a
// payment is recorded, and the journal, the day view and the detail show
// what the server has.
class TestHomeSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // A member rather than a local, so the server started in initTestCase is still running when
    // the test function is called.
    SandboxProcess m_sandbox;

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, and the sandbox's own error
    // text is what the log shows.
    void initTestCase() { QVERIFY2(m_sandbox.start(), qPrintable(m_sandbox.errorString())); }

    void journalListsWhatTheServerHas()
    {
        const QString base = m_sandbox.baseUrl().toString();
        // The session file sits in a fresh temporary folder, so no session from an earlier run can
        // supply the token checked below.
        auto store = std::make_shared<PreferencesStore>(m_folder.filePath(QStringLiteral("session.ini")));
        CashApi api(CashApi::Options{base, {}, store});
        testsupport::waitFor(api.restore());
        testsupport::waitFor(api.login(base, QStringLiteral("caisse1"), SandboxProcess::demoPassword()));
        QVERIFY(!api.token().isEmpty());

        bool loggedOut = false;
        // The callback writes to a local by reference; loggedOut is declared first so that it
        // outlives the screen.
        CashHome home(api, [&loggedOut] { loggedOut = true; });
        home.resize(1280, 720);
        home.show();
        settle(home);
        QCOMPARE(home.state().error(), QString());
        const JsonObject summary = home.state().summary();
        // The expected figure is taken from the summary just loaded, not written as a fixed
        // amount, so the check holds whatever the sandbox's balance is.
        QCOMPARE(home.dayView()->cashTile()->figure(), displayAmount(valueAt(summary, "balance_cents")));

        // A payment on a document that is still owed, recorded on the server.
        const JsonObject documents =
            testsupport::waitFor(api.get(QStringLiteral("/api/v1/caisse/documents"),
                                         {{QStringLiteral("q"), QString()},
                                          {QStringLiteral("status"), QStringLiteral("non_soldee")},
                                          {QStringLiteral("limit"), QStringLiteral("1")}}));
        const JsonList owed = listOf(valueAt(documents, "items"));
        QVERIFY(!owed.empty());
        // A reference into owed, which has to stay alive until the payment below has been built
        // from it.
        const JsonObject& document = owed.front();
        // The payment goes straight through the API, behind the screen's back: nothing on the
        // screen changes until a section is loaded again. It takes its document and client from
        // the owed piece found above, and is dated today so that it falls in the period the
        // journal shows.
        const JsonObject recorded =
            testsupport::waitFor(api.post(QStringLiteral("/api/v1/caisse/mouvements"),
                                          JsonObject{{"request_id", "home-e2e-1"},
                                                     {"kind", "versement"},
                                                     {"operation_day", today().toStdString()},
                                                     {"method", "especes"},
                                                     {"mode", "partiel"},
                                                     {"amount", "125"},
                                                     {"doc_key", valueAt(document, "doc_key")},
                                                     {"client_code", valueAt(document, "client_code")},
                                                     {"label", "Versement de bout en bout"},
                                                     {"category", ""},
                                                     {"payee", ""},
                                                     {"note", ""},
                                                     {"external_ref", ""}}));
        const JsonObject movement = mapOf(valueAt(recorded, "item"));
        const qint64 id = integerAt(movement, "id");
        QVERIFY(id > 0);

        // Selecting the section is what loads it, and so what brings in the payment recorded
        // above.
        home.state().select(HomeSection::Journal);
        settle(home);
        QCOMPARE(home.state().error(), QString());
        MovementList* list = home.journalView()->list();
        // The row is searched by id because the sandbox may hold other movements; -1 stands for
        // "not found" and fails the check after the loop.
        int row = -1;
        for (int index = 0; index < list->count(); ++index)
            if (integerAt(list->model()->record(index), "id") == id)
                row = index;
        QVERIFY(row >= 0);
        const QModelIndex card = list->model()->index(row);
        QCOMPARE(card.data().toString(), QStringLiteral("Versement N° %1").arg(id));
        QCOMPARE(card.data(ui::CardDelegate::SubtitleRole).toString(),
                 QStringLiteral("Versement de bout en bout • Espèces"));
        // The amount was sent as the text "125"; the card shows it signed, with two decimals and
        // the currency.
        QCOMPARE(card.data(ui::CardDelegate::TrailingRole).toString(), QStringLiteral("+125,00 F"));
        QCOMPARE(home.journalView()->countLine()->text(),
                 QStringLiteral("%1 mouvements").arg(home.state().movementsTotal()));

        // The day view shows it first among the latest movements.
        home.state().select(HomeSection::Day);
        settle(home);
        QCOMPARE(integerAt(home.dayView()->latest()->model()->record(0), "id"), id);

        // Its detail opens with the histories the server keeps (none yet).
        auto showing = home.state().movementOperations().showMovement(list->model()->record(row),
                                                                      movementWindowsOver(home.state().api(), &home));
        // The showing task was started without being awaited: it ends only after the dialog is
        // closed, so waiting for it here would block the very key press that closes it.
        QTRY_VERIFY_WITH_TIMEOUT(openDetail() != nullptr, 30'000);
        MovementDetailDialog* dialog = openDetail();
        QCOMPARE(dialog->title(), QStringLiteral("Versement N° %1").arg(id));
        QVERIFY(dialog->button(DetailAction::Edit));
        QVERIFY(dialog->button(DetailAction::Reconcile));
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Escape lets the task finish; it is awaited before the logout so that no detail is still
        // running when the session ends.
        testsupport::waitFor(std::move(showing));

        testsupport::waitFor(home.state().logout());
        QVERIFY(loggedOut);
        QCOMPARE(api.token(), QString());
    }
};

QTEST_MAIN(TestHomeSandbox)
#include "test_home_sandbox.moc"
