/*
 * Checks a repository sidebar at three levels: the item model with its drag and drop, the context
 * menu built for one row, and the shown widget with its tree, footer and add menu. Most tests take
 * an app model from a SidebarFixture and lay the item model or the widget over it by reference, so
 * fixture and app model are declared first and destroyed last. A change enters on one side,
 * through the app model, a drop, a menu action or a mouse click, and is read back on the other.
 * Layouts are compared as one line such as "A F(B C) D": letters are the fixture's repositories, F
 * is a folder with its content in parentheses.
 */
#include "support/AppModelTaskSeam.h"
#include "ui/SidebarFixture.h"
#include "ui/ViewFixture.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/sidebar/RepositorySidebarModel.h"
#include "ui/sidebar/RepositorySidebarRow.h"
#include "ui/widgets/LoadingView.h"
#include "ui/widgets/RepositoryKindIcon.h"

#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace tandril;

namespace {

// An item's title as the menu shows it: "&&" is one "&", a single "&" marks a mnemonic.
QString shown(const QAction* action) {
    // iconText() falls back to the action's text without mnemonics, so "R&&D" comes back as "R&D".
    // It also drops three plain dots; the titles compared here use the single character "…", which
    // stays.
    return action->iconText();
}

// Separators become "-", so comparing the list also checks where the groups of a menu begin and
// end. A submenu counts as one title; its own items are not listed.
QStringList titles(const QMenu* menu) {
    QStringList result;
    for (const QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : shown(action));
    return result;
}

// Returns the first match among the menu's own actions, or null if there is none. Submenus are not
// searched: to reach "New Folder" under "Move to Folder", the caller passes that inner menu.
QAction* action(const QMenu* menu, const QString& title) {
    for (QAction* candidate : menu->actions()) {
        if (shown(candidate) == title)
            return candidate;
    }
    return nullptr;
}

// The caller owns the result. The tests hold it in a unique_ptr and hand the model a raw pointer
// for the length of the call.
QMimeData* text(const QString& string) {
    auto* data = new QMimeData;
    data->setText(string);
    return data;
}

// Ownership is as for text(), but the payload is set as a URL list, the form in which files and
// folders are dropped.
QMimeData* urls(const QList<QUrl>& list) {
    auto* data = new QMimeData;
    data->setUrls(list);
    return data;
}

// Takes image pixels, not points, and cuts off fractions. Callers working in points multiply by
// the drawing scale first: 14.5 points at scale 4 is pixel 58.
QColor pixel(const QImage& image, qreal x, qreal y) {
    return image.pixelColor(int(x), int(y));
}

} // namespace

// Qt Test runs the private slots as tests. The class has no fields, so no test leaves state in it
// for the next one.
class RepositorySidebarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheLayout();
    // Called by Qt Test ahead of drops(), which then runs once for each row added here. The
    // pairing rests on the "_data" suffix, so both must be renamed together; the same goes for
    // rowMenu().
    void drops_data();
    void drops();
    void droppedFolderIsAdded();
    void foldersMoveOnlyAmongTopLevelEntries();
    void rowMenu_data();
    void rowMenu();
    void removalAsksFirst();
    void selectionGoesThroughTheModel();
    void folderKeepsItsExpansionAcrossMoves();
    void footer();
    void addMenu();
    void kindMarks();
    void addedEntriesComeIntoSight();
};

