#include "state/AppServices.h"

namespace tandril {

AppServices AppServices::native() {
    AppServices services;
    services.defaults = std::make_shared<UserDefaults>();
    services.trash = std::make_shared<SystemTrash>();
    return services;
}

} // namespace tandril
