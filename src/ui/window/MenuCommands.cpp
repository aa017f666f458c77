/*
 * Builds a window's menus from one static table, in which a row ties a command to its menu, text,
 * keys, enabled rule and action. The constructor walks the table in order to create the items,
 * then keeps them current by running update() whenever the model, the user defaults or the column
 * visibility changes, and when a menu is about to open. A triggered item goes through perform(),
 * which tests the row's rule again before it calls the action. An event filter on the application
 * lets text fields in the same window keep their editing keys, several of which are also menu
 * shortcuts.
 */
#include "ui/window/MenuCommands.h"

#include "state/AppModel.h"
#include "ui/style/TextFields.h"
#include "ui/widgets/MenuText.h"
#include "ui/window/ContentView.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace tandril {

namespace {

using Command = MenuCommands::Command;

// The keys a text field edits with. The fields take some of them as shortcut overrides themselves, but
// not all: Ctrl+Backspace and Ctrl+Delete delete a word, yet would run a window shortcut first. A line
// edit also deletes with Backspace whatever the modifiers (Ctrl+Shift+Backspace deletes a word there).
bool isTextEditingKey(const QObject* field, const QKeyEvent* event) {
    // Tested apart from the list below, whose entries match only exact key combinations.
    // Ctrl+Shift+Backspace is also the key of Discard All Changes, so without this test, deleting
    // a word in a line edit could run that command instead.
    if (event->key() == Qt::Key_Backspace && qobject_cast<const QLineEdit*>(field))
        return true;
    // Standard keys rather than literal ones, since matches() compares the event with the bindings
    // of the platform in use.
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

// The enabled rules the rows share. A command that starts an operation waits while another one runs.
bool always(const AppModel&) {
    return true;
}

bool never(const AppModel&) {
    return false;
}

// The base of several rules below. The selection is an optional, and an empty one disables the
// item.
bool selected(const AppModel& model) {
    return model.selectedRepository().has_value();
}

// For commands that need a repository and must wait for a running operation. Open in Terminal and
// the other rows that only open something use the plain rule above, so they stay available while
// the model is busy.
bool selectedAndIdle(const AppModel& model) {
    return selected(model) && !model.isBusy();
}

// Shared by Push, Pull and Fetch. A selected repository with no remote paths leaves all three
// disabled, even when the model is idle.
bool remoteReachable(const AppModel& model) {
    return selected(model) && !model.remotePaths().isEmpty() && !model.isBusy();
}

// Stricter than having a repository selected: with no active bookmark there is nothing to rename
// or delete, so both items are disabled.
bool onBookmark(const AppModel& model) {
    return model.activeBookmark().has_value() && !model.isBusy();
}

bool withChanges(const AppModel& model) {
    return !model.files().isEmpty() && !model.isBusy();
}

// The active bookmark counts first, and the branch stands in only when there is none. With the
// default "main", a bookmark "feature" on branch "main" enables the item, while no bookmark on
// branch "main" disables it.
bool awayFromDefaultBranch(const AppModel& model) {
    // Exact, case-sensitive: "Main" is another branch than "main".
    return selected(model) && model.activeBookmark().value_or(model.branch()) != model.defaultBranch() &&
           !model.isBusy();
}

// The commands that use this need a second branch to work with: one bookmark gives false, two give
// true.
bool withOtherBranches(const AppModel& model) {
    return model.bookmarks().size() >= 2 && !model.isBusy();
}

} // namespace

// One command: where it stands, what it reads, the keys that run it, when it can run and what it does.
struct MenuCommands::Row {
    Command command;
    // A pointer to a member, not to a menu, because the one table serves every instance while each
    // instance has its own menus. The constructor resolves it with this->*row.menu.
    QMenu* MenuCommands::*menu;
    // A separator stands before the item.
    bool startsGroup = false;
    // The fixed label, or none where label works it out from the state.
    const char* title = nullptr;
    // A plain function pointer, so the lambdas in the table cannot capture and get the instance as
    // their argument. A row sets either this or title; with neither, its item would stay blank.
    QString (*label)(const MenuCommands&) = nullptr;
    // Left empty, the item has no key, as with Repository Settings and About Tandril.
    QKeySequence shortcut = {};
    // Besides placing the item, any value other than NoRole makes its shortcut work across the
    // application and includes it in applicationActions().
    QAction::MenuRole role = QAction::NoRole;
    // A row that names no rule can run at any time, even with no repository selected or while an
    // operation runs.
    bool (*enabled)(const AppModel&) = always;
    // perform() calls this without a null check, so each row must supply one.
    void (*action)(MenuCommands&) = nullptr;
};

// Hands out a reference to a table that is built on the first call and then lives until the
// program ends. The constructor's connections keep references to its rows, so it must stay
// constant and must not be returned by value. Within a menu, the order of rows is the order of
// items.
const std::vector<MenuCommands::Row>& MenuCommands::rows() {
    constexpr auto ctrl = Qt::CTRL;
    constexpr auto ctrlShift = Qt::CTRL | Qt::SHIFT;
    // QT_TR_NOOP only marks a title for translation; tr() is applied when the constructor creates
    // the item.
    static const std::vector<Row> table{
        {.command = Command::newRepository,
         .menu = &MenuCommands::file,
         .title = QT_TR_NOOP("New Repository…"),
         .shortcut = ctrl | Qt::Key_N,
         .action = [](MenuCommands& menus) { menus.model.createRepository(); }},
        {.command = Command::addLocalRepository,
         .menu = &MenuCommands::file,
         .startsGroup = true,
         .title = QT_TR_NOOP("Add Local Repository…"),
         .shortcut = ctrl | Qt::Key_O,
         .action = [](MenuCommands& menus) { menus.model.addLocalRepository(); }},
        {.command = Command::cloneRepository,
         .menu = &MenuCommands::file,
         .title = QT_TR_NOOP("Clone Repository…"),
         .shortcut = ctrlShift | Qt::Key_O,
         .action = [](MenuCommands& menus) { menus.model.setShowCloneSheet(true); }},
        {.command = Command::settings,
         .menu = &MenuCommands::file,
         .startsGroup = true,
         .title = QT_TR_NOOP("Settings…"),
         .shortcut = ctrl | Qt::Key_Comma,
         .role = QAction::PreferencesRole,
         .action = [](MenuCommands& menus) { Q_EMIT menus.settingsRequested(); }},
        {.command = Command::quit,
         .menu = &MenuCommands::file,
         .title = QT_TR_NOOP("Quit Tandril"),
         .shortcut = ctrl | Qt::Key_Q,
         .role = QAction::QuitRole,
         .action = [](MenuCommands& menus) { Q_EMIT menus.quitRequested(); }},

        {.command = Command::toggleSidebar,
         .menu = &MenuCommands::view,
         .label =
             [](const MenuCommands& menus) {
                 // Tests the same condition as the action below, so that the text names what a
                 // click will do. Change the two together.
                 return menus.content.columnVisibility() == ContentView::ColumnVisibility::all
                            ? tr("Hide Sidebar")
                            : tr("Show Sidebar");
             },
         .shortcut = Qt::CTRL | Qt::ALT | Qt::Key_S,
         .action =
             [](MenuCommands& menus) {
                 ContentView& content = menus.content;
                 content.setColumnVisibility(content.columnVisibility() == ContentView::ColumnVisibility::all
                                                 ? ContentView::ColumnVisibility::detailOnly
                                                 : ContentView::ColumnVisibility::all);
             }},

        {.command = Command::push,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Push"),
         .shortcut = ctrl | Qt::Key_P,
         .enabled = remoteReachable,
         .action = [](MenuCommands& menus) { menus.model.push(); }},
        {.command = Command::pull,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Pull"),
         .shortcut = ctrlShift | Qt::Key_P,
         .enabled = remoteReachable,
         .action = [](MenuCommands& menus) { menus.model.pull(); }},
        {.command = Command::fetch,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Fetch"),
         .shortcut = ctrlShift | Qt::Key_T,
         .enabled = remoteReachable,
         .action = [](MenuCommands& menus) { menus.model.fetch(); }},
        {.command = Command::removeRepository,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Remove Repository…"),
         .shortcut = ctrl | Qt::Key_Backspace,
         .enabled = selectedAndIdle,
         .action = [](MenuCommands& menus) { menus.model.confirmRemoveRepository(); }},
        {.command = Command::openInTerminal,
         .menu = &MenuCommands::repository,
         .startsGroup = true,
         .title = QT_TR_NOOP("Open in Terminal"),
         .shortcut = Qt::CTRL | Qt::Key_QuoteLeft,
         .enabled = selected,
         .action = [](MenuCommands& menus) { menus.model.openInTerminal(); }},
        {.command = Command::showInFinder,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Show in Finder"),
         .shortcut = ctrlShift | Qt::Key_F,
         .enabled = selected,
         .action =
             [](MenuCommands& menus) {
                 // The condition tests whether the optional holds a value, so the path is read
                 // only when a repository is selected.
                 if (const std::optional<Repository>& repository = menus.model.selectedRepository())
                     menus.model.showInFinder(repository->path);
             }},
        {.command = Command::openInEditor,
         .menu = &MenuCommands::repository,
         .label = [](const MenuCommands& menus) { return openInMenuTitle(menus.model.editorName()); },
         .shortcut = ctrlShift | Qt::Key_A,
         .enabled = selected,
         .action = [](MenuCommands& menus) { menus.model.openRepositoryInEditor(); }},
        {.command = Command::openWith,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Open With…"),
         .shortcut = Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_A,
         .enabled = selected,
         .action = [](MenuCommands& menus) { menus.model.chooseEditorAndOpen(); }},
        {.command = Command::refresh,
         .menu = &MenuCommands::repository,
         .startsGroup = true,
         .title = QT_TR_NOOP("Refresh"),
         .shortcut = ctrl | Qt::Key_R,
         .enabled = selectedAndIdle,
         .action = [](MenuCommands& menus) { menus.model.refresh(); }},
        {.command = Command::repositorySettings,
         .menu = &MenuCommands::repository,
         .title = QT_TR_NOOP("Repository Settings…"),
         .enabled = selectedAndIdle,
         .action = [](MenuCommands& menus) { menus.model.setShowRemoteSheet(true); }},

        {.command = Command::newBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("New Branch…"),
         .shortcut = ctrlShift | Qt::Key_N,
         .enabled = selectedAndIdle,
         .action = [](MenuCommands& menus) { menus.model.promptNewBranch(); }},
        {.command = Command::renameBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Rename…"),
         .shortcut = ctrlShift | Qt::Key_R,
         .enabled = onBookmark,
         .action = [](MenuCommands& menus) { menus.model.renameBranch(); }},
        {.command = Command::deleteBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Delete…"),
         .shortcut = ctrlShift | Qt::Key_D,
         .enabled = onBookmark,
         .action = [](MenuCommands& menus) { menus.model.deleteBranch(); }},
        {.command = Command::discardAllChanges,
         .menu = &MenuCommands::branch,
         .startsGroup = true,
         .title = QT_TR_NOOP("Discard All Changes…"),
         .shortcut = ctrlShift | Qt::Key_Backspace,
         .enabled = withChanges,
         .action = [](MenuCommands& menus) { menus.model.discardAllChanges(); }},
        {.command = Command::stashAllChanges,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Stash All Changes"),
         .shortcut = ctrlShift | Qt::Key_S,
         .enabled = withChanges,
         .action = [](MenuCommands& menus) { menus.model.stashAllChanges(); }},
        {.command = Command::updateFromDefaultBranch,
         .menu = &MenuCommands::branch,
         .startsGroup = true,
         .label =
             [](const MenuCommands& menus) {
                 // The name is put in after translation, so translators see one phrase: with the
                 // default branch "main" the item reads "Update from main".
                 return tr("Update from %1").arg(literalMenuText(menus.model.defaultBranch()));
             },
         .shortcut = ctrlShift | Qt::Key_U,
         .enabled = awayFromDefaultBranch,
         .action = [](MenuCommands& menus) { menus.model.updateFromDefaultBranch(); }},
        {.command = Command::compareToBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Compare to Branch"),
         .shortcut = ctrlShift | Qt::Key_B,
         .enabled = withOtherBranches,
         .action = [](MenuCommands& menus) { menus.model.compareToBranch(); }},
        {.command = Command::mergeIntoCurrentBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Merge into Current Branch…"),
         .shortcut = ctrlShift | Qt::Key_M,
         .enabled = withOtherBranches,
         .action = [](MenuCommands& menus) { menus.model.mergeIntoCurrentBranch(); }},
        {.command = Command::squashAndMerge,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Squash and Merge into Current Branch…"),
         .shortcut = ctrlShift | Qt::Key_H,
         .enabled = never,
         .action = [](MenuCommands&) {}},
        {.command = Command::rebaseCurrentBranch,
         .menu = &MenuCommands::branch,
         .title = QT_TR_NOOP("Rebase Current Branch…"),
         .shortcut = ctrlShift | Qt::Key_E,
         .enabled = withOtherBranches,
         .action = [](MenuCommands& menus) { menus.model.rebaseCurrentBranch(); }},

        {.command = Command::aboutTandril,
         .menu = &MenuCommands::help,
         .title = QT_TR_NOOP("About Tandril"),
         .role = QAction::AboutRole,
         .action = [](MenuCommands& menus) { menus.model.setShowAboutSheet(true); }},
    };
    return table;
}

// The result of the search is dereferenced unchecked, so every Command value needs a row. Add the
// row together with the enumerator.
const MenuCommands::Row& MenuCommands::rowFor(Command command) {
    const std::vector<Row>& table = rows();
    return *std::find_if(table.begin(), table.end(),
                         [command](const Row& row) { return row.command == command; });
}

// The bar must already sit in its window, because bar->window() is read once here and the event
// filter later compares fields against it. The menus appear in the order in which the header
// declares their members, since that is the order of initialisation.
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
    for (const Row& row : rows()) {
        QMenu* menu = this->*row.menu;
        if (row.startsGroup)
            menu->addSeparator();
        // An item with a label function starts blank and gets its text from the update() that ends
        // the constructor.
        QAction* item = menu->addAction(row.title ? tr(row.title) : QString());
        item->setShortcut(row.shortcut);
        // A held key runs a command once, not once per repeat.
        item->setAutoRepeat(false);
        // Only the items meant for them go where a platform keeps settings, quit and about. Being the
        // application's, they answer their keys in any of its windows, as an application menu does.
        item->setMenuRole(row.role);
        if (row.role != QAction::NoRole)
            item->setShortcutContext(Qt::ApplicationShortcut);
        // Capturing the row by reference is sound because it refers to the element in the static
        // table, not to something local to the loop.
        connect(item, &QAction::triggered, this, [this, &row] { perform(row); });
        actions.insert(row.command, item);
    }

