#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tandril::test {

// A session bus of the test's own (dbus-daemon, any name may be owned), so that no test reaches the user's.
// Ended with the value.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    QString address() const { return busAddress; }

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString busAddress;
};

} // namespace tandril::test
