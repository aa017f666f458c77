#include "ui/style/Marks.h"

#include "ui/style/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace tandril {
namespace Marks {

QColor foreground(const QPalette& palette, const QColor& background) {
    const QColor text = palette.color(QPalette::WindowText);
    const QColor selected = palette.color(QPalette::HighlightedText);
    return SystemColors::contrastRatio(text, background) >= SystemColors::contrastRatio(selected, background)
               ? text
               : selected;
}

TickColors tickColors(const QPalette& palette, const QColor& background, bool on, bool enabled) {
    using SystemColors::legible;
    TickColors colors;
    if (!on) {
        colors.border = legible(SystemColors::withOpacity(foreground(palette, background), 0.55), background);
        colors.fill = background;
        colors.check = Qt::transparent;
        return colors;
    }
    colors.border = Qt::transparent;
    const QColor accent = palette.color(QPalette::Highlight);
    if (!enabled)
        colors.fill = legible(SystemColors::withOpacity(foreground(palette, background), 0.45), background);
    else if (SystemColors::contrastRatio(accent, background) >= SystemColors::markContrast)
        colors.fill = accent;
    else
        // On the selection itself: the box in the selection's text colour, the tick in its accent.
        colors.fill = legible(palette.color(QPalette::HighlightedText), background);
    const QColor tick = colors.fill == accent ? palette.color(QPalette::HighlightedText) : accent;
    colors.check = legible(enabled ? tick : background, colors.fill);
    return colors;
}

void paintTick(QPainter& painter, const QRectF& box, bool on, const TickColors& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = qMax(2.0, box.width() / 5);
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(colors.border, 1.0));
    painter.setBrush(colors.fill);
    painter.drawRoundedRect(face, radius, radius);
    if (on) {
        QPainterPath check;
        check.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        check.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
        check.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
        painter.setPen(
            QPen(colors.check, qMax(2.0, box.width() / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
    painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
    if (on) {
        const qreal dot = circle.width() * 0.36;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.check);
        painter.drawEllipse(QRectF(circle.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
    }
    painter.restore();
}

QColor focusRingColor(const QPalette& palette, const QColor& background) {
    return SystemColors::legible(palette.color(QPalette::Highlight), background);
}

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
    if ((button.state & QStyle::State_HasFocus) && (button.state & QStyle::State_KeyboardFocusChange))
        paintFocusRing(painter, face, button.palette, fill, 3);
}

bool showsFocus(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

} // namespace Marks

void MarkStyle::install() {
    if (qobject_cast<MarkStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new MarkStyle(QStyleFactory::create(QApplication::style()->name())));
}

void MarkStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton: {
        const QColor background = option->palette.color(QPalette::Window);
        const bool on = option->state & (State_On | State_NoChange);
        const Marks::TickColors colors = Marks::tickColors(option->palette, background, on, enabled);
        const QRectF box = option->rect;
        if (element == PE_IndicatorCheckBox)
            Marks::paintTick(*painter, box, on, colors);
        else
            Marks::paintRadio(*painter, box, on, colors);
        return;
    }
    case PE_FrameFocusRect: {
        // An item view says every current row's focus came by keyboard; its window knows whether it did.
        const bool byKeyboard = option->state & State_Item
                                    ? widget && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)
                                    : bool(option->state & State_KeyboardFocusChange);
        if (!byKeyboard)
            return;
        const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        QColor background = focus && focus->backgroundColor.isValid()
                                ? focus->backgroundColor
                                : option->palette.color(QPalette::Window);
        QRectF ring = option->rect;
        if (qobject_cast<const QCheckBox*>(widget) &&
            qobject_cast<const QCheckBox*>(widget)->text().isEmpty())
            // A box without a label: the ring goes round the box, not over it.
            ring = QRectF(option->rect).adjusted(-3, -3, 3, 3);
        else if (qobject_cast<const QAbstractItemView*>(widget))
            background = option->state & State_Selected ? option->palette.color(QPalette::Highlight)
                                                        : option->palette.color(QPalette::Base);
        Marks::paintFocusRing(*painter, ring, option->palette, background, 3);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace tandril
