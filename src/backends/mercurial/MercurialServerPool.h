#pragma once

#include "backends/CommandRunner.h"
#include "backends/mercurial/MercurialServerBounds.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>

// hg's start-up costs 0.25-0.4 s before every command, and a refresh runs eight of them. Mercurial's own
// command server ("hg serve --cmdserver pipe") answers a command in a few hundredths once it runs: framed
// channels over its standard input and output (see ServerProtocol). The application starts them per
// repository folder in use, as its own children (see ServerProcess): one, and another only while those
// running are all serving other commands (at most three in the selected folder, as many as a snapshot reads
// with side by side; one in any other), so that no two repositories share a server (each loads its own
// extensions), no socket is made anywhere, and none outlives the application: a server ends when its
// standard input closes, at the latest when the application's process does. Each costs 30-45 MB, so those
// of folders the user has left end soon (see ServerBounds).
namespace tandril {
struct MercurialServersSeam;
}

namespace tandril::MercurialBackend {

namespace CommandServers {

struct Request {
    // The hg that serves, and the environment the server runs in.
    QString program;
    QProcessEnvironment environment;
    // The repository folder: the server's working directory.
    QString directory;
    // The complete argument list of the command, the fixed first arguments included.
    QStringList arguments;
    // How a failure names the command.
    QString shownAs;
    // A part of a status (its -I or -X patterns are no user's): none runs it where the repository's
    // configuration has a hook on status or an extension that changes status, nor where no server can take
    // it; the caller reads the status whole instead.
    bool part = false;
};

// The most servers that run for the selected folder; each costs tens of megabytes.
constexpr int serversPerFolder = 3;

} // namespace CommandServers

// The servers of every folder, and the one thread ("Tandril servers") that ends those the bounds no
// longer allow and starts ahead of time those a selected folder lacks. One lock guards every folder's
// state and each server's standing; the thread that holds a server's lease alone reads and writes its
// process.
class ServerPool {
public:
    using Request = CommandServers::Request;

    explicit ServerPool(ServerBounds::Limits limits = {});
    // Ends every server at once and the housekeeping.
    ~ServerPool();
    ServerPool(const ServerPool&) = delete;
    ServerPool& operator=(const ServerPool&) = delete;

    // Runs one read-only command on an idle server of the folder, starting one when none is idle and fewer
    // than its bound run. A server asks itself once, as it starts, which files it read (configuration files,
    // ignore files, extension files and the hg program, see watchedFiles), and is started afresh when one of
    // them has changed since: hg reads its configuration only once and checks ignore files other than the
    // root .hgignore never, that one to the whole second. Returns none when no server can take the command
    // now (a server cannot start, or all are serving other commands): the caller then runs plain hg. A
    // server that does not greet within a few seconds, or whose output is not the protocol (text ahead of
    // its greeting, an unknown channel), ends at once, and the folder's commands run through plain hg until
    // its files change. A server that stays stopped (SIGSTOP, a debugger) for a few seconds is ended and the
    // command runs once more on a fresh one; when that one stops too, the call throws PlatformError. Under a
    // ChildProcess::ReadingTimeLimit a command that outlives the limit ends its server and throws
    // TimeLimitFailure. When isCancelled says so, the call throws CancellationError within a fraction of a
    // second; the server is ended unless its command finishes within that moment. An empty isCancelled
    // never cancels.
    std::optional<CommandOutput> run(const Request& request,
                                     const CommandRunner::CancellationCheck& isCancelled);

    // How many of the folder's servers have started, idle or serving a command (a command of a moment: it
    // frees its server long before another would start); none where the folder has no server, or runs
    // plain hg.
    std::optional<int> readyServers(const QString& directory);
    // Queues the folder of like for the housekeeping, which starts the servers it lacks of its bound (the
    // arguments do not matter) one after another, only while the folder is selected (or nothing ever was).
    // A command that finds only starting servers besides busy ones runs through plain hg, as when all are
    // busy.
    void startMissing(const Request& like);
    // The folder the user works in, or none (a Git repository or nothing is selected); see ServerBounds.
    void select(const std::optional<QString>& directory);
    // Whether commands may run on servers (tests turn them off).
    bool isEnabled();
    // Ends every server at once, without waiting for any to leave by itself, and the housekeeping; later
    // commands run through plain hg.
    void stop();

private:
    friend struct tandril::MercurialServersSeam;
    struct Server;
    struct Folder;
    class Lease;
    class Serving;
    using Servers = std::vector<std::shared_ptr<Server>>;

    void startHousekeeping();
    void keepServersFew();
    void endServers(const Servers& ended);
    std::optional<ServerBounds::Clock::time_point> takeSurplus(Servers& ended);
    std::shared_ptr<Server> addedServer(Folder& folder, const Request& request);

    // What only tests ask, through MercurialServersSeam.
    void setEnabled(bool on);
    void setLimits(const ServerBounds::Limits& changed);
    ServerBounds::Limits currentLimits();
    void forgetSelection();
    // The processes of the folder's running servers, busy or not; or only of its idle ones.
    std::vector<pid_t> serverProcesses(const QString& directory, bool idleOnly);

    std::mutex mutex;
    // Wakes the housekeeping: a server became idle, the selection or a limit changed, a folder was queued,
    // or all stop.
    std::condition_variable changed;
    bool stopped = false;
    bool enabled = true;
    ServerBounds::Limits limits;
    ServerBounds::Selection selected;
    std::map<QString, Folder> folders;
    // Out of their folders, to be ended by the housekeeping once they are idle: their configuration
    // changed, or another server of their folder could not serve.
    Servers retiring;
    // The folders whose missing servers the housekeeping starts, with the hg and environment to start them
    // with.
    std::vector<Request> toWarm;
    std::thread housekeeping;
};

// The application's servers: one pool, made on first use and ended as the application quits.
namespace CommandServers {

// The pool, or none once it ended.
std::shared_ptr<ServerPool> pool();
// Runs on the pool, if any (see ServerPool::run).
std::optional<CommandOutput> run(const Request& request, const CommandRunner::CancellationCheck& isCancelled);
// Whether commands may run on servers: no once the pool ended, or while tests have them off.
bool isEnabled();
// See ServerPool.
std::optional<int> readyServers(const QString& directory);
void startMissing(const Request& like);
// The repository the user works in now, when it is Mercurial's, else none: told by the code that changes
// the selection, before anything runs for the new one, so that its first commands find room.
void select(const std::optional<QString>& directory);
// Ends every server at once, without waiting for any to leave by itself; later commands run through plain
// hg. Runs when the application quits.
void stopAll();

} // namespace CommandServers

} // namespace tandril::MercurialBackend
