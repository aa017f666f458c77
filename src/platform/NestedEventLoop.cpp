#include "platform/NestedEventLoop.h"

#include <QList>
#include <QVariant>

#include <utility>

namespace tandril {
namespace {

constexpr char retiredProperty[] = "tandrilRetired";

// The loops running now, innermost last, and the views retired while they run.
QList<NestedEventLoop*> running;
QList<QPointer<QObject>> retiring;

// Whether the object or one of the objects holding it passes the test.
template <typename Test>
bool selfOrHolder(const QObject* object, Test test) {
    for (; object; object = object->parent()) {
        if (test(object))
            return true;
    }
    return false;
}

} // namespace

NestedEventLoop::NestedEventLoop(QObject* loopOwner, std::function<void()> closeLoop)
    : opener(loopOwner)
    , close(std::move(closeLoop)) {
    running.append(this);
}

NestedEventLoop::~NestedEventLoop() {
    running.removeOne(this);
    if (!running.isEmpty())
        return;
    // Posted from the outermost loop's caller, so the loop below it frees them once that call returns.
    for (const QPointer<QObject>& view : std::exchange(retiring, {})) {
        if (view)
            view->deleteLater();
    }
}

void NestedEventLoop::retire(QObject* view) {
    if (!view)
        return;
    view->setProperty(retiredProperty, true);
    if (running.isEmpty()) {
        view->deleteLater();
        return;
    }
    retiring.append(view);
    for (NestedEventLoop* loop : QList(running)) {
        if (loop->close && selfOrHolder(loop->opener, [view](const QObject* each) { return each == view; }))
            std::exchange(loop->close, nullptr)();
    }
}

bool NestedEventLoop::isRetired(const QObject* object) {
    return selfOrHolder(object, [](const QObject* each) { return each->property(retiredProperty).toBool(); });
}

} // namespace tandril
