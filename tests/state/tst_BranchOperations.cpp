/*
 * Drives the branch, remote, stash and comparison commands of AppModel against real Git and
 * Mercurial repositories, and checks command lines and button state without running a tool. The
 * repository tests follow one path: build a scratch repository, make a model for it, queue a
 * dialog answer, call the command, check the activity it announces, wait until the model is idle,
 * then look at the error, the model and the repository. The order counts: an answer must be queued
 * before the command that asks for it, and results are there only after the wait.
 */
#include "backends/RepositoryBackend.h"
#include "backends/git/GitOperations.h"
#include "backends/mercurial/MercurialOperations.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace tandril;

namespace {

// Asks git itself and not the model, so that a wrong state in the model cannot hide a wrong
// checkout. On a detached HEAD git prints nothing here, and the result is empty.
QByteArray currentGitBranch(const test::ScratchRepository& repository) {
    return repository.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed();
}

// Fills the three fields that the tests vary and leaves the others as Bookmark sets them.
Bookmark bookmark(const QString& name, bool active = false, bool needsPush = false) {
    Bookmark value;
    value.name = name;
    value.active = active;
    value.needsPush = needsPush;
    return value;
}

} // namespace

class BranchOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::sealEnvironment(); }
    void argumentLists_data();
    void argumentLists();
    void pushState_data();
    void pushState();
    void stashName();
    void nothingSelectedAsksNothing();
    void gitBranchLifecycle();
    void gitRefusesOptionLikeBranchNames();
    void comparisonShowsOnTheHistoryTab();
    void comparisonNamesEveryFile_data();
    void comparisonNamesEveryFile();
    void mercurialNamesNeverBecomeOptions();
    void mercurialPushWithNothingToPush();
    void updateFromDefault_data();
    void updateFromDefault();
    void conflictShowsAfterTheFailure_data();
    void conflictShowsAfterTheFailure();
    void stashAndDiscardAllNeedChanges();
    void answerAfterTheSelectionMovedIsDropped_data();
    void answerAfterTheSelectionMovedIsDropped();
    void saveRemotePathHidesTheSheet();
};

// Each row pairs a command as the backend builds it with its exact arguments and the exit codes
// that count as success. No tool is run.
void BranchOperationsTest::argumentLists_data() {
    QTest::addColumn<ToolCommand>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<qint32>>("accepted");
    const RepositoryBackend& git = RepositoryBackend::of(RepositoryKind::git);
    const RepositoryBackend& hg = RepositoryBackend::of(RepositoryKind::mercurial);
    const QList<qint32> zero{0};
    QTest::newRow("git pull") << git.pullCommand() << QStringList{"pull"} << zero;
    QTest::newRow("hg pull") << hg.pullCommand() << QStringList{"pull", "--update"} << zero;
    QTest::newRow("git fetch") << git.fetchCommand() << QStringList{"fetch", "--all", "--prune"} << zero;
    // Fetching leaves the working copy alone: without --update, hg pull only brings changesets in,
    // much as git fetch does.
    QTest::newRow("hg fetch") << hg.fetchCommand() << QStringList{"pull"} << zero;
    // hg push exits with 1 when there is nothing to push, so 1 is accepted as well;
    // mercurialPushWithNothingToPush runs that case.
    QTest::newRow("hg push") << MercurialBackend::pushCommand() << QStringList{"push"} << QList<qint32>{0, 1};
    // For git checkout the -- comes after the name and marks dev as a branch or commit, not a
    // file. The hg commands below have it before the name, which after it can no longer be read as
    // an option.
    QTest::newRow("git switch") << GitBackend::switchCommand(QStringLiteral("dev"))
                                << QStringList{"checkout", "dev", "--"} << zero;
    QTest::newRow("hg switch") << MercurialBackend::updateCommand(QStringLiteral("dev"))
                               << QStringList{"update", "--", "dev"} << zero;
    QTest::newRow("hg create") << MercurialBackend::createBookmarkCommand(QStringLiteral("dev"))
                               << QStringList{"bookmark", "--", "dev"} << zero;
    QTest::newRow("hg delete") << MercurialBackend::deleteBookmarkCommand(QStringLiteral("dev"))
                               << QStringList{"bookmark", "--delete", "--", "dev"} << zero;
    // With --no-backup, hg leaves no .orig copies of the reverted files behind.
    QTest::newRow("hg discard all") << MercurialBackend::discardAllCommand()
                                    << QStringList{"revert", "--all", "--no-backup"} << zero;
    // The name stands bare, with no -- to shield it; gitRefusesOptionLikeBranchNames covers a
    // branch that is called --force.
    QTest::newRow("git merge") << GitBackend::mergeCommand(QStringLiteral("main"))
                               << QStringList{"merge", "main"} << zero;
    QTest::newRow("hg merge") << MercurialBackend::mergeCommand(QStringLiteral("default"))
                              << QStringList{"merge", "--", "default"} << zero;
    QTest::newRow("git rebase") << GitBackend::rebaseCommand(QStringLiteral("main"))
                                << QStringList{"rebase", "main"} << zero;
    // The path: prefix makes hg take each name literally: glob:* turns into path:glob:*, one file
    // of that name, where the bare text would be a pattern matching many files.
    QTest::newRow("hg revert") << MercurialBackend::revertCommand(
                                      {QStringLiteral("a b"), QStringLiteral("glob:*")})
                               << QStringList{"revert", "--no-backup", "--", "path:a b", "path:glob:*"}
                               << zero;
    // With --after, hg only records the removal of a file that is already gone from disk.
    QTest::newRow("hg mark removed") << MercurialBackend::markRemovedCommand({QStringLiteral("gone")})
                                     << QStringList{"remove", "--after", "--", "path:gone"} << zero;
}

