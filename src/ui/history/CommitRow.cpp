/*
 * Measures, paints and answers tooltips for a history row, with one set of geometry helpers behind
 * all three. The title is wrapped first, since its line count fixes where the byline and badges
 * go; rowLayout then stacks those parts and badgeLayouts splits the badge strip. Height, painting
 * and marker hit-testing each repeat these steps from the row's values and width, and nothing is
 * cached between calls. They agree as long as they get the same width and fonts, so a change to
 * padding or wrapping belongs in the shared helpers. The delegate at the end feeds them from the
 * model's ValuesRole.
 */
#include "ui/history/CommitRow.h"

#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/RelativeDateText.h"
#include "ui/widgets/RowBackground.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace tandril {
namespace {

constexpr int badgeHorizontalPadding = 5;
constexpr int badgeVerticalPadding = 2;
constexpr int badgeSpacing = 5;
constexpr int badgeInnerSpacing = 3;

QFont titleFont() {
    return TextStyles::body(QFont::Medium);
}

// The symbol is as tall as the badge font's ascent, so it scales with the text beside it.
int badgeSymbolSize() {
    return QFontMetrics(TextStyles::caption2()).ascent();
}

int badgeHeight() {
    return QFontMetrics(TextStyles::caption2()).height() + 2 * badgeVerticalPadding;
}

// One badge's rectangles, in the same coordinates as the strip they were laid out in.
struct BadgeLayout {
    QRect capsule;
    QRect symbol;
    QRect text;
    // Empty when the badge has no marker, so users of the layout test it before reading.
    std::optional<QRect> marker;
};

// Lays badges left to right, one per bookmark and in the same order, which lets paint pair them by
// index. With a symbol of 9 and a name 40 wide, the symbol starts at x + 5, the text at x + 18,
// and the capsule is 63 wide; a marker adds 3 + 9, making 75, and the next badge starts 5 further
// on. Nothing is wrapped or cut to the line's width, so later badges may lie beyond its right
// edge.
QList<BadgeLayout> badgeLayouts(const QRect& line, const CommitRow::Values& row) {
    const QFontMetrics metrics(TextStyles::caption2());
    const int symbolSize = badgeSymbolSize();
    QList<BadgeLayout> layouts;
    int x = line.left();
    for (const QString& name : row.changeset.bookmarks) {
        BadgeLayout badge;
        const int textWidth = metrics.horizontalAdvance(name);
        int inner = badgeHorizontalPadding;
        badge.symbol =
            QRect(x + inner, line.top() + (line.height() - symbolSize) / 2, symbolSize, symbolSize);
        inner += symbolSize + 4;
        badge.text = QRect(x + inner, line.top(), textWidth, line.height());
        inner += textWidth;
        if (CommitRow::showsNotPushedMarker(name, row.isGit, row.branchesNeedingPush)) {
            inner += badgeInnerSpacing;
            badge.marker =
                QRect(x + inner, line.top() + (line.height() - symbolSize) / 2, symbolSize, symbolSize);
            inner += symbolSize;
        }
        inner += badgeHorizontalPadding;
        badge.capsule = QRect(x, line.top(), inner, line.height());
        layouts.append(badge);
        x += inner + badgeSpacing;
    }
    return layouts;
}

// The parts' rectangles in a row, top to bottom.
struct RowLayout {
    QRect title;
    QRect byline;
    // Stays a null rectangle when the entry has no bookmarks.
    QRect badges;
};

// Uses the rectangle's left, top and width but not its height, which lets height() call it with a
// height of 0. The line count must come from titleLines at the width inside the insets, or the
// byline would overlap the title or leave a gap.
RowLayout rowLayout(const QRect& rect, const CommitRow::Values& row, int titleLineCount) {
    const int left = rect.left() + CommitRow::horizontalInset;
    const int width = rect.width() - 2 * CommitRow::horizontalInset;
    RowLayout layout;
    int y = rect.top() + CommitRow::verticalPadding;
    layout.title = QRect(left, y, width, titleLineCount * QFontMetrics(titleFont()).lineSpacing());
    y += layout.title.height() + CommitRow::spacing;
    layout.byline = QRect(left, y, width, QFontMetrics(TextStyles::caption()).height());
    y += layout.byline.height();
    if (!row.changeset.bookmarks.isEmpty()) {
        y += CommitRow::spacing;
        layout.badges = QRect(left, y, width, badgeHeight());
    }
    return layout;
}

} // namespace

