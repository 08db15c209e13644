/*
 * Opens the movement forms and gathers the windows that a movement's operations need. Both form
 * functions follow one path: create a shared state, show a form over it, await its end, then
 * answer Saved or ask the state's saver how things ended. The functions returning openers bind the
 * API and a parent once, so callers need to know neither.
 */
#include "movements/movement_entry.h"

#include "print/report_windows.h"

#include "movements/edit_movement_form.h"
#include "movements/movement_detail_dialog.h"
#include "movements/movement_form.h"
#include "movements/reallocation_dialog.h"
#include "print/report_windows.h"
#include "ui/question_dialogs.h"
#include "ui/dialog_run.h"

#include <QPointer>

#include <memory>

namespace ledravine {

QCoro::Task<FormResult> openMovementForm(CashApi& api, QWidget* parent, QString kind, std::optional<JsonObject> doc)
{
    // An absent parent answers with the default result before any state or form is made.
    if (!parent)
        co_return FormResult{};
    // Shared with the form, so that it outlives a form closed mid-save.
    auto state = std::make_shared<MovementFormState>(api, std::move(kind), std::move(doc));
    auto* form = new MovementForm(state, parent);
    if (co_await ui::runDialog(form) == QDialog::Accepted)
        co_return FormResult{FormResult::Outcome::Saved, {}};
    // The local shared pointer keeps the state, and with it the saver, alive through this second
    // wait, even after the form is gone.
    co_return co_await state->saver().resultAfterClose();
}

EntryOpener movementFormOver(CashApi& api, QWidget* parent)
{
    // The API is held by reference and must outlive the opener; the parent is held by QPointer and
    // reads as null once destroyed.
    return [&api, parent = QPointer<QWidget>(parent)](QString kind, std::optional<JsonObject> doc) {
        return openMovementForm(api, parent, std::move(kind), std::move(doc));
    };
}

QCoro::Task<FormResult> openEditForm(CashApi& api, QWidget* parent, JsonObject movement, std::optional<JsonObject> doc)
{
    if (!parent)
        co_return FormResult{};
    // The confirmer goes to the state rather than the form, so the state can ask its question
    // itself.
    auto state =
        std::make_shared<EditMovementFormState>(api, std::move(movement), std::move(doc), ui::confirmerOver(parent));
    auto* form = new EditMovementForm(state, parent);
    if (co_await ui::runDialog(form) == QDialog::Accepted)
        co_return FormResult{FormResult::Outcome::Saved, {}};
    co_return co_await state->saver().resultAfterClose();
}

MovementWindows movementWindowsOver(CashApi& api, QWidget* parent)
{
    const QPointer<QWidget> host(parent);
    // The initializers are positional: their order must match the members of MovementWindows.
    return MovementWindows{
        detailDialogOver(parent),
        [&api, host](JsonObject movement, std::optional<JsonObject> doc) {
            return openEditForm(api, host, std::move(movement), std::move(doc));
        },
        ui::confirmerOver(parent),
        ui::textAskerOver(parent),
        reallocationDialogOver(parent),
        voucherPrinterOver(api, parent),
    };
}

}  // namespace ledravine