void BranchOperationsTest::argumentLists() {
    QFETCH(ToolCommand, command);
    QFETCH(QStringList, arguments);
    QFETCH(QList<qint32>, accepted);
    QCOMPARE(command.arguments, arguments);
    // Compared as sets, so the order in which a row lists its exit codes does not matter.
    QCOMPARE(command.accepted, QSet<qint32>(accepted.cbegin(), accepted.cend()));
}

// The rows separate the conditions for pushing. Remotes are needed and being busy forbids it; for
// Git the active branch must also need a push, while Mercurial skips that condition. An
// unpublished Git branch changes the title to Publish.
void BranchOperationsTest::pushState_data() {
    QTest::addColumn<std::optional<RepositoryKind>>("kind");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("remotes");
    QTest::addColumn<bool>("published");
    QTest::addColumn<QList<Bookmark>>("bookmarks");
    QTest::addColumn<bool>("canPush");
    QTest::addColumn<QString>("title");
    // The empty optional stands for no selected repository.
    const std::optional<RepositoryKind> git = RepositoryKind::git, hg = RepositoryKind::mercurial, none;
    const QList<Bookmark> activeNeedsPush{bookmark("a", false, false), bookmark("main", true, true)};
    // Only the inactive bookmark a needs a push here, which tells a rule about the active bookmark
    // from one that looks at the whole list.
    const QList<Bookmark> activeUpToDate{bookmark("a", false, true), bookmark("main", true, false)};
    // No entry is active, as on a detached HEAD, although a needs a push.
    const QList<Bookmark> detached{bookmark("a", false, true)};
    QTest::newRow("nothing selected, remotes")
        << none << false << true << false << QList<Bookmark>{} << true << "Push";
    QTest::newRow("nothing selected, busy")
        << none << true << true << true << QList<Bookmark>{} << false << "Push";
    // The active branch needs a push, but without a remote there is nowhere to send it.
    QTest::newRow("no remotes") << git << false << false << true << activeNeedsPush << false << "Push";
    QTest::newRow("git, active needs push")
        << git << false << true << true << activeNeedsPush << true << "Push";
    QTest::newRow("git, active up to date")
        << git << false << true << true << activeUpToDate << false << "Push";
    QTest::newRow("git, unpublished")
        << git << false << true << false << activeNeedsPush << true << "Publish";
    // Being unpublished changes the title, yet with no active branch there is nothing to publish,
    // so the button stays off.
    QTest::newRow("git, detached") << git << false << true << false << detached << false << "Publish";
    // The same bookmarks turn the button off for Git, and published is false as in the Publish
    // rows. For Mercurial neither counts: it can push, and the title stays Push.
    QTest::newRow("mercurial ignores needsPush")
        << hg << false << true << false << activeUpToDate << true << "Push";
}

// All state is put in through the seam, so no tool runs and /nowhere need not exist.
void BranchOperationsTest::pushState() {
    QFETCH(std::optional<RepositoryKind>, kind);
    QFETCH(bool, busy);
    QFETCH(bool, remotes);
    QFETCH(bool, published);
    QFETCH(QList<Bookmark>, bookmarks);
    QFETCH(bool, canPush);
    QFETCH(QString, title);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    if (kind)
        AppModelTaskSeam::setSelectedRepository(*model, Repository{QStringLiteral("/nowhere"), *kind});
    AppModelTaskSeam::setIsBusy(*model, busy);
    if (remotes)
        AppModelTaskSeam::setRemotePaths(*model, {{QStringLiteral("origin"), QStringLiteral("/remote")}});
    AppModelTaskSeam::setCurrentBranchIsPublished(*model, published);
    AppModelTaskSeam::setBookmarks(*model, bookmarks);
    QCOMPARE(model->canPush(), canPush);
    QCOMPARE(model->pushButtonTitle(), title);
    // The set holds each bookmark that needs a push, active or not. For the up-to-date row it is a
    // alone, although the push button is off there.
    QSet<QString> needing;
    for (const Bookmark& entry : bookmarks) {
        if (entry.needsPush)
            needing.insert(entry.name);
    }
    QCOMPARE(model->branchesNeedingPush(), needing);
}

