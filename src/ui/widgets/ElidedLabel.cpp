/*
 * Draws one line of text and shortens it to the current width at each paint, so a resize needs no
 * recalculation.
 */
#include "ui/widgets/ElidedLabel.h"

#include <QPainter>

namespace tandril {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent) {
    // The width hint is ignored, so a long text cannot force the surrounding layout wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    if (text == fullText)
        return;
    fullText = text;
    // A tooltip set for the former text would no longer fit the new one.
    setToolTip(QString());
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(fullText, Qt::ElideMiddle, width());
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(fullText), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace tandril
