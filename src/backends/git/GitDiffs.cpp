#include "backends/git/GitDiffs.h"

#include "backends/ChildProcess.h"
#include "backends/WorkingFileDiff.h"
#include "backends/git/GitRunner.h"
#include "model/Failures.h"
#include "model/Text.h"

#include <QDir>
#include <QUuid>

#include <algorithm>

namespace tandril::GitBackend {
namespace {

// A path with more entries than this (one that names a whole folder) is left to the repository's index:
// its copy would make a long command line for little gain.
constexpr qsizetype maximumCopiedEntries = 256;

// Every diff here runs as this command: a diff driver's command, forced colour or a textconv filter (which
// shows a file as some program's text, or fails the whole diff when the program does) would each give
// text that is no diff of the file's lines. No setting turns textconv off.
QStringList diffArguments(const QString& command, const QStringList& operands) {
    return QStringList{command, QStringLiteral("--no-ext-diff"), QStringLiteral("--no-color"),
                       QStringLiteral("--no-textconv")} +
           operands;
}

// A folder in the temporary directory that only its owner can enter, removed with its contents when the
// value ends. An index lists the repository's paths and objects, and git writes it through a lock file of
// its own that the umask alone protects.
class PrivateFolder {
public:
    PrivateFolder()
        : path(
              ChildProcess::temporaryPath(QStringLiteral("tandril-index-") + uuidText(QUuid::createUuid()))) {
        if (!QDir::isAbsolutePath(path) ||
            !QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            path.clear();
    }
    ~PrivateFolder() {
        if (!path.isEmpty())
            QDir(path).removeRecursively();
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool exists() const { return !path.isEmpty(); }
    QString filePath(const QString& name) const { return path + QLatin1Char('/') + name; }

private:
    QString path;
};

QStringList updateIndexArguments(const QList<IndexEntry>& entries) {
    QStringList arguments{QStringLiteral("update-index"), QStringLiteral("--add")};
    for (const IndexEntry& entry : entries) {
        arguments << QStringLiteral("--cacheinfo")
                  << entry.mode + QLatin1Char(',') + entry.object + QLatin1Char(',') + entry.path;
    }
    return arguments;
}

// git diff HEAD -- path walks the whole index beside the tree: once the index's cached tree no longer
// matches HEAD's (anything staged), git 2.39 spends seconds in unpack_trees on 100,000 entries for a file of
// the tree's first folder, while git ls-files reads the index once. So the path's own entries are copied into
// a private index and the same command runs against that: the same tree, the same entries and the same files
// give the same text. The copies hold no file data, so git reads the file where the repository's index might
// have vouched for it. Where no exact copy can be made, or the copy's diff fails (before a first commit HEAD
// names nothing), the command runs against the repository's index, and its outcome stands.
// The listing keeps a sparse index as it is ("--sparse"): to list the files of a sparse directory git would
// make the index whole, and write the trees of that into the repository's object store. A path inside one
// is then not listed, and the diff on the empty copy leaves it out for being outside the sparse checkout,
// as the diff on the repository's index does. (Git before 2.35 knows no "--sparse": its listing fails, and
// the repository's index serves.)
CommandOutput headDiff(const QString& path, const QString& repositoryPath, const QStringList& headArguments,
                       const CommandRunner::CancellationCheck& isCancelled) {
    const CommandOutput listing = runReadOnlyCancellable(
        {QStringLiteral("ls-files"), QStringLiteral("--sparse"), QStringLiteral("--stage"),
         QStringLiteral("-v"), QStringLiteral("-z"), QStringLiteral("--"), path},
        repositoryPath, isCancelled);
    const std::optional<QList<IndexEntry>> entries =
        listing.status == 0 ? parseIndexEntries(listing.stdout) : std::nullopt;
    if (!entries || entries->size() > maximumCopiedEntries)
        return runReadOnlyCancellable(headArguments, repositoryPath, isCancelled);
    if (const PrivateFolder folder; folder.exists()) {
        const PrivateIndex index{folder.filePath(QStringLiteral("index"))};
        // No entry needs no index: git takes a missing one for an empty one.
        if (entries->isEmpty() ||
            runReadOnlyCancellable(updateIndexArguments(*entries), repositoryPath, isCancelled, index)
                    .status == 0) {
            CommandOutput head = runReadOnlyCancellable(headArguments, repositoryPath, isCancelled, index);
            if (head.status == 0)
                return head;
        }
    }
    return runReadOnlyCancellable(headArguments, repositoryPath, isCancelled);
}

bool isOctal(QByteArrayView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '7'; });
}

bool isObjectName(QByteArrayView text) {
    // SHA-1 or SHA-256, as git prints it: lower-case hexadecimal digits.
    return (text.size() == 40 || text.size() == 64) && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace

QFuture<QString> workingFileDiff(const WorkingFile& file, const QString& repositoryPath) {
    return runWorkingFileDiff(file, repositoryPath, [file, repositoryPath](const auto& isCancelled) {
        const QStringList headArguments =
            diffArguments(QStringLiteral("diff"), {QStringLiteral("HEAD"), QStringLiteral("--"), file.path});
        const CommandOutput head = headDiff(file.path, repositoryPath, headArguments, isCancelled);
        if (head.status == 0)
            return utf8OrEmpty(head.stdout);
        if (head.status != 128)
            throw commandFailure(headArguments, head);

        // Without a first commit HEAD names nothing; what is staged is then the whole change.
        const QStringList cachedArguments = diffArguments(
            QStringLiteral("diff"), {QStringLiteral("--cached"), QStringLiteral("--"), file.path});
        const CommandOutput cached = runReadOnlyCancellable(cachedArguments, repositoryPath, isCancelled);
        if (cached.status != 0)
            throw commandFailure(cachedArguments, cached);
        return utf8OrEmpty(cached.stdout);
    });
}

// git ls-files --stage -v -z: a tag, a space, the mode, the object and the stage, then a tab and the path,
// every record ended by NUL. "H" tags an entry, "M" each stage of an unmerged path (lowest first), a
// lower-case letter an entry assumed unchanged and "S" one outside the sparse checkout:
//   H 100644 e69de29bb2d1d6434b8b29ae775ad8c2e48c5391 0\tsrc/main.c\0
//   M 100755 8ab686eafeb1f44702738c8b0f24f2567c36da6d 1\tbuild.sh\0
std::optional<QList<IndexEntry>> parseIndexEntries(const QByteArray& listing) {
    QList<IndexEntry> entries;
    for (const QByteArrayView record : splitRecords(listing, '\0')) {
        const qsizetype tab = record.indexOf('\t');
        if (tab < 0)
            return std::nullopt;
        const QList<QByteArray> fields = record.first(tab).toByteArray().split(' ');
        if (fields.size() != 4 || (fields[0] != "H" && fields[0] != "M") || !isOctal(fields[1]) ||
            !isObjectName(fields[2]) || fields[3].size() != 1 || fields[3][0] < '0' || fields[3][0] > '3')
            return std::nullopt;
        const std::optional<QString> path = decodeUtf8(record.sliced(tab + 1));
        if (!path || path->isEmpty())
            return std::nullopt;
        // git diff compares the tree with an unmerged path's first stage, and reads the file for it.
        if (!entries.isEmpty() && entries.last().path == *path)
            continue;
        entries.append({QString::fromLatin1(fields[1]), QString::fromLatin1(fields[2]), *path});
    }
    return entries;
}

QList<WorkingFile> changesetFiles(const Changeset& changeset, const QString& repositoryPath) {
    // A commit's files take nothing from the index, yet git diff-tree (2.39) reads it, and makes a sparse
    // index whole for that, writing the index's trees into the repository's object store. So it reads an
    // empty one, a file that does not exist: the attributes then come from the working tree alone, which
    // only the similarity of a rename could feel.
    const PrivateFolder folder;
    const CommandOutput output =
        runReadOnly({QStringLiteral("diff-tree"), QStringLiteral("--root"), QStringLiteral("--no-commit-id"),
                     QStringLiteral("--name-status"), QStringLiteral("--find-renames"), QStringLiteral("-r"),
                     QStringLiteral("-z"), changeset.node},
                    repositoryPath, {0},
                    folder.exists() ? std::optional(PrivateIndex{folder.filePath(QStringLiteral("index"))})
                                    : std::nullopt);
    return parseChangesetFiles(output.stdout);
}

// git diff-tree --name-status --find-renames -r -z: the status, a tab, the path; a rename or copy puts
// its old and new paths in records of their own, every record ended by NUL:
//   M\tREADME\0R100\0old.c\0new.c\0
QList<WorkingFile> parseChangesetFiles(const QByteArray& output) {
    QStringList records;
    for (qsizetype start = 0; start < output.size();) {
        qsizetype end = output.indexOf('\0', start);
        // A last record without its closing NUL still counts; start then passes the end and the
        // loop stops.
        if (end < 0)
            end = output.size();
        const QByteArrayView piece = QByteArrayView(output).sliced(start, end - start);
        start = end + 1;
        if (piece.isEmpty())
            continue;
        if (const std::optional<QString> record = decodeUtf8(piece))
            records.append(*record);
    }

    QList<WorkingFile> files;
    for (qsizetype next = 0; next < records.size();) {
        const QString& record = records[next++];
        // The path may share the status's record or follow in its own. "M\tREADME" splits at 1
        // into "M" and "README"; "R100" has no tab, so the loop below takes "old.c" and "new.c".
        // Paths taken there are kept whole, even with a tab in them.
        const qsizetype tab = record.indexOf(QLatin1Char('\t'));
        const QString status = tab < 0 ? record : record.left(tab);
        QStringList paths;
        if (tab >= 0)
            paths.append(record.mid(tab + 1));
        const bool twoPaths = status.startsWith(QLatin1Char('R')) || status.startsWith(QLatin1Char('C'));
        while (paths.size() < (twoPaths ? 2 : 1) && next < records.size())
            paths.append(records[next++]);
        // A listing that breaks off after a status has no path to show, so that entry is dropped.
        // For two paths the last one is the new name, the one the commit holds.
        if (paths.isEmpty() || paths.last().isEmpty())
            continue;

        // A rename stays modified, under its new name. A copy counts as added, since its source
        // remains where it was.
        FileState state = FileState::modified;
        if (status.startsWith(QLatin1Char('A')) || status.startsWith(QLatin1Char('C')))
            state = FileState::added;
        else if (status.startsWith(QLatin1Char('D')))
            state = FileState::removed;
        files.append({paths.last(), state});
    }
    sortWorkingFiles(files);
    return files;
}

QByteArray fileContents(const WorkingFile& file, const Changeset& changeset, const QString& repositoryPath) {
    // The commit's own tree no longer holds a removed file, hence "<node>^:<path>". The output is
    // returned undecoded, so binary content survives.
    const QString revision =
        file.state == FileState::removed ? changeset.node + QLatin1Char('^') : changeset.node;
    // The "--" ends the arguments: without it git first tries "<node>:<path>" as a file name, which fails
    // with "File name too long" once the node, colon and the path's first part pass 255 bytes.
    return runReadOnly(
               {QStringLiteral("show"), revision + QLatin1Char(':') + file.path, QStringLiteral("--")},
               repositoryPath)
        .stdout;
}

QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                          const QString& repositoryPath) {
    return utf8OrEmpty(
        runReadOnly(diffArguments(QStringLiteral("show"),
                                  {QStringLiteral("--format="), QStringLiteral("--find-renames"),
                                   changeset.node, QStringLiteral("--"), file.path}),
                    repositoryPath)
            .stdout);
}

QString compareDiff(const QString& branch, const QString& repositoryPath) {
    // The branch name comes from the repository (a clone can bring any name); "--end-of-options" keeps a
    // name such as "--output=..." from being read as an option.
    return utf8OrEmpty(
        runReadOnly(diffArguments(QStringLiteral("diff"),
                                  {QStringLiteral("--end-of-options"), branch + QStringLiteral("...HEAD")}),
                    repositoryPath)
            .stdout);
}

} // namespace tandril::GitBackend
