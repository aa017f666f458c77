/*
 * Drives a real main window over a scratch Git repository and checks the menu bar: labels, order,
 * shortcuts, enabled states and what a command sets off in the model. Each test builds its own
 * MenuFixture and checks its `ready` flag before anything else, so no state passes from one test
 * or data row to the next. Tests that press keys first call showActive(), then send the keys to a
 * window handle, so that they pass through Qt's shortcut matching on their way to an action.
 * Effects are read back from the model, from the activities the fixture records, and from the
 * scripted dialogs and fake workspace that stand in for the desktop.
 */
#include "integrations/ExternalEditor.h"
#include "model/SidebarLayout.h"
#include "state/AppModel.h"
#include "support/AppModelTaskSeam.h"
#include "support/FakePlatform.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedServices.h"
#include "ui/changes/ChangesView.h"
#include "ui/changes/CommitBox.h"
#include "ui/sheets/Sheet.h"
#include "ui/sidebar/RepositorySidebar.h"
#include "ui/window/ContentView.h"
#include "ui/window/MainWindow.h"
#include "ui/window/MenuCommands.h"
#include "ui/window/RepositoryWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tandril;
using Command = MenuCommands::Command;

namespace {

// A Git repository on the branch "feature" with one changed file, beside "main", the default branch,
// and a local bare clone as its origin; a model that lists and shows it; and a main window over both.
struct MenuFixture {
    // The order of the Git steps shapes the state the tests rely on. The first commit exists
    // before the clone, so origin has "main"; "feature" is created after the fetch, so it exists
    // locally only; and the last write stays uncommitted, which gives the model its one changed
    // file.
    MenuFixture() {
        repository.write(QStringLiteral("notes.txt"), "first\n");
        repository.commitAll(QStringLiteral("First"));
        // Cloned into the origin folder itself: Git accepts an existing folder as the target only
        // while it is empty.
        test::runTool(QStringLiteral("git"), {"clone", "--bare", "--quiet", repository.path(), "."},
                      origin.path());
        repository.git({"remote", "add", "origin", origin.path()});
        repository.git({"fetch", "--quiet", "origin"});
        repository.git({"checkout", "--quiet", "-b", "feature"});
        repository.write(QStringLiteral("notes.txt"), "second\n");

        // Stored before the model is constructed, so that the model finds the repository in its
        // list from the start.
        scripted.defaults().setData(AppModel::defaultsKey, encodeRepositories({repository.repository()}));
        AppServices services = scripted.services();
        // The fixture keeps its own reference to the fake workspace, so a test can add installed
        // editors and read what was opened or revealed while the model uses the same object.
        services.workspace = workspace;
        model = std::make_unique<AppModel>(services);
        // The model is also the context object, so the connection ends with it. The lambda keeps
        // `this`, which stays valid because the fixture can be neither copied nor moved.
        QObject::connect(model.get(), &AppModel::activityChanged, model.get(),
                         [this] { activities.append(model->activity()); });
        // A failed QVERIFY here would leave the constructor but not the test that called it, so
        // the result is kept for the test to check. The diff is waited for separately, for up to
        // 30 seconds, and only once the model has gone idle.
        ready =
            test::waitUntilIdle(*model) && QTest::qWaitFor([this] { return !model->isLoadingDiff(); }, 30000);
        // Built last, over a model that has already loaded, so the menus start from settled state.
        window = std::make_unique<MainWindow>(*model, scripted.defaults());
    }
    ~MenuFixture() {
        // Nothing may still run in the folders when they go.
        test::waitUntilIdle(*model);
    }

    MenuCommands& menus() const { return *window->menuCommands(); }
    QAction* item(Command command) const { return menus().action(command); }
    // Shown and active, once the refresh that activating the application starts has ended.
    bool showActive() const {
        // Window shortcuts answer only in the active window, so keys sent before activation would
        // be lost. Waiting for idle matters as well: while the model is busy many items are
        // disabled and would ignore their keys.
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get()) && test::waitUntilIdle(*model);
    }

    // Members are initialised in the order they are declared, so this one seals the environment
    // before the repositories below are created and before any tool runs. The comma expression
    // calls the function and then yields true for the field.
    bool sealed = (test::sealEnvironment(), true);
    test::ScratchRepository repository{RepositoryKind::git};
    test::ScratchRepository origin{RepositoryKind::git, false};
    test::ScriptedServices scripted;
    std::shared_ptr<test::FakeWorkspace> workspace = std::make_shared<test::FakeWorkspace>();
    std::unique_ptr<AppModel> model;
    bool ready = false;
    // Every activity shown: an operation that fails at once has already been replaced by its refresh.
    QStringList activities;
    // Declared last and so destroyed first, while the model and the defaults it was built over
    // still exist.
    std::unique_ptr<MainWindow> window;
};

