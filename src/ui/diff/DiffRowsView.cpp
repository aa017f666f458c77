/*
 * Paints the diff rows in sight and handles selecting and copying their text. It works from
 * rowCount(), sideText() and textOrigin(), and draws each row through paintRow(). A selection
 * belongs to one side and holds two positions, each a row and a column of the tab-expanded text;
 * painting and hit testing use those columns directly, and only copying maps them back to the
 * original text. The scroll range follows the viewport size, the document and the widest content
 * known so far, which painting can increase.
 */
#include "ui/diff/DiffRowsView.h"

#include "platform/NestedEventLoop.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/style/Marks.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/ScrollRange.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tandril {
namespace {

// Past this length a line is drawn only where it is in sight, at the font's fixed advance, so that a
// minified file's one huge line costs no more than the part of it on screen.
constexpr qsizetype longLine = 1000;

} // namespace

// These metrics serve all measuring of row text, so a font passed to paintText must have the same
// advance as textFont().
DiffRowsView::DiffRowsView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , textMetrics(textFont()) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent fills the whole viewport itself, so Qt need not fill it first.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(int(DiffMetrics::rowHeight));
    horizontalScrollBar()->setSingleStep(20);
}

QFont DiffRowsView::textFont() {
    return TextStyles::monospaced(DiffMetrics::fontSize);
}

QFont DiffRowsView::lineNumberFont() {
    return TextStyles::monospaced(DiffMetrics::lineNumberFontSize);
}

QColor DiffRowsView::rowBackground(DiffLineKind kind, const QPalette& palette) {
    switch (kind) {
    case DiffLineKind::hunk:
        return SystemColors::withOpacity(SystemColors::named(NamedColor::purple, palette), 0.10);
    // Context leaves the switch for the plain text background below. Without a default label, a
    // compiler can warn when a new kind is not handled.
    case DiffLineKind::context:
        break;
    case DiffLineKind::addition:
        return SystemColors::withOpacity(SystemColors::named(NamedColor::green, palette), 0.15);
    case DiffLineKind::deletion:
        return SystemColors::withOpacity(SystemColors::named(NamedColor::red, palette), 0.15);
    case DiffLineKind::file:
        return SystemColors::barMaterial(palette);
    }
    return SystemColors::textBackground(palette);
}

QColor DiffRowsView::textColor(DiffLineKind kind, const QPalette& palette) {
    return kind == DiffLineKind::hunk ? SystemColors::named(NamedColor::purple, palette)
                                      : SystemColors::primaryLabel(palette);
}

// Never smaller than the viewport, and rounded up so that a fraction of a pixel is not cut off.
// Ten rows need 10 × 21 + 1 = 211.
QSize DiffRowsView::contentSize() const {
    const qreal width = qMax(qreal(viewport()->width()), naturalContentWidth());
    const qreal height = qMax(qreal(viewport()->height()), DiffMetrics::contentHeight(rowCount()));
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void DiffRowsView::documentChanged() {
    // The selection's rows and columns refer to the old document and mean nothing in the new one.
    selection.reset();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

void DiffRowsView::scrollToRow(qint64 row) {
    // setValue clamps to the current range, so the range must fit the present rows first, or a far
    // row would be cut short. Row 10 then scrolls to 210.
    updateScrollBars();
    verticalScrollBar()->setValue(
        int(std::lround(DiffMetrics::rowHeight * qreal(qBound(qint64(0), row, rowCount())))));
}

void DiffRowsView::updateScrollBars() {
    setScrollRange(*this, contentSize());
}

void DiffRowsView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colors = palette();
    painter.fillRect(viewport()->rect(), SystemColors::windowBackground(colors));

    const qreal offsetX = horizontalScrollBar()->value();
    const qreal offsetY = verticalScrollBar()->value();
    // Taken before the rows are painted, so that the check at the end can tell whether painting
    // them raised the width.
    const qreal naturalBefore = naturalContentWidth();
    const qint64 count = rowCount();
    const auto [first, last] = DiffMetrics::visibleRows(offsetY, viewport()->height(), count);
    const qreal rowsWidth = qMax(viewWidth(), naturalBefore);
    for (qint64 row = first; row < last; ++row) {
        // Content coordinates less the scroll offset: at offset 200, row 10 has its top at 210 -
        // 200 = 10 in the viewport.
        const QRectF rowRect(-offsetX, DiffMetrics::rowHeight * qreal(row) - offsetY, rowsWidth,
                             DiffMetrics::rowHeight);
        paintRow(painter, row, rowRect);
    }
    lastPaintedRows = {first, last};
    // Closes the last row; with no rows the rule lies at the top of the content.
    const QRectF rule(-offsetX, DiffMetrics::rowHeight * qreal(count) - offsetY, qMax(viewWidth(), rowsWidth),
                      1.0);
    painter.fillRect(rule, SystemColors::separator(colors));
    if (Marks::showsFocus(*this))
        Marks::paintFocusRing(painter, viewport()->rect(), colors, SystemColors::textBackground(colors), 0);

    // Rows drawn for the first time may be wider than any before: the scroll range follows.
    if (naturalContentWidth() > naturalBefore)
        QTimer::singleShot(0, this, [this] {
            // Put off until painting is over, because a new range can scroll or resize the
            // viewport. Another round follows only if the width grows again, so this comes to
            // rest.
            updateScrollBars();
            viewport()->update();
        });
}

void DiffRowsView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus ring and the highlight color both depend on focus.
    viewport()->update();
}

