#pragma once

#include <QStyleOptionViewItem>

class QPainter;

namespace tandril {

// The list's own row background (selection, focus) for a row that paints its content itself: the
// item's text and check box are left out. The option is one the delegate has initialised for its index.
void paintRowBackground(QPainter* painter, QStyleOptionViewItem item);

} // namespace tandril
