#include "state/TaskHandle.h"

namespace tandril {

TaskHandle::TaskHandle()
    : flag(std::make_shared<std::atomic_bool>(false)) {}

TaskHandle::~TaskHandle() = default;

// A finished future has nothing left to cancel. Leaving it alone also keeps clear of Qt 6.4, which hands a
// cancel on to continuation state that may already be gone.
static void cancelUnlessFinished(QFuture<void>& future) {
    if (!future.isFinished())
        future.cancel();
}

void TaskHandle::cancel() {
    flag->store(true);
    cancelUnlessFinished(awaited);
    if (timer)
        timer->stop();
}

void TaskHandle::await(QFuture<void> future) {
    awaited = std::move(future);
    if (isCancelled())
        cancelUnlessFinished(awaited);
}

void TaskHandle::sleep(int milliseconds, QObject* context, std::function<void()> action) {
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the indicator must not show before the half second.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, context, [cancelled = flag, action = std::move(action)] {
        if (!cancelled->load())
            action();
    });
    if (!isCancelled())
        timer->start(milliseconds);
}

} // namespace tandril