using StateChange = std::function<void(AppModel&)>;
using Outcome = std::function<void(MenuFixture&)>;

// Each menu as lines: an item's label and its shortcut ("Label\tCtrl+N"), "-" for a separator.
QStringList describe(const QMenu* menu) {
    // Items are listed in menu order, so comparing two such lists checks the order and the
    // separators along with the labels. An item without keys gives its label alone, with no
    // trailing tab.
    QStringList lines;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
            continue;
        }
        // PortableText spells the keys alike on every platform and in every language, as in
        // "Ctrl+Shift+N"; the native form would differ between them.
        const QString keys = action->shortcut().toString(QKeySequence::PortableText);
        lines.append(keys.isEmpty() ? action->text() : action->text() + QLatin1Char('\t') + keys);
    }
    return lines;
}

// The last component of the path, which is the name the expected "Refreshing …" activities and the
// question about removing a repository contain.
QString folderName(const test::ScratchRepository& repository) {
    return QFileInfo(repository.path()).fileName();
}

} // namespace

// Test data columns travel through QVariant, which needs these types known to the meta-type
// system. The macro specialises a Qt template, so it has to stand outside any other namespace.
Q_DECLARE_METATYPE(StateChange)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(MenuCommands::Command)

class MenuCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs private slots as tests in the order they are declared. A slot whose name ends
    // in `_data` is not a test: it fills the table for the test it is named after, which then runs
    // once for each row.
    void menusInOrderWithTheirShortcuts();
    void eachCommandHasItsItem_data();
    void eachCommandHasItsItem();
    void enabledStatesFollowTheModel_data();
    void enabledStatesFollowTheModel();
    void itemsReachTheModel_data();
    void itemsReachTheModel();
    void disabledItemsIgnoreTheirShortcuts();
    void editorLabelFollowsTheSetting();
    void textFieldKeepsItsEditingKeys();
    void sidebarHidesAndShows();
    void applicationCommandsAnswerInEveryWindow();
    void applicationCommandsAnswerWhileASheetIsOpen();
};

void MenuCommandsTest::menusInOrderWithTheirShortcuts() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    QStringList titles;
    for (const QAction* menu : fixture.window->menuBar()->actions())
        titles.append(menu->text());
    // The expected list sits in parentheses because QCOMPARE is a macro: the commas between the
    // braces would otherwise split it into several arguments. The ampersands are the mnemonic
    // marks of the menu titles and are part of the raw text.
    QCOMPARE(titles, (QStringList{"&File", "&View", "&Repository", "&Branch", "&Help"}));

    const MenuCommands& menus = fixture.menus();
    QCOMPARE(
        describe(menus.fileMenu()),
        (QStringList{"New Repository…\tCtrl+N", "-", "Add Local Repository…\tCtrl+O",
                     "Clone Repository…\tCtrl+Shift+O", "-", "Settings…\tCtrl+,", "Quit Tandril\tCtrl+Q"}));
    QCOMPARE(describe(menus.viewMenu()), (QStringList{"Hide Sidebar\tCtrl+Alt+S"}));
    // "Repository Settings…" has no keys, so it appears without a tab; itemsReachTheModel() has to
    // trigger such an item directly.
    QCOMPARE(describe(menus.repositoryMenu()),
             (QStringList{"Push\tCtrl+P", "Pull\tCtrl+Shift+P", "Fetch\tCtrl+Shift+T",
                          "Remove Repository…\tCtrl+Backspace", "-", "Open in Terminal\tCtrl+`",
                          "Show in Finder\tCtrl+Shift+F", "Open in Editor\tCtrl+Shift+A",
                          "Open With…\tCtrl+Alt+Shift+A", "-", "Refresh\tCtrl+R", "Repository Settings…"}));
    // "Update from main" is built from the default branch of the fixture's repository, so this
    // line depends on that branch being "main".
    QCOMPARE(describe(menus.branchMenu()),
             (QStringList{"New Branch…\tCtrl+Shift+N", "Rename…\tCtrl+Shift+R", "Delete…\tCtrl+Shift+D", "-",
                          "Discard All Changes…\tCtrl+Shift+Backspace", "Stash All Changes\tCtrl+Shift+S",
                          "-", "Update from main\tCtrl+Shift+U", "Compare to Branch\tCtrl+Shift+B",
                          "Merge into Current Branch…\tCtrl+Shift+M",
                          "Squash and Merge into Current Branch…\tCtrl+Shift+H",
                          "Rebase Current Branch…\tCtrl+Shift+E"}));
    QCOMPARE(describe(menus.helpMenu()), (QStringList{"About Tandril"}));

    // The label follows the default branch; a name is shown as it is, never as a mnemonic.
    AppModelTaskSeam::setDefaultBranch(*fixture.model, QStringLiteral("R&D"));
    // Unless it is set explicitly, iconText() is the text with its mnemonic marks removed. A label
    // written as "R&D" would come back as "RD"; only one escaped as "R&&D" comes back as "R&D",
    // which makes this comparison a check of the escaping.
    QCOMPARE(fixture.item(Command::updateFromDefaultBranch)->iconText(), QStringLiteral("Update from R&D"));
}

