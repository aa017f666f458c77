/*
 * Sets each bar's maximum to the content size minus the viewport: 500 in a view of 200 scrolls to
 * 300, and content that fits gives 0.
 */
#include "ui/widgets/ScrollRange.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace tandril {

void setScrollRange(QAbstractScrollArea& area, const QSize& content) {
    const QSize view = area.viewport()->size();
    area.horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    area.horizontalScrollBar()->setPageStep(view.width());
    area.verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
    area.verticalScrollBar()->setPageStep(view.height());
}

} // namespace tandril
