/*
 * Brackets an operation with its busy flag and activity text, turns a failure into the presented
 * error, and supplies the steps that follow an operation. The refresh step exists for success and,
 * wrapped to ignore its report, for failure, so either outcome can reload the selected repository.
 */
#include "state/AppModel.h"

#include "model/Failures.h"

#include <QPointer>

namespace tandril {

void AppModel::beginOperation(const QString& title, bool showsBusy) {
    if (showsBusy)
        setIsBusy(true);
    setActivity(title);
}

void AppModel::endOperation(bool showsBusy) {
    // Single values, not counters: the first operation to finish clears them while others may still run.
    if (showsBusy)
        setIsBusy(false);
    setActivity(QString());
}

void AppModel::presentFailure(const QString& title, const FailureReport& failure) {
    // A cancelled report carries no message (describeFailure leaves it empty), so the text comes
    // from CancellationError.
    const QString message = failure.cancelled ? CancellationError().description() : failure.message;
    setPresentedError(PresentedError::make(title, message));
}

std::function<void(Nothing)> AppModel::refreshAfterOperation() {
    // The guarded pointer makes the step do nothing when the model is destroyed before the
    // operation ends.
    return [model = QPointer<AppModel>(this)](Nothing) {
        if (model)
            model->refresh();
    };
}

AppModel::FailureStep AppModel::refreshAfterFailure() {
    return [refresh = refreshAfterOperation()](const FailureReport&) { refresh(Nothing{}); };
}

AppModel::FailureStep AppModel::emptyAction() {
    return [](const FailureReport&) {};
}

} // namespace tandril
