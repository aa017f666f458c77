#pragma once

#include <QString>

namespace tandril::FileTypes {

// The extension as a file URL sees it: the text after the last "." of the last path component; none for
// a name without a dot or one that only starts with a dot (".gitignore").
QString pathExtension(const QString& path);

// Whether the extension names a known type (shared-mime-info) that is an image type ("image/…").
bool isImageExtension(const QString& extension);

} // namespace tandril::FileTypes