// The name is exact to the second: 15:04:05 becomes 150405, and a moment 900 ms later gives the
// same name. Two stashes within one second would therefore share it.
void BranchOperationsTest::stashName() {
    const QDateTime moment(QDate(2026, 1, 2), QTime(15, 4, 5));
    QCOMPARE(AppModel::stashName(moment), QStringLiteral("desktop-2026-01-02-150405"));
    QCOMPARE(AppModel::stashName(moment.addMSecs(900)), AppModel::stashName(moment));
}

// Without a selected repository each command has to return before it opens a dialog or announces
// an activity. The model still gets two bookmarks and a changed file, so that a command cannot
// stop merely for lack of something to work on.
void BranchOperationsTest::nothingSelectedAsksNothing() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setBookmarks(*model, {bookmark("a"), bookmark("b")});
    AppModelTaskSeam::setActiveBookmark(*model, QStringLiteral("a"));
    AppModelTaskSeam::setFiles(*model, {{QStringLiteral("x"), FileState::modified}});
    // The commands without parameters share one loop over member pointers; the three that take an
    // argument are called after it.
    for (void (AppModel::*member)() :
         {&AppModel::pull, &AppModel::fetch, &AppModel::push, &AppModel::promptNewBranch,
          &AppModel::renameBranch, &AppModel::deleteBranch, &AppModel::discardAllChanges,
          &AppModel::stashAllChanges, &AppModel::updateFromDefaultBranch, &AppModel::compareToBranch,
          &AppModel::mergeIntoCurrentBranch, &AppModel::rebaseCurrentBranch})
        (model.get()->*member)();
    model->createBranch(QStringLiteral("x"));
    model->saveRemotePath(QStringLiteral("/remote"));
    model->startSwitchToBranch(bookmark("b"));
    // No wait is needed before these checks: a command that does start has set its activity by the
    // time the call returns, as the other tests rely on.
    QVERIFY(services.dialogs->alerts.isEmpty());
    QCOMPARE(model->activity(), QString());
    QVERIFY(!model->presentedError());
}

