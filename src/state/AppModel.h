#pragma once

#include "model/DiffPresentation.h"
#include "model/Repository.h"
#include "model/SidebarLayout.h"
#include "platform/UserDefaults.h"
#include "state/AppServices.h"
#include "state/BackgroundWork.h"
#include "state/Pictures.h"
#include "state/PresentedError.h"
#include "state/ReadFailure.h"
#include "state/RefreshOrder.h"
#include "state/TaskHandle.h"

#include <QDateTime>
#include <QImage>
#include <QLatin1String>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tandril {

class RepositoryBackend;
class SnapshotReuse;

// The application's one state object. It lives on the main thread; the views read its properties,
// follow their change signals and call its members. Every assignment to a published property emits that
// property's signal and then changed(), even when the value is the same.
//
// Members are grouped by concern, one source file each: AppModel.cpp (properties, persistence),
// AppModelOperations.cpp (the operation runner), AppModelRefresh.cpp, AppModelDiffs.cpp,
// AppModelHistory.cpp, AppModelIcons.cpp, AppModelSidebar.cpp, AppModelRepositories.cpp,
// AppModelCommit.cpp, AppModelDialogs.cpp, AppModelBranches.cpp, AppModelStartup.cpp,
// AppModelEditors.cpp and AppModelTerminals.cpp.
class AppModel final : public QObject {
    Q_OBJECT

