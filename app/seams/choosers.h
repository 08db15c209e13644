#pragma once

#include <QDate>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

namespace ledravine {

// What an operation is handed when it needs the user to pick a day: a picker
// offering first..last (both included), starting on `initial`. Nothing when
// the user dismissed it. Screens pass a window; tests pass an answer.
using DateChooser = std::function<QCoro::Task<std::optional<QDate>>(QDate initial, QDate first, QDate last)>;

// The same for a period: first and last chosen days, starting on from..to.
using RangeChooser =
    std::function<QCoro::Task<std::optional<std::pair<QDate, QDate>>>(QDate from, QDate to, QDate first, QDate last)>;

}  // namespace ledravine
