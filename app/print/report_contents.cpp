/*
 * Builds the content of four cash reports (journal, documents list, movement voucher, closing
 * sheet), each in two forms: a ReportDocument of text, line and table blocks, and a
 * WorkbookContent of cells. Every builder works from its arguments alone and returns a new value,
 * so calls need no order. JSON records are read through thin record wrappers, then passed through
 * shared helpers for titles, column headers, labels and totals, which keeps the two forms of a
 * report in step. The page form turns amounts into text, while the workbook form keeps them as
 * numeric cells. Unreadable history or movement numbers stop a report with a CashError.
 */
#include "print/report_contents.h"

#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"

#include <QDateTime>

#include <limits>

namespace ledravine {

namespace {

// The wide separator between items of a subtitle, a totals line or the voucher's foot;
// journalLabel and the voucher's continued title use a narrower bullet of their own.
const QString kItemSeparator = QStringLiteral("   •   ");

// a + b, held at the ends of the range instead of wrapping: a report of
// absurd amounts prints absurd totals, never wrapped ones.
qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The builtin returns true on overflow, so the plain sum is returned only when it fits in 64
    // bits.
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Two numbers overflow only when they have the same sign, so the sign of `b` alone tells which
    // end was passed: the maximum plus 1 stays at the maximum, the minimum plus -1 stays at the
    // minimum.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// French keeps the singular for 0 and 1, so the "s" starts at 2: "0 mouvement dans la période.",
// "2 mouvements dans la période." The noun must be one that forms its plural with a plain "s".
QString countLine(qsizetype count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count >= 2 ? QStringLiteral("s") : QString())
        + QStringLiteral(" dans la période.");
}

// The strings are taken by value and moved into the header. The last field starts empty; of the
// four reports only the voucher sets `continued` afterwards.
ReportHeader headerOf(const ReportSession& session, QString title, QString period, QString subtitle)
{
    return {headerTexts(session.company, session.sessionCompany), std::move(title), std::move(period),
            std::move(subtitle), QString()};
}

// Used by the three reports whose frame has pageFooter on; the voucher turns it off and sets no
// footer.
QString footerOf(const ReportSession& session)
{
    return footerText(session.company, session.sessionCompany, session.username);
}

// The list under `key`, or an empty one when the key is absent or null.
// Anything else is a record the voucher cannot print truthfully.
JsonList historyAt(const JsonObject& movement, std::string_view key)
{
    const Json& value = valueAt(movement, key);
    if (value.is_null())
        return {};
    // Failing here, rather than treating the value as empty, keeps a voucher from being issued
    // with its corrections silently left out.
    if (!value.is_array())
        throw CashError(QStringLiteral("Historique du mouvement illisible : le bon ne peut pas être imprimé."));
    JsonList entries;
    // An entry that is not an object becomes an empty object instead of being dropped: the callers
    // can look up keys in every entry, and the number of history lines still matches the record.
    for (const Json& entry : value)
        entries.push_back(entry.is_object() ? entry : JsonObject::object());
    return entries;
}

QString clientOf(const DocumentRecord& record)
{
    return record.clientCode() + QLatin1Char(' ') + record.clientName();
}

// Decides both the star on a row and, through documentTotals, the note that explains it, so the
// two cannot disagree.
bool estimatedFromLines(const DocumentRecord& record)
{
    return record.amountSource() == QLatin1String("lignes_ttc");
}

// The four sums of a documents report, each amount read as its row prints
// it, and whether one value was estimated from the document's lines.
struct DocumentTotals
{
    // Sums are in cents and start at zero, which is also what an empty list of documents gives.
    qint64 net = 0;
    qint64 sagePaid = 0;
    qint64 unreconciled = 0;
    qint64 remaining = 0;
    bool estimated = false;
};

// Called by both the printed report and the workbook, so their TOTAL rows come from the same
// figures.
DocumentTotals documentTotals(const JsonList& documents)
{
    DocumentTotals totals;
    for (const JsonObject& entry : documents) {
        const DocumentRecord record(entry);
        // Each amount is converted to whole cents before it is added, so no rounding builds up
        // over a long list; saturatedSum holds the result at the range ends.
        totals.net = saturatedSum(totals.net, centsOf(record.netCents()));
        totals.sagePaid = saturatedSum(totals.sagePaid, centsOf(record.sagePaidCents()));
        totals.unreconciled = saturatedSum(totals.unreconciled, centsOf(record.unreconciledCents()));
        totals.remaining = saturatedSum(totals.remaining, centsOf(record.remainingCents()));
        // Once true it stays true: a single estimated document among hundreds is enough to call
        // for the note.
        totals.estimated = totals.estimated || estimatedFromLines(record);
    }
    return totals;
}

// Seven columns. The rows of documentsDocument and documentsWorkbook, their TOTAL rows and the
// table widths follow this order by position, so a column added or moved here must change in all
// of them.
QStringList documentsHeaders(const QString& typeCode)
{
    return {QStringLiteral("Date"),
            QStringLiteral("Pièce"),
            QStringLiteral("Client"),
            invoicesOnly(typeCode) ? QStringLiteral("Valeur facture") : QStringLiteral("Valeur pièce"),
            QStringLiteral("Réglé Sage"),
            QStringLiteral("Versements caisse"),
            QStringLiteral("Reste")};
}

// Nine columns, matched by position with journalRow, with the widths in journalDocument and with
// the rows of journalWorkbook; change them together.
QStringList journalHeaders()
{
    return {QStringLiteral("Date"),        QStringLiteral("N°"),
            QStringLiteral("Type"),        QStringLiteral("Libellé / pièce"),
            QStringLiteral("Mode"),        QStringLiteral("Entrée"),
            QStringLiteral("Sortie"),      QStringLiteral("Valeur facture"),
            QStringLiteral("Reste actuel")};
}

// The "Libellé / pièce" text: the label, " • " and the document, " (ANNULÉ)".
QString journalLabel(const MovementRecord& record)
{
    // For example, label "Acompte" on document "F12" of a voided movement gives "Acompte • F12
    // (ANNULÉ)". The voided mark matters because the amount of such a row is left blank.
    QString label = record.label();
    if (!record.docKey().isEmpty())
        label += QStringLiteral(" • ") + record.docKey();
    if (record.voided())
        label += QStringLiteral(" (ANNULÉ)");
    return label;
}

// Turns cents into a number in the main unit, so 12345 becomes 123.45. The double is for the
// workbook cell only; sums are done in integer cents before this point.
Cell centsCell(qint64 cents)
{
    return Cell::ofNumber(double(cents) / 100.0);
}

// Two places to sign side by side, "Signature caisse : ____…", at the foot
// of a one-page report.
TextBlock signatureLine(const QString& left, const QString& right)
{
    const QString place = QStringLiteral(" : ") + QString(20, QLatin1Char('_'));
    return TextBlock{left + place + QString(5, QLatin1Char(' ')) + right + place};
}

// What the sheet prints for a figure of the count it could not work out.
const QString kOutOfRange = QStringLiteral("—");

QString countedPieces(qint64 pieces)
{
    return groupThousands(QString::number(pieces));
}

// Tests for presence, not for zero: a count of 0 cents is shown as an amount, and only a missing
// result becomes the dash.
QString countedAmount(std::optional<qint64> cents)
{
    return cents ? displayAmount(Json(*cents)) : kOutOfRange;
}

QString closingTitle()
{
    return QStringLiteral("Fiche de clôture de caisse");
}

}  // namespace

