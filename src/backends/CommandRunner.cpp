/*
 * Runs one child process to its end, on the calling thread or as a pool task behind a future. The
 * child writes into two private files, which lose their names once it has started and are read
 * through handles opened beforehand. A loop then alternates between the cancellation check, the
 * time limit and a short wait, until there is an output or an exception.
 */
#include "backends/CommandRunner.h"

#include "backends/ChildProcess.h"
#include "model/Failures.h"
#include "model/Text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace tandril::CommandRunner {
namespace {

constexpr int pollMilliseconds = 5;

} // namespace

// The task captures the command by value, as it may run after the caller's object is gone.
QFuture<CommandOutput> run(const Command& command) {
    return runTask<CommandOutput>(
        [command](const CancellationCheck& isCancelled) { return runBlocking(command, isCancelled); });
}

CommandOutput runBlocking(const Command& command, const CancellationCheck& isCancelled) {
    if (isCancelled())
        throw CancellationError();

    const QString identifier = uuidText(QUuid::createUuid());
    ChildProcess::OutputFile output(ChildProcess::temporaryPath(QStringLiteral("tandril-command-") +
                                                                identifier + QStringLiteral(".stdout")));
    ChildProcess::OutputFile error(ChildProcess::temporaryPath(QStringLiteral("tandril-command-") +
                                                               identifier + QStringLiteral(".stderr")));
    if (!output.isOpen() || !error.isOpen())
        throw PlatformError(QStringLiteral("The file couldn’t be saved."));

    QProcess process;
    ChildProcess::configure(process, command.executable, command.arguments, command.directory,
                            command.environment);
    process.setStandardOutputFile(output.path(), QIODevice::Truncate);
    process.setStandardErrorFile(error.path(), QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted(-1))
        throw PlatformError(process.errorString());
    // The child opens both files by path, so the names must last until the start has succeeded.
    output.unlink();
    error.unlink();

    // Waiting up to one poll interval returns as soon as the child ends, so a finished diff is not held
    // back by the poll.
    const std::optional<std::chrono::milliseconds> limit = ChildProcess::currentTimeLimit();
    QElapsedTimer running;
    running.start();
    while (process.state() != QProcess::NotRunning) {
        if (isCancelled()) {
            ChildProcess::stop(process);
            throw CancellationError();
        }
        // With a limit of 1500 ms, the first check at 1500 or later stops the child; the failure
        // then says 1 second, as the cast drops the fraction.
        if (limit && std::chrono::milliseconds(running.elapsed()) >= *limit) {
            ChildProcess::stop(process);
            throw TimeLimitFailure(
                command.shownAs.isEmpty() ? ChildProcess::commandLine(command.executable, command.arguments)
                                          : command.shownAs,
                command.directory, std::chrono::duration_cast<std::chrono::seconds>(*limit).count(),
                utf8OrEmpty(error.read()));
        }
        process.waitForFinished(pollMilliseconds);
    }
    // A cancellation during the last wait is not seen by the loop, which ends with the child.
    if (isCancelled())
        throw CancellationError();

    return {output.read(), error.read(), ChildProcess::exitStatus(process)};
}

} // namespace tandril::CommandRunner