// Checks the reading side of the item model. It is built once, over a flat list, and must follow
// the later changes to the app model without being built again.
void RepositorySidebarTest::rowsFollowTheLayout() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    RepositorySidebarModel rows(*model);
    // No folder exists yet, so the four repositories A to D are four top-level rows.
    QCOMPARE(rows.rowCount(), 4);
    QCOMPARE(rows.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Repositories"));

    const QUuid folder = test::SidebarFixture::fileIntoFolder(*model, fixture);
    QCOMPARE(test::SidebarFixture::describe(*model, fixture), QStringLiteral("A F(B C) D"));
    // An element naming nothing the model knows shows nothing, without a placeholder.
    QList<RepositorySidebarItem> items = model->sidebarItems();
    // Stored items are now A, unknown repository, F, D, unknown folder: five items but three rows.
    // D is stored at position 3 and shown at row 2, so a row number is not in general a position
    // in sidebarItems().
    items.insert(1, RepositorySidebarItem::repository(QStringLiteral("/no/such/repository")));
    items.append(RepositorySidebarItem::folder(QUuid::createUuid()));
    AppModelTaskSeam::setSidebarItems(*model, items);

    QCOMPARE(rows.rowCount(), 3);
    const QModelIndex first = rows.index(0, 0);
    QCOMPARE(first.data().toString(), QFileInfo(fixture.repository('A').path).fileName());
    QCOMPARE(first.data(Qt::ToolTipRole).toString(), fixture.repository('A').path);
    // A repository row is a leaf; children are found under folder rows.
    QCOMPARE(rows.rowCount(first), 0);
    const QModelIndex group = rows.index(1, 0);
    QCOMPARE(rows.folderAt(group)->id, folder);
    QCOMPARE(group.data().toString(), QStringLiteral("F"));
    // With this flag off, the view cannot select a folder row, which
    // selectionGoesThroughTheModel() relies on when it clicks a folder label.
    QVERIFY(!(rows.flags(group) & Qt::ItemIsSelectable));
    QCOMPARE(rows.rowCount(group), 2);
    // C is row 1 inside F. Looking it up by position, going up to its parent and finding it by
    // value must agree, and indexes obtained by separate calls must compare equal.
    QCOMPARE(rows.repositoryAt(rows.index(1, 0, group)), fixture.repository('C'));
    QCOMPARE(rows.parent(rows.index(1, 0, group)), group);
    QCOMPARE(rows.indexOf(fixture.repository('C')), rows.index(1, 0, group));
    QCOMPARE(rows.index(2, 0).data(RepositorySidebarModel::KindRole).toInt(), int(RepositoryKind::mercurial));

    // A row is dragged as its path, in plain text; a folder only as the list's own payload.
    std::unique_ptr<QMimeData> payload(rows.mimeData({rows.index(1, 0, group)}));
    QCOMPARE(payload->text(), fixture.repository('C').path);
    // A repository is dropped as plain text, so a folder payload has to be free of text to be told
    // apart from one. mimeData() gives the caller a new object, hence the unique_ptr.
    std::unique_ptr<QMimeData> folderPayload(rows.mimeData({group}));
    QVERIFY(!folderPayload->hasText());
    QVERIFY(folderPayload->hasFormat(RepositorySidebarModel::folderMimeType()));
}

// Every case starts from "A F(B C) D". Targets: "header", "folder", "row X", "gap N" (before top-level
// row N), "folder gap N" (before row N of F), "empty" (below the rows).
void RepositorySidebarTest::drops_data() {
    // "dragged" is a fixture letter, the word "prefix" or text used as it stands. "accepted" is
    // the expected answer of the drop, and "layout" the state afterwards, which for a refused drop
    // is the starting one.
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("layout");

    QTest::newRow("header: out of a folder to the end") << "B"
                                                        << "header" << true << "A F(C) D B";
    QTest::newRow("header: a top-level entry to the end") << "A"
                                                          << "header" << true << "F(B C) D A";
    QTest::newRow("folder: into it, at its end") << "D"
                                                 << "folder" << true << "A F(B C D)";
    // Dropping on the folder itself means its end even for a member: B leaves the front of F(B C)
    // and gives F(C B).
    QTest::newRow("folder: already there, to its end") << "B"
                                                       << "folder" << true << "A F(C B) D";
    QTest::newRow("row: before a top-level row") << "D"
                                                 << "row A" << true << "D A F(B C)";
    QTest::newRow("row: into the folder before its row") << "A"
                                                         << "row C" << true << "F(B A C) D";
    // Accepted although nothing moves, so a true result does not mean that the layout changed.
    QTest::newRow("row: onto itself") << "A"
                                      << "row A" << true << "A F(B C) D";
    QTest::newRow("gap: top-level move") << "D"
                                         << "gap 0" << true << "D A F(B C)";
    // The gap is counted while A is still in place: with rows A, F, D, gap 3 lies after D. Once A
    // is taken out, its new position is 2.
    QTest::newRow("gap: top-level move down") << "A"
                                              << "gap 3" << true << "F(B C) D A";
    QTest::newRow("gap: inside the folder") << "C"
                                            << "folder gap 0" << true << "A F(C B) D";
    QTest::newRow("gap: from the top level into the folder") << "D"
                                                             << "folder gap 1" << true << "A F(B D C)";
    QTest::newRow("gap: out of the folder") << "B"
                                            << "gap 0" << true << "B A F(C) D";
    QTest::newRow("unknown path refused") << "/no/such/path"
                                          << "folder" << false << "A F(B C) D";
    // The header takes A's full path in an earlier row, so this refusal shows that the whole path
    // must match, not just its beginning.
    QTest::newRow("a path's prefix refused") << "prefix"
                                             << "header" << false << "A F(B C) D";
    QTest::newRow("text on empty space refused") << "A"
                                                 << "empty" << false << "A F(B C) D";
}

