/*
 * Shows repositories and folders in a tree above a footer and keeps the tree in step with the
 * application model. Releasing the mouse on a row changes the tree's selection; the sidebar passes
 * a chosen repository to the model and then draws the selection again from what the model holds.
 * Model resets and selection changes lead to that same restoring step, guarded by a flag so that
 * it is not taken for a user's choice. Expanded folders and the top-level rows last seen are
 * remembered by identity, because indexes do not survive a reset. Row drags are started by the
 * tree view itself, apart from selection.
 */
#include "ui/sidebar/RepositorySidebar.h"

#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/sidebar/RepositorySidebarModel.h"
#include "ui/sidebar/RepositorySidebarRow.h"
#include "ui/style/Marks.h"
#include "ui/style/SystemColors.h"
#include "ui/style/TextStyles.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/LoadingView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>

namespace tandril {
namespace {

// A drop's own action, never a move: a file manager must not take a move of its folders as done.
void proposeCopy(QDropEvent* event) {
    // The drop action has to be one the source offers, hence the test before it is set.
    if (event->possibleActions().testFlag(Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
}

} // namespace

// ---- Section header

SidebarSectionHeader::SidebarSectionHeader(RepositorySidebarModel& model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
    , sidebarModel(model) {
    setAcceptDrops(true);
    // The heading is a drop target and a caption, not a control: a click does not sort and its
    // sections cannot be dragged about.
    setSectionsClickable(false);
    setSectionsMovable(false);
    setStretchLastSection(true);
    setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
}

QSize SidebarSectionHeader::sectionSizeFromContents(int) const {
    const QFontMetrics metrics(TextStyles::caption());
    // The text is centred vertically, so the 10 extra pixels leave 5 above and 5 below: a caption
    // line of 15 makes a heading of 25.
    return {metrics.horizontalAdvance(tr("Repositories")) + 16, metrics.height() + 10};
}

void SidebarSectionHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    // The base class does not paint here, so the background has to be filled before the text is
    // drawn. The painter's state is restored afterwards because the header goes on using the same
    // painter.
    painter->fillRect(rect, palette().color(QPalette::Base));
    painter->setFont(TextStyles::caption(QFont::DemiBold));
    painter->setPen(SystemColors::secondaryLabel(palette()));
    // This model() is the item model the view gave the header, which may still be null; the drop
    // handlers use sidebarModel instead.
    const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    painter->drawText(rect.adjusted(10, 0, -4, 0), Qt::AlignLeading | Qt::AlignVCenter, title);
    painter->restore();
}

void SidebarSectionHeader::dragEnterEvent(QDragEnterEvent* event) {
    // An entering drag has to be accepted for its later move and drop events to arrive here. The
    // answer depends on the dragged data, not on the position, so the whole heading acts as one
    // target.
    if (sidebarModel.droppedRepository(event->mimeData())) {
        proposeCopy(event);
        event->accept();
    } else {
        event->ignore();
    }
}

void SidebarSectionHeader::dragMoveEvent(QDragMoveEvent* event) {
    if (sidebarModel.droppedRepository(event->mimeData())) {
        proposeCopy(event);
        event->accept();
    } else {
        event->ignore();
    }
}

void SidebarSectionHeader::dropEvent(QDropEvent* event) {
    // Set before the model handles the drop, so the source is told of a copy when the event is
    // accepted.
    proposeCopy(event);
    if (sidebarModel.dropOnHeader(event->mimeData()))
        event->accept();
    else
        event->ignore();
}

// ---- List

SidebarTreeView::SidebarTreeView(QWidget* parent)
    : QTreeView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // A folder under a hovering drag opens after 600 milliseconds, which brings the rows inside it
    // within reach of the drop.
    setAutoExpandDelay(600);
    // The view measures one row and takes its height for the rest, so the delegate must give
    // folders and repositories the same height.
    setUniformRowHeights(true);
    setIndentation(14);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Move events now arrive without a pressed button too, which is why mouseMoveEvent() tests the
    // left button before it starts a drag.
    setMouseTracking(true);
}

QItemSelectionModel::SelectionFlags SidebarTreeView::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const {
    // Selection waits for the release, so a row can be pressed and dragged away without being
    // chosen. Keyboard events and calls without an event keep the usual behaviour of the tree.
    if (event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return QItemSelectionModel::NoUpdate;
        case QEvent::MouseButtonRelease:
            // Only the row under the release: empty space keeps the selection.
            return index.isValid() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                   : QItemSelectionModel::NoUpdate;
        default:
            break;
        }
    }
    return QTreeView::selectionCommand(index, event);
}

void SidebarTreeView::mousePressEvent(QMouseEvent* event) {
    pressPosition = event->position().toPoint();
    // A persistent index follows its row when rows move and turns invalid when the row goes, so a
    // change between press and drag cannot leave a stale row. Other buttons, and a press on empty
    // space, leave no row to drag.
    pressedRow = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(pressPosition))
                                                   : QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void SidebarTreeView::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down is enough.
    if (pressedRow.isValid() && event->buttons().testFlag(Qt::LeftButton) &&
        (event->position().toPoint() - pressPosition).manhattanLength() >=
            QApplication::startDragDistance()) {
        const QModelIndex row = pressedRow;
        // Forgotten before the drag runs, so one press starts at most one drag; a row that may not
        // be dragged is not tested again on the next move.
        pressedRow = QPersistentModelIndex();
        if (model()->flags(row).testFlag(Qt::ItemIsDragEnabled)) {
            // Returning here keeps the base class from starting a drag of its own, which would
            // carry the selected rows rather than the pressed one.
            dragRow(row);
            return;
        }
    }
    QTreeView::mouseMoveEvent(event);
}

