/*
 * Drives the real CashHome widget against the local HTTP server of HomeFixture and checks what it
 * draws and which requests it sends. A test sets the server's replies first, then opens the
 * session, shows the home screen and waits for its state to stop loading before looking at
 * widgets. The home screen builds its own state on the fixture's api, separate from the state the
 * fixture holds, so waiting goes through the local settle helper. In each test the home screen is
 * declared after the fixture and so is destroyed before the api it uses.
 */
#include "home/cash_home.h"
#include "home/day_view.h"
#include "home/home_layout.h"
#include "movements/journal_view.h"
#include "home/metrics_grid.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_list.h"
#include "movements/movement_list_model.h"
#include "ui/period_filter.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/button.h"
#include "ui/card_list.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/error_banner.h"
#include "ui/figure_tile.h"
#include "ui/icon_button.h"
#include "ui/linear_progress.h"
#include "ui/navigation_rail.h"
#include "ui/snackbar.h"
#include "ui/theme.h"
#include "ui/top_bar.h"
#include "movements/movement_form.h"

#include <QApplication>
#include <QSet>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QUrlQuery>

#include "home_fixture.h"
#include "../movements/detail_buttons.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

namespace {

// Builds one reply of the journal with ids from `offset` to `offset + count - 1`. Odd ids are
// versements and even ids are dépenses, so movementsPage(1, 3, 3) holds versement 1, dépense 2 and
// versement 3. `total` is written as given and may exceed the rows of the page.
QByteArray movementsPage(int offset, int count, int total)
{
    // Starting from an explicit array makes a page without rows read as [] and not as null.
    Json items = Json::array();
    for (int id = offset; id < offset + count; ++id)
        items.push_back(Json{{"id", id},
                             {"kind", id % 2 ? "versement" : "depense"},
                             {"label", "Ligne"},
                             {"method", "especes"},
                             {"amount_cents", 100 * id}});
    return QByteArray::fromStdString(Json{{"items", items}, {"total", total}}.dump());
}

// Serves the journal `total` movements long, a page at a time.
void servePaged(HomeFixture& fixture, int total)
{
    // `total` is captured by value because the handler runs for later requests, after servePaged
    // has returned.
    fixture.server().route("GET", HomeFixture::movements, [total](const http::HttpRequest& request) {
        // A request without an offset gives an empty string, which toInt turns into 0, the first
        // page. With 250 movements, offset 200 leaves min(100, 50) = 50 rows.
        const int offset = QUrlQuery(request.query).queryItemValue(QStringLiteral("offset")).toInt();
        return http::HttpReply::json(200, movementsPage(offset, std::min(100, total - offset), total));
    });
}

// The same moment as the clock of HomeFixture. The dates expected in the period filter depend on
// it.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 6, 3), QTime(10, 0));
}

// The home screen over the fixture's session, its dialogs answered by the
// fixture, shown at `width` × 700.
std::unique_ptr<CashHome> showHome(HomeFixture& fixture, int width, bool* loggedOut = nullptr)
{
    // The logout callback keeps the caller's pointer, so a flag passed in must outlive the
    // returned home screen. Null means that the test does not care about logging out.
    auto home = std::make_unique<CashHome>(
        fixture.api(),
        [loggedOut] {
            if (loggedOut)
                *loggedOut = true;
        },
        fixedNow);
    home->resize(width, 700);
    home->show();
    return home;
}

// Watches the state owned by the home screen. HomeFixture::settle polls the fixture's own state
// instead and would not wait for what this screen loads.
void settle(const CashHome& home)
{
    QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading(), 20'000);
}

