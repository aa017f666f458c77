#include "backends/ChildProcess.h"

#include "model/Failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tandril::ChildProcess {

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
    const QString errorPath = temporaryPath(command.errorFileName);
    if (!createPrivateFile(errorPath)) {
        QFile::remove(errorPath);
        return std::nullopt;
    }
    struct RemoveOnExit {
        QString path;
        ~RemoveOnExit() { QFile::remove(path); }
    } cleanup{errorPath};

    QProcess process;
    configure(process, command.executable, command.arguments, command.directory, command.environment);
    process.setStandardErrorFile(errorPath, QIODevice::Truncate);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw PlatformError(process.errorString());
    // waitForFinished keeps draining the standard-output pipe; standard error goes to the file.
    process.waitForFinished(-1);

    CommandOutput output;
    output.stdout = process.readAllStandardOutput();
    QFile errorFile(errorPath);
    if (errorFile.open(QIODevice::ReadOnly))
        output.stderr = errorFile.readAll();
    output.status = exitStatus(process);
    return output;
}

} // namespace tandril::ChildProcess
