/*
 * Checks how the model runs an operation: the work goes to another thread while the title and, on
 * request, the busy flag are shown, and afterwards either the success step gets the value or the
 * failure step gets a report. A thrown error becomes the presented error under the operation's
 * title. Where a test needs an operation to be still running, it holds the work back with a
 * semaphore. It then waits with the event loop turning, so that the final steps can arrive. The
 * busy flag and the title are shared by the operations of one model.
 */
#include "model/Failures.h"
#include "state/AppModel.h"
#include "support/ModelFixture.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace tandril;

class OperationRunnerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void successRunsWorkOffTheMainThread() {
        test::SealedServices services;
        AppModel model(services.services());
        // Both are written by the worker while the test reads them, hence atomic.
        std::atomic<QThread*> workThread = nullptr;
        std::atomic_bool started = false;
        std::optional<int> result;
        model.performOperation(
            QStringLiteral("Counting"), true,
            [&] {
                started = true;
                workThread = QThread::currentThread();
                return 42;
            },
            [&](int value) { result = value; });
        // Returns before the work starts, with the title and the busy flag already shown.
        QVERIFY(!started);
        QCOMPARE(model.isBusy(), true);
        QCOMPARE(model.activity(), QStringLiteral("Counting"));
        QTRY_COMPARE(result, std::optional<int>(42));
        QVERIFY(workThread != QThread::currentThread());
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.activity(), QString());
        QVERIFY(!model.presentedError());
    }

    void failureRunsItsStepThenPresentsTheError_data() {
        QTest::addColumn<bool>("gitFailure");
        QTest::addColumn<QString>("message");
        // The expected text comes from the same factory as the thrown failure, so this row follows
        // its wording.
        QTest::newRow("backend failure")
            << true
            << GitFailure::command({QStringLiteral("push")}, 1, QStringLiteral("rejected")).description();
        QTest::newRow("platform error") << false << QStringLiteral("No such file or directory");
    }
    void failureRunsItsStepThenPresentsTheError() {
        QFETCH(bool, gitFailure);
        QFETCH(QString, message);
        test::SealedServices services;
        AppModel model(services.services());
        bool succeeded = false;
        // Starts as true, so the check below fails both when the step never runs and when it runs
        // while the model is still busy.
        bool failureStepSawBusy = true;
        QString failureStepMessage;
        model.performOperation(
            QStringLiteral("Pushing"), true,
            [gitFailure] {
                if (gitFailure)
                    throw GitFailure::command({QStringLiteral("push")}, 1, QStringLiteral("rejected"));
                throw PlatformError(QStringLiteral("No such file or directory"));
            },
            [&](Nothing) { succeeded = true; },
            [&](const FailureReport& failure) {
                failureStepSawBusy = model.isBusy();
                failureStepMessage = failure.message;
                // The runner's error replaces one set here.
                model.setPresentedError(PresentedError::make(QStringLiteral("mine"), QStringLiteral("mine")));
            });
        // The step's own error is set first and replaced afterwards, so the wait goes on until the
        // title is no longer "mine". The order is: busy flag cleared, failure step, then the
        // runner's error.
        QTRY_VERIFY(model.presentedError().has_value() &&
                    model.presentedError()->title != QStringLiteral("mine"));
        QVERIFY(!succeeded);
        QVERIFY(!failureStepSawBusy);
        QCOMPARE(model.presentedError()->title, QStringLiteral("Pushing"));
        // The step is told what failed, as the alert tells the user.
        QCOMPARE(failureStepMessage, model.presentedError()->message);
        QCOMPARE(model.presentedError()->message, message);
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.activity(), QString());
    }

    void sameFailureTwiceIsTwoErrors() {
        test::SealedServices services;
        AppModel model(services.services());
        QList<PresentedError> presented;
        // Collects each error as it is signalled, since the second one replaces the first in the
        // model. Reading it with value() requires an error to be set at each signal.
        connect(&model, &AppModel::presentedErrorChanged, this,
                [&] { presented.append(model.presentedError().value()); });
        for (int i = 0; i < 2; ++i)
            model.performOperation(
                QStringLiteral("Fetching"), true, [] { throw GitFailure::notInstalled(); }, [](Nothing) {});
        QTRY_COMPARE(presented.size(), 2);
        QCOMPARE(presented[0].title, presented[1].title);
        QCOMPARE(presented[0].message, presented[1].message);
        // Title and message agree, so the id is what tells a repeated failure from the one already
        // shown.
        QVERIFY(presented[0].id != presented[1].id);
    }

    // Busy and activity are single values: the first operation to finish clears them.
    void overlappingOperations() {
        test::SealedServices services;
        AppModel model(services.services());
        // Both start at zero, so each piece of work blocks until the test releases it, and the
        // test decides which one finishes first.
        QSemaphore releaseFirst, releaseSecond;
        int finished = 0;
        model.performOperation(
            QStringLiteral("First"), true, [&] { releaseFirst.acquire(); }, [&](Nothing) { ++finished; });
        model.performOperation(
            QStringLiteral("Second"), true, [&] { releaseSecond.acquire(); }, [&](Nothing) { ++finished; });
        // The second start has replaced the title, although the first operation is still running.
        QCOMPARE(model.activity(), QStringLiteral("Second"));
        QSignalSpy busy(&model, &AppModel::isBusyChanged);
        releaseFirst.release();
        QTRY_COMPARE(finished, 1);
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.activity(), QString());
        releaseSecond.release();
        QTRY_COMPARE(finished, 2);
        // One signal for each finished operation: the first turns the flag from true to false, the
        // second reports it again although it is already false.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(model.isBusy(), false);
        QCOMPARE(model.activity(), QString());
    }

    void loadsWithoutTheBusyFlag() {
        test::SealedServices services;
        AppModel model(services.services());
        QSignalSpy busy(&model, &AppModel::isBusyChanged);
        bool failed = false;
        model.performOperation(
            QStringLiteral("Loading file diff"), false, [] { throw GitFailure::notInstalled(); },
            [](Nothing) {}, [&](const FailureReport&) { failed = true; });
        QCOMPARE(model.activity(), QStringLiteral("Loading file diff"));
        QTRY_VERIFY(failed);
        // Zero covers both ends of the operation: the flag is neither set at the start nor cleared
        // after the failure, while the title is.
        QCOMPARE(busy.count(), 0);
        QCOMPARE(model.activity(), QString());
    }

    // The model can go while work is still running (as at quit): the result is dropped, nothing crashes.
    void modelDestroyedWhileWorkRuns() {
        test::SealedServices services;
        auto model = std::make_unique<AppModel>(services.services());
        QSemaphore started, release;
        std::atomic_bool finished = false;
        bool succeeded = false;
        model->performOperation(
            QStringLiteral("Waiting"), true,
            [&] {
                started.release();
                release.acquire();
                finished = true;
            },
            [&](Nothing) { succeeded = true; });
        // The work is now inside its lambda and blocked, so the model is destroyed in the middle
        // of it.
        QTRY_VERIFY(started.available() == 1);
        // The destructor must not wait for the work: the release comes after it, so a waiting
        // destructor would never return.
        model.reset();
        release.release();
        // The work refers to locals of this test, so the test must not end before the work has
        // passed its last use of them.
        QTRY_VERIFY(finished);
        QTest::qWait(50); // lets a continuation that would wrongly survive its model run and crash
        QVERIFY(!succeeded);
    }
};

QTEST_MAIN(OperationRunnerTest)
#include "tst_OperationRunner.moc"
