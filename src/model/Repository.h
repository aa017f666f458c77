#pragma once

#include "model/Enumeration.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandril {

enum class RepositoryKind { mercurial, git };

template <>
struct EnumerationCases<RepositoryKind> {
    static constexpr std::array<std::pair<RepositoryKind, const char*>, 2> cases{{
        {RepositoryKind::mercurial, "mercurial"},
        {RepositoryKind::git, "git"},
    }};
};

struct Repository {
    QString path;
    RepositoryKind kind = RepositoryKind::git;

    const QString& id() const { return path; }
    friend bool operator==(const Repository&, const Repository&) = default;
};

size_t qHash(const Repository& repository, size_t seed = 0) noexcept;

enum class FileState { modified, added, removed, missing, untracked, ignored, clean, unresolved };

template <>
struct EnumerationCases<FileState> {
    static constexpr std::array<std::pair<FileState, const char*>, 8> cases{{
        {FileState::modified, "M"},
        {FileState::added, "A"},
        {FileState::removed, "R"},
        {FileState::missing, "!"},
        {FileState::untracked, "?"},
        {FileState::ignored, "I"},
        {FileState::clean, "C"},
        {FileState::unresolved, "U"},
    }};
};

struct WorkingFile {
    QString path;
    FileState state = FileState::modified;

    const QString& id() const { return path; }
    // Whether the working copy still holds the file: neither removed nor missing.
    bool isOnDisk() const { return state != FileState::removed && state != FileState::missing; }
    friend bool operator==(const WorkingFile&, const WorkingFile&) = default;
};

size_t qHash(const WorkingFile& file, size_t seed = 0) noexcept;

struct Changeset {
    qint64 revision = 0;
    QString node;
    QString summary;
    QString description;
    QString author;
    QDateTime date;
    QString branch;
    QStringList bookmarks;
    QStringList tags;
    QStringList files;

    const QString& id() const { return node; }
    // The author's name without the address: the part before the first "<", spaces and tabs trimmed.
    QString authorName() const;
    friend bool operator==(const Changeset&, const Changeset&) = default;
};

size_t qHash(const Changeset& changeset, size_t seed = 0) noexcept;

struct Bookmark {
    QString name;
    qint64 revision = 0;
    QString node;
    bool active = false;
    std::optional<QDateTime> date;
    bool needsPush = false;

    const QString& id() const { return name; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

size_t qHash(const Bookmark& bookmark, size_t seed = 0) noexcept;

struct RepositorySnapshot {
    QList<WorkingFile> files;
    QList<Changeset> history;
    QList<Bookmark> bookmarks;
    QString branch;
    std::optional<QString> activeBookmark;
    QMap<QString, QString> paths;
    QString defaultBranch;
    bool currentBranchIsPublished = true;
    // While a merge waits to be committed: the changed files that its commit takes whether they are ticked
    // or not (what git's merge staged; every tracked change for hg). Empty otherwise.
    QSet<QString> mergeCommitPaths;
};

// The name of the first active bookmark, as a snapshot records it.
std::optional<QString> firstActiveBookmark(const QList<Bookmark>& bookmarks);

struct CommandOutput {
    QByteArray stdout;
    QByteArray stderr;
    qint32 status = 0;
};

enum class WorkspaceTab { changes, history };

template <>
struct EnumerationCases<WorkspaceTab> {
    static constexpr std::array<std::pair<WorkspaceTab, const char*>, 2> cases{{
        {WorkspaceTab::changes, "Changes"},
        {WorkspaceTab::history, "History"},
    }};
};

enum class DiffLayout { unified, split };

template <>
struct EnumerationCases<DiffLayout> {
    static constexpr std::array<std::pair<DiffLayout, const char*>, 2> cases{{
        {DiffLayout::unified, "Unified"},
        {DiffLayout::split, "Split"},
    }};
};

// The files' paths, in list order; with a state, only the paths of files in that state.
QStringList pathsOf(const QList<WorkingFile>& files);
QStringList pathsOf(const QList<WorkingFile>& files, FileState state);

// Working-file order: ascending by path in Finder's order; stable.
void sortWorkingFiles(QList<WorkingFile>& files);
// Branch order: active first, then by name in Finder's order; stable.
void sortBranches(QList<Bookmark>& branches);

} // namespace tandril