// One repository goes through create, rename, switch, merge and delete. Each step works on the
// branch that the step before left checked out, so they cannot be reordered.
void BranchOperationsTest::gitBranchLifecycle() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("base"));
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);

    // Create: the prompt's text trimmed; a blank answer starts nothing.
    services.dialogs->pressButton(0, QStringLiteral(" \n "));
    model->promptNewBranch();
    QCOMPARE(model->activity(), QString());
    QCOMPARE(services.dialogs->alerts.constLast().informativeText,
             QStringLiteral("Create and check out a Git branch at the current commit."));
    services.dialogs->pressButton(0, QStringLiteral("  feature \n"));
    model->promptNewBranch();
    // Only the activity is certain when the call returns. The branch itself is checked after the
    // wait.
    QCOMPARE(model->activity(), QStringLiteral("Creating branch"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(currentGitBranch(repository), QByteArray("feature"));
    QCOMPARE(model->activeBookmark(), std::optional<QString>(QStringLiteral("feature")));

    // Rename to the same name (the prompt trims): nothing runs.
    services.dialogs->pressButton(0, QStringLiteral(" feature "));
    model->renameBranch();
    QCOMPARE(model->activity(), QString());
    QCOMPARE(services.dialogs->alerts.constLast().informativeText, QStringLiteral("Rename “feature” to:"));
    services.dialogs->pressButton(0, QStringLiteral("topic"));
    model->renameBranch();
    QCOMPARE(model->activity(), QStringLiteral("Renaming branch"));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(currentGitBranch(repository), QByteArray("topic"));

    // Switch from the branch picker, then merge the other branch in.
    const auto mainBranch =
        std::find_if(model->bookmarks().cbegin(), model->bookmarks().cend(),
                     [](const Bookmark& entry) { return entry.name == QLatin1String("main"); });
    QVERIFY(mainBranch != model->bookmarks().cend());
    model->startSwitchToBranch(*mainBranch);
    QCOMPARE(model->activity(), QStringLiteral("Updating to main"));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(currentGitBranch(repository), QByteArray("main"));
    services.dialogs->confirm();
    model->mergeIntoCurrentBranch();
    // Only topic is offered: main, the branch checked out, is left out of the choice.
    QCOMPARE(services.dialogs->alerts.constLast().items, QStringList{"topic"});
    QCOMPARE(model->activity(), QStringLiteral("Merging topic"));
    QVERIFY(test::waitUntilIdle(*model));
    // topic and main point at the same commit, so git has nothing to merge; that must not count as
    // a failure.
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // Delete the current branch after the confirmation.
    services.dialogs->cancel();
    model->deleteBranch();
    QCOMPARE(services.dialogs->alerts.constLast().messageText, QStringLiteral("Delete Branch?"));
    QCOMPARE(services.dialogs->alerts.constLast().informativeText,
             QStringLiteral("The branch “main” will be deleted. Its commits will remain in the repository."));
    QCOMPARE(model->activity(), QString());
    services.dialogs->confirm();
    // Now confirmed. Git does not delete the branch that is checked out, so the command has to
    // move off main before it can remove it.
    model->deleteBranch();
    QCOMPARE(model->activity(), QStringLiteral("Deleting branch"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // With --list, git prints nothing for a missing branch and still succeeds, so empty output
    // means that main is gone.
    QVERIFY(repository.git({QStringLiteral("branch"), QStringLiteral("--list"), QStringLiteral("main")})
                .isEmpty());
}

// A branch may be called --force. Read as an option by git checkout, that name would throw away
// the uncommitted edit, so the edit serves as the witness: it must be there after each attempt.
void BranchOperationsTest::gitRefusesOptionLikeBranchNames() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("base"));
    // git branch refuses a name that starts with a dash, so the reference is written directly with
    // update-ref.
    repository.git(
        {QStringLiteral("update-ref"), QStringLiteral("refs/heads/--force"), QStringLiteral("HEAD")});
    repository.write(QStringLiteral("a.txt"), "uncommitted work\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    for (void (AppModel::*member)() : {&AppModel::mergeIntoCurrentBranch, &AppModel::rebaseCurrentBranch}) {
        // The repository has just main, which is checked out, and --force, so confirming the
        // dialog picks --force.
        services.dialogs->confirm();
        (model.get()->*member)();
        QVERIFY(test::waitUntilIdle(*model));
        QVERIFY(model->presentedError());
        // The error has to name the branch that was refused.
        QVERIFY2(model->presentedError()->message.contains(QStringLiteral("--force")),
                 qPrintable(test::errorText(*model)));
    }
    // Switching takes a Bookmark and opens no dialog, so this name is passed in directly.
    model->startSwitchToBranch(bookmark(QStringLiteral("--force")));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(model->presentedError()->title, QStringLiteral("Updating to --force"));
    QCOMPARE(repository.read(QStringLiteral("a.txt")), QByteArray("uncommitted work\n"));
    // The refused commands must not have moved HEAD either.
    QCOMPARE(currentGitBranch(repository), QByteArray("main"));

    // Nor is a name that is no branch (one deleted since the list was read) taken for a file to restore.
    model->startSwitchToBranch(bookmark(QStringLiteral("a.txt")));
    QVERIFY(test::waitUntilIdle(*model));
    // The -- after the name makes git look for a branch or commit a.txt and fail. Without it git
    // would take the name for the file and put back its stored content.
    QCOMPARE(model->presentedError()->title, QStringLiteral("Updating to a.txt"));
    QCOMPARE(repository.read(QStringLiteral("a.txt")), QByteArray("uncommitted work\n"));
}

// The comparison starts while a history entry and one of its files are on show, so there is
// something that it has to clear away.
void BranchOperationsTest::comparisonShowsOnTheHistoryTab() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("base"));
    // same points at the current commit, so the comparison comes out empty and the diff shows a
    // sentence instead of lines.
    repository.git({QStringLiteral("branch"), QStringLiteral("same")});
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    QVERIFY(model->selectedChangeset());
    model->setTab(WorkspaceTab::history);
    model->selectChangeset(*model->selectedChangeset());
    // The files of the entry arrive after selectChangeset has returned. Waiting for one to be
    // selected matters: otherwise the later check that no file is selected would pass without the
    // comparison having cleared anything.
    QTRY_VERIFY(model->selectedChangesetFile().has_value());
    QVERIFY(test::waitUntilIdle(*model));
    services.dialogs->confirm();
    model->compareToBranch();
    QCOMPARE(services.dialogs->alerts.constLast().messageText, QStringLiteral("Compare to Branch"));
    QCOMPARE(model->activity(), QStringLiteral("Comparing to same"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(model->tab(), WorkspaceTab::history);
    // The comparison belongs to no single history entry, so none may stay selected.
    QVERIFY(!model->selectedChangeset());
    // Nothing of the entry shown before stays beside the comparison, nor names it.
    QVERIFY(model->changesetFiles().isEmpty());
    QVERIFY(!model->selectedChangesetFile());
    QCOMPARE(model->diff().text, QStringLiteral("There are no differences from same."));
}

// severalFiles decides what the second commit does; files is the list expected from it. With false
// only a.txt changes, and with true b.txt is removed and c.txt added as well.
void BranchOperationsTest::comparisonNamesEveryFile_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<bool>("severalFiles");
    QTest::addColumn<QList<WorkingFile>>("files");
    // b.txt exists in these rows too, but being unchanged it must not be listed.
    const QList<WorkingFile> one{{QStringLiteral("a.txt"), FileState::modified}};
    const QList<WorkingFile> several{{QStringLiteral("a.txt"), FileState::modified},
                                     {QStringLiteral("b.txt"), FileState::removed},
                                     {QStringLiteral("c.txt"), FileState::added}};
    QTest::newRow("git, one file") << RepositoryKind::git << false << one;
    QTest::newRow("git, several files") << RepositoryKind::git << true << several;
    QTest::newRow("hg, one file") << RepositoryKind::mercurial << false << one;
    QTest::newRow("hg, several files") << RepositoryKind::mercurial << true << several;
}

