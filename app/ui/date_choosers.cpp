/*
 * Turns the two date pickers into choosers that can be awaited. Calling a chooser starts a
 * coroutine that opens a picker over the host; the picker's accepted signal stores the dates in
 * shared state, and the coroutine returns them once runDialog() has completed.
 */
#include "ui/date_choosers.h"

#include "ui/calendar_view.h"
#include "ui/date_picker_dialog.h"
#include "ui/date_range_picker_dialog.h"
#include "ui/dialog_run.h"

#include <QPointer>

#include <memory>

namespace ledravine::ui {

namespace {

QCoro::Task<std::optional<QDate>> pickDay(QPointer<QWidget> host, QDate initial, QDate first, QDate last)
{
    if (!host)
        co_return std::nullopt;
    // `last` is also passed as the picker's today, so an invalid `initial` falls back to `last`
    // rather than to the current date.
    auto* picker = new DatePickerDialog(initial, host, last);
    picker->calendar()->setBounds(first, last);
    // Read while the picker surely exists: it is deleted once it has finished.
    auto chosen = std::make_shared<std::optional<QDate>>();
    QObject::connect(picker, &QDialog::accepted, picker, [picker, chosen] { *chosen = picker->selectedDate(); });
    co_await runDialog(picker);
    co_return *chosen;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> pickRange(QPointer<QWidget> host, QDate from, QDate to, QDate first,
                                                              QDate last)
{
    if (!host)
        co_return std::nullopt;
    auto* picker = new DateRangePickerDialog(from, to, host, last);
    picker->calendar()->setBounds(first, last);
    auto chosen = std::make_shared<std::optional<std::pair<QDate, QDate>>>();
    // Runs on acceptance only: after a dismissal, or when the picker is destroyed first, `chosen`
    // stays empty.
    QObject::connect(picker, &QDialog::accepted, picker, [picker, chosen] {
        *chosen = std::pair{picker->from(), picker->to()};
    });
    co_await runDialog(picker);
    co_return *chosen;
}

}  // namespace

DateChooser dayChooserOver(QWidget* host)
{
    // pickDay() takes its own copy of the guarded pointer, so a pending choice does not need this
    // function object to stay alive.
    return [host = QPointer<QWidget>(host)](QDate initial, QDate first, QDate last) {
        return pickDay(host, initial, first, last);
    };
}

RangeChooser rangeChooserOver(QWidget* host)
{
    return [host = QPointer<QWidget>(host)](QDate from, QDate to, QDate first, QDate last) {
        return pickRange(host, from, to, first, last);
    };
}

}  // namespace ledravine::ui
