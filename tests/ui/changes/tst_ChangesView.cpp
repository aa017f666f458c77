/*
 * Drives the widgets of the changes tab with synthetic clicks and keys and checks what the model
 * and the widgets then hold. Each test that needs a model makes its own ViewFixture, puts it in a
 * state through AppModelTaskSeam or the model's setters, and reads the outcome from the model, the
 * widgets or a filled QMenu. Two sets are kept apart throughout: the ticked paths a commit takes
 * (selectedFilePaths) and the selected rows (selectedChangeFiles). Widgets are shown and exposed
 * before a click is aimed at one of their row rectangles. Paths are numbered from 1, while list
 * rows count from 0, so row 1 is file2.txt.
 */
#include "support/AppModelTaskSeam.h"
#include "support/ScratchRepository.h"
#include "ui/ViewFixture.h"
#include "ui/changes/ChangedFileRow.h"
#include "ui/changes/ChangedFilesModel.h"
#include "ui/changes/ChangesList.h"
#include "ui/changes/ChangesView.h"
#include "ui/changes/CommitBox.h"
#include "ui/widgets/WorkspaceTabHeader.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tandril;

namespace {

// The files come in name order, file1.txt to file5.txt, and all are modified, so the element at
// index n is file n + 1.
QList<WorkingFile> fiveFiles() {
    QList<WorkingFile> files;
    for (int index = 1; index <= 5; ++index)
        files.append({QStringLiteral("file%1.txt").arg(index), FileState::modified});
    return files;
}

// Takes file numbers, not row indexes: paths({2}) is the file that checkboxRect(1) belongs to.
QSet<QString> paths(std::initializer_list<int> rows) {
    QSet<QString> result;
    for (int row : rows)
        result.insert(QStringLiteral("file%1.txt").arg(row));
    return result;
}

// Reduces the selection to a set of paths, so comparisons made with it say nothing about order or
// file state. The ticks are read separately.
QSet<QString> selectedPaths(const AppModel& model) {
    QSet<QString> result;
    for (const WorkingFile& file : model.selectedChangeFiles())
        result.insert(file.path);
    return result;
}

// The menu's entries by their text as shown ("&&" is one "&"), submenus by their title.
QMap<QString, bool> menuEntries(const QMenu& menu) {
    // The map sorts its keys and folds entries of equal text into one, so its size counts distinct
    // texts. A lookup of a missing text gives false, which is why the checks that expect a
    // disabled entry pass true as the default: a missing entry then fails them.
    QMap<QString, bool> entries;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            entries.insert(action->iconText(), action->isEnabled());
    }
    return entries;
}

} // namespace

// A slot whose name ends in _data fills the table for the test of the same name, which runs once
// for each row and fetches the columns by name.
class ChangesViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the environment is sealed before a fixture
    // or a scratch repository is made.
    void initTestCase() { test::sealEnvironment(); }
    void parentFolders_data();
    void parentFolders();
    void extensionPattern_data();
    void extensionPattern();
    void discardTargetsFollowTheSelection();
    void menuEnabling();
    void ignoreItemsHandOverTheirTargetsEscaped_data();
    void ignoreItemsHandOverTheirTargetsEscaped();
    void checkboxTicksWithoutSelecting();
    void filesAMergeTakesStayTicked();
    void clicksSelectAsAListDoes();
    void commitButton_data();
    void commitButton();
    void commitShortcut();
    void tabHeader();
    void fileColumnPrecedence_data();
    void fileColumnPrecedence();
};

void ChangesViewTest::parentFolders_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("root file") << "README" << QStringList();
    // Folders run from the deepest to the outermost, and the file name itself is left out.
    QTest::newRow("nested") << "a/b/c/d.txt" << QStringList{"a/b/c", "a/b", "a"};
    // Leading and doubled slashes leave empty pieces. Without them the path is src, app, main.c,
    // which gives "src/app" and then "src".
    QTest::newRow("empty pieces dropped") << "/src//app/main.c" << QStringList{"src/app", "src"};
}

void ChangesViewTest::parentFolders() {
    QFETCH(QString, path);
    QFETCH(QStringList, folders);
    QCOMPARE(ChangedFileRow::parentFolderComponents(path), folders);
}

