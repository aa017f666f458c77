#include "support/AppModelTaskSeam.h"
#include "ui/SidebarFixture.h"
#include "ui/changes/ChangesView.h"
#include "ui/diff/DiffView.h"
#include "ui/platform/AlertDialog.h"
#include "ui/sheets/AboutTandrilView.h"
#include "ui/sheets/CloneRepositorySheet.h"
#include "ui/sheets/CreateBookmarkSheet.h"
#include "ui/sheets/RepositorySettingsSheet.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/style/AppButtonAppearance.h"
#include "ui/widgets/ErrorAlertPresenter.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/WelcomeView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QToolBar>

using namespace tandril;

namespace {

// A workspace stand-in that says which repository it was made for, with a toolbar of its own.
ContentView::WorkspaceFactory labelWorkspace() {
    // The label's text is the repository path, which lets a test read from the detail widget which
    // repository it was made for. The toolbar follows the label: once the label is destroyed,
    // deleteLater removes the toolbar on a later turn of the event loop. Until then it may still
    // exist, so tests accept a toolbar that is null or merely hidden.
    return [](AppModel&, UserDefaults&, const Repository& repository) {
        auto* label = new QLabel(repository.path);
        auto* toolbar = new QToolBar;
        QObject::connect(label, &QObject::destroyed, toolbar, &QObject::deleteLater);
        return ContentView::WorkspaceContent{label, toolbar};
    };
}

// A shown window holding the content over the fixture's model.
struct ShownContent {
    // The order of the members matters. The model is made from the fixture, and the content refers
    // to the model and has the window as its parent. Destruction runs in reverse, so the content
    // leaves the window before the window goes; otherwise the window would delete a child it does
    // not own on the heap.
    test::SidebarFixture fixture;
    std::unique_ptr<AppModel> model = fixture.makeModel();
    QWidget window;
    ContentView content{
        *model, fixture.scripted.defaults(), ContentView::ColumnVisibility::all, {}, labelWorkspace(),
        &window};
    // The window is shown after the content has been built, so the content becomes visible with it
    // as an ordinary child.
    ShownContent() { window.show(); }
};

// The modifier is looked up among the button's child objects. A button without one gives
// destructive, a value no check here expects, so a missing style fails the comparison instead of
// passing unnoticed.
AppButtonProminence prominence(const QPushButton* button) {
    const auto* modifier = button->findChild<AppButtonAppearanceModifier*>();
    return modifier ? modifier->prominence() : AppButtonProminence::destructive;
}

} // namespace

// Nothing is kept in members, so the tests do not depend on their order. Each one makes its own
// fixture and model.
class ContentViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void welcomeButtons();
    void detailFollowsTheSelection();
    void alertRule();
    void sheetsFollowTheirFlags();
    void everyPresentationStartsAfresh();
    void cloneSheetShowsTheErrorsMeantForTheWindow();
    void activationRefreshesWhenIdleOnly();
    void windowSizes();
    void minimumWidthNarrowsTheFileColumnFirst();
    // Qt Test pairs this slot with the test of the same name without "_data" and runs that test
    // once per row.
    void minimumSizeHoldsWhateverShows_data();
    void minimumSizeHoldsWhateverShows();
    void geometryComesBackAtTheNextLaunch();
    void minimisedWindowsComeBackUnderAModalWindow_data();
    void minimisedWindowsComeBackUnderAModalWindow();
};

