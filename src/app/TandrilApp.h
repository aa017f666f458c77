#pragma once

#include <functional>
#include <memory>

namespace tandril {

class AppModel;
class MainWindow;

// The application: it owns the one AppModel of the process, made the first time anything asks for it and
// kept until the process ends, and opens main windows over it.
class TandrilApp {
public:
    using ModelFactory = std::function<std::unique_ptr<AppModel>()>;

    // The model is not made here: initialModel runs once, the first time model() is called.
    TandrilApp();
    explicit TandrilApp(ModelFactory initialModel);
    ~TandrilApp();

    // The model, made once on first use.
    AppModel& model();
    // The model over this desktop's services: it loads the stored repositories and settings, selects a
    // repository and starts its refresh.
    static std::unique_ptr<AppModel> makeModel();

    // A new main window over the model; it deletes itself when closed, and that ends the application.
    MainWindow* mainWindowContent();

private:
    ModelFactory initialModel;
    std::unique_ptr<AppModel> state;
};

} // namespace tandril
