#include "backends/mercurial/MercurialServerPool.h"

#include "backends/BackgroundThreads.h"
#include "backends/ChildProcess.h"
#include "backends/mercurial/MercurialConfigStamp.h"
#include "backends/mercurial/MercurialRunner.h"
#include "backends/mercurial/MercurialServerProcess.h"
#include "backends/mercurial/MercurialServerProtocol.h"
#include "model/Failures.h"
#include "model/Text.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

#include <ctime>

namespace tandril::MercurialBackend {
namespace {

using Clock = ServerBounds::Clock;
using std::chrono::milliseconds;
using namespace ServerProtocol;

// A cancelled command that ends within this moment leaves its server usable.
constexpr auto cancelledCommandGrace = milliseconds(200);
constexpr auto endGrace = milliseconds(1000);
// A server greets within a second even on a loaded machine; one that has not within this (a slow pre-serve
// hook, an hg whose serve hangs) would hold every refresh while plain hg, which runs no such hook, answers.
constexpr auto greetingTimeLimit = std::chrono::seconds(5);

qint64 realTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + qint64(now.tv_nsec);
}

// What one attempt came to. retired: the server found had read files changed since, and was ended.
enum class Attempt { served, noServer, again, retired };

} // namespace

struct ServerPool::Server {
    QString program;
    QProcessEnvironment environment;
    QString directory;

    // Under the pool's lock: whether a lease holds it (a command, its start, or its end), when it was last
    // used, and whether it has greeted and said what it read.
    bool busy = true;
    Clock::time_point lastUsed = Clock::now();
    bool ready = false;

    // Set once, under the pool's lock, as it starts; stopAll kills a busy one through it.
    std::unique_ptr<ServerProcess> process;

    // The rest is the lease holder's. What the server read (its configuration, ignore files, extension
    // files, the hg program), and how these looked before it read them.
    QStringList watched;
    Stamp stamp;
    // A watched file was written while the server started, so the server may have read either version.
    bool unsure = false;
    // How the files that the server keeps read between commands (see keptFiles) looked before and after
    // its last command; empty before its first.
    Stamp keptBefore;
    Stamp keptAfter;
    // The repository's configuration has a hook on status, or an extension that changes what one lists:
    // a part of a status may not be what that part of the whole would be.
    bool partsDiffer = false;

    void kill() {
        if (process)
            process->end();
    }

    std::optional<pid_t> pid() const { return process ? process->id() : std::nullopt; }

    bool hasEnded() { return !process || process->hasEnded(); }

    // Whether a file the server read has changed since, so that it may no longer answer as plain hg would:
    // a configuration or ignore file at all, a file it keeps read in a way that its own check misses.
    bool isOutdated() const {
        if (unsure || stampOf(watched) != stamp)
            return true;
        const Stamp kept = stampOf(keptFiles());
        return changedUnseenByHg(keptBefore, kept) || changedUnseenByHg(keptAfter, kept);
    }

    // The files a server keeps read from one command to the next, each checked by hg itself only to the
    // whole second and the size: the bookmarks, the active one, the branch. A bookmark moved by a commit is
    // a new file, which hg sees.
    QStringList keptFiles() const {
        const QString repository = directory + QStringLiteral("/.hg/");
        return {repository + QStringLiteral("bookmarks"), repository + QStringLiteral("bookmarks.current"),
                repository + QStringLiteral("branch")};
    }
};

struct ServerPool::Folder {
    Servers servers;
    // Set when a server of the folder could not start or broke the protocol: what broke it once would
    // again, so its commands run through plain hg until one of these files changes (or the hg or its
    // environment does).
    struct Plain {
        QString program;
        QProcessEnvironment environment;
        QStringList watched;
        Stamp stamp;
    };
    std::shared_ptr<const Plain> plainUntilChanged;
};

// A server held for one command, or for its start: however that ends, the server is released under the
// pool's lock and the housekeeping told, which may now end it or another.
class ServerPool::Lease {
public:
    Lease(ServerPool& pool, std::shared_ptr<Server> server)
        : pool(pool)
        , held(std::move(server)) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
        {
            const std::lock_guard lock(pool.mutex);
            held->busy = false;
            held->lastUsed = Clock::now();
        }
        pool.changed.notify_all();
    }

    Server& server() const { return *held; }

private:
    ServerPool& pool;
    std::shared_ptr<Server> held;
};

