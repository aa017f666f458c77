/*
 * Opens the path once and checks the resulting descriptor, so the file tested is the file later
 * read, even if the path is replaced in between.
 */
#include "model/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandril {

std::unique_ptr<QFile> openRegularFile(const QString& path, SymbolicLinks links) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == SymbolicLinks::refuse ? O_NOFOLLOW : 0);
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        // Set after close(), which may itself change errno.
        errno = EINVAL;
        return nullptr;
    }
    return file;
}

} // namespace tandril
