/*
 * Drives the state of the home screen against a test HTTP server and compares both the requests
 * sent and the data kept. A typical test sets the replies, opens the fixture, selects a section or
 * calls refresh, and waits with settle or waitFor before it looks at the result. Clearing the
 * recorded requests separates the ones under test from those of the setup. The day view,
 * documents, new entry and journal keep their old data when one request fails, while the reports
 * take what succeeded. Sections go by index, from 0, the day view, to 4, the reports.
 */
#include "cash_api/cash_error.h"

#include <QUrlQuery>

#include "home_fixture.h"

using namespace ledravine;
using namespace std::chrono_literals;
using testsupport::HomeFixture;
namespace http = ledravine::testsupport;
using testsupport::HttpRequest;

namespace {

// A page of `count` movements (or documents) numbered from `first`, with the
// server's total.
QByteArray page(const char* key, int first, int count, int total)
{
    // The numbers run from first to first + count - 1, so a test can spot a page that is missing,
    // repeated or out of order. A count of zero gives an empty list.
    Json items = Json::array();
    for (int index = first; index < first + count; ++index)
        items.push_back(Json{{key, index}, {"kind", "versement"}});
    return QByteArray::fromStdString(Json{{"items", items}, {"total", total}}.dump());
}

// Answers a paged list from its "offset" and "limit".
http::HttpReply pagedReply(const HttpRequest& request, const char* key, int total)
{
    // A missing or unreadable number becomes 0 through toInt(), so a request without a limit gets
    // an empty page.
    const QUrlQuery query(request.query);
    const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
    const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
    // The last page is cut to what remains: with a total of 250, offset 200 and limit 100 give
    // min(100, 50) = 50 items. An offset past the end gives no items, but still the full total.
    return http::HttpReply::json(200, page(key, offset, std::max(0, std::min(limit, total - offset)), total));
}

// Snapshots are kept as text, so later changes to the state cannot alter them and a failed
// comparison prints both contents.
QString dump(const Json& value)
{
    return QString::fromStdString(value.dump());
}

// Keeps the order of the records, so comparing the result also shows that the pages were appended
// in sequence.
QList<qint64> numbers(const JsonList& records, std::string_view key)
{
    QList<qint64> values;
    for (const auto& record : records)
        values << integerAt(record, key);
    return values;
}

}  // namespace

