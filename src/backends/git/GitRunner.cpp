/*
 * Runs git as a child process for the rest of the backend. The two public ways to run a command
 * differ only in the environment they build; both then go through runIn, which looks up the
 * executable, names a file for the error output and hands over to ChildProcess.
 */
#include "backends/git/GitRunner.h"

#include "backends/ChildProcess.h"

#include "model/Text.h"

#include <QUuid>

namespace tandril::GitBackend {

// Hands out the one static list itself, so a replacement lasts for the whole process; the lookup
// is repeated for each command and sees it from the next one on.
QStringList& fixedLocations() {
    static QStringList locations{QStringLiteral("/opt/homebrew/bin/git"),
                                 QStringLiteral("/usr/local/bin/git"), QStringLiteral("/usr/bin/git")};
    return locations;
}

std::optional<QString> executablePath() {
    return ChildProcess::findExecutable(QStringLiteral("GIT"), fixedLocations());
}

// Each insert overrides an inherited value. A child must not wait for input: git fails instead of
// asking for credentials on a terminal, and "true" as editor exits at once, leaving a proposed
// message as it is. The C locale keeps messages untranslated.
QProcessEnvironment childEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    environment.insert(QStringLiteral("GIT_MERGE_AUTOEDIT"), QStringLiteral("no"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // Every path handed to git is a file name, never a pathspec pattern or magic such as ":(top)".
    environment.insert(QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("1"));
    return environment;
}

QProcessEnvironment readOnlyEnvironment() {
    QProcessEnvironment environment = childEnvironment();
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    return environment;
}

namespace {

CommandOutput runIn(const QProcessEnvironment& environment, const QStringList& arguments,
                    const std::optional<QString>& directory, const QSet<qint32>& accepted) {
    // A fresh UUID gives each call its own file name, so commands that run at the same time do not
    // share one.
    const QString errorFile =
        QStringLiteral("ostvane-git-") + uuidText(QUuid::createUuid()) + QStringLiteral(".stderr");
    return ChildProcess::runTool<GitFailure>(executablePath(), QStringList{QStringLiteral("--no-pager")},
                                             arguments, directory, environment, errorFile, accepted);
}

} // namespace

CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                  const QSet<qint32>& accepted) {
    return runIn(childEnvironment(), arguments, directory, accepted);
}

CommandOutput runReadOnly(const QStringList& arguments, const std::optional<QString>& directory,
                          const QSet<qint32>& accepted) {
    return runIn(readOnlyEnvironment(), arguments, directory, accepted);
}

GitFailure commandFailure(const QStringList& arguments, const CommandOutput& output) {
    return GitFailure::command(arguments, output.status, composeCommandOutput(output));
}

} // namespace tandril::GitBackend
