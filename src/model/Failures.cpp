/*
 * Composes the user-readable texts of the failure types. Each description() builds its sentence on
 * demand from the fields its failure was constructed with, and what() converts that sentence to
 * bytes for handlers that know only std::exception. Command lines pass through maskURLPasswords
 * before they enter a text, and trimmed tool output follows the sentence after a blank line.
 */
#include "model/Failures.h"

#include "model/Text.h"

namespace tandril {

const char* Failure::what() const noexcept {
    try {
        // The member keeps the bytes alive after the return; the pointer holds until the next
        // what() call or the end of the exception. Building the text can throw, which in a
        // noexcept function would terminate the process, hence the literal fallback.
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
    // An empty part is skipped, so "abort" with no standard output gives "abort" without a
    // trailing line feed.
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
        // Output of white space alone adds no tail. Git arguments "push", status 1 and output
        // "rejected\n" give "git push exited with status 1.", a blank line, then "rejected".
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

QString TimeLimitFailure::description() const {
    const QString trimmed = output.trimmed();
    return QStringLiteral("Reading ") + directory + QStringLiteral(" did not finish: ") +
           maskURLPasswords(command) + QStringLiteral(" was stopped after ") + QString::number(seconds) +
           QStringLiteral(
               " seconds. A file it reads may be a FIFO or a device, or it may be waiting for a lock.") +
           (trimmed.isEmpty() ? QString() : QStringLiteral("\n\n") + trimmed);
}

RepositoryFailure RepositoryFailure::invalidRepository(QString path) {
    return RepositoryFailure(std::move(path));
}

QString RepositoryFailure::description() const {
    return folder + QStringLiteral(" is not a Mercurial or Git repository.");
}

} // namespace tandril