// The loading of the home screen's sections: what is asked, what is kept when
// something fails, and the paging of the documents and the journal.
class TestHomeRefresh final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected requests are written in sorted order, because queries() sorts what was sent,
    // except for the reports. An empty q, status or kind still goes out as a bare key, whereas
    // type_doc appears only when a type is chosen.
    void queries_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        const QString meta = HomeFixture::meta;
        QTest::newRow("day view") << 0 << ""
                                  << ""
                                  << ""
                                  << QStringList{meta, "/api/v1/caisse/reports/daily?day=2024-06-03",
                                                 "/api/v1/caisse/summary?day=2024-06-03"};
        QTest::newRow("documents, empty filters still send q and status")
            << 1 << ""
            << ""
            << ""
            << QStringList{
                   "/api/v1/caisse/documents?q&status&date_from=2024-06-03&date_to=2024-06-03&limit=80&offset=0", meta};
        QTest::newRow("documents, type and balance filters")
            << 1 << ""
            << "6"
            << "non_soldee"
            << QStringList{
                   "/api/v1/caisse/"
                   "documents?q&status=non_soldee&type_doc=6&date_from=2024-06-03&date_to=2024-06-03&limit=80&offset=0",
                   meta};
        QTest::newRow("new entry") << 2 << ""
                                   << ""
                                   << "" << QStringList{meta};
        QTest::newRow("journal, empty kind still sent")
            << 3 << ""
            << ""
            << ""
            << QStringList{meta,
                           "/api/v1/caisse/mouvements?date_from=2024-06-03&date_to=2024-06-03&kind&limit=100&offset=0"};
        QTest::newRow("journal, expenses")
            << 3 << "depense"
            << ""
            << ""
            << QStringList{
                   meta,
                   "/api/v1/caisse/mouvements?date_from=2024-06-03&date_to=2024-06-03&kind=depense&limit=100&offset=0"};
        // One after the other, so in this order.
        QTest::newRow("reports") << 4 << ""
                                 << ""
                                 << ""
                                 << QStringList{meta, "/api/v1/caisse/closings",
                                                "/api/v1/caisse/summary?day=2024-06-03"};
    }

    void queries()
    {
        QFETCH(int, section);
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        // Settling after each filter ends any load it starts before the next change, so that
        // clearRequests() below leaves only the requests caused by the selection.
        state.journalSection().setKindFilter(kind);
        home.settle();
        state.documentsSection().setTypeFilter(type);
        home.settle();
        state.documentsSection().setStatusFilter(status);
        home.settle();
        home.server().clearRequests();
        // The selection itself must load, even for index 0, where the test has selected no other
        // section before.
        state.selectIndex(section);
        home.settle();
        QStringList sent = home.sent();
        // Requests of one refresh may reach the server in any order, so they are sorted. The
        // reports must keep theirs: meta, closings, summary.
        if (section != 4)
            sent.sort();
        QCOMPARE(sent, expected);
        QCOMPARE(state.error(), QString());
    }

    // A refresh asked for during another one ends without sending anything. Its wait therefore
    // returns while loading() is still true, and the total stays at the 3 requests of one day view
    // load.
    void secondRefreshSendsNothing()
    {
        HomeFixture home;
        home.open();
        auto& state = home.state();
        // Not waited for yet, so that it is still running when the second one is called. loading()
        // must already be true when this call returns.
        auto first = state.refresh();
        QVERIFY(state.loading());
        testsupport::waitFor(state.refresh());
        QVERIFY(state.loading());
        testsupport::waitFor(std::move(first));
        QVERIFY(!state.loading());
        QCOMPARE(home.server().requests().size(), 3);
    }

    // The offsets grow by the page size of the section, 100 for the journal and 80 for the
    // documents. The loaded column is the running count: 80 + 15 = 95 documents after the second
    // page.
    void paging_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("offsets");
        QTest::addColumn<QList<int>>("loaded");
        QTest::newRow("journal, 250 movements")
            << 3 << 250 << QStringList{"0", "100", "200"} << QList<int>{100, 200, 250};
        QTest::newRow("documents, 95 documents") << 1 << 95 << QStringList{"0", "80"} << QList<int>{80, 95};
    }

    void paging()
    {
        QFETCH(int, section);
        QFETCH(int, total);
        QFETCH(QStringList, offsets);
        QFETCH(QList<int>, loaded);
        HomeFixture home;
        const bool journal = section == 3;
        const QString path = journal ? HomeFixture::movements : HomeFixture::documents;
        const char* key = journal ? "id" : "number";
        // Answers from the offset and limit of the request instead of a fixed reply, so a wrong
        // offset shows up as wrong ids.
        home.server().route("GET", path,
                            [key, total](const HttpRequest& request) { return pagedReply(request, key, total); });
        home.open();
        auto& state = home.state();
        auto count = [&] { return journal ? state.movements().size() : state.documents().size(); };
        auto more = [&] { return journal ? state.journalSection().hasMore() : state.documentsSection().hasMore(); };
        state.selectIndex(section);
        home.settle();
        // Taken after the first page: adding pages must leave it alone, and the plain refresh at
        // the end raises it by one.
        const int generation = state.journalSection().generation();
        // Starts at 1 because the selection has already loaded the first page. hasMore() must hold
        // before each further page and turn false once the total is reached.
        for (int next = 1; next < offsets.size(); ++next) {
            QVERIFY(more());
            testsupport::waitFor(state.refresh(true));
        }
        QVERIFY(!more());
        QCOMPARE(int(count()), loaded.last());
        QCOMPARE(journal ? state.movementsTotal() : state.documentsTotal(), qint64(total));
        if (journal) {
            QCOMPARE(state.journalSection().generation(), generation);
            // Ids 0 to 249 in order show that the three pages were joined without a gap or a
            // repeat.
            QList<qint64> ids;
            for (int id = 0; id < total; ++id)
                ids << id;
            QCOMPARE(numbers(state.movements(), "id"), ids);
        }

        // Requests for other paths, such as meta, are skipped. The offsets left must match in
        // order and number, so no page was asked for twice.
        QStringList sentOffsets;
        for (const auto& request : home.server().requests())
            if (request.path == path)
                sentOffsets << QUrlQuery(request.query).queryItemValue(QStringLiteral("offset"));
        QCOMPARE(sentOffsets, offsets);

        // A plain refresh starts again from the first page and replaces the list.
        testsupport::waitFor(state.refresh());
        QCOMPARE(int(count()), loaded.first());
        QVERIFY(more());
        if (journal)
            QCOMPARE(state.journalSection().generation(), generation + 1);
    }

    // Asking for more outside the paged lists acts like a plain refresh: the section shown after
    // opening sends its usual 3 requests.
    void moreChangesNothingElsewhere()
    {
        HomeFixture home;
        home.open();
        testsupport::waitFor(home.state().refresh(true));
        QCOMPARE(home.server().requests().size(), 3);
    }

    // Loads once with working replies, then breaks one request: every field
    // keeps the first load and the banner shows the cleaned message.
    void failureKeepsEverything_data()
    {
        // The message column shows how the text is chosen: the server's detail when there is one,
        // otherwise a text with the status, as for 500 with an empty object. A body that is not
        // JSON has its own wording, and a total that is a text or negative makes even a 200 reply
        // fail.
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("day view, daily report refused")
            << 0 << HomeFixture::daily << 503 << QByteArray(R"({"detail":"Pont indisponible."})")
            << "Pont indisponible.";
        QTest::newRow("day view, meta refused")
            << 0 << HomeFixture::meta << 500 << QByteArray("{}") << "Erreur du serveur (500).";
        QTest::newRow("documents, unreadable reply")
            << 1 << HomeFixture::documents << 502 << QByteArray("<html>") << "Réponse serveur illisible (502).";
        QTest::newRow("documents, total is a text")
            << 1 << HomeFixture::documents << 200 << QByteArray(R"({"items":[{"doc_key":"X"}],"total":"9"})")
            << "Réponse serveur illisible : total des résultats invalide.";
        QTest::newRow("journal, negative total")
            << 3 << HomeFixture::movements << 200 << QByteArray(R"({"items":[{"id":7}],"total":-5})")
            << "Réponse serveur illisible : total des résultats invalide.";
        QTest::newRow("new entry, meta refused")
            << 2 << HomeFixture::meta << 403 << QByteArray(R"({"detail":"Session expirée."})") << "Session expirée.";
        QTest::newRow("journal, movements refused")
            << 3 << HomeFixture::movements << 503 << QByteArray(R"({"detail":"Pont indisponible."})")
            << "Pont indisponible.";
        QTest::newRow("journal, meta refused")
            << 3 << HomeFixture::meta << 401 << QByteArray(R"({"detail":"Jeton invalide."})") << "Jeton invalide.";
    }

    void failureKeepsEverything()
    {
        QFETCH(int, section);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        HomeFixture home;
        // The replies of the first load. The empty locked_until of the journal leaves the day from
        // meta, 2024-05-31, in force, and that is the value compared after the failure.
        home.serve(HomeFixture::meta, R"({"societe":{"raison":"Avant"},"locked_until":"2024-05-31"})");
        home.serve(HomeFixture::summary, R"({"balance_cents":4200})");
        home.serve(HomeFixture::daily, R"({"movements":[{"id":1}]})");
        home.serve(HomeFixture::documents, R"({"items":[{"doc_key":"A"}],"total":1})");
        home.serve(HomeFixture::movements, R"({"items":[{"id":7}],"total":1,"locked_until":""})");
        home.open();
        auto& state = home.state();
        state.selectIndex(section);
        home.settle();
        QCOMPARE(state.error(), QString());

        // Fields that the shown section does not load are recorded too, so a stray change to them
        // is caught as well.
        const QString meta = dump(state.meta());
        const QString summary = dump(state.summary());
        const QString report = dump(state.report());
        const QString documents = dump(Json(state.documents()));
        const QString movements = dump(Json(state.movements()));
        const qint64 documentsTotal = state.documentsTotal();
        const qint64 movementsTotal = state.movementsTotal();
        const int generation = state.journalSection().generation();

        // The other requests of the same refresh now carry new data that must
        // not be applied either.
        home.serve(HomeFixture::meta, R"({"societe":{"raison":"Après"},"locked_until":"2024-05-31"})");
        home.serve(HomeFixture::summary, R"({"balance_cents":9900})");
        home.serve(HomeFixture::daily, R"({"movements":[{"id":2}]})");
        home.serve(HomeFixture::documents, R"({"items":[{"doc_key":"B"}],"total":1})");
        home.serve(HomeFixture::movements, R"({"items":[{"id":8}],"total":1,"locked_until":"2024-06-02"})");
        // Must come after the replies above, because it replaces the one just set for the same
        // path.
        home.serve(path, http::HttpReply::raw(status, body, "application/json"));
        testsupport::waitFor(state.refresh());

        QCOMPARE(state.error(), message);
        QVERIFY(!state.loading());
        QCOMPARE(dump(state.meta()), meta);
        QCOMPARE(dump(state.summary()), summary);
        QCOMPARE(dump(state.report()), report);
        QCOMPARE(dump(Json(state.documents())), documents);
        QCOMPARE(dump(Json(state.movements())), movements);
        QCOMPARE(state.documentsTotal(), documentsTotal);
        QCOMPARE(state.movementsTotal(), movementsTotal);
        // The generation stands still too: a failed load does not count as a new list.
        QCOMPARE(state.journalSection().generation(), generation);
        // With the journal shown and meta refused, the movements reply arrives intact with
        // 2024-06-02, yet that day must not be taken over.
        QCOMPARE(home.api().lockedUntil(), QStringLiteral("2024-05-31"));

        // The next refresh clears the banner as it starts.
        home.serve(path, http::HttpReply::json(200, R"({"items":[],"total":0,"movements":[]})"));
        testsupport::waitFor(state.refresh());
        QCOMPARE(state.error(), QString());
    }

    // The summary comes after 3 s, ten times the 300 ms given to open(), so the refresh ends by
    // time-out and shows a message of its own rather than a status.
    void timeOutMessage()
    {
        HomeFixture home;
        home.serve(HomeFixture::summary, http::HttpReply::json(200, "{}").after(3s));
        home.open({}, 300ms);
        testsupport::waitFor(home.state().refresh());
        QCOMPARE(home.state().error(),
                 QStringLiteral("Le serveur met trop de temps à répondre. Réessayez dans quelques secondes."));
    }

    // The daily report fails at once and meta only after 1500 ms. The banner keeps the error that
    // came first, and the later one does not overwrite it.
    void firstFailureInTimeWins()
    {
        HomeFixture home;
        home.serve(HomeFixture::meta, http::HttpReply::json(500, R"({"detail":"Méta en panne."})").after(1500ms));
        home.serve(HomeFixture::daily, R"({"detail":"Rapport en panne."})", 503);
        home.open();
        testsupport::waitFor(home.state().refresh());
        QCOMPARE(home.state().error(), QStringLiteral("Rapport en panne."));
    }

    // The first column holds raw JSON, quotes included, because it is pasted into the reply as it
    // stands. The row for the absent day sends a JSON null.
    void journalLockedDay_data()
    {
        QTest::addColumn<QByteArray>("journalLocked");
        QTest::addColumn<QString>("lockedUntil");
        QTest::newRow("journal's day replaces meta's") << QByteArray(R"("2024-06-01")") << "2024-06-01";
        QTest::newRow("empty leaves meta's") << QByteArray(R"("")") << "2024-05-31";
        QTest::newRow("absent leaves meta's") << QByteArray("null") << "2024-05-31";
    }

    void journalLockedDay()
    {
        QFETCH(QByteArray, journalLocked);
        QFETCH(QString, lockedUntil);
        HomeFixture home;
        home.serve(HomeFixture::meta, R"({"locked_until":"2024-05-31"})");
        home.serve(HomeFixture::movements, R"({"items":[],"total":0,"locked_until":)" + journalLocked + "}");
        home.open();
        home.state().select(HomeSection::Journal);
        home.settle();
        // The day from the journal wins when it holds a date, although meta is loaded by the same
        // refresh. With an empty text or null, 2024-05-31 from meta remains.
        QCOMPARE(home.api().lockedUntil(), lockedUntil);
    }

    // A single failure of closings or summary is shown with a label in front, while a failure of
    // both shows the bare detail of the closings, which are asked for first. A failure of meta
    // leaves the banner empty.
    void reports_data()
    {
        QTest::addColumn<bool>("metaWorks");
        QTest::addColumn<bool>("closingsWork");
        QTest::addColumn<bool>("summaryWorks");
        QTest::addColumn<QString>("error");
        QTest::newRow("all work") << true << true << true << "";
        QTest::newRow("meta fails silently") << false << true << true << "";
        QTest::newRow("closings fail") << true << false << true << "Clôtures : Clôtures illisibles.";
        QTest::newRow("summary fails") << true << true << false << "Résumé du jour : Résumé indisponible.";
        QTest::newRow("both fail") << true << false << false << "Clôtures illisibles.";
    }

    void reports()
    {
        QFETCH(bool, metaWorks);
        QFETCH(bool, closingsWork);
        QFETCH(bool, summaryWorks);
        QFETCH(QString, error);
        HomeFixture home;
        home.serve(HomeFixture::meta, R"({"societe":{"raison":"Avant"}})");
        home.serve(HomeFixture::closings, R"({"items":[{"day":"2024-06-01"}]})");
        home.serve(HomeFixture::summary, R"({"balance_cents":100})");
        home.open();
        auto& state = home.state();
        state.selectIndex(4);
        home.settle();
        // Confirms the first load, so that the 0 expected after a failure means the list was
        // emptied and not that it was never filled.
        QCOMPARE(state.closings().size(), size_t(1));

        // The new values differ from the first load in all three replies, so the checks can tell
        // applied data from kept data.
        home.serve(HomeFixture::meta, metaWorks ? QByteArray(R"({"societe":{"raison":"Après"}})") : QByteArray("{}"),
                   metaWorks ? 200 : 500);
        home.serve(HomeFixture::closings,
                   closingsWork ? QByteArray(R"({"items":[{"day":"2024-06-01"},{"day":"2024-06-02"}]})")
                                : QByteArray(R"({"detail":"Clôtures illisibles."})"),
                   closingsWork ? 200 : 500);
        home.serve(HomeFixture::summary,
                   summaryWorks ? QByteArray(R"({"balance_cents":200})")
                                : QByteArray(R"({"detail":"Résumé indisponible."})"),
                   summaryWorks ? 200 : 503);
        testsupport::waitFor(state.refresh());

        QCOMPARE(state.error(), error);
        // The parts are applied separately: meta and summary keep the old value when they fail,
        // 100 instead of 200 for the balance, but failed closings leave an empty list.
        QCOMPARE(textAt(valueAt(state.meta(), "societe"), "raison"),
                 metaWorks ? QStringLiteral("Après") : QStringLiteral("Avant"));
        QCOMPARE(state.closings().size(), size_t(closingsWork ? 2 : 0));
        QCOMPARE(integerAt(state.summary(), "balance_cents"), summaryWorks ? 200 : 100);
    }

    // A tick reloads the documents alone, with their two requests, the list and meta. The other
    // sections must stay quiet.
    void automaticRefresh_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("requests");
        QTest::newRow("day view") << 0 << 0;
        QTest::newRow("documents") << 1 << 2;
        QTest::newRow("new entry") << 2 << 0;
        QTest::newRow("journal") << 3 << 0;
        QTest::newRow("reports") << 4 << 0;
    }

    void automaticRefresh()
    {
        QFETCH(int, section);
        QFETCH(int, requests);
        HomeFixture home;
        home.open();
        auto& state = home.state();
        // The timer runs from start() on, not from the opening of the fixture.
        QVERIFY(!state.autoRefresh().isActive());
        state.start();
        QVERIFY(state.autoRefresh().isActive());
        QCOMPARE(state.autoRefresh().interval(), 30'000);
        home.settle();
        state.selectIndex(section);
        home.settle();
        home.server().clearRequests();
        // Called by hand, so the test does not wait for the 30 s timer. Whatever start() and the
        // selection sent was settled and cleared first, or it would be counted here.
        state.autoRefreshTick();
        home.settle();
        QCOMPARE(home.server().requests().size(), requests);
    }

    // A tick during a load is dropped, not postponed: after everything has settled there are still
    // the 2 requests of the running refresh, not 4.
    void automaticRefreshWaitsForTheRunningOne()
    {
        HomeFixture home;
        home.open();
        auto& state = home.state();
        state.selectIndex(1);
        home.settle();
        home.server().clearRequests();
        auto running = state.refresh();
        state.autoRefreshTick();
        testsupport::waitFor(std::move(running));
        home.settle();
        QCOMPARE(home.server().requests().size(), 2);
    }

    // A section or filter chosen while a load runs is loaded once that load
    // is over: the list never stays on the answer to an older choice.
    void choiceDuringALoadIsLoadedAfterIt_data()
    {
        // The shown column is the section whose load is running. The choice column is the case
        // number in the test's switch: 0 for a section, 1 for a search, 2 for a type, 3 for a
        // period.
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("lastQuery");
        const QString day = QStringLiteral("&date_from=2024-06-03&date_to=2024-06-03");
        QTest::newRow("documents chosen during the day's load")
            << 0 << 0 << QStringLiteral("q&status") + day + QStringLiteral("&limit=80&offset=0");
        QTest::newRow("search settled during the documents' load")
            << 1 << 1 << QStringLiteral("q=Dupont&status") + day + QStringLiteral("&limit=80&offset=0");
        QTest::newRow("type chosen during the documents' load")
            << 1 << 2 << QStringLiteral("q&status&type_doc=6") + day + QStringLiteral("&limit=80&offset=0");
        QTest::newRow("period chosen during the documents' load")
            << 1 << 3 << QStringLiteral("q&status&date_from=2024-06-01&date_to=2024-06-02&limit=80&offset=0");
    }
    void choiceDuringALoadIsLoadedAfterIt()
    {
        QFETCH(int, shown);
        QFETCH(int, choice);
        QFETCH(QString, lastQuery);
        HomeFixture home;
        // The day's load runs until the choice is made.
        home.serve(HomeFixture::meta, http::HttpReply::json(200, R"({"locked_until":null})").heldBack());
        home.serve(HomeFixture::documents, R"({"items":[{"doc_key":"FA-1"}],"total":1})");
        // The period the chooser hands to selectRange() in case 3. It differs from the default
        // day, 2024-06-03, so the last query tells which one was used.
        home.windows().range = std::pair{QDate(2024, 6, 1), QDate(2024, 6, 2)};
        home.open();
        auto& state = home.state();
        state.selectIndex(shown);
        QVERIFY(state.loading());
        switch (choice) {
        case 0:
            state.select(HomeSection::Documents);
            break;
        case 1:
            state.documentsSection().setSearchField(QStringLiteral("Dupont"));
            // The debounce must run out while the load is still held, as the next check confirms.
            // Otherwise the search would simply start a load of its own.
            QTRY_VERIFY(!state.documentsSection().searchDebounce().isActive());
            QVERIFY(state.loading());
            break;
        case 2:
            state.documentsSection().setTypeFilter(QStringLiteral("6"));
            break;
        case 3:
            // This wait ends although the load is still held, so selectRange() must not wait for
            // that load.
            testsupport::waitFor(state.selectRange(home.windows().rangeChooser()));
            break;
        }
        // From here the held load can finish, and the load for the newer choice follows it without
        // another call from the test.
        home.server().releaseHeld();
        home.settle();
        // Earlier requests may still carry the older choice, so the last one is compared.
        const QStringList sent = home.sent().filter(HomeFixture::documents);
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.last(), HomeFixture::documents + QLatin1Char('?') + lastQuery);
        QCOMPARE(state.documents().size(), std::size_t(1));
        // Nothing else follows.
        const int requests = home.server().requests().size();
        // Gives a needlessly repeated load 100 ms to show itself before the count is compared.
        QTest::qWait(100);
        QVERIFY(!state.loading());
        QCOMPARE(home.server().requests().size(), requests);
    }

    // Three texts typed in a row end in one request, because they follow each other faster than
    // the 350 ms of the timer. The field keeps the text as typed, while the search drops the outer
    // spaces, so " Dupont  " becomes "Dupont".
    void searchSettles()
    {
        HomeFixture home;
        home.open();
        auto& state = home.state();
        state.selectIndex(1);
        home.settle();
        home.server().clearRequests();
        for (const QString& typed : {QStringLiteral(" D"), QStringLiteral(" Du"), QStringLiteral(" Dupont  ")})
            state.documentsSection().setSearchField(typed);
        QCOMPARE(state.searchField(), QStringLiteral(" Dupont  "));
        QVERIFY(state.searchDebounce().isActive());
        QCOMPARE(state.searchDebounce().interval(), 350);
        // Polls until the timer has fired and the request has arrived, as nothing here starts the
        // load directly.
        QTRY_COMPARE(home.server().count("GET", HomeFixture::documents), 1);
        home.settle();
        QCOMPARE(state.search(), QStringLiteral("Dupont"));
        QVERIFY(home.sent().contains(
            "/api/v1/caisse/documents?q=Dupont&status&date_from=2024-06-03&date_to=2024-06-03&limit=80&offset=0"));
    }
};

// No widgets are needed, so the tests run on a core application, whose event loop serves the
// timers and the network.
QTEST_GUILESS_MAIN(TestHomeRefresh)
#include "test_home_refresh.moc"
