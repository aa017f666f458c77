/*
 * Holds the rules, menu and painting of one row in the changes list. ChangedFileRow's static
 * functions work out titles, ignore patterns and rectangles, and the delegate paints from them and
 * from the model's roles, keeping no state of its own. The tick's rectangle serves painting, tool
 * tips and the list's hit test alike, so a change to it moves all three together. The menu's
 * actions copy the file but hold a plain pointer to the AppModel, which must outlive the menu.
 */
#include "ui/changes/ChangedFileRow.h"

#include "model/IgnorePatterns.h"
#include "platform/FileTypes.h"
#include "state/AppModel.h"
#include "ui/changes/ChangedFilesModel.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"
#include "ui/widgets/MenuText.h"
#include "ui/widgets/StatusBadge.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

namespace tandril {
namespace {

// The kind whose ignore file the menu names and writes: Git's only for a selected Git repository.
RepositoryKind ignoreKind(const AppModel& model) {
    return model.selectedRepositoryIsGit() ? RepositoryKind::git : RepositoryKind::mercurial;
}

} // namespace

// The selection is an unordered set, so the walk over files() is what gives list order. With a, b
// and c listed and c and a selected, the menu on c yields a, c and the menu on b yields b alone. A
// selected entry that files() does not hold is left out.
QList<WorkingFile> ChangedFileRow::discardTargets(const AppModel& model, const WorkingFile& file) {
    if (!model.selectedChangeFiles().contains(file))
        return {file};
    QList<WorkingFile> targets;
    for (const WorkingFile& candidate : model.files()) {
        if (model.selectedChangeFiles().contains(candidate))
            targets.append(candidate);
    }
    return targets;
}

// Counts of 0 and 1 share the plain title; 3 gives "Discard 3 Selected Changes".
QString ChangedFileRow::discardTitle(qsizetype targetCount) {
    if (targetCount < 2)
        return QObject::tr("Discard Changes");
    return QObject::tr("Discard %1 Selected Changes").arg(targetCount);
}

QString ChangedFileRow::ignoreFileName(const AppModel& model) {
    return IgnorePatterns::fileName(ignoreKind(model));
}

// "src/ui/a.cpp" splits into src, ui and a.cpp; without the last piece, the prefixes of two pieces
// and then one give "src/ui" and "src". A file at the top level gives an empty list, and the menu
// then has no folder submenu.
QStringList ChangedFileRow::parentFolderComponents(const QString& path) {
    QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // removeLast() must not be called on an empty list, which is what an empty path, or one of
    // slashes alone, leaves here.
    if (!pieces.isEmpty())
        pieces.removeLast();
    QStringList folders;
    for (qsizetype count = pieces.size(); count > 0; --count)
        folders.append(pieces.first(count).join(QLatin1Char('/')));
    return folders;
}

std::optional<QString> ChangedFileRow::extensionPattern(const QString& path) {
    const QString extension = FileTypes::pathExtension(path);
    if (extension.isEmpty())
        return std::nullopt;
    return QLatin1Char('.') + extension;
}

void ChangedFileRow::fillContextMenu(QMenu& menu, AppModel& model, const WorkingFile& file) {
    AppModel* target = &model;
    // Worked out once, so the count in the title and the files discarded agree even if the
    // selection changes while the menu is open.
    const QList<WorkingFile> targets = discardTargets(model, file);
    menu.addAction(discardTitle(targets.size()), &menu, [target, targets] { target->discardFiles(targets); })
        ->setEnabled(!model.isBusy());
    menu.addSeparator();

    const QString ignoreFile = ignoreFileName(model);
    // Builds the handler for one entry. The pattern is made while the menu is filled, not at the
    // click, and for the same kind that gave the file name in the entry's label.
    const auto ignoring = [target, kind = ignoreKind(model)](IgnoreScope scope, const QString& name) {
        return [target, pattern = IgnorePatterns::fromPath(scope, name, kind)] {
            target->addToIgnoreFile(pattern);
        };
    };
    // Disables both the file entry and the folder submenu; the extension entry does not depend on
    // it.
    const bool ignoringItself = IgnorePatterns::namesAnIgnoreFile(file.path);
    menu.addAction(QObject::tr("Ignore File (Add to %1)").arg(ignoreFile), &menu,
                   ignoring(IgnoreScope::file, file.path))
        ->setEnabled(!ignoringItself);
    const QStringList folders = parentFolderComponents(file.path);
    if (!folders.isEmpty()) {
        QMenu* submenu = menu.addMenu(QObject::tr("Ignore Folder (Add to %1)").arg(ignoreFile));
        submenu->setEnabled(!ignoringItself);
        for (const QString& folder : folders) {
            // The leading slash belongs to the label only: the pattern is made from the folder
            // without it.
            submenu->addAction(literalMenuText(QLatin1Char('/') + folder), &menu,
                               ignoring(IgnoreScope::folder, folder));
        }
    }
    // The text already carries its dot, so "notes.txt" reads "Ignore All .txt Files", and the
    // dotted form is also what the pattern is made from.
    if (const std::optional<QString> extension = extensionPattern(file.path)) {
        menu.addAction(
            QObject::tr("Ignore All %1 Files (Add to %2)").arg(literalMenuText(*extension), ignoreFile),
            &menu, ignoring(IgnoreScope::extension, *extension));
    }
    menu.addSeparator();

    menu.addAction(QObject::tr("Copy File Path"), &menu,
                   [target, file] { target->copyFilePath(file, false); });
    menu.addAction(QObject::tr("Copy Relative File Path"), &menu,
                   [target, file] { target->copyFilePath(file, true); });
    menu.addSeparator();

    // Revealing and opening need a file to act on; the copy entries above use only its path and
    // stay enabled.
    const bool onDisk = file.isOnDisk();
    menu.addAction(QObject::tr("Reveal in Finder"), &menu, [target, file] { target->revealInFinder(file); })
        ->setEnabled(onDisk);
    menu.addAction(openInMenuTitle(model.editorName()), &menu,
                   [target, file] { target->openFileInEditor(file); })
        ->setEnabled(onDisk);
    menu.addAction(QObject::tr("Open with Default Program"), &menu,
                   [target, file] { target->openWithDefaultApplication(file); })
        ->setEnabled(onDisk);
}

QString ChangedFileRow::takenByMergeHelp() {
    return QObject::tr("Part of the merge in progress: its commit takes this file.");
}

// A square no larger than checkboxHeight, centred vertically. In a row 24 high, an indicator 13
// wide starts 8 from the left and (24 - 13) / 2 = 5 from the top; one 20 wide is cut to 18 and
// starts 3 from the top.
QRect ChangedFileRow::checkboxRect(const QRect& row, const QStyle* style) {
    QStyleOptionButton option;
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, nullptr);
    const int side = qMin(indicator.width(), checkboxHeight);
    return {row.left() + horizontalInset, row.top() + (row.height() - side) / 2, side, side};
}