// Turns each target into the row and parent that a Qt view passes to a model: row -1 with a valid
// parent is a drop on that item, a row of 0 or more is the gap before that row, and row -1 without
// a parent is empty space.
void RepositorySidebarTest::drops() {
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QString, layout);

    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    test::SidebarFixture::fileIntoFolder(*model, fixture);
    RepositorySidebarModel rows(*model);
    // Text that is neither one letter nor "prefix" goes in unchanged, which is how "/no/such/path"
    // reaches the model.
    QString payloadText = dragged;
    if (dragged.size() == 1)
        payloadText = fixture.repository(dragged.at(0)).path;
    else if (dragged == QLatin1String("prefix"))
        payloadText = fixture.repository('A').path.chopped(1);
    std::unique_ptr<QMimeData> data(text(payloadText));

    // In the starting layout row 1 is F. The index serves to describe the target and is not used
    // after the drop, which may move the folder.
    const QModelIndex folder = rows.index(1, 0);
    bool result = false;
    if (target == QLatin1String("header")) {
        // The header has its own entry point and is not an index of the model, so there is no row,
        // parent or canDropMimeData() question for it.
        result = rows.dropOnHeader(data.get());
    } else {
        int row = -1;
        QModelIndex parent;
        if (target == QLatin1String("folder")) {
            parent = folder;
        } else if (target.startsWith(QLatin1String("row "))) {
            // The lookup works at either level: "row C" gives an index whose parent is F, so the
            // drop lands inside the folder.
            parent = rows.indexOf(fixture.repository(target.back()));
        } else if (target.startsWith(QLatin1String("folder gap "))) {
            parent = folder;
            // Reads one digit, so targets are limited to rows 0 to 9. "folder gap 1" becomes row 1
            // under F, between B and C.
            row = target.back().digitValue();
        } else if (target.startsWith(QLatin1String("gap "))) {
            row = target.back().digitValue();
        }
        // Asked before the drop, while the layout is still the starting one. The answer has to
        // match what dropMimeData() then returns. "empty" matched no branch and arrives here as
        // row -1 with an invalid parent.
        QCOMPARE(rows.canDropMimeData(data.get(), Qt::CopyAction, row, 0, parent), accepted);
        result = rows.dropMimeData(data.get(), Qt::CopyAction, row, 0, parent);
    }
    QCOMPARE(result, accepted);
    QCOMPARE(test::SidebarFixture::describe(*model, fixture), layout);
    // What the sidebar shows is what is stored.
    const RepositorySidebarLayout stored = test::storedLayout(fixture.scripted.defaults());
    // Compares both parts of the layout, order and folders, with what was written to the fixture's
    // defaults. This also runs for refused drops, where the stored state must still equal the
    // shown one.
    QCOMPARE(stored.topLevelItems, model->sidebarItems());
    QCOMPARE(stored.folders, model->repositoryFolders());
}

