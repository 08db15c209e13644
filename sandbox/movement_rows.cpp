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
    const std::string day = row.text(2);
    Json movement{{"id", row.integer(0)},
                  {"kind", row.text(1)},
                  {"operation_day", day},
                  {"amount_cents", row.integer(3)},
                  {"method", row.text(4)},
                  {"mode", row.text(5)},
                  {"label", row.text(6)},
                  {"client_code", row.text(7)},
                  {"doc_key", row.text(8)},
                  {"category", row.text(9)},
                  {"payee", row.text(10)},
                  {"external_ref", row.text(11)},
                  {"note", row.text(12)},
                  {"voided", row.integer(13) != 0},
                  {"void_reason", row.text(14)},
                  {"reconciled", row.integer(15) != 0},
                  {"closed", DayLedger::isLocked(day, lockedUntil)},
                  {"revision", row.integer(16)},
                  {"author", row.text(17)},
                  {"created_at", row.text(18)}};
    if (!row.isNull(19)) {
        movement["document_type_doc"] = row.integer(20);
        movement["document_net_cents"] = row.integer(21);
        movement["document_remaining_cents"] = row.integer(22);
        movement["document_amount_source"] = row.text(23);
        movement["document_piece"] = row.text(24);
    }
    return movement;
}

}  // namespace ledravine::sandbox