    // Followed at once, not when a menu opens: a shortcut acts on the state as it is now.
    connect(&model, &AppModel::changed, this, &MenuCommands::update);
    // The title of Open in Editor comes from the editor's name, which can change with the settings
    // while the model stays the same.
    connect(&defaults, &UserDefaults::changed, this, &MenuCommands::update);
    connect(&content, &ContentView::columnVisibilityChanged, this, &MenuCommands::update);
    // The editor's name also depends on what is installed, which nobody announces.
    for (QMenu* menu : {file, view, repository, branch, help})
        connect(menu, &QMenu::aboutToShow, this, &MenuCommands::update);
    // Installed on the application because a shortcut override goes to the widget with the focus,
    // not to this object. The filter therefore sees the events of every window.
    qApp->installEventFilter(this);
    update();
}

MenuCommands::~MenuCommands() = default;

// Follows the order of the table: settings, quit, about.
QList<QAction*> MenuCommands::applicationActions() const {
    QList<QAction*> found;
    for (const Row& row : rows()) {
        if (row.role != QAction::NoRole)
            found.append(actions.value(row.command));
    }
    return found;
}

// Static, so a key can be looked up without a menu bar.
QKeySequence MenuCommands::shortcut(Command command) {
    return rowFor(command).shortcut;
}

