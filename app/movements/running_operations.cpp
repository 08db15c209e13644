/*
 * Keeps a list of movement id and action pairs, each tied to the life of a Running token. start()
 * adds the pair and returns the token, whose destruction calls finish() to remove it; both steps
 * emit changed(). offered() and busyLines() only read the list. As start() refuses a pair already
 * listed, each pair is there at most once, and finish() can remove it by value.
 */
#include "movements/running_operations.h"

#include "cash_api/records.h"

#include <algorithm>
#include <utility>

namespace ledravine {

namespace {

QString busyLine(qint64 id, DetailAction action)
{
    const QString number = QString::number(id);
    // Each action is named and there is no default, so a compiler that warns about switches can
    // point out an action added later.
    switch (action) {
    case DetailAction::Edit:
        return QStringLiteral("Correction du versement N° %1 en cours…").arg(number);
    case DetailAction::Reconcile:
        return QStringLiteral("Rapprochement du versement N° %1 avec Sage en cours…").arg(number);
    case DetailAction::Reallocate:
        return QStringLiteral("Réaffectation du versement N° %1 en cours…").arg(number);
    case DetailAction::Reverse:
        return QStringLiteral("Annulation du mouvement N° %1 en cours…").arg(number);
    case DetailAction::Close:
    case DetailAction::Pdf:
    case DetailAction::Excel:
        // The prints run while the detail stays open: nothing to withhold.
        break;
    }
    return QStringLiteral("Opération sur le mouvement N° %1 en cours…").arg(number);
}

}  // namespace

RunningOperations::Running::Running(RunningOperations& owner, qint64 id, DetailAction action)
    : m_owner(&owner)
    , m_id(id)
    , m_action(action)
{
}

// The source gives up its owner, so only one token ever calls finish(). Otherwise the temporary
// that start() moves into its result would end the operation as it is destroyed.
RunningOperations::Running::Running(Running&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_id(other.m_id)
    , m_action(other.m_action)
{
}

RunningOperations::Running::~Running()
{
    // Null after a move, and also when the RunningOperations was destroyed first: then there is no
    // list left to update.
    if (m_owner)
        m_owner->finish(m_id, m_action);
}

RunningOperations::RunningOperations(QObject* parent)
    : QObject(parent)
{
}

RunningOperations::~RunningOperations() = default;

std::optional<RunningOperations::Running> RunningOperations::start(qint64 id, DetailAction action)
{
    // Only the same pair is refused: while Edit runs on movement 41, a second Edit on 41 gets
    // nothing, but Reverse on 41 or Edit on 42 starts.
    if (isRunning(id, action))
        return std::nullopt;
    // Listed before the signal, so a slot that reads busyLines() already finds the new operation.
    m_running.append({id, action});
    Q_EMIT changed();
    return Running(*this, id, action);
}

bool RunningOperations::isRunning(qint64 id, DetailAction action) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(),
                       [id, action](const Entry& entry) { return entry.id == id && entry.action == action; });
}

void RunningOperations::finish(qint64 id, DetailAction action)
{
    m_running.removeIf([id, action](const Entry& entry) { return entry.id == id && entry.action == action; });
    Q_EMIT changed();
}

QList<DetailButton> RunningOperations::offered(QList<DetailButton> buttons, const JsonObject& movement) const
{
    // A movement without a readable id cannot match any entry, so its buttons all stay.
    const std::optional<qint64> id = MovementRecord(movement).id();
    if (id)
        buttons.removeIf([this, id](const DetailButton& button) { return isRunning(*id, button.action); });
    return buttons;
}

QStringList RunningOperations::busyLines() const
{
    QStringList lines;
    for (const Entry& entry : m_running)
        lines << busyLine(entry.id, entry.action);
    return lines;
}

}  // namespace ledravine