// Finds the first button below `parent` whose text matches exactly, or null when there is none, so
// callers check the result before clicking.
ui::Button* buttonLabelled(const QWidget* parent, const QString& text)
{
    for (auto* button : parent->findChildren<ui::Button*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Clicks the card of row `row` of a movement list.
void clickCard(ui::CardList* list, int row)
{
    // An item view takes its mouse events on the viewport, and visualRect is in viewport
    // coordinates, so the centre of the row can be used as it is.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

// The home screen showing the journal of `fixture`'s three movements.
std::unique_ptr<CashHome> showJournal(HomeFixture& fixture, int height = 700)
{
    // The replies must be set and the session opened before this call, since showing the screen
    // already starts loading. The day's load is waited for first, so the second wait covers only
    // the journal's.
    auto home = showHome(fixture, 1280);
    home->resize(1280, height);
    settle(*home);
    home->state().select(HomeSection::Journal);
    settle(*home);
    return home;
}

// Weighted grey from 0 (black) to 255 (white), which lets two colours be compared by brightness
// alone.
int luminance(const QColor& color)
{
    return qGray(color.rgb());
}

}  // namespace

// The home screen's widgets: the frame at each width, the day view, the
// journal, the detail dialog and the keyboard.
class TestCashHome final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The widths sit on both sides of each switch: 789 and 790 for bottom bar against rail, 1100
    // and 1101 for the narrow against the extended rail.
    void frame_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("title");
        QTest::newRow("789: bottom bar, section title") << 789 << false << false << "Journal";
        QTest::newRow("790: rail with icons") << 790 << true << false << "LEDRAVINE";
        QTest::newRow("1100: rail with icons") << 1100 << true << false << "LEDRAVINE";
        QTest::newRow("1101: extended rail") << 1101 << true << true << "LEDRAVINE";
    }

    // Selects the journal at each width and checks that exactly one of the rail and the bottom bar
    // is visible.
    void frame()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        QFETCH(bool, extended);
        QFETCH(QString, title);
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture, width);
        settle(*home);
        home->state().select(HomeSection::Journal);
        settle(*home);
        QCOMPARE(home->rail()->isVisible(), rail);
        QCOMPARE(home->bottomBar()->isVisible(), !rail);
        // The extended state is compared only where the rail is shown; with the bottom bar it has
        // no visible effect.
        if (rail)
            QCOMPARE(home->rail()->isExtended(), extended);
        QCOMPARE(home->topBar()->title(), title);
        // Both navigations must point at the journal, index 3, even the hidden one, so that the
        // right entry is marked if a resize swaps them.
        QCOMPARE(home->rail()->currentIndex(), 3);
        QCOMPARE(home->bottomBar()->currentIndex(), 3);
        QCOMPARE(home->sections()->currentWidget(), home->journalView());
    }

    // Counts requests around show and hide to prove that loading belongs to the first show alone,
    // not to construction or to a later show.
    void firstShowLoadsTheDayAndStartsTheTimer()
    {
        HomeFixture fixture;
        fixture.open();
        // Built directly, not with showHome, because the request count has to be read before the
        // widget is shown.
        auto home = std::make_unique<CashHome>(
            fixture.api(), [] {}, fixedNow);
        QCOMPARE(fixture.server().requests().size(), 0);
        home->show();
        QVERIFY(home->state().autoRefresh().isActive());
        settle(*home);
        QCOMPARE(fixture.server().requests().size(), 3);
        home->hide();
        home->show();
        settle(*home);
        // Still 3: hiding and showing again sent nothing new.
        QCOMPARE(fixture.server().requests().size(), 3);
    }

    // Emits the rail's signal in place of a click, then checks that the section and the wording of
    // the refresh button follow.
    void navigationSelects()
    {
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture, 1280);
        settle(*home);
        Q_EMIT home->rail()->activated(4);
        QCOMPARE(home->state().section(), HomeSection::Reports);
        settle(*home);
        QCOMPARE(home->refreshButton()->toolTip(), QStringLiteral("Actualiser (F5)"));
        QCOMPARE(home->refreshButton()->accessibleName(), QStringLiteral("Actualiser"));
        Q_EMIT home->rail()->activated(1);
        // Read before settle on purpose: the wording has to change with the section, without
        // waiting for the documents to arrive.
        QCOMPARE(home->refreshButton()->toolTip(), QStringLiteral("Lire Sage et actualiser les documents (F5)"));
        QCOMPARE(home->refreshButton()->accessibleName(), QStringLiteral("Lire Sage et actualiser les documents"));
        settle(*home);
        QCOMPARE(fixture.server().count("GET", HomeFixture::documents), 1);
    }

    // Fails the summary with a 503, then repairs it and retries. The banner must show the server's
    // own detail text and go away after the successful load.
    void bannerAndRetry()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::summary, R"({"detail":"Pont indisponible."})", 503);
        fixture.open();
        const auto home = showHome(fixture, 1280);
        // Checked before the first wait, while the load started by show is still running; after
        // settle the bar must be hidden again.
        QVERIFY(home->progress()->isVisible());
        settle(*home);
        QVERIFY(!home->progress()->isVisible());
        QVERIFY(home->banner()->isVisible());
        QCOMPARE(home->banner()->message(), QStringLiteral("Pont indisponible."));
        fixture.serve(HomeFixture::summary, R"({"balance_cents":150000})");
        Q_EMIT home->banner()->retryRequested();
        settle(*home);
        QVERIFY(!home->banner()->isVisible());
        // The new reply has really been drawn: 150000 cents are 1 500,00 F.
        QCOMPARE(home->dayView()->cashTile()->figure(), QStringLiteral("1 500,00 F"));
    }

    // Each origin pairs an x in pixels with a row, written as 0 for the first row and -1 or -2 for
    // those below, because the row height is known only once a tile exists. With gaps of 12, width
    // 761 gives tiles of (761 - 24) / 3 = 245, so the columns start at 0, 257 and 514; width 760
    // gives (760 - 12) / 2 = 374 and a second column at 386.
    void metricColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("origins");
        QTest::newRow("761: one row of three") << 761 << QList<QPoint>{{0, 0}, {257, 0}, {514, 0}};
        QTest::newRow("760: two columns, third below") << 760 << QList<QPoint>{{0, 0}, {386, 0}, {0, -1}};
        QTest::newRow("481: two columns") << 481 << QList<QPoint>{{0, 0}, {246, 0}, {0, -1}};
        QTest::newRow("480: one column") << 480 << QList<QPoint>{{0, 0}, {0, -1}, {0, -2}};
    }

    void metricColumns()
    {
        QFETCH(int, width);
        QFETCH(QList<QPoint>, origins);
        MetricsGrid grid;
        QList<ui::FigureTile*> tiles;
        for (int index = 0; index < 3; ++index) {
            tiles << new ui::FigureTile(ui::icons::wallet, QStringLiteral("Tuile"), Qt::white, Qt::black);
            grid.addTile(tiles.last());
        }
        const int height = tiles.first()->sizeHint().height();
        // The grid gets exactly the height it asks for at this width, so the rows are laid out
        // without spare or missing space.
        grid.resize(width, grid.heightForWidth(width));
        grid.show();
        for (int index = 0; index < 3; ++index) {
            // A negative y is a row number below the first.
            const QPoint expected(origins[index].x(), origins[index].y() < 0 ? -origins[index].y() * (height + 12) : 0);
            QCOMPARE(tiles[index]->geometry().topLeft(), expected);
            QCOMPARE(tiles[index]->width(), ledravine::metricTileWidth(width));
        }
        // The last tile stands in the last row, so its y gives the row count: -2 means 3 rows,
        // hence a height of three tiles plus two gaps of 12.
        const int rows = origins.last().y() < 0 ? -origins.last().y() + 1 : 1;
        QCOMPARE(grid.heightForWidth(width), rows * height + (rows - 1) * 12);
    }

    // Checks the figures of the tiles and the short list of latest movements, then refreshes with
    // an empty day to see the hint take the list's place.
    void dayView()
    {
        HomeFixture fixture;
        Json movements = Json::array();
        for (int id = 1; id <= 12; ++id)
            movements.push_back(Json{{"id", id}, {"kind", "versement"}, {"amount_cents", id}});
        fixture.serve(HomeFixture::daily, QByteArray::fromStdString(Json{{"movements", movements}}.dump()));
        // The summary leaves out the invoice counts, which must then show as "0 / 0". The negative
        // remainder checks that the sign is kept: -500 cents become -5,00 F.
        fixture.serve(HomeFixture::summary, R"({"balance_cents":12345600,"invoices_remaining_cents":-500})");
        fixture.open();
        const auto home = showHome(fixture, 1280);
        settle(*home);
        DayView* view = home->dayView();
        QCOMPARE(view->cashTile()->figure(), QStringLiteral("123 456,00 F"));
        QCOMPARE(view->invoicesTile()->figure(), QStringLiteral("-5,00 F"));
        QCOMPARE(view->countsTile()->figure(), QStringLiteral("0 / 0"));
        QCOMPARE(view->countsTile()->label(), QStringLiteral("Factures soldées / non soldées"));
        // Of 12 movements served in rising order, the list keeps the last 8 and shows the newest
        // first, so it runs from N° 12 down to N° 5.
        QCOMPARE(view->latest()->count(), 8);
        QCOMPARE(view->latest()->model()->index(0).data().toString(), QStringLiteral("Versement N° 12"));
        QCOMPARE(view->latest()->model()->index(7).data().toString(), QStringLiteral("Versement N° 5"));
        QVERIFY(!view->emptyInfo()->isVisible());

        // The reply has no "movements" key at all, which must count as an empty day and not as an
        // error.
        fixture.serve(HomeFixture::daily, "{}");
        // Waits for the refresh task itself, so the checks below see the second reply and not the
        // list of the first load.
        testsupport::waitFor(home->state().refresh());
        QCOMPARE(view->latest()->count(), 0);
        QVERIFY(view->emptyInfo()->isVisible());
        QCOMPARE(view->emptyInfo()->message(),
                 QStringLiteral("Aucun mouvement pour cette journée. Saisissez un versement ou une dépense."));
    }

    // Walks through 250 movements in pages of 100, 100 and 50, then changes the kind to see the
    // list start over.
    void journalPages()
    {
        HomeFixture fixture;
        servePaged(fixture, 250);
        fixture.open();
        const auto home = showHome(fixture, 1280);
        settle(*home);
        home->state().select(HomeSection::Journal);
        settle(*home);
        JournalView* journal = home->journalView();
        QCOMPARE(journal->countLine()->text(), QStringLiteral("250 mouvements"));
        QCOMPARE(journal->list()->count(), 100);
        // The inner view is as tall as all its rows together, so it has nothing to scroll by
        // itself. Its height must therefore grow with the loaded rows.
        QCOMPARE(journal->list()->view()->height(), 100 * MovementList::rowHeight());
        QVERIFY(journal->moreButton()->isVisible());
        QVERIFY(!journal->emptyInfo()->isVisible());
        // The period is already today, 2024-06-03 on the fixed clock, so a button leading back to
        // today has no use.
        QVERIFY(!journal->periodFilter()->todayButton()->isVisible());
        QCOMPARE(journal->periodFilter()->rangeButton()->text(), QStringLiteral("Du 03/06/2024 au 03/06/2024"));
        for (int pages = 0; pages < 2; ++pages) {
            journal->moreButton()->click();
            settle(*home);
        }
        QCOMPARE(journal->list()->count(), 250);
        QVERIFY(!journal->moreButton()->isVisible());
        // servePaged numbers the movements from 0, so row 249 holds id 249, and an odd id is a
        // versement. This also proves that the pages were joined in order.
        QCOMPARE(journal->list()->model()->index(249).data().toString(), QStringLiteral("Versement N° 249"));

        // Another kind starts again from the first page.
        journal->kindFilter()->setCurrentValue(QStringLiteral("depense"));
        // The test emits the signal itself to play the user's choice.
        Q_EMIT journal->kindFilter()->valueChosen(QStringLiteral("depense"));
        settle(*home);
        QCOMPARE(home->state().kindFilter(), QStringLiteral("depense"));
        // The server ignores the kind and would answer any offset. Exactly 100 rows therefore show
        // that the list was replaced from offset 0, where appending would have given 350.
        QCOMPARE(journal->list()->count(), 100);
    }

    // The "nothing here" hint may appear only once the answer is known, not while the list is
    // merely still empty.
    void emptyJournal()
    {
        HomeFixture fixture;
        // The delay of 200 ms keeps the load running long enough for the checks made between
        // select and settle.
        fixture.serve(HomeFixture::movements, http::HttpReply::json(200, R"({"items":[],"total":0})").after(200ms));
        fixture.open();
        const auto home = showHome(fixture, 700);
        settle(*home);
        home->state().select(HomeSection::Journal);
        JournalView* journal = home->journalView();
        QVERIFY(home->state().loading());
        QVERIFY(!journal->emptyInfo()->isVisible());
        settle(*home);
        QCOMPARE(journal->countLine()->text(), QStringLiteral("0 mouvements"));
        QVERIFY(journal->emptyInfo()->isVisible());
        QCOMPARE(journal->emptyInfo()->message(), QStringLiteral("Aucun mouvement pour cette période."));
        QVERIFY(!journal->moreButton()->isVisible());
    }

    // Opens a movement with the keyboard alone: arrow to a card, then Return.
    void keyboardOpensAMovement()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::movements, movementsPage(1, 3, 3));
        fixture.open();
        const auto home = showHome(fixture, 1280);
        // Without an active window the list would not get the keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(home.get()));
        settle(*home);
        home->state().select(HomeSection::Journal);
        settle(*home);
        ui::CardList* list = home->journalView()->list()->view();
        list->setFocus(Qt::TabFocusReason);
        // Starts on row 0, id 1. Down moves to row 1, id 2, which is even and so a dépense, as the
        // title below expects.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(home->findChild<MovementDetailDialog*>());
        QCOMPARE(home->findChild<MovementDetailDialog*>()->title(), QStringLiteral("Dépense N° 2"));
    }

    // Follows Tab from the period button through the controls of the journal. 150 movements leave
    // a second page, without which the last button would be missing from the chain.
    void journalTabOrder()
    {
        HomeFixture fixture;
        servePaged(fixture, 150);
        fixture.open();
        const auto home = showHome(fixture, 1280);
        QVERIFY(QTest::qWaitForWindowActive(home.get()));
        settle(*home);
        home->state().select(HomeSection::Journal);
        settle(*home);
        JournalView* journal = home->journalView();
        journal->periodFilter()->rangeButton()->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> chain{journal->kindFilter(), journal->list()->view(), journal->moreButton()};
        for (QWidget* next : chain) {
            // The key goes to whichever widget has the focus at that moment, as a real key press
            // would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Enter on "Afficher la suite" loads the next page.
        QTest::keyClick(journal->moreButton(), Qt::Key_Return);
        settle(*home);
        // The first 100 rows plus the remaining 50.
        QCOMPARE(journal->list()->count(), 150);
    }

    // An empty `press` stands for the Escape key, which must give the same result as "Fermer":
    // rejected, with Close as the choice.
    void detailDialog_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<DetailAction>("chosen");
        const QStringList open{"Fermer", "PDF", "Excel", "Réaffecter", "Annuler"};
        QTest::newRow("Fermer") << open << "Fermer" << int(QDialog::Rejected) << DetailAction::Close;
        QTest::newRow("Réaffecter") << open << "Réaffecter" << int(QDialog::Accepted) << DetailAction::Reallocate;
        QTest::newRow("Annuler") << open << "Annuler" << int(QDialog::Accepted) << DetailAction::Reverse;
        QTest::newRow("Escape") << open << "" << int(QDialog::Rejected) << DetailAction::Close;
    }

    // Runs the dialog alone over a plain window, with no home screen or server, and tells apart
    // the buttons that end it from those that leave it open.
    void detailDialog()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(DetailAction, chosen);
        QWidget window;
        window.resize(700, 700);
        window.show();
        MovementDetail detail;
        detail.title = QStringLiteral("Versement N° 4");
        detail.lines = {{QStringLiteral("2024-06-03 • 12 500,00 F"), DetailLine::Role::Headline},
                        {QStringLiteral("Annulé : Doublon"), DetailLine::Role::Cancelled}};
        for (const QString& text : buttons) {
            // Texts that match no earlier case fall through to Reverse; in the list used here that
            // is "Annuler".
            const auto action = text == "Fermer" ? DetailAction::Close
                : text == "PDF"                  ? DetailAction::Pdf
                : text == "Excel"                ? DetailAction::Excel
                : text == "Réaffecter"           ? DetailAction::Reallocate
                                                 : DetailAction::Reverse;
            // The third value is false just for Pdf and Excel, the two buttons that call back
            // below while the dialog stays open. The last value is true just for Reverse, which is
            // then drawn in the danger style.
            detail.buttons.append({action, text, action != DetailAction::Pdf && action != DetailAction::Excel,
                                   action == DetailAction::Reverse});
        }
        // Declared before the dialog, whose callback holds a reference to it, so that it is
        // destroyed after the dialog.
        QList<DetailAction> printed;
        MovementDetailDialog dialog(
            detail, [&printed](DetailAction action) { printed << action; }, &window);
        // open returns at once, which lets the test go on to press buttons; exec would block here.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.title(), detail.title);
        QCOMPARE(dialog.lineLabels().size(), 2);
        QCOMPARE(dialog.lineLabels().first()->accessibleName(), QStringLiteral("2024-06-03 • 12 500,00 F"));
        // The drawn text has no-break spaces inside the amount, so 12 500,00 F cannot be split
        // over two lines, while the accessible name keeps the plain spaces of the detail.
        QCOMPARE(dialog.lineLabels().first()->text(), QStringLiteral("2024-06-03 • 12\u00A0500,00\u00A0F"));

        dialog.button(DetailAction::Pdf)->click();
        dialog.button(DetailAction::Excel)->click();
        QCOMPARE(printed, (QList<DetailAction>{DetailAction::Pdf, DetailAction::Excel}));
        QVERIFY(dialog.isVisible());
        // Asking for an action that the detail does not offer gives null.
        QVERIFY(!dialog.button(DetailAction::Edit));
        QCOMPARE(dialog.button(DetailAction::Reverse)->variant(), ui::Button::Variant::DangerText);
        QCOMPARE(dialog.button(DetailAction::Close)->variant(), ui::Button::Variant::Text);

        if (press.isEmpty()) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            for (const DetailAction action : {DetailAction::Close, DetailAction::Reallocate, DetailAction::Reverse})
                if (dialog.button(action)->text() == press)
                    dialog.button(action)->click();
        }
        // Checked without waiting: the dialog has to be hidden as soon as the click or key has
        // been handled.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.chosen(), chosen);
    }

    // Dialogs are drawn inside the window, over a dimmed copy of the screen:
    // no separate window that would need a compositor.
    void dialogsAreDrawnInsideTheWindow()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::movements, movementsPage(1, 3, 3));
        fixture.open();
        const auto home = showJournal(fixture);
        // Taken before the dialog opens, at the same corner point that is read again below, so the
        // two colours compare like with like.
        const QColor before = home->grab().toImage().pixelColor(5, 5);
        clickCard(home->journalView()->list()->view(), 1);
        QTRY_VERIFY(home->findChild<MovementDetailDialog*>());
        auto* dialog = home->findChild<MovementDetailDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // A child widget, not a window of its own. That is also why grabbing the home window below
        // captures the dialog too.
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), home->window());
        // The dialog covers the whole window, since it paints the dimmed background as well as the
        // card.
        QCOMPARE(dialog->geometry(), home->window()->rect());
        const QImage shot = home->window()->grab().toImage();
        const QColor dimmed = shot.pixelColor(5, 5);
        QVERIFY2(luminance(dimmed) < luminance(before), "the screen behind is dimmed");
        QVERIFY2(luminance(dimmed) > 120, "the screen behind stays visible, not black");
        // The card itself must keep its full white and take no part in the dimming.
        QCOMPARE(shot.pixelColor(dialog->card()->geometry().center()), QColor(Qt::white));
        dialog->reject();
        // Closing is not enough; the dialog object must also go away, which may take a turn of the
        // event loop.
        QTRY_VERIFY(!home->findChild<MovementDetailDialog*>());
    }

    // A message raised from the detail (its print buttons) shows above it.
    void messageBarShowsAboveTheDetail()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::movements, movementsPage(1, 3, 3));
        fixture.open();
        const auto home = showJournal(fixture);
        clickCard(home->journalView()->list()->view(), 0);
        QTRY_VERIFY(home->findChild<MovementDetailDialog*>());
        auto* dialog = home->findChild<MovementDetailDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // A print that fails says why above the detail.
        fixture.serve(HomeFixture::meta, R"({"detail":"Serveur en maintenance."})", 503);
        dialog->button(DetailAction::Pdf)->click();
        // The bar may not exist yet, so the pointer is tested before its visibility on each try.
        QTRY_VERIFY(home->messageBar() && home->messageBar()->isVisible());
        ui::Snackbar* bar = home->messageBar();
        QCOMPARE(bar->message(), QStringLiteral("Serveur en maintenance."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(bar->parentWidget(), dialog->parentWidget());
        // Among siblings a later child is drawn over an earlier one, so the position in this list
        // is the stacking order.
        const QObjectList stack = home->window()->children();
        QVERIFY2(stack.indexOf(bar) > stack.indexOf(dialog), "the bar is stacked above the dialog");
        const QImage shot = home->window()->grab().toImage();
        // A point 6 pixels in from the bar's left edge, at mid-height. Its exact navy shows that
        // the dialog's dimming does not lie over the bar.
        const QPoint inside = bar->geometry().topLeft() + QPoint(6, bar->height() / 2);
        QCOMPARE(shot.pixelColor(inside), ui::colors::navy);
    }

    // While a cancellation waits on the server, the frame says so under the
    // top bar; the line goes once the answer is in.
    void runningOperationIsShown()
    {
        HomeFixture fixture;
        const QString cancel = HomeFixture::movements + QStringLiteral("/7/annuler");
        // heldBack keeps the reply until releaseHeld, so the operation stays in progress for as
        // long as the checks need.
        fixture.server().route("POST", cancel, http::HttpReply::json(200, "{}").heldBack());
        fixture.open();
        const auto home = showJournal(fixture);
        QVERIFY(!home->operationsLine()->isVisibleTo(home.get()));
        // Only the reason is preset. confirmAnswers stays empty, so a yes-or-no question would be
        // answered no.
        fixture.windows().reasonAnswer = QStringLiteral("Erreur de caisse");
        // These functions point back into the fixture's FakeWindows, which must live until the
        // operation has ended.
        const MovementWindows windows = fixture.windows().movementWindows();
        const JsonObject expense = Json::parse(R"({"id":7,"kind":"depense","operation_day":"2024-06-03"})");
        // The task is kept and not awaited yet: waiting here would never end, since the reply is
        // released only further down.
        auto running = home->state().movementOperations().reverse(expense, windows.confirm, windows.reason);
        // Once the request has reached the server, the operation is known to be waiting for its
        // answer.
        QTRY_COMPARE(fixture.server().count("POST", cancel), 1);
        QTRY_VERIFY(home->operationsLine()->isVisible());
        QCOMPARE(home->operationsLine()->text(), QStringLiteral("Annulation du mouvement N° 7 en cours…"));
        QCOMPARE(home->operationsLine()->accessibleName(), home->operationsLine()->text());
        fixture.server().releaseHeld();
        // After the task has finished, the line must be gone without further waiting.
        testsupport::waitFor(std::move(running));
        QVERIFY(!home->operationsLine()->isVisibleTo(home.get()));
    }

    // A double click on a card opens one detail, which the second press
    // does not close.
    void doubleClickOpensOneDetail()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::movements, movementsPage(1, 3, 3));
        fixture.open();
        const auto home = showJournal(fixture);
        auto* list = home->journalView()->list()->view();
        clickCard(list, 0);
        clickCard(list, 0);
        // Both clicks have been delivered by now, and still only one dialog may exist.
        QTRY_COMPARE(home->findChildren<MovementDetailDialog*>().size(), 1);
        auto* dialog = home->findChild<MovementDetailDialog*>();
        QTRY_VERIFY(dialog->isVisible());
        // The press of a double click lands on the dimmed background just
        // after opening: the detail stays.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isVisible());
        QCOMPARE(home->findChildren<MovementDetailDialog*>().size(), 1);
        // A deliberate tap outside later still closes it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(home->findChildren<MovementDetailDialog*>().isEmpty());
    }

    // Tab never leaves an open dialog, and the focus comes back to the card
    // list when it closes.
    void focusStaysInsideTheDialog()
    {
        HomeFixture fixture;
        fixture.serve(HomeFixture::movements, movementsPage(1, 3, 3));
        fixture.open();
        const auto home = showJournal(fixture);
        QVERIFY(QTest::qWaitForWindowActive(home.get()));
        // Focus and current card are set first because the list is where the focus must return at
        // the end.
        auto* list = home->journalView()->list()->view();
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(home->findChild<MovementDetailDialog*>());
        auto* dialog = home->findChild<MovementDetailDialog*>();
        // The focus may move into the dialog only after it is shown. The Tab loop needs it inside
        // from its first press.
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QSet<QWidget*> visited;
        // Every step is checked, not just the last one, so that leaving the dialog and coming back
        // would be noticed too.
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(dialog->isAncestorOf(QApplication::focusWidget()), "Tab stays in the dialog");
            visited.insert(QApplication::focusWidget());
        }
        // Shows that Tab really moves and reaches the buttons; a focus stuck on one other widget
        // would pass the loop above.
        QVERIFY(visited.contains(dialog->button(DetailAction::Close)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(home->findChildren<MovementDetailDialog*>().isEmpty());
        QCOMPARE(QApplication::focusWidget(), list);
    }

    // However long the history, the buttons stay in the fixed footer, in
    // sight, wrapped onto rows and aligned to the right.
    void detailButtonsStayInSight()
    {
        // At 700 × 600 the 40 history lines are far too tall to fit, so they compete with the
        // buttons for the height.
        QWidget window;
        window.resize(700, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MovementDetail detail;
        detail.title = QStringLiteral("Versement N° 4");
        for (int line = 0; line < 40; ++line)
            detail.lines.append(
                {QStringLiteral("Correction par caisse1 (2024-06-0%1) : 10,00 F → 9,00 F. Motif : erreur")
                     .arg(line % 9 + 1),
                 DetailLine::Role::History});
        detail.buttons = testsupport::everyDetailButton();
        MovementDetailDialog dialog(
            detail, [](DetailAction) {}, &window);
        dialog.open();
        QTRY_VERIFY(dialog.isVisible());
        // The card's rectangle and the mapped button positions are both in dialog coordinates, so
        // they can be compared directly.
        const QRect card = dialog.card()->geometry();
        QSet<int> rows;
        int rightmost = 0;
        for (const DetailButton& offered : detail.buttons) {
            ui::Button* button = dialog.button(offered.action);
            QVERIFY(button);
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            QVERIFY2(card.contains(at), qPrintable(offered.text));
            // Lying within the card is not enough: a button scrolled out of view or covered has an
            // empty visible region.
            QVERIFY2(!button->visibleRegion().isEmpty(), qPrintable(offered.text));
            // Buttons in one row share the same top, so the size of the set is the number of rows.
            rows.insert(at.top());
            rightmost = std::max(rightmost, at.right());
        }
        QVERIFY2(rows.size() > 1, "seven buttons wrap onto a second row");
        // The rightmost button ends at most 24 pixels from the card's edge, which a footer aligned
        // to the left would not ensure.
        QVERIFY(card.right() - rightmost <= 24);
    }

    // The day view's quick actions open what they say.
    void quickActions_data()
    {
        // An empty formTitle marks an action that opens no form but leads to the documents
        // section.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("formTitle");
        QTest::newRow("Nouveau versement") << "Nouveau versement"
                                           << "Versement";
        QTest::newRow("Nouvelle dépense") << "Nouvelle dépense"
                                          << "Dépense";
        QTest::newRow("Rechercher une pièce") << "Rechercher une pièce"
                                              << "";
    }

    void quickActions()
    {
        QFETCH(QString, button);
        QFETCH(QString, formTitle);
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture, 1280);
        settle(*home);
        ui::Button* action = buttonLabelled(home->dayView(), button);
        QVERIFY(action);
        action->click();
        if (formTitle.isEmpty()) {
            QCOMPARE(home->state().section(), HomeSection::Documents);
            QVERIFY(!home->findChild<MovementForm*>());
            return;
        }
        QTRY_VERIFY(home->findChild<MovementForm*>());
        auto* form = home->findChild<MovementForm*>();
        QCOMPARE(form->title(), formTitle);
        QCOMPARE(form->state().kind(),
                 formTitle == QLatin1String("Versement") ? QStringLiteral("versement") : QStringLiteral("depense"));
        // A form opened from the day view starts without a document attached.
        QVERIFY(!form->state().doc());
        form->closeButton()->click();
        QTRY_VERIFY(!home->findChild<MovementForm*>());
        // Closing the form must leave the user in the section where it was opened.
        QCOMPARE(home->state().section(), HomeSection::Day);
    }

    // Whatever index a navigation hands over, the screen draws the section
    // it loads.
    void outOfRangeIndexDrawsWhatItLoads()
    {
        HomeFixture fixture;
        fixture.open();
        const auto home = showHome(fixture, 1280);
        settle(*home);
        // The index -1 matches no entry. It must end on Reports, index 4, and the state, the drawn
        // page and the rail all have to agree on that.
        Q_EMIT home->rail()->activated(-1);
        settle(*home);
        QCOMPARE(home->state().section(), HomeSection::Reports);
        QCOMPARE(home->sections()->currentIndex(), 4);
        QCOMPARE(home->rail()->currentIndex(), 4);
        // The closings were requested once, so the section shown is also the one that was loaded.
        QCOMPARE(fixture.server().count("GET", HomeFixture::closings), 1);
    }

    void accountMenu()
    {
        HomeFixture fixture;
        fixture.open({.owner = true});
        bool loggedOut = false;
        const auto home = showHome(fixture, 1280, &loggedOut);
        settle(*home);
        // A QPointer turns null when the menu is deleted, which the last check relies on.
        QPointer<QMenu> menu = home->openAccountMenu();
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{"caisse1 • Quincaillerie du Plateau", "Comptes caissiers", "Se déconnecter"}));
        // The first entry only tells who is logged in and where, so it cannot be chosen.
        QVERIFY(!menu->actions().first()->isEnabled());
        menu->actions().last()->trigger();
        // Logging out may finish later than the click. Once the callback has run, the session's
        // token must already be cleared.
        QTRY_VERIFY(loggedOut);
        QCOMPARE(fixture.api().token(), QString());
        // trigger runs the action without closing the menu, so the test closes it and waits for
        // its deletion.
        menu->close();
        QTRY_VERIFY(!menu);
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCashHome)
#include "test_cash_home.moc"
