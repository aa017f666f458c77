#include "ui/platform/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

} // namespace

QPoint centredOver(const QSize& size, const QRect& over, const QRect& area) {
    const int x = over.left() + (over.width() - size.width()) / 2;
    const int y = over.top() + (over.height() - size.height()) / 2;
    return {inside(x, size.width(), area.left(), area.width()),
            inside(y, size.height(), area.top(), area.height())};
}

QPoint belowAnchor(const QSize& size, const QRect& anchor, const QRect& window, const QRect& area, int gap) {
    int x = anchor.left() + (anchor.width() - size.width()) / 2;
    if (size.width() <= window.width())
        x = inside(x, size.width(), window.left(), window.width());
    x = inside(x, size.width(), area.left(), area.width());
    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() > area.bottom() + 1 && anchor.top() - gap - size.height() >= area.top())
        y = anchor.top() - gap - size.height();
    return {x, inside(y, size.height(), area.top(), area.height())};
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