    Q_PROPERTY(QList<tandril::Repository> repositories READ repositories WRITE setRepositories NOTIFY
                   repositoriesChanged)
    Q_PROPERTY(QMap<QString, QImage> repositoryIcons READ repositoryIcons WRITE setRepositoryIcons NOTIFY
                   repositoryIconsChanged)
    Q_PROPERTY(QList<tandril::RepositoryFolder> repositoryFolders READ repositoryFolders WRITE
                   setRepositoryFolders NOTIFY repositoryFoldersChanged)
    Q_PROPERTY(QList<tandril::RepositorySidebarItem> sidebarItems READ sidebarItems WRITE setSidebarItems
                   NOTIFY sidebarItemsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedSidebarFolderID READ selectedSidebarFolderID WRITE
                   setSelectedSidebarFolderID NOTIFY selectedSidebarFolderIDChanged)
    Q_PROPERTY(std::optional<tandril::Repository> selectedRepository READ selectedRepository WRITE
                   setSelectedRepository NOTIFY selectedRepositoryChanged)
    Q_PROPERTY(QList<tandril::WorkingFile> files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(QList<tandril::Changeset> history READ history WRITE setHistory NOTIFY historyChanged)
    Q_PROPERTY(QList<tandril::Bookmark> bookmarks READ bookmarks WRITE setBookmarks NOTIFY bookmarksChanged)
    Q_PROPERTY(QString branch READ branch WRITE setBranch NOTIFY branchChanged)
    Q_PROPERTY(std::optional<QString> activeBookmark READ activeBookmark WRITE setActiveBookmark NOTIFY
                   activeBookmarkChanged)
    Q_PROPERTY(
        QMap<QString, QString> remotePaths READ remotePaths WRITE setRemotePaths NOTIFY remotePathsChanged)
    Q_PROPERTY(QString defaultBranch READ defaultBranch WRITE setDefaultBranch NOTIFY defaultBranchChanged)
    Q_PROPERTY(bool currentBranchIsPublished READ currentBranchIsPublished WRITE setCurrentBranchIsPublished
                   NOTIFY currentBranchIsPublishedChanged)
    Q_PROPERTY(QSet<QString> mergeCommitPaths READ mergeCommitPaths WRITE setMergeCommitPaths NOTIFY
                   mergeCommitPathsChanged)
    Q_PROPERTY(std::optional<tandril::WorkingFile> selectedFile READ selectedFile WRITE setSelectedFile NOTIFY
                   selectedFileChanged)
    Q_PROPERTY(QSet<tandril::WorkingFile> selectedChangeFiles READ selectedChangeFiles WRITE
                   assignSelectedChangeFiles NOTIFY selectedChangeFilesChanged)
    Q_PROPERTY(std::optional<tandril::Changeset> selectedChangeset READ selectedChangeset WRITE
                   setSelectedChangeset NOTIFY selectedChangesetChanged)
    Q_PROPERTY(QList<tandril::WorkingFile> changesetFiles READ changesetFiles WRITE setChangesetFiles NOTIFY
                   changesetFilesChanged)
    Q_PROPERTY(std::optional<tandril::WorkingFile> selectedChangesetFile READ selectedChangesetFile WRITE
                   setSelectedChangesetFile NOTIFY selectedChangesetFileChanged)
    Q_PROPERTY(QSet<QString> selectedFilePaths READ selectedFilePaths WRITE setSelectedFilePaths NOTIFY
                   selectedFilePathsChanged)
    Q_PROPERTY(tandril::PresentedDiffDocument diff READ diff WRITE setDiff NOTIFY diffChanged)
    Q_PROPERTY(std::optional<tandril::ShownPicture> previewImage READ previewImage WRITE setPreviewImage
                   NOTIFY previewImageChanged)
    Q_PROPERTY(bool isLoadingDiff READ isLoadingDiff WRITE setIsLoadingDiff NOTIFY isLoadingDiffChanged)
    Q_PROPERTY(bool showDiffLoadingIndicator READ showDiffLoadingIndicator WRITE setShowDiffLoadingIndicator
                   NOTIFY showDiffLoadingIndicatorChanged)
    Q_PROPERTY(tandril::WorkspaceTab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString commitSummary READ commitSummary WRITE setCommitSummary NOTIFY commitSummaryChanged)
    Q_PROPERTY(QString commitDescription READ commitDescription WRITE setCommitDescription NOTIFY
                   commitDescriptionChanged)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isSwitchingRepository READ isSwitchingRepository WRITE setIsSwitchingRepository NOTIFY
                   isSwitchingRepositoryChanged)
    Q_PROPERTY(QString activity READ activity WRITE setActivity NOTIFY activityChanged)
    Q_PROPERTY(QMap<QString, tandril::ReadFailure> readFailures READ readFailures WRITE setReadFailures NOTIFY
                   readFailuresChanged)
    Q_PROPERTY(std::optional<tandril::PresentedError> presentedError READ presentedError WRITE
                   setPresentedError NOTIFY presentedErrorChanged)
    Q_PROPERTY(bool showCloneSheet READ showCloneSheet WRITE setShowCloneSheet NOTIFY showCloneSheetChanged)
    Q_PROPERTY(bool showBookmarkSheet READ showBookmarkSheet WRITE setShowBookmarkSheet NOTIFY
                   showBookmarkSheetChanged)
    Q_PROPERTY(
        bool showRemoteSheet READ showRemoteSheet WRITE setShowRemoteSheet NOTIFY showRemoteSheetChanged)
    Q_PROPERTY(bool showAboutSheet READ showAboutSheet WRITE setShowAboutSheet NOTIFY showAboutSheetChanged)
    Q_PROPERTY(
        QString commitUsername READ commitUsername WRITE setCommitUsername NOTIFY commitUsernameChanged)

public:
    explicit AppModel(AppServices services, QObject* parent = nullptr);
    ~AppModel() override;

    const AppServices& services() const { return platform; }

