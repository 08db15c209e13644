#include "movements/movement_entry.h"

#include "movements/dialog_run.h"
#include "movements/movement_form.h"

namespace ledravine {

QCoro::Task<bool> openMovementForm(CashApi& api, QWidget* parent, QString kind, std::optional<JsonObject> doc)
{
    auto* form = new MovementForm(api, std::move(kind), std::move(doc), parent);
    co_return co_await runDialog(form) == QDialog::Accepted;
}

}  // namespace ledravine
