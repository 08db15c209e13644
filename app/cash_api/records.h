#pragma once

#include "cash_api/json.h"

#include <QString>

#include <optional>

namespace ledravine {

// Read-only views over the records the cash server sends. A record stays the
// JSON object it came as; a view only reads it, applying each key's default
// (absent or null text reads "", an absent amount reads as the JSON null
// that money() shows as 0,00, a flag is set only when it is the JSON value
// true). A view holds a reference: it must not outlive the object it reads,
// so it cannot be built from a temporary.
class RecordView
{
public:
    explicit RecordView(const Json& record)
        : m_record(record)
    {
    }
    explicit RecordView(Json&&) = delete;

    const Json& json() const { return m_record; }

protected:
    QString text(std::string_view key) const { return textAt(m_record, key); }
    const Json& value(std::string_view key) const { return valueAt(m_record, key); }
    bool flag(std::string_view key) const { return flagAt(m_record, key); }

private:
    const Json& m_record;
};

// One cash movement.
class MovementRecord final : public RecordView
{
public:
    using RecordView::RecordView;

    // The movement number as text ("" when absent), for titles.
    QString idText() const { return text("id"); }
    // The movement number when it is a whole JSON number: only such an id
    // may become part of a request path.
    std::optional<qint64> id() const;
    QString kind() const { return text("kind"); }
    QString operationDay() const { return text("operation_day"); }
    const Json& amountCents() const { return value("amount_cents"); }
    const Json& method() const { return value("method"); }
    QString label() const { return text("label"); }
    QString clientCode() const { return text("client_code"); }
    QString docKey() const { return text("doc_key"); }
    QString category() const { return text("category"); }
    QString payee() const { return text("payee"); }
    QString externalRef() const { return text("external_ref"); }
    QString note() const { return text("note"); }
    bool voided() const { return flag("voided"); }
    QString voidReason() const { return text("void_reason"); }
    bool reconciled() const { return flag("reconciled"); }
    bool closed() const { return flag("closed"); }
    // Sent back exactly as received with a correction.
    const Json& revision() const { return value("revision"); }
    QString author() const { return text("author"); }
    QString createdAt() const { return text("created_at"); }
    const Json& documentTypeDoc() const { return value("document_type_doc"); }
    const Json& documentNetCents() const { return value("document_net_cents"); }
    const Json& documentRemainingCents() const { return value("document_remaining_cents"); }
    QString documentAmountSource() const { return text("document_amount_source"); }
    // The histories the movement detail attaches; empty when absent.
    JsonList allocationHistory() const;
    JsonList editHistory() const;

    // A customer payment ("versement").
    bool isPayment() const;
    // Neither cancelled nor reconciled: it can still be worked on.
    bool isOpen() const { return !voided() && !reconciled(); }
};

// One Sage document as the bridge read it.
class DocumentRecord final : public RecordView
{
public:
    using RecordView::RecordView;

    QString docKey() const { return text("doc_key"); }
    QString typeLabel() const { return text("type_label"); }
    QString piece() const { return text("piece"); }
    QString status() const { return text("status"); }
    QString clientCode() const { return text("client_code"); }
    QString clientName() const { return text("client_name"); }
    QString dateDoc() const { return text("date_doc"); }
    QString reference() const { return text("reference"); }
    QString amountSource() const { return text("amount_source"); }
    const Json& netCents() const { return value("net_cents"); }
    const Json& sagePaidCents() const { return value("sage_paid_cents"); }
    const Json& unreconciledCents() const { return value("unreconciled_cents"); }
    const Json& remainingCents() const { return value("remaining_cents"); }
    // Origin links of the detail answer; empty when absent.
    JsonList documentLinks() const;
};

// One Sage client account.
class ClientRecord final : public RecordView
{
public:
    using RecordView::RecordView;

    QString code() const { return text("code"); }
    QString name() const { return text("name"); }
};

// One closed day.
class ClosingRecord final : public RecordView
{
public:
    using RecordView::RecordView;

    QString day() const { return text("day"); }
    const Json& expectedCents() const { return value("expected_cents"); }
    const Json& countedCents() const { return value("counted_cents"); }
    const Json& differenceCents() const { return value("difference_cents"); }
};

// The cash situation of one day.
class DaySummary final : public RecordView
{
public:
    using RecordView::RecordView;

    const Json& balanceCents() const { return value("balance_cents"); }
    const Json& invoicesRemainingCents() const { return value("invoices_remaining_cents"); }
    // Invoice counts; a missing or unreadable count is 0.
    qint64 invoicesPaid() const { return integerAt(json(), "invoices_paid"); }
    qint64 invoicesUnpaid() const { return integerAt(json(), "invoices_unpaid"); }
    // The day is closed: its "closing" is an object (null or absent: open).
    bool isClosed() const { return value("closing").is_object(); }
    // The closing of the day; read it only when isClosed().
    ClosingRecord closing() const { return ClosingRecord(value("closing")); }
};

// The report of one day.
class DailyReport final : public RecordView
{
public:
    using RecordView::RecordView;

    // The day's movements, oldest first; empty when absent or not a list.
    JsonList movements() const;
    const Json& openingCents() const { return value("opening_cents"); }
    const Json& balanceCents() const { return value("balance_cents"); }
};

// The identity block of the company.
class CompanyInfo final : public RecordView
{
public:
    using RecordView::RecordView;

    // The text form of `key`, trimmed ("" when absent).
    QString line(std::string_view key) const { return text(key).trimmed(); }
    // The share capital, only when it is a JSON number above 0.
    std::optional<double> capital() const;
};

// One user of the cash register.
class CashierAccount final : public RecordView
{
public:
    using RecordView::RecordView;

    QString username() const { return text("username"); }
    bool active() const { return flag("active"); }
    bool canEditCashMovements() const { return flag("can_edit_cash_movements"); }
};

}  // namespace ledravine
