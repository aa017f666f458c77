/*
 * Has the view's style, or the application's when the option names no widget, draw the row from a
 * private copy of the option.
 */
#include "ui/widgets/RowBackground.h"

#include <QApplication>
#include <QStyle>

namespace tandril {

void paintRowBackground(QPainter* painter, QStyleOptionViewItem item) {
    item.text.clear();
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

} // namespace tandril