class ServerPool::Serving {
public:
    Serving(ServerPool& pool, const Request& request, const CommandRunner::CancellationCheck& isCancelled)
        : pool(pool)
        , request(request)
        , isCancelled(isCancelled ? &isCancelled : nullptr)
        , limit(ChildProcess::currentTimeLimit()) {}

    // A server found ended, or stopped, makes way for a fresh one; so does one that stops while it serves.
    // When the fresh one stops too, the command fails; when it ends otherwise, plain hg runs instead.
    std::optional<CommandOutput> run() {
        // Each server of the folder is retired at most once.
        int retirements = 0;
        for (int attempts = 0; attempts < 2;) {
            unresponsive = false;
            const Attempt outcome = attempt();
            if (outcome == Attempt::served)
                return result;
            if (outcome == Attempt::noServer)
                return std::nullopt;
            if (outcome != Attempt::retired || ++retirements > CommandServers::serversPerFolder)
                ++attempts;
        }
        if (unresponsive)
            throw PlatformError(QStringLiteral("Mercurial stopped answering while reading ") +
                                request.directory + QStringLiteral(": ") + request.shownAs +
                                QStringLiteral(" was ended after its command server had stopped for a few "
                                               "seconds, twice."));
        return std::nullopt;
    }

    // Starts a server that the caller added and holds, for no command.
    void startAlone(Server& server) { start(server); }

private:
    // Takes an idle server of the folder, or room for a fresh one, under the pool's lock.
    std::optional<std::pair<std::shared_ptr<Server>, bool>> taken() {
        const std::lock_guard lock(pool.mutex);
        if (pool.stopped || !pool.enabled)
            return std::nullopt;
        Folder& folder = pool.folders[request.directory];
        const size_t retired = std::erase_if(folder.servers, [&](const std::shared_ptr<Server>& running) {
            const bool outdated =
                running->program != request.program || running->environment != request.environment;
            // The housekeeping ends it, a busy one once its command is done.
            if (outdated)
                pool.retiring.push_back(running);
            return outdated;
        });
        // Only a server retired now is news to the housekeeping; one retiring before woke it already.
        if (retired > 0)
            pool.changed.notify_all();
        if (folder.plainUntilChanged)
            return std::nullopt;
        for (const std::shared_ptr<Server>& running : folder.servers) {
            if (!running->busy && running->ready) {
                running->busy = true;
                return std::pair{running, false};
            }
        }
        // A command that finds them all busy runs through plain hg; a folder that is not selected has one
        // server at most.
        if (std::shared_ptr<Server> added = pool.addedServer(folder, request))
            return std::pair{added, true};
        return std::nullopt;
    }

    // Whether a folder that runs plain hg may try its servers again: its files, its hg or its environment
    // have changed. The files are looked at outside the lock.
    bool plainHasLapsed() {
        std::shared_ptr<const Folder::Plain> plain;
        {
            const std::lock_guard lock(pool.mutex);
            const auto found = pool.folders.find(request.directory);
            if (found == pool.folders.end() || !found->second.plainUntilChanged)
                return false;
            plain = found->second.plainUntilChanged;
        }
        if (plain->program == request.program && plain->environment == request.environment &&
            stampOf(plain->watched) == plain->stamp)
            return false;
        const std::lock_guard lock(pool.mutex);
        if (const auto found = pool.folders.find(request.directory);
            found != pool.folders.end() && found->second.plainUntilChanged == plain)
            found->second.plainUntilChanged.reset();
        return true;
    }

    Attempt attempt() {
        std::optional<std::pair<std::shared_ptr<Server>, bool>> found = taken();
        if (!found && plainHasLapsed())
            found = taken();
        if (!found)
            return Attempt::noServer;
        const auto& [taken, fresh] = *found;
        const Lease lease(pool, taken);
        Server& server = lease.server();
        if (fresh) {
            const Attempt started = start(server);
            if (started != Attempt::served)
                return started;
        } else if (server.isOutdated()) {
            discard(server);
            return Attempt::retired;
        } else if (server.hasEnded() || server.process->isStopped()) {
            discard(server);
            return Attempt::again;
        }
        if (request.part && server.partsDiffer)
            return Attempt::noServer;
        return serve(server);
    }

