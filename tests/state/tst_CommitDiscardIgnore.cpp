/*
 * Exercises committing, discarding and ignoring files through AppModel, mostly against real git
 * and Mercurial repositories made for the single test. A test prepares the working copy, builds a
 * model with scripted dialogs and trash, calls an action and waits until the model is idle before
 * it looks at the result. Actions run as tasks: the activity text is checked right after the call,
 * while errors, files on disk and the refreshed list are checked after the wait. Dialog answers
 * have to be scripted before the action that asks. Results are read back from the repository as
 * well as from the model, so that the two must agree.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QFile>
#include <QTest>

using namespace tandril;

// Qt Test runs the private slots as tests and calls the slot with the same name plus _data first
// to get its rows. The class has no members, so tests share nothing through it: services, model
// and repository are locals of the test and go away with it.
class CommitDiscardIgnoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the environment is sealed before any
    // repository or model exists.
    void initTestCase() { test::sealEnvironment(); }
    void canCommit();
    void commitWithUntrackedAndMissingFiles_data();
    void commitWithUntrackedAndMissingFiles();
    void mercurialMergeIsCommittedWhole_data();
    void mercurialMergeIsCommittedWhole();
    void mergeTicksWhatItsCommitTakes_data();
    void mergeTicksWhatItsCommitTakes();
    void discardQuestion_data();
    void discardQuestion();
    void discardRestoresAndTrashes_data();
    void discardRestoresAndTrashes();
    void mercurialDiscardNamesFilesLiterally();
    void trashFailureStopsTheRemainingMoves();
    void ignore_data();
    void ignore();
};

// Walks canCommit through its conditions one at a time: a summary that is not blank, a ticked file
// that is really in the list, and no running task. The seam sets the file list and the busy flag
// directly, so no repository is needed.
void CommitDiscardIgnoreTest::canCommit() {
    test::ScriptedServices services;
    const auto model = services.makeModel();
    AppModelTaskSeam::setFiles(
        *model, {{QStringLiteral("a"), FileState::modified}, {QStringLiteral("b"), FileState::untracked}});
    // The path "gone" is ticked but not listed, as when a file vanishes between two refreshes.
    // checkedFiles goes by the list, so only "b" comes back.
    model->setSelectedFilePaths({QStringLiteral("b"), QStringLiteral("gone")});
    QCOMPARE(model->checkedFiles(model->files()),
             (QList<WorkingFile>{{QStringLiteral("b"), FileState::untracked}}));
    // A summary of spaces and line breaks counts as empty, and a filled description does not make
    // up for it.
    model->setCommitSummary(QStringLiteral(" \n "));
    model->setCommitDescription(QStringLiteral("body"));
    QVERIFY(!model->canCommit());
    model->setCommitSummary(QStringLiteral("Fix"));
    model->setCommitDescription(QString());
    QVERIFY(model->canCommit());
    AppModelTaskSeam::setIsBusy(*model, true);
    QVERIFY(!model->canCommit());
    AppModelTaskSeam::setIsBusy(*model, false);
    model->setSelectedFilePaths({});
    QVERIFY(!model->canCommit());
    // Nothing is selected: committing does nothing.
    model->setSelectedFilePaths({QStringLiteral("a")});
    // The file is ticked and the summary is still "Fix", so canCommit's conditions are met. What
    // is not selected is a repository: commit has to check that for itself, and the empty activity
    // shows that no task began.
    model->commit();
    QCOMPARE(model->activity(), QString());
}

void CommitDiscardIgnoreTest::commitWithUntrackedAndMissingFiles_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::newRow("git") << RepositoryKind::git;
    QTest::newRow("mercurial") << RepositoryKind::mercurial;
}

void CommitDiscardIgnoreTest::commitWithUntrackedAndMissingFiles() {
    QFETCH(RepositoryKind, kind);
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("kept.txt"), "1\n");
    repository.write(QStringLiteral("deleted.txt"), "2\n");
    repository.commitAll(QStringLiteral("base"));
    // Removed from disk without telling git or hg, so the commit itself has to record the
    // deletion. In the same way "new file.txt" has to be added by the commit, and its space checks
    // that paths are passed whole.
    repository.remove(QStringLiteral("deleted.txt"));
    repository.write(QStringLiteral("kept.txt"), "1 changed\n");
    repository.write(QStringLiteral("new file.txt"), "3\n");
    repository.write(QStringLiteral("left out.txt"), "4\n");

    test::ScriptedServices services;
    services.defaults().setString(AppModel::commitUsernameKey,
                                  QStringLiteral("Ann Example <ann@example.com>"));
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    QCOMPARE(model->files().size(), 4);
    // Starts from the ticks the model set on loading and takes one away. The other three paths
    // must therefore be ticked already, or they would still be listed after the commit.
    QSet<QString> ticked = model->selectedFilePaths();
    ticked.remove(QStringLiteral("left out.txt"));
    model->setSelectedFilePaths(ticked);
    model->setCommitSummary(QStringLiteral("Second"));
    model->setCommitDescription(QStringLiteral("With a body"));
    model->commit();
    // Must come before the wait: commit sets the activity at once, and it describes the task only
    // while that runs.
    QCOMPARE(model->activity(), QStringLiteral("Committing changes"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // A successful commit clears the draft, so the same message is not offered again for the next
    // one.
    QCOMPARE(model->commitSummary(), QString());
    QCOMPARE(model->commitDescription(), QString());
    QCOMPARE(model->files(), (QList<WorkingFile>{{QStringLiteral("left out.txt"), FileState::untracked}}));
    // Both commands print author, a bar and the full message, so one expected value serves both
    // rows. The message is the summary, an empty line and the description. The result is trimmed
    // because git log ends its output with a line break.
    const QByteArray author =
        kind == RepositoryKind::git
            ? repository.git(
                  {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%an <%ae>|%B")})
            : repository.hg({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("."),
                             QStringLiteral("-T"), QStringLiteral("{author}|{desc}")});
    QCOMPARE(author.trimmed(), QByteArray("Ann Example <ann@example.com>|Second\n\nWith a body"));
}

void CommitDiscardIgnoreTest::mercurialMergeIsCommittedWhole_data() {
    QTest::addColumn<bool>("conflict");
    QTest::newRow("clean merge") << false;
    QTest::newRow("conflict resolved with hg resolve -m") << true;
}

// Mercurial refuses to commit a merge when file names are given, so the model cannot pass the
// ticked paths to the commit as it might otherwise. The test makes two heads, merges them, adds an
// untracked file and expects one commit with both parents.
void CommitDiscardIgnoreTest::mercurialMergeIsCommittedWhole() {
    QFETCH(bool, conflict);
    test::ScratchRepository repository(RepositoryKind::mercurial);
    repository.write(QStringLiteral("a.txt"), "base\n");
    const QString base = repository.commitAll(QStringLiteral("base"));
    // Both sides change a.txt in the conflict row. In the clean row they add different files,
    // theirs.txt and mine.txt, which merge without help.
    repository.write(conflict ? QStringLiteral("a.txt") : QStringLiteral("theirs.txt"), "theirs\n");
    const QString theirs = repository.commitAll(QStringLiteral("theirs"));
    repository.hg({QStringLiteral("bookmark"), QStringLiteral("theirs")});
    // Going back to base makes the next commit a second head beside "theirs"; without it "mine"
    // would be a child of "theirs" and there would be nothing to merge.
    repository.hg({QStringLiteral("update"), QStringLiteral("--quiet"), QStringLiteral("--rev"), base});
    repository.write(conflict ? QStringLiteral("a.txt") : QStringLiteral("mine.txt"), "mine\n");
    const QString mine = repository.commitAll(QStringLiteral("mine"));
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);

    services.dialogs->confirm();
    model->mergeIntoCurrentBranch();
    QVERIFY(test::waitUntilIdle(*model));
    if (conflict) {
        QVERIFY(model->presentedError()); // stopped at the conflict
        // Cleared so that the check after the commit can only see a new error.
        model->setPresentedError(std::nullopt);
        repository.write(QStringLiteral("a.txt"), "resolved\n");
        repository.hg({QStringLiteral("resolve"), QStringLiteral("--mark"), QStringLiteral("a.txt")});
        // Left in place, the backup would be one more untracked file, and as every listed path is
        // ticked below it would end up in the merge commit.
        QFile::remove(repository.filePath(QStringLiteral("a.txt.orig"))); // hg's backup of the conflict
    }
    repository.write(QStringLiteral("new.txt"), "added with the merge\n");
    // The files were changed behind the model's back, so its list is out of date until it is
    // refreshed.
    model->refresh();
    QVERIFY(test::waitUntilIdle(*model));
    QSet<QString> every;
    for (const WorkingFile& file : model->files())
        every.insert(file.path);
    QVERIFY(every.contains(QStringLiteral("new.txt")));
    model->setSelectedFilePaths(every);
    model->setCommitSummary(QStringLiteral("Merge theirs"));
    model->commit();
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // The first parent is the commit that was checked out, the second the one merged in. A commit
    // that lost the merge would show a null id as its second parent.
    QCOMPARE(repository.hg({QStringLiteral("log"), QStringLiteral("-r"), QStringLiteral("."),
                            QStringLiteral("-T"), QStringLiteral("{p1node} {p2node} {desc}")}),
             (mine + u' ' + theirs + QStringLiteral(" Merge theirs")).toUtf8());
    // Empty status also rules out untracked files, so new.txt was added and committed with the
    // merge.
    QCOMPARE(repository.hg({QStringLiteral("status")}), QByteArray());
    QVERIFY(model->files().isEmpty());
}

namespace {

// Sorted so that the comparison with the expected lists does not depend on the model's order.
QStringList sortedPaths(const QList<WorkingFile>& files) {
    QStringList paths = pathsOf(files);
    paths.sort();
    return paths;
}

// The files the last commit changed against its first parent.
QStringList committedPaths(const test::ScratchRepository& repository) {
    // Naming both trees gives git a plain comparison with the first parent; given a merge commit
    // alone, diff-tree would not list it that way. The -r option makes it go down into folders.
    // The hg command compares the same two revisions.
    const QByteArray listing =
        repository.kind() == RepositoryKind::git
            ? repository.git({QStringLiteral("diff-tree"), QStringLiteral("--no-commit-id"),
                              QStringLiteral("--name-only"), QStringLiteral("-r"), QStringLiteral("HEAD^1"),
                              QStringLiteral("HEAD")})
            : repository.hg({QStringLiteral("status"), QStringLiteral("--no-status"), QStringLiteral("--rev"),
                             QStringLiteral("p1(.)"), QStringLiteral("--rev"), QStringLiteral(".")});
    // The output ends with a line break, which would otherwise yield an empty last path.
    QStringList paths = QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts);
    paths.sort();
    return paths;
}

} // namespace

void CommitDiscardIgnoreTest::mergeTicksWhatItsCommitTakes_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<QStringList>("committed");
    // git's merge commit takes what the merge staged and the ticked files; hg's takes every tracked change.
    QTest::newRow("git") << RepositoryKind::git << QStringList{"a.txt", "c.txt", "n.txt"};
    // b.txt tells the rows apart: it is edited during the merge but neither staged nor ticked.
    // a.txt and n.txt come in with the merge, and c.txt is ticked.
    QTest::newRow("hg") << RepositoryKind::mercurial << QStringList{"a.txt", "b.txt", "c.txt", "n.txt"};
}

// A merge stopped at a conflict, which the user resolves outside; only an untracked file was ticked before.
// The ticks and the count then say what the commit records, and an untracked file left unticked stays out.
void CommitDiscardIgnoreTest::mergeTicksWhatItsCommitTakes() {
    QFETCH(RepositoryKind, kind);
    QFETCH(QStringList, committed);
    const bool git = kind == RepositoryKind::git;
    test::ScratchRepository repository(kind);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        repository.write(QString::fromLatin1(name), "base\n");
    repository.commitAll(QStringLiteral("base"));
    // Gives each file its part: a.txt changes on one side only and merges cleanly, n.txt is new,
    // c.txt also changes in the next commit and so conflicts, and b.txt is left alone by both
    // sides.
    repository.commitOnBranch(QStringLiteral("theirs"), {{QStringLiteral("a.txt"), "theirs\n"},
                                                         {QStringLiteral("c.txt"), "theirs\n"},
                                                         {QStringLiteral("n.txt"), "new with theirs\n"}});
    repository.write(QStringLiteral("c.txt"), "mine\n");
    repository.commitAll(QStringLiteral("mine"));
    repository.write(QStringLiteral("untracked.txt"), "never committed\n");

    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    QCOMPARE(model->selectedFilePaths(), QSet<QString>{QStringLiteral("untracked.txt")});

    // Outside Tandril: the merge stops at c.txt, which is then resolved; b.txt changes besides.
    if (git) {
        // A merge that stops at a conflict exits with an error, which the helper throws. Expecting
        // it proves that the conflict really happened.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            repository.git({QStringLiteral("merge"), QStringLiteral("--quiet"), QStringLiteral("theirs")}));
        // Only the file is rewritten; without git add the index still holds c.txt as unmerged.
        // That is why it has to be ticked to get into the commit.
        repository.write(QStringLiteral("c.txt"), "resolved\n");
    } else {
        // The built-in :merge tool works without asking and leaves conflicts unresolved, so no
        // merge program set up on the machine can open or settle them.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, repository.hg({QStringLiteral("merge"), QStringLiteral("--config"),
                                               QStringLiteral("ui.merge=:merge"), QStringLiteral("theirs")}));
        repository.write(QStringLiteral("c.txt"), "resolved\n");
        repository.hg({QStringLiteral("resolve"), QStringLiteral("--mark"), QStringLiteral("c.txt")});
        QFile::remove(repository.filePath(QStringLiteral("c.txt.orig")));
    }
    repository.write(QStringLiteral("b.txt"), "changed besides\n");
    model->refresh();
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // The user ticks the resolved file where it is no part of the merge yet, and unticks the rest.
    QSet<QString> ticked = {QStringLiteral("c.txt")};
    model->setSelectedFilePaths(ticked);
    // Only c.txt was ticked, yet the checked files must include what the merge commit takes
    // anyway. For git that is a.txt, c.txt and n.txt; untracked.txt stays out for both kinds.
    QCOMPARE(sortedPaths(model->checkedFiles(model->files())), committed);
    model->setCommitSummary(QStringLiteral("Merge theirs"));
    model->commit();
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));

    // The same list as before the commit, so what the ticks promised is what was recorded.
    QCOMPARE(committedPaths(repository), committed);
    QVERIFY(model->files().contains(WorkingFile{QStringLiteral("untracked.txt"), FileState::untracked}));
}

void CommitDiscardIgnoreTest::discardQuestion_data() {
    QTest::addColumn<QList<WorkingFile>>("files");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const WorkingFile untracked{QStringLiteral("new.txt"), FileState::untracked};
    // Modified, added and missing files all count as tracked, so together they get the wording for
    // restored files.
    const WorkingFile a{QStringLiteral("a"), FileState::modified}, b{QStringLiteral("b"), FileState::added},
        c{QStringLiteral("c"), FileState::missing};
    QTest::newRow("one untracked") << QList{untracked} << "Discard changes to “new.txt”?"
                                   << "The untracked file will be moved to the Trash.";
    QTest::newRow("two untracked") << QList{untracked,
                                            WorkingFile{QStringLiteral("n2"), FileState::untracked}}
                                   << "Discard changes to 2 selected files?"
                                   << "The untracked files will be moved to the Trash.";
    QTest::newRow("one tracked") << QList{a} << "Discard changes to “a”?"
                                 << "The file will be restored to its last committed state.";
    QTest::newRow("three tracked") << QList{a, b, c} << "Discard changes to 3 selected files?"
                                   << "The files will be restored to their last committed state.";
    QTest::newRow("both")
        << QList{a, untracked} << "Discard changes to 2 selected files?"
        << "Tracked files will be restored to their last committed state. Untracked files will "
           "be moved to the Trash.";
    // Counting entries instead of distinct paths would ask about "2 selected files" here.
    QTest::newRow("one path twice counts once") << QList{a, a} << "Discard changes to “a”?"
                                                << "The file will be restored to its last committed state.";
}

void CommitDiscardIgnoreTest::discardQuestion() {
    QFETCH(QList<WorkingFile>, files);
    QFETCH(QString, title);
    QFETCH(QString, message);
    test::ScriptedServices services;
    const auto model = services.makeModel();
    model->discardFiles(files);
    QVERIFY(services.dialogs->alerts.isEmpty()); // nothing selected: no question
    AppModelTaskSeam::setSelectedRepository(*model,
                                            Repository{QStringLiteral("/nowhere"), RepositoryKind::git});
    // Cancelling keeps the discard from starting, so the path /nowhere does not have to exist. The
    // single alert afterwards also confirms that the earlier call, made without a repository,
    // asked nothing.
    services.dialogs->cancel();
    model->discardFiles(files);
    QCOMPARE(services.dialogs->alerts.size(), 1);
    const AlertRequest& asked = services.dialogs->alerts.constFirst();
    QCOMPARE(asked.messageText, title);
    QCOMPARE(asked.informativeText, message);
    QCOMPARE(asked.buttons, QStringList({"Discard", "Cancel"}));
    QCOMPARE(model->activity(), QString());
}

void CommitDiscardIgnoreTest::discardRestoresAndTrashes_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::newRow("git") << RepositoryKind::git;
    QTest::newRow("mercurial") << RepositoryKind::mercurial;
}

void CommitDiscardIgnoreTest::discardRestoresAndTrashes() {
    QFETCH(RepositoryKind, kind);
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("tracked.txt"), "original\n");
    repository.commitAll(QStringLiteral("base"));
    repository.write(QStringLiteral("tracked.txt"), "edited\n");
    repository.write(QStringLiteral("junk.txt"), "junk\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    QCOMPARE(model->files().size(), 2);

    services.dialogs->confirm();
    // Passes one tracked and one untracked file together, so a single discard has to take both
    // routes: restore the first from the last commit and move the second to the trash.
    model->discardFiles(model->files());
    QCOMPARE(model->activity(), QStringLiteral("Discarding changes"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(repository.read(QStringLiteral("tracked.txt")), QByteArray("original\n"));
    QVERIFY(!QFile::exists(repository.filePath(QStringLiteral("junk.txt"))));
    // Comparing the whole list also shows that the tracked file was not sent to the trash.
    QCOMPARE(services.trash->moved, QStringList{repository.filePath(QStringLiteral("junk.txt"))});
    // hg revert keeps a .orig copy of an edited file unless told not to; such a copy would turn up
    // as a new untracked file.
    QVERIFY(!QFile::exists(repository.filePath(QStringLiteral("tracked.txt.orig"))));
    QVERIFY(model->files().isEmpty()); // refreshed
}

// Mercurial reads a name starting with "glob:" as a pattern, so a file really called that has to
// be passed in a form that is taken literally.
void CommitDiscardIgnoreTest::mercurialDiscardNamesFilesLiterally() {
    test::ScratchRepository repository(RepositoryKind::mercurial);
    repository.write(QStringLiteral("glob:*.txt"), "pattern-like name\n");
    repository.write(QStringLiteral("other.txt"), "other\n");
    repository.commitAll(QStringLiteral("base"));
    repository.write(QStringLiteral("glob:*.txt"), "edited\n");
    repository.write(QStringLiteral("other.txt"), "edited\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    services.dialogs->confirm();
    model->discardFiles({{QStringLiteral("glob:*.txt"), FileState::modified}});
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(repository.read(QStringLiteral("glob:*.txt")), QByteArray("pattern-like name\n"));
    // This is the check that tells the two readings apart. As a pattern, *.txt matches both names,
    // so glob:*.txt would be restored either way, but other.txt would lose its edit too.
    QCOMPARE(repository.read(QStringLiteral("other.txt")), QByteArray("edited\n"));
}

// Both files are untracked, so discarding means two moves to the trash. The first is refused, and
// the second must then not be tried. This relies on the list giving a.txt before b.txt.
void CommitDiscardIgnoreTest::trashFailureStopsTheRemainingMoves() {
    test::ScratchRepository repository(RepositoryKind::git);
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.write(QStringLiteral("b.txt"), "b\n");
    test::ScriptedServices services;
    services.trash->refused = {repository.filePath(QStringLiteral("a.txt"))};
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    services.dialogs->confirm();
    model->discardFiles(model->files());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY(model->presentedError());
    // The error carries the title of the action that failed, the same text the activity shows
    // while it runs.
    QCOMPARE(model->presentedError()->title, QStringLiteral("Discarding changes"));
    QVERIFY(QFile::exists(repository.filePath(QStringLiteral("a.txt"))));
    QVERIFY(QFile::exists(repository.filePath(QStringLiteral("b.txt"))));
    // Had the loop gone on after the refusal, b.txt would be recorded here.
    QVERIFY(services.trash->moved.isEmpty());
}

void CommitDiscardIgnoreTest::ignore_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::newRow("git") << RepositoryKind::git << "Updating .gitignore"
                         << ".gitignore";
    QTest::newRow("mercurial") << RepositoryKind::mercurial << "Updating .hgignore"
                               << ".hgignore";
}

void CommitDiscardIgnoreTest::ignore() {
    QFETCH(RepositoryKind, kind);
    QFETCH(QString, title);
    QFETCH(QString, file);
    test::ScratchRepository repository(kind);
    repository.write(QStringLiteral("build.log"), "log\n");
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    QCOMPARE(model->files().size(), 1);
    model->addToIgnoreFile(QStringLiteral("*.log"));
    QCOMPARE(model->activity(), title);
    QVERIFY(model->isBusy());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    // Finding the text is not enough, above all for Mercurial, which reads ignore lines as regular
    // expressions unless a syntax is given. That build.log leaves the list below shows the pattern
    // works as a glob.
    QVERIFY(repository.read(file).contains("*.log"));
    // Refreshed: the log is gone from the list, the ignore file is new.
    QCOMPARE(model->files(), (QList<WorkingFile>{{file, FileState::untracked}}));
}

// Runs the tests with a QCoreApplication, which gives the model's tasks an event loop without
// needing a display.
QTEST_GUILESS_MAIN(CommitDiscardIgnoreTest)
#include "tst_CommitDiscardIgnore.moc"
