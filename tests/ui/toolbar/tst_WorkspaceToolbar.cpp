/*
 * Checks the toolbar of a repository window by driving real widgets over an AppModel whose
 * services come from test fixtures. Tests put state into the model through AppModelTaskSeam or its
 * setters and then read the widgets back, so they cover the path from model change to visible
 * control. The other direction goes through clicks and triggered actions, whose effects are read
 * from callbacks, recorded calls or the model itself. Plain comparisons right after a step demand
 * an immediate effect, while the QTRY forms let the event loop run first.
 */
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/FakePlatform.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/changes/ChangesView.h"
#include "ui/history/HistoryView.h"
#include "ui/toolbar/BranchPickerPopover.h"
#include "ui/toolbar/ToolbarTitleControls.h"
#include "ui/window/RepositoryWorkspace.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace tandril;

namespace {

// The node is derived from the name, so "main" gets "main-node" and bookmarks with different names
// also differ in node. By default a bookmark is inactive and has nothing to push.
Bookmark branch(const QString& name, bool active = false, bool needsPush = false) {
    Bookmark bookmark;
    bookmark.name = name;
    bookmark.node = name + QStringLiteral("-node");
    bookmark.active = active;
    bookmark.needsPush = needsPush;
    return bookmark;
}

const Repository gitRepository{QStringLiteral("/work/projects/tandril"), RepositoryKind::git};
// The path ends in a slash on purpose: a title taken as the text after the last slash would be
// empty, while the menu test expects "hgweb".
const Repository mercurialRepository{QStringLiteral("/work/projects/hgweb/"), RepositoryKind::mercurial};

} // namespace