    // Starts the server and asks it what it read. Whatever the files say from then on is measured against
    // how they looked before it read them: those known beforehand are looked at before it starts; one that
    // only the server names, written since the start began, may have been read either way, and makes the
    // server retire at its next command.
    Attempt start(Server& server) {
        server.watched = watchedFiles(server.directory, server.environment, server.program, std::nullopt);
        server.stamp = stampOf(server.watched);
        const qint64 started = realTimeNow();
        std::optional<ConfigurationSources> sources;
        if (std::unique_ptr<ServerProcess> process =
                ServerProcess::start(server.program, server.environment, server.directory)) {
            bool quitting = false;
            {
                // Under the lock: stopAll either sees the process or is seen here, so that no server
                // started as all stop outlives them.
                const std::lock_guard lock(pool.mutex);
                server.process = std::move(process);
                quitting = pool.stopped;
            }
            if (quitting) {
                server.kill();
                return Attempt::noServer;
            }
            const Clock::time_point greetedBy = Clock::now() + greetingTimeLimit;
            const std::optional<Clock::time_point> limitEnds = deadline();
            Read read = readGreeting(
                server.process->reader(isCancelled, limitEnds ? std::min(*limitEnds, greetedBy) : greetedBy));
            // Ended with whatever it started; the folder runs plain hg until its files change.
            if (read == Read::timedOut && (!limitEnds || greetedBy <= *limitEnds))
                read = Read::invalid;
            CommandOutput said;
            if (read == Read::ready)
                read = conversed(server, *encodedCommand(fixedArguments() + configurationSourceArguments()),
                                 said);
            if (read == Read::ready && said.status == 0) {
                sources = parseConfigurationSources(said.stdout);
                CommandOutput loaded;
                read = conversed(server, *encodedCommand(fixedArguments() + extensionListingArguments()),
                                 loaded);
                if (read == Read::ready && loaded.status == 0)
                    addLoadedExtensions(*sources, loaded.stdout);
                else
                    sources.reset();
            }
            if (read == Read::cancelled || read == Read::timedOut || read == Read::unresponsive)
                return failed(server, read, {});
        }
        if (sources) {
            const QSet<QString> known(server.watched.cbegin(), server.watched.cend());
            QStringList named;
            for (const QString& file :
                 watchedFiles(server.directory, server.environment, server.program, sources)) {
                if (!known.contains(file))
                    named.append(file);
            }
            const Stamp namedStamp = stampOf(named);
            server.unsure = touchedSince(namedStamp, started);
            server.watched += named;
            server.stamp.insert(server.stamp.end(), namedStamp.begin(), namedStamp.end());
            server.partsDiffer = sources->statusHooked || sources->statusExtended;
            const std::lock_guard lock(pool.mutex);
            server.ready = true;
            return Attempt::served;
        }
        // It cannot start (a broken configuration, an hg without the server, an extension that writes to
        // the output ahead of the greeting): plain hg runs, and says why, until the files or the hg change.
        runPlain(server);
        return Attempt::noServer;
    }

    // The folder runs plain hg from now on, and its other servers retire, as they would serve nothing more:
    // the housekeeping ends them (a busy one once its command is done), and stopAll still sees them.
    void runPlain(Server& server) {
        {
            const std::lock_guard lock(pool.mutex);
            // Under the lock: a lane that looks at the folder in between would otherwise find room for a
            // fresh server, which would break the protocol again and outlive this one. One retired already,
            // as another of its folder failed first, leaves the folder as that one left it.
            const auto found = pool.folders.find(server.directory);
            if (found != pool.folders.end() &&
                std::ranges::count(found->second.servers, &server, &std::shared_ptr<Server>::get) > 0) {
                Folder& folder = found->second;
                folder.plainUntilChanged = std::make_shared<const Folder::Plain>(
                    Folder::Plain{server.program, server.environment, server.watched, server.stamp});
                for (const std::shared_ptr<Server>& running : folder.servers) {
                    if (running.get() != &server)
                        pool.retiring.push_back(running);
                }
                folder.servers.clear();
            }
        }
        pool.changed.notify_all();
        discard(server);
    }

    Attempt serve(Server& server) {
        const std::optional<QByteArray> command = encodedCommand(request.arguments);
        if (!command)
            return Attempt::noServer;
        CommandOutput output;
        server.keptBefore = stampOf(server.keptFiles());
        const Read read = conversed(server, *command, output);
        server.keptAfter = stampOf(server.keptFiles());
        switch (read) {
        case Read::ready:
            result = output;
            return Attempt::served;
        case Read::cancelled:
            finishCancelled(server);
            throw CancellationError();
        case Read::invalid:
            // What broke the protocol once would again: the folder runs plain hg until its files change.
            runPlain(server);
            return Attempt::noServer;
        default:
            return failed(server, read, output);
        }
    }

