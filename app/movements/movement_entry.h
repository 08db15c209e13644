#pragma once

#include "cash_api/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace ledravine {

class CashApi;

// Opens the new movement form (MovementForm) for `kind` ("versement",
// "depense", "fonds" or "sortie"), tied to the Sage document `doc` when
// given, as a window-modal dialog over `parent`'s window that a click outside
// does not close. Completes when the form closes: true when a movement was
// recorded, false when it was closed by the cross, "Retour" or Escape, or
// when `parent` was destroyed first. Never fails. `api` must outlive the
// form; the home screen switches to the journal on true.
QCoro::Task<bool> openMovementForm(CashApi& api, QWidget* parent, QString kind, std::optional<JsonObject> doc);

}  // namespace ledravine
