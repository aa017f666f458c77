/*
 * Supplies the pool for background work and turns a caught exception into a report with a message
 * and flags.
 */
#include "state/BackgroundWork.h"

#include "backends/BackgroundThreads.h"
#include "model/Failures.h"

#include <QException>

namespace tandril {

QThreadPool& workPool() {
    return BackgroundThreads::work();
}

// A null error gives a default report: not cancelled, no message. TimeLimitFailure is caught ahead
// of Failure so that timedOut gets set.
FailureReport describeFailure(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return {true, {}};
    } catch (const QUnhandledException& wrapped) {
        // The wrapper is opened by calling this function again on the inner exception.
        if (wrapped.exception())
            return describeFailure(wrapped.exception());
        return {false, QStringLiteral("An unknown error occurred.")};
    } catch (const TimeLimitFailure& failure) {
        return {false, failure.description(), true};
    } catch (const Failure& failure) {
        return {false, failure.description()};
    } catch (const std::exception& other) {
        return {false, QString::fromLocal8Bit(other.what())};
    } catch (...) {
        return {false, QStringLiteral("An unknown error occurred.")};
    }
}

} // namespace tandril