// Whatever the number of files, each file's lines stand under its name, and the files column counts them.
void BranchOperationsTest::comparisonNamesEveryFile() {
    QFETCH(RepositoryKind, kind);
    QFETCH(bool, severalFiles);
    QFETCH(QList<WorkingFile>, files);
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.write(QStringLiteral("b.txt"), "b\n");
    repository.commitAll(QStringLiteral("base"));
    // other stays at the base commit while the work goes on. git branch creates it without
    // checking it out; for hg, --inactive is needed because an active bookmark would move along
    // with the next commit and leave nothing to compare.
    if (kind == RepositoryKind::git)
        repository.git({QStringLiteral("branch"), QStringLiteral("other")});
    else
        repository.hg({QStringLiteral("bookmark"), QStringLiteral("--inactive"), QStringLiteral("other")});
    repository.write(QStringLiteral("a.txt"), "a changed\n");
    if (severalFiles) {
        repository.remove(QStringLiteral("b.txt"));
        repository.write(QStringLiteral("c.txt"), "c\n");
    }
    repository.commitAll(QStringLiteral("mine"));
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    services.dialogs->confirm();
    model->compareToBranch();
    QCOMPARE(model->activity(), QStringLiteral("Comparing to other"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // The comparison includes state and order: a.txt modified, then b.txt removed, then c.txt
    // added.
    QCOMPARE(model->changesetFiles(), files);
    // Collects the text of each file row in the diff from top to bottom. A row that is missing,
    // repeated or out of order breaks the match with the paths of the expected files.
    QStringList named;
    for (const PresentedDiffLine& line : model->diff().unifiedLines) {
        if (line.kind == DiffLineKind::file)
            named.append(line.text.toString());
    }
    QStringList paths;
    for (const WorkingFile& file : files)
        paths.append(file.path);
    QCOMPARE(named, paths);
    // The first row names the file that the hunk below it belongs to.
    QCOMPARE(model->diff().unifiedLines.constFirst().kind, DiffLineKind::file);
}

// Mercurial accepts a bookmark name that looks like an option. The name is created, switched to
// and deleted here as plain text, and none of these may report an error.
void BranchOperationsTest::mercurialNamesNeverBecomeOptions() {
    test::ScratchRepository repository(RepositoryKind::mercurial);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("base"));
    const QString marker = repository.filePath(QStringLiteral("hook-ran"));
    // If hg took this name for an option, it would set a hook that runs touch before an update,
    // and the marker file would appear. Its absence after the switch shows that the name was read
    // as a name.
    const QString hostile = QStringLiteral("--config=hooks.pre-update=touch ") + marker;
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);

    model->createBranch(hostile);
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // A second bookmark becomes the active one, so the switch below has to bring the odd name back
    // as the active bookmark.
    model->createBranch(QStringLiteral("plain"));
    QVERIFY(test::waitUntilIdle(*model));
    model->startSwitchToBranch(bookmark(hostile));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QVERIFY(!QFile::exists(marker));
    // The whole name must come back from hg unchanged, with its equals signs, space and path.
    QCOMPARE(model->activeBookmark(), std::optional(hostile));

    // The confirmation is about the active bookmark, so it names the odd one, and plain is the one
    // left afterwards.
    services.dialogs->confirm();
    model->deleteBranch();
    QCOMPARE(
        services.dialogs->alerts.constLast().informativeText,
        QStringLiteral("The bookmark “%1” will be deleted. Its changesets will remain in the repository.")
            .arg(hostile));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(model->bookmarks().size(), 1);
    QCOMPARE(model->bookmarks().constFirst().name, QStringLiteral("plain"));

    // Update from the default branch, whose head is the working copy's parent: an update to where it is.
    model->updateFromDefaultBranch();
    QCOMPARE(model->activity(), QStringLiteral("Updating from default"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
}

// Clone and origin hold the same changesets, so hg push exits with 1. That code is accepted, and
// no error may be presented. Fetch and pull, run right after it, find nothing new either.
void BranchOperationsTest::mercurialPushWithNothingToPush() {
    test::ScratchRepository origin(RepositoryKind::mercurial);
    origin.write(QStringLiteral("a.txt"), "a\n");
    origin.commitAll(QStringLiteral("base"));
    // hg clone creates the repository in this folder by itself, which works only while the folder
    // holds none.
    test::ScratchRepository clone(RepositoryKind::mercurial, false);
    test::runTool(QStringLiteral("hg"),
                  {QStringLiteral("clone"), QStringLiteral("-q"), origin.path(), QStringLiteral(".")},
                  clone.path());
    test::ScriptedServices services;
    const auto model = test::modelFor(services, clone);
    QVERIFY(model);
    model->push();
    QCOMPARE(model->activity(), QStringLiteral("Pushing changesets"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    model->fetch();
    QCOMPARE(model->activity(), QStringLiteral("Fetching changesets"));
    QVERIFY(test::waitUntilIdle(*model));
    model->pull();
    QCOMPARE(model->activity(), QStringLiteral("Pulling and updating"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
}

// probe is the command that shows the outcome and parents the lines expected from it, in sorted
// order. active is the bookmark or Git branch afterwards, empty where there is none.
void BranchOperationsTest::updateFromDefault_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<bool>("onBookmark");
    QTest::addColumn<bool>("diverged");
    QTest::addColumn<QStringList>("probe");
    QTest::addColumn<QStringList>("parents");
    QTest::addColumn<QString>("active");
    const auto hg = RepositoryKind::mercurial, git = RepositoryKind::git;
    // p1() and p2() are the parents of the working copy: one after a plain update, two while a
    // merge waits to be committed. The diverged hg row expects two, so the merge is left
    // uncommitted.
    const QStringList workingParents{"log", "-r", "p1()+p2()", "-T", "{desc}\n"};
    // A fast-forward shows in the subject of HEAD itself. For a merge commit, HEAD^@ stands for
    // all its parents, and --no-walk keeps git log from going on to their ancestors.
    const QStringList head{"log", "-1", "--format=%s"},
        headParents{"log", "--no-walk", "--format=%s", "HEAD^@"};
    QTest::newRow("hg, default ahead: update")
        << hg << false << false << workingParents << QStringList{"default work"} << "";
    QTest::newRow("hg, default ahead of the bookmark: the bookmark follows")
        << hg << true << false << workingParents << QStringList{"default work"} << "feature";
    QTest::newRow("hg, diverged: merge")
        << hg << false << true << workingParents << QStringList{"default work", "mine"} << "";
    QTest::newRow("git, default ahead: fast-forward")
        << git << true << false << head << QStringList{"default work"} << "feature";
    QTest::newRow("git, diverged: merge commit")
        << git << true << true << headParents << QStringList{"default work", "mine"} << "feature";
}

// Builds the same history with both tools: base, then a commit on the default branch, then back to
// the base commit. A diverged row adds a commit of its own there. Updating must then move forward
// in the plain rows and merge in the diverged ones.
void BranchOperationsTest::updateFromDefault() {
    QFETCH(RepositoryKind, kind);
    QFETCH(bool, onBookmark);
    QFETCH(bool, diverged);
    QFETCH(QStringList, probe);
    QFETCH(QStringList, parents);
    QFETCH(QString, active);
    const bool git = kind == RepositoryKind::git;
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("a.txt"), "base\n");
    // The returned revision is kept because hg goes back to it by number or hash in the rows
    // without a bookmark.
    const QString base = repository.commitAll(QStringLiteral("base"));
    // feature is set before the default work is committed, so that it stays behind at base.
    if (git)
        repository.git({QStringLiteral("branch"), QStringLiteral("feature")});
    else if (onBookmark)
        repository.hg({QStringLiteral("bookmark"), QStringLiteral("--inactive"), QStringLiteral("feature")});
    repository.write(QStringLiteral("default.txt"), "default\n");
    repository.commitAll(QStringLiteral("default work"));
    if (git)
        repository.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("feature")});
    else
        repository.hg({QStringLiteral("update"), QStringLiteral("--quiet"),
                       onBookmark ? QStringLiteral("feature") : base});
    if (diverged) {
        // Gives the commit a named branch of its own. Without it the commit would land on default
        // too and be its newest head, and there would be no diverged default to update from.
        if (!git)
            repository.hg({QStringLiteral("branch"), QStringLiteral("--quiet"), QStringLiteral("feature")});
        repository.write(QStringLiteral("mine.txt"), "mine\n");
        repository.commitAll(QStringLiteral("mine"));
    }
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    const QString name = git ? QStringLiteral("main") : QStringLiteral("default");
    // The name is found by the model and not set by the test: main for Git, default for Mercurial.
    QCOMPARE(model->defaultBranch(), name);

    model->updateFromDefaultBranch();
    QCOMPARE(model->activity(), QStringLiteral("Updating from ") + name);
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // The tools may print the parents in either order. Sorted, the lines match the expected list,
    // in which default work comes before mine.
    QStringList printed = QString::fromUtf8(repository.tool(probe)).split(u'\n', Qt::SkipEmptyParts);
    printed.sort();
    QCOMPARE(printed, parents);
    // No active bookmark is turned into an empty text, as the rows write it.
    QCOMPARE(model->activeBookmark().value_or(QString()), active);
}

// title is the activity of the command, under which its failure is presented.
void BranchOperationsTest::conflictShowsAfterTheFailure_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<bool>("pull");
    QTest::addColumn<QString>("title");
    QTest::newRow("git pull") << RepositoryKind::git << true << "Pulling and updating";
    QTest::newRow("hg pull") << RepositoryKind::mercurial << true << "Pulling and updating";
    QTest::newRow("git merge") << RepositoryKind::git << false << "Merging theirs";
    QTest::newRow("hg merge") << RepositoryKind::mercurial << false << "Merging theirs";
}

// Both sides rewrite the single line of a.txt, so neither tool can join them by itself. The
// command must present its failure, and the file list read afterwards must show the conflict.
void BranchOperationsTest::conflictShowsAfterTheFailure() {
    QFETCH(RepositoryKind, kind);
    QFETCH(bool, pull);
    QFETCH(QString, title);
    const bool git = kind == RepositoryKind::git;
    test::ScratchRepository origin(kind);
    origin.write(QStringLiteral("a.txt"), "base\n");
    const QString base = origin.commitAll(QStringLiteral("base"));
    test::ScratchRepository clone(kind, false);
    test::runTool(git ? QStringLiteral("git") : QStringLiteral("hg"),
                  {QStringLiteral("clone"), QStringLiteral("-q"), origin.path(), QStringLiteral(".")},
                  clone.path());
    // For a pull, the other change is committed in the origin, after the clone was made. For a
    // merge it lies on a branch called theirs in the clone.
    if (pull) {
        origin.write(QStringLiteral("a.txt"), "theirs\n");
        origin.commitAll(QStringLiteral("theirs"));
    } else {
        clone.commitOnBranch(QStringLiteral("theirs"), {{QStringLiteral("a.txt"), "theirs\n"}});
    }
    clone.write(QStringLiteral("a.txt"), "mine\n");
    // hg's pull updates into the change while it is uncommitted; git's merges the two commits.
    if (git || !pull)
        clone.commitAll(QStringLiteral("mine"));
    // Settles how git pull joins diverged branches; left open, git may refuse the pull before any
    // conflict arises.
    if (git)
        clone.git({QStringLiteral("config"), QStringLiteral("pull.rebase"), QStringLiteral("false")});
    // A merge tool configured for hg that "resolves" without anyone looking: it must not be run.
    const QString toolRan = clone.filePath(QStringLiteral("tool-ran"));
    // The settings are added to the existing hgrc, because hg clone has put the path of the origin
    // there and the pull needs it. The configured tool is touch: run by hg, it would create
    // tool-ran and report success, and the conflict would count as resolved.
    if (!git)
        clone.write(QStringLiteral(".hg/hgrc"),
                    clone.read(QStringLiteral(".hg/hgrc")) +
                        "[ui]\nmerge = quick\n[merge-tools]\nquick.executable = touch\nquick.args = " +
                        QFile::encodeName(toolRan) + "\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, clone);
    QVERIFY(model);

    if (pull) {
        model->pull();
    } else {
        services.dialogs->confirm();
        model->mergeIntoCurrentBranch();
    }
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(model->presentedError());
    QCOMPARE(model->presentedError()->title, title);
    // Shows that the file list was read again after the failure, since a.txt was not unresolved
    // before.
    QVERIFY2(model->files().contains(WorkingFile{QStringLiteral("a.txt"), FileState::unresolved}),
             qPrintable(test::errorText(*model)));
    QVERIFY(!QFile::exists(toolRan));
    // The conflict markers have to be in the file, with both versions left for the user to settle.
    QVERIFY(clone.read(QStringLiteral("a.txt")).startsWith("<<<<<<<"));
}

// The title of the activity that must not appear also selects, further down, which command is
// called.
void BranchOperationsTest::answerAfterTheSelectionMovedIsDropped_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("discard all") << "Discarding all changes";
    QTest::newRow("delete branch") << "Deleting branch";
    QTest::newRow("merge") << "Merging main";
}

// A dialog runs a nested loop, in which another repository can become the selected one (a clone that
// ends selects its own): the answer was given about the first and never reaches the second.
void BranchOperationsTest::answerAfterTheSelectionMovedIsDropped() {
    QFETCH(QString, title);
    test::ScratchRepository asked(RepositoryKind::git);
    asked.write(QStringLiteral("a.txt"), "a\n");
    asked.commitAll(QStringLiteral("base"));
    // A second branch with an uncommitted edit gives each of the three commands something to do:
    // an edit to discard, feature to delete, main to merge. None of them can stop before it has
    // asked.
    asked.git({QStringLiteral("checkout"), QStringLiteral("--quiet"), QStringLiteral("-b"),
               QStringLiteral("feature")});
    asked.write(QStringLiteral("a.txt"), "edited\n");
    test::ScratchRepository other(RepositoryKind::git);
    other.write(QStringLiteral("b.txt"), "b\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, asked);
    QVERIFY(model);
    QStringList activities;
    // Records each activity as it comes. One that started and ended during the wait would not show
    // in a look at the model afterwards.
    connect(model.get(), &AppModel::activityChanged, this, [&] { activities.append(model->activity()); });

    // Runs while the dialog is open and moves the selection to the other repository. Returning
    // true then lets the dialog close with the answer queued below.
    services.dialogs->keepNextOpenUntil([&] {
        AppModelTaskSeam::setSelectedRepository(*model, other.repository());
        return true;
    });
    services.dialogs->confirm();
    if (title == QLatin1String("Discarding all changes"))
        model->discardAllChanges();
    else if (title == QLatin1String("Deleting branch"))
        model->deleteBranch();
    else
        model->mergeIntoCurrentBranch();
    QVERIFY(test::waitUntilIdle(*model));
    // One dialog proves that the command got as far as asking, so a missing activity means that
    // the answer was dropped.
    QCOMPARE(services.dialogs->alerts.size(), 1);
    QVERIFY2(!activities.contains(title), qPrintable(activities.join(u'|')));
    // The command must not go back to the first repository either: its edit is still there.
    QCOMPARE(asked.read(QStringLiteral("a.txt")), QByteArray("edited\n"));
}

// With a clean working copy neither command asks or starts. After that one edit is stashed, and a
// second one is discarded on confirmation.
void BranchOperationsTest::stashAndDiscardAllNeedChanges() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.commitAll(QStringLiteral("base"));
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    model->stashAllChanges();
    model->discardAllChanges();
    QCOMPARE(model->activity(), QString());
    QVERIFY(services.dialogs->alerts.isEmpty());

    repository.write(QStringLiteral("a.txt"), "edited\n");
    // The edit was made behind the model's back; the refresh brings it into the file list.
    model->refresh();
    QVERIFY(test::waitUntilIdle(*model));
    model->stashAllChanges();
    QCOMPARE(model->activity(), QStringLiteral("Stashing all changes"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // The stash carries the prefix that AppModel::stashName gives it, and the file is back at its
    // committed text.
    QVERIFY(repository.git({QStringLiteral("stash"), QStringLiteral("list")}).contains("desktop-"));
    QCOMPARE(repository.read(QStringLiteral("a.txt")), QByteArray("a\n"));

    repository.write(QStringLiteral("a.txt"), "edited again\n");
    model->refresh();
    QVERIFY(test::waitUntilIdle(*model));
    services.dialogs->confirm();
    model->discardAllChanges();
    // A reference into the list of recorded dialogs. A further dialog could move the entries, so
    // it is used up before another command runs.
    const AlertRequest& asked = services.dialogs->alerts.constLast();
    QCOMPARE(asked.messageText, QStringLiteral("Discard All Changes?"));
    QCOMPARE(asked.informativeText,
             QStringLiteral("All tracked working-copy changes will be permanently reverted. "
                            "Untracked files will be left untouched."));
    // The first button is the one that discards, and its label says so.
    QCOMPARE(asked.buttons.constFirst(), QStringLiteral("Discard Changes"));
    QCOMPARE(model->activity(), QStringLiteral("Discarding all changes"));
    QVERIFY(test::waitUntilIdle(*model));
    QCOMPARE(repository.read(QStringLiteral("a.txt")), QByteArray("a\n"));
}

// The sheet may close only once the path is stored. A blank path is refused with an error and
// leaves it open; a usable one is trimmed, saved as origin and closes it.
void BranchOperationsTest::saveRemotePathHidesTheSheet() {
    test::ScratchRepository repository(RepositoryKind::git);
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    model->setShowRemoteSheet(true);
    // A single space is nothing once trimmed, so it counts as no path.
    model->saveRemotePath(QStringLiteral(" "));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(model->showRemoteSheet()); // refused: the sheet stays
    QCOMPARE(model->presentedError()->title, QStringLiteral("Saving remote path"));
    model->saveRemotePath(QStringLiteral("  https://example.com/repo.git "));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(!model->showRemoteSheet());
    // The repository started without a remote, so this entry can only come from the save, and the
    // surrounding spaces are gone.
    QCOMPARE(model->remotePaths().value(QStringLiteral("origin")),
             QStringLiteral("https://example.com/repo.git"));
}

// The dialogs are scripted, so a core application without a display is enough.
QTEST_GUILESS_MAIN(BranchOperationsTest)
#include "tst_BranchOperations.moc"
