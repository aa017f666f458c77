#include "backends/BackgroundThreads.h"
#include "backends/ChildProcess.h"
#include "support/ThreadNames.h"
#include "support/Watchdog.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace tandril;

class BackgroundThreadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A piece runs on a reading thread under the time limit of the thread that started it, whether that
    // thread had one or not.
    void piecesCarryTheTimeLimit_data() {
        QTest::addColumn<bool>("limited");
        QTest::newRow("a refresh's read") << true;
        QTest::newRow("an operation's") << false;
    }

    void piecesCarryTheTimeLimit() {
        QFETCH(bool, limited);
        std::optional<ChildProcess::ReadingTimeLimit> limit;
        if (limited)
            limit.emplace();
        std::mutex mutex;
        QList<bool> seen;
        QByteArrayList names;
        {
            SideBySide pieces;
            for (int index = 0; index < 2; ++index) {
                pieces.beside([&](const auto&) {
                    const std::lock_guard lock(mutex);
                    seen.append(ChildProcess::currentTimeLimit().has_value());
                    names.append(test::currentThreadName());
                });
            }
            pieces.wait();
        }
        QCOMPARE(seen, (QList<bool>{limited, limited}));
        QCOMPARE(names, (QByteArrayList{"Tandril reads", "Tandril reads"}));
        QCOMPARE(ChildProcess::currentTimeLimit().has_value(), limited);
    }

    // More pieces than reading threads, started from pieces themselves: those that find no thread run on
    // their caller's, so none waits for a thread that is itself waiting.
    void piecesNeverWaitForABusyPool() {
        const test::Watchdog watchdog("pieces started from pieces on a full pool");
        std::atomic<int> ran = 0;
        SideBySide outer;
        for (int index = 0; index < 6; ++index) {
            outer.beside([&](const auto&) {
                SideBySide inner;
                for (int piece = 0; piece < 6; ++piece) {
                    inner.beside([&](const auto&) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        ++ran;
                    });
                }
                inner.wait();
            });
        }
        outer.wait();
        QCOMPARE(ran.load(), 36);
    }

    // Every piece runs to its end; the failure given back is that of the first piece started that failed,
    // whichever failed first.
    void firstStartedFailureIsRethrown() {
        std::atomic<int> ran = 0;
        SideBySide pieces;
        pieces.beside([&](const auto&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++ran;
            throw std::runtime_error("first");
        });
        pieces.beside([&](const auto&) {
            ++ran;
            throw std::runtime_error("second");
        });
        pieces.beside([&](const auto&) { ++ran; });
        try {
            pieces.wait();
            QFAIL("no failure came back");
        } catch (const std::runtime_error& failure) {
            QCOMPARE(QByteArray(failure.what()), QByteArray("first"));
        }
        QCOMPARE(ran.load(), 3);
    }

    // The task's cancellation reaches every piece, on whichever thread it runs.
    void cancellationReachesThePieces() {
        std::atomic<bool> cancelled = false;
        std::atomic<int> saw = 0;
        SideBySide pieces([&] { return cancelled.load(); });
        QVERIFY(!pieces.isCancelled());
        for (int index = 0; index < 6; ++index) {
            pieces.beside([&](const SideBySide::CancellationCheck& isCancelled) {
                while (!isCancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++saw;
            });
        }
        cancelled = true;
        pieces.wait();
        QCOMPARE(saw.load(), 6);
    }

    // The project pool's threads say what they are.
    void projectPoolIsNamed() {
        QByteArray name;
        BackgroundThreads::work().start([&] { name = test::currentThreadName(); });
        BackgroundThreads::work().waitForDone();
        QCOMPARE(name, QByteArray("Tandril work"));
    }
};

QTEST_GUILESS_MAIN(BackgroundThreadsTest)
#include "tst_BackgroundThreads.moc"