void RepositorySidebarTest::droppedFolderIsAdded() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    RepositorySidebarModel rows(*model);
    // A fifth repository on disk, which the fixture's model does not know yet.
    test::ScratchRepository added(RepositoryKind::git);
    const QString plainFile = added.filePath(QStringLiteral("file.txt"));
    added.write(QStringLiteral("file.txt"), "text\n");
    // Writing this file is what makes the folder "sub" exist; it is dropped below in place of the
    // repository's root.
    added.write(QStringLiteral("sub/inner.txt"), "text\n");

    // A plain file, or a folder that no longer exists, is refused and starts nothing.
    std::unique_ptr<QMimeData> file(urls({QUrl::fromLocalFile(plainFile)}));
    QVERIFY(!rows.canDropMimeData(file.get(), Qt::CopyAction, -1, 0, {}));
    QVERIFY(!rows.dropMimeData(file.get(), Qt::CopyAction, -1, 0, {}));
    QVERIFY(model->activity().isEmpty());

    // Of several items the first existing folder is added (by its working copy's root), wherever on the
    // list they land.
    std::unique_ptr<QMimeData> folders(
        urls({QUrl::fromLocalFile(QStringLiteral("/no/such/folder")), QUrl::fromLocalFile(plainFile),
              QUrl::fromLocalFile(added.filePath(QStringLiteral("sub"))),
              QUrl::fromLocalFile(fixture.repository('B').path)}));
    // The missing folder and the plain file are passed over, "sub" is taken, and B after it is
    // ignored. The repository is added under the root above "sub". The target is A's row, which
    // for a URL drop does not affect the place: the new entry comes last.
    QVERIFY(rows.dropMimeData(folders.get(), Qt::CopyAction, -1, 0, rows.index(0, 0)));
    // Read before waiting, since adding goes on after the drop has returned. The counts below hold
    // only once the model is idle.
    QCOMPARE(model->activity(), QStringLiteral("Adding repository"));
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(model->repositories().size(), 5);
    QCOMPARE(model->repositories().last().path, added.path());
    QCOMPARE(rows.rowCount(), 5);
    // A newly added repository also becomes the selected one.
    QCOMPARE(model->selectedRepository(), model->repositories().last());
}

// Uses the folder payload made by the model itself. A repository dropped on a row goes before that
// row, but a folder dropped on a row is refused, so folders cannot be nested.
void RepositorySidebarTest::foldersMoveOnlyAmongTopLevelEntries() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    test::SidebarFixture::fileIntoFolder(*model, fixture);
    RepositorySidebarModel rows(*model);
    const QModelIndex folder = rows.index(1, 0);
    std::unique_ptr<QMimeData> payload(rows.mimeData({folder}));

    // The first try puts F into itself at row 0, the second puts it on A's row. Both must leave
    // the layout alone, as the same payload is used again below.
    QVERIFY(!rows.dropMimeData(payload.get(), Qt::CopyAction, 0, 0, folder));
    QVERIFY(!rows.dropMimeData(payload.get(), Qt::CopyAction, -1, 0, rows.index(0, 0)));
    QCOMPARE(test::SidebarFixture::describe(*model, fixture), QStringLiteral("A F(B C) D"));
    // With rows A, F, D, gap 3 is the end of the top level, which gives A D F(B C).
    QVERIFY(rows.dropMimeData(payload.get(), Qt::CopyAction, 3, 0, {}));
    QCOMPARE(test::SidebarFixture::describe(*model, fixture), QStringLiteral("A D F(B C)"));
}

