/*
 * Shows a popup panel that filters bookmarks or branches and groups them into default, recent and
 * other sections. Each filter change runs rebuild, which reads the clock, sorts the bookmarks into
 * sections and hands them to the list model as flat rows. The delegate paints those rows purely
 * from the model's roles, and its size hints use the same fonts and paddings as its painting.
 * Clicks on entry rows go out through the select callback, while mouse moves over the list feed
 * the model's single hovered row.
 */
#include "ui/toolbar/BranchPickerPopover.h"

#include "model/FinderOrder.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/RelativeDateText.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tandril {
namespace BranchPicker {
namespace {

// Stands in for a missing date when sorting and for a cutoff that cannot be computed.
const QDateTime& distantPast() {
    static const QDateTime past(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

// The first history entry's date for each node, as a search of the history in order would find it.
QHash<QString, QDateTime> historyDates(const QList<Changeset>& history) {
    QHash<QString, QDateTime> dates;
    dates.reserve(history.size());
    // The check matters because insert would overwrite, leaving the last date for a node instead
    // of the first.
    for (const Changeset& changeset : history)
        if (!dates.contains(changeset.node))
            dates.insert(changeset.node, changeset.date);
    return dates;
}

// The bookmark's own date wins over the history's. With neither, the entry stays undated, which
// keeps it out of the Recent section.
std::optional<QDateTime> dateOf(const Bookmark& bookmark, const QHash<QString, QDateTime>& dates) {
    if (bookmark.date)
        return bookmark.date;
    const auto found = dates.constFind(bookmark.node);
    if (found != dates.constEnd())
        return *found;
    return std::nullopt;
}

// The Other section's order, as a key built once per entry: later activity first (undated as the
// distant past), then the name's Finder order.
struct OtherSectionKey {
    // Milliseconds since the epoch, so that sorting compares plain integers instead of date
    // objects.
    qint64 moment;
    FinderSortKey name;

    explicit OtherSectionKey(const BranchPickerEntry& entry)
        : moment(entry.date.value_or(distantPast()).toMSecsSinceEpoch())
        , name(entry.bookmark.name) {}

    friend bool operator<(const OtherSectionKey& a, const OtherSectionKey& b) {
        // The comparison is reversed on purpose: the larger, later moment sorts first. Names
        // decide only between equal moments, which includes all undated entries.
        if (a.moment != b.moment)
            return a.moment > b.moment;
        return a.name < b.name;
    }
};

} // namespace

// Whitespace around the filter is ignored, so " Fix " finds "bugfix-12", and a filter of blanks
// alone keeps the whole list. The input order is preserved.
QList<Bookmark> filteredBookmarks(const QList<Bookmark>& bookmarks, const QString& filter) {
    const QString text = filter.trimmed();
    if (text.isEmpty())
        return bookmarks;
    QList<Bookmark> matching;
    for (const Bookmark& bookmark : bookmarks) {
        if (bookmark.name.contains(text, Qt::CaseInsensitive))
            matching.append(bookmark);
    }
    return matching;
}

QDateTime recentCutoff(const QDateTime& now) {
    // Seven days back on the local calendar, then held in UTC like the entries' dates: a local-time
    // value would be converted again (mktime, tzset) at every comparison with an entry when TZ is unset.
    const QDateTime cutoff = now.toLocalTime().addDays(-7).toUTC();
    // An invalid time gives an invalid cutoff; the distant past then replaces it and dated entries
    // count as recent.
    return cutoff.isValid() ? cutoff : distantPast();
}

// Builds two keys on every call. For a whole list, sections uses the keyed sort instead.
bool sortsBefore(const BranchPickerEntry& a, const BranchPickerEntry& b) {
    return OtherSectionKey(a) < OtherSectionKey(b);
}

BranchPickerSections sections(const QList<Bookmark>& bookmarks, const QList<Changeset>& history,
                              const QString& defaultBranch, const QString& filter, const QDateTime& now) {
    const QHash<QString, QDateTime> dates = historyDates(history);
    const QDateTime cutoff = recentCutoff(now);
    BranchPickerSections result;
    for (const Bookmark& bookmark : filteredBookmarks(bookmarks, filter)) {
        BranchPickerEntry entry{bookmark, dateOf(bookmark, dates)};
        // The default is tested first, so it appears in its own section even when it is recent,
        // and never twice. For the rest the cutoff is inclusive: with now at noon on the 15th, an
        // entry from noon on the 8th is recent and one from 11:59 that day goes to Other.
        if (bookmark.name == defaultBranch)
            result.defaultEntries.append(std::move(entry));
        else if (entry.date && *entry.date >= cutoff)
            result.recentEntries.append(std::move(entry));
        else
            result.otherEntries.append(std::move(entry));
    }
    // Both dates can be dereferenced, since only dated entries were put in this list. The stable
    // sort leaves entries with equal dates in the bookmarks' order.
    std::stable_sort(
        result.recentEntries.begin(), result.recentEntries.end(),
        [](const BranchPickerEntry& a, const BranchPickerEntry& b) { return *a.date > *b.date; });
    sortByKeys(result.otherEntries, [](const BranchPickerEntry& entry) { return OtherSectionKey(entry); });
    return result;
}

} // namespace BranchPicker

namespace {

constexpr int horizontalInset = 10;
constexpr int rowMinimumHeight = 30;
constexpr int rowSpacing = 8;
constexpr int symbolWidth = 12;

// Shared by paint and sizeHint, so a title row's height always fits the font it is drawn in.
QFont titleFont() {
    return TextStyles::caption(QFont::DemiBold);
}

} // namespace

void BranchPickerListModel::setRows(const BranchPickerSections& sections, bool isGit, const QDateTime& now) {
    beginResetModel();
    rows.clear();
    // The old row number means nothing among the new rows; the highlight returns with the next
    // mouse move.
    hovered = -1;
    drawnAt = now;
    // An empty section adds no title either, so a title row is always followed by at least one
    // entry.
    const auto addSection = [&](const QList<BranchPickerEntry>& entries, const QString& title) {
        if (entries.isEmpty())
            return;
        rows.append({RowKind::title, title, {}});
        for (const BranchPickerEntry& entry : entries)
            rows.append({RowKind::entry, entry.bookmark.name, entry});
    };
    // The 3 leaves room for the section titles.
    rows.reserve(sections.defaultEntries.size() + sections.recentEntries.size() +
                 sections.otherEntries.size() + 3);
    addSection(sections.defaultEntries, isGit ? tr("Default Branch") : tr("Default Bookmark"));
    addSection(sections.recentEntries, isGit ? tr("Recent Branches") : tr("Recent Bookmarks"));
    addSection(sections.otherEntries, isGit ? tr("Other Branches") : tr("Other Bookmarks"));
    // Covers an empty bookmark list as well as a filter without matches, so the list always has at
    // least one row after this call.
    if (rows.isEmpty())
        rows.append({RowKind::noMatch, isGit ? tr("No matching branches") : tr("No matching bookmarks"), {}});
    endResetModel();
}

int BranchPickerListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant BranchPickerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    // Title and no-match rows hold an empty entry, so the date role gives them an empty string.
    const Row& row = rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case KindRole:
        return int(row.kind);
    case ActiveRole:
        return row.entry.bookmark.active;
    case DateTextRole:
        // Made when the row is drawn, for the moment the rows were built: only rows in sight pay for it.
        return row.entry.date
                   ? RelativeDateText::text(*row.entry.date, drawnAt, RelativeDateText::UnitsStyle::full)
                   : QString();
    case HoveringRole:
        return index.row() == hovered;
    default:
        return {};
    }
}

