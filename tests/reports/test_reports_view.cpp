/*
 * Drives the reports widgets with real clicks and key presses while a fixture plays the server,
 * then checks both what is drawn and what was asked or posted. A test sets its answers and opens
 * the session first; most then show the section, which is the step that brings the day's summary
 * into the view. Windows, printers and report runners are handed to the view as callables, so a
 * test can record calls or stand in for the file and print choices. Dialogs and posts arrive
 * through the event loop, hence the waiting checks after most clicks. Amounts travel in cents and
 * are shown in francs, so 1234550 reads as 12 345,50 F.
 */
#include "reports/reports_view.h"

#include "print/print_preview.h"
#include "print/report_windows.h"
#include "reports/count_dialog.h"
#include "cash_api/preferences_store.h"

#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/empty_info.h"
#include "ui/icon_button.h"
#include "ui/list_card.h"
#include "ui/question_dialogs.h"
#include "ui/text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>

#include "../home/home_fixture.h"
#include "support/in_window.h"

using namespace ledravine;
using testsupport::clickButton;
using testsupport::dialogTitled;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

// Searches the whole subtree of the card and returns the first button whose tooltip equals the
// text exactly, accents included, or nullptr when there is none.
ui::IconButton* iconButton(const QWidget* card, const QString& toolTip)
{
    for (ui::IconButton* button : card->findChildren<ui::IconButton*>())
        if (button->toolTip() == toolTip)
            return button;
    return nullptr;
}

// The reports section of an open day in `window`, drawn with the windows
// `windows` gives once the session is open; the server takes every closing.
ReportsView* openDayIn(QWidget& window, HomeFixture& home, const char* summary,
                       const std::function<ReportWindows()>& windows)
{
    // Both answers are registered before the session opens, so whatever open() or showSection()
    // fetches already finds them.
    home.serve(HomeFixture::summary, summary);
    home.server().route("POST", HomeFixture::closings, http::HttpReply::json(200, "{}"));
    home.open();
    home.showSection(HomeSection::Reports);
    window.resize(900, 900);
    // The view belongs to `window`. Callers declare the fixture before the window, so the window
    // and this view are destroyed first, while the state the view was built on still exists.
    auto* view =
        new ReportsView(home.state(), home.state().reportsSection(), home.state().reportActions(), windows(), &window);
    view->resize(900, 900);
    window.show();
    return view;
}

// The body of the last POST the server took.
QString lastPostBody(HomeFixture& home)
{
    // Each POST overwrites the previous one, so the latest body remains; the result is empty when
    // nothing was posted.
    QString sent;
    for (const auto& request : home.server().requests())
        if (request.method == "POST")
            sent = QString::fromUtf8(request.body);
    return sent;
}

}  // namespace