void ChangesViewTest::extensionPattern_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("pattern");
    // The pattern is the last suffix with its dot, ".gz" and not ".tar.gz".
    QTest::newRow("last extension") << "lib/archive.tar.gz" << std::optional<QString>(".gz");
    // No extension is an empty optional, not an empty string, so a caller can tell that there is
    // nothing to offer.
    QTest::newRow("none") << "README" << std::optional<QString>();
    // A dot that starts the name does not begin an extension; the menu test relies on the same
    // rule for sub/.hgignore.
    QTest::newRow("dot file") << ".gitignore" << std::optional<QString>();
    QTest::newRow("dot in folder only") << "v1.2/Makefile" << std::optional<QString>();
}

void ChangesViewTest::extensionPattern() {
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, pattern);
    QCOMPARE(ChangedFileRow::extensionPattern(path), pattern);
}

void ChangesViewTest::discardTargetsFollowTheSelection() {
    ViewFixture fixture;
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    const QList<WorkingFile> files = fiveFiles();
    // Assigned as file4, file1, file3, so the expected file1, file3, file4 cannot simply be the
    // order of assignment.
    AppModelTaskSeam::assignSelectedChangeFiles(fixture.model, {files[3], files[0], files[2]});
    // One of the selected rows: all selected, in list order.
    const QList<WorkingFile> targets = ChangedFileRow::discardTargets(fixture.model, files[2]);
    QCOMPARE(targets, (QList<WorkingFile>{files[0], files[2], files[3]}));
    // The title depends on the count alone: three targets are named with their number, a single
    // one gets the plain wording checked further down.
    QCOMPARE(ChangedFileRow::discardTitle(targets.size()), QStringLiteral("Discard 3 Selected Changes"));
    // An unselected row: that row alone.
    QCOMPARE(ChangedFileRow::discardTargets(fixture.model, files[1]), QList<WorkingFile>{files[1]});
    QCOMPARE(ChangedFileRow::discardTitle(1), QStringLiteral("Discard Changes"));
    // Same path, other state: another value, so not selected.
    QCOMPARE(ChangedFileRow::discardTargets(fixture.model, {files[0].path, FileState::added}).size(), 1);
}

// One model goes through four menus, and its state carries over: once set busy it stays so to the
// end, and the Mercurial repository serves both of the last blocks. Each block fills a fresh
// QMenu, so no entries of an earlier one are counted.
void ChangesViewTest::menuEnabling() {
    ViewFixture fixture;
    AppModelTaskSeam::setSelectedRepository(fixture.model,
                                            Repository{QStringLiteral("/work/project"), RepositoryKind::git});
    {
        QMenu menu;
        ChangedFileRow::fillContextMenu(menu, fixture.model, {QStringLiteral("src/x.o"), FileState::removed});
        const auto entries = menuEntries(menu);
        QCOMPARE(entries.value("Discard Changes"), true);
        QCOMPARE(entries.value("Ignore File (Add to .gitignore)"), true);
        QCOMPARE(entries.value("Ignore Folder (Add to .gitignore)"), true);
        QCOMPARE(entries.value("Ignore All .o Files (Add to .gitignore)"), true);
        QCOMPARE(entries.value("Copy File Path"), true);
        QCOMPARE(entries.value("Copy Relative File Path"), true);
        // Nothing on disk to reveal or open.
        QCOMPARE(entries.value("Reveal in Finder", true), false);
        QCOMPARE(entries.value("Open with Default Program", true), false);
        // Counts raw actions, separators included, so it cannot be compared with the entry count
        // of 7 below, which leaves them out.
        QCOMPARE(menu.actions().size(), 12);
    }
    // Being busy disables the entries that change the working copy or the ignore file. Revealing
    // the file stays possible, as the last check of this block shows.
    AppModelTaskSeam::setIsBusy(fixture.model, true);
    {
        QMenu menu;
        ChangedFileRow::fillContextMenu(menu, fixture.model,
                                        {QStringLiteral("sub/.hgignore"), FileState::modified});
        const auto entries = menuEntries(menu);
        QCOMPARE(entries.value("Discard Changes", true), false);
        QCOMPARE(entries.value("Ignore File (Add to .gitignore)", true), false);
        QCOMPARE(entries.value("Ignore Folder (Add to .gitignore)", true), false);
        // The name is a dot file and so has no extension. The entry is missing altogether, not
        // merely disabled.
        QVERIFY(!entries.contains("Ignore All .hgignore Files (Add to .gitignore)"));
        QCOMPARE(entries.value("Reveal in Finder"), true);
    }
    // The repository's kind picks the ignore file that the labels name: .gitignore becomes
    // .hgignore.
    AppModelTaskSeam::setSelectedRepository(
        fixture.model, Repository{QStringLiteral("/work/project"), RepositoryKind::mercurial});
    {
        QMenu menu;
        ChangedFileRow::fillContextMenu(menu, fixture.model,
                                        {QStringLiteral("README"), FileState::untracked});
        const auto entries = menuEntries(menu);
        QVERIFY(entries.contains("Ignore File (Add to .hgignore)"));
        // README lies at the root and has no parent folder to ignore, so the folder entry is left
        // out.
        QVERIFY(!entries.contains("Ignore Folder (Add to .hgignore)"));
        QCOMPARE(entries.size(), 7);
    }
    {
        // Names from the file's path show their "&" as it is.
        QMenu menu;
        ChangedFileRow::fillContextMenu(menu, fixture.model,
                                        {QStringLiteral("R&D/notes.a&b"), FileState::modified});
        // Asks only whether the text is there, since the model is still busy and the ignore
        // entries are disabled.
        QVERIFY(menuEntries(menu).contains("Ignore All .a&b Files (Add to .hgignore)"));
        // The index counts every action of the menu, separators too. An entry or separator put in
        // before the folder entry moves it and calls for another index here.
        QMenu* folders = menu.actions().at(3)->menu();
        QVERIFY(folders);
        QCOMPARE(menuEntries(*folders).keys(), QStringList{"/R&D"});
    }
}

