#pragma once

#include "common/form_save.h"
#include "common/questions.h"
#include "common/report_format.h"
#include "movements/movement_detail.h"
#include "movements/reallocation_search.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ledravine {

// Opens the correction form of `movement` (a payment, tied to the freshly
// read `doc` when it has one) and completes when it has closed, with how it
// ended.
using EditOpener = std::function<QCoro::Task<FormResult>(JsonObject movement, std::optional<JsonObject> doc)>;

// Prints the voucher of `movement` as the detail holds it (histories read):
// a PDF in the print preview or a workbook saved where the user chooses.
// Completes when that window is done, also when it was cancelled.
using VoucherPrinter = std::function<QCoro::Task<>(JsonObject movement, CashReportFormat format)>;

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
