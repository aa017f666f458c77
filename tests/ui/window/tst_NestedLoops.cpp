#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/changes/ChangesList.h"
#include "ui/changes/ChangesView.h"
#include "ui/diff/DiffRowsView.h"
#include "ui/platform/WidgetDialogs.h"
#include "ui/sheets/CloneRepositorySheet.h"
#include "ui/sheets/RepositorySettingsSheet.h"
#include "ui/window/ContentView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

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
    void sheetPanelGoesWithTheSheet_data();
    void sheetPanelGoesWithTheSheet();
    void scriptedPanelGoesWithTheSheet();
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

void NestedLoopsTest::sheetPanelGoesWithTheSheet_data() {
    QTest::addColumn<ContentView::SheetKind>("kind");
    QTest::newRow("clone, Choose…") << ContentView::SheetKind::clone;
    QTest::newRow("repository settings, Choose Image…") << ContentView::SheetKind::remote;
}

// The sheet's panel is open, over the sheet, when the operation the sheet started ends and closes the
// sheet: the panel closes with it, so nothing is chosen afterwards for a sheet that has gone, and no panel
// is left behind the main window.
void NestedLoopsTest::sheetPanelGoesWithTheSheet() {
    QFETCH(ContentView::SheetKind, kind);
    const bool cloning = kind == ContentView::SheetKind::clone;
    test::sealEnvironment();
    test::ScratchRepository repository(RepositoryKind::git);
    commitReadme(repository);
    repository.git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                    QStringLiteral("https://example.com/team/project")});
    QTemporaryDir scratch;
    const QString destination = scratch.filePath(QStringLiteral("copy"));
    const QString address = QStringLiteral("https://example.com/team/moved");
    test::ScriptedServices services;
    services.shownDialogs = std::make_shared<WidgetDialogs>();
    const auto model = test::modelFor(services, repository);
    QVERIFY(model);
    Window window(*model, services.defaults());
    const QPointer<Sheet> sheet = [&]() -> Sheet* {
        if (cloning)
            model->setShowCloneSheet(true);
        else
            model->setShowRemoteSheet(true);
        return window.content.shownSheet(kind);
    }();
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->isVisible());
    QPushButton* choose = nullptr;
    if (auto* clone = qobject_cast<CloneRepositorySheet*>(sheet)) {
        clone->kindSegment(RepositoryKind::git)->click();
        clone->sourceField()->setText(repository.path());
        clone->destinationField()->setText(destination);
        clone->cloneButton()->click();
        choose = clone->chooseButton();
    } else {
        auto* settings = qobject_cast<RepositorySettingsSheet*>(sheet);
        settings->addressField()->setText(address);
        settings->saveButton()->click();
        choose = settings->chooseButton();
    }
    QVERIFY(model->isBusy());

    // The panel opens while the operation runs; the test waits, the panel open, until the sheet has closed.
    QPointer<QFileDialog> panel;
    QPointer<QWidget> panelParent;
    bool outlivedTheSheet = false;
    std::function<void()> whenOpen = [&] {
        panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return QTimer::singleShot(10, whenOpen);
        panelParent = panel->parentWidget();
        test::runNestedLoopUntil(
            [&] { return cloning ? !model->showCloneSheet() : !model->showRemoteSheet(); });
        test::runNestedLoopUntil([&] { return !panel || !panel->isVisible(); }, 1000);
        outlivedTheSheet = panel && panel->isVisible();
        if (outlivedTheSheet)
            panel->reject();
    };
    QTimer::singleShot(0, whenOpen);
    choose->click();

    QVERIFY(!outlivedTheSheet);
    QCOMPARE(panelParent.data(), sheet.data());
    QTRY_VERIFY(panel.isNull());
    QTRY_VERIFY(sheet.isNull());
    QVERIFY(test::waitUntilIdle(*model));
    QVERIFY2(!model->presentedError(), qPrintable(test::errorText(*model)));
    if (cloning)
        QCOMPARE(model->selectedRepository(),
                 (Repository{QFileInfo(destination).canonicalFilePath(), RepositoryKind::git}));
    else
        QCOMPARE(model->remotePaths().value(QStringLiteral("origin")), address);
    QVERIFY(!window.content.shownSheet(kind));
}

// A dialog that answers from a script is closed with the view that asked as a real one is: its answer
// goes unused.
void NestedLoopsTest::scriptedPanelGoesWithTheSheet() {
    test::sealEnvironment();
    test::ScratchRepository origin(RepositoryKind::git);
    commitReadme(origin);
    QTemporaryDir scratch;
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
    sheet->destinationField()->setText(scratch.filePath(QStringLiteral("copy")));
    sheet->cloneButton()->click();

    services.dialogs->keepNextOpenUntil([] { return false; });
    services.dialogs->chooseSaveLocation(QUrl::fromLocalFile(scratch.filePath(QStringLiteral("other"))));
    sheet->chooseButton()->click();

    QCOMPARE(services.dialogs->closedWithTheirView, 1);
    QCOMPARE(services.dialogs->unansweredCount(), 1);
    QTRY_VERIFY(sheet.isNull());
    QVERIFY(test::waitUntilIdle(*model));
}

QTEST_MAIN(NestedLoopsTest)
#include "tst_NestedLoops.moc"
