#include "backends/git/GitHistory.h"

#include "backends/git/GitRunner.h"

#include "model/RegularFile.h"
#include "model/Text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace tandril::GitBackend {
namespace {

constexpr char recordSeparator = '\x1e';
constexpr QChar fieldSeparator = u'\x1f';

// Stashes are refs too, but their internal commits are no history of the repository.
const QString excludeStash = QStringLiteral("--exclude=refs/stash");

// The count of every commit that the log can show, which numbers the entries.
qint64 commitCount(const QString& path) {
    const CommandOutput output = runReadOnly(
        {QStringLiteral("rev-list"), QStringLiteral("--count"), excludeStash, QStringLiteral("--all")}, path);
    return parseInteger(utf8OrEmpty(output.stdout).trimmed()).value_or(0);
}

// The files in the common folder that give commits other parents than their own without moving a ref:
// parents written by hand, and the boundary of a shallow clone, which a fetch that deepens it moves.
const QStringList parentFiles{QStringLiteral("info/grafts"), QStringLiteral("shallow")};

// What the key needs of the configuration listing of git config --list --show-scope --show-origin -z,
// which gives three NUL-ended fields per entry: its scope, where it comes from ("file:" and a path,
// relative to the repository folder or absolute) and "name\nvalue".
struct Configuration {
    // The repository's own file is "config" in the common folder, which linked working trees share; the
    // first entry of the local scope comes from it, since an include is listed before what it includes.
    std::optional<QString> commonFolder;
    // Where refs are kept in a table, HEAD is no file that says what it names.
    bool headsInFiles = true;
};

Configuration readConfiguration(const QByteArray& listing, const QString& path) {
    Configuration configuration;
    const QList<QByteArrayView> fields = splitRecords(listing, '\0');
    for (qsizetype index = 0; index + 2 < fields.size(); index += 3) {
        if (!configuration.commonFolder && fields[index] == "local" &&
            fields[index + 1].startsWith("file:")) {
            const QString file = QFile::decodeName(fields[index + 1].sliced(5).toByteArray());
            configuration.commonFolder = QFileInfo(QDir(path).filePath(file)).path();
        }
        if (fields[index + 2].startsWith("extensions.refstorage\n"))
            configuration.headsInFiles = fields[index + 2] == "extensions.refstorage\nfiles";
    }
    return configuration;
}

// The pieces of bytes between separators, empty ones kept.
QList<QByteArrayView> splitFields(QByteArrayView bytes, char separator) {
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype next; (next = bytes.indexOf(separator, start)) >= 0; start = next + 1)
        fields.append(bytes.sliced(start, next - start));
    fields.append(bytes.sliced(start));
    return fields;
}

// A log record's commit and the refs of its decoration, which the readers' configuration prints with their
// full names ("HEAD -> refs/heads/main, tag: refs/tags/v1, refs/remotes/origin/main"; names hold no
// spaces). A detached HEAD and the marks of grafted or replaced commits name no ref.
std::pair<QString, QStringList> recordDecoration(QByteArrayView record) {
    const QList<QByteArrayView> fields = splitFields(record, '\x1f');
    if (fields.size() < 4)
        return {};
    QStringList refs;
    const QByteArrayView decoration = fields[3];
    for (qsizetype start = 0; start < decoration.size();) {
        qsizetype next = decoration.indexOf(", ", start);
        if (next < 0)
            next = decoration.size();
        QByteArrayView name = decoration.sliced(start, next - start);
        start = next + 2;
        if (name.startsWith("tag: "))
            name = name.sliced(5);
        if (const qsizetype arrow = name.indexOf(" -> "); arrow >= 0)
            name = name.sliced(arrow + 4);
        // The stash is no ref of the history's, as in the key.
        if (name.startsWith("refs/") && name != "refs/stash")
            refs.append(QString::fromUtf8(name));
    }
    return {QString::fromLatin1(fields[0].trimmed()), refs};
}

QByteArray fileText(const QString& path) {
    const std::unique_ptr<QFile> file = openRegularFile(path, SymbolicLinks::follow);
    if (!file)
        return QFile::exists(path) ? QByteArrayLiteral("(no regular file)") : QByteArrayLiteral("(none)");
    return file->readAll();
}

