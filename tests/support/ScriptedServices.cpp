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

RepositorySidebarLayout storedLayout(const UserDefaults& defaults) {
    const auto data = defaults.data(AppModel::sidebarLayoutKey);
    return data ? decodeSidebarLayout(*data) : RepositorySidebarLayout{};
}

} // namespace tandril::test
