#pragma once

#include "model/Repository.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <string>

namespace tandril {

// Every failure the system shows carries its user-readable description.
class Failure : public std::exception {
public:
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string whatText;
};

// A task was cancelled; callers drop it silently.
class CancellationError : public Failure {
public:
    QString description() const override;
};

// An error of the platform (a process that cannot start, a file that cannot be written), passed on
// with the platform's own message.
class PlatformError : public Failure {
public:
    explicit PlatformError(QString message)
        : message(std::move(message)) {}
    QString description() const override { return message; }

private:
    QString message;
};

// The failures of one version-control tool. Git and Mercurial share the cases and differ in their texts.
class ToolFailure : public Failure {
public:
    enum class Case { command, invalidRepository, malformedOutput, notInstalled };
    enum class Tool { git, mercurial };

    Case failureCase() const { return kind; }
    const QStringList& args() const { return commandArgs; }
    qint32 code() const { return exitCode; }
    const QString& output() const { return commandOutput; }
    // The path of invalidRepository or the detail of malformedOutput.
    const QString& text() const { return detail; }

    QString description() const override;

protected:
    ToolFailure(Tool tool, Case kind, QStringList args, qint32 code, QString output, QString detail)
        : tool(tool)
        , kind(kind)
        , commandArgs(std::move(args))
        , exitCode(code)
        , commandOutput(std::move(output))
        , detail(std::move(detail)) {}

    Tool tool;
    Case kind;
    QStringList commandArgs;
    qint32 exitCode = 0;
    QString commandOutput;
    QString detail;
};

// One distinct type per tool, so that callers catch the failures of the tool they ran.
template <ToolFailure::Tool T>
class ToolFailureOf : public ToolFailure {
public:
    static ToolFailureOf command(QStringList args, qint32 code, QString output) {
        return ToolFailureOf(Case::command, std::move(args), code, std::move(output), {});
    }
    static ToolFailureOf invalidRepository(QString path) {
        return ToolFailureOf(Case::invalidRepository, {}, 0, {}, std::move(path));
    }
    static ToolFailureOf malformedOutput(QString detail) {
        return ToolFailureOf(Case::malformedOutput, {}, 0, {}, std::move(detail));
    }
    static ToolFailureOf notInstalled() { return ToolFailureOf(Case::notInstalled, {}, 0, {}, {}); }

private:
    ToolFailureOf(Case kind, QStringList args, qint32 code, QString output, QString detail)
        : ToolFailure(T, kind, std::move(args), code, std::move(output), std::move(detail)) {}
};

using GitFailure = ToolFailureOf<ToolFailure::Tool::git>;
using MercurialFailure = ToolFailureOf<ToolFailure::Tool::mercurial>;

// A command that reads a repository and did not end within its time limit; it was stopped. The text names
// the command and the folder it read, with what the tool had written to standard error by then and any
// note the tool's runner adds (a lock file it waited for, say).
class TimeLimitFailure : public Failure {
public:
    TimeLimitFailure(QString command, QString directory, qint64 seconds, QString output)
        : command(std::move(command))
        , directory(std::move(directory))
        , seconds(seconds)
        , output(std::move(output)) {}
    const QString& toolOutput() const { return output; }
    TimeLimitFailure withOutput(QString text) const { return {command, directory, seconds, std::move(text)}; }
    TimeLimitFailure withCommand(QString line) const { return {std::move(line), directory, seconds, output}; }
    QString description() const override;

private:
    QString command;
    QString directory;
    qint64 seconds;
    QString output;
};

class RepositoryFailure : public Failure {
public:
    static RepositoryFailure invalidRepository(QString path);
    const QString& path() const { return folder; }
    QString description() const override;

private:
    explicit RepositoryFailure(QString path)
        : folder(std::move(path)) {}
    QString folder;
};

// Reading a stored value failed; never shown, the application falls back to defaults.
class DecodingError : public Failure {
public:
    explicit DecodingError(QString message)
        : message(std::move(message)) {}
    QString description() const override { return message; }

private:
    QString message;
};

// The text a failed command carries: standard error, then standard output, each only when it is valid,
// non-empty UTF-8, joined by one line feed.
QString composeCommandOutput(const CommandOutput& output);

} // namespace tandril
