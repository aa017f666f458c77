/*
 * Starts a dbus-daemon on a configuration written into a temporary folder, then reads the bus
 * address from the daemon's standard output. The socket lies in that folder too, so the folder
 * must outlast the daemon.
 */
#include "support/PrivateBus.h"

#include "support/ScratchRepository.h"

namespace tandril::test {

PrivateBus::PrivateBus() {
    const QString configuration = folder.filePath(QStringLiteral("bus.conf"));
    writeFile(configuration, "<busconfig><type>session</type><listen>unix:tmpdir=" + folder.path().toUtf8() +
                                 "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>");
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted())
        return;
    // The ten seconds limit each wait, not the whole start. Leaving here keeps the address empty.
    while (!daemon.canReadLine()) {
        if (!daemon.waitForReadyRead(10000))
            return;
    }
    busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon.terminate();
    daemon.waitForFinished();
}

} // namespace tandril::test