// Takes any row number: -1, a number past the end, and a title or no-match row all mean that
// nothing is hovered.
void BranchPickerListModel::setHoveredRow(int row) {
    if (row >= 0 && (row >= rows.size() || rows[row].kind != RowKind::entry))
        row = -1;
    if (row == hovered)
        return;
    // The new row is stored before either signal, because a view may ask for HoveringRole again
    // while handling dataChanged. Moving from row 3 to row 4 refreshes just those two.
    const int previous = hovered;
    hovered = row;
    if (previous >= 0)
        Q_EMIT dataChanged(index(previous), index(previous), {HoveringRole});
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {HoveringRole});
}

void BranchPickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const auto kind = BranchPickerListModel::RowKind(index.data(BranchPickerListModel::KindRole).toInt());
    const QPalette& palette = option.palette;
    const QRect rect = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    switch (kind) {
    case BranchPickerListModel::RowKind::title: {
        painter->setFont(titleFont());
        painter->setPen(SystemColors::primaryLabel(palette));
        // The 9 above and 4 below are the same paddings that sizeHint adds to the title's font
        // height.
        painter->drawText(rect.adjusted(horizontalInset, 9, -horizontalInset, -4),
                          Qt::AlignLeft | Qt::AlignVCenter, text);
        break;
    }
    case BranchPickerListModel::RowKind::noMatch: {
        painter->setFont(TextStyles::callout());
        painter->setPen(SystemColors::secondaryLabel(palette));
        painter->drawText(rect, Qt::AlignCenter, text);
        break;
    }
    case BranchPickerListModel::RowKind::entry: {
        const bool active = index.data(BranchPickerListModel::ActiveRole).toBool();
        if (active || index.data(BranchPickerListModel::HoveringRole).toBool())
            painter->fillRect(rect, SystemColors::secondaryFill(palette, 0.12));
        const QColor foreground = SystemColors::primaryLabel(palette);
        const int left = rect.left() + horizontalInset;
        const int right = rect.right() - horizontalInset;
        // Rendering the symbol at the device's own ratio keeps it sharp on scaled displays.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap symbol =
            Symbols::pixmap(active ? QStringLiteral("checkmark") : QStringLiteral("arrow.triangle.branch"),
                            symbolWidth, foreground, ratio);
        painter->drawPixmap(left, rect.top() + (rect.height() - symbolWidth) / 2, symbol);

        // The date is placed first, against the right edge, and the name gets the width that
        // remains.
        int nameRight = right;
        const QString dateText = index.data(BranchPickerListModel::DateTextRole).toString();
        if (!dateText.isEmpty()) {
            const QFont caption = TextStyles::caption();
            const int dateWidth = QFontMetrics(caption).horizontalAdvance(dateText);
            painter->setFont(caption);
            painter->setPen(SystemColors::secondaryLabel(palette));
            // QRect::right() is inclusive, hence the + 1: with right at 200 and a date 60 wide,
            // the box starts at 141 and ends on 200.
            painter->drawText(QRect(right - dateWidth + 1, rect.top(), dateWidth, rect.height()),
                              Qt::AlignRight | Qt::AlignVCenter, dateText);
            nameRight = right - dateWidth - rowSpacing;
        }
        const QFont callout = TextStyles::callout();
        const int nameLeft = left + symbolWidth + rowSpacing;
        // In a row 300 wide, left is 10 and right is 289. A date 60 wide gives nameRight 221, and
        // with nameLeft 30 the name gets 184 pixels, or 252 without a date. A very long date could
        // make the width negative, which the lower bound of 0 prevents.
        const QRect nameRect(nameLeft, rect.top(), qMax(0, nameRight - nameLeft - rowSpacing + 1),
                             rect.height());
        painter->setFont(callout);
        painter->setPen(foreground);
        // Eliding in the middle keeps both ends of a long name, where names with a shared prefix
        // often differ.
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(callout).elidedText(text, Qt::ElideMiddle, nameRect.width()));
        break;
    }
    }
    painter->restore();
}

