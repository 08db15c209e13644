/*
 * Runs operations against the cash API and turns their outcome into messages. action() awaits an
 * operation, says the cleaned failure or the success text, and calls the reload only after a
 * success; post() wraps a request and goes through it. getOrSay(), operationId() and
 * operationPath() say what went wrong themselves and return nothing, so a caller only has to stop.
 */
#include "common/operation_runner.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/records.h"
#include "seams/detached.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace ledravine {

OperationRunner::OperationRunner(CashApi& api, std::function<QCoro::Task<>()> reload, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_reload(std::move(reload))
{
}

OperationRunner::~OperationRunner() = default;

QCoro::Task<> OperationRunner::action(std::function<QCoro::Task<>()> operation)
{
    QPointer<OperationRunner> guard(this);
    // The failure comes back as a value, so the lifetime check can be made before anything is
    // said.
    const std::exception_ptr failure = (co_await endOf(operation())).failure;
    if (!guard)
        co_return;
    if (failure) {
        say(clean(failure));
        co_return;
    }
    // Said before the reload is awaited, so the user learns of the success without waiting for it.
    say(QStringLiteral("Opération terminée."));
    co_await reload();
}

QCoro::Task<> OperationRunner::post(QString path, JsonObject body)
{
    // Built before the await: a capturing temporary inside a co_await
    // expression is destroyed twice by GCC 12.
    std::function<QCoro::Task<>()> request = [&api = m_api, path, body]() -> QCoro::Task<> {
        co_await api.post(path, body);
    };
    // The lambda is a coroutine that reads its captures from the closure, not from its own frame.
    // Moving it into action() keeps it alive there, as a parameter, until the request ends.
    co_await action(std::move(request));
}

QCoro::Task<> OperationRunner::reload()
{
    co_await m_reload();
}

QCoro::Task<std::optional<JsonObject>> OperationRunner::getOrSay(QString path, Query query)
{
    QPointer<OperationRunner> guard(this);
    try {
        JsonObject reply = co_await m_api.get(path, query);
        // A reply that arrives after the runner is gone is dropped and ends as nullopt, like a
        // failure, but without a message.
        if (guard)
            co_return reply;
    } catch (...) {
        if (guard)
            say(clean(std::current_exception()));
    }
    co_return std::nullopt;
}

std::optional<qint64> OperationRunner::operationId(const JsonObject& movement)
{
    const std::optional<qint64> id = MovementRecord(movement).id();
    if (!id)
        say(QStringLiteral("Ce mouvement n’a pas de numéro lisible : l’opération est impossible."));
    return id;
}

std::optional<QString> OperationRunner::operationPath(const JsonObject& movement, const char* operation)
{
    const std::optional<qint64> id = operationId(movement);
    if (!id)
        return std::nullopt;
    return endpoints::movementOperation(*id, operation);
}

QCoro::Task<> OperationRunner::afterForm(FormResult result, QString savedAfterClose,
                                         std::function<QCoro::Task<>()> saved)
{
    switch (result.outcome) {
    case FormResult::Outcome::Cancelled:
        break;
    case FormResult::Outcome::Saved:
        co_await saved();
        break;
    case FormResult::Outcome::SavedAfterClose:
        say(savedAfterClose);
        co_await saved();
        break;
    case FormResult::Outcome::FailedAfterClose:
        say(result.message);
        break;
    }
}

void OperationRunner::say(const QString& text, std::chrono::milliseconds duration)
{
    Q_EMIT message(text, duration);
}

}  // namespace ledravine