void MenuCommandsTest::eachCommandHasItsItem_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QAction::MenuRole>("role");

    // The label serves as both row name and expected text, and is read as UTF-8 because many
    // labels end in the single character "…". Rows expect NoRole unless told otherwise. QAction's
    // own default is a heuristic by label, under which macOS could move an item such as
    // "Repository Settings…" into the application menu.
    const auto row = [](Command command, const char* label, QAction::MenuRole role = QAction::NoRole) {
        QTest::newRow(label) << command << QString::fromUtf8(label) << role;
    };
    row(Command::newRepository, "New Repository…");
    row(Command::addLocalRepository, "Add Local Repository…");
    row(Command::cloneRepository, "Clone Repository…");
    row(Command::settings, "Settings…", QAction::PreferencesRole);
    row(Command::quit, "Quit Tandril", QAction::QuitRole);
    row(Command::toggleSidebar, "Hide Sidebar");
    row(Command::push, "Push");
    row(Command::pull, "Pull");
    row(Command::fetch, "Fetch");
    row(Command::removeRepository, "Remove Repository…");
    row(Command::openInTerminal, "Open in Terminal");
    row(Command::showInFinder, "Show in Finder");
    row(Command::openInEditor, "Open in Editor");
    row(Command::openWith, "Open With…");
    row(Command::refresh, "Refresh");
    row(Command::repositorySettings, "Repository Settings…");
    row(Command::newBranch, "New Branch…");
    row(Command::renameBranch, "Rename…");
    row(Command::deleteBranch, "Delete…");
    row(Command::discardAllChanges, "Discard All Changes…");
    row(Command::stashAllChanges, "Stash All Changes");
    row(Command::updateFromDefaultBranch, "Update from main");
    row(Command::compareToBranch, "Compare to Branch");
    row(Command::mergeIntoCurrentBranch, "Merge into Current Branch…");
    row(Command::squashAndMerge, "Squash and Merge into Current Branch…");
    row(Command::rebaseCurrentBranch, "Rebase Current Branch…");
    row(Command::aboutTandril, "About Tandril", QAction::AboutRole);
}

// The item a command names is the one its label shows, with the keys the command is pressed by; only the
// items meant for them go where a platform keeps settings, quit and about.
void MenuCommandsTest::eachCommandHasItsItem() {
    QFETCH(Command, command);
    QFETCH(QString, label);
    QFETCH(QAction::MenuRole, role);
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    const QAction* item = fixture.item(command);
    // Stops the test before the lines below dereference a command without an item.
    QVERIFY(item);
    // iconText() drops mnemonic marks and a run of three dots, but keeps the single character "…",
    // so the labels in the table still match in full.
    QCOMPARE(item->iconText(), label);
    // Ties the item to the static lookup that other tests use to decide which keys to press. For a
    // command without keys both sides are empty sequences.
    QCOMPARE(item->shortcut(), MenuCommands::shortcut(command));
    QCOMPARE(item->menuRole(), role);
    // A held key runs a command once, not once per repeat.
    QVERIFY(!item->autoRepeat());
}