QSize BranchPickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    switch (BranchPickerListModel::RowKind(index.data(BranchPickerListModel::KindRole).toInt())) {
    case BranchPickerListModel::RowKind::title:
        return {option.rect.width(), 9 + QFontMetrics(titleFont()).height() + 4};
    case BranchPickerListModel::RowKind::noMatch:
        return {option.rect.width(), 28 + QFontMetrics(TextStyles::callout()).height() + 28};
    case BranchPickerListModel::RowKind::entry:
        break;
    }
    // An entry is 30 pixels high unless the callout font needs more.
    return {option.rect.width(), qMax(rowMinimumHeight, QFontMetrics(TextStyles::callout()).height())};
}

// Members are initialised in the order the class declares them, and the button's label reads
// contents.isGit, so contents must be declared before create. The widgets made here without a
// parent get one when they are added to the layouts. Either callback may be empty.
BranchPickerPopover::BranchPickerPopover(Contents pickerContents, std::function<void(const Bookmark&)> select,
                                         std::function<void()> createAction, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , contents(std::move(pickerContents))
    , onSelect(std::move(select))
    , onCreate(std::move(createAction))
    , clock([] { return QDateTime::currentDateTimeUtc(); })
    , field(new QLineEdit)
    , create(new QPushButton(contents.isGit ? tr("New Branch") : tr("New Bookmark")))
    , list(new QListView)
    , rows(new BranchPickerListModel(this)) {
    setFixedSize(panelWidth, panelHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, SystemColors::windowBackground(palette()));
    setPalette(background);
    setFrameShape(QFrame::StyledPanel);

    field->setPlaceholderText(tr("Filter"));
    field->setClearButtonEnabled(false);
    create->setAutoDefault(false);
    create->setFont(TextStyles::callout());
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    top->setSpacing(10);
    top->addWidget(field, 1);
    top->addWidget(create);

    list->setModel(rows);
    list->setItemDelegate(new BranchPickerRowDelegate(list));
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // The list never takes the focus, so typing keeps going to the filter field while rows are
    // clicked.
    list->setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // highlight anything.
    list->setMouseTracking(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setContentsMargins(0, 4, 0, 4);
    list->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    // Mouse events of a scroll area go to its viewport, so the filter has to sit there and not on
    // the list.
    list->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(new Divider);
    layout->addWidget(list, 1);

    connect(field, &QLineEdit::textChanged, this, &BranchPickerPopover::rebuild);
    connect(create, &QPushButton::clicked, this, [this] {
        if (onCreate)
            onCreate();
    });
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || rows->kind(index.row()) != BranchPickerListModel::RowKind::entry)
            return;
        // A copy: the callback may close this panel and so drop the rows.
        const Bookmark chosen = rows->bookmark(index.row());
        if (onSelect)
            onSelect(chosen);
    });
    // Fills the list for the first time, once the model and its view are connected.
    rebuild();
}

