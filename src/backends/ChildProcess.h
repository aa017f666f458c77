#pragma once

#include "model/Repository.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tandril::ChildProcess {

// How long one command of a refresh or of a working-file diff may run before it is stopped. A FIFO where
// git or hg reads a configuration or ignore file blocks it for good, and hg waits ten minutes for a lock;
// a real refresh of a very large working copy takes seconds. Settable for tests.
std::chrono::milliseconds readingTimeLimit();
void setReadingTimeLimit(std::chrono::milliseconds limit);

// While a value lives, every command that this thread starts through the runners is a read: it ends after
// readingTimeLimit() with TimeLimitFailure, and it ends with the program, as nobody is left to read what it
// prints. Operations the user starts (pull, push, clone, commit) run without one: they may wait for a
// remote or do much work, and they run on after the program has ended, as a tool started in a terminal
// does.
class ReadingTimeLimit {
public:
    ReadingTimeLimit();
    ~ReadingTimeLimit();
    ReadingTimeLimit(const ReadingTimeLimit&) = delete;
    ReadingTimeLimit& operator=(const ReadingTimeLimit&) = delete;

private:
    bool previous;
};
// The limit that applies to a command started on this thread now, if any.
std::optional<std::chrono::milliseconds> currentTimeLimit();

// Asks the child to end and kills it when it does not within a moment; returns once it has ended.
void stop(QProcess& process);

// How a failure names a command: the program's file name and the arguments the caller gave, without the
// runner's fixed first ones ("git diff -- a.txt").
QString commandLine(const QString& executable, const QStringList& arguments);

// A path in the temporary folder for a runner's file; empty when there is no temporary folder.
QString temporaryPath(const QString& fileName);

// Creates the file empty, exclusively and readable by its owner only: /tmp is shared, and a tool's
// output can hold working-copy content. False when it cannot be created or the path is not absolute.
bool createPrivateFile(const QString& path);

// A file that a child writes its output to: made with createPrivateFile and held open for reading from
// before the child starts; unlinked once the child has it open, so that it is never left behind, however
// the program ends. The path is removed with the value in any case.
class OutputFile {
public:
    explicit OutputFile(QString path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the file could not be made or opened; nothing may be started then.
    bool isOpen() const { return file.isOpen(); }
    const QString& path() const { return filePath; }
    // Once the child holds the file.
    void unlink();
    // What the child wrote so far.
    QByteArray read();

private:
    QString filePath;
    QFile file;
};

// Where every QProcess that the backends and the state start gets its program, arguments, folder,
// environment and standard input; a command started under a ReadingTimeLimit also ends with the program. Two
// kinds of child are set up apart: a Mercurial command server, spawned by the Mercurial command servers with
// a socket for its standard input, and the applications the platform launches (through GIO, or
// DesktopApplications::startExecutable, which tandril-open uses too), since the platform sits beside the
// backends and cannot reach them.
void configure(QProcess& process, const QString& executable, const QStringList& arguments,
               const std::optional<QString>& directory,
               const std::optional<QProcessEnvironment>& environment);

// The exit status as the platform reports it: the exit code, or the signal number after a crash.
qint32 exitStatus(const QProcess& process);

// First candidate that names an executable file: the environment variable's value taken literally, then
// the fixed locations in order. The search path is never consulted.
std::optional<QString> findExecutable(const QString& variable, const QStringList& fixedLocations);

// What a synchronous runner does between finding the tool and judging its status: standard error into a
// private file named errorFileName, standard output through a pipe for a read and into a private file beside
// it for a write; the files are gone from the folder once the child has them open.
// No value when a file cannot be created (nothing was started then). Throws PlatformError when the
// child cannot be started, and TimeLimitFailure (naming displayName) when it outlives currentTimeLimit().
struct SynchronousCommand {
    QString executable;
    QStringList arguments;
    std::optional<QString> directory;
    std::optional<QProcessEnvironment> environment;
    QString errorFileName;
    // How the command is named in a failure: the tool and the caller's arguments.
    QString displayName;
};
std::optional<CommandOutput> runSynchronously(const SynchronousCommand& command);

// Runs a tool through runSynchronously and turns the outcome into Failure's cases, as both tools' runners do.
template <typename Failure>
CommandOutput runTool(const std::optional<QString>& executable, const QStringList& fixedArguments,
                      const QStringList& arguments, const std::optional<QString>& directory,
                      const std::optional<QProcessEnvironment>& environment, const QString& errorFileName,
                      const QSet<qint32>& accepted);

} // namespace tandril::ChildProcess

#include "model/Failures.h"

namespace tandril::ChildProcess {

template <typename Failure>
CommandOutput runTool(const std::optional<QString>& executable, const QStringList& fixedArguments,
                      const QStringList& arguments, const std::optional<QString>& directory,
                      const std::optional<QProcessEnvironment>& environment, const QString& errorFileName,
                      const QSet<qint32>& accepted) {
    if (!executable)
        throw Failure::notInstalled();
    const auto output = runSynchronously({*executable, fixedArguments + arguments, directory, environment,
                                          errorFileName, commandLine(*executable, arguments)});
    if (!output)
        throw Failure::malformedOutput(QStringLiteral("could not create a temporary error stream"));
    if (!accepted.contains(output->status))
        throw Failure::command(arguments, output->status, composeCommandOutput(*output));
    return *output;
}

} // namespace tandril::ChildProcess
