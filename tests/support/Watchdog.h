#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tandril::test {

// Ends the test process with a message when its scope is not left within the limit, so a call that
// blocks for good fails its own test instead of holding the suite until CTest's time-out.
class Watchdog {
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(30));
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable left;
    bool done = false;
    std::thread thread;
};

} // namespace tandril::test
