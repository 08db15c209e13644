#pragma once

#include "cash_api/json.h"
#include "common/drawer_count.h"
#include "print/report_document.h"
#include "print/workbook.h"

#include <QList>
#include <QString>

#include <optional>

namespace ledravine {

// Who a report is printed for: the company block the server sent last
// ("societe" of the meta answer) and the session's names.
struct ReportSession
{
    JsonObject company = JsonObject::object();
    QString sessionCompany;
    QString username;
};

// ---- Cash journal -------------------------------------------------------

// The cents of one payment method, by direction.
struct MethodTotals
{
    QString method;
    qint64 paymentsCents = 0;
    qint64 otherEntriesCents = 0;
    qint64 exitsCents = 0;
};

// The totals of the movements that are not cancelled, by payment method in
// the order each method first occurs: customer payments, other entries (float
// deposits) and exits (every other kind). Sums saturate instead of wrapping.
QList<MethodTotals> totalsByMethod(const JsonList& movements);

// True when the movement is linked to a Sage invoice: "document_type_doc" is
// the number 6 or 7 (a text "6" is not).
bool hasInvoice(const JsonObject& movement);

// The invoice amount under `key` ("document_net_cents" or
// "document_remaining_cents") for a movement linked to an invoice, when it is
// a number; nothing otherwise.
std::optional<qint64> invoiceCents(const JsonObject& movement, std::string_view key);

// "Dépenses", "Versements" or "Journal de caisse".
QString journalTitle(const QString& kind);
// "Type : Versement", or "Type : Tous les mouvements".
QString journalSubtitle(const QString& kind);
// "LEDRAVINE-journal-2024-03-01-2024-03-31", "LEDRAVINE-depense-…".
QString journalFileStem(const QString& kind, const QString& firstDay, const QString& lastDay);
// The nine texts of one movement's row.
QStringList journalRow(const JsonObject& movement);

struct JournalData
{
    QString firstDay;
    QString lastDay;
    QString kind;
    JsonList movements;
    // The daily reports of the first and of the last day.
    JsonObject openingReport = JsonObject::object();
    JsonObject closingReport = JsonObject::object();
};

ReportDocument journalDocument(const JournalData& data, const ReportSession& session);

// ---- Documents report ---------------------------------------------------

// An invoice report: no type, or the invoice types "6" and "7".
bool invoicesOnly(const QString& typeCode);
// "Bons de commande", "Bons de livraison", "Factures", "Factures
// comptabilisées", or "Toutes les factures".
QString docTypeLabel(const QString& typeCode);
QString documentsTitle(const QString& status, const QString& typeCode);
QString documentsSubtitle(const QString& status, const QString& typeCode, const QString& search);
QString documentsFileStem(const QString& status, const QString& firstDay, const QString& lastDay);

struct DocumentsData
{
    QString status;
    QString firstDay;
    QString lastDay;
    QString search;
    QString typeCode;
    JsonList documents;
};

ReportDocument documentsDocument(const DocumentsData& data, const ReportSession& session);

// ---- Movement voucher ---------------------------------------------------

// "LEDRAVINE-piece-1842".
QString voucherFileStem(const JsonObject& movement);

// The voucher of one movement, its histories included. Fails with a
// CashError when a history key holds something other than a list.
ReportDocument voucherDocument(const JsonObject& movement, const ReportSession& session);

// ---- Closing sheet ------------------------------------------------------

// "LEDRAVINE-cloture-2024-03-05".
QString closingFileStem(const QString& day);

// When a closing was made, as the sheet prints it: "05/03/2024 à 18:42" in
// local time for a date-time (one with a zone is converted to local time),
// the text unchanged for anything else.
QString closingTime(const QString& createdAt);

struct ClosingSheetData
{
    // The closed day, "YYYY-MM-DD".
    QString day;
    // The "closing" of the day summary: its amounts, "author" and
    // "created_at".
    JsonObject closing = JsonObject::object();
    // The drawer counted note by note, when this workstation made the count.
    std::optional<DrawerCount> count;
};

// The one-page sheet of a closed day: the expected, counted and difference
// amounts, who closed it and when, the drawer count when there is one, and
// the cashier's and the manager's signatures at the foot. A count whose
// figures leave the 64-bit range prints "—" for them, never a wrapped sum.
ReportDocument closingDocument(const ClosingSheetData& data, const ReportSession& session);

// "<stem>.pdf".
inline QString pdfFileName(const QString& stem)
{
    return stem + QStringLiteral(".pdf");
}
// "<stem>.xlsx".
inline QString xlsxFileName(const QString& stem)
{
    return stem + QStringLiteral(".xlsx");
}

// ---- Workbooks ----------------------------------------------------------
// The same reports as spreadsheet rows: amounts as numbers in currency
// units. Each fails with a CashError when an amount or a movement number is
// present but not a JSON number.

// The company of the workbook's first cell: "raison" unless it is absent or
// null (then the session's company), as text, trimmed.
QString workbookCompany(const ReportSession& session);

WorkbookContent journalWorkbook(const JournalData& data, const ReportSession& session);
WorkbookContent documentsWorkbook(const DocumentsData& data, const ReportSession& session);
WorkbookContent voucherWorkbook(const JsonObject& movement, const ReportSession& session);
// The closing sheet's lines as "Champ"/"Valeur" rows, then the drawer count
// (value, pieces, total) and its "Total compté" row, or the line saying
// there is none.
WorkbookContent closingWorkbook(const ClosingSheetData& data, const ReportSession& session);

}  // namespace ledravine