// QRect::right() is the last pixel inside the rectangle, hence the + 1. In a row from 0 to 299 the
// badge ends at pixel 291, which leaves the inset of 8 free.
QRect ChangedFileRow::badgeRect(const QRect& row) {
    return {row.right() - horizontalInset - StatusBadge::width + 1, row.top(), StatusBadge::width,
            row.height()};
}

void ChangedFileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The option passed in is const, and initStyleOption() fills this copy with the index's text
    // and check state.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The selection highlight, without the item's own text or check.
    item.text.clear();
    // The model answers CheckStateRole, so with this flag left on the style would draw a second
    // box beside the tick painted below.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background = SystemColors::rowBackground(option.palette, selected);
    const QRect box = ChangedFileRow::checkboxRect(row, style);
    // A tick that is no choice (a merge's commit takes the file) looks so.
    const bool takenByMerge = index.data(ChangedFilesModel::TakenByMergeRole).toBool();
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    Marks::paintTick(*painter, box, ticked,
                     Marks::tickColors(option.palette, background, ticked, !takenByMerge));

    const QRect badge = ChangedFileRow::badgeRect(row);
    // The path gets what lies between tick and badge, less a gap on either side. With a box 13
    // wide at 8, its right() is 20 and the text starts at 20 + 1 + 8 = 29.
    const int textLeft = box.right() + 1 + ChangedFileRow::spacing;
    const QRect textRect(textLeft, row.top(), badge.left() - ChangedFileRow::spacing - textLeft,
                         row.height());
    const QString path = index.data(Qt::DisplayRole).toString();
    // Font and pen are put back before the badge is painted, and the next row gets the painter
    // unchanged.
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Eliding in the middle keeps the start of a long path and the file name at its end readable.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(path, Qt::ElideMiddle, textRect.width()));
    painter->restore();
    StatusBadge::paint(*painter, badge, FileState(index.data(ChangedFilesModel::StateRole).toInt()),
                       option.palette, background);
}

// The same height for each row, which the list relies on when it sets uniform item sizes.
QSize ChangedFileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), ChangedFileRow::height};
}

// Only the badge and a tick taken by a merge have a tip; elsewhere an open one is hidden.
// Returning true on each path keeps the base class from showing a tip of its own.
bool ChangedFileRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip && ChangedFileRow::badgeRect(option.rect).contains(event->pos())) {
        const auto state = FileState(index.data(ChangedFilesModel::StateRole).toInt());
        QToolTip::showText(event->globalPos(), StatusBadge::helpText(state), view);
        return true;
    }
    if (event->type() == QEvent::ToolTip && index.data(ChangedFilesModel::TakenByMergeRole).toBool() &&
        ChangedFileRow::checkboxRect(option.rect, view->style()).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), ChangedFileRow::takenByMergeHelp(), view);
        return true;
    }
    QToolTip::hideText();
    return true;
}

} // namespace tandril