// "submenu" lists the titles with separators, "enabled" the titles that can be chosen, in menu
// order. The place where the repository already is stays listed but disabled.
void RepositorySidebarTest::rowMenu_data() {
    QTest::addColumn<QChar>("repository");
    QTest::addColumn<bool>("withFolders");
    QTest::addColumn<QStringList>("submenu");
    QTest::addColumn<QStringList>("enabled");

    // A is at the top level, so "Repositories" is disabled. With no folders, their group and its
    // separator are left out.
    QTest::newRow("top level, no folders")
        << QChar('A') << false << QStringList{"Repositories", "-", "New Folder"} << QStringList{"New Folder"};
    QTest::newRow("top level") << QChar('A') << true
                               << QStringList{"Repositories", "-", "F", "R&D", "-", "New Folder"}
                               << QStringList{"F", "R&D", "New Folder"};
    // B is in F, so F is disabled and "Repositories" becomes the way back to the top level.
    QTest::newRow("inside F") << QChar('B') << true
                              << QStringList{"Repositories", "-", "F", "R&D", "-", "New Folder"}
                              << QStringList{"Repositories", "R&D", "New Folder"};
}

void RepositorySidebarTest::rowMenu() {
    QFETCH(QChar, repository);
    QFETCH(bool, withFolders);
    QFETCH(QStringList, submenu);
    QFETCH(QStringList, enabled);

    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    if (withFolders) {
        test::SidebarFixture::fileIntoFolder(*model, fixture);
        // Adds a second folder behind F. The list read next is a copy, so the new name takes
        // effect only when the list is set on the model again.
        model->createFolder(std::nullopt);
        QList<RepositoryFolder> folders = model->repositoryFolders();
        // A name with "&" shows as it is, not as a mnemonic.
        folders.last().name = QStringLiteral("R&D");
        AppModelTaskSeam::setRepositoryFolders(*model, folders);
    }
    // Declared before the menu so that it is destroyed after it. In the other order a parent would
    // delete its child menu first, and the unique_ptr would delete it a second time.
    QWidget parent;
    const std::unique_ptr<QMenu> menu(
        RepositorySidebarRow::contextMenu(*model, fixture.repository(repository), &parent));
    QCOMPARE(titles(menu.get()), (QStringList{"Show in Finder", "Open in Terminal", "Open in Editor",
                                              "Move to Folder", "-", "Remove…"}));
    QMenu* folders = action(menu.get(), QStringLiteral("Move to Folder"))->menu();
    QCOMPARE(titles(folders), submenu);
    QStringList shownEnabled;
    // Separators are actions too and are enabled by default, so they have to be skipped by kind.
    for (const QAction* item : folders->actions()) {
        if (!item->isSeparator() && item->isEnabled())
            shownEnabled.append(shown(item));
    }
    QCOMPARE(shownEnabled, enabled);

    action(menu.get(), QStringLiteral("Show in Finder"))->trigger();
    // One call with one URL: the outer list holds the calls, the inner one the URLs of a call.
    QCOMPARE(fixture.workspace->revealed,
             (QList<QList<QUrl>>{{QUrl::fromLocalFile(fixture.repository(repository).path)}}));

    // "New Folder" puts the repository into a new folder right after the entry that held it.
    const qsizetype foldersBefore = model->repositoryFolders().size();
    action(folders, QStringLiteral("New Folder"))->trigger();
    QCOMPARE(model->repositoryFolders().size(), foldersBefore + 1);
    // The new folder holds the repository and is at the same time the remembered sidebar folder.
    QCOMPARE(model->folderIDContaining(fixture.repository(repository).path),
             model->selectedSidebarFolderID());
}

void RepositorySidebarTest::removalAsksFirst() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    const Repository b = fixture.repository('B');
    // The answer is set up before the call, since confirmRemoval() has dealt with it by the time
    // it returns.
    fixture.scripted.dialogs->cancel();
    RepositorySidebarRow::confirmRemoval(*model, b);
    QCOMPARE(fixture.scripted.dialogs->alerts.size(), 1);
    // The question names the repository by its folder name, not by its full path.
    QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText,
             QStringLiteral("Remove “%1” from Tandril?").arg(QFileInfo(b.path).fileName()));
    QVERIFY(model->repositories().contains(b));

    fixture.scripted.dialogs->confirm();
    RepositorySidebarRow::confirmRemoval(*model, b);
    QVERIFY(!model->repositories().contains(b));
    // Removal takes the entry off the list; the working copy stays on disk.
    QVERIFY(QFileInfo::exists(b.path));
}