    // Published properties, in declaration order.
    const QList<Repository>& repositories() const { return repositoriesValue; }
    const QMap<QString, QImage>& repositoryIcons() const { return repositoryIconsValue; }
    const QList<RepositoryFolder>& repositoryFolders() const { return repositoryFoldersValue; }
    const QList<RepositorySidebarItem>& sidebarItems() const { return sidebarItemsValue; }
    const std::optional<QUuid>& selectedSidebarFolderID() const { return selectedSidebarFolderIDValue; }
    const std::optional<Repository>& selectedRepository() const { return selectedRepositoryValue; }
    const QList<WorkingFile>& files() const { return filesValue; }
    const QList<Changeset>& history() const { return historyValue; }
    const QList<Bookmark>& bookmarks() const { return bookmarksValue; }
    const QString& branch() const { return branchValue; }
    const std::optional<QString>& activeBookmark() const { return activeBookmarkValue; }
    const QMap<QString, QString>& remotePaths() const { return remotePathsValue; }
    const QString& defaultBranch() const { return defaultBranchValue; }
    bool currentBranchIsPublished() const { return currentBranchIsPublishedValue; }
    // While a merge waits to be committed, the changed files its commit takes whatever is ticked: they
    // stay ticked (RepositorySnapshot::mergeCommitPaths).
    const QSet<QString>& mergeCommitPaths() const { return mergeCommitPathsValue; }
    const std::optional<WorkingFile>& selectedFile() const { return selectedFileValue; }
    const QSet<WorkingFile>& selectedChangeFiles() const { return selectedChangeFilesValue; }
    const std::optional<Changeset>& selectedChangeset() const { return selectedChangesetValue; }
    const QList<WorkingFile>& changesetFiles() const { return changesetFilesValue; }
    const std::optional<WorkingFile>& selectedChangesetFile() const { return selectedChangesetFileValue; }
    const QSet<QString>& selectedFilePaths() const { return selectedFilePathsValue; }
    const PresentedDiffDocument& diff() const { return diffValue; }
    const std::optional<ShownPicture>& previewImage() const { return previewImageValue; }
    bool isLoadingDiff() const { return isLoadingDiffValue; }
    bool showDiffLoadingIndicator() const { return showDiffLoadingIndicatorValue; }
    WorkspaceTab tab() const { return tabValue; }
    const QString& commitSummary() const { return commitSummaryValue; }
    const QString& commitDescription() const { return commitDescriptionValue; }
    bool isBusy() const { return isBusyValue; }
    bool isSwitchingRepository() const { return isSwitchingRepositoryValue; }
    const QString& activity() const { return activityValue; }
    // By repository path: the repositories whose last read failed, until a read of them succeeds.
    const QMap<QString, ReadFailure>& readFailures() const { return readFailuresValue; }
    // The selected repository's entry of readFailures: while there is one, the tabs say that its working
    // copy could not be read and the title shows no branch.
    std::optional<ReadFailure> selectedReadFailure() const;
    const std::optional<PresentedError>& presentedError() const { return presentedErrorValue; }
    bool showCloneSheet() const { return showCloneSheetValue; }
    bool showBookmarkSheet() const { return showBookmarkSheetValue; }
    bool showRemoteSheet() const { return showRemoteSheetValue; }
    bool showAboutSheet() const { return showAboutSheetValue; }
    const QString& commitUsername() const { return commitUsernameValue; }

    // The assignments the views make; the model makes the others itself (tests reach those through
    // AppModelTaskSeam).
    void setSelectedSidebarFolderID(std::optional<QUuid> value);
    void setSelectedChangeset(std::optional<Changeset> value);
    void setSelectedChangesetFile(std::optional<WorkingFile> value);
    void setSelectedFilePaths(QSet<QString> value);
    void setTab(WorkspaceTab value);
    void setCommitSummary(QString value);
    void setCommitDescription(QString value);
    void setPresentedError(std::optional<PresentedError> value);
    void setShowCloneSheet(bool value);
    void setShowBookmarkSheet(bool value);
    void setShowRemoteSheet(bool value);
    void setShowAboutSheet(bool value);
    // Stores the name at once (commitUsernameDidSet).
    void setCommitUsername(QString value);

    // Plain stored properties.
    static constexpr QLatin1String defaultsKey{"repositories.v1"};
    static constexpr QLatin1String sidebarLayoutKey{"repositorySidebarLayout.v1"};
    static constexpr QLatin1String lastRepositoryKey{"lastSelectedRepository.v1"};
    static constexpr QLatin1String selectedFilesByRepositoryKey{"selectedFilesByRepository.v1"};
    static constexpr QLatin1String repositoryIconFilesKey{"repositoryIconFiles.v1"};
    static constexpr QLatin1String commitUsernameKey{"commitUsername.v1"};

    QMap<QString, QString> repositoryIconFiles;

    // Persistence.
    void commitUsernameDidSet();
    void saveRepositories();
    void saveLastSelectedRepository();
    std::optional<QString> rememberedSelectedFile(const Repository& repository) const;
    void rememberSelectedFile(const WorkingFile& file, const Repository& repository);

