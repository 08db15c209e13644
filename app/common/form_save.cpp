/*
 * Runs one save at a time and reports it by signals, with a busy flag and an error text as its
 * state. run() emits ended() once both are final, and resultAfterClose() waits on that signal
 * while a run is still in progress.
 */
#include "common/form_save.h"

#include "cash_api/cash_error.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <exception>

namespace ledravine {

FormSave::FormSave(QObject* parent)
    : QObject(parent)
{
}

FormSave::~FormSave() = default;

void FormSave::setError(const QString& message)
{
    m_error = message;
    Q_EMIT changed();
}

QCoro::Task<bool> FormSave::run(std::function<QCoro::Task<>()> request)
{
    if (m_busy)
        co_return false;
    QPointer<FormSave> self(this);
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        failure = std::current_exception();
    }
    // The object may have been destroyed during the request. No member may be touched then, and
    // the caller gets false even if the request succeeded.
    if (!self)
        co_return false;
    m_busy = false;
    if (failure)
        m_error = clean(failure);
    Q_EMIT changed();
    if (!failure)
        Q_EMIT succeeded();
    // Comes after m_busy and m_error are set, because resultAfterClose() reads m_error when this
    // wakes it.
    Q_EMIT ended(!failure);
    co_return !failure;
}

QCoro::Task<FormResult> FormSave::resultAfterClose()
{
    if (!m_busy)
        co_return FormResult{};
    const bool success = co_await qCoro(this, &FormSave::ended);
    if (success)
        co_return FormResult{FormResult::Outcome::SavedAfterClose, {}};
    co_return FormResult{FormResult::Outcome::FailedAfterClose, m_error};
}

}  // namespace ledravine
