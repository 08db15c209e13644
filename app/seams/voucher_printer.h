#pragma once

#include "seams/report_format.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>

namespace ledravine {

// Prints the voucher of `movement` as the detail holds it (histories read):
// a PDF in the print preview or a workbook saved where the user chooses.
// Completes when that window is done, also when it was cancelled.
using VoucherPrinter = std::function<QCoro::Task<>(nlohmann::ordered_json movement, CashReportFormat format)>;

}  // namespace ledravine