    // The operation runner. Returns at once; the work runs on the project pool and receives copies of
    // what it needs, the steps run on the main thread. onFailure runs before the error is presented.
    // A step may mark the failure as already alerted (FailureReport::alreadyAlerted).
    using FailureStep = std::function<void(FailureReport&)>;
    template <typename Work, typename Success>
    void performOperation(const QString& title, bool showsBusy, Work work, Success onSuccess,
                          FailureStep onFailure = emptyAction());
    // The success step of operations whose only follow-up is a refresh.
    std::function<void(Nothing)> refreshAfterOperation();
    static FailureStep emptyAction();

    // Refresh.
    void refresh();
    // The window's refresh whenever the application becomes active: none while busy, and none for a
    // repository whose last read ran out of its time limit (Ctrl+R still tries it).
    void refreshOnActivation();
    static RepositorySnapshot refreshWork(const QString& repositoryPath, RepositoryKind kind,
                                          SnapshotReuse& reuse);
    // The folder's name of a repository path, as the refresh title shows it.
    static QString folderName(const QString& path);

    // Working-copy diffs.
    void selectFile(const WorkingFile& file);
    void setSelectedChangeFiles(const QSet<WorkingFile>& selection);
    void reloadWorkingFileSelection();
    static bool isImageFile(const QString& path);
    // The diff pane draws a preview in a box of at most this many points a side. Its picture is decoded no
    // larger than the box on the densest screen (the largest device pixel ratio of those attached when the
    // load starts): a 5000 × 5000 photograph costs about 1 MB on a plain screen, not 100.
    static constexpr int previewBoxPoints = 512;
    static int previewPixels();
    // An empty diff reads "No textual diff is available for this file.".
    static QString textOrNoDiffNotice(const QString& diffText);
    // A diff of this many characters or more costs some tens of megabytes: once its output has been read,
    // and once its document is let go, the memory freed goes back to the system.
    static constexpr qsizetype largeDiff = 4 * 1024 * 1024;
    // The document of a diff that a tool printed, built on the thread that read it.
    static PresentedDiffDocument presentedDiff(const QString& text,
                                               DiffFileRows fileRows = DiffFileRows::whenSeveral);
    // What the diff pane shows for a file whose diff failed to load: the failure, as plain text.
    static PresentedDiffDocument failedLoad(const QString& lead, const QString& description);
    static PresentedDiffDocument failedDiff(const QString& description);
    static PresentedDiffDocument failedPreview(const QString& description);

    // History.
    void selectChangeset(const Changeset& changeset);
    static QList<WorkingFile> loadChangesetFiles(const Changeset& changeset, const QString& repositoryPath,
                                                 RepositoryKind kind);
    void applyChangesetFiles(const QList<WorkingFile>& files, const Repository& repository,
                             const Changeset& changeset);
    void selectChangesetFile(const WorkingFile& file, const Changeset& changeset);
    static QByteArray loadChangesetFileContents(const WorkingFile& file, const Changeset& changeset,
                                                const QString& repositoryPath, RepositoryKind kind);
    static PresentedDiffDocument loadChangesetFileDiff(const Changeset& changeset, const WorkingFile& file,
                                                       const QString& repositoryPath, RepositoryKind kind);
    void applyChangesetFileDiff(const PresentedDiffDocument& document, const Repository& repository,
                                const Changeset& changeset, const WorkingFile& file);

    // Repository icons: one PNG per repository in Application Support, mapped by path.
    // Each is kept in memory no larger than this square, whatever its file holds: the icon the settings sheet
    // makes, and more than any view draws (the sheet's well, 76 points, on a 3× screen).
    static constexpr int repositoryIconPixels = 256;
    // Throws PlatformError.
    static QString repositoryIconsDirectory(bool create);
    void loadRepositoryIcons();
    // False when nothing is selected or the new icon cannot be written (then presentedError says why).
    bool setRepositoryIcon(const std::optional<QByteArray>& data, bool removeIcon);