// ---- Cash journal -------------------------------------------------------

QList<MethodTotals> totalsByMethod(const JsonList& movements)
{
    // Methods come out in the order they first appear in the movements, which is the order of the
    // printed lines and of the workbook's detail rows.
    QList<MethodTotals> totals;
    for (const JsonObject& movement : movements) {
        // Voided movements are skipped before their method is looked up, so a method used only by
        // voided movements gets no entry at all.
        const MovementRecord record(movement);
        if (record.voided())
            continue;
        // Grouping is on the method's raw text, not on its label; the callers turn it into a label
        // when they print.
        const QString method = textOf(record.method());
        auto entry = std::find_if(totals.begin(), totals.end(), [&method](const MethodTotals& totalsOfMethod) {
            return totalsOfMethod.method == method;
        });
        if (entry == totals.end()) {
            totals.append({method});
            // Appending may move the list's storage and invalidate the iterator from the search,
            // so it is taken again from the new end.
            entry = totals.end() - 1;
        }
        const QString kind = record.kind();
        // Anything that is neither a payment nor a deposit is counted as an exit. With one method,
        // a payment of 5000, a deposit of 2000 and an expense of 1000 give 5000, 2000 and 1000 in
        // the three counters. The reference picks the counter once, so the sum below is written a
        // single time.
        qint64& counter = kind == kinds::payment ? entry->paymentsCents
            : kind == kinds::deposit             ? entry->otherEntriesCents
                                                 : entry->exitsCents;
        // Summed as the row prints it, so that a total always adds up its rows.
        counter = saturatedSum(counter, centsOf(record.amountCents()));
    }
    return totals;
}

// Tells whether the movement is tied to an invoice, type 6 or 7 as in docTypeLabel. An absent,
// null or textual type means no.
bool hasInvoice(const JsonObject& movement)
{
    // The record wrapper is a temporary that is gone after this statement. If documentTypeDoc()
    // returns a reference, it has to lead into `movement` itself and not into the wrapper.
    const Json& type = MovementRecord(movement).documentTypeDoc();
    if (!type.is_number())
        return false;
    // Read as a double so that 6 and 6.0 both match while 6.5 does not, as a cast to integer would
    // allow.
    const double value = type.get<double>();
    return value == 6 || value == 7;
}

