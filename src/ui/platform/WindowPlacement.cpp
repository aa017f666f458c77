#include "ui/platform/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace tandril::WindowPlacement {
namespace {

// From the start to the end of the range, or to its start where the length does not fit.
int inside(int start, int length, int rangeStart, int rangeLength) {
    return std::max(rangeStart, std::min(start, rangeStart + rangeLength - length));
}

QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The row of a popup of that height: under the anchor, or above it where only that keeps it inside the
// window; failing both, the same inside the area.
int underOrAbove(int height, const QRect& anchor, const QRect& window, const QRect& area, int gap) {
    const int under = anchor.top() + anchor.height() + gap;
    const int above = anchor.top() - gap - height;
    for (const QRect& bound : {window.intersected(area), area}) {
        const auto fits = [height, &bound](int y) {
            return y >= bound.top() && y + height <= bound.top() + bound.height();
        };
        if (fits(under))
            return under;
        if (fits(above))
            return above;
    }
    return inside(under, height, area.top(), area.height());
}

// The column of a popup of that width, from the one it would start at: inside the window where it is
// not wider than the window, and always inside the area.
int insideWindow(int x, int width, const QRect& window, const QRect& area) {
    if (width <= window.width())
        x = inside(x, width, window.left(), window.width());
    return inside(x, width, area.left(), area.width());
}

// The window and the screen area a popup opened from the widget is kept inside.
std::pair<QRect, QRect> windowAndArea(const QWidget& from) {
    const QScreen* screen = from.screen() ? from.screen() : QGuiApplication::primaryScreen();
    const QRect window = from.window()->geometry();
    return {window, screen ? screen->availableGeometry() : window};
}

QRect globalRect(const QWidget& widget) {
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

class ShowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Before the dialog's own show step, which would place it by Qt's rule once it sees it unmoved.
        if (event->type() == QEvent::Show && watched == parent())
            centreOverItsWindow(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }
};

// Moves the menu where it belongs each time it shows: after Qt's own placement, which aligns it with the
// point or the button's left edge whatever the window, and before it appears, at its size by then.
class MenuShowWatcher : public QObject {
public:
    // The anchor in global coordinates, asked for each time, as a button may have moved.
    MenuShowWatcher(QMenu* menu, const QWidget* from, std::function<QRect()> anchor)
        : QObject(menu)
        , from(from)
        , anchor(std::move(anchor)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent() && from) {
            auto* menu = static_cast<QMenu*>(watched);
            const auto [window, area] = windowAndArea(*from);
            menu->move(menuAt(menu->size(), anchor(), window, area));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<const QWidget> from;
    std::function<QRect()> anchor;
};

} // namespace

QPoint centredOver(const QSize& size, const QRect& over, const QRect& area) {
    const int x = over.left() + (over.width() - size.width()) / 2;
    const int y = over.top() + (over.height() - size.height()) / 2;
    return {inside(x, size.width(), area.left(), area.width()),
            inside(y, size.height(), area.top(), area.height())};
}

QPoint belowAnchor(const QSize& size, const QRect& anchor, const QRect& window, const QRect& area, int gap) {
    const int x = anchor.left() + (anchor.width() - size.width()) / 2;
    return {insideWindow(x, size.width(), window, area),
            underOrAbove(size.height(), anchor, window, area, gap)};
}

QPoint belowButton(const QSize& size, const QWidget& button, int gap) {
    const auto [window, area] = windowAndArea(button);
    return belowAnchor(size, globalRect(button), window, area, gap);
}

QPoint menuAt(const QSize& size, const QRect& anchor, const QRect& window, const QRect& area) {
    const QRect& bound = size.width() <= window.width() ? window : area;
    int x = anchor.left();
    if (x + size.width() > bound.left() + bound.width())
        x = anchor.left() + anchor.width() - size.width();
    return {insideWindow(x, size.width(), window, area),
            underOrAbove(size.height(), anchor, window, area, 0)};
}

void placeMenuUnderOnShow(QMenu* menu, const QWidget* button) {
    menu->installEventFilter(new MenuShowWatcher(menu, button, [button] { return globalRect(*button); }));
}

void popUpAt(QMenu* menu, const QPoint& point, const QWidget* from) {
    menu->installEventFilter(new MenuShowWatcher(menu, from, [point] { return QRect(point, QSize(0, 0)); }));
    menu->popup(point);
}

void execAt(QMenu& menu, const QPoint& point, const QWidget* from) {
    menu.installEventFilter(new MenuShowWatcher(&menu, from, [point] { return QRect(point, QSize(0, 0)); }));
    menu.exec(point);
}

QRect dialogGeometry(const QSize& size, const QMargins& frame, const QRect& windowFrame, const QRect& area) {
    const QPoint corner = centredOver(size.grownBy(frame), windowFrame, area);
    return {corner + QPoint(frame.left(), frame.top()), size};
}

void centreOverItsWindow(QWidget* dialog) {
    const QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    // A dialog shown before has a frame of its own.
    const QMargins margins =
        dialog->frameGeometry() != dialog->geometry() ? frameMargins(*dialog) : frameMargins(*window);
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : window->frameGeometry();
    dialog->setGeometry(dialogGeometry(dialog->size(), margins, window->frameGeometry(), area));
}

void centreOverItsWindowOnShow(QWidget* dialog) {
    dialog->installEventFilter(new ShowWatcher(dialog));
}

} // namespace tandril::WindowPlacement