// The tests share just the two constant repositories above. Services and model are local to each
// test function and are declared before the widgets, so the widgets are destroyed first and never
// outlive the model they refer to.
class WorkspaceToolbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the first test function, so the sealing is done before
    // any model or service is built.
    void initTestCase() { test::sealEnvironment(); }

    void menuMarksTheCurrentRepositoryAndDefersTheChoice() {
        test::SealedServices services;
        AppModel model(services.services());
        // Has the path of gitRepository but the other kind. If the menu compared paths alone, two
        // items would carry the mark.
        const Repository sameOtherKind{gitRepository.path, RepositoryKind::mercurial};
        QList<Repository> chosen;
        ToolbarTitleControls controls(
            model,
            {gitRepository,
             {gitRepository, sameOtherKind, mercurialRepository},
             {},
             {},
             QStringLiteral("main"),
             QStringLiteral("main")},
            {[&](const Repository& repository) { chosen.append(repository); }, {}, {}});
        QCOMPARE(controls.toolTip(), QStringLiteral("Switch Repository or Branch"));
        QCOMPARE(controls.repositoryButton()->text(), QStringLiteral("tandril"));
        const QList<QAction*> items = controls.repositoryMenu()->actions();
        // Two entries share one path and still give two items, so the menu must not merge
        // repositories by path.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[2]->text(), QStringLiteral("hgweb"));
        // Equality is path and kind: only the first item carries the mark.
        QVERIFY(!items[0]->icon().isNull());
        QVERIFY(items[1]->icon().isNull());
        QVERIFY(items[2]->icon().isNull());

        // The current repository too is handed on, and only on the next turn of the event loop.
        items[0]->trigger();
        // trigger() runs directly connected slots before it returns, so a list that is still empty
        // here shows that the callback was queued. The next check spins the event loop until it
        // arrives.
        QVERIFY(chosen.isEmpty());
        QTRY_COMPARE(chosen, QList<Repository>{gitRepository});
    }

    void namesWithAmpersandsShowAsTheyAre() {
        test::SealedServices services;
        AppModel model(services.services());
        // Qt reads a single ampersand in button and menu text as a mnemonic marker, so "R&D" would
        // normally show as "RD" with the D underlined and would claim Alt+D.
        const Repository ampersand{QStringLiteral("/work/R&D"), RepositoryKind::git};
        ToolbarTitleControls controls(
            model, {ampersand, {ampersand}, {}, {}, QStringLiteral("fix&go"), QStringLiteral("main")}, {});
        // The menu item reads "R&D", and neither button takes a keyboard shortcut from its name.
        QCOMPARE(controls.repositoryMenu()->actions().first()->iconText(), QStringLiteral("R&D"));
        QCOMPARE(controls.repositoryButton()->text(), QStringLiteral("R&D"));
        // A Qt button takes its shortcut from the mnemonic whenever its text is set, so the
        // sequence has to be empty even though the text keeps its ampersand. For the branch button
        // "fix&go" would otherwise give Alt+G.
        QCOMPARE(controls.repositoryButton()->shortcut(), QKeySequence());
        QCOMPARE(controls.branchButton()->shortcut(), QKeySequence());
    }

    void iconShowsOnlyWithACustomImage() {
        test::SealedServices services;
        AppModel model(services.services());
        ToolbarTitleControls controls(model, {mercurialRepository, {}, {}, {}, {}, {}}, {});
        // The controls are not shown in this test, so isVisible() would be false in either case.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(controls.iconLabel()->isHidden());
        QCOMPARE(controls.toolTip(), QStringLiteral("Switch Repository or Bookmark"));
        // Twice as wide as high, so the 40 by 40 label expected below shows that the label's size
        // does not follow the image's proportions.
        QImage image(80, 40, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // Icons are keyed by repository path, here including its trailing slash. The image arrives
        // after construction, so the label must react to the model's change, and it must do so
        // without a turn of the event loop.
        AppModelTaskSeam::setRepositoryIcons(model, {{mercurialRepository.path, image}});
        QVERIFY(!controls.iconLabel()->isHidden());
        QCOMPARE(controls.iconLabel()->size(), QSize(40, 40));
    }

    void branchPickerClosesBeforeTheDeferredCallbacks() {
        test::SealedServices services;
        AppModel model(services.services());
        std::optional<Bookmark> selected;
        // Starts as true so that the later check passes only if the callback ran and found the
        // picker closed.
        bool pickerOpenWhenSelected = true;
        int created = 0;
        // The callback needs the widget while the widget is still being constructed, so it
        // captures this pointer by reference. The pointer must be set before the first click.
        ToolbarTitleControls* controls = nullptr;
        ToolbarTitleControls widget(model,
                                    {gitRepository,
                                     {gitRepository},
                                     {branch("main", true), branch("topic")},
                                     {},
                                     QStringLiteral("main"),
                                     QStringLiteral("main")},
                                    {{},
                                     [&](const Bookmark& bookmark) {
                                         selected = bookmark;
                                         pickerOpenWhenSelected = controls->showingBranchPicker();
                                     },
                                     [&] { ++created; }});
        controls = &widget;
        widget.show();
        // The click on a row below is aimed by the list's geometry, which needs a window that is
        // really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        QTest::mouseClick(widget.branchButton(), Qt::LeftButton);
        QVERIFY(widget.showingBranchPicker());
        // This pointer and the list taken from it serve just the first opening. After the picker
        // closes, the test asks the widget for its picker again.
        BranchPickerPopover* picker = widget.branchPicker();
        QVERIFY(picker->isVisible());
        QListView* list = picker->listView();
        // Rows: "Default Branch", main, "Other Branches", topic.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(picker->rowsModel()->index(3)).center());
        // The order matters: the picker is gone as soon as the click returns, the selection is
        // still unset, and the callback arrives with a later turn of the event loop.
        QVERIFY(!widget.showingBranchPicker());
        QVERIFY(!selected);
        QTRY_VERIFY(selected);
        QCOMPARE(selected->name, QStringLiteral("topic"));
        QVERIFY(!pickerOpenWhenSelected);

        QTest::mouseClick(widget.branchButton(), Qt::LeftButton);
        QVERIFY(widget.branchPicker() != nullptr);
        // A new picker each time, with an empty filter.
        QCOMPARE(widget.branchPicker()->filter(), QString());
        // Creating follows the same rule as choosing: the picker closes within the click, the
        // counter is still 0, and then it reaches exactly 1.
        QTest::mouseClick(widget.branchPicker()->createButton(), Qt::LeftButton);
        QVERIFY(!widget.showingBranchPicker());
        QCOMPARE(created, 0);
        QTRY_COMPARE(created, 1);
    }

    // The first five columns are input and the last four are expectations. Values in a row are
    // matched to columns by position, so a new column needs a value at the same place in every
    // row.
    void toolbarEnabling_data() {
        QTest::addColumn<Repository>("repository");
        QTest::addColumn<bool>("hasRemote");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("published");
        QTest::addColumn<QList<Bookmark>>("bookmarks");
        QTest::addColumn<bool>("pullEnabled");
        QTest::addColumn<bool>("pushEnabled");
        QTest::addColumn<QString>("pushTitle");
        QTest::addColumn<QString>("pushHelp");

        // Active and in need of a push, so in the rows that use it a disabled Push must come from
        // another input.
        const QList<Bookmark> ahead{branch("main", true, true)};
        QTest::newRow("git without remote")
            << gitRepository << false << false << true << ahead << false << false << "Push"
            << "Push changes";
        QTest::newRow("mercurial without remote")
            << mercurialRepository << false << false << true << QList<Bookmark>{} << false << false << "Push"
            << "Push changes";
        QTest::newRow("git branch ahead")
            << gitRepository << true << false << true << ahead << true << true << "Push"
            << "Push changes";
        QTest::newRow("busy") << gitRepository << true << true << true << ahead << false << false << "Push"
                              << "Push changes";
        // Being unpublished changes both the title and the help text. The branch also needs a push
        // here, so this row does not show whether being unpublished would enable the action alone.
        QTest::newRow("git unpublished")
            << gitRepository << true << false << false << ahead << true << true << "Publish"
            << "Publish this branch";
        // Pull depends on the remote and on being idle, so it stays enabled while Push is off
        // because the active branch has nothing to send.
        QTest::newRow("git up to date")
            << gitRepository << true << false << true << QList<Bookmark>{branch("main", true, false)} << true
            << false << "Push"
            << "Push changes";
        // The bookmark needs a push but is not active, so it must not enable Push: the active one
        // alone counts for git.
        QTest::newRow("git without an active branch")
            << gitRepository << true << false << true << QList<Bookmark>{branch("main", false, true)} << true
            << false << "Push"
            << "Push changes";
        // With no bookmarks at all Push is still enabled, so neither needsPush nor the published
        // state decides it for Mercurial.
        QTest::newRow("mercurial unpublished is still Push")
            << mercurialRepository << true << false << false << QList<Bookmark>{} << true << true << "Push"
            << "Push changes";
    }
    void toolbarEnabling() {
        QFETCH(Repository, repository);
        QFETCH(bool, hasRemote);
        QFETCH(bool, busy);
        QFETCH(bool, published);
        QFETCH(QList<Bookmark>, bookmarks);
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, repository);
        // Built before the remote, bookmarks, published and busy states are set, so the actions
        // must follow later changes of the model instead of reading it once.
        WorkspaceToolbar toolbar(model, repository);
        AppModelTaskSeam::setRemotePaths(model, hasRemote ? QMap<QString, QString>{{"default", "/srv/remote"}}
                                                          : QMap<QString, QString>{});
        AppModelTaskSeam::setBookmarks(model, bookmarks);
        AppModelTaskSeam::setCurrentBranchIsPublished(model, published);
        AppModelTaskSeam::setIsBusy(model, busy);
        // QTEST compares with the named column of the current row, which is why the expected
        // values are not fetched above.
        QTEST(toolbar.pullAction()->isEnabled(), "pullEnabled");
        QTEST(toolbar.pushAction()->isEnabled(), "pushEnabled");
        QTEST(toolbar.pushAction()->text(), "pushTitle");
        QTEST(toolbar.pushAction()->toolTip(), "pushHelp");
        // Never disabled, busy or not.
        QVERIFY(toolbar.showInFinderAction()->isEnabled());
        QVERIFY(toolbar.openInTerminalAction()->isEnabled());
        QVERIFY(toolbar.titleControls()->isEnabled());
        QCOMPARE(toolbar.pullAction()->toolTip(), QStringLiteral("Pull and update"));
        QCOMPARE(toolbar.showInFinderAction()->toolTip(), QStringLiteral("Show repository in Finder"));
        QCOMPARE(toolbar.openInTerminalAction()->toolTip(), QStringLiteral("Open repository in Terminal"));
    }

    void titleFollowsTheModel() {
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setRepositories(model, {gitRepository});
        AppModelTaskSeam::setBranch(model, QStringLiteral("default"));
        WorkspaceToolbar toolbar(model, gitRepository);
        QCOMPARE(toolbar.titleControls()->branchButton()->text(), QStringLiteral("default"));
        // The branch is still "default" in the model, so this shows that an active bookmark takes
        // precedence over it in the title.
        AppModelTaskSeam::setActiveBookmark(model, QStringLiteral("feature/login"));
        QCOMPARE(toolbar.titleControls()->branchButton()->text(), QStringLiteral("feature/login"));
        QCOMPARE(toolbar.titleControls()->values().repositories, QList<Repository>{gitRepository});
    }

    void branchSwitchUpdatesTheSelectedRepository() {
        test::SealedServices services;
        AppModel model(services.services());
        // Without a selected repository nothing starts.
        WorkspaceToolbar::switchToBranch(model, branch("main"));
        QCOMPARE(model.activity(), QString());
        QVERIFY(!model.isBusy());

        test::ScratchRepository repository(RepositoryKind::git);
        repository.write(QStringLiteral("a.txt"), "one\n");
        repository.commitAll(QStringLiteral("First"));
        // Creates the branch without switching to it, so the later change of the current branch
        // must come from switchToBranch. Git needs the first commit before it can create a branch.
        repository.git({QStringLiteral("branch"), QStringLiteral("topic")});
        AppModelTaskSeam::setSelectedRepository(model, repository.repository());
        Bookmark topic = branch(QStringLiteral("topic"));
        WorkspaceToolbar::switchToBranch(model, topic);
        // Activity and busy state are set before switchToBranch returns. The command itself
        // finishes later, so its result is awaited below.
        QCOMPARE(model.activity(), QStringLiteral("Updating to topic"));
        QVERIFY(model.isBusy());
        QTRY_COMPARE(repository.git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed(),
                     QByteArray("topic"));
        // Its success refreshes the repository, which reports the new branch.
        QTRY_COMPARE(model.activeBookmark(), std::optional<QString>(QStringLiteral("topic")));
        // Waiting for idle first means that an error from the refresh would be seen by the next
        // check too.
        QTRY_VERIFY(!model.isBusy());
        QVERIFY(!model.presentedError());

        // A name git would read as an option is refused before any command runs.
        WorkspaceToolbar::switchToBranch(model, branch(QStringLiteral("--orphan")));
        QTRY_VERIFY(model.presentedError());
        QCOMPARE(model.presentedError()->title, QStringLiteral("Updating to --orphan"));
    }

    void showInFinderSelectsTheRepositoryFolder() {
        test::SealedServices services;
        AppModel model(services.services());
        WorkspaceToolbar toolbar(model, gitRepository);
        // Without a selected repository it does nothing.
        toolbar.showInFinderAction()->trigger();
        QVERIFY(services.workspace().revealed.isEmpty());
        AppModelTaskSeam::setSelectedRepository(model, gitRepository);
        toolbar.showInFinderAction()->trigger();
        // The outer list holds one entry per call and the inner list holds the URLs of that call.
        // One entry also proves that the first trigger recorded nothing.
        QCOMPARE(services.workspace().revealed,
                 QList<QList<QUrl>>{{QUrl::fromLocalFile(gitRepository.path)}});
    }

    void workspaceFollowsTheTabAndKeepsItsToolbar() {
        test::SealedServices services;
        AppModel model(services.services());
        AppModelTaskSeam::setSelectedRepository(model, gitRepository);
        RepositoryWorkspace workspace(model, services.defaults(), gitRepository);
        workspace.show();
        // A QPointer turns null if the toolbar is deleted, so the comparison after the tab change
        // catches a toolbar that was rebuilt.
        QPointer<WorkspaceToolbar> toolbar = workspace.toolbar();
        QCOMPARE(workspace.currentTab(), static_cast<QWidget*>(workspace.changesView()));
        model.setTab(WorkspaceTab::history);
        QCOMPARE(workspace.currentTab(), static_cast<QWidget*>(workspace.historyView()));
        // Visibility can be tested because the workspace was shown above; children of an unshown
        // parent are never visible.
        QVERIFY(workspace.historyView()->isVisible());
        QVERIFY(!workspace.changesView()->isVisible());
        QCOMPARE(workspace.toolbar(), toolbar.data());
        model.setTab(WorkspaceTab::changes);
        QCOMPARE(workspace.currentTab(), static_cast<QWidget*>(workspace.changesView()));
    }
};

// Supplies a main function with a QApplication, which widgets need. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WorkspaceToolbarTest)
#include "tst_WorkspaceToolbar.moc"
