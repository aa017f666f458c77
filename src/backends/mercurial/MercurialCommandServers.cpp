#include "backends/mercurial/MercurialCommandServers.h"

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
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <ctime>

namespace tandril::MercurialBackend::CommandServers {
namespace {

using Clock = ServerProcess::Clock;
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

struct Server {
    QString program;
    QProcessEnvironment environment;
    QString directory;
    // What the server read (its configuration, ignore files, the hg program), and how these looked once
    // it had read them. Set while it starts, by the thread that holds busy.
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
    // Held while the server serves a command (or starts); whoever holds it owns the process.
    std::mutex busy;
    // Set once, under the pool's lock, as it starts; stopAll kills a busy one through it without holding it.
    std::unique_ptr<ServerProcess> process;
    // Written by the thread that holds busy (a server that cannot start, or that broke the protocol);
    // read by others under the pool's lock alone.
    std::atomic<bool> failedToStart = false;
    // It has greeted and said what it read: it serves, or will once its command is done. Set by the thread
    // that holds busy.
    std::atomic<bool> ready = false;
    Clock::time_point lastUsed = Clock::now();

    // Every server is ended before it goes (by the housekeeping, discard or stopAll); should one still run,
    // it goes at once.
    ~Server() { kill(); }

    void kill() {
        if (process)
            process->end();
    }

    std::optional<pid_t> pid() const { return process ? process->id() : std::nullopt; }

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

    bool hasEnded() { return !process || process->hasEnded(); }
};

using Servers = std::vector<std::shared_ptr<Server>>;

// The bounds that keep the servers few whatever the user visits: the selected folder keeps up to
// serversPerFolder for the idle limit; any other folder one at most, for the short limit counted from when
// it was left, and all other folders together othersAtMost, the least recently used ending first.
constexpr int othersAtMost = 2;

struct Pool {
    std::mutex mutex;
    std::map<QString, Servers> servers;
    // Out of the map, to be ended by the housekeeping once they are idle: their configuration changed, or
    // another server of their folder broke the protocol.
    Servers retiring;
    // Wakes the housekeeping: a server became idle, the selection or a limit changed, or all stop.
    std::condition_variable changed;
    bool stopped = false;
    std::atomic<bool> enabled{true};
    milliseconds idleLimit = std::chrono::minutes(5);
    milliseconds unselectedIdleLimit = std::chrono::seconds(15);
    // None until the application says which folder is selected: until then each is served as if it were.
    std::optional<std::optional<QString>> selected;
    std::thread housekeeping;
    // The folders whose missing servers the warm-up starts, in turn, with the hg and environment to start
    // them with; and its thread, started with the first.
    std::vector<Request> toWarm;
    std::thread warmingUp;