// The HEAD of every working tree, which the log's "--all" reads too: the main one's in the common folder,
// each linked one's in worktrees/<name> there. What a HEAD names as a branch is in the refs' listing.
QByteArray workingTreeHeads(const QString& common) {
    QByteArray heads = fileText(QDir(common).filePath(QStringLiteral("HEAD")));
    const QDir linked(QDir(common).filePath(QStringLiteral("worktrees")));
    for (const QString& name : linked.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        heads +=
            '\0' + QFile::encodeName(name) + '\0' + fileText(linked.filePath(name + QStringLiteral("/HEAD")));
    return heads;
}

// The refs under each of prefixes by the commit they point at, from one listing, a map for each prefix in
// its order; an annotated tag by the commit it tags. tagged, where given, gets each annotated tag's object
// with that commit.
QList<RefMap> refsUnder(const QStringList& prefixes, const QString& path, QHash<QString, QString>* tagged) {
    const CommandOutput output = runReadOnly(
        QStringList{
            QStringLiteral("for-each-ref"),
            QStringLiteral("--format=%(objectname)%09%(*objectname)%09%(refname:short)%09%(refname)")} +
            prefixes,
        path);
    QList<RefMap> refs(prefixes.size());
    for (const QString& line : listingLines(utf8OrEmpty(output.stdout))) {
        // No ref name holds a tab: git refuses control characters in them.
        const QList<QStringView> fields = QStringView(line).split(u'\t');
        if (fields.size() != 4)
            continue;
        const auto under = std::find_if(prefixes.cbegin(), prefixes.cend(), [&](const QString& prefix) {
            return fields[3].startsWith(prefix) && fields[3].sliced(prefix.size()).startsWith(u'/');
        });
        if (under == prefixes.cend())
            continue;
        // An annotated tag's own object is the tag; the commit it tags is the second field.
        const QStringView node = fields[1].isEmpty() ? fields[0] : fields[1];
        refs[under - prefixes.cbegin()][node.toString()].append(fields[2].toString());
        if (tagged && !fields[1].isEmpty())
            tagged->insert(fields[0].toString(), fields[1].toString());
    }
    return refs;
}

} // namespace

QList<Changeset> loadHistory(const QString& path, int limit) {
    return readHistory(path, limit).history;
}

