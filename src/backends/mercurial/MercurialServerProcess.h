#pragma once

#include "backends/CommandRunner.h"
#include "backends/mercurial/MercurialServerProtocol.h"

#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace tandril::MercurialBackend {

// One "hg serve --cmdserver pipe" child: its process, in a process group of its own so that whatever it
// starts (a hook's shell, an extension's helper) ends with it, and the two descriptors the protocol runs
// over. The owner that holds it reads, writes and ends it; any thread may kill it at once (quitting).
class ServerProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Starts the server in directory; none when it cannot be started.
    static std::unique_ptr<ServerProcess>
    start(const QString& program, const QProcessEnvironment& environment, const QString& directory);
    // Kills the group and waits for the server, so that none is left as a zombie.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The server's process, which leads its group; none once it has ended.
    std::optional<pid_t> id() const;
    // Kills the group without waiting; for any thread.
    void killNow() const;
    // Kills the group and waits for the server; the owner's.
    void end();
    // The server's own signal to leave; a stopped one is continued so that it can read it.
    void closeInput();
    // Whether it has left by itself; then what it started is killed and it is waited for.
    bool hasEnded();
    // Stopped by SIGSTOP or a debugger.
    bool isStopped() const;

    bool send(const QByteArray& bytes);
    // The server's output, read within the deadline, and stopping when isCancelled says so (looked at
    // often) or when the server has been stopped for a few seconds. isCancelled may be null.
    ServerProtocol::ByteSource reader(const CommandRunner::CancellationCheck* isCancelled,
                                      std::optional<Clock::time_point> deadline) const;

private:
    ServerProcess(pid_t pid, int input, int output);

    std::atomic<pid_t> pid;
    int input;
    int output;
};

} // namespace tandril::MercurialBackend
