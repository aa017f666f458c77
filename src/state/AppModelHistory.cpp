/*
 * Fills the History tab in two steps: selecting an entry loads its file list, and the first file
 * of that list, or one selected later, then loads as a diff or an image preview. The loaders are
 * given copies of the entry, file and repository and do not touch the model. Results come back
 * through the apply methods, which compare those copies with the current tab and selection and
 * drop what no longer matches. The selection must therefore be set before its load starts.
 */
#include "state/AppModel.h"

#include "backends/ChildProcess.h"
#include "backends/RepositoryBackend.h"
#include "state/Pictures.h"

#include <QPointer>

#include <memory>

namespace tandril {

void AppModel::selectChangeset(const Changeset& entry) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    // The setters below change the model's selection, and entry could refer to a value they
    // overwrite. The copy stays valid for them and for the callbacks.
    const Changeset changeset = entry;
    // Both tabs draw in one diff pane. A working file's diff still loading, or a selection still
    // queued for the next turn, would otherwise land over this entry.
    if (workingDiffTask)
        workingDiffTask->cancel();
    if (pendingDiffSelectionTask)
        pendingDiffSelectionTask->cancel();
    // A cancelled working-file load returns without resetting the loading flags, so they are
    // cleared here; otherwise the indicator could stay on.
    finishDiffLoading();

    setSelectedChangeset(changeset);
    // Files, preview and diff of the former entry are emptied before the load, so they do not
    // stand under the new entry's name while it runs.
    setChangesetFiles({});
    setSelectedChangesetFile(std::nullopt);
    setPreviewImage(std::nullopt);
    setDiff(PresentedDiffDocument::empty());

    const QPointer<AppModel> model(this);
    performOperation(
        repository.kind == RepositoryKind::git ? QStringLiteral("Loading commit files")
                                               : QStringLiteral("Loading changeset files"),
        false,
        [changeset, repository] { return loadChangesetFiles(changeset, repository.path, repository.kind); },
        [model, repository, changeset](const QList<WorkingFile>& files) {
            if (model)
                model->applyChangesetFiles(files, repository, changeset);
        });
}

QList<WorkingFile> AppModel::loadChangesetFiles(const Changeset& changeset, const QString& repositoryPath,
                                                RepositoryKind kind) {
    // History reads meet the same files as a refresh (a FIFO where the tool reads its configuration or
    // attributes): they end with an alert as a refresh does, never hold a worker for good.
    const ChildProcess::ReadingTimeLimit limit;
    return RepositoryBackend::of(kind).changesetFiles(changeset, repositoryPath);
}

// Example: the user selects entry A, then B, and A's list arrives last. The selected changeset is
// B, so A's files are dropped.
void AppModel::applyChangesetFiles(const QList<WorkingFile>& files, const Repository& repository,
                                   const Changeset& changeset) {
    // The diff pane is the Changes tab's too: a load that ends after the user went there is dropped, and
    // showing the History tab again loads the entry anew.
    if (tabValue != WorkspaceTab::history || !isSelected(repository) || selectedChangesetValue != changeset)
        return;
    setChangesetFiles(files);
    // An empty list clears the file selection, and the pane then says that nothing changed instead
    // of starting a diff load.
    setSelectedChangesetFile(files.isEmpty() ? std::nullopt : std::optional<WorkingFile>(files.first()));
    if (files.isEmpty()) {
        setDiff(PresentedDiffDocument(repository.kind == RepositoryKind::git
                                          ? QStringLiteral("This commit has no changed files.")
                                          : QStringLiteral("This changeset has no changed files.")));
        return;
    }
    selectChangesetFile(files.first(), changeset);
}

void AppModel::selectChangesetFile(const WorkingFile& file, const Changeset& changeset) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    // Set before either load starts, because isShowingChangesetFile compares the result's file
    // with this value.
    setSelectedChangesetFile(file);
    setPreviewImage(std::nullopt);

    const QPointer<AppModel> model(this);
    // An image empties the diff pane at once. For other files the former diff stays until the new
    // one, or its failure text, replaces it.
    if (isImageFile(file.path)) {
        setDiff(PresentedDiffDocument::empty());
        // previewPixels asks the screens while the lambda is being built, so the work receives a
        // plain number. Reading the file's bytes and decoding them both happen inside the work.
        performOperation(
            QStringLiteral("Loading icon preview"), false,
            [file, changeset, repository, side = previewPixels()] {
                return readPictureFitting(
                    loadChangesetFileContents(file, changeset, repository.path, repository.kind), side);
            },
            [model, repository, changeset, file](const FittedPicture& picture) {
                if (model)
                    model->applyChangesetImagePreview(picture, repository, changeset, file);
            },
            [model, repository, changeset, file](const FailureReport& failure) {
                // The failure text passes the same check as a result, so an error for a file the
                // user has left does not cover the one now shown.
                if (model)
                    model->applyChangesetFileDiff(failedPreview(failure.message), repository, changeset,
                                                  file);
            });
        return;
    }
    // The runner presents the failure; the pane shows it too, in place of the file shown before.
    performOperation(
        QStringLiteral("Loading file diff"), false,
        [file, changeset, repository] {
            return loadChangesetFileDiff(changeset, file, repository.path, repository.kind);
        },
        [model, repository, changeset, file](const PresentedDiffDocument& document) {
            if (model)
                model->applyChangesetFileDiff(document, repository, changeset, file);
        },
        [model, repository, changeset, file](const FailureReport& failure) {
            if (model)
                model->applyChangesetFileDiff(failedDiff(failure.message), repository, changeset, file);
        });
}

QByteArray AppModel::loadChangesetFileContents(const WorkingFile& file, const Changeset& changeset,
                                               const QString& repositoryPath, RepositoryKind kind) {
    // A named local, so that it lasts until the read below has returned; a bare temporary would
    // end with its own statement.
    const ChildProcess::ReadingTimeLimit limit;
    return RepositoryBackend::of(kind).fileContents(file, changeset, repositoryPath);
}

PresentedDiffDocument AppModel::loadChangesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                                                      const QString& repositoryPath, RepositoryKind kind) {
    const ChildProcess::ReadingTimeLimit limit;
    // The notice is put in place of empty text before the document is built, so a file without a
    // textual diff still shows a sentence.
    return presentedDiff(
        textOrNoDiffNotice(RepositoryBackend::of(kind).changesetFileDiff(changeset, file, repositoryPath)));
}

// All four must match. The same file can appear in several entries, so comparing the file alone
// would let one entry's diff show under another.
bool AppModel::isShowingChangesetFile(const Repository& repository, const Changeset& changeset,
                                      const WorkingFile& file) const {
    return tabValue == WorkspaceTab::history && isSelected(repository) &&
           selectedChangesetValue == changeset && selectedChangesetFileValue == file;
}

// The check is repeated on arrival because the selection may have moved on during decoding.
// showPreview then shows the picture, or a text where there is none.
void AppModel::applyChangesetImagePreview(const FittedPicture& picture, const Repository& repository,
                                          const Changeset& changeset, const WorkingFile& file) {
    if (!isShowingChangesetFile(repository, changeset, file))
        return;
    showPreview(picture);
}

// Takes finished diffs and failure texts alike, so both obey one rule for when the pane may be
// changed.
void AppModel::applyChangesetFileDiff(const PresentedDiffDocument& document, const Repository& repository,
                                      const Changeset& changeset, const WorkingFile& file) {
    if (!isShowingChangesetFile(repository, changeset, file))
        return;
    setDiff(document);
}

} // namespace tandril
