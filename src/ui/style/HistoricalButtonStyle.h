#pragma once

#include "ui/style/ButtonAppearance.h"

#include <QFont>
#include <QLinearGradient>
#include <QProxyStyle>

namespace tandril {

// The drawn face of a Mac OS 10.7 push button.
struct HistoricalButtonChrome {
    static constexpr qreal cornerRadius = 5.0;

    // Top to bottom; mirrored while pressed. The rectangle gives the gradient's start and end points.
    static QLinearGradient fillGradient(AppButtonProminence prominence, bool isPressed, const QRectF& rect);
    // Top to bottom, whatever the pressed state.
    static QLinearGradient borderGradient(AppButtonProminence prominence, const QRectF& rect);
    static QColor labelColor(AppButtonProminence prominence);

    // Face, 1-point inner border and the soft shadow one point below it.
    static void paint(QPainter& painter, const QRectF& face, AppButtonProminence prominence, bool isPressed);
};

// Draws push buttons in the 10.7 look: "Lucida Grande" 12 (or a close family where it is absent),
// 12 points of padding left and right, at least 23 points high, dimmed and desaturated when disabled,
// one point lower while pressed. The prominence is read from the button's "appButtonProminence".
class HistoricalButtonStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr qreal disabledOpacity = 0.48;
    static constexpr qreal disabledSaturation = 0.25;
    static constexpr int horizontalPadding = 12;
    static constexpr int minimumHeight = 23;
    // Room below the face for its shadow, which must stay inside the widget.
    static constexpr int shadowMargin = 2;

    static HistoricalButtonStyle* shared();
    static QFont labelFont();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

AppButtonProminence buttonProminence(const QWidget* widget);

// Keeps a colour's hue but moves it towards its grey by (1 − saturation), as the disabled 10.7 button does.
QRgb saturated(QRgb pixel, qreal saturation);

} // namespace tandril