void MenuCommands::perform(const Row& row) {
    // The enabled state is current, but an action can still be triggered in code: hold to the same rule.
    if (row.enabled(model))
        row.action(*this);
}

// Works out every row again instead of tracking which state each one depends on, so a new row
// needs no connection of its own as long as it reads the sources already followed. Fixed titles
// are left as they are.
void MenuCommands::update() {
    for (const Row& row : rows()) {
        QAction* item = actions.value(row.command);
        if (row.label)
            item->setText(row.label(*this));
        item->setEnabled(row.enabled(model));
    }
}

// Qt sends a ShortcutOverride before it looks for a matching shortcut. If it is accepted, the key
// arrives as an ordinary key press. So Ctrl+Backspace in a line edit of this window deletes a
// word, and elsewhere in the window it can run Remove Repository.
bool MenuCommands::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !isEditableTextField(watched))
        return false;
    const auto* field = static_cast<QWidget*>(watched);
    // Fields in other windows are left alone. The cast to QKeyEvent relies on the type test above,
    // as a ShortcutOverride is delivered as a key event.
    if (field->window() != window || !isTextEditingKey(field, static_cast<QKeyEvent*>(event)))
        return false;
    // Both steps count: accepting claims the key for the field, and returning true ends the
    // handling of this event, so the field cannot change the answer.
    event->accept();
    return true;
}

} // namespace tandril
