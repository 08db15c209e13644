#pragma once

#include "cash_api/json.h"
#include "common/form_save.h"
#include "seams/choosers.h"
#include "seams/questions.h"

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

// The state of the correction form of one customer payment: the fields
// (filled from the payment), the checks and the save. Knows no widget; the
// form draws it and forwards the user's actions here.
class EditMovementFormState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditMovementFormState)

public:
    using Clock = std::function<QDateTime()>;

    // `movement` is the payment as the detail showed it, `doc` the Sage
    // document it is tied to (freshly read; none for a payment on a client
    // account). `confirm` asks the closed-day question. `api` must outlive
    // the state; `now` gives the local time.
    EditMovementFormState(CashApi& api, JsonObject movement, std::optional<JsonObject> doc, Confirmer confirm,
                          Clock now = {}, QObject* parent = nullptr);
    ~EditMovementFormState() override;

    const JsonObject& movement() const { return m_movement; }
    const std::optional<JsonObject>& doc() const { return m_doc; }

    const QString& amountField() const { return m_amountField; }
    const QString& labelField() const { return m_labelField; }
    const QString& noteField() const { return m_noteField; }
    const QString& referenceField() const { return m_referenceField; }
    const QString& reasonField() const { return m_reasonField; }
    void setAmountField(const QString& text);
    void setLabelField(const QString& text);
    void setNoteField(const QString& text);
    void setReferenceField(const QString& text);
    // Also clears the error line.
    void setReasonField(const QString& text);

    const QString& method() const { return m_method; }
    // An empty code counts as "especes".
    void setMethod(const QString& code);
    const QString& operationDay() const { return m_operationDay; }
    // "partiel" or "solde".
    const QString& mode() const { return m_mode; }
    void setMode(const QString& mode);
    // The segmented choices as (label, value); empty without a document.
    QList<std::pair<QString, QString>> modes() const;

    const QString& error() const { return m_save.error(); }
    bool saving() const { return m_save.busy(); }
    // The save, for the opener of a form that closed while it ran.
    FormSave& saver() { return m_save; }

    // The payment's own day or the day chosen now is closed in the session.
    bool touchesClosedDay() const;

    // What the form shows, decided here so that it can be checked without
    // pixels.
    QString title() const;
    static QString closedWarning();
    // The two lines of the document box; empty without a document.
    QString documentLine() const;
    QString amountLine() const;
    // "Client : " and the client code; empty with a document.
    QString clientLine() const;
    // The notice of a document whose amount is estimated from its lines;
    // empty otherwise.
    QString estimateNotice() const;
    // "Complet" is chosen: the calculation notice replaces the amount.
    bool settlesBalance() const;
    static QString settleNotice();
    QString dateButtonText() const;
    QString saveButtonText() const;

    // The body of the correction, with every key.
    JsonObject buildBody() const;

    // The error line of a reason shorter than 4 characters.
    static QString reasonRefusal();

    // Asks `chooser` for the day, with the new movement form's rules.
    QCoro::Task<> chooseDate(DateChooser chooser);

    // Asks the closed-day question; true only for an explicit yes.
    QCoro::Task<bool> confirmClosedCorrection();

    // Checks the reason, asks about a closed day, then posts the correction
    // once. Emits corrected() on success; on failure the cleaned message
    // goes to error() and everything typed stays. Ignored while a save runs.
    // Never fails.
    QCoro::Task<> save();

    // The form has closed: a confirmation answered later sends nothing. A
    // save already sent is not recalled (see saver()).
    void close();

Q_SIGNALS:
    void changed();
    // The correction was accepted; the form closes with success.
    void corrected();

private:
    void setText(QString& field, const QString& text);

    CashApi& m_api;
    const JsonObject m_movement;
    const std::optional<JsonObject> m_doc;
    const Confirmer m_confirm;
    const Clock m_now;

    QString m_amountField;
    QString m_labelField;
    QString m_noteField;
    QString m_referenceField;
    QString m_reasonField;
    QString m_method;
    QString m_operationDay;
    QString m_mode = QStringLiteral("partiel");
    FormSave m_save;
    bool m_closed = false;
};

}  // namespace ledravine