void ChangesViewTest::ignoreItemsHandOverTheirTargetsEscaped_data() {
    QTest::addColumn<RepositoryKind>("kind");
    QTest::addColumn<QByteArray>("lines");
    // The three lines come from the three choices in the order made: file, folder, extension. In
    // Git's syntax the leading slash ties a pattern to the root, the closing one limits it to
    // folders, and "*.o" matches at any depth. The "[" and "?" of the name are escaped so that
    // they match themselves; "]" needs no escape once its "[" has one.
    QTest::newRow("git") << RepositoryKind::git << QByteArray("/sub dir/\\[x]\\?.o\n/sub dir/\n*.o\n");
    // Each choice adds its own "syntax: glob" line, so its pattern is read as a glob whatever
    // syntax was set above it. Here rootglob: ties a pattern to the root, and "]" is escaped as
    // well.
    QTest::newRow("mercurial") << RepositoryKind::mercurial
                               << QByteArray("syntax: glob\nrootglob:sub dir/\\[x\\]\\?.o\n"
                                             "syntax: glob\nrootglob:sub dir/**\nsyntax: glob\n*.o\n");
}

void ChangesViewTest::ignoreItemsHandOverTheirTargetsEscaped() {
    QFETCH(RepositoryKind, kind);
    QFETCH(QByteArray, lines);
    // A repository on disk is needed because choosing an entry really writes the ignore file,
    // which is read back at the end.
    test::ScratchRepository repository(kind);
    ViewFixture fixture;
    AppModelTaskSeam::setSelectedRepository(fixture.model, repository.repository());
    const WorkingFile file{QStringLiteral("sub dir/[x]?.o"), FileState::untracked};
    // Asked for after the repository is selected, because the name follows that repository's kind.
    const QString ignoreFile = ChangedFileRow::ignoreFileName(fixture.model);
    // Fills a new menu for each choice and triggers the entry with the given text. A label that
    // matches nothing triggers nothing; its line is then missing from the file and the final
    // comparison fails.
    const auto choose = [&](const QString& label, const QString& folder = {}) {
        QMenu menu;
        ChangedFileRow::fillContextMenu(menu, fixture.model, file);
        for (QAction* action : menu.actions()) {
            if (action->iconText() != label)
                continue;
            // The folder entry opens a submenu, so the first action in it is triggered instead of
            // the entry itself. Its text must be the folder passed in, "/sub dir".
            QMenu* submenu = action->menu();
            (submenu ? submenu->actions().constFirst() : action)->trigger();
            QVERIFY(!submenu || submenu->actions().constFirst()->iconText() == folder);
        }
        // Waits until the model has no activity left, so one write is finished before the next
        // choice starts and the lines keep their order.
        QTRY_VERIFY(fixture.model.activity().isEmpty());
    };
    choose(QStringLiteral("Ignore File (Add to %1)").arg(ignoreFile));
    choose(QStringLiteral("Ignore Folder (Add to %1)").arg(ignoreFile), QStringLiteral("/sub dir"));
    choose(QStringLiteral("Ignore All .o Files (Add to %1)").arg(ignoreFile));
    QCOMPARE(repository.read(ignoreFile), lines);
    QVERIFY(!fixture.model.presentedError());
}