void RepositorySidebarTest::selectionGoesThroughTheModel() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    const QUuid folder = test::SidebarFixture::fileIntoFolder(*model, fixture);
    // Starts with no remembered folder, so that the later check shows the click on the label set
    // it.
    model->setSelectedSidebarFolderID(std::nullopt);
    RepositorySidebar sidebar(*model);
    sidebar.resize(240, 400);
    sidebar.show();
    // The row rectangles and mouse positions below need a window that is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    SidebarTreeView* tree = sidebar.treeView();
    RepositorySidebarModel* rows = sidebar.sidebarModel();
    QCOMPARE(model->selectedRepository(), fixture.repository('A'));
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{rows->index(0, 0)});

    // A press alone selects nothing (it may start a drag); the click does.
    const QPoint d = tree->visualRect(rows->index(2, 0)).center();
    // visualRect() is in viewport coordinates, so the events go to the viewport and not to the
    // tree. Press and release are sent apart to look at the model in between.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, d);
    QCOMPARE(model->selectedRepository(), fixture.repository('A'));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, d);
    QCOMPARE(model->selectedRepository(), fixture.repository('D'));

    // A folder label is remembered for "New Folder" and selects nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(rows->index(1, 0)).center());
    QCOMPARE(model->selectedSidebarFolderID(), folder);
    QCOMPARE(model->selectedRepository(), fixture.repository('D'));
    // The list still marks row 2, as the folder row is not selectable.
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{rows->index(2, 0)});

    // Empty space, or a cleared list selection, keeps the model's choice on show.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, tree->viewport()->height() - 5));
    // Clears the view's selection behind the model's back. Row 2 must be marked again at once,
    // without a change in the model.
    tree->selectionModel()->clearSelection();
    QCOMPARE(model->selectedRepository(), fixture.repository('D'));
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{rows->index(2, 0)});

    // The model's own choice shows in the list, also inside a collapsed folder's parent.
    model->selectRepository(fixture.repository('A'));
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{rows->index(0, 0)});
    // Choosing a repository also forgets the remembered folder, which the click on the label had
    // set.
    QVERIFY(!model->selectedSidebarFolderID());
}

void RepositorySidebarTest::folderKeepsItsExpansionAcrossMoves() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    test::SidebarFixture::fileIntoFolder(*model, fixture);
    RepositorySidebar sidebar(*model);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    SidebarTreeView* tree = sidebar.treeView();
    RepositorySidebarModel* rows = sidebar.sidebarModel();
    // Selected inside the folder: the folder stays collapsed.
    model->selectRepository(fixture.repository('C'));
    QVERIFY(!tree->isExpanded(rows->index(1, 0)));
    // The inner index is F and the outer one its row 1, C. A row can thus be selected while its
    // folder is collapsed.
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{rows->index(1, 0, rows->index(1, 0))});
    tree->expand(rows->index(1, 0));
    // Putting D in front moves F from row 1 to row 2, so the expansion has to follow the folder
    // and not the row number.
    model->moveRepositoryBefore(fixture.repository('D'), fixture.repository('A'));
    QCOMPARE(test::SidebarFixture::describe(*model, fixture), QStringLiteral("D A F(B C)"));
    QVERIFY(tree->isExpanded(rows->index(2, 0)));
}

