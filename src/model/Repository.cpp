/*
 * Hashes the repository value types and derives names, path lists and display order from them.
 * Each qHash combines the fields that the type's defaulted equality compares, so equal values hash
 * alike. The two sorts reorder the caller's list in place through finderSort.
 */
#include "model/Repository.h"

#include "model/FinderOrder.h"
#include "model/Text.h"

namespace tandril {

size_t qHash(const Repository& repository, size_t seed) noexcept {
    return qHashMulti(seed, repository.path, int(repository.kind));
}

size_t qHash(const WorkingFile& file, size_t seed) noexcept {
    return qHashMulti(seed, file.path, int(file.state));
}

size_t qHash(const Changeset& changeset, size_t seed) noexcept {
    return qHashMulti(seed, changeset.revision, changeset.node, changeset.summary, changeset.description,
                      changeset.author, changeset.date, changeset.branch, changeset.bookmarks, changeset.tags,
                      changeset.files);
}

size_t qHash(const Bookmark& bookmark, size_t seed) noexcept {
    // Whether a date exists is hashed separately, since an absent date and a present but null one
    // compare unequal yet give the same value_or result.
    return qHashMulti(seed, bookmark.name, bookmark.revision, bookmark.node, bookmark.active,
                      bookmark.date.has_value(), bookmark.date.value_or(QDateTime()), bookmark.needsPush);
}

QString Changeset::authorName() const {
    const qsizetype bracket = author.indexOf(QLatin1Char('<'));
    if (bracket < 0)
        return author;
    // "Ann Lee <ann>" gives "Ann Lee" and "<ann>" gives an empty name; without a bracket the
    // author is returned untrimmed.
    return trimmedSpacesAndTabs(QStringView(author).left(bracket)).toString();
}

std::optional<QString> firstActiveBookmark(const QList<Bookmark>& bookmarks) {
    for (const Bookmark& bookmark : bookmarks) {
        if (bookmark.active)
            return bookmark.name;
    }
    return std::nullopt;
}

QStringList pathsOf(const QList<WorkingFile>& files) {
    QStringList paths;
    paths.reserve(files.size());
    for (const WorkingFile& file : files)
        paths.append(file.path);
    return paths;
}

QStringList pathsOf(const QList<WorkingFile>& files, FileState state) {
    QStringList paths;
    for (const WorkingFile& file : files) {
        if (file.state == state)
            paths.append(file.path);
    }
    return paths;
}

void sortWorkingFiles(QList<WorkingFile>& files) {
    // The view is used only while its key is built, before any element moves.
    finderSort(files, [](const WorkingFile& file) { return QStringView(file.path); });
}

void sortBranches(QList<Bookmark>& branches) {
    // Active "main" among inactive "b10" and "b9" ends as main, b9, b10. The partition must be
    // stable too, or equal names could lose their input order before finderSort sees them.
    const auto firstInactive =
        std::stable_partition(branches.begin(), branches.end(), [](const Bookmark& b) { return b.active; });
    QList<Bookmark> active(branches.begin(), firstInactive);
    QList<Bookmark> inactive(firstInactive, branches.end());
    const auto name = [](const Bookmark& b) { return QStringView(b.name); };
    finderSort(active, name);
    finderSort(inactive, name);
    branches = active + inactive;
}

} // namespace tandril
