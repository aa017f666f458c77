#include "backends/mercurial/MercurialServerProcess.h"

#include <QFile>

#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tandril::MercurialBackend {
namespace {

using Clock = ServerProcess::Clock;
using ServerProtocol::Read;
using std::chrono::milliseconds;

// Long enough for a debugger's breakpoint or a job suspended by mistake to be told from a server that
// is merely busy; a server at work on a long status is running, never stopped.
constexpr auto stoppedLimit = std::chrono::seconds(3);
constexpr auto stateCheckInterval = milliseconds(200);
// The slice between two looks at cancellation, as the cancellable runner polls its child.
constexpr int cancellablePollMilliseconds = 5;
constexpr int pollMilliseconds = 100;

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

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Waits for the server's output to be readable, as the reader's limits allow.
class Waiting {
public:
    Waiting(pid_t pid, const CommandRunner::CancellationCheck* isCancelled,
            std::optional<Clock::time_point> deadline)
        : pid(pid)
        , isCancelled(isCancelled)
        , deadline(deadline) {}

    Read readable(int descriptor) {
        pollfd watched{descriptor, POLLIN, 0};
        for (;;) {
            const int ready =
                ::poll(&watched, 1, isCancelled ? cancellablePollMilliseconds : pollMilliseconds);
            if (ready > 0)
                return Read::ready;
            if (ready < 0 && errno != EINTR)
                return Read::closed;
            if (isCancelled && (*isCancelled)())
                return Read::cancelled;
            const Clock::time_point now = Clock::now();
            if (deadline && now >= *deadline)
                return Read::timedOut;
            if (now >= nextStateCheck) {
                nextStateCheck = now + stateCheckInterval;
                const char state = processState(pid);
                if (state != 'T' && state != 't')
                    stoppedSince.reset();
                else if (!stoppedSince)
                    stoppedSince = now;
                else if (now - *stoppedSince >= stoppedLimit)
                    return Read::unresponsive;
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

} // namespace

std::unique_ptr<ServerProcess> ServerProcess::start(const QString& program,
                                                    const QProcessEnvironment& environment,
                                                    const QString& directory) {
    int input[2];
    int output[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0)
        return nullptr;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return nullptr;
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
    // A group of its own, led by the server, which ends whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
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
        return nullptr;
    }
    return std::unique_ptr<ServerProcess>(new ServerProcess(pid, input[0], output[0]));
}

ServerProcess::ServerProcess(pid_t pid, int input, int output)
    : pid(pid)
    , input(input)
    , output(output) {}

ServerProcess::~ServerProcess() {
    end();
}

std::optional<pid_t> ServerProcess::id() const {
    const pid_t running = pid;
    if (running <= 0)
        return std::nullopt;
    return running;
}

void ServerProcess::killNow() const {
    if (const pid_t running = pid; running > 0)
        ::kill(-running, SIGKILL);
}

void ServerProcess::end() {
    // Until the leader is waited for, its number names the group and no other process can take it.
    if (const pid_t running = pid.exchange(-1); running > 0) {
        ::kill(-running, SIGKILL);
        ::waitpid(running, nullptr, 0);
    }
    closeDescriptor(input);
    closeDescriptor(output);
}

void ServerProcess::closeInput() {
    closeDescriptor(input);
    if (const pid_t running = pid; running > 0)
        ::kill(-running, SIGCONT);
}

bool ServerProcess::hasEnded() {
    const pid_t running = pid;
    if (running <= 0)
        return true;
    // Looked at without being waited for, so that the group can still be killed by its number.
    siginfo_t info{};
    if (::waitid(P_PID, id_t(running), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != running)
        return false;
    end();
    return true;
}

bool ServerProcess::isStopped() const {
    const pid_t running = pid;
    const char state = running > 0 ? processState(running) : 0;
    return state == 'T' || state == 't';
}

bool ServerProcess::send(const QByteArray& bytes) {
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a server that has gone must not end the application with SIGPIPE.
        const ssize_t sent = ::send(input, next, size_t(left), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        next += sent;
        left -= sent;
    }
    return true;
}

ServerProtocol::ByteSource ServerProcess::reader(const CommandRunner::CancellationCheck* isCancelled,
                                                 std::optional<Clock::time_point> deadline) const {
    auto waiting = std::make_shared<Waiting>(pid, isCancelled, deadline);
    return [waiting, descriptor = output](char* buffer, std::size_t size) {
        while (size > 0) {
            if (const Read read = waiting->readable(descriptor); read != Read::ready)
                return read;
            const ssize_t count = ::read(descriptor, buffer, size);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return Read::closed;
            buffer += count;
            size -= std::size_t(count);
        }
        return Read::ready;
    };
}

} // namespace tandril::MercurialBackend
