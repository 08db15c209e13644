#pragma once

#include "cash_api/json.h"
#include "cash_api/movement_kinds.h"
#include "common/form_save.h"
#include "common/home_period.h"
#include "seams/choosers.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace ledravine {

class CashApi;

// A fresh identifier for one entry: microseconds since 1970-01-01 UTC, "-",
// then a number in 0..4294967295 drawn from the system's cryptographically
// secure generator. The server records at most one movement per identifier.
QString newRequestId();

// The amount a payment on `doc` starts with: its "remaining_cents" written by
// money() without blanks and with a decimal point ("12500.50"; "0.00" when
// absent).
QString prefillAmount(const JsonObject& doc);

// An amount in cents as an amount field holds it: money() without blanks and
// with a decimal point (1 250 000 cents: "12500.00").
QString editableAmount(const Json& cents);

// The choices of a payment's segmented mode control as (label, value):
// "Partiel" always, "Complet" only when `doc`'s amount comes from the Sage
// header. Empty without a document.
QList<std::pair<QString, QString>> paymentModes(const std::optional<JsonObject>& doc);

// Asks `chooser` for a booking day between firstBookingDay() and `last`,
// starting on `current` (or `last` when it does not read as a day). The day
// chosen as YYYY-MM-DD; nothing for a cancel, a failed picker or a day
// outside the bounds.
QCoro::Task<std::optional<QString>> chooseBookingDay(DateChooser chooser, QString current, QDate last);

// What entering a movement is handed: opens the new movement form for `kind`
// (tied to the Sage document `doc` when given) and completes when it has
// closed, with how it ended.
using EntryOpener = std::function<QCoro::Task<FormResult>(QString kind, std::optional<JsonObject> doc)>;

// The state of the new movement form: what the user typed and chose, the
// client search, the request identifier and the save. Knows no widget; the
// form draws it and forwards the user's actions here.
class MovementFormState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementFormState)

public:
    using Clock = std::function<QDateTime()>;

    // `kind` is "versement", "depense", "fonds" or "sortie"; `doc` is the Sage
    // document a payment is tied to. `api` must outlive the state. `now`
    // gives the local time (today's date is the booking day and the last
    // day that can be chosen). Makes the request identifier.
    MovementFormState(CashApi& api, QString kind, std::optional<JsonObject> doc, Clock now = {},
                      QObject* parent = nullptr);
    ~MovementFormState() override;

    const QString& kind() const { return m_kind; }
    const std::optional<JsonObject>& doc() const { return m_doc; }
    const QString& requestId() const { return m_requestId; }

    const QString& amountField() const { return m_amountField; }
    const QString& labelField() const { return m_labelField; }
    const QString& categoryField() const { return m_categoryField; }
    const QString& payeeField() const { return m_payeeField; }
    const QString& noteField() const { return m_noteField; }
    const QString& referenceField() const { return m_referenceField; }
    const QString& clientSearchField() const { return m_clientSearchField; }
    void setAmountField(const QString& text);
    void setLabelField(const QString& text);
    void setCategoryField(const QString& text);
    void setPayeeField(const QString& text);
    void setNoteField(const QString& text);
    void setReferenceField(const QString& text);
    void setClientSearchField(const QString& text);

    const JsonList& clients() const { return m_clients; }
    const std::optional<JsonObject>& client() const { return m_client; }
    // Takes entry `index` of clients() as the account: the search text shows
    // it and the results are emptied. An index out of range does nothing.
    void chooseClient(int index);

    const QString& method() const { return m_method; }
    // An empty code counts as "especes".
    void setMethod(const QString& code);
    // The codes offered for this kind (methodsFor()).
    QStringList methods() const { return methodsFor(m_kind); }

    // "partiel" or "solde".
    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode);
    // The choices of the segmented control as (label, value): "Partiel"
    // always, "Complet" only when the document's amount comes from the Sage
    // header. Empty without a document.
    QList<std::pair<QString, QString>> modes() const;

    const QString& operationDay() const { return m_operationDay; }
    const QString& error() const { return m_save.error(); }
    bool saving() const { return m_save.busy(); }
    // The save, for the opener of a form that closed while it ran.
    FormSave& saver() { return m_save; }
    // Something was typed or chosen since the form opened.
    bool edited() const { return m_edited; }

    // What the form shows, decided here so that it can be checked without
    // pixels.
    QString title() const;
    // The account block (client search) is shown.
    bool needsClient() const;
    // "Complet" is chosen on a document: the balance line replaces the amount.
    bool settlesBalance() const;
    // The two lines of the document box; empty without a document.
    QString documentLine() const;
    QString balanceLine() const;
    // The notice shown when the document's amount is an estimate from its
    // lines; empty otherwise.
    QString estimateNotice() const;
    // "Montant à solder : " and the balance.
    QString settleLine() const;
    QString clientSearchLabel() const;
    QString labelFieldLabel() const;
    QString dateButtonText() const;
    QString saveButtonText() const;
    // One result line of the client search: code, " • ", name.
    static QString clientLine(const JsonObject& client);

    // The last day the date picker may offer: today.
    QDate lastDay() const;

    // The body of the save request, with every key, in the order of the
    // movement table.
    JsonObject buildBody() const;

    // Runs the client search with the trimmed search text (limit 30). Results
    // replace clients(); a failure goes to error() and keeps the results.
    // Never fails; changes nothing once the state has been closed or deleted.
    QCoro::Task<> searchClient();

    // Asks `chooser` for a day (bounds firstBookingDay()..lastDay(), starting on the
    // current day, or today when it does not read) and books the movement on
    // it. A cancel, or a day outside the bounds, changes nothing.
    QCoro::Task<> chooseDate(DateChooser chooser);

    // Checks the account of a payment, then posts the movement once. Emits
    // recorded() on success; on failure the cleaned message goes to error()
    // and everything typed stays. Ignored while a save runs. Never fails. A
    // save keeps running when the form closes; saver() tells how it ended.
    QCoro::Task<> save();

    // The form has closed: client searches that answer later change
    // nothing. A save already sent is not recalled (see saver()).
    void close();

Q_SIGNALS:
    void changed();
    // The movement has been recorded; the form closes with success.
    void recorded();

private:
    void setText(QString& field, const QString& text);
    QString todayText() const;

    CashApi& m_api;
    const QString m_kind;
    const std::optional<JsonObject> m_doc;
    const Clock m_now;
    const QString m_requestId;

    QString m_amountField;
    QString m_labelField;
    QString m_categoryField;
    QString m_payeeField;
    QString m_noteField;
    QString m_referenceField;
    QString m_clientSearchField;
    JsonList m_clients;
    std::optional<JsonObject> m_client;
    QString m_method = methods::cash;
    QString m_mode = QStringLiteral("partiel");
    QString m_operationDay;
    FormSave m_save;
    bool m_edited = false;
    bool m_closed = false;
};

}  // namespace ledravine