// Each row pairs a change to the model with the complete list of items expected to be disabled
// afterwards. The labels must be in menu order, since the lists are compared element by element.
void MenuCommandsTest::enabledStatesFollowTheModel_data() {
    QTest::addColumn<StateChange>("change");
    QTest::addColumn<QStringList>("disabled");

    // The whole Repository menu, for the row in which no repository is selected.
    const QStringList repositoryMenu{"Push",
                                     "Pull",
                                     "Fetch",
                                     "Remove Repository…",
                                     "Open in Terminal",
                                     "Show in Finder",
                                     "Open in Editor",
                                     "Open With…",
                                     "Refresh",
                                     "Repository Settings…"};
    // Part of the expected list in each row, even when everything else is at hand: this item has
    // no state in which it is enabled.
    const QString squash = QStringLiteral("Squash and Merge into Current Branch…");
    QTest::newRow("everything at hand") << StateChange([](AppModel&) {}) << QStringList{squash};
    // "Rename…" and "Stash All Changes" are absent from the expected list: taking away the
    // selection alone does not disable them here.
    QTest::newRow("no repository") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setSelectedRepository(model, {});
    }) << repositoryMenu + QStringList{"New Branch…", "Update from main", squash};
    // Items that hand a path to another application, such as "Open in Terminal" or "Show in
    // Finder", are absent from the list: they stay usable while an operation runs.
    QTest::newRow("busy") << StateChange([](AppModel& model) { AppModelTaskSeam::setIsBusy(model, true); })
                          << QStringList{"Push",
                                         "Pull",
                                         "Fetch",
                                         "Remove Repository…",
                                         "Refresh",
                                         "Repository Settings…",
                                         "New Branch…",
                                         "Rename…",
                                         "Delete…",
                                         "Discard All Changes…",
                                         "Stash All Changes",
                                         "Update from main",
                                         "Compare to Branch",
                                         "Merge into Current Branch…",
                                         squash,
                                         "Rebase Current Branch…"};
    QTest::newRow("no remote paths") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setRemotePaths(model, {});
    }) << QStringList{"Push", "Pull", "Fetch", squash};
    // Updating the default branch from itself makes no sense, so with "main" active only that item
    // joins the one disabled throughout.
    QTest::newRow("current branch is the default") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setActiveBookmark(model, QStringLiteral("main"));
    }) << QStringList{"Update from main", squash};
    // The active bookmark outranks the branch: "feature" is still active, so "Update from main"
    // stays enabled although the branch is now "main".
    QTest::newRow("active bookmark named otherwise, branch is the default")
        << StateChange([](AppModel& model) { AppModelTaskSeam::setBranch(model, QStringLiteral("main")); })
        << QStringList{squash};
    // Without an active bookmark the branch name decides, and "main" disables the update.
    // "Rename…" and "Delete…" go too, as they act on an active bookmark.
    QTest::newRow("no active bookmark, branch is the default") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setActiveBookmark(model, std::nullopt);
        AppModelTaskSeam::setBranch(model, QStringLiteral("main"));
    }) << QStringList{"Rename…", "Delete…", "Update from main", squash};
    // Branch names are compared with regard to case: "Main" is not "main", so the update stays
    // enabled.
    QTest::newRow("default branch differs only in case") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setActiveBookmark(model, QStringLiteral("Main"));
    }) << QStringList{squash};
    // Keeps one of the fixture's two bookmarks. Comparing, merging and rebasing need a second
    // branch to work with, so they are disabled.
    QTest::newRow("fewer than two bookmarks") << StateChange([](AppModel& model) {
        AppModelTaskSeam::setBookmarks(model, {model.bookmarks().first()});
    }) << QStringList{"Compare to Branch", "Merge into Current Branch…", squash, "Rebase Current Branch…"};
    QTest::newRow("no changed files")
        << StateChange([](AppModel& model) { AppModelTaskSeam::setFiles(model, {}); })
        << QStringList{"Discard All Changes…", "Stash All Changes", squash};
}

void MenuCommandsTest::enabledStatesFollowTheModel() {
    QFETCH(StateChange, change);
    QFETCH(QStringList, disabled);
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    // These checks pin down the starting point that the rows assume: a branch other than the
    // default, two bookmarks, a remote and a changed file. If one were lacking, items would be
    // disabled for reasons the row does not name.
    QCOMPARE(fixture.model->activeBookmark(), QStringLiteral("feature"));
    QCOMPARE(fixture.model->bookmarks().size(), 2);
    QVERIFY(!fixture.model->remotePaths().isEmpty());
    QVERIFY(!fixture.model->files().isEmpty());

    change(*fixture.model);
    // No menu was opened: the states follow the change itself.
    QStringList shownDisabled;
    // The menus are walked in the order of the menu bar, so a row's list has to name Repository
    // items before Branch items.
    for (QMenu* menu :
         {fixture.menus().fileMenu(), fixture.menus().viewMenu(), fixture.menus().repositoryMenu(),
          fixture.menus().branchMenu(), fixture.menus().helpMenu()}) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->isEnabled())
                shownDisabled.append(action->iconText());
        }
    }
    QCOMPARE(shownDisabled, disabled);
    // The "busy" row leaves this flag set, and the fixture's destructor waits for the model to go
    // idle.
    AppModelTaskSeam::setIsBusy(*fixture.model, false);
}

