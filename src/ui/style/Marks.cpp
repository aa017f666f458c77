/*
 * Paints tick boxes, radio buttons and focus rings in colours computed from the palette and the
 * background behind them, and hooks them into the application's style. MarkStyle's overrides work
 * out the state, rectangle and background from the style option and widget; the functions in Marks
 * turn these into colours and do the painting, and can be called without MarkStyle, as another
 * style here does for its buttons. A check box without text is a special case in drawing, placing
 * and measuring, and those overrides have to agree on it, or its ring would be cut off or miss the
 * box.
 */
#include "ui/style/Marks.h"

#include "ui/style/SystemColors.h"
#include "ui/style/TextFields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace tandril {
namespace Marks {

// A tie goes to the window's text colour.
QColor foreground(const QPalette& palette, const QColor& background) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor selected = palette.color(QPalette::HighlightedText);
    return SystemColors::contrastRatio(text, background) >= SystemColors::contrastRatio(selected, background)
               ? text
               : selected;
}

// The colours build on each other: the fill is made legible against the background, and the tick
// then against that fill. An empty box is settled first and looks the same whether enabled or not.
TickColors tickColors(const QPalette& palette, const QColor& background, bool on, bool enabled) {
    using SystemColors::legible;
    TickColors colors;
    if (!on) {
        // Starts from a soft 55 percent line; legible blends it with the background and
        // strengthens it only if that is too faint.
        colors.border = legible(SystemColors::withOpacity(foreground(palette, background), 0.55), background);
        colors.fill = background;
        colors.check = Qt::transparent;
        return colors;
    }
    colors.border = Qt::transparent;
    const QColor accent = palette.color(QPalette::Highlight);
    const QColor selectedText = palette.color(QPalette::HighlightedText);
    // On the selection itself the box takes the selection's text colour and the tick its accent; elsewhere
    // the box is in the accent, darkened or lightened where the background is too near it.
    const bool onSelection = SystemColors::contrastRatio(accent, background) < 1.5;
    if (!enabled)
        colors.fill = legible(SystemColors::withOpacity(foreground(palette, background), 0.45), background);
    else
        colors.fill = legible(onSelection ? selectedText : accent, background);
    // A disabled box takes the background's colour for its tick, so that the tick looks cut out of
    // the grey fill. In all three cases legible may still shift the colour to suit the fill.
    colors.check = legible(!enabled ? background : onSelection ? accent : selectedText, colors.fill);
    return colors;
}

