#pragma once

#include <QThreadPool>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// Every thread the program starts besides Qt's own, named here, so that a look at the process's threads
// (/proc/<pid>/task/*/comm, a debugger) tells what each is for:
//   "Tandril work"     the project pool: refreshes, diffs, history, operations (work())
//   "Tandril reads"    the reads of one task that run beside the task's own thread (SideBySide)
//   "Tandril servers"  the Mercurial command servers' housekeeping: it ends those the bounds no longer
//                      allow and starts ahead of the next refresh those a selected folder lacks
//                      (ServerPool)
// None of them is waited for at quit but the last, which ends within a moment there.
namespace tandril::BackgroundThreads {

// Sized for work that blocks on child processes, not for cores, so that a slow diff never holds up an
// operation behind it. Never destroyed: a pool torn down at exit would wait there for whatever child
// still runs.
QThreadPool& work();

// A thread of its own for a loop that lives as long as the program's use of it, named as above.
std::thread start(const char* name, std::function<void()> loop);
inline constexpr char serverHousekeeping[] = "Tandril servers";

} // namespace tandril::BackgroundThreads

namespace tandril {

// The pieces of one task that run at the same time, as a snapshot's lanes do. Each piece started with
// beside() runs on a thread of a small pool of its own ("Tandril reads"), under the reading time limit of
// the thread that started it, and is handed the task's cancellation. When no thread of that pool is free,
// the piece waits for wait() and runs on the caller's thread: a piece never waits for a thread that is
// itself waiting, however many tasks read side by side at once, and never for a thread of the project
// pool, whose threads are the ones waiting here.
class SideBySide {
public:
    // Asked between polls, as CommandRunner::CancellationCheck: true once the task has been cancelled.
    using CancellationCheck = std::function<bool()>;
    using Piece = std::function<void(const CancellationCheck& isCancelled)>;

    // isCancelled is the task's own check; an empty one never cancels.
    explicit SideBySide(CancellationCheck isCancelled = {});
    // Waits for every piece: pieces work on the caller's data.
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    void beside(Piece piece);
    // Runs the pieces that found no thread, waits for the others, and rethrows the failure of the first
    // piece started that failed.
    void wait();

    // The task's cancellation as the pieces see it.
    bool isCancelled() const;

private:
    struct Running;
    void finish();

    CancellationCheck cancellation;
    bool limited;
    std::vector<std::shared_ptr<Running>> pieces;
    // The pieces no thread took, with their places among pieces.
    std::vector<std::pair<std::shared_ptr<Running>, Piece>> left;
};

} // namespace tandril
