/*
 * Draws push buttons from fixed gradients and colours rather than the palette's, and passes other
 * control elements and content types on to the base style. A property on the widget picks the
 * prominence, which in turn picks the fill, border and label colours. Chrome and label first go
 * into an off-screen image, which is greyed when the button is disabled and then drawn in one go,
 * with the focus ring from Marks on top. Measuring and drawing share the label font, the padding
 * and the shadow margin, so these have to change together for a label to keep fitting its face.
 */
#include "ui/style/HistoricalButtonStyle.h"

#include "ui/style/Marks.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QWidget>

namespace tandril {
namespace {

// Dividing by a float matters: in whole numbers a channel below 255 would come out as 0. 195 gives
// about 0.765.
QColor rgb255(int red, int green, int blue) {
    return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f);
}

QColor rgbF(qreal red, qreal green, qreal blue) {
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

QPainterPath roundedFace(const QRectF& rect) {
    QPainterPath path;
    path.addRoundedRect(rect, HistoricalButtonChrome::cornerRadius, HistoricalButtonChrome::cornerRadius);
    return path;
}

} // namespace

// Secondary and destructive buttons share the grey fill; what tells them apart is the label
// colour.
QLinearGradient HistoricalButtonChrome::fillGradient(AppButtonProminence prominence, bool isPressed,
                                                     const QRectF& rect) {
    // Swapping the end points mirrors the gradient without a second table of stops: while pressed,
    // the stop at 0.00 lies at the bottom edge.
    QLinearGradient gradient(isPressed ? rect.bottomLeft() : rect.topLeft(),
                             isPressed ? rect.topLeft() : rect.bottomLeft());
    // The stops at 0.49 and 0.51 make the break across the middle. On a face 22.5 points high they
    // are 0.45 points apart, so it reads as an edge and not as a blend.
    if (prominence == AppButtonProminence::primary)
        gradient.setStops({{0.00, rgb255(195, 215, 242)},
                           {0.49, rgb255(139, 185, 236)},
                           {0.51, rgb255(113, 171, 235)},
                           {0.95, rgb255(182, 220, 241)},
                           {1.00, rgb255(198, 226, 242)}});
    else
        gradient.setStops({{0.0, rgbF(0.98, 0.98, 0.98)}, {1.0, rgbF(0.78, 0.79, 0.81)}});
    return gradient;
}

QLinearGradient HistoricalButtonChrome::borderGradient(AppButtonProminence prominence, const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    if (prominence == AppButtonProminence::primary)
        gradient.setStops({{0.0, rgbF(0.02, 0.31, 0.68)}, {1.0, rgbF(0.01, 0.24, 0.57)}});
    else
        gradient.setStops({{0.0, rgbF(0.61, 0.61, 0.61)}, {1.0, rgbF(0.47, 0.47, 0.47)}});
    return gradient;
}

QColor HistoricalButtonChrome::labelColor(AppButtonProminence prominence) {
    switch (prominence) {
    case AppButtonProminence::primary:
        return Qt::black;
    case AppButtonProminence::secondary:
        return rgbF(0.12, 0.12, 0.12);
    case AppButtonProminence::destructive:
        return rgbF(0.72, 0.08, 0.06);
    }
    // Reached for a number that matches no enumerator, which buttonProminence can return because
    // it casts whatever integer the property holds.
    return Qt::black;
}

// Paints from the back to the front, shadow, fill, then border, since each covers part of what
// came before. The caller's pen, brush and hints are restored at the end.
void HistoricalButtonChrome::paint(QPainter& painter, const QRectF& face, AppButtonProminence prominence,
                                   bool isPressed) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadow: black at 0.15, one point down, softened over a radius of one point.
    painter.setPen(Qt::NoPen);
    // Two layers of 19/255 (about 0.075) add up to about 0.14 where they overlap. The first
    // reaches half a point further out, and that rim keeps the lighter value, which softens the
    // edge.
    painter.setBrush(QColor(0, 0, 0, 19));
    painter.drawPath(roundedFace(face.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5)));
    painter.setBrush(QColor(0, 0, 0, 19));
    painter.drawPath(roundedFace(face.translated(0, 1)));
    painter.setBrush(fillGradient(prominence, isPressed, face));
    painter.drawPath(roundedFace(face));
    // The stroke lies inside the shape: inset by half its width.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(borderGradient(prominence, face)), 1.0));
    // A one-point pen reaches half a point to either side of its path, so this inset puts the
    // stroke's outer edge on the face's edge. The radius shrinks by the same half point to keep
    // the corners concentric.
    const QRectF inner = face.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inner, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.restore();
}

// The property holds the enumerator's number: 0 primary, 1 secondary, 2 destructive. Without a
// widget or without the property the button is secondary.
AppButtonProminence buttonProminence(const QWidget* widget) {
    const QVariant value = widget ? widget->property("appButtonProminence") : QVariant();
    return value.isValid() ? AppButtonProminence(value.toInt()) : AppButtonProminence::secondary;
}