void ContentViewTest::welcomeButtons() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    WelcomeView welcome(*model, fixture.scripted.defaults());
    QCOMPARE(welcome.addButton()->text(), QStringLiteral("Add Local Repository…"));
    QCOMPARE(welcome.createButton()->text(), QStringLiteral("Create Repository…"));
    QCOMPARE(welcome.cloneButton()->text(), QStringLiteral("Clone Repository…"));
    QCOMPARE(prominence(welcome.addButton()), AppButtonProminence::secondary);
    QCOMPARE(prominence(welcome.createButton()), AppButtonProminence::secondary);
    QCOMPARE(prominence(welcome.cloneButton()), AppButtonProminence::primary);
    QVERIFY(welcome.descriptionLabel()->maximumWidth() <= 520);

    // The welcome view itself opens no clone dialog: the click raises a flag in the model, and
    // ContentView is what turns that flag into a sheet.
    welcome.cloneButton()->click();
    QVERIFY(model->showCloneSheet());
    // The scripted dialogs record each request and answer at once, so the click returns without
    // waiting for a user and the number of requests can be counted.
    welcome.addButton()->click();
    QCOMPARE(fixture.scripted.dialogs->openPanels.size(), 1);
    welcome.createButton()->click();
    QCOMPARE(fixture.scripted.dialogs->alerts.size(), 1);
    QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText, QStringLiteral("Create a Repository"));
    // Both questions were cancelled: nothing was added, and the buttons stay enabled while busy.
    QCOMPARE(model->repositories().size(), 4);
    AppModelTaskSeam::setIsBusy(*model, true);
    QVERIFY(welcome.addButton()->isEnabled() && welcome.cloneButton()->isEnabled());
}

void ContentViewTest::detailFollowsTheSelection() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    // QPointers, because a toolbar may be deleted when its workspace is replaced. The list grows
    // by one for each call of the callback, so its size counts the toolbars handed out.
    QList<QPointer<QToolBar>> shownToolbars;
    ContentView content(
        *model, fixture.scripted.defaults(), ContentView::ColumnVisibility::all,
        [&shownToolbars](QToolBar* toolbar) { shownToolbars.append(toolbar); }, labelWorkspace());
    // Gives an empty string when the detail is not a label, so the welcome view can never be
    // mistaken for a repository path.
    const auto detailText = [&content] {
        const auto* label = qobject_cast<const QLabel*>(content.detail());
        return label ? label->text() : QString();
    };
    // The fixture's model starts with repository A selected, so the first workspace and its
    // toolbar already exist when the constructor returns.
    QCOMPARE(detailText(), fixture.repository('A').path);
    QCOMPARE(shownToolbars.size(), 1);

    model->selectRepository(fixture.repository('D'));
    QTRY_COMPARE(detailText(), fixture.repository('D').path);
    QCOMPARE(shownToolbars.size(), 2);
    QVERIFY(shownToolbars.first().isNull() || shownToolbars.first()->isHidden());

    // The same repository assigned again keeps the workspace as it is.
    QWidget* shown = content.detail();
    AppModelTaskSeam::setSelectedRepository(*model, fixture.repository('D'));
    // Gives a queued rebuild the chance to happen, so that the unchanged pointer below means
    // something.
    QCoreApplication::processEvents();
    QCOMPARE(content.detail(), shown);

    // Nothing selected: the welcome view, without a toolbar.
    AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
    QTRY_VERIFY(qobject_cast<WelcomeView*>(content.detail()));
    // The count stays at 2: the welcome view does not call the toolbar callback, not even with a
    // null pointer.
    QCOMPARE(shownToolbars.size(), 2);
    QVERIFY(shownToolbars.last().isNull() || shownToolbars.last()->isHidden());
}

