/*
 * Free functions through which views reach the AppModel: the checks on what can be committed are
 * worked out here from the model's state, while actions such as commit and discard pass straight
 * through.
 */
#include "ui/main/PendingModelMembers.h"

#include "state/AppModel.h"

namespace tandril::PendingModelMembers {

// Keeps the order of files, not of the selection: with a, b, c listed and c, a selected, the
// result is a, c. Selected paths that are not in files are dropped.
QList<WorkingFile> checkedFiles(const AppModel& model, const QList<WorkingFile>& files) {
    QList<WorkingFile> checked;
    for (const WorkingFile& file : files) {
        if (model.selectedFilePaths().contains(file.path))
            checked.append(file);
    }
    return checked;
}

// A summary of blanks alone counts as empty.
bool canCommit(const AppModel& model) {
    return !model.commitSummary().trimmed().isEmpty() && !checkedFiles(model, model.files()).isEmpty() &&
           !model.isBusy();
}

void commit(AppModel& model) {
    model.commit();
}

void discardFiles(AppModel& model, const QList<WorkingFile>& files) {
    model.discardFiles(files);
}

void addToIgnoreFile(AppModel& model, const QString& pattern) {
    model.addToIgnoreFile(pattern);
}

void copyFilePath(AppModel&, const WorkingFile&) {}

void revealInFinder(AppModel& model, const WorkingFile& file) {
    model.revealInFinder(file);
}

void openFileInEditor(AppModel& model, const WorkingFile& file) {
    model.openFileInEditor(file);
}

void openWithDefaultApplication(AppModel& model, const WorkingFile& file) {
    model.openWithDefaultApplication(file);
}

QString selectedEditorDisplayName(const AppModel&) {
    return QStringLiteral("Editor");
}

} // namespace tandril::PendingModelMembers