    bool isSelected(const QString& directory) const { return !selected || *selected == directory; }
};

// Never destroyed: worker threads may still hold a server while the application's statics go.
Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

// Whoever releases a server tells the housekeeping, which may now end it or another. Taking the pool's
// lock first means the housekeeping is either before its look at the servers or already waiting.
void released(std::mutex& busy) {
    busy.unlock();
    Pool& servers = pool();
    { const std::lock_guard lock(servers.mutex); }
    servers.changed.notify_all();
}

// Holds a server for one command; however the command ends, the server is released and the housekeeping
// told.
struct Held {
    std::mutex& busy;
    explicit Held(std::mutex& held)
        : busy(held) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { released(busy); }
};

// Takes the servers from the pool that its bounds no longer allow, into ended; returns when the next idle
// server reaches its limit, if any. Only idle servers are taken; a busy one is looked at again once
// released. Runs under the pool's lock, so no command can take a server meanwhile.
std::optional<Clock::time_point> takeSurplus(Pool& servers, Clock::time_point now, Servers& ended) {
    std::optional<Clock::time_point> next;
    const auto endsAt = [&](Clock::time_point at) {
        if (at <= now)
            return true;
        next = next ? std::min(*next, at) : at;
        return false;
    };
    std::erase_if(servers.retiring, [&](const std::shared_ptr<Server>& server) {
        if (!server->busy.try_lock())
            return false;
        server->busy.unlock();
        ended.push_back(server);
        return true;
    });
    // The idle servers that other folders keep, one each at most, held against othersAtMost.
    Servers keptElsewhere;
    size_t busyElsewhere = 0;
    for (auto& [directory, folder] : servers.servers) {
        const bool selected = servers.isSelected(directory);
        const milliseconds limit = selected ? servers.idleLimit : servers.unselectedIdleLimit;
        Servers idle;
        size_t busy = 0;
        for (const std::shared_ptr<Server>& server : folder) {
            if (server->busy.try_lock()) {
                server->busy.unlock();
                idle.push_back(server);
            } else if (!server->failedToStart) {
                ++busy;
            }
        }
        std::ranges::sort(idle, std::ranges::greater{}, [](const auto& server) { return server->lastUsed; });
        const size_t keep = selected ? idle.size() : std::min<size_t>(idle.size(), busy > 0 ? 0 : 1);
        for (size_t index = 0; index < idle.size(); ++index) {
            const std::shared_ptr<Server>& server = idle[index];
            if (index >= keep || endsAt(server->lastUsed + limit))
                ended.push_back(server);
            else if (!selected && !server->failedToStart)
                keptElsewhere.push_back(server);
        }
        if (!selected)
            busyElsewhere += busy;
    }
    std::ranges::sort(keptElsewhere, std::ranges::less{},
                      [](const auto& server) { return server->lastUsed; });
    size_t elsewhere = keptElsewhere.size() + busyElsewhere;
    for (const std::shared_ptr<Server>& server : keptElsewhere) {
        if (elsewhere <= size_t(othersAtMost))
            break;
        ended.push_back(server);
        --elsewhere;
    }
    for (auto entry = servers.servers.begin(); entry != servers.servers.end();) {
        std::erase_if(entry->second,
                      [&](const auto& server) { return std::ranges::count(ended, server) > 0; });
        entry = entry->second.empty() ? servers.servers.erase(entry) : std::next(entry);
    }
    return next;
}

// Closing standard input is a server's own signal to leave; one that has not within a moment, or when all
// stop, is killed. Every process is waited for, so none is left as a zombie.
void endServers(Pool& servers, const Servers& ended) {
    for (const std::shared_ptr<Server>& server : ended) {
        if (server->process)
            server->process->closeInput();
    }
    const Clock::time_point deadline = Clock::now() + endGrace;
    std::unique_lock lock(servers.mutex);
    while (!servers.stopped && Clock::now() < deadline &&
           !std::ranges::all_of(ended, [](const auto& server) { return server->hasEnded(); }))
        servers.changed.wait_for(lock, milliseconds(5), [&] { return servers.stopped; });
    lock.unlock();
    for (const std::shared_ptr<Server>& server : ended)
        server->kill();
}

// Ends the servers the bounds no longer allow, each as soon as it does: it wakes when the next idle server
// reaches its limit and whenever the servers change. Ends when all servers stop.
void keepServersFew() {
    Pool& servers = pool();
    std::unique_lock lock(servers.mutex);
    while (!servers.stopped) {
        Servers ended;
        const std::optional<Clock::time_point> next = takeSurplus(servers, Clock::now(), ended);
        if (!ended.empty()) {
            lock.unlock();
            endServers(servers, ended);
            lock.lock();
        } else if (next) {
            servers.changed.wait_until(lock, *next);
        } else {
            servers.changed.wait(lock);
        }
    }
}

void registerEnd() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(stopAll);
        Pool& servers = pool();
        const std::lock_guard lock(servers.mutex);
        servers.housekeeping =
            BackgroundThreads::start(BackgroundThreads::serverHousekeeping, keepServersFew);
    });
}

// A fresh server for the request's folder, held busy for its start, where the folder's bound has room;
// none otherwise. Runs under the pool's lock.
std::shared_ptr<Server> addedServer(const Pool& servers, Servers& folder, const Request& request) {
    if (folder.size() >= size_t(servers.isSelected(request.directory) ? serversPerFolder : 1))
        return nullptr;
    auto server = std::make_shared<Server>();
    server->program = request.program;
    server->environment = request.environment;
    server->directory = request.directory;
    server->busy.lock();
    folder.push_back(server);
    return server;
}

