/*
 * Checks the home screen's keyboard shortcuts by sending real key events to whatever holds the
 * focus in an active window. Most tests open a HomeFixture session, get a loaded screen from
 * showHome, send keys with press and read the outcome from the home state or from the forms and
 * dialogs found under the screen. Since a loading flag is the sign that a key had an effect, a
 * test waits for earlier loads to end before pressing one. The remaining tests compare the
 * shortcut sheet and the tooltips and accessible texts of the controls with the expected wording.
 */
#include "home/cash_home.h"
#include "movements/movement_form.h"
#include "movements/new_entry_section.h"
#include "support/in_window.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/dialog_run.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/navigation_rail.h"
#include "ui/shortcut_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>

#include "home_fixture.h"

using namespace ledravine;
using testsupport::HomeFixture;

namespace {

// The request F5 sends from the documents section; counting it tells a Sage read from a plain
// reload.
const QString kSyncRequest = QStringLiteral("/api/v1/caisse/sync/request");
const QString kSyncStatus = QStringLiteral("/api/v1/caisse/sync/status");

// The home screen over the fixture's session as the window, active, its
// first load over.
std::unique_ptr<CashHome> showHome(HomeFixture& fixture)
{
    // The clock is fixed at 3 June 2024, 10:00, so nothing here depends on the day the test runs.
    auto home = std::make_unique<CashHome>(
        fixture.api(), [] {}, [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
    home->resize(1280, 760);
    home->show();
    // Shortcuts are matched against the active window, so keys sent before activation would be
    // lost and a test of a silent key would pass for the wrong reason.
    if (!QTest::qWaitForWindowActive(home.get()))
        return nullptr;
    // The first load must be over, or its loading flag would be mistaken for the effect of a key.
    // Both failures give a null pointer, which the caller has to check before using the screen.
    if (!QTest::qWaitFor([&home] { return !home->state().loading(); }, 20'000))
        return nullptr;
    return home;
}

// Presses `key` where the keyboard is, as the user would.
void press(const QKeySequence& key)
{
    QWidget* target = QApplication::focusWidget();
    // When no widget has the focus the window itself receives the key, which still reaches the
    // window's shortcuts.
    if (!target)
        target = QApplication::activeWindow();
    // A failure here leaves only this helper; the calling test goes on to its own checks.
    QVERIFY(target);
    QTest::keySequence(target, key);
}

// Every key the screen answers, but the sheet's.
const QList<QKeySequence>& screenKeys()
{
    // Built once and shared. F1 is left out because it opens the sheet instead of acting on the
    // screen; the tests that need it append it. A new screen key has to be added here to be
    // covered by the tests of silent keys.
    static const QList<QKeySequence> keys{
        QKeySequence(Qt::Key_F2),          QKeySequence(Qt::Key_F3),          QKeySequence(Qt::Key_F4),
        QKeySequence(Qt::Key_F5),          QKeySequence(Qt::Key_F6),          QKeySequence(Qt::ALT | Qt::Key_1),
        QKeySequence(Qt::ALT | Qt::Key_2), QKeySequence(Qt::ALT | Qt::Key_3), QKeySequence(Qt::ALT | Qt::Key_4),
        QKeySequence(Qt::ALT | Qt::Key_5),
    };
    return keys;
}

// The in-window dialogs shown over the screen.
int dialogsShown(const CashHome& home)
{
    int shown = 0;
    // The search starts at the top-level window, so a dialog attached beside the screen in the
    // same window is counted too. A plain QDialog is not a ui::Dialog and does not count.
    for (const ui::Dialog* dialog : home.window()->findChildren<ui::Dialog*>())
        shown += dialog->isVisible() ? 1 : 0;
    return shown;
}

// The key caps and texts of the sheet, "key = text", in order.
QStringList sheetLines(const ui::ShortcutSheet& sheet)
{
    // Keys and texts are two separate lists of labels matched by position, so the result is right
    // only while the sheet creates them in the same order.
    const QList<QLabel*> keys = sheet.findChildren<QLabel*>(QStringLiteral("shortcutKey"));
    const QList<QLabel*> texts = sheet.findChildren<QLabel*>(QStringLiteral("shortcutText"));
    QStringList lines;
    // Stopping at the shorter list avoids reading past its end; a label without its partner then
    // shows up as a missing line in the comparison.
    for (qsizetype index = 0; index < std::min(keys.size(), texts.size()); ++index)
        lines << keys.at(index)->text() + QStringLiteral(" = ") + texts.at(index)->text();
    return lines;
}

}  // namespace

// The home screen's keys: what each does, when they stay quiet, the sheet
// that lists them and the controls that tell them.
class TestHomeShortcuts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyActs_data()
    {
        // Each row gives the key, the section to start from, the kind of form expected (empty when
        // the key opens none) and the section expected afterwards.
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("formKind");
        QTest::addColumn<int>("section");
        const int day = int(HomeSection::Day);
        QTest::newRow("F2: customer payment") << QKeySequence(Qt::Key_F2) << day << "versement" << day;
        QTest::newRow("F3: expense") << QKeySequence(Qt::Key_F3) << day << "depense" << day;
        QTest::newRow("F4: float deposit") << QKeySequence(Qt::Key_F4) << day << "fonds" << day;
        // Starts from the journal to show that a form opens over the current section without
        // leaving it.
        QTest::newRow("F6: withdrawal") << QKeySequence(Qt::Key_F6) << int(HomeSection::Journal) << "sortie"
                                        << int(HomeSection::Journal);
        QTest::newRow("F5: refresh of the section shown") << QKeySequence(Qt::Key_F5) << day << "" << day;
        for (int index = 0; index < 5; ++index) {
            // The starting section must differ from the target, or the key would seem to work
            // without switching. Alt+4 leads to index 3 and so starts from 0; the others start
            // from 3, as Alt+3 does on its way to 2.
            const int from = index == 3 ? 0 : 3;
            QTest::addRow("Alt+%d: section %d", index + 1, index)
                << QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Qt::Key_1 + index))) << from << "" << index;
        }
    }