// The pressed row is what moves, selected or not; the row itself is the drag's image.
void SidebarTreeView::dragRow(const QModelIndex& index) {
    // The list holds the pressed index alone, whatever is selected. Without data no drag begins;
    // otherwise the QDrag takes ownership of it.
    QMimeData* data = model()->mimeData({index});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QRect rect = visualRect(index);
    const QPixmap image = viewport()->grab(rect);
    drag->setPixmap(image);
    // Both points are in viewport coordinates. A press at (30, 52) on a row whose rectangle starts
    // at (14, 40) gives (16, 12), so the image stays under the pointer where it was gripped.
    drag->setHotSpot(pressPosition - rect.topLeft());
    setState(QAbstractItemView::DraggingState);
    // exec() runs an event loop of its own and returns when the drag has ended, so the guard and
    // the dragging state cover the whole drag. Other events are handled meanwhile, and the index
    // is not used after this point.
    const NestedEventLoop loop;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    setState(QAbstractItemView::NoState);
}

void SidebarTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // Set before the base class runs, because it reads the event's action when it asks the model
    // about the target.
    proposeCopy(event);
    QTreeView::dragMoveEvent(event);
}

void SidebarTreeView::dropEvent(QDropEvent* event) {
    // The base class hands the event's action on to the model, so the copy has to be chosen first.
    proposeCopy(event);
    QTreeView::dropEvent(event);
}

// ---- Add menu button

AddMenuButton::AddMenuButton(QWidget* parent)
    : QToolButton(parent) {
    setFixedSize(28, 24);
    setAutoRaise(true);
    // The button has no action of its own: a press opens the menu at once.
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(tr("Add a repository"));
    setAccessibleName(tr("Add a repository"));
}

void AddMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The base paintEvent() is not called, so the style adds no label or menu arrow; its panel
    // appears just under the pointer or while pressed.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);

    painter.setRenderHint(QPainter::Antialiasing);
    // The Active group is used even in an inactive window, so the symbol fades for a disabled
    // button but not when the window loses focus.
    const QColor tint =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // The plus at 11 points and the chevron at 7, two points apart, centred together.
    const qreal plusSize = 11;
    const qreal chevronWidth = 7;
    const qreal total = plusSize + 2 + chevronWidth;
    // In the 28 × 24 button the total is 20 and left is 4: the plus is centred at (9.5, 12), and
    // the chevron runs from 18 to 23 with its tip at 20.5.
    const qreal left = (width() - total) / 2;
    const qreal middle = height() / 2.0;
    painter.setPen(QPen(tint, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The arms stop one point short of the symbol's edge to make room for the round caps, which
    // add half the pen's width, 0.8, at each end.
    const qreal half = plusSize / 2 - 1;
    const QPointF centre(left + plusSize / 2, middle);
    painter.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    painter.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
    QPainterPath chevron;
    const qreal chevronLeft = left + plusSize + 2;
    chevron.moveTo(chevronLeft + 1, middle - 1.2);
    chevron.lineTo(chevronLeft + chevronWidth / 2, middle + 1.4);
    chevron.lineTo(chevronLeft + chevronWidth - 1, middle - 1.2);
    painter.setPen(QPen(tint, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    if (Marks::showsFocus(*this))
        Marks::paintFocusRing(painter, rect(), palette(), palette().color(QPalette::Window));
}

// ---- Activity text

SidebarActivityText::SidebarActivityText(QWidget* parent)
    : QWidget(parent) {
    setFont(TextStyles::caption());
    // Mouse events go to the footer beneath, as if the text were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarActivityText::setText(const QString& text) {
    activityTitle = text;
    setToolTip(QString());
    update();
}

QString SidebarActivityText::shownText() const {
    if (activityTitle.isEmpty())
        return {};
    // Shortened for the present width at each call, so a resize needs no stored text to be
    // renewed.
    return fontMetrics().elidedText(activityTitle, Qt::ElideRight, width());
}

QSize SidebarActivityText::sizeHint() const {
    // The width of 0 keeps a long title from widening the sidebar; the text takes what the
    // footer's stretch gives it and is elided to fit.
    return {0, fontMetrics().height()};
}

QSize SidebarActivityText::minimumSizeHint() const {
    return sizeHint();
}

void SidebarActivityText::paintEvent(QPaintEvent*) {
    if (activityTitle.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(SystemColors::secondaryLabel(palette()));
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// ---- Sidebar

RepositorySidebar::RepositorySidebar(AppModel& appModel, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , rows(new RepositorySidebarModel(model, this))
    , rowDelegate(new RepositorySidebarRow(model, this))
    , tree(new SidebarTreeView)
    , add(new QMenu(this))
    , addButton(new AddMenuButton)
    , activity(new SidebarActivityText)
    , busySpinner(new ProgressSpinner) {
    tree->setHeader(new SidebarSectionHeader(*rows, tree));
    tree->setModel(rows);
    tree->setItemDelegate(rowDelegate);

    connect(add->addAction(tr("Add Existing Repository…")), &QAction::triggered, this,
            [this] { model.addLocalRepository(); });
    connect(add->addAction(tr("Create New Repository…")), &QAction::triggered, this,
            [this] { model.createRepository(); });
    connect(add->addAction(tr("Clone Repository…")), &QAction::triggered, this,
            [this] { model.setShowCloneSheet(true); });
    add->addSeparator();
    connect(add->addAction(tr("New Folder")), &QAction::triggered, this,
            [this] { model.createFolder(std::nullopt); });
    connect(add->addAction(tr("Sort Sidebar by Name")), &QAction::triggered, this,
            [this] { model.sortSidebarByName(); });
    addButton->setMenu(add);
    // The menu is placed in relation to the button each time it is shown.
    WindowPlacement::placeMenuUnderOnShow(add, addButton);

    auto* footer = new QWidget;
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(8, 5, 8, 5);
    footerLayout->setSpacing(6);
    footerLayout->addWidget(addButton);
    footerLayout->addWidget(activity, 1);
    auto* spinnerBox = new QWidget;
    // The box keeps its 16 pixels while the spinner inside is hidden, so the activity text does
    // not change its width when work starts or ends.
    spinnerBox->setFixedSize(16, 16);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    busySpinner->setFixedSize(16, 16);
    spinnerLayout->addWidget(busySpinner, 0, Qt::AlignCenter);
    footerLayout->addWidget(spinnerBox);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tree, 1);
    layout->addWidget(new Divider);
    layout->addWidget(footer);

    connect(tree, &QTreeView::clicked, this, &RepositorySidebar::rowClicked);
    connect(tree, &QWidget::customContextMenuRequested, this, &RepositorySidebar::showContextMenu);
    // These two handlers also run when restoreViewState() expands or collapses a folder. That is
    // harmless to the set, since the state applied there was read from it: an id already present
    // is inserted, or an absent one removed.
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (const auto folder = rows->folderAt(index))
            expandedFolders.insert(folder->id);
    });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (const auto folder = rows->folderAt(index))
            expandedFolders.remove(folder->id);
    });
    // Connected after setModel(), so the view has already reset itself when this runs. A reset
    // drops the view's expansion and selection, which are put back before scrolling.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        restoreViewState();
        scrollToNewRow();
    });
    // setModel() gives the tree a new selection model, so this connection has to come after it.
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RepositorySidebar::selectionChanged);
    // Whatever chose it (an add, a clone, the title bar's menu), the selected repository is in sight.
    connect(&model, &AppModel::selectedRepositoryChanged, this, [this] {
        restoreViewState();
        scrollToSelection();
    });
    connect(&model, &AppModel::readFailuresChanged, tree->viewport(), qOverload<>(&QWidget::update));
    // The rows present at construction become the baseline; with an empty set the first reset
    // would take each of them for a new row.
    shownTopLevel = topLevelIdentities();
    connect(&model, &AppModel::activityChanged, this, &RepositorySidebar::updateFooter);
    connect(&model, &AppModel::isBusyChanged, this, &RepositorySidebar::updateFooter);
    // The signals report later changes, so the present state has to be fetched once by hand.
    restoreViewState();
    updateFooter();
}