    // Sidebar folders and layout.
    void loadSidebarLayout();
    void saveSidebarLayout();
    QList<Repository> repositoriesInSidebarOrder() const;
    QList<Repository> repositoriesForPaths(const QStringList& paths) const;
    std::optional<QUuid> folderIDContaining(const QString& path) const;
    void removeFromSidebar(const QString& path);
    void moveRepositoryToFolder(const Repository& repository, const std::optional<QUuid>& folderID);
    void moveRepositoriesInFolder(const QUuid& folderID, const QSet<qsizetype>& sourceOffsets,
                                  qsizetype destinationOffset);
    // The top-level list's drag reordering.
    void moveSidebarItems(const QSet<qsizetype>& sourceOffsets, qsizetype destinationOffset);
    void moveRepositoryBefore(const Repository& source, const Repository& target);
    void sortSidebarByName();
    void createFolder(const std::optional<Repository>& repository);
    qsizetype newFolderInsertionIndex(const std::optional<Repository>& repository) const;
    void renameFolder(const RepositoryFolder& folder);
    void removeFolder(const RepositoryFolder& folder);

    // Repository list.
    void selectRepository(const Repository& repository);
    void clearRepositoryState();
    void finishAddingRepository(const Repository& repository);
    // Starts "Adding repository" for a folder anywhere inside a working copy.
    void addRepository(const QString& path);
    bool addDroppedRepository(const QList<QUrl>& urls);
    void addLocalRepository();
    void createRepository();
    void cloneRepository(const QString& source, const QString& destination, RepositoryKind kind);
    static Repository cloneWork(RepositoryKind kind, const QString& source, const QString& destination);
    void removeRepository(const Repository& repository);
    // Asks, then removes the selected repository; the sidebar row's item asks the same for its own.
    void confirmRemoveRepository();
    void confirmRemoveRepository(const Repository& repository);

    // Commit, discard and ignore.
    bool canCommit() const;
    QList<WorkingFile> checkedFiles(const QList<WorkingFile>& list) const;
    void commit();
    static void commitWork(const QList<WorkingFile>& files, const QString& repositoryPath,
                           RepositoryKind kind, const QString& summary, const QString& description,
                           const QString& userName);
    void discardFiles(const QList<WorkingFile>& list);
    static void discardFilesWork(const QList<WorkingFile>& tracked, const QString& repositoryPath,
                                 RepositoryKind kind, const QList<WorkingFile>& untracked, Trash& trash);
    static void revertFilesWork(const QStringList& paths, const QString& repositoryPath, RepositoryKind kind);
    void addToIgnoreFile(const QString& pattern);

    // Modal dialogs: the model keeps what the answers mean; the alert itself is the platform's.
    std::optional<QString> promptForText(const QString& title, const QString& message,
                                         const QString& initialText, const QString& confirmTitle);
    bool confirmAction(const QString& title, const QString& message, const QString& confirmTitle);
    std::optional<RepositoryKind> chooseRepositoryKind(const QString& title, const QString& message);
    std::optional<Bookmark> chooseBranch(const QString& title, const QString& confirmTitle);

    // Remote and branch operations.
    // Whether the selected repository is a Git one, whose words are branches and commits; with none
    // selected, or a Mercurial one, they are bookmarks and changesets.
    bool selectedRepositoryIsGit() const;
    QString pushButtonTitle() const;
    bool canPush() const;
    QSet<QString> branchesNeedingPush() const;
    void pull();
    void fetch();
    void push();
    // The branch picker's choice.
    void startSwitchToBranch(const Bookmark& bookmark);
    static void switchToBranch(const Bookmark& bookmark, const QString& repositoryPath, RepositoryKind kind);
    void createBranch(const QString& name);
    void promptNewBranch();
    void renameBranch();
    void deleteBranch();
    void discardAllChanges();
    void stashAllChanges();
    void updateFromDefaultBranch();
    void compareToBranch();
    void mergeIntoCurrentBranch();
    void rebaseCurrentBranch();
    void saveRemotePath(const QString& address);
    static PresentedDiffDocument loadComparisonDiff(const Bookmark& bookmark, const QString& repositoryPath,
                                                    RepositoryKind kind);
    static void pullWork(const QString& repositoryPath, RepositoryKind kind,
                         const QStringList& mercurialArguments, const QSet<qint32>& mercurialCodes,
                         const QStringList& gitArguments, const QSet<qint32>& gitCodes);
    // "desktop-" and the local date and time to the second.
    static QString stashName(const QDateTime& now);

    // Start-up: the stored list, the layout and the selection; refreshes the selected repository.
    void loadState();
    // The alert's text when the defaults store stops reaching its file.
    static QString unsavedSettingsMessage(const QString& fileName, const QString& reason);

