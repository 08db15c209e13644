#pragma once

#include <QCoro/QCoroTask>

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

}  // namespace ledravine