// Each row names a command and a function that checks its effect. An empty function means that the
// checks in itemsReachTheModel() itself cover that command.
void MenuCommandsTest::itemsReachTheModel_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<Outcome>("outcome");

    // The helpers capture their text by value, because the returned function runs long after this
    // one has ended. Asking for exactly one alert also catches a command that asks twice.
    const auto alertAsked = [](const QString& message) {
        return Outcome([message](MenuFixture& fixture) {
            QCOMPARE(fixture.scripted.dialogs->alerts.size(), 1);
            QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText, message);
        });
    };
    // Searches the recorded activities rather than the current one, which a quick failure may
    // already have replaced. Nothing waits between the keys and this check, so the title has to be
    // announced while the key events are handled. On failure the message lists what was recorded.
    const auto operationStarted = [](const QString& title) {
        return Outcome([title](MenuFixture& fixture) {
            QVERIFY2(fixture.activities.contains(title), qPrintable(fixture.activities.join(u'|')));
        });
    };
    const auto openPanelShown = [](const QString& title) {
        return Outcome([title](MenuFixture& fixture) {
            QCOMPARE(fixture.scripted.dialogs->openPanels.size(), 1);
            QCOMPARE(fixture.scripted.dialogs->openPanels.first().title, title);
        });
    };

    QTest::newRow("New Repository…") << Command::newRepository << Outcome([](MenuFixture& fixture) {
        QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText, QStringLiteral("Create a Repository"));
        // Ctrl+N creates a repository and opens no window.
        const QWidgetList windows = QApplication::topLevelWidgets();
        // topLevelWidgets() also returns hidden windows and those of other types, so the cast
        // picks out main windows; the one counted is the fixture's own.
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](const QWidget* widget) { return qobject_cast<const MainWindow*>(widget); }),
                 1);
    });
    QTest::newRow("Add Local Repository…")
        << Command::addLocalRepository << openPanelShown("Choose a Mercurial or Git Repository");
    QTest::newRow("Clone Repository…")
        << Command::cloneRepository
        << Outcome([](MenuFixture& fixture) { QVERIFY(fixture.model->showCloneSheet()); });
    QTest::newRow("Settings…") << Command::settings << Outcome();
    QTest::newRow("Quit Tandril") << Command::quit << Outcome([](MenuFixture& fixture) {
        QVERIFY(!fixture.window->isVisible());
    });
    QTest::newRow("Push") << Command::push << operationStarted("Pushing commits");
    QTest::newRow("Pull") << Command::pull << operationStarted("Pulling and updating");
    QTest::newRow("Fetch") << Command::fetch << operationStarted("Fetching commits");
    // The alert is answered "Cancel", so the repository must still be in the list after the
    // question.
    QTest::newRow("Remove Repository…") << Command::removeRepository << Outcome([](MenuFixture& fixture) {
        QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText,
                 QStringLiteral("Remove “%1” from Tandril?").arg(folderName(fixture.repository)));
        QCOMPARE(fixture.model->repositories().size(), 1);
    });
    QTest::newRow("Open in Terminal") << Command::openInTerminal << Outcome([](MenuFixture& fixture) {
        // The sealed open command does not exist: the launch fails under the terminal's title.
        QVERIFY(fixture.model->presentedError());
        QCOMPARE(fixture.model->presentedError()->title, QStringLiteral("Open in Terminal"));
    });
    // One entry per call, each holding the URLs of that call: a single call with a single folder
    // is expected.
    QTest::newRow("Show in Finder") << Command::showInFinder << Outcome([](MenuFixture& fixture) {
        QCOMPARE(fixture.workspace->revealed,
                 QList<QList<QUrl>>{{QUrl::fromLocalFile(fixture.repository.path())}});
    });
    // The row name leaves the editor out because the item's label changes with the editor in use.
    QTest::newRow("Open in …") << Command::openInEditor << Outcome([](MenuFixture& fixture) {
        // The selected changed file, in the editor installed.
        QCOMPARE(fixture.workspace->opened.size(), 1);
        QCOMPARE(fixture.workspace->opened.first().urls,
                 {QUrl::fromLocalFile(fixture.repository.filePath(QStringLiteral("notes.txt")))});
        // Compared with the entry itemsReachTheModel() puts into `installed` before it presses the
        // keys.
        QCOMPARE(fixture.workspace->opened.first().application,
                 fixture.workspace->installed.value(QStringLiteral("com.microsoft.VSCode")));
    });
    QTest::newRow("Open With…") << Command::openWith << openPanelShown("Choose an Editor or Executable");
    QTest::newRow("Refresh") << Command::refresh << Outcome();
    QTest::newRow("Repository Settings…")
        << Command::repositorySettings
        << Outcome([](MenuFixture& fixture) { QVERIFY(fixture.model->showRemoteSheet()); });
    QTest::newRow("New Branch…") << Command::newBranch << alertAsked("New Branch");
    QTest::newRow("Rename…") << Command::renameBranch << alertAsked("Rename Branch");
    QTest::newRow("Delete…") << Command::deleteBranch << alertAsked("Delete Branch?");
    QTest::newRow("Discard All Changes…") << Command::discardAllChanges << Outcome([](MenuFixture& fixture) {
        QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText,
                 QStringLiteral("Discard All Changes?"));
        // The file still holds its uncommitted text, so asking alone discards nothing.
        QCOMPARE(fixture.repository.read(QStringLiteral("notes.txt")), QByteArray("second\n"));
    });
    QTest::newRow("Stash All Changes")
        << Command::stashAllChanges << operationStarted("Stashing all changes");
    QTest::newRow("Update from main")
        << Command::updateFromDefaultBranch << operationStarted("Updating from main");
    QTest::newRow("Compare to Branch") << Command::compareToBranch << alertAsked("Compare to Branch");
    QTest::newRow("Merge into Current Branch…")
        << Command::mergeIntoCurrentBranch << alertAsked("Merge into Current Branch");
    QTest::newRow("Rebase Current Branch…")
        << Command::rebaseCurrentBranch << alertAsked("Rebase Current Branch");
    // Disabled in every state, so there is no effect to look for; itemsReachTheModel() checks
    // instead that nothing happened.
    QTest::newRow("Squash and Merge into Current Branch…") << Command::squashAndMerge << Outcome();
    QTest::newRow("About Tandril") << Command::aboutTandril << Outcome([](MenuFixture& fixture) {
        QVERIFY(fixture.model->showAboutSheet());
    });
}

