#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

namespace tandril {

// Where the program's own windows open: a dialog over the window it belongs to, a popup under the control
// that opened it.
namespace WindowPlacement {

// The top-left corner of a rectangle of that size centred over another, moved inside the area where it
// would leave it (the left and top edges win where it is larger).
QPoint centredOver(const QSize& size, const QRect& over, const QRect& area);

// The top-left corner of a popup of that size opened by the anchor: centred under it, moved inside the
// window where the popup is not wider than the window, and always inside the area; above the anchor where
// only that keeps it inside the window, or the area has no room below it.
QPoint belowAnchor(const QSize& size, const QRect& anchor, const QRect& window, const QRect& area, int gap);

// The same for a popup opened by a button, in the button's window and on its screen.
QPoint belowButton(const QSize& size, const QWidget& button, int gap);

// The top-left corner of a menu of that size opened at the anchor (a button, or a point as an empty
// rectangle): under it and aligned with its left edge, or with its right edge where the menu would run
// past the window's right edge (the area's, for a menu wider than the window); moved inside the window
// where the menu is not wider than it, and always inside the area; above or below the anchor as for a
// popup.
QPoint menuAt(const QSize& size, const QRect& anchor, const QRect& window, const QRect& area);

// A button's own menu (a tool button's, or one the button pops up under itself) placed by that rule each
// time it shows, in the window and on the screen of the button.
void placeMenuUnderOnShow(QMenu* menu, const QWidget* button);

// A menu that opens once at a point (a context menu), placed by that rule in the window and on the screen
// of the widget that opens it: popUpAt returns at once, execAt when the menu has closed.
void popUpAt(QMenu* menu, const QPoint& point, const QWidget* from);
void execAt(QMenu& menu, const QPoint& point, const QWidget* from);

// The client geometry of a dialog of that size whose frame has those margins, centred with its frame over
// the window's frame inside the area. The window manager keeps a new window's client where it is asked
// to, whatever it knows of the frame yet; Qt's own rule asks for the frame's corner there, and so puts a
// dialog as much too high as its title bar is tall.
QRect dialogGeometry(const QSize& size, const QMargins& frame, const QRect& windowFrame, const QRect& area);

// Centres a dialog that is about to show, its window frame included, over the frame of the window it
// belongs to, inside that window's screen. Until the window manager has framed it, the dialog's frame is
// taken to be as thick as its window's: both come from the one window manager. Nothing for a dialog
// without a shown window to belong to.
void centreOverItsWindow(QWidget* dialog);

// The same each time the dialog shows, for a dialog the program does not show itself (a file panel).
void centreOverItsWindowOnShow(QWidget* dialog);

} // namespace WindowPlacement
} // namespace tandril
