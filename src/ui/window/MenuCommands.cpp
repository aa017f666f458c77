#include "ui/window/MenuCommands.h"

#include "integrations/ExternalEditor.h"
#include "model/OpenInTitle.h"
#include "state/AppModel.h"
#include "ui/widgets/MenuText.h"
#include "ui/window/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

namespace tandril {

namespace {

using Command = MenuCommands::Command;

bool isEditableTextField(const QObject* object) {
    if (const auto* line = qobject_cast<const QLineEdit*>(object))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(object))
        return !rich->isReadOnly();
    return false;
}

// The keys a text field edits with. The fields take some of them as shortcut overrides themselves, but
// not all: Ctrl+Backspace and Ctrl+Delete delete a word, yet would run a window shortcut first. A line
// edit also deletes with Backspace whatever the modifiers (Ctrl+Shift+Backspace deletes a word there).
bool isTextEditingKey(const QObject* field, const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace && qobject_cast<const QLineEdit*>(field))
        return true;
    static constexpr QKeySequence::StandardKey editingKeys[] = {
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::Backspace,
        QKeySequence::Delete,
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Cut,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::SelectAll,
    };
    for (QKeySequence::StandardKey key : editingKeys) {
        if (event->matches(key))
            return true;
    }
    return false;
}

} // namespace

MenuCommands::MenuCommands(AppModel& appModel, UserDefaults& userDefaults, QMenuBar* bar,
                           ContentView& contentView, QObject* parent)
    : QObject(parent)
    , model(appModel)
    , defaults(userDefaults)
    , content(contentView)
    , window(bar->window())
    , file(bar->addMenu(tr("&File")))
    , view(bar->addMenu(tr("&View")))
    , repository(bar->addMenu(tr("&Repository")))
    , branch(bar->addMenu(tr("&Branch")))
    , help(bar->addMenu(tr("&Help"))) {
    add(file, Command::newRepository, tr("New Repository…"));
    file->addSeparator();
    add(file, Command::addLocalRepository, tr("Add Local Repository…"));
    add(file, Command::cloneRepository, tr("Clone Repository…"));
    file->addSeparator();
    add(file, Command::settings, tr("Settings…"))->setMenuRole(QAction::PreferencesRole);
    add(file, Command::quit, tr("Quit Tandril"))->setMenuRole(QAction::QuitRole);

    add(view, Command::toggleSidebar, QString());

    add(repository, Command::push, tr("Push"));
    add(repository, Command::pull, tr("Pull"));
    add(repository, Command::fetch, tr("Fetch"));
    add(repository, Command::removeRepository, tr("Remove Repository…"));
    repository->addSeparator();
    add(repository, Command::openInTerminal, tr("Open in Terminal"));
    add(repository, Command::showInFinder, tr("Show in Finder"));
    add(repository, Command::openInEditor, QString());
    add(repository, Command::openWith, tr("Open With…"));
    repository->addSeparator();
    add(repository, Command::refresh, tr("Refresh"));
    add(repository, Command::repositorySettings, tr("Repository Settings…"));

    add(branch, Command::newBranch, tr("New Branch…"));
    add(branch, Command::renameBranch, tr("Rename…"));
    add(branch, Command::deleteBranch, tr("Delete…"));
    branch->addSeparator();
    add(branch, Command::discardAllChanges, tr("Discard All Changes…"));
    add(branch, Command::stashAllChanges, tr("Stash All Changes"));
    branch->addSeparator();
    add(branch, Command::updateFromDefaultBranch, QString());
    add(branch, Command::compareToBranch, tr("Compare to Branch"));
    add(branch, Command::mergeIntoCurrentBranch, tr("Merge into Current Branch…"));
    add(branch, Command::squashAndMerge, tr("Squash and Merge into Current Branch…"));
    add(branch, Command::rebaseCurrentBranch, tr("Rebase Current Branch…"));

    add(help, Command::aboutTandril, tr("About Tandril"))->setMenuRole(QAction::AboutRole);

    // Followed at once, not when a menu opens: a shortcut acts on the state as it is now.
    connect(&model, &AppModel::changed, this, &MenuCommands::update);
    connect(&defaults, &UserDefaults::changed, this, &MenuCommands::update);
    connect(&content, &ContentView::columnVisibilityChanged, this, &MenuCommands::update);
    // The editor's name also depends on what is installed, which nobody announces.
    for (QMenu* menu : {file, view, repository, branch, help})
        connect(menu, &QMenu::aboutToShow, this, &MenuCommands::update);
    qApp->installEventFilter(this);
    update();
}

