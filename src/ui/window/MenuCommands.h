#pragma once

#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tandril {

class AppModel;
class ContentView;
class UserDefaults;

// The menu bar of a main window: File, View, Repository, Branch and Help. Every item calls an AppModel
// member or sets one of its sheet flags; labels and enabled states are worked out again on every change
// the model publishes and on every change of the editor setting, so a shortcut never runs a command whose
// item shows as disabled. Each command is one row of a table, which holds its place, title, shortcut,
// enabled rule and action.
class MenuCommands : public QObject {
    Q_OBJECT

public:
    enum class Command {
        newRepository,
        addLocalRepository,
        cloneRepository,
        settings,
        quit,
        toggleSidebar,
        push,
        pull,
        fetch,
        removeRepository,
        openInTerminal,
        showInFinder,
        openInEditor,
        openWith,
        refresh,
        repositorySettings,
        newBranch,
        renameBranch,
        deleteBranch,
        discardAllChanges,
        stashAllChanges,
        updateFromDefaultBranch,
        compareToBranch,
        mergeIntoCurrentBranch,
        squashAndMerge,
        rebaseCurrentBranch,
        aboutTandril,
    };

    // Fills the bar; the sidebar item hides and shows the content's sidebar column.
    MenuCommands(AppModel& model, UserDefaults& defaults, QMenuBar* bar, ContentView& content,
                 QObject* parent = nullptr);
    ~MenuCommands() override;

    QAction* action(Command command) const { return actions.value(command); }
    // Settings, quit and about: the application's, not the window's.
    QList<QAction*> applicationActions() const;
    QMenu* fileMenu() const { return file; }
    QMenu* viewMenu() const { return view; }
    QMenu* repositoryMenu() const { return repository; }
    QMenu* branchMenu() const { return branch; }
    QMenu* helpMenu() const { return help; }

    static QKeySequence shortcut(Command command);

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();

protected:
    // Keeps a text field's own editing keys (Ctrl+Backspace deletes a word) from running a menu command.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row;
    // The rows in the menus' order.
    static const std::vector<Row>& rows();
    static const Row& rowFor(Command command);

    void perform(const Row& row);
    void update();

    AppModel& model;
    UserDefaults& defaults;
    ContentView& content;
    QWidget* window;
    QMenu* file;
    QMenu* view;
    QMenu* repository;
    QMenu* branch;
    QMenu* help;
    QMap<Command, QAction*> actions;
};

} // namespace tandril
