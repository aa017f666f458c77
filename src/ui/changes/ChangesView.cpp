/*
 * Builds a splitter with a file column on the left and a diff pane on the right, and keeps both in
 * step with AppModel. The middle of the column is a stack of four pages, and refresh() chooses
 * among them from the model's state. The diff pane takes its document straight from diffChanged,
 * apart from refresh(). No list state is kept here: each refresh reads the model afresh, whichever
 * signal caused it.
 */
#include "ui/changes/ChangesView.h"

#include "state/AppModel.h"
#include "ui/changes/ChangesList.h"
#include "ui/changes/CommitBox.h"
#include "ui/diff/DiffView.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/EmptyState.h"
#include "ui/widgets/LoadingView.h"
#include "ui/widgets/ReadFailureState.h"
#include "ui/widgets/WorkspaceTabHeader.h"

#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tandril {
namespace {

// The minimum and maximum bound the file column for good; the ideal width only feeds the starting
// sizes of the splitter.
constexpr int minimumColumnWidth = 270;
constexpr int idealColumnWidth = 320;
constexpr int maximumColumnWidth = 440;
constexpr int minimumDiffWidth = 400;

} // namespace

ChangesView::ChangesView(AppModel& appModel, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , split(new DividerSplitter(Qt::Horizontal, this))
    , header(new WorkspaceTabHeader(model, defaults))
    , column(new QStackedWidget)
    , loading(new LoadingView(tr("Loading Changes…")))
    , failed(new ReadFailureState)
    , empty(new EmptyState(QStringLiteral("No Local Changes"), QStringLiteral("checkmark.circle"),
                           QStringLiteral("The working copy is clean.")))
    , list(new ChangesList(model))
    , commit(new CommitBox(model, defaults))
    , diff(new DiffView(model, defaults, QStringLiteral("Select a changed file to inspect its diff."))) {
    // The pages were made without a parent; adding them hands them to the stack, which then owns
    // them.
    column->addWidget(loading);
    column->addWidget(failed);
    column->addWidget(empty);
    column->addWidget(list);

    auto* fileColumn = new QWidget;
    fileColumn->setMinimumWidth(minimumColumnWidth);
    fileColumn->setMaximumWidth(maximumColumnWidth);
    auto* columnLayout = new QVBoxLayout(fileColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(header);
    columnLayout->addWidget(new Divider);
    columnLayout->addWidget(column, 1);
    columnLayout->addWidget(new Divider);
    columnLayout->addWidget(commit);

    diff->setMinimumWidth(minimumDiffWidth);
    split->addWidget(fileColumn);
    split->addWidget(diff);
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    // Extra room goes to the diff when the window grows, and the column keeps its width.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // Asks for 320 against 3200 at the start; the width limits set above still apply to both
    // sides.
    split->setSizes({idealColumnWidth, 10 * idealColumnWidth});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(&model, &AppModel::isSwitchingRepositoryChanged, this, &ChangesView::refresh);
    connect(&model, &AppModel::filesChanged, this, &ChangesView::refresh);
    connect(&model, &AppModel::readFailuresChanged, this, &ChangesView::refresh);
    connect(&model, &AppModel::selectedRepositoryChanged, this, &ChangesView::refresh);
    connect(&model, &AppModel::diffChanged, this, [this] { diff->setDocument(model.diff()); });
    // The signals report later changes only, so what the model already holds is read once here.
    diff->setDocument(model.diff());
    refresh();
}

// Worked out from the model on each call, so it holds even before refresh() has run for a change.
ListColumn ChangesView::fileColumn() const {
    return listColumn(model.isSwitchingRepository(), model.selectedReadFailure().has_value(),
                      !model.files().isEmpty());
}

void ChangesView::refresh() {
    // The failure page is filled before the stack can turn to it, so it does not appear with an
    // earlier failure's text.
    if (const std::optional<ReadFailure> failure = model.selectedReadFailure())
        failed->show(*failure);
    showListColumn(*column, fileColumn(), {loading, failed, empty, list});
}

void ChangesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing of the tab (not a window coming back from the dock) reloads the shown file.
    if (!event->spontaneous())
        model.reloadWorkingFileSelection();
}

} // namespace tandril
