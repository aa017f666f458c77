#include "backends/mercurial/MercurialCommandServers.h"

#include "backends/BackgroundThreads.h"
#include "backends/ChildProcess.h"
#include "backends/mercurial/MercurialConfigStamp.h"
#include "backends/mercurial/MercurialRunner.h"
#include "model/Failures.h"
#include "model/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tandril::MercurialBackend::CommandServers {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for a debugger's breakpoint or a job suspended by mistake to be told from a server that
// is merely busy; a server at work on a long status is running, never stopped.
constexpr auto stoppedLimit = std::chrono::seconds(3);
constexpr auto stateCheckInterval = milliseconds(200);
// The slice between two looks at cancellation, as the cancellable runner polls its child.
constexpr int cancellablePollMilliseconds = 5;
constexpr int pollMilliseconds = 100;
// A cancelled command that ends within this moment leaves its server usable.
constexpr auto cancelledCommandGrace = milliseconds(200);
constexpr auto endGrace = milliseconds(1000);
// The greeting is a line of capabilities and a few more; a longer one is no greeting.
constexpr quint32 greetingLimit = 64 * 1024;
// More than any output that a read of ours lets through a server at once (hg writes one frame for each
// write, a file's whole text in one); a longer frame is taken for bytes that are no frame.
constexpr quint32 frameLimit = 256 * 1024 * 1024;
// A frame's bytes are read in slices of this, so what is held grows only with what has arrived.
constexpr quint32 readSlice = 1024 * 1024;

qint64 realTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + qint64(now.tv_nsec);
}

// The state letter of /proc/<pid>/stat; 'T' and 't' are stopped.
char processState(pid_t pid) {
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/stat";
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.read(512);
    // The name in parentheses may hold anything, a ")" too; the state follows the last one.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0 || close + 2 >= text.size())
        return 0;
    return text[close + 2];
}

bool isStopped(pid_t pid) {
    const char state = processState(pid);
    return state == 'T' || state == 't';
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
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
    // The repository's configuration has a hook on status.
    bool statusHooked = false;
    // Held while the server serves a command (or starts); whoever holds it owns pid and the descriptors.
    std::mutex busy;
    // Atomic for stopAll, which kills a busy server without holding it.
    std::atomic<pid_t> pid = -1;
    int input = -1;
    int output = -1;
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
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        pid = -1;
        closeDescriptor(input);
        closeDescriptor(output);
    }

    // Whether a file the server read has changed since, so that it may no longer answer as plain hg would.
    bool isOutdated() const { return unsure || stampOf(watched) != stamp; }

    bool hasEnded() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid)
            pid = -1;
        return pid <= 0;
    }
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
        closeDescriptor(server->input);
        if (server->pid > 0)
            ::kill(server->pid, SIGCONT);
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

// What a wait for the server's next bytes came to. invalid: bytes the protocol does not allow (no greeting,
// an unknown channel, a result of another size, a length beyond the limit).
enum class Waited { ready, closed, cancelled, timedOut, unresponsive, invalid };

class Waiting {
public:
    Waiting(pid_t pid, const CommandRunner::CancellationCheck* isCancelled,
            std::optional<Clock::time_point> deadline)
        : pid(pid)
        , isCancelled(isCancelled)
        , deadline(deadline) {}

    Waited readable(int descriptor) {
        pollfd watched{descriptor, POLLIN, 0};
        for (;;) {
            const int ready =
                ::poll(&watched, 1, isCancelled ? cancellablePollMilliseconds : pollMilliseconds);
            if (ready > 0)
                return Waited::ready;
            if (ready < 0 && errno != EINTR)
                return Waited::closed;
            if (isCancelled && (*isCancelled)())
                return Waited::cancelled;
            const Clock::time_point now = Clock::now();
            if (deadline && now >= *deadline)
                return Waited::timedOut;
            if (now >= nextStateCheck) {
                nextStateCheck = now + stateCheckInterval;
                if (!isStopped(pid))
                    stoppedSince.reset();
                else if (!stoppedSince)
                    stoppedSince = now;
                else if (now - *stoppedSince >= stoppedLimit)
                    return Waited::unresponsive;
            }
        }
    }

private:
    pid_t pid;
    const CommandRunner::CancellationCheck* isCancelled;
    std::optional<Clock::time_point> deadline;
    std::optional<Clock::time_point> stoppedSince;
    Clock::time_point nextStateCheck = Clock::now() + stateCheckInterval;
};

