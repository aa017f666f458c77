#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace tandril {

enum class SymbolicLinks { follow, refuse };

// The file at path, open for reading, when it is a regular file; null otherwise. It is opened without
// blocking and looked at before any byte is read, so a FIFO or a device (a link to /dev/zero, say) can
// never hang or flood the caller. With SymbolicLinks::refuse a link is not opened at all; errno is then
// ELOOP (it is EINVAL for anything else that is no regular file).
std::unique_ptr<QFile> openRegularFile(const QString& path, SymbolicLinks links);

} // namespace tandril
