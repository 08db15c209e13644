#pragma once

#include "common/form_save.h"
#include "movements/movement_form_state.h"
#include "movements/movement_windows.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace ledravine {

class CashApi;

// Opens the new movement form (MovementForm) for `kind`, tied to the Sage
// document `doc` when given, as a modal dialog over `parent` that a click
// outside does not close. Completes when the form has closed, with how it
// ended: Saved when a movement was recorded; when the form was closed while
// its save ran, waits for that save and answers SavedAfterClose or
// FailedAfterClose; Cancelled otherwise, also when `parent` was destroyed
// first. Never fails. `api` must outlive the form.
QCoro::Task<FormResult> openMovementForm(CashApi& api, QWidget* parent, QString kind, std::optional<JsonObject> doc);

// openMovementForm() over `parent`, as the seam the home screen's entry takes.
EntryOpener movementFormOver(CashApi& api, QWidget* parent);

// Opens the correction form (EditMovementForm) of `movement` over `parent`,
// like openMovementForm(); its closed-day question is asked over `parent`
// too.
QCoro::Task<FormResult> openEditForm(CashApi& api, QWidget* parent, JsonObject movement, std::optional<JsonObject> doc);

// The windows of a movement's detail and operations over `parent`.
MovementWindows movementWindowsOver(CashApi& api, QWidget* parent);

}  // namespace ledravine