void MenuCommandsTest::itemsReachTheModel() {
    QFETCH(Command, command);
    QFETCH(Outcome, outcome);
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    // Gives "Open in Editor" an application to launch; the row for that command expects this URL.
    fixture.workspace->installed.insert(
        QStringLiteral("com.microsoft.VSCode"),
        QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/code.desktop")));
    QVERIFY(fixture.showActive());
    QSignalSpy settings(fixture.window.get(), &MainWindow::settingsRequested);
    const QString refreshing = QStringLiteral("Refreshing ") + folderName(fixture.repository);

    // Activating the window may already have recorded a "Refreshing …" activity. Left in the list,
    // it would let the refresh row pass without the command having run.
    fixture.activities.clear();
    // Every confirmation and panel is answered "Cancel": nothing may change.
    const QKeySequence keys = MenuCommands::shortcut(command);
    // Commands without keys, such as "About Tandril", are triggered directly. The others go
    // through the window as real key presses, which also tests that the shortcut is registered and
    // not ambiguous.
    if (keys.isEmpty())
        fixture.item(command)->trigger();
    else
        QTest::keySequence(fixture.window->windowHandle(), keys);

    // Calling an empty std::function would throw, and some rows carry one.
    if (outcome)
        outcome(fixture);
    // A failed check inside the outcome returns from that function only, so the failure has to be
    // looked up here to end the test.
    if (QTest::currentTestFailed())
        return;
    // Checked for every command, so a shortcut that opened the settings by mistake would show up
    // in its own row.
    QCOMPARE(settings.size(), command == Command::settings ? 1 : 0);
    if (command == Command::refresh)
        QVERIFY(fixture.activities.contains(refreshing));
    if (command == Command::squashAndMerge) {
        // An empty action, and no shortcut reaches anything else.
        QVERIFY2(fixture.activities.isEmpty(), qPrintable(fixture.activities.join(u'|')));
        QVERIFY(fixture.scripted.dialogs->alerts.isEmpty());
    }
}

void MenuCommandsTest::disabledItemsIgnoreTheirShortcuts() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    QVERIFY(fixture.showActive());
    // Busy as an operation makes it, and no menu was opened since.
    AppModelTaskSeam::setIsBusy(*fixture.model, true);
    // Between them these would leave a trace in both places checked below: stashing and refreshing
    // announce an activity, while removing a repository asks an alert.
    for (Command command : {Command::stashAllChanges, Command::removeRepository, Command::refresh})
        QTest::keySequence(fixture.window->windowHandle(), MenuCommands::shortcut(command));
    QVERIFY(fixture.model->activity().isEmpty());
    QVERIFY(fixture.scripted.dialogs->alerts.isEmpty());
    // Items that stay enabled while busy still answer.
    QTest::keySequence(fixture.window->windowHandle(), MenuCommands::shortcut(Command::showInFinder));
    // Also proves that keys do reach the window, so the silence before it comes from the disabled
    // items and not from a lost focus.
    QCOMPARE(fixture.workspace->revealed.size(), 1);
    AppModelTaskSeam::setIsBusy(*fixture.model, false);
}