void RepositorySidebarTest::footer() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    RepositorySidebar sidebar(*model);
    // Narrow enough that the long title below has to be cut.
    sidebar.resize(220, 400);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    SidebarActivityText* activity = sidebar.activityText();

    // Idle: no text, but the line keeps its height, and the spinner's box is empty.
    AppModelTaskSeam::setActivity(*model, QString());
    AppModelTaskSeam::setIsBusy(*model, false);
    QVERIFY(!activity->isTextShown());
    QVERIFY(activity->height() > 0);
    QVERIFY(!sidebar.spinner()->isVisible());

    const QString title =
        QStringLiteral("Refreshing a-folder-with-a-name-far-too-long-for-the-sidebar-column");
    AppModelTaskSeam::setActivity(*model, title);
    AppModelTaskSeam::setIsBusy(*model, true);
    QCOMPARE(activity->text(), title);
    // U+2026 is the ellipsis. The cut is at the end and affects shownText() alone; text() still
    // returns the full title.
    QVERIFY(activity->shownText().endsWith(QChar(0x2026)));
    QVERIFY(activity->shownText().startsWith(QStringLiteral("Refreshing")));
    QVERIFY(sidebar.spinner()->isVisible());
    // A load that leaves isBusy alone shows its title without the spinner.
    AppModelTaskSeam::setIsBusy(*model, false);
    QVERIFY(activity->isTextShown());
    QVERIFY(!sidebar.spinner()->isVisible());
    // The text never takes the add menu's clicks.
    QVERIFY(activity->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(activity->geometry().left() >= sidebar.addMenuButton()->geometry().right());
}

void RepositorySidebarTest::addMenu() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    // The sidebar is not shown in this test; triggering menu actions needs no window.
    RepositorySidebar sidebar(*model);
    QCOMPARE(sidebar.addMenuButton()->toolTip(), QStringLiteral("Add a repository"));
    QCOMPARE(sidebar.addMenuButton()->size(), QSize(28, 24));
    QCOMPARE(titles(sidebar.addMenu()),
             (QStringList{"Add Existing Repository…", "Create New Repository…", "Clone Repository…", "-",
                          "New Folder", "Sort Sidebar by Name"}));
    action(sidebar.addMenu(), QStringLiteral("Clone Repository…"))->trigger();
    QVERIFY(model->showCloneSheet());
    action(sidebar.addMenu(), QStringLiteral("New Folder"))->trigger();
    QCOMPARE(model->repositoryFolders().size(), 1);
    QCOMPARE(model->repositoryFolders().first().name, QStringLiteral("New Folder"));
    // Four repositories and the new folder at the top level.
    QCOMPARE(sidebar.sidebarModel()->rowCount(), 5);
    // The open panel is asked for; cancelling it adds nothing.
    action(sidebar.addMenu(), QStringLiteral("Add Existing Repository…"))->trigger();
    QCOMPARE(fixture.scripted.dialogs->openPanels.size(), 1);
    QCOMPARE(fixture.scripted.dialogs->openPanels.first().title,
             QStringLiteral("Choose a Mercurial or Git Repository"));
    QCOMPARE(model->repositories().size(), 4);
}

void RepositorySidebarTest::kindMarks() {
    QCOMPARE(RepositoryKindIcon::frameSize(RepositoryKind::git), QSize(17, 17));
    QCOMPARE(RepositoryKindIcon::frameSize(RepositoryKind::mercurial), QSize(16, 16));
    QCOMPARE(RepositoryKindIcon(RepositoryKind::git).accessibleName(), QStringLiteral("Git"));
    QCOMPARE(RepositoryKindIcon(RepositoryKind::mercurial).accessibleName(), QStringLiteral("Mercurial"));
    // The name starts one point further to the leading side beside the smaller Mercurial mark.
    const Repository git{QStringLiteral("/r/git"), RepositoryKind::git};
    const Repository hg{QStringLiteral("/r/hg"), RepositoryKind::mercurial};
    // The difference of 1 matches the frame widths, 17 against 16. With true as second argument
    // the offset no longer depends on the kind.
    QCOMPARE(RepositorySidebarRow::textOffset(git, false) - RepositorySidebarRow::textOffset(hg, false), 1);
    QCOMPARE(RepositorySidebarRow::textOffset(git, true), RepositorySidebarRow::textOffset(hg, true));

    // Fixed colours, drawn at four times the size: the diamond's lower corner is the Git orange, the
    // branch's dots white, the Mercurial disc a dark grey with transparent corners.
    const auto draw = [](RepositoryKind kind) {
        QImage image(RepositoryKindIcon::frameSize(kind) * 4, QImage::Format_ARGB32);
        // A new QImage has undefined pixels. Without this the checks for transparent corners would
        // read chance values.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Lets paint() work in points while the image has four pixels to a point each way: 68 by
        // 68 for Git, 64 by 64 for Mercurial.
        painter.scale(4, 4);
        RepositoryKindIcon::paint(painter, QPointF(0, 0), kind);
        return image;
    };
    const QImage gitImage = draw(RepositoryKind::git);
    // Point (8.5, 14.5) is pixel (34, 58), on the middle axis near the lower corner. Each channel
    // may differ by 0.02 on a scale of 0 to 1, about 5 steps of 255.
    const QColor orange = pixel(gitImage, 8.5 * 4, 14.5 * 4);
    QVERIFY2(qAbs(orange.redF() - 0.94) < 0.02 && qAbs(orange.greenF() - 0.3) < 0.02 &&
                 qAbs(orange.blueF() - 0.18) < 0.02,
             qPrintable(orange.name()));
    QCOMPARE(pixel(gitImage, 11.5 * 4, 4.5 * 4), QColor(Qt::white));
    QCOMPARE(pixel(gitImage, 1, 1).alpha(), 0);
    const QImage hgImage = draw(RepositoryKind::mercurial);
    QCOMPARE(pixel(hgImage, 1, 1).alpha(), 0);
    const QColor disc = pixel(hgImage, 8 * 4, 1.5 * 4);
    // Opaque, dark and with red equal to blue, so a tinted disc of similar darkness would fail.
    QVERIFY2(disc.alpha() == 255 && disc.redF() < 0.4 && disc.redF() == disc.blueF(),
             qPrintable(disc.name()));
}

