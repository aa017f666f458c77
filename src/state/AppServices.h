#pragma once

#include "platform/ModalDialogs.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"

#include <memory>

namespace tandril {

// The platform services the model talks to, handed over at construction: the application passes the
// native ones, tests pass sealed stores and fakes. Each new stand-in is one more member here.
struct AppServices {
    std::shared_ptr<UserDefaults> defaults;
    // Alerts and file panels. Their widgets live in the ui layer, so the application's entry point fills
    // this in; without it every question counts as cancelled.
    std::shared_ptr<ModalDialogs> dialogs;
    // Used from background work.
    std::shared_ptr<Trash> trash;

    // The real services of this desktop.
    static AppServices native();
};

} // namespace tandril
