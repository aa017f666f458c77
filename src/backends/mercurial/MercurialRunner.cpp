#include "backends/mercurial/MercurialRunner.h"

#include "backends/ChildProcess.h"
#include "backends/mercurial/MercurialServerPool.h"
#include "model/RegularFile.h"
#include "model/Text.h"

#include <QFileInfo>
#include <QUuid>

#include <array>
#include <cmath>

#include <unistd.h>

namespace tandril::MercurialBackend {
namespace {

QString shownAs(const QStringList& arguments) {
    return QStringLiteral("hg ") + arguments.join(QLatin1Char(' '));
}

// hg keeps a lock as a symbolic link to "host:process" (a small file where links are missing).
QString lockHolder(const QFileInfo& lock) {
    std::array<char, 256> target{};
    const ssize_t length =
        ::readlink(QFile::encodeName(lock.filePath()).constData(), target.data(), target.size());
    if (length > 0)
        return utf8OrEmpty(QByteArrayView(target.data(), length));
    if (const std::unique_ptr<QFile> file = openRegularFile(lock.filePath(), SymbolicLinks::refuse))
        return utf8OrEmpty(file->read(256)).trimmed();
    return {};
}

// hg says which lock it waits for by the repository's name; the user needs the file.
QString withLockNote(const QString& output, const std::optional<QString>& directory) {
    if (!directory || !output.contains(QLatin1String("waiting for lock")))
        return output;
    QString notes;
    for (const QString& relative : {QStringLiteral("/.hg/wlock"), QStringLiteral("/.hg/store/lock")}) {
        const QFileInfo lock(*directory + relative);
        if (!lock.exists() && !lock.isSymLink())
            continue;
        const QString holder = lockHolder(lock);
        notes += QStringLiteral("\n\nThe lock file ") + lock.filePath() +
                 (holder.isEmpty() ? QString() : QStringLiteral(" is held by ") + holder) +
                 QStringLiteral(". If no Mercurial command is running there any more, remove the file.");
    }
    return output + notes;
}

// Both ways of running a command fail alike, with the lock named where one held it up.
template <typename Work>
auto notingLocks(const std::optional<QString>& directory, Work work) -> decltype(work()) {
    try {
        return work();
    } catch (const MercurialFailure& failure) {
        if (failure.failureCase() != ToolFailure::Case::command)
            throw;
        throw MercurialFailure::command(failure.args(), failure.code(),
                                        withLockNote(failure.output(), directory));
    } catch (const TimeLimitFailure& failure) {
        throw failure.withOutput(withLockNote(failure.toolOutput(), directory));
    }
}

CommandOutput judged(const CommandOutput& output, const QStringList& arguments,
                     const QSet<qint32>& accepted) {
    if (!accepted.contains(output.status))
        throw MercurialFailure::command(arguments, output.status, composeCommandOutput(output));
    return output;
}

QString errorFileName() {
    return QStringLiteral("ostvane-") + uuidText(QUuid::createUuid()) + QStringLiteral(".stderr");
}

CommandOutput runPlain(const QStringList& prefix, const QStringList& arguments,
                       const std::optional<QString>& directory, const QSet<qint32>& accepted) {
    return ChildProcess::runTool<MercurialFailure>(executablePath(), fixedArguments() + prefix, arguments,
                                                   directory, childEnvironment(), errorFileName(), accepted);
}

// The command's name, after any "--config" pairs before it.
QString commandName(const QStringList& arguments) {
    qsizetype index = 0;
    while (index + 1 < arguments.size() && arguments[index] == QLatin1String("--config"))
        index += 2;
    return index < arguments.size() ? arguments[index] : QString();
}

// Settings that change the form of hg's diffs and that plain mode leaves in force, each set back to hg's
// default so that a diff equals what no configuration gives and the presentation reads it: the lines of
// context, function names in the hunk headers, changes of white space and blank lines left out, index and
// similarity lines in the headers, and a merge shown against hg's own merge of its parents. Only the
// diffs get them, so that no hook of another command sees options that nobody typed.
QStringList readingDefaults(const QStringList& arguments) {
    if (commandName(arguments) != QLatin1String("diff"))
        return {};
    static const QStringList defaults = [] {
        QStringList list;
        for (const char* setting :
             {"diff.unified=3", "diff.showfunc=false", "diff.ignorews=false", "diff.ignorewsamount=false",
              "diff.ignoreblanklines=false", "diff.ignorewseol=false", "diff.merge=false",
              "experimental.extendedheader.index=none", "experimental.extendedheader.similarity=false"})
            list << QStringLiteral("--config") << QString::fromLatin1(setting);
        return list;
    }();
    return defaults;
}

bool talksToRemote(const QStringList& arguments) {
    static const QSet<QString> remote{QStringLiteral("pull"), QStringLiteral("push"), QStringLiteral("clone"),
                                      QStringLiteral("incoming"), QStringLiteral("outgoing")};
    return remote.contains(commandName(arguments));
}

std::optional<CommandOutput> served(const QStringList& arguments, const QString& directory,
                                    const CommandRunner::CancellationCheck& isCancelled, bool part = false) {
    const std::optional<QString> hg = executablePath();
    if (!hg)
        throw MercurialFailure::notInstalled();
    return CommandServers::run({*hg, childEnvironment(), directory,
                                fixedArguments() + readingDefaults(arguments) + arguments, shownAs(arguments),
                                part},
                               isCancelled);
}

} // namespace

QStringList& fixedLocations() {
    static QStringList locations{QStringLiteral("/opt/homebrew/bin/hg"), QStringLiteral("/usr/local/bin/hg"),
                                 QStringLiteral("/usr/bin/hg")};
    return locations;
}

std::optional<QString> executablePath() {
    return ChildProcess::findExecutable(QStringLiteral("HG"), fixedLocations());
}

QStringList fixedArguments() {
    return {QStringLiteral("--noninteractive"), QStringLiteral("--color"), QStringLiteral("never")};
}

QProcessEnvironment childEnvironment() {
    // Mercurial's own switch for programs that read its output: a user's [defaults] (status = -q hides
    // untracked files), [alias] (log = log -l 1), localisation and other output settings are turned off,
    // while the user's identity and extensions stay. An inherited HGPLAINEXCEPT would let some back in.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HGPLAIN"), QStringLiteral("1"));
    environment.remove(QStringLiteral("HGPLAINEXCEPT"));
    // A merge tool from the user's or the system's configuration (vimdiff, say) would start without a
    // terminal to draw in and could mark files resolved that nobody looked at; hg's own merge leaves the
    // conflict markers that the changes list shows as unresolved, as a conflicting git merge does.
    environment.insert(QStringLiteral("HGMERGE"), QStringLiteral("internal:merge"));
    return environment;
}

CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                  const QSet<qint32>& accepted) {
    QStringList prefix;
    if (!talksToRemote(arguments)) {
        const double seconds = double(ChildProcess::readingTimeLimit().count()) / 1000;
        prefix << QStringLiteral("--config")
               << QStringLiteral("ui.timeout=") + QString::number(std::max(1, int(std::ceil(seconds))));
    }
    return notingLocks(directory, [&] { return runPlain(prefix, arguments, directory, accepted); });
}

