#include "support/ScriptedServices.h"

#include <QTest>

namespace tandril::test {

ScriptedServices::ScriptedServices() = default;

AppServices ScriptedServices::services() const {
    AppServices services = sealed.services();
    services.dialogs = shownDialogs ? shownDialogs : dialogs;
    services.trash = trash;
    return services;
}

bool waitUntilIdle(const AppModel& model, int timeoutMilliseconds) {
    return QTest::qWaitFor([&] { return model.activity().isEmpty(); }, timeoutMilliseconds);
}

std::unique_ptr<AppModel> modelFor(const ScriptedServices& services, const ScratchRepository& repository) {
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories({repository.repository()}));
    auto model = services.makeModel();
    // The first file's diff loads after the refresh; an operation started while it still runs would race
    // with it (a revert under a running hg diff makes the diff fail).
    if (!waitUntilIdle(*model) || !QTest::qWaitFor([&] { return !model->isLoadingDiff(); }, 30000))
        return nullptr;
    return model;
}

QString errorText(const AppModel& model) {
    if (!model.presentedError())
        return {};
    return model.presentedError()->title + QStringLiteral(": ") + model.presentedError()->message;
}

RepositorySidebarLayout storedLayout(const UserDefaults& defaults) {
    const auto data = defaults.data(AppModel::sidebarLayoutKey);
    return data ? decodeSidebarLayout(*data) : RepositorySidebarLayout{};
}

} // namespace tandril::test
