#include "backends/mercurial/MercurialSnapshot.h"

#include "backends/mercurial/MercurialBookmarks.h"
#include "backends/mercurial/MercurialHistory.h"
#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialStatus.h"
#include "model/Text.h"

#include <QDir>

namespace tandril::MercurialBackend {
namespace {

constexpr int historyLimit = 250;

} // namespace

RepositorySnapshot loadSnapshot(const QString& path) {
    RepositorySnapshot snapshot;
    const QList<WorkingFile> files =
        parseStatus(read({QStringLiteral("status"), QStringLiteral("-0")}, path).stdout);
    const CommandOutput resolve = read({QStringLiteral("resolve"), QStringLiteral("--list")}, path, {0, 1});
    snapshot.files = markUnresolved(files, parseUnresolved(resolve.stdout));
    snapshot.history = loadHistory(path, historyLimit);
    snapshot.bookmarks = loadBookmarks(path);
    snapshot.branch = utf8OrEmpty(read({QStringLiteral("branch")}, path).stdout).trimmed();
    snapshot.activeBookmark = firstActiveBookmark(snapshot.bookmarks);
    snapshot.paths = loadPaths(path);
    snapshot.defaultBranch = QStringLiteral("default");
    snapshot.currentBranchIsPublished = true;
    return snapshot;
}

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

// hg paths: a name, " = " and the address.
//   default = https://user:***@example.com/repo
//   backup = /srv/backup/repo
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