// Walks one error through its states: shown in the window, withheld while the clone sheet is open,
// shown again, replaced by a newer one and finally dismissed.
void ContentViewTest::alertRule() {
    ShownContent shown;
    AppModel* model = shown.model.get();
    ContentView& content = shown.content;
    QVERIFY(!content.shownAlert());

    const PresentedError first = PresentedError::make(QStringLiteral("Pulling"), QStringLiteral("no remote"));
    model->setPresentedError(first);
    QVERIFY(content.shownAlert());
    QTRY_VERIFY(content.shownAlert()->isVisible());
    QCOMPARE(content.presentedErrorBinding(), first);
    // A failure shows the warning icon, as errors are shown on a Linux desktop.
    const QImage warning =
        content.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48).toImage();
    // Takes the first label in the alert that has a pixmap. Without one it returns a null image,
    // which cannot equal the warning icon, so a missing icon fails too.
    const auto shownIcon = [&] {
        for (const QLabel* label : content.shownAlert()->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                return label->pixmap().toImage();
        return QImage();
    };
    QCOMPARE(shownIcon(), warning);

    // While the clone sheet is open, only the sheet shows the error; the model keeps it.
    model->setShowCloneSheet(true);
    QVERIFY(!content.shownAlert());
    QVERIFY(!content.presentedErrorBinding());
    QCOMPARE(model->presentedError(), first);
    // Closing the sheet with the error still set shows it in the window at once.
    model->setShowCloneSheet(false);
    QVERIFY(content.shownAlert());

    // A newer error replaces the alert; "OK" then leaves no error behind.
    const PresentedError second = PresentedError::make(QStringLiteral("Pushing"), QStringLiteral("rejected"));
    // The old alert may be deleted during the replacement, and then this pointer reads null. That
    // is why the check below first asks for an alert and then for a different one.
    const QPointer<AlertDialog> old = content.shownAlert();
    model->setPresentedError(second);
    QVERIFY(content.shownAlert() && content.shownAlert() != old.data());
    // Closing the first alert must not clear the model, or the newer error would be lost together
    // with the old one.
    QCOMPARE(model->presentedError(), second);
    content.shownAlert()->press(0);
    QVERIFY(!model->presentedError());
    QVERIFY(!content.shownAlert());
}

void ContentViewTest::sheetsFollowTheirFlags() {
    ShownContent shown;
    AppModel* model = shown.model.get();
    ContentView& content = shown.content;
    QWidget& window = shown.window;
    // Pointers to member functions let one loop run the same steps for all four sheets. A further
    // sheet needs only a row with its kind, setter, getter, class and width.
    struct Case {
        ContentView::SheetKind kind;
        void (AppModel::*set)(bool);
        bool (AppModel::*get)() const;
        const QMetaObject* type;
        int width;
    };
    const QList<Case> cases{
        {ContentView::SheetKind::clone, &AppModel::setShowCloneSheet, &AppModel::showCloneSheet,
         &CloneRepositorySheet::staticMetaObject, 560},
        {ContentView::SheetKind::bookmark, &AppModel::setShowBookmarkSheet, &AppModel::showBookmarkSheet,
         &CreateBookmarkSheet::staticMetaObject, 420},
        {ContentView::SheetKind::remote, &AppModel::setShowRemoteSheet, &AppModel::showRemoteSheet,
         &RepositorySettingsSheet::staticMetaObject, 560},
        {ContentView::SheetKind::about, &AppModel::setShowAboutSheet, &AppModel::showAboutSheet,
         &AboutTandrilView::staticMetaObject, 410},
    };
    for (const Case& each : cases) {
        QVERIFY(!content.shownSheet(each.kind));
        (model->*each.set)(true);
        // A QPointer, because the sheet is deleted some time after it closes and the test waits
        // for that moment.
        QPointer<Sheet> sheet = content.shownSheet(each.kind);
        QVERIFY(sheet);
        // Comparing meta-objects demands exactly this class; a cast would also accept a subclass.
        QCOMPARE(sheet->metaObject(), each.type);
        QCOMPARE(sheet->parentWidget(), &window);
        // Window modality blocks the sheet's parent window and not the other windows of the
        // application.
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->width(), each.width);
        // Setting the flag again keeps the sheet that shows.
        (model->*each.set)(true);
        QCOMPARE(content.shownSheet(each.kind), sheet.data());

        // Escape clears the flag, and that closes the sheet.
        QTest::keyClick(sheet, Qt::Key_Escape);
        // Escape has to reach the model and not just hide the sheet; with the flag still set, the
        // model would claim that a sheet is open.
        QVERIFY(!(model->*each.get)());
        QVERIFY(!content.shownSheet(each.kind));
        // The content forgets the sheet at once, while its deletion may wait for the event loop.
        QTRY_VERIFY(sheet.isNull());

        // The model clearing the flag closes it too.
        (model->*each.set)(true);
        sheet = content.shownSheet(each.kind);
        QVERIFY(sheet && sheet->isVisible());
        (model->*each.set)(false);
        QVERIFY(!content.shownSheet(each.kind));
        // The sheet may be gone already or still await deletion, so both are accepted as long as
        // it is not visible.
        QVERIFY(!sheet || !sheet->isVisible());
    }
}