    Read conversed(Server& server, const QByteArray& command, CommandOutput& output) const {
        ServerProcess& process = *server.process;
        return converse(
            process.reader(isCancelled, deadline()),
            [&](const QByteArray& bytes) { return process.send(bytes); }, command, output);
    }

    // A cancelled command that ends within a moment leaves its server for the next one; otherwise the
    // server goes with it.
    void finishCancelled(Server& server) {
        if (skipToResult(server.process->reader(nullptr, Clock::now() + cancelledCommandGrace)) ==
            Read::ready)
            return;
        discard(server);
    }

    // A server that did not answer in time is ended with its command, whatever comes of it.
    Attempt failed(Server& server, Read read, const CommandOutput& output) {
        discard(server);
        if (read == Read::timedOut)
            throw TimeLimitFailure(request.shownAs, request.directory,
                                   std::chrono::duration_cast<std::chrono::seconds>(*limit).count(),
                                   utf8OrEmpty(output.stderr));
        if (read == Read::cancelled)
            throw CancellationError();
        unresponsive = read == Read::unresponsive;
        return Attempt::again;
    }

    std::optional<Clock::time_point> deadline() const {
        if (!limit)
            return std::nullopt;
        return Clock::now() + *limit;
    }

    // Takes the server out of the pool and ends it; the caller holds it.
    void discard(Server& server) {
        {
            const std::lock_guard lock(pool.mutex);
            const auto same = [&](const auto& running) { return running.get() == &server; };
            if (const auto found = pool.folders.find(server.directory); found != pool.folders.end())
                std::erase_if(found->second.servers, same);
            std::erase_if(pool.retiring, same);
        }
        server.kill();
    }

    ServerPool& pool;
    const Request& request;
    // None for a command nobody cancels, whose waits then look at the server less often.
    const CommandRunner::CancellationCheck* isCancelled;
    const std::optional<milliseconds> limit;
    CommandOutput result;
    bool unresponsive = false;
};

ServerPool::ServerPool(ServerBounds::Limits limits)
    : limits(limits) {}

// Started with the first server or the first folder queued, so that a program that runs no hg has no such
// thread. Runs under the pool's lock.
void ServerPool::startHousekeeping() {
    if (!housekeeping.joinable() && !stopped)
        housekeeping =
            BackgroundThreads::start(BackgroundThreads::serverHousekeeping, [this] { keepServersFew(); });
}

ServerPool::~ServerPool() {
    stop();
}

std::optional<CommandOutput> ServerPool::run(const Request& request,
                                             const CommandRunner::CancellationCheck& isCancelled) {
    return Serving(*this, request, isCancelled).run();
}

// A fresh server for the request's folder, held busy for its start, where the folder's bound has room;
// none otherwise. Runs under the pool's lock.
std::shared_ptr<ServerPool::Server> ServerPool::addedServer(Folder& folder, const Request& request) {
    const bool selectedFolder = ServerBounds::isSelected(selected, request.directory);
    if (folder.servers.size() >= size_t(selectedFolder ? CommandServers::serversPerFolder : 1))
        return nullptr;
    startHousekeeping();
    auto server = std::make_shared<Server>();
    server->program = request.program;
    server->environment = request.environment;
    server->directory = request.directory;
    folder.servers.push_back(server);
    return server;
}

// Takes the servers that the bounds no longer allow, and the idle retiring ones, out of the pool into
// ended, held; returns when the next idle server reaches its limit, if any. Runs under the pool's lock.
std::optional<ServerBounds::Clock::time_point> ServerPool::takeSurplus(Servers& ended) {
    std::erase_if(retiring, [&](const std::shared_ptr<Server>& server) {
        if (server->busy)
            return false;
        ended.push_back(server);
        return true;
    });
    Servers all;
    std::vector<ServerBounds::Standing> standings;
    for (const auto& [directory, folder] : folders) {
        for (const std::shared_ptr<Server>& server : folder.servers) {
            all.push_back(server);
            standings.push_back({directory, server->lastUsed, server->busy});
        }
    }
    const ServerBounds::Verdict verdict = ServerBounds::judge(standings, selected, Clock::now(), limits);
    for (const size_t index : verdict.toEnd) {
        ended.push_back(all[index]);
        Folder& folder = folders[all[index]->directory];
        std::erase(folder.servers, all[index]);
    }
    for (const std::shared_ptr<Server>& server : ended)
        server->busy = true;
    std::erase_if(folders, [](const auto& entry) {
        return entry.second.servers.empty() && !entry.second.plainUntilChanged;
    });
    return verdict.nextLook;
}

