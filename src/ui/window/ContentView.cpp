#include "ui/window/ContentView.h"

#include "state/AppModel.h"
#include "ui/platform/AlertDialog.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/toolbar/RepositoryWorkspace.h"
#include "ui/window/PresentedErrorAlert.h"
#include "ui/window/WelcomeView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolBar>

namespace tandril {

ContentView::ContentView(AppModel& appModel, UserDefaults& userDefaults, ColumnVisibility columnVisibility,
                         ToolbarHost host, WorkspaceFactory workspace, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , defaults(userDefaults)
    , toolbarHost(std::move(host))
    , makeWorkspace(std::move(workspace))
    , visibility(columnVisibility)
    , split(new QSplitter(Qt::Horizontal, this))
    , sidebarColumn(new RepositorySidebar(model)) {
    sidebarColumn->setMinimumWidth(sidebarMinimumWidth);
    sidebarColumn->setMaximumWidth(sidebarMaximumWidth);
    split->addWidget(sidebarColumn);
    split->setCollapsible(0, false);
    split->setStretchFactor(0, 0);
    split->setHandleWidth(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    showDetail();
    split->setSizes({sidebarIdealWidth, qMax(1, width() - sidebarIdealWidth)});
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
}

ContentView::WorkspaceFactory ContentView::defaultWorkspace() {
    return [](AppModel& model, UserDefaults& defaults, const Repository& repository) {
        auto* workspace = new RepositoryWorkspace(model, defaults, repository);
        return WorkspaceContent{workspace, workspace->toolbar()};
    };
}

void ContentView::setColumnVisibility(ColumnVisibility columnVisibility) {
    const bool changed = columnVisibility != visibility;
    visibility = columnVisibility;
    sidebarColumn->setVisible(visibility == ColumnVisibility::all);
    if (changed)
        Q_EMIT columnVisibilityChanged();
}

void ContentView::showDetail() {
    const std::optional<Repository> selected = model.selectedRepository();
    if (detailBuilt && selected == detailRepository)
        return;
    detailBuilt = true;
    detailRepository = selected;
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
        split->replaceWidget(1, next.view);
        detailColumn->deleteLater();
    } else {
        split->addWidget(next.view);
    }
    detailColumn = next.view;
    split->setCollapsible(1, false);
    split->setStretchFactor(1, 1);
    if (sizes.size() == 2)
        split->setSizes(sizes);
}

std::optional<PresentedError> ContentView::presentedErrorBinding() const {
    if (model.showCloneSheet())
        return std::nullopt;
    return model.presentedError();
}

void ContentView::setPresentedErrorBinding(std::optional<PresentedError> error) {
    model.setPresentedError(std::move(error));
}

void ContentView::refreshOnActivation() {
    if (model.selectedRepository() && !model.isBusy())
        model.refresh();
}

void ContentView::sheetFlagsChanged() {
    updateAlert();
}

void ContentView::closeAlert() {
    if (!alert)
        return;
    AlertDialog* closing = alert;
    alert = nullptr;
    // Closed for a newer error or for the clone sheet: that is no answer, so nothing is written back.
    closing->disconnect(this);
    closing->close();
    closing->deleteLater();
}

void ContentView::updateAlert() {
    const std::optional<PresentedError> error = presentedErrorBinding();
    if (!error) {
        closeAlert();
        return;
    }
    if (alert && alert->property("errorId").toUuid() == error->id)
        return;
    closeAlert();
    alert = PresentedErrorAlert::create(*error, window());
    alert->setProperty("errorId", error->id);
    connect(alert, &QDialog::finished, this, [this] {
        if (alert)
            alert->deleteLater();
        alert = nullptr;
        setPresentedErrorBinding(std::nullopt);
    });
    alert->open();
}

} // namespace tandril
