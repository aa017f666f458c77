#pragma once

#include "model/Repository.h"

#include <QHash>

namespace tandril {

// Refreshes of one repository may overlap and end in any order: one started on activation while an
// operation that changes the working copy runs, say, whose own refresh ends first. The older snapshot
// was read before the change and must not replace the newer one. Each refresh is numbered when it starts;
// a result is admitted unless a refresh of the same repository (path and kind) that started later has
// already been applied. Results of other repositories do not count, so a refresh of A started before a
// switch to B and back is still applied when it arrives first.
class RefreshOrder {
public:
    using Number = quint64;

    // The number of a refresh that starts now.
    Number start();
    // Whether the result of that refresh may be applied; an admitted result counts as applied from now on.
    bool admit(const Repository& repository, Number refresh);

private:
    Number lastStarted = 0;
    QHash<Repository, Number> newestApplied;
};

} // namespace tandril