// Fills in a sheet, cancels it and opens it again. Input left over from the first time would show
// up in the second.
void ContentViewTest::everyPresentationStartsAfresh() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    ContentView content(*model, fixture.scripted.defaults(), ContentView::ColumnVisibility::all, {},
                        labelWorkspace());
    content.show();
    model->setShowCloneSheet(true);
    auto* first = qobject_cast<CloneRepositorySheet*>(content.shownSheet(ContentView::SheetKind::clone));
    QVERIFY(first);
    first->sourceField()->setText(QStringLiteral("https://example.com/team/tools.hg"));
    first->destinationField()->setText(QStringLiteral("/tmp/tools"));
    // Git differs from the starting kind, which is Mercurial as the second sheet shows, so a kind
    // that was carried over would be noticed.
    first->setKind(RepositoryKind::git);
    first->cancelButton()->click();
    QVERIFY(!model->showCloneSheet());

    model->setShowCloneSheet(true);
    auto* second = qobject_cast<CloneRepositorySheet*>(content.shownSheet(ContentView::SheetKind::clone));
    QVERIFY(second && second != first);
    QVERIFY(second->sourceField()->text().isEmpty());
    QVERIFY(second->destinationField()->text().isEmpty());
    QCOMPARE(second->kind(), RepositoryKind::mercurial);
    // With source and destination both empty there is nothing to clone, so the button must start
    // disabled.
    QVERIFY(!second->cloneButton()->isEnabled());

    // The clone flag is still set at this point, so the bookmark sheet must be available alongside
    // it.
    model->setShowBookmarkSheet(true);
    auto* naming = qobject_cast<CreateBookmarkSheet*>(content.shownSheet(ContentView::SheetKind::bookmark));
    QVERIFY(naming);
    naming->nameField()->setText(QStringLiteral("feature"));
    naming->cancelButton()->click();
    model->setShowBookmarkSheet(true);
    naming = qobject_cast<CreateBookmarkSheet*>(content.shownSheet(ContentView::SheetKind::bookmark));
    QVERIFY(naming && naming->nameField()->text().isEmpty());
}

void ContentViewTest::cloneSheetShowsTheErrorsMeantForTheWindow() {
    ShownContent shown;
    AppModel* model = shown.model.get();
    ContentView& content = shown.content;

    // An error already published when the sheet opens moves into it.
    const PresentedError earlier =
        PresentedError::make(QStringLiteral("Pulling"), QStringLiteral("no remote"));
    model->setPresentedError(earlier);
    QVERIFY(content.shownAlert());
    model->setShowCloneSheet(true);
    auto* sheet = qobject_cast<CloneRepositorySheet*>(content.shownSheet(ContentView::SheetKind::clone));
    QVERIFY(sheet);
    QVERIFY(!content.shownAlert());
    // The sheet may need a turn of the event loop before it presents an error that was there when
    // it opened.
    QTRY_VERIFY(sheet->alertPresenter()->shownAlert());
    // The alert belongs to the sheet and not to the window, which the open sheet blocks.
    QCOMPARE(sheet->alertPresenter()->shownAlert()->parentWidget(), sheet);

    // A newer one replaces it in the sheet; the window stays quiet.
    const PresentedError later = PresentedError::make(QStringLiteral("Fetching"), QStringLiteral("offline"));
    const QPointer<AlertDialog> old = sheet->alertPresenter()->shownAlert();
    model->setPresentedError(later);
    QVERIFY(sheet->alertPresenter()->shownAlert() && sheet->alertPresenter()->shownAlert() != old.data());
    QVERIFY(!content.shownAlert());

    // The sheet closes with the error still set: the window shows it next.
    model->setShowCloneSheet(false);
    QVERIFY(content.shownAlert());
    // The alert carries the id of its error, which shows that the later error came back and not
    // the earlier one.
    QCOMPARE(content.shownAlert()->property("errorId").toUuid(), later.id);
    // Dismissing the alert clears the error in the model, so it does not appear a second time.
    content.shownAlert()->press(0);
    QVERIFY(!model->presentedError());
}

