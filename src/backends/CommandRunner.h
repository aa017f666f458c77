#pragma once

#include "backends/BackgroundThreads.h"
#include "model/Repository.h"

#include <QFuture>
#include <QProcessEnvironment>
#include <QPromise>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>

namespace tandril::CommandRunner {

// One child process as the caller describes it: the complete argument list (no prefix is added), the
// working directory, and the whole environment, or none to inherit the application's.
struct Command {
    QString executable;
    QStringList arguments;
    QString directory;
    std::optional<QProcessEnvironment> environment;
    // How a failure names the command: ChildProcess::commandLine of the caller's arguments, without the
    // runner's fixed ones; by default of every argument.
    QString shownAs = {};
};

// Asked between polls; true once the task that waits for the child has been cancelled.
using CancellationCheck = std::function<bool()>;

// Runs work on the project pool as one cancellable task. A failure rides on the future as the exception work
// threw (not wrapped, as QtConcurrent would wrap it); cancelling the future is what work's check sees.
template <typename T, typename Work>
QFuture<T> runTask(Work work) {
    return QtConcurrent::run(&BackgroundThreads::work(), [work = std::move(work)](QPromise<T>& promise) {
        try {
            promise.addResult(work(CancellationCheck([&promise] { return promise.isCanceled(); })));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

// Runs the command in the background. Every exit status is a result; a cancelled future terminates the
// child within one poll. Fails with PlatformError when the child cannot start or its output files
// cannot be created.
QFuture<CommandOutput> run(const Command& command);

// The blocking half: standard output and error go to two private temporary files, so a large diff never
// fills a pipe while the runner sleeps. Polls the child every 5 ms; once isCancelled says so, terminates
// it and throws CancellationError. Under a ChildProcess::ReadingTimeLimit it stops a child that outlives
// the limit and throws TimeLimitFailure. The files are gone when this returns or throws.
CommandOutput runBlocking(const Command& command, const CancellationCheck& isCancelled);

} // namespace tandril::CommandRunner
