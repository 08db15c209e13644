#include "movement_rows.h"

#include "database.h"
#include "day_ledger.h"

namespace ledravine::sandbox {

const char* const movementSelect =
    "SELECT m.id, m.kind, m.operation_day, m.amount_cents, m.method, m.mode, m.label, m.client_code, m.doc_key, "
    "m.category, m.payee, m.external_ref, m.note, m.voided, m.void_reason, m.reconciled, m.revision, m.author, "
    "m.created_at, d.doc_key, d.type_doc, d.net_cents, d.remaining_cents, d.amount_source, d.piece "
    "FROM movements m LEFT JOIN documents d ON d.doc_key = m.doc_key ";

Json movementJson(const Statement& row, const std::string& lockedUntil)
{
    const bool linked = !row.isNull(19);
    // Fields are added one by one into room made beforehand: the braced form
    // builds a small array for every field first, and a day's report of a
    // thousand movements spent most of its time allocating and freeing those.
    Json movement(Json::value_t::object);
    auto& fields = movement.get_ref<Json::object_t&>();
    fields.reserve(linked ? 25 : 20);
    const auto add = [&fields](const char* name, Json value) { fields.emplace(name, std::move(value)); };
    std::string day = row.text(2);
    const bool closed = DayLedger::isLocked(day, lockedUntil);
    add("id", row.integer(0));
    add("kind", row.text(1));
    add("operation_day", std::move(day));
    add("amount_cents", row.integer(3));
    add("method", row.text(4));
    add("mode", row.text(5));
    add("label", row.text(6));
    add("client_code", row.text(7));
    add("doc_key", row.text(8));
    add("category", row.text(9));
    add("payee", row.text(10));
    add("external_ref", row.text(11));
    add("note", row.text(12));
    add("voided", row.integer(13) != 0);
    add("void_reason", row.text(14));
    add("reconciled", row.integer(15) != 0);
    add("closed", closed);
    add("revision", row.integer(16));
    add("author", row.text(17));
    add("created_at", row.text(18));
    if (linked) {
        add("document_type_doc", row.integer(20));
        add("document_net_cents", row.integer(21));
        add("document_remaining_cents", row.integer(22));
        add("document_amount_source", row.text(23));
        add("document_piece", row.text(24));
    }
    return movement;
}

}  // namespace ledravine::sandbox
