#include "backends/ChildProcess.h"

#include "model/Failures.h"
#include "model/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tandril::ChildProcess {
namespace {

std::atomic<std::chrono::milliseconds::rep> readingLimit{
    std::chrono::milliseconds(std::chrono::minutes(2)).count()};
thread_local bool limitedThread = false;
// A child that ignores the request to terminate is killed after this long, so that no thread waits for it
// forever.
constexpr int terminateGraceMilliseconds = 2000;

// The kernel ends a read once the program has ended, however it ends: a quit, a crash or a kill. The
// signal is sent when the thread that started the child ends, not only the process; that is sound
// because a runner's thread waits for its child before it does anything else, so only the program's end
// takes that thread while the child runs. SIGTERM, not SIGKILL: git and hg remove the lock files they took
// as they end (git status takes index.lock to refresh the index).
void endWithProgram(QProcess& process) {
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The program may have ended between the fork and the line above.
        if (::getppid() != program)
            ::_exit(128 + SIGTERM);
    });
}

} // namespace

std::chrono::milliseconds readingTimeLimit() {
    return std::chrono::milliseconds(readingLimit.load());
}

void setReadingTimeLimit(std::chrono::milliseconds limit) {
    readingLimit.store(limit.count());
}

ReadingTimeLimit::ReadingTimeLimit()
    : previous(limitedThread) {
    limitedThread = true;
}

ReadingTimeLimit::~ReadingTimeLimit() {
    limitedThread = previous;
}

std::optional<std::chrono::milliseconds> currentTimeLimit() {
    if (!limitedThread)
        return std::nullopt;
    return readingTimeLimit();
}

void stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(terminateGraceMilliseconds)) {
        process.kill();
        process.waitForFinished(-1);
    }
}

QString commandLine(const QString& executable, const QStringList& arguments) {
    return QFileInfo(executable).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
}

QString temporaryPath(const QString& fileName) {
    // With TMPDIR naming a folder that does not exist, tempPath() is empty; the path stays empty then, so
    // that the file cannot be made rather than land in the current folder, often a working copy.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + fileName;
}

bool createPrivateFile(const QString& path) {
    if (!QDir::isAbsolutePath(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

OutputFile::OutputFile(QString path)
    : filePath(std::move(path))
    , file(filePath) {
    if (createPrivateFile(filePath))
        file.open(QIODevice::ReadOnly);
}

OutputFile::~OutputFile() {
    unlink();
}

void OutputFile::unlink() {
    QFile::remove(filePath);
}

QByteArray OutputFile::read() {
    file.seek(0);
    return file.readAll();
}

void configure(QProcess& process, const QString& executable, const QStringList& arguments,
               const std::optional<QString>& directory,
               const std::optional<QProcessEnvironment>& environment) {
    process.setProgram(executable);
    process.setArguments(arguments);
    if (directory)
        process.setWorkingDirectory(*directory);
    if (environment)
        process.setProcessEnvironment(*environment);
    // Standard input stays the application's own; a pipe left open could keep a tool waiting.
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (currentTimeLimit())
        endWithProgram(process);
}

qint32 exitStatus(const QProcess& process) {
    return process.exitCode();
}

std::optional<QString> findExecutable(const QString& variable, const QStringList& fixedLocations) {
    QStringList candidates;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(variable))
        candidates.append(environment.value(variable));
    candidates += fixedLocations;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (!candidate.isEmpty() && info.isFile() && info.isExecutable())
            return candidate;
    }
    return std::nullopt;
}

std::optional<CommandOutput> runSynchronously(const SynchronousCommand& command) {
    // A write's standard output goes to a file as well, not through a pipe: a write runs on after the
    // program has ended, and a pipe that nobody reads any more would end it at its next line (hg aborts a
    // pull, git dies of SIGPIPE). A read keeps the pipe; it ends with the program.
    const std::optional<std::chrono::milliseconds> limit = currentTimeLimit();
    OutputFile error(temporaryPath(command.errorFileName));
    std::optional<OutputFile> output;
    if (!limit)
        output.emplace(
            temporaryPath(QFileInfo(command.errorFileName).completeBaseName() + QStringLiteral(".stdout")));
    if (!error.isOpen() || (output && !output->isOpen()))
        return std::nullopt;

    QProcess process;
    configure(process, command.executable, command.arguments, command.directory, command.environment);
    process.setStandardErrorFile(error.path(), QIODevice::Truncate);
    if (output)
        process.setStandardOutputFile(output->path(), QIODevice::Truncate);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw PlatformError(process.errorString());
    error.unlink();
    if (output)
        output->unlink();
    // waitForFinished keeps draining a read's standard-output pipe.
    process.waitForFinished(limit ? int(limit->count()) : -1);
    const bool finished = process.state() == QProcess::NotRunning;
    if (!finished)
        stop(process);

    CommandOutput result;
    result.stdout = output ? output->read() : process.readAllStandardOutput();
    result.stderr = error.read();
    if (!finished)
        throw TimeLimitFailure(command.displayName, command.directory.value_or(QDir::currentPath()),
                               std::chrono::duration_cast<std::chrono::seconds>(*limit).count(),
                               utf8OrEmpty(result.stderr));
    result.status = exitStatus(process);
    return result;
}

} // namespace tandril::ChildProcess
