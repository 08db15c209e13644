/*
 * Checks that a navigation control behaves alike as a rail of icons, an extended rail and a bottom
 * bar, whether a destination is chosen by click, key, accessible action or code. A helper builds
 * the form that a row names, always with the same five entries, and the tests then use it only
 * through the common base class. Two signals carry the rule behind most checks: currentChanged
 * tells that the index moved, while activated tells that the user chose, even the destination
 * already shown. Setting the index from code must therefore not emit activated.
 */
#include "ui/bottom_navigation_bar.h"
#include "ui/navigation_rail.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

#include <memory>

using namespace ledravine::ui;

namespace {
// Paired by position with the icons in make, whose loop runs to the size of this list: a sixth
// label without a sixth icon would read past the end of that array.
const QStringList kLabels{QStringLiteral("Vue du jour"), QStringLiteral("Documents Sage"),
                          QStringLiteral("Nouvelle saisie"), QStringLiteral("Journal"),
                          QStringLiteral("États et clôture")};

// Travels through the data tables as an int, so it needs no meta-type of its own, and is cast back
// with Kind(kind).
enum class Kind { RailIcons, RailExtended, BottomBar };

// The control has no parent, so the returned pointer is its only owner and each test destroys its
// own.
std::unique_ptr<NavigationControl> make(Kind kind)
{
    std::unique_ptr<NavigationControl> control;
    if (kind == Kind::BottomBar) {
        control = std::make_unique<BottomNavigationBar>();
    } else {
        // Held under its own type until setExtended has been called, then handed over as the base
        // class.
        auto rail = std::make_unique<NavigationRail>();
        rail->setExtended(kind == Kind::RailExtended);
        control = std::move(rail);
    }
    const Icon icons[] = {icons::dashboard, icons::description, icons::addCircle, icons::receiptLong, icons::print};
    QList<NavigationEntry> entries;
    for (int i = 0; i < kLabels.size(); ++i)
        entries.append({icons[i], kLabels.at(i)});
    control->setEntries(entries);
    // expandedTo takes the larger value in each direction: a hint of 80 by 500 would give 600 by
    // 500, so no item gets less room than the control asks for.
    control->resize(control->sizeHint().expandedTo(QSize(600, 400)));
    return control;
}

// Has to be called from a _data slot, because QtTest adds columns and rows to the table of the
// slot being prepared.
void addKinds()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("rail, icons only") << int(Kind::RailIcons);
    QTest::newRow("rail, extended") << int(Kind::RailExtended);
    QTest::newRow("bottom bar") << int(Kind::BottomBar);
}
}  // namespace

