#pragma once

#include <QSize>

class QAbstractScrollArea;

namespace tandril {

// For an area that paints its own content: each scroll bar reaches the content's far edge and pages by
// one viewport.
void setScrollRange(QAbstractScrollArea& area, const QSize& content);

} // namespace tandril