// The reports section as drawn: owner or not, the closing block, the cards'
// buttons and the closing dialog.
class TestReportsView final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownerSeesTheAccountsCard_data()
    {
        // The same checks run for both kinds of account: a cashier must see neither the card nor
        // its heading, so the column doubles as the expected visibility.
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("cashier") << false;
    }
    void ownerSeesTheAccountsCard()
    {
        QFETCH(bool, owner);
        HomeFixture home;
        home.open({.owner = owner});
        bool opened = false;
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(),
                         ReportWindows{.openUsers = [&opened] { opened = true; }});
        view.resize(900, 1400);
        view.show();
        // isVisible() also depends on the ancestors, so the view has to be shown before this
        // comparison means anything.
        QCOMPARE(view.usersCard()->isVisible(), owner);
        // The heading is found by its text among all labels. A label that exists but is hidden
        // does not count, which is what the cashier row needs.
        bool headingShown = false;
        for (const QLabel* label : view.findChildren<QLabel*>())
            headingShown |= label->isVisible() && label->text() == QStringLiteral("Configuration du compte");
        QCOMPARE(headingShown, owner);
        if (owner) {
            view.usersCard()->click();
            QVERIFY(opened);
        }
    }

    void closingBlockFollowsTheSummary()
    {
        HomeFixture home;
        // The three figures agree with each other: counted 1230000 minus expected 1234550 gives
        // -4550 cents, shown further down as -45,50 F.
        home.serve(HomeFixture::summary, R"({"balance_cents":1234550,"closing":{"counted_cents":1230000}})");
        home.serve(HomeFixture::closings,
                   R"({"items":[{"day":"2024-06-03","counted_cents":1230000,)"
                   R"("expected_cents":1234550,"difference_cents":-4550}]})");
        home.open();
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(), {});
        view.resize(900, 1400);
        view.show();
        // Before the section is shown the view has no summary to go by: it still offers the
        // closing and shows the empty notice. The same widgets are checked again afterwards to
        // prove that they change.
        QVERIFY(view.closeButton()->isVisible());
        QVERIFY(view.noClosing()->isVisible());
        // The checks after this call do not wait, so the test relies on showSection() returning
        // with the summary and the closings already applied to the view.
        home.showSection(HomeSection::Reports);
        QVERIFY(!view.closeButton()->isVisible());
        QCOMPARE(view.closedLine()->text(), QStringLiteral("Journée clôturée • Compté 12 300,00 F"));
        QVERIFY(!view.noClosing()->isVisible());
        QCOMPARE(view.closingCards().size(), 1);
        // A closing is only read.
        QVERIFY(!view.closingCards().first()->isClickable());
        QCOMPARE(view.closingCards().first()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(view.closingCards().first()->row().subtitle, QStringLiteral("Attendu 12 345,50 F • Écart -45,50 F"));
    }

    // The workbook button asks for the spreadsheet, the card itself for the
    // PDF.
    void cardButtons()
    {
        HomeFixture home;
        home.open();
        QList<ReportRequest> asked;
        // The runner only records the request and finishes. QCoro tasks start at once, so the
        // referenced request is read before the caller regains control.
        const ReportRunner run = [&asked](const ReportRequest& request) -> QCoro::Task<> {
            asked.append(request);
            co_return;
        };
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(), {.run = run});
        view.resize(900, 1400);
        view.show();
        QCOMPARE(view.reportCards().size(), 5);
        ui::ListCard* settled = view.reportCards().last();
        QCOMPARE(settled->title(), QStringLiteral("Documents soldés"));
        // The order of the two clicks decides the order in `asked`: the workbook request lands at
        // index 0 and the PDF request at index 1. Exactly two entries also prove that the inner
        // button does not trigger the card as well.
        iconButton(settled, QStringLiteral("Exporter en Excel"))->click();
        settled->click();
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).status, QStringLiteral("soldee"));
        QCOMPARE(toString(asked.at(0).format), QStringLiteral("CashReportFormat.excel"));
        QCOMPARE(toString(asked.at(1).format), QStringLiteral("CashReportFormat.pdf"));
        QVERIFY(iconButton(view.reportCards().first(), QStringLiteral("Exporter en PDF")));
    }

    // The closing dialog: its title, the prefill focused, the live difference,
    // then the text as typed.
    void closingDialog()
    {
        HomeFixture home;
        QWidget window;
        // A null closing in the summary means that the day is still open, so the close button is
        // there to be clicked.
        ReportsView* view = openDayIn(window, home, R"({"balance_cents":1234550,"closing":null})",
                                      [&window] { return ReportWindows{.ask = ui::textAskerOver(&window)}; });
        // Keyboard focus is only given inside an active window; without this wait the focus check
        // on the field could fail for reasons outside the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->closeButton()->click();
        ui::Dialog* dialog = nullptr;
        // The dialog opens some time after the click. The pointer is assigned inside the
        // condition, so it is looked up again at each attempt.
        QTRY_VERIFY((dialog = window.findChild<ui::Dialog*>()) != nullptr);
        QCOMPARE(dialog->title(), QStringLiteral("Clôturer le 2024-06-03"));
        auto* field = dialog->findChild<ui::TextField*>(QStringLiteral("answer"));
        // The prefill is the expected balance in plain form, with a point and no grouping, unlike
        // the amounts shown in labels. Left as it is, it gives a difference of zero.
        QCOMPARE(field->text(), QStringLiteral("12345.50"));
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        auto* live = dialog->findChild<QLabel*>(QStringLiteral("liveLine"));
        QCOMPARE(live->text(), QStringLiteral("Écart avec le solde attendu : 0,00 F"));
        field->lineEdit()->selectAll();
        // Typing replaces the selected prefill. Grouping spaces and a decimal comma are
        // understood: 12 300,00 is 1230000 cents, and 1230000 - 1234550 = -4550.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("12 300,00"));
        QCOMPARE(live->text(), QStringLiteral("Écart avec le solde attendu : -45,50 F"));
        // One letter makes the text unreadable as an amount, and the line is then hidden rather
        // than left with an outdated difference. Backspace restores a valid amount before sending.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
        QVERIFY(live->isHidden());
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        for (ui::Button* button : dialog->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Clôturer"))
                button->click();
        QTRY_COMPARE(home.server().count("POST", HomeFixture::closings), 1);
        // The posted amount keeps the space and the comma that were typed; the dialog reads the
        // text for its live line but does not rewrite it for the server.
        QCOMPARE(lastPostBody(home), QStringLiteral(R"({"day":"2024-06-03","counted_amount":"12 300,00"})"));
    }

    // The closing dialog's count of the drawer: rows that sum as typed, Up
    // and Down, the total written into the counted field, the counts kept
    // while the closing dialog stays open, and the count kept with the
    // closing sent with its total.
    void countTheDrawerIntoTheClosing()
    {
        HomeFixture home;
        QWidget window;
        // The expected balance is 30 000,00 F, which three notes of 10 000 F match exactly. The
        // callable is run by openDayIn() after the session opens, when the preferences are asked
        // for.
        ReportsView* view = openDayIn(window, home, R"({"balance_cents":3000000,"closing":null})", [&] {
            return ReportWindows{.ask = ui::textAskerOver(&window),
                                 .count = drawerCounterOver(&window, home.api().preferences())};
        });
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->closeButton()->click();
        ui::Dialog* closing = nullptr;
        QTRY_VERIFY((closing = dialogTitled(window, QStringLiteral("Clôturer le 2024-06-03"))) != nullptr);
        auto* counted = closing->findChild<ui::TextField*>(QStringLiteral("answer"));
        auto* live = closing->findChild<QLabel*>(QStringLiteral("liveLine"));
        // The count dialog opened from the closing dialog; null when it did
        // not come.
        const auto openCount = [&]() -> CountDialog* {
            // `closing` is captured by reference, so the same helper serves the second closing
            // dialog once the variable has been reassigned.
            if (!clickButton(closing, QStringLiteral("Compter les billets et pièces")))
                return nullptr;
            const auto shown = [&window] {
                const auto* count = window.findChild<CountDialog*>();
                return count && count->isVisible();
            };
            // The wait is for a visible dialog, not just an existing one, since keys are sent to
            // its fields right after. A time-out gives null, which the caller checks.
            return QTest::qWaitFor(shown) ? window.findChild<CountDialog*>() : nullptr;
        };

        CountDialog* count = openCount();
        QVERIFY(count);
        QCOMPARE(count->title(), QStringLiteral("Billetage"));
        // Rows run through the notes and then the coins, each from the largest down: 0 to 4 are
        // the notes 10 000 to 500, and 5 to 13 the coins 500 to 1. The value 500 therefore appears
        // twice, at 4 as a note and at 5 as a coin.
        QCOMPARE(count->countField(0)->accessibleName(), QStringLiteral("Billet de 10 000 F"));
        QCOMPARE(count->countField(5)->accessibleName(), QStringLiteral("Pièce de 500 F"));
        QTRY_VERIFY(count->countField(0)->hasFocus());
        QTest::keyClicks(count->countField(0), QStringLiteral("3"));
        QCOMPARE(count->rowTotal(0)->text(), QStringLiteral("30 000,00 F"));
        QCOMPARE(count->totalLine()->text(), QStringLiteral("Total compté : 30 000,00 F"));
        QCOMPARE(count->differenceLine()->text(), QStringLiteral("Écart avec le solde attendu : 0,00 F"));
        QTest::keyClick(count->countField(0), Qt::Key_Tab);
        QVERIFY(count->countField(1)->hasFocus());
        // Up and Down add and take one; nothing goes below 0.
        count->countField(4)->setFocus();
        // Three steps up and one down leave 2 notes of 500 F, so 1 000,00 F for the row, 31 000,00
        // F in all and 1 000,00 F above the expected balance.
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(count->countField(4), key);
        // Down on an untouched row leaves it empty; it does not turn into a written 0.
        QTest::keyClick(count->countField(6), Qt::Key_Down);
        QCOMPARE(count->countField(4)->text(), QStringLiteral("2"));
        QCOMPARE(count->countField(6)->text(), QString());
        QCOMPARE(count->rowTotal(4)->text(), QStringLiteral("1 000,00 F"));
        QCOMPARE(count->totalLine()->text(), QStringLiteral("Total compté : 31 000,00 F"));
        QCOMPARE(count->differenceLine()->text(), QStringLiteral("Écart avec le solde attendu : +1 000,00 F"));
        // More than a field takes is not typed.
        QTest::keyClicks(count->countField(13), QStringLiteral("123456"));
        QCOMPARE(count->countField(13)->text(), QStringLiteral("12345"));
        count->countField(13)->clear();
        QVERIFY(clickButton(count, QStringLiteral("Utiliser ce total")));
        // The total is written in the same plain form as the prefill, and the closing dialog
        // recomputes its own difference from it.
        QTRY_COMPARE(counted->text(), QStringLiteral("31000.00"));
        QCOMPARE(live->text(), QStringLiteral("Écart avec le solde attendu : +1 000,00 F"));

        // Reopened, the count is as left; "Retour" leaves the field alone.
        QTRY_VERIFY(!window.findChild<CountDialog*>());
        // The field is set to an amount that differs from the count's total of 31 000, so that a
        // reopened or cancelled count that wrote to it would be noticed.
        counted->setText(QStringLiteral("30500.00"));
        count = openCount();
        QVERIFY(count);
        QCOMPARE(count->countField(0)->text(), QStringLiteral("3"));
        QCOMPARE(count->countField(4)->text(), QStringLiteral("2"));
        QVERIFY(clickButton(count, QStringLiteral("Retour")));
        QTRY_VERIFY(!window.findChild<CountDialog*>());
        QCOMPARE(counted->text(), QStringLiteral("30500.00"));

        // Sent with another amount than the count's total, the count is not
        // the closing's.
        QVERIFY(clickButton(closing, QStringLiteral("Clôturer")));
        QTRY_COMPARE(home.server().count("POST", HomeFixture::closings), 1);
        // The wait for the dialog to close lets the answer be handled first; the check that
        // follows is made once and would otherwise pass merely by being early.
        QTRY_VERIFY(!dialogTitled(window, QStringLiteral("Clôturer le 2024-06-03")));
        // Counts are looked up by day and by amount in cents. 3'050'000 is the 30 500,00 F that
        // was sent, while the count totalled 3'100'000, so nothing is found.
        QVERIFY(!home.state().reportActions().closingCounts().countOf(QStringLiteral("2024-06-03"), 3'050'000));

        // A new closing dialog starts a new count; sent with its total, the
        // count is kept for the sheet.
        view->closeButton()->click();
        QTRY_VERIFY((closing = dialogTitled(window, QStringLiteral("Clôturer le 2024-06-03"))) != nullptr);
        // The earlier field went away with its dialog, so the pointer has to be fetched again from
        // the new one.
        counted = closing->findChild<ui::TextField*>(QStringLiteral("answer"));
        count = openCount();
        QVERIFY(count);
        QCOMPARE(count->countField(0)->text(), QString());
        QCOMPARE(count->totalLine()->text(), QStringLiteral("Total compté : 0,00 F"));
        QTest::keyClicks(count->countField(0), QStringLiteral("3"));
        QTest::keyClicks(count->countField(4), QStringLiteral("2"));
        QVERIFY(clickButton(count, QStringLiteral("Utiliser ce total")));
        QTRY_COMPARE(counted->text(), QStringLiteral("31000.00"));
        QVERIFY(clickButton(closing, QStringLiteral("Clôturer")));
        // The server's tally covers the whole test, so the second closing brings it to 2.
        QTRY_COMPARE(home.server().count("POST", HomeFixture::closings), 2);
        QCOMPARE(lastPostBody(home), QStringLiteral(R"({"day":"2024-06-03","counted_amount":"31000.00"})"));
        std::optional<DrawerCount> kept;
        // The count may be stored a little after the server has taken the request, hence the wait.
        // This time the amount sent equals the total: 3 × 10 000 + 2 × 500 = 31 000,00 F, or
        // 3'100'000 cents.
        QTRY_VERIFY(
            (kept = home.state().reportActions().closingCounts().countOf(QStringLiteral("2024-06-03"), 3'100'000)));
        QCOMPARE(kept->pieces(0), qint64(3));
        QCOMPARE(kept->pieces(4), qint64(2));
    }

    // The values editor: a refused list says why and saves nothing; a good
    // one is stored and the count takes it, keeping the counts it shares.
    void editTheValues()
    {
        HomeFixture home;
        home.serve(HomeFixture::summary, R"({"balance_cents":0,"closing":null})");
        home.open();
        QWidget window;
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        PreferencesStore& preferences = home.api().preferences();
        DrawerCount drawer(defaultDenominations());
        // Row 6 of the default values is the 250 F coin. Its four pieces serve as the marker that
        // must survive the change of values.
        drawer.setPieces(6, 4);
        auto* count = new CountDialog(drawer, 0, preferences, &window);
        count->open();
        QTRY_VERIFY(count->isVisible());
        QVERIFY(clickButton(count, QStringLiteral("Modifier les valeurs…")));
        DenominationsDialog* editor = nullptr;
        QTRY_VERIFY((editor = window.findChild<DenominationsDialog*>()) != nullptr && editor->isVisible());
        QCOMPARE(editor->title(), QStringLiteral("Valeurs du billetage"));
        QCOMPARE(editor->notesField()->text(), QStringLiteral("10000, 5000, 2000, 1000, 500"));
        QCOMPARE(editor->coinsField()->text(), QStringLiteral("500, 250, 200, 100, 50, 25, 10, 5, 1"));
        // 250 is given twice among the coins, which is refused. The same number as a note and as a
        // coin is allowed, as 500 in the defaults shows.
        editor->coinsField()->setText(QStringLiteral("250, 25, 250"));
        QVERIFY(clickButton(editor, QStringLiteral("Enregistrer")));
        // These checks do not wait: the refusal happens within the click itself, and the editor
        // stays open with its reason.
        QVERIFY(editor->isVisible());
        QVERIFY(editor->problemLine()->isVisible());
        QCOMPARE(editor->problemLine()->text(), QStringLiteral("La valeur 250 est en double parmi les pièces."));
        QVERIFY(!preferences.text(QString::fromLatin1(kDenominationsKey)));
        // The default list has 14 rows, numbered 0 to 13, so a null field at 14 shows that the
        // count dialog kept its rows.
        QVERIFY(!count->countField(14));

        // Spaces separate the values as well as the commas that the editor itself writes.
        editor->notesField()->setText(QStringLiteral("20000 10000"));
        editor->coinsField()->setText(QStringLiteral("250 25"));
        QVERIFY(clickButton(editor, QStringLiteral("Enregistrer")));
        QTRY_VERIFY(!window.findChild<DenominationsDialog*>());
        // The stored text lists the notes before the coins, each with its kind, so a note and a
        // coin of equal value remain distinct.
        QCOMPARE(preferences.text(QString::fromLatin1(kDenominationsKey)),
                 std::optional<QString>(QStringLiteral("note:20000,note:10000,coin:250,coin:25")));
        QCOMPARE(count->countField(0)->accessibleName(), QStringLiteral("Billet de 20 000 F"));
        QCOMPARE(count->countField(2)->accessibleName(), QStringLiteral("Pièce de 250 F"));
        // The 250 F coin moved from row 6 to row 2 and kept its 4 pieces, so counts follow the
        // kind and value, not the row. 4 × 250 gives the total of 1 000,00 F.
        QCOMPARE(count->countField(2)->text(), QStringLiteral("4"));
        QVERIFY(!count->countField(4));
        QCOMPARE(count->totalLine()->text(), QStringLiteral("Total compté : 1 000,00 F"));
        count->reject();
    }

    // The closing sheet is offered once the day is closed, as a PDF and a
    // workbook, with the count kept for that closing.
    void closingSheetOfTheClosedDay()
    {
        HomeFixture home;
        home.serve(HomeFixture::summary, R"({"balance_cents":3100000,"closing":{"counted_cents":3100000}})");
        home.open();
        QList<std::tuple<QString, std::optional<DrawerCount>, CashReportFormat>> printed;
        // The printer only records what it is handed; day and count are taken by value, so the
        // record does not depend on the caller's copies.
        const ClosingSheetPrinter print = [&printed](QString day, std::optional<DrawerCount> count,
                                                     CashReportFormat format) -> QCoro::Task<> {
            printed.append({day, count, format});
            co_return;
        };
        ReportsView view(home.state(), home.state().reportsSection(), home.state().reportActions(),
                         {.closingSheet = print});
        view.resize(900, 1400);
        view.show();
        // The session is open but the summary has not reached the view, so the day is not yet
        // known to be closed and no sheet is offered.
        QVERIFY(!view.sheetButton()->isVisible());
        home.showSection(HomeSection::Reports);
        QVERIFY(view.sheetButton()->isVisible());
        QCOMPARE(view.sheetExcelButton()->accessibleName(), QStringLiteral("Fiche de clôture en Excel"));
        view.sheetButton()->click();
        QTRY_COMPARE(printed.size(), 1);
        QCOMPARE(std::get<0>(printed.at(0)), QStringLiteral("2024-06-03"));
        // The day was already closed when the session opened and nothing was counted here, so the
        // sheet is asked for without a count, which is no obstacle to printing it.
        QVERIFY(!std::get<1>(printed.at(0)));
        QCOMPARE(toString(std::get<2>(printed.at(0))), QStringLiteral("CashReportFormat.pdf"));
        QTRY_COMPARE(home.messages().last(), QStringLiteral("Opération terminée."));
    }

    // A long report shows in the section how many records it has fetched out
    // of the server's total while its next page is still awaited, and the
    // line goes once the report is handed to its preview.
    void longReportShowsItsProgressUntilThePreviewOpens()
    {
        HomeFixture home;
        home.open();
        home.showSection(HomeSection::Reports);
        home.server().route("GET", HomeFixture::movements, [](const http::HttpRequest& request) {
            const int offset = QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")).toInt();
            // Pages hold at most 1000 movements: offsets 0 and 1000 give full pages, and offset
            // 2000 stops at 2500 with the last 500.
            const int end = std::min(2500, offset + 1000);
            Json items = Json::array();
            for (int index = offset; index < end; ++index)
                items.push_back({{"id", index + 1},
                                 {"operation_day", "2024-06-03"},
                                 {"kind", "versement"},
                                 {"method", "especes"},
                                 {"amount_cents", 100}});
            http::HttpReply reply =
                http::HttpReply::json(200, QByteArray::fromStdString(Json{{"items", items}, {"total", 2500}}.dump()));
            // The second page waits until the test lets it go.
            return offset == 1000 ? reply.heldBack() : reply;
        });
        PrintServices services;
        services.chooseSavePath = [](QWidget*, QString) -> QCoro::Task<QString> { co_return QString(); };
        services.print = [](QWidget*, PrintedReport) -> QCoro::Task<bool> { co_return false; };
        QWidget host;
        host.resize(1280, 900);
        // The view is a child of `host` but lives on the stack. Declared after the host, it is
        // destroyed first and leaves the host's children, so the host does not delete it again.
        ReportsView view(
            home.state(), home.state().reportsSection(), home.state().reportActions(),
            {.run = reportRunnerOver(home.api(), &host, home.state().reportsSection().progress(), services)}, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!view.progressBar()->isVisible());
        view.reportCards().first()->click();

        // Only the first page has arrived, so 1 000 of 2 500 is the one stable value while the
        // second is held. The bar must carry the same two numbers.
        QTRY_COMPARE(view.progressLine()->text(), QStringLiteral("1 000 mouvements sur 2 500"));
        QVERIFY(view.progressLine()->isVisible());
        QVERIFY(view.progressBar()->isVisible());
        QCOMPARE(view.progressLine()->accessibleName(), QStringLiteral("1 000 mouvements sur 2 500"));
        QVERIFY(!view.progressBar()->accessibleName().isEmpty());
        QCOMPARE(view.progressBar()->maximum(), 2500);
        QCOMPARE(view.progressBar()->value(), 1000);
        QVERIFY(!host.findChild<PrintPreview*>());

        home.server().releaseHeld();
        PrintPreview* preview = nullptr;
        // The remaining pages and the layout of 2500 records may outlast the default wait, so this
        // one has 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((preview = host.findChild<PrintPreview*>()) != nullptr, 20'000);
        QVERIFY(!view.progressBar()->isVisible());
        QVERIFY(!home.state().reportsSection().progress().running());
        // The tally is taken with the preview still open: the final message must come from closing
        // it, not from the end of the download.
        const qsizetype before = home.messages().size();
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Fermer"))
                button->click();
        QTRY_COMPARE(home.messages().size(), before + 1);
        QCOMPARE(home.messages().last(), QStringLiteral("Opération terminée."));
    }

    // A report whose preview is closed after a failed save ends with that
    // failure in the message bar, not as done; a save that succeeded after
    // it ends the report as done.
    void previewFailureEndsTheReport_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("failed");
        // The folder "absent" is not created inside the temporary directory, so writing there
        // fails, while "journal.pdf" lies directly in it and can be written.
        QTest::newRow("save failed") << QStringList{"absent/journal.pdf"} << true;
        QTest::newRow("save failed, then saved") << QStringList{"absent/journal.pdf", "journal.pdf"} << false;
    }
    void previewFailureEndsTheReport()
    {
        QFETCH(QStringList, targets);
        QFETCH(bool, failed);
        QTemporaryDir dir;
        // The list is shared because the service is copied along with its lambda; the test has to
        // see the same list shrink as paths are taken.
        auto pending = std::make_shared<QStringList>();
        for (const QString& target : targets)
            *pending << dir.filePath(target);
        PrintServices services;
        services.chooseSavePath = [pending](QWidget*, QString) -> QCoro::Task<QString> {
            // Each save takes one path. The loop below clicks as many times as there are paths, so
            // the list is not empty when this runs.
            co_return pending->takeFirst();
        };
        services.print = [](QWidget*, PrintedReport) -> QCoro::Task<bool> { co_return false; };
        HomeFixture home;
        home.open();
        home.showSection(HomeSection::Reports);
        QWidget host;
        host.resize(1280, 900);
        ReportsView view(
            home.state(), home.state().reportsSection(), home.state().reportActions(),
            {.run = reportRunnerOver(home.api(), &host, home.state().reportsSection().progress(), services)}, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        view.reportCards().first()->click();
        PrintPreview* preview = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((preview = host.findChild<PrintPreview*>()) != nullptr, 20'000);
        ui::Button* save = nullptr;
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Enregistrer le PDF…"))
                save = button;
        QVERIFY(save);
        // One round per target: wait until the button can be used, click, then wait until the path
        // has been taken. With two targets, `left` goes 2, 1 and the list size 1, 0.
        for (qsizetype left = pending->size(); left > 0; --left) {
            QTRY_VERIFY(save->isEnabled() && save->isVisible());
            save->click();
            QTRY_COMPARE(pending->size(), left - 1);
        }
        // A path is taken before its file is written, so an empty list does not mean that the last
        // save is over; the button being enabled again is taken as that sign.
        QTRY_VERIFY(save->isEnabled());
        // The text is copied before the preview closes, since it is compared with the message that
        // appears afterwards. It is empty after a later successful save, which clears the earlier
        // failure.
        const QString said = preview->failure();
        QCOMPARE(said.isEmpty(), !failed);
        const qsizetype before = home.messages().size();
        for (ui::Button* button : preview->findChildren<ui::Button*>())
            if (button->text() == QStringLiteral("Fermer"))
                button->click();
        QTRY_COMPARE(home.messages().size(), before + 1);
        QCOMPARE(home.messages().last(), failed ? said : QStringLiteral("Opération terminée."));
    }
};

QTEST_MAIN(TestReportsView)
#include "test_reports_view.moc"
