#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <QRectF>

class QPainter;
class QWidget;

namespace tandril {

// The small marks a control shows its state with: the tick of a box, the dot of a radio button and the ring
// around the control that has the keyboard's focus. Their colours are worked out from what they stand on,
// so that they stand out from it in a light and a dark palette, on a selected row too; the platform style's
// own derive from the window colour, which a dark palette nearly matches.
namespace Marks {

struct TickColors {
    // The box's edge while it holds no tick; none (transparent) once it does.
    QColor border;
    QColor fill;
    QColor check;
};

// The text colour of the palette that stands out more from the background: the selection's on a selected
// row, the window's elsewhere.
QColor foreground(const QPalette& palette, const QColor& background);
// A tick box on the background. A box that is no choice (disabled) holds its tick in grey.
TickColors tickColors(const QPalette& palette, const QColor& background, bool on, bool enabled);
void paintTick(QPainter& painter, const QRectF& box, bool on, const TickColors& colors);
// A radio button's circle: its edge while off; filled, with a dot in the middle, while on.
void paintRadio(QPainter& painter, const QRectF& circle, bool on, const TickColors& colors);
// The focus ring: two points wide, in the accent colour made to stand out from the background, drawn
// inside the rectangle.
QColor focusRingColor(const QPalette& palette, const QColor& background);
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, const QColor& background,
                    qreal radius = 4);
// A push button's ring, inside its face, for a button the keyboard moved the focus to.
void paintButtonFocus(QPainter& painter, const QStyleOption& button, const QRectF& face, const QColor& fill);
// Whether a control that has the focus shows it: once the keyboard moved the focus in its window, as the
// platform style does, so that a click does not leave a ring behind.
bool showsFocus(const QWidget& widget);

} // namespace Marks

// The application's style: the platform's, with the marks above for tick boxes, radio buttons, the focus
// frame that the platform style draws around the focused control (and the current row of a focused list),
// and a ring round the text field that has the focus.
class MarkStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    // Makes it the application's style, over the style in use; once.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    // A box without a label stands in the middle of a little room, where its focus ring goes round it.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

} // namespace tandril
