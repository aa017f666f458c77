#pragma once

#include "ui/window/ContentView.h"

#include <QMainWindow>

namespace tandril {

class AppModel;
class UserDefaults;

// One main window: its content is a ContentView with every column shown, which cannot be made smaller
// than 940 × 620, under the unified toolbar that the selected repository's workspace brings. The menu
// commands join the window here once they exist.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize minimumContentSize{940, 620};

    MainWindow(AppModel& model, UserDefaults& defaults,
               ContentView::WorkspaceFactory workspace = ContentView::defaultWorkspace(),
               QWidget* parent = nullptr);

    ContentView* content() const { return contentView; }

private:
    ContentView* contentView;
};

} // namespace tandril