    // External editors.
    // The name of the editor that "Open in" uses now, as the settings choose it.
    QString editorName() const;
    void openFileInEditor(const WorkingFile& file);
    void openRepositoryInEditor(const std::optional<Repository>& repository = std::nullopt);
    QUrl editorTargetURL(const Repository& repository) const;
    void openInExternalEditor(const QString& repositoryPath, const std::optional<QUrl>& target);
    void launchCustomEditor(const QUrl& target, const QString& repositoryPath);
    void openWithEditorApplication(const QUrl& target, const QUrl& applicationURL, const QString& title);
    // "Open With…": asks for an editor in an open panel, then hands the choice to useChosenEditor.
    void chooseEditorAndOpen(const std::optional<Repository>& repository = std::nullopt);
    // "Open With…" after its open panel: stores the chosen custom editor and opens with it.
    void useChosenEditor(const QString& path, const std::optional<Repository>& repository = std::nullopt);
    void reportEditorOpenFailure(const std::optional<QString>& error, const QString& title);

    // Terminals, the file manager and the pasteboard.
    static constexpr QLatin1String ghosttyPasteboardName{"Tandril.OpenInGhostty"};
    void copyFilePath(const WorkingFile& file, bool relative);
    void revealInFinder(const WorkingFile& file);
    // "Show in Finder" for a repository folder: the file manager with the folder selected.
    void showInFinder(const QString& path);
    void openWithDefaultApplication(const WorkingFile& file);
    void openInTerminal(const std::optional<QString>& path = std::nullopt);
    // Runs the open command, waiting for it on the main thread, and presents its failure.
    void runOpenCommand(const QStringList& arguments, const QString& applicationName);
    void openInITerm(const QString& path);
    void openInGhostty(const QString& path);
    static QString iTermScriptSource(const QString& path);

Q_SIGNALS:
    // The observable object's notification: after any published property was assigned.
    void changed();

    void repositoriesChanged();
    void repositoryIconsChanged();
    void repositoryFoldersChanged();
    void sidebarItemsChanged();
    void selectedSidebarFolderIDChanged();
    void selectedRepositoryChanged();
    void filesChanged();
    void historyChanged();
    void bookmarksChanged();
    void branchChanged();
    void activeBookmarkChanged();
    void remotePathsChanged();
    void defaultBranchChanged();
    void currentBranchIsPublishedChanged();
    void mergeCommitPathsChanged();
    void selectedFileChanged();
    void selectedChangeFilesChanged();
    void selectedChangesetChanged();
    void changesetFilesChanged();
    void selectedChangesetFileChanged();
    void selectedFilePathsChanged();
    void diffChanged();
    void previewImageChanged();
    void isLoadingDiffChanged();
    void showDiffLoadingIndicatorChanged();
    void tabChanged();
    void commitSummaryChanged();
    void commitDescriptionChanged();
    void isBusyChanged();
    void isSwitchingRepositoryChanged();
    void activityChanged();
    void readFailuresChanged();
    void presentedErrorChanged();
    void showCloneSheetChanged();
    void showBookmarkSheetChanged();
    void showRemoteSheetChanged();
    void showAboutSheetChanged();
    void commitUsernameChanged();

private:
    // Published properties: the one assignment behind every setter, the setters only the model calls,
    // and the check every load makes before it publishes.
    friend struct AppModelTaskSeam;
    template <typename T>
    void assign(T& field, T value, void (AppModel::*signal)());
    void setRepositories(QList<Repository> value);
    void setRepositoryIcons(QMap<QString, QImage> value);
    void setRepositoryFolders(QList<RepositoryFolder> value);
    void setSidebarItems(QList<RepositorySidebarItem> value);
    void setSelectedRepository(std::optional<Repository> value);
    // The selection changed by the user or the start-up: the backends are told, then the property set.
    void changeSelectedRepository(std::optional<Repository> value);
    void setFiles(QList<WorkingFile> value);
    void setHistory(QList<Changeset> value);
    void setBookmarks(QList<Bookmark> value);
    void setBranch(QString value);
    void setActiveBookmark(std::optional<QString> value);
    void setRemotePaths(QMap<QString, QString> value);
    void setDefaultBranch(QString value);
    void setCurrentBranchIsPublished(bool value);
    void setMergeCommitPaths(QSet<QString> value);
    void setSelectedFile(std::optional<WorkingFile> value);
    // The plain assignment; setSelectedChangeFiles is the list's selection with its consequences.
    void assignSelectedChangeFiles(QSet<WorkingFile> value);
    void setChangesetFiles(QList<WorkingFile> value);
    void setDiff(PresentedDiffDocument value);
    void setPreviewImage(std::optional<ShownPicture> value);
    void setIsLoadingDiff(bool value);
    void setShowDiffLoadingIndicator(bool value);
    void setIsBusy(bool value);
    void setIsSwitchingRepository(bool value);
    void setActivity(QString value);
    void setReadFailures(QMap<QString, ReadFailure> value);
    // Whether the selection is still the repository a load was started for (path and kind).
    bool isSelected(const Repository& repository) const;

