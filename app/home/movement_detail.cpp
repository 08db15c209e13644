/*
 * Works out what the detail window of a movement shows: title, lines and buttons. The lines depend
 * on the record alone, while the buttons also depend on the user's rights and on whether the day
 * is closed. movementDetail() bundles them with the record itself, so the window needs no further
 * reading of the JSON to be drawn.
 */
#include "home/movement_detail.h"

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"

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

// The order here is the order on screen. The prefixes are UTF-8 bytes with accents, hence the
// fromUtf8() where they are used.
constexpr std::array<OptionalLine, 6> optionalLines{{
    {"client_code", "Client : "},
    {"doc_key", "Pièce : "},
    {"category", "Catégorie : "},
    {"payee", "Bénéficiaire : "},
    {"external_ref", "Référence : "},
    {"note", "Note : "},
}};

bool isPayment(const JsonObject& movement)
{
    return textAt(movement, "kind") == QLatin1String("versement");
}

}  // namespace

QString detailTitle(const JsonObject& movement)
{
    return kindLabel(textAt(movement, "kind")) + QStringLiteral(" N° ") + textAt(movement, "id");
}

QList<DetailLine> detailLines(const JsonObject& movement)
{
    using Role = DetailLine::Role;
    QList<DetailLine> lines;
    // The first three lines are added unconditionally, even when the record has no label; the
    // optional ones follow only when they have a text.
    lines.append({textAt(movement, "operation_day") + QStringLiteral(" • ") + displayAmount(valueAt(movement, "amount_cents")),
                  Role::Headline});
    lines.append({QStringLiteral("Mode : ") + methodLabel(valueAt(movement, "method")), Role::Plain});
    lines.append({QStringLiteral("Libellé : ") + textAt(movement, "label"), Role::Plain});
    for (const auto& line : optionalLines) {
        const QString value = textAt(movement, line.key);
        if (!value.isEmpty())
            lines.append({QString::fromUtf8(line.prefix) + value, Role::Plain});
    }
    if (flagAt(movement, "voided"))
        lines.append({QStringLiteral("Annulé : ") + textAt(movement, "void_reason"), Role::Cancelled});
    if (flagAt(movement, "reconciled"))
        lines.append({QStringLiteral("Rapproché avec Sage"), Role::Reconciled});
    // One line for each correction, in the order of the record, comparing the amount before and
    // after it.
    for (const auto& correction : listOf(valueAt(movement, "edit_history"))) {
        const QString before = money(valueAt(valueAt(correction, "old_values"), "amount_cents"));
        const QString after = money(valueAt(valueAt(correction, "new_values"), "amount_cents"));
        // The arguments are passed in a single arg() call on purpose: chained calls would also
        // replace a marker such as %1 typed into the reason or the author's name.
        lines.append({QStringLiteral("Correction par %1 (%2) : %3 F → %4 F. Motif : %5")
                          .arg(textAt(correction, "author"), textAt(correction, "created_at"), before, after,
                               textAt(correction, "reason")),
                      Role::History});
    }
    for (const auto& allocation : listOf(valueAt(movement, "allocation_history"))) {
        lines.append({QStringLiteral("Affectation : %1 → %2 (%3)")
                          .arg(textAt(allocation, "old_doc_key"), textAt(allocation, "new_doc_key"),
                               textAt(allocation, "created_at")),
                      Role::History});
    }
    return lines;
}

QList<DetailButton> detailButtons(const JsonObject& movement, const CashApi& api)
{
    const bool payment = isPayment(movement);
    // A movement that is cancelled or already reconciled counts as no longer open. It then keeps
    // only the close and print buttons, whatever the user's rights are, since each later condition
    // requires this flag.
    const bool open = !flagAt(movement, "voided") && !flagAt(movement, "reconciled");
    QList<DetailButton> buttons{
        {DetailAction::Close, QStringLiteral("Fermer"), true, false},
        {DetailAction::Pdf, QStringLiteral("PDF"), false, false},
        {DetailAction::Excel, QStringLiteral("Excel"), false, false},
    };
    // The one button that strictly needs the editing right; reconciling and reallocating ask only
    // for an open payment.
    if (api.canEditMovements() && payment && open)
        buttons.append({DetailAction::Edit, QStringLiteral("Modifier"), true, false});
    // Reconciling needs a document to match against, so a payment without a doc_key is offered
    // reallocation but not this.
    if (payment && !textAt(movement, "doc_key").isEmpty() && open)
        buttons.append({DetailAction::Reconcile, QStringLiteral("Rapprocher Sage"), true, false});
    if (payment && open)
        buttons.append({DetailAction::Reallocate, QStringLiteral("Réaffecter"), true, false});
    // Holds for expenses too. On a day not yet closed every user gets the button; once the day is
    // closed, only those who may edit movements do. An open expense of a closed day thus leaves an
    // ordinary user with Close, PDF and Excel.
    if (open && (!api.isDayClosed(textAt(movement, "operation_day")) || api.canEditMovements()))
        buttons.append({DetailAction::Reverse, QStringLiteral("Annuler"), true, true});
    return buttons;
}

MovementDetail movementDetail(const JsonObject& movement, const CashApi& api)
{
    return MovementDetail{detailTitle(movement), detailLines(movement), detailButtons(movement, api), movement};
}

}  // namespace ledravine