Waited readExactly(Server& server, Waiting& waiting, char* buffer, size_t size) {
    while (size > 0) {
        const Waited waited = waiting.readable(server.output);
        if (waited != Waited::ready)
            return waited;
        const ssize_t count = ::read(server.output, buffer, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Waited::closed;
        buffer += count;
        size -= size_t(count);
    }
    return Waited::ready;
}

bool sendAll(int descriptor, const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a server that has gone must not end the application with SIGPIPE.
        const ssize_t sent = ::send(descriptor, next, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        next += sent;
        left -= sent;
    }
    return true;
}

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int index = 3; index >= 0; --index) {
        bytes[index] = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

quint32 fromBigEndian(const char* bytes) {
    quint32 value = 0;
    for (int index = 0; index < 4; ++index)
        value = (value << 8) | quint8(bytes[index]);
    return value;
}

// One frame from the server: a channel letter, a big-endian length, and for output channels that many
// bytes. The greeting on "o", then for "runcommand\n" "branch" its output and its result on "r":
//   "o\0\0\0K" "capabilities: getencoding runcommand\nencoding: UTF-8\npid: 31775\npgid: 30865"
//   "o\0\0\0\x08" "default\n"   "r\0\0\0\x04" "\0\0\0\0"
struct Frame {
    char channel = 0;
    quint32 length = 0;
    QByteArray data;
};

// A channel a client must know ('I', 'L') or that a command of ours writes on: output, error, debug
// output, the result. Text that something else wrote to the server's output (an extension's print at
// import) reads as an unknown channel, or as a length beyond the limit.
Waited readFrame(Server& server, Waiting& waiting, Frame& frame, quint32 limit = frameLimit) {
    std::array<char, 5> header{};
    if (const Waited waited = readExactly(server, waiting, header.data(), header.size());
        waited != Waited::ready)
        return waited;
    frame.channel = header[0];
    frame.length = fromBigEndian(header.data() + 1);
    frame.data.clear();
    switch (frame.channel) {
    case 'I':
    case 'L':
        // Input requests carry the most they want to read, no data.
        return Waited::ready;
    case 'r':
        if (frame.length != 4)
            return Waited::invalid;
        break;
    case 'o':
    case 'e':
    case 'd':
        if (frame.length > limit)
            return Waited::invalid;
        break;
    default:
        return Waited::invalid;
    }
    while (frame.data.size() < qsizetype(frame.length)) {
        const qsizetype held = frame.data.size();
        const quint32 slice = std::min<quint32>(readSlice, frame.length - quint32(held));
        frame.data.resize(held + slice);
        if (const Waited waited = readExactly(server, waiting, frame.data.data() + held, slice);
            waited != Waited::ready)
            return waited;
    }
    return Waited::ready;
}

// "capabilities: getencoding runcommand\nencoding: UTF-8\npid: 31775\npgid: 30865" on the output channel.
bool isGreeting(const Frame& hello) {
    if (hello.channel != 'o' || !hello.data.startsWith("capabilities:"))
        return false;
    const QByteArray capabilities = hello.data.left(hello.data.indexOf('\n')).mid(13);
    return capabilities.split(' ').contains("runcommand");
}

// The command's arguments as runcommand takes them: joined by NUL, after their length; none when an
// argument holds a NUL itself.
std::optional<QByteArray> encodedCommand(const QStringList& arguments) {
    QByteArray joined;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (index > 0)
            joined += '\0';
        const QByteArray argument = arguments[index].toUtf8();
        if (argument.contains('\0'))
            return std::nullopt;
        joined += argument;
    }
    return "runcommand\n" + bigEndian(quint32(joined.size())) + joined;
}

// Sends a command and collects its answer up to its result; ready once the result came.
Waited converse(Server& server, Waiting& waiting, const QByteArray& command, CommandOutput& output) {
    if (!sendAll(server.input, command))
        return Waited::closed;
    Frame frame;
    for (;;) {
        if (const Waited waited = readFrame(server, waiting, frame); waited != Waited::ready)
            return waited;
        switch (frame.channel) {
        case 'o':
            output.stdout += frame.data;
            break;
        case 'e':
            output.stderr += frame.data;
            break;
        case 'r':
            output.status = qint32(fromBigEndian(frame.data.constData()));
            return Waited::ready;
        case 'I':
        case 'L':
            // --noninteractive keeps hg from asking; should it ask all the same, it reads the end of input.
            if (!sendAll(server.input, bigEndian(0)))
                return Waited::closed;
            break;
        default:
            break;
        }
    }
}

struct Spawned {
    pid_t pid = -1;
    int input = -1;
    int output = -1;
};

