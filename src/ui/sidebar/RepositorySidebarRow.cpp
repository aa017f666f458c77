/*
 * Draws the sidebar's rows and builds a repository row's menu. The view asks sizeHint() for a
 * height, then calls paint() row by row: it lets the style draw the panel, fetches the row's
 * folder or repository from RepositorySidebarModel and hands it to the matching painter. Custom
 * icons and read failures are looked up in AppModel by repository path at each paint, so nothing
 * is cached here and a change shows at the next repaint. The menu's actions end in calls on
 * AppModel.
 */
#include "ui/sidebar/RepositorySidebarRow.h"

#include "state/AppModel.h"
#include "ui/sidebar/RepositorySidebarModel.h"
#include "ui/style/Marks.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/MenuText.h"
#include "ui/widgets/RepositoryKindIcon.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tandril {

RepositorySidebarRow::RepositorySidebarRow(AppModel& appModel, QObject* parent)
    : QStyledItemDelegate(parent)
    , model(appModel) {}

QString RepositorySidebarRow::displayName(const Repository& repository) {
    return AppModel::folderName(repository.path);
}

// Adds up padding, icon width and spacing. A custom icon gives 4 + 20 + 7 = 31 pixels; a kind mark
// counts with its own frame width, so names may start at different offsets. paintRepository()
// places the icon from the same constants, so the two must change together.
int RepositorySidebarRow::textOffset(const Repository& repository, bool hasCustomIcon) {
    const int iconWidth =
        hasCustomIcon ? customIconSize : RepositoryKindIcon::frameSize(repository.kind).width();
    return leadingPadding + iconWidth + iconSpacing;
}

QSize RepositorySidebarRow::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // 28 is a floor, not a fixed height: a style's hint of 24 becomes 28, one of 34 stays.
    size.setHeight(qMax(size.height(), 28));
    return size;
}

void RepositorySidebarRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // A copy, because initStyleOption() writes the index's data into it; the painters below get
    // the untouched option.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    // The background and selection as the style draws them; the content is ours.
    panel.text.clear();
    panel.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

    const auto* sidebar = qobject_cast<const RepositorySidebarModel*>(index.model());
    // The cast gives null when the view shows another model, a proxy included; such a row has its
    // panel and no content.
    if (!sidebar)
        return;
    // The view uses one painter for many rows, so the fonts, pens and render hints set below must
    // not leak out. The focus ring comes after the restore and lies over the content.
    painter->save();
    if (const auto folder = sidebar->folderAt(index))
        paintFolder(*painter, option, folder->name);
    else if (const auto repository = sidebar->repositoryAt(index))
        paintRepository(*painter, option, *repository);
    painter->restore();
    // The row the keyboard moves from, while the list has the focus (the style draws no panel's frame).
    const auto* view = qobject_cast<const QAbstractItemView*>(widget);
    if (view && view->currentIndex() == index && Marks::showsFocus(*view))
        Marks::paintFocusRing(
            *painter, option.rect, option.palette,
            SystemColors::rowBackground(option.palette, option.state & QStyle::State_Selected));
}

void RepositorySidebarRow::paintRepository(QPainter& painter, const QStyleOptionViewItem& option,
                                           const Repository& repository) const {
    const QRect row = option.rect;
    const auto icon = model.repositoryIcons().constFind(repository.path);
    const bool hasCustomIcon = icon != model.repositoryIcons().constEnd() && !icon->isNull();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (hasCustomIcon) {
        // QRect::center() rounds down, hence the added 1. In a row with top 0 and height 28 the
        // centre is 13, so the 20 pixel frame runs from 14 - 10 = 4 to 24, four pixels from either
        // edge.
        const QRectF frame(row.left() + leadingPadding, row.center().y() + 1 - customIconSize / 2.0,
                           customIconSize, customIconSize);
        // Fits the image into the frame undistorted and centres it: 40 by 20 becomes 20 by 10,
        // with 5 pixels free above and below. The rounded clip follows the frame, not the image,
        // so an image that flat keeps its square corners.
        QSizeF fitted = QSizeF(icon->size()).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(frame, 4, 4);
        // This inner save confines the clip to the icon; without it the name and the note would be
        // cut to the frame too.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(target, *icon);
        painter.restore();
    } else {
        const QSize mark = RepositoryKindIcon::frameSize(repository.kind);
        RepositoryKindIcon::paint(
            painter, QPointF(row.left() + leadingPadding, row.center().y() + 1 - mark.height() / 2.0),
            repository.kind);
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The space left for words: a 200 pixel row with a custom icon has 200 - 31 - 4 = 165.
    QRect text = row.adjusted(textOffset(repository, hasCustomIcon), 0, -4, 0);
    const QString note = missingFolderNote(repository);
    if (!note.isEmpty()) {
        painter.setFont(TextStyles::caption());
        painter.setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                : SystemColors::secondaryLabel(option.palette));
        // The note is placed before the name, which gets what is left. It may take half the space
        // at most: 82 of 165 pixels, leaving the name 165 - 82 - 6 = 77. The measuring has to
        // follow setFont(), since fontMetrics() reports on the painter's current font.
        const int noteWidth = qMin(painter.fontMetrics().horizontalAdvance(note), text.width() / 2);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignTrailing | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(note, Qt::ElideRight, noteWidth));
        text.setRight(text.right() - noteWidth - 6);
    }
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.setFont(TextStyles::body());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(displayName(repository), Qt::ElideRight, text.width()));
}

