/*
 * Drives the ledravine::ui controls as a user or a screen reader would, with mouse, key, wheel and
 * accessible events, then compares values, signal counts, geometry or accessible texts. Qt Test
 * runs the private slots: one whose name ends in _data fills a table, and the slot of the same
 * name then runs once per row and fetches its columns by name. The helpers at the top supply
 * choices, models, a wheel notch, a pixel probe and a paint counter. Tests that need focus first
 * call activate(), and signal spies are created after the set-up, so their counts hold what
 * follows it.
 */
#include "ui/button.h"
#include "ui/card.h"
#include "ui/card_column.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/choice_chip.h"
#include "ui/circular_progress.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/error_banner.h"
#include "ui/figure_tile.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/section_scroll.h"
#include "ui/segmented_choice.h"
#include "ui/snackbar.h"
#include "ui/status_chip.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ledravine::ui;
using namespace std::chrono_literals;

namespace {
// Pairs of label and value. The order matters: tests reach "partiel" as segment 0 and "solde" as
// segment 1, and expect the first one to be selected at the start.
const QList<SegmentedChoice::Segment> kModes{{QStringLiteral("Partiel"), QStringLiteral("partiel")},
                                             {QStringLiteral("Complet"), QStringLiteral("solde")}};

// The order matters here too: Down from "especes" must reach "mobile_money", mid(1) drops
// "especes", and mid(0, 1) keeps nothing else.
const QList<DropDown::Choice> kMethods{{QStringLiteral("Espèces"), QStringLiteral("especes")},
                                       {QStringLiteral("Mobile money"), QStringLiteral("mobile_money")},
                                       {QStringLiteral("Carte"), QStringLiteral("carte")}};

using Factory = std::function<QWidget*()>;

// Fifty cards, "Versement N° 0" to "Versement N° 49", each with a subtitle
// and an amount.
void fillCards(QStandardItemModel& model)
{
    // The row number goes into all three texts, so a test can work out what to expect from the row
    // alone: row 49 has the subtitle "Client 49" and the amount "49 000 F". The model owns the
    // items once they are appended.
    for (int i = 0; i < 50; ++i) {
        auto* item = new QStandardItem(QStringLiteral("Versement N° %1").arg(i));
        item->setData(QStringLiteral("Client %1").arg(i), CardDelegate::SubtitleRole);
        item->setData(QStringLiteral("%1 000 F").arg(i), CardDelegate::TrailingRole);
        model.appendRow(item);
    }
}

// Any number of cards, "Versement N° 0" onwards, made up when drawn.
class ManyCards final : public QAbstractListModel
{
public:
    // The count is fixed here, so the model has no rows to insert or remove and no signals to
    // send. A quarter of a million rows costs one int.
    explicit ManyCards(int rows)
        : m_rows(rows)
    {
    }

    // A flat list: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An invalid QVariant for the other roles leaves the cards with a title and no subtitle,
        // amount or chip.
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("Versement N° %1").arg(index.row());
    }

private:
    int m_rows;
};

// One notch of a mouse wheel, scrolling down, over the middle of `widget`,
// delivered as one from the window system: it may give focus, and goes on to
// the parents while ignored (Qt keeps a synthesized one where it was sent).
void wheelDown(QWidget* widget)
{
    // The event needs the same point twice, in the widget's own coordinates and in those of the
    // screen.
    const QPointF centre = QRectF(widget->rect()).center();
    // The pixel delta stays null, so the angle delta alone carries the movement: -120, in eighths
    // of a degree, is one step of 15 degrees towards the user.
    QWheelEvent notch(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Despite its name, this Qt Test helper marks any QEvent, here a wheel event. The mark has to
    // be set before notify(), which reads it while delivering.
    QSpontaneKeyEvent::setSpontaneous(&notch);
    // sendEvent() would clear the mark; QTest delivers its keys the same way.
    QApplication::instance()->notify(widget, &notch);
}

// Where the text of each row of a drop-down's open list starts: the first
// column, from the left, with a dark pixel of the text.
QList<int> textStarts(DropDown& dropDown)
{
    // The list must already be open and laid out when this is called, or the row rectangles and
    // the grabbed picture mean nothing.
    QAbstractItemView* list = dropDown.view();
    const QImage image = list->viewport()->grab().toImage();
    QList<int> starts;
    for (int row = 0; row < dropDown.count(); ++row) {
        // visualRect() answers in viewport coordinates, and the picture was taken of the viewport,
        // so both share one origin.
        const QRect rect = list->visualRect(dropDown.model()->index(row, 0));
        // Stays -1 for a row without a dark pixel, which lets the caller tell "nothing drawn" from
        // a real position.
        int start = -1;
        // Goes column by column, so the first hit is the leftmost one. The inner break leaves one
        // column; the start < 0 condition is what ends the whole scan.
        for (int x = rect.left(); x <= rect.right() && start < 0; ++x) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                // qGray() runs from 0 for black to 255 for white, so anything in the darker half
                // counts as text. This relies on dark text over a light background.
                if (qGray(image.pixel(x, y)) < 128) {
                    start = x;
                    break;
                }
            }
        }
        starts.append(start);
    }
    return starts;
}

