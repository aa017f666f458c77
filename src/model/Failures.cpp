#include "model/Failures.h"

#include "model/Text.h"

namespace tandril {

const char* Failure::what() const noexcept {
    try {
        whatText = description().toStdString();
    } catch (...) {
        return "failure";
    }
    return whatText.c_str();
}

QString CancellationError::description() const {
    return QStringLiteral("The operation was cancelled.");
}

QString composeCommandOutput(const CommandOutput& output) {
    QStringList parts;
    for (const QString& text : {utf8OrEmpty(output.stderr), utf8OrEmpty(output.stdout)}) {
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QLatin1Char('\n'));
}

QString ToolFailure::description() const {
    const bool git = tool == Tool::git;
    switch (kind) {
    case Case::command: {
        const QString trimmed = commandOutput.trimmed();
        const QString tail = trimmed.isEmpty() ? QString() : QStringLiteral("\n\n") + trimmed;
        // Arguments can hold remote addresses; their passwords never reach an alert.
        return (git ? QStringLiteral("git ") : QStringLiteral("hg ")) +
               maskURLPasswords(commandArgs.join(QLatin1Char(' '))) + QStringLiteral(" exited with status ") +
               QString::number(exitCode) + QLatin1Char('.') + tail;
    }
    case Case::invalidRepository:
        return detail + (git ? QStringLiteral(" is not a Git repository.")
                             : QStringLiteral(" is not a Mercurial repository."));
    case Case::malformedOutput:
        return (git ? QStringLiteral("Git returned data that could not be read: ")
                    : QStringLiteral("Mercurial returned data that could not be read: ")) +
               detail;
    case Case::notInstalled:
        return git ? QStringLiteral("Git was not found. Install Git and ensure git is available on PATH.")
                   : QStringLiteral("Mercurial (hg) was not found. Install Mercurial and ensure hg is "
                                    "available on PATH.");
    }
    return {};
}

GitFailure GitFailure::command(QStringList args, qint32 code, QString output) {
    return GitFailure(Case::command, std::move(args), code, std::move(output), {});
}
GitFailure GitFailure::invalidRepository(QString path) {
    return GitFailure(Case::invalidRepository, {}, 0, {}, std::move(path));
}
GitFailure GitFailure::malformedOutput(QString detail) {
    return GitFailure(Case::malformedOutput, {}, 0, {}, std::move(detail));
}
GitFailure GitFailure::notInstalled() {
    return GitFailure(Case::notInstalled, {}, 0, {}, {});
}

MercurialFailure MercurialFailure::command(QStringList args, qint32 code, QString output) {
    return MercurialFailure(Case::command, std::move(args), code, std::move(output), {});
}
MercurialFailure MercurialFailure::invalidRepository(QString path) {
    return MercurialFailure(Case::invalidRepository, {}, 0, {}, std::move(path));
}
MercurialFailure MercurialFailure::malformedOutput(QString detail) {
    return MercurialFailure(Case::malformedOutput, {}, 0, {}, std::move(detail));
}
MercurialFailure MercurialFailure::notInstalled() {
    return MercurialFailure(Case::notInstalled, {}, 0, {}, {});
}

RepositoryFailure RepositoryFailure::invalidRepository(QString path) {
    return RepositoryFailure(std::move(path));
}

QString RepositoryFailure::description() const {
    return folder + QStringLiteral(" is not a Mercurial or Git repository.");
}

} // namespace tandril
