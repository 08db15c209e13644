#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <utility>

namespace ledravine {

// Starts `task` and lets it run to its end without anyone waiting for it: the
// one way the screens fire an operation from a click or a timer. Only for
// tasks that never fail (they catch and show their own failures); whatever
// escapes is dropped with the task.
template<typename T>
void startDetached(QCoro::Task<T>&& task)
{
    // A task dropped before it ends keeps running and frees itself at its end.
    [[maybe_unused]] QCoro::Task<T> running = std::move(task);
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
    co_return TaskEnd{};
}

}  // namespace ledravine
