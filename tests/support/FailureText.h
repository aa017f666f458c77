#pragma once

#include "model/Failures.h"

#include <QString>

namespace tandril::test {

// The description of the Expected failure that the call throws, or a null text when it returns. Any other
// exception passes through, so that Qt Test reports it.
template <typename Expected, typename Call>
QString failureText(Call&& call) {
    try {
        call();
    } catch (const Expected& failure) {
        return failure.description();
    }
    return QString();
}

} // namespace tandril::test
