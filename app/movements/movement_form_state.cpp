#include "movements/movement_form_state.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"

#include <QPointer>
#include <QRandomGenerator>

#include <chrono>

namespace ledravine {

namespace {

const QString kCash = QStringLiteral("especes");
const QString kPartial = QStringLiteral("partiel");
const QString kSettle = QStringLiteral("solde");
const QString kPayment = QStringLiteral("versement");
const QString kExpense = QStringLiteral("depense");

QString docText(const std::optional<JsonObject>& doc, std::string_view key)
{
    return doc ? textAt(*doc, key) : QString();
}

}  // namespace

QStringList methodsFor(const QString& kind)
{
    if (kind == QLatin1String("fonds") || kind == QLatin1String("sortie"))
        return {kCash};
    return {kCash, QStringLiteral("mobile_money"), QStringLiteral("carte"), QStringLiteral("virement"),
            QStringLiteral("cheque")};
}

QString newRequestId()
{
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // QRandomGenerator::system() reads the operating system's CSPRNG.
    const quint32 draw = QRandomGenerator::system()->generate();
    return QString::number(micros) + QLatin1Char('-') + QString::number(draw);
}

QString prefillAmount(const JsonObject& doc)
{
    return money(valueAt(doc, "remaining_cents")).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
}

MovementFormState::MovementFormState(CashApi& api, QString kind, std::optional<JsonObject> doc, Clock now,
                                     QObject* parent)
    : QObject(parent),
      m_api(api),
      m_kind(std::move(kind)),
      m_doc(std::move(doc)),
      m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })),
      m_requestId(newRequestId())
{
    if (m_doc)
        m_amountField = prefillAmount(*m_doc);
    m_operationDay = todayText();
}

MovementFormState::~MovementFormState() = default;

void MovementFormState::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void MovementFormState::setAmountField(const QString& text) { setText(m_amountField, text); }
void MovementFormState::setLabelField(const QString& text) { setText(m_labelField, text); }
void MovementFormState::setCategoryField(const QString& text) { setText(m_categoryField, text); }
void MovementFormState::setPayeeField(const QString& text) { setText(m_payeeField, text); }
void MovementFormState::setNoteField(const QString& text) { setText(m_noteField, text); }
void MovementFormState::setReferenceField(const QString& text) { setText(m_referenceField, text); }
void MovementFormState::setClientSearchField(const QString& text) { setText(m_clientSearchField, text); }

void MovementFormState::setMethod(const QString& code) { setText(m_method, code.isEmpty() ? kCash : code); }

void MovementFormState::setMode(const QString& mode) { setText(m_mode, mode); }

void MovementFormState::chooseClient(int index)
{
    if (index < 0 || index >= static_cast<int>(m_clients.size()))
        return;
    m_client = m_clients[static_cast<std::size_t>(index)];
    m_clientSearchField = clientLine(*m_client);
    m_clients.clear();
    Q_EMIT changed();
}

QList<std::pair<QString, QString>> MovementFormState::modes() const
{
    if (!m_doc)
        return {};
    QList<std::pair<QString, QString>> choices{{QStringLiteral("Partiel"), kPartial}};
    if (textAt(*m_doc, "amount_source") == QLatin1String("sage_entete"))
        choices.append({QStringLiteral("Complet"), kSettle});
    return choices;
}

QString MovementFormState::title() const { return kindLabel(m_kind); }

bool MovementFormState::needsClient() const { return m_kind == kPayment && !m_doc; }

bool MovementFormState::settlesBalance() const { return m_doc && m_mode == kSettle; }

QString MovementFormState::documentLine() const
{
    if (!m_doc)
        return {};
    return docText(m_doc, "type_label") + QLatin1Char(' ') + docText(m_doc, "piece") + QStringLiteral(" • ")
        + docText(m_doc, "client_name");
}

QString MovementFormState::balanceLine() const
{
    if (!m_doc)
        return {};
    return QStringLiteral("Solde estimé : ") + displayAmount(valueAt(*m_doc, "remaining_cents"));
}

