#pragma once

#include <QCoro/QCoroTask>

class QDialog;

namespace ledravine::ui {

// Opens `dialog` with QDialog::open() and completes with its result code once
// it has finished; the dialog is then deleted later. When the dialog is
// destroyed before it finishes (its parent went away), completes with
// QDialog::Rejected instead of waiting forever.
QCoro::Task<int> runDialog(QDialog* dialog);

}  // namespace ledravine::ui
