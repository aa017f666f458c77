#include "backends/git/GitHistory.h"

#include "backends/git/GitRunner.h"

#include "model/Text.h"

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

} // namespace

QList<Changeset> loadHistory(const QString& path, int limit) {
    const CommandOutput head = runReadOnly(
        {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD")}, path, {0, 128});
    if (head.status != 0)
        return {};
    // %x1e starts a record and %x1f ends each field, so that no message or file name can be mistaken for
    // the structure: both bytes are control characters no one types.
    const CommandOutput log =
        runReadOnly({QStringLiteral("log"), excludeStash, QStringLiteral("--all"),
                     QStringLiteral("--date-order"), QStringLiteral("-n"), QString::number(limit),
                     QStringLiteral("--format=%x1e%H%x1f%an <%ae>%x1f%at%x1f%D%x1f%B%x1f"),
                     QStringLiteral("--name-only")},
                    path);
    const RefMap branches = refsByNode(QStringLiteral("refs/heads"), path);
    const RefMap tags = refsByNode(QStringLiteral("refs/tags"), path);
    const qint64 totalCount = commitCount(path);

    // A commit whose message is not UTF-8 costs only its own entry; it still uses up its number.
    QList<Changeset> history;
    const QList<QByteArrayView> records = splitRecords(log.stdout, recordSeparator);
    for (qsizetype index = 0; index < records.size(); ++index) {
        if (const std::optional<QString> record = decodeUtf8(records[index])) {
            if (std::optional<Changeset> changeset =
                    parseLogRecord(index, *record, branches, totalCount, tags))
                history.append(std::move(*changeset));
        }
    }
    return history;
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

QByteArray historyRefs(const QString& path) {
    const CommandOutput refs = runReadOnly(
        {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(objectname) %(refname)")}, path);
    // A new stash changes no history: the log and the count leave refs/stash out.
    QByteArray listing;
    for (const QByteArrayView line : splitRecords(refs.stdout, '\n')) {
        if (!line.endsWith(" refs/stash")) {
            listing += line;
            listing += '\n';
        }
    }
    return listing +
           runReadOnly({QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")},
                       path)
               .stdout;
}

RefMap refsByNode(const QString& prefix, const QString& path) {
    const CommandOutput output =
        runReadOnly({QStringLiteral("for-each-ref"),
                     QStringLiteral("--format=%(objectname)%09%(*objectname)%09%(refname:short)"), prefix},
                    path);
    RefMap refs;
    for (const QString& line : listingLines(utf8OrEmpty(output.stdout))) {
        const QList<QStringView> fields = QStringView(line).split(u'\t');
        if (fields.size() != 3)
            continue;
        // An annotated tag's own object is the tag; the commit it tags is the second field.
        const QStringView node = fields[1].isEmpty() ? fields[0] : fields[1];
        refs[node.toString()].append(fields[2].toString());
    }
    return refs;
}

} // namespace tandril::GitBackend
