/*
 * Paints separator lines, either as a widget of its own or as the handle of a splitter.
 */
#include "ui/widgets/Divider.h"

#include "ui/style/SystemColors.h"

#include <QPainter>

namespace tandril {

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        // Only the thickness is fixed; along its length the line takes the room the layout offers.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The separator colour is translucent: drawn over the window colour, as between two panes.
    painter.fillRect(rect(), SystemColors::windowBackground(palette()));
    painter.fillRect(rect(), SystemColors::separator(palette()));
}

namespace {

// Fills the rectangle the splitter gives it with the same two layers as Divider, replacing the
// style's own handle drawing.
class DividerHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), SystemColors::windowBackground(palette()));
        painter.fillRect(rect(), SystemColors::separator(palette()));
    }
};

} // namespace

// QSplitter calls this itself when it needs a handle, and the splitter passed as parent owns the
// result.
QSplitterHandle* DividerSplitter::createHandle() {
    return new DividerHandle(orientation(), this);
}

} // namespace tandril
