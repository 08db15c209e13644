/*
 * Holds the wording of the reports section: the cards, the filter line and the sentences about the
 * day's balance and its closing. The functions keep no state beyond the constant list of cards;
 * they read the summary or closing they are given and return text, empty when there is nothing to
 * say. The prefill and the live difference serve the closing dialog, the others the view.
 */
#include "reports/report_texts.h"

#include "cash_api/cash_api.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"
#include "common/drawer_count.h"

namespace ledravine {

// Built on the first call and kept, so the reference stays valid. The view draws the cards in this
// order, and `report` is what ReportActions::report() switches on.
const QList<ReportCard>& reportCards()
{
    using Report = ReportCard::Report;
    static const QList<ReportCard> cards{
        {Report::Journal, QStringLiteral("Journal de caisse"),
         QStringLiteral("Mouvements et soldes de la période, selon le type choisi"), ui::icons::receiptLong},
        {Report::Payments, QStringLiteral("Versements"),
         QStringLiteral("Règlements clients et pièces Sage de la période"), ui::icons::callReceived},
        {Report::Expenses, QStringLiteral("Dépenses"),
         QStringLiteral("Sorties, catégories et bénéficiaires de la période"), ui::icons::callMade},
        {Report::Unsettled, QStringLiteral("Documents non soldés"),
         QStringLiteral("Solde estimé après versements LEDRAVINE"), ui::icons::pendingActions},
        {Report::Settled, QStringLiteral("Documents soldés"), QStringLiteral("Factures sans solde estimé restant"),
         ui::icons::checklist},
    };
    return cards;
}

// One filter is enough for both parts to be written, the unset one in words. With only the search
// "abc": "Journal : tous les types   •   Documents : toutes les factures   •   Recherche : abc".
QString filterLine(const QString& kindFilter, const QString& typeFilter, const QString& search)
{
    if (kindFilter.isEmpty() && typeFilter.isEmpty() && search.isEmpty())
        return {};
    QString line = QStringLiteral("Journal : ")
        + (kindFilter.isEmpty() ? QStringLiteral("tous les types") : kindLabel(kindFilter))
        + QStringLiteral("   •   Documents : ")
        + (typeFilter.isEmpty() ? QStringLiteral("toutes les factures") : QStringLiteral("type ") + typeFilter);
    if (!search.isEmpty())
        line += QStringLiteral("   •   Recherche : ") + search;
    return line;
}

// Reads the same "balance_cents" as closingPrefill() and countedDifferenceLine(), so the view and
// the closing dialog speak of one balance.
QString expectedBalanceLine(const JsonObject& summary)
{
    return QStringLiteral("Solde espèces attendu : ") + displayAmount(valueAt(summary, "balance_cents"));
}

// The view uses this to choose between the closing button and the sheet buttons.
bool dayIsOpen(const JsonObject& summary)
{
    return valueAt(summary, "closing").is_null();
}

QString closedDayLine(const JsonObject& summary)
{
    if (dayIsOpen(summary))
        return {};
    return QStringLiteral("Journée clôturée • Compté ")
        + displayAmount(valueAt(mapOf(valueAt(summary, "closing")), "counted_cents"));
}

QString closingTitle(const JsonObject& closing)
{
    const ClosingRecord record(closing);
    return record.day() + QStringLiteral(" • ") + money(record.countedCents()) + QStringLiteral(" F");
}

QString closingSubtitle(const JsonObject& closing)
{
    const ClosingRecord record(closing);
    return QStringLiteral("Attendu ") + money(record.expectedCents()) + QStringLiteral(" F • Écart ")
        + money(record.differenceCents()) + QStringLiteral(" F");
}

// Goes through cents, not through the displayed text: 1234550 gives "12345.50", without the blanks
// that group thousands.
QString closingPrefill(const JsonObject& summary)
{
    return plainAmount(centsOf(valueAt(summary, "balance_cents")));
}

QString countedDifferenceLine(const QString& typed, const JsonObject& summary)
{
    const std::optional<qint64> counted = readTypedAmount(typed);
    // Text that cannot be read as an amount gives no line, where taking it for 0 would show a
    // false difference.
    if (!counted)
        return {};
    return differenceLine(*counted, centsOf(valueAt(summary, "balance_cents")));
}

}  // namespace ledravine
