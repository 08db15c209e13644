#pragma once

#include "cash_api/json.h"
#include "common/operation_runner.h"
#include "movements/movement_windows.h"
#include "movements/running_operations.h"
#include "seams/questions.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <optional>

namespace ledravine {

// What can be done to a recorded movement from its detail: the detail
// itself, its correction, cancellation, reconciliation with Sage and
// reallocation. Each runs through the runner given, which says how it ended
// and reloads the screen after a change. Knows no widget: every window is
// handed to it.
class MovementOperations final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovementOperations)

public:
    explicit MovementOperations(OperationRunner& runner, QObject* parent = nullptr);
    ~MovementOperations() override;

    // Loads the histories of a payment, then shows the detail of `movement`
    // through `windows` and runs the operation of the button that closed it.
    // One detail at a time: a call while one is loading or open is ignored.
    QCoro::Task<> showMovement(JsonObject movement, MovementWindows windows);

    // The correction of a payment: reads its document (a failure goes to the
    // message bar and opens nothing), opens the form through `open`, then
    // reloads after a correction. A form closed during its save still
    // reports how the save ended.
    QCoro::Task<> editMovement(JsonObject movement, EditOpener open);
    // The cancellation of a movement: a closed entry needs the correction
    // right and a confirmation; then the reason, sent as typed.
    QCoro::Task<> reverse(JsonObject movement, Confirmer confirm, TextAsker askReason);
    // Marks a payment reconciled with Sage after a confirmation.
    QCoro::Task<> confirmReconcile(JsonObject movement, Confirmer confirm);
    // Moves a payment to another open document of its client: the search
    // through `open`, a confirmation naming the document, then the request.
    QCoro::Task<> reallocate(JsonObject movement, ReallocationOpener open, Confirmer confirm);

    // A detail is loading or shown.
    bool showingMovement() const { return m_showingMovement; }
    // The operations running on movements: a detail does not offer them, the
    // frame shows them.
    const RunningOperations& running() const { return m_running; }

Q_SIGNALS:
    // An operation started or ended.
    void changed();

private:
    // Marks `action` as running on `movement` until the result goes; none,
    // with a message, when it already runs there or the id is not a whole
    // number.
    std::optional<RunningOperations::Running> startOperation(const JsonObject& movement, DetailAction action);

    OperationRunner& m_runner;
    RunningOperations m_running;
    bool m_showingMovement = false;
};

}  // namespace ledravine