// An empty result means "nothing to show" and leaves a blank cell; an invoice with 0 remaining
// returns 0, which is printed. Both the invoice type and a numeric value are required, so amounts
// on order or delivery documents are left blank.
std::optional<qint64> invoiceCents(const JsonObject& movement, std::string_view key)
{
    const Json& value = valueAt(movement, key);
    if (!hasInvoice(movement) || !value.is_number())
        return std::nullopt;
    return integerOf(value);
}

// Only expenses and payments have a title of their own. Other kinds keep the general title, and
// journalSubtitle names the kind.
QString journalTitle(const QString& kind)
{
    if (kind == kinds::expense)
        return QStringLiteral("Dépenses");
    if (kind == kinds::payment)
        return QStringLiteral("Versements");
    return QStringLiteral("Journal de caisse");
}

QString journalSubtitle(const QString& kind)
{
    return QStringLiteral("Type : ") + (kind.isEmpty() ? QStringLiteral("Tous les mouvements") : kindLabel(kind));
}

// The name carries the kind's raw value, not its French label, and the days as they were given. No
// extension is added here.
QString journalFileStem(const QString& kind, const QString& firstDay, const QString& lastDay)
{
    return QStringLiteral("LEDRAVINE-") + (kind.isEmpty() ? QStringLiteral("journal") : kind) + QLatin1Char('-')
        + firstDay + QLatin1Char('-') + lastDay;
}

// Returns the nine cells in the order of journalHeaders, already formatted as text;
// journalWorkbook builds its own rows because it needs numbers.
QStringList journalRow(const JsonObject& movement)
{
    const MovementRecord record(movement);
    const QString label = journalLabel(record);
    const bool entry = isEntryKind(record.kind());
    // A voided movement leaves both the entry and the exit column blank, in line with
    // totalsByMethod, which does not count it. Its invoice columns are still filled.
    const QString amount = record.voided() ? QString() : money(record.amountCents());
    const std::optional<qint64> net = invoiceCents(movement, "document_net_cents");
    const std::optional<qint64> remaining = invoiceCents(movement, "document_remaining_cents");
    QString netText;
    if (net) {
        // The star marks a net amount that was worked out from the document's lines. It can only
        // be added here, where the amount is text; the workbook cell stays a bare number.
        netText = money(*net);
        if (record.documentAmountSource() == QLatin1String("lignes_ttc"))
            netText += QLatin1Char('*');
    }
    return {record.operationDay(),
            record.idText(),
            kindLabel(record.kind()),
            label,
            methodLabel(record.method()),
            entry ? amount : QString(),
            entry ? QString() : amount,
            netText,
            remaining ? money(*remaining) : QString()};
}

ReportDocument journalDocument(const JournalData& data, const ReportSession& session)
{
    ReportDocument document;
    document.frame = {.landscape = true, .margin = 30, .headerOnEveryPage = true, .pageFooter = true};
    document.header =
        headerOf(session, journalTitle(data.kind), periodLine(data.firstDay, data.lastDay), journalSubtitle(data.kind));
    document.footer = footerOf(session);

    QList<ReportBlock>& body = document.body;
    // The balances are shown only when no kind is selected: a list limited to expenses, say, would
    // not account for the change between the opening and the final balance. The two figures come
    // from two separate daily reports, one for each end of the period.
    if (data.kind.isEmpty()) {
        body << TextBlock{QStringLiteral("Solde d’ouverture espèces : ")
                          + displayAmount(DailyReport(data.openingReport).openingCents())}
             << TextBlock{QStringLiteral("Solde final espèces : ")
                          + displayAmount(DailyReport(data.closingReport).balanceCents())}
             << GapBlock{10};
    }
    // Counts every listed movement, voided ones included, since they appear as rows too.
    body << TextBlock{countLine(qsizetype(data.movements.size()), QStringLiteral("mouvement"))} << GapBlock{8};
    if (data.movements.empty()) {
        body << TextBlock{QStringLiteral("Aucun mouvement pour ces filtres.")};
    } else {
        TableBlock table;
        table.headers = journalHeaders();
        // One width per header, in the same order. The label column is the only flexible one; the
        // eight others are fixed and take 466 together.
        table.widths = {ColumnWidth::fixed(55),     ColumnWidth::fixed(25), ColumnWidth::fixed(48),
                        ColumnWidth::flexible(2.5), ColumnWidth::fixed(62), ColumnWidth::fixed(66),
                        ColumnWidth::fixed(66),     ColumnWidth::fixed(72), ColumnWidth::fixed(72)};
        table.rows.reserve(qsizetype(data.movements.size()));
        for (const JsonObject& movement : data.movements)
            table.rows.append(journalRow(movement));
        body << std::move(table);
    }
    // The warning appears only if a listed movement has an invoice. Two payments on one invoice of
    // 100 000 print that value on two rows, and adding the column would give 200 000.
    if (std::any_of(data.movements.begin(), data.movements.end(), hasInvoice)) {
        body << TextBlock{QStringLiteral("Valeur facture et reste actuel sont répétés si plusieurs versements "
                                         "concernent la même facture ; ne pas les additionner.")};
    }
    body << GapBlock{14} << TextBlock{QStringLiteral("Totaux des mouvements affichés par mode de paiement"), 0, true};
    qint64 payments = 0;
    // Computed from the same list as the rows. With no counted movement this loop prints nothing
    // and the line after it shows a total of zero.
    for (const MethodTotals& totals : totalsByMethod(data.movements)) {
        body << TextBlock{methodLabel(jsonText(totals.method)) + QStringLiteral(" : versements ")
                          + money(totals.paymentsCents) + QStringLiteral(" F") + kItemSeparator
                          + QStringLiteral("autres entrées ") + money(totals.otherEntriesCents) + QStringLiteral(" F")
                          + kItemSeparator + QStringLiteral("sorties ") + money(totals.exitsCents)
                          + QStringLiteral(" F")};
        // Only payments enter the overall total; other entries and exits stay in the per-method
        // lines.
        payments = saturatedSum(payments, totals.paymentsCents);
    }
    body << TextBlock{QStringLiteral("Total versements : ") + displayAmount(payments)} << GapBlock{28}
         << TextBlock{QStringLiteral("Établi par : ") + session.username + QString(25, QLatin1Char(' '))
                      + QStringLiteral("Signature : ") + QString(20, QLatin1Char('_'))};
    return document;
}

