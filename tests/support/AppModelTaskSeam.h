/*
 * Lets tests read three task handles out of an AppModel and push values straight into its
 * properties. The functions are static and the struct keeps no state, so the model passed in is
 * the only thing touched. Each function forwards to a single member of that model and adds no
 * check or second assignment. A test that wants several properties to agree, such as a selected
 * file that is also in the file list, therefore makes each call itself, in the order in which it
 * wants the signals.
 */
#pragma once

#include "state/AppModel.h"

namespace tandril {

// What tests reach in the model that no view does. The tasks the model keeps and cancels: tests check
// through them whether a load is in flight, finished or cancelled. And the assignments only the model
// makes itself (a refresh, a load, the operation runner): tests set a state through them directly, with
// the same signals, instead of producing it.
struct AppModelTaskSeam {
    // Returned by value, so the caller shares ownership: the handle stays valid after the model
    // replaces or drops its task. It doesn't follow the model to a later task, so call again to
    // see that one. The pointer is null while the model holds none.
    static std::shared_ptr<TaskHandle> workingDiff(const AppModel& model) { return model.workingDiffTask; }
    static std::shared_ptr<TaskHandle> pendingDiffSelection(const AppModel& model) {
        return model.pendingDiffSelectionTask;
    }
    static std::shared_ptr<TaskHandle> diffLoadingIndicator(const AppModel& model) {
        return model.diffLoadingIndicatorTask;
    }

    // The setters that take containers, texts or optionals receive them by value and move them on:
    // a test can pass a temporary without a copy, and a variable it passes keeps its contents.
    static void setRepositories(AppModel& model, QList<Repository> value) {
        model.setRepositories(std::move(value));
    }
    static void setRepositoryIcons(AppModel& model, QMap<QString, QImage> value) {
        model.setRepositoryIcons(std::move(value));
    }
    static void setRepositoryFolders(AppModel& model, QList<RepositoryFolder> value) {
        model.setRepositoryFolders(std::move(value));
    }
    static void setSidebarItems(AppModel& model, QList<RepositorySidebarItem> value) {
        model.setSidebarItems(std::move(value));
    }
    // std::nullopt is handed on like any other value and stands for no selection.
    static void setSelectedRepository(AppModel& model, std::optional<Repository> value) {
        model.setSelectedRepository(std::move(value));
    }
    static void setFiles(AppModel& model, QList<WorkingFile> value) { model.setFiles(std::move(value)); }
    static void setHistory(AppModel& model, QList<Changeset> value) { model.setHistory(std::move(value)); }
    static void setBookmarks(AppModel& model, QList<Bookmark> value) { model.setBookmarks(std::move(value)); }
    static void setBranch(AppModel& model, QString value) { model.setBranch(std::move(value)); }
    static void setActiveBookmark(AppModel& model, std::optional<QString> value) {
        model.setActiveBookmark(std::move(value));
    }
    static void setRemotePaths(AppModel& model, QMap<QString, QString> value) {
        model.setRemotePaths(std::move(value));
    }
    static void setDefaultBranch(AppModel& model, QString value) { model.setDefaultBranch(std::move(value)); }
    static void setCurrentBranchIsPublished(AppModel& model, bool value) {
        model.setCurrentBranchIsPublished(value);
    }
    static void setMergeCommitPaths(AppModel& model, QSet<QString> value) {
        model.setMergeCommitPaths(std::move(value));
    }
    static void setSelectedFile(AppModel& model, std::optional<WorkingFile> value) {
        model.setSelectedFile(std::move(value));
    }
    static void assignSelectedChangeFiles(AppModel& model, QSet<WorkingFile> value) {
        model.assignSelectedChangeFiles(std::move(value));
    }
    static void setChangesetFiles(AppModel& model, QList<WorkingFile> value) {
        model.setChangesetFiles(std::move(value));
    }
    static void setDiff(AppModel& model, PresentedDiffDocument value) { model.setDiff(std::move(value)); }
    static void setPreviewImage(AppModel& model, std::optional<ShownPicture> value) {
        model.setPreviewImage(std::move(value));
    }
    // Passes on the flag alone; the task that diffLoadingIndicator returns is not started or
    // cancelled from here.
    static void setShowDiffLoadingIndicator(AppModel& model, bool value) {
        model.setShowDiffLoadingIndicator(value);
    }
    static void setIsBusy(AppModel& model, bool value) { model.setIsBusy(value); }
    static void setIsSwitchingRepository(AppModel& model, bool value) {
        model.setIsSwitchingRepository(value);
    }
    static void setActivity(AppModel& model, QString value) { model.setActivity(std::move(value)); }
};

} // namespace tandril
