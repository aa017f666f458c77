#include "backends/mercurial/MercurialSnapshot.h"

#include "backends/BackgroundThreads.h"
#include "backends/mercurial/MercurialBookmarks.h"
#include "backends/mercurial/MercurialHistory.h"
#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialServerPool.h"
#include "backends/mercurial/MercurialStatus.h"
#include "model/Text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tandril::MercurialBackend {
namespace {

constexpr int historyLimit = 250;

QStringList statusArguments() {
    return {QStringLiteral("status"), QStringLiteral("-0")};
}

// The folders at the top of the working copy dealt round-robin into groups, one group for each lane that
// reads a part of the status by "-I path:<folder>"; the last lane reads all the rest with "-X path:<every
// folder of the groups>", so that the parts are exact complements whatever the names hold: "-I path:x"
// takes x and what lies below it, "-X" all the rest, and neither names a file explicitly (explicit names
// would bypass the ignore rules). A name that means nothing to hg only makes one part smaller. With fewer
// folders than parts there are fewer groups; with none, the status is read whole.
std::vector<QStringList> groupsOfTopFolders(const QString& path, int parts) {
    QStringList folders = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    folders.removeAll(QStringLiteral(".hg"));
    const qsizetype groupCount = std::min<qsizetype>(parts, folders.size()) - 1;
    std::vector<QStringList> groups(size_t(std::max<qsizetype>(groupCount, 0)));
    for (qsizetype index = 0; index < folders.size() && !groups.empty(); ++index) {
        // One share of the folders in every turn of parts stays with the "-X" part.
        if (index % parts < groupCount)
            groups[size_t(index % parts)].append(folders[index]);
    }
    return groups;
}

// The status of the folders (flag "-I") or of all but them ("-X"); none where it must be read whole. A
// failure names the status command of the whole working copy, as the user would run it.
std::optional<QByteArray> partialStatus(const QString& path, const QString& flag,
                                        const QStringList& folders) {
    QStringList arguments = statusArguments();
    for (const QString& folder : folders)
        arguments << flag << QStringLiteral("path:") + folder;
    try {
        if (const std::optional<CommandOutput> output = readPart(arguments, path))
            return output->stdout;
        return std::nullopt;
    } catch (const MercurialFailure& failure) {
        if (failure.failureCase() != ToolFailure::Case::command)
            throw;
        throw MercurialFailure::command(statusArguments(), failure.code(), failure.output());
    } catch (const TimeLimitFailure& failure) {
        throw failure.withCommand(QStringLiteral("hg ") + statusArguments().join(QLatin1Char(' ')));
    }
}

// A sequence of a snapshot's steps that runs beside others; it stops at its first failure and keeps it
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

