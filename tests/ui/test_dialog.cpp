/*
 * Drives dialogs with simulated keys, taps and double clicks, and checks what closes them, where
 * the focus starts and how their card is laid out. One window, made before the first test, is the
 * parent of the dialogs and is shared by all tests. The tests about double clicks cover that
 * window with one large button and click through the window's native handle, so each click lands
 * on whatever is in front at that moment. Their outcome depends on the application's double-click
 * interval, which is put back after each test.
 */
#include "ui/click_guard.h"
#include "ui/dialog.h"
#include "ui/icon_button.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace ledravine::ui;

// QtTest runs each slot once per row of the slot with the same name ending in _data, or once if
// there is none.
class TestDialog final : public QObject
{
    Q_OBJECT

private:
    // Must stay under the 500 ms that QTest puts between separate clicks: at 400, two mouseClick
    // calls in a row count as two gestures.
    static constexpr int kInterval = 400;
    // Made in initTestCase and deleted in cleanupTestCase. A test that resizes it has to put the
    // size back.
    QWidget* m_window = nullptr;

    // Where `button` of `dialog` lies in the window, found by opening the
    // dialog once.
    QPoint placeOf(Dialog& dialog, Button* button)
    {
        // The button gets its final place only when the dialog is shown and laid out. The point
        // returned holds for the next opening as long as neither the window nor the dialog's
        // content changes in between.
        dialog.open();
        // mapTo needs m_window to be an ancestor of the button, which holds because the dialog is
        // a child widget of the window and not a window itself.
        const QPoint at = button->mapTo(m_window, button->rect().center());
        // hide() closes without emitting finished or rejected, so measuring leaves no trace for a
        // test that counts them.
        dialog.hide();
        return at;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The cast holds because QTEST_MAIN creates a QApplication in a test that uses widgets.
        auto* application = static_cast<QApplication*>(QCoreApplication::instance());
        applyTheme(*application);
        new ClickGuard(*application);
        // On the events' clock QTest puts separate clicks 500 ms apart and
        // the two clicks of a double click at the same time.
        QApplication::setDoubleClickInterval(kInterval);
        m_window = new QWidget;
        m_window->resize(900, 700);
        m_window->show();
        // A failure here makes QtTest skip every test, since none of them can work without the
        // window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Dialogs and buttons on the tests' stacks are destroyed before this and leave the window's
    // children as they go, so nothing is deleted twice.
    void cleanupTestCase() { delete m_window; }

    // Runs after each test and row, failed ones included. If the 1000 ms set by one test stayed,
    // clicks 500 ms apart in later tests would count as one gesture.
    void cleanup() { QApplication::setDoubleClickInterval(kInterval); }

    void escapeClosesOnlyDismissibleDialogs_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::newRow("dismissible") << true;
        QTest::newRow("not dismissible") << false;
    }

    void escapeClosesOnlyDismissibleDialogs()
    {
        QFETCH(bool, dismissible);
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.setDismissible(dismissible);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        // The key goes straight to the dialog, so the result does not depend on which child has
        // the focus.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.isVisible(), !dismissible);
        QCOMPARE(rejected.count(), dismissible ? 1 : 0);
    }

