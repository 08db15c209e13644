/*
 * Measures the movement dialogs on real, exposed windows: the detail dialog must fit its lines and
 * scroll only when the window is too low, and the reallocation search must keep one content size.
 * Both tests feed their dialog a payment built by longPayment(), whose label length decides how
 * the text wraps. Each shows a parent window, opens the dialog over it, waits until it is exposed
 * and only then reads geometry, since sizes are not settled before the layouts have run.
 */
#include "cash_api/cash_api.h"
#include "detail_buttons.h"
#include "movements/movement_detail_dialog.h"
#include "movements/reallocation_dialog.h"
#include "support/stored_session.h"
#include "ui/card_list.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace ledravine;

namespace {

// A payment whose label of `labelLength` characters runs over several lines,
// with two corrections and a reallocation.
JsonObject longPayment(int labelLength = 130)
{
    JsonObject payment = Json::parse(
        R"({"id":118,"kind":"versement","operation_day":"2024-06-03","amount_cents":1250000,"method":"carte",)"
        R"("client_code":"CL0007","doc_key":"FA00123","note":"Remis au comptoir par le fils du client",)"
        R"("edit_history":[)"
        R"({"author":"caisse1","created_at":"2024-06-03 10:12","reason":"Montant mal saisi sur le ticket",)"
        R"("old_values":{"amount_cents":1250000},"new_values":{"amount_cents":1000000}},)"
        R"({"author":"patron","created_at":"2024-06-03 17:40","reason":"Le client a repris une partie",)"
        R"("old_values":{"amount_cents":1000000},"new_values":{"amount_cents":950000}}],)"
        R"("allocation_history":[{"old_doc_key":"FA00120","new_doc_key":"FA00123","created_at":"2024-06-03 11:02"}]})");
    // The phrase is 26 characters long and the loop can overshoot, so left() below makes the exact
    // cut: 130 is five whole repeats, 120 is five repeats less ten characters.
    QString label;
    while (label.size() < labelLength)
        label += QStringLiteral("Acompte chantier Almadies ");
    payment["label"] = jsonText(label.left(labelLength));
    return payment;
}

MovementDetail detailOf(const JsonObject& movement)
{
    // Title and lines are derived from the same record that is handed over, so the measured text
    // belongs to that payment.
    MovementDetail detail;
    detail.title = detailTitle(movement);
    detail.lines = detailLines(movement);
    detail.record = movement;
    detail.buttons = testsupport::everyDetailButton();
    return detail;
}

QScrollArea* scrollOf(const ui::Dialog& dialog)
{
    // Finds the scroll area by type alone, so a second one inside the card would make the result
    // ambiguous; null when the card has none.
    return dialog.card()->findChild<QScrollArea*>();
}

}  // namespace

// The sizes of the movement dialogs: the detail fits its lines while the
// window has room, the reallocation search keeps its fixed content size.
class TestMovementDialogs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::applyTheme(*qApp); }

    // The detail card grows with its lines up to the window's height and
    // only then scrolls.
    void detailFitsItsLines_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("labelLength");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("room to spare") << 1000 << 130 << false;
        // A label whose last line would wrap once more beside a scroll bar.
        QTest::newRow("room to spare, one line from the bar") << 1000 << 120 << false;
        QTest::newRow("small window") << 420 << 130 << true;
    }
    void detailFitsItsLines()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, labelLength);
        QFETCH(bool, scrolls);
        // Declared before the dialog so that it is destroyed after it: a parent that went first
        // would delete a child living on the stack.
        QWidget window;
        window.resize(800, windowHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MovementDetailDialog dialog(
            detailOf(longPayment(labelLength)), [](DetailAction) {}, &window);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QScrollArea* scroll = scrollOf(dialog);
        QVERIFY(scroll);
        QApplication::processEvents();
        const int lastBottom = dialog.lineLabels().last()->geometry().bottom();
        // The card keeps 24 pixels free above and below: a window of 1000 leaves 952, one of 420
        // leaves 372.
        const int room = windowHeight - 2 * 24;
        if (scrolls) {
            QCOMPARE(dialog.card()->height(), room);
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        } else {
            // With 952 of room the card must stay under 752, which a card stretched to the
            // window's height would fail.
            QVERIFY2(dialog.card()->height() < room - 200, "the card is not stretched past its lines");
            QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
            QVERIFY2(lastBottom < scroll->viewport()->height(), "the last line is drawn whole");
        }
    }

    // The search's content is 520 × 420 beside the title and the footer; the
    // candidates' list takes the height the lines above it leave.
    void reallocationContentSize()
    {
        // The objects below are declared in order of dependence, so each is destroyed before what
        // it was built on.
        QTemporaryDir folder;
        const auto api = testsupport::restoredSession(
            folder.filePath(QStringLiteral("session.ini")),
            {.baseUrl = QStringLiteral("http://127.0.0.1:9"), .token = QStringLiteral("cloud-token")});
        ReallocationSearch search(*api, longPayment());
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ReallocationDialog dialog(search, &window);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QScrollArea* scroll = scrollOf(dialog);
        // Retried because the layout may settle only some events after the window is exposed.
        QTRY_COMPARE(dialog.bodyLayout()->contentsRect().size(), QSize(520, 420));
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QCOMPARE(dialog.card()->width(), 520 + 2 * 24);
        const QWidget* list = dialog.candidates();
        // Mapped to the scrolled widget so that its bottom edge can be compared with that of the
        // body's layout.
        const QRect listAt(list->mapTo(scroll->widget(), QPoint(0, 0)), list->size());
        QCOMPARE(listAt.bottom(), dialog.bodyLayout()->contentsRect().bottom());
        // More than 250 of the 420 means the lines above the list take less than 170.
        QVERIFY(list->height() > 250);
    }
};

// Creates the QApplication and runs the slots; the moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMovementDialogs)
#include "test_movement_dialogs.moc"
