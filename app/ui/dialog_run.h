#pragma once

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace ledravine::ui {

// Opens `dialog` with QDialog::open() and completes with its result code once
// it has finished; the dialog is then deleted later. When the dialog is
// destroyed before it finishes (its parent went away), completes with
// QDialog::Rejected instead of waiting forever.
QCoro::Task<int> runDialog(QDialog* dialog);

// How a dialog ended: its result code and what was read from it as it
// finished.
template <typename Value>
struct DialogEnd
{
    int code = QDialog::Rejected;
    Value value;
};

// runDialog(), reading `read` (a getter of the dialog) when the dialog
// finishes, before it is deleted; `initial` when it is destroyed first.
template <typename Dialog, typename Read, typename Value = std::decay_t<std::invoke_result_t<Read, const Dialog&>>>
QCoro::Task<DialogEnd<Value>> runDialogReading(Dialog* dialog, Read read, Value initial)
{
    auto value = std::make_shared<Value>(std::move(initial));
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, value, read] { *value = std::invoke(read, std::as_const(*dialog)); });
    const int code = co_await runDialog(dialog);
    co_return DialogEnd<Value>{code, *value};
}

}  // namespace ledravine::ui
