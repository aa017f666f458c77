#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tandril {

// The project's one pool for background work, shared with the command runner.
QThreadPool& workPool();

// How a failure reads once it is back on the main thread. A cancellation is never shown.
struct FailureReport {
    bool cancelled = false;
    QString message;
    // A command that reads ran out of its time limit and was stopped.
    bool timedOut = false;
    // Set by a failure step whose failure the user was shown before and that has not changed since: the
    // runner does not alert it again.
    bool alreadyAlerted = false;
};

// Understands the project's failures, the platform's exceptions and QtConcurrent's wrapper around them.
FailureReport describeFailure(std::exception_ptr error);

// The value of one piece of background work, or its failure. Failures travel as values because a
// QFuture would hide anything that is not a QException behind QUnhandledException.
template <typename T>
struct Attempt {
    std::optional<T> value;
    std::exception_ptr error;

    bool succeeded() const { return value.has_value(); }
    FailureReport failure() const { return describeFailure(error); }
};

// What a work function without a result yields.
using Nothing = std::monostate;

template <typename Work>
using WorkResult =
    std::conditional_t<std::is_void_v<std::invoke_result_t<Work&>>, Nothing, std::invoke_result_t<Work&>>;

// Calls the work and catches whatever it throws.
template <typename Work>
Attempt<WorkResult<Work>> attempt(Work& work) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            return {Nothing{}, {}};
        } else {
            return {work(), {}};
        }
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

// Runs the work on the project pool; the future never carries an exception.
template <typename Work>
QFuture<Attempt<WorkResult<Work>>> runInBackground(Work work) {
    return QtConcurrent::run(&workPool(), [work = std::move(work)]() mutable { return attempt(work); });
}

// A future that failed also reads as cancelled; only waiting on it tells the two apart.
template <typename T>
bool carriesException(QFuture<T> future) {
    try {
        future.waitForFinished();
    } catch (...) {
        return true;
    }
    return false;
}

// Calls continuation(future) on the context's thread once the future has finished, unless the context has
// been destroyed by then or the future was cancelled (a failed future is delivered, as then() would). The
// watcher is the context's child, so it goes with it; Qt 6.4's then(context, …) asserts that the context
// is still alive when the future finishes.
template <typename T, typename Continuation>
void whenFinished(const QFuture<T>& future, QObject* context, Continuation continuation) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, continuation = std::move(continuation)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         if (!done.isCanceled() || carriesException(done))
                             continuation(done);
                     });
    watcher->setFuture(future);
}

} // namespace tandril
