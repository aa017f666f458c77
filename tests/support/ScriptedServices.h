#pragma once

#include "state/AppModel.h"
#include "support/ModelFixture.h"
#include "support/ScratchRepository.h"
#include "support/ScriptedDialogs.h"

#include <memory>

namespace tandril::test {

// A sealed store with scripted dialogs and a recording Trash: everything a model needs to run its
// operations against real repositories without a window.
class ScriptedServices {
public:
    ScriptedServices();

    AppServices services() const;
    UserDefaults& defaults() const { return sealed.defaults(); }
    // A model over these services, started up as the application starts it.
    std::unique_ptr<AppModel> makeModel() const { return std::make_unique<AppModel>(services()); }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    // When set, the model asks these (the real windows of a widget test) instead of the script.
    std::shared_ptr<ModalDialogs> shownDialogs;
    std::shared_ptr<RecordingTrash> trash = std::make_shared<RecordingTrash>();

private:
    SealedServices sealed;
};

// Waits until no operation shows its title; false after the timeout. Chained operations start the next
// one within the same turn of the event loop, so "no title" means the whole chain has ended.
bool waitUntilIdle(const AppModel& model, int timeoutMilliseconds = 30000);

// A model over the services whose one listed, selected repository is the scratch one, refreshed once and
// its first file's diff loaded; none when either does not end.
std::unique_ptr<AppModel> modelFor(const ScriptedServices& services, const ScratchRepository& repository);

// The presented error as one line for a failure message; empty when there is none.
QString errorText(const AppModel& model);

// The layout as stored under "repositorySidebarLayout.v1"; empty when nothing is stored.
RepositorySidebarLayout storedLayout(const UserDefaults& defaults);

} // namespace tandril::test
