#pragma once

#include "state/ReadFailure.h"
#include "ui/widgets/EmptyState.h"

namespace tandril {

// What a tab shows in place of its list while the selected repository's last read failed: that the working
// copy could not be read, the tool's message, and what to do. Never the empty state of a clean repository.
class ReadFailureState : public EmptyState {
    Q_OBJECT

public:
    explicit ReadFailureState(QWidget* parent = nullptr);

    void show(const ReadFailure& failure);

    static QString titleFor(const ReadFailure& failure);
    static QString detailFor(const ReadFailure& failure);
};

} // namespace tandril
