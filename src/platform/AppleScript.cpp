/*
 * Fails every script with the same message and ignores the source.
 */
#include "platform/AppleScript.h"

namespace tandril {

AppleScript::Result LinuxAppleScript::run(const QString&) {
    return {Result::Status::failed, unavailableMessage()};
}

} // namespace tandril
