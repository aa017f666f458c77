#include "state/AppServices.h"

namespace tandril {

AppServices AppServices::native() {
    AppServices services;
    services.defaults = std::make_shared<UserDefaults>();
    return services;
}

} // namespace tandril