    // The operation runner's fixed steps, around the generic part.
    void beginOperation(const QString& title, bool showsBusy);
    void endOperation(bool showsBusy);
    void presentFailure(const QString& title, const FailureReport& failure);
    // The runner for operations whose commands change the working copy or the refs: a command that fails
    // may have done part of its work first (a pull stopped at conflicts, a merge half made), so the
    // refresh follows a failure as it follows a success, and the failure's alert still shows.
    template <typename Work, typename Success>
    void performRepositoryChange(const QString& title, Work work, Success onSuccess);
    FailureStep refreshAfterFailure();

    // Refresh: the success step, one step per job, in this order, and its failure step. The steps assign
    // only what differs from what is shown: a refresh that finds nothing changed changes nothing on screen
    // and has nothing laid out again (250 history rows would be shaped anew each time).
    template <typename T>
    void publishIfChanged(const T& shown, T value, void (AppModel::*setter)(T));
    void applySnapshot(const RepositorySnapshot& snapshot, const Repository& repository);
    void publishSnapshot(const RepositorySnapshot& snapshot);
    void keepTickedFiles();
    void keepListSelection();
    void selectFileAfterRefresh(const Repository& repository);
    void selectChangesetAfterRefresh();
    // newest: no refresh of the repository that started later has been applied.
    void refreshFailed(const Repository& repository, FailureReport& failure, bool newest);
    // Keeps the failure for the repository until a read of it succeeds; marks it already alerted when it
    // is the one kept.
    void recordReadFailure(const Repository& repository, FailureReport& failure);

    // Working-copy diffs.
    // Whether the Changes tab still shows that file of the repository.
    bool isShowingWorkingFile(const Repository& repository, const WorkingFile& file) const;
    void scheduleFileSelection(const WorkingFile& file);
    void startDiffLoading();
    void finishDiffLoading();
    void applyImagePreview(const FittedPicture& picture, const Repository& repository,
                           const WorkingFile& file);
    void loadWorkingFileDiff(const std::shared_ptr<TaskHandle>& task, const WorkingFile& file,
                             const Repository& repository);
    void failWorkingFileDiff(const std::shared_ptr<TaskHandle>& task, const FailureReport& failure);
    void showIndicatorAfterDelay();
    void loadPendingSelection(const std::shared_ptr<TaskHandle>& task, const WorkingFile& file);
    void clearWorkingFilePane();
    // Shows the preview image, or the text that says the file's bytes are no image or too large a one. The
    // bytes are decoded by the work that read them, off the main thread (readPictureFitting: a picture in
    // them may name files that must not be opened), no larger than previewPixels.
    void showPreview(const FittedPicture& picture);

    // History.
    // Whether the History tab still shows that file of that entry of the repository.
    bool isShowingChangesetFile(const Repository& repository, const Changeset& changeset,
                                const WorkingFile& file) const;
    void applyChangesetImagePreview(const FittedPicture& picture, const Repository& repository,
                                    const Changeset& changeset, const WorkingFile& file);

    // Sidebar folders and layout.
    // Stores and publishes a layout built from the current one.
    RepositorySidebarLayout currentSidebarLayout() const;
    void publishSidebarLayout(const RepositorySidebarLayout& layout);

    // Commit.
    void commitSucceeded();

    // Modal dialogs.
    // The open panel for one item: its local path; none when it is cancelled or there is no dialog service.
    std::optional<QString> chooseOnePath(OpenPanelRequest request);

