#include "ui/dialog_run.h"

#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <memory>

namespace ledravine::ui {

QCoro::Task<int> runDialog(QDialog* dialog)
{
    // A promise rather than an awaited signal: the signal's connection dies
    // with the dialog, and the caller would never resume.
    auto outcome = std::make_shared<QPromise<int>>();
    QFuture<int> closed = outcome->future();
    outcome->start();
    auto settle = [outcome](int result) {
        if (outcome->future().isFinished())
            return;
        outcome->addResult(result);
        outcome->finish();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, settle](int result) {
        settle(result);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await closed;
}

}  // namespace ledravine::ui
