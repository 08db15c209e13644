/*
 * Finds the documents a payment can be moved to and holds the state a view draws. find() sends the
 * text to the server, filters the reply through canReceive() and announces the outcome with
 * changed(). Searches may overlap: m_running counts those not yet answered, while m_latest numbers
 * them so that an outdated one can be told apart.
 */
#include "movements/reallocation_search.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/formatting.h"
#include "cash_api/records.h"

#include <QPointer>

#include <exception>

namespace ledravine {

// The whole payment must fit: for an amount of 50000 cents, a document with 50000 remaining passes
// and one with 49999 does not.
bool canReceive(const JsonObject& document, const JsonObject& payment)
{
    return valueAt(document, "client_code") == valueAt(payment, "client_code")
        && valueAt(document, "doc_key") != valueAt(payment, "doc_key")
        && centsOf(valueAt(document, "remaining_cents")) >= centsOf(valueAt(payment, "amount_cents"));
}

ReallocationSearch::ReallocationSearch(CashApi& api, JsonObject payment, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_payment(std::move(payment))
{
}

ReallocationSearch::~ReallocationSearch() = default;

QString ReallocationSearch::headline() const
{
    const MovementRecord payment(m_payment);
    return QStringLiteral("Client ") + payment.clientCode() + QStringLiteral(" • Montant ")
        + displayAmount(payment.amountCents());
}

void ReallocationSearch::setSearchField(const QString& text)
{
    if (m_searchField == text)
        return;
    m_searchField = text;
    Q_EMIT changed();
}

QString ReallocationSearch::candidateTitle(const JsonObject& document)
{
    const DocumentRecord record(document);
    return record.typeLabel() + QLatin1Char(' ') + record.piece();
}

QString ReallocationSearch::candidateBalance(const JsonObject& document)
{
    return QStringLiteral("Reste ") + money(DocumentRecord(document).remainingCents()) + QStringLiteral(" F");
}

QCoro::Task<> ReallocationSearch::find()
{
    QPointer<ReallocationSearch> self(this);
    // If searches 1 and 2 are both out, m_latest is 2: when 1 answers, m_running drops from 2 to 1
    // and its result is left aside.
    const int number = ++m_latest;
    ++m_running;
    m_message.clear();
    Q_EMIT changed();
    QString text = m_searchField.trimmed();
    if (text.isEmpty())
        text = MovementRecord(m_payment).clientCode();
    // The server narrows by text and status only; client, own document and amount are checked on
    // the reply.
    const Query query{{QStringLiteral("q"), text},
                      {QStringLiteral("status"), QStringLiteral("non_soldee")},
                      {QStringLiteral("limit"), QStringLiteral("100")}};
    std::optional<JsonList> found;
    QString failure;
    try {
        const JsonObject reply = co_await m_api.get(endpoints::documents, query);
        JsonList kept;
        for (const JsonObject& document : listOf(valueAt(reply, "items")))
            if (canReceive(document, m_payment))
                kept.push_back(document);
        found = std::move(kept);
    } catch (...) {
        failure = clean(std::current_exception());
    }
    if (!self)
        co_return;
    // Counted down for outdated and failed searches too, or searching() would stay true for good.
    --m_running;
    // An earlier search answering after a later one was sent belongs to
    // another text than the one in the field: it shows nothing.
    if (number == m_latest) {
        // No list means the search failed, and the former candidates stay. An empty list is a real
        // answer: it replaces them and brings its own message.
        if (found) {
            m_candidates = std::move(*found);
            if (m_candidates.empty())
                m_message = QStringLiteral("Aucune pièce ouverte de ce client ne peut recevoir ce montant.");
        } else {
            m_message = failure;
        }
    }
    // Sent even for an outdated search, because searching() may have changed.
    Q_EMIT changed();
}

}  // namespace ledravine
