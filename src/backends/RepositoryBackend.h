#pragma once

#include "backends/SnapshotReuse.h"
#include "backends/ToolCommand.h"
#include "model/Repository.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandril {

// The operations both tools have, asked of a repository without knowing which tool keeps it: the kind
// picks Git or Mercurial once, in of(), and each tool's side lives in its own folder (git/, mercurial/),
// where what it runs for an operation is written out. Every operation is stateless, takes the repository
// path, runs on the calling (background) thread and throws the tool's failure; a name handed on to git is
// refused first when git would read it as an option. What a tool keeps between operations (Mercurial's
// command servers) is its own, told of the selection by repositorySelected.
class RepositoryBackend {
public:
    static const RepositoryBackend& of(RepositoryKind kind);
    // The repository the user works in now, or none, told to each tool by the code that changes the
    // selection, before anything runs for the new one: Mercurial keeps the servers that make that
    // repository's commands quick and lets go of those it keeps for every other one; Git keeps nothing.
    static void repositorySelected(const std::optional<Repository>& repository);

    virtual ~RepositoryBackend() = default;

    virtual RepositoryKind kind() const = 0;

    // Runs the tool in the folder (or the application's own one); a status outside accepted throws.
    virtual CommandOutput run(const QStringList& arguments, const std::optional<QString>& directory,
                              const QSet<qint32>& accepted = {0}) const = 0;
    virtual QString repositoryRoot(const QString& path) const = 0;
    // Clones source into destination and returns the new repository.
    Repository clone(const QString& source, const QString& destination) const;

    // A refresh's snapshot: what the last one kept in reuse may stand in for commands whose answer
    // cannot have changed (see SnapshotReuse).
    virtual RepositorySnapshot loadSnapshot(const QString& repositoryPath, SnapshotReuse& reuse) const = 0;
    virtual QFuture<QString> workingFileDiff(const WorkingFile& file,
                                             const QString& repositoryPath) const = 0;
    virtual QList<WorkingFile> changesetFiles(const Changeset& changeset,
                                              const QString& repositoryPath) const = 0;
    virtual QByteArray fileContents(const WorkingFile& file, const Changeset& changeset,
                                    const QString& repositoryPath) const = 0;
    virtual QString changesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                                      const QString& repositoryPath) const = 0;
    // From the branch or bookmark to the working copy's parent.
    virtual QString compareDiff(const QString& branch, const QString& repositoryPath) const = 0;

    // Puts the files under version control; an empty list runs nothing.
    virtual void addFiles(const QStringList& paths, const QString& repositoryPath) const = 0;
    // Appends the pattern to the tool's ignore file (see RepositoryTools::addIgnorePattern).
    virtual void addIgnorePattern(const QString& pattern, const QString& repositoryPath) const = 0;
    // Commits the ticked working files with the message made of summary and description.
    virtual void commit(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath) const = 0;
    // Restores tracked files to their last committed state; an empty list runs nothing.
    virtual void revert(const QStringList& paths, const QString& repositoryPath) const = 0;
    // Reverts every tracked change; untracked files stay.
    virtual void discardAll(const QString& repositoryPath) const = 0;
    virtual void stash(const QString& name, const QString& repositoryPath) const = 0;

    // What AppModel::pullWork runs: pull brings the remote's changes into the working copy, fetch only
    // brings them.
    virtual ToolCommand pullCommand() const = 0;
    virtual ToolCommand fetchCommand() const = 0;
    virtual void push(const QString& repositoryPath) const = 0;
    virtual void switchToBranch(const QString& name, const QString& repositoryPath) const = 0;
    virtual void createBranch(const QString& name, const QString& repositoryPath) const = 0;
    virtual void renameBranch(const QString& oldName, const QString& newName,
                              const QString& repositoryPath) const = 0;
    virtual void deleteBranch(const QString& name, const QString& repositoryPath) const = 0;
    // Merges the named branch or bookmark into the current one.
    virtual void merge(const QString& name, const QString& repositoryPath) const = 0;
    // Brings the named branch into the current one: a merge, or for Mercurial an update when the
    // branch's head is simply ahead of the working copy.
    virtual void updateFromBranch(const QString& name, const QString& repositoryPath) const = 0;
    virtual void rebase(const QString& destination, const QString& repositoryPath) const = 0;
    // Saves the address of the default remote ("origin", hg's "default" path).
    virtual void setRemoteAddress(const QString& address, const QString& repositoryPath) const = 0;

protected:
    RepositoryBackend() = default;
    RepositoryBackend(const RepositoryBackend&) = default;
    RepositoryBackend& operator=(const RepositoryBackend&) = default;

private:
    virtual void cloneInto(const QString& source, const QString& destination) const = 0;
};

} // namespace tandril
