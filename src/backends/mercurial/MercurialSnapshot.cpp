#include "backends/mercurial/MercurialSnapshot.h"

#include "backends/ChildProcess.h"
#include "backends/mercurial/MercurialBookmarks.h"
#include "backends/mercurial/MercurialCommandServers.h"
#include "backends/mercurial/MercurialHistory.h"
#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialStatus.h"
#include "model/Text.h"

#include <QDir>

#include <exception>
#include <future>
#include <limits>
#include <optional>

namespace tandril::MercurialBackend {
namespace {

constexpr int historyLimit = 250;

QStringList statusArguments() {
    return {QStringLiteral("status"), QStringLiteral("-0")};
}

// Every other folder at the top of the working copy, when there are two or more. The status of these and
// the status of everything else are exact complements whatever the names hold: "-I path:x" takes x and what
// lies below it, "-X path:x" all the rest, and neither names a file explicitly (explicit names would
// bypass the ignore rules). A name that means nothing to hg only makes one half smaller.
QStringList halfOfTopFolders(const QString& path) {
    QStringList folders = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    folders.removeAll(QStringLiteral(".hg"));
    if (folders.size() < 2)
        return {};
    QStringList half;
    for (qsizetype index = 0; index < folders.size(); index += 2)
        half.append(folders[index]);
    return half;
}

// The status of the folders (flag "-I") or of all but them ("-X"). A failure names the status command of
// the whole working copy, as the user would run it.
QByteArray partialStatus(const QString& path, const QString& flag, const QStringList& folders) {
    QStringList arguments = statusArguments();
    for (const QString& folder : folders)
        arguments << flag << QStringLiteral("path:") + folder;
    try {
        return read(arguments, path).stdout;
    } catch (const MercurialFailure& failure) {
        if (failure.failureCase() != ToolFailure::Case::command)
            throw;
        throw MercurialFailure::command(statusArguments(), failure.code(), failure.output());
    } catch (const TimeLimitFailure& failure) {
        throw failure.withCommand(QStringLiteral("hg ") + statusArguments().join(QLatin1Char(' ')));
    }
}

// A sequence of a snapshot's steps that runs beside another; it stops at its first failure and keeps it
// with the step's number.
class Lane {
public:
    template <typename Work>
    void step(int number, Work work) {
        if (failure)
            return;
        try {
            work();
        } catch (...) {
            failedStep = number;
            failure = std::current_exception();
        }
    }

    // Of two lanes' failures, the one a run of the steps in order would have met first.
    static void rethrowFirst(const Lane& first, const Lane& second) {
        const Lane& earlier = second.failedStep < first.failedStep ? second : first;
        if (earlier.failure)
            std::rethrow_exception(earlier.failure);
    }

private:
    int failedStep = std::numeric_limits<int>::max();
    std::exception_ptr failure;
};

void finishSnapshot(RepositorySnapshot& snapshot) {
    snapshot.activeBookmark = firstActiveBookmark(snapshot.bookmarks);
    snapshot.defaultBranch = QStringLiteral("default");
    snapshot.currentBranchIsPublished = true;
}

// hg branch: the working copy's branch on one line.
//   default
QString loadBranch(const QString& path) {
    return utf8OrEmpty(read({QStringLiteral("branch")}, path).stdout).trimmed();
}

CommandOutput loadResolveList(const QString& path) {
    return read({QStringLiteral("resolve"), QStringLiteral("--list")}, path, {0, 1});
}

RepositorySnapshot loadSnapshotInOrder(const QString& path) {
    RepositorySnapshot snapshot;
    const QList<WorkingFile> files = parseStatus(read(statusArguments(), path).stdout);
    snapshot.files = markUnresolved(files, parseUnresolved(loadResolveList(path).stdout));
    snapshot.history = loadHistory(path, historyLimit);
    snapshot.bookmarks = loadBookmarks(path);
    snapshot.branch = loadBranch(path);
    snapshot.paths = loadPaths(path);
    finishSnapshot(snapshot);
    return snapshot;
}

// On the command servers, a snapshot's reads take two of the repository's servers side by side: the status
// of the working copy is most of a snapshot's time, so each lane reads half of it, then one lane the
// history and the other everything else. Plain hg's start-up would make the halves cost more than the whole.
RepositorySnapshot loadSnapshotInLanes(const QString& path) {
    RepositorySnapshot snapshot;
    const QStringList half = halfOfTopFolders(path);
    QByteArray statusOfHalf;
    QByteArray statusOfRest;
    CommandOutput resolve;
    // "-X" costs hg more than "-I" for as many folders (and the top's own files come with it): that lane
    // takes the short listings, the other the history.
    Lane other;
    std::future<void> otherDone =
        std::async(std::launch::async, [&, limited = ChildProcess::currentTimeLimit().has_value()] {
            std::optional<ChildProcess::ReadingTimeLimit> limit;
            if (limited)
                limit.emplace();
            if (!half.isEmpty())
                other.step(1, [&] { statusOfRest = partialStatus(path, QStringLiteral("-X"), half); });
            other.step(2, [&] { resolve = loadResolveList(path); });
            other.step(4, [&] { snapshot.bookmarks = loadBookmarks(path); });
            other.step(5, [&] { snapshot.branch = loadBranch(path); });
            other.step(6, [&] { snapshot.paths = loadPaths(path); });
        });
    Lane own;
    own.step(1, [&] {
        statusOfHalf = half.isEmpty() ? read(statusArguments(), path).stdout
                                      : partialStatus(path, QStringLiteral("-I"), half);
    });
    own.step(3, [&] { snapshot.history = loadHistory(path, historyLimit); });
    otherDone.get();
    Lane::rethrowFirst(own, other);
    // Every record ends with its NUL; the one between keeps a half that lacked it apart.
    snapshot.files =
        markUnresolved(parseStatus(statusOfHalf + '\0' + statusOfRest), parseUnresolved(resolve.stdout));
    finishSnapshot(snapshot);
    return snapshot;
}

} // namespace

RepositorySnapshot loadSnapshot(const QString& path) {
    return CommandServers::isEnabled() ? loadSnapshotInLanes(path) : loadSnapshotInOrder(path);
}

// hg root: the absolute path on one line.
//   /tmp/work.ZPTQyt/project
QString repositoryRoot(const QString& path) {
    const QString root = utf8OrEmpty(run({QStringLiteral("root")}, path).stdout).trimmed();
    if (root.isEmpty())
        throw MercurialFailure::invalidRepository(path);
    // hg prints an absolute path; cleaning drops "." and ".." and a trailing slash.
    return QDir::cleanPath(root);
}

QMap<QString, QString> loadPaths(const QString& path) {
    return parsePaths(read({QStringLiteral("paths")}, path, {0, 1}).stdout);
}

// hg paths: a name, " = " and the address, by name.
//   backup = /srv/backup/repo
//   default = https://ann:***@example.com/repo
QMap<QString, QString> parsePaths(const QByteArray& data) {
    const QString text = utf8OrEmpty(data);
    QMap<QString, QString> paths;
    for (const QStringView line : listing::lines(text)) {
        const QList<QStringView> pieces = listing::splitOnce(line, QLatin1Char('='));
        if (pieces.size() == 2)
            paths.insert(trimmedSpacesAndTabs(pieces[0]).toString(),
                         trimmedSpacesAndTabs(pieces[1]).toString());
    }
    return paths;
}

} // namespace tandril::MercurialBackend