// ---- Documents report ---------------------------------------------------

bool invoicesOnly(const QString& typeCode)
{
    // An empty code means no type filter, and the unfiltered list is "Toutes les factures", so it
    // counts as invoices along with 6 and 7.
    return typeCode.isEmpty() || typeCode == QLatin1String("6") || typeCode == QLatin1String("7");
}

QString docTypeLabel(const QString& typeCode)
{
    if (typeCode == QLatin1String("1"))
        return QStringLiteral("Bons de commande");
    if (typeCode == QLatin1String("3"))
        return QStringLiteral("Bons de livraison");
    if (typeCode == QLatin1String("6"))
        return QStringLiteral("Factures");
    if (typeCode == QLatin1String("7"))
        return QStringLiteral("Factures comptabilisées");
    return QStringLiteral("Toutes les factures");
}

QString documentsTitle(const QString& status, const QString& typeCode)
{
    // Any status other than "soldee" reads as not settled. The adjective is written twice because
    // it agrees with the noun: "Factures soldées" but "Documents soldés".
    const bool settled = status == QLatin1String("soldee");
    if (invoicesOnly(typeCode))
        return QStringLiteral("Factures ") + (settled ? QStringLiteral("soldées") : QStringLiteral("non soldées"));
    return QStringLiteral("Documents ") + (settled ? QStringLiteral("soldés") : QStringLiteral("non soldés"));
}

QString documentsSubtitle(const QString& status, const QString& typeCode, const QString& search)
{
    // Gives, for example, "Statut : Soldées   •   Type : Factures", with the search text added
    // only if there is one.
    QString subtitle = QStringLiteral("Statut : ")
        + (status == QLatin1String("soldee") ? QStringLiteral("Soldées") : QStringLiteral("Non soldées"))
        + kItemSeparator + QStringLiteral("Type : ") + docTypeLabel(typeCode);
    if (!search.isEmpty())
        subtitle += kItemSeparator + QStringLiteral("Recherche : ") + search;
    return subtitle;
}

QString documentsFileStem(const QString& status, const QString& firstDay, const QString& lastDay)
{
    return QStringLiteral("LEDRAVINE-documents-") + status + QLatin1Char('-') + firstDay + QLatin1Char('-') + lastDay;
}

ReportDocument documentsDocument(const DocumentsData& data, const ReportSession& session)
{
    ReportDocument document;
    document.frame = {.landscape = true, .margin = 28, .headerOnEveryPage = true, .pageFooter = true};
    document.header =
        headerOf(session, documentsTitle(data.status, data.typeCode), periodLine(data.firstDay, data.lastDay),
                 documentsSubtitle(data.status, data.typeCode, data.search));
    document.footer = footerOf(session);

    QList<ReportBlock>& body = document.body;
    body << TextBlock{countLine(qsizetype(data.documents.size()), QStringLiteral("document"))} << GapBlock{10};
    // Leaves early, so an empty list has neither a table nor a TOTAL row of zeros;
    // documentsWorkbook does write that row.
    if (data.documents.empty()) {
        body << TextBlock{QStringLiteral("Aucun document pour ces filtres.")};
        return document;
    }
    TableBlock table;
    table.headers = documentsHeaders(data.typeCode);
    table.widths = {ColumnWidth::fixed(58), ColumnWidth::fixed(75), ColumnWidth::flexible(2.5), ColumnWidth::fixed(82),
                    ColumnWidth::fixed(78), ColumnWidth::fixed(90), ColumnWidth::fixed(78)};
    // One more than the documents, for the TOTAL row.
    table.rows.reserve(qsizetype(data.documents.size()) + 1);
    for (const JsonObject& entry : data.documents) {
        const DocumentRecord record(entry);
        // The star follows the net amount on the rows that estimatedFromLines picks out, and the
        // footnote below explains it.
        table.rows.append({record.dateDoc(), record.piece(), clientOf(record),
                           money(record.netCents()) + (estimatedFromLines(record) ? QStringLiteral("*") : QString()),
                           money(record.sagePaidCents()), money(record.unreconciledCents()),
                           money(record.remainingCents())});
    }
    // A second pass over the same list, made after the rows so that the sums can close the table.
    const DocumentTotals totals = documentTotals(data.documents);
    // The empty strings keep the cells in place: seven are needed, with "TOTAL" under the document
    // number and the sums under their own columns.
    table.rows.append({QString(), QStringLiteral("TOTAL"), QString(), money(totals.net), money(totals.sagePaid),
                       money(totals.unreconciled), money(totals.remaining)});
    body << std::move(table);
    // Printed exactly when some row above has a star, since both use the same test.
    if (totals.estimated) {
        body << TextBlock{
            QStringLiteral("* Montant estimé à partir des lignes TTC ; vérifier le net à payer dans Sage.")};
    }
    return document;
}

