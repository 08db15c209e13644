/*
 * Turns one movement record into plain data for a detail dialog: a title, text lines tagged with a
 * role, and buttons tagged with an action and flags. No widget is touched and no action runs here.
 * The lines depend on the record alone, while the buttons also depend on the session held by
 * CashApi. movementDetail() joins the parts and puts the record beside them, so that whoever
 * handles the chosen action has the data it was offered for.
 */
#include "movements/movement_detail.h"

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"

#include <array>
#include <string_view>

namespace ledravine {

namespace {

// The optional lines, each shown only when its key holds a non-empty text.
struct OptionalLine
{
    std::string_view key;
    const char* prefix;
};

// The order here is the order on screen. The size is written out, so adding a line means raising
// the 6 as well.
constexpr std::array<OptionalLine, 6> optionalLines{{
    {"client_code", "Client : "},
    {"doc_key", "Pièce : "},
    {"category", "Catégorie : "},
    {"payee", "Bénéficiaire : "},
    {"external_ref", "Référence : "},
    {"note", "Note : "},
}};

}  // namespace

// Unlike the card's title, this one has no mark for a cancelled movement; detailLines() gives that
// a line of its own.
QString detailTitle(const JsonObject& movement)
{
    const MovementRecord record(movement);
    return kindLabel(record.kind()) + QStringLiteral(" N° ") + record.idText();
}

QList<DetailLine> detailLines(const JsonObject& movement)
{
    using Role = DetailLine::Role;
    const MovementRecord record(movement);
    QList<DetailLine> lines;
    lines.append({record.operationDay() + QStringLiteral(" • ") + displayAmount(record.amountCents()), Role::Headline});
    lines.append({QStringLiteral("Mode : ") + methodLabel(record.method()), Role::Plain});
    lines.append({QStringLiteral("Libellé : ") + record.label(), Role::Plain});
    for (const auto& line : optionalLines) {
        const QString value = textAt(movement, line.key);
        if (!value.isEmpty())
            lines.append({QString::fromUtf8(line.prefix) + value, Role::Plain});
    }
    // The flag decides, not the reason: a cancelled movement without a reason still gets its line,
    // with nothing after the colon.
    if (record.voided())
        lines.append({QStringLiteral("Annulé : ") + record.voidReason(), Role::Cancelled});
    if (record.reconciled())
        lines.append({QStringLiteral("Rapproché avec Sage"), Role::Reconciled});
    for (const auto& correction : record.editHistory()) {
        // The amounts sit one level down, inside "old_values" and "new_values". The format below
        // adds the "F" to them itself, whereas displayAmount() in the headline already brings the
        // currency.
        const QString before = money(valueAt(valueAt(correction, "old_values"), "amount_cents"));
        const QString after = money(valueAt(valueAt(correction, "new_values"), "amount_cents"));
        // Passing all values to one arg() call replaces the markers in a single pass, so a "%1"
        // typed into a reason stays as text. Chained calls would expand it.
        lines.append({QStringLiteral("Correction par %1 (%2) : %3 F → %4 F. Motif : %5")
                          .arg(textAt(correction, "author"), textAt(correction, "created_at"), before, after,
                               textAt(correction, "reason")),
                      Role::History});
    }
    for (const auto& allocation : record.allocationHistory()) {
        lines.append({QStringLiteral("Affectation : %1 → %2 (%3)")
                          .arg(textAt(allocation, "old_doc_key"), textAt(allocation, "new_doc_key"),
                               textAt(allocation, "created_at")),
                      Role::History});
    }
    return lines;
}

QList<DetailButton> detailButtons(const JsonObject& movement, const CashApi& api)
{
    const MovementRecord record(movement);
    const bool payment = record.isPayment();
    const bool open = record.isOpen();
    // These three are offered whatever the record's state. The appended ones follow in a fixed
    // order: an open payment with a document key and the correction right gets all seven buttons.
    QList<DetailButton> buttons{
        {DetailAction::Close, QStringLiteral("Fermer"), true, false},
        {DetailAction::Pdf, QStringLiteral("PDF"), false, false},
        {DetailAction::Excel, QStringLiteral("Excel"), false, false},
    };
    if (api.canEditMovements() && payment && open)
        buttons.append({DetailAction::Edit, QStringLiteral("Modifier"), true, false});
    if (payment && !record.docKey().isEmpty() && open)
        buttons.append({DetailAction::Reconcile, QStringLiteral("Rapprocher Sage"), true, false});
    if (payment && open)
        buttons.append({DetailAction::Reallocate, QStringLiteral("Réaffecter"), true, false});
    // A closed day blocks the cancellation unless the session may correct movements. An open
    // movement that is not a payment, on a day not closed, therefore gets four buttons: the three
    // above and this one.
    if (open && (!api.isDayClosed(record.operationDay()) || api.canEditMovements()))
        buttons.append({DetailAction::Reverse, QStringLiteral("Annuler"), true, true});
    return buttons;
}

MovementDetail movementDetail(const JsonObject& movement, const CashApi& api)
{
    return MovementDetail{detailTitle(movement), detailLines(movement), detailButtons(movement, api), movement};
}

}  // namespace ledravine
