/*
 * Turns git's status output into a sorted list of working files and asks rev-parse about a running
 * merge and the top folder. statusArguments and parseStatus belong together: the parser counts on
 * the NUL-separated records and two-letter codes those arguments request.
 */
#include "backends/git/GitStatus.h"

#include "backends/git/GitRunner.h"

#include "model/Text.h"

#include <QDir>

namespace tandril::GitBackend {
namespace {

// "AA" and "DD" are conflicts too, so looking for a U would not be enough.
bool isUnmerged(char x, char y) {
    static constexpr std::string_view pairs[] = {"DD", "AU", "UD", "UA", "DU", "AA", "UU"};
    const char pair[] = {x, y};
    return std::any_of(std::begin(pairs), std::end(pairs),
                       [&](std::string_view p) { return p == std::string_view(pair, 2); });
}

// The order decides: "AA" must be caught as unresolved before the test for A, and "AD", added to
// the index and then deleted, counts as removed. What is left, such as " M", is modified.
FileState stateOf(char x, char y) {
    if (x == '?' && y == '?')
        return FileState::untracked;
    if (isUnmerged(x, y))
        return FileState::unresolved;
    if (x == 'D' || y == 'D')
        return FileState::removed;
    if (x == 'A' || y == 'A')
        return FileState::added;
    return FileState::modified;
}

bool namesSource(char letter) {
    return letter == 'R' || letter == 'C';
}

} // namespace

// With "-z" paths come unquoted, and without renames a moved file shows as one removed and one
// added.
QStringList statusArguments() {
    return {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
            QStringLiteral("--untracked-files=all"), QStringLiteral("--no-renames")};
}

QList<WorkingFile> parseStatus(const QByteArray& data, QSet<QString>* staged) {
    const QList<QByteArrayView> records = splitRecords(data, '\0');
    QList<WorkingFile> files;
    files.reserve(records.size());
    for (qsizetype index = 0; index < records.size();) {
        const QByteArrayView record = records[index];
        const std::optional<QString> text = decodeUtf8(record);
        // X, Y and the space are single ASCII characters, so the path starts at the fourth code unit.
        if (!text || text->size() < 4) {
            ++index;
            continue;
        }
        const char x = record[0];
        const char y = record[1];
        files.append({text->sliced(3), stateOf(x, y)});
        // X is the index's column: "M  a.txt" is staged, " M a.txt" is not.
        if (staged && x != ' ' && x != '?' && x != '!' && files.constLast().state != FileState::unresolved)
            staged->insert(files.constLast().path);
        // The source path of a rename or copy follows as a record of its own; it is no file of the list.
        index += namesSource(x) || namesSource(y) ? 2 : 1;
    }
    sortWorkingFiles(files);
    return files;
}

// Status 1 is the quiet answer for a missing MERGE_HEAD; any status but 0 and 1 throws.
bool isMergeInProgress(const QString& repositoryPath) {
    return runReadOnly({QStringLiteral("rev-parse"), QStringLiteral("--quiet"), QStringLiteral("--verify"),
                        QStringLiteral("MERGE_HEAD")},
                       repositoryPath, {0, 1})
               .status == 0;
}

QString repositoryRoot(const QString& path) {
    const CommandOutput output =
        runReadOnly({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, path);
    const QString root = utf8OrEmpty(output.stdout).trimmed();
    if (root.isEmpty())
        throw GitFailure::invalidRepository(path);
    return QDir::cleanPath(root);
}

} // namespace tandril::GitBackend
