/*
 * Drives the day picker and the period picker by direct choices, keys and footer buttons, and
 * compares the days they report. Both accept days from 1 January 2000 up to a today that the tests
 * pass in, so the results do not depend on the clock. An opening day outside these bounds is moved
 * to the nearest one, while a later pick outside them is refused and changes nothing. Rows come
 * from the slot with the same name plus _data.
 */
#include "ui/button.h"
#include "ui/calendar_view.h"
#include "ui/date_picker_dialog.h"
#include "ui/date_range_picker_dialog.h"
#include "ui/theme.h"

#include <QApplication>
#include <QtTest>

using namespace ledravine::ui;

namespace {
// The last day that can be picked. The rows with fixed dates need it to be 15 March 2025 or later,
// and before 30 April 2025.
const QDate kToday(2025, 3, 20);

// The widget that receives the calendar's keys.
QWidget* keyTarget(QWidget* widget)
{
    // QTest::keyClick() delivers to the widget it is given and does not follow focus proxies, so
    // the chain is walked here to its end.
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// Finds the first button at any depth with exactly this caption, or null; callers check the result
// before clicking.
Button* footerButton(QWidget* dialog, const QString& text)
{
    for (Button* button : dialog->findChildren<Button*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
}  // namespace

class TestCalendar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The cast holds because QTEST_MAIN creates a QApplication
    // when widgets are in use.
    void initTestCase() { applyTheme(*static_cast<QApplication*>(QCoreApplication::instance())); }

    void dayPickerOpensOn_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("a day inside the bounds") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        // An invalid day has no nearest bound, so the picker falls back to today.
        QTest::newRow("not a valid day") << QDate() << kToday;
        QTest::newRow("before 2000") << QDate(1999, 12, 31) << QDate(2000, 1, 1);
        QTest::newRow("first day") << QDate(2000, 1, 1) << QDate(2000, 1, 1);
        QTest::newRow("after today") << kToday.addDays(1) << kToday;
    }

    void dayPickerOpensOn()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, expected);
        DatePickerDialog picker(initial, nullptr, kToday);
        QCOMPARE(picker.selectedDate(), expected);
        // The shown month is given as its first day: opening on 29 February 2024 shows 1 February
        // 2024.
        QCOMPARE(picker.calendar()->shownMonth(), QDate(expected.year(), expected.month(), 1));
    }

    void dayPickerRefusesDaysOutsideTheBounds_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("taken");
        QTest::newRow("tomorrow") << kToday.addDays(1) << false;
        QTest::newRow("next year") << kToday.addYears(1) << false;
        QTest::newRow("1999-12-31") << QDate(1999, 12, 31) << false;
        QTest::newRow("invalid") << QDate() << false;
        QTest::newRow("today") << kToday << true;
        QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << true;
    }

    void dayPickerRefusesDaysOutsideTheBounds()
    {
        QFETCH(QDate, day);
        QFETCH(bool, taken);
        // The opening day appears in none of the rows, so a refused pick can be told from a taken
        // one.
        DatePickerDialog picker(QDate(2010, 6, 15), nullptr, kToday);
        // The spy is attached after the dialog is built, so selecting the opening day is not
        // counted.
        QSignalSpy changed(picker.calendar(), &CalendarView::selectionChanged);
        QCOMPARE(picker.calendar()->choose(day), taken);
        QCOMPARE(picker.selectedDate(), taken ? day : QDate(2010, 6, 15));
        // A refused day must not emit the signal either, not even with the old selection.
        QCOMPARE(changed.count(), taken ? 1 : 0);
    }

    void arrowKeysStopAtTheBounds_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("right from today") << kToday << int(Qt::Key_Right) << kToday;
        // A week further would be 27 March, past today, so the selection stays.
        QTest::newRow("down from today") << kToday << int(Qt::Key_Down) << kToday;
        QTest::newRow("left from today") << kToday << int(Qt::Key_Left) << kToday.addDays(-1);
        QTest::newRow("left from the first day") << QDate(2000, 1, 1) << int(Qt::Key_Left) << QDate(2000, 1, 1);
        // A week back from 3 January 2000 is 27 December 1999. The selection stops at the first
        // allowed day instead of staying on the 3rd.
        QTest::newRow("up from the first week") << QDate(2000, 1, 3) << int(Qt::Key_Up) << QDate(2000, 1, 1);
    }

    void arrowKeysStopAtTheBounds()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(QDate, expected);
        DatePickerDialog picker(start, nullptr, kToday);
        QTest::keyClick(keyTarget(picker.calendar()), Qt::Key(key));
        QCOMPARE(picker.selectedDate(), expected);
    }

    void dayPickerButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << QStringLiteral("OK") << int(QDialog::Accepted);
        QTest::newRow("Annuler") << QStringLiteral("Annuler") << int(QDialog::Rejected);
    }

    void dayPickerButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        DatePickerDialog picker(QDate(2025, 3, 1), nullptr, kToday);
        // open() returns at once, whereas exec() would block here until the dialog closed.
        picker.open();
        QVERIFY(picker.calendar()->choose(QDate(2025, 3, 4)));
        Button* pressed = footerButton(&picker, button);
        QVERIFY(pressed);
        pressed->click();
        QCOMPARE(picker.result(), result);
        QVERIFY(!picker.isVisible());
        // Holds for both buttons: Annuler does not bring back the opening day of 1 March. A caller
        // must therefore look at result() before using the selected day.
        QCOMPARE(picker.selectedDate(), QDate(2025, 3, 4));
    }

    void enterOnADayConfirmsIt()
    {
        DatePickerDialog picker(QDate(2025, 3, 10), nullptr, kToday);
        picker.open();
        // Left moves the selection itself from the 10th to the 9th, and Return then accepts the
        // dialog.
        QTest::keyClick(keyTarget(picker.calendar()), Qt::Key_Left);
        QTest::keyClick(keyTarget(picker.calendar()), Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.selectedDate(), QDate(2025, 3, 9));
    }

    // The first pick sets both ends and leaves the period incomplete; a second pick on the same
    // day or later completes it.
    void rangePicks_data()
    {
        QTest::addColumn<QList<QDate>>("picks");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("complete");
        const QDate d10(2025, 3, 10);
        QTest::newRow("one pick") << QList<QDate>{d10} << d10 << d10 << false;
        QTest::newRow("forward") << QList<QDate>{d10, d10.addDays(5)} << d10 << d10.addDays(5) << true;
        QTest::newRow("same day twice") << QList<QDate>{d10, d10} << d10 << d10 << true;
        // A second pick before the first is not swapped into a period: the 5th replaces the 10th
        // as both ends, and the period is still open.
        QTest::newRow("backward starts anew")
            << QList<QDate>{d10, d10.addDays(-5)} << d10.addDays(-5) << d10.addDays(-5) << false;
        QTest::newRow("backward then forward")
            << QList<QDate>{d10, d10.addDays(-5), d10.addDays(-2)} << d10.addDays(-5) << d10.addDays(-2) << true;
        // The period from the 10th to the 15th is complete, so the 12th opens a new one, although
        // it lies inside the old one.
        QTest::newRow("third pick starts anew")
            << QList<QDate>{d10, d10.addDays(5), d10.addDays(2)} << d10.addDays(2) << d10.addDays(2) << false;
        // The refused day does not close the period, which still waits for its second pick.
        QTest::newRow("tomorrow ignored") << QList<QDate>{d10, kToday.addDays(1)} << d10 << d10 << false;
        QTest::newRow("up to today") << QList<QDate>{d10, kToday} << d10 << kToday << true;
        // The refused pick leaves the opening period, so the next one starts anew.
        QTest::newRow("before 2000 ignored")
            << QList<QDate>{QDate(1999, 12, 1), QDate(2000, 1, 1)} << QDate(2000, 1, 1) << QDate(2000, 1, 1) << false;
    }

    void rangePicks()
    {
        QFETCH(QList<QDate>, picks);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, complete);
        // The opening period counts as complete, so the first accepted pick of each row begins a
        // new one.
        DateRangePickerDialog picker(QDate(2025, 3, 1), QDate(2025, 3, 2), nullptr, kToday);
        for (const QDate& day : picks) {
            // The result of choose() is not checked, since some rows contain days that are
            // refused.
            picker.calendar()->choose(day);
            // The ends must be in order after every pick, not just the last, as the period can be
            // read in between. The message names the pick that broke this.
            QVERIFY2(picker.from() <= picker.to(), qPrintable(day.toString(Qt::ISODate)));
        }
        QCOMPARE(picker.from(), from);
        QCOMPARE(picker.to(), to);
        QCOMPARE(picker.calendar()->isRangeComplete(), complete);
    }

    void rangePickerOpensOn_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("expectedFrom");
        QTest::addColumn<QDate>("expectedTo");
        QTest::newRow("in order") << QDate(2025, 3, 1) << QDate(2025, 3, 12) << QDate(2025, 3, 1) << QDate(2025, 3, 12);
        // Unlike picks made backward, reversed opening days are put in order.
        QTest::newRow("reversed") << QDate(2025, 3, 12) << QDate(2025, 3, 1) << QDate(2025, 3, 1) << QDate(2025, 3, 12);
        // Each end is limited separately: only the last day moves, from 30 April to today.
        QTest::newRow("ends after today") << QDate(2025, 3, 1) << QDate(2025, 4, 30) << QDate(2025, 3, 1) << kToday;
        QTest::newRow("starts before 2000")
            << QDate(1998, 1, 1) << QDate(2000, 2, 1) << QDate(2000, 1, 1) << QDate(2000, 2, 1);
        // Both ends fall back to today, which gives a period of one day.
        QTest::newRow("invalid days") << QDate() << QDate() << kToday << kToday;
    }

    void rangePickerOpensOn()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, expectedFrom);
        QFETCH(QDate, expectedTo);
        DateRangePickerDialog picker(from, to, nullptr, kToday);
        QCOMPARE(picker.from(), expectedFrom);
        QCOMPARE(picker.to(), expectedTo);
    }

    void rangeKeyboardPicksWithEnter()
    {
        DateRangePickerDialog picker(QDate(2025, 3, 10), QDate(2025, 3, 12), nullptr, kToday);
        QWidget* keys = keyTarget(picker.calendar());
        // The cursor starts on the period's last day; moving it picks nothing.
        QTest::keyClick(keys, Qt::Key_Left);
        QCOMPARE(picker.from(), QDate(2025, 3, 10));
        QCOMPARE(picker.to(), QDate(2025, 3, 12));
        // Return picks the 11th, where the cursor now stands, and opens a new period. Two steps
        // right lead to the 13th, and the second Return completes it.
        QTest::keyClick(keys, Qt::Key_Return);
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Return);
        QCOMPARE(picker.from(), QDate(2025, 3, 11));
        QCOMPARE(picker.to(), QDate(2025, 3, 13));
        QVERIFY(picker.calendar()->isRangeComplete());
    }
};

// The dialogs are widgets and need a full QApplication.
QTEST_MAIN(TestCalendar)
#include "test_calendar.moc"