MenuCommands::~MenuCommands() = default;

QKeySequence MenuCommands::shortcut(Command command) {
    constexpr auto ctrl = Qt::CTRL;
    constexpr auto ctrlShift = Qt::CTRL | Qt::SHIFT;
    switch (command) {
    case Command::newRepository:
        return ctrl | Qt::Key_N;
    case Command::addLocalRepository:
        return ctrl | Qt::Key_O;
    case Command::cloneRepository:
        return ctrlShift | Qt::Key_O;
    case Command::settings:
        return ctrl | Qt::Key_Comma;
    case Command::quit:
        return ctrl | Qt::Key_Q;
    case Command::toggleSidebar:
        return Qt::CTRL | Qt::ALT | Qt::Key_S;
    case Command::push:
        return ctrl | Qt::Key_P;
    case Command::pull:
        return ctrlShift | Qt::Key_P;
    case Command::fetch:
        return ctrlShift | Qt::Key_T;
    case Command::removeRepository:
        return ctrl | Qt::Key_Backspace;
    case Command::openInTerminal:
        return Qt::CTRL | Qt::Key_QuoteLeft;
    case Command::showInFinder:
        return ctrlShift | Qt::Key_F;
    case Command::openInEditor:
        return ctrlShift | Qt::Key_A;
    case Command::openWith:
        return Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_A;
    case Command::refresh:
        return ctrl | Qt::Key_R;
    case Command::newBranch:
        return ctrlShift | Qt::Key_N;
    case Command::renameBranch:
        return ctrlShift | Qt::Key_R;
    case Command::deleteBranch:
        return ctrlShift | Qt::Key_D;
    case Command::discardAllChanges:
        return ctrlShift | Qt::Key_Backspace;
    case Command::stashAllChanges:
        return ctrlShift | Qt::Key_S;
    case Command::updateFromDefaultBranch:
        return ctrlShift | Qt::Key_U;
    case Command::compareToBranch:
        return ctrlShift | Qt::Key_B;
    case Command::mergeIntoCurrentBranch:
        return ctrlShift | Qt::Key_M;
    case Command::squashAndMerge:
        return ctrlShift | Qt::Key_H;
    case Command::rebaseCurrentBranch:
        return ctrlShift | Qt::Key_E;
    case Command::repositorySettings:
    case Command::aboutTandril:
        break;
    }
    return {};
}

QAction* MenuCommands::add(QMenu* menu, Command command, const QString& label) {
    QAction* item = menu->addAction(label);
    item->setShortcut(shortcut(command));
    // A held key runs a command once, not once per repeat.
    item->setAutoRepeat(false);
    // Only the items meant for them go where a platform keeps settings, quit and about.
    item->setMenuRole(QAction::NoRole);
    connect(item, &QAction::triggered, this, [this, command] { perform(command); });
    actions.insert(command, item);
    return item;
}

