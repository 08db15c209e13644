/*
 * Leads the user from a document to its linked payments or to recording a new one. showDocument()
 * fetches the document, opens its detail and follows the button chosen; documentPayments() fetches
 * the payments, opens their list and passes a chosen one to the movement operations. A failed
 * request or a closed window ends the flow, with no state kept between runs.
 */
#include "documents/document_flow.h"

#include "cash_api/cash_api.h"
#include "cash_api/endpoints.h"
#include "cash_api/movement_kinds.h"
#include "cash_api/records.h"

#include <QPointer>

#include <utility>

namespace ledravine {

DocumentFlow::DocumentFlow(OperationRunner& runner, MovementOperations& movements, PaymentRecorder recordPayment,
                           QObject* parent)
    : QObject(parent)
    , m_runner(runner)
    , m_movements(movements)
    , m_recordPayment(std::move(recordPayment))
{
}

DocumentFlow::~DocumentFlow() = default;

QCoro::Task<> DocumentFlow::showDocument(JsonObject document, DocumentWindows windows)
{
    // The flow may be destroyed while a request or a window is pending, so the guard is checked
    // before members are used again.
    QPointer<DocumentFlow> guard(this);
    const Query key{{QStringLiteral("key"), DocumentRecord(document).docKey()}};
    const auto reply = co_await m_runner.getOrSay(endpoints::document, key);
    if (!guard || !reply)
        co_return;
    // From here on the fetched item is used; the caller's record served only for its key.
    JsonObject detail = mapOf(valueAt(*reply, "item"));
    const DocumentAction chosen = co_await windows.detail(documentDetail(detail, m_runner.api()));
    if (!guard)
        co_return;
    switch (chosen) {
    case DocumentAction::Close:
        break;
    case DocumentAction::Payments:
        // Both can be moved, as nothing on this branch uses them afterwards.
        co_await documentPayments(std::move(detail), std::move(windows));
        break;
    case DocumentAction::RecordPayment: {
        // Named before the await: GCC 12 destroys a temporary inside a
        // co_await expression twice.
        QCoro::Task<> recording = m_recordPayment(windows.entry, std::move(detail));
        co_await std::move(recording);
        break;
    }
    }
}

QCoro::Task<> DocumentFlow::documentPayments(JsonObject detail, DocumentWindows windows)
{
    QPointer<DocumentFlow> guard(this);
    const Query query{{QStringLiteral("doc_key"), DocumentRecord(detail).docKey()},
                      {QStringLiteral("kind"), kinds::payment},
                      {QStringLiteral("limit"), QStringLiteral("500")}};
    const auto reply = co_await m_runner.getOrSay(endpoints::movements, query);
    if (!guard || !reply)
        co_return;
    const JsonList payments = listOf(valueAt(*reply, "items"));
    // The window opens even when the reply holds no payment.
    const auto chosen = co_await windows.payments(paymentsList(detail, payments, m_runner.api().canEditMovements()));
    if (guard && chosen)
        co_await m_movements.showMovement(*chosen, windows.movement);
}

}  // namespace ledravine