void paintTick(QPainter& painter, const QRectF& box, bool on, const TickColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the one-point pen, so that the edge stays inside the box and, for a box at whole
    // coordinates, covers whole pixels.
    const QRectF face = box.adjusted(0.5, 0.5, -0.5, -0.5);
    // A box 16 wide gets a radius of 3.2; below 10 the minimum of 2 applies.
    const qreal radius = qMax(2.0, box.width() / 5);
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(colors.border, 1.0));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(face, radius, radius);
    if (on) {
        QPainterPath check;
        // The tick's three corners are fractions of the box, so it scales with it. In a 16-point
        // box at the origin they are (3.84, 8.32), (6.88, 11.36) and (12.32, 4.96), joined by a
        // line about 2.7 wide.
        check.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
        check.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
        painter.setPen(
            QPen(colors.check, qMax(2.0, box.width() / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Filling an open path closes it, so a brush left on would turn the tick into a solid
        // triangle.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
    painter.restore();
}

void paintRadio(QPainter& painter, const QRectF& circle, bool on, const TickColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A round edge of one point never covers a pixel whole: it takes one and a half.
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(colors.border, 1.5));
    painter.setBrush(colors.fill);
    // Half the 1.5-point pen, to keep the edge inside the circle. The inset holds while on too, so
    // the circle does not change size when switched.
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    if (on) {
        // A 16-point circle gets a dot 5.76 wide, set around the circle's centre.
        const qreal dot = circle.width() * 0.36;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.check);
        painter.drawEllipse(QRectF(circle.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
    }
    painter.restore();
}

// The accent is kept as it is where it already stands out from the background enough.
QColor focusRingColor(const QPalette& palette, const QColor& background) {
    return SystemColors::legible(palette.color(QPalette::Highlight), background);
}

// The one-point inset is half the pen's width, so the ring fills the outermost two points of the
// rectangle. Callers that want a gap to the control must pass a larger or smaller rectangle
// themselves.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, const QColor& background,
                    qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRingColor(palette, background), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void paintButtonFocus(QPainter& painter, const QStyleOption& button, const QRectF& face, const QColor& fill) {
    // Both flags are needed: a button focused by a click has the first without the second. With
    // the inset here the ring covers the band from one to three points inside the given face.
    if ((button.state & QStyle::State_HasFocus) && (button.state & QStyle::State_KeyboardFocusChange))
        // A line of the face between its edge and the ring, so that the ring reads as one of its own.
        paintFocusRing(painter, face.adjusted(1, 1, -1, -1), button.palette, fill, 3);
}

// For code that has a widget but no style option to read the state from.
bool showsFocus(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace Marks

namespace {

// Room round a box without a label for its focus ring.
constexpr int bareBoxMargin = 4;

// False without a widget and for anything but a QCheckBox, so radio buttons keep the base style's
// layout.
bool isBareBox(const QWidget* widget) {
    const auto* box = qobject_cast<const QCheckBox*>(widget);
    return box && box->text().isEmpty();
}

} // namespace

// Needs the QApplication to exist. A second call finds a MarkStyle in place and returns, so
// proxies do not stack up.
void MarkStyle::install() {
    if (qobject_cast<MarkStyle*>(QApplication::style()))
        return;
    // The proxy gets its own fresh instance of the style in use, found by name, and owns it; the
    // application in turn owns the MarkStyle.
    QApplication::setStyle(new MarkStyle(QStyleFactory::create(QApplication::style()->name())));
}

void MarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: {
        const QColor background = option->palette.color(QPalette::Window);
        // A partly checked box (State_NoChange) gets the same tick as a checked one.
        const bool on = option->state & (State_On | State_NoChange);
        const Marks::TickColors colors = Marks::tickColors(option->palette, background, on, enabled);
        const QRectF box = option->rect;
        if (element == PE_IndicatorCheckBox)
            Marks::paintTick(*painter, box, on, colors);
        else
            Marks::paintRadio(*painter, box, on, colors);
        return;
    }
    // A focus frame that did not come by keyboard is left out altogether: returning here also
    // keeps the base style from drawing its own.
    case PE_FrameFocusRect: {
        // An item view says every current row's focus came by keyboard; its window knows whether it did.
        const bool byKeyboard = option->state & State_Item
                                    ? widget && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)
                                    : bool(option->state & State_KeyboardFocusChange);
        if (!byKeyboard)
            return;
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        // What the ring stands on: the colour named in the option if there is one, else the
        // window's. For item views the row's own colour replaces either of them below.
        QColor background = focus && focus->backgroundColor.isValid()
                                ? focus->backgroundColor
                                : option->palette.color(QPalette::Window);
        QRectF ring = option->rect;
        // Three points out, with a ring two points wide, leaves one clear point between box and
        // ring.
        if (isBareBox(widget))
            // A box without a label: the ring goes round the box, not over it.
            ring = QRectF(option->rect).adjusted(-3, -3, 3, 3);
        else if (qobject_cast<const QToolButton*>(widget))
            // The button's own frame, not the inset that a dotted line would take.
            ring = QRectF(option->rect).adjusted(-2, -2, 2, 2);
        else if (qobject_cast<const QAbstractItemView*>(widget))
            background = option->state & State_Selected ? option->palette.color(QPalette::Highlight)
                                                        : option->palette.color(QPalette::Base);
        Marks::paintFocusRing(*painter, ring, option->palette, background, 3);
        return;
    }
    case PE_FrameLineEdit:
    case PE_Frame:
        // The base style goes first, or its frame would be painted over the ring. PE_Frame serves
        // other framed widgets too, so the check on the widget decides who gets one.
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        // A text field shows where typing goes however it got the focus, as the platform's field does.
        if ((option->state & State_HasFocus) && isEditableTextField(widget))
            Marks::paintFocusRing(*painter, option->rect, option->palette,
                                  option->palette.color(QPalette::Window), 3);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void MarkStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const bool byKeyboard = (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
    // Draws the indicator and ring itself instead of calling the base, so that both use the
    // centred rectangle from subElementRect.
    if (element == CE_CheckBox && isBareBox(widget)) {
        QStyleOptionButton box;
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
            box = *button;
        box.rect = subElementRect(SE_CheckBoxIndicator, option, widget);
        drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
        if (byKeyboard)
            Marks::paintFocusRing(*painter, QRectF(box.rect).adjusted(-3, -3, 3, 3), option->palette,
                                  option->palette.color(QPalette::Window), 4);
        return;
    }
    // The base style paints the whole control first, so that the rings below lie on top of it.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton)
        Marks::paintButtonFocus(*painter, *option, QRectF(option->rect).adjusted(1, 1, -1, -1),
                                option->palette.color(QPalette::Button));
    // The platform style draws a tab's focus frame itself, past this style.
    if (element == CE_TabBarTabLabel && byKeyboard)
        // A tab stands lighter than the window.
        Marks::paintFocusRing(*painter, QRectF(option->rect).adjusted(2, 2, -2, -2), option->palette,
                              option->palette.color(QPalette::Light), 3);
}

QRect MarkStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // The whole widget takes the click, so that the empty room around the centred box works as
    // well as the box.
    if (element == SE_CheckBoxClickRect && isBareBox(widget))
        return option->rect;
    if (element != SE_CheckBoxIndicator || !isBareBox(widget))
        return rect;
    // In the middle of the room the ring round it needs.
    QRect centred = rect;
    // Moves the indicator without resizing it.
    centred.moveCenter(option->rect.center());
    return centred;
}

QSize MarkStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    const QSize natural = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_CheckBox || !isBareBox(widget))
        return natural;
    // An indicator 16 wide needs 16 + 2 × 4 = 24 points a side. The ring reaches three points out,
    // so one is left over. The size is only ever raised to this, not cut down.
    const int side = pixelMetric(PM_IndicatorWidth, option, widget) + 2 * bareBoxMargin;
    return natural.expandedTo(QSize(side, side));
}

} // namespace tandril
