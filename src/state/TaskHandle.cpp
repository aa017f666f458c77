#include "state/TaskHandle.h"

namespace tandril {

TaskHandle::TaskHandle()
    : flag(std::make_shared<std::atomic_bool>(false)) {}

TaskHandle::~TaskHandle() = default;

// Qt 6.4 hands a cancel on to the continuation's shared state through a pointer that does not keep it
// alive, so cancelling a future whose continuation has already run and gone reads freed memory. A future
// that has finished has nothing left to cancel, and its continuation runs only after it finished.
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
