#pragma once

#include "documents/document_texts.h"
#include "movements/movement_form_state.h"
#include "movements/movement_windows.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

// Shows the detail of a document until it closes; completes with the button
// that closed it (a tap outside is DocumentAction::Close).
using DocumentDetailOpener = std::function<QCoro::Task<DocumentAction>(const DocumentDetail& detail)>;

// Shows the payments of a document until it closes; completes with the
// payment chosen, or nothing.
using PaymentsOpener = std::function<QCoro::Task<std::optional<JsonObject>>(const PaymentsList& payments)>;

// What opening a document is handed: the windows of the whole flow, from the
// document's detail to its payments, the new payment form and a payment's
// detail with its operations.
struct DocumentWindows
{
    DocumentDetailOpener detail;
    PaymentsOpener payments;
    EntryOpener entry;
    MovementWindows movement;
};

}  // namespace ledravine
