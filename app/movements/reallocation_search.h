#pragma once

#include "cash_api/json.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

class CashApi;

// `document` can receive `payment`: same client code (the same JSON value),
// another document than the payment's own, and a remaining balance at least
// the payment's amount (absent or null counting as 0 on either side).
bool canReceive(const JsonObject& document, const JsonObject& payment);

// The search of the documents a payment can be moved to: what was typed, the
// candidates of the last answered search, whether one runs and its message.
// Only the latest search is shown: an earlier one answering late changes
// nothing.
class ReallocationSearch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReallocationSearch)

public:
    // `api` must outlive the search.
    ReallocationSearch(CashApi& api, JsonObject payment, QObject* parent = nullptr);
    ~ReallocationSearch() override;

    const JsonObject& payment() const { return m_payment; }
    // "Client " + client code + " • Montant " + amount.
    QString headline() const;

    const QString& searchField() const { return m_searchField; }
    void setSearchField(const QString& text);

    const JsonList& candidates() const { return m_candidates; }
    bool searching() const { return m_running > 0; }
    const QString& message() const { return m_message; }

    // The two lines of a candidate: "type_label piece", then "Reste " and the
    // remaining balance.
    static QString candidateTitle(const JsonObject& document);
    static QString candidateBalance(const JsonObject& document);

    // Searches the open documents for the trimmed text (the payment's client
    // code when empty) and keeps those that can receive the payment. A
    // failure goes to message() and keeps the candidates. Never fails.
    QCoro::Task<> find();

Q_SIGNALS:
    void changed();

private:
    CashApi& m_api;
    const JsonObject m_payment;
    QString m_searchField;
    JsonList m_candidates;
    QString m_message;
    // Searches sent and not answered yet; the number of the latest.
    int m_running = 0;
    int m_latest = 0;
};

// What reallocating a payment is handed: shows `search` until the user
// chooses a document (its "doc_key" as text) or goes back (nothing).
using ReallocationOpener = std::function<QCoro::Task<std::optional<QString>>(ReallocationSearch& search)>;

}  // namespace ledravine
