#include "ui/main/PendingModelMembers.h"

#include "state/AppModel.h"

namespace tandril::PendingModelMembers {

QList<WorkingFile> checkedFiles(const AppModel& model, const QList<WorkingFile>& files) {
    QList<WorkingFile> checked;
    for (const WorkingFile& file : files) {
        if (model.selectedFilePaths().contains(file.path))
            checked.append(file);
    }
    return checked;
}

bool canCommit(const AppModel& model) {
    return !model.commitSummary().trimmed().isEmpty() && !checkedFiles(model, model.files()).isEmpty() &&
           !model.isBusy();
}

void commit(AppModel&) {}

void discardFiles(AppModel&, const QList<WorkingFile>&) {}

void addToIgnoreFile(AppModel&, const QString&) {}

void copyFilePath(AppModel&, const WorkingFile&) {}

void revealInFinder(AppModel&, const WorkingFile&) {}

void openFileInEditor(AppModel&, const WorkingFile&) {}

void openWithDefaultApplication(AppModel&, const WorkingFile&) {}

QString selectedEditorDisplayName(const AppModel&) {
    return QStringLiteral("Editor");
}

} // namespace tandril::PendingModelMembers