// ---- Movement voucher ---------------------------------------------------

QString voucherFileStem(const JsonObject& movement)
{
    return QStringLiteral("LEDRAVINE-piece-") + MovementRecord(movement).idText();
}

ReportDocument voucherDocument(const JsonObject& movement, const ReportSession& session)
{
    const MovementRecord record(movement);
    // Both histories are read before any layout is built, so an unreadable one throws while there
    // is nothing to undo.
    const JsonList edits = historyAt(movement, "edit_history");
    const JsonList allocations = historyAt(movement, "allocation_history");

    ReportDocument document;
    document.frame = {.landscape = false, .margin = 30, .headerOnEveryPage = false, .pageFooter = false};
    const QString title = kindLabel(record.kind()) + QStringLiteral(" N° ") + record.idText();
    const QString day = shortDay(record.operationDay());
    document.header = headerOf(session, title, QStringLiteral("Date de l’opération : ") + day,
                               QStringLiteral("Mode : ") + methodLabel(record.method()));
    // With headerOnEveryPage off, this short form of the title and day, marked "(suite)", still
    // identifies the movement.
    document.header.continued = title + QStringLiteral(" • ") + day + QStringLiteral(" (suite)");

    QList<ReportBlock>& body = document.body;
    body << GapBlock{28};
    // A field whose value is empty or only spaces is left out with its label, so the voucher lists
    // only what the movement holds. The callers below can therefore pass optional fields without
    // testing them.
    const auto line = [&body](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty())
            body << LineBlock{label, value};
    };
    line(QStringLiteral("Date"), record.operationDay());
    line(QStringLiteral("Montant"), displayAmount(record.amountCents()));
    line(QStringLiteral("Mode"), methodLabel(record.method()));
    line(QStringLiteral("Client"), record.clientCode());
    line(QStringLiteral("Pièce Sage"), record.docKey());
    if (hasInvoice(movement)) {
        line(QStringLiteral("Valeur facture"), displayAmount(record.documentNetCents()));
        line(QStringLiteral("Reste actuel"), displayAmount(record.documentRemainingCents()));
    }
    const Json& revision = record.revision();
    // The type is tested first so that an absent or textual revision is never read as a number.
    // Revision 0 is the movement as first entered and prints nothing; revision 1 prints "Version
    // 2".
    if (revision.is_number() && revision.get<double>() > 0) {
        line(QStringLiteral("Correction"),
             QStringLiteral("Version ") + QString::number(integerOf(revision) + 1)
                 + QStringLiteral(" ; voir historique de caisse"));
    }
    // One line per correction: old amount, new amount, reason and author. The fixed text around
    // the values means that the line is never blank, so it is printed even when an entry lacks
    // some of them.
    for (const JsonObject& edit : edits) {
        line(QStringLiteral("Modification"),
             money(valueAt(valueAt(edit, "old_values"), "amount_cents")) + QStringLiteral(" F → ")
                 + money(valueAt(valueAt(edit, "new_values"), "amount_cents")) + QStringLiteral(" F ; ")
                 + textAt(edit, "reason") + QStringLiteral(" ; ") + textAt(edit, "author"));
    }
    // Shows each move from one document to another with its time; here too the arrow and brackets
    // keep the line from being dropped.
    for (const JsonObject& allocation : allocations) {
        line(QStringLiteral("Affectation"),
             textAt(allocation, "old_doc_key") + QStringLiteral(" → ") + textAt(allocation, "new_doc_key")
                 + QStringLiteral(" (") + textAt(allocation, "created_at") + QLatin1Char(')'));
    }
    line(QStringLiteral("Libellé"), record.label());
    line(QStringLiteral("Catégorie"), record.category());
    line(QStringLiteral("Bénéficiaire"), record.payee());
    line(QStringLiteral("Référence"), record.externalRef());
    line(QStringLiteral("Note"), record.note());
    // Added to the body directly rather than through `line`, so the notice appears even when no
    // reason was recorded.
    if (record.voided())
        body << TextBlock{QStringLiteral("ANNULÉ : ") + record.voidReason(), 0, true, TextTone::red};

    // The author and signatures go into `foot`, apart from the body, whose length varies with the
    // histories.
    document.foot << TextBlock{QStringLiteral("Saisi par ") + record.author() + kItemSeparator + record.createdAt()}
                  << GapBlock{20}
                  << signatureLine(QStringLiteral("Signature caisse"), QStringLiteral("Signature client"));
    return document;
}

