#pragma once

#include "cash_api/json.h"
#include "movements/movement_detail.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace ledravine {

// The operations running on recorded movements (correction, reconciliation,
// reallocation, cancellation), each known by the movement's id and what it
// does. A slow server must not invite the cashier to send the same operation
// twice: while one runs, the detail of that movement does not offer it,
// wherever the detail is opened from, and the home frame says what runs.
class RunningOperations final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningOperations)

public:
    // One operation marked as running for as long as this lives.
    class Running final
    {
    public:
        Running(Running&& other) noexcept;
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        Running& operator=(Running&&) = delete;

    private:
        friend class RunningOperations;
        Running(RunningOperations& owner, qint64 id, DetailAction action);

        QPointer<RunningOperations> m_owner;
        qint64 m_id;
        DetailAction m_action;
    };

    explicit RunningOperations(QObject* parent = nullptr);
    ~RunningOperations() override;

    // Marks `action` as running on movement `id` until the result is
    // destroyed; none when that operation already runs on that movement.
    [[nodiscard]] std::optional<Running> start(qint64 id, DetailAction action);
    bool isRunning(qint64 id, DetailAction action) const;

    // `buttons` less those of the operations running on `movement`.
    QList<DetailButton> offered(QList<DetailButton> buttons, const JsonObject& movement) const;

    // What runs, one line per operation in the order they started, such as
    // "Annulation du mouvement N° 41 en cours…"; empty when nothing runs.
    QStringList busyLines() const;

Q_SIGNALS:
    // An operation started or ended.
    void changed();

private:
    struct Entry
    {
        qint64 id;
        DetailAction action;
    };

    void finish(qint64 id, DetailAction action);

    QList<Entry> m_running;
};

}  // namespace ledravine