// Closing standard input is a server's own signal to leave; one that has not within a moment, or when all
// stop, is killed with whatever it started. Every process is waited for, so none is left as a zombie.
void ServerPool::endServers(const Servers& ended) {
    for (const std::shared_ptr<Server>& server : ended) {
        if (server->process)
            server->process->closeInput();
    }
    const Clock::time_point deadline = Clock::now() + endGrace;
    std::unique_lock lock(mutex);
    while (!stopped && Clock::now() < deadline &&
           !std::ranges::all_of(ended, [](const auto& server) { return server->hasEnded(); }))
        changed.wait_for(lock, milliseconds(5), [&] { return stopped; });
    lock.unlock();
    for (const std::shared_ptr<Server>& server : ended)
        server->kill();
}

// The housekeeping: ends the servers the bounds no longer allow, each as soon as they say, and starts the
// servers queued folders lack, one after another, each while its folder is still selected and has room.
// It wakes when the next idle server reaches its limit and whenever the servers change; it ends when all
// stop.
void ServerPool::keepServersFew() {
    std::unique_lock lock(mutex);
    while (!stopped) {
        Servers ended;
        const std::optional<Clock::time_point> next = takeSurplus(ended);
        if (!ended.empty()) {
            lock.unlock();
            endServers(ended);
            lock.lock();
            continue;
        }
        if (!toWarm.empty()) {
            const Request like = toWarm.front();
            std::shared_ptr<Server> server;
            if (enabled && ServerBounds::isSelected(selected, like.directory)) {
                Folder& folder = folders[like.directory];
                if (!folder.plainUntilChanged)
                    server = addedServer(folder, like);
            }
            if (!server) {
                toWarm.erase(toWarm.begin());
                continue;
            }
            lock.unlock();
            {
                const Lease lease(*this, server);
                try {
                    Serving(*this, like, {}).startAlone(*server);
                } catch (...) {
                    // Nothing waits for it: the next command finds no server and starts one itself.
                }
            }
            lock.lock();
            // One that did not come up is not tried again before the next refresh asks.
            if (!server->pid() && !toWarm.empty() && toWarm.front().directory == like.directory)
                toWarm.erase(toWarm.begin());
            continue;
        }
        if (next)
            changed.wait_until(lock, *next);
        else
            changed.wait(lock);
    }
}

std::optional<int> ServerPool::readyServers(const QString& directory) {
    const std::lock_guard lock(mutex);
    const auto found = folders.find(directory);
    if (found == folders.end() || found->second.plainUntilChanged || found->second.servers.empty())
        return std::nullopt;
    int ready = 0;
    for (const std::shared_ptr<Server>& server : found->second.servers) {
        if (server->ready && server->pid())
            ++ready;
    }
    return ready;
}

void ServerPool::startMissing(const Request& like) {
    {
        const std::lock_guard lock(mutex);
        if (stopped || !enabled || !ServerBounds::isSelected(selected, like.directory) ||
            std::ranges::any_of(toWarm,
                                [&](const Request& queued) { return queued.directory == like.directory; }))
            return;
        toWarm.push_back(like);
        startHousekeeping();
    }
    changed.notify_all();
}

void ServerPool::select(const std::optional<QString>& directory) {
    {
        const std::lock_guard lock(mutex);
        // A folder just left counts as idle from now, so that going back soon finds its server.
        const Clock::time_point now = Clock::now();
        for (const auto& [folder, entry] : folders) {
            if (!ServerBounds::isSelected(selected, folder) || folder == directory)
                continue;
            for (const std::shared_ptr<Server>& server : entry.servers) {
                if (!server->busy)
                    server->lastUsed = std::max(server->lastUsed, now);
            }
        }
        selected = directory;
    }
    changed.notify_all();
}

bool ServerPool::isEnabled() {
    const std::lock_guard lock(mutex);
    return enabled && !stopped;
}