// ---- Closing sheet ------------------------------------------------------

QString closingFileStem(const QString& day)
{
    return QStringLiteral("LEDRAVINE-cloture-") + day;
}

QString closingTime(const QString& createdAt)
{
    // A day alone reads as a date-time too (midnight): only a text with a
    // time is one.
    const QString text = createdAt.trimmed();
    // An ISO day is 10 characters long, so anything that short has no time and is returned
    // untouched instead of gaining a midnight nobody recorded.
    if (text.size() <= 10)
        return createdAt;
    // The format with milliseconds is tried first, then the plain one. A text that neither can
    // read is returned as received, so the sheet still shows what the record says.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        return createdAt;
    // Shown in the time zone of the workstation: a record at 09:30 with a "Z" suffix prints 13:30
    // on a machine set to UTC+4. A text without an offset is already read as local time and keeps
    // its hour.
    return when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
}

ReportDocument closingDocument(const ClosingSheetData& data, const ReportSession& session)
{
    const ClosingRecord record(data.closing);
    ReportDocument document;
    document.frame = {.landscape = false, .margin = 30, .headerOnEveryPage = true, .pageFooter = true};
    // The period is left empty and the day goes in the subtitle; closingWorkbook puts the same day
    // in its period instead.
    document.header = headerOf(session, closingTitle(), QString(), shortDay(data.day));
    document.footer = footerOf(session);

    QList<ReportBlock>& body = document.body;
    body << GapBlock{28};
    // These lines are added without the blank test used in the voucher, so all five labels are
    // present on every sheet. The amounts come from the closing record, not from the count below.
    body << LineBlock{QStringLiteral("Solde espèces attendu"), displayAmount(record.expectedCents())}
         << LineBlock{QStringLiteral("Montant compté"), displayAmount(record.countedCents())}
         << LineBlock{QStringLiteral("Écart"), signedAmount(centsOf(record.differenceCents()))}
         << LineBlock{QStringLiteral("Clôturée par"), textAt(data.closing, "author")}
         << LineBlock{QStringLiteral("Le"), closingTime(textAt(data.closing, "created_at"))} << GapBlock{18};

    // The count by denomination is optional; without it the sheet says so and still ends with the
    // signatures.
    if (!data.count) {
        body << TextBlock{QStringLiteral("Billetage non saisi sur ce poste.")};
    } else {
        const DrawerCount& count = *data.count;
        TableBlock table;
        table.headers = {QStringLiteral("Valeur"), QStringLiteral("Nombre"), QStringLiteral("Total")};
        table.widths = {ColumnWidth::flexible(1), ColumnWidth::fixed(90), ColumnWidth::fixed(130)};
        table.rows.reserve(count.size() + 1);
        for (qsizetype row = 0; row < count.size(); ++row) {
            // The same index reads the denomination, its number of pieces and its row total. A row
            // total that could not be worked out prints as a dash.
            table.rows.append({denominationLabel(count.denominations().at(row)), countedPieces(count.pieces(row)),
                               countedAmount(count.rowCents(row))});
        }
        // This total comes from the count itself, whereas "Montant compté" above comes from the
        // closing record; neither is derived from the other here.
        table.rows.append({QStringLiteral("Total compté"), QString(), countedAmount(count.totalCents())});
        body << TextBlock{QStringLiteral("Billetage"), 0, true} << GapBlock{4} << std::move(table);
    }

    document.foot << signatureLine(QStringLiteral("Le caissier"), QStringLiteral("Le responsable"));
    return document;
}

// ---- Workbooks ----------------------------------------------------------

namespace {

// A movement number as an integer cell: 0 when absent, a failure when it is
// something other than a number.
Cell movementNumberCell(const Json& id)
{
    if (id.is_null())
        return Cell::ofInteger(0);
    // Nothing here catches this, so one bad number fails the whole export instead of leaving a
    // wrong number in a row.
    if (!id.is_number())
        throw CashError(
            QStringLiteral("Export Excel impossible : un numéro de mouvement reçu du serveur n’est pas un nombre."));
    return Cell::ofInteger(integerOf(id));
}

// Without an invoice amount the cell is empty, not zero, so it cannot be mistaken for an invoice
// that is fully paid.
Cell invoiceCell(const JsonObject& movement, std::string_view key)
{
    const std::optional<qint64> cents = invoiceCents(movement, key);
    return cents ? centsCell(*cents) : Cell();
}

// Fills the five fields that every workbook has; headers, rows, notes, balances and details are
// left to the caller.
WorkbookContent workbookFrame(const ReportSession& session, QString title, QString period, QString subtitle)
{
    WorkbookContent content;
    content.company = workbookCompany(session);
    content.title = std::move(title);
    content.period = std::move(period);
    content.subtitle = std::move(subtitle);
    content.username = session.username;
    return content;
}

}  // namespace