class TestNavigation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*static_cast<QApplication*>(QCoreApplication::instance())); }

    void clickingChooses_data() { addKinds(); }

    void clickingChooses()
    {
        QFETCH(int, kind);
        auto control = make(Kind(kind));
        // The first entry is current without being chosen, so going to 3 below is a real change.
        QCOMPARE(control->currentIndex(), 0);
        // The spies are attached after make, so signals sent while the entries are set are not
        // counted.
        QSignalSpy changed(control.get(), &NavigationControl::currentChanged);
        QSignalSpy activated(control.get(), &NavigationControl::activated);

        QTest::mouseClick(control->item(3), Qt::LeftButton);
        QCOMPARE(control->currentIndex(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 3);

        // Choosing the shown destination again asks for a reload, nothing more.
        QTest::mouseClick(control->item(3), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(activated.count(), 2);
        QCOMPARE(activated.at(1).at(0).toInt(), 3);
        // The second click must not toggle the shown item off, as it would with an ordinary
        // checkable button.
        QVERIFY(control->item(3)->isChecked());
        QVERIFY(!control->item(0)->isChecked());
    }

    void settingTheIndexDoesNotActivate_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("changes");
        QTest::newRow("another") << 2 << 2 << 1;
        QTest::newRow("the same") << 0 << 0 << 0;
        // Five entries have indexes 0 to 4, so 5 is the first one out of range. Such an index is
        // ignored, not clamped to the last entry.
        QTest::newRow("past the end") << 5 << 0 << 0;
        // -1 does not clear the choice either: one destination stays current.
        QTest::newRow("negative") << -1 << 0 << 0;
    }

    void settingTheIndexDoesNotActivate()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        QFETCH(int, changes);
        auto control = make(Kind::RailIcons);
        QSignalSpy changed(control.get(), &NavigationControl::currentChanged);
        QSignalSpy activated(control.get(), &NavigationControl::activated);
        control->setCurrentIndex(index);
        QCOMPARE(control->currentIndex(), expected);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(activated.count(), 0);
        // Exactly one item is checked, the current one, even after an index that was refused.
        for (int i = 0; i < control->count(); ++i)
            QCOMPARE(control->item(i)->isChecked(), i == expected);
    }

    void destinationsHaveAccessibleNames_data() { addKinds(); }

    void destinationsHaveAccessibleNames()
    {
        QFETCH(int, kind);
        auto control = make(Kind(kind));
        // Moves away from the default 0, so the checked state read below has to follow the index.
        control->setCurrentIndex(1);
        QCOMPARE(control->count(), int(kLabels.size()));
        for (int i = 0; i < control->count(); ++i) {
            // Qt keeps the interface in its accessibility cache, so it is not deleted here.
            QAccessibleInterface* item = QAccessible::queryAccessibleInterface(control->item(i));
            QVERIFY(item);
            // Matters most for the rail with icons only, where the accessible name must still give
            // the label.
            QCOMPARE(item->text(QAccessible::Name), kLabels.at(i));
            QCOMPARE(bool(item->state().checked), i == 1);
            QVERIFY(item->state().focusable);
        }
    }

    // A screen reader chooses through the entry's accessible actions; each
    // must choose like a click, the shown destination included (a reload).
    void accessibleActionsChoose_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("changes");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QTest::newRow("rail, press another") << int(Kind::RailIcons) << press << 3 << 1;
        QTest::newRow("rail, toggle another") << int(Kind::RailIcons) << toggle << 2 << 1;
        QTest::newRow("extended rail, toggle another") << int(Kind::RailExtended) << toggle << 4 << 1;
        QTest::newRow("bar, press another") << int(Kind::BottomBar) << press << 1 << 1;
        QTest::newRow("bar, toggle another") << int(Kind::BottomBar) << toggle << 3 << 1;
        // The shown destination gives no currentChanged, yet the test still expects one activated.
        QTest::newRow("rail, press the shown one") << int(Kind::RailIcons) << press << 0 << 0;
        QTest::newRow("bar, toggle the shown one") << int(Kind::BottomBar) << toggle << 0 << 0;
    }

    void accessibleActionsChoose()
    {
        QFETCH(int, kind);
        QFETCH(QString, action);
        QFETCH(int, index);
        QFETCH(int, changes);
        auto control = make(Kind(kind));
        QSignalSpy changed(control.get(), &NavigationControl::currentChanged);
        QSignalSpy activated(control.get(), &NavigationControl::activated);
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(control->item(index));
        QVERIFY(item);
        QAccessibleActionInterface* actions = item->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(action));

        // No event loop runs between this call and the checks, so the choice has to be complete
        // when doAction returns.
        actions->doAction(action);
        // Exactly one: a toggle that changed the check mark and also counted as a click could
        // report the choice twice.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), index);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(control->currentIndex(), index);
        for (int i = 0; i < control->count(); ++i)
            QCOMPARE(bool(QAccessible::queryAccessibleInterface(control->item(i))->state().checked), i == index);
    }

    void disabledEntryIgnoresItsAccessibleActions()
    {
        auto control = make(Kind::BottomBar);
        control->item(2)->setEnabled(false);
        QSignalSpy activated(control.get(), &NavigationControl::activated);
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(control->item(2))->actionInterface();
        QVERIFY(actions);
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // Called although they are not offered, since hiding an action from the list does not stop
        // a client from asking for it.
        actions->doAction(QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::toggleAction());
        // Lets the event loop run, so an activation that was merely delayed would be seen by the
        // count below.
        QTest::qWait(200);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(control->currentIndex(), 0);
        QVERIFY(!control->item(2)->isChecked());
    }

    void keyboardChooses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("chosen");
        const int down = Qt::Key_Down;
        const int up = Qt::Key_Up;
        const int right = Qt::Key_Right;
        // Arrows move only the focus: from item 0, two steps down reach item 2, and Space then
        // chooses it.
        QTest::newRow("rail, down twice, space") << int(Kind::RailIcons) << QList<int>{down, down, Qt::Key_Space} << 2;
        QTest::newRow("rail, end, enter") << int(Kind::RailExtended) << QList<int>{Qt::Key_End, Qt::Key_Return} << 4;
        // Up at the first item stays there and does not wrap round to the last. Space then chooses
        // 0 again, which still activates.
        QTest::newRow("rail, up stops at the top") << int(Kind::RailIcons) << QList<int>{up, up, Qt::Key_Space} << 0;
        QTest::newRow("bar, right, enter") << int(Kind::BottomBar) << QList<int>{right, Qt::Key_Enter} << 1;
        // End reaches item 4, Right has nowhere further to go, and Space chooses 4.
        QTest::newRow("bar, right past the end")
            << int(Kind::BottomBar) << QList<int>{Qt::Key_End, right, Qt::Key_Space} << 4;
    }

    void keyboardChooses()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, keys);
        QFETCH(int, chosen);
        auto control = make(Kind(kind));
        // The keys below go to the widget with the focus, which exists only in a shown, active
        // window.
        control->show();
        QApplication::setActiveWindow(control.get());
        QVERIFY(QTest::qWaitForWindowActive(control.get()));
        control->item(0)->setFocus(Qt::TabFocusReason);
        QSignalSpy activated(control.get(), &NavigationControl::activated);
        // The focus widget is read again for each key because the previous key may have moved it.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // One activation for the whole sequence proves that moving the focus does not choose
        // anything.
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), chosen);
        QCOMPARE(control->currentIndex(), chosen);
        QCOMPARE(QApplication::focusWidget(), control->item(chosen));
    }

    void replacingEntriesStartsAtTheFirst()
    {
        auto control = make(Kind::BottomBar);
        // Index 3 does not exist among the two new entries, so keeping it would leave the control
        // without a valid choice.
        control->setCurrentIndex(3);
        QSignalSpy changed(control.get(), &NavigationControl::currentChanged);
        control->setEntries({{icons::dashboard, QStringLiteral("Accueil")}, {icons::print, QStringLiteral("États")}});
        QCOMPARE(control->count(), 2);
        QCOMPARE(control->currentIndex(), 0);
        // Replacing the entries reports the move from 3 to 0 once, so listeners do not keep
        // showing the old destination.
        QCOMPARE(changed.count(), 1);
        QVERIFY(control->item(0)->isChecked());
        // Past the last entry, item() gives null, and no item of the old set remains reachable.
        QVERIFY(!control->item(2));
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
