#include "support/ScriptedServices.h"

#include <QTest>

namespace tandril::test {

ScriptedServices::ScriptedServices() = default;

AppServices ScriptedServices::services() const {
    AppServices services = sealed.services();
    services.dialogs = dialogs;
    services.trash = trash;
    return services;
}

bool waitUntilIdle(const AppModel& model, int timeoutMilliseconds) {
    return QTest::qWaitFor([&] { return model.activity().isEmpty(); }, timeoutMilliseconds);
}

std::unique_ptr<AppModel> modelFor(const ScriptedServices& services, const ScratchRepository& repository) {
    services.defaults().setData(AppModel::defaultsKey, encodeRepositories({repository.repository()}));
    auto model = services.makeModel();
    if (!waitUntilIdle(*model))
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
