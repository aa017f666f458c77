#pragma once

#include "model/Repository.h"

#include <QList>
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

} // namespace PendingModelMembers
} // namespace tandril