void ContentViewTest::activationRefreshesWhenIdleOnly() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    ContentView content(*model, fixture.scripted.defaults(), ContentView::ColumnVisibility::all, {},
                        labelWorkspace());
    // Emits the application's own signal by name. The direct connection type means that the
    // connected slots have run when the call returns, so the checks can follow without waiting.
    // The real application state does not change, so the receiver has to go by the signal's
    // argument.
    const auto activate = [] {
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection,
                                  Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    };

    // Busy: no refresh starts.
    AppModelTaskSeam::setIsBusy(*model, true);
    activate();
    QVERIFY(model->activity().isEmpty());
    // Becoming idle does not make up for the skipped refresh; the next activation starts one.
    AppModelTaskSeam::setIsBusy(*model, false);

    // Idle with a repository: one refresh, which sets isBusy before it returns.
    activate();
    QCOMPARE(model->activity(),
             QStringLiteral("Refreshing %1").arg(QFileInfo(fixture.repository('A').path).fileName()));
    QVERIFY(model->isBusy());
    // The refresh must finish first, or its activity text would still be there for the empty
    // checks below.
    QVERIFY(test::waitUntilIdle(*model));

    // Another state than active starts nothing, nor does activation without a repository.
    QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Qt::DirectConnection,
                              Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    QVERIFY(model->activity().isEmpty());
    // The model is idle here, so the missing repository is the one reason left for not refreshing.
    AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
    activate();
    QVERIFY(model->activity().isEmpty());
}

void ContentViewTest::windowSizes() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    MainWindow window(*model, fixture.scripted.defaults(), labelWorkspace());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Tandril"));
    // Smaller than the minimum in both directions, so the window must stop at its minimum size.
    window.resize(300, 200);
    QTRY_COMPARE(window.size(), MainWindow::minimumWindowSize);

    // The sidebar starts at 220 and is held between 180 and 300.
    window.resize(1200, 800);
    QSplitter* split = window.content()->splitter();
    QWidget* sidebar = window.content()->sidebar();
    QTRY_COMPARE(sidebar->width(), 220);
    // The sizes add up to the 1200 of the window. The sidebar is asked to take 100 and stops at
    // 180; the request for 600 further down stops at 300 in the same way.
    split->setSizes({100, 1100});
    QTRY_COMPARE(sidebar->width(), 180);
    split->setSizes({600, 600});
    QTRY_COMPARE(sidebar->width(), 300);
    // The selected repository's toolbar stands in the window.
    QCOMPARE(window.findChildren<QToolBar*>().size(), 1);
}

// At the window's minimum width the sidebar keeps its starting width: the changed-files column gives way.
void ContentViewTest::minimumWidthNarrowsTheFileColumnFirst() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    AppModelTaskSeam::setSelectedRepository(*model, fixture.repository(u'A'));
    MainWindow window(*model, fixture.scripted.defaults());
    window.resize(MainWindow::minimumWindowSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.content()->findChild<ChangesView*>());
    const QSplitter* changes = window.content()->findChild<ChangesView*>()->splitter();
    // Wait until the layout has settled at the minimum width; the widths read next would otherwise
    // be those of an earlier pass.
    QTRY_COMPARE(window.content()->width(), MainWindow::minimumWindowSize.width());
    QCOMPARE(window.content()->sidebar()->width(), 220);
    // Of the 940 pixels the sidebar keeps 220, which leaves at most 720 for the changes view, so
    // its first column has to come out below 320.
    QVERIFY(changes->sizes().first() < 320);
}

void ContentViewTest::minimumSizeHoldsWhateverShows_data() {
    QTest::addColumn<QString>("shows");
    QTest::newRow("welcome") << QStringLiteral("welcome");
    QTest::newRow("changes") << QStringLiteral("changes");
    QTest::newRow("history") << QStringLiteral("history");
    // Takes the same path as "history" in the test and adds a large repository image before the
    // repository is selected.
    QTest::newRow("history, repository icon") << QStringLiteral("icon");
}