// Whatever the user adds lands at the end of a list that may be longer than the sidebar: it is scrolled into
// sight, and a repository is selected.
void RepositorySidebarTest::addedEntriesComeIntoSight() {
    ViewFixture fixture;
    AppModel& model = fixture.model;
    QList<Repository> listed;
    QList<RepositorySidebarItem> items;
    // Twenty entries are too many for the height of 260 set below, so the end of the list starts
    // out of sight.
    for (int number = 0; number < 20; ++number) {
        listed.append({QStringLiteral("/nowhere/repository-%1").arg(number), RepositoryKind::git});
        items.append(RepositorySidebarItem::repository(listed.constLast().path));
    }
    // Both lists are needed: an item whose path belongs to no known repository gets no row.
    AppModelTaskSeam::setRepositories(model, listed);
    AppModelTaskSeam::setSidebarItems(model, items);
    RepositorySidebar sidebar(model);
    sidebar.resize(240, 260);
    sidebar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sidebar));
    SidebarTreeView* tree = sidebar.treeView();
    // The whole row has to lie inside the viewport. A row cut off at the edge, or an invalid
    // index, counts as out of sight.
    const auto inSight = [tree](const QModelIndex& index) {
        return index.isValid() && tree->viewport()->rect().contains(tree->visualRect(index));
    };
    // Makes sure that the end is hidden at first, so that a later success comes from scrolling.
    QVERIFY(!inSight(tree->model()->index(19, 0)));

    const Repository added{QStringLiteral("/nowhere/added"), RepositoryKind::git};
    model.finishAddingRepository(added);
    const QModelIndex row = sidebar.sidebarModel()->indexOf(added);
    QVERIFY(inSight(row));
    QCOMPARE(tree->selectionModel()->selectedRows(), QModelIndexList{row});

    // Goes back up, so that the new folder has to be scrolled to on its own account.
    tree->scrollToTop();
    QVERIFY(!inSight(row));
    model.createFolder(std::nullopt);
    // createFolder() leaves the new folder remembered, which is how it is found here. Twenty
    // entries and the added repository fill positions 0 to 20, so it is at 21. Every item has a
    // row in this list, so the position serves as the row number.
    const qsizetype folder =
        model.sidebarItems().indexOf(RepositorySidebarItem::folder(*model.selectedSidebarFolderID()));
    QCOMPARE(folder, 21);
    QVERIFY(inSight(tree->model()->index(int(folder), 0)));
}

// Supplies main() with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(RepositorySidebarTest)
#include "tst_RepositorySidebar.moc"
