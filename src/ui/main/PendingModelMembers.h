#pragma once

#include "model/Repository.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tandril {

class AppModel;

// The AppModel members the Changes tab calls that the commit, discard, ignore and desktop-integration
// work has not added yet. Each forwards to its member once that exists; until then the derived values
// follow their rule here and the actions do nothing, so the views are wired in one place.
namespace PendingModelMembers {

QList<WorkingFile> checkedFiles(const AppModel& model, const QList<WorkingFile>& files);
bool canCommit(const AppModel& model);
void commit(AppModel& model);
void discardFiles(AppModel& model, const QList<WorkingFile>& files);
void addToIgnoreFile(AppModel& model, const QString& pattern);
void copyFilePath(AppModel& model, const WorkingFile& file);
void revealInFinder(AppModel& model, const WorkingFile& file);
void openFileInEditor(AppModel& model, const WorkingFile& file);
void openWithDefaultApplication(AppModel& model, const WorkingFile& file);
// ExternalEditor::selectedDisplayName.
QString selectedEditorDisplayName(const AppModel& model);

// ---- Workspace, toolbar and History tab: the members they call that the branch, remote, repository
// list and desktop-integration work has not added yet.
QString pushButtonTitle(const AppModel& model);
bool canPush(const AppModel& model);
QSet<QString> branchesNeedingPush(const AppModel& model);
void pull(AppModel& model);
void push(AppModel& model);
void selectRepository(AppModel& model, const Repository& repository);
// The branch switch's work (AppModel::switchToBranch): runs on the operation's background thread.
void switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind);
// AppModel::openInTerminal without a folder.
void openInTerminal(AppModel& model);
// The shared workspace's file viewer, selecting the repository's folder.
void revealRepository(AppModel& model, const Repository& repository);
// ---- End of the workspace's members.

} // namespace PendingModelMembers
} // namespace tandril
