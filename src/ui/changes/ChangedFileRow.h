#pragma once

#include "model/Repository.h"

#include <QStyledItemDelegate>

#include <optional>

class QMenu;

namespace tandril {

class AppModel;

// One row of the changes list: the commit tick, the path and the status badge, and the row's menu. The
// list paints rows through ChangedFileRowDelegate; the rules here are the row's own.
struct ChangedFileRow {
    static constexpr int height = 24;
    static constexpr int horizontalInset = 8;
    static constexpr int spacing = 8;
    static constexpr int checkboxHeight = 18;

    // The selected rows in list order when this row is one of them, else this row alone.
    static QList<WorkingFile> discardTargets(const AppModel& model, const WorkingFile& file);
    static QString discardTitle(qsizetype targetCount);
    static QString ignoreFileName(const AppModel& model);
    // The file's own folder first, the top-level folder last.
    static QStringList parentFolderComponents(const QString& path);
    // "." + the extension; none when the path has no extension.
    static std::optional<QString> extensionPattern(const QString& path);

    static void fillContextMenu(QMenu& menu, AppModel& model, const WorkingFile& file);

    // The help on the tick of a file that the commit of a merge in progress takes whatever is ticked.
    static QString takenByMergeHelp();

    // Where the row's parts sit inside the row's rectangle.
    static QRect checkboxRect(const QRect& row, const QStyle* style);
    static QRect badgeRect(const QRect& row);
};

class ChangedFileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace tandril
