#pragma once

#include "platform/UserDefaults.h"

#include <memory>

namespace tandril {

// The platform services the model talks to, handed over at construction: the application passes the
// native ones, tests pass sealed stores and fakes. Each new stand-in is one more member here.
struct AppServices {
    std::shared_ptr<UserDefaults> defaults;

    // The real services of this desktop.
    static AppServices native();
};

} // namespace tandril
