#include "movements/movement_entry.h"

#include "movements/movement_form.h"
#include "ui/dialog_run.h"

#include <QPointer>

#include <memory>

namespace ledravine {

QCoro::Task<FormResult> openMovementForm(CashApi& api, QWidget* parent, QString kind, std::optional<JsonObject> doc)
{
    if (!parent)
        co_return FormResult{};
    // Shared with the form, so that it outlives a form closed mid-save.
    auto state = std::make_shared<MovementFormState>(api, std::move(kind), std::move(doc));
    auto* form = new MovementForm(state, parent);
    if (co_await ui::runDialog(form) == QDialog::Accepted)
        co_return FormResult{FormResult::Outcome::Saved, {}};
    co_return co_await state->saver().resultAfterClose();
}

EntryOpener movementFormOver(CashApi& api, QWidget* parent)
{
    return [&api, parent = QPointer<QWidget>(parent)](QString kind, std::optional<JsonObject> doc) {
        return openMovementForm(api, parent, std::move(kind), std::move(doc));
    };
}

}  // namespace ledravine
