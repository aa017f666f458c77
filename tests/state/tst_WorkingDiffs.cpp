/*
 * Runs AppModel's loading of file diffs and image previews against scratch repositories and checks
 * what the pane, the flags and the alert end up holding. Most tests start from a Fixture, whose
 * changed files are put into the model through AppModelTaskSeam, then make a selection and wait on
 * the model's state with QTRY macros, because results arrive through the event loop. Where a load
 * has to stand still, the GIT variable names a gated tool that holds its processes until open(),
 * so a test can change the selection in between. The variable belongs to the whole process, so
 * cleanup() takes it away again after each test.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/LargePictures.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/Watchdog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace tandril;
using test::ScratchRepository;

namespace {

// The files in the Fixture's list all have this state, so tests can name one by its path alone.
WorkingFile modified(const QString& path) {
    return {path, FileState::modified};
}

// a.txt, b.txt and c.txt committed, then each changed; the model has it selected and its files listed.
struct Fixture {
    // Member order matters: the model's initializer calls services.services(), so services must be
    // built before it. Destruction runs the other way, so the model goes first, while the
    // repository folder and the services still exist.
    ScratchRepository repository{RepositoryKind::git};
    test::SealedServices services;
    AppModel model{services.services()};

    Fixture() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            repository.write(QString::fromUtf8(name), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // Each file's new line carries its own name, so finding "+two b.txt" in a diff proves that
        // the diff is b.txt's and not a neighbour's.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            repository.write(QString::fromUtf8(name), QByteArray("two ") + name + "\n");
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        // The list is given, not read from the repository, so a test can let the list and the
        // files on disk disagree, as emptyDiffSaysSo() does.
        AppModelTaskSeam::setFiles(model,
                                   {modified(QStringLiteral("a.txt")), modified(QStringLiteral("b.txt")),
                                    modified(QStringLiteral("c.txt"))});
    }
};

} // namespace

// Qt Test runs each private slot as a test, once for each row when a slot of the same name with
// _data exists. Each test builds its own model, so nothing carries over except the process
// environment.
class WorkingDiffsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each data row, also when a check failed and the test
    // returned early. Without it the next test would run with a GIT that names a tool whose object
    // has already been destroyed.
    void cleanup() { qunsetenv("GIT"); }

    void loadsTheSelectedFilesDiff() {
        Fixture f;
        bool indicatorShown = false;
        // Collected through the signal, because an indicator that came and went between two checks
        // would not show in its final value.
        connect(&f.model, &AppModel::showDiffLoadingIndicatorChanged, this,
                [&] { indicatorShown |= f.model.showDiffLoadingIndicator(); });
        f.model.selectFile(modified(QStringLiteral("b.txt")));
        // The flag, the selection and the remembered path are set before selectFile() returns;
        // only the document comes later.
        QCOMPARE(f.model.isLoadingDiff(), true);
        QCOMPARE(f.model.selectedFile(), std::optional(modified(QStringLiteral("b.txt"))));
        // What is remembered for a repository is the path alone, without the file's state.
        QCOMPARE(f.model.rememberedSelectedFile(f.repository.repository()),
                 std::optional<QString>(QStringLiteral("b.txt")));
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("+two b.txt")), qPrintable(f.model.diff().text));
        QVERIFY(!f.model.diff().unifiedLines.isEmpty());
        // A quick load never shows the indicator, and its delayed task is gone.
        QVERIFY(!indicatorShown);
        // The finished load task stays reachable, which lets other tests ask it whether it
        // finished or was cancelled; the indicator's task is dropped instead and reads as null.
        QVERIFY(AppModelTaskSeam::workingDiff(f.model)->isFinished());
        QCOMPARE(f.model.showDiffLoadingIndicator(), false);
        QVERIFY(!AppModelTaskSeam::diffLoadingIndicator(f.model));
        QVERIFY(!f.model.presentedError());
    }

    void nothingHappensWithoutARepository() {
        test::SealedServices services;
        AppModel model(services.services());
        // With no repository selected, none of the three calls may emit this signal, and no load
        // task may come into being.
        QSignalSpy any(&model, &AppModel::changed);
        model.selectFile(modified(QStringLiteral("a.txt")));
        model.selectChangeset(Changeset{});
        model.selectChangesetFile(modified(QStringLiteral("a.txt")), Changeset{});
        QCOMPARE(any.count(), 0);
        QVERIFY(!AppModelTaskSeam::workingDiff(model));
    }

    void emptyDiffSaysSo() {
        Fixture f;
        // Puts back the committed contents, so git finds no difference although the model still
        // lists the file as modified. The pane then shows a sentence instead of staying blank.
        f.repository.write(QStringLiteral("a.txt"), "one\n");
        f.model.selectFile(modified(QStringLiteral("a.txt")));
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QCOMPARE(f.model.diff().text, QStringLiteral("No textual diff is available for this file."));
    }

    void failureIsReportedAsLoadingDiff() {
        Fixture f;
        test::ScriptTool git("echo 'fatal: broken' >&2\nexit 3\n");
        qputenv("GIT", git.executable().toUtf8());
        // Gives the pane an earlier document, so that the failure text has something to replace.
        AppModelTaskSeam::setDiff(f.model, PresentedDiffDocument(QStringLiteral("previous")));
        f.model.selectFile(modified(QStringLiteral("a.txt")));
        QTRY_VERIFY(f.model.presentedError().has_value());
        QCOMPARE(f.model.presentedError()->title, QStringLiteral("Loading diff"));
        // What the tool wrote to its standard error has to reach both the alert and the pane.
        QVERIFY2(f.model.presentedError()->message.contains(QStringLiteral("fatal: broken")),
                 qPrintable(f.model.presentedError()->message));
        QCOMPARE(f.model.isLoadingDiff(), false);
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("fatal: broken")),
                 qPrintable(f.model.diff().text));
    }

    // A file whose diff fails, shown after one whose diff showed, in a real repository: the pane shows the
    // failure as text, never the previous file's rows under the new file's name. The second file's stored
    // contents are damaged, so the real tool fails on it alone.
    void failedLoadShowsTheFailureNotThePreviousFile_data() {
        QTest::addColumn<RepositoryKind>("kind");
        QTest::addColumn<bool>("history");
        QTest::newRow("git working copy") << RepositoryKind::git << false;
        QTest::newRow("mercurial working copy") << RepositoryKind::mercurial << false;
        QTest::newRow("git commit file") << RepositoryKind::git << true;
        QTest::newRow("mercurial changeset file") << RepositoryKind::mercurial << true;
    }
    void failedLoadShowsTheFailureNotThePreviousFile() {
        QFETCH(RepositoryKind, kind);
        QFETCH(bool, history);
        ScratchRepository repository(kind);
        for (const char* name : {"a.txt", "b.txt"})
            repository.write(QString::fromUtf8(name), "one\n");
        repository.commitAll(QStringLiteral("First"));
        for (const char* name : {"a.txt", "b.txt"})
            repository.write(QString::fromUtf8(name), "two\n");
        // With history the second edit becomes a commit and is read as part of a changeset;
        // otherwise the same edit stays in the working copy.
        if (history)
            repository.commitAll(QStringLiteral("Second"));
        test::SealedServices services;
        AppModel model(services.services());
        model.setTab(history ? WorkspaceTab::history : WorkspaceTab::changes);
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.refresh();
        // The refresh selects a.txt by itself. Its diff must be on show before b.txt fails, or
        // there would be no old rows that could be left behind. The same "b/" header is awaited
        // from hg, so its diffs must be in git's format too.
        QTRY_VERIFY(model.activity().isEmpty() && !model.isLoadingDiff() &&
                    model.diff().text.contains(QStringLiteral("+++ b/a.txt")));
        QVERIFY(!model.diff().unifiedLines.isEmpty());

        if (kind == RepositoryKind::git) {
            // Staged, so that the diff of the index against HEAD, tried after the one of the working
            // copy, needs the damaged contents too.
            repository.git({QStringLiteral("add"), QStringLiteral("b.txt")});
            // Git keeps a loose object in a folder named by the first two digits of its hash: one
            // beginning 12ab lies in .git/objects/12 under a name beginning ab. Both files hold
            // the same bytes and so share this object, which is one more reason why a.txt's diff
            // is loaded before the removal.
            const QString blob =
                QString::fromUtf8(repository.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD:b.txt")}))
                    .trimmed();
            QVERIFY(QFile::remove(
                repository.filePath(QStringLiteral(".git/objects/") + blob.left(2) + u'/' + blob.mid(2))));
        } else {
            // Mercurial keeps a separate revision log for each tracked file, so this takes away
            // the stored contents of b.txt and leaves those of a.txt.
            QVERIFY(QFile::remove(repository.filePath(QStringLiteral(".hg/store/data/b.txt.i"))));
        }
        const WorkingFile second{QStringLiteral("b.txt"), FileState::modified};
        // The two ways in report under different alert titles, which the check below tells apart.
        if (history)
            model.selectChangesetFile(second, *model.selectedChangeset());
        else
            model.selectFile(second);
        QTRY_VERIFY(model.presentedError().has_value());
        QCOMPARE(model.presentedError()->title,
                 history ? QStringLiteral("Loading file diff") : QStringLiteral("Loading diff"));
        QTRY_VERIFY(model.activity().isEmpty());
        QVERIFY2(!model.diff().text.contains(QStringLiteral("a.txt")), qPrintable(model.diff().text));
        // A failure is plain text without rows; any row here would be left over from a.txt.
        QVERIFY(model.diff().unifiedLines.isEmpty());
        QVERIFY2(model.diff().text.contains(model.presentedError()->message), qPrintable(model.diff().text));
    }

    // The newer selection cancels the older load: its child is terminated, nothing of it is applied and
    // nothing reported. Meanwhile the main thread keeps turning.
    void newerSelectionCancelsTheLoad() {
        Fixture f;
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        // The timer runs on the main thread, so three ticks while the child is held show that the
        // load leaves the event loop free.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        timer.start(10);

        f.model.selectFile(modified(QStringLiteral("a.txt")));
        QTRY_COMPARE(git.startedProcesses().size(), 1);
        const qint64 first = git.startedProcesses().first();
        QTRY_VERIFY(ticks >= 3);
        QVERIFY(test::processIsRunning(first));
        // Created once the first load is under way, so it counts what happens from the second
        // selection on: 0 while the gate is closed, 1 after it opens. A second signal would mean
        // that the cancelled load was applied too.
        QSignalSpy diffs(&f.model, &AppModel::diffChanged);

        f.model.selectFile(modified(QStringLiteral("b.txt")));
        // The gate is still closed here, so the first process cannot have ended by finishing its
        // work; it ends because the selection changed.
        QTRY_VERIFY(!test::processIsRunning(first));
        QTRY_COMPARE(git.startedProcesses().size(), 2);
        QCOMPARE(diffs.count(), 0);
        // The flag stays true across the change of file, since the second load has taken over from
        // the first.
        QCOMPARE(f.model.isLoadingDiff(), true);

        git.open();
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QCOMPARE(diffs.count(), 1);
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("+two b.txt")), qPrintable(f.model.diff().text));
        QVERIFY(!f.model.presentedError());
    }

    void indicatorOnlyAfterHalfASecond() {
        Fixture f;
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        // Started before the selection, so the measured time cannot come out shorter than the
        // indicator's own delay. The limit of 490 leaves 10 ms below the half second for a timer
        // that fires slightly early.
        QElapsedTimer clock;
        clock.start();
        f.model.selectFile(modified(QStringLiteral("a.txt")));
        QCOMPARE(f.model.showDiffLoadingIndicator(), false);
        QTRY_COMPARE(f.model.showDiffLoadingIndicator(), true);
        QVERIFY2(clock.elapsed() >= 490, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(f.model.isLoadingDiff(), true);
        // Opened only after the indicator was seen; a load that ended sooner would never have
        // shown it.
        git.open();
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QCOMPARE(f.model.showDiffLoadingIndicator(), false);
    }

    // The document arrives for a file that is no longer the one shown: same path, another state.
    void resultForAnotherStateIsDropped() {
        Fixture f;
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        f.model.selectFile(modified(QStringLiteral("a.txt")));
        QTRY_COMPARE(git.startedProcesses().size(), 1);
        // Set through the seam and not with selectFile(), which would start a load for the new
        // selection and cancel this one.
        AppModelTaskSeam::setSelectedFile(f.model, WorkingFile{QStringLiteral("a.txt"), FileState::added});
        QSignalSpy diffs(&f.model, &AppModel::diffChanged);
        git.open();
        // Waits on the task itself, because isLoadingDiff() stays true here and would never signal
        // the end.
        QTRY_VERIFY(AppModelTaskSeam::workingDiff(f.model)->isFinished());
        QCOMPARE(diffs.count(), 0);
        // The flags stay as whoever changed the selection left them.
        QCOMPARE(f.model.isLoadingDiff(), true);
    }

    // A picture is kept no larger than the pane draws it, whatever its file holds, with the size it has;
    // one beyond Qt's allocation limit whole (7000 × 7000) is shown all the same, and one that cannot be
    // read even so says why.
    void imagePreviews_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileState>("state");
        // "kept" is the size of the image held in memory, "size" that of the picture itself. An
        // invalid "kept" means that no preview is expected, and "text" is then looked for in the
        // diff pane.
        QTest::addColumn<QSize>("kept");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        const int side = AppModel::previewPixels();
        const QSize none;
        QTest::newRow("image") << "pic.png" << test::pngImage(QSize(3, 2)) << FileState::untracked
                               << QSize(3, 2) << QSize(3, 2) << QString();
        // Appended to the repository folder as it stands, never taken as a path of its own.
        QTest::newRow("leading slash stays in the repository")
            << "/pic.png" << test::pngImage(QSize(3, 2)) << FileState::untracked << QSize(3, 2) << QSize(3, 2)
            << QString();
        QTest::newRow("7000 × 7000") << "pic.png" << test::pngImage(QSize(7000, 7000)) << FileState::untracked
                                     << QSize(side, side) << QSize(7000, 7000) << QString();
        // 6000 × 1500 is four to one, so fitting it into a square of the preview's side gives the
        // full side by a quarter of it.
        QTest::newRow("wide") << "pic.png" << test::pngImage(QSize(6000, 1500)) << FileState::modified
                              << QSize(side, side / 4) << QSize(6000, 1500) << QString();
        // The stored pixels are 1200 × 800 and the orientation turns them upright, so the size
        // reported is 800 × 1200. The kept size is fitted first and turned afterwards: with a side
        // of 600 it would be 600 × 400, then 400 × 600.
        QTest::newRow("photograph turned by its orientation")
            << "pic.jpg" << test::turnedJpeg(QSize(1200, 800)) << FileState::untracked
            << QSize(1200, 800).scaled(side, side, Qt::KeepAspectRatio).transposed() << QSize(800, 1200)
            << QString();
        QTest::newRow("too large to read")
            << "pic.bmp" << test::emptyBmp(QSize(16000, 16000)) << FileState::untracked << none << none
            << QStringLiteral("This image file could not be previewed.\n\nThe image is too large to read "
                              "(16000 × 16000 pixels).");
        QTest::newRow("bytes that are no image")
            << "pic.png" << QByteArray("not a picture") << FileState::untracked << none << none
            << QStringLiteral("This image file could not be previewed.");
        // A removed file has no contents left to draw, so it takes the diff route, and the diff
        // has to mention its name.
        QTest::newRow("removed image gets a diff")
            << "pic.png" << QByteArray() << FileState::removed << none << none << "pic.png";
    }
    void imagePreviews() {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(FileState, state);
        QFETCH(QSize, kept);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        // A default QSize is -1 × -1 and therefore invalid, which is how the rows without a
        // preview are marked.
        const bool preview = kept.isValid();
        Fixture f;
        // The part after the last slash: "/pic.png" has it at 0 and gives "pic.png"; "pic.png" has
        // none, and -1 + 1 = 0 keeps the whole name.
        const QString name = path.sliced(path.lastIndexOf(QLatin1Char('/')) + 1);
        // A modified or removed picture needs a committed version to differ from; an untracked one
        // must not have any.
        if (state != FileState::untracked) {
            f.repository.write(name, test::pngImage(QSize(3, 2)));
            f.repository.commitAll(QStringLiteral("Picture"));
        }
        if (state == FileState::removed)
            f.repository.remove(name);
        else
            f.repository.write(name, bytes);
        // Reading a preview sets the activity text but must not turn the model busy, so this has
        // to stay at 0 throughout.
        QSignalSpy busy(&f.model, &AppModel::isBusyChanged);
        f.model.selectFile({path, state});
        if (state != FileState::removed)
            QCOMPARE(f.model.activity(), QStringLiteral("Loading icon preview"));
        // Longer than the default wait, since the largest pictures take time to decode.
        QTRY_VERIFY_WITH_TIMEOUT(f.model.activity().isEmpty() && !f.model.isLoadingDiff(), 20000);
        QTRY_VERIFY(f.model.previewImage().has_value() == preview);
        QCOMPARE(busy.count(), 0);
        if (preview) {
            QCOMPARE(f.model.previewImage()->image.size(), kept);
            QCOMPARE(f.model.previewImage()->size, size);
        } else {
            QTRY_VERIFY2(f.model.diff().text.contains(text), qPrintable(f.model.diff().text));
        }
    }

    // What pic.png is decides what the preview shows: a picture, no image without an alert, or the
    // alert of a failed read. A FIFO, or a link to a device such as /dev/zero, would block the read or
    // never end it: no image.
    void previewOfWhatThePathHolds_data() {
        // What to create at pic.png: "fifo", "folder", "link:" followed by the link's target, or
        // "missing" for nothing at all.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("error");
        const QString none;
        QTest::newRow("FIFO") << "fifo" << false << none;
        QTest::newRow("link to a FIFO") << "link:pipe" << false << none;
        QTest::newRow("link to a device") << "link:/dev/zero" << false << none;
        QTest::newRow("folder") << "folder" << false << none;
        QTest::newRow("link to a picture") << "link:real.png" << true << none;
        // The expected texts are the system's own for a path that does not exist and for a chain
        // of links that never ends.
        QTest::newRow("dangling link") << "link:absent.png" << false << "No such file or directory";
        QTest::newRow("link to itself") << "link:pic.png" << false << "Too many levels of symbolic links";
        QTest::newRow("missing") << "missing" << false << "No such file or directory";
    }
    void previewOfWhatThePathHolds() {
        QFETCH(QString, target);
        QFETCH(bool, preview);
        QFETCH(QString, error);
        Fixture f;
        const QString path = f.repository.filePath(QStringLiteral("pic.png"));
        f.repository.write(QStringLiteral("real.png"), test::pngImage(QSize(3, 2)));
        // Made for every row, though only the link to a FIFO uses it; real.png above is likewise
        // there for one row.
        QCOMPARE(mkfifo(QFile::encodeName(f.repository.filePath(QStringLiteral("pipe"))).constData(), 0600),
                 0);
        // "missing" matches no branch, so nothing is created. For links, sliced(5) drops "link:",
        // and a relative target is resolved from the link's own folder, so "link:pic.png" points
        // back at itself.
        if (target == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (target == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (target.startsWith(QLatin1String("link:")))
            QVERIFY(QFile::link(target.sliced(5), path));
        // In place before the selection, because a read that blocked the main thread would also
        // keep the QTRY waits below from timing out.
        const test::Watchdog watchdog("previewing pic.png");
        f.model.selectFile({QStringLiteral("pic.png"), FileState::untracked});
        QTRY_VERIFY(f.model.activity().isEmpty() && !f.model.isLoadingDiff());
        QCOMPARE(f.model.previewImage().has_value(), preview);
        if (preview)
            return;
        // An empty error stands for the quiet outcome: the pane says there is no preview and no
        // alert appears. With a real read error the alert holds the bare system text, and the pane
        // repeats it after a blank line.
        if (error.isEmpty()) {
            QVERIFY(!f.model.presentedError());
            QCOMPARE(f.model.diff().text, QStringLiteral("This image file could not be previewed."));
        } else {
            QTRY_VERIFY(f.model.presentedError().has_value());
            QCOMPARE(f.model.presentedError()->message, error);
            QCOMPARE(f.model.diff().text,
                     QStringLiteral("This image file could not be previewed.\n\n") + error);
        }
    }

    // The drawing is the repository's; what it names is not, and is never opened.
    void previewOfADrawingThatNamesAFifo() {
        Fixture f;
        const QString fifo = f.repository.filePath(QStringLiteral("pipe"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The drawing itself is well formed; only its image element leads outside, by the FIFO's
        // absolute path. Opening a FIFO for reading waits until something writes to it, and here
        // nothing does. Such a drawing gets no preview at all, and no alert either.
        f.repository.write(
            QStringLiteral("pic.svg"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "width=\"8\" height=\"8\"><image xlink:href=\"" +
                QFile::encodeName(fifo) + "\" width=\"8\" height=\"8\"/></svg>");
        const test::Watchdog watchdog("previewing an SVG drawing that names a FIFO");
        f.model.selectFile({QStringLiteral("pic.svg"), FileState::untracked});
        QTRY_VERIFY(f.model.activity().isEmpty() && !f.model.isLoadingDiff());
        QVERIFY(!f.model.previewImage());
        QCOMPARE(f.model.diff().text, QStringLiteral("This image file could not be previewed."));
    }

    void previewForAFileNoLongerShownIsDropped() {
        Fixture f;
        f.repository.write(QStringLiteral("pic.png"), test::pngImage(QSize(3, 2)));
        f.model.selectFile({QStringLiteral("pic.png"), FileState::untracked});
        // The event loop has not turned since the selection, so the picture's result can only
        // arrive when another file is already the one shown.
        AppModelTaskSeam::setSelectedFile(f.model, modified(QStringLiteral("a.txt")));
        QTRY_VERIFY(f.model.activity().isEmpty());
        QVERIFY(!f.model.previewImage());

        // A read that fails says so in the pane as well as in the alert, in place of an empty pane.
        f.model.selectFile({QStringLiteral("gone.png"), FileState::untracked});
        QTRY_VERIFY(f.model.presentedError().has_value());
        QCOMPARE(f.model.presentedError()->title, QStringLiteral("Loading icon preview"));
        QVERIFY(!f.model.previewImage());
        QCOMPARE(f.model.diff().text, QStringLiteral("This image file could not be previewed.\n\n") +
                                          f.model.presentedError()->message);
        QVERIFY(f.model.diff().unifiedLines.isEmpty());
    }

    // A refresh that finds nothing changed any more empties the pane, a picture it previewed included.
    void refreshWithNothingChangedClearsThePreview() {
        ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // The only changed file, so the refresh lists it, selects it and loads its preview without
        // any call to select it.
        repository.write(QStringLiteral("pic.png"), test::pngImage(QSize(3, 2)));
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        model.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(model.previewImage().has_value(), 30000);

        // Committing the picture leaves the working copy without changes, so the next refresh
        // finds an empty list.
        repository.commitAll(QStringLiteral("Picture"));
        model.refresh();
        QTRY_VERIFY_WITH_TIMEOUT(model.files().isEmpty() && model.activity().isEmpty(), 30000);
        QVERIFY(!model.selectedFile());
        QVERIFY(!model.previewImage());
        QCOMPARE(model.diff(), PresentedDiffDocument::empty());
        QCOMPARE(model.isLoadingDiff(), false);
    }

    // Each step replaces the selection; the file shown after the deferred choice, and whether it was
    // loaded anew.
    void listSelection_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("adding shows the added file")
            << QStringList{"a.txt"} << QStringList{"a.txt", "b.txt"} << "b.txt" << true;
        QTest::newRow("removing the shown file shows the first remaining")
            << QStringList{"a.txt", "c.txt"} << QStringList{"c.txt"} << "c.txt" << true;
        QTest::newRow("removing another file keeps the shown one")
            << QStringList{"a.txt", "b.txt"} << QStringList{"a.txt"} << "a.txt" << false;
        // The selection is a set and has no order of its own. The order meant is that of the
        // model's file list, a.txt before c.txt, whatever order the names have in this row.
        QTest::newRow("adding two shows the first in list order")
            << QStringList{"b.txt"} << QStringList{"c.txt", "a.txt", "b.txt"} << "a.txt" << true;
    }
    void listSelection() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, shown);
        QFETCH(bool, reloaded);
        Fixture f;
        const auto select = [&](const QStringList& names) {
            QSet<WorkingFile> selection;
            for (const QString& name : names)
                selection.insert(modified(name));
            f.model.setSelectedChangeFiles(selection);
        };
        select(before);
        // The file to show is chosen in a later turn of the event loop. Until then isLoadingDiff()
        // is still false, so the wait needs a selected file as well.
        QTRY_VERIFY(f.model.selectedFile().has_value() && !f.model.isLoadingDiff());
        // Kept to compare by identity: a different task afterwards means a new load was started,
        // the same one that the shown diff was left alone.
        const auto task = AppModelTaskSeam::workingDiff(f.model);
        select(after);
        QTRY_COMPARE(f.model.selectedFile(), std::optional(modified(shown)));
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QCOMPARE(AppModelTaskSeam::workingDiff(f.model) != task, reloaded);
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("+two ") + shown),
                 qPrintable(f.model.diff().text));
    }

    void severalChangesInOneTurnLoadOneFile() {
        Fixture f;
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        // What one file's load starts, counted on a load of its own.
        git.open();
        f.model.setSelectedChangeFiles({modified(QStringLiteral("b.txt"))});
        QTRY_VERIFY(f.model.diff().text.contains(QStringLiteral("+two b.txt")));
        // Measured and not written as a number, because one load may run the tool more than once.
        const qsizetype oneLoad = git.startedProcesses().size();
        QVERIFY(oneLoad > 0);
        git.close();

        // No event loop turn lies between the two calls, so the deferred choice is made once and
        // sees only the second selection.
        f.model.setSelectedChangeFiles({modified(QStringLiteral("a.txt"))});
        f.model.setSelectedChangeFiles({modified(QStringLiteral("c.txt"))});
        QTRY_COMPARE(f.model.selectedFile(), std::optional(modified(QStringLiteral("c.txt"))));
        git.open();
        QTRY_COMPARE(f.model.isLoadingDiff(), false);
        QVERIFY2(f.model.diff().text.contains(QStringLiteral("+two c.txt")), qPrintable(f.model.diff().text));
        // The list still holds the processes of the load that was measured. If one load starts 1
        // process, the total must be 2; a load for a.txt would have added at least one more.
        QCOMPARE(git.startedProcesses().size(), 2 * oneLoad);
    }

    void emptySelectionClearsThePane() {
        Fixture f;
        test::GatedTool git(QStringLiteral("git"));
        qputenv("GIT", git.executable().toUtf8());
        f.model.setSelectedChangeFiles({modified(QStringLiteral("a.txt"))});
        QTRY_COMPARE(git.startedProcesses().size(), 1);
        // Emptying the selection takes effect within the call, unlike choosing a file, so the next
        // checks do not wait.
        f.model.setSelectedChangeFiles({});
        QVERIFY(!f.model.selectedFile());
        QCOMPARE(f.model.diff(), PresentedDiffDocument::empty());
        QCOMPARE(f.model.isLoadingDiff(), false);
        QVERIFY(AppModelTaskSeam::workingDiff(f.model)->isCancelled());
        // The task is marked cancelled at once, but its child process takes a moment to end.
        QTRY_VERIFY(!test::processIsRunning(git.startedProcesses().first()));
    }

    void reselectingOnTheChangesTab() {
        Fixture f;
        AppModelTaskSeam::setSelectedFile(f.model, modified(QStringLiteral("b.txt")));
        // The same path now has another state. The reload finds the selected file again by its
        // path and takes over the state from the new list.
        AppModelTaskSeam::setFiles(
            f.model, {modified(QStringLiteral("a.txt")), {QStringLiteral("b.txt"), FileState::added}});
        f.model.reloadWorkingFileSelection();
        QCOMPARE(f.model.selectedFile(),
                 std::optional(WorkingFile{QStringLiteral("b.txt"), FileState::added}));
        QTRY_COMPARE(f.model.isLoadingDiff(), false);

        // With nothing left to match, the reload clears the selection and the pane before it
        // returns.
        AppModelTaskSeam::setFiles(f.model, {});
        f.model.reloadWorkingFileSelection();
        QVERIFY(!f.model.selectedFile());
        QCOMPARE(f.model.diff(), PresentedDiffDocument::empty());
    }
};

// The include after this line is needed because the class with Q_OBJECT is defined in a .cpp file,
// so its generated code has to be compiled together with it.
QTEST_MAIN(WorkingDiffsTest)
#include "tst_WorkingDiffs.moc"
