/*
 * Keeps what one movement entry holds from opening to save and turns it into the request body. The
 * text setters, the mode, the method and the chosen day all pass through setText(), so a real
 * change marks the state as edited and emits changed(). Texts and codes that depend on the Sage
 * document read it through documentOf(), which also copes with its absence. save() takes a copy of
 * the fields with buildBody() and hands the posting to m_save, whose signals go out again as
 * changed() and recorded(). Client search and day choice test after their await whether the state
 * still exists and is open.
 */
#include "movements/movement_form_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/formatting.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"

#include <QPointer>
#include <QRandomGenerator>

#include <chrono>

namespace ledravine {

namespace {

// Reads the form's document; an absent document reads as an empty record.
DocumentRecord documentOf(const std::optional<JsonObject>& doc)
{
    // Static, so that the record is built on an object that outlives this call; both branches are
    // lvalues, so neither one makes a temporary copy.
    static const JsonObject none = JsonObject::object();
    return DocumentRecord(doc ? *doc : none);
}

// The body is taken by value: the coroutine's frame then owns it while the request is suspended.
// The api is only referenced and must outlive the request.
QCoro::Task<> postMovement(CashApi& api, JsonObject body)
{
    co_await api.post(endpoints::movements, std::move(body));
}

}  // namespace

QList<std::pair<QString, QString>> paymentModes(const std::optional<JsonObject>& doc)
{
    if (!doc)
        return {};
    // A document whose source is "sage_entete" gets both choices; one with "lignes_ttc" gets
    // "Partiel" alone, because its balance is only an estimate.
    QList<std::pair<QString, QString>> choices{{QStringLiteral("Partiel"), paymentMode::partial}};
    if (documentOf(doc).amountSource() == QLatin1String("sage_entete"))
        choices.append({QStringLiteral("Complet"), paymentMode::settle});
    return choices;
}

QCoro::Task<std::optional<QString>> chooseBookingDay(DateChooser chooser, QString current, QDate last)
{
    // A text such as "2024-02-30" gives an invalid date, and the picker then starts on the last
    // day.
    QDate initial = QDate::fromString(current, Qt::ISODate);
    if (!initial.isValid())
        initial = last;
    std::optional<QDate> chosen;
    try {
        chosen = co_await chooser(initial, firstBookingDay(), last);
    } catch (...) {
        // A picker that fails is a picker that was cancelled; it is a fault
        // of the picker, told to the log.
        qWarning("The day picker failed: %s", qPrintable(clean(std::current_exception())));
        co_return std::nullopt;
    }
    // The chooser comes from the caller, so its answer is checked again here; both bounds are
    // themselves allowed.
    if (!chosen || !chosen->isValid() || *chosen < firstBookingDay() || *chosen > last)
        co_return std::nullopt;
    co_return chosen->toString(Qt::ISODate);
}

QString newRequestId()
{
    using namespace std::chrono;
    // Two identifiers made within the same microsecond still differ by the draw: 1700000000000000
    // and 42 give "1700000000000000-42".
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // QRandomGenerator::system() reads the operating system's CSPRNG.
    const quint32 draw = QRandomGenerator::system()->generate();
    return QString::number(micros) + QLatin1Char('-') + QString::number(draw);
}

QString editableAmount(const Json& cents)
{
    // The grouping blank is removed and the decimal comma becomes a point: "12 500,00" ends as
    // "12500.00".
    return money(cents).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString prefillAmount(const JsonObject& doc)
{
    return editableAmount(DocumentRecord(doc).remainingCents());
}

// An empty clock is replaced because calling an empty std::function throws. The request identifier
// is drawn once and never changes, so a second save after a failure sends the same one and cannot
// record the movement twice.
MovementFormState::MovementFormState(CashApi& api, QString kind, std::optional<JsonObject> doc, Clock now,
                                     QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_kind(std::move(kind))
    , m_doc(std::move(doc))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_requestId(newRequestId())
{
    // Written straight to the field: going through setText() would mark an untouched form as
    // edited.
    if (m_doc)
        m_amountField = prefillAmount(*m_doc);
    m_operationDay = todayText();
    connect(&m_save, &FormSave::changed, this, &MovementFormState::changed);
    connect(&m_save, &FormSave::succeeded, this, &MovementFormState::recorded);
}

MovementFormState::~MovementFormState() = default;

// The early return keeps an unchanged value from counting as an edit, and ends the loop when a
// listener answers changed() by setting the same text again.
void MovementFormState::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    m_edited = true;
    Q_EMIT changed();
}

void MovementFormState::setAmountField(const QString& text)
{
    setText(m_amountField, text);
}
void MovementFormState::setLabelField(const QString& text)
{
    setText(m_labelField, text);
}
void MovementFormState::setCategoryField(const QString& text)
{
    setText(m_categoryField, text);
}
void MovementFormState::setPayeeField(const QString& text)
{
    setText(m_payeeField, text);
}
void MovementFormState::setNoteField(const QString& text)
{
    setText(m_noteField, text);
}
void MovementFormState::setReferenceField(const QString& text)
{
    setText(m_referenceField, text);
}
void MovementFormState::setClientSearchField(const QString& text)
{
    setText(m_clientSearchField, text);
}

void MovementFormState::setMethod(const QString& code)
{
    setText(m_method, code.isEmpty() ? methods::cash : code);
}

void MovementFormState::setMode(const QString& mode)
{
    setText(m_mode, mode);
}

void MovementFormState::chooseClient(int index)
{
    if (index < 0 || index >= static_cast<int>(m_clients.size()))
        return;
    m_client = m_clients[static_cast<std::size_t>(index)];
    // Client, search text and results are changed together before the single changed(), so a
    // listener never sees them disagree. m_client holds its own copy, which clearing the list does
    // not touch.
    m_clientSearchField = clientLine(*m_client);
    m_clients.clear();
    m_edited = true;
    Q_EMIT changed();
}

QList<std::pair<QString, QString>> MovementFormState::modes() const
{
    return paymentModes(m_doc);
}

QString MovementFormState::title() const
{
    return kindLabel(m_kind);
}

bool MovementFormState::needsClient() const
{
    // With a document, buildBody() looks for the client code there, so only a payment without one
    // must name an account.
    return m_kind == kinds::payment && !m_doc;
}

bool MovementFormState::settlesBalance() const
{
    // Without a document the mode has no effect here, in line with buildBody(), which then sends
    // the partial mode.
    return m_doc && m_mode == paymentMode::settle;
}

QString MovementFormState::documentLine() const
{
    if (!m_doc)
        return {};
    const DocumentRecord doc = documentOf(m_doc);
    return doc.typeLabel() + QLatin1Char(' ') + doc.piece() + QStringLiteral(" • ") + doc.clientName();
}

QString MovementFormState::balanceLine() const
{
    if (!m_doc)
        return {};
    return QStringLiteral("Solde estimé : ") + displayAmount(documentOf(m_doc).remainingCents());
}

QString MovementFormState::estimateNotice() const
{
    if (documentOf(m_doc).amountSource() != QLatin1String("lignes_ttc"))
        return {};
    return QStringLiteral("Montant estimé à partir des lignes TTC. Vérifiez le net à payer dans Sage et saisissez le "
                          "versement manuellement.");
}

QString MovementFormState::settleLine() const
{
    return QStringLiteral("Montant à solder : ") + displayAmount(documentOf(m_doc).remainingCents());
}

QString MovementFormState::clientSearchLabel() const
{
    return m_client ? clientLine(*m_client) : QStringLiteral("Rechercher un client");
}

QString MovementFormState::labelFieldLabel() const
{
    return m_kind == kinds::expense ? QStringLiteral("Libellé de la dépense *") : QStringLiteral("Libellé / motif");
}

QString MovementFormState::dateButtonText() const
{
    return QStringLiteral("Date : ") + m_operationDay;
}

QString MovementFormState::saveButtonText() const
{
    return saving() ? QStringLiteral("Enregistrement…") : QStringLiteral("Enregistrer");
}

QString MovementFormState::clientLine(const JsonObject& client)
{
    const ClientRecord record(client);
    return record.code() + QStringLiteral(" • ") + record.name();
}

QDate MovementFormState::lastDay() const
{
    // The clock is read at each call: a form left open past midnight offers the new day, while
    // m_operationDay keeps the day it was opened on.
    return m_now().date();
}

QString MovementFormState::todayText() const
{
    return today(m_now());
}

JsonObject MovementFormState::buildBody() const
{
    const bool settle = settlesBalance();
    const DocumentRecord doc = documentOf(m_doc);
    // The document's client comes first; the account found by search only fills in when the
    // document gives no code.
    QString clientCode = doc.clientCode();
    if (clientCode.isEmpty() && m_client)
        clientCode = ClientRecord(*m_client).code();
    const bool expense = m_kind == kinds::expense;

    JsonObject body = JsonObject::object();
    body["request_id"] = jsonText(m_requestId);
    body["kind"] = jsonText(m_kind);
    body["operation_day"] = jsonText(m_operationDay);
    body["method"] = jsonText(m_method);
    body["mode"] = jsonText(m_doc ? m_mode : paymentMode::partial);
    // Settling sends null, whatever the amount field still holds. Otherwise the typed text goes
    // out trimmed but not parsed: " 12500.50 " is sent as "12500.50".
    body["amount"] = settle ? Json(nullptr) : jsonText(m_amountField.trimmed());
    body["doc_key"] = jsonText(doc.docKey());
    body["client_code"] = jsonText(clientCode);
    body["label"] = jsonText(m_labelField.trimmed());
    // The expense-only fields are not shown for other kinds: whatever they
    // hold must not reach the server.
    body["category"] = jsonText(expense ? m_categoryField.trimmed() : QString());
    body["payee"] = jsonText(expense ? m_payeeField.trimmed() : QString());
    body["note"] = jsonText(m_noteField.trimmed());
    body["external_ref"] = jsonText(m_referenceField.trimmed());
    return body;
}

QCoro::Task<> MovementFormState::searchClient()
{
    // The state can be deleted while the reply is awaited, so self is tested before m_closed or
    // another member is read. The catch block repeats the test because a failure can arrive just
    // as late.
    QPointer<MovementFormState> self(this);
    const Query query{{QStringLiteral("q"), m_clientSearchField.trimmed()},
                      {QStringLiteral("limit"), QStringLiteral("30")}};
    try {
        const JsonObject reply = co_await m_api.get(endpoints::clients, query);
        if (!self || m_closed)
            co_return;
        m_clients = listOf(valueAt(reply, "items"));
    } catch (...) {
        if (!self || m_closed)
            co_return;
        m_save.setError(clean(std::current_exception()));
        co_return;
    }
    Q_EMIT changed();
}

QCoro::Task<> MovementFormState::chooseDate(DateChooser chooser)
{
    QPointer<MovementFormState> self(this);
    const auto chosen = co_await chooseBookingDay(std::move(chooser), m_operationDay, lastDay());
    // Choosing the day already set changes nothing, since setText() compares first.
    if (self && !m_closed && chosen)
        setText(m_operationDay, *chosen);
}

QCoro::Task<> MovementFormState::save()
{
    if (m_save.busy())
        co_return;
    // Text typed in the search field is not enough: an entry must have been taken with
    // chooseClient(). Nothing is sent otherwise.
    if (needsClient() && !m_client) {
        m_save.setError(QStringLiteral("Choisissez un compte client ou ouvrez un document Sage."));
        co_return;
    }
    // Built before the await: a capturing temporary inside a co_await
    // expression is destroyed twice by GCC 12.
    std::function<QCoro::Task<>()> request = [&api = m_api, body = buildBody()] { return postMovement(api, body); };
    // The request owns the body built above, so edits made during the save do not reach the
    // server. It captures the api and not this state.
    co_await m_save.run(std::move(request));
}

void MovementFormState::close()
{
    // m_save is left alone, so that a running save can still report its end.
    m_closed = true;
}

}  // namespace ledravine