void ChangesViewTest::checkboxTicksWithoutSelecting() {
    ViewFixture fixture;
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    ChangesList list(fixture.model);
    list.resize(300, 300);
    list.show();
    // The row and checkbox rectangles used for the clicks are taken once the window is exposed and
    // the list has its real size.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy ticks(&fixture.model, &AppModel::selectedFilePathsChanged);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.checkboxRect(1).center());
    QCOMPARE(fixture.model.selectedFilePaths(), paths({2}));
    // One click sends the change signal once; a second emission would make observers do their work
    // twice.
    QCOMPARE(ticks.size(), 1);
    QVERIFY(fixture.model.selectedChangeFiles().isEmpty());
    // A click on the path selects and leaves the ticks alone.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(3, 0)).center());
    QCOMPARE(selectedPaths(fixture.model), paths({4}));
    QCOMPARE(fixture.model.selectedFilePaths(), paths({2}));
    // Unticking the selected row keeps it selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.checkboxRect(1).center());
    // The second click lands on file2.txt again, while the selected row is file4.txt. It takes
    // away the one tick and leaves the selection as the click on the path had made it.
    QVERIFY(fixture.model.selectedFilePaths().isEmpty());
    QCOMPARE(selectedPaths(fixture.model), paths({4}));
}

// While a merge waits to be committed, the files its commit takes are ticked and stay so, and the button
// counts them.
void ChangesViewTest::filesAMergeTakesStayTicked() {
    ViewFixture fixture;
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    AppModelTaskSeam::setMergeCommitPaths(fixture.model, paths({2, 3}));
    // Only file5.txt is asked for, yet the result holds three: the model adds the merge's
    // file2.txt and file3.txt to whatever set it is given.
    fixture.model.setSelectedFilePaths(paths({5}));
    QCOMPARE(fixture.model.selectedFilePaths(), paths({2, 3, 5}));
    ChangesList list(fixture.model);
    list.resize(300, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (int row = 0; row < 5; ++row)
        QCOMPARE(list.model()->index(row, 0).data(ChangedFilesModel::TakenByMergeRole).toBool(),
                 row == 1 || row == 2);
    QSignalSpy ticks(&fixture.model, &AppModel::selectedFilePathsChanged);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.checkboxRect(1).center());
    // A click on the box of a file the merge takes is no change, so no signal goes out. The spy is
    // made after the setup, so it counts only this click.
    QCOMPARE(ticks.size(), 0);
    // Row 4 is file5.txt, which the merge does not take, so its tick can still be removed.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.checkboxRect(4).center());
    QCOMPARE(fixture.model.selectedFilePaths(), paths({2, 3}));

    CommitBox box(fixture.model, *fixture.defaults);
    QCOMPARE(box.commitButton()->text(), QStringLiteral("Commit 2 Files"));
    WorkspaceTabHeader header(fixture.model, *fixture.defaults);
    // With two of five files ticked, the first click ticks all five. The second goes back to the
    // merge's two files, not to none.
    header.selectAllBox()->click();
    QCOMPARE(fixture.model.selectedFilePaths(), paths({1, 2, 3, 4, 5}));
    header.selectAllBox()->click();
    QCOMPARE(fixture.model.selectedFilePaths(), paths({2, 3}));
    QCOMPARE(box.commitButton()->text(), QStringLiteral("Commit 2 Files"));
}

