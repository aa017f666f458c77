/*
 * Creates one instance of each platform service and returns them in a struct whose copies share
 * those instances. The dialogs stay null here, so the caller has to supply them before questions
 * can be asked.
 */
#include "state/AppServices.h"

#include "platform/OpenHelper.h"

namespace tandril {

AppServices AppServices::native() {
    AppServices services;
    services.defaults = std::make_shared<UserDefaults>();
    services.trash = std::make_shared<SystemTrash>();
    services.workspace = std::make_shared<LinuxWorkspace>();
    services.bundle = std::make_shared<LinuxBundle>();
    services.pasteboards = std::make_shared<LinuxPasteboards>();
    services.systemServices = std::make_shared<LinuxServices>();
    services.appleScript = std::make_shared<LinuxAppleScript>();
    services.openCommand = OpenHelper::path();
    return services;
}

} // namespace tandril
