#pragma once

#include <QPointer>

#include <functional>

namespace tandril {

// A nested event loop (a menu's exec(), a modal panel or alert, a drag) delivers queued work, deferred
// deletes included: a view that the model rebuilds or closes meanwhile would be freed under the very call
// that opened the loop, and that call would then write into freed memory. So every nested loop runs inside
// a NestedEventLoop, and a view that goes away is retired, never deleted: freed at once while no such loop
// runs, otherwise once the outermost one has returned. A loop opened by a view that is retired meanwhile is
// closed, so that nothing is chosen for a view that has gone: a menu at once, an alert or a panel through
// closeWith() once its window is made, answered as cancelled. A view that acts on what a loop gave still
// asks isRetired() after it. Main thread only, as views are.
class NestedEventLoop {
public:
    // owner: the view that opens the loop, where it is known; close: ends the loop early once the owner,
    // or a view holding it, is retired.
    explicit NestedEventLoop(QObject* owner = nullptr, std::function<void()> close = {});
    ~NestedEventLoop();
    NestedEventLoop(const NestedEventLoop&) = delete;
    NestedEventLoop& operator=(const NestedEventLoop&) = delete;

    // The view that opened the loop, if known.
    QObject* owner() const { return opener.data(); }
    // For a loop whose window is made once the loop has begun (an alert, a panel): how to end it early.
    void closeWith(std::function<void()> closeLoop) { close = std::move(closeLoop); }

    // The one way a view the window no longer shows is freed; the caller has hidden or detached it.
    static void retire(QObject* view);
    // Whether the object, or one holding it, has been retired (and is about to be freed).
    static bool isRetired(const QObject* object);

private:
    QPointer<QObject> opener;
    std::function<void()> close;
};

} // namespace tandril