// At 940 × 620, the first launch's size, the window keeps that size and its minimum whatever it shows,
// every control is inside it, and the sidebar keeps its starting width, on the History tab too and after it.
void ContentViewTest::minimumSizeHoldsWhateverShows() {
    QFETCH(QString, shows);
    test::SidebarFixture fixture;
    // One commit and then an edit that is not committed: the History tab gets a changeset to
    // select and the Changes tab gets a modified file.
    fixture.a->write(QStringLiteral("docs/readme.txt"), "first\n");
    fixture.a->commitAll(QStringLiteral("First commit"));
    fixture.a->write(QStringLiteral("docs/readme.txt"), "second\n");
    auto model = fixture.makeModel();
    // Clearing the selection makes the window open on the welcome view in every row. The other
    // rows then switch while it is shown, so growth caused by the switch would be noticed.
    AppModelTaskSeam::setSelectedRepository(*model, std::nullopt);
    MainWindow window(*model, fixture.scripted.defaults());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), MainWindow::minimumWindowSize);
    if (shows != QLatin1String("welcome")) {
        if (shows == QLatin1String("icon")) {
            QImage icon(256, 256, QImage::Format_ARGB32);
            icon.fill(Qt::darkGreen);
            // Set before the repository is selected, so the workspace is laid out with the icon
            // from the start.
            AppModelTaskSeam::setRepositoryIcons(*model, {{fixture.repository(u'A').path, icon}});
        }
        model->selectRepository(fixture.repository(u'A'));
        test::waitUntilIdle(*model);
        QTRY_VERIFY(window.content()->findChild<ChangesView*>());
        // True for both the "history" and the "icon" row.
        if (shows != QLatin1String("changes")) {
            model->setTab(WorkspaceTab::history);
            // The history loads in the background. Waiting for a selected changeset and then for
            // idle makes sure that the detail panes are filled before anything is measured.
            QTRY_VERIFY(model->selectedChangeset());
            test::waitUntilIdle(*model);
        }
    }
    QCoreApplication::processEvents();
    // A layout that needs more room could raise the window's minimum and push its size up with it,
    // so both are compared.
    QCOMPARE(window.minimumSize(), MainWindow::minimumWindowSize);
    QCOMPARE(window.size(), MainWindow::minimumWindowSize);
    QCOMPARE(window.content()->sidebar()->width(), ContentView::sidebarIdealWidth);

    const QRect inside = window.rect();
    // Looks through all descendants and keeps visible buttons, text fields, scroll areas and combo
    // boxes. Widgets directly inside the menu bar are left out.
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const bool isControl =
            qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QLineEdit*>(control) ||
            qobject_cast<const QAbstractScrollArea*>(control) || qobject_cast<const QComboBox*>(control);
        if (!isControl || !control->isVisible() || qobject_cast<const QMenuBar*>(control->parentWidget()))
            continue;
        // Positions are relative to the parent widget, so the origin is mapped into window
        // coordinates first. In a window 940 wide, a control at x 900 with a width of 60 would end
        // at 959, beyond the last column 939, and fail.
        const QRect placed(control->mapTo(&window, QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(placed),
                 qPrintable(
                     QStringLiteral("%1 %2 at %3, %4, %5 × %6")
                         .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
                         .arg(placed.x())
                         .arg(placed.y())
                         .arg(placed.width())
                         .arg(placed.height())));
    }
    // The diff pane shows to its right edge, where its settings menu stands.
    for (const DiffView* diff : window.findChildren<DiffView*>()) {
        if (diff->isVisible())
            QVERIFY(inside.contains(QRect(diff->mapTo(&window, QPoint(0, 0)), diff->size())));
    }
    // Going back to Changes must not leave the sidebar or the window at a size the History tab
    // forced on them.
    if (shows == QLatin1String("history")) {
        model->setTab(WorkspaceTab::changes);
        QCoreApplication::processEvents();
        QCOMPARE(window.content()->sidebar()->width(), ContentView::sidebarIdealWidth);
        QCOMPARE(window.size(), MainWindow::minimumWindowSize);
    }
}

