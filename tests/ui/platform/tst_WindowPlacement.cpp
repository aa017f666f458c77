/*
 * Checks where dialogs, popups and menus are placed, first as plain arithmetic and then with real
 * windows. The data-driven tests pass rectangles to WindowPlacement's functions on a screen of
 * 1600 × 1000 and compare the result with a corner or client rectangle worked out by hand. The
 * later tests show a window, open a menu, dialog or popover from it and compare the geometry on
 * the screen with that window's. They wait until the window is exposed before measuring, since its
 * position and frame are not settled earlier.
 */
#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "ui/TitleControlsFixture.h"
#include "ui/ViewFixture.h"
#include "ui/diff/DiffView.h"
#include "ui/diff/UnifiedDiff.h"
#include "ui/platform/AlertDialog.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/sheets/Sheet.h"
#include "ui/toolbar/BranchPickerPopover.h"
#include "ui/toolbar/ToolbarTitleControls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace tandril;
using namespace Qt::StringLiterals;

namespace {

// The geometry of the first menu that shows while the action runs (which may wait in the menu's own
// loop), closing it at once.
QRect shownMenuGeometry(const std::function<void()>& action) {
    QRect shown;
    QTimer look;
    look.setInterval(5);
    // The timer also fires in a menu's nested event loop, so a menu that blocks the action is
    // still found and closed, and the action can return.
    QObject::connect(&look, &QTimer::timeout, [&shown] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Once a rectangle is recorded, later menus are neither recorded nor closed here.
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible() && !shown.isValid()) {
                shown = menu->geometry();
                menu->close();
            }
        }
    });
    // Started before the action, as an action that blocks in the menu's loop would give no later
    // chance to start it.
    look.start();
    action();
    // An invalid rectangle where no menu showed, which the caller's checks name.
    (void)QTest::qWaitFor([&shown] { return shown.isValid(); }, 2000);
    return shown;
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, so it runs ahead of the fixtures that the
    // window tests build.
    void initTestCase() { test::sealEnvironment(); }

    void centredOver_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QPoint>("corner");
        const QRect area(0, 0, 1600, 1000);
        // Half the spare room goes before the dialog: x is 330 + (942 − 400) / 2 = 601, y is 170 +
        // (645 − 140) / 2 = 422, with the half dropped.
        QTest::addRow("in the middle") << QSize(400, 140) << QRect(330, 170, 942, 645) << QPoint(601, 422);
        // Centring gives x = 1400 + (300 − 400) / 2 = 1350, which would end at 1750. It is moved
        // back to 1600 − 400 = 1200.
        QTest::addRow("kept inside the area's right edge")
            << QSize(400, 140) << QRect(1400, 100, 300, 300) << QPoint(1200, 180);
        // Centring gives y = 0 + (300 − 500) / 2 = −100, which is raised to 0.
        QTest::addRow("kept inside the area's top")
            << QSize(400, 500) << QRect(100, 0, 600, 300) << QPoint(200, 0);
        // Where the size does not fit, the left and top edges win. Holding to the right edge would
        // give x = 1600 − 2000 = −400 and hide the start of the dialog.
        QTest::addRow("larger than the area: at its top left")
            << QSize(2000, 1200) << QRect(100, 100, 600, 300) << QPoint(0, 0);
    }
    void centredOver() {
        QFETCH(QSize, size);
        QFETCH(QRect, over);
        // QTEST compares the result with the current row's value in the named column, so the name
        // must match the one in the data function.
        QTEST(WindowPlacement::centredOver(size, over, QRect(0, 0, 1600, 1000)), "corner");
    }

    // Under openbox a window's frame has a title bar of 20 points and edges of 1 (5 below): the dialog's
    // frame, not its client, is centred over the window's frame.
    void dialogGeometry_data() {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        // The window's frame is (329, 170), 942 × 645, and the dialog's is 424 × 141. The dialog's
        // frame starts at x = 329 + 259 = 588 and y = 170 + 252 = 422, and its client lies 1 and
        // 20 further in, at (589, 442).
        QTest::addRow("openbox's frame") << QMargins(1, 20, 1, 5) << QRect(589, 442, 422, 116);
        // Without a frame the client itself is centred: x = 329 + 260 = 589 and y = 170 + 264 =
        // 434.
        QTest::addRow("no frame") << QMargins() << QRect(589, 434, 422, 116);
    }
    void dialogGeometry() {
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        // The main window's frame round its client at (330, 190), 940 × 620.
        const QRect windowFrame = QRect(330, 190, 940, 620).marginsAdded(QMargins(1, 20, 1, 5));
        const QRect placed =
            WindowPlacement::dialogGeometry(QSize(422, 116), frame, windowFrame, QRect(0, 0, 1600, 1000));
        QCOMPARE(placed, client);
        // One point of difference is allowed for halves that are rounded. In the row without a
        // frame the centres are at 491 and 492.
        QVERIFY(qAbs(placed.marginsAdded(frame).center().y() - windowFrame.center().y()) <= 1);
    }

    // The popup is centred on the anchor and 4 points below it, then kept in the window and last
    // on the screen. In the first row x = 740 − 180 = 560 and y = 100 + 24 + 4 = 128.
    void belowAnchor_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("corner");
        // A popup of 360 × 400 on a screen of 1600 × 1000.
        QTest::addRow("centred under the anchor")
            << QRect(700, 100, 80, 24) << QRect(300, 50, 940, 620) << QPoint(560, 128);
        // Centring gives 140 − 180 = −40, left of the window, so x becomes the window's 40.
        QTest::addRow("near the window's left edge: at that edge")
            << QRect(100, 100, 80, 24) << QRect(40, 50, 940, 620) << QPoint(40, 128);
        // Centring gives 1190 − 180 = 1010, which would end at 1370. The window ends at 1240, so x
        // is 1240 − 360 = 880.
        QTest::addRow("near the window's right edge: at that edge")
            << QRect(1150, 100, 80, 24) << QRect(300, 50, 940, 620) << QPoint(880, 128);
        // A window of 200 cannot hold a popup of 360, so its edges do not count. Centring gives 60
        // − 180 = −120, and the screen's edge makes it 0.
        QTest::addRow("a window narrower than the popup: centred, on the screen")
            << QRect(20, 100, 80, 24) << QRect(0, 50, 200, 620) << QPoint(0, 128);
        // Centring gives −60 − 180 = −240, which is inside the window but off the screen, so the
        // screen decides.
        QTest::addRow("a window off the screen's left: on the screen")
            << QRect(-100, 100, 80, 24) << QRect(-300, 50, 940, 620) << QPoint(0, 128);
        // Below, the popup would end at 828 + 400 = 1228, past the screen's 1000. Above, it starts
        // at 800 − 4 − 400 = 396.
        QTest::addRow("no room below: above the anchor")
            << QRect(700, 800, 80, 24) << QRect(300, 50, 940, 900) << QPoint(560, 396);
    }
    void belowAnchor() {
        QFETCH(QRect, anchor);
        QFETCH(QRect, window);
        QTEST(WindowPlacement::belowAnchor(QSize(360, 400), anchor, window, QRect(0, 0, 1600, 1000), 4),
              "corner");
    }

    // A menu starts at the anchor's left edge and directly at its bottom, with no gap. Where it
    // would pass the window's right edge it ends at the anchor's right edge instead. An anchor of
    // no size stands for a point.
    void menuAt_data() {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QPoint>("corner");
        // A menu of 220 × 300 on a screen of 1600 × 1000.
        QTest::addRow("under a button, left-aligned")
            << QRect(400, 100, 28, 24) << QRect(300, 50, 940, 620) << QPoint(400, 124);
        // Left-aligned it would end at 1420, past the window's 1240, so it starts at 1228 − 220 =
        // 1008.
        QTest::addRow("under a button near the window's right edge: right-aligned")
            << QRect(1200, 100, 28, 24) << QRect(300, 50, 940, 620) << QPoint(1008, 124);
        QTest::addRow("at a point near the window's right edge: to its left")
            << QRect(1200, 300, 0, 0) << QRect(300, 50, 940, 620) << QPoint(980, 300);
        // Left-aligned it ends at 540, past the window's 530. Right-aligned it starts at 348 − 220
        // = 128, before the window's 300, so the window's left edge is used.
        QTest::addRow("right-aligned would leave the window: at its left edge")
            << QRect(320, 100, 28, 24) << QRect(300, 50, 230, 620) << QPoint(300, 124);
        QTest::addRow("a window narrower than the menu: at the button, on the screen")
            << QRect(20, 100, 28, 24) << QRect(0, 50, 120, 620) << QPoint(20, 124);
        // The window is too narrow to count, but the screen still does: 1560 + 220 = 1780 is past
        // 1600, so x is 1588 − 220 = 1368.
        QTest::addRow("a window narrower than the menu at the screen's right edge: right-aligned")
            << QRect(1560, 100, 28, 24) << QRect(1500, 50, 100, 620) << QPoint(1368, 124);
        QTest::addRow("a window off the screen's left: on the screen")
            << QRect(-100, 100, 28, 24) << QRect(-300, 50, 940, 620) << QPoint(0, 124);
        QTest::addRow("no room below: above the anchor")
            << QRect(700, 800, 28, 24) << QRect(300, 50, 940, 900) << QPoint(700, 500);
        // Below, the menu would end at 964, which the screen has room for but the window, ending
        // at 670, has not. It goes above, at 640 − 300 = 340.
        QTest::addRow("under a button at the window's bottom: above it")
            << QRect(400, 640, 28, 24) << QRect(300, 50, 940, 620) << QPoint(400, 340);
        // Neither side of the button has room for 300 in a window 200 high, so the window's height
        // is left out and the menu stays below.
        QTest::addRow("a window too short for the menu: under the button, on the screen")
            << QRect(400, 100, 28, 24) << QRect(300, 50, 940, 200) << QPoint(400, 124);
        QTest::addRow("at a point with no room below: above it")
            << QRect(700, 900, 0, 0) << QRect(300, 50, 940, 900) << QPoint(700, 600);
    }
    void menuAt() {
        QFETCH(QRect, anchor);
        QFETCH(QRect, window);
        QTEST(WindowPlacement::menuAt(QSize(220, 300), anchor, window, QRect(0, 0, 1600, 1000)), "corner");
    }

    // The diff pane's gear menu at the window's right edge opens right-aligned with its button, inside the
    // window, not left-aligned past its edge; and so does the context menu of its rows at a point there.
    void diffPaneMenusStayInsideTheWindow() {
        // Declared before the window so that it is destroyed after it: the view in the window
        // refers to the fixture's model and defaults.
        ViewFixture fixture;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new DiffView(fixture.model, *fixture.defaults, QString());
        layout->addWidget(view);
        view->setDocument(longDocument(40));
        window.resize(500, 300);
        window.move(120, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect inside = window.geometry();
        const QRect screen = window.screen()->availableGeometry();

        QToolButton* gear = nullptr;
        // The button is recognised by the menu it carries, so the test depends on neither its text
        // nor its place.
        for (QToolButton* button : view->findChildren<QToolButton*>()) {
            if (button->menu() == view->settingsMenu())
                gear = button;
        }
        QVERIFY(gear);
        const QRect menu = shownMenuGeometry([gear] { QTest::mouseClick(gear, Qt::LeftButton); });
        QVERIFY2(inside.contains(menu), qPrintable(describe(menu) + u" outside "_s + describe(inside)));
        QVERIFY(screen.contains(menu));
        // QRect::right() is the last column inside the rectangle, left + width − 1, so the
        // button's last column is its match.
        QCOMPARE(menu.right(), gear->mapToGlobal(QPoint(gear->width() - 1, 0)).x());

        QWidget* rows = view->unifiedView()->viewport();
        // So close to the right edge that a menu wider than 20 points cannot open to the right of
        // it.
        const QPoint point(rows->width() - 20, 40);
        const QRect context = shownMenuGeometry([rows, point] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, point, rows->mapToGlobal(point));
            QCoreApplication::sendEvent(rows, &event);
        });
        QVERIFY2(inside.contains(context), qPrintable(describe(context) + u" outside "_s + describe(inside)));
        // The menu ends just before the point, as in the menuAt row where 980 + 220 gives the
        // point's 1200. The 1 turns QRect's inclusive right edge into that end.
        QCOMPARE(context.right() + 1, rows->mapToGlobal(point).x());
    }

    // An alert and a sheet stand centred over their window, frames and all (Qt's own rule puts them 40
    // points higher where it finds no frame to measure).
    void dialogsStandCentredOverTheirWindow() {
        QWidget window;
        window.resize(600, 420);
        window.move(60, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        AlertRequest request;
        request.messageText = QStringLiteral("New Branch");
        request.accessory = AlertRequest::Accessory::textField;
        request.buttons = {QStringLiteral("Create"), QStringLiteral("Cancel")};
        // The alert, and the sheet below, are children of the window but live on the stack. They
        // must be declared after it, so that they are destroyed first and the window does not
        // delete them.
        AlertDialog alert(request, &window);
        alert.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alert));
        // Frames are compared, not clients, and one point is allowed for rounding halves.
        QVERIFY(qAbs(alert.frameGeometry().center().x() - window.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(alert.frameGeometry().center().y() - window.frameGeometry().center().y()) <= 1);

        Sheet sheet(320, 20, 10, &window);
        auto* label = new QLabel(QStringLiteral("A sheet"));
        sheet.layout()->addWidget(label);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(qAbs(sheet.frameGeometry().center().x() - window.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(sheet.frameGeometry().center().y() - window.frameGeometry().center().y()) <= 1);
    }

    // The branch picker opened by a button near the window's left edge starts at that edge, not the
    // screen's.
    void branchPickerStaysInsideItsWindow() {
        TitleControlsFixture fixture;
        QWidget& window = fixture.window;
        ToolbarTitleControls* controls = fixture.controls;
        window.resize(500, 300);
        window.move(120, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        controls->setShowingBranchPicker(true);
        BranchPickerPopover* picker = controls->branchPicker();
        // The picker has to exist as soon as the call above returns, as there is no wait in
        // between.
        QVERIFY(picker);
        // The window's left edge is asked to be at 120, so a picker held only to the screen could
        // start further left and fail here.
        QVERIFY2(picker->geometry().left() >= window.geometry().left(),
                 qPrintable(
                     QStringLiteral("%1 < %2").arg(picker->geometry().left()).arg(window.geometry().left())));
        QVERIFY(window.screen()->availableGeometry().contains(picker->geometry()));
        // Closed again while the window and the controls still exist.
        controls->setShowingBranchPicker(false);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "tst_WindowPlacement.moc"