// What one attempt came to. retired: the server found had read files changed since, and was ended.
enum class Attempt { served, noServer, again, retired };

class Serving {
public:
    Serving(const Request& request, const CommandRunner::CancellationCheck& isCancelled)
        : request(request)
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
            if (outcome != Attempt::retired || ++retirements > serversPerFolder)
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
    void startAlone(Server& server) {
        registerEnd();
        start(server);
    }

private:
    Attempt attempt() {
        std::shared_ptr<Server> server;
        bool fresh = false;
        {
            Pool& servers = pool();
            const std::lock_guard lock(servers.mutex);
            if (servers.stopped || !servers.enabled)
                return Attempt::noServer;
            Servers& folder = servers.servers[request.directory];
            std::erase_if(folder, [&](const std::shared_ptr<Server>& running) {
                const bool outdated =
                    running->program != request.program || running->environment != request.environment;
                // The housekeeping ends it, a busy one once its command is done.
                if (outdated)
                    servers.retiring.push_back(running);
                return outdated;
            });
            if (!servers.retiring.empty())
                servers.changed.notify_all();
            // A folder whose server could not start runs plain hg until its files change; whoever finds the
            // mark looks at them, or, while another does, runs plain hg.
            const auto mark = std::ranges::find_if(
                folder, [](const auto& running) { return running->failedToStart.load(); });
            if (mark != folder.end()) {
                if (!(*mark)->busy.try_lock())
                    return Attempt::noServer;
                server = *mark;
            }
            for (const std::shared_ptr<Server>& running : folder) {
                if (server)
                    break;
                if (running->busy.try_lock())
                    server = running;
            }
            if (!server) {
                // A command that finds them all busy runs through plain hg; a folder that is not selected
                // has one server at most.
                server = addedServer(servers, folder, request);
                if (!server)
                    return Attempt::noServer;
                fresh = true;
            }
        }
        const Held held(server->busy);
        if (fresh) {
            registerEnd();
            const Attempt started = start(*server);
            if (started != Attempt::served)
                return started;
        } else if (server->isOutdated()) {
            discard(*server);
            return Attempt::retired;
        } else if (server->failedToStart) {
            return Attempt::noServer;
        } else if (server->hasEnded() || server->process->isStopped()) {
            discard(*server);
            return Attempt::again;
        }
        // Where a hook runs for every status, a part of one would run it with patterns nobody typed; where an
        // extension changes what a status lists, the parts need not add up to the whole.
        if (request.part && server->partsDiffer)
            return Attempt::noServer;
        const Attempt served = serve(*server);
        server->lastUsed = Clock::now();
        return served;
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
                const std::lock_guard lock(pool().mutex);
                server.process = std::move(process);
                quitting = pool().stopped;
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
            if (read == Read::cancelled || read == Read::timedOut || read == Read::unresponsive)
                return failed(server, read, {});
            if (read == Read::ready && said.status == 0) {
                sources = parseConfigurationSources(said.stdout);
                CommandOutput loaded;
                read = conversed(server, *encodedCommand(fixedArguments() + extensionListingArguments()),
                                 loaded);
                if (read == Read::cancelled || read == Read::timedOut || read == Read::unresponsive)
                    return failed(server, read, {});
                if (read == Read::ready && loaded.status == 0)
                    addLoadedExtensions(*sources, loaded.stdout);
                else
                    sources.reset();
            }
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
            server.ready = true;
            return Attempt::served;
        }
        // It cannot start (a broken configuration, an hg without the server, an extension that writes to
        // the output ahead of the greeting): plain hg runs, and says why, until the files or the hg change.
        markFailed(server);
        return Attempt::noServer;
    }

    // The server stays as the folder's mark; the folder's other servers retire, as they would serve nothing
    // more: the housekeeping ends them (a busy one once its command is done), and stopAll still sees them.
    static void markFailed(Server& server) {
        {
            Pool& servers = pool();
            const std::lock_guard lock(servers.mutex);
            // Marked under the lock: a lane that looks at the folder in between would otherwise find room
            // for a fresh server, which would break the protocol again and outlive this one.
            server.failedToStart = true;
            // One retired already, as another of its folder failed first, leaves that one as the mark.
            if (const auto found = servers.servers.find(server.directory);
                found != servers.servers.end() &&
                std::ranges::count(found->second, &server, &std::shared_ptr<Server>::get) > 0) {
                std::erase_if(found->second, [&](const std::shared_ptr<Server>& running) {
                    if (running.get() == &server)
                        return false;
                    servers.retiring.push_back(running);
                    return true;
                });
            }
        }
        pool().changed.notify_all();
        server.kill();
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
            markFailed(server);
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
    static void discard(Server& server) {
        {
            Pool& servers = pool();
            const std::lock_guard lock(servers.mutex);
            const auto found = servers.servers.find(server.directory);
            const auto same = [&](const auto& running) { return running.get() == &server; };
            if (found != servers.servers.end()) {
                std::erase_if(found->second, same);
                if (found->second.empty())
                    servers.servers.erase(found);
            }
            std::erase_if(servers.retiring, same);
        }
        server.kill();
    }

    const Request& request;
    // None for a command nobody cancels, whose waits then look at the server less often.
    const CommandRunner::CancellationCheck* isCancelled;
    const std::optional<milliseconds> limit;
    CommandOutput result;
    bool unresponsive = false;
};