QString RepositorySidebar::navigationTitle() {
    return QStringLiteral("Tandril");
}

QMenu* RepositorySidebar::folderContextMenu(AppModel& model, const RepositoryFolder& folder,
                                            QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The folder is captured by value, because the menu may outlive the caller's reference; the
    // model is captured by reference and must outlive the menu. With the menu as context, the
    // connection ends when the menu is deleted.
    connect(menu->addAction(tr("Rename Folder…")), &QAction::triggered, menu,
            [&model, folder] { model.renameFolder(folder); });
    connect(menu->addAction(tr("Remove Folder…")), &QAction::triggered, menu,
            [&model, folder] { model.removeFolder(folder); });
    return menu;
}

void RepositorySidebar::showContextMenu(const QPoint& position) {
    // The position is in viewport coordinates, as indexAt() expects and as the mapping to the
    // screen below relies on. A place that yields neither a folder nor a repository shows no menu.
    const QModelIndex index = tree->indexAt(position);
    QMenu* menu = nullptr;
    if (const auto folder = rows->folderAt(index))
        menu = folderContextMenu(model, *folder, this);
    else if (const auto repository = rows->repositoryAt(index))
        menu = RepositorySidebarRow::contextMenu(model, *repository, this);
    if (!menu)
        return;
    // A fresh menu is built for each request and deletes itself on closing, so the pointer must
    // not be kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    WindowPlacement::popUpAt(menu, tree->viewport()->mapToGlobal(position), tree);
}

