#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/changes/ChangesList.h"
#include "ui/changes/ChangesView.h"
#include "ui/diff/DiffRowsView.h"
#include "ui/sheets/CloneRepositorySheet.h"
#include "ui/sheets/RepositorySettingsSheet.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tandril;

namespace {

// A shown window whose content builds the real workspace for the model's selected repository.
struct Window {
    explicit Window(AppModel& model, UserDefaults& defaults)
        : content(model, defaults, ContentView::ColumnVisibility::all, {}, ContentView::defaultWorkspace(),
                  &window) {
        window.resize(1100, 720);
        window.show();
    }

    QWidget window;
    ContentView content;
};

// A first commit of one file, so that the repository has a history to show and to clone.
void commitReadme(test::ScratchRepository& repository) {
    repository.write(QStringLiteral("README"), "hello\n");
    repository.commitAll(QStringLiteral("First"));
}

// The shown one of the Changes tab's two diff layouts.
DiffRowsView* shownDiffRows(QWidget* detail) {
    for (DiffRowsView* rows : detail->findChild<ChangesView*>()->findChildren<DiffRowsView*>()) {
        if (rows->isVisible())
            return rows;
    }
    return nullptr;
}

// A view's context menu asked for with the mouse at `point`; returns once the menu has closed.
void openContextMenu(QAbstractScrollArea* view, const QPoint& point) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, view->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(view->viewport(), &event);
}

} // namespace

class NestedLoopsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contextMenuOpenWhileTheColumnIsRebuilt_data();
    void contextMenuOpenWhileTheColumnIsRebuilt();
    void clonePanelAnsweredAfterTheCloneClosedTheSheet();
    void iconPanelAnsweredAfterTheSaveClosedTheSheet();
};

void NestedLoopsTest::contextMenuOpenWhileTheColumnIsRebuilt_data() {
    QTest::addColumn<bool>("diffRows");
    QTest::newRow("changed files") << false;
    QTest::newRow("diff rows") << true;
}

void NestedLoopsTest::contextMenuOpenWhileTheColumnIsRebuilt() {
    QFETCH(bool, diffRows);
    test::sealEnvironment();
    test::ScratchRepository shown(RepositoryKind::git);
    commitReadme(shown);
    shown.write(QStringLiteral("README"), "hello\nagain\n");
    test::ScratchRepository added(RepositoryKind::git);
    commitReadme(added);
    test::ScriptedServices services;
    const auto model = test::modelFor(services, shown);
    QVERIFY(model);
    Window window(*model, services.defaults());
    const QPointer<QWidget> column = window.content.detail();
    auto* list = column->findChild<ChangesList*>();
    QTRY_COMPARE(list->model()->rowCount(), 1);
    QTRY_VERIFY(shownDiffRows(column) && shownDiffRows(column)->rowCount() > 0);
    QAbstractScrollArea* view = diffRows ? static_cast<QAbstractScrollArea*>(shownDiffRows(column)) : list;
    const QPoint point = diffRows ? QPoint(40, 10) : list->visualRect(list->model()->index(0, 0)).center();

    // The add ends while the menu is open; its select-after-add rebuilds the column. A menu that stays
    // open past that is closed here, so that the test ends either way.
    bool closedByTest = false;
    QTimer::singleShot(0, this, [&] {
        QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        model->addRepository(added.path());
        QVERIFY(test::runNestedLoopUntil([&] { return window.content.detail() != column; }));
        if (QWidget* menu = QApplication::activePopupWidget()) {
            closedByTest = true;
            menu->close();
        }
    });
    openContextMenu(view, point);

    QCOMPARE(model->selectedRepository(), added.repository());
    QTRY_VERIFY(column.isNull());
    QVERIFY(window.content.detail());
    QVERIFY(!closedByTest);
    QVERIFY(test::waitUntilIdle(*model));
}

void NestedLoopsTest::clonePanelAnsweredAfterTheCloneClosedTheSheet() {
    test::sealEnvironment();
    test::ScratchRepository origin(RepositoryKind::git);
    commitReadme(origin);
    QTemporaryDir scratch;
    const QString destination = scratch.filePath(QStringLiteral("copy"));
    test::ScriptedServices services;
    const auto model = services.makeModel();
    QVERIFY(test::waitUntilIdle(*model));
    Window window(*model, services.defaults());
    model->setShowCloneSheet(true);
    const QPointer<CloneRepositorySheet> sheet =
        qobject_cast<CloneRepositorySheet*>(window.content.shownSheet(ContentView::SheetKind::clone));
    QVERIFY(sheet);
    sheet->kindSegment(RepositoryKind::git)->click();
    sheet->sourceField()->setText(origin.path());
    sheet->destinationField()->setText(destination);
    sheet->cloneButton()->click();
    QVERIFY(model->isBusy());

    // "Choose…" opened while the clone runs; the clone succeeds and closes the sheet before it is answered.
    services.dialogs->keepNextOpenUntil([&] { return !model->showCloneSheet(); });
    services.dialogs->chooseSaveLocation(QUrl::fromLocalFile(scratch.filePath(QStringLiteral("other"))));
    sheet->chooseButton()->click();

    QTRY_VERIFY(sheet.isNull());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(model->selectedRepository(),
             (Repository{QFileInfo(destination).canonicalFilePath(), RepositoryKind::git}));
    QVERIFY(!window.content.shownSheet(ContentView::SheetKind::clone));
}

void NestedLoopsTest::iconPanelAnsweredAfterTheSaveClosedTheSheet() {
    test::sealEnvironment();
    test::ScratchRepository repository(RepositoryKind::git);
    commitReadme(repository);
    repository.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                    QStringLiteral("https://example.com/team/project")});
    test::ScriptedServices services;
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    Window window(*model, services.defaults());
    model->setShowRemoteSheet(true);
    const QPointer<RepositorySettingsSheet> sheet =
        qobject_cast<RepositorySettingsSheet*>(window.content.shownSheet(ContentView::SheetKind::remote));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    const QString address = QStringLiteral("https://example.com/team/moved");
    sheet->addressField()->setText(address);
    sheet->saveButton()->click();
    QVERIFY(model->isBusy());

    // "Choose Image…" opened while the address is saved; the save closes the sheet before the panel is
    // answered, with a file that is no image: an answer still taken would show an alert for it.
    services.dialogs->keepNextOpenUntil([&] { return !model->showRemoteSheet(); });
    services.dialogs->chooseFolders({QUrl::fromLocalFile(repository.filePath(QStringLiteral("README")))});
    sheet->chooseButton()->click();

    QTRY_VERIFY(sheet.isNull());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    QCOMPARE(model->remotePaths().value(QStringLiteral("origin")), address);
}

QTEST_MAIN(NestedLoopsTest)
#include "tst_NestedLoops.moc"
