/*
 * Drives the forms that enter and correct cash movements as a cashier would, with simulated keys
 * and clicks, against a local HTTP server whose replies the tests script. Opening a form returns a
 * task, so a form test opens one, acts on widgets found by object name, then waits on the task to
 * learn whether anything was saved. The requests recorded by the server show what was sent and how
 * often. Server and session last for the whole run, while init() gives each test an empty request
 * log, the default replies and a new window.
 */
#include "cash_api/cash_api.h"
#include "support/stored_session.h"
#include "movements/edit_movement_form.h"
#include "movements/movement_entry.h"
#include "movements/movement_form.h"
#include "movements/new_entry_section.h"
#include "support/local_http_server.h"
#include "support/wait_for.h"
#include "ui/button.h"
#include "ui/calendar_view.h"
#include "ui/date_picker_dialog.h"
#include "ui/drop_down.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/segmented_choice.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <chrono>

using namespace ledravine;
using namespace std::chrono_literals;
using Reply = testsupport::HttpReply;
using testsupport::LocalHttpServer;

namespace {

// The same constants set the routes and select the recorded requests, so a change of path is made
// in one place.
const QString kMovements = QStringLiteral("/api/v1/caisse/mouvements");
const QString kClients = QStringLiteral("/api/v1/caisse/clients");

// The 1250050 cents are deliberately not a round amount: they must read 12 500,50 on the form,
// which shows that the centimes are kept.
const char* const kSageDocument =
    R"({"doc_key":"FA00123","client_code":"CL0007","client_name":"Boulangerie Sow","piece":"FA00123",)"
    R"("type_label":"Facture","remaining_cents":1250050,"amount_source":"sage_entete"})";
// Its amount_source differs from the document above, and the layout test expects the estimate
// notice for this one only.
const char* const kEstimatedDocument =
    R"({"doc_key":"BL00044","client_code":"CL0009","client_name":"Garage Ndiaye","piece":"BL00044",)"
    R"("type_label":"Bon de livraison","remaining_cents":45000,"amount_source":"lignes_ttc"})";

// Data rows carry the document as text; an empty string there stands for a form opened without a
// document.
std::optional<JsonObject> docFrom(const QString& json)
{
    if (json.isEmpty())
        return std::nullopt;
    return Json::parse(json.toStdString());
}

// Looks up a descendant by object name and type together, so renaming a widget in a form or
// changing its class breaks the tests that use it. Returns null when nothing matches.
template <typename T>
T* named(const QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// Visible to the user: the widget and all its parents up to the dialog are shown.
bool shown(const QWidget* form, const char* name)
{
    // isVisibleTo() leaves aside whether the form itself is on screen. A name that matches no
    // widget gives the same answer as a hidden one.
    const auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(form);
}

// True once no floating label of `form` is still moving.
bool labelsAtRest(const QWidget* form)
{
    // Only animations that are direct children of a text field count, so those of other widgets do
    // not hold up the wait before a screenshot.
    for (const auto* field : form->findChildren<ui::TextField*>())
        for (const auto* animation : field->findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly))
            if (animation->state() == QAbstractAnimation::Running)
                return false;
    return true;
}

// Payment N° 41, 12 500,00 by card, tied to a client.
JsonObject paymentByCard()
{
    // The id ends up in the address of a correction: the scrolling test scripts its reply under
    // /41/modifier.
    return Json::parse(R"({"id":41,"kind":"versement","operation_day":"2024-06-03",)"
                       R"("amount_cents":1250000,"method":"carte","client_code":"CL01"})");
}

}  // namespace

