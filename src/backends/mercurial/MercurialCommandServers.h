#pragma once

#include "backends/CommandRunner.h"
#include "model/Repository.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

#include <sys/types.h>

// hg's start-up costs 0.25-0.4 s before every command, and a refresh runs eight of them. Mercurial's own
// command server ("hg serve --cmdserver pipe") answers a command in a few hundredths once it runs: framed
// channels over its standard input and output. The application starts them per repository folder in use,
// as its own children: one, and another only while those running are all serving other commands (at most
// three in the selected folder, as many as a snapshot reads with side by side; one in any other), so that
// no two repositories share a server (each loads its own extensions), no socket is made anywhere, and none
// outlives the application: a server ends when its standard input closes, at the latest when the
// application's process does. Each costs 30-45 MB, so those of folders the user has left end soon.
namespace tandril::MercurialBackend::CommandServers {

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

// Runs one read-only command on an idle server of the folder, starting one when none is idle and fewer than
// its bound run (three for the selected folder, one for any other). A server asks itself once, as it starts,
// which files it read (configuration files, ignore files and the hg program, see watchedFiles), and is
// started afresh when one of them has changed since: hg reads its configuration only once and checks ignore
// files other than the root .hgignore never, that one to the whole second. Returns none when no server can
// take the command now (servers turned off, a server cannot start, or all are serving other commands): the
// caller then runs plain hg. A server whose output is not the protocol (text ahead of its greeting, an
// unknown channel) ends at once, and the folder's commands run through plain hg until its files change. A
// server that stays stopped (SIGSTOP, a debugger) for a few seconds is ended and the command runs once more
// on a fresh one; when that one stops too, the call throws PlatformError. Under a
// ChildProcess::ReadingTimeLimit a command that outlives the limit ends its server and throws
// TimeLimitFailure. When isCancelled says so, the call throws CancellationError within a fraction of a
// second; the server is ended unless its command finishes within that moment. An empty isCancelled never
// cancels.
std::optional<CommandOutput> run(const Request& request, const CommandRunner::CancellationCheck& isCancelled);

// How many of the folder's servers have started, idle or serving a command (a command of a moment: it
// frees its server long before another would start); none where the folder has no server, or where its
// servers cannot start and its commands run through plain hg.
std::optional<int> readyServers(const QString& directory);
// Starts the servers that like's folder lacks of its bound (the arguments do not matter), one after another
// on a thread of its own ("Tandril warm-up"), and returns at once; only while the folder is selected
// (or nothing ever was), so that a folder left meanwhile gets none. A command that finds only starting
// servers besides busy ones runs through plain hg, as when all are busy.
void startMissing(const Request& like);

// On by default; off, every command runs through plain hg.
void setEnabled(bool enabled);
bool isEnabled();
// The folder the user works in, or none (a Git repository or nothing is selected): it keeps up to
// serversPerFolder servers, each until it has served nothing for the idle limit (five minutes). Every other
// folder keeps one server at most, until it has been idle for the short limit (fifteen seconds) since its
// last command or since the folder was left, and all other folders together keep two, the least recently
// used ending first. Until this is first called, every folder is served as the selected one.
void setSelectedFolder(const std::optional<QString>& directory);
// As before the first setSelectedFolder, which is what a program that never says gets (a benchmark, a
// test).
void forgetSelection();
// The limits above; servers end within moments of reaching theirs.
void setIdleLimit(std::chrono::milliseconds limit);
void setUnselectedIdleLimit(std::chrono::milliseconds limit);
// The process of an idle running server of the folder, if any.
std::optional<pid_t> serverProcess(const QString& directory);
// The processes of every running server of the folder, busy or not.
std::vector<pid_t> serverProcesses(const QString& directory);
// Ends every server at once, without waiting for any to leave by itself, and the housekeeping and starting
// threads;
// later commands run through plain hg. Runs when the application quits.
void stopAll();

} // namespace tandril::MercurialBackend::CommandServers
