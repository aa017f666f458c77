/*
 * Checks what a refresh publishes and what it leaves alone, using scratch Git and Mercurial
 * repositories. A refresh reads a snapshot in the background, and the model applies it on arrival,
 * carries the selections over and then loads the diff of the selected file, so most tests wait for
 * both steps before comparing. Tests about order stop the tool at a chosen point, change the
 * selection or the working copy meanwhile, and let the tool go on. Many set the model's state
 * through a seam instead of the interface, and that has to happen before the refresh under test
 * begins or while it is held. Replacement tools come through GIT and HG, which belong to the whole
 * process.
 */
#include "backends/mercurial/MercurialServerPool.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/MercurialServersSeam.h"
#include "support/ModelFixture.h"
#include "support/RecordingGit.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandril;
using test::ScratchRepository;

namespace {

WorkingFile modified(const QString& path) {
    return {path, FileState::modified};
}
QSet<QString> paths(std::initializer_list<const char*> names) {
    QSet<QString> result;
    for (const char* name : names)
        result.insert(QString::fromUtf8(name));
    return result;
}

// A Git repository with a.txt, b.txt and c.txt committed, and a.txt and b.txt modified.
std::unique_ptr<ScratchRepository> threeFiles() {
    // Each call makes a repository of its own, so a test can take two with the same content and
    // switch between them.
    auto repository = std::make_unique<ScratchRepository>(RepositoryKind::git);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        repository->write(QString::fromUtf8(name), "one\n");
    // Committed before the changes, so that a.txt and b.txt differ from the commit and c.txt is
    // left clean for a test to change later.
    repository->commitAll(QStringLiteral("First"));
    repository->write(QStringLiteral("a.txt"), "two\n");
    repository->write(QStringLiteral("b.txt"), "two\n");
    return repository;
}

} // namespace

// Each private slot is a test, and the rows come from the slot of the same name with _data added.
class RefreshTest : public QObject {
    Q_OBJECT

    // Refreshes and waits for the snapshot and the diff load that follows it.
    static void refreshAndSettle(AppModel& model) {
        // The activity text is set before refresh() returns, so the wait below cannot be met by
        // the idle state from before the call.
        model.refresh();
        // A plain-hg refresh and its diff take seconds under the sanitizers on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(model.activity().isEmpty() && !model.isLoadingDiff(), 30000);
    }

private Q_SLOTS:
    // Runs after each test and each data row. A gated or held tool left in the environment would
    // otherwise be started by the next test, after the object that controls it is gone.
    void cleanup() {
        qunsetenv("GIT");
        qunsetenv("HG");
        MercurialServersSeam::forgetSelection();
    }

