// The read side of the sandbox through HTTP: documents and their derived
// amounts, clients, the journal's paging, day figures and the Sage read request.

#include "sandbox_client.h"
#include "sandbox_process.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

using namespace ledravine;

namespace {

using QueryPairs = std::multimap<std::string, std::string>;

// Gives the local date moved by offset days as YYYY-MM-DD text. In that form text order is date
// order, which is why the tests compare days as plain strings.
std::string day(int offset = 0)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

// Turns "name=value" entries into query parameters. Each entry needs its equals sign: without one,
// indexOf gives -1 and the whole text would become both name and value.
QueryPairs pairsOf(const QStringList& pairs)
{
    QueryPairs query;
    for (const QString& pair : pairs) {
        // The cut is at the first equals sign, so "status=" gives an empty value and "key=6:NOPE"
        // gives the value "6:NOPE".
        const auto equals = pair.indexOf(QLatin1Char('='));
        query.emplace(pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString());
    }
    return query;
}

// The value has to be a JSON string; get throws on a null or a number.
QString text(const Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

// Both sides go through QString so that the case-insensitive search works on Unicode letters, not
// just on ASCII bytes.
bool containsText(const Json& value, const std::string& part)
{
    return QString::fromStdString(value.get<std::string>()).contains(QString::fromStdString(part), Qt::CaseInsensitive);
}

// True when the document satisfies every filter of the query.
bool matches(const Json& doc, const QueryPairs& query)
{
    // A parameter without a branch below, such as limit, leaves ok true and so filters nothing.
    // The first filter that fails settles the answer.
    for (const auto& [name, value] : query) {
        // An empty value stands for no filter: "status=" accepts documents of whatever status.
        if (value.empty())
            continue;
        bool ok = true;
        if (name == "q") {
            // The searched text needs to be in just one of the four fields.
            ok = containsText(doc["piece"], value) || containsText(doc["client_code"], value)
                || containsText(doc["client_name"], value) || containsText(doc["reference"], value);
        } else if (name == "status") {
            ok = doc["status"] == value;
        } else if (name == "type_doc") {
            // The type is a number in the document but text in the query, so 3 is compared as "3".
            ok = std::to_string(doc["type_doc"].get<int>()) == value;
        } else if (name == "invoices_only") {
            // Only the exact value "true" restricts the types, to 6 and 7; "false" lets each
            // document through.
            ok = value != "true" || doc["type_doc"] == 6 || doc["type_doc"] == 7;
        } else if (name == "date_from") {
            // Both date bounds are inclusive, so the same day given as date_from and date_to keeps
            // the documents of that day.
            ok = doc["date_doc"].get<std::string>() >= value;
        } else if (name == "date_to") {
            ok = doc["date_doc"].get<std::string>() <= value;
        }
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

// The tests share one server and one signed-in client. Qt Test runs the slots in the order of
// their declaration, so where a slot stands here decides what data it sees: one that writes
// changes the listings for those after it.
class TestSandboxDocuments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void documentFilters_data();
    void documentFilters();
    void queryRefusals_data();
    void queryRefusals();
    void documentPages();
    void derivedAmounts();
    void documentDetail();
    void clients();
    void journalPages();
    void dayReport();
    void invoiceFigures();
    void sageReadRequest();
    // Last: it records movements.
    void journalPagesFollowWrites();

private:
    Json allDocuments();

    // Declared before the client so that it is destroyed after it, members being destroyed in
    // reverse order.
    std::unique_ptr<SandboxProcess> m_sandbox;
    std::unique_ptr<SandboxClient> m_client;
};

// A failed check returns at once, and Qt Test then skips the test functions, so these may use both
// pointers without testing them. The server has to be started before its base URL is handed to the
// client.
void TestSandboxDocuments::initTestCase()
{
    m_sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(m_sandbox->start(), qPrintable(m_sandbox->errorString()));
    m_client = std::make_unique<SandboxClient>(m_sandbox->baseUrl());
    QVERIFY(m_client->loginAs("caisse2"));
}

// Reads the listing afresh on each call, with filters that are empty and the highest limit the
// server accepts. Callers take the result for the complete set, which holds as long as the sandbox
// has no more than 1000 documents.
Json TestSandboxDocuments::allDocuments()
{
    return m_client->get("/api/v1/caisse/documents", {{"q", ""}, {"status", ""}, {"limit", "1000"}}).body["items"];
}

// Builds the search rows from documents the server really lists, so no key or number is fixed
// here. An empty mustFind means that no particular document is required, only that the listing
// agrees with matches().
void TestSandboxDocuments::documentFilters_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QString>("mustFind");

    const Json docs = allDocuments();
    // Also guards the index in the middle of the list further down: reading past the end of a
    // const JSON array is not checked.
    QVERIFY(docs.size() > 200);
    // Gives an empty object when nothing is accepted. The rows read fields from the result, so the
    // sandbox data must hold a delivery note with a reference.
    const auto first = [&](const auto& accept) {
        const auto it = std::find_if(docs.begin(), docs.end(), accept);
        return it == docs.end() ? Json::object() : *it;
    };
    // The reference must not be empty, or the "reference" row would send an empty q, which filters
    // nothing and proves nothing.
    const Json linked =
        first([](const Json& d) { return d["type_doc"] == 3 && !d["reference"].get<std::string>().empty(); });
    // Only the last word of the name is searched, so the server must find text inside a name and
    // not just at its start.
    const QString surname = text(linked["client_name"]).split(QLatin1Char(' ')).last();
    // The listing is sorted by date, so its middle gives a day that documents are known to have.
    const QString dated = text(docs[docs.size() / 2]["date_doc"]);

    QTest::newRow("number") << QStringList{"q=" + text(linked["piece"]), "status="} << text(linked["doc_key"]);
    QTest::newRow("number, lower case") << QStringList{"q=" + text(linked["piece"]).toLower()}
                                        << text(linked["doc_key"]);
    QTest::newRow("client code") << QStringList{"q=" + text(linked["client_code"])} << text(linked["doc_key"]);
    QTest::newRow("client name") << QStringList{"q=" + surname} << text(linked["doc_key"]);
    QTest::newRow("reference") << QStringList{"q=" + text(linked["reference"])} << text(linked["doc_key"]);
    // In an SQL LIKE, % and _ are wildcards, while matches() reads them as plain characters. The
    // server must do the same for the two counts to agree.
    QTest::newRow("nothing matches") << QStringList{"q=zzz%_"} << "";
    QTest::newRow("settled") << QStringList{"q=", "status=soldee"} << "";
    QTest::newRow("not settled") << QStringList{"q=", "status=non_soldee"} << "";
    QTest::newRow("amount to check") << QStringList{"status=indetermine"} << "";
    QTest::newRow("delivery notes") << QStringList{"type_doc=3"} << text(linked["doc_key"]);
    // Two filters together must both hold: an invoice that is settled is left out, as is an
    // unsettled delivery note.
    QTest::newRow("invoices only") << QStringList{"invoices_only=true", "status=non_soldee"} << "";
    // The linked document is of type 3, no invoice, so it would be missing if "false" were taken
    // as a filter that is switched on.
    QTest::newRow("not only invoices") << QStringList{"invoices_only=false", "type_doc=3"} << text(linked["doc_key"]);
    QTest::newRow("one day") << QStringList{"date_from=" + dated, "date_to=" + dated} << "";
}

// Checks the filter in both directions. Each listed document must satisfy matches(), and the full
// listing must hold exactly as many matching documents as were returned, so one wrongly dropped
// shows up as a difference in the counts.
void TestSandboxDocuments::documentFilters()
{
    QFETCH(QStringList, query);
    QFETCH(QString, mustFind);

    QueryPairs pairs = pairsOf(query);
    // The limit is added here and not in the rows: emplace on a multimap never replaces, so a row
    // with its own limit would send two.
    pairs.emplace("limit", "1000");
    const auto reply = m_client->get("/api/v1/caisse/documents", pairs);
    QCOMPARE(reply.status, 200);
    const Json& items = reply.body["items"];
    // Equality shows that the limit cut nothing off, without which the count below would mean
    // little.
    QCOMPARE(reply.body["total"].get<std::size_t>(), items.size());
    for (const auto& doc : items)
        QVERIFY2(matches(doc, pairs), doc.dump().c_str());
    // Every document that matches is listed: the filters drop nothing else.
    const Json all = allDocuments();
    QCOMPARE(static_cast<std::size_t>(
                 std::count_if(all.begin(), all.end(), [&](const Json& d) { return matches(d, pairs); })),
             items.size());
    // When server and matches() both find nothing, the checks above pass on an empty listing. A
    // named document rules that out.
    if (!mustFind.isEmpty()) {
        QVERIFY(std::any_of(items.begin(), items.end(),
                            [&](const Json& d) { return d["doc_key"] == mustFind.toStdString(); }));
    }
}

// Each row holds the exact message expected, accents and punctuation included, so rewording one on
// the server means changing it here.
void TestSandboxDocuments::queryRefusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QString>("detail");

    QTest::newRow("unknown status") << "/api/v1/caisse/documents" << QStringList{"status=payee"}
                                    << "Filtre de solde inconnu.";
    // Type 2 is refused, whereas the listing holds the types 1, 3, 6 and 7 that derivedAmounts()
    // expects.
    QTest::newRow("unknown type") << "/api/v1/caisse/documents" << QStringList{"type_doc=2"}
                                  << "Type de document inconnu.";
    QTest::newRow("day not ISO") << "/api/v1/caisse/documents" << QStringList{"date_from=1/3/2024"}
                                 << "Date de début invalide : AAAA-MM-JJ attendu.";
    QTest::newRow("limit zero") << "/api/v1/caisse/documents" << QStringList{"limit=0"}
                                << "Limite invalide : de 1 à 1000.";
    QTest::newRow("negative offset") << "/api/v1/caisse/mouvements" << QStringList{"offset=-1"} << "Décalage invalide.";
    QTest::newRow("unknown kind") << "/api/v1/caisse/mouvements" << QStringList{"kind=vol"}
                                  << "Type de mouvement inconnu.";
    QTest::newRow("summary without day") << "/api/v1/caisse/summary" << QStringList{}
                                         << "Indiquez le jour (paramètre « day »).";
    // The text has the right shape, but 2023 is not a leap year: the day must be checked against
    // the calendar, not only against a pattern.
    QTest::newRow("report of no real day")
        << "/api/v1/caisse/reports/daily" << QStringList{"day=2023-02-29"} << "Jour invalide : AAAA-MM-JJ attendu.";
    // An empty key is refused as a missing one with 422, unlike the well-formed but unknown key of
    // the next row, which gives 404.
    QTest::newRow("document without key")
        << "/api/v1/caisse/document" << QStringList{"key="} << "Indiquez la clé du document (paramètre « key »).";
    QTest::newRow("unknown document") << "/api/v1/caisse/document" << QStringList{"key=6:NOPE"}
                                      << "Document introuvable.";
    // The upper bound depends on the path: 200 for clients, 1000 for documents.
    QTest::newRow("clients, limit too high")
        << "/api/v1/caisse/clients" << QStringList{"limit=5000"} << "Limite invalide : de 1 à 200.";
}

void TestSandboxDocuments::queryRefusals()
{
    QFETCH(QString, path);
    QFETCH(QStringList, query);
    QFETCH(QString, detail);

    const auto reply = m_client->get(path.toStdString(), pairsOf(query));
    // The status is derived from the message. A new row that expects 404 with another text needs
    // this condition extended.
    QCOMPARE(reply.status, detail == QLatin1String("Document introuvable.") ? 404 : 422);
    QCOMPARE(QString::fromStdString(reply.detail()), detail);
}

// Reads rows 1 to 80 and 81 to 160 and treats them as one list, so that a row repeated or out of
// order where the pages meet is caught.
void TestSandboxDocuments::documentPages()
{
    const QueryPairs base{{"q", ""}, {"status", ""}, {"limit", "80"}};
    QueryPairs second = base;
    second.emplace("offset", "80");
    const auto page1 = m_client->get("/api/v1/caisse/documents", base);
    const auto page2 = m_client->get("/api/v1/caisse/documents", second);
    QCOMPARE(page1.body["items"].size(), std::size_t{80});
    QCOMPARE(page1.body["total"], page2.body["total"]);
    std::set<std::string> keys;
    // Later than the date of a real document, so the first comparison passes.
    std::string previous = "9999-12-31";
    for (const auto* page : {&page1, &page2}) {
        for (const auto& doc : page->body["items"]) {
            // insert reports false for a key already seen, on the same page or on the one before.
            QVERIFY(keys.insert(doc["doc_key"].get<std::string>()).second);
            // Equal dates are allowed, since several documents may share a day; only a later date
            // after an earlier one fails.
            QVERIFY(doc["date_doc"].get<std::string>() <= previous);
            previous = doc["date_doc"].get<std::string>();
        }
    }
}

// Recomputes the remaining amount and the status of each document from its other amounts, then
// checks that the sandbox data covers each case.
void TestSandboxDocuments::derivedAmounts()
{
    std::set<std::string> statuses;
    std::set<std::string> sources;
    std::set<int> types;
    for (const auto& doc : allDocuments()) {
        const std::string source = doc["amount_source"].get<std::string>();
        const std::int64_t net = doc["net_cents"].get<std::int64_t>();
        // Payments not yet reconciled are deducted as well as those Sage knows. With net 10000,
        // paid 6000 and unreconciled 5000, open is -1000: the remaining amount is then 0 and the
        // status "soldee".
        const std::int64_t open =
            net - doc["sage_paid_cents"].get<std::int64_t>() - doc["unreconciled_cents"].get<std::int64_t>();
        statuses.insert(doc["status"].get<std::string>());
        sources.insert(source);
        types.insert(doc["type_doc"].get<int>());
        QVERIFY(!doc["type_label"].get<std::string>().empty());
        // Without a known amount nothing can be computed: the status must say so, and the
        // remaining 0 does not mean settled.
        if (source == "indisponible") {
            QCOMPARE(doc["status"], Json("indetermine"));
            QCOMPARE(doc["remaining_cents"], Json(0));
            continue;
        }
        QCOMPARE(doc["remaining_cents"].get<std::int64_t>(), std::max<std::int64_t>(0, open));
        QCOMPARE(doc["status"], Json(open > 0 ? "non_soldee" : "soldee"));
    }
    // Equality works both ways: a value outside these sets fails, and so does a case that the data
    // no longer contains, which would leave a branch above untested.
    QCOMPARE(statuses, (std::set<std::string>{"indetermine", "non_soldee", "soldee"}));
    QCOMPARE(sources, (std::set<std::string>{"indisponible", "lignes_ttc", "sage_entete"}));
    QCOMPARE(types, (std::set<int>{1, 3, 6, 7}));
}

// Opens one delivery note by its key and checks that it agrees with its row in the listing and
// names the document it came from.
void TestSandboxDocuments::documentDetail()
{
    const Json docs = allDocuments();
    const auto delivery = std::find_if(docs.begin(), docs.end(), [](const Json& d) { return d["type_doc"] == 3; });
    QVERIFY(delivery != docs.end());
    const auto reply = m_client->get("/api/v1/caisse/document", {{"key", (*delivery)["doc_key"].get<std::string>()}});
    QCOMPARE(reply.status, 200);
    const Json& item = reply.body["item"];
    QCOMPARE(item["doc_key"], (*delivery)["doc_key"]);
    QCOMPARE(item["remaining_cents"], (*delivery)["remaining_cents"]);
    QVERIFY(item["reference"].is_string());
    const Json& links = item["document_links"];
    // The link must end at this very document and start from one of type 1 whose number begins
    // with "BC".
    QVERIFY(std::any_of(links.begin(), links.end(), [&](const Json& link) {
        return link["target_doc_key"] == item["doc_key"] && link["source_type_doc"] == 1
            && link["source_piece"].get<std::string>().starts_with("BC");
    }));
}

void TestSandboxDocuments::clients()
{
    const auto found = m_client->get("/api/v1/caisse/clients", {{"q", "diop"}, {"limit", "30"}});
    QCOMPARE(found.status, 200);
    // An empty answer would let the loop below pass without checking anything.
    QVERIFY(!found.body["items"].empty());
    for (const auto& client : found.body["items"])
        QVERIFY(containsText(client["name"], "diop") || containsText(client["code"], "diop"));
    // An empty search filters nothing, so the limit alone sets the size; this needs at least five
    // clients in the data.
    QCOMPARE(m_client->get("/api/v1/caisse/clients", {{"q", ""}, {"limit", "5"}}).body["items"].size(), std::size_t{5});
}

// Collects the journal of the last 60 days and today page by page, then checks its order, the
// variety of its movements and that the totals by kind add up.
void TestSandboxDocuments::journalPages()
{
    const QueryPairs period{{"date_from", day(-60)}, {"date_to", day()}, {"kind", ""}};
    Json all = Json::array();
    std::int64_t total = -1;
    // The total is known only after the first page, hence the -1 that forces one pass. With 250
    // movements the offsets are 0, 100 and 200, and the loop ends at 300.
    for (int offset = 0; total < 0 || offset < total; offset += 100) {
        QueryPairs query = period;
        query.emplace("limit", "100");
        query.emplace("offset", std::to_string(offset));
        const auto page = m_client->get("/api/v1/caisse/mouvements", query);
        QCOMPARE(page.status, 200);
        total = page.body["total"].get<std::int64_t>();
        // An offset below the total must give rows. Stopping here also reports a journal with no
        // movements at all.
        QVERIFY(!page.body["items"].empty());
        all.insert(all.end(), page.body["items"].begin(), page.body["items"].end());
    }
    QCOMPARE(all.size(), static_cast<std::size_t>(total));
    // Order is by day, then by id within the day. A movement recorded late for an earlier day
    // therefore stands before those of the following days, despite its higher id.
    QVERIFY(std::is_sorted(all.begin(), all.end(), [](const Json& a, const Json& b) {
        return std::pair(a["operation_day"].get<std::string>(), a["id"].get<std::int64_t>())
            < std::pair(b["operation_day"].get<std::string>(), b["id"].get<std::int64_t>());
    }));
    std::set<std::string> kinds;
    bool voided = false;
    bool reconciled = false;
    bool corrected = false;
    for (const auto& movement : all) {
        kinds.insert(movement["kind"].get<std::string>());
        voided = voided || movement["voided"] == true;
        reconciled = reconciled || movement["reconciled"] == true;
        corrected = corrected || movement["revision"].get<int>() > 0;
    }
    QCOMPARE(kinds, (std::set<std::string>{"depense", "fonds", "sortie", "versement"}));
    // The data must hold at least one movement of each sort, though not necessarily the same one.
    QVERIFY(voided && reconciled && corrected);

    std::int64_t byKind = 0;
    for (const auto* kind : {"versement", "depense", "fonds", "sortie"}) {
        QueryPairs query = period;
        // Replaces the empty kind in place; emplace would add a second kind parameter beside it.
        query.find("kind")->second = kind;
        const auto page = m_client->get("/api/v1/caisse/mouvements", query);
        for (const auto& movement : page.body["items"])
            QCOMPARE(movement["kind"], Json(kind));
        // The total is added up, not the rows received: no limit is sent here, so the rows may be
        // only part of the listing.
        byKind += page.body["total"].get<std::int64_t>();
    }
    QCOMPARE(byKind, total);
}

// Rebuilds the cash balance of a day from its movements and compares it with the report and the
// summary.
void TestSandboxDocuments::dayReport()
{
    const Json closings = m_client->get("/api/v1/caisse/closings").body["items"];
    QVERIFY(closings.size() > 2);
    // The day after a closing opens with the cash counted at that closing.
    const std::string closed = closings[1]["day"].get<std::string>();
    // The date is stepped through QDate so that month and year ends come out right, as 2024-02-29
    // after 2024-02-28.
    const std::string next =
        QDate::fromString(QString::fromStdString(closed), Qt::ISODate).addDays(1).toString(Qt::ISODate).toStdString();
    const auto report = m_client->get("/api/v1/caisse/reports/daily", {{"day", next}});
    QCOMPARE(report.status, 200);
    QCOMPARE(report.body["opening_cents"], closings[1]["counted_cents"]);

    std::int64_t cash = 0;
    std::int64_t previousId = 0;
    for (const auto& movement : report.body["movements"]) {
        QCOMPARE(movement["operation_day"], Json(next));
        QVERIFY(movement["id"].get<std::int64_t>() > previousId);
        previousId = movement["id"].get<std::int64_t>();
        // Cancelled movements and those not paid in cash stay in the report but leave the cash
        // balance alone. Their ids are checked before this point for that reason.
        if (movement["voided"] == true || movement["method"] != "especes")
            continue;
        // Deposits and funds add to the cash, the other kinds take from it. Opening at 50000 with
        // "fonds" 10000 and "depense" 2500, the balance is 57500.
        const bool entry = movement["kind"] == "versement" || movement["kind"] == "fonds";
        cash += entry ? movement["amount_cents"].get<std::int64_t>() : -movement["amount_cents"].get<std::int64_t>();
    }
    QCOMPARE(report.body["balance_cents"].get<std::int64_t>(), report.body["opening_cents"].get<std::int64_t>() + cash);

    const auto summary = m_client->get("/api/v1/caisse/summary", {{"day", next}});
    QCOMPARE(summary.body["balance_cents"], report.body["balance_cents"]);
    const Json& closing = summary.body["closing"];
    // The day may not have been closed, and then there is nothing to compare. The difference is
    // counted minus expected, so it is negative when cash is missing: 9800 counted for 10000
    // expected gives -200.
    if (!closing.is_null()) {
        QCOMPARE(closing["expected_cents"], report.body["balance_cents"]);
        QCOMPARE(closing["difference_cents"].get<std::int64_t>(),
                 closing["counted_cents"].get<std::int64_t>() - closing["expected_cents"].get<std::int64_t>());
    }
}

// Checks the invoice figures of today's summary against the document listing limited to the same
// date.
void TestSandboxDocuments::invoiceFigures()
{
    const auto summary = m_client->get("/api/v1/caisse/summary", {{"day", day()}});
    QCOMPARE(summary.status, 200);
    const auto invoices = [&](const std::string& status) {
        return m_client
            ->get("/api/v1/caisse/documents",
                  {{"invoices_only", "true"}, {"status", status}, {"date_to", day()}, {"limit", "1000"}})
            .body;
    };
    const Json unpaid = invoices("non_soldee");
    QCOMPARE(summary.body["invoices_paid"], invoices("soldee")["total"]);
    QCOMPARE(summary.body["invoices_unpaid"], unpaid["total"]);
    std::int64_t remaining = 0;
    // The sum matches only while the unpaid invoices fit within the limit of 1000 used above.
    for (const auto& doc : unpaid["items"])
        remaining += doc["remaining_cents"].get<std::int64_t>();
    QCOMPARE(summary.body["invoices_remaining_cents"].get<std::int64_t>(), remaining);
    // The sandbox leaves today open; a test that closed the day before this one runs would break
    // this check.
    QVERIFY(summary.body["closing"].is_null());
}

// Asks for a Sage read and expects its status to be complete at the first look, with no waiting or
// polling.
void TestSandboxDocuments::sageReadRequest()
{
    const std::string before = m_client->get("/api/v1/caisse/meta").body["synced_at"].get<std::string>();
    const auto request = m_client->post("/api/v1/caisse/sync/request", Json::object());
    QCOMPARE(request.status, 200);
    QVERIFY(request.body["request_id"].is_number_integer());
    const auto status = m_client->get("/api/v1/caisse/sync/status",
                                      {{"request_id", std::to_string(request.body["request_id"].get<std::int64_t>())}});
    QCOMPARE(status.status, 200);
    QCOMPARE(status.body["status"], Json("complete"));
    // Equal times are accepted, as both readings may fall within the same unit of time.
    QVERIFY(m_client->get("/api/v1/caisse/meta").body["synced_at"].get<std::string>() >= before);

    const auto unknown = m_client->get("/api/v1/caisse/sync/status", {{"request_id", "999999"}});
    QCOMPARE(unknown.status, 404);
    QCOMPARE(unknown.detail(), std::string("Demande de lecture Sage introuvable."));
    // A missing request_id is an invalid query, 422, while an unknown one is a 404.
    QCOMPARE(m_client->get("/api/v1/caisse/sync/status").status, 422);
}

// The page after one is the rows at its offset, also when a movement was
// recorded before it in between or when it is read with other filters.
void TestSandboxDocuments::journalPagesFollowWrites()
{
    const QueryPairs deposits{{"date_from", day(-10)}, {"date_to", day()}, {"kind", "fonds"}};
    // The query is taken by value, so the limit and offset go into a copy and deposits can be used
    // again for the next page.
    const auto page = [this](QueryPairs query, int offset, int limit) {
        query.emplace("limit", std::to_string(limit));
        query.emplace("offset", std::to_string(offset));
        const auto reply = m_client->get("/api/v1/caisse/mouvements", query);
        std::vector<std::int64_t> ids;
        for (const auto& movement : reply.body["items"])
            ids.push_back(movement["id"].get<std::int64_t>());
        return ids;
    };
    // Takes count ids starting at from; the list must hold at least from + count of them, since
    // nothing checks the bounds.
    const auto slice = [](const std::vector<std::int64_t>& ids, std::size_t from, std::size_t count) {
        return std::vector<std::int64_t>(ids.begin() + std::ptrdiff_t(from),
                                         ids.begin() + std::ptrdiff_t(from + count));
    };
    // Six deposits ensure two full pages of three, whatever the sandbox already holds.
    for (int n = 0; n < 6; ++n)
        QCOMPARE(
            m_client->post("/api/v1/caisse/mouvements", cashDeposit("pages-" + std::to_string(n), day(), "100")).status,
            201);

    // One large reading serves as the reference for the small pages that follow.
    const std::vector<std::int64_t> before = page(deposits, 0, 1000);
    QVERIFY(before.size() >= 6);
    QCOMPARE(page(deposits, 0, 3), slice(before, 0, 3));
    QCOMPARE(page(deposits, 3, 3), slice(before, 3, 3));

    // Sorted before the rows already read: every later row moves one place.
    QCOMPARE(m_client->post("/api/v1/caisse/mouvements", cashDeposit("pages-earlier", day(-1), "100")).status, 201);
    // If the list were only the deposits made here, ids 1 to 6 and then 7 dated yesterday, it
    // would now read 7, 1, 2, 3, 4, 5, 6. Offset 3 must give 3, 4, 5; going on from the last row
    // read earlier would give 4, 5, 6.
    const std::vector<std::int64_t> after = page(deposits, 0, 1000);
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(page(deposits, 3, 3), slice(after, 3, 3));

    // The same offset in another listing is another row.
    QCOMPARE(page(deposits, 0, 3), slice(after, 0, 3));
    // An empty kind lifts that filter, so the fourth row here need not be the fourth deposit, even
    // though a page of deposits ending at the same offset was read just before.
    QueryPairs everything = deposits;
    everything.find("kind")->second = "";
    QCOMPARE(page(everything, 3, 3), slice(page(everything, 0, 1000), 3, 3));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestSandboxDocuments)
#include "test_sandbox_documents.moc"