QString CommitRow::title(const Changeset& changeset, bool isGit) {
    if (!changeset.summary.isEmpty())
        return changeset.summary;
    return isGit ? QObject::tr("Untitled commit") : QObject::tr("Untitled changeset");
}

QString CommitRow::relativeDateText(const QDateTime& date, const QDateTime& now) {
    // Negative for a date in the past. An interval of 0, which secsTo also gives for an invalid
    // date, takes the -60 branch below and reads as one minute ago; 20 seconds ahead becomes 60
    // ahead, while 90 seconds ago passes unchanged.
    qint64 interval = now.secsTo(date);
    if (qAbs(interval) < 60)
        interval = interval > 0 ? 60 : -60;
    return RelativeDateText::text(now.addSecs(interval), now, RelativeDateText::UnitsStyle::abbreviated);
}

QString CommitRow::badgeSymbol(bool isGit) {
    return isGit ? QStringLiteral("arrow.triangle.branch") : QStringLiteral("bookmark.fill");
}

bool CommitRow::showsNotPushedMarker(const QString& name, bool isGit,
                                     const QSet<QString>& branchesNeedingPush) {
    // The set has no effect on a Mercurial row, and the name must match exactly, case included.
    return isGit && branchesNeedingPush.contains(name);
}

QString CommitRow::notPushedHelpText() {
    return QObject::tr("This branch has not been pushed");
}

