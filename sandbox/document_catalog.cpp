/*
 * Searches the stored documents and clients, and keeps each document's payment figures in step
 * with the movements recorded against it. The read methods turn query fields into an SQL filter
 * and rows into JSON, using one shared column list. refresh() rewrites the derived sums, then the
 * remaining amount and status that the lists and find() read back as stored, so it must run after
 * a change to a document's payments. find() gives the movement code the figures it uses to accept
 * or refuse an amount.
 */
#include "document_catalog.h"

#include "amount_text.h"
#include "api_error.h"
#include "database.h"
#include "query_fields.h"
#include "sql_filter.h"

namespace ledravine::sandbox {

namespace {

// documentJson() reads these columns by position, so the two must change together. The sum of
// Sage's settled cents and the reconciled cents is a single column, number 10 counting from zero.
constexpr const char* documentColumns =
    "doc_key, type_doc, piece, status, client_code, client_name, date_doc, reference, amount_source, net_cents, "
    "sage_settled_cents + reconciled_cents, unreconciled_cents, remaining_cents";
// Also the zero-based position of whatever is selected after documentColumns: list() finds its
// window total there. It has to follow any change in the column list.
constexpr int documentColumnCount = 13;

Json documentJson(const Statement& row)
{
    return Json{{"doc_key", row.text(0)},
                {"type_doc", row.integer(1)},
                {"type_label", DocumentCatalog::typeLabel(row.integer(1))},
                {"piece", row.text(2)},
                {"status", row.text(3)},
                {"client_code", row.text(4)},
                {"client_name", row.text(5)},
                {"date_doc", row.text(6)},
                {"reference", row.text(7)},
                {"amount_source", row.text(8)},
                {"net_cents", row.integer(9)},
                {"sage_paid_cents", row.integer(10)},
                {"unreconciled_cents", row.integer(11)},
                {"remaining_cents", row.integer(12)}};
}

// The trigram index finds any text of three characters or more; shorter texts
// are searched by reading the documents.
bool searchIndexCovers(const std::string& q)
{
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes (those of the form
    // 10xxxxxx). "été" is five bytes but three characters, so it can use the index.
    std::size_t characters = 0;
    for (const char c : q)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters >= 3;
}

// The typed text as one FTS5 phrase: matched as it is, whatever it holds.
std::string phraseOf(const std::string& q)
{
    // A quote inside the text is doubled, which is how FTS5 escapes it: a"b becomes "a""b".
    // Without the outer quotes, words such as OR or a star would be read as query syntax.
    std::string phrase = "\"";
    for (const char c : q) {
        phrase.push_back(c);
        if (c == '"')
            phrase.push_back('"');
    }
    return phrase + "\"";
}

// What is still unpaid before this system's unreconciled payments; a document
// whose amount is unknown has nothing to pay.
constexpr const char* openExpression = "CASE WHEN amount_source = 'indisponible' THEN 0 "
                                       "ELSE net_cents - sage_settled_cents - reconciled_cents END";

}  // namespace

std::int64_t DocumentState::available(std::int64_t ownShare) const
{
    // With 10000 open, 4000 unreconciled and an own share of 1500, 7500 is available. The result
    // can be negative when payments exceed the open amount; callers must handle that.
    return checkedSum(checkedDifference(openCents, unreconciledCents), ownShare);
}

std::string DocumentCatalog::typeLabel(std::int64_t typeDoc)
{
    switch (typeDoc) {
    case 1:
        return "Bon de commande";
    case 3:
        return "Bon de livraison";
    case 7:
        return "Facture comptabilisée";
    default:
        return "Facture";
    }
}

Json DocumentCatalog::list(const Query& query)
{
    const QueryFields fields(query);
    const std::string q = fields.text("q", 100);
    const std::string status =
        fields.choice("status", {"soldee", "non_soldee", "indetermine"}, "Filtre de solde inconnu.");
    const std::string typeDoc = fields.choice("type_doc", {"1", "3", "6", "7"}, "Type de document inconnu.");
    const std::string invoicesOnly =
        fields.choice("invoices_only", {"true", "false"}, "Le paramètre « invoices_only » vaut true ou false.");
    const std::string from = fields.day("date_from", "Date de début invalide : AAAA-MM-JJ attendu.");
    const std::string to = fields.day("date_to", "Date de fin invalide : AAAA-MM-JJ attendu.");
    const auto limit = fields.integer("limit", 80, 1, 1000, "Limite invalide : de 1 à 1000.");
    const auto offset = fields.integer("offset", 0, 0, 100'000'000, "Décalage invalide.");

    SqlFilter filter;
    const bool searched = searchIndexCovers(q);
    if (searched) {
        filter.add("rowid IN (SELECT rowid FROM documents_search WHERE documents_search MATCH ?)", {phraseOf(q)});
    } else if (!q.empty()) {
        // The same pattern is given four times, once for each placeholder. An empty search adds no
        // condition at all.
        const std::string pattern = containsPattern(q);
        filter.add("(piece LIKE ? ESCAPE '\\' OR client_code LIKE ? ESCAPE '\\' OR client_name LIKE ? ESCAPE '\\' "
                   "OR reference LIKE ? ESCAPE '\\')",
                   {pattern, pattern, pattern, pattern});
    }
    if (!status.empty())
        filter.add("status = ?", {status});
    // The column holds integers, so the digits are converted before they go into the filter.
    if (!typeDoc.empty())
        filter.add("type_doc = ?", {std::int64_t{std::stoi(typeDoc)}});
    if (invoicesOnly == "true")
        filter.add("type_doc IN (6, 7)");
    if (!from.empty())
        filter.add("date_doc >= ?", {from});
    if (!to.empty())
        filter.add("date_doc <= ?", {to});

    // A text search reads its matches once: the page and the total come from the
    // same pass. Without one, the total is counted apart so that the page can
    // stop after its last row.
    const std::string totalColumn = searched ? ", COUNT(*) OVER ()" : "";
    // doc_key breaks ties between documents of the same date; without it, rows could repeat or go
    // missing from one page to the next. The window count is taken before LIMIT applies: with 250
    // matches and a limit of 80, each row carries 250.
    auto rows = m_db.prepare(std::string("SELECT ") + documentColumns + totalColumn + " FROM documents" + filter.where()
                             + " ORDER BY date_doc DESC, doc_key DESC LIMIT ? OFFSET ?");
    // bindTo() fills the filter's placeholders and returns the next free position, where the limit
    // and then the offset go. The filter must therefore come first in the SQL text.
    const int next = filter.bindTo(rows);
    rows.bind(next, limit).bind(next + 1, offset);
    Json items = Json::array();
    std::int64_t total = 0;
    while (rows.step()) {
        items.push_back(documentJson(rows));
        if (searched)
            total = rows.integer(documentColumnCount);
    }
    // The window total travels on the rows, so a page past the end loses it: 12 matches read at
    // offset 80 give no row, and the count is then made apart. An empty page at offset 0 needs no
    // second query, as its total is indeed 0.
    if (!searched || (items.empty() && offset > 0)) {
        auto count = m_db.prepare("SELECT COUNT(*) FROM documents" + filter.where());
        filter.bindTo(count);
        count.step();
        total = count.integer(0);
    }
    return Json{{"items", items}, {"total", total}, {"limit", limit}, {"offset", offset}};
}

Json DocumentCatalog::detail(const Query& query)
{
    const std::string key = QueryFields(query).text("key");
    if (key.empty())
        throw ApiError(422, "Indiquez la clé du document (paramètre « key »).");
    auto row = m_db.query(std::string("SELECT ") + documentColumns + " FROM documents WHERE doc_key = ?", key);
    if (!row.step())
        throw ApiError(404, "Document introuvable.");
    Json item = documentJson(row);

    // Links are taken in both directions, with ?1 used twice so that the key is bound once. The
    // inner joins leave out a link when either of its documents is not in the table.
    auto links = m_db.query("SELECT l.source_doc_key, s.type_doc, s.piece, l.target_doc_key, t.type_doc, t.piece "
                            "FROM document_links l JOIN documents s ON s.doc_key = l.source_doc_key "
                            "JOIN documents t ON t.doc_key = l.target_doc_key "
                            "WHERE l.target_doc_key = ?1 OR l.source_doc_key = ?1 ORDER BY s.type_doc, s.piece",
                            key);
    Json list = Json::array();
    while (links.step()) {
        list.push_back(Json{{"source_doc_key", links.text(0)},
                            {"source_type_doc", links.integer(1)},
                            {"source_piece", links.text(2)},
                            {"target_doc_key", links.text(3)},
                            {"target_type_doc", links.integer(4)},
                            {"target_piece", links.text(5)}});
    }
    item["document_links"] = list;
    return Json{{"item", item}};
}

Json DocumentCatalog::clients(const Query& query)
{
    const QueryFields fields(query);
    const std::string q = fields.text("q", 100);
    const auto limit = fields.integer("limit", 30, 1, 200, "Limite invalide : de 1 à 200.");
    SqlFilter filter;
    if (!q.empty()) {
        const std::string pattern = containsPattern(q);
        filter.add("(code LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\')", {pattern, pattern});
    }
    auto rows = m_db.prepare("SELECT code, name FROM clients" + filter.where() + " ORDER BY name, code LIMIT ?");
    rows.bind(filter.bindTo(rows), limit);
    Json items = Json::array();
    while (rows.step())
        items.push_back(Json{{"code", rows.text(0)}, {"name", rows.text(1)}});
    return Json{{"items", items}};
}

std::optional<DocumentState> DocumentCatalog::find(const std::string& docKey)
{
    // The first six columns are stored values and the seventh is computed from openExpression. The
    // stored ones are only as fresh as the last refresh().
    auto row = m_db.query(
        std::string("SELECT doc_key, client_code, amount_source, status, remaining_cents, unreconciled_cents, ")
            + openExpression + " FROM documents WHERE doc_key = ?",
        docKey);
    if (!row.step())
        return std::nullopt;
    // Filled by position, so the column order above must match the member order of DocumentState.
    return DocumentState{row.text(0),    row.text(1),    row.text(2),   row.text(3),
                         row.integer(4), row.integer(5), row.integer(6)};
}

bool DocumentCatalog::clientExists(const std::string& code)
{
    return m_db.scalar(0, "SELECT COUNT(*) FROM clients WHERE code = ?", code) > 0;
}

void DocumentCatalog::refresh(const std::string& docKey)
{
    // Shared by both updates, so that they cover the same documents.
    const std::string scope = docKey.empty() ? std::string() : " WHERE doc_key = ?1";
    // Voided payments count in neither sum, and each remaining one counts in exactly one of them
    // depending on its reconciled flag. COALESCE brings a document back to 0 when its last payment
    // goes.
    auto sums = m_db.prepare(
        "UPDATE documents SET "
        "reconciled_cents = COALESCE((SELECT SUM(amount_cents) FROM movements m WHERE m.doc_key = documents.doc_key "
        "AND m.kind = 'versement' AND m.voided = 0 AND m.reconciled = 1), 0), "
        "unreconciled_cents = COALESCE((SELECT SUM(amount_cents) FROM movements m WHERE m.doc_key = "
        "documents.doc_key AND m.kind = 'versement' AND m.voided = 0 AND m.reconciled = 0), 0)"
        + scope);
    // With a net of 10000, 2000 settled in Sage, 3000 reconciled and 1500 unreconciled, 5000 is
    // open and 3500 remains, hence non_soldee. Had 6000 been unreconciled, the difference would be
    // -1000: the remainder is held at 0 and the status is soldee.
    auto balance =
        m_db.prepare(std::string("UPDATE documents SET remaining_cents = MAX(0, ") + openExpression
                     + " - unreconciled_cents), status = CASE WHEN amount_source = 'indisponible' THEN "
                       "'indetermine' WHEN "
                     + openExpression + " - unreconciled_cents <= 0 THEN 'soldee' ELSE 'non_soldee' END" + scope);
    // Without the WHERE clause the statements have no parameter, so there is nothing to bind.
    if (!docKey.empty()) {
        sums.bind(1, docKey);
        balance.bind(1, docKey);
    }
    // The sums must be written before the balance runs, since the second statement reads the
    // columns the first one sets.
    while (stepInRange(sums)) { }
    while (stepInRange(balance)) { }
    // SQLite's subtraction turns a result out of range into a float instead of
    // failing, and the column keeps it as such.
    auto inexact = m_db.prepare("SELECT COUNT(*) FROM documents WHERE typeof(remaining_cents) <> 'integer'"
                                + (docKey.empty() ? std::string() : " AND doc_key = ?1"));
    if (!docKey.empty())
        inexact.bind(1, docKey);
    inexact.step();
    // The updates have already run at this point. A caller must hold them in an open transaction,
    // as the movement code does, so that this refusal comes before the commit.
    if (inexact.integer(0) > 0)
        refuseTotalOutOfRange();
}

}  // namespace ledravine::sandbox