void RepositorySidebar::rowClicked(const QModelIndex& index) {
    // Folders reach the model here, by the click; repositories reach it through
    // selectionChanged(), so a click on a repository row needs nothing more.
    if (const auto folder = rows->folderAt(index))
        model.setSelectedSidebarFolderID(folder->id);
}

void RepositorySidebar::selectionChanged() {
    // The change came from restoreViewState(), which copies the model's selection into the tree.
    // Passing it back would turn a display update into a choice.
    if (showingModelSelection)
        return;
    const QModelIndexList selected = tree->selectionModel()->selectedRows();
    // The selection may hold a folder row, which has no repository to pass on. The highlight then
    // returns to the model's repository.
    const auto repository = selected.isEmpty() ? std::nullopt : rows->repositoryAt(selected.constFirst());
    if (repository)
        model.selectRepository(*repository);
    // Nothing chosen leaves the model's selection, which the list goes on showing.
    restoreViewState();
}

void RepositorySidebar::restoreViewState() {
    // Held until the last change to the selection below. A return added in between would leave the
    // flag set, and selectionChanged() would ignore the user from then on.
    showingModelSelection = true;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        // Folders are looked for among the top-level rows; one whose id is not in the set is
        // collapsed.
        if (const auto folder = rows->folderAt(index))
            tree->setExpanded(index, expandedFolders.contains(folder->id));
    }
    const QModelIndex selected =
        model.selectedRepository() ? rows->indexOf(*model.selectedRepository()) : QModelIndex();
    if (selected.isValid()) {
        // Showing the selection opens no folder: a folder starts collapsed, whatever it holds.
        const bool scrolls = tree->hasAutoScroll();
        // Changing the current index makes the view scroll to it, and QTreeView's scrolling
        // expands the parents on the way. Auto-scroll is off for that one call and then gets its
        // former value back.
        tree->setAutoScroll(false);
        tree->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        tree->setAutoScroll(scrolls);
    } else {
        // Reached when the model has no selected repository, or when its repository has no row in
        // the list.
        tree->selectionModel()->clearSelection();
    }
    showingModelSelection = false;
}

void RepositorySidebar::scrollToRow(const QModelIndex& index) {
    // An invalid index is a normal case: the selected repository may have no row, and a reset may
    // have added nothing.
    if (!index.isValid())
        return;
    // QTreeView::scrollTo would open the folders above the row.
    const QModelIndex folder = index.parent();
    // For a repository in a collapsed folder the folder's own row is brought into sight instead;
    // in an expanded folder, or at the top level, it is the row itself.
    tree->scrollTo(folder.isValid() && !tree->isExpanded(folder) ? folder : index);
}

void RepositorySidebar::scrollToSelection() {
    if (const auto& selected = model.selectedRepository())
        scrollToRow(rows->indexOf(*selected));
}

QSet<QString> RepositorySidebar::topLevelIdentities() const {
    QSet<QString> identities;
    // Just the top level is gathered, so a repository added inside a folder does not count as new
    // in scrollToNewRow().
    for (int row = 0; row < rows->rowCount(); ++row)
        identities.insert(rows->index(row, 0).data(RepositorySidebarModel::IdentityRole).toString());
    return identities;
}

void RepositorySidebar::scrollToNewRow() {
    QModelIndex added;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        // The last new row wins: if A and B were shown and the list is now A, C, B, D, the view
        // scrolls to D. Rows that merely changed places are not new, while one moved out of a
        // folder to the top level is.
        if (!shownTopLevel.contains(index.data(RepositorySidebarModel::IdentityRole).toString()))
            added = index;
    }
    // Renewed after the comparison and even when nothing was added, so a row that was removed and
    // later returns counts as new again.
    shownTopLevel = topLevelIdentities();
    scrollToRow(added);
}

void RepositorySidebar::updateFooter() {
    // Both values are read afresh whichever signal arrived, so the order of the activity and busy
    // signals does not matter.
    activity->setText(model.activity());
    busySpinner->setVisible(model.isBusy());
}

} // namespace tandril
