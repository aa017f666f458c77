#pragma once

#include "platform/AppleScript.h"
#include "platform/Bundle.h"
#include "platform/ModalDialogs.h"
#include "platform/Pasteboard.h"
#include "platform/Services.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QString>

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
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Bundle> bundle;
    std::shared_ptr<Pasteboards> pasteboards;
    std::shared_ptr<Services> systemServices;
    std::shared_ptr<AppleScript> appleScript;
    // The "open" command: the tandril-open helper beside the application.
    QString openCommand;

    // The real services of this desktop.
    static AppServices native();
};

} // namespace tandril