void MenuCommandsTest::editorLabelFollowsTheSetting() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    // The same action is kept throughout the test: its label changes in place, and the item is not
    // replaced.
    QAction* open = fixture.item(Command::openInEditor);
    // Nothing installed: the custom editor, which has no path yet.
    QCOMPARE(open->iconText(), QStringLiteral("Open in Editor"));

    // Installed while the application runs: the menu finds it when it opens.
    fixture.workspace->installed.insert(QStringLiteral("com.sublimetext.4"),
                                        QUrl::fromLocalFile(QStringLiteral("/apps/sublime_text.desktop")));
    // Emitting the signal stands for opening the menu, without a popup that would grab the input.
    Q_EMIT fixture.menus().repositoryMenu()->aboutToShow();
    QCOMPARE(open->iconText(), QStringLiteral("Open in Sublime Text"));

    // A choice made elsewhere, as the settings window makes it: the label follows without a menu opening.
    fixture.workspace->installed.insert(QStringLiteral("com.microsoft.VSCode"),
                                        QUrl::fromLocalFile(QStringLiteral("/apps/code.desktop")));
    // Both editors are installed by now, so it is the stored choice that decides. The label is
    // compared at once, with no wait: it has to change during the write to the defaults.
    fixture.scripted.defaults().setString(ExternalEditor::selectionKey, QStringLiteral("vsCode"));
    QCOMPARE(open->iconText(), QStringLiteral("Open in VS Code"));
}

void MenuCommandsTest::textFieldKeepsItsEditingKeys() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    QVERIFY(fixture.showActive());
    RepositoryWorkspace* workspace = nullptr;
    // The cast gives null until the detail area holds a workspace, so this both waits and fetches
    // the pointer. The extra parentheses mark the assignment as intended.
    QTRY_VERIFY((workspace = qobject_cast<RepositoryWorkspace*>(fixture.window->content()->detail())));
    QLineEdit* summary = workspace->changesView()->commitBox()->summaryField();
    summary->setFocus();
    QTRY_VERIFY(summary->hasFocus());
    QTest::keyClicks(summary, QStringLiteral("Fix the menu"));
    // Shows that typing in the field reaches the model before the editing keys are tried.
    QCOMPARE(fixture.model->commitSummary(), QStringLiteral("Fix the menu"));

    // Ctrl+Backspace deletes a word; "Remove Repository…" does not ask.
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
    // The last word goes and the space before it stays: twelve characters become eight.
    QCOMPARE(summary->text(), QStringLiteral("Fix the "));
    // Ctrl+Shift+Backspace edits too; "Discard All Changes…" does not ask.
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_Backspace,
                    Qt::ControlModifier | Qt::ShiftModifier);
    // How much this key deletes is left open; the text only has to become shorter than those eight
    // characters.
    QVERIFY(summary->text().size() < QStringLiteral("Fix the ").size());
    QVERIFY(fixture.scripted.dialogs->alerts.isEmpty());
    QCOMPARE(fixture.model->repositories().size(), 1);

    // So does the description's editor.
    QPlainTextEdit* description = workspace->changesView()->commitBox()->descriptionEditor();
    description->setFocus();
    QTRY_VERIFY(description->hasFocus());
    QTest::keyClicks(description, QStringLiteral("Longer text"));
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(description->toPlainText(), QStringLiteral("Longer "));
    QVERIFY(fixture.scripted.dialogs->alerts.isEmpty());
    // The description has no use for Ctrl+Shift+Backspace: there it is the menu's, and asks.
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_Backspace,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(description->toPlainText(), QStringLiteral("Longer "));
    QCOMPARE(fixture.scripted.dialogs->alerts.size(), 1);
    QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText, QStringLiteral("Discard All Changes?"));
    // Emptied so that the count of one further down stands for the next question alone.
    fixture.scripted.dialogs->alerts.clear();

    // A key the field does not edit with still runs its command.
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(fixture.model->activity(), QStringLiteral("Refreshing ") + folderName(fixture.repository));
    // The refresh makes the model busy, and a busy model disables "Remove Repository…": without
    // this wait the Ctrl+Backspace below could be ignored.
    QVERIFY(test::waitUntilIdle(*fixture.model));

    // Outside the field the same keys are the menu's.
    fixture.window->content()->sidebar()->setFocus();
    QTRY_VERIFY(!summary->hasFocus());
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_Backspace, Qt::ControlModifier);
    // The same Ctrl+Backspace that deleted a word in the fields now asks, because the sidebar does
    // not claim it for editing.
    QCOMPARE(fixture.scripted.dialogs->alerts.size(), 1);
    QCOMPARE(fixture.scripted.dialogs->alerts.first().messageText,
             QStringLiteral("Remove “%1” from Tandril?").arg(folderName(fixture.repository)));
}

