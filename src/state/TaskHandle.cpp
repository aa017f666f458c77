#include "state/TaskHandle.h"

namespace tandril {

TaskHandle::TaskHandle()
    : flag(std::make_shared<std::atomic_bool>(false)) {}

TaskHandle::~TaskHandle() = default;

void TaskHandle::cancel() {
    flag->store(true);
    awaited.cancel();
    if (timer)
        timer->stop();
}

void TaskHandle::await(QFuture<void> future) {
    awaited = std::move(future);
    if (isCancelled())
        awaited.cancel();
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