void ChangesViewTest::clicksSelectAsAListDoes() {
    // Committing "one" and then writing "two" makes the files truly modified on disk, in agreement
    // with the state fiveFiles() gives them.
    test::ScratchRepository repository(RepositoryKind::git);
    for (int index = 1; index <= 5; ++index)
        repository.write(QStringLiteral("file%1.txt").arg(index), "one\n");
    repository.commitAll(QStringLiteral("files"));
    for (int index = 1; index <= 5; ++index)
        repository.write(QStringLiteral("file%1.txt").arg(index), "two\n");

    ViewFixture fixture;
    AppModelTaskSeam::setSelectedRepository(fixture.model, repository.repository());
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    ChangesList list(fixture.model);
    list.resize(300, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Takes the file's number, so row(1) is the centre of list row 0.
    const auto row = [&](int number) { return list.visualRect(list.model()->index(number - 1, 0)).center(); };
    // An empty string stands for no shown file. The shown file is polled with QTRY_COMPARE because
    // it may settle only after the click has returned.
    const auto shown = [&] {
        return fixture.model.selectedFile() ? fixture.model.selectedFile()->path : QString();
    };

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row(1));
    QTRY_COMPARE(shown(), QStringLiteral("file1.txt"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, row(3));
    QCOMPARE(selectedPaths(fixture.model), paths({1, 2, 3}));
    // The range adds file2.txt and file3.txt to file1.txt. The first of the two added files is
    // shown, not the one clicked.
    QTRY_COMPARE(shown(), QStringLiteral("file2.txt"));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row(5));
    QTRY_COMPARE(shown(), QStringLiteral("file5.txt"));
    // Control on a selected row takes just that row out and leaves a selection with gaps: 1, 3, 5.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row(2));
    QCOMPARE(selectedPaths(fixture.model), paths({1, 3, 5}));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, row(5));
    // Deselecting the shown file5.txt leaves file1.txt and file3.txt, and the first of them takes
    // its place.
    QTRY_COMPARE(shown(), QStringLiteral("file1.txt"));
    QVERIFY(fixture.model.selectedFilePaths().isEmpty());

    // A selection the model makes (as a refresh does) shows in the list.
    fixture.model.setSelectedChangeFiles({fiveFiles()[4]});
    // The selection goes from the model to the list here, the reverse of the clicks above, and
    // replaces what was selected: one row, index 4 for file5.txt.
    QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(list.selectionModel()->selectedRows().first().row(), 4);
}

void ChangesViewTest::commitButton_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QSet<QString>>("ticked");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    // The button needs a ticked file that is listed, a summary that is not blank and an idle
    // model. The rows fail these one at a time, and the title keeps its count even while the
    // button is disabled.
    QTest::newRow("nothing ticked") << "Fix" << QSet<QString>() << false << "Commit 0 Files" << false;
    QTest::newRow("one") << "Fix" << paths({1}) << false << "Commit 1 File" << true;
    QTest::newRow("two") << "Fix" << paths({1, 4}) << false << "Commit 2 Files" << true;
    QTest::newRow("blank summary") << " \n\t" << paths({1}) << false << "Commit 1 File" << false;
    QTest::newRow("busy") << "Fix" << paths({1}) << true << "Commit 1 File" << false;
    // Only ticked paths that are still in the file list count, so one tick on gone.txt reads as 0
    // files.
    QTest::newRow("ticked path no longer listed")
        << "Fix" << QSet<QString>{"gone.txt"} << false << "Commit 0 Files" << false;
}

void ChangesViewTest::commitButton() {
    QFETCH(QString, summary);
    QFETCH(QSet<QString>, ticked);
    QFETCH(bool, busy);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    ViewFixture fixture;
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    // Made before the summary, ticks and busy state are set, so the box has to follow the model's
    // changes and not just read it once.
    CommitBox box(fixture.model, *fixture.defaults);
    fixture.model.setCommitSummary(summary);
    fixture.model.setSelectedFilePaths(ticked);
    AppModelTaskSeam::setIsBusy(fixture.model, busy);
    QCOMPARE(box.commitButton()->text(), title);
    QCOMPARE(box.commitButton()->isEnabled(), enabled);
    QCOMPARE(box.summaryField()->text(), summary);
    // Typing writes the model back; the description takes no part in the rule.
    QTest::keyClicks(box.summaryField(), QStringLiteral("!"));
    // QLineEdit leaves its cursor at the end after its text is set, so the typed character lands
    // behind the summary.
    QCOMPARE(fixture.model.commitSummary(), summary + QLatin1Char('!'));
}

