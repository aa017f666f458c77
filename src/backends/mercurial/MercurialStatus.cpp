#include "backends/mercurial/MercurialStatus.h"

#include "backends/mercurial/MercurialListing.h"
#include "backends/mercurial/MercurialRunner.h"
#include "model/Text.h"

namespace tandril::MercurialBackend {

// hg status -0: a letter, a space and the path, each record ended by a NUL byte.
//   M a.txt\0? notes/b c.txt\0
QList<WorkingFile> parseStatus(const QByteArray& data) {
    QList<WorkingFile> files;
    for (const QByteArrayView record : splitRecords(data, '\0')) {
        if (record.size() < 3)
            continue;
        const std::optional<QString> text = decodeUtf8(record);
        if (!text)
            continue;
        const QStringView letter = QStringView(*text).first(1);
        const std::optional<FileState> state = fromRawValue<FileState>(letter);
        if (!state || !listing::startsWithCharacter(*text, letter.front()))
            continue;
        // Exactly the letter and its space go; a path that begins with a combining mark keeps it.
        QString path = text->sliced(2);
        if (path.isEmpty())
            continue;
        files.append({std::move(path), *state});
    }
    sortWorkingFiles(files);
    return files;
}

// hg resolve --list: "U" before an unresolved path, "R" before a resolved one.
//   U a.txt
//   R docs/b.txt
QSet<QString> parseUnresolved(const QByteArray& data) {
    const QString text = utf8OrEmpty(data);
    QSet<QString> paths;
    for (const QStringView line : listing::lines(text)) {
        if (listing::startsWithCharacter(line, QLatin1Char('U')))
            paths.insert(line.size() > 2 ? line.sliced(2).toString() : QString());
    }
    return paths;
}

QList<WorkingFile> markUnresolved(const QList<WorkingFile>& files, const QSet<QString>& paths) {
    QList<WorkingFile> marked = files;
    for (WorkingFile& file : marked) {
        if (paths.contains(file.path))
            file.state = FileState::unresolved;
    }
    return marked;
}

// hg log --rev=p2() --template={node}: the second parent's node, nothing without one. Only a read, so a
// command server answers it.
bool isMergeInProgress(const QString& repositoryPath) {
    const CommandOutput output =
        read({QStringLiteral("log"), QStringLiteral("--rev=p2()"), QStringLiteral("--template={node}")},
             repositoryPath);
    return !output.stdout.isEmpty();
}

QSet<QString> mergeCommitPaths(const QList<WorkingFile>& files) {
    QSet<QString> paths;
    for (const WorkingFile& file : files) {
        if (file.state == FileState::modified || file.state == FileState::added ||
            file.state == FileState::removed)
            paths.insert(file.path);
    }
    return paths;
}

} // namespace tandril::MercurialBackend
