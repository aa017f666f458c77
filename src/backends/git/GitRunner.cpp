#include "backends/git/GitRunner.h"

#include "backends/ChildProcess.h"

#include "model/Text.h"

#include <QUuid>

#include <span>
#include <utility>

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

namespace {

// Settings a user may have in any configuration file that change what the commands that read print, each
// set back to git's own default for those commands, so that the output keeps the form its parsers know and
// equals what an empty configuration gives. The commands that write keep every setting: hooks, signing and
// the identity are the user's to choose there.
// Checked and left alone, since the commands beat them with options of their own: format.pretty,
// log.abbrevCommit and log.date (the log's explicit format), colour (the diffs' "--no-color"; status's
// porcelain and for-each-ref print none), the status settings (porcelain with explicit untracked files and
// renames), diff.external and the diff drivers' commands ("--no-ext-diff") and their textconv filters
// ("--no-textconv"). Settings that decide what is changed (core.autocrlf, core.fileMode, excludes, ignored
// submodules, rename limits) are the user's.
constexpr std::pair<const char*, const char*> readingDefaults[] = {
    // gpg's report on a signed commit would stand among the log's file lists and in a commit's diff.
    {"log.showSignature", "false"},
    // Messages would come in this encoding (or in i18n.commitEncoding's); the parsers decode UTF-8 only,
    // and a message that does not decode loses its entry.
    {"i18n.logOutputEncoding", "UTF-8"},
    // Without it the first commit lists no files.
    {"log.showRoot", "true"},
    // The log's ref decoration with the refs' full names, which a history holds against the refs it was
    // read under (GitBackend::agreesWithKey); short ones could not tell a branch from a remote's.
    {"log.decorate", "full"},
    // Names in the lists and diffs as the diff presentation unquotes them.
    {"core.quotePath", "true"},
    // A renamed file is listed by its new name alone, as in the commit's own file list.
    {"diff.renames", "true"},
    // Files in git's order rather than an order file's.
    {"diff.orderFile", "/dev/null"},
    // Diffs as the presentation reads them: "a/" and "b/" before the paths (git 2.45 and later also read
    // diff.srcPrefix and diff.dstPrefix), three lines of context, hunks parted where git parts them, blank
    // context lines with their space, the lines paired as without configuration, and a submodule as its
    // two commits.
    {"diff.noprefix", "false"},
    {"diff.mnemonicPrefix", "false"},
    {"diff.srcPrefix", "a/"},
    {"diff.dstPrefix", "b/"},
    {"diff.context", "3"},
    {"diff.interHunkContext", "0"},
    {"diff.suppressBlankEmpty", "false"},
    {"diff.algorithm", "myers"},
    {"diff.indentHeuristic", "true"},
    {"diff.submodule", "short"},
    {"core.abbrev", "auto"},
};

// Not a matter of form, so apart from the defaults: git diff refreshes the index and writes it back (and
// under core.splitIndex a new shared part into the repository's folder) whenever it has found a file's
// stat data stale, however GIT_OPTIONAL_LOCKS is set. Its output is the same without: a file whose
// content matches gives no patch text.
constexpr std::pair<const char*, const char*> withoutWrites[] = {
    {"diff.autoRefreshIndex", "false"},
};

// Git (2.31 and later) reads these variables as configuration of the command's own scope, which comes after
// every file, the repository's included; entries the application was started with keep their places
// before them. Only settings passed as "git -c" to whatever started the application (GIT_CONFIG_PARAMETERS)
// come after these and still count: someone asked for them by hand.
void appendSettings(QProcessEnvironment& environment,
                    std::span<const std::pair<const char*, const char*>> settings) {
    bool isNumber = false;
    const int inherited = environment.value(QStringLiteral("GIT_CONFIG_COUNT")).toInt(&isNumber);
    int index = isNumber && inherited > 0 ? inherited : 0;
    for (const auto& [key, value] : settings) {
        const QString number = QString::number(index++);
        environment.insert(QStringLiteral("GIT_CONFIG_KEY_") + number, QString::fromLatin1(key));
        environment.insert(QStringLiteral("GIT_CONFIG_VALUE_") + number, QString::fromLatin1(value));
    }
    environment.insert(QStringLiteral("GIT_CONFIG_COUNT"), QString::number(index));
}

} // namespace

QProcessEnvironment readOnlyEnvironment() {
    QProcessEnvironment environment = childEnvironment();
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    appendSettings(environment, readingDefaults);
    appendSettings(environment, withoutWrites);
    return environment;
}

namespace {

const QString noPager = QStringLiteral("--no-pager");

// What makes a private index plain, as "git -c" options: they come after every configuration file and
// every variable.
const std::pair<const char*, const char*> privateIndexSettings[] = {
    // update-index --cacheinfo would mark every entry it adds assumed unchanged, and the diff would trust
    // each one unread.
    {"core.ignoreStat", "false"},
    // Git keeps the shared part of a split index in the repository's folder, whatever the index's own.
    {"core.splitIndex", "false"},
    // The monitor's hook would run for an index it holds no token of, and git then checks every entry
    // all the same. Empty is off both as a boolean and as the hook's path (git before 2.36 reads only
    // a path, and "false" would run that program).
    {"core.fsmonitor", ""},
    // A post-index-change hook would run for an index the user never sees.
    {"core.hooksPath", "/dev/null"},
};

QStringList fixedArguments(const std::optional<PrivateIndex>& index) {
    QStringList arguments{noPager};
    if (index) {
        for (const auto& [key, value] : privateIndexSettings)
            arguments << QStringLiteral("-c")
                      << QString::fromLatin1(key) + QLatin1Char('=') + QString::fromLatin1(value);
    }
    return arguments;
}

QProcessEnvironment readingEnvironment(const std::optional<PrivateIndex>& index) {
    QProcessEnvironment environment = readOnlyEnvironment();
    if (index)
        environment.insert(QStringLiteral("GIT_INDEX_FILE"), index->file);
    return environment;
}

CommandOutput runIn(const QProcessEnvironment& environment, const QStringList& fixed,
                    const QStringList& arguments, const std::optional<QString>& directory,
                    const QSet<qint32>& accepted) {
    const QString errorFile =
        QStringLiteral("ostvane-git-") + uuidText(QUuid::createUuid()) + QStringLiteral(".stderr");
    return ChildProcess::runTool<GitFailure>(executablePath(), fixed, arguments, directory, environment,
                                             errorFile, accepted);
}

} // namespace

CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                  const QSet<qint32>& accepted) {
    return runIn(childEnvironment(), fixedArguments(std::nullopt), arguments, directory, accepted);
}

CommandOutput runReadOnly(const QStringList& arguments, const std::optional<QString>& directory,
                          const QSet<qint32>& accepted, const std::optional<PrivateIndex>& index) {
    return runIn(readingEnvironment(index), fixedArguments(index), arguments, directory, accepted);
}

CommandOutput runReadOnlyCancellable(const QStringList& arguments, const QString& directory,
                                     const CommandRunner::CancellationCheck& isCancelled,
                                     const std::optional<PrivateIndex>& index) {
    const std::optional<QString> executable = executablePath();
    if (!executable)
        throw GitFailure::notInstalled();
    return CommandRunner::runBlocking({*executable, fixedArguments(index) + arguments, directory,
                                       readingEnvironment(index),
                                       ChildProcess::commandLine(*executable, arguments)},
                                      isCancelled);
}

GitFailure commandFailure(const QStringList& arguments, const CommandOutput& output) {
    return GitFailure::command(arguments, output.status, composeCommandOutput(output));
}

} // namespace tandril::GitBackend