void ChangesViewTest::commitShortcut() {
    ViewFixture fixture;
    AppModelTaskSeam::setSelectedRepository(fixture.model,
                                            Repository{QStringLiteral("/work/project"), RepositoryKind::git});
    AppModelTaskSeam::setFiles(fixture.model, fiveFiles());
    fixture.model.setCommitSummary(QStringLiteral("Fix"));
    CommitBox box(fixture.model, *fixture.defaults);
    box.show();
    box.activateWindow();
    // Qt delivers a window's shortcuts only while that window is active, so being exposed would
    // not be enough.
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QSignalSpy clicks(box.commitButton(), &QPushButton::clicked);
    // Disabled with nothing ticked: the shortcut does nothing.
    QTest::keyClick(box.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    // wait() returns false when no signal comes in time, so this check takes its full 300 ms
    // whenever it passes.
    QVERIFY(!clicks.wait(300));
    // Ticking changes the title; the shortcut outlives it.
    fixture.model.setSelectedFilePaths(paths({1}));
    // Setting a button's text replaces its shortcut with the text's mnemonic or clears it. Going
    // from "Commit 0 Files" to "Commit 1 File" would therefore lose a shortcut that was set only
    // once.
    QCOMPARE(box.commitButton()->text(), QStringLiteral("Commit 1 File"));
    QTest::keyClick(box.windowHandle(), Qt::Key_Return, Qt::ControlModifier);
    // The button answers its shortcut with an animated click.
    QTRY_COMPARE(clicks.size(), 1);
}

void ChangesViewTest::tabHeader() {
    ViewFixture fixture;
    WorkspaceTabHeader header(fixture.model, *fixture.defaults);
    header.resize(320, 38);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    WorkspaceTabSegment* changes = header.picker()->segment(WorkspaceTab::changes);
    QCOMPARE(changes->accessibleName(), QStringLiteral("Changes"));
    // With no files, zero ticks out of zero must not read as everything ticked: the box is
    // disabled and unchecked.
    QVERIFY(!header.selectAllBox()->isEnabled());
    QVERIFY(!header.selectAllBox()->isChecked());

    AppModelTaskSeam::setFiles(fixture.model, fiveFiles().first(3));
    // The number is part of the accessible name only when there are files; with none it is
    // "Changes" alone.
    QCOMPARE(changes->accessibleName(), QStringLiteral("Changes, 3"));
    QVERIFY(header.selectAllBox()->isEnabled());
    header.selectAllBox()->click();
    QCOMPARE(fixture.model.selectedFilePaths(), paths({1, 2, 3}));
    fixture.model.setSelectedFilePaths(paths({1, 2}));
    QVERIFY(!header.selectAllBox()->isChecked());
    // Counts only.
    fixture.model.setSelectedFilePaths(QSet<QString>{"a", "b", "c"});
    // Three ticks against three files make the box checked, although none of these paths is in the
    // list.
    QVERIFY(header.selectAllBox()->isChecked());
    header.selectAllBox()->click();
    QVERIFY(fixture.model.selectedFilePaths().isEmpty());

    QTest::mouseClick(header.picker()->segment(WorkspaceTab::history), Qt::LeftButton);
    QCOMPARE(fixture.model.tab(), WorkspaceTab::history);
    // isHidden() tells that the box itself was hidden, whatever the state of its parents.
    QVERIFY(header.selectAllBox()->isHidden());
    // The badge belongs to the changes segment and keeps its count while the history tab is open.
    QCOMPARE(changes->badgeText(), QStringLiteral("3"));
}

void ChangesViewTest::fileColumnPrecedence_data() {
    QTest::addColumn<bool>("switching");
    QTest::addColumn<bool>("hasFiles");
    QTest::addColumn<ListColumn>("column");
    QTest::newRow("switching, empty") << true << false << ListColumn::loading;
    // Switching wins over files that are already there, so the old repository's list is not shown
    // meanwhile.
    QTest::newRow("switching, files") << true << true << ListColumn::loading;
    QTest::newRow("clean") << false << false << ListColumn::empty;
    QTest::newRow("changes") << false << true << ListColumn::list;
}

void ChangesViewTest::fileColumnPrecedence() {
    QFETCH(bool, switching);
    QFETCH(bool, hasFiles);
    QFETCH(ListColumn, column);
    ViewFixture fixture;
    ChangesView view(fixture.model, *fixture.defaults);
    AppModelTaskSeam::setIsSwitchingRepository(fixture.model, switching);
    AppModelTaskSeam::setFiles(fixture.model, hasFiles ? fiveFiles() : QList<WorkingFile>());
    QCOMPARE(view.fileColumn(), column);
    // isVisibleTo() answers for a view that was never shown. The commit box has to stay in all
    // three columns, loading and empty included.
    QVERIFY(view.commitBox()->isVisibleTo(&view));
}

// QTEST_MAIN supplies the QApplication that widgets need. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ChangesViewTest)
#include "tst_ChangesView.moc"