QString workbookCompany(const ReportSession& session)
{
    const Json& raison = valueAt(session.company, "raison");
    // The session's company name is used only when "raison" is absent or null; a value that is
    // present takes precedence, whatever its text.
    return (raison.is_null() ? session.sessionCompany : textOf(raison)).trimmed();
}

WorkbookContent journalWorkbook(const JournalData& data, const ReportSession& session)
{
    WorkbookContent content = workbookFrame(session, journalTitle(data.kind), periodLine(data.firstDay, data.lastDay),
                                            journalSubtitle(data.kind));
    content.headers = journalHeaders();
    content.note = QStringLiteral("Valeur facture et reste actuel sont répétés si plusieurs versements concernent la "
                                  "même facture. Ne pas les additionner dans ce rapport.");
    const Json& opening = DailyReport(data.openingReport).openingCents();
    // Opening and closing are set together or not at all, so the workbook never shows a final
    // balance without its starting point. As on the printed journal, a selected kind hides both.
    if (data.kind.isEmpty() && !opening.is_null()) {
        content.opening = opening;
        content.closing = DailyReport(data.closingReport).balanceCents();
    }
    content.rows.reserve(qsizetype(data.movements.size()));
    for (const JsonObject& movement : data.movements) {
        const MovementRecord record(movement);
        const bool entry = isEntryKind(record.kind());
        // An empty cell for a voided movement keeps it out of any sum made over the column;
        // journalLabel still marks the row "(ANNULÉ)".
        const Cell amount = record.voided() ? Cell() : amountCell(record.amountCents());
        // The number is read from the raw record, not from idText(), because this cell must hold
        // an integer rather than text.
        content.rows.append({Cell::ofText(record.operationDay()), movementNumberCell(valueAt(movement, "id")),
                             Cell::ofText(kindLabel(record.kind())), Cell::ofText(journalLabel(record)),
                             Cell::ofText(methodLabel(record.method())), entry ? amount : Cell(),
                             entry ? Cell() : amount, invoiceCell(movement, "document_net_cents"),
                             invoiceCell(movement, "document_remaining_cents")});
    }
    // The first detail row is the heading; the rows after it hold one method each, from the same
    // totals as the printed journal.
    content.details.append({Cell::ofText(QStringLiteral("Mode")), Cell::ofText(QStringLiteral("Versements")),
                            Cell::ofText(QStringLiteral("Autres entrées")), Cell::ofText(QStringLiteral("Sorties"))});
    for (const MethodTotals& totals : totalsByMethod(data.movements)) {
        content.details.append({Cell::ofText(methodLabel(jsonText(totals.method))), centsCell(totals.paymentsCents),
                                centsCell(totals.otherEntriesCents), centsCell(totals.exitsCents)});
    }
    return content;
}

WorkbookContent documentsWorkbook(const DocumentsData& data, const ReportSession& session)
{
    WorkbookContent content =
        workbookFrame(session, documentsTitle(data.status, data.typeCode), periodLine(data.firstDay, data.lastDay),
                      documentsSubtitle(data.status, data.typeCode, data.search));
    content.headers = documentsHeaders(data.typeCode);
    content.rows.reserve(qsizetype(data.documents.size()) + 1);
    for (const JsonObject& entry : data.documents) {
        const DocumentRecord record(entry);
        // No star is added to the net amount, as that would turn the number into text; the note
        // set below covers estimated amounts instead.
        content.rows.append({Cell::ofText(record.dateDoc()), Cell::ofText(record.piece()),
                             Cell::ofText(clientOf(record)), amountCell(record.netCents()),
                             amountCell(record.sagePaidCents()), amountCell(record.unreconciledCents()),
                             amountCell(record.remainingCents())});
    }
    const DocumentTotals totals = documentTotals(data.documents);
    // Written even when the list is empty, where it holds zeros. Here "TOTAL" stands in the first
    // column, followed by two empty cells that keep the sums under their headers.
    content.rows.append({Cell::ofText(QStringLiteral("TOTAL")), Cell(), Cell(), centsCell(totals.net),
                         centsCell(totals.sagePaid), centsCell(totals.unreconciled), centsCell(totals.remaining)});
    if (totals.estimated)
        content.note = QStringLiteral("Certains montants proviennent des lignes TTC et restent estimés.");
    return content;
}

