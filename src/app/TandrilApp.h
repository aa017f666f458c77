#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace tandril {

class AppModel;
class MainWindow;
class SettingsView;

// The application: it owns the one AppModel of the process, made the first time anything asks for it and
// kept until the process ends, opens main windows over it and keeps the one settings window.
class TandrilApp : public QObject {
    Q_OBJECT

public:
    using ModelFactory = std::function<std::unique_ptr<AppModel>()>;

    // The model is not made here: initialModel runs once, the first time model() is called.
    TandrilApp();
    explicit TandrilApp(ModelFactory initialModel);
    ~TandrilApp() override;

    // The model, made once on first use.
    AppModel& model();
    // The model over this desktop's services: it loads the stored repositories and settings, selects a
    // repository and starts its refresh.
    static std::unique_ptr<AppModel> makeModel();

    // A new main window over the model; it deletes itself when closed, and that ends the application.
    MainWindow* mainWindowContent();

    // The settings window, once it has been asked for.
    SettingsView* settingsWindow() const { return settings.get(); }

public Q_SLOTS:
    // Opens the settings window, or brings it to the front when it is already open.
    void showSettings();
    // Another launch of Tandril asked for it: the main window comes to the front, out of the dock if it was
    // minimised, with a sheet or the settings window over it staying where it is.
    void bringForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModelFactory initialModel;
    std::unique_ptr<AppModel> state;
    // Declared after the model, so that it goes before the model it shows.
    std::unique_ptr<SettingsView> settings;
    // The main window made last, while it lives.
    QPointer<MainWindow> mainWindow;
};

} // namespace tandril
