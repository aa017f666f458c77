#pragma once

#include "model/Repository.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFrame>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QLineEdit;
class QListView;
class QPushButton;

namespace tandril {

// One entry of the picker with the date it was last active: its own, else that of the history entry at
// its node.
struct BranchPickerEntry {
    Bookmark bookmark;
    std::optional<QDateTime> date;

    friend bool operator==(const BranchPickerEntry&, const BranchPickerEntry&) = default;
};

// The picker's three sections. Every entry that passes the filter is in exactly one of them.
struct BranchPickerSections {
    QList<BranchPickerEntry> defaultEntries;
    QList<BranchPickerEntry> recentEntries;
    QList<BranchPickerEntry> otherEntries;

    bool isEmpty() const {
        return defaultEntries.isEmpty() && recentEntries.isEmpty() && otherEntries.isEmpty();
    }
};

// The pure rules of the picker: filtering, dating, grouping and ordering.
namespace BranchPicker {

// Entries whose name contains the filter, trimmed, without regard to case; every entry for an empty filter.
QList<Bookmark> filteredBookmarks(const QList<Bookmark>& bookmarks, const QString& filter);
// Seven calendar days before now on the local calendar, held in UTC; the distant past when the calendar
// cannot go there.
QDateTime recentCutoff(const QDateTime& now);
// The Other section's order: later activity first (undated counts as the distant past), then by name as
// the file manager orders names. A strict weak order, so the sort is well defined.
bool sortsBefore(const BranchPickerEntry& a, const BranchPickerEntry& b);
// The clock is read once by the caller and handed in, so that one drawing tests every entry against the
// same cut-off and no entry can fall between two sections.
BranchPickerSections sections(const QList<Bookmark>& bookmarks, const QList<Changeset>& history,
                              const QString& defaultBranch, const QString& filter, const QDateTime& now);

} // namespace BranchPicker

// The picker's rows as one flat list: section titles, entries, and the text that nothing matched.
class BranchPickerListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { title, entry, noMatch };
    enum Role { KindRole = Qt::UserRole + 1, ActiveRole, DateTextRole, HoveringRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const BranchPickerSections& sections, bool isGit, const QDateTime& now);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    RowKind kind(int row) const { return rows[row].kind; }
    // The entry of an entry row.
    const Bookmark& bookmark(int row) const { return rows[row].entry.bookmark; }
    // The row under the pointer; -1 for none.
    int hoveredRow() const { return hovered; }
    void setHoveredRow(int row);

private:
    struct Row {
        RowKind kind;
        QString text;
        BranchPickerEntry entry;
    };
    QList<Row> rows;
    QDateTime drawnAt;
    int hovered = -1;
};

class BranchPickerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The panel the title bar's branch button opens below itself: a filter field that takes the keyboard
// at once, the create button, and the Default, Recent and Other sections. A click only calls the
// callbacks; closing and deferring are the opener's business.
class BranchPickerPopover : public QFrame {
    Q_OBJECT

public:
    static constexpr int panelWidth = 360;
    static constexpr int panelHeight = 400;

    struct Contents {
        bool isGit = false;
        QList<Bookmark> bookmarks;
        QList<Changeset> history;
        QString defaultBranch;
    };

    BranchPickerPopover(Contents contents, std::function<void(const Bookmark&)> onSelect,
                        std::function<void()> onCreate, QWidget* parent = nullptr);

    // The clock every drawing reads once; tests put a fixed one in.
    void setClock(std::function<QDateTime()> clock);

    QString filter() const;
    void setFilter(const QString& text);
    BranchPickerSections sections() const;

    QLineEdit* filterField() const { return field; }
    QPushButton* createButton() const { return create; }
    QListView* listView() const { return list; }
    BranchPickerListModel* rowsModel() const { return rows; }

Q_SIGNALS:
    // The popup went away, by a choice or by a click elsewhere.
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    Contents contents;
    std::function<void(const Bookmark&)> onSelect;
    std::function<void()> onCreate;
    std::function<QDateTime()> clock;
    QLineEdit* field;
    QPushButton* create;
    QListView* list;
    BranchPickerListModel* rows;
};

} // namespace tandril