void MenuCommandsTest::sidebarHidesAndShows() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    // Sized before it is shown, to leave room for the two columns set below: 260 and 940 make
    // 1200.
    fixture.window->resize(1200, 800);
    QVERIFY(fixture.showActive());
    ContentView* content = fixture.window->content();
    QWidget* sidebar = content->sidebar();
    QCOMPARE(content->columnVisibility(), ContentView::ColumnVisibility::all);
    // Widths are polled because a layout may settle only once the event loop has run.
    QTRY_COMPARE(sidebar->width(), ContentView::sidebarIdealWidth);
    // Moves the divider as a drag would, which gives the sidebar a known width for the end of the
    // test to compare with.
    content->splitter()->setSizes({260, 940});
    QTRY_COMPARE(sidebar->width(), 260);

    QAction* toggle = fixture.item(Command::toggleSidebar);
    // The keys are spelled out here instead of being looked up, and match the "Ctrl+Alt+S" shown
    // in the View menu.
    QTest::keyClick(fixture.window->windowHandle(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(content->columnVisibility(), ContentView::ColumnVisibility::detailOnly);
    QVERIFY(sidebar->isHidden());
    QCOMPARE(toggle->text(), QStringLiteral("Show Sidebar"));
    // The hidden sidebar leaves no gap: the detail takes the whole width of the content.
    QTRY_COMPARE(content->detail()->width(), content->width());

    // Shown again at the width it had.
    toggle->trigger();
    QCOMPARE(content->columnVisibility(), ContentView::ColumnVisibility::all);
    QCOMPARE(toggle->text(), QStringLiteral("Hide Sidebar"));
    QTRY_VERIFY(sidebar->isVisible());
    QTRY_COMPARE(sidebar->width(), 260);
}

// Settings, quit and about are the application's, not the main window's: they answer their keys in any of
// its windows (the settings window, say), while a repository's commands stay with the main window.
void MenuCommandsTest::applicationCommandsAnswerInEveryWindow() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    QVERIFY(fixture.showActive());
    QSignalSpy settings(fixture.window.get(), &MainWindow::settingsRequested);
    // Without a parent this is a window of its own, with no tie to the main window or its menus.
    QWidget other;
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Cleared after the switch of windows, so that a refresh found below could only come from the
    // keys pressed in the other window.
    fixture.activities.clear();

    QTest::keySequence(other.windowHandle(), MenuCommands::shortcut(Command::refresh));
    // Gives a refresh, had one started, time to appear before its absence is checked.
    QVERIFY(test::waitUntilIdle(*fixture.model));
    QVERIFY(!fixture.activities.contains(QStringLiteral("Refreshing ") + folderName(fixture.repository)));
    QTest::keySequence(other.windowHandle(), MenuCommands::shortcut(Command::settings));
    QCOMPARE(settings.size(), 1);
    // Pressed last, since quitting closes the main window that the earlier checks need.
    QTest::keySequence(other.windowHandle(), MenuCommands::shortcut(Command::quit));
    QTRY_VERIFY(!fixture.window->isVisible());
}

// A sheet blocks its window and the window's menus with it; the application's commands answer all the same,
// and quitting ends the sheet as its Cancel would.
void MenuCommandsTest::applicationCommandsAnswerWhileASheetIsOpen() {
    MenuFixture fixture;
    QVERIFY(fixture.ready);
    QVERIFY(fixture.showActive());
    QSignalSpy settings(fixture.window.get(), &MainWindow::settingsRequested);
    // Opened through the model, not the menu, so the test does not depend on the clone command's
    // own item.
    fixture.model->setShowCloneSheet(true);
    // The content shows the sheet in response to the model, so it is polled for before the pointer
    // is taken.
    QTRY_VERIFY(fixture.window->content()->shownSheet(ContentView::SheetKind::clone));
    Sheet* sheet = fixture.window->content()->shownSheet(ContentView::SheetKind::clone);
    QTRY_VERIFY(sheet->isVisible());
    // The sheet is a window of its own and has to be the active one for its keys to be matched
    // against shortcuts.
    sheet->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet));

    QTest::keySequence(sheet->windowHandle(), MenuCommands::shortcut(Command::settings));
    QCOMPARE(settings.size(), 1);
    QTest::keySequence(sheet->windowHandle(), MenuCommands::shortcut(Command::quit));
    QTRY_VERIFY(!fixture.window->isVisible());
    // Both sides have to agree that the sheet is gone: a flag left set in the model would still
    // ask for a sheet that is no longer shown. The sheet is looked up again instead of using the
    // earlier pointer, which may not outlive the quit.
    QVERIFY(!fixture.model->showCloneSheet());
    QVERIFY(!fixture.window->content()->shownSheet(ContentView::SheetKind::clone));
}

// Supplies main() with an application object and runs the slots above. The include below is needed
// because a class with Q_OBJECT is defined in this source file, so its generated code has to be
// compiled along with it.
QTEST_MAIN(MenuCommandsTest)
#include "tst_MenuCommands.moc"