    // Remote and branch operations.
    // Starts one of the branch operations that share their shape: a title and a work on the selected
    // repository's backend and path.
    using RepositoryWork = std::function<void(const RepositoryBackend&, const QString&)>;
    void startRepositoryOperation(const QString& title, RepositoryWork work);
    // For an operation the user confirmed in a dialog about that repository: a dialog runs a nested loop,
    // in which a clone that ends selects its own repository, and the answer must not reach that one.
    void startRepositoryOperation(const Repository& askedAbout, const QString& title, RepositoryWork work);

    // Start-up.
    void startUp();

    // The tasks the model cancels; tests read them through AppModelTaskSeam.
    std::shared_ptr<TaskHandle> workingDiffTask;
    std::shared_ptr<TaskHandle> pendingDiffSelectionTask;
    std::shared_ptr<TaskHandle> diffLoadingIndicatorTask;

    // The services, and what the refreshes share.
    AppServices platform;
    RefreshOrder refreshOrder;
    // What the last refresh read that the next one may reuse. Shared with the refresh work, which may
    // outlive the model.
    std::shared_ptr<SnapshotReuse> snapshotReuse;

    // The published properties' values, in declaration order.
    QList<Repository> repositoriesValue;
    QMap<QString, QImage> repositoryIconsValue;
    QList<RepositoryFolder> repositoryFoldersValue;
    QList<RepositorySidebarItem> sidebarItemsValue;
    std::optional<QUuid> selectedSidebarFolderIDValue;
    std::optional<Repository> selectedRepositoryValue;
    QList<WorkingFile> filesValue;
    QList<Changeset> historyValue;
    QList<Bookmark> bookmarksValue;
    QString branchValue;
    std::optional<QString> activeBookmarkValue;
    QMap<QString, QString> remotePathsValue;
    QString defaultBranchValue;
    bool currentBranchIsPublishedValue;
    QSet<QString> mergeCommitPathsValue;
    std::optional<WorkingFile> selectedFileValue;
    QSet<WorkingFile> selectedChangeFilesValue;
    std::optional<Changeset> selectedChangesetValue;
    QList<WorkingFile> changesetFilesValue;
    std::optional<WorkingFile> selectedChangesetFileValue;
    QSet<QString> selectedFilePathsValue;
    PresentedDiffDocument diffValue;
    std::optional<ShownPicture> previewImageValue;
    bool isLoadingDiffValue;
    bool showDiffLoadingIndicatorValue;
    WorkspaceTab tabValue;
    QString commitSummaryValue;
    QString commitDescriptionValue;
    bool isBusyValue;
    bool isSwitchingRepositoryValue;
    QString activityValue;
    QMap<QString, ReadFailure> readFailuresValue;
    std::optional<PresentedError> presentedErrorValue;
    bool showCloneSheetValue;
    bool showBookmarkSheetValue;
    bool showRemoteSheetValue;
    bool showAboutSheetValue;
    QString commitUsernameValue;
};

template <typename Work, typename Success>
void AppModel::performOperation(const QString& title, bool showsBusy, Work work, Success onSuccess,
                                FailureStep onFailure) {
    using Result = WorkResult<Work>;
    beginOperation(title, showsBusy);
    // The work starts on the next turn of the main thread, after this call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, title, showsBusy, work = std::move(work), onSuccess = std::move(onSuccess),
         onFailure = std::move(onFailure)]() mutable {
            whenFinished(
                runInBackground(std::move(work)), this,
                [this, title, showsBusy, onSuccess, onFailure](QFuture<Attempt<Result>> done) mutable {
                    Attempt<Result> outcome = done.result();
                    endOperation(showsBusy);
                    if (outcome.succeeded()) {
                        onSuccess(std::move(*outcome.value));
                        return;
                    }
                    FailureReport failure = outcome.failure();
                    onFailure(failure);
                    if (!failure.alreadyAlerted)
                        presentFailure(title, failure);
                });
        },
        Qt::QueuedConnection);
}

template <typename Work, typename Success>
void AppModel::performRepositoryChange(const QString& title, Work work, Success onSuccess) {
    performOperation(title, true, std::move(work), std::move(onSuccess), refreshAfterFailure());
}

} // namespace tandril