    // Of the lanes' failures, the one a run of the steps in order would have met first.
    static void rethrowFirst(const std::vector<Lane>& lanes) {
        const auto earliest = std::ranges::min_element(
            lanes, [](const Lane& one, const Lane& other) { return one.failedStep < other.failedStep; });
        if (earliest != lanes.end() && earliest->failure)
            std::rethrow_exception(earliest->failure);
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
    // Asked only where a merge would take something: without servers every question is an hg of its own.
    if (QSet<QString> taken = mergeCommitPaths(snapshot.files); !taken.isEmpty() && isMergeInProgress(path))
        snapshot.mergeCommitPaths = std::move(taken);
    snapshot.history = loadHistory(path, historyLimit);
    snapshot.bookmarks = loadBookmarks(path);
    snapshot.branch = loadBranch(path);
    snapshot.paths = loadPaths(path);
    finishSnapshot(snapshot);
    return snapshot;
}

// A snapshot keeps every server of its folder busy at once.
constexpr int laneCount = CommandServers::serversPerFolder;
static_assert(laneCount == 3, "the lanes below are written for three servers at most");

std::atomic<qint64> statusPartsFrom = defaultStatusPartsFrom;

// What hg keeps of every tracked file, about 37 bytes a file: the size of the working copy at no cost.
qint64 dirstateBytes(const QString& path) {
    qint64 bytes = 0;
    const QFileInfoList files = QDir(path + QStringLiteral("/.hg"))
                                    .entryInfoList({QStringLiteral("dirstate*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& file : files)
        bytes += file.size();
    return bytes;
}

// The steps of a snapshot, numbered in plain hg's order, dealt into lanes. The history (hg log, the
// longest of the short commands) is as long as the whole status of a few thousand files: below that, the
// caller's lane reads the history alone from the start, a second one the whole status and what it needs,
// the third the short listings. In a larger working copy the status is most of a snapshot's time, and each
// lane reads a part of it: the caller's then the history, the second then everything else; the "-X" part,
// which costs hg the most for as many folders (and takes the top's own files), runs alone. Plain hg's
// start-up would make the parts cost more than the whole. A repository whose hooks run on status, or whose
// servers cannot take a part, has it read whole, once, by the first lane that finds so.
RepositorySnapshot loadSnapshotInLanes(const QString& path, int lanes) {
    RepositorySnapshot snapshot;
    const bool parted = dirstateBytes(path) >= statusPartsFrom;
    const std::vector<QStringList> groups =
        parted ? groupsOfTopFolders(path, lanes) : std::vector<QStringList>{};
    QStringList grouped;
    for (const QStringList& group : groups)
        grouped += group;
    std::array<QByteArray, laneCount> statusParts;
    std::atomic<bool> readWhole = false;
    QByteArray wholeStatus;
    CommandOutput resolve;
    bool merging = false;
    const auto readStatusPart = [&](size_t part) {
        std::optional<QByteArray> status;
        if (part < groups.size())
            status = partialStatus(path, QStringLiteral("-I"), groups[part]);
        else if (!groups.empty())
            status = partialStatus(path, QStringLiteral("-X"), grouped);
        if (status)
            statusParts[part] = *status;
        else if (!readWhole.exchange(true))
            wholeStatus = read(statusArguments(), path).stdout;
    };
    using Steps = std::vector<std::pair<int, std::function<void()>>>;
    std::vector<Steps> plan(static_cast<size_t>(lanes));
    // Part p on lane p; parted or not, the lane after the caller's reads the resolve list after its status.
    const size_t parts = parted ? groups.size() + 1 : 1;
    for (size_t part = 0; part < parts; ++part)
        plan[parted ? part : 1].emplace_back(1, [&, part] { readStatusPart(part); });
    plan[0].emplace_back(4, [&] { snapshot.history = loadHistory(path, historyLimit); });
    plan[1].emplace_back(2, [&] { resolve = loadResolveList(path); });
    plan[1].emplace_back(3, [&] { merging = isMergeInProgress(path); });
    const size_t listingsLane = parted || lanes < laneCount ? 1 : 2;
    Steps& listings = plan[listingsLane];
    listings.emplace_back(5, [&] { snapshot.bookmarks = loadBookmarks(path); });
    listings.emplace_back(6, [&] { snapshot.branch = loadBranch(path); });
    listings.emplace_back(7, [&] { snapshot.paths = loadPaths(path); });

    std::vector<Lane> running(plan.size());
    const auto runLane = [&](size_t lane) {
        for (auto& [number, work] : plan[lane])
            running[lane].step(number, work);
    };
    SideBySide side;
    for (size_t lane = 1; lane < plan.size(); ++lane) {
        if (!plan[lane].empty())
            side.beside([&, lane](const auto&) { runLane(lane); });
    }
    runLane(0);
    side.wait();
    Lane::rethrowFirst(running);
    // Every record ends with its NUL; the one between keeps a part that lacked it apart.
    QByteArray status = wholeStatus;
    for (const QByteArray& part : statusParts) {
        if (!readWhole && !part.isEmpty())
            status += part + '\0';
    }
    snapshot.files = markUnresolved(parseStatus(status), parseUnresolved(resolve.stdout));
    if (merging)
        snapshot.mergeCommitPaths = mergeCommitPaths(snapshot.files);
    finishSnapshot(snapshot);
    return snapshot;
}

} // namespace

RepositorySnapshot loadSnapshot(const QString& path) {
    if (!CommandServers::isEnabled())
        return loadSnapshotInOrder(path);
    // A folder without servers starts its lanes' ones side by side. One that has fewer started than lanes
    // (left moments ago, and back) reads in as many lanes as it has, in order on a single one, while the
    // servers it lacks start for the next refresh: a lane that had to start one would wait for it longer
    // than the snapshot takes on one warm server.
    const std::optional<int> ready = CommandServers::readyServers(path);
    if (!ready)
        return loadSnapshotInLanes(path, laneCount);
    if (*ready < laneCount)
        startMissingServers(path);
    const int lanes = std::clamp(*ready, 1, laneCount);
    return lanes == 1 ? loadSnapshotInOrder(path) : loadSnapshotInLanes(path, lanes);
}

void setStatusPartsFrom(qint64 dirstateBytes) {
    statusPartsFrom = dirstateBytes;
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