    // Brings the screen to its starting section at rest, presses the key once, and reads the
    // result at once: the section and the loading flag must already have changed when the key
    // press returns.
    void keyActs()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, from);
        QFETCH(QString, formKind);
        QFETCH(int, section);
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        home->state().selectIndex(from);
        // Selecting the starting section loads it; without this wait that load would satisfy the
        // loading check meant for the key.
        QTRY_VERIFY(!home->state().loading());
        // Gives press() a known target inside the screen.
        home->refreshButton()->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        press(key);
        QCOMPARE(int(home->state().section()), section);
        if (formKind.isEmpty()) {
            // Choosing a section, even the one shown, reloads it, as the
            // refresh key does.
            QVERIFY(home->state().loading());
            // A key that only reloads or switches must not open a form as well.
            QVERIFY(!home->findChild<MovementForm*>());
        } else {
            auto* form = home->findChild<MovementForm*>();
            QVERIFY(form);
            QVERIFY(form->isVisible());
            QCOMPARE(form->state().kind(), formKind);
            // A form opened by its key is tied to no document.
            QVERIFY(!form->state().doc());
            form->closeButton()->click();
            // Waits until the form is gone from the object tree, not merely hidden, as the lookup
            // would find a hidden one too.
            QTRY_VERIFY(!home->findChild<MovementForm*>());
        }
        // Lets the reload end before the screen and the fixture's server are destroyed.
        QTRY_VERIFY(!home->state().loading());
    }

    // While any dialog is open, over the screen or as a window of its own,
    // the screen's keys do nothing; the dialog's own keys still work.
    void keysAreQuietWhileADialogIsOpen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("movement form") << "form";
        QTest::newRow("shortcuts sheet") << "sheet";
        QTest::newRow("in-window dialog, focus left behind it") << "focus behind";
        QTest::newRow("account menu") << "menu";
        QTest::newRow("window of its own") << "window";
    }

    // Opens one kind of dialog, notes what is shown, then sends all the screen's keys and F1 and
    // checks after each that nothing moved. Checking inside the loop ties a failure to the key
    // that caused it.
    void keysAreQuietWhileADialogIsOpen()
    {
        QFETCH(QString, dialog);
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        home->refreshButton()->setFocus();
        // A guarded pointer, because the menu may be deleted when it closes; it then reads as null
        // instead of dangling.
        QPointer<QMenu> menu;
        // Declared after home, so it is destroyed first. Its parent is the screen, which would
        // otherwise delete the dialog while this pointer still owned it.
        std::unique_ptr<QDialog> window;
        if (dialog == QLatin1String("form")) {
            press(QKeySequence(Qt::Key_F3));
        } else if (dialog == QLatin1String("sheet")) {
            press(QKeySequence(Qt::Key_F1));
        } else if (dialog == QLatin1String("focus behind")) {
            // Owned by the screen, its parent, so it needs no delete here.
            auto* question = new ui::Dialog(QStringLiteral("Question"), home.get());
            question->addButton(QStringLiteral("Non"));
            question->open();
            // A control behind may hold the focus still (taken back by code):
            // the dialog is open all the same.
            home->refreshButton()->setFocus();
            QTRY_VERIFY(home->refreshButton()->hasFocus());
        } else if (dialog == QLatin1String("menu")) {
            menu = home->openAccountMenu();
            QTRY_VERIFY(menu->isVisible());
            // An open popup receives the keyboard before other windows, so the test waits until
            // the menu really is the active one.
            QTRY_COMPARE(QApplication::activePopupWidget(), menu.data());
        } else {
            window = std::make_unique<QDialog>(home.get());
            auto* field = new QLineEdit(window.get());
            window->open();
            // The dialog must be the active window and its field focused, or press() would aim at
            // the screen behind it.
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
        }
        // Counted after the dialog is open, so the loop looks for a change from this number and
        // need not know which cases use an in-window dialog.
        const int shown = dialogsShown(*home);
        const QString formKind = dialog == QLatin1String("form") ? QStringLiteral("depense") : QString();
        QCOMPARE(home->findChildren<MovementForm*>().size(), formKind.isEmpty() ? 0 : 1);

        // F1 is included: the sheet must not open over another dialog, nor a second time over
        // itself.
        for (const QKeySequence& key : screenKeys() + QList<QKeySequence>{QKeySequence(Qt::Key_F1)}) {
            press(key);
            QVERIFY2(!home->state().loading(), qPrintable(key.toString()));
            QCOMPARE(home->state().section(), HomeSection::Day);
            QCOMPARE(dialogsShown(*home), shown);
            QCOMPARE(home->findChildren<MovementForm*>().size(), formKind.isEmpty() ? 0 : 1);
        }
        // The form opened with F3 must still be the expense: a later F2 or F4 may neither replace
        // it nor change its kind.
        if (!formKind.isEmpty())
            QCOMPARE(home->findChild<MovementForm*>()->state().kind(), formKind);

        // The dialog answers its own keys.
        if (dialog == QLatin1String("sheet")) {
            press(QKeySequence(Qt::Key_Escape));
            QTRY_VERIFY(!testsupport::dialogTitled(*home, ui::ShortcutSheet::sheetTitle));
        } else if (dialog == QLatin1String("menu")) {
            // Sent straight to the menu, since press() aims at the focus widget, which need not be
            // the popup.
            QTest::keyClick(menu, Qt::Key_Escape);
            // Passes both when the menu has been deleted and when it is only hidden.
            QTRY_VERIFY(!menu || !menu->isVisible());
        } else if (window) {
            press(QKeySequence(Qt::Key_Escape));
            QTRY_VERIFY(!window->isVisible());
        }
    }

    // After logout the home screen stays behind the login screen until it
    // is deleted: its keys do nothing there.
    void keysDoNothingOnAScreenNotShown()
    {
        HomeFixture fixture;
        fixture.open();
        QStackedWidget frame;
        // A plain pointer, since the stacked widget takes ownership in addWidget and deletes the
        // screen with the frame.
        auto* home = new CashHome(
            fixture.api(), [] {}, [] { return QDateTime(QDate(2024, 6, 3), QTime(10, 0)); });
        auto* login = new QLineEdit;
        frame.addWidget(home);
        frame.addWidget(login);
        frame.resize(1280, 760);
        frame.show();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // The first load has to end while the screen is shown; otherwise the loop below could see
        // it and blame a key.
        QTRY_VERIFY(!home->state().loading());
        // Hides the home screen but keeps it alive in the same active window, so its shortcuts are
        // still there to be wrongly triggered.
        frame.setCurrentWidget(login);
        login->setFocus();
        QTRY_VERIFY(login->hasFocus());
        for (const QKeySequence& key : screenKeys() + QList<QKeySequence>{QKeySequence(Qt::Key_F1)}) {
            press(key);
            QVERIFY2(!home->state().loading(), qPrintable(key.toString()));
            QCOMPARE(home->state().section(), HomeSection::Day);
            // Searches the whole frame, so neither a form nor the sheet may appear, even over the
            // login page.
            QVERIFY(frame.findChildren<ui::Dialog*>().isEmpty());
        }
    }

    // While Sage is read the spinner stands where the refresh button was,
    // and F5 waits as the button does; it works again once the read is over.
    void refreshKeyWaitsForTheSageRead()
    {
        // The held reply keeps the Sage read running for as long as the test wants. F5 is tried
        // three times: to start the read, during it from another section, where it must do
        // nothing, and after it, where it must reload.
        HomeFixture fixture;
        // The answer waits for releaseHeld(), so the read cannot end before the checks made during
        // it.
        fixture.server().route("POST", kSyncRequest,
                               testsupport::HttpReply::json(200, R"({"request_id":7})").heldBack());
        fixture.serve(kSyncStatus, R"({"status":"complete"})");
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        home->state().setSageReadTiming({std::chrono::milliseconds(10), std::chrono::milliseconds(20'000)});
        // F5 starts a Sage read only from the documents section; elsewhere it reloads the section.
        press(QKeySequence(Qt::ALT | Qt::Key_2));
        QTRY_VERIFY(!home->state().loading());
        press(QKeySequence(Qt::Key_F5));
        QVERIFY(home->state().syncing());
        QTRY_COMPARE(fixture.server().count("POST", kSyncRequest), 1);
        QVERIFY(!home->refreshButton()->isVisible());

        // Changing section is still allowed during the read, and loads as usual; only the refresh
        // is held back.
        press(QKeySequence(Qt::ALT | Qt::Key_1));
        QTRY_VERIFY(!home->state().loading());
        press(QKeySequence(Qt::Key_F5));
        // Read right after the key: a reload would already have raised the flag, as it does at the
        // end of this test.
        QVERIFY(!home->state().loading());

        fixture.server().releaseHeld();
        QTRY_VERIFY_WITH_TIMEOUT(!home->state().syncing(), 20'000);
        // The end of the read may be followed by a load; it has to be over before F5 is tried
        // again.
        QTRY_VERIFY(!home->state().loading());
        press(QKeySequence(Qt::Key_F5));
        QVERIFY(home->state().loading());
        // Still one request: the last F5 was pressed in the day view, where it reloads without
        // asking for another Sage read.
        QCOMPARE(fixture.server().count("POST", kSyncRequest), 1);
        QTRY_VERIFY(!home->state().loading());
    }

    // F1 lists every key of the screen and of the print preview, then
    // "Fermer" closes the sheet.
    void sheetListsEveryKey()
    {
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        press(QKeySequence(Qt::Key_F1));
        // The cast gives null when the dialog with this title is not a ShortcutSheet, so the next
        // check covers the type as well as the title.
        auto* sheet =
            qobject_cast<ui::ShortcutSheet*>(testsupport::dialogTitled(*home, QStringLiteral("Raccourcis clavier")));
        QVERIFY(sheet);
        // The whole list is compared in order, so adding, removing or renaming a shortcut means
        // changing this expectation too.
        QCOMPARE(sheetLines(*sheet),
                 (QStringList{
                     "F2 = Versement client",
                     "F3 = Dépense",
                     "F4 = Fond de caisse",
                     "F6 = Sortie de caisse",
                     "Alt+1 = Vue du jour",
                     "Alt+2 = Documents Sage",
                     "Alt+3 = Nouvelle saisie",
                     "Alt+4 = Journal",
                     "Alt+5 = États et clôture",
                     "F5 = Actualiser (dans Documents Sage : lire Sage)",
                     "Ctrl+F = Rechercher une pièce (Documents Sage)",
                     "F1 = Raccourcis clavier",
                     "Ctrl+P = Imprimer…",
                     "Ctrl+S = Enregistrer le PDF…",
                 }));
        QStringList groups;
        for (const QLabel* group : sheet->findChildren<QLabel*>(QStringLiteral("shortcutGroup")))
            groups << group->text();
        QCOMPARE(groups, (QStringList{"Nouvelle saisie", "Sections", "Actions", "Aperçu avant impression"}));
        // The button is found by its label, and the sheet must then be gone, not just covered.
        QVERIFY(testsupport::clickButton(sheet, QStringLiteral("Fermer")));
        QTRY_VERIFY(!testsupport::dialogTitled(*home, QStringLiteral("Raccourcis clavier")));
    }

    // A control with a key shows it in its tooltip and tells it to screen
    // readers; its accessible name stays what it was.
    void controlsTellTheirKey_data()
    {
        // The control column is a small code of one or two words, a family and then which member
        // of it, that the test turns into a widget: "rail 4" is the fifth item of the rail.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // On a card, the description keeps the card's own explanation and adds the key after it; a
        // control without an explanation tells the key alone.
        QTest::newRow("payment card") << "card versement"
                                      << "Versement client (F2)"
                                      << "Versement client"
                                      << "Règlement partiel ou complet lié à une pièce Sage. Raccourci : F2";
        QTest::newRow("expense card") << "card depense"
                                      << "Dépense (F3)"
                                      << "Dépense"
                                      << "Décaissement avec catégorie et bénéficiaire. Raccourci : F3";
        QTest::newRow("deposit card") << "card fonds"
                                      << "Fond de caisse (F4)"
                                      << "Fond de caisse"
                                      << "Apport d’espèces dans la caisse. Raccourci : F4";
        QTest::newRow("withdrawal card") << "card sortie"
                                         << "Sortie de caisse (F6)"
                                         << "Sortie de caisse"
                                         << "Retrait ou remise d’espèces. Raccourci : F6";
        QTest::newRow("refresh") << "refresh"
                                 << "Actualiser (F5)"
                                 << "Actualiser"
                                 << "Raccourci : F5";
        // The same refresh button as above: its name and tooltip follow the section shown, while
        // the key stays F5.
        QTest::newRow("refresh in the documents") << "refresh documents"
                                                  << "Lire Sage et actualiser les documents (F5)"
                                                  << "Lire Sage et actualiser les documents"
                                                  << "Raccourci : F5";
        QTest::newRow("rail: day") << "rail 0"
                                   << "Vue du jour (Alt+1)"
                                   << "Vue du jour"
                                   << "Raccourci : Alt+1";
        QTest::newRow("rail: reports") << "rail 4"
                                       << "États et clôture (Alt+5)"
                                       << "États et clôture"
                                       << "Raccourci : Alt+5";
        // The bottom bar uses a shorter name than the rail for the same section, with the same
        // key.
        QTest::newRow("bottom bar: documents") << "bar 1"
                                               << "Pièces (Alt+2)"
                                               << "Pièces"
                                               << "Raccourci : Alt+2";
    }

    void controlsTellTheirKey()
    {
        QFETCH(QString, control);
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        // "rail 4" becomes "rail" and "4"; a lone "refresh" gives one part, so first() and last()
        // are then the same word.
        const QStringList parts = control.split(QLatin1Char(' '));
        QWidget* widget = nullptr;
        if (parts.first() == QLatin1String("card")) {
            // Cards are looked up by the kind of entry they create, without first switching to
            // their section.
            widget = home->newEntrySection()->card(parts.last());
        } else if (parts.first() == QLatin1String("refresh")) {
            // The second word asks for the documents section, where the button reads Sage and is
            // named accordingly.
            if (parts.size() > 1)
                home->state().select(HomeSection::Documents);
            QTRY_VERIFY(!home->state().loading());
            widget = home->refreshButton();
        } else if (parts.first() == QLatin1String("rail")) {
            widget = home->rail()->item(parts.last().toInt());
        } else {
            // The bottom bar shows in a narrow window.
            home->resize(700, 760);
            widget = home->bottomBar()->item(parts.last().toInt());
        }
        QVERIFY(widget);
        // QTEST compares with the named column of the current row, which is why only the control
        // is fetched above.
        QTEST(widget->toolTip(), "toolTip");
        QTEST(widget->accessibleName(), "name");
        QTEST(widget->accessibleDescription(), "description");
    }

    // The rail keeps telling the key in both of its widths.
    void railTellsTheKeyInBothWidths()
    {
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture);
        QVERIFY(home);
        // Both widths are wide enough for the rail; the tooltip is read right after each resize,
        // so it may not depend on a later event.
        for (const int width : {900, 1280}) {
            home->resize(width, 760);
            // Items count from 0 and keys from 1, so item 3 answers to Alt+4.
            QCOMPARE(home->rail()->item(3)->toolTip(), QStringLiteral("Journal (Alt+4)"));
        }
    }
};

// Creates a QApplication, which widgets, focus and shortcuts need.
QTEST_MAIN(TestHomeShortcuts)
#include "test_home_shortcuts.moc"