void ContentViewTest::geometryComesBackAtTheNextLaunch() {
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    // Both windows use these same defaults, which is how the second one learns where the first one
    // stood.
    UserDefaults& defaults = fixture.scripted.defaults();
    QRect placed;
    {
        // The first launch: the minimum size, centred on the screen.
        MainWindow first(*model, defaults, labelWorkspace());
        QCOMPARE(first.size(), MainWindow::minimumWindowSize);
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Halving an odd width or height rounds, so the centres may differ by one pixel in total,
        // counted as horizontal plus vertical distance.
        QVERIFY((first.geometry().center() - centre).manhattanLength() <= 1);
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // Larger than the minimum by 210 by 120, so 1150 by 740 for a minimum of 940 by 620.
        // Neither the default size nor the centred position could pass for it.
        first.setGeometry(QRect(QPoint(40, 30), MainWindow::minimumWindowSize + QSize(210, 120)));
        QTRY_COMPARE(first.size(), MainWindow::minimumWindowSize + QSize(210, 120));
        // Reads back what the window really got, since a window manager may place it elsewhere
        // than asked.
        placed = first.geometry();
        // The window is closed and then destroyed at the end of this block, so the geometry must
        // be stored by then.
        first.close();
    }
    QVERIFY(defaults.data(MainWindow::geometryKey));
    MainWindow next(*model, defaults, labelWorkspace());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.geometry(), placed);
}

// The two flags choose which windows are minimised. An empty modal name means that no modal window
// is opened, and such a row must leave minimiseModal false because there would be nothing to
// minimise.
void ContentViewTest::minimisedWindowsComeBackUnderAModalWindow_data() {
    QTest::addColumn<QString>("modal");
    QTest::addColumn<bool>("minimiseModal");
    QTest::addColumn<bool>("minimiseWindow");
    QTest::newRow("sheet") << QStringLiteral("sheet") << true << false;
    QTest::newRow("window under a sheet") << QStringLiteral("sheet") << false << true;
    // Some window managers minimise a transient window together with the window it belongs to.
    QTest::newRow("sheet with its window") << QStringLiteral("sheet") << true << true;
    QTest::newRow("alert with its window") << QStringLiteral("alert") << true << true;
    QTest::newRow("window alone") << QString() << false << true;
}

// A window manager's minimising (stood in for by the window state) never leaves the application out of
// sight behind a modal window; without one, a minimised main window stays minimised.
void ContentViewTest::minimisedWindowsComeBackUnderAModalWindow() {
    QFETCH(QString, modal);
    QFETCH(bool, minimiseModal);
    QFETCH(bool, minimiseWindow);
    test::SidebarFixture fixture;
    auto model = fixture.makeModel();
    MainWindow window(*model, fixture.scripted.defaults(), labelWorkspace());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Stays null when the row asks for no modal window, and the rest of the test uses that to tell
    // the two expectations apart.
    QPointer<QWidget> shown;
    if (modal == QLatin1String("sheet")) {
        model->setShowAboutSheet(true);
        shown = window.content()->shownSheet(ContentView::SheetKind::about);
    } else if (modal == QLatin1String("alert")) {
        model->setPresentedError(
            PresentedError::make(QStringLiteral("Pulling"), QStringLiteral("no remote")));
        shown = window.content()->shownAlert();
    }
    if (shown) {
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Confirms that the dialog really blocks input before anything is minimised; without that,
        // the restoring below would have no cause.
        QCOMPARE(QApplication::activeModalWidget(), shown.data());
    }

    // Adds the minimised flag and keeps the others, so a maximised state would not be lost.
    if (minimiseWindow)
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
    if (minimiseModal)
        shown->setWindowState(shown->windowState() | Qt::WindowMinimized);
    if (!shown) {
        // Lets pending work run, so that a restore wrongly queued for a window without a modal
        // dialog would be seen.
        QCoreApplication::processEvents();
        QVERIFY(window.isMinimized());
        return;
    }
    // Both windows must come back whichever of them was minimised, and the restoring may take some
    // turns of the event loop.
    QTRY_VERIFY(!window.isMinimized());
    QTRY_VERIFY(!shown->isMinimized());
    QVERIFY(shown->isVisible() && window.isVisible());
}

QTEST_MAIN(ContentViewTest)
#include "tst_ContentView.moc"
