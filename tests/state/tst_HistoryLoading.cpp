/*
 * Drives the model on the History tab against scratch repositories and checks what reaches the
 * file list, the diff pane and the picture preview. A selected entry loads in two steps: its
 * changed files first, then the diff or preview of the first file. The activity text is set while
 * a load runs, so the tests wait for it to empty before they compare results. One test hands
 * results straight to the apply functions as if a load had ended late, and another holds a listing
 * process open while the tab changes. Replacement tools are passed through the process-wide
 * variables GIT and HG, so the order of setting them and starting loads matters.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/LargePictures.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace tandril;
using test::ScratchRepository;

namespace {

// The model with the repository selected and its history loaded, on the History tab.
struct Fixture {
    // Declared before the model because members are built in this order and destroyed in reverse:
    // the model is constructed from the services and goes before them.
    test::SealedServices services;
    AppModel model{services.services()};

    // Returns while the refresh is still running. A test has to let the event loop run, as the
    // QTRY macros do, before it reads any result.
    explicit Fixture(const ScratchRepository& repository) {
        model.setTab(WorkspaceTab::history);
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.refresh();
    }
    // Waits until every load has ended.
    bool settled() const { return model.activity().isEmpty(); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot it is named after. The helper above the slots section is not run as a test.
class HistoryLoadingTest : public QObject {
    Q_OBJECT

    void titles(AppModel& model, QStringList& seen) {
        // The text is copied at the moment of the signal, and a change to the empty text adds
        // nothing, so the list holds the titles in the order they appeared. The lambda refers to
        // the caller's model and list and does not copy them.
        connect(&model, &AppModel::activityChanged, this, [&] {
            if (!model.activity().isEmpty())
                seen.append(model.activity());
        });
    }

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed check, so
    // that a tool set through GIT or HG by one test is not run by the next.
    void cleanup() { test::restoreToolVariables(); }

    void entryLoadsItsFilesAndFirstDiff() {
        ScratchRepository repository(RepositoryKind::git);
        // b.txt is written before a.txt, so the expected order a, b cannot come from the order of
        // writing.
        repository.write(QStringLiteral("b.txt"), "one\n");
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        Fixture f(repository);
        QStringList seen;
        // Connected after the fixture has started its refresh, so the refresh's own title is not
        // among the two compared below.
        titles(f.model, seen);
        // The flag is already up when the spy starts, so the single signal counted below is its
        // fall at the end of the refresh.
        QSignalSpy busy(&f.model, &AppModel::isBusyChanged);
        QTRY_VERIFY(f.settled() && !f.model.changesetFiles().isEmpty());
        QTRY_VERIFY(f.settled());
        const QList<WorkingFile> expected{{QStringLiteral("a.txt"), FileState::added},
                                          {QStringLiteral("b.txt"), FileState::added}};
        QCOMPARE(f.model.changesetFiles(), expected);
        QCOMPARE(f.model.selectedChangesetFile(), std::optional(expected.first()));
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("+++ b/a.txt")),
                 qPrintable(f.model.diff().text));
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("Loading commit files"), QStringLiteral("Loading file diff")}));
        // Only the refresh set the busy flag; the loads never touch it.
        QCOMPARE(busy.count(), 1);

        // Picking another file, then the same entry again: the entry's first file is shown again.
        f.model.selectChangesetFile(expected.last(), *f.model.selectedChangeset());
        QTRY_VERIFY(f.settled() && f.model.diff().text.contains(QStringLiteral("+++ b/b.txt")));
        f.model.selectChangeset(*f.model.selectedChangeset());
        // Checked without a wait in between: choosing an entry empties the list and the pane at
        // once, even when it is the entry already selected. The wait after this can therefore not
        // be met by the old content.
        QCOMPARE(f.model.changesetFiles(), QList<WorkingFile>());
        QCOMPARE(f.model.diff(), PresentedDiffDocument::empty());
        QTRY_VERIFY(f.settled() && f.model.diff().text.contains(QStringLiteral("+++ b/a.txt")));
        QCOMPARE(f.model.selectedChangesetFile(), std::optional(expected.first()));

        // A path that the entry did not change has an empty diff.
        f.model.selectChangesetFile({QStringLiteral("other.txt"), FileState::modified},
                                    *f.model.selectedChangeset());
        QTRY_COMPARE(f.model.diff().text, QStringLiteral("No textual diff is available for this file."));
        // The missing diff is told as text in the pane and raises no alert.
        QVERIFY(!f.model.presentedError());
    }

    void entryWithoutFiles_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("Git") << RepositoryKind::git << "This commit has no changed files.";
        QTest::newRow("Mercurial") << RepositoryKind::mercurial << "This changeset has no changed files.";
    }
    // The entry without files is committed last, and the fixture's refresh selects the newest
    // entry, so no selection by hand is needed. The explanation stands in the diff pane while the
    // list and the selected file stay empty.
    void entryWithoutFiles() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, text);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        if (kind == RepositoryKind::git) {
            // Git refuses a commit without changes unless it is given --allow-empty.
            repository.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                            QStringLiteral("-m"), QStringLiteral("Empty")});
        } else {
            // A changeset that only starts a named branch changes no file.
            repository.hg({QStringLiteral("branch"), QStringLiteral("other")});
            repository.hg({QStringLiteral("commit"), QStringLiteral("-m"), QStringLiteral("Empty")});
        }
        Fixture f(repository);
        QTRY_VERIFY(f.settled() && f.model.selectedChangeset().has_value());
        QTRY_COMPARE(f.model.diff().text, text);
        QVERIFY(f.model.changesetFiles().isEmpty());
        QVERIFY(!f.model.selectedChangesetFile());
        QVERIFY(!f.model.presentedError());
    }

    // Hands results to the model directly, as a load that ended late would. The first three calls
    // differ from what is selected in one respect each: the entry, a field of the entry, and the
    // kind of the repository.
    void resultsForAnotherEntryAreDropped() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("b.txt"), "one\n");
        repository.commitAll(QStringLiteral("Second"));
        Fixture f(repository);
        QTRY_VERIFY(f.settled() && !f.model.changesetFiles().isEmpty());
        const Changeset newest = f.model.history().at(0);
        const Changeset older = f.model.history().at(1);
        const QList<WorkingFile> shown = f.model.changesetFiles();
        const QList<WorkingFile> stale{{QStringLiteral("stale.txt"), FileState::added}};

        f.model.applyChangesetFiles(stale, repository.repository(), older);
        QCOMPARE(f.model.changesetFiles(), shown);
        // A refresh may replace the selected entry by one that differs in any field.
        Changeset retagged = newest;
        retagged.tags = {QStringLiteral("v1")};
        f.model.applyChangesetFiles(stale, repository.repository(), retagged);
        QCOMPARE(f.model.changesetFiles(), shown);
        // Path and entry match here; the kind alone makes the result foreign.
        f.model.applyChangesetFiles(stale, {repository.path(), RepositoryKind::mercurial}, newest);
        QCOMPARE(f.model.changesetFiles(), shown);
        // Repository and entry are the selected ones this time, so it is the file, stale.txt
        // instead of b.txt, that has to get the diff dropped.
        f.model.applyChangesetFileDiff(PresentedDiffDocument(QStringLiteral("stale")),
                                       repository.repository(), newest, stale.first());
        QVERIFY(f.model.diff().text != QStringLiteral("stale"));

        // The newest selection wins even when both loads run at once.
        f.model.selectChangeset(older);
        // The selection emptied the list, so a list with content is the older entry's and not a
        // leftover of the newest.
        QTRY_VERIFY(f.settled() && !f.model.changesetFiles().isEmpty());
        QCOMPARE(f.model.changesetFiles(), (QList<WorkingFile>{{QStringLiteral("a.txt"), FileState::added}}));
    }

    // A committed picture is kept no larger than the pane draws it, with the size it has, as a working
    // file's is.
    void imageFilesOfAnEntry_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("removedInEntry");
        // The size of the picture held in memory, whereas the next column is the size stored in
        // the file. An invalid size in both means that no preview is expected.
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        const int side = AppModel::previewPixels();
        // A default QSize is -1 by -1 and thus invalid, which the test reads as "no preview".
        const QSize none;
        QTest::newRow("image") << test::pngImage(QSize(4, 4)) << false << QSize(4, 4) << QSize(4, 4)
                               << QString();
        QTest::newRow("removed image shows what it was")
            << test::pngImage(QSize(4, 4)) << true << QSize(4, 4) << QSize(4, 4) << QString();
        // A square stays square when scaled down: 7000 × 7000 is kept as side × side, while the
        // reported size remains 7000 × 7000.
        QTest::newRow("7000 × 7000") << test::pngImage(QSize(7000, 7000)) << false << QSize(side, side)
                                     << QSize(7000, 7000) << QString();
        // 16000 × 16000 is 256 million pixels, about 1 GB at four bytes a pixel. The message names
        // the dimensions, unlike that of the next row, where there are none to name.
        QTest::newRow("too large to read")
            << test::emptyBmp(QSize(16000, 16000)) << false << none << none
            << QStringLiteral("This image file could not be previewed.\n\nThe image is too large to read "
                              "(16000 × 16000 pixels).");
        QTest::newRow("bytes that are no image") << QByteArray("text, not pixels\n") << false << none << none
                                                 << QStringLiteral("This image file could not be previewed.");
    }
    void imageFilesOfAnEntry() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, removedInEntry);
        QFETCH(QSize, kept);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        const bool preview = kept.isValid();
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("pic.png"), bytes);
        repository.commitAll(QStringLiteral("Picture"));
        // The newest entry is now the removal, whose own tree no longer has the picture; the
        // preview has to come from the state before it.
        if (removedInEntry) {
            repository.git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("pic.png")});
            repository.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                            QStringLiteral("Gone")});
        }
        Fixture f(repository);
        QStringList seen;
        titles(f.model, seen);
        QTRY_VERIFY(f.settled() && f.model.selectedChangesetFile().has_value());
        // Reading the 7000 × 7000 picture may outlast the five seconds that QTRY_VERIFY waits by
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(f.settled(), 20000);
        // This holds for the row with plain text too, so the preview load is chosen for pic.png
        // without regard to whether its bytes are a picture.
        QCOMPARE(seen.last(), QStringLiteral("Loading icon preview"));
        QCOMPARE(f.model.selectedChangesetFile()->state,
                 removedInEntry ? FileState::removed : FileState::added);
        QCOMPARE(f.model.previewImage().has_value(), preview);
        if (preview) {
            QCOMPARE(f.model.previewImage()->image.size(), kept);
            QCOMPARE(f.model.previewImage()->size, size);
        } else {
            // Without a preview the pane carries the reason as text.
            QCOMPARE(f.model.diff().text, text);
        }
    }

    void failuresCarryTheLoadsTitle_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<bool>("fileLoad");
        QTest::addColumn<QString>("title");
        QTest::newRow("Git files") << RepositoryKind::git << false << "Loading commit files";
        QTest::newRow("Mercurial files") << RepositoryKind::mercurial << false << "Loading changeset files";
        QTest::newRow("file diff") << RepositoryKind::git << true << "Loading file diff";
    }
    // Lets the first loads succeed with the real tool, then swaps in one that fails and repeats
    // either the entry's load or that of its file.
    void failuresCarryTheLoadsTitle() {
        QFETCH(RepositoryKind, kind);
        QFETCH(bool, fileLoad);
        QFETCH(QString, title);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        Fixture f(repository);
        // Both selections are dereferenced below, so they have to exist before the tool is
        // replaced.
        QTRY_VERIFY(f.settled() && f.model.selectedChangesetFile().has_value());
        QTRY_VERIFY(f.settled());

        // The text goes to the error stream and the exit code is not zero; the alert has to carry
        // that text.
        test::ScriptTool broken("echo 'abort: broken' >&2\nexit 5\n");
        qputenv(kind == RepositoryKind::git ? "GIT" : "HG", broken.executable().toUtf8());
        if (fileLoad)
            f.model.selectChangesetFile(*f.model.selectedChangesetFile(), *f.model.selectedChangeset());
        else
            f.model.selectChangeset(*f.model.selectedChangeset());
        QTRY_VERIFY(f.model.presentedError().has_value());
        QCOMPARE(f.model.presentedError()->title, title);
        QVERIFY2(f.model.presentedError()->message.contains(QStringLiteral("abort: broken")),
                 qPrintable(f.model.presentedError()->message));
        QCOMPARE(f.model.isBusy(), false);
        // A failed file load also puts the error into the pane, whereas a failed listing leaves
        // the list and the pane as empty as the selection made them.
        if (fileLoad) {
            QVERIFY2(f.model.diff().text.contains(QStringLiteral("abort: broken")),
                     qPrintable(f.model.diff().text));
        } else {
            QVERIFY(f.model.changesetFiles().isEmpty());
            QCOMPARE(f.model.diff(), PresentedDiffDocument::empty());
        }
    }

    // The diff pane is shared by both tabs. An entry's loads that started on the History tab (shown again,
    // or refreshed there) and end after the Changes tab has been shown must leave its file's diff alone.
    void entryLoadsEndingOnTheChangesTabAreDropped_data() {
        QTest::addColumn<RepositoryKind>("kind");
        // The subcommand at which the replacement tool stops: the one that lists an entry's files
        // for that kind of repository.
        QTest::addColumn<QString>("listing");
        QTest::newRow("git") << RepositoryKind::git << "diff-tree";
        QTest::newRow("mercurial") << RepositoryKind::mercurial << "status";
    }
    void entryLoadsEndingOnTheChangesTabAreDropped() {
        QFETCH(RepositoryKind, kind);
        QFETCH(QString, listing);
        ScratchRepository repository(kind);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        repository.write(QStringLiteral("b.txt"), "one\n");
        repository.commitAll(QStringLiteral("Second"));
        // Gives the tabs different files: the working copy changes a.txt, while the newest entry
        // added b.txt. The name found in the diff then tells which tab it belongs to.
        repository.write(QStringLiteral("a.txt"), "two\n");
        const bool git = kind == RepositoryKind::git;
        test::HeldListing tool(QString::fromLatin1(git ? "git" : "hg"), listing);
        qputenv(git ? "GIT" : "HG", tool.executable().toUtf8());
        test::ScriptedServices services;
        const auto model = test::modelFor(services, repository);
        QVERIFY(model);
        QCOMPARE(model->selectedFile(),
                 std::optional(WorkingFile{QStringLiteral("a.txt"), FileState::modified}));

        // Armed after the model's first reading, so that this one runs through and the next
        // listing is the one held.
        tool.arm();
        model->setTab(WorkspaceTab::history);
        model->selectChangeset(*model->selectedChangeset());
        // Without this wait the tab could change before the listing had started, and nothing would
        // end late.
        QTRY_VERIFY(tool.isHolding());
        model->setTab(WorkspaceTab::changes);
        model->reloadWorkingFileSelection();
        // The working file's diff is complete while the entry's listing is still held, which fixes
        // the order of arrival.
        QTRY_VERIFY(!model->isLoadingDiff() && model->diff().text.contains(QStringLiteral("a.txt")));

        tool.release();
        // The checks below say that something did not happen, so they count only once the released
        // load has ended.
        QTRY_VERIFY(model->activity().isEmpty());
        QVERIFY2(model->diff().text.contains(QStringLiteral("a.txt")), qPrintable(model->diff().text));
        QVERIFY(!model->diff().text.contains(QStringLiteral("b.txt")));
        QVERIFY(!model->previewImage());
        QVERIFY(!model->presentedError());
    }
};

// The macro supplies main(). The class with Q_OBJECT is defined in a source file, so the generated
// moc code has to be included after it.
QTEST_MAIN(HistoryLoadingTest)
#include "tst_HistoryLoading.moc"
