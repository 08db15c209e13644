/*
 * Drives the dialogs for recorded movements with simulated clicks and keys against a sandbox
 * server process, then reads the outcome back through the API and the reopened detail.
 * initTestCase starts the server, logs in and shows one home window. The slots share these and the
 * server's data, and QtTest runs them in declaration order, so what one slot changes is there for
 * the next. A slot picks or records a movement, starts the operation with pressInDetail, answers
 * the dialogs that follow, and waits for the returned task before checking the final state.
 */
#include "cash_api/cash_api.h"
#include "home/cash_home.h"
#include "movements/edit_movement_form.h"
#include "movements/journal_view.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_entry.h"
#include "movements/movement_form_state.h"
#include "movements/movement_list.h"
#include "movements/reallocation_dialog.h"
#include "sandbox_process.h"
#include "support/stored_session.h"
#include "support/in_window.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ledravine;
using testsupport::clickButton;
using testsupport::dialogTitled;

namespace {

// Used as it is to list and to record movements, and as the prefix of the correction address,
// "/<id>/modifier".
const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");

// Negative values lie in the past: on 2024-06-03, isoDay(-20) gives 2024-05-14. Days are relative
// to the run so that they can match data the server holds around today.
QString isoDay(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// The visible dialog of type T in `host`'s window; null when none.
template <typename T>
T* shown(const QWidget& host)
{
    // findChildren searches the whole tree below the host, so a dialog is found only if it is a
    // descendant of it. The visibility test skips hidden dialogs that still exist as children,
    // such as one closed but not yet deleted.
    for (T* dialog : host.findChildren<T*>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

QStringList texts(const QList<QLabel*>& labels)
{
    QStringList lines;
    for (const QLabel* label : labels)
        lines << label->text();
    return lines;
}

}  // namespace

// The operations on recorded movements as a cashier runs them against the
// sandbox server, through the real dialogs: correction on a closed day,
// cancellation, reconciliation, reallocation and a stale correction.
class TestOperationsSandbox final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Declaration order matters here: members are destroyed in reverse, so the home window goes
    // before the CashApi it was built on, and the CashApi before the server process.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<CashApi> m_api;
    std::unique_ptr<CashHome> m_home;

    // Open payments tied to a document, between `from` and `to`.
    JsonList openPayments(const QString& from, const QString& to)
    {
        // The server narrows by period and kind; the loop below drops voided and reconciled
        // payments, whose detail offers only the prints, and payments without a document, which
        // cannot be reconciled. The server's order is kept, so front() and back() in the slots
        // follow it.
        const JsonObject page = testsupport::waitFor(m_api->get(kMovements,
                                                                {{QStringLiteral("date_from"), from},
                                                                 {QStringLiteral("date_to"), to},
                                                                 {QStringLiteral("kind"), QStringLiteral("versement")},
                                                                 {QStringLiteral("limit"), QStringLiteral("500")}}));
        JsonList found;
        for (const JsonObject& movement : listOf(valueAt(page, "items")))
            if (!flagAt(movement, "voided") && !flagAt(movement, "reconciled")
                && !textAt(movement, "doc_key").isEmpty())
                found.push_back(movement);
        return found;
    }

    // The movement `id` as the journal lists it now; an empty object when
    // it is not found.
    JsonObject movement(qint64 id)
    {
        // Asks the server again at each call, which is what lets QTRY macros poll it for a change.
        // There is no filter on kind or state, so expenses and cancelled movements are found too.
        // Only the last 400 days and at most 1000 movements are searched.
        const JsonObject page = testsupport::waitFor(m_api->get(kMovements,
                                                                {{QStringLiteral("date_from"), isoDay(-400)},
                                                                 {QStringLiteral("date_to"), isoDay(0)},
                                                                 {QStringLiteral("limit"), QStringLiteral("1000")}}));
        for (const JsonObject& item : listOf(valueAt(page, "items")))
            if (integerAt(item, "id") == id)
                return item;
        return JsonObject::object();
    }

    qint64 countedOn(const QString& day)
    {
        const JsonObject closings = testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/closings")));
        for (const JsonObject& closing : listOf(valueAt(closings, "items")))
            if (textAt(closing, "day") == day)
                return integerAt(closing, "counted_cents");
        // Zero is a possible count, so a day without a closing is told apart by a negative value;
        // callers check for >= 0.
        return -1;
    }

    // Opens the detail of `record` in the home screen and presses `button`.
    QCoro::Task<> pressInDetail(const JsonObject& record, const QString& button, bool* pressed)
    {
        // The task starts at once and stays unfinished while its dialogs are open. The caller must
        // keep it, answer the dialogs and then wait for it.
        auto running =
            m_home->state().movementOperations().showMovement(record, movementWindowsOver(*m_api, m_home.get()));
        *pressed = QTest::qWaitFor([this] { return shown<MovementDetailDialog>(*m_home) != nullptr; }, 10'000)
            && clickButton(shown<MovementDetailDialog>(*m_home), button);
        return running;
    }

    // The lines of the detail of `record` as the dialog shows them, the
    // buttons after them.
    QStringList detailOf(const JsonObject& record)
    {
        auto running =
            m_home->state().movementOperations().showMovement(record, movementWindowsOver(*m_api, m_home.get()));
        // An empty list makes the callers' checks on the content fail, so a detail that did not
        // open is not mistaken for a good one.
        if (!QTest::qWaitFor([this] { return shown<MovementDetailDialog>(*m_home) != nullptr; }, 10'000))
            return {};
        MovementDetailDialog* detail = shown<MovementDetailDialog>(*m_home);
        QStringList lines = texts(detail->lineLabels());
        // The brackets set buttons apart from lines, so a caller can pick them out by their first
        // character. Hidden buttons and those without text are left out.
        for (ui::Button* button : detail->findChildren<ui::Button*>())
            if (button->isVisible() && !button->text().isEmpty())
                lines << QStringLiteral("[") + button->text() + QStringLiteral("]");
        // The texts are read before this click. Closing the detail lets the task end; without it
        // the wait below would have nothing to finish it.
        clickButton(detail, QStringLiteral("Fermer"));
        testsupport::waitFor(std::move(running));
        return lines;
    }

    // A timeout records the failure but returns only from this helper, so the calling slot goes on
    // to its next statement.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!m_home->state().loading(), 20'000); }

private Q_SLOTS:
    void initTestCase()
    {
        // Applied before the first widget is created, so the home window is built with the theme
        // in place.
        ui::applyTheme(*qApp);
        m_sandbox = std::make_unique<SandboxProcess>();
        // A failed check in initTestCase makes QtTest skip the test slots, so none runs without a
        // server.
        QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
        // The API paths begin with a slash, so the base must not end with one.
        const QString base = m_sandbox->baseUrl().toString(QUrl::StripTrailingSlash);
        CashApi::Options options;
        // The cloud address is the sandbox as well, which keeps that traffic on the test server.
        options.cloudBaseUrl = base;
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")), {}, options);
        testsupport::waitFor(m_api->login(base, QStringLiteral("caisse1"), SandboxProcess::demoPassword()));
        // The slots that press "Modifier" depend on this right, and so does correcting a payment
        // on a closed day.
        QVERIFY(m_api->canEditMovements());
        m_home = std::make_unique<CashHome>(*m_api, [] {});
        m_home->resize(1280, 800);
        m_home->show();
        QVERIFY(QTest::qWaitForWindowActive(m_home.get()));
        settle();
        // Checks the data before any slot uses it: correctionOnAClosedDay searches from this day
        // onwards for a payment on a closed day.
        QVERIFY(m_api->isDayClosed(isoDay(-20)));
    }

    // A payment of a closed day: the warning, the question, then the server
    // closes the day again with the cash counted the first time.
    void correctionOnAClosedDay()
    {
        // Stays null until a payment qualifies, which is what is_object() tests after the loop.
        // The loop has no break, so the last match is used.
        JsonObject payment;
        for (const JsonObject& candidate : openPayments(isoDay(-20), isoDay(-2)))
            if (m_api->isDayClosed(textAt(candidate, "operation_day")))
                payment = candidate;
        QVERIFY(payment.is_object());
        const QString day = textAt(payment, "operation_day");
        // Read before the correction, as the reference for the comparison at the end. A result of
        // -1 would mean the day has no closing and there is nothing to compare.
        const qint64 counted = countedOn(day);
        QVERIFY(counted >= 0);

        bool pressed = false;
        auto running = pressInDetail(payment, QStringLiteral("Modifier"), &pressed);
        QVERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(shown<EditMovementForm>(*m_home), 10'000);
        EditMovementForm* form = shown<EditMovementForm>(*m_home);
        QVERIFY(form->findChild<QWidget*>(QStringLiteral("closedBox"))->isVisible());
        QTest::keyClicks(form->findChild<ui::TextField*>(QStringLiteral("reason"))->plainTextEdit(),
                         QStringLiteral("Mauvais libelle"));
        auto* label = form->findChild<ui::TextField*>(QStringLiteral("label"))->lineEdit();
        // Selecting the whole label first makes the typed text replace it; otherwise the keys
        // would be inserted into the old label.
        label->selectAll();
        QTest::keyClicks(label, QStringLiteral("Reglement corrige e2e"));
        form->findChild<ui::Button*>(QStringLiteral("save"))->click();
        // The question appears only after saving, as a second dialog, and the task cannot finish
        // until it is answered.
        QTRY_VERIFY_WITH_TIMEOUT(dialogTitled(*m_home, QStringLiteral("Corriger une écriture clôturée ?")), 10'000);
        QVERIFY(clickButton(dialogTitled(*m_home, QStringLiteral("Corriger une écriture clôturée ?")),
                            QStringLiteral("Confirmer")));
        testsupport::waitFor(std::move(running));
        QVERIFY(!shown<EditMovementForm>(*m_home));
        settle();

        // `payment` still holds the values from before the correction, so the movement is read
        // again under the same id.
        const JsonObject after = movement(integerAt(payment, "id"));
        QCOMPARE(textAt(after, "label"), QStringLiteral("Reglement corrige e2e"));
        // The new closing must carry the cash counted the first time; correcting a label must not
        // alter the count.
        QCOMPARE(countedOn(day), counted);
        const QStringList lines = detailOf(after);
        QVERIFY2(!lines.filter(QStringLiteral("Motif : Mauvais libelle")).isEmpty(), qPrintable(lines.join('\n')));
    }

    // A cancelled expense stays in the journal, greyed and marked.
    void cancelAnExpense()
    {
        // Recorded directly through the API rather than the entry form, so the slot has an expense
        // of its own to cancel and does not depend on the seed.
        const JsonObject recorded = testsupport::waitFor(m_api->post(kMovements,
                                                                     Json{{"request_id", "e2e-cancel-1"},
                                                                          {"kind", "depense"},
                                                                          {"operation_day", isoDay(0).toStdString()},
                                                                          {"amount", "1500"},
                                                                          {"method", "especes"},
                                                                          {"label", "Cafés e2e"},
                                                                          {"category", "Divers"}}));
        const qint64 id = integerAt(valueAt(recorded, "item"), "id");
        QVERIFY(id > 0);
        bool pressed = false;
        // Reads the expense back by id, so the detail opens on the record as the journal lists it
        // and not on the reply to the post.
        auto running = pressInDetail(movement(id), QStringLiteral("Annuler"), &pressed);
        QVERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(dialogTitled(*m_home, QStringLiteral("Annuler le mouvement")), 10'000);
        ui::Dialog* reason = dialogTitled(*m_home, QStringLiteral("Annuler le mouvement"));
        QTest::keyClicks(reason->findChild<ui::TextField*>(QStringLiteral("answer"))->lineEdit(),
                         QStringLiteral("Saisie en double"));
        QVERIFY(clickButton(reason, QStringLiteral("Confirmer l’annulation")));
        testsupport::waitFor(std::move(running));
        // Polls the server instead of trusting the closed dialog: the flag must have been stored.
        QTRY_VERIFY_WITH_TIMEOUT(flagAt(movement(id), "voided"), 10'000);

        m_home->state().select(HomeSection::Journal);
        settle();
        const QAbstractItemModel* cards = m_home->journalView()->list()->view()->model();
        // Matching on the start of the title finds the card with or without the cancellation mark,
        // so a missing mark fails in the exact comparison below and not as a missing row.
        int row = -1;
        for (int index = 0; index < cards->rowCount(); ++index)
            if (cards->index(index, 0).data().toString().startsWith(QStringLiteral("Dépense N° %1").arg(id)))
                row = index;
        QVERIFY(row >= 0);
        QCOMPARE(cards->index(row, 0).data().toString(), QStringLiteral("Dépense N° %1 • Annulé").arg(id));
        QCOMPARE(cards->index(row, 0).data(ui::CardDelegate::TrailingColorRole).value<QColor>(), ui::colors::muted);
        // Leaves the journal again, so the next slots do not start on it.
        m_home->state().select(HomeSection::Day);
        settle();
    }

    // A reconciled payment offers nothing more to do.
    void reconcileAPayment()
    {
        const JsonList payments = openPayments(isoDay(-1), isoDay(0));
        // back() on an empty list is undefined, so this check has to come first.
        QVERIFY(!payments.empty());
        const JsonObject payment = payments.back();
        bool pressed = false;
        auto running = pressInDetail(payment, QStringLiteral("Rapprocher Sage"), &pressed);
        QVERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(dialogTitled(*m_home, QStringLiteral("Rapprocher avec Sage ?")), 10'000);
        QVERIFY(
            clickButton(dialogTitled(*m_home, QStringLiteral("Rapprocher avec Sage ?")), QStringLiteral("Rapprocher")));
        testsupport::waitFor(std::move(running));
        // The local `payment` never changes, so its id is used to read the flag from the server
        // until it turns true.
        QTRY_VERIFY_WITH_TIMEOUT(flagAt(movement(integerAt(payment, "id")), "reconciled"), 10'000);
        // Keeps only the bracketed entries that detailOf adds for buttons. The comparison is
        // exact, so one button too many fails as well.
        const QStringList buttons = detailOf(movement(integerAt(payment, "id"))).filter(QRegularExpression("^\\["));
        QCOMPARE(buttons, (QStringList{"[Fermer]", "[PDF]", "[Excel]"}));
    }

    // The payment moves to another open document of its client; the cash
    // does not change and the detail tells the move.
    void reallocateAPayment()
    {
        // Both stay null until a pair is found. A payment qualifies only if its client has another
        // unsettled document that can absorb it whole.
        JsonObject payment;
        JsonObject target;
        for (const JsonObject& candidate : openPayments(isoDay(-60), isoDay(0))) {
            const JsonObject page =
                testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/documents"),
                                                {{QStringLiteral("q"), textAt(candidate, "client_code")},
                                                 {QStringLiteral("status"), QStringLiteral("non_soldee")},
                                                 {QStringLiteral("limit"), QStringLiteral("100")}}));
            for (const JsonObject& document : listOf(valueAt(page, "items"))) {
                // `q` is a search term, so the client is compared again on each hit. The document
                // must differ from the current one and have enough left to pay: a payment of 5000
                // cents fits 5000 remaining, not 4999.
                if (textAt(document, "client_code") == textAt(candidate, "client_code")
                    && textAt(document, "doc_key") != textAt(candidate, "doc_key")
                    && integerAt(document, "remaining_cents") >= integerAt(candidate, "amount_cents")) {
                    payment = candidate;
                    target = document;
                    break;
                }
            }
            // The break above leaves only the document loop; this one ends the search through the
            // payments.
            if (target.is_object())
                break;
        }
        QVERIFY2(target.is_object(), "no payment of the demo seed can be moved");
        // A lambda so that the same request can be made before and after the move; today's balance
        // is asked from the server each time.
        const auto balance = [this] {
            return integerAt(testsupport::waitFor(m_api->get(QStringLiteral("/api/v1/caisse/summary"),
                                                             {{QStringLiteral("day"), isoDay(0)}})),
                             "balance_cents");
        };
        const qint64 cashBefore = balance();

        bool pressed = false;
        auto running = pressInDetail(payment, QStringLiteral("Réaffecter"), &pressed);
        QVERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(shown<ReallocationDialog>(*m_home), 10'000);
        ReallocationDialog* search = shown<ReallocationDialog>(*m_home);
        // The list must be empty before any search, so a row found later can only come from the
        // search started below.
        QCOMPARE(search->candidates()->model()->rowCount(), 0);
        // Nothing is typed: Return starts the search on whatever the field already holds.
        QTest::keyClick(search->searchField()->lineEdit(), Qt::Key_Return);
        // Rebuilds the card's title from the document, type and piece joined by a space, because
        // the model is searched by its displayed text.
        const QString title = textAt(target, "type_label") + QLatin1Char(' ') + textAt(target, "piece");
        int row = -1;
        // The lambda is evaluated again at each try until the results have arrived, and leaves the
        // matching row in `row` for the click.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QAbstractItemModel* model = search->candidates()->model();
                for (int index = 0; index < model->rowCount(); ++index)
                    if (model->index(index, 0).data().toString() == title)
                        row = index;
                return row >= 0;
            }(),
            10'000);
        ui::CardList* list = search->candidates();
        // visualRect gives viewport coordinates, and an item view takes its mouse events through
        // the viewport, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(dialogTitled(*m_home, QStringLiteral("Confirmer la réaffectation")), 10'000);
        QVERIFY(clickButton(dialogTitled(*m_home, QStringLiteral("Confirmer la réaffectation")),
                            QStringLiteral("Réaffecter")));
        testsupport::waitFor(std::move(running));
        const QString targetKey = textAt(target, "doc_key");
        QTRY_COMPARE_WITH_TIMEOUT(textAt(movement(integerAt(payment, "id")), "doc_key"), targetKey, 10'000);
        // Reallocating changes which document is paid, not the money in the till, so the balance
        // must be identical to the cent.
        QCOMPARE(balance(), cashBefore);
        const QStringList lines = detailOf(movement(integerAt(payment, "id")));
        // `payment` was copied before the move, so its doc_key is still the old document, the left
        // side of the arrow.
        QVERIFY2(
            !lines.filter(QStringLiteral("Affectation : %1 → %2").arg(textAt(payment, "doc_key"), targetKey)).isEmpty(),
            qPrintable(lines.join('\n')));
    }

    // A correction sent on a revision changed meanwhile is refused; the
    // server's words show in the form's error line and the form stays.
    void staleCorrectionIsRefused()
    {
        const JsonList payments = openPayments(isoDay(-1), isoDay(0));
        QVERIFY(payments.size() >= 2);
        // A copy taken before the other correction, so it keeps the old revision. The post below
        // sends that same revision and goes first; the form is then opened on this copy and saves
        // with a revision that is no longer current.
        const JsonObject stale = payments.front();
        const qint64 id = integerAt(stale, "id");
        // Someone else corrects it first.
        testsupport::waitFor(m_api->post(kMovements + QStringLiteral("/%1/modifier").arg(id),
                                         Json{{"revision", valueAt(stale, "revision")},
                                              {"mode", "partiel"},
                                              {"amount", editableAmount(valueAt(stale, "amount_cents")).toStdString()},
                                              {"method", valueAt(stale, "method")},
                                              {"operation_day", valueAt(stale, "operation_day")},
                                              {"label", "Corrigé ailleurs"},
                                              {"note", ""},
                                              {"external_ref", ""},
                                              {"reason", "Poste voisin"}}));

        bool pressed = false;
        // Opens on the stale copy on purpose. Reading the movement again here would bring the new
        // revision, and the save would no longer conflict.
        auto running = pressInDetail(stale, QStringLiteral("Modifier"), &pressed);
        QVERIFY(pressed);
        QTRY_VERIFY_WITH_TIMEOUT(shown<EditMovementForm>(*m_home), 10'000);
        EditMovementForm* form = shown<EditMovementForm>(*m_home);
        QTest::keyClicks(form->findChild<ui::TextField*>(QStringLiteral("reason"))->plainTextEdit(),
                         QStringLiteral("Erreur de montant"));
        form->findChild<ui::Button*>(QStringLiteral("save"))->click();
        auto* error = form->findChild<QLabel*>(QStringLiteral("error"));
        QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), 10'000);
        QVERIFY(!error->text().isEmpty());
        // Ties the label to the form's state, so the message shown is the one the state holds and
        // not a leftover text.
        QCOMPARE(error->text(), form->state().error());
        QVERIFY(form->isVisible());
        // The refused form stays open and keeps the task waiting; going back is what lets the wait
        // below finish.
        QVERIFY(clickButton(form, QStringLiteral("Retour")));
        testsupport::waitFor(std::move(running));
    }
};

// Creates a QApplication, which the real widgets need; the window must also be able to become
// active, as initTestCase waits for that.
QTEST_MAIN(TestOperationsSandbox)
#include "test_operations_sandbox.moc"