QStringList CommitRow::titleLines(const QString& title, int width) {
    const QFont font = titleFont();
    const QFontMetrics metrics(font);
    QTextLayout layout(title, font);
    QTextOption option;
    // Breaks between words where it can, but inside a word too long for the line, such as a path
    // or a hash.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < maximumTitleLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's start and length are read, as this is what
        // breaks the text. A view narrower than the two insets would give zero or less, hence the
        // floor of 1.
        line.setLineWidth(qMax(1, width));
        if (lines.size() == maximumTitleLines - 1) {
            // The last line takes the rest of the text, cut at its end when it does not fit.
            lines.append(metrics.elidedText(title.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(title.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line is returned, so a row keeps the height of a title line.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

int CommitRow::height(const Values& row, int width) {
    const int lines = int(titleLines(title(row.changeset, row.isGit), width - 2 * horizontalInset).size());
    const RowLayout layout = rowLayout(QRect(0, 0, width, 0), row, lines);
    const int bottom = row.changeset.bookmarks.isEmpty() ? layout.byline.bottom() : layout.badges.bottom();
    // QRect::bottom() is top + height - 1, so 1 is added back. With a line spacing of 16, a
    // caption height of 13 and a badge height of 17, a two-line title with badges gives 4 + 32 + 5
    // + 13 + 5 + 17 + 4 = 80.
    return bottom + 1 + verticalPadding;
}

// Takes the same rectangle that paint gets, so the results match the drawn markers; without
// bookmarks the list is empty.
QList<QRect> CommitRow::markerRects(const QRect& rect, const Values& row) {
    const int lines =
        int(titleLines(title(row.changeset, row.isGit), rect.width() - 2 * horizontalInset).size());
    QList<QRect> markers;
    for (const BadgeLayout& badge : badgeLayouts(rowLayout(rect, row, lines).badges, row)) {
        if (badge.marker)
            markers.append(*badge.marker);
    }
    return markers;
}

void CommitRow::paint(QPainter& painter, const QRect& rect, const Values& row, const QDateTime& now,
                      const QPalette& palette, bool selected) {
    const QStringList lines = titleLines(title(row.changeset, row.isGit), rect.width() - 2 * horizontalInset);
    const RowLayout layout = rowLayout(rect, row, int(lines.size()));
    const QColor primary =
        selected ? palette.color(QPalette::HighlightedText) : SystemColors::primaryLabel(palette);
    const QColor secondary = selected
                                 ? SystemColors::withOpacity(palette.color(QPalette::HighlightedText), 0.8)
                                 : SystemColors::secondaryLabel(palette);
    // Pixmaps are requested at the device's pixel ratio to stay sharp on high-density screens.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    const QFont heading = titleFont();
    const int lineSpacing = QFontMetrics(heading).lineSpacing();
    painter.setFont(heading);
    painter.setPen(primary);
    for (int index = 0; index < lines.size(); ++index) {
        painter.drawText(QRect(layout.title.left(), layout.title.top() + index * lineSpacing,
                               layout.title.width(), lineSpacing),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[index]);
    }

    const QFont caption = TextStyles::caption();
    const QFontMetrics captionMetrics(caption);
    // The age is measured first because it is drawn whole at the right; the author gets what is
    // left, less a gap of 8, and is elided.
    const QString age = relativeDateText(row.changeset.date, now);
    const int ageWidth = captionMetrics.horizontalAdvance(age);
    painter.setFont(caption);
    painter.setPen(secondary);
    painter.drawText(layout.byline, Qt::AlignRight | Qt::AlignVCenter, age);
    const QRect authorRect = layout.byline.adjusted(0, 0, -(ageWidth + 8), 0);
    painter.drawText(
        authorRect, Qt::AlignLeft | Qt::AlignVCenter,
        captionMetrics.elidedText(row.changeset.authorName(), Qt::ElideRight, authorRect.width()));

    if (!row.changeset.bookmarks.isEmpty()) {
        const QFont small = TextStyles::caption2();
        painter.setFont(small);
        const QColor capsule = SystemColors::withOpacity(
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight), 0.13);
        const QString symbol = badgeSymbol(row.isGit);
        const QList<BadgeLayout> badges = badgeLayouts(layout.badges, row);
        for (int index = 0; index < badges.size(); ++index) {
            const BadgeLayout& badge = badges[index];
            // Badges run left to right, so once one starts past the row's edge the rest do too.
            if (badge.capsule.left() > rect.right())
                break;
            QPainterPath path;
            path.addRoundedRect(QRectF(badge.capsule), badge.capsule.height() / 2.0,
                                badge.capsule.height() / 2.0);
            painter.fillPath(path, capsule);
            painter.drawPixmap(badge.symbol.topLeft(),
                               Symbols::pixmap(symbol, badge.symbol.width(), secondary, ratio));
            painter.setPen(secondary);
            painter.drawText(badge.text, Qt::AlignLeft | Qt::AlignVCenter, row.changeset.bookmarks[index]);
            if (badge.marker) {
                // The orange is adjusted against this row's background, which differs when the row
                // is selected.
                painter.drawPixmap(
                    badge.marker->topLeft(),
                    Symbols::pixmap(QStringLiteral("arrow.up.circle.fill"), badge.marker->width(),
                                    SystemColors::legible(SystemColors::named(NamedColor::orange, palette),
                                                          SystemColors::rowBackground(palette, selected)),
                                    ratio));
            }
        }
    }
    painter.restore();
}

// The clock is called on each paint, so it must not be empty: calling an empty std::function
// throws. Ages change on a repaint without touching the model.
CommitRowDelegate::CommitRowDelegate(std::function<QDateTime()> clock, QObject* parent)
    : QStyledItemDelegate(parent)
    , now(std::move(clock)) {}

void CommitRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Goes first, as the text and badges are drawn over it.
    paintRowBackground(painter, item);
    CommitRow::paint(*painter, option.rect, index.data(ValuesRole).value<CommitRow::Values>(), now(),
                     option.palette, option.state & QStyle::State_Selected);
}

QSize CommitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The height depends on where the title wraps, so the width should be the one the row will be
    // painted at. The viewport's width leaves out a visible scroll bar; the option's rectangle
    // serves when no item view is given. A resize can change the result.
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, CommitRow::height(index.data(ValuesRole).value<CommitRow::Values>(), width)};
}

// Shows help just over a not-pushed marker and otherwise hides a tooltip left from an earlier
// position. Each path returns true without calling the base class, so a Qt::ToolTipRole text in
// the model would not appear.
bool CommitRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        for (const QRect& marker :
             CommitRow::markerRects(option.rect, index.data(ValuesRole).value<CommitRow::Values>())) {
            if (marker.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), CommitRow::notPushedHelpText(), view);
                return true;
            }
        }
    }
    QToolTip::hideText();
    return true;
}

} // namespace tandril
