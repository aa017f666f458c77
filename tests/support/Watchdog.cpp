/*
 * A second thread waits out the limit on a condition variable; the destructor sets the flag under
 * the mutex, wakes the thread and joins it.
 */
#include "Watchdog.h"

#include <QtGlobal>

namespace tandril::test {

Watchdog::Watchdog(const char* what, std::chrono::seconds limit)
    : thread([this, what, limit] {
        std::unique_lock lock(mutex);
        if (!left.wait_for(lock, limit, [this] { return done; }))
            qFatal("FAIL: %s still blocks after %lld s", what, static_cast<long long>(limit.count()));
    }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    left.notify_one();
    thread.join();
}

} // namespace tandril::test