void BranchPickerPopover::setClock(std::function<QDateTime()> newClock) {
    clock = std::move(newClock);
    // The time decides both the Recent cutoff and the wording of the dates, so a new clock needs
    // new rows.
    rebuild();
}

QString BranchPickerPopover::filter() const {
    return field->text();
}

void BranchPickerPopover::setFilter(const QString& text) {
    // A changed text emits textChanged, which rebuilds the rows; setting the same text again does
    // nothing.
    field->setText(text);
}

// Computes the sections afresh with its own reading of the clock, rather than reading them back
// from the model.
BranchPickerSections BranchPickerPopover::sections() const {
    return BranchPicker::sections(contents.bookmarks, contents.history, contents.defaultBranch, field->text(),
                                  clock());
}

void BranchPickerPopover::rebuild() {
    // Read once, so that the cutoff and the relative date texts refer to the same moment.
    const QDateTime now = clock();
    rows->setRows(BranchPicker::sections(contents.bookmarks, contents.history, contents.defaultBranch,
                                         field->text(), now),
                  contents.isGit, now);
}

void BranchPickerPopover::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Done on every showing, so the user can type a filter at once.
    field->setFocus(Qt::PopupFocusReason);
}

void BranchPickerPopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Sent on every hide, whatever caused it.
    Q_EMIT dismissed();
}

bool BranchPickerPopover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list->viewport()) {
        // Over empty space indexAt returns an invalid index whose row is -1, so the highlight
        // clears there just as it does when the mouse leaves.
        if (event->type() == QEvent::Leave)
            rows->setHoveredRow(-1);
        else if (event->type() == QEvent::MouseMove)
            rows->setHoveredRow(list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
    }
    // The events are only observed, not consumed, so the list still gets its moves and clicks.
    return QFrame::eventFilter(watched, event);
}

} // namespace tandril