HistoryRead readHistory(const QString& path, int limit) {
    HistoryRead read;
    const CommandOutput head = runReadOnly(
        {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD")}, path, {0, 128});
    if (head.status != 0)
        return read;
    // %x1e starts a record and %x1f ends each field, so that no message or file name can be mistaken for
    // the structure: both bytes are control characters no one types.
    const CommandOutput log =
        runReadOnly({QStringLiteral("log"), excludeStash, QStringLiteral("--all"),
                     QStringLiteral("--date-order"), QStringLiteral("-n"), QString::number(limit),
                     QStringLiteral("--format=%x1e%H%x1f%an <%ae>%x1f%at%x1f%D%x1f%B%x1f"),
                     QStringLiteral("--name-only")},
                    path);
    // The branches and the tags from one listing: one child process fewer for every history read.
    QList<RefMap> refs =
        refsUnder(QStringList{QStringLiteral("refs/heads"), QStringLiteral("refs/tags")}, path, &read.tagged);
    read.branches = std::move(refs[0]);
    read.tags = std::move(refs[1]);
    read.totalCount = commitCount(path);

    // A commit whose message is not UTF-8 costs only its own entry; it still uses up its number.
    const QList<QByteArrayView> records = splitRecords(log.stdout, recordSeparator);
    read.complete = records.size() < limit;
    read.decorations.reserve(records.size());
    for (qsizetype index = 0; index < records.size(); ++index) {
        read.decorations.append(recordDecoration(records[index]));
        if (const std::optional<QString> record = decodeUtf8(records[index])) {
            if (std::optional<Changeset> changeset =
                    parseLogRecord(index, *record, read.branches, read.totalCount, read.tags))
                read.history.append(std::move(*changeset));
        }
    }
    return read;
}

bool agreesWithKey(const HistoryRead& read, const QByteArray& key) {
    // The key's refs come first, one a line, up to the NUL before the configuration. A tag object never
    // changes, so the commit it tags is the one the refs' listing gave for it; a tag that the listing did not
    // see at that object stays at the tag object, where no decoration can agree with it.
    const qsizetype end = key.indexOf('\0');
    QHash<QString, QStringList> refsAt;
    for (const QByteArrayView line :
         splitRecords(QByteArrayView(key).first(end < 0 ? key.size() : end), '\n')) {
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        const QString object = QString::fromLatin1(line.first(space));
        refsAt[read.tagged.value(object, object)].append(QString::fromUtf8(line.sliced(space + 1)));
    }
    if (read.complete && read.totalCount != read.decorations.size())
        return false;
    const auto countUnder = [](const QStringList& refs, QLatin1StringView prefix) {
        return std::count_if(refs.cbegin(), refs.cend(),
                             [&](const QString& ref) { return ref.startsWith(prefix); });
    };
    for (const auto& [node, decoration] : read.decorations) {
        const QStringList refs = refsAt.value(node);
        if (!std::all_of(decoration.cbegin(), decoration.cend(),
                         [&](const QString& ref) { return refs.contains(ref); }))
            return false;
        if (countUnder(refs, QLatin1StringView("refs/heads/")) != read.branches.value(node).size() ||
            countUnder(refs, QLatin1StringView("refs/tags/")) != read.tags.value(node).size())
            return false;
    }
    return true;
}

std::optional<Changeset> parseLogRecord(qsizetype index, QStringView record, const RefMap& branches,
                                        qint64 totalCount, const RefMap& tags) {
    const QList<QStringView> fields = record.split(fieldSeparator);
    if (fields.size() < 6)
        return std::nullopt;
    Changeset changeset;
    changeset.node = fields[0].trimmed().toString();
    if (changeset.node.isEmpty())
        return std::nullopt;
    changeset.description = fields[4].trimmed().toString();
    changeset.files = listingLines(fields[5]);
    changeset.bookmarks = branches.value(changeset.node);
    changeset.revision = std::max<qint64>(totalCount - index - 1, 0);
    // The message is trimmed, so its first line is never empty.
    const qsizetype lineEnd = indexOfLineFeed(changeset.description);
    changeset.summary = lineEnd < 0 ? changeset.description : changeset.description.left(lineEnd);
    changeset.author = fields[1].toString();
    changeset.date = parseUnixTime(fields[2]).value_or(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    changeset.branch = changeset.bookmarks.isEmpty() ? QStringLiteral("Git") : changeset.bookmarks.first();
    changeset.tags = tags.value(changeset.node);
    return changeset;
}

QByteArray historyKey(const QString& path) {
    const CommandOutput refs = runReadOnly(
        {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(objectname) %(refname)")}, path);
    // A new stash changes no history: the log and the count leave refs/stash out.
    QByteArray key;
    for (const QByteArrayView line : splitRecords(refs.stdout, '\n')) {
        if (!line.endsWith(" refs/stash")) {
            key += line;
            key += '\n';
        }
    }
    // The configuration decides much of what the log prints: the file lists (renames, the root commit's
    // files, quoted names), the messages' encoding, signatures, replacements; any change to it counts.
    const QByteArray listing =
        runReadOnly({QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"),
                     QStringLiteral("--show-origin"), QStringLiteral("-z")},
                    path)
            .stdout;
    key += '\0' + listing + '\0';
    const Configuration configuration = readConfiguration(listing, path);
    QString common;
    if (configuration.commonFolder) {
        common = *configuration.commonFolder;
    } else {
        const CommandOutput folder =
            runReadOnly({QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir")}, path);
        common = QDir(path).filePath(utf8OrEmpty(folder.stdout).trimmed());
    }
    if (configuration.headsInFiles)
        key += workingTreeHeads(common);
    else
        key += runReadOnly(
                   {QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")}, path)
                   .stdout;
    for (const QString& file : parentFiles)
        key += '\0' + file.toUtf8() + '\0' + fileText(QDir(common).filePath(file));
    return key;
}

RefMap refsByNode(const QString& prefix, const QString& path, QHash<QString, QString>* tagged) {
    return refsUnder(QStringList{prefix}, path, tagged).constFirst();
}

} // namespace tandril::GitBackend
