#pragma once

#include "backends/ToolCommand.h"
#include "model/Repository.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {

// The single-command operations.
// Pulls and updates the working copy to the new head.
ToolCommand pullCommand();
// Pulls without updating.
ToolCommand fetchCommand();
// Status 1 only says there was nothing to push.
ToolCommand pushCommand();
ToolCommand updateCommand(const QString& name);
ToolCommand createBookmarkCommand(const QString& name);
ToolCommand deleteBookmarkCommand(const QString& name);
ToolCommand discardAllCommand();
// Merges the named branch or bookmark into the working copy.
ToolCommand mergeCommand(const QString& name);
ToolCommand revertCommand(const QStringList& paths);
// Marks files deleted from the working copy as removed, which hg requires before it commits them.
ToolCommand markRemovedCommand(const QStringList& paths);

// Puts the files under version control; an empty list runs nothing.
void add(const QStringList& paths, const QString& repositoryPath);

// Appends the pattern to ".hgignore" as RepositoryTools::appendIgnoreLine does, as a glob: without a
// leading "/", and with a trailing "/" written as "/**".
void addIgnorePattern(const QString& pattern, const QString& repositoryPath);

// Commits the named files, or every change of the working copy when paths is empty. The message is the
// trimmed summary, then an empty line and the trimmed description when there is one. A user that is not
// blank commits under that name.
void commit(const QStringList& paths, const QString& summary, const QString& description,
            const std::optional<QString>& user, const QString& repositoryPath);

// The commit of the ticked working files: untracked ones are added first and deleted ones marked removed,
// since hg commits a deleted file only once it is ("file not found!" otherwise). A merge is committed
// whole.
void commitWorkingFiles(const QList<WorkingFile>& files, const QString& summary, const QString& description,
                        const std::optional<QString>& user, const QString& repositoryPath);

// Brings the named branch's head into the working copy: an update when that head descends from the
// working copy's parent (the active bookmark moving along), a merge otherwise.
void updateFromBranch(const QString& name, const QString& repositoryPath);

// Restores the files to the working copy's parent without backups; an empty list runs nothing.
void revert(const QStringList& paths, const QString& repositoryPath);
// Reverts every tracked change; untracked files stay.
void discardAll(const QString& repositoryPath);
void push(const QString& repositoryPath);
void update(const QString& name, const QString& repositoryPath);
void merge(const QString& name, const QString& repositoryPath);

void createBookmark(const QString& name, const QString& repositoryPath);
void deleteBookmark(const QString& name, const QString& repositoryPath);
void renameBookmark(const QString& oldName, const QString& newName, const QString& repositoryPath);

// Shelves every change under the name, with hg's shelve extension enabled for this one command.
void shelve(const QString& name, const QString& repositoryPath);

// Rebases the working copy's changesets onto destination, with hg's rebase extension enabled for this one
// command.
void rebase(const QString& destination, const QString& repositoryPath);

// Runs in the application's own folder: destination is where the clone goes.
void clone(const QString& source, const QString& destination);

} // namespace tandril::MercurialBackend
