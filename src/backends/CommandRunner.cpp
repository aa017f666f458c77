#include "backends/CommandRunner.h"

#include "backends/ChildProcess.h"
#include "model/Failures.h"
#include "model/Text.h"

#include <QFile>
#include <QProcess>
#include <QUuid>

namespace tandril::CommandRunner {
namespace {

constexpr int pollMilliseconds = 5;
// A child that ignores the request to terminate is killed after this long, so that no pool thread waits
// for it forever.
constexpr int terminateGraceMilliseconds = 2000;

QByteArray readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(terminateGraceMilliseconds)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

} // namespace

QThreadPool& threadPool() {
    // Never destroyed: a static pool torn down at exit would wait there for whatever child still runs.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setMaxThreadCount(64);
        return created;
    }();
    return *pool;
}

QFuture<CommandOutput> run(const Command& command) {
    return runTask<CommandOutput>(
        [command](const CancellationCheck& isCancelled) { return runBlocking(command, isCancelled); });
}

CommandOutput runBlocking(const Command& command, const CancellationCheck& isCancelled) {
    if (isCancelled())
        throw CancellationError();

    const QString identifier = uuidText(QUuid::createUuid());
    const QString outputPath = ChildProcess::temporaryPath(QStringLiteral("tandril-command-") + identifier +
                                                           QStringLiteral(".stdout"));
    const QString errorPath = ChildProcess::temporaryPath(QStringLiteral("tandril-command-") + identifier +
                                                          QStringLiteral(".stderr"));
    struct RemoveOnExit {
        QString first, second;
        ~RemoveOnExit() {
            QFile::remove(first);
            QFile::remove(second);
        }
    } cleanup{outputPath, errorPath};
    if (!ChildProcess::createPrivateFile(outputPath) || !ChildProcess::createPrivateFile(errorPath))
        throw PlatformError(QStringLiteral("The file couldn’t be saved."));

    QProcess process;
    ChildProcess::configure(process, command.executable, command.arguments, command.directory,
                            command.environment);
    process.setStandardOutputFile(outputPath, QIODevice::Truncate);
    process.setStandardErrorFile(errorPath, QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted(-1))
        throw PlatformError(process.errorString());

    // Waiting up to one poll interval returns as soon as the child ends, so a finished diff is not held
    // back by the poll.
    while (process.state() != QProcess::NotRunning) {
        if (isCancelled()) {
            stop(process);
            throw CancellationError();
        }
        process.waitForFinished(pollMilliseconds);
    }
    if (isCancelled())
        throw CancellationError();

    return {readWhole(outputPath), readWhole(errorPath), ChildProcess::exitStatus(process)};
}

} // namespace tandril::CommandRunner
