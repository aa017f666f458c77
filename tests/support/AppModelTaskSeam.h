#pragma once

#include "state/AppModel.h"

namespace tandril {

// The tasks the model keeps and cancels, which no view reads: tests check through them whether a load is
// in flight, finished or cancelled.
struct AppModelTaskSeam {
    static std::shared_ptr<TaskHandle> workingDiff(const AppModel& model) { return model.workingDiffTask; }
    static std::shared_ptr<TaskHandle> pendingDiffSelection(const AppModel& model) {
        return model.pendingDiffSelectionTask;
    }
    static std::shared_ptr<TaskHandle> diffLoadingIndicator(const AppModel& model) {
        return model.diffLoadingIndicatorTask;
    }
};

} // namespace tandril
