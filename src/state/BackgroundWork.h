#pragma once

#include <QFuture>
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

} // namespace tandril
