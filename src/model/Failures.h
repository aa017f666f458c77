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

    Case failureCase() const { return kind; }
    const QStringList& args() const { return commandArgs; }
    qint32 code() const { return exitCode; }
    const QString& output() const { return commandOutput; }
    // The path of invalidRepository or the detail of malformedOutput.
    const QString& text() const { return detail; }

    QString description() const override;

protected:
    enum class Tool { git, mercurial };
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

class GitFailure : public ToolFailure {
public:
    static GitFailure command(QStringList args, qint32 code, QString output);
    static GitFailure invalidRepository(QString path);
    static GitFailure malformedOutput(QString detail);
    static GitFailure notInstalled();

private:
    GitFailure(Case kind, QStringList args, qint32 code, QString output, QString detail)
        : ToolFailure(Tool::git, kind, std::move(args), code, std::move(output), std::move(detail)) {}
};

class MercurialFailure : public ToolFailure {
public:
    static MercurialFailure command(QStringList args, qint32 code, QString output);
    static MercurialFailure invalidRepository(QString path);
    static MercurialFailure malformedOutput(QString detail);
    static MercurialFailure notInstalled();

private:
    MercurialFailure(Case kind, QStringList args, qint32 code, QString output, QString detail)
        : ToolFailure(Tool::mercurial, kind, std::move(args), code, std::move(output), std::move(detail)) {}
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
