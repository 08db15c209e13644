#pragma once

#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

namespace ledravine {

namespace detail {

// A failure escaped a detached task: a fault of that task, which should have
// shown it. Logged; in a debug build, the program stops there.
inline void reportEscapedFailure(const char* what)
{
    qCritical("A detached task failed: %s", what);
    Q_ASSERT_X(false, "startDetached", "a detached task must catch and show its own failures");
}

template <typename T>
QCoro::Task<> awaitDetached(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& failure) {
        reportEscapedFailure(failure.what());
    } catch (...) {
        reportEscapedFailure("unknown exception");
    }
}

}  // namespace detail

// Starts `task` and lets it run to its end without anyone waiting for it: the
// one way the screens fire an operation from a click or a timer. Only for
// tasks that never fail (they catch and show their own failures); whatever
// escapes is logged, and stops a debug build.
template <typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // A task dropped before it ends keeps running and frees itself at its end.
    [[maybe_unused]] QCoro::Task<> running = detail::awaitDetached(std::move(task));
}

// How an awaited task ended: its failure, or a null pointer on success.
struct TaskEnd
{
    std::exception_ptr failure;
};

// Awaits `task` and tells how it ended: for code that reports failures its
// own way.
inline QCoro::Task<TaskEnd> endOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return TaskEnd{std::current_exception()};
    }
    co_return TaskEnd{};  // NOLINT(bugprone-throw-keyword-missing): a null failure, handed back, never thrown
}

}  // namespace ledravine
