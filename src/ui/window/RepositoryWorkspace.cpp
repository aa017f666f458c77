#include "ui/window/RepositoryWorkspace.h"

#include "state/AppModel.h"
#include "ui/changes/ChangesView.h"
#include "ui/history/HistoryView.h"
#include "ui/style/Symbols.h"
#include "ui/style/SystemColors.h"
#include "ui/toolbar/ToolbarTitleControls.h"

#include <QAction>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tandril {
namespace {

ToolbarTitleControls::Values titleValues(const AppModel& model, const Repository& repository) {
    // A repository that could not be read is on no branch that the window knows of: what the model still
    // holds is an earlier read's, or the start's "default".
    const bool unread = model.selectedReadFailure().has_value();
    return {repository,
            model.repositories(),
            unread ? QList<Bookmark>() : model.bookmarks(),
            unread ? QList<Changeset>() : model.history(),
            unread ? QString() : model.activeBookmark().value_or(model.branch()),
            model.defaultBranch()};
}

} // namespace

WorkspaceToolbar::WorkspaceToolbar(AppModel& appModel, const Repository& shown, QWidget* parent)
    : QToolBar(parent)
    , model(appModel)
    , repository(shown) {
    setObjectName(QStringLiteral("workspaceToolbar"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonTextOnly);

    AppModel* modelPointer = &model;
    title = new ToolbarTitleControls(
        model, titleValues(model, repository),
        {[modelPointer](const Repository& chosen) { modelPointer->selectRepository(chosen); },
         [modelPointer](const Bookmark& bookmark) { switchToBranch(*modelPointer, bookmark); },
         [modelPointer] { modelPointer->setShowBookmarkSheet(true); }});
    addWidget(title);

    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    pull = addAction(tr("Pull"), this, [this] { model.pull(); });
    pull->setToolTip(tr("Pull and update"));
    push = addAction(QString(), this, [this] { model.push(); });
    const QColor tint = SystemColors::primaryLabel(palette());
    showInFinder =
        addAction(Symbols::icon(QStringLiteral("folder"), tint), tr("Show in Finder"), this, [this] {
            const auto& selected = model.selectedRepository();
            if (selected)
                model.showInFinder(selected->path);
        });
    showInFinder->setToolTip(tr("Show repository in Finder"));
    openInTerminal = addAction(Symbols::icon(QStringLiteral("terminal"), tint), tr("Open in Terminal"), this,
                               [this] { model.openInTerminal(); });
    openInTerminal->setToolTip(tr("Open repository in Terminal"));
    for (QAction* symbolAction : {showInFinder, openInTerminal}) {
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(symbolAction)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // A toolbar keeps its buttons out of the keyboard's way; these are the window's own controls, which the
    // keyboard reaches as it does the title controls.
    for (QAction* button : {pull, push, showInFinder, openInTerminal}) {
        if (QWidget* widget = widgetForAction(button))
            widget->setFocusPolicy(Qt::TabFocus);
    }

    connect(&model, &AppModel::changed, this, &WorkspaceToolbar::refresh);
    refresh();
}

// Compares with the model's untranslated title, exactly: "Publish" gives the publishing hint, and
// any other title, an empty one included, gives "Push changes".
QString WorkspaceToolbar::pushHelpText(const QString& title) {
    return title == QLatin1String("Publish") ? tr("Publish this branch") : tr("Push changes");
}

void WorkspaceToolbar::switchToBranch(AppModel& model, const Bookmark& bookmark) {
    // "Updating to" the entry in the repository selected now; nothing without one.
    model.startSwitchToBranch(bookmark);
}

void WorkspaceToolbar::refresh() {
    title->setValues(titleValues(model, repository));
    pull->setEnabled(!model.remotePaths().isEmpty() && !model.isBusy());
    // Shown verbatim: the title is the model's word, not a text to translate.
    const QString pushTitle = model.pushButtonTitle();
    push->setText(pushTitle);
    push->setToolTip(pushHelpText(pushTitle));
    push->setEnabled(model.canPush());
}

// The tabs are created without a parent; addWidget() hands them to the stack, and the layout hands
// the stack to this widget, which then deletes them with it.
RepositoryWorkspace::RepositoryWorkspace(AppModel& appModel, UserDefaults& defaults,
                                         const Repository& repository, QWidget* parent)
    : QWidget(parent)
    , model(appModel)
    , shownRepository(repository)
    , tabs(new QStackedWidget)
    , changes(new ChangesView(model, defaults))
    , history(new HistoryView(model, defaults))
    , bar(new WorkspaceToolbar(model, repository)) {
    tabs->addWidget(changes);
    tabs->addWidget(history);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs);
    connect(&model, &AppModel::tabChanged, this, &RepositoryWorkspace::followTab);
    // tabChanged reports only later changes, so the tab the model has now is applied by hand.
    followTab();
}

RepositoryWorkspace::~RepositoryWorkspace() {
    // The window owns the toolbar once it is added; it is this workspace's all the same.
    delete bar.data();
}

QWidget* RepositoryWorkspace::currentTab() const {
    return tabs->currentWidget();
}

void RepositoryWorkspace::followTab() {
    // Any tab other than changes leads to the history. The cast gives both branches of the
    // conditional a common type.
    QWidget* shown = model.tab() == WorkspaceTab::changes ? static_cast<QWidget*>(changes) : history;
    // Only the shown tab sets how narrow the workspace can be: the history's wider minimum would otherwise
    // squeeze the sidebar while the Changes tab shows, and its file column would never give way.
    for (QWidget* tab : {static_cast<QWidget*>(changes), static_cast<QWidget*>(history)}) {
        // With Ignored, a page's width hint no longer counts towards the stack's minimum. On the
        // Changes tab, changes gets Preferred and history Ignored; on the other tab they swap. The
        // height policy stays Preferred for both.
        tab->setSizePolicy(tab == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                           QSizePolicy::Preferred);
    }
    // Showing the new tab runs its own on-appear step.
    tabs->setCurrentWidget(shown);
}

} // namespace tandril