void ServerPool::setEnabled(bool on) {
    const std::lock_guard lock(mutex);
    enabled = on;
}

void ServerPool::setLimits(const ServerBounds::Limits& changed) {
    {
        const std::lock_guard lock(mutex);
        limits = changed;
    }
    this->changed.notify_all();
}

ServerBounds::Limits ServerPool::currentLimits() {
    const std::lock_guard lock(mutex);
    return limits;
}

void ServerPool::forgetSelection() {
    {
        const std::lock_guard lock(mutex);
        selected.reset();
    }
    changed.notify_all();
}

std::vector<pid_t> ServerPool::serverProcesses(const QString& directory, bool idleOnly) {
    const std::lock_guard lock(mutex);
    std::vector<pid_t> processes;
    if (const auto found = folders.find(directory); found != folders.end()) {
        for (const std::shared_ptr<Server>& server : found->second.servers) {
            if (idleOnly && (server->busy || !server->ready))
                continue;
            if (const std::optional<pid_t> pid = server->pid())
                processes.push_back(*pid);
        }
    }
    return processes;
}

void ServerPool::stop() {
    Servers all;
    {
        const std::lock_guard lock(mutex);
        stopped = true;
        for (auto& [directory, folder] : folders)
            all.insert(all.end(), folder.servers.begin(), folder.servers.end());
        folders.clear();
        all.insert(all.end(), retiring.begin(), retiring.end());
        retiring.clear();
        toWarm.clear();
        // Quitting waits for no server to leave by itself. A server only reads: an idle one holds nothing,
        // and a lock that a busy one holds for its command is one that hg breaks once its process is gone.
        // The thread that holds a busy one sees the end of its output and fails its command.
        std::erase_if(all, [](const std::shared_ptr<Server>& server) {
            if (server->process)
                server->process->killNow();
            if (server->busy)
                return true;
            server->busy = true;
            return false;
        });
    }
    changed.notify_all();
    for (const std::shared_ptr<Server>& server : all)
        server->kill();
    // The housekeeping kills at once the servers it was ending, and leaves; one it was starting finds its
    // process killed, or kills it itself.
    if (housekeeping.joinable() && housekeeping.get_id() == std::this_thread::get_id())
        housekeeping.detach();
    else if (housekeeping.joinable())
        housekeeping.join();
}

namespace CommandServers {
namespace {

struct Owner {
    std::mutex mutex;
    std::shared_ptr<ServerPool> pool;
    bool ended = false;
};

// The pool itself is shared with the commands that run on it, so that one still running as the
// application's statics go keeps it until it returns.
Owner& owner() {
    static Owner instance;
    return instance;
}

} // namespace

std::shared_ptr<ServerPool> pool() {
    Owner& servers = owner();
    bool made = false;
    std::shared_ptr<ServerPool> current;
    {
        const std::lock_guard lock(servers.mutex);
        if (!servers.pool && !servers.ended) {
            servers.pool = std::make_shared<ServerPool>();
            made = true;
        }
        current = servers.pool;
    }
    if (made && QCoreApplication::instance())
        qAddPostRoutine(stopAll);
    return current;
}

std::optional<CommandOutput> run(const Request& request,
                                 const CommandRunner::CancellationCheck& isCancelled) {
    if (const std::shared_ptr<ServerPool> servers = pool())
        return servers->run(request, isCancelled);
    return std::nullopt;
}

bool isEnabled() {
    const std::shared_ptr<ServerPool> servers = pool();
    return servers && servers->isEnabled();
}

std::optional<int> readyServers(const QString& directory) {
    if (const std::shared_ptr<ServerPool> servers = pool())
        return servers->readyServers(directory);
    return std::nullopt;
}

void startMissing(const Request& like) {
    if (const std::shared_ptr<ServerPool> servers = pool())
        servers->startMissing(like);
}

void select(const std::optional<QString>& directory) {
    if (const std::shared_ptr<ServerPool> servers = pool())
        servers->select(directory);
}

void stopAll() {
    std::shared_ptr<ServerPool> ended;
    {
        Owner& servers = owner();
        const std::lock_guard lock(servers.mutex);
        servers.ended = true;
        ended = std::move(servers.pool);
    }
    if (ended)
        ended->stop();
}

} // namespace CommandServers

} // namespace tandril::MercurialBackend