std::optional<Spawned> spawn(const QString& program, const QProcessEnvironment& environment,
                             const QString& directory) {
    int input[2];
    int output[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return std::nullopt;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return std::nullopt;
    }
    const QByteArray executable = QFile::encodeName(program);
    const QByteArray folder = QFile::encodeName(directory);
    std::vector<QByteArray> argumentBytes{executable, "--noninteractive", "serve", "--cmdserver", "pipe"};
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : environment.toStringList())
        environmentBytes.push_back(entry.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (QByteArray& bytes : environmentBytes)
        envp.push_back(bytes.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // What a command writes to standard error comes on its own channel; the server's own is not read.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&signals, signal);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, executable.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[1]);
    ::close(output[1]);
    if (failed != 0) {
        ::close(input[0]);
        ::close(output[0]);
        return std::nullopt;
    }
    return Spawned{pid, input[0], output[0]};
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
        } else if (server->hasEnded() || isStopped(server->pid)) {
            discard(*server);
            return Attempt::again;
        }
        // Where a hook runs for every status, a part of one would run it with patterns nobody typed.
        if (request.part && server->statusHooked)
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
        if (const std::optional<Spawned> spawned =
                spawn(server.program, server.environment, server.directory)) {
            bool quitting = false;
            {
                // Under the lock: stopAll either sees the process or is seen here, so that no server
                // started as all stop outlives them.
                const std::lock_guard lock(pool().mutex);
                server.pid = spawned->pid;
                server.input = spawned->input;
                server.output = spawned->output;
                quitting = pool().stopped;
            }
            if (quitting) {
                server.kill();
                return Attempt::noServer;
            }
            Waiting waiting(server.pid, isCancelled, deadline());
            Frame hello;
            Waited waited = readFrame(server, waiting, hello, greetingLimit);
            if (waited == Waited::ready && !isGreeting(hello))
                waited = Waited::invalid;
            CommandOutput said;
            if (waited == Waited::ready) {
                Waiting answering(server.pid, isCancelled, deadline());
                waited = converse(server, answering,
                                  *encodedCommand(fixedArguments() + configurationSourceArguments()), said);
            }
            if (waited == Waited::cancelled || waited == Waited::timedOut || waited == Waited::unresponsive)
                return failed(server, waited, {});
            if (waited == Waited::ready && said.status == 0)
                sources = parseConfigurationSources(said.stdout);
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
            server.statusHooked = sources->statusHooked;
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
            if (const auto found = servers.servers.find(server.directory); found != servers.servers.end()) {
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
        Waiting waiting(server.pid, isCancelled, deadline());
        switch (const Waited waited = converse(server, waiting, *command, output)) {
        case Waited::ready:
            result = output;
            return Attempt::served;
        case Waited::cancelled:
            finishCancelled(server);
            throw CancellationError();
        case Waited::invalid:
            // What broke the protocol once would again: the folder runs plain hg until its files change.
            markFailed(server);
            return Attempt::noServer;
        default:
            return failed(server, waited, output);
        }
    }

    // A cancelled command that ends within a moment leaves its server for the next one; otherwise the
    // server goes with it.
    void finishCancelled(Server& server) {
        Waiting waiting(server.pid, nullptr, Clock::now() + cancelledCommandGrace);
        Frame frame;
        while (readFrame(server, waiting, frame) == Waited::ready) {
            if (frame.channel == 'r')
                return;
            if (frame.channel == 'I' || frame.channel == 'L')
                break;
        }
        discard(server);
    }

    // A server that did not answer in time is ended with its command, whatever comes of it.
    Attempt failed(Server& server, Waited waited, const CommandOutput& output) {
        discard(server);
        if (waited == Waited::timedOut)
            throw TimeLimitFailure(request.shownAs, request.directory,
                                   std::chrono::duration_cast<std::chrono::seconds>(*limit).count(),
                                   utf8OrEmpty(output.stderr));
        if (waited == Waited::cancelled)
            throw CancellationError();
        unresponsive = waited == Waited::unresponsive;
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
        if (server->pid <= 0 && !servers.toWarm.empty() && servers.toWarm.front().directory == like.directory)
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
        const pid_t pid = server->pid;
        server->busy.unlock();
        if (pid > 0)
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
            if (const pid_t pid = server->pid; pid > 0)
                processes.push_back(pid);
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
        if (server->ready && server->pid > 0)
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
        if (const pid_t pid = server->pid; pid > 0)
            ::kill(pid, SIGKILL);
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
