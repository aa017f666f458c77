#pragma once

#include "model/Repository.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tandril::MercurialBackend {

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

void renameBookmark(const QString& oldName, const QString& newName, const QString& repositoryPath);

// Shelves every change under the name, with hg's shelve extension enabled for this one command.
void shelve(const QString& name, const QString& repositoryPath);

// Rebases the working copy's changesets onto destination, with hg's rebase extension enabled for this one
// command.
void rebase(const QString& destination, const QString& repositoryPath);

// Runs in the application's own folder: destination is where the clone goes.
void clone(const QString& source, const QString& destination);

} // namespace tandril::MercurialBackend