// How a list can stand when a screen reader asks about it. Hidden and NeverShown differ in the
// window: in the first it is open and the list alone was hidden, in the second nothing was ever
// shown.
enum class ListPlace { Shown, OnAnotherSection, Hidden, NeverShown };

// Shows a window and makes it active so focus and keys behave as for a user.
bool activate(QWidget* window)
{
    // The result is false when the window does not become active in time. Callers wrap the call in
    // QVERIFY, because key and focus checks after that would fail for the wrong reason.
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}
// Counts the paint events of the widgets it watches.
class PaintCounter final : public QObject
{
public:
    int count = 0;

protected:
    // Passes on the base class's answer, which is false, so the watched widget still receives the
    // event and paints as usual. Returning true would swallow the paint being counted.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

// Both types travel through QVariant as table columns. The macro has to stand at global scope,
// hence after the anonymous namespace has closed, and before the first addColumn() or QFETCH that
// uses them.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(ListPlace)

class TestControls final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test. The cast holds because QTEST_MAIN at
    // the end of the file creates a QApplication.
    void initTestCase() { applyTheme(*static_cast<QApplication*>(QCoreApplication::instance())); }

    void segmentedChoiceByMouse()
    {
        SegmentedChoice choice;
        choice.setSegments(kModes);
        // No value was set: giving the control its segments selects the first one.
        QCOMPARE(choice.value(), QStringLiteral("partiel"));
        // Created after setSegments(), so it counts the presses alone.
        QSignalSpy changed(&choice, &SegmentedChoice::valueChanged);
        QTest::mouseClick(choice.segmentButton(1), Qt::LeftButton);
        QCOMPARE(choice.value(), QStringLiteral("solde"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("solde"));
        // A press on the selected segment keeps it selected and reports nothing.
        QTest::mouseClick(choice.segmentButton(1), Qt::LeftButton);
        QCOMPARE(choice.value(), QStringLiteral("solde"));
        QVERIFY(choice.segmentButton(1)->isChecked());
        QVERIFY(!choice.segmentButton(0)->isChecked());
        QCOMPARE(changed.count(), 1);
        QTest::mouseClick(choice.segmentButton(0), Qt::LeftButton);
        QCOMPARE(choice.value(), QStringLiteral("partiel"));
        QCOMPARE(changed.count(), 2);
    }

    void segmentedChoiceByKeyboard_data()
    {
        // Columns: the segment that gets the focus, the keys pressed in turn, the final value, and
        // how many changes are reported on the way.
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("changes");
        QTest::newRow("right") << 0 << QList<int>{Qt::Key_Right} << QStringLiteral("solde") << 1;
        // Two changes although the value ends where it began: "partiel" to "solde", then back.
        QTest::newRow("right then left") << 0 << QList<int>{Qt::Key_Right, Qt::Key_Left} << QStringLiteral("partiel")
                                         << 2;
        // The arrows do not wrap round: Left on the first segment changes nothing and so reports
        // nothing.
        QTest::newRow("left at the start") << 0 << QList<int>{Qt::Key_Left} << QStringLiteral("partiel") << 0;
        // The start column moves the focus, not the selection. The value is still "partiel" while
        // segment 1 has the focus, so Space makes one change.
        QTest::newRow("space on the focused") << 1 << QList<int>{Qt::Key_Space} << QStringLiteral("solde") << 1;
        QTest::newRow("enter on the focused") << 1 << QList<int>{Qt::Key_Return} << QStringLiteral("solde") << 1;
    }

    void segmentedChoiceByKeyboard()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, value);
        QFETCH(int, changes);
        SegmentedChoice choice;
        choice.setSegments(kModes);
        QVERIFY(activate(&choice));
        // Focus must not select by itself. If it did, the value would become "solde" before the
        // spy exists, and the Space and Enter rows would count 0 changes instead of 1.
        choice.segmentButton(start)->setFocus(Qt::TabFocusReason);
        QSignalSpy changed(&choice, &SegmentedChoice::valueChanged);
        // The target is looked up again for each key, since an arrow may have moved the focus to
        // another segment button.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(choice.value(), value);
        QCOMPARE(changed.count(), changes);
    }

    void segmentedChoiceReplaced_data()
    {
        // The value selected among three segments, and the one expected once two of them remain.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("value still offered") << QStringLiteral("solde") << QStringLiteral("solde");
        // "autre" is not among the new segments, so the selection falls back to the first of them,
        // "partiel".
        QTest::newRow("value withdrawn") << QStringLiteral("autre") << QStringLiteral("partiel");
    }

    void segmentedChoiceReplaced()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        SegmentedChoice choice;
        // "autre" comes first so that "solde" moves from index 2 to index 1 when the segments are
        // replaced. The selection must follow the value, not the position.
        choice.setSegments({{QStringLiteral("Autre"), QStringLiteral("autre")}, kModes.at(0), kModes.at(1)});
        QVERIFY(choice.setValue(before));
        QSignalSpy changed(&choice, &SegmentedChoice::valueChanged);
        choice.setSegments(kModes);
        QCOMPARE(choice.value(), after);
        QCOMPARE(choice.count(), 2);
        // Replacing the segments is the program's doing, so valueChanged stays silent even in the
        // row where the value falls back.
        QCOMPARE(changed.count(), 0);
        // A value not on offer is refused with false and leaves the selection alone. DropDown
        // differs: there a refused value clears the selection.
        QVERIFY(!choice.setValue(QStringLiteral("autre")));
        QCOMPARE(choice.value(), after);
    }

    void switchToggles_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }

    void switchToggles()
    {
        QFETCH(int, key);
        Switch toggle(QStringLiteral("Actif"));
        QVERIFY(activate(&toggle));
        toggle.setFocus(Qt::TabFocusReason);
        QSignalSpy toggled(&toggle, &Switch::toggled);
        QTest::keyClick(&toggle, Qt::Key(key));
        // A new switch is off, so the key turns it on and the click below turns it off again: two
        // toggles in all.
        QVERIFY(toggle.isChecked());
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggled.count(), 2);
        // A disabled switch must ignore the mouse; it was off before this click and has to stay
        // off.
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(!toggle.isChecked());
    }

    void cardClicks_data()
    {
        QTest::addColumn<bool>("clickable");
        QTest::newRow("clickable") << true;
        QTest::newRow("plain") << false;
    }

    void cardClicks()
    {
        QFETCH(bool, clickable);
        Card card;
        card.setClickable(clickable);
        card.setTitle(QStringLiteral("Comptes caissiers"));
        auto* field = new QLineEdit;
        card.contentLayout()->addWidget(field);
        card.resize(300, 120);
        QVERIFY(activate(&card));
        QSignalSpy clicked(&card, &Card::clicked);
        // A point 10 above the lower edge of the 300 by 120 card, rather than the default centre,
        // where the field may lie.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(150, 110));
        QCOMPARE(clicked.count(), clickable ? 1 : 0);
        // Enter typed in a field inside the card never taps the card.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // The same count as before the key: Enter in the field has added nothing.
        QCOMPARE(clicked.count(), clickable ? 1 : 0);
        // A plain card must refuse the focus, or Tab would stop at something the keyboard cannot
        // operate.
        QCOMPARE(card.focusPolicy() != Qt::NoFocus, clickable);
        if (clickable) {
            card.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&card, Qt::Key_Return);
            // One click from the mouse and one from Enter on the card itself.
            QCOMPARE(clicked.count(), 2);
        }
    }

    void listCardTrailingControlsKeepTheirClicks()
    {
        CardRow row;
        row.title = QStringLiteral("Journal de caisse");
        ListCard card(row);
        auto* pdf = new IconButton(icons::pictureAsPdf, QStringLiteral("Exporter en PDF"));
        // The button now sits inside the clickable card, so one press could reach both. The two
        // spies check that it reaches just one of them.
        card.addTrailingWidget(pdf);
        card.resize(480, card.sizeHint().height());
        QVERIFY(activate(&card));
        QSignalSpy cardClicked(&card, &ListCard::clicked);
        QSignalSpy pdfClicked(pdf, &IconButton::clicked);
        QTest::mouseClick(pdf, Qt::LeftButton);
        QCOMPARE(pdfClicked.count(), 1);
        QCOMPARE(cardClicked.count(), 0);
        // 40 from the left edge at half height, away from the trailing end where the button sits.
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(40, card.height() / 2));
        QCOMPARE(cardClicked.count(), 1);
        QCOMPARE(pdfClicked.count(), 1);
    }

    void cardListReportsTheChosenCard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void cardListReportsTheChosenCard()
    {
        QFETCH(int, key);
        QStandardItemModel model;
        for (int i = 0; i < 50; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("Versement N° %1").arg(i)));
        CardList list;
        list.setModel(&model);
        list.resize(400, 300);
        QVERIFY(activate(&list));
        QSignalSpy chosen(&list, &CardList::cardActivated);
        // visualRect() gives viewport coordinates, so the click has to go to the viewport and not
        // to the list itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(model.index(2, 0)).center());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toModelIndex().row(), 2);
        list.setFocus();
        // Down moves from the clicked row 2 to row 3 and must report nothing by itself. The total
        // of 2 below leaves room for the click and the activating key, no more.
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key(key));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).toModelIndex().row(), 3);
        // The gap between cards is part of the row, so a row measures card height plus spacing.
        // The card column test builds its row height from the same sum.
        QCOMPARE(list.visualRect(model.index(1, 0)).height(), CardRow::kHeight + CardDelegate::kSpacing);
    }

    // What a screen reader hears of each card, and where it stands.
    void cardsOfAHiddenListAreNotShowing_data()
    {
        // The two states are separate: a card scrolled out of a visible list is offscreen but not
        // invisible, while a card of a list that is not showing is both.
        QTest::addColumn<ListPlace>("place");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("invisible");
        QTest::addColumn<bool>("offscreen");
        QTest::newRow("shown, first card") << ListPlace::Shown << 0 << false << false;
        QTest::newRow("shown, card scrolled away") << ListPlace::Shown << 49 << false << true;
        QTest::newRow("section switched away") << ListPlace::OnAnotherSection << 0 << true << true;
        QTest::newRow("list hidden") << ListPlace::Hidden << 0 << true << true;
        QTest::newRow("never shown") << ListPlace::NeverShown << 0 << true << true;
    }

    void cardsOfAHiddenListAreNotShowing()
    {
        QFETCH(ListPlace, place);
        QFETCH(int, row);
        QFETCH(bool, invisible);
        QFETCH(bool, offscreen);
        // Declared before the stack, so it is destroyed after the list that reads from it.
        QStandardItemModel model;
        fillCards(model);
        QStackedWidget sections;
        auto* list = new CardList;
        list->setModel(&model);
        sections.addWidget(list);
        // An empty second page, there to be switched to: the stack then hides the page with the
        // list.
        sections.addWidget(new QWidget);
        sections.resize(400, 300);
        if (place != ListPlace::NeverShown)
            QVERIFY(activate(&sections));
        if (place == ListPlace::OnAnotherSection)
            sections.setCurrentIndex(1);
        if (place == ListPlace::Hidden)
            list->hide();

        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
        QVERIFY(accessible);
        // One child per row of the model, drawn or not, with nothing else such as a header in
        // between. The row number therefore serves as the child index.
        QCOMPARE(accessible->childCount(), 50);
        // The list itself is invisible in the three places other than Shown; the cards must agree
        // with it.
        QCOMPARE(bool(accessible->state().invisible), place != ListPlace::Shown);
        QAccessibleInterface* card = accessible->child(row);
        QVERIFY(card);
        QCOMPARE(bool(card->state().invisible), invisible);
        QCOMPARE(bool(card->state().offscreen), offscreen);
        QCOMPARE(card->role(), QAccessible::ListItem);
        QCOMPARE(card->text(QAccessible::Name), QStringLiteral("Versement N° %1").arg(row));
        // Subtitle and amount, joined by a comma. Both %1 take the row, so row 49 expects "Client
        // 49, 49 000 F".
        QCOMPARE(card->text(QAccessible::Description), QStringLiteral("Client %1, %1 000 F").arg(row));
        QCOMPARE(accessible->indexOfChild(card), row);
    }

    // A screen reader hears every text the card draws, in the order drawn.
    void cardDescriptionReadsEveryLine()
    {
        QStandardItemModel model;
        auto* item = new QStandardItem(QStringLiteral("Facture FA12"));
        item->setData(QStringLiteral("Non soldé"), CardDelegate::ChipRole);
        item->setData(QStringLiteral("CL0042 • Garage Sow"), CardDelegate::SubtitleRole);
        item->setData(QStringLiteral("2024-06-03 • Net 100,00 F • Reste 40,00 F"), CardDelegate::DetailRole);
        model.appendRow(item);
        CardList list;
        list.setModel(&model);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&list)->child(0);
        QVERIFY(card);
        // Chip, subtitle, then detail. The title is left out because the interface already gives
        // it as the name.
        QCOMPARE(card->text(QAccessible::Description),
                 QStringLiteral("Non soldé, CL0042 • Garage Sow, 2024-06-03 • Net 100,00 F • Reste 40,00 F"));
    }

    void cardsArePressedLikeAClick()
    {
        QStandardItemModel model;
        fillCards(model);
        CardList list;
        list.setModel(&model);
        list.resize(400, 300);
        QVERIFY(activate(&list));
        QSignalSpy chosen(&list, &CardList::cardActivated);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(&list)->child(2);
        QVERIFY(card);
        QAccessibleActionInterface* actions = card->actionInterface();
        QVERIFY(actions);
        // Press is the one action on offer; the comparison would fail if a second one were listed.
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toModelIndex().row(), 2);
        // Pressing also makes the card the current one, so the keyboard goes on from there.
        QCOMPARE(list.currentIndex().row(), 2);

        // A row inserted above: the cards follow their items.
        model.insertRow(0, new QStandardItem(QStringLiteral("Dépense")));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
        QCOMPARE(accessible->childCount(), 51);
        QCOMPARE(accessible->child(0)->text(QAccessible::Name), QStringLiteral("Dépense"));
        // "Versement N° 2" stood at row 2 before the insertion and is now child 3. A child kept by
        // its old position would give "Versement N° 1" here.
        QCOMPARE(accessible->child(3)->text(QAccessible::Name), QStringLiteral("Versement N° 2"));
        accessible->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen.count(), 2);
        // The signal carries the row the item has now, 3, not the one it had when the list was
        // filled.
        QCOMPARE(chosen.at(1).at(0).toModelIndex().row(), 3);

        // A disabled list lists no actions, and one asked for all the same must do nothing: the
        // count stays at 2.
        list.setEnabled(false);
        QVERIFY(accessible->child(4)->actionInterface()->actionNames().isEmpty());
        accessible->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen.count(), 2);
    }

    void dropDownValues()
    {
        DropDown methods(QStringLiteral("Mode de paiement"));
        methods.setChoices(kMethods);
        // As with the segments, the first choice is selected as soon as the choices are set.
        QCOMPARE(methods.currentValue(), QStringLiteral("especes"));
        QSignalSpy chosen(&methods, &DropDown::valueChosen);
        QVERIFY(methods.setCurrentValue(QStringLiteral("carte")));
        QCOMPARE(methods.currentText(), QStringLiteral("Carte"));
        // An unknown value returns false and also clears the selection, so the current value is
        // empty afterwards and "carte" is not kept.
        QVERIFY(!methods.setCurrentValue(QStringLiteral("bitcoin")));
        QCOMPARE(methods.currentValue(), QString());
        // valueChosen stands for the user's choice: neither the accepted value nor the refused
        // one, both set from code, may emit it.
        QCOMPARE(chosen.count(), 0);

        QVERIFY(methods.setCurrentValue(QStringLiteral("mobile_money")));
        // Dropping "especes" moves "mobile_money" from index 1 to index 0. The selection has to
        // follow the value.
        methods.setChoices(kMethods.mid(1));
        QCOMPARE(methods.currentValue(), QStringLiteral("mobile_money"));
        // Now "especes" alone is left and the selected value is gone, so the selection falls back
        // to the first choice, still without a signal.
        methods.setChoices(kMethods.mid(0, 1));
        QCOMPARE(methods.currentValue(), QStringLiteral("especes"));
        QCOMPARE(chosen.count(), 0);
    }

    void dropDownReportsTheUsersChoice()
    {
        DropDown methods(QStringLiteral("Mode de paiement"));
        methods.setChoices(kMethods);
        QVERIFY(activate(&methods));
        methods.setFocus(Qt::TabFocusReason);
        QSignalSpy chosen(&methods, &DropDown::valueChosen);
        // The list stays closed: Down on the focused control steps straight from "especes" to
        // "mobile_money" and counts as the user's choice.
        QTest::keyClick(&methods, Qt::Key_Down);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("mobile_money"));
        QCOMPARE(methods.currentValue(), QStringLiteral("mobile_money"));
    }

    void dropDownTakesTheWheelOnlyWhenFocused_data()
    {
        // The notch has one effect per row: either the value changes or the page scrolls, not
        // both.
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("pageScrolls");
        QTest::newRow("passed over: the page scrolls") << false << QStringLiteral("especes") << true;
        QTest::newRow("focused: the next choice") << true << QStringLiteral("mobile_money") << false;
    }

    void dropDownTakesTheWheelOnlyWhenFocused()
    {
        QFETCH(bool, focused);
        QFETCH(QString, value);
        QFETCH(bool, pageScrolls);
        SectionScroll section;
        auto* amount = new TextField(QStringLiteral("Montant"));
        auto* methods = new DropDown(QStringLiteral("Mode de paiement"));
        methods->setChoices(kMethods);
        auto* below = new QWidget;
        // Much higher than the 300 of the window, so the section has something to scroll.
        below->setFixedHeight(2000);
        section.items()->insertWidget(0, amount);
        section.items()->insertWidget(1, methods);
        section.items()->insertWidget(2, below);
        section.resize(400, 300);
        QVERIFY(activate(&section));
        // The scroll range appears once the layout has run, which may be after the window is
        // active, so it is polled for.
        QTRY_VERIFY(section.verticalScrollBar()->maximum() > 0);
        if (focused)
            methods->setFocus(Qt::TabFocusReason);
        else
            amount->setFocus(Qt::TabFocusReason);
        QSignalSpy chosen(methods, &DropDown::valueChosen);

        wheelDown(methods);
        QCOMPARE(methods->currentValue(), value);
        QCOMPARE(chosen.count(), focused ? 1 : 0);
        QCOMPARE(section.verticalScrollBar()->value() > 0, pageScrolls);
        // The wheel must not give the focus either. Otherwise the first notch over the control
        // would scroll the page and the next would change the payment method.
        QCOMPARE(methods->hasFocus(), focused);
    }

    // The open list indents every choice alike, the shown one too.
    void dropDownChoicesStartAlike()
    {
        DropDown methods(QStringLiteral("Mode de paiement"));
        // Choices with the same first letter, whose text starts at the same x.
        methods.setChoices({{QStringLiteral("Carte"), QStringLiteral("carte")},
                            {QStringLiteral("Chèque"), QStringLiteral("cheque")},
                            {QStringLiteral("Compte client"), QStringLiteral("compte")}});
        // The middle choice is the current one, so its text can be compared with a neighbour on
        // both sides.
        QVERIFY(methods.setCurrentValue(QStringLiteral("cheque")));
        methods.resize(300, methods.sizeHint().height());
        QVERIFY(activate(&methods));
        methods.showPopup();
        // The picture can be taken once the list is really on screen.
        QTRY_VERIFY(methods.view()->isVisible());
        const QList<int> starts = textStarts(methods);
        // Closed before the comparisons, since a failing one returns at once and would leave the
        // list open for the tests that follow.
        methods.hidePopup();
        QCOMPARE(starts.size(), 3);
        // Rules out the -1 that textStarts() gives for a row without text. Three rows of -1 would
        // otherwise compare as equal.
        QVERIFY2(starts.at(0) > 0, "no text drawn");
        QCOMPARE(starts.at(1), starts.at(0));
        QCOMPARE(starts.at(2), starts.at(0));
    }

    void cardColumnReachesTheLastCard_data()
    {
        // The number of cards, and whether the list can be made as high as all of them together.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asHighAsItsCards");
        QTest::newRow("fifty cards") << 50 << true;
        // Past the 16 777 215 units a widget may measure.
        QTest::newRow("a quarter of a million cards") << 250000 << false;
    }

    void cardColumnReachesTheLastCard()
    {
        QFETCH(int, rows);
        QFETCH(bool, asHighAsItsCards);
        // At 250 000 rows the limit of 16 777 215 is passed from a row height of 68: 68 times 250
        // 000 makes 17 000 000, while 67 times makes 16 750 000.
        constexpr int rowHeight = CardRow::kHeight + CardDelegate::kSpacing;
        ManyCards model(rows);
        SectionScroll section;
        // Something above the list, so that the list's coordinates and those of the page differ.
        section.items()->insertWidget(0, new QLabel(QStringLiteral("Journal")));
        auto* column = new CardColumn(&model, rowHeight, QStringLiteral("Mouvements"));
        section.items()->insertWidget(1, column);
        section.resize(500, 600);
        QVERIFY(activate(&section));
        // The page has grown to hold the list.
        QTRY_VERIFY(section.verticalScrollBar()->maximum() > 0);
        CardList* list = column->view();
        // A list of the usual size is as high as its cards: the section scrolls them.
        QCOMPARE(list->height() == rows * rowHeight, asHighAsItsCards);
        // A list as high as its cards has nothing left to scroll. The oversized one must keep a
        // range of its own, or its last cards could not be reached.
        QCOMPARE(list->verticalScrollBar()->maximum() == 0, asHighAsItsCards);

        const QModelIndex last = model.index(rows - 1, 0);
        // Making the card current has to bring it into view through both scrolling areas, the
        // list's own and the section's.
        list->setCurrentIndex(last);
        // Top to bottom, the card lies within what the list shows, and that
        // part of the list within what the section shows.
        const QRect card = list->visualRect(last);
        QVERIFY(card.isValid());
        // QRect::bottom() is top + height - 1, the last line inside the card, hence the strict
        // comparison with the viewport's height.
        QVERIFY2(card.top() >= 0 && card.bottom() < list->viewport()->height(), "the list does not show its last card");
        // Carries the card's top from the list's viewport to the section's. mapTo() requires the
        // section's viewport to be an ancestor of the list's, which holds because the column was
        // inserted in the section.
        const int top = list->viewport()->mapTo(section.viewport(), card.topLeft()).y();
        QVERIFY2(top >= 0 && top + card.height() <= section.viewport()->height(),
                 "the section does not show the last card");
    }

    void errorBannerShowsWhileItHasAMessage()
    {
        QWidget page;
        auto* banner = new ErrorBanner(&page);
        page.show();
        // The page is on screen, so a banner without a message must be keeping itself hidden.
        QVERIFY(!banner->isVisible());
        banner->setMessage(
            QStringLiteral("Le serveur met trop de temps à répondre. Réessayez dans quelques secondes."));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->retryButton()->text(), QStringLiteral("Réessayer"));
        QSignalSpy retry(banner, &ErrorBanner::retryRequested);
        QTest::mouseClick(banner->retryButton(), Qt::LeftButton);
        QCOMPARE(retry.count(), 1);
        // An empty message is the way to take the banner down again.
        banner->setMessage(QString());
        QVERIFY(!banner->isVisible());
    }

    void busyButtonSpinsAtTheAnimationsPace_data()
    {
        QTest::addColumn<Button::Variant>("variant");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("filled") << Button::Variant::Filled << true;
        QTest::newRow("outlined, disabled") << Button::Variant::Outlined << false;
    }

    // A busy button repaints as often as its spinner turns, not in a loop
    // that holds a processor core while the cashier waits.
    void busyButtonSpinsAtTheAnimationsPace()
    {
        QFETCH(Button::Variant, variant);
        QFETCH(bool, enabled);
        QWidget page;
        auto* button = new Button(QStringLiteral("Détection…"), variant, &page);
        // In the second row the button is disabled before it becomes busy, and its spinner has to
        // turn all the same.
        button->setEnabled(enabled);
        button->setBusy(true);
        page.show();
        // Without an exposed window there would be no paint events to count.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* spinner = button->findChild<CircularProgress*>();
        QVERIFY(spinner);
        QVERIFY(spinner->isSpinning());

        // Declared after the page and so destroyed before it. Qt removes a destroyed filter from
        // the objects it watched.
        PaintCounter spinnerPaints;
        PaintCounter buttonPaints;
        spinner->installEventFilter(&spinnerPaints);
        button->installEventFilter(&buttonPaints);
        // qWait() keeps the event loop running, so the animation advances and paints are
        // delivered; a plain sleep would count none.
        QTest::qWait(500);
        // About 30 frames of the animation in half a second; a loop would
        // paint thousands of times.
        QVERIFY2(spinnerPaints.count > 0, "the spinner does not turn");
        // Four times the expected 30 or so, which leaves room for extra paints but not for a loop.
        // On failure the message is the count itself.
        QVERIFY2(spinnerPaints.count < 120, qPrintable(QString::number(spinnerPaints.count)));
        QVERIFY2(buttonPaints.count < 120, qPrintable(QString::number(buttonPaints.count)));

        // The spinner takes the content colour of the button's state.
        const QColor enabledColour = spinner->color();
        // Switches to the opposite state and back, so both rows check that the colour changes and
        // then returns exactly.
        button->setEnabled(!enabled);
        QVERIFY(spinner->color() != enabledColour);
        button->setEnabled(enabled);
        QCOMPARE(spinner->color(), enabledColour);
    }

    void snackbarHidesAfterItsDisplayTime()
    {
        QWidget page;
        page.resize(600, 400);
        auto* bar = new Snackbar(&page);
        page.show();
        bar->showMessage(QStringLiteral("Opération terminée."));
        // No time was given with the message, so the default applies.
        QCOMPARE(bar->displayTime(), Snackbar::kDefaultDisplayTime);
        QCOMPARE(Snackbar::kDefaultDisplayTime, 4000ms);
        // The next message replaces the first, with its own display time.
        bar->showMessage(QStringLiteral("Documents Sage lus et envoyés par le pont."), 50ms);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->message(), QStringLiteral("Documents Sage lus et envoyés par le pont."));
        QVERIFY(page.rect().contains(bar->geometry()));
        // Polled, because the bar goes away from within the event loop some time after its 50 ms.
        // The test moves on as soon as it is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
    }

    void snackbarFollowsItsHost()
    {
        QWidget page;
        page.resize(900, 600);
        auto* bar = new Snackbar(&page);
        bar->setBottomOffset(96);
        page.show();
        // A full minute, so that the bar cannot time out while its position is being checked.
        bar->showMessage(QStringLiteral("Opération terminée."), 60s);
        // The bar is already showing at this point: it has to move with the page, not merely be
        // placed well when it appears.
        page.resize(400, 500);
        // QRect::bottom() is one less than the real lower edge, hence the + 1. The edge is
        // expected at 500 - 96 = 404.
        QCOMPARE(bar->geometry().bottom() + 1, 500 - 96);
        // QRect::center() rounds down. A bar 368 wide, for example, covers 16 to 383 in the 400
        // wide page, and half of 399 gives 199.
        QCOMPARE(bar->geometry().center().x(), 200 - 1);
        // At most 368 wide, which leaves a centred bar at least 16 free on either side.
        QVERIFY(bar->width() <= 400 - 32);
    }

    void flowLayoutWraps_data()
    {
        // The width offered, whether the second item is shown, the expected top left corner of the
        // items, and the height the layout should ask for.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("middleShown");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<int>("height");
        // Three 100x40 items and one 100x20 item, 8 apart.
        QTest::newRow("one line") << 424 << true << QList<QPoint>{{0, 0}, {108, 0}, {216, 0}, {324, 10}} << 40;
        // All four need 4 x 100 + 3 x 8 = 424, so at 423 the last one wraps. It starts at 40 + 8 =
        // 48, and 48 + 20 gives the height of 68. On a line of 40 it sat at y 10, centred; alone
        // on its line it has nothing to be centred against.
        QTest::newRow("one unit short") << 423 << true << QList<QPoint>{{0, 0}, {108, 0}, {216, 0}, {0, 48}} << 68;
        // Lines start every 40 + 8 = 48, the last one at 144, and 144 + 20 = 164.
        QTest::newRow("one per line") << 100 << true << QList<QPoint>{{0, 0}, {0, 48}, {0, 96}, {0, 144}} << 164;
        // The three shown items need 3 x 100 + 2 x 8 = 316, with no gap left for the hidden one.
        // Its empty point is a filler that the test skips.
        QTest::newRow("hidden item takes no room")
            << 316 << false << QList<QPoint>{{0, 0}, {}, {108, 0}, {216, 10}} << 40;
    }

    void flowLayoutWraps()
    {
        QFETCH(int, width);
        QFETCH(bool, middleShown);
        QFETCH(QList<QPoint>, positions);
        QFETCH(int, height);
        QWidget row;
        auto* flow = new FlowLayout(&row, 8);
        QList<QWidget*> items;
        for (int i = 0; i < 4; ++i) {
            auto* item = new QWidget;
            item->setFixedSize(100, i == 3 ? 20 : 40);
            flow->addWidget(item);
            items.append(item);
        }
        // Set before the row is shown: a child hidden explicitly stays hidden when its parent
        // appears.
        items.at(1)->setVisible(middleShown);
        row.show();
        QCOMPARE(flow->heightForWidth(width), height);
        // Set on the layout directly, so the positions do not depend on the size the window system
        // gives the window.
        flow->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < 4; ++i) {
            if (i != 1 || middleShown)
                QCOMPARE(items.at(i)->pos(), positions.at(i));
        }
    }

    void everyControlHasAnAccessibleName_data()
    {
        // A factory rather than a widget: the table is filled before the rows run, and this way
        // the widget is created within the test that uses it. That test owns what the factory
        // returns.
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("name");
        QTest::newRow("text field") << Factory([] { return new TextField(QStringLiteral("Adresse du serveur")); })
                                    << QStringLiteral("Adresse du serveur");
        QTest::newRow("drop-down") << Factory([] { return new DropDown(QStringLiteral("Type")); })
                                   << QStringLiteral("Type");
        QTest::newRow("icon button") << Factory([] {
            return new IconButton(icons::refresh, QStringLiteral("Actualiser"));
        }) << QStringLiteral("Actualiser");
        // The name follows the tooltip, even when it is changed after construction.
        QTest::newRow("icon button, tooltip changed") << Factory([] {
            auto* button = new IconButton(icons::refresh, QStringLiteral("Actualiser"));
            button->setToolTip(QStringLiteral("Lire Sage et actualiser les documents"));
            return button;
        }) << QStringLiteral("Lire Sage et actualiser les documents");
        QTest::newRow("button") << Factory([] {
            return new Button(icons::lock, QStringLiteral("Clôturer cette journée"));
        }) << QStringLiteral("Clôturer cette journée");
        QTest::newRow("card") << Factory([] {
            auto* card = new Card;
            card->setTitle(QStringLiteral("caisse2"));
            return card;
        }) << QStringLiteral("caisse2");
        // The title alone is the name; the subtitle must not creep into it.
        QTest::newRow("list card") << Factory([] {
            CardRow row;
            row.title = QStringLiteral("Fond de caisse");
            row.subtitle = QStringLiteral("Apport d’espèces dans la caisse");
            return new ListCard(row);
        }) << QStringLiteral("Fond de caisse");
        QTest::newRow("switch") << Factory([] { return new Switch(QStringLiteral("Modifier les versements")); })
                                << QStringLiteral("Modifier les versements");
        QTest::newRow("choice chip") << Factory([] { return new ChoiceChip(QStringLiteral("Boutique Centre")); })
                                     << QStringLiteral("Boutique Centre");
        QTest::newRow("status chip") << Factory([] { return new StatusChip(QStringLiteral("Soldé")); })
                                     << QStringLiteral("Soldé");
        // Label and figure are read together, joined by " : ", because the label alone would not
        // tell the amount.
        QTest::newRow("figure tile") << Factory([] {
            auto* tile =
                new FigureTile(icons::wallet, QStringLiteral("Espèces en caisse"), colors::tintBlue, colors::primary);
            tile->setFigure(QStringLiteral("12 500,00 F"));
            return tile;
        }) << QStringLiteral("Espèces en caisse : 12 500,00 F");
        QTest::newRow("empty info") << Factory([] {
            return new EmptyInfo(QStringLiteral("Aucune clôture enregistrée."));
        }) << QStringLiteral("Aucune clôture enregistrée.");
    }

    void everyControlHasAnAccessibleName()
    {
        QFETCH(Factory, make);
        QFETCH(QString, name);
        // The widget has no parent, so the pointer deletes it. The accessible interface belongs to
        // Qt and must not be deleted here.
        std::unique_ptr<QWidget> widget(make());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    // Whatever a click operates, a screen reader operates through the
    // control's accessible action, at once and exactly as a click.
    void accessibleActionsClick_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("action");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        const Factory button([] { return new Button(icons::lock, QStringLiteral("Clôturer cette journée")); });
        const Factory iconButton([] { return new IconButton(icons::refresh, QStringLiteral("Actualiser")); });
        // Made checkable because the toggle row needs a state to switch. The press row uses the
        // same chip, so there a press must switch it too.
        const Factory chip([] {
            auto* chip = new ChoiceChip(QStringLiteral("Boutique Centre"));
            chip->setCheckable(true);
            return chip;
        });
        const Factory toggleSwitch([] { return new Switch(QStringLiteral("Modifier les versements")); });
        const Factory card([] {
            auto* card = new Card;
            card->setTitle(QStringLiteral("Comptes caissiers"));
            card->setClickable(true);
            return card;
        });
        const Factory listCard([] {
            CardRow row;
            row.title = QStringLiteral("Fond de caisse");
            return new ListCard(row);
        });
        QTest::newRow("button, press") << button << press;
        QTest::newRow("icon button, press") << iconButton << press;
        QTest::newRow("choice chip, press") << chip << press;
        QTest::newRow("choice chip, toggle") << chip << toggle;
        QTest::newRow("switch, press") << toggleSwitch << press;
        QTest::newRow("switch, toggle") << toggleSwitch << toggle;
        QTest::newRow("clickable card, press") << card << press;
        QTest::newRow("list card, press") << listCard << press;
    }

    void accessibleActionsClick()
    {
        QFETCH(Factory, make);
        QFETCH(QString, action);
        std::unique_ptr<QWidget> widget(make());
        // QAbstractButton is the common base that lets one test body read clicked and the checked
        // state from all these controls.
        auto* control = qobject_cast<QAbstractButton*>(widget.get());
        QVERIFY(control);
        const bool wasChecked = control->isChecked();
        QSignalSpy clicked(control, &QAbstractButton::clicked);
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(control)->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(action));
        actions->doAction(action);
        // Compared with no wait in between: the click must have happened by the time doAction()
        // returns.
        QCOMPARE(clicked.count(), 1);
        // A checkable control must have switched; for the others the right side is false, as they
        // cannot be checked.
        QCOMPARE(control->isChecked(), control->isCheckable() && !wasChecked);
    }

    // A plain card is a container: it takes no click, from anyone.
    void plainCardOffersNoAction()
    {
        // Not made clickable, so this is also a test of the default.
        Card card;
        card.setTitle(QStringLiteral("Comptes caissiers"));
        QSignalSpy clicked(&card, &Card::clicked);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
        QVERIFY(accessible);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions);
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Asked for although it is not on offer, since a caller may ask without looking at the
        // list of names.
        actions->doAction(QAccessibleActionInterface::pressAction());
        // A click could come late: QAbstractButton::animateClick(), for one, releases the button
        // after about 100 ms. An immediate check would miss it.
        QTest::qWait(200);
        QCOMPARE(clicked.count(), 0);
    }
};

// Creates the QApplication that widgets need and runs the slots. The .moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