void MenuCommands::perform(Command command) {
    // The enabled state is current, but an action can still be triggered in code: hold to the same rule.
    if (!isEnabled(command))
        return;
    switch (command) {
    case Command::newRepository:
        model.createRepository();
        return;
    case Command::addLocalRepository:
        model.addLocalRepository();
        return;
    case Command::cloneRepository:
        model.setShowCloneSheet(true);
        return;
    case Command::settings:
        Q_EMIT settingsRequested();
        return;
    case Command::quit:
        Q_EMIT quitRequested();
        return;
    case Command::toggleSidebar:
        content.setColumnVisibility(content.columnVisibility() == ContentView::ColumnVisibility::all
                                        ? ContentView::ColumnVisibility::detailOnly
                                        : ContentView::ColumnVisibility::all);
        return;
    case Command::push:
        model.push();
        return;
    case Command::pull:
        model.pull();
        return;
    case Command::fetch:
        model.fetch();
        return;
    case Command::removeRepository:
        model.confirmRemoveRepository();
        return;
    case Command::openInTerminal:
        model.openInTerminal();
        return;
    case Command::showInFinder:
        showInFinder();
        return;
    case Command::openInEditor:
        model.openRepositoryInEditor();
        return;
    case Command::openWith:
        model.chooseEditorAndOpen();
        return;
    case Command::refresh:
        model.refresh();
        return;
    case Command::repositorySettings:
        model.setShowRemoteSheet(true);
        return;
    case Command::newBranch:
        model.promptNewBranch();
        return;
    case Command::renameBranch:
        model.renameBranch();
        return;
    case Command::deleteBranch:
        model.deleteBranch();
        return;
    case Command::discardAllChanges:
        model.discardAllChanges();
        return;
    case Command::stashAllChanges:
        model.stashAllChanges();
        return;
    case Command::updateFromDefaultBranch:
        model.updateFromDefaultBranch();
        return;
    case Command::compareToBranch:
        model.compareToBranch();
        return;
    case Command::mergeIntoCurrentBranch:
        model.mergeIntoCurrentBranch();
        return;
    case Command::squashAndMerge:
        return;
    case Command::rebaseCurrentBranch:
        model.rebaseCurrentBranch();
        return;
    case Command::aboutTandril:
        model.setShowAboutSheet(true);
        return;
    }
}

bool MenuCommands::isEnabled(Command command) const {
    const bool selected = model.selectedRepository().has_value();
    const bool idle = !model.isBusy();
    switch (command) {
    case Command::push:
    case Command::pull:
    case Command::fetch:
        return selected && !model.remotePaths().isEmpty() && idle;
    case Command::removeRepository:
    case Command::refresh:
    case Command::repositorySettings:
    case Command::newBranch:
        return selected && idle;
    case Command::openInTerminal:
    case Command::showInFinder:
    case Command::openInEditor:
    case Command::openWith:
        return selected;
    case Command::renameBranch:
    case Command::deleteBranch:
        return model.activeBookmark().has_value() && idle;
    case Command::discardAllChanges:
    case Command::stashAllChanges:
        return !model.files().isEmpty() && idle;
    case Command::updateFromDefaultBranch:
        // Exact, case-sensitive: "Main" is another branch than "main".
        return selected && model.activeBookmark().value_or(model.branch()) != model.defaultBranch() && idle;
    case Command::compareToBranch:
    case Command::mergeIntoCurrentBranch:
    case Command::rebaseCurrentBranch:
        return model.bookmarks().size() >= 2 && idle;
    case Command::squashAndMerge:
        return false;
    case Command::newRepository:
    case Command::addLocalRepository:
    case Command::cloneRepository:
    case Command::settings:
    case Command::quit:
    case Command::toggleSidebar:
    case Command::aboutTandril:
        break;
    }
    return true;
}

void MenuCommands::update() {
    const AppServices& services = model.services();
    action(Command::openInEditor)
        ->setText(openInTitle(literalMenuText(ExternalEditor::selectedDisplayName(
                                  *services.defaults, *services.workspace, *services.bundle)),
                              tr(openInText)));
    action(Command::updateFromDefaultBranch)
        ->setText(tr("Update from %1").arg(literalMenuText(model.defaultBranch())));
    action(Command::toggleSidebar)
        ->setText(content.columnVisibility() == ContentView::ColumnVisibility::all ? tr("Hide Sidebar")
                                                                                   : tr("Show Sidebar"));
    for (auto item = actions.cbegin(); item != actions.cend(); ++item)
        item.value()->setEnabled(isEnabled(item.key()));
}

void MenuCommands::showInFinder() {
    const std::optional<Repository>& selected = model.selectedRepository();
    if (selected)
        model.showInFinder(selected->path);
}

bool MenuCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !isEditableTextField(watched))
        return false;
    const auto* field = static_cast<QWidget*>(watched);
    if (field->window() != window || !isTextEditingKey(field, static_cast<QKeyEvent*>(event)))
        return false;
    event->accept();
    return true;
}

} // namespace tandril