// Runs the form tests one after another on shared members. These are destroyed in reverse order,
// the window first, then the session, the server and the folder with its settings, so none
// outlives what it was built on.
class TestMovementForm final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    LocalHttpServer m_server;
    std::unique_ptr<CashApi> m_api;
    std::unique_ptr<QWidget> m_window;

    // The form that openMovementForm put over the window.
    MovementForm* form() const { return m_window->findChild<MovementForm*>(); }

    // Parses the body of each movement POST, in the order the server lists them. Client searches
    // and other requests are left out, so the size of the list is the number of saves sent.
    QList<JsonObject> postedBodies() const
    {
        QList<JsonObject> bodies;
        for (const auto& request : m_server.requests()) {
            if (request.method == "POST" && request.path == kMovements)
                bodies.append(Json::parse(request.body.toStdString()));
        }
        return bodies;
    }

    // With LEDRAVINE_SCREENSHOTS set to a folder, saves the window with the
    // form over it there as <name>.png, for review.
    bool saveScreenshot(MovementForm* movementForm, const QString& name) const
    {
        // Without the variable this reports success, so the callers can wrap it in QVERIFY on an
        // ordinary run that wants no pictures.
        const QString folder = qEnvironmentVariable("LEDRAVINE_SCREENSHOTS");
        if (folder.isEmpty())
            return true;
        QDir().mkpath(folder);
        // The form is grabbed on its own and painted over the window's picture, because grabbing
        // the window leaves out anything that is a window of its own.
        QPixmap shot = m_window->grab();
        QPainter painter(&shot);
        // Global coordinates link the two widgets: the form's corner goes to the screen and back
        // into the window, which gives its place in the picture.
        painter.drawPixmap(m_window->mapFromGlobal(movementForm->mapToGlobal(QPoint(0, 0))), movementForm->grab());
        // The painter must let go of the pixmap before it is saved.
        painter.end();
        return shot.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    // Types into a field through its inner editor and leaves the keyboard there, which later steps
    // rely on when they send keys to the focus widget. A QVERIFY that fails here leaves this
    // helper only; the calling test goes on to its next line.
    static void type(const QWidget* form, const char* field, const QString& text)
    {
        auto* textField = named<ui::TextField>(form, field);
        QVERIFY(textField);
        // A field has either a one-line or a multi-line editor; lineEdit() is null for the latter,
        // as in the note and the reason.
        QWidget* editor =
            textField->lineEdit() ? static_cast<QWidget*>(textField->lineEdit()) : textField->plainTextEdit();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

private Q_SLOTS:
    // Runs once, before the first test. The server is listening before its address goes into the
    // options and the stored session, and both get the same address, so the requests stay on this
    // machine.
    void initTestCase()
    {
        ui::applyTheme(*qApp);
        QVERIFY(m_folder.isValid());
        QVERIFY(m_server.listen());
        CashApi::Options options;
        options.cloudBaseUrl = m_server.baseUrl();
        m_api = testsupport::restoredSession(m_folder.filePath(QStringLiteral("prefs.ini")),
                                             {.baseUrl = m_server.baseUrl(), .token = QStringLiteral("cloud-token")},
                                             options);
    }

    // Runs before each test and before each row of a data-driven one. The log is emptied because
    // many tests compare exact request counts, such as 0 after leaving a form.
    void init()
    {
        m_server.clearRequests();
        // Default replies, set again each time so that a refusal or a delay scripted by one test
        // does not reach the next.
        m_server.route("POST", kMovements, Reply::json(200, R"({"item":{"id":1}})"));
        m_server.route("GET", kClients,
                       Reply::json(200,
                                   R"({"items":[{"code":"CL0042","name":"Quincaillerie Diallo"},)"
                                   R"({"code":"COMPTOIR","name":"Clients divers comptoir"}]})"));
        m_window = std::make_unique<QWidget>();
        // The layout test computes the card's height from this 720, so the two must change
        // together.
        m_window->resize(1280, 720);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Deletes the window together with any form still over it, also when a check failed halfway
    // and the test never closed its form.
    void cleanup() { m_window.reset(); }

    // A correction refused for its reason puts the keyboard in the reason,
    // and sends nothing.
    void reasonRefusalFocusesTheReason()
    {
        // A widget has the keyboard focus only in an active window, so being exposed would not be
        // enough for the hasFocus() check below.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        const JsonObject payment = paymentByCard();
        auto task = openEditForm(*m_api, m_window.get(), payment, std::nullopt);
        QPointer<EditMovementForm> form = m_window->findChild<EditMovementForm*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The keyboard starts in another field, so finding it in the reason afterwards proves that
        // the refusal moved it.
        named<ui::TextField>(form, "label")->lineEdit()->setFocus();
        named<ui::Button>(form, "save")->click();
        // Read straight after the click, without retrying: the refusal is decided in the form and
        // waits for no reply.
        QCOMPARE(named<QLabel>(form, "error")->text(), EditMovementFormState::reasonRefusal());
        QTRY_VERIFY(named<ui::TextField>(form, "reason")->plainTextEdit()->hasFocus());
        QCOMPARE(m_server.requests().size(), 0);
        named<ui::Button>(form, "back")->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }

    // In a window too low for the whole correction form, a refusal shows
    // above the footer, out of the scrolling body, and the field that has
    // the keyboard then is scrolled into sight, even from the far end of the
    // body.
    void refusalInAScrollingCorrection_data()
    {
        // "reason" is the text typed as the reason, "typingIn" the field that holds the keyboard
        // when saving, and "error" the line expected. Both rows must end with the keyboard in the
        // reason, but reach it by different ways.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("typingIn");
        QTest::addColumn<QString>("error");
        QTest::newRow("reason too short: the reason takes the keyboard")
            << "abc"
            << "note" << EditMovementFormState::reasonRefusal();
        // This reason is long enough to pass the form's own check, so the refusal comes from the
        // server, after a wait.
        QTest::newRow("server refusal: the keyboard back where it was") << "Erreur de saisie"
                                                                        << "reason"
                                                                        << "Le montant dépasse le reste à payer.";
    }
    void refusalInAScrollingCorrection()
    {
        QFETCH(QString, reason);
        QFETCH(QString, typingIn);
        QFETCH(QString, error);
        // Meant for the second row; in the first the form refuses "abc" itself.
        m_server.route("POST", kMovements + QStringLiteral("/41/modifier"),
                       Reply::json(422, R"({"detail":"Le montant dépasse le reste à payer."})"));
        // Lowered before the form opens, so that the card is laid out for 400 pixels and its body
        // has to scroll; the scroll bar's maximum is checked below to confirm it.
        m_window->resize(1280, 400);
        const JsonObject payment = paymentByCard();
        auto task = openEditForm(*m_api, m_window.get(), payment, std::nullopt);
        QPointer<EditMovementForm> form = m_window->findChild<EditMovementForm*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto* scroll = form->card()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // type() leaves the keyboard in the reason, so the row's own field has to be focused after
        // it, not before.
        type(form, "reason", reason);
        auto* field = named<ui::TextField>(form, qPrintable(typingIn));
        field->plainTextEdit()->setFocus();
        // The cashier has gone down to the end of the body.
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());

        named<ui::Button>(form, "save")->click();
        auto* line = named<QLabel>(form, "error");
        // Retried for the row that waits for the server; the local refusal passes at once.
        QTRY_COMPARE(line->text(), error);
        QVERIFY(line->isVisible());
        QCOMPARE(line->accessibleName(), error);
        QVERIFY2(!scroll->widget()->isAncestorOf(line), "the error line does not scroll");
        // Mapped to the card, the line must start no higher than the last row of the scroll area
        // and end above the top of the save button.
        const QRect lineAt(line->mapTo(form->card(), QPoint(0, 0)), line->size());
        QVERIFY(lineAt.top() >= scroll->geometry().bottom());
        QVERIFY(lineAt.bottom() < named<ui::Button>(form, "save")->mapTo(form->card(), QPoint(0, 0)).y());

        auto* reasonEditor = named<ui::TextField>(form, "reason")->plainTextEdit();
        // focusWidget() tells which child of the form would get the keyboard, so unlike hasFocus()
        // it does not need the window to be active.
        QTRY_COMPARE(form->focusWidget(), reasonEditor);
        // The whole editor must lie in the viewport, not just a part. Mapping to the viewport
        // already takes the scroll position into account.
        const auto inSight = [scroll, reasonEditor] {
            const QRect at(reasonEditor->mapTo(scroll->viewport(), QPoint(0, 0)), reasonEditor->size());
            return scroll->viewport()->rect().contains(at);
        };
        QTRY_VERIFY(inSight());
        named<ui::Button>(form, "back")->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }

    // "visible" and "hidden" list object names, not labels, and "methods" is the number of payment
    // methods offered. A name left out of both lists is not checked for that row.
    void layoutPerKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<int>("methods");
        QTest::newRow("payment without document")
            << "versement"
            << ""
            << "Versement" << QStringList{"accountBlock", "amount", "method", "date", "label"}
            << QStringList{"documentBox", "estimateNotice", "mode", "settleLine", "category", "payee", "error"} << 5;
        // The document names the client, so the account block is hidden. The settle line is hidden
        // too, because the form opens on the partial mode, where the amount is typed.
        QTest::newRow("payment on a Sage document")
            << "versement" << kSageDocument << "Versement" << QStringList{"documentBox", "mode", "amount"}
            << QStringList{"accountBlock", "estimateNotice", "settleLine", "category", "payee"} << 5;
        QTest::newRow("payment on an estimated document")
            << "versement" << kEstimatedDocument << "Versement"
            << QStringList{"documentBox", "estimateNotice", "mode", "amount"}
            << QStringList{"accountBlock", "settleLine"} << 5;
        QTest::newRow("expense") << "depense"
                                 << ""
                                 << "Dépense" << QStringList{"amount", "category", "payee"}
                                 << QStringList{"accountBlock", "documentBox", "mode"} << 5;
        // Float deposits, like withdrawals below, offer a single method, against five for payments
        // and expenses.
        QTest::newRow("float deposit") << "fonds"
                                       << ""
                                       << "Fond de caisse" << QStringList{"amount", "reference", "note"}
                                       << QStringList{"accountBlock", "category", "payee"} << 1;
        QTest::newRow("withdrawal") << "sortie"
                                    << ""
                                    << "Sortie de caisse" << QStringList{"amount", "label"}
                                    << QStringList{"accountBlock", "category", "payee"} << 1;
    }

    // Opens each kind of form, checks which parts it shows and its starting values, then leaves
    // with "back", which must end the task unsaved and send nothing.
    void layoutPerKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, doc);
        QFETCH(QString, title);
        QFETCH(QStringList, visible);
        QFETCH(QStringList, hidden);
        QFETCH(int, methods);
        auto task = openMovementForm(*m_api, m_window.get(), kind, docFrom(doc));
        MovementForm* movementForm = form();
        QVERIFY(movementForm);
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        QCOMPARE(movementForm->title(), title);
        // The keyboard starts in the client search when the form still lacks a client, otherwise
        // in the amount.
        const char* first = movementForm->state().needsClient() ? "clientSearch" : "amount";
        QTRY_VERIFY(named<ui::TextField>(movementForm, first)->hasFocus());
        for (const QString& name : visible)
            QVERIFY2(shown(movementForm, qPrintable(name)), qPrintable(name));
        for (const QString& name : hidden)
            QVERIFY2(!shown(movementForm, qPrintable(name)), qPrintable(name));
        QCOMPARE(named<ui::DropDown>(movementForm, "method")->count(), methods);
        QCOMPARE(named<ui::DropDown>(movementForm, "method")->currentText(), QStringLiteral("Espèces"));
        // The expected day is computed at this point, so it follows the clock of the machine that
        // runs the test.
        QCOMPARE(named<ui::Button>(movementForm, "date")->text(),
                 QStringLiteral("Date : ") + QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(named<ui::Button>(movementForm, "save")->text(), QStringLiteral("Enregistrer"));

        // The card is 560 wide and 85 % of the window high.
        QCOMPARE(movementForm->card()->width(), 560);
        // In whole numbers, 720 * 85 / 100 is 612.
        QCOMPARE(movementForm->card()->height(), 720 * 85 / 100);

        named<ui::Button>(movementForm, "back")->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
        QCOMPARE(m_server.requests().size(), 0);
    }

    // The whole path of a payment on a client account, with the keyboard
    // where a cashier would use it.
    void paymentOnClientAccount()
    {
        // Without a document, the client has to come from the search, and the first save below is
        // refused for lack of one.
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("versement"), std::nullopt);
        MovementForm* movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        auto* search = named<ui::TextField>(movementForm, "clientSearch");
        QCOMPARE(search->label(), QStringLiteral("Rechercher un client"));

        // No client yet: the account message, nothing sent.
        named<ui::Button>(movementForm, "save")->click();
        QTRY_VERIFY(shown(movementForm, "error"));
        QCOMPARE(named<QLabel>(movementForm, "error")->text(),
                 QStringLiteral("Choisissez un compte client ou ouvrez un document Sage."));
        // The refusal is the form's own: the server must not have seen a save.
        QCOMPARE(m_server.count("POST", kMovements), 0);

        type(movementForm, "clientSearch", QStringLiteral("quinc"));
        // Return is sent to the search's editor, which must start the search and nothing else.
        QTest::keyClick(search->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(m_server.count("GET", kClients), 1);
        QCOMPARE(m_server.requests().last().query, QStringLiteral("q=quinc&limit=30"));
        QTRY_VERIFY(shown(movementForm, "clientResults"));
        // Enter in the search field searched; it did not save.
        QCOMPARE(m_server.count("POST", kMovements), 0);

        // Tab from the search button reaches the first result line.
        auto* searchButton = named<ui::IconButton>(movementForm, "clientSearchButton");
        // Focused as if by Tab, so that the next Tab follows the form's real focus order.
        searchButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(searchButton, Qt::Key_Tab);
        // Asks the application rather than the form: whatever took the focus must turn out to be
        // the first result, recognised by its accessible name.
        QWidget* line = QApplication::focusWidget();
        QVERIFY(line);
        QCOMPARE(line->accessibleName(), QStringLiteral("CL0042 • Quincaillerie Diallo"));
        // Space picks the line. The results close, and both the label and the text of the search
        // then show the client.
        QTest::keyClick(line, Qt::Key_Space);
        QTRY_VERIFY(!shown(movementForm, "clientResults"));
        QCOMPARE(search->label(), QStringLiteral("CL0042 • Quincaillerie Diallo"));
        QCOMPARE(search->text(), QStringLiteral("CL0042 • Quincaillerie Diallo"));

        // The outer spaces are typed on purpose: the body sent must hold "15 000,50", trimmed, but
        // with its inner space and its comma as typed.
        type(movementForm, "amount", QStringLiteral(" 15 000,50 "));
        auto* method = named<ui::DropDown>(movementForm, "method");
        method->setFocus();
        // One step down from Espèces, the method selected at the start.
        QTest::keyClick(method, Qt::Key_Down);
        QCOMPARE(method->currentValue(), QStringLiteral("mobile_money"));
        type(movementForm, "label", QStringLiteral("Acompte chantier"));
        type(movementForm, "reference", QStringLiteral("R-77"));
        // Enter in the note starts a new line.
        type(movementForm, "note", QStringLiteral("ligne 1"));
        // type() has left the keyboard in the note's editor, so the focus widget is the note here.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ligne 2"));
        // Enter in a plain field does not save.
        QTest::keyClick(named<ui::TextField>(movementForm, "label")->lineEdit(), Qt::Key_Return);
        QCOMPARE(m_server.count("POST", kMovements), 0);

        auto* save = named<ui::Button>(movementForm, "save");
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Return);
        // Waiting on the task lets the reply arrive; the body is read only after that.
        QVERIFY(testsupport::waitFor(std::move(task)).saved());

        const auto bodies = postedBodies();
        QCOMPARE(bodies.size(), 1);
        JsonObject body = bodies.first();
        // The identifier is new for each entry, so it is taken out before the rest is compared
        // with a fixed text.
        body.erase("request_id");
        // The expected text is parsed and dumped too, so spacing does not matter. Fields that were
        // not filled in are sent as empty strings, and the mode is "partiel" even without a
        // document. The line break in the note arrives as one \n.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QString::fromStdString(
                     Json::parse(R"({"kind":"versement","operation_day":")"
                                 + QDate::currentDate().toString(Qt::ISODate).toStdString()
                                 + R"(","method":"mobile_money","mode":"partiel","amount":"15 000,50","doc_key":"",)"
                                   R"("client_code":"CL0042","label":"Acompte chantier","category":"","payee":"",)"
                                   R"("note":"ligne 1\nligne 2","external_ref":"R-77"})")
                         .dump()));
    }

    // Settles a document in full instead of typing an amount, starting from the Sage document with
    // 1250050 cents remaining.
    void documentWithComplet()
    {
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("versement"), docFrom(kSageDocument));
        MovementForm* movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        // One sum in two notations: 12 500,50 F for reading, 12500.50 in the field that can be
        // edited. The settle line has its text before it is shown.
        QCOMPARE(named<QLabel>(movementForm, "settleLine")->text(), QStringLiteral("Montant à solder : 12 500,50 F"));
        QCOMPARE(named<ui::TextField>(movementForm, "amount")->text(), QStringLiteral("12500.50"));
        const auto labels = named<QWidget>(movementForm, "documentBox")->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->text(), QStringLiteral("Facture FA00123 • Boulangerie Sow"));
        QCOMPARE(labels[1]->text(), QStringLiteral("Solde estimé : 12 500,50 F"));

        auto* mode = named<ui::SegmentedChoice>(movementForm, "mode");
        QCOMPARE(mode->count(), 2);
        QCOMPARE(mode->segmentButton(1)->text(), QStringLiteral("Complet"));
        // Segment 1 is "Complet"; choosing it hides the amount and shows the settle line in its
        // place.
        QTest::mouseClick(mode->segmentButton(1), Qt::LeftButton);
        QVERIFY(!shown(movementForm, "amount"));
        QVERIFY(shown(movementForm, "settleLine"));

        named<ui::Button>(movementForm, "save")->click();
        QVERIFY(testsupport::waitFor(std::move(task)).saved());
        const auto bodies = postedBodies();
        QCOMPARE(bodies.size(), 1);
        // A full settlement goes out as "solde" with a null amount, although the amount field was
        // filled with 12500.50 beforehand.
        QCOMPARE(textAt(bodies[0], "mode"), QStringLiteral("solde"));
        QVERIFY(valueAt(bodies[0], "amount").is_null());
        // Nobody picked a client: both codes come from the document.
        QCOMPARE(textAt(bodies[0], "doc_key"), QStringLiteral("FA00123"));
        QCOMPARE(textAt(bodies[0], "client_code"), QStringLiteral("CL0007"));
    }

    // While saving, the button reads "Enregistrement…" and is disabled,
    // Escape does nothing, and "Retour" still leaves.
    void savingState()
    {
        // The late reply keeps the form in its saving state long enough to be looked at and left.
        m_server.route("POST", kMovements, Reply::json(200, "{}").after(1500ms));
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("fonds"), std::nullopt);
        // A QPointer, because the form is destroyed during the test and its disappearance is
        // checked below.
        QPointer<MovementForm> movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        auto* save = named<ui::Button>(movementForm, "save");
        save->click();
        // Not retried: the button must change during the click itself, which leaves no moment for
        // a second save.
        QCOMPARE(save->text(), QStringLiteral("Enregistrement…"));
        QVERIFY(!save->isEnabled());
        QTest::keyClick(named<ui::TextField>(movementForm, "amount")->lineEdit(), Qt::Key_Escape);
        QVERIFY(movementForm->isVisible());
        // Leaving works during a save, while Escape just before had no effect.
        named<ui::Button>(movementForm, "back")->click();
        QTRY_VERIFY(movementForm.isNull());
        // The request was not recalled: its late answer still reaches the
        // opener, so the cashier learns the movement was recorded.
        QCOMPARE(int(testsupport::waitFor(std::move(task)).outcome), int(FormResult::Outcome::SavedAfterClose));
        QCOMPARE(m_server.count("POST", kMovements), 1);
    }

    // Escape leaves an untouched form; once something is typed, no single
    // key throws it away.
    void escapeClosesOnlyAnUntouchedForm()
    {
        // The first form gets an amount before Escape, the second nothing.
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("depense"), std::nullopt);
        QPointer<MovementForm> movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        type(movementForm, "amount", QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(movementForm && movementForm->isVisible());
        QCOMPARE(named<ui::TextField>(movementForm, "amount")->text(), QStringLiteral("100"));
        // The header's cross still closes a form that has been typed in, and the task ends
        // unsaved.
        movementForm->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());

        auto untouched = openMovementForm(*m_api, m_window.get(), QStringLiteral("depense"), std::nullopt);
        // form() searches by type, so the test waits for a visible form before sending it a key.
        QTRY_VERIFY(form() && form()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!testsupport::waitFor(std::move(untouched)).saved());
        QCOMPARE(m_server.requests().size(), 0);
    }

    // After a refused save the focus is back on the button that saved, not
    // on the header's cross: Enter tries again instead of closing the form.
    void refusalKeepsTheFocusOnSave()
    {
        // The short delay leaves the form saving while the focus is looked at; an immediate reply
        // could hide where it went meanwhile.
        m_server.route("POST", kMovements, Reply::json(422, R"({"detail":"Indiquez un montant."})").after(100ms));
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("sortie"), std::nullopt);
        QPointer<MovementForm> movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        type(movementForm, "label", QStringLiteral("Remise banque"));
        auto* save = named<ui::Button>(movementForm, "save");
        // The keyboard is on the button when the save starts. Qt moves the focus away from a
        // widget that gets disabled, so the form has to bring it back after the refusal.
        save->setFocus(Qt::TabFocusReason);
        QTest::keyClick(save, Qt::Key_Return);
        QVERIFY(movementForm->state().saving());
        QVERIFY(!movementForm->closeButton()->hasFocus());
        QTRY_COMPARE(movementForm->state().error(), QStringLiteral("Indiquez un montant."));
        QTRY_VERIFY(save->hasFocus());
        // Sent to whatever has the focus, so the second POST proves that Enter reached the save
        // button again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_server.count("POST", kMovements), 2);
        // Waits for the second refusal as well, so that no save is under way when the form is
        // closed.
        QTRY_VERIFY(!movementForm->state().saving());
        QVERIFY(movementForm && movementForm->isVisible());
        QCOMPARE(named<ui::TextField>(movementForm, "label")->text(), QStringLiteral("Remise banque"));
        movementForm->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }

    void serverRefusalShowsDetail()
    {
        // The form is expected to show the server's "detail" word for word.
        m_server.route("POST", kMovements, Reply::json(422, R"({"detail":"Indiquez la catégorie de la dépense."})"));
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("depense"), std::nullopt);
        MovementForm* movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        type(movementForm, "amount", QStringLiteral("100"));
        named<ui::Button>(movementForm, "save")->click();
        QTRY_COMPARE(named<QLabel>(movementForm, "error")->text(),
                     QStringLiteral("Indiquez la catégorie de la dépense."));
        QVERIFY(shown(movementForm, "error"));
        // The error line ends the scrolling body: it is scrolled into view.
        QTRY_VERIFY(!named<QLabel>(movementForm, "error")->visibleRegion().isEmpty());
        QVERIFY(saveScreenshot(movementForm, QStringLiteral("refused-expense")));
        // After the refusal the button has its first text back and the typed amount is kept, so
        // the entry can be completed and sent again.
        QCOMPARE(named<ui::Button>(movementForm, "save")->text(), QStringLiteral("Enregistrer"));
        QCOMPARE(named<ui::TextField>(movementForm, "amount")->text(), QStringLiteral("100"));
        // Copied now, because the form goes away before the comparison.
        const QString firstId = movementForm->state().requestId();
        movementForm->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());

        // Reopening is a new entry with a new identifier.
        auto again = openMovementForm(*m_api, m_window.get(), QStringLiteral("depense"), std::nullopt);
        QTRY_VERIFY(form() && form()->isVisible());
        QVERIFY(form()->state().requestId() != firstId);
        form()->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(again)).saved());
    }

    // The kit's day picker opened by the date button offers nothing after today.
    void datePickerRefusesTomorrow()
    {
        // Opens the picker twice from the same form: one choice is accepted, the next is
        // cancelled.
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("sortie"), std::nullopt);
        MovementForm* movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        const QDate today = QDate::currentDate();

        named<ui::Button>(movementForm, "date")->click();
        auto* picker = m_window->findChild<ui::DatePickerDialog*>();
        QVERIFY(picker);
        QCOMPARE(picker->calendar()->firstDay(), QDate(2000, 1, 1));
        QCOMPARE(picker->calendar()->lastDay(), today);
        // choose() returns whether the day was taken; tomorrow lies past lastDay() and is turned
        // down, leaving the picker open for the next choice.
        QVERIFY(!picker->calendar()->choose(today.addDays(1)));
        QVERIFY(picker->calendar()->choose(today.addDays(-3)));
        picker->accept();
        // Retried because the form may take the day over only after accept() has returned.
        QTRY_COMPARE(movementForm->state().operationDay(), today.addDays(-3).toString(Qt::ISODate));
        QCOMPARE(named<ui::Button>(movementForm, "date")->text(),
                 QStringLiteral("Date : ") + today.addDays(-3).toString(Qt::ISODate));

        // Cancelling keeps the day.
        named<ui::Button>(movementForm, "date")->click();
        QTRY_VERIFY(m_window->findChild<ui::DatePickerDialog*>());
        picker = m_window->findChild<ui::DatePickerDialog*>();
        // Another day is really chosen before cancelling; otherwise an unchanged day would prove
        // nothing.
        QVERIFY(picker->calendar()->choose(today));
        picker->reject();
        // Runs the events already waiting, so that a change wrongly made by the cancelled picker
        // would show in the next check.
        QTest::qWait(0);
        QCOMPARE(movementForm->state().operationDay(), today.addDays(-3).toString(Qt::ISODate));

        movementForm->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }

    // Destroying the window takes the form with it, without any button pressed. The task must
    // still end, as not saved, or its opener would wait for ever. cleanup() then resets an empty
    // pointer, which does nothing.
    void parentGoneEndsTheWait()
    {
        auto task = openMovementForm(*m_api, m_window.get(), QStringLiteral("fonds"), std::nullopt);
        QVERIFY(form());
        m_window.reset();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }

    // Tests the section by itself, on the stack and without window or server: its heading, its
    // four cards and the kind each reports when chosen by mouse or by keyboard.
    void newEntrySection()
    {
        NewEntrySection section;
        section.resize(600, 500);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        const auto heading = section.findChild<QLabel*>(QStringLiteral("sectionHeading"));
        QCOMPARE(heading->text(), QStringLiteral("Saisir un mouvement"));

        const auto cards = section.findChildren<ui::ListCard*>();
        QStringList titles;
        for (const auto* card : cards)
            titles.append(card->row().title + QStringLiteral(" | ") + card->row().subtitle);
        // Comparing whole lists also fixes the order of the cards, which the Tab steps below count
        // on.
        QCOMPARE(titles,
                 (QStringList{
                     "Versement client | Règlement partiel ou complet lié à une pièce Sage",
                     "Dépense | Décaissement avec catégorie et bénéficiaire",
                     "Fond de caisse | Apport d’espèces dans la caisse",
                     "Sortie de caisse | Retrait ou remise d’espèces",
                 }));
        for (const auto* card : cards)
            QVERIFY(card->row().chevron && !card->row().icon.isNull());

        // Records each emission in turn: chosen[i][0] is the kind sent by the i-th choice.
        QSignalSpy chosen(&section, &NewEntrySection::kindChosen);
        QTest::mouseClick(section.card(QStringLiteral("depense")), Qt::LeftButton);
        // From the versement card, two Tabs pass depense and stop on fonds, which Return chooses;
        // one more reaches sortie, chosen with Space. With the click before them that makes three
        // signals.
        section.card(QStringLiteral("versement"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(chosen.count(), 3);
        QCOMPARE(chosen[0][0].toString(), QStringLiteral("depense"));
        QCOMPARE(chosen[1][0].toString(), QStringLiteral("fonds"));
        QCOMPARE(chosen[2][0].toString(), QStringLiteral("sortie"));
    }

    // Builds six rows, three forms at two window sizes. The tags, such as expense-700x700, also
    // serve as names for the saved pictures.
    void screenshots_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("mode");
        const QList<std::pair<QString, QSize>> sizes{{"1280x720", {1280, 720}}, {"700x700", {700, 700}}};
        for (const auto& [name, size] : sizes) {
            QTest::addRow("client-payment-%s", qPrintable(name)) << size << "versement"
                                                                 << ""
                                                                 << "";
            // A mode that is not empty tells the test to click "Complet".
            QTest::addRow("document-complet-%s", qPrintable(name)) << size << "versement" << kSageDocument << "solde";
            QTest::addRow("expense-%s", qPrintable(name)) << size << "depense"
                                                          << ""
                                                          << "";
        }
    }

    // The card fits the window at both sizes.
    void screenshots()
    {
        QFETCH(QSize, window);
        QFETCH(QString, kind);
        QFETCH(QString, doc);
        QFETCH(QString, mode);
        m_window->resize(window);
        // The section the form is opened from, behind the dimmed layer.
        auto* behind = new NewEntrySection(m_window.get());
        // A border of 18 on each side takes 36 off both dimensions: 1280 x 720 gives a section of
        // 1244 x 684.
        behind->setGeometry(QRect(QPoint(18, 18), window - QSize(36, 36)));
        behind->show();
        auto task = openMovementForm(*m_api, m_window.get(), kind, docFrom(doc));
        MovementForm* movementForm = form();
        QVERIFY(QTest::qWaitForWindowExposed(movementForm));
        if (!mode.isEmpty())
            QTest::mouseClick(named<ui::SegmentedChoice>(movementForm, "mode")->segmentButton(1), Qt::LeftButton);
        // The scripted reply is the same for any search text, so one letter is enough to fill the
        // results for the picture.
        if (movementForm->state().needsClient()) {
            type(movementForm, "clientSearch", QStringLiteral("a"));
            QTest::keyClick(named<ui::TextField>(movementForm, "clientSearch")->lineEdit(), Qt::Key_Return);
            QTRY_VERIFY(shown(movementForm, "clientResults"));
        }
        if (kind == QLatin1String("depense")) {
            type(movementForm, "amount", QStringLiteral("12 500"));
            type(movementForm, "label", QStringLiteral("Carburant livraison"));
            type(movementForm, "category", QStringLiteral("Transport"));
        }
        // Otherwise the picture could catch a floating label halfway through its move.
        QTRY_VERIFY(labelsAtRest(movementForm));

        const QRect card = movementForm->card()->geometry();
        QVERIFY(movementForm->rect().contains(card));
        // At least 24 pixels stay free on each side. Both widths, 1280 and 700, leave more than
        // 560, so the card is 560 wide in both.
        QCOMPARE(card.width(), std::min(560, window.width() - 48));
        // The smallest of three limits: for 720 they are 760, 612 and 672, for 700 they are 760,
        // 595 and 652, so the 85 % decides both times.
        QCOMPARE(card.height(), std::min({760, window.height() * 85 / 100, window.height() - 48}));

        QVERIFY(saveScreenshot(movementForm, QString::fromLatin1(QTest::currentDataTag())));
        movementForm->closeButton()->click();
        QVERIFY(!testsupport::waitFor(std::move(task)).saved());
    }
};

// Supplies main() with a QApplication, which the widgets need; the generated moc code is included
// after it because the class exists only in this source file.
QTEST_MAIN(TestMovementForm)
#include "test_movement_form.moc"