QString MovementFormState::estimateNotice() const
{
    if (docText(m_doc, "amount_source") != QLatin1String("lignes_ttc"))
        return {};
    return QStringLiteral("Montant estimé à partir des lignes TTC. Vérifiez le net à payer dans Sage et saisissez le "
                          "versement manuellement.");
}

QString MovementFormState::settleLine() const
{
    return QStringLiteral("Montant à solder : ") + displayAmount(m_doc ? valueAt(*m_doc, "remaining_cents") : Json());
}

QString MovementFormState::clientSearchLabel() const
{
    return m_client ? clientLine(*m_client) : QStringLiteral("Rechercher un client");
}

QString MovementFormState::labelFieldLabel() const
{
    return m_kind == kExpense ? QStringLiteral("Libellé de la dépense *") : QStringLiteral("Libellé / motif");
}

QString MovementFormState::dateButtonText() const { return QStringLiteral("Date : ") + m_operationDay; }

QString MovementFormState::saveButtonText() const
{
    return m_saving ? QStringLiteral("Enregistrement…") : QStringLiteral("Enregistrer");
}

QString MovementFormState::clientLine(const JsonObject& client)
{
    return textAt(client, "code") + QStringLiteral(" • ") + textAt(client, "name");
}

QDate MovementFormState::firstDay() { return QDate(2000, 1, 1); }

QDate MovementFormState::lastDay() const { return m_now().date(); }

QString MovementFormState::todayText() const { return today(m_now()); }

JsonObject MovementFormState::buildBody() const
{
    const bool settle = settlesBalance();
    QString clientCode = docText(m_doc, "client_code");
    if (clientCode.isEmpty() && m_client)
        clientCode = textAt(*m_client, "code");
    const bool expense = m_kind == kExpense;

    JsonObject body = JsonObject::object();
    body["request_id"] = jsonText(m_requestId);
    body["kind"] = jsonText(m_kind);
    body["operation_day"] = jsonText(m_operationDay);
    body["method"] = jsonText(m_method);
    body["mode"] = jsonText(m_doc ? m_mode : kPartial);
    body["amount"] = settle ? Json(nullptr) : jsonText(m_amountField.trimmed());
    body["doc_key"] = jsonText(docText(m_doc, "doc_key"));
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
    QPointer<MovementFormState> self(this);
    const Query query{{QStringLiteral("q"), m_clientSearchField.trimmed()}, {QStringLiteral("limit"), QStringLiteral("30")}};
    try {
        const JsonObject reply = co_await m_api.get(QStringLiteral("/api/v1/caisse/clients"), query);
        if (!self || m_closed)
            co_return;
        m_clients = listOf(valueAt(reply, "items"));
    } catch (...) {
        if (!self || m_closed)
            co_return;
        m_error = clean(std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<> MovementFormState::chooseDate(DateChooser chooser)
{
    QPointer<MovementFormState> self(this);
    QDate initial = QDate::fromString(m_operationDay, Qt::ISODate);
    const QDate last = lastDay();
    if (!initial.isValid())
        initial = last;
    std::optional<QDate> chosen;
    try {
        chosen = co_await chooser(initial, firstDay(), last);
    } catch (...) {
        // A picker that fails is a picker that was cancelled.
        co_return;
    }
    if (!self || m_closed || !chosen || !chosen->isValid() || *chosen < firstDay() || *chosen > last)
        co_return;
    setText(m_operationDay, chosen->toString(Qt::ISODate));
}

QCoro::Task<> MovementFormState::save()
{
    if (m_saving || m_closed)
        co_return;
    if (needsClient() && !m_client) {
        m_error = QStringLiteral("Choisissez un compte client ou ouvrez un document Sage.");
        Q_EMIT changed();
        co_return;
    }
    QPointer<MovementFormState> self(this);
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    bool done = false;
    try {
        co_await m_api.post(QStringLiteral("/api/v1/caisse/mouvements"), buildBody());
        done = true;
    } catch (...) {
        if (self && !m_closed)
            m_error = clean(std::current_exception());
    }
    if (!self || m_closed)
        co_return;
    m_saving = false;
    Q_EMIT changed();
    if (done)
        Q_EMIT recorded();
}

void MovementFormState::close() { m_closed = true; }

}  // namespace ledravine
