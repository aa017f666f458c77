#include "state/AppModel.h"

#include "backends/RepositoryBackend.h"
#include "backends/RepositoryTools.h"
#include "model/Failures.h"
#include "model/RegularFile.h"
#include "platform/FileTypes.h"
#include "platform/FreedMemory.h"
#include "state/Pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QtMath>

#include <cerrno>

namespace tandril {
namespace {

// Decoded from the file itself on the worker that opens it, not from a copy of its bytes.
FittedPicture readFilePicture(const QString& location, int side) {
    // A FIFO or a device (a link to /dev/zero, say) would block the read or never end it; it is no image,
    // even where it cannot be opened. A link to a regular file is followed, as a viewer of the file would.
    if (const std::unique_ptr<QFile> file = openRegularFile(location, SymbolicLinks::follow))
        return readPictureFitting(*file, side);
    const int error = errno;
    if (const QFileInfo info(location); error == EINVAL || (info.exists() && !info.isFile()))
        return {};
    throw PlatformError(qt_error_string(error));
}

} // namespace

QString AppModel::textOrNoDiffNotice(const QString& diffText) {
    return diffText.isEmpty() ? QStringLiteral("No textual diff is available for this file.") : diffText;
}

PresentedDiffDocument AppModel::presentedDiff(const QString& text, DiffFileRows fileRows) {
    // The tool's output was read in pieces, free by now but still the process's: a large diff's rows are
    // about to cost as much again.
    if (text.size() >= largeDiff)
        FreedMemory::returnToSystem();
    return PresentedDiffDocument(text, fileRows);
}

PresentedDiffDocument AppModel::failedLoad(const QString& lead, const QString& description) {
    // Text only, never parsed: a message whose lines start with "+" or "-" is still no diff.
    PresentedDiffDocument document;
    document.text = lead + QStringLiteral("\n\n") + description;
    return document;
}

PresentedDiffDocument AppModel::failedDiff(const QString& description) {
    return failedLoad(QStringLiteral("The diff could not be loaded."), description);
}

PresentedDiffDocument AppModel::failedPreview(const QString& description) {
    return failedLoad(QStringLiteral("This image file could not be previewed."), description);
}

bool AppModel::isImageFile(const QString& path) {
    return FileTypes::isImageExtension(FileTypes::pathExtension(path));
}

int AppModel::previewPixels() {
    qreal ratio = 1.0;
    // Without a GUI application (a test's core application) there are no screens to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            ratio = qMax(ratio, screen->devicePixelRatio());
    }
    return qCeil(previewBoxPoints * ratio);
}

void AppModel::selectFile(const WorkingFile& file) {
    if (!selectedRepositoryValue)
        return;
    const Repository repository = *selectedRepositoryValue;
    if (workingDiffTask)
        workingDiffTask->cancel();
    setSelectedFile(file);
    rememberSelectedFile(file, repository);
    setPreviewImage(std::nullopt);

    if (isImageFile(file.path) && file.isOnDisk()) {
        finishDiffLoading();
        setDiff(PresentedDiffDocument::empty());
        const QString location = RepositoryTools::filePath(repository.path, file.path);
        const QPointer<AppModel> model(this);
        performOperation(
            QStringLiteral("Loading icon preview"), false,
            [location, side = previewPixels()] { return readFilePicture(location, side); },
            [model, repository, file](const FittedPicture& picture) {
                if (model)
                    model->applyImagePreview(picture, repository, file);
            },
            [model, repository, file](const FailureReport& failure) {
                if (model && model->isShowingWorkingFile(repository, file))
                    model->setDiff(failedPreview(failure.message));
            });
        return;
    }

    startDiffLoading();
    auto task = std::make_shared<TaskHandle>();
    workingDiffTask = task;
    // Started on the next turn, as a new task would be: several selections within one turn start one
    // child process.
    QMetaObject::invokeMethod(
        this,
        [this, task, file, repository] {
            if (!task->isCancelled())
                loadWorkingFileDiff(task, file, repository);
        },
        Qt::QueuedConnection);
}

void AppModel::loadWorkingFileDiff(const std::shared_ptr<TaskHandle>& task, const WorkingFile& file,
                                   const Repository& repository) {
    QFuture<QString> text;
    try {
        text = RepositoryBackend::of(repository.kind).workingFileDiff(file, repository.path);
    } catch (...) {
        task->finish();
        failWorkingFileDiff(task, describeFailure(std::current_exception()));
        return;
    }
    task->await(QFuture<void>(text));
    whenFinished(text, this, [this, task, file, repository](QFuture<QString> finished) {
        auto ended = qScopeGuard([&task] { task->finish(); });
        if (task->isCancelled())
            return;
        QString diffText;
        try {
            diffText = finished.result();
        } catch (...) {
            failWorkingFileDiff(task, describeFailure(std::current_exception()));
            return;
        }
        diffText = textOrNoDiffNotice(diffText);
        ended.dismiss();
        // A build that has begun runs to its end even when the load is cancelled meanwhile.
        auto build = runInBackground([cancelled = task->cancellation(), diffText] {
            if (cancelled->load())
                throw CancellationError();
            return presentedDiff(diffText);
        });
        task->await(QFuture<void>(build));
        whenFinished(build, this,
                     [this, task, file, repository](QFuture<Attempt<PresentedDiffDocument>> built) {
                         Attempt<PresentedDiffDocument> document = built.result();
                         const auto settled = qScopeGuard([&task] { task->finish(); });
                         if (task->isCancelled())
                             return;
                         if (!document.succeeded()) {
                             failWorkingFileDiff(task, document.failure());
                             return;
                         }
                         // Whoever changed the selection has set the loading flags; they are left alone.
                         if (!isSelected(repository) || selectedFileValue != file)
                             return;
                         // A refresh reloads the shown file's diff; unchanged, it is not laid out again.
                         if (*document.value != diffValue)
                             setDiff(std::move(*document.value));
                         finishDiffLoading();
                     });
    });
}