// Starts the servers the queued folders lack, one after another, each while its folder is still selected and
// has room; ends when all servers stop.
void warmUp() {
    Pool& servers = pool();
    std::unique_lock lock(servers.mutex);
    while (!servers.stopped) {
        if (servers.toWarm.empty()) {
            servers.changed.wait(lock);
            continue;
        }
        const Request like = servers.toWarm.front();
        std::shared_ptr<Server> server;
        if (servers.enabled && servers.isSelected(like.directory)) {
            Servers& folder = servers.servers[like.directory];
            if (std::ranges::none_of(folder,
                                     [](const auto& running) { return running->failedToStart.load(); }))
                server = addedServer(servers, folder, like);
            if (folder.empty())
                servers.servers.erase(like.directory);
        }
        if (!server) {
            servers.toWarm.erase(servers.toWarm.begin());
            continue;
        }
        lock.unlock();
        {
            const Held held(server->busy);
            try {
                Serving(like, {}).startAlone(*server);
            } catch (...) {
                // Nothing waits for it: the next command finds no server and starts one itself.
            }
            server->lastUsed = Clock::now();
        }
        lock.lock();
        // One that did not come up is not tried again before the next refresh asks.
        if (!server->pid() && !servers.toWarm.empty() && servers.toWarm.front().directory == like.directory)
            servers.toWarm.erase(servers.toWarm.begin());
    }
}

} // namespace

std::optional<CommandOutput> run(const Request& request,
                                 const CommandRunner::CancellationCheck& isCancelled) {
    if (!pool().enabled)
        return std::nullopt;
    return Serving(request, isCancelled).run();
}

void setEnabled(bool enabled) {
    pool().enabled = enabled;
}

bool isEnabled() {
    return pool().enabled;
}

// Changes what the bounds allow under the pool's lock, then lets the housekeeping apply it.
template <typename Change>
void changeBounds(Change change) {
    Pool& servers = pool();
    {
        const std::lock_guard lock(servers.mutex);
        change(servers);
    }
    servers.changed.notify_all();
}

void setIdleLimit(std::chrono::milliseconds limit) {
    changeBounds([&](Pool& servers) { servers.idleLimit = limit; });
}

void setUnselectedIdleLimit(std::chrono::milliseconds limit) {
    changeBounds([&](Pool& servers) { servers.unselectedIdleLimit = limit; });
}

