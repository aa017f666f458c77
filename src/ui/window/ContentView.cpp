/*
 * Builds the window's content and keeps it in step with the model. A change of selection swaps the
 * splitter's second pane and its toolbar, a changed sheet flag opens or closes the matching sheet,
 * and a published error goes to the alert presenter. Sheets report back only by clearing their
 * flag, so the model stays the one record of what is open. Selection changes arrive queued, while
 * flag and error changes are handled through ordinary connections.
 */
#include "ui/window/ContentView.h"

#include "platform/NestedEventLoop.h"
#include "state/AppModel.h"
#include "ui/platform/AlertDialog.h"
#include "ui/sheets/AboutTandrilView.h"
#include "ui/sheets/CloneRepositorySheet.h"
#include "ui/sheets/CreateBookmarkSheet.h"
#include "ui/sheets/RepositorySettingsSheet.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/widgets/ErrorAlertPresenter.h"
#include "ui/window/RepositoryWorkspace.h"
#include "ui/window/WelcomeView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>

namespace tandril {

// The rows of `sheets` are looked up by SheetKind, so they must stay in the enumerators' order:
// clone, bookmark, remote, about.
ContentView::ContentView(AppModel& appModel, UserDefaults& userDefaults, ColumnVisibility columnVisibility,
                         ToolbarHost host, WorkspaceFactory workspace, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , defaults(userDefaults)
    , toolbarHost(std::move(host))
    , makeWorkspace(std::move(workspace))
    , visibility(columnVisibility)
    , split(new QSplitter(Qt::Horizontal, this))
    , sidebarColumn(new RepositorySidebar(model))
    , sheets{{{&AppModel::showCloneSheet, &AppModel::setShowCloneSheet, {}},
              {&AppModel::showBookmarkSheet, &AppModel::setShowBookmarkSheet, {}},
              {&AppModel::showRemoteSheet, &AppModel::setShowRemoteSheet, {}},
              {&AppModel::showAboutSheet, &AppModel::setShowAboutSheet, {}}}}
    , alerts(new ErrorAlertPresenter(
          this, [this] { return presentedErrorBinding(); },
          [this](std::optional<PresentedError> error) { setPresentedErrorBinding(std::move(error)); })) {
    sidebarColumn->setMinimumWidth(sidebarMinimumWidth);
    sidebarColumn->setMaximumWidth(sidebarMaximumWidth);
    split->addWidget(sidebarColumn);
    split->setCollapsible(0, false);
    split->setStretchFactor(0, 0);
    split->setHandleWidth(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Builds the second pane right away, as the sizes set next are for two panes.
    showDetail();
    // The lower bound of 1 matters while the view is still narrower than the sidebar: at a width
    // of 100 the sizes are 220 and 1, not 220 and -120.
    split->setSizes({sidebarIdealWidth, qMax(1, width() - sidebarIdealWidth)});
    // Passes the value already stored, so the sidebar is shown or hidden but no change signal is
    // emitted.
    setColumnVisibility(visibility);

    // Rebuilt once the member that changed the selection has returned, as a view redraws after a state
    // change: a new workspace that loads on showing must not run inside the model's own step.
    connect(&model, &AppModel::selectedRepositoryChanged, this, &ContentView::showDetail,
            Qt::QueuedConnection);
    connect(&model, &AppModel::presentedErrorChanged, this, &ContentView::updateAlert);
    for (auto flag : {&AppModel::showCloneSheetChanged, &AppModel::showBookmarkSheetChanged,
                      &AppModel::showRemoteSheetChanged, &AppModel::showAboutSheetChanged})
        connect(&model, flag, this, &ContentView::sheetFlagsChanged);
    // Every window hears it; the first refresh sets isBusy before it returns, so the others start none.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshOnActivation();
    });
    updateAlert();
    // A flag already set when the window opens shows its sheet once the window is up.
    QMetaObject::invokeMethod(this, &ContentView::sheetFlagsChanged, Qt::QueuedConnection);
}

ContentView::~ContentView() {
    for (SheetSlot& slot : sheets) {
        // A QPointer, so a sheet the window has already deleted reads as null here.
        if (slot.sheet)
            slot.sheet->closeQuietly();
    }
}

ContentView::WorkspaceFactory ContentView::defaultWorkspace() {
    return [](AppModel& model, UserDefaults& defaults, const Repository& repository) {
        auto* workspace = new RepositoryWorkspace(model, defaults, repository);
        return WorkspaceContent{workspace, workspace->toolbar()};
    };
}

void ContentView::setColumnVisibility(ColumnVisibility columnVisibility) {
    // Compared before the member is overwritten; the signal goes out last, so listeners find the
    // new state in place.
    const bool changed = columnVisibility != visibility;
    visibility = columnVisibility;
    sidebarColumn->setVisible(visibility == ColumnVisibility::all);
    if (changed)
        Q_EMIT columnVisibilityChanged();
}

void ContentView::showDetail() {
    const std::optional<Repository> selected = model.selectedRepository();
    // With no repository selected, detailRepository is empty both before the first build and while
    // the welcome view shows; detailBuilt tells the two apart, so the first call still builds.
    if (detailBuilt && selected == detailRepository)
        return;
    detailBuilt = true;
    detailRepository = selected;
    // Taken before the swap and put back at the end, so the divider stays where the user left it.
    // On the first call there is only the sidebar's size, and nothing is put back.
    const QList<int> sizes = split->sizes();
    // The old toolbar leaves with its workspace; hidden now, so that two never show together.
    if (detailToolbar)
        detailToolbar->hide();
    WorkspaceContent next = selected ? makeWorkspace(model, defaults, *selected)
                                     : WorkspaceContent{new WelcomeView(model, defaults), nullptr};
    detailToolbar = next.toolbar;
    if (next.toolbar && toolbarHost)
        toolbarHost(next.toolbar);
    if (detailColumn) {
        // replaceWidget() leaves the old pane without a parent, so the splitter will no longer
        // delete it; it is handed to retire() instead.
        split->replaceWidget(1, next.view);
        NestedEventLoop::retire(detailColumn);
    } else {
        split->addWidget(next.view);
    }
    detailColumn = next.view;
    split->setCollapsible(1, false);
    // The stretch factor is stored in the pane's own size policy, so every new pane needs it set
    // again.
    split->setStretchFactor(1, 1);
    if (sizes.size() == 2)
        split->setSizes(sizes);
}

void ContentView::setSheetActions(QList<QAction*> actions) {
    // Kept for sheets opened later; those already open get the actions below.
    sheetActions = std::move(actions);
    for (SheetSlot& slot : sheets) {
        if (slot.sheet)
            slot.sheet->addActions(sheetActions);
    }
}

void ContentView::dismissSheets() {
    for (SheetSlot& slot : sheets) {
        // Dismissing can clear a flag and so bring sheetFlagsChanged() in to empty this slot
        // during the loop; the array itself never changes size, so the iteration holds.
        if (slot.sheet)
            slot.sheet->dismiss();
    }
}

std::optional<PresentedError> ContentView::presentedErrorBinding() const {
    // The error stays in the model meanwhile. If it is still set when the clone flag clears, the
    // updateAlert() at the end of sheetFlagsChanged() brings it up.
    if (model.showCloneSheet())
        return std::nullopt;
    return model.presentedError();
}

void ContentView::setPresentedErrorBinding(std::optional<PresentedError> error) {
    model.setPresentedError(std::move(error));
}

void ContentView::refreshOnActivation() {
    model.refreshOnActivation();
}

AlertDialog* ContentView::shownAlert() const {
    return alerts->shownAlert();
}

Sheet* ContentView::shownSheet(SheetKind kind) const {
    return sheets.at(std::size_t(kind)).sheet;
}

Sheet* ContentView::makeSheet(SheetKind kind) {
    switch (kind) {
    case SheetKind::clone:
        // The parent is the window, not this view, which is why the destructor has to close the
        // sheets itself.
        return new CloneRepositorySheet(model, defaults, window());
    case SheetKind::bookmark:
        return new CreateBookmarkSheet(model, defaults, window());
    case SheetKind::remote:
        return new RepositorySettingsSheet(model, defaults, window());
    case SheetKind::about:
        // Leaves the switch for the return below, so the function returns a sheet on every path.
        break;
    }
    return new AboutTandrilView(window());
}

void ContentView::sheetFlagsChanged() {
    // Compares each flag with its slot instead of asking which signal fired. A slot that already
    // agrees is left alone, so repeated calls do no harm.
    for (std::size_t index = 0; index < sheets.size(); ++index) {
        SheetSlot& slot = sheets.at(index);
        const bool shown = (model.*slot.isShown)();
        if (!shown && slot.sheet) {
            Sheet* closing = slot.sheet;
            // Emptied before the sheet is closed, so a call arriving during the close finds no
            // sheet here and does not close it twice.
            slot.sheet = nullptr;
            closing->closeQuietly();
        } else if (shown && !slot.sheet) {
            // Built anew for every presentation, so it starts from its initial values.
            slot.sheet = makeSheet(SheetKind(index));
            // Copied out of the slot so that the action holds the setter itself and no reference
            // into this view, which the sheet may outlive.
            const auto setShown = slot.setShown;
            // The sheet belongs to the window and may be dismissed while the window takes this view down.
            slot.sheet->setDismissAction([target = QPointer<AppModel>(&model), setShown] {
                if (target)
                    (target.data()->*setShown)(false);
            });
            slot.sheet->addActions(sheetActions);
            slot.sheet->open();
        }
    }
    // Runs after the slots are settled, since the clone flag also decides whether the alert may
    // show.
    updateAlert();
}

void ContentView::updateAlert() {
    alerts->update();
}

} // namespace tandril