WorkbookContent voucherWorkbook(const JsonObject& movement, const ReportSession& session)
{
    const MovementRecord record(movement);
    // Read first, as in voucherDocument, so the export fails on an unreadable history just as the
    // printed voucher does.
    const JsonList edits = historyAt(movement, "edit_history");
    const JsonList allocations = historyAt(movement, "allocation_history");
    WorkbookContent content =
        workbookFrame(session, kindLabel(record.kind()) + QStringLiteral(" N° ") + record.idText(),
                      QStringLiteral("Date : ") + record.operationDay(), QString());
    content.headers = {QStringLiteral("Champ"), QStringLiteral("Valeur")};
    // Unlike the printed voucher, blank values are kept: the fixed fields have their rows even
    // when the movement has nothing to put in them.
    const auto field = [&content](const QString& name, Cell value) {
        content.rows.append({Cell::ofText(name), std::move(value)});
    };
    field(QStringLiteral("Date"), Cell::ofText(record.operationDay()));
    field(QStringLiteral("Montant"), amountCell(record.amountCents()));
    field(QStringLiteral("Mode"), Cell::ofText(methodLabel(record.method())));
    field(QStringLiteral("Client"), Cell::ofText(record.clientCode()));
    field(QStringLiteral("Pièce Sage"), Cell::ofText(record.docKey()));
    // The two invoice rows are the only ones among the named fields that depend on the movement's
    // document type.
    if (hasInvoice(movement)) {
        field(QStringLiteral("Valeur facture"), amountCell(record.documentNetCents()));
        field(QStringLiteral("Reste actuel"), amountCell(record.documentRemainingCents()));
    }
    field(QStringLiteral("Libellé"), Cell::ofText(record.label()));
    field(QStringLiteral("Catégorie"), Cell::ofText(record.category()));
    field(QStringLiteral("Bénéficiaire"), Cell::ofText(record.payee()));
    field(QStringLiteral("Référence"), Cell::ofText(record.externalRef()));
    field(QStringLiteral("Note"), Cell::ofText(record.note()));
    for (const JsonObject& allocation : allocations) {
        field(QStringLiteral("Affectation"),
              Cell::ofText(textAt(allocation, "old_doc_key") + QStringLiteral(" → ")
                           + textAt(allocation, "new_doc_key")));
    }
    // Gives the reason and the author of each correction; the old and new amounts are on the
    // printed voucher.
    for (const JsonObject& edit : edits) {
        field(QStringLiteral("Modification"),
              Cell::ofText(textAt(edit, "reason") + QStringLiteral(" (") + textAt(edit, "author") + QLatin1Char(')')));
    }
    return content;
}

WorkbookContent closingWorkbook(const ClosingSheetData& data, const ReportSession& session)
{
    const ClosingRecord record(data.closing);
    WorkbookContent content = workbookFrame(session, closingTitle(), shortDay(data.day), QString());
    content.headers = {QStringLiteral("Champ"), QStringLiteral("Valeur")};
    const auto field = [&content](const QString& name, Cell value) {
        content.rows.append({Cell::ofText(name), std::move(value)});
    };
    field(QStringLiteral("Solde espèces attendu"), amountCell(record.expectedCents()));
    field(QStringLiteral("Montant compté"), amountCell(record.countedCents()));
    // Kept as a number for calculation, where the printed sheet shows it through signedAmount.
    field(QStringLiteral("Écart"), amountCell(record.differenceCents()));
    field(QStringLiteral("Clôturée par"), Cell::ofText(textAt(data.closing, "author")));
    field(QStringLiteral("Le"), Cell::ofText(closingTime(textAt(data.closing, "created_at"))));

    if (!data.count) {
        // A row of a single cell, in place of the whole count section, which the early return
        // skips.
        content.rows.append({Cell::ofText(QStringLiteral("Billetage non saisi sur ce poste."))});
        return content;
    }
    const DrawerCount& count = *data.count;
    // A figure that could not be worked out becomes the text dash, so a sum over the column does
    // not take it for a counted zero.
    const auto amount = [](std::optional<qint64> cents) {
        return cents ? centsCell(*cents) : Cell::ofText(kOutOfRange);
    };
    content.rows.append({Cell::ofText(QStringLiteral("Billetage"))});
    // The count needs three columns while the sheet's own headers name two, so its headings are
    // written as an ordinary row.
    content.rows.append({Cell::ofText(QStringLiteral("Valeur")), Cell::ofText(QStringLiteral("Nombre")),
                         Cell::ofText(QStringLiteral("Total"))});
    for (qsizetype row = 0; row < count.size(); ++row) {
        content.rows.append({Cell::ofText(denominationLabel(count.denominations().at(row))),
                             Cell::ofInteger(count.pieces(row)), amount(count.rowCents(row))});
    }
    // The empty middle cell keeps the total in the third column, under the row totals.
    content.rows.append({Cell::ofText(QStringLiteral("Total compté")), Cell(), amount(count.totalCents())});
    return content;
}

}  // namespace ledravine
