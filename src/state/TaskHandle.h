#pragma once

#include <QFuture>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace tandril {

// A task the model keeps so that it can cancel it: a cancelled flag, plus the future it awaits or the
// timer it sleeps on. Continuations check the flag themselves; cancelling the future also reaches a
// child process that the future's runner watches. Used on the main thread; the flag may be read anywhere.
class TaskHandle {
public:
    TaskHandle();
    ~TaskHandle();
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;

    void cancel();
    bool isCancelled() const { return flag->load(); }
    // For work on other threads that checks for cancellation before it starts.
    std::shared_ptr<const std::atomic_bool> cancellation() const { return flag; }

    // Set by the task's body once it has run to its end, whatever it applied or dropped; a task that was
    // cancelled before its body resumed never finishes.
    void finish() { ended = true; }
    bool isFinished() const { return ended; }

    // The future the task awaits now; a cancel() cancels it.
    void await(QFuture<void> future);
    // Calls action once after the delay unless cancelled first; the action runs only while context lives.
    void sleep(int milliseconds, QObject* context, std::function<void()> action);

private:
    std::shared_ptr<std::atomic_bool> flag;
    QFuture<void> awaited;
    std::unique_ptr<QTimer> timer;
    bool ended = false;
};

} // namespace tandril