    void tapOutsideClosesOnlyDismissibleDialogs_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("outside");
        // A dialog closes only when it is dismissible and the tap is outside its card; each of the
        // other two rows breaks one of these conditions.
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissible, outside") << true << true << true;
        QTest::newRow("dismissible, on the card") << true << false << false;
        QTest::newRow("not dismissible, outside") << false << true << false;
    }

    void tapOutsideClosesOnlyDismissibleDialogs()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, outside);
        QFETCH(bool, closes);
        Dialog dialog(QStringLiteral("Détail"), m_window);
        dialog.setDismissible(dismissible);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Mode : Espèces")));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect card = dialog.card()->geometry();
        // Guards the premise of the test: if the layout ever moved the card over this corner, the
        // tap meant to be outside would land on it.
        QVERIFY(!card.contains(QPoint(5, 5)));
        // A tap right at opening is the end of the gesture that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // By now 450 ms have passed, the interval of 400 and a margin of 50, so this tap counts as
        // a gesture of its own.
        if (outside)
            QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(dialog.card(), Qt::LeftButton, {}, dialog.card()->rect().center());
        QCOMPARE(dialog.isVisible(), !closes);
        // Rejected is 0, the same value as the result of a dialog still open, so this check rules
        // out Accepted and the visibility above tells the two cases apart.
        QCOMPARE(dialog.result(), closes ? int(QDialog::Rejected) : 0);
    }

    void coversItsWindow()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Being a child that fills the window is what lets the dialog receive the taps that fall
        // beside its card.
        QVERIFY(!dialog.isWindow());
        QCOMPARE(dialog.parentWidget(), m_window);
        // The geometry of a child is in its parent's coordinates, so covering the window means
        // being equal to its rect(), origin included.
        QCOMPARE(dialog.geometry(), m_window->rect());
        m_window->resize(800, 600);
        // The try form keeps the event loop running until the dialog has followed the new size,
        // instead of expecting it at once.
        QTRY_COMPARE(dialog.geometry(), m_window->rect());
        QVERIFY(dialog.rect().contains(dialog.card()->geometry()));
        m_window->resize(900, 700);
    }

    void focusStartsInTheBody()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        // The cross, the label and the footer button surround the field as other places where the
        // focus could wrongly start.
        dialog.setCloseButtonVisible(true);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Compte client Sage")));
        auto* search = new TextField(QStringLiteral("Rechercher un client"));
        dialog.bodyLayout()->addWidget(search);
        dialog.addButton(QStringLiteral("Retour"));
        dialog.open();
        // QApplication::focusWidget() answers for the active window only, so the window has to be
        // active before the focus is read.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The focus belongs on the inner line edit, the widget that receives the typing, not on
        // the field around it.
        QCOMPARE(QApplication::focusWidget(), search->lineEdit());
        // Escape from the field still closes a dismissible dialog.
        QTest::keyClick(search->lineEdit(), Qt::Key_Escape);
        // setDismissible is not called in this test, so it also relies on dialogs being
        // dismissible by default.
        QVERIFY(!dialog.isVisible());
    }

    void closeButtonRejects()
    {
        Dialog dialog(QStringLiteral("Versement"), m_window);
        // With Escape and outside taps ruled out, the cross must still close the dialog.
        dialog.setDismissible(false);
        dialog.setCloseButtonVisible(true);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.closeButton()->accessibleName(), QStringLiteral("Fermer"));
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // A dialog opened by the first click of a double click, under the
    // pointer: the second click presses none of its buttons, whether the
    // opener reacted to the release or to the press; a later click does.
    void theOpeningDoubleClickPressesNothingInTheDialog_data()
    {
        QTest::addColumn<bool>("onPress");
        QTest::newRow("opened on release") << false;
        QTest::newRow("opened on press") << true;
    }

    void theOpeningDoubleClickPressesNothingInTheDialog()
    {
        QFETCH(bool, onPress);
        Button opener(QStringLiteral("Versement"), Button::Variant::Filled, m_window);
        // The opener fills the window, so the point measured inside the dialog is also a point of
        // the opener while the dialog is hidden.
        opener.setGeometry(m_window->rect());
        opener.show();
        // Created after the opener, so it stacks above this sibling when shown, and is destroyed
        // before it.
        Dialog dialog(QStringLiteral("Versement N° 12"), m_window);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Mode : Espèces")));
        Button* excel = dialog.addButton(QStringLiteral("Excel"));
        dialog.addButton(QStringLiteral("Fermer"));
        // Measured before the connections are made, while nothing but placeOf opens the dialog.
        const QPoint at = placeOf(dialog, excel);
        // pressed comes with the press and clicked with the release, so in the first case the
        // dialog also receives the end of the first click, not just the second one.
        if (onPress)
            connect(&opener, &Button::pressed, &dialog, &QDialog::open);
        else
            connect(&opener, &Button::clicked, &dialog, &QDialog::open);
        QSignalSpy excelClicks(excel, &Button::clicked);

        // Sent to the window's handle and not to a widget: Qt then looks up the target of each
        // event, and the second click falls on the dialog that the first one opened.
        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
        QVERIFY(dialog.isVisible());
        // Proves that the button really was under the pointer; otherwise a count of 0 would say
        // nothing.
        QCOMPARE(dialog.childAt(dialog.mapFrom(m_window, at)), excel);
        QCOMPARE(excelClicks.count(), 0);
        // A press let through without its release would leave the button stuck down while the
        // click count stayed at 0.
        QVERIFY(!excel->isDown());

        // This click comes 500 ms later on the events' clock, beyond the interval of 400, so it
        // must work.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(excelClicks.count(), 1);
    }

    // The dialog that the first click closes lets the second one reach
    // nothing behind it; a later click does.
    void theClosingDoubleClickReachesNothingBehind()
    {
        Button behind(QStringLiteral("Facture FA0042"), Button::Variant::Text, m_window);
        behind.setGeometry(m_window->rect());
        behind.show();
        // Despite its name, this counts complete clicks, not presses.
        QSignalSpy behindPressed(&behind, &Button::clicked);
        Dialog dialog(QStringLiteral("Annuler le mouvement"), m_window);
        dialog.addButton(QStringLiteral("Retour"));
        Button* confirm = dialog.addButton(QStringLiteral("Confirmer l’annulation"), Button::Variant::Filled);
        connect(confirm, &Button::clicked, &dialog, &QDialog::accept);
        const QPoint at = placeOf(dialog, confirm);
        // Opened by a call and not by a click, so the first click below is not taken for the end
        // of an opening gesture.
        dialog.open();
        QSignalSpy finished(&dialog, &QDialog::finished);

        QTest::mouseDClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
        // The first click of the pair must do its work exactly once; only the second is to be
        // lost.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(behindPressed.count(), 0);

        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(behindPressed.count(), 1);
        // Still 1: the later click went to the button behind and did not reach the hidden dialog.
        QCOMPARE(finished.count(), 1);
    }

    // A dialog that is a window of its own, like the save dialog, ignores
    // a click that comes within the double-click interval of the one that
    // opened it, even a separate one.
    void aWindowedDialogIgnoresAClickJustAfterOpening()
    {
        // Wider than the 500 ms QTest puts between separate clicks.
        QApplication::setDoubleClickInterval(1000);
        Button opener(QStringLiteral("Excel"), Button::Variant::Filled, m_window);
        opener.setGeometry(m_window->rect());
        opener.show();
        // A plain QDialog is a window of its own even with a parent, so its clicks go through its
        // own handle.
        QDialog saving(m_window);
        saving.resize(300, 200);
        auto* save = new Button(QStringLiteral("Enregistrer"), Button::Variant::Filled, &saving);
        // The button fills the 300 by 200 dialog, so the point (150, 100) clicked below is its
        // middle.
        save->setGeometry(saving.rect());
        connect(&opener, &Button::clicked, &saving, &QDialog::open);
        QSignalSpy saved(save, &Button::clicked);

        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(40, 40));
        QVERIFY(QTest::qWaitForWindowExposed(&saving));
        QVERIFY(saving.isWindow());
        // About 500 ms after the opening click on the events' clock, inside the interval of 1000,
        // so it is dropped although it is a separate click.
        QTest::mouseClick(saving.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(saved.count(), 0);
        // The same click once more, later still, must get through: the dialog is deaf only for a
        // moment.
        QTest::mouseClick(saving.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
        QCOMPARE(saved.count(), 1);
    }

    // The focus starts on the first field, else on the main button (the
    // filled one, else the last), or on the control chosen before opening;
    // a button shows its focus ring.
    void focusStartsOnASensibleControl_data()
    {
        QTest::addColumn<bool>("field");
        // In this column -1 means that no button is filled, and in the next one that nothing is
        // chosen before opening.
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("expected");
        // Buttons are numbered from 0; -1 stands for the field.
        QTest::newRow("a field in the body") << true << 2 << -1 << -1;
        QTest::newRow("buttons, the main one in the middle") << false << 1 << -1 << 1;
        QTest::newRow("buttons, none filled") << false << -1 << -1 << 2;
        // The early choice of button 0 wins over both the visible field and the filled button 2.
        QTest::newRow("a button chosen before opening") << true << 2 << 0 << 0;
    }

    void focusStartsOnASensibleControl()
    {
        QFETCH(bool, field);
        QFETCH(int, filled);
        QFETCH(int, chosen);
        QFETCH(int, expected);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        Dialog dialog(QStringLiteral("Versement"), m_window);
        dialog.setCloseButtonVisible(true);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Montant reçu")));
        auto* amount = new TextField(QStringLiteral("Montant"));
        dialog.bodyLayout()->addWidget(amount);
        // Without a field in the row, the field is hidden and not left out, so a hidden field must
        // not attract the focus. This comes after addWidget because showing a widget without a
        // parent would open it as a window.
        amount->setVisible(field);
        QList<Button*> buttons;
        // While a button is being added, buttons.size() is still its own index: with filled at 1,
        // the second button is added when the list holds one, and becomes the filled one.
        for (const QString& text : {QStringLiteral("PDF"), QStringLiteral("Confirmer"), QStringLiteral("Fermer")})
            buttons << dialog.addButton(text,
                                        buttons.size() == filled ? Button::Variant::Filled : Button::Variant::Text);
        // Asked for while the dialog is still hidden, so opening it has to respect this focus and
        // not replace it with its own pick.
        if (chosen >= 0)
            buttons.at(chosen)->setFocus();
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (expected < 0) {
            QTRY_COMPARE(QApplication::focusWidget(), amount->lineEdit());
        } else {
            QTRY_COMPARE(QApplication::focusWidget(), buttons.at(expected));
            QVERIFY(buttons.at(expected)->showsFocusRing());
        }
    }

    // A long title wraps inside the margin the body keeps, with or without
    // the close cross.
    void aLongTitleKeepsTheMargins_data()
    {
        QTest::addColumn<bool>("cross");
        QTest::newRow("no cross") << false;
        QTest::newRow("with the cross") << true;
    }

    void aLongTitleKeepsTheMargins()
    {
        QFETCH(bool, cross);
        const QString text = QStringLiteral("Réaffecter le versement N° 4512 de Quincaillerie Diallo et Fils "
                                            "vers une autre pièce du même client");
        Dialog dialog(text, m_window);
        dialog.setCloseButtonVisible(cross);
        dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Pièce actuelle : FA0042")));
        dialog.addButton(QStringLiteral("Retour"));
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* title = nullptr;
        // The label is recognised by its text, so no other label in the card may carry the same
        // one.
        for (QLabel* label : dialog.card()->findChildren<QLabel*>())
            if (label->text() == text)
                title = label;
        QVERIFY(title);
        // Mapped to the card because the title's own geometry is relative to its direct parent,
        // which need not be the card.
        const QRect inCard(title->mapTo(dialog.card(), QPoint(0, 0)), title->size());
        QCOMPARE(inCard.left(), 24);
        // left plus width is the first pixel after the title, so equality still leaves the full
        // 24: in a card 400 wide, the title may end at 376.
        QVERIFY2(inCard.left() + inCard.width() <= dialog.card()->width() - 24,
                 qPrintable(QStringLiteral("title ends at %1 in a card %2 wide")
                                .arg(inCard.left() + inCard.width())
                                .arg(dialog.card()->width())));
        // heightForWidth is what the wrapped text needs at the width it received; anything lower
        // would cut off its last line.
        QVERIFY(title->height() >= title->heightForWidth(title->width()));
    }

    // The header and footer stay whole whatever the body: a short body gets
    // its height, a long one scrolls inside a card that fits the window.
    void headerAndFooterStayWhole_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("one line") << 1 << false;
        // In a window 700 high, eighty lines would have less than 9 pixels each, so they cannot
        // fit without scrolling.
        QTest::newRow("eighty lines") << 80 << true;
    }

    void headerAndFooterStayWhole()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        Dialog dialog(QStringLiteral("Annuler le mouvement"), m_window);
        for (int i = 0; i < lines; ++i)
            dialog.bodyLayout()->addWidget(new QLabel(QStringLiteral("Ligne %1").arg(i)));
        Button* back = dialog.addButton(QStringLiteral("Retour"));
        Button* confirm = dialog.addButton(QStringLiteral("Confirmer"), Button::Variant::Filled);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A body that is too tall must not squeeze the footer: the button keeps the height it asks
        // for.
        QCOMPARE(confirm->height(), confirm->sizeHint().height());
        QVERIFY(back->geometry().right() < confirm->geometry().left());
        const QRect confirmInCard(confirm->mapTo(dialog.card(), QPoint(0, 0)), confirm->size());
        QVERIFY(dialog.card()->rect().contains(confirmInCard));
        QVERIFY(dialog.card()->height() <= m_window->height());
        auto* scroll = dialog.card()->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // The scroll bar's maximum is above 0 exactly when the content is taller than the visible
        // part, so the short body must get its full height.
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included after it.
QTEST_MAIN(TestDialog)
#include "test_dialog.moc"