CommandOutput read(const QStringList& arguments, const QString& directory, const QSet<qint32>& accepted) {
    return notingLocks(directory, [&] {
        if (const std::optional<CommandOutput> output = served(arguments, directory, {}))
            return judged(*output, arguments, accepted);
        return runPlain(readingDefaults(arguments), arguments, directory, accepted);
    });
}

std::optional<CommandOutput> readPart(const QStringList& arguments, const QString& directory) {
    return notingLocks(directory, [&]() -> std::optional<CommandOutput> {
        if (const std::optional<CommandOutput> output = served(arguments, directory, {}, true))
            return judged(*output, arguments, {0});
        return std::nullopt;
    });
}

void startMissingServers(const QString& directory) {
    if (const std::optional<QString> hg = executablePath())
        CommandServers::startMissing({*hg, childEnvironment(), directory, {}, {}});
}

CommandOutput readCancellable(const QStringList& arguments, const QString& directory,
                              const CommandRunner::CancellationCheck& isCancelled) {
    return notingLocks(directory, [&] {
        if (const std::optional<CommandOutput> output = served(arguments, directory, isCancelled))
            return *output;
        return CommandRunner::runBlocking({*executablePath(),
                                           fixedArguments() + readingDefaults(arguments) + arguments,
                                           directory, childEnvironment(), shownAs(arguments)},
                                          isCancelled);
    });
}

} // namespace tandril::MercurialBackend