// For a saturation from 0 (grey) to 1 (unchanged) the result lies between the channel and the
// grey, so no channel exceeds the alpha, as premultiplied pixels require. At 0.25 the opaque pixel
// (200, 100, 100) has a grey of 121.26 and becomes (141, 116, 116).
QRgb saturated(QRgb pixel, qreal saturation) {
    // Premultiplied components stay premultiplied: the mix is linear in each channel.
    const qreal grey = 0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel);
    const auto mix = [&](int channel) {
        return qBound(0, qRound(grey + (channel - grey) * saturation), 255);
    };
    return qRgba(mix(qRed(pixel)), mix(qGreen(pixel)), mix(qBlue(pixel)), qAlpha(pixel));
}

// Created on the first call and then shared. A widget does not take ownership of the style set on
// it, so the application object owns this one; call it only while that object lives.
HistoricalButtonStyle* HistoricalButtonStyle::shared() {
    static HistoricalButtonStyle* style = [] {
        auto* created = new HistoricalButtonStyle;
        created->setParent(qApp);
        return created;
    }();
    return style;
}

// The families are tried in order, and the style hint guides the choice when none is installed.
// The size is in pixels, so it does not follow the screen's points-per-inch setting.
QFont HistoricalButtonStyle::labelFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Lucida Grande"), QStringLiteral("Lucida Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

void HistoricalButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A checked button (State_On) looks the same as one held down.
    const bool pressed = button->state & (State_Sunken | State_On);
    const bool enabled = button->state & State_Enabled;
    const AppButtonProminence prominence = buttonProminence(widget);

    // Opacity, saturation and the pressed offset apply to face and label together, so the whole
    // button is drawn into an image first.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRect bounds = button->rect;
    // The image is sized in device pixels but painted in logical ones: 80 by 25 bounds at a ratio
    // of 2 give 160 by 50 pixels, still addressed as 80 by 25. Without the ratio the button would
    // blur on a dense screen.
    QImage image((bounds.size() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, which would show around the rounded corners.
    image.fill(Qt::transparent);
    {
        QPainter layer(&image);
        layer.setRenderHint(QPainter::Antialiasing);
        // For 80 by 25 bounds the face starts at (0.5, 0.5) and measures 79 by 22.5, ending at y =
        // 23. Its shadow, one point down and half a point out, ends at 24.5, still inside the
        // image.
        const QRectF face(0.5, 0.5, bounds.width() - 1.0, bounds.height() - shadowMargin - 0.5);
        HistoricalButtonChrome::paint(layer, face, prominence, false);
        if (pressed) {
            // Only the face's gradient mirrors; border and shadow stay.
            layer.setPen(Qt::NoPen);
            layer.setBrush(HistoricalButtonChrome::fillGradient(prominence, true, face));
            layer.drawRoundedRect(face.adjusted(1, 1, -1, -1), HistoricalButtonChrome::cornerRadius - 1,
                                  HistoricalButtonChrome::cornerRadius - 1);
        }
        layer.setFont(labelFont());
        layer.setPen(HistoricalButtonChrome::labelColor(prominence));
        layer.drawText(face.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter,
                       button->text);
    }
    if (!enabled) {
        // Runs after the block above has ended its painter, so the pixels are complete. Width and
        // height count device pixels here, not points.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = saturated(line[x], disabledSaturation);
        }
    }
    painter->save();
    // Multiplied into the opacity the caller has set, so a painter at 0.5 draws a disabled button
    // at 0.24. Fading the finished image keeps the shadow from showing through the face.
    painter->setOpacity(painter->opacity() * (enabled ? 1.0 : disabledOpacity));
    painter->drawImage(bounds.topLeft() + QPoint(0, pressed ? 1 : 0), image);
    painter->restore();
    // Inside the face, which leaves no room round it: in a colour that stands out from the face's middle.
    const QRectF face(bounds.left() + 0.5, bounds.top() + 0.5, bounds.width() - 1.0,
                      bounds.height() - shadowMargin - 0.5);
    // The middle entry stands for the fill behind the ring: of the primary's five stops the one at
    // 0.51, of the grey fill's two the darker end.
    const QGradientStops stops = HistoricalButtonChrome::fillGradient(prominence, false, face).stops();
    Marks::paintButtonFocus(*painter, *button, face.adjusted(1, 1, -1, -1),
                            stops.at(stops.size() / 2).second);
}

QSize HistoricalButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                              const QSize& size, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_PushButton || !button)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const QFontMetrics metrics(labelFont());
    const QSize text = metrics.size(Qt::TextShowMnemonic, button->text);
    // The two extra points make up for the face being one point narrower than the bounds, with one
    // to spare. A label 50 by 14 gives 76 by 25: the face is 75 wide, and 51 remain between the
    // paddings.
    return {text.width() + 2 * horizontalPadding + 2, qMax(minimumHeight, text.height() + 6) + shadowMargin};
}

} // namespace tandril
