#pragma once

#include "common/form_save.h"
#include "movements/movement_detail.h"
#include "movements/reallocation_search.h"
#include "seams/questions.h"
#include "seams/voucher_printer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

// Opens the correction form of `movement` (a payment, tied to the freshly
// read `doc` when it has one) and completes when it has closed, with how it
// ended.
using EditOpener = std::function<QCoro::Task<FormResult>(JsonObject movement, std::optional<JsonObject> doc)>;

// What showing a movement is handed: its detail, then the windows of the
// operations its buttons start.
struct MovementWindows
{
    DetailOpener detail;
    EditOpener edit;
    Confirmer confirm;
    // The reason of a cancellation.
    TextAsker reason;
    ReallocationOpener reallocation;
    VoucherPrinter voucher;
};

}  // namespace ledravine
