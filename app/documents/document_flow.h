#pragma once

#include "cash_api/json.h"
#include "common/operation_runner.h"
#include "documents/document_windows.h"
#include "movements/movement_operations.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// From a document's card to its detail, its payments and a payment's detail,
// or to a new payment on it. Reads go through the runner, which says what
// failed; every window is handed in.
class DocumentFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentFlow)

public:
    // Opens the new payment form on `document` through `open`, and tells how
    // it ended.
    using PaymentRecorder = std::function<QCoro::Task<>(EntryOpener open, JsonObject document)>;

    DocumentFlow(OperationRunner& runner, MovementOperations& movements, PaymentRecorder recordPayment,
                 QObject* parent = nullptr);
    ~DocumentFlow() override;

    // Reads the document of a card and shows its detail through `windows`;
    // its buttons lead to the payments, to a new payment on it, and from a
    // payment to its detail. A failed read shows the message bar and no
    // window.
    QCoro::Task<> showDocument(JsonObject document, DocumentWindows windows);

    // Reads the payments linked to `detail` and lists them through
    // `windows`; a chosen one opens its movement detail. A failed read shows
    // the message bar.
    QCoro::Task<> documentPayments(JsonObject detail, DocumentWindows windows);

private:
    OperationRunner& m_runner;
    MovementOperations& m_movements;
    PaymentRecorder m_recordPayment;
};

}  // namespace ledravine
