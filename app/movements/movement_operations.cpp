#include "movements/movement_operations.h"

#include "cash_api/records.h"

#include <algorithm>
#include <utility>

namespace ledravine {

namespace {

QString busyLine(qint64 id, DetailAction action)
{
    const QString number = QString::number(id);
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

MovementOperations::Running::Running(MovementOperations& owner, qint64 id, DetailAction action)
    : m_owner(&owner)
    , m_id(id)
    , m_action(action)
{
}

MovementOperations::Running::Running(Running&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_id(other.m_id)
    , m_action(other.m_action)
{
}

MovementOperations::Running::~Running()
{
    if (m_owner)
        m_owner->finish(m_id, m_action);
}

MovementOperations::MovementOperations(QObject* parent)
    : QObject(parent)
{
}

MovementOperations::~MovementOperations() = default;

std::optional<MovementOperations::Running> MovementOperations::start(qint64 id, DetailAction action)
{
    if (isRunning(id, action))
        return std::nullopt;
    m_running.append({id, action});
    Q_EMIT changed();
    return Running(*this, id, action);
}

bool MovementOperations::isRunning(qint64 id, DetailAction action) const
{
    return std::any_of(m_running.cbegin(), m_running.cend(),
                       [id, action](const Entry& entry) { return entry.id == id && entry.action == action; });
}

void MovementOperations::finish(qint64 id, DetailAction action)
{
    m_running.removeIf([id, action](const Entry& entry) { return entry.id == id && entry.action == action; });
    Q_EMIT changed();
}

QList<DetailButton> MovementOperations::offered(QList<DetailButton> buttons, const JsonObject& movement) const
{
    const std::optional<qint64> id = MovementRecord(movement).id();
    if (id)
        buttons.removeIf([this, id](const DetailButton& button) { return isRunning(*id, button.action); });
    return buttons;
}

QStringList MovementOperations::busyLines() const
{
    QStringList lines;
    for (const Entry& entry : m_running)
        lines << busyLine(entry.id, entry.action);
    return lines;
}

}  // namespace ledravine
