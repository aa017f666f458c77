#pragma once

#include "model/Repository.h"

#include <QStyledItemDelegate>

class QMenu;

namespace tandril {

class AppModel;

// One row of the sidebar list: a repository's icon (its custom image, else the kind mark) and folder
// name, or a folder's label. The list gives each row its help tag (the path), its drag payload (the path
// as plain text) and its drops through RepositorySidebarModel; the row's menu is built here.
class RepositorySidebarRow : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int iconSpacing = 7;
    static constexpr int customIconSize = 20;
    static constexpr int leadingPadding = 4;

    explicit RepositorySidebarRow(AppModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The name a repository shows under: its folder's name.
    static QString displayName(const Repository& repository);
    // Where the name starts, from the row's leading edge: after the icon and the spacing.
    static int textOffset(const Repository& repository, bool hasCustomIcon);
    // What the row says after the name ("Missing") when the repository's folder was gone at its last read;
    // else empty.
    QString missingFolderNote(const Repository& repository) const;

    // The row's context menu, built anew each time so that it names the editor in use and the current
    // folders. Owned by parent.
    static QMenu* contextMenu(AppModel& model, const Repository& repository, QWidget* parent);
    // "Remove…": asks, then removes the repository from the application (never from the disk).
    static void confirmRemoval(AppModel& model, const Repository& repository);

private:
    void paintRepository(QPainter& painter, const QStyleOptionViewItem& option,
                         const Repository& repository) const;
    void paintFolder(QPainter& painter, const QStyleOptionViewItem& option, const QString& name) const;

    AppModel& model;
};

} // namespace tandril
