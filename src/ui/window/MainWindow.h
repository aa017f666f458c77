#pragma once

#include "ui/window/ContentView.h"

#include <QMainWindow>

namespace tandril {

class AppModel;
class MenuCommands;
class UserDefaults;

// One main window: the menu bar, then its content, a ContentView with every column shown, under the unified
// toolbar that the selected repository's workspace brings. The window cannot be made smaller than
// 940 × 620 whatever it shows, and it never grows by itself: what the content shows fits that size.
// "Quit Tandril" closes the window. It comes back at the size and place it had when the application
// last quit; the first time at its minimum size, centred on the screen.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize minimumWindowSize{940, 620};
    // Where the window's size and place are kept between launches.
    static inline const QString geometryKey = QStringLiteral("mainWindowGeometry.v1");

    MainWindow(AppModel& model, UserDefaults& defaults,
               ContentView::WorkspaceFactory workspace = ContentView::defaultWorkspace(),
               QWidget* parent = nullptr);

    ContentView* content() const { return contentView; }
    MenuCommands* menuCommands() const { return menus; }

Q_SIGNALS:
    // "Settings…": the application shows its settings window.
    void settingsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void restoreSavedGeometry();
    void saveCurrentGeometry();

    UserDefaults& defaults;
    ContentView* contentView;
    MenuCommands* menus;
};

} // namespace tandril