QString RepositorySidebarRow::missingFolderNote(const Repository& repository) const {
    // A failure recorded for a reason other than a missing folder gives no note. The disk is not
    // looked at here, as this runs during painting.
    const auto failure = model.readFailures().constFind(repository.path);
    return failure != model.readFailures().constEnd() && failure->folderMissing ? tr("Missing") : QString();
}

void RepositorySidebarRow::paintFolder(QPainter& painter, const QStyleOptionViewItem& option,
                                       const QString& name) const {
    const QRect row = option.rect;
    const int symbolSize = 16;
    // The colour is worked out against the background this row really has, which changes with the
    // selection. The pixmap is requested at the device's pixel ratio, or 1.0 when the painter has
    // no device.
    const QPixmap symbol = Symbols::pixmap(
        QStringLiteral("folder"), symbolSize,
        SystemColors::legible(
            option.palette.color(QPalette::Highlight),
            SystemColors::rowBackground(option.palette, option.state.testFlag(QStyle::State_Selected))),
        painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.drawPixmap(QPoint(row.left() + leadingPadding, row.center().y() + 1 - symbolSize / 2), symbol);
    painter.setFont(TextStyles::body(QFont::Medium));
    painter.setPen(option.palette.color(QPalette::Text));
    // The name starts at 4 + 16 + 6 = 26 pixels from the row's left edge and stops 4 before its
    // right edge.
    const QRect text = row.adjusted(leadingPadding + symbolSize + 6, 0, -4, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
}

// Each connection has the menu as its context object and so ends with it. The repository is
// captured by value, because the caller's object may be gone when an action fires; the model is
// captured by reference and must outlive the menu.
QMenu* RepositorySidebarRow::contextMenu(AppModel& model, const Repository& repository, QWidget* parent) {
    auto* menu = new QMenu(parent);
    QObject::connect(menu->addAction(tr("Show in Finder")), &QAction::triggered, menu,
                     [&model, repository] { model.showInFinder(repository.path); });
    QObject::connect(menu->addAction(tr("Open in Terminal")), &QAction::triggered, menu,
                     [&model, repository] { model.openInTerminal(repository.path); });
    QObject::connect(menu->addAction(openInMenuTitle(model.editorName())), &QAction::triggered, menu,
                     [&model, repository] {
                         // The target is asked for when the action fires, while the editor's name
                         // in the title is fixed when the menu is built.
                         model.openInExternalEditor(repository.path, model.editorTargetURL(repository));
                     });

    QMenu* folders = menu->addMenu(tr("Move to Folder"));
    // Empty when no folder holds the repository. "Repositories" is then disabled and every folder
    // stays enabled, since an empty optional differs from any id. Otherwise the containing
    // folder's item is the disabled one, so the menu offers no move to where the repository
    // already is.
    const std::optional<QUuid> containing = model.folderIDContaining(repository.path);
    QAction* topLevel = folders->addAction(tr("Repositories"));
    topLevel->setEnabled(containing.has_value());
    QObject::connect(topLevel, &QAction::triggered, menu,
                     [&model, repository] { model.moveRepositoryToFolder(repository, std::nullopt); });
    if (!model.repositoryFolders().isEmpty())
        folders->addSeparator();
    for (const RepositoryFolder& folder : model.repositoryFolders()) {
        QAction* item = folders->addAction(literalMenuText(folder.name));
        item->setEnabled(containing != folder.id);
        // Captures a copy of the id, not the folder: the loop's reference must not be used after
        // the loop, and the action fires much later.
        QObject::connect(item, &QAction::triggered, menu, [&model, repository, id = folder.id] {
            model.moveRepositoryToFolder(repository, id);
        });
    }
    folders->addSeparator();
    QObject::connect(folders->addAction(tr("New Folder")), &QAction::triggered, menu,
                     [&model, repository] { model.createFolder(repository); });

    menu->addSeparator();
    QObject::connect(menu->addAction(tr("Remove…")), &QAction::triggered, menu,
                     [&model, repository] { confirmRemoval(model, repository); });
    return menu;
}

void RepositorySidebarRow::confirmRemoval(AppModel& model, const Repository& repository) {
    model.confirmRemoveRepository(repository);
}

} // namespace tandril