void setSelectedFolder(const std::optional<QString>& directory) {
    changeBounds([&](Pool& servers) {
        // A folder just left counts as idle from now, so that going back soon finds its server.
        const Clock::time_point now = Clock::now();
        for (const auto& [folder, running] : servers.servers) {
            if (!servers.isSelected(folder) || folder == directory)
                continue;
            for (const std::shared_ptr<Server>& server : running) {
                if (server->busy.try_lock()) {
                    server->lastUsed = std::max(server->lastUsed, now);
                    server->busy.unlock();
                }
            }
        }
        servers.selected = directory;
    });
}

void forgetSelection() {
    changeBounds([](Pool& servers) { servers.selected.reset(); });
}

std::optional<pid_t> serverProcess(const QString& directory) {
    Pool& servers = pool();
    const std::lock_guard lock(servers.mutex);
    const auto found = servers.servers.find(directory);
    if (found == servers.servers.end())
        return std::nullopt;
    for (const std::shared_ptr<Server>& server : found->second) {
        if (server->failedToStart || !server->busy.try_lock())
            continue;
        const std::optional<pid_t> pid = server->pid();
        server->busy.unlock();
        if (pid)
            return pid;
    }
    return std::nullopt;
}

std::vector<pid_t> serverProcesses(const QString& directory) {
    Pool& servers = pool();
    const std::lock_guard lock(servers.mutex);
    std::vector<pid_t> processes;
    if (const auto found = servers.servers.find(directory); found != servers.servers.end()) {
        for (const std::shared_ptr<Server>& server : found->second) {
            if (const std::optional<pid_t> pid = server->pid())
                processes.push_back(*pid);
        }
    }
    return processes;
}

std::optional<int> readyServers(const QString& directory) {
    Pool& servers = pool();
    const std::lock_guard lock(servers.mutex);
    const auto found = servers.servers.find(directory);
    if (found == servers.servers.end() || found->second.empty())
        return std::nullopt;
    int ready = 0;
    for (const std::shared_ptr<Server>& server : found->second) {
        if (server->failedToStart)
            return std::nullopt;
        if (server->ready && server->pid())
            ++ready;
    }
    return ready;
}

void startMissing(const Request& like) {
    Pool& servers = pool();
    {
        const std::lock_guard lock(servers.mutex);
        if (servers.stopped || !servers.enabled || !servers.isSelected(like.directory) ||
            std::ranges::any_of(servers.toWarm,
                                [&](const Request& queued) { return queued.directory == like.directory; }))
            return;
        servers.toWarm.push_back(like);
        if (!servers.warmingUp.joinable())
            servers.warmingUp = BackgroundThreads::start(BackgroundThreads::serverWarmUp, warmUp);
    }
    servers.changed.notify_all();
}

void stopAll() {
    Pool& servers = pool();
    Servers all;
    std::thread housekeeping;
    std::thread warming;
    {
        const std::lock_guard lock(servers.mutex);
        servers.stopped = true;
        for (auto& [directory, folder] : servers.servers)
            all.insert(all.end(), folder.begin(), folder.end());
        servers.servers.clear();
        all.insert(all.end(), servers.retiring.begin(), servers.retiring.end());
        servers.retiring.clear();
        housekeeping = std::move(servers.housekeeping);
        warming = std::move(servers.warmingUp);
        servers.toWarm.clear();
    }
    servers.changed.notify_all();
    // Quitting waits for no server to leave by itself. A server only reads: an idle one holds nothing, and
    // a lock that a busy one holds for its command is one that hg breaks once its process is gone. The
    // thread that waits for a busy one sees the end of its output and fails its command.
    Servers idle;
    for (const std::shared_ptr<Server>& server : all) {
        const bool isIdle = server->busy.try_lock();
        if (isIdle)
            idle.push_back(server);
        if (server->process)
            server->process->killNow();
    }
    for (const std::shared_ptr<Server>& server : idle) {
        server->kill();
        server->busy.unlock();
    }
    // The housekeeping kills at once the servers it was ending, and leaves; the warm-up finds the server it
    // starts killed, or kills it itself.
    for (std::thread* thread : {&housekeeping, &warming}) {
        if (thread->joinable() && thread->get_id() == std::this_thread::get_id())
            thread->detach();
        else if (thread->joinable())
            thread->join();
    }
}

} // namespace tandril::MercurialBackend::CommandServers
