/*
 * Keeps the edited values of one payment's correction apart from any widget and posts them on
 * request. The setters go through setText(), which emits changed() only for a real difference, so
 * the form can redraw without looping. save() checks the reason and the payment's number, asks
 * about a closed day if needed, and only then hands the request to m_save, whose signals are
 * passed on as changed() and corrected(). chooseDate() and save() can resume after the form has
 * closed or the state is gone, so they test a QPointer and m_closed.
 */
#include "movements/edit_movement_form_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"
#include "movements/movement_form_state.h"

#include <QPointer>

namespace ledravine {

namespace {

// Takes the path and body by value so that the coroutine's frame owns them while the post is
// pending; api is only referenced and has to outlive it.
QCoro::Task<> postCorrection(CashApi& api, QString path, JsonObject body)
{
    co_await api.post(path, std::move(body));
}

}  // namespace

EditMovementFormState::EditMovementFormState(CashApi& api, JsonObject movement, std::optional<JsonObject> doc,
                                             Confirmer confirm, Clock now, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_movement(std::move(movement))
    , m_doc(std::move(doc))
    , m_confirm(std::move(confirm))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // Reads m_movement, since the `movement` parameter has been moved from. The fields are set
    // directly, without setText(), as nothing can be connected to changed() yet.
    const MovementRecord payment(m_movement);
    m_amountField = editableAmount(payment.amountCents());
    m_labelField = payment.label();
    m_noteField = payment.note();
    m_referenceField = payment.externalRef();
    m_method = textOf(payment.method());
    m_operationDay = payment.operationDay();
    connect(&m_save, &FormSave::changed, this, &EditMovementFormState::changed);
    connect(&m_save, &FormSave::succeeded, this, &EditMovementFormState::corrected);
}

EditMovementFormState::~EditMovementFormState() = default;

void EditMovementFormState::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void EditMovementFormState::setAmountField(const QString& text)
{
    setText(m_amountField, text);
}
void EditMovementFormState::setLabelField(const QString& text)
{
    setText(m_labelField, text);
}
void EditMovementFormState::setNoteField(const QString& text)
{
    setText(m_noteField, text);
}
void EditMovementFormState::setReferenceField(const QString& text)
{
    setText(m_referenceField, text);
}

void EditMovementFormState::setReasonField(const QString& text)
{
    if (!m_save.error().isEmpty())
        m_save.setError(QString());
    setText(m_reasonField, text);
}

void EditMovementFormState::setMethod(const QString& code)
{
    setText(m_method, code.isEmpty() ? methods::cash : code);
}

void EditMovementFormState::setMode(const QString& mode)
{
    setText(m_mode, mode);
}

QList<std::pair<QString, QString>> EditMovementFormState::modes() const
{
    return paymentModes(m_doc);
}

bool EditMovementFormState::touchesClosedDay() const
{
    // Both days count: moving a payment from a closed 3rd to an open 5th still alters the closed
    // day, and so does moving it from an open day to a closed one.
    return m_api.isDayClosed(MovementRecord(m_movement).operationDay()) || m_api.isDayClosed(m_operationDay);
}

QString EditMovementFormState::title() const
{
    return QStringLiteral("Corriger le versement N° ") + MovementRecord(m_movement).idText();
}

QString EditMovementFormState::closedWarning()
{
    return QStringLiteral("Cette écriture est clôturée. Valider déclôturera temporairement la caisse, appliquera la "
                          "correction, puis reclôturera automatiquement.");
}

QString EditMovementFormState::documentLine() const
{
    if (!m_doc)
        return {};
    const DocumentRecord doc(*m_doc);
    return doc.typeLabel() + QLatin1Char(' ') + doc.piece() + QStringLiteral(" • ") + doc.clientName();
}

QString EditMovementFormState::amountLine() const
{
    if (!m_doc)
        return {};
    return QStringLiteral("Montant actuel : ") + displayAmount(MovementRecord(m_movement).amountCents())
        + QStringLiteral(" • Reste avant correction : ") + displayAmount(DocumentRecord(*m_doc).remainingCents());
}

QString EditMovementFormState::clientLine() const
{
    if (m_doc)
        return {};
    return QStringLiteral("Client : ") + MovementRecord(m_movement).clientCode();
}

QString EditMovementFormState::estimateNotice() const
{
    if (!m_doc || DocumentRecord(*m_doc).amountSource() != QLatin1String("lignes_ttc"))
        return {};
    return QStringLiteral("Montant du document estimé depuis les lignes TTC. Vérifiez le net dans Sage avant de "
                          "corriger.");
}

bool EditMovementFormState::settlesBalance() const
{
    return m_mode == paymentMode::settle;
}

QString EditMovementFormState::settleNotice()
{
    return QStringLiteral("Le montant sera calculé à partir du solde Sage et des autres versements.");
}

QString EditMovementFormState::dateButtonText() const
{
    return QStringLiteral("Date : ") + m_operationDay;
}

QString EditMovementFormState::saveButtonText() const
{
    return saving() ? QStringLiteral("Enregistrement…") : QStringLiteral("Enregistrer la correction");
}

JsonObject EditMovementFormState::buildBody() const
{
    JsonObject body = JsonObject::object();
    // The revision is that of the payment the form was opened on, not a fresh reading.
    body["revision"] = MovementRecord(m_movement).revision();
    body["mode"] = jsonText(m_mode);
    // When the balance is settled the key stays but carries an empty Json value, so an amount
    // typed earlier is not sent.
    body["amount"] = settlesBalance() ? Json() : jsonText(m_amountField.trimmed());
    body["method"] = jsonText(m_method);
    body["operation_day"] = jsonText(m_operationDay);
    body["label"] = jsonText(m_labelField.trimmed());
    body["note"] = jsonText(m_noteField.trimmed());
    body["external_ref"] = jsonText(m_referenceField.trimmed());
    body["reason"] = jsonText(m_reasonField.trimmed());
    return body;
}

// The form compares error() with this text to decide whether to focus the reason, so both uses
// have to draw on the same function.
QString EditMovementFormState::reasonRefusal()
{
    return QStringLiteral("Indiquez un motif de correction d’au moins 4 caractères.");
}

QCoro::Task<> EditMovementFormState::chooseDate(DateChooser chooser)
{
    QPointer<EditMovementFormState> self(this);
    const auto chosen = co_await chooseBookingDay(std::move(chooser), m_operationDay, m_now().date());
    // The chooser can outlast the form, hence the first two tests. An empty result leaves the day
    // as it is.
    if (self && !m_closed && chosen)
        setText(m_operationDay, *chosen);
}

QCoro::Task<bool> EditMovementFormState::confirmClosedCorrection()
{
    const Confirmation question{
        QStringLiteral("Corriger une écriture clôturée ?"),
        QStringLiteral("Valider déclôturera temporairement la caisse, appliquera la correction, puis reclôturera "
                       "automatiquement en conservant les montants comptés d’origine."),
        QStringLiteral("Confirmer"),
    };
    // save() awaits this, so an exception from the question ends here as a plain no instead of
    // escaping from the save.
    try {
        co_return co_await m_confirm(question);
    } catch (...) {
        // A question that could not be asked was not answered yes; it is a
        // fault of the dialog, told to the log.
        qWarning("The closed-day question could not be asked: %s", qPrintable(clean(std::current_exception())));
        co_return false;
    }
}

QCoro::Task<> EditMovementFormState::save()
{
    if (m_save.busy())
        co_return;
    // Characters, not UTF-16 units: a letter outside the basic plane is one.
    if (m_reasonField.trimmed().toUcs4().size() < 4) {
        // Two letters outside the basic plane fill 4 UTF-16 units but count as 2, so they are
        // refused here; so is "ab" padded with spaces, which trims to 2.
        m_save.setError(reasonRefusal());
        co_return;
    }
    const std::optional<qint64> id = MovementRecord(m_movement).id();
    if (!id) {
        m_save.setError(QStringLiteral("Ce versement n’a pas de numéro lisible : il ne peut pas être corrigé."));
        co_return;
    }
    QPointer<EditMovementFormState> self(this);
    if (touchesClosedDay()) {
        const bool confirmed = co_await confirmClosedCorrection();
        // The pointer is tested before any member is used again, since the state may have been
        // destroyed while the question was open.
        if (!self || !confirmed)
            co_return;
    }
    // While the question was open the form may have closed, or a second press may have started a
    // save, as the first busy test stops nothing until a run has begun. Both are tested again so
    // that the correction is sent once.
    if (m_closed || m_save.busy())
        co_return;
    const QString path = endpoints::movementOperation(*id, "modifier");
    // Built before the await: a capturing temporary inside a co_await
    // expression is destroyed twice by GCC 12.
    std::function<QCoro::Task<>()> request = [&api = m_api, path, body = buildBody()] {
        return postCorrection(api, path, body);
    };
    co_await m_save.run(std::move(request));
}

void EditMovementFormState::close()
{
    // Set once and not reset, so a closed state can no longer start a save or change its day.
    m_closed = true;
}

}  // namespace ledravine
