#pragma once

#include "cash_api/json.h"
#include "home/movement_detail.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace ledravine {

// The windows the home screen opens over itself and its message bar. The
// screen uses modal widgets; tests answer in their place.
class HomeDialogs
{
public:
    // How long a message bar stays when the caller names no time.
    static constexpr std::chrono::milliseconds defaultMessageTime{4000};

    virtual ~HomeDialogs() = default;

    // The date picker limited to first..last, showing `initial`; the chosen
    // day, or none when dismissed.
    virtual QCoro::Task<std::optional<QDate>> pickDay(QDate initial, QDate first, QDate last) = 0;

    // The date range picker limited to first..last, starting on from..to;
    // the chosen first and last days, or none when dismissed.
    virtual QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QDate from, QDate to, QDate first,
                                                                          QDate last) = 0;

    // Shows the detail of one movement until it closes. `stayOpen` runs the
    // buttons that leave the dialog open (the prints). Completes with the
    // button that closed it; a tap outside or Escape is DetailAction::Close.
    virtual QCoro::Task<DetailAction> showMovementDetail(const MovementDetail& detail,
                                                         std::function<void(DetailAction)> stayOpen) = 0;

    // The new movement form for `kind`, tied to `document` when given, as a
    // modal window a tap outside does not close. True when a movement was
    // recorded.
    virtual QCoro::Task<bool> openEntry(const QString& kind, const std::optional<JsonObject>& document) = 0;

    // The cashier accounts screen, modal; completes when it closes.
    virtual QCoro::Task<> openUsers() = 0;

    // The transient message bar.
    virtual void showMessage(const QString& text, std::chrono::milliseconds duration) = 0;
};

}  // namespace ledravine