void DiffRowsView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Draws one side's text with any selection behind it. x is where the text starts in viewport
// coordinates, and it turns negative once the start is scrolled out to the left.
void DiffRowsView::paintText(QPainter& painter, qint64 row, int side, const QString& text, qreal x,
                             const QRectF& rowRect, const QColor& color, const QFont& font) {
    const QString expanded = expandedDiffText(text);
    const qreal advance = textMetrics.horizontalAdvance(QLatin1Char('0'));
    if (selection && selection->side == side) {
        const Position start = selection->start();
        const Position end = selection->end();
        if (row >= start.row && row <= end.row) {
            const qsizetype from = row == start.row ? qMin(start.column, expanded.size()) : 0;
            // A row the selection runs past is highlighted one character beyond its text, standing
            // for the line break. From row 2, column 3 to row 4, column 5, row 2 is lit from
            // column 3 through its end, row 3 whole, and row 4 up to column 5.
            const bool throughEnd = row < end.row;
            const qsizetype to = throughEnd ? expanded.size() : qMin(end.column, expanded.size());
            // Long lines use the same fixed advance as measuredWidth() and columnAt(); the three
            // must agree, or the highlight would drift away from the clicked character.
            const auto offset = [&](qsizetype column) {
                return expanded.size() > longLine ? advance * qreal(column)
                                                  : textMetrics.horizontalAdvance(expanded.left(column));
            };
            const qreal left = x + offset(from);
            const qreal right = x + offset(to) + (throughEnd ? advance : 0.0);
            if (right > left)
                painter.fillRect(
                    QRectF(left, rowRect.top(), right - left, rowRect.height()),
                    palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
        }
    }
    painter.setPen(color);
    painter.setFont(font);
    // Centers the font's ascent and descent in the row, then steps down to the baseline that
    // drawText expects.
    const qreal baseline = rowRect.top() +
                           (rowRect.height() - textMetrics.ascent() - textMetrics.descent()) / 2 +
                           textMetrics.ascent();
    if (expanded.size() <= longLine) {
        painter.drawText(QPointF(x, baseline), expanded);
        return;
    }
    // Starts 8 characters before the left edge and takes 16 more than fit, so that both edges are
    // covered. With an advance of 7, x = -700 and a view 700 wide, the visible columns 100 to 200
    // are drawn from 92 up to 208.
    const qreal visibleLeft = qMax(0.0, -x);
    const qsizetype first = qMax<qsizetype>(0, qsizetype(visibleLeft / advance) - 8);
    const qsizetype length = qsizetype(viewWidth() / advance) + 16;
    painter.drawText(QPointF(x + advance * qreal(first), baseline), expanded.mid(first, length));
}

void DiffRowsView::paintLineNumber(QPainter& painter, const QRectF& gutter,
                                   std::optional<qint64> value) const {
    const QPalette& colors = palette();
    // The gutter is filled even without a number, so that its band runs on unbroken through such
    // rows.
    painter.fillRect(gutter, SystemColors::withOpacity(SystemColors::controlBackground(colors),
                                                       DiffMetrics::gutterOpacity));
    if (!value)
        return;
    painter.setFont(lineNumberFont());
    painter.setPen(SystemColors::tertiaryLabel(colors));
    // Right-aligned within numberWidth, which fitLineNumbers() sets.
    painter.drawText(QRectF(gutter.left(), gutter.top(), numberWidth, gutter.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(*value));
}

void DiffRowsView::paintFileRow(QPainter& painter, qint64 row, int side, const QString& path, qreal x,
                                const QRectF& rowRect) {
    const QPalette& colors = palette();
    painter.fillRect(rowRect, rowBackground(DiffLineKind::file, colors));
    painter.fillRect(QRectF(rowRect.left(), rowRect.top(), rowRect.width(), 1.0),
                     SystemColors::separator(colors));
    constexpr int symbolSize = 14;
    // Made once and kept, since each file row uses the same symbol; changeEvent() drops it when
    // its color may have changed.
    if (fileSymbol.isNull())
        fileSymbol = Symbols::pixmap(QStringLiteral("doc.text"), symbolSize,
                                     SystemColors::secondaryLabel(colors), devicePixelRatioF());
    // The symbol stands left of the text with the usual padding between them: its left edge is at
    // x - 9 - 14 = x - 23.
    painter.drawPixmap(QPointF(x - DiffMetrics::textPadding - symbolSize,
                               rowRect.top() + (rowRect.height() - symbolSize) / 2),
                       fileSymbol);
    // A monospaced font keeps its advance in bold, so selection columns still fall on the characters.
    paintText(painter, row, side, path, x, rowRect, textColor(DiffLineKind::file, colors),
              TextStyles::monospaced(DiffMetrics::fontSize, QFont::DemiBold));
}

void DiffRowsView::paintSeparator(QPainter& painter, qreal x, const QRectF& rowRect) const {
    painter.fillRect(QRectF(x, rowRect.top(), DiffMetrics::separatorWidth, rowRect.height()),
                     SystemColors::separator(palette()));
}

// Sets the width of the number column for a document. Digits are equally wide in a monospaced
// font, so the largest number is also the widest.
void DiffRowsView::fitLineNumbers(const QList<PresentedDiffLine>& lines) {
    qint64 largest = 0;
    for (const PresentedDiffLine& line : lines)
        largest = std::max({largest, line.oldLine.value_or(0), line.newLine.value_or(0)});
    // As much room before the widest number as after it.
    const qreal needed = QFontMetricsF(lineNumberFont()).horizontalAdvance(QString::number(largest)) +
                         DiffMetrics::lineNumberTrailingPadding;
    // If a digit were 7 wide, five digits would need 5 × 7 + 6 = 41 and keep the usual 45, while
    // six would need 48 and widen the column.
    numberWidth = qMax(DiffMetrics::lineNumberWidth, std::ceil(needed));
}

qreal DiffRowsView::measuredWidth(const QString& expanded) const {
    // Avoids measuring a huge string; the estimate counts each character as one advance.
    if (expanded.size() > longLine)
        return textMetrics.horizontalAdvance(QLatin1Char('0')) * qreal(expanded.size());
    return textMetrics.horizontalAdvance(expanded);
}

// Finds the column for an x measured from the start of the text. Anything left of the text gives
// 0, and anything right of it gives the end.
qsizetype DiffRowsView::columnAt(const QString& expanded, qreal x) const {
    if (x <= 0)
        return 0;
    if (expanded.size() > longLine)
        return qBound<qsizetype>(
            0, qsizetype(std::lround(x / textMetrics.horizontalAdvance(QLatin1Char('0')))), expanded.size());
    // The column whose left edge is nearest.
    qsizetype low = 0;
    qsizetype high = expanded.size();
    // Binary search for the last column whose left edge is at or before x.
    while (low < high) {
        // Rounded up so that low moves on each time it is chosen: with low 3 and high 4, rounding
        // down would pick 3 forever.
        const qsizetype middle = (low + high + 1) / 2;
        if (textMetrics.horizontalAdvance(expanded.left(middle)) <= x)
            low = middle;
        else
            high = middle - 1;
    }
    // Moves to the next column if its edge is nearer. With edges at 14 and 21, x = 18 is 4 from
    // one and 3 from the other, so the right one wins; a tie stays left.
    if (low < expanded.size()) {
        const qreal before = textMetrics.horizontalAdvance(expanded.left(low));
        const qreal after = textMetrics.horizontalAdvance(expanded.left(low + 1));
        if (x - before > after - x)
            ++low;
    }
    return low;
}

// Turns a viewport point into a selection position. Points outside the rows are clamped, which
// lets a drag run past the content.
DiffRowsView::Position DiffRowsView::positionAt(QPoint viewportPoint, int side) const {
    const qint64 count = rowCount();
    if (count == 0)
        return {};
    const qreal contentY = viewportPoint.y() + verticalScrollBar()->value();
    if (contentY < 0)
        return {0, 0};
    const qint64 row = qint64(contentY / DiffMetrics::rowHeight);
    if (row >= count) {
        // Below the last row, the position is the end of that row's text, or column 0 if this side
        // has no text there.
        const std::optional<QString> text = sideText(count - 1, side);
        return {count - 1, text ? expandedDiffText(*text).size() : 0};
    }
    const std::optional<QString> text = sideText(row, side);
    if (!text)
        return {row, 0};
    const qreal contentX = viewportPoint.x() + horizontalScrollBar()->value();
    // The column counts expanded characters, so the text must be expanded before it is measured.
    return {row, columnAt(expandedDiffText(*text), contentX - textOrigin(side))};
}

// A plain click leaves both ends at one position: a selection that holds nothing but can still be
// extended with Shift.
bool DiffRowsView::hasSelection() const {
    return selection && selection->start() != selection->end();
}

QString DiffRowsView::selectedText() const {
    if (!hasSelection())
        return {};
    const Position start = selection->start();
    const Position end = selection->end();
    QStringList pieces;
    for (qint64 row = start.row; row <= end.row; ++row) {
        const std::optional<QString> text = sideText(row, selection->side);
        // A row with no text on this side is left out altogether and adds no blank line to the
        // copy.
        if (!text)
            continue;
        // Back to indexes of the original text, so tabs are copied as tabs: in "a\tb", columns 1
        // to 4 become indexes 1 to 2, the tab alone.
        const qsizetype from = row == start.row ? originalDiffTextIndex(*text, start.column) : 0;
        const qsizetype to = row == end.row ? originalDiffTextIndex(*text, end.column) : text->size();
        // A negative length would make mid() return the rest of the line, so it is held at 0.
        pieces.append(text->mid(from, qMax<qsizetype>(0, to - from)));
    }
    return pieces.join(QLatin1Char('\n'));
}

void DiffRowsView::selectAll() {
    if (rowCount() == 0)
        return;
    const std::optional<QString> last = sideText(rowCount() - 1, 0);
    // Always takes side 0, whichever side was selected before.
    selection = Selection{0, {0, 0}, {rowCount() - 1, last ? expandedDiffText(*last).size() : 0}};
    viewport()->update();
}

void DiffRowsView::clearSelection() {
    selection.reset();
    viewport()->update();
}

void DiffRowsView::copy() const {
    // With nothing selected, the clipboard keeps what it has.
    if (hasSelection())
        QApplication::clipboard()->setText(selectedText());
}

void DiffRowsView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Both the range and the least content size depend on the viewport.
    updateScrollBars();
}

void DiffRowsView::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels, since the focus ring stays fixed to the
    // viewport while the rows move.
    viewport()->update();
}

void DiffRowsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // sideAt() takes a content x, so the scroll offset is added here; positionAt() takes the
    // viewport point and adds the offset itself.
    const int side = sideAt(event->position().x() + horizontalScrollBar()->value());
    const Position position = positionAt(event->position().toPoint(), side);
    // Shift moves only the cursor end and keeps the other. On the other side it starts afresh,
    // because a selection cannot span both sides.
    if ((event->modifiers() & Qt::ShiftModifier) && selection && selection->side == side)
        selection->cursor = position;
    else
        selection = Selection{side, position, position};
    viewport()->update();
}

void DiffRowsView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !selection)
        return;
    // Dragging past an edge scrolls towards it.
    const QPoint point = event->position().toPoint();
    // Scrolls by the distance past the edge, so 15 points above moves up by 15 with each move
    // event. This comes before positionAt(), which must see the new offset.
    if (point.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + point.y());
    else if (point.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + point.y() - viewport()->height());
    // Stays on the side where the drag began, even when the pointer crosses to the other.
    selection->cursor = positionAt(point, selection->side);
    viewport()->update();
}

void DiffRowsView::mouseReleaseEvent(QMouseEvent* event) {
    // Nothing is left to finish here, as each move has already updated the selection.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void DiffRowsView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int side = sideAt(event->position().x() + horizontalScrollBar()->value());
    const Position position = positionAt(event->position().toPoint(), side);
    const std::optional<QString> text = sideText(position.row, side);
    if (!text)
        return;
    // Selects the whole line, not a word; a double click below the last row selects that row,
    // since positionAt() clamps to it.
    selection = Selection{side, {position.row, 0}, {position.row, expandedDiffText(*text).size()}};
    viewport()->update();
}

void DiffRowsView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Rows are not edited: Home and End go to the first and last row, with or without Ctrl, as in a
    // browser or a document viewer.
    if (event->matches(QKeySequence::MoveToStartOfLine) ||
        event->matches(QKeySequence::MoveToStartOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        return;
    }
    if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        return;
    }
    // Other keys, such as the arrows and Page Up and Down, get the base class's scrolling.
    QAbstractScrollArea::keyPressEvent(event);
}

void DiffRowsView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(tr("Copy"), QKeySequence::Copy, this, &DiffRowsView::copy)->setEnabled(hasSelection());
    menu.addAction(tr("Select All"), QKeySequence::SelectAll, this, &DiffRowsView::selectAll);
    // Declared after the menu, so it is destroyed first and its callback never refers to a menu
    // that is gone.
    const NestedEventLoop loop(this, [&menu] { menu.close(); });
    WindowPlacement::execAt(menu, event->globalPos(), this);
}

void DiffRowsView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The symbol was drawn in a palette color; a null pixmap makes paintFileRow() draw it
        // again.
        fileSymbol = QPixmap();
        viewport()->update();
    }
}

} // namespace tandril