    void firstRefreshPublishesTheSnapshot() {
        const auto repository = threeFiles();
        repository->write(QStringLiteral("new.txt"), "fresh\n");
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository->repository());
        // Raised by hand, because setting the repository through the seam is not a switch by the
        // user; the refresh is expected to lower it.
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        QSignalSpy files(&model, &AppModel::filesChanged);
        model.refresh();
        // Read before the event loop runs again: the flag and the title are set inside the call,
        // not when the work begins.
        QCOMPARE(model.isBusy(), true);
        QCOMPARE(model.activity(), QStringLiteral("Refreshing ") + QFileInfo(repository->path()).fileName());
        QTRY_VERIFY(model.activity().isEmpty() && !model.isLoadingDiff());
        // The whole list arrives in one publication, not file by file.
        QCOMPARE(files.count(), 1);
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.isSwitchingRepository(), false);
        const QList<WorkingFile> expected{modified(QStringLiteral("a.txt")),
                                          modified(QStringLiteral("b.txt")),
                                          {QStringLiteral("new.txt"), FileState::untracked}};
        QCOMPARE(model.files(), expected);
        QCOMPARE(model.branch(), QStringLiteral("main"));
        QCOMPARE(model.history().size(), 1);
        QCOMPARE(model.selectedChangeset(), std::optional(model.history().first()));
        // The three selections start out differently: a.txt, b.txt and new.txt are all ticked,
        // while the list selection and the shown file are a.txt alone.
        QCOMPARE(model.selectedFilePaths(), paths({"a.txt", "b.txt", "new.txt"}));
        QCOMPARE(model.selectedFile(), std::optional(expected.first()));
        QCOMPARE(model.selectedChangeFiles(), QSet<WorkingFile>{expected.first()});
        QVERIFY2(model.diff().text.contains(QStringLiteral("+two")), qPrintable(model.diff().text));
        QVERIFY(!model.presentedError());
    }

    void mercurialRefreshAndDiff() {
        ScratchRepository repository(RepositoryKind::mercurial);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("a.txt"), "two\n");
        repository.write(QStringLiteral("new.txt"), "fresh\n");
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        refreshAndSettle(model);
        const QList<WorkingFile> expected{modified(QStringLiteral("a.txt")),
                                          {QStringLiteral("new.txt"), FileState::untracked}};
        QCOMPARE(model.files(), expected);
        // The name Mercurial gives to the branch of a repository in which no branch was named.
        QCOMPARE(model.branch(), QStringLiteral("default"));
        QCOMPARE(model.history().size(), 1);
        QVERIFY2(model.diff().text.contains(QStringLiteral("+two")), qPrintable(model.diff().text));

        // new.txt is untracked, so there is no earlier version to compare with; its content is
        // expected as added lines all the same.
        model.selectFile(expected.last());
        QTRY_COMPARE(model.isLoadingDiff(), false);
        QVERIFY2(model.diff().text.contains(QStringLiteral("+fresh")), qPrintable(model.diff().text));
        QVERIFY(!model.presentedError());
    }

    // Selecting a repository tells the backends: a Mercurial repository left for another keeps one of the
    // servers its refresh read on.
    void leftMercurialRepositoryKeepsOneServer() {
        // With plain hg each command is a process that ends by itself, so there would be no
        // servers to count.
        if (test::runsPlainHg())
            QSKIP("no command servers");
        ScratchRepository left(RepositoryKind::mercurial);
        for (const char* name : {"a/one.txt", "b/two.txt", "c/three.txt"})
            left.write(QString::fromUtf8(name), "one\n");
        left.commitAll(QStringLiteral("First"));
        left.write(QStringLiteral("b/two.txt"), "two\n");
        const auto next = threeFiles();
        test::SealedServices services;
        AppModel model(services.services());
        // Uses the public selection, not the seam of the other tests, because the step under test
        // is that selecting informs the backends.
        model.selectRepository(left.repository());
        refreshAndSettle(model);
        // More than one server has to be running here, or the fall to one below would prove
        // nothing.
        QVERIFY(MercurialServersSeam::serverProcesses(left.path()).size() > 1);

        model.selectRepository(next->repository());
        refreshAndSettle(model);
        // Retried because the surplus servers may end somewhat later than the refresh of the next
        // repository.
        QTRY_COMPARE(MercurialServersSeam::serverProcesses(left.path()).size(), size_t(1));
    }

    // What the user had selected is carried over to the new snapshot.
    void selectionsCarryOver_data() {
        // The columns give the state planted between two refreshes and the state expected after
        // the second. An empty string stands for no selected or no remembered file. In the first
        // row b.txt alone is ticked, and c.txt, which is newly changed, does not get a tick.
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("expectedTicked");
        QTest::addColumn<QString>("expectedSelected");
        const QStringList all{"a.txt", "b.txt", "c.txt"};
        // Between the two refreshes c.txt is modified too.
        QTest::newRow("ticked files that are still changed stay ticked")
            << QStringList{"b.txt"} << ""
            << "" << QStringList{"b.txt"} << "a.txt";
        QTest::newRow("nothing ticked ticks everything") << QStringList{} << ""
                                                         << "" << all << "a.txt";
        // gone.txt is not among the changed files, so no tick survives; that counts as nothing
        // ticked, and a.txt, b.txt and c.txt are all ticked.
        QTest::newRow("only gone files ticked ticks everything") << QStringList{"gone.txt"} << ""
                                                                 << "" << all << "a.txt";
        // The selected file wins over the remembered one: b.txt stays although c.txt is
        // remembered.
        QTest::newRow("selected file stays") << all << "b.txt"
                                             << "c.txt" << all << "b.txt";
        QTest::newRow("remembered file when none is selected") << all << ""
                                                               << "c.txt" << all << "c.txt";
        QTest::newRow("remembered file no longer changed") << all << ""
                                                           << "gone.txt" << all << "a.txt";
        // The remembered file counts when none is selected. Here one was selected and is gone, so
        // the choice falls on the first changed file, a.txt, and not on c.txt.
        QTest::newRow("selected file no longer changed") << all << "gone.txt"
                                                         << "c.txt" << all << "a.txt";
    }
    void selectionsCarryOver() {
        QFETCH(QStringList, ticked);
        QFETCH(QString, selected);
        QFETCH(QString, remembered);
        QFETCH(QStringList, expectedTicked);
        QFETCH(QString, expectedSelected);
        const auto repository = threeFiles();
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository->repository());
        refreshAndSettle(model);
        // Done between the refreshes, so the second snapshot has three changed files where the
        // first had two.
        repository->write(QStringLiteral("c.txt"), "two\n");

        // Planted after the first refresh, which makes selections of its own: it ticks everything
        // and selects a.txt.
        model.setSelectedFilePaths(QSet<QString>(ticked.cbegin(), ticked.cend()));
        AppModelTaskSeam::setSelectedFile(model, selected.isEmpty() ? std::nullopt
                                                                    : std::optional(modified(selected)));
        // Cleared so that the list selection checked at the end has to be derived from the
        // selected file and cannot be left over.
        AppModelTaskSeam::assignSelectedChangeFiles(model, {});
        if (!remembered.isEmpty())
            model.rememberSelectedFile(modified(remembered), repository->repository());
        refreshAndSettle(model);

        QCOMPARE(model.selectedFilePaths(), QSet<QString>(expectedTicked.cbegin(), expectedTicked.cend()));
        // The file selected may come from any of three sources, but the list selection and the
        // diff have to follow it in each row.
        QCOMPARE(model.selectedFile(), std::optional(modified(expectedSelected)));
        QCOMPARE(model.selectedChangeFiles(), QSet<WorkingFile>{modified(expectedSelected)});
        QVERIFY2(model.diff().text.contains(expectedSelected), qPrintable(model.diff().text));
    }

    // Selected objects are values from an older snapshot. After a refresh they have to be replaced
    // by their counterparts in the new one: files are found by path and history entries by node.
    void selectedEntriesAreMatchedAnew() {
        const auto repository = threeFiles();
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository->repository());
        refreshAndSettle(model);
        const Changeset first = model.history().first();

        // The list selection and the selected file keep their paths, with the new state letters.
        AppModelTaskSeam::assignSelectedChangeFiles(model, {modified(QStringLiteral("b.txt"))});
        AppModelTaskSeam::setSelectedFile(model, modified(QStringLiteral("b.txt")));
        // Deleting the file keeps its path in the list but turns its state from modified to
        // removed. A comparison of whole values would lose the selection here.
        repository->remove(QStringLiteral("b.txt"));
        refreshAndSettle(model);
        const WorkingFile removedB{QStringLiteral("b.txt"), FileState::removed};
        QVERIFY2(model.files().contains(removedB), "b.txt should be listed as removed");
        QCOMPARE(model.selectedChangeFiles(), QSet<WorkingFile>{removedB});
        QCOMPARE(model.selectedFile(), std::optional(removedB));
        QVERIFY2(model.diff().text.contains(QStringLiteral("-one")), qPrintable(model.diff().text));

        // A history entry is found again by node; a node that left the history falls back to the newest.
        repository->commitAll(QStringLiteral("Second"));
        // The entry taken before the second commit is now the older of two, so keeping it differs
        // from falling back to the newest.
        model.setSelectedChangeset(first);
        refreshAndSettle(model);
        QCOMPARE(model.history().size(), 2);
        // The node alone is compared, as the other fields of an entry may change from one reading
        // to the next.
        QCOMPARE(model.selectedChangeset()->node, first.node);
        // A copy that differs from a real entry in its node alone, so a match by any other field
        // would be noticed.
        Changeset vanished = first;
        vanished.node = QStringLiteral("0000000000000000000000000000000000000000");
        model.setSelectedChangeset(vanished);
        refreshAndSettle(model);
        QCOMPARE(model.selectedChangeset(), std::optional(model.history().first()));
        // Makes sure that the fallback chose the newest entry and did not find the older one again
        // through its remaining fields.
        QVERIFY(model.history().first().node != first.node);
    }

    void noChangedFilesLeft_data() {
        QTest::addColumn<WorkspaceTab>("tab");
        QTest::newRow("Changes clears the diff") << WorkspaceTab::changes;
        QTest::newRow("History leaves the diff") << WorkspaceTab::history;
    }
    void noChangedFilesLeft() {
        QFETCH(WorkspaceTab, tab);
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.setTab(tab);
        // The working copy is clean, so this selection is out of date from the start and the
        // refresh has to clear it.
        AppModelTaskSeam::setSelectedFile(model, modified(QStringLiteral("a.txt")));
        refreshAndSettle(model);
        // On History the entry's files load as well; let them land before looking at the pane.
        QTRY_VERIFY(model.activity().isEmpty());
        QVERIFY(model.files().isEmpty());
        QCOMPARE(model.selectedFilePaths(), QSet<QString>());
        QVERIFY(!model.selectedFile());
        // On the Changes tab the pane belonged to the file that is gone. On the History tab it
        // belongs to the entry, whose a.txt was added by the first commit, so it must not be
        // cleared.
        if (tab == WorkspaceTab::changes)
            QCOMPARE(model.diff(), PresentedDiffDocument::empty());
        else
            QCOMPARE(model.changesetFiles(),
                     (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::added}}));
    }

    // The selection moves while the refresh runs; the result counts only for the repository selected when
    // it arrives (path and kind).
    void resultAgainstTheSelectionOfItsArrival_data() {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("applied");
        QTest::newRow("another repository") << "other" << false;
        QTest::newRow("same path, other kind") << "other kind" << false;
        QTest::newRow("A, B, then A again") << "back" << true;
    }
    // The refresh starts for the first repository and its git waits at the gate while the
    // selection moves on. Opening the gate lets the result arrive under the final selection.
    void resultAgainstTheSelectionOfItsArrival() {
        QFETCH(QString, then);
        QFETCH(bool, applied);
        const auto first = threeFiles();
        ScratchRepository second(RepositoryKind::git);
        // Set before the model is built and refreshed, so that the first command already meets the
        // closed gate.
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        test::SealedServices services;
        AppModel model(services.services());

        AppModelTaskSeam::setSelectedRepository(model, first->repository());
        model.refresh();
        AppModelTaskSeam::setSelectedRepository(model, second.repository());
        if (then == QStringLiteral("other kind"))
            AppModelTaskSeam::setSelectedRepository(model,
                                                    Repository{first->path(), RepositoryKind::mercurial});
        // The selection has moved twice but equals the one the refresh was started for. The result
        // is applied: what counts is the value on arrival, not whether the selection moved.
        if (then == QStringLiteral("back"))
            AppModelTaskSeam::setSelectedRepository(model, first->repository());
        // Raised after the last move, so that its fall shows that the result was applied and its
        // staying up shows that it was dropped.
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        git.open();
        QTRY_VERIFY(model.activity().isEmpty() && !model.isLoadingDiff());
        // The two files are a.txt and b.txt. When the result is dropped, the list and the branch
        // keep the values of a model that has read nothing, an empty list and "default".
        QCOMPARE(model.files().size(), applied ? 2 : 0);
        QCOMPARE(model.isSwitchingRepository(), !applied);
        QCOMPARE(model.branch(), applied ? QStringLiteral("main") : QStringLiteral("default"));
    }

    // Switching back to a repository refreshed a moment ago shows its history without reading it again.
    void switchingBackReadsNoHistoryAgain() {
        const auto first = threeFiles();
        const auto second = threeFiles();
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, first->repository());
        refreshAndSettle(model);
        const QList<Changeset> history = model.history();
        // The other repository is read in between, so the first one's history has to be kept apart
        // from the one on display.
        AppModelTaskSeam::setSelectedRepository(model, second->repository());
        refreshAndSettle(model);

        // Created after both repositories have been read, so the recorded commands are those of
        // the switch back.
        const test::RecordingGit git;
        AppModelTaskSeam::setSelectedRepository(model, first->repository());
        refreshAndSettle(model);
        QCOMPARE(model.history(), history);
        // Other commands may run, since the working copy can have changed; what must not appear is
        // a command that reads the log.
        for (const QString& command : git.commands())
            QVERIFY2(!command.startsWith(QStringLiteral("log ")), qPrintable(command));
    }

    // A refresh that read the working copy before an operation changed it ends after the operation's own
    // refresh has been applied: its older snapshot is dropped.
    void olderRefreshNeverOverwritesANewerOne_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("operation");
        // The paths listed once the operation's own refresh has been applied. The late snapshot
        // would bring back tracked.txt and build.log together, which is none of these sets.
        QTest::addColumn<QSet<QString>>("after");
        for (const RepositoryKind kind : {RepositoryKind::git, RepositoryKind::mercurial}) {
            const char* tool = kind == RepositoryKind::git ? "git" : "hg";
            const QString ignoreFile = kind == RepositoryKind::git ? ".gitignore" : ".hgignore";
            // Committing or discarding tracked.txt makes it clean, and build.log remains as an
            // untracked file.
            QTest::addRow("%s commit", tool) << kind << "commit" << QSet<QString>{"build.log"};
            QTest::addRow("%s discard", tool) << kind << "discard" << QSet<QString>{"build.log"};
            // The pattern *.log hides build.log, while the ignore file itself turns up as a new
            // untracked file beside the modified tracked.txt.
            QTest::addRow("%s ignore", tool) << kind << "ignore" << QSet<QString>{"tracked.txt", ignoreFile};
        }
    }
    // The order is what is tested: the older refresh is held, the operation runs and its refresh
    // is applied, and then the older one is released. The list must be the same before and after
    // the release.
    void olderRefreshNeverOverwritesANewerOne() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, operation);
        QFETCH(QSet<QString>, after);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("tracked.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("tracked.txt"), "two\n");
        repository.write(QStringLiteral("build.log"), "log\n");
        const bool git = kind == RepositoryKind::git;
        test::HeldListing tool(QString::fromLatin1(git ? "git" : "hg"));
        qputenv(git ? "GIT" : "HG", tool.executable().toUtf8());
        test::ScriptedServices services;
        const auto model = test::modelFor(services, repository);
        QVERIFY(model);
        // Compares paths without states or order, which is enough to tell the snapshots apart.
        const auto listed = [&] {
            QSet<QString> paths;
            for (const WorkingFile& file : model->files())
                paths.insert(file.path);
            return paths;
        };
        QCOMPARE(listed(), paths({"tracked.txt", "build.log"}));

        tool.arm();
        model->refresh();
        // Waits until the older refresh has really reached its listing. An operation started
        // earlier could be seen by both refreshes, and the older snapshot would not be out of
        // date.
        QTRY_VERIFY(tool.isHolding());
        if (operation == QStringLiteral("commit")) {
            // The flag is one value that the first operation to end clears, so another operation ending
            // while the refresh still runs enables the commit.
            AppModelTaskSeam::setIsBusy(*model, false);
            // Ticks tracked.txt alone, so that build.log stays out of the commit and remains
            // listed as the row expects.
            model->setSelectedFilePaths({QStringLiteral("tracked.txt")});
            model->setCommitSummary(QStringLiteral("Second"));
            model->commit();
        } else if (operation == QStringLiteral("discard")) {
            // The answer has to be in place before discardFiles() asks for it, because no user is
            // there to give it.
            services.dialogs->confirm();
            model->discardFiles({{QStringLiteral("tracked.txt"), FileState::modified}});
        } else {
            model->addToIgnoreFile(QStringLiteral("*.log"));
        }
        // The operation's own refresh runs through plain hg while the held one occupies the server.
        QTRY_COMPARE_WITH_TIMEOUT(listed(), after, 30000);
        QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

        tool.release();
        // Waiting for the workers is not enough, as a result reaches the model through the event
        // loop. The posted events are delivered next, so that the old snapshot has had its chance
        // to be applied before the list is compared.
        QVERIFY(workPool().waitForDone(30000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(listed(), after);
        QTRY_VERIFY(model->activity().isEmpty() && !model->isLoadingDiff());
    }

    // Refreshes a folder that is not a repository and follows the failure twice: first with the
    // folder still selected, then with the selection moved on before the failure arrives.
    void failureIsTitledWithTheFolderName() {
        test::SealedServices services;
        AppModel model(services.services());
        ScratchRepository notARepository(RepositoryKind::git, false);
        const Repository repository = notARepository.repository();
        AppModelTaskSeam::setSelectedRepository(model, repository);
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        // Stand for the results of an earlier successful read, which the failure has to clear.
        AppModelTaskSeam::setBranch(model, QStringLiteral("earlier"));
        AppModelTaskSeam::setFiles(model, {modified(QStringLiteral("earlier.txt"))});
        model.refresh();
        QTRY_VERIFY(model.presentedError().has_value());
        QCOMPARE(model.presentedError()->title,
                 QStringLiteral("Refreshing ") + QFileInfo(notARepository.path()).fileName());
        QVERIFY(!model.presentedError()->message.isEmpty());
        QCOMPARE(model.isSwitchingRepository(), false);
        QCOMPARE(model.isBusy(), false);
        // What an earlier read published is not shown beside the failure as if it were still true.
        QCOMPARE(model.branch(), QString());
        QVERIFY(model.files().isEmpty());

        // A failure for a repository that is no longer selected leaves the switching state alone. (Another
        // folder: the same failure of the same one is not alerted again.)
        model.setPresentedError(std::nullopt);
        ScratchRepository another(RepositoryKind::git, false);
        AppModelTaskSeam::setSelectedRepository(model, another.repository());
        model.refresh();
        // Same folder but another kind, which counts as another repository; the running refresh
        // thus belongs to one that is no longer selected.
        AppModelTaskSeam::setSelectedRepository(model, Repository{another.path(), RepositoryKind::mercurial});
        AppModelTaskSeam::setIsSwitchingRepository(model, true);
        // The failure is still alerted after the selection has moved on; it is the switching flag
        // that it may not touch.
        QTRY_VERIFY(model.presentedError().has_value());
        QCOMPARE(model.isSwitchingRepository(), true);
    }

    // A refresh whose result equals what is shown publishes nothing: no list is rebuilt, no row laid out
    // again, no diff shown anew. A change of a file's content still reaches the diff.
    void unchangedRefreshPublishesNothing_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<WorkspaceTab>("tab");
        QTest::newRow("git, Changes") << RepositoryKind::git << WorkspaceTab::changes;
        QTest::newRow("git, History") << RepositoryKind::git << WorkspaceTab::history;
        QTest::newRow("hg, Changes") << RepositoryKind::mercurial << WorkspaceTab::changes;
        QTest::newRow("hg, History") << RepositoryKind::mercurial << WorkspaceTab::history;
    }
    // Settles the model with two refreshes, listens to the signals of all the shown parts, and
    // refreshes a third time with nothing changed. On the Changes tab a fourth refresh follows a
    // change of content.
    void unchangedRefreshPublishesNothing() {
        QFETCH(RepositoryKind, kind);
        QFETCH(WorkspaceTab, tab);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.write(QStringLiteral("b.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("a.txt"), "two\n");
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.setTab(tab);
        refreshAndSettle(model);
        if (tab == WorkspaceTab::history)
            QTRY_VERIFY(model.activity().isEmpty() && !model.changesetFiles().isEmpty() &&
                        !model.isLoadingDiff());
        // An empty pane would make the silence of the diff signal meaningless.
        QVERIFY(!model.diff().text.isEmpty());
        // The second result finds the file the first selected, and on the History tab it becomes the
        // changes list's selection too; from then on nothing differs.
        refreshAndSettle(model);

        using Signal = void (AppModel::*)();
        // The order matters below: the first spy is taken as the one for the files and the last as
        // the one for the diff. A new signal belongs between them.
        const QList<std::pair<const char*, Signal>> shown{
            {"files", &AppModel::filesChanged},
            {"history", &AppModel::historyChanged},
            {"bookmarks", &AppModel::bookmarksChanged},
            {"branch", &AppModel::branchChanged},
            {"remotePaths", &AppModel::remotePathsChanged},
            {"mergeCommitPaths", &AppModel::mergeCommitPathsChanged},
            {"selectedChangeFiles", &AppModel::selectedChangeFilesChanged},
            {"selectedFilePaths", &AppModel::selectedFilePathsChanged},
            {"selectedChangeset", &AppModel::selectedChangesetChanged},
            {"changesetFiles", &AppModel::changesetFilesChanged},
            {"selectedChangesetFile", &AppModel::selectedChangesetFileChanged},
            {"diff", &AppModel::diffChanged},
        };
        // The spies are held by pointer because a QSignalSpy is a QObject and can be neither
        // copied nor moved into the vector.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // The spies are added in the order of the table, so that an index into one finds the
        // matching name in the other for the failure text.
        for (const auto& [name, signal] : shown)
            spies.push_back(std::make_unique<QSignalSpy>(&model, signal));
        refreshAndSettle(model);
        for (size_t index = 0; index < spies.size(); ++index)
            QVERIFY2(spies[index]->isEmpty(), shown[qsizetype(index)].first);

        // The pane shows a committed file on this tab, and the change to the working copy made
        // below would not alter it.
        if (tab == WorkspaceTab::history)
            return;
        // a.txt was modified before and still is, so the file list stays equal and its signal
        // silent; the diff alone differs.
        repository.write(QStringLiteral("a.txt"), "three\n");
        const PresentedDiffDocument before = model.diff();
        refreshAndSettle(model);
        QVERIFY(spies[0]->isEmpty());
        // Exactly one signal: the pane goes straight from the old diff to the new one, with no
        // empty state shown in between.
        QCOMPARE(spies.back()->count(), 1);
        QVERIFY(model.diff().text.contains(QStringLiteral("+three")));
        QVERIFY(model.diff() != before);
    }

    void folderNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/me/project"
                               << "project";
        // Taking the text after the last slash would give an empty name here, so the trailing
        // slash must not count.
        QTest::newRow("trailing slash") << "/home/me/project/"
                                        << "project";
        QTest::newRow("spaces and accents") << "/srv/Mon Dépôt"
                                            << "Mon Dépôt";
        // The root has no last part, so its name is the path itself and not an empty title.
        QTest::newRow("root") << "/"
                              << "/";
    }
    // The function is static and the paths are plain text, so neither a model nor existing folders
    // are needed.
    void folderNames() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(AppModel::folderName(path), name);
    }
};

// Supplies main() for this test program. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(RefreshTest)
#include "tst_Refresh.moc"
