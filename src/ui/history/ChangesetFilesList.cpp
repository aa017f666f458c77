/*
 * Lists the files of the selected history entry, or of a comparison when there is no entry, and
 * keeps the list's selection in step with the model's. The item model holds no rows of its own but
 * reads them from AppModel, and a reset stands for a change of the files. That reset also renews
 * the remembered entry, which decides whether a chosen row loads a file or only marks it and
 * signals the row.
 */
#include "ui/history/ChangesetFilesList.h"

#include "state/AppModel.h"
#include "ui/changes/ChangedFilesModel.h"
#include "ui/style/SystemColors.h"
#include "ui/widgets/RowBackground.h"
#include "ui/widgets/StatusBadge.h"

#include <QPainter>

namespace tandril {
namespace {

// The gap between the path and the status badge.
constexpr int rowSpacing = 7;

} // namespace

ChangesetFilesModel::ChangesetFilesModel(AppModel& appModel, QObject* parent)
    : QAbstractListModel(parent)
    , model(appModel) {
    connect(&model, &AppModel::changesetFilesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ChangesetFilesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(model.changesetFiles().size());
}

QVariant ChangesetFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= model.changesetFiles().size())
        return {};
    const WorkingFile& file = model.changesetFiles()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return file.path;
    case ChangedFilesModel::StateRole:
        // The state travels as an int and is cast back to FileState by the delegate, so both ends
        // must keep to the same enum.
        return int(file.state);
    default:
        return {};
    }
}

void ChangesetFileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    paintRowBackground(painter, item);

    const QRect row = option.rect;
    const QRect badge = ChangedFileRow::badgeRect(row);
    const int left = row.left() + ChangedFileRow::horizontalInset;
    // The path gets what the badge leaves over: with the badge at 200 the text ends at 193.
    const QRect textRect(left, row.top(), badge.left() - rowSpacing - left, row.height());
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Elided in the middle, so that the leading folders and the file name at the end both stay
    // readable.
    painter->drawText(
        textRect, Qt::AlignLeft | Qt::AlignVCenter,
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, textRect.width()));
    painter->restore();
    // The badge is given the colour of the row behind it, selected or not, and is painted after
    // the painter's font and pen are restored.
    StatusBadge::paint(*painter, badge, FileState(index.data(ChangedFilesModel::StateRole).toInt()),
                       option.palette, SystemColors::rowBackground(option.palette, selected));
}

ChangesetFilesList::ChangesetFilesList(AppModel& appModel, QWidget* parent)
    : BoundSelectionList(parent)
    , app(appModel)
    , rows(new ChangesetFilesModel(app, this)) {
    setRows(rows);
    setItemDelegate(new ChangesetFileRowDelegate(this));
    setUniformItemSizes(true);
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        // The entry a click loads the file at is the one selected when the list was built.
        entry = app.selectedChangeset();
        selectionFromModel();
    });
    connect(&app, &AppModel::selectedChangesetFileChanged, this, &ChangesetFilesList::selectionFromModel);
    // No reset has come for files already loaded, so entry and selection are taken up once here,
    // in the same order as in the handler.
    entry = app.selectedChangeset();
    selectionFromModel();
}

int ChangesetFilesList::modelSelectionRow() const {
    const auto& selected = app.selectedChangesetFile();
    // A selected file that is not in the list gives -1 from indexOf, the same answer as no
    // selection.
    return selected ? int(app.changesetFiles().indexOf(*selected)) : -1;
}

void ChangesetFilesList::choose(int row) {
    // The remembered entry is used, not the model's current one: should the selection move on
    // before the new files arrive, a click on an old row still asks for that file in the entry it
    // was listed for.
    if (entry) {
        app.selectChangesetFile(app.changesetFiles()[row], *entry);
        return;
    }
    // Chosen again after scrolling away, it is shown again: the signal comes whether the selection changed
    // or not.
    app.setSelectedChangesetFile(app.changesetFiles()[row]);
    Q_EMIT comparedFileChosen(row);
}

void ChangesetFilesList::clearModelSelection() {
    app.setSelectedChangesetFile(std::nullopt);
}

} // namespace tandril