void AppModel::failWorkingFileDiff(const std::shared_ptr<TaskHandle>& task, const FailureReport& failure) {
    if (failure.cancelled || task->isCancelled())
        return;
    finishDiffLoading();
    // The task is not cancelled, so its file is still the one shown: the pane must not go on showing the
    // diff of the file shown before it under this file's name.
    setDiff(failedDiff(failure.message));
    setPresentedError(PresentedError::make(QStringLiteral("Loading diff"), failure.message));
}

void AppModel::applyImagePreview(const FittedPicture& picture, const Repository& repository,
                                 const WorkingFile& file) {
    if (!isShowingWorkingFile(repository, file))
        return;
    showPreview(picture);
}

bool AppModel::isShowingWorkingFile(const Repository& repository, const WorkingFile& file) const {
    // The pane is shared with the History tab, which may be shown by now.
    return tabValue == WorkspaceTab::changes && isSelected(repository) && selectedFileValue == file;
}

void AppModel::showPreview(const FittedPicture& picture) {
    if (picture.picture)
        setPreviewImage(ShownPicture{*picture.picture, picture.size});
    else if (picture.tooLarge)
        setDiff(failedPreview(pictureTooLargeText(*picture.tooLarge)));
    else
        setDiff(PresentedDiffDocument(QStringLiteral("This image file could not be previewed.")));
}

void AppModel::startDiffLoading() {
    setIsLoadingDiff(true);
    setShowDiffLoadingIndicator(false);
    if (diffLoadingIndicatorTask)
        diffLoadingIndicatorTask->cancel();
    diffLoadingIndicatorTask = std::make_shared<TaskHandle>();
    diffLoadingIndicatorTask->sleep(500, this, [this] { showIndicatorAfterDelay(); });
}

void AppModel::showIndicatorAfterDelay() {
    if (isLoadingDiffValue)
        setShowDiffLoadingIndicator(true);
}

void AppModel::finishDiffLoading() {
    if (diffLoadingIndicatorTask)
        diffLoadingIndicatorTask->cancel();
    diffLoadingIndicatorTask.reset();
    setIsLoadingDiff(false);
    setShowDiffLoadingIndicator(false);
}

void AppModel::setSelectedChangeFiles(const QSet<WorkingFile>& selection) {
    const QSet<WorkingFile> added = selection - selectedChangeFilesValue;
    assignSelectedChangeFiles(selection);
    if (selection.isEmpty()) {
        if (pendingDiffSelectionTask)
            pendingDiffSelectionTask->cancel();
        clearWorkingFilePane();
        return;
    }
    // A growing selection shows the added file that comes first in the list; a shrinking one keeps the
    // shown file while it stays selected, else shows the first selected file in list order.
    for (const WorkingFile& file : filesValue) {
        if (added.contains(file)) {
            scheduleFileSelection(file);
            return;
        }
    }
    if (selectedFileValue && selection.contains(*selectedFileValue))
        return;
    for (const WorkingFile& file : filesValue) {
        if (selection.contains(file)) {
            scheduleFileSelection(file);
            return;
        }
    }
}

void AppModel::clearWorkingFilePane() {
    if (workingDiffTask)
        workingDiffTask->cancel();
    setSelectedFile(std::nullopt);
    setPreviewImage(std::nullopt);
    setDiff(PresentedDiffDocument::empty());
    finishDiffLoading();
}

void AppModel::reloadWorkingFileSelection() {
    if (selectedFileValue) {
        const QString path = selectedFileValue->path;
        for (const WorkingFile& file : filesValue) {
            if (file.path == path) {
                selectFile(file);
                return;
            }
        }
    }
    if (filesValue.isEmpty()) {
        if (pendingDiffSelectionTask)
            pendingDiffSelectionTask->cancel();
        clearWorkingFilePane();
        return;
    }
    selectFile(filesValue.first());
}

void AppModel::scheduleFileSelection(const WorkingFile& file) {
    if (pendingDiffSelectionTask)
        pendingDiffSelectionTask->cancel();
    auto task = std::make_shared<TaskHandle>();
    pendingDiffSelectionTask = task;
    // One yield of the main thread: several selection changes within one turn load one file only.
    QMetaObject::invokeMethod(
        this, [this, task, file] { loadPendingSelection(task, file); }, Qt::QueuedConnection);
}

void AppModel::loadPendingSelection(const std::shared_ptr<TaskHandle>& task, const WorkingFile& file) {
    if (task->isCancelled())
        return;
    if (selectedChangeFilesValue.contains(file))
        selectFile(file);
}

} // namespace tandril
