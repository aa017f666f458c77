#pragma once

#include <QString>

namespace tandril::ApplicationSupport {

// The user's Application Support folder: on Linux the generic data location (~/.local/share). With
// create set, missing folders on the way are made; throws PlatformError when it cannot be found or made.
QString directory(bool create);

// A folder below it, one component per entry, made with its parents when create is set.
QString subdirectory(const QStringList& components, bool create);

} // namespace tandril::ApplicationSupport
