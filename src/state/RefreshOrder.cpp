/*
 * Numbers refreshes from one shared counter and remembers the newest admitted number for each
 * repository.
 */
#include "state/RefreshOrder.h"

namespace tandril {

RefreshOrder::Number RefreshOrder::start() {
    return ++lastStarted;
}

bool RefreshOrder::admit(const Repository& repository, Number refresh) {
    // A repository not seen before starts at 0, below the first number handed out, 1.
    Number& newest = newestApplied[repository];
    if (refresh < newest)
        return false;
    newest = refresh;
    return true;
}

} // namespace tandril
