#include "backends/BackgroundThreads.h"

#include "backends/ChildProcess.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

#include <pthread.h>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace tandril::BackgroundThreads {
namespace {

// Two a snapshot, so that two repositories' refreshes can read side by side at once; a third task's pieces
// run on its own thread.
constexpr int sideReadThreads = 4;

QThreadPool& sideReads() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("Tandril reads"));
        created->setMaxThreadCount(sideReadThreads);
        return created;
    }();
    return *pool;
}

} // namespace

QThreadPool& work() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("Tandril work"));
        created->setMaxThreadCount(64);
        return created;
    }();
    return *pool;
}

std::thread start(const char* name, std::function<void()> loop) {
    return std::thread([name, loop = std::move(loop)] {
        // The system keeps 15 bytes of a thread's name.
        ::pthread_setname_np(::pthread_self(), name);
        loop();
    });
}

} // namespace tandril::BackgroundThreads

namespace tandril {

struct SideBySide::Running {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;

    void run(const Piece& piece, const CancellationCheck& isCancelled) {
        try {
            piece(isCancelled);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }

    void waitForEnd() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return finished; });
    }
};

SideBySide::SideBySide(CancellationCheck isCancelled)
    : cancellation(std::move(isCancelled))
    , limited(ChildProcess::currentTimeLimit().has_value()) {}

SideBySide::~SideBySide() {
    finish();
}

bool SideBySide::isCancelled() const {
    return cancellation && cancellation();
}

namespace {

// A piece handed to a thread of the side reads' pool. Debian's Qt is not built for ThreadSanitizer: its
// pool hands a task over through its own futex-based lock, which the sanitizer cannot see, and would take
// everything written before the hand-off for a race with the thread that runs it. Told here, the hand-off
// is the happens-before it is (and nothing else is hidden, as a suppression of Qt's frames, which have no
// symbols, would hide every race on a pool thread).
class HandedPiece final : public QRunnable {
public:
    HandedPiece(std::function<void()> work)
        : work(std::move(work)) {
#if defined(__SANITIZE_THREAD__)
        __tsan_release(this);
#endif
    }

    void run() override {
#if defined(__SANITIZE_THREAD__)
        __tsan_acquire(this);
#endif
        work();
    }

private:
    std::function<void()> work;
};

} // namespace

void SideBySide::beside(Piece piece) {
    auto running = std::make_shared<Running>();
    pieces.push_back(running);
    const CancellationCheck check = [this] { return isCancelled(); };
    auto* handed = new HandedPiece([running, piece, check, limited = limited] {
        std::optional<ChildProcess::ReadingTimeLimit> limit;
        if (limited)
            limit.emplace();
        running->run(piece, check);
    });
    // The pool deletes a piece it ran; one it did not take is the caller's.
    if (!BackgroundThreads::sideReads().tryStart(handed)) {
        delete handed;
        left.emplace_back(running, std::move(piece));
    }
}

void SideBySide::finish() {
    // The caller's thread keeps its own time limit for the pieces it runs itself.
    const CancellationCheck check = [this] { return isCancelled(); };
    for (auto& [running, piece] : left)
        running->run(piece, check);
    left.clear();
    for (const std::shared_ptr<Running>& running : pieces)
        running->waitForEnd();
}

void SideBySide::wait() {
    finish();
    const std::vector<std::shared_ptr<Running>> ended = std::exchange(pieces, {});
    for (const std::shared_ptr<Running>& running : ended) {
        if (running->failure)
            std::rethrow_exception(running->failure);
    }
}

} // namespace tandril
