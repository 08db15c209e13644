/*
 * Creates the SQLite tables, indexes and triggers, and brings an older database up to the current
 * form. The macros are SQL fragments pasted into the schema text, so that adding a row to a daily
 * figure and taking it away use the same expression. Writes to documents and movements then keep
 * invoice_days, day_counts and day_cash in step through triggers, with no work for the calling
 * code. ensureSchema has to run before anything else reads the tables, isUnseeded included.
 */
#include "cash_schema.h"

#include "database.h"

#include <string>

namespace ledravine::sandbox {

namespace {

// The signed effect of a movement row on the cash drawer: only cash counts, an
// entry adds, an exit takes away, a cancelled movement counts for nothing.
#define CASH_EFFECT(row)                                                                                               \
    "CASE WHEN " row ".method = 'especes' AND " row ".voided = 0 THEN CASE WHEN " row                                  \
    ".kind IN ('versement', 'fonds') THEN " row ".amount_cents ELSE -" row ".amount_cents END "                        \
    "ELSE 0 END"

// Stops the statement, as SQLite's SUM does, when `change` applied to the day's
// cash would no longer fit: SQLite's own arithmetic would silently turn the
// total into an inexact float.
#define REFUSE_OVERFLOW(day, change)                                                                                   \
    "SELECT RAISE(ABORT, 'integer overflow') FROM day_cash WHERE day = " day " AND typeof(net_cents " change           \
    ") <> 'integer';"

// What one invoice row brings to its day in invoice_days: paid, unpaid, and the
// unpaid remaining cents in their two parts.
#define INVOICE_PAID(row) "(" row ".status = 'soldee')"
// A comparison in SQLite yields 1 or 0, so the same text serves as a value to add in the triggers
// and as the argument of SUM in the rebuild. A row with neither of the two statuses counts in
// neither column.
#define INVOICE_UNPAID(row) "(" row ".status = 'non_soldee')"
// The whole multiples of 2^32 in the remaining cents, zero unless the invoice is unpaid. Integer
// division drops the fraction towards zero: 5 000 000 000 cents give 1, and -5 000 000 000 give
// -1. Summing these small numbers leaves ample room where a sum of the full amounts could
// overflow.
#define INVOICE_HIGH(row) "CASE WHEN " row ".status = 'non_soldee' THEN " row ".remaining_cents / 4294967296 ELSE 0 END"
// What the division leaves over: 705 032 704 for 5 000 000 000 cents. The remainder takes the sign
// of the amount, as the quotient does, so high times 4294967296 plus low gives back the exact
// amount for negative values too. Both macros must keep the same divisor and the same status test,
// or the two columns no longer describe the same invoices.
#define INVOICE_LOW(row) "CASE WHEN " row ".status = 'non_soldee' THEN " row ".remaining_cents % 4294967296 ELSE 0 END"

// Adds one row to its day, creating the day at its first invoice. In the conflict branch the plain
// names are the stored figures and excluded holds those of the row being added. The WHERE matters
// for updates: a document whose new type is neither 6 nor 7 selects nothing, so it is taken off
// its old day and added nowhere.
#define ADD_INVOICE(row)                                                                                               \
    "INSERT INTO invoice_days(day, paid, unpaid, unpaid_high, unpaid_low) SELECT " row                                 \
    ".date_doc, " INVOICE_PAID(row) ", " INVOICE_UNPAID(row) ", " INVOICE_HIGH(row) ", " INVOICE_LOW(                  \
        row) " WHERE " row ".type_doc IN (6, 7) ON CONFLICT(day) DO UPDATE SET paid = paid + excluded.paid, "          \
             "unpaid = unpaid + excluded.unpaid, unpaid_high = unpaid_high + excluded.unpaid_high, "                   \
             "unpaid_low = unpaid_low + excluded.unpaid_low;"

// The exact reverse of ADD_INVOICE; the short literals at the end join into one WHERE clause on
// the row's day and type. The type test keeps a document that was not an invoice before an update
// from being subtracted without ever having been added. When an unpaid invoice of 5 000 000 000
// cents becomes paid, removing OLD takes off unpaid 1, high 1 and low 705 032 704, then adding NEW
// brings paid 1 and zeros. A day left without invoices keeps its row, with zero figures.
#define REMOVE_INVOICE(row)                                                                                                \
    "UPDATE invoice_days SET paid = paid - " INVOICE_PAID(row) ", unpaid = unpaid - " INVOICE_UNPAID(                      \
        row) ", unpaid_high = unpaid_high - (" INVOICE_HIGH(row) "), unpaid_low = unpaid_low - (" INVOICE_LOW(row) ")"     \
                                                                                                                   " "     \
                                                                                                                   "W"     \
                                                                                                                   "H"     \
                                                                                                                   "E"     \
                                                                                                                   "R"     \
                                                                                                                   "E"     \
                                                                                                                   " "     \
                                                                                                                   "d"     \
                                                                                                                   "a"     \
                                                                                                                   "y"     \
                                                                                                                   " "     \
                                                                                                                   "="     \
                                                                                                                   " " row \
                                                                                                                   "."     \
                                                                                                                   "d"     \
                                                                                                                   "a"     \
                                                                                                                   "t"     \
                                                                                                                   "e"     \
                                                                                                                   "_"     \
                                                                                                                   "d"     \
                                                                                                                   "o"     \
                                                                                                                   "c"     \
                                                                                                                   " "     \
                                                                                                                   "A"     \
                                                                                                                   "N"     \
                                                                                                                   "D"     \
                                                                                                                   " " row \
                                                                                                                   "."     \
                                                                                                                   "t"     \
                                                                                                                   "y"     \
                                                                                                                   "p"     \
                                                                                                                   "e"     \
                                                                                                                   "_"     \
                                                                                                                   "d"     \
                                                                                                                   "o"     \
                                                                                                                   "c"     \
                                                                                                                   " "     \
                                                                                                                   "I"     \
                                                                                                                   "N"     \
                                                                                                                   " "     \
                                                                                                                   "("     \
                                                                                                                   "6"     \
                                                                                                                   ","     \
                                                                                                                   " "     \
                                                                                                                   "7"     \
                                                                                                                   ")"     \
                                                                                                                   ";"

// Each statement is skipped when its object exists, so the text can run on any database, but a
// changed table or trigger reaches an existing one only through a step in ensureSchema. The raw
// string is broken wherever a macro must expand. In the movement triggers the overflow check
// precedes the write it guards, and an update takes the OLD effect off its day before adding the
// NEW one: cancelling a cash entry of 10000 subtracts 10000, then adds 0. Cancelled movements
// still count in day_counts. The search index stores no text of its own, so its delete entries
// must carry the OLD values.
constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS accounts (
    username TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    role TEXT NOT NULL,
    owner INTEGER NOT NULL DEFAULT 0,
    can_edit INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
);

-- last_used_ms: milliseconds since the epoch, refreshed at most once an hour.
CREATE TABLE IF NOT EXISTS tokens (
    digest TEXT PRIMARY KEY,
    username TEXT NOT NULL REFERENCES accounts(username),
    created_at TEXT NOT NULL,
    last_used_ms INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tokens_by_user ON tokens(username);

CREATE TABLE IF NOT EXISTS clients (
    code TEXT PRIMARY KEY,
    name TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS clients_by_name ON clients(name);

-- Sage's documents as the bridge last read them. sage_settled_cents is what Sage
-- itself shows as paid; the reconciled, unreconciled, remaining and status
-- columns are derived from the payments and kept up to date with them.
CREATE TABLE IF NOT EXISTS documents (
    doc_key TEXT PRIMARY KEY,
    type_doc INTEGER NOT NULL,
    piece TEXT NOT NULL,
    client_code TEXT NOT NULL REFERENCES clients(code),
    client_name TEXT NOT NULL,
    date_doc TEXT NOT NULL,
    reference TEXT NOT NULL DEFAULT '',
    amount_source TEXT NOT NULL,
    net_cents INTEGER NOT NULL,
    sage_settled_cents INTEGER NOT NULL DEFAULT 0,
    reconciled_cents INTEGER NOT NULL DEFAULT 0,
    unreconciled_cents INTEGER NOT NULL DEFAULT 0,
    remaining_cents INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'non_soldee'
);
CREATE INDEX IF NOT EXISTS documents_by_date ON documents(date_doc, doc_key);
CREATE INDEX IF NOT EXISTS documents_by_status ON documents(status, date_doc, doc_key);
CREATE INDEX IF NOT EXISTS documents_by_type ON documents(type_doc, date_doc, doc_key);
CREATE INDEX IF NOT EXISTS documents_by_client ON documents(client_code, date_doc);
CREATE INDEX IF NOT EXISTS documents_by_piece ON documents(piece);
CREATE INDEX IF NOT EXISTS documents_invoice_totals ON documents(type_doc, date_doc, status, remaining_cents);

-- Substring search over the four texts a cashier may type, without reading every
-- document: a trigram index kept in step with the documents table.
CREATE VIRTUAL TABLE IF NOT EXISTS documents_search USING fts5(
    piece, client_code, client_name, reference,
    content = 'documents', tokenize = 'trigram'
);
CREATE TRIGGER IF NOT EXISTS documents_inserted AFTER INSERT ON documents BEGIN
    INSERT INTO documents_search(rowid, piece, client_code, client_name, reference)
        VALUES (NEW.rowid, NEW.piece, NEW.client_code, NEW.client_name, NEW.reference);
END;
CREATE TRIGGER IF NOT EXISTS documents_renamed
AFTER UPDATE OF piece, client_code, client_name, reference ON documents BEGIN
    INSERT INTO documents_search(documents_search, rowid, piece, client_code, client_name, reference)
        VALUES ('delete', OLD.rowid, OLD.piece, OLD.client_code, OLD.client_name, OLD.reference);
    INSERT INTO documents_search(rowid, piece, client_code, client_name, reference)
        VALUES (NEW.rowid, NEW.piece, NEW.client_code, NEW.client_name, NEW.reference);
END;
CREATE TRIGGER IF NOT EXISTS documents_deleted AFTER DELETE ON documents BEGIN
    INSERT INTO documents_search(documents_search, rowid, piece, client_code, client_name, reference)
        VALUES ('delete', OLD.rowid, OLD.piece, OLD.client_code, OLD.client_name, OLD.reference);
END;

-- Per-day invoice figures kept by triggers, so that the day's summary need not
-- read every invoice ever issued. The remaining cents are kept in two parts,
-- whole multiples of 2^32 and the rest, whose sums always fit: the total is put
-- together and checked by the reader, so that no document write is refused for
-- a total that only a summary would show.
CREATE TABLE IF NOT EXISTS invoice_days (
    day TEXT PRIMARY KEY,
    paid INTEGER NOT NULL,
    unpaid INTEGER NOT NULL,
    unpaid_high INTEGER NOT NULL,
    unpaid_low INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS invoices_inserted AFTER INSERT ON documents WHEN NEW.type_doc IN (6, 7) BEGIN
    )sql" ADD_INVOICE("NEW") R"sql(
END;
CREATE TRIGGER IF NOT EXISTS invoices_updated AFTER UPDATE OF type_doc, date_doc, status, remaining_cents ON documents
WHEN (OLD.type_doc IN (6, 7) OR NEW.type_doc IN (6, 7))
    AND (OLD.type_doc IS NOT NEW.type_doc OR OLD.date_doc IS NOT NEW.date_doc OR OLD.status IS NOT NEW.status
         OR OLD.remaining_cents IS NOT NEW.remaining_cents) BEGIN
    )sql" REMOVE_INVOICE("OLD") R"sql(
    )sql" ADD_INVOICE("NEW") R"sql(
END;
CREATE TRIGGER IF NOT EXISTS invoices_deleted AFTER DELETE ON documents WHEN OLD.type_doc IN (6, 7) BEGIN
    )sql" REMOVE_INVOICE("OLD") R"sql(
END;

CREATE TABLE IF NOT EXISTS document_links (
    source_doc_key TEXT NOT NULL REFERENCES documents(doc_key),
    target_doc_key TEXT NOT NULL REFERENCES documents(doc_key),
    PRIMARY KEY (source_doc_key, target_doc_key)
);
CREATE INDEX IF NOT EXISTS document_links_by_target ON document_links(target_doc_key);

CREATE TABLE IF NOT EXISTS movements (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    request_id TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    operation_day TEXT NOT NULL,
    amount_cents INTEGER NOT NULL,
    method TEXT NOT NULL,
    mode TEXT NOT NULL DEFAULT 'partiel',
    label TEXT NOT NULL DEFAULT '',
    client_code TEXT NOT NULL DEFAULT '',
    doc_key TEXT NOT NULL DEFAULT '',
    category TEXT NOT NULL DEFAULT '',
    payee TEXT NOT NULL DEFAULT '',
    external_ref TEXT NOT NULL DEFAULT '',
    note TEXT NOT NULL DEFAULT '',
    voided INTEGER NOT NULL DEFAULT 0,
    void_reason TEXT NOT NULL DEFAULT '',
    voided_by TEXT NOT NULL DEFAULT '',
    voided_at TEXT NOT NULL DEFAULT '',
    reconciled INTEGER NOT NULL DEFAULT 0,
    reconciled_by TEXT NOT NULL DEFAULT '',
    reconciled_at TEXT NOT NULL DEFAULT '',
    revision INTEGER NOT NULL DEFAULT 0,
    author TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS movements_by_day ON movements(operation_day, id);
CREATE INDEX IF NOT EXISTS movements_by_kind ON movements(kind, operation_day, id);
CREATE INDEX IF NOT EXISTS movements_by_doc ON movements(doc_key, id);
CREATE INDEX IF NOT EXISTS movements_by_client ON movements(client_code, id);

-- Per-day figures kept by triggers, so that totals and balances never need to
-- read every movement of a long period.
CREATE TABLE IF NOT EXISTS day_counts (
    day TEXT NOT NULL,
    kind TEXT NOT NULL,
    n INTEGER NOT NULL,
    PRIMARY KEY (day, kind)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS day_cash (
    day TEXT PRIMARY KEY,
    net_cents INTEGER NOT NULL
) WITHOUT ROWID;

CREATE TRIGGER IF NOT EXISTS movements_inserted AFTER INSERT ON movements BEGIN
    INSERT INTO day_counts(day, kind, n) VALUES (NEW.operation_day, NEW.kind, 1)
        ON CONFLICT(day, kind) DO UPDATE SET n = n + 1;
    )sql" REFUSE_OVERFLOW("NEW.operation_day", "+ (" CASH_EFFECT("NEW") ")") R"sql(
    INSERT INTO day_cash(day, net_cents) VALUES (NEW.operation_day, )sql" CASH_EFFECT("NEW") R"sql()
        ON CONFLICT(day) DO UPDATE SET net_cents = net_cents + excluded.net_cents;
END;

CREATE TRIGGER IF NOT EXISTS movements_updated
AFTER UPDATE OF kind, operation_day, amount_cents, method, voided ON movements BEGIN
    UPDATE day_counts SET n = n - 1 WHERE day = OLD.operation_day AND kind = OLD.kind;
    INSERT INTO day_counts(day, kind, n) VALUES (NEW.operation_day, NEW.kind, 1)
        ON CONFLICT(day, kind) DO UPDATE SET n = n + 1;
    )sql" REFUSE_OVERFLOW("OLD.operation_day", "- (" CASH_EFFECT("OLD") ")") R"sql(
    UPDATE day_cash SET net_cents = net_cents - ()sql" CASH_EFFECT("OLD") R"sql() WHERE day = OLD.operation_day;
    )sql" REFUSE_OVERFLOW("NEW.operation_day", "+ (" CASH_EFFECT("NEW") ")") R"sql(
    INSERT INTO day_cash(day, net_cents) VALUES (NEW.operation_day, )sql" CASH_EFFECT("NEW") R"sql()
        ON CONFLICT(day) DO UPDATE SET net_cents = net_cents + excluded.net_cents;
END;

CREATE TABLE IF NOT EXISTS closings (
    day TEXT PRIMARY KEY,
    expected_cents INTEGER NOT NULL,
    counted_cents INTEGER NOT NULL,
    difference_cents INTEGER NOT NULL,
    author TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS allocations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    movement_id INTEGER NOT NULL REFERENCES movements(id),
    old_doc_key TEXT NOT NULL,
    new_doc_key TEXT NOT NULL,
    author TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS allocations_by_movement ON allocations(movement_id, id);

CREATE TABLE IF NOT EXISTS corrections (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    movement_id INTEGER NOT NULL REFERENCES movements(id),
    revision INTEGER NOT NULL,
    author TEXT NOT NULL,
    created_at TEXT NOT NULL,
    reason TEXT NOT NULL,
    old_values TEXT NOT NULL,
    new_values TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS corrections_by_movement ON corrections(movement_id, id);

CREATE TABLE IF NOT EXISTS sync_requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    requested_by TEXT NOT NULL,
    created_at TEXT NOT NULL,
    ready_at_ms INTEGER NOT NULL,
    ready_at TEXT NOT NULL
);
-- The last finished reading is asked by every meta request.
CREATE INDEX IF NOT EXISTS sync_requests_by_ready ON sync_requests(ready_at_ms);
)sql";

// invoice_days from the documents as they stand, for a database made before it.
constexpr const char* rebuildInvoiceDays =
    "DELETE FROM invoice_days;"
    "INSERT INTO invoice_days(day, paid, unpaid, unpaid_high, unpaid_low) SELECT date_doc, "
    "SUM(" INVOICE_PAID("documents") "), SUM(" INVOICE_UNPAID("documents") "), SUM(" INVOICE_HIGH(
        "documents") "), SUM(" INVOICE_LOW("documents") ") FROM documents WHERE type_doc IN (6, 7) GROUP BY date_doc;";

#undef REMOVE_INVOICE
#undef ADD_INVOICE
#undef INVOICE_LOW
#undef INVOICE_HIGH
#undef INVOICE_UNPAID
#undef INVOICE_PAID
#undef REFUSE_OVERFLOW
#undef CASH_EFFECT

}  // namespace

// Runs the schema, then the upgrade steps the stored version number calls for, in rising order.
// The tests are separate rather than exclusive, so a database at version 1 goes through the steps
// for 2, 3 and 4 in one call. At version 4 only the schema text runs, and it finds everything in
// place. The last step fills invoice_days from the documents already stored, since the triggers
// only see later writes; it empties the table first, so no day is counted twice.
void ensureSchema(Database& db)
{
    // The number written once all steps are done. A change to an existing table or trigger needs
    // this raised and a new step testing for a lower version; raising it alone would mark old
    // databases as upgraded without changing them.
    constexpr std::int64_t version = 4;
    // One transaction covers the schema, the steps and the version number, which SQLite stores in
    // the database itself. A half-upgraded database therefore never carries the new number.
    Transaction unit(db);
    // Has to come before the steps, which rely on its objects: the rebuild needs invoice_days, and
    // the DROP TRIGGER statements would fail on a new database if the triggers had not just been
    // made.
    db.exec(schema);
    // SQLite reports 0 for a database that never set this, so a new one passes through every step
    // as well. On its empty tables the rebuilds find nothing to do.
    const std::int64_t found = db.scalar(0, "PRAGMA user_version");
    // A database made by an earlier build has documents the search index has
    // never seen.
    if (found < 1)
        db.exec("INSERT INTO documents_search(documents_search) VALUES ('rebuild')");
    // Its cash triggers may still let a day's total overflow: they are made
    // again as the schema now writes them.
    if (found < 2) {
        // Dropping is necessary because CREATE TRIGGER IF NOT EXISTS goes by the name alone and
        // would leave the older body in place.
        db.exec("DROP TRIGGER movements_inserted; DROP TRIGGER movements_updated;");
        // Only the two dropped triggers are made again; the other statements find their objects
        // and change nothing.
        db.exec(schema);
    }
    // Its tokens have no last use: they count as used now rather than sign
    // every cashier out at the upgrade.
    if (found < 3
        && db.scalar(0, "SELECT COUNT(*) FROM pragma_table_info('tokens') WHERE name = 'last_used_ms'") == 0) {
        // Reached only when the column is missing. A new database also has a version below 3, but
        // its tokens table was just created with the column, and adding it a second time would be
        // an error. The default of 0 would date every token to 1970, far past the idle limit,
        // hence the update. strftime gives seconds as text, so they are cast and multiplied: 1 700
        // 000 000 becomes 1 700 000 000 000 ms.
        db.exec("ALTER TABLE tokens ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0;"
                "UPDATE tokens SET last_used_ms = CAST(strftime('%s', 'now') AS INTEGER) * 1000;");
    }
    // Its invoices have no per-day figures yet.
    if (found < 4)
        db.exec(rebuildInvoiceDays);
    if (found < version)
        db.exec("PRAGMA user_version = " + std::to_string(version));
    // The steps and their version number become permanent together here; nothing that belongs to
    // the upgrade may come after.
    unit.commit();
}

// Goes by the accounts table alone: a single account, even a disabled one, makes the database
// count as seeded, whatever the other tables hold. The table must exist, so ensureSchema comes
// first.
bool isUnseeded(Database& db)
{
    return db.scalar(0, "SELECT COUNT(*) FROM accounts") == 0;
}

}  // namespace ledravine::sandbox
