#include "cash_api/cash_error.h"

#include "home_fixture.h"

#include <QElapsedTimer>

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;

using Days = QList<QDate>;
// Qt Test keeps data columns in QVariant, which accepts these two types only once they are
// declared as metatypes.
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(ledravine::FormResult)

namespace {

// The text shown when an operation ends well.
const QString operationDone = QStringLiteral("Opération terminée.");

// The co_return is what makes this a coroutine; it succeeds without doing anything.
QCoro::Task<> succeeding()
{
    co_return;
}

QCoro::Task<> failing()
{
    // Thrown inside the coroutine, so the error is kept in the task and reaches whoever awaits it,
    // not whoever merely calls the function.
    throw CashError(QString::fromUtf8("Impression impossible."));
    // Never reached, but needed: without a co_ keyword this would be an ordinary function that
    // throws at the call and returns no task.
    co_return;
}

}  // namespace

// The home state's section switch, date pickers, operation runner, account
// menu, new entries and movement detail.
class TestHomeState final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Day and period start on the fixture's today, 3 June 2024, and the state is idle until asked.
    void initialValues()
    {
        HomeFixture home;
        home.open();
        const auto& state = home.state();
        QCOMPARE(state.section(), HomeSection::Day);
        QCOMPARE(state.day(), QStringLiteral("2024-06-03"));
        QCOMPARE(state.dateFrom(), QStringLiteral("2024-06-03"));
        QCOMPARE(state.dateTo(), QStringLiteral("2024-06-03"));
        QVERIFY(state.periodIsToday());
        QCOMPARE(state.rangeLabel(), QStringLiteral("Du 03/06/2024 au 03/06/2024"));
        QVERIFY(!state.loading());
        QVERIFY(state.meta().empty());
        QVERIFY(state.movements().empty());
        // Opening the session sends nothing by itself; the other tests rely on this when they
        // count requests from zero.
        QCOMPARE(home.server().requests().size(), 0);
    }

    // Choosing the section already shown acts as a refresh, so two selections must give two
    // requests for the movements.
    void selectReloadsAlsoTheSameSection()
    {
        HomeFixture home;
        home.open();
        auto& state = home.state();
        int redraws = 0;
        connect(&state, &CashHomeState::changed, this, [&redraws] { ++redraws; });
        state.select(HomeSection::Journal);
        QCOMPARE(state.section(), HomeSection::Journal);
        // The first load must end before the second selection, as a selection made during a load
        // starts none of its own.
        home.settle();
        state.select(HomeSection::Journal);
        home.settle();
        QCOMPARE(home.server().count("GET", HomeFixture::movements), 2);
        // At least three change signals for each of the two selections. It is a lower bound, so
        // further redraws do not break the test.
        QVERIFY(redraws >= 6);
    }

    // A load belongs to the section it began with: its answer is still stored after a switch, and
    // the switch made meanwhile does not start a second load beside it.
    void switchingDuringALoadKeepsTheSectionItStarted()
    {
        HomeFixture home;
        // The 300 ms delay leaves the day's load unfinished when the section is switched.
        home.serve(HomeFixture::summary, http::HttpReply::json(200, R"({"balance_cents":5})").after(300ms));
        home.open();
        auto& state = home.state();
        // Kept unawaited on purpose, so the next line runs while the load is under way.
        auto running = state.refresh();
        state.select(HomeSection::Journal);
        // The task is handed over by move, as it can be awaited by one owner only.
        testsupport::waitFor(std::move(running));
        QCOMPARE(state.section(), HomeSection::Journal);
        QCOMPARE(integerAt(state.summary(), "balance_cents"), 5);
        // The journal is now the section shown, yet its movements have not been asked for.
        QCOMPARE(home.server().count("GET", HomeFixture::movements), 0);
    }

    void dayPicker_data()
    {
        // An empty startDay keeps today; an empty chosen day stands for a picker closed without a
        // choice.
        QTest::addColumn<QString>("startDay");
        QTest::addColumn<std::optional<QDate>>("chosen");
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QString>("day");
        QTest::newRow("a day is picked") << "" << std::optional<QDate>(QDate(2024, 5, 2)) << QDate(2024, 6, 3)
                                         << "2024-05-02";
        QTest::newRow("dismissed") << "" << std::optional<QDate>() << QDate(2024, 6, 3) << "2024-06-03";
        // Starts from a leap day already chosen, so the picker must open on the stored day, 29
        // February, and not on today.
        QTest::newRow("opens on the stored day")
            << "2024-02-29" << std::optional<QDate>(QDate(2024, 3, 1)) << QDate(2024, 2, 29) << "2024-03-01";
    }

    // Picks an optional first day, then runs the pick under test and compares the dates offered by
    // the picker, the resulting day and period, and the requests.
    void dayPicker()
    {
        QFETCH(QString, startDay);
        QFETCH(std::optional<QDate>, chosen);
        QFETCH(QDate, initial);
        QFETCH(QString, day);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        auto& windows = home.windows();
        // The first pick only prepares the stored day; the record of its picker is cleared so that
        // the comparison below sees the second one alone.
        if (!startDay.isEmpty()) {
            windows.day = QDate::fromString(startDay, Qt::ISODate);
            testsupport::waitFor(state.selectDay(windows.dayChooser()));
            home.settle();
            windows.dayPickers.clear();
        }
        home.server().clearRequests();
        windows.day = chosen;
        testsupport::waitFor(state.selectDay(windows.dayChooser()));
        home.settle();
        // The picker receives the day to open on, then the earliest and latest days allowed: 1
        // January 2000 and the fixture's today, so no future day can be chosen.
        QCOMPARE(windows.dayPickers, (QList<Days>{{initial, QDate(2000, 1, 1), QDate(2024, 6, 3)}}));
        QCOMPARE(state.day(), day);
        // Picking a day also narrows the period to that day, so the two never disagree after this
        // choice.
        QCOMPARE(state.dateFrom(), day);
        QCOMPARE(state.dateTo(), day);
        // A choice reloads the summary for the new day; a dismissed picker must send nothing at
        // all.
        if (chosen)
            QVERIFY(home.sent().contains(QStringLiteral("/api/v1/caisse/summary?day=") + day));
        else
            QCOMPARE(home.server().requests().size(), 0);
    }

    void rangePicker_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("label");
        // From and to are equal, so the period names one day and the day follows it; a longer
        // period, as in the next row, names none, and the day stays on 3 June.
        QTest::newRow("a single day moves the day") << QDate(2024, 5, 7) << QDate(2024, 5, 7) << "2024-05-07"
                                                    << "Du 07/05/2024 au 07/05/2024";
        QTest::newRow("a month leaves the day") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << "2024-06-03"
                                                << "Du 01/03/2024 au 31/03/2024";
    }

    void rangePicker()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, day);
        QFETCH(QString, label);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        // The journal is the section that lists movements by period, so the chosen range can be
        // read in its request.
        home.showSection(HomeSection::Journal);
        home.server().clearRequests();
        home.windows().range = std::pair{from, to};
        testsupport::waitFor(state.selectRange(home.windows().rangeChooser()));
        home.settle();
        // Four dates: the current period, from and to, then the earliest and latest days allowed.
        // The period is still today when the picker opens.
        QCOMPARE(home.windows().rangePickers,
                 (QList<Days>{{QDate(2024, 6, 3), QDate(2024, 6, 3), QDate(2000, 1, 1), QDate(2024, 6, 3)}}));
        QCOMPARE(state.day(), day);
        QCOMPARE(state.dateFrom(), from.toString(Qt::ISODate));
        QCOMPARE(state.dateTo(), to.toString(Qt::ISODate));
        QCOMPARE(state.rangeLabel(), label);
        QVERIFY(!state.periodIsToday());
        // The new period is sent at once and from the first page, offset 0, with no filter on the
        // kind.
        QVERIFY(home.sent().contains(
            QStringLiteral("/api/v1/caisse/mouvements?date_from=%1&date_to=%2&kind&limit=100&offset=0")
                .arg(state.dateFrom(), state.dateTo())));

        // Dismissing the picker changes nothing and loads nothing.
        home.server().clearRequests();
        // An empty range makes the chooser answer as if the user had closed it.
        home.windows().range.reset();
        testsupport::waitFor(state.selectRange(home.windows().rangeChooser()));
        QCOMPARE(state.dateFrom(), from.toString(Qt::ISODate));
        QCOMPARE(home.server().requests().size(), 0);

        // "Aujourd’hui" brings day and period back to today.
        state.showToday();
        home.settle();
        QVERIFY(state.periodIsToday());
        QCOMPARE(state.day(), QStringLiteral("2024-06-03"));
        // The requests were cleared before the dismissed picker, which sent none, so this single
        // one comes from going back to today.
        QCOMPARE(home.server().count("GET", HomeFixture::movements), 1);
    }

    void action_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("requests");
        // After a success the runner reloads the section shown, the day view, in three requests; a
        // failure changed nothing, so it reloads nothing.
        QTest::newRow("success") << true << "Opération terminée." << 4000 << 3;
        QTest::newRow("failure") << false << "Impression impossible." << 4000 << 0;
    }

    // Runs an operation that ends well or throws; either way the user gets exactly one message,
    // for a failure the text of the error itself.
    void action()
    {
        QFETCH(bool, succeeds);
        QFETCH(int, duration);
        QFETCH(int, requests);
        HomeFixture home;
        home.open();
        // The coroutine function is passed, not a started task, so the runner decides when to call
        // it.
        testsupport::waitFor(home.state().runner().action(succeeds ? succeeding : failing));
        QCOMPARE(home.messages().size(), 1);
        QTEST(home.messages().first(), "message");
        QCOMPARE(home.messageTimes().first(), std::chrono::milliseconds(duration));
        QCOMPARE(home.server().requests().size(), requests);
    }

    void accountMenu_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("lan");
        QTest::addColumn<QStringList>("entries");
        // The first line of the menu tells who is logged in and where; it is text rather than a
        // choice.
        const QString identity = QStringLiteral("caisse1 • Quincaillerie du Plateau");
        QTest::newRow("cashier") << false << false << QStringList{identity, "Se déconnecter"};
        QTest::newRow("owner") << true << false << QStringList{identity, "Comptes caissiers", "Se déconnecter"};
        // With a stored LAN address and token the identity line also ends in "LAN"; the entries
        // below it stay those of an owner.
        QTest::newRow("owner with a bridge")
            << true << true << QStringList{identity + " • LAN", "Comptes caissiers", "Se déconnecter"};
    }

    void accountMenu()
    {
        QFETCH(bool, owner);
        QFETCH(bool, lan);
        QFETCH(QStringList, entries);
        HomeFixture home;
        testsupport::StoredSession session;
        // Both values are set together before the session opens, since the fixture reads the
        // stored session there.
        if (lan) {
            session.lanBaseUrl = QStringLiteral("http://127.0.0.1:9");
            session.lanToken = QStringLiteral("lan-token");
        }
        session.owner = owner;
        home.open(session);
        QStringList texts;
        const auto menu = home.state().accountMenu();
        for (const auto& entry : menu)
            texts << entry.text;
        QCOMPARE(texts, entries);
        // The identity line cannot be chosen.
        QVERIFY(!menu.first().enabled);
        // Logout is last for cashier and owner alike, and is recognised by its kind rather than
        // its label.
        QCOMPARE(menu.last().kind, AccountMenuEntry::Kind::Logout);
    }

    void logoutClearsTheSessionThenLeaves()
    {
        HomeFixture home;
        home.open();
        // Makes sure the flag is not already set, so that the later check proves something.
        QVERIFY(!home.loggedOut());
        testsupport::waitFor(home.state().logout());
        QVERIFY(home.loggedOut());
        QCOMPARE(home.api().token(), QString());
        // The token goes but the username stays after a logout.
        QCOMPARE(home.api().username(), QStringLiteral("caisse1"));
    }

    void entry_data()
    {
        using Outcome = FormResult::Outcome;
        // The messages column lists the outcome of three forms, because the test opens three in a
        // row with the same result.
        QTest::addColumn<FormResult>("result");
        QTest::addColumn<HomeSection>("section");
        QTest::addColumn<QStringList>("messages");
        // A form that saved while still open adds no message here; the move to the journal shows
        // the result.
        QTest::newRow("recorded: journal") << FormResult{Outcome::Saved, {}} << HomeSection::Journal << QStringList{};
        QTest::newRow("closed without saving") << FormResult{} << HomeSection::Day << QStringList{};
        // A form closed while its save ran still tells the cashier how it ended.
        QTest::newRow("closed, then recorded")
            << FormResult{Outcome::SavedAfterClose, {}} << HomeSection::Journal
            << QStringList{"Mouvement enregistré.", "Mouvement enregistré.", "Mouvement enregistré."};
        // A refusal leaves the cashier on the section shown, so the message is the only sign that
        // nothing was recorded.
        QTest::newRow("closed, then refused")
            << FormResult{Outcome::FailedAfterClose, QStringLiteral("Montant invalide.")} << HomeSection::Day
            << QStringList{"Montant invalide.", "Montant invalide.", "Montant invalide."};
    }

    // Opens a form in the three ways available: with the default kind, with a given kind, and with
    // a kind and the document to pay. Each is settled before the next, so that a reload from one
    // does not overlap the following form.
    void entry()
    {
        QFETCH(FormResult, result);
        QFETCH(HomeSection, section);
        QFETCH(QStringList, messages);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        auto& windows = home.windows();
        // Answers each of the three forms below.
        windows.entryResult = result;
        testsupport::waitFor(state.entry(windows.entryOpener()));
        home.settle();
        testsupport::waitFor(state.entry(windows.entryOpener(), QStringLiteral("depense")));
        home.settle();
        testsupport::waitFor(
            state.entry(windows.entryOpener(), QStringLiteral("versement"), JsonObject{{"doc_key", "FA-7"}}));
        home.settle();
        // Without a kind the form is a customer payment; a document given in advance reaches the
        // form along with the kind.
        QCOMPARE(windows.entries, (QStringList{"versement", "depense", "versement FA-7"}));
        QCOMPARE(state.section(), section);
        // The journal is loaded exactly when the result counts as saved, which includes a save
        // that ended after the form was closed.
        QCOMPARE(home.server().count("GET", HomeFixture::movements) > 0, result.saved());
        QCOMPARE(home.messages(), messages);
    }

    void latestMovements_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QList<qint64>>("ids");
        // Ids 1 to 12 in the order the report lists them, oldest first.
        Json twelve = Json::array();
        for (int id = 1; id <= 12; ++id)
            twelve.push_back(Json{{"id", id}});
        // Only eight are kept, counted from the end and reversed: ids 1 to 4 drop out and 12 comes
        // first.
        QTest::newRow("twelve: the last eight, newest first")
            << QByteArray::fromStdString(Json{{"movements", twelve}}.dump())
            << QList<qint64>{12, 11, 10, 9, 8, 7, 6, 5};
        // The bare 5 among the movements is not an object and is passed over, without losing those
        // around it.
        QTest::newRow("three") << QByteArray(R"({"movements":[{"id":1},{"id":2},5,{"id":3}]})")
                               << QList<qint64>{3, 2, 1};
        QTest::newRow("no movements key") << QByteArray("{}") << QList<qint64>{};
        // A value of the wrong type reads as no movements, like a missing key, instead of failing
        // the load.
        QTest::newRow("not a list") << QByteArray(R"({"movements":"none"})") << QList<qint64>{};
    }

    void latestMovements()
    {
        QFETCH(QByteArray, report);
        QFETCH(QList<qint64>, ids);
        HomeFixture home;
        home.serve(HomeFixture::daily, report);
        home.open();
        // The day view is the section shown at the start, so a refresh loads the daily report
        // served above.
        testsupport::waitFor(home.state().refresh());
        QList<qint64> shown;
        for (const auto& movement : home.state().daySection().latestMovements())
            shown << integerAt(movement, "id");
        QCOMPARE(shown, ids);
    }

    // The histories of a payment: allocations first, then corrections; a
    // failed one reads as empty, without a message.
    void movementHistories_data()
    {
        QTest::addColumn<QByteArray>("movement");
        QTest::addColumn<int>("allocationsStatus");
        QTest::addColumn<int>("correctionsStatus");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<int>("historyLines");
        const QByteArray payment = R"({"id":42,"kind":"versement","operation_day":"2024-06-03","amount_cents":1000})";
        // The order matters: it is compared with the order in which the server received the
        // requests.
        const QStringList both{"/api/v1/caisse/mouvements/42/affectations",
                               "/api/v1/caisse/mouvements/42/modifications"};
        // Three lines: one from the single allocation and two from the corrections. The failing
        // rows below lose only the share of the request that failed, leaving 2, 1 and 0.
        QTest::newRow("both answer") << payment << 200 << 200 << both << 3;
        QTest::newRow("allocations fail") << payment << 500 << 200 << both << 2;
        QTest::newRow("corrections fail") << payment << 200 << 503 << both << 1;
        QTest::newRow("both fail") << payment << 404 << 500 << both << 0;
        // Only payments have these histories here, so an expense opens its detail without asking
        // the server.
        QTest::newRow("expense loads nothing")
            << QByteArray(R"({"id":43,"kind":"depense","operation_day":"2024-06-03"})") << 200 << 200 << QStringList{}
            << 0;
        // An id that is not a number must not be put into a request path, where this one would
        // name something else; the detail opens without histories.
        QTest::newRow("payment with a text id loads nothing")
            << QByteArray(R"({"id":"42/../../x","kind":"versement"})") << 200 << 200 << QStringList{} << 0;
    }

    // Serves both histories with the statuses of the row, opens the detail, then checks the
    // requests and their timing, the lines shown, and what was added to the movement's record.
    void movementHistories()
    {
        QFETCH(QByteArray, movement);
        QFETCH(int, allocationsStatus);
        QFETCH(int, correctionsStatus);
        QFETCH(QStringList, requests);
        QFETCH(int, historyLines);
        HomeFixture home;
        // A slow first answer: the second request must come after it, not
        // beside it.
        QElapsedTimer clock;
        clock.start();
        // Stays at -1 until the request arrives; both times come from the same clock, so they can
        // be subtracted.
        qint64 allocationsAskedAt = -1;
        qint64 correctionsAskedAt = -1;
        home.server().route(
            "GET", QStringLiteral("/api/v1/caisse/mouvements/42/affectations"), [&](const http::HttpRequest&) {
                // Noted when the request arrives, before the 200 ms delay of its answer begins.
                allocationsAskedAt = clock.elapsed();
                return http::HttpReply::json(
                           allocationsStatus,
                           R"({"items":[{"old_doc_key":"FA-1","new_doc_key":"FA-2","created_at":"t1"}]})")
                    .after(200ms);
            });
        home.server().route("GET", QStringLiteral("/api/v1/caisse/mouvements/42/modifications"),
                            [&](const http::HttpRequest&) {
                                // If this request were sent beside the first, the two times would
                                // lie close together instead of 200 ms apart.
                                correctionsAskedAt = clock.elapsed();
                                return http::HttpReply::json(correctionsStatus, R"({"items":[
                       {"author":"a","created_at":"t2","reason":"r1","old_values":{"amount_cents":100},"new_values":{"amount_cents":90}},
                       {"author":"b","created_at":"t3","reason":"r2","old_values":{"amount_cents":90},"new_values":{"amount_cents":80}}]})");
                            });
        home.open();
        testsupport::waitFor(home.state().movementOperations().showMovement(Json::parse(movement.toStdString()),
                                                                            home.windows().movementWindows()));
        QCOMPARE(home.sent(), requests);
        // The rows that send nothing leave both times at -1, so there is no gap to check.
        if (requests.size() == 2)
            QVERIFY2(correctionsAskedAt - allocationsAskedAt >= 200,
                     "the corrections are asked only once the allocations have answered");
        // The detail opens once whatever the server answered; a failed history does not keep the
        // user from the movement.
        QCOMPARE(home.windows().details.size(), 1);
        const MovementDetail& detail = home.windows().details.first();
        // History lines are picked out by their role, since the detail also holds lines about the
        // movement itself.
        const auto history = std::count_if(detail.lines.cbegin(), detail.lines.cend(), [](const DetailLine& line) {
            return line.role == DetailLine::Role::History;
        });
        QCOMPARE(int(history), historyLines);
        // The histories are also stored in the record itself, under these two keys, with an empty
        // list for one that failed.
        if (!requests.isEmpty()) {
            QCOMPARE(listOf(valueAt(detail.record, "allocation_history")).size(),
                     size_t(allocationsStatus == 200 ? 1 : 0));
            QCOMPARE(listOf(valueAt(detail.record, "edit_history")).size(), size_t(correctionsStatus == 200 ? 2 : 0));
        }
        QVERIFY(home.messages().isEmpty());
    }

    // The prints run while the detail stays open, on the movement it shows;
    // every other button closing the detail starts its own operation, which
    // asks the user before sending anything.
    void detailButtonsStartTheirOperation_data()
    {
        // The first column holds the buttons that leave the detail open, the second the one that
        // closes it; asked is the question or form that must follow.
        QTest::addColumn<QList<DetailAction>>("pressed");
        QTest::addColumn<DetailAction>("closedWith");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("asked");
        QTest::newRow("closed") << QList<DetailAction>{} << DetailAction::Close << 0 << "";
        // Two prints while the detail is open give two messages, and closing it afterwards asks
        // nothing.
        QTest::newRow("PDF and Excel, then closed")
            << QList<DetailAction>{DetailAction::Pdf, DetailAction::Excel} << DetailAction::Close << 2 << "";
        QTest::newRow("Modifier") << QList<DetailAction>{} << DetailAction::Edit << 0 << "correction form";
        QTest::newRow("Rapprocher Sage") << QList<DetailAction>{} << DetailAction::Reconcile << 0
                                         << "Rapprocher avec Sage ?";
        QTest::newRow("Réaffecter") << QList<DetailAction>{} << DetailAction::Reallocate << 0 << "reallocation search";
        QTest::newRow("Annuler") << QList<DetailAction>{} << DetailAction::Reverse << 0 << "Annuler le mouvement";
    }

    void detailButtonsStartTheirOperation()
    {
        QFETCH(QList<DetailAction>, pressed);
        QFETCH(DetailAction, closedWith);
        QFETCH(int, messages);
        QFETCH(QString, asked);
        HomeFixture home;
        home.open({.owner = true});
        home.windows().pressWhileOpen = pressed;
        home.windows().closeWith = closedWith;
        testsupport::waitFor(home.state().movementOperations().showMovement(
            JsonObject{{"id", 5}, {"kind", "versement"}}, home.windows().movementWindows()));
        // Polled, because a print runs beside the detail and may report after it has closed.
        QTRY_COMPARE(home.messages().size(), messages);
        for (const auto& message : home.messages())
            QCOMPARE(message, operationDone);
        QCOMPARE(home.windows().vouchers.size(), pressed.size());
        for (qsizetype index = 0; index < pressed.size(); ++index) {
            // Each voucher must be for the movement on show, in the order the buttons were
            // pressed.
            QCOMPARE(integerAt(home.windows().vouchers[index].first, "id"), 5);
            QCOMPARE(toString(home.windows().vouchers[index].second),
                     toString(pressed[index] == DetailAction::Excel ? CashReportFormat::excel : CashReportFormat::pdf));
        }
        // Gathers every kind of window the operations may have opened. The titles are joined with
        // commas, so a second, unexpected question makes the text differ as surely as a missing
        // one.
        QStringList shown;
        if (!home.windows().edits.isEmpty())
            shown << QStringLiteral("correction form");
        for (const Confirmation& question : home.windows().confirmations)
            shown << question.title;
        for (const TextRequest& request : home.windows().reasons)
            shown << request.title;
        if (home.windows().reallocations > 0)
            shown << QStringLiteral("reallocation search");
        QCOMPARE(shown.join(QStringLiteral(", ")), asked);
        // Every question was declined: nothing is sent, nothing reloaded
        // (the payment's histories aside).
        for (const auto& request : home.server().requests())
            QCOMPARE(request.method, QByteArray("GET"));
    }

    // A voucher that cannot be printed says why, and only that.
    void failedVoucherShowsItsReason()
    {
        HomeFixture home;
        home.open({.owner = true});
        home.windows().pressWhileOpen = {DetailAction::Pdf};
        home.windows().voucherFailure = QStringLiteral("Le serveur ne répond pas.");
        // An expense loads no histories, so the failed voucher is the only possible source of a
        // message.
        testsupport::waitFor(home.state().movementOperations().showMovement(JsonObject{{"id", 5}, {"kind", "depense"}},
                                                                            home.windows().movementWindows()));
        // Exactly one message: the success text must not follow the failure.
        QTRY_COMPARE(home.messages().size(), 1);
        QCOMPARE(home.messages().first(), QStringLiteral("Le serveur ne répond pas."));
    }

    // A double click on a card asks for the detail twice: one detail only,
    // and its histories loaded once.
    void oneMovementDetailAtATime()
    {
        HomeFixture home;
        // The delay keeps the first detail waiting for its histories while the second request for
        // it is made.
        home.serve(QStringLiteral("/api/v1/caisse/mouvements/42/affectations"),
                   http::HttpReply::json(200, R"({"items":[]})").after(150ms));
        home.serve(QStringLiteral("/api/v1/caisse/mouvements/42/modifications"), R"({"items":[]})");
        home.open();
        auto& state = home.state();
        const JsonObject payment{{"id", 42}, {"kind", "versement"}};
        // Started but not awaited; it marks itself as showing before its first wait, which the
        // next line checks.
        auto first = state.movementOperations().showMovement(payment, home.windows().movementWindows());
        QVERIFY(state.movementOperations().showingMovement());
        // Comes back without opening anything, as a detail is already on its way.
        testsupport::waitFor(state.movementOperations().showMovement(payment, home.windows().movementWindows()));
        testsupport::waitFor(std::move(first));
        QCOMPARE(home.windows().details.size(), 1);
        // One request for each history; a detail loaded twice would have made four.
        QCOMPARE(home.server().requests().size(), 2);
        // The mark is taken back when the detail closes, or no movement could be opened again.
        QVERIFY(!state.movementOperations().showingMovement());
        // Once closed, the next press opens it again.
        testsupport::waitFor(state.movementOperations().showMovement(payment, home.windows().movementWindows()));
        // The second detail comes from the press made after closing, not from the repeated one.
        QCOMPARE(home.windows().details.size(), 2);
    }

    // Every index a navigation may hand over names one section, the same for
    // what is drawn and what is loaded: anything outside 0..3 is the reports.
    void sectionIndexRule_data()
    {
        // The loaded column holds a request sent by that section's load, which shows that the data
        // follows the same rule as the section drawn.
        QTest::addColumn<int>("index");
        QTest::addColumn<HomeSection>("section");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("0") << 0 << HomeSection::Day << HomeFixture::daily;
        QTest::newRow("1") << 1 << HomeSection::Documents << HomeFixture::documents;
        QTest::newRow("3") << 3 << HomeSection::Journal << HomeFixture::movements;
        QTest::newRow("4") << 4 << HomeSection::Reports << HomeFixture::closings;
        // A negative index falls to the reports too, not to the first section.
        QTest::newRow("-1") << -1 << HomeSection::Reports << HomeFixture::closings;
        QTest::newRow("9") << 9 << HomeSection::Reports << HomeFixture::closings;
    }

    void sectionIndexRule()
    {
        QFETCH(int, index);
        QFETCH(HomeSection, section);
        QFETCH(QString, loaded);
        HomeFixture home;
        home.open();
        home.state().selectIndex(index);
        home.settle();
        QCOMPARE(home.state().section(), section);
        // Compares through the two conversions as well: index 9 becomes the reports and must then
        // give the index of the reports, not 9 again.
        QCOMPARE(indexOf(sectionAt(index)), indexOf(section));
        // One load for one selection, and for the section the index was resolved to.
        QCOMPARE(home.server().count("GET", loaded), 1);
    }
};

// Starts a QCoreApplication without a GUI, so these tests run with no display and must not create
// widgets.
QTEST_GUILESS_MAIN(TestHomeState)
#include "test_home_state.moc"
