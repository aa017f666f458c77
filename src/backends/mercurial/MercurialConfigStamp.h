#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace tandril::MercurialBackend {

// What the configuration files that hg reads for a command in directory look like on disk: each file's
// path with its device, inode, size and modification time (or its absence). Two equal stamps mean that
// no such file was changed, replaced, added or removed in between. The files are those hg reads in that
// environment: HGRCPATH's entries (a folder stands for its *.rc files) or else the system's and the user's
// files (~/.hgrc, the XDG one), the repository's .hg/hgrc, and whatever these name with %include. Only
// metadata is read, and a file's text only when it is a small regular file, so a FIFO never blocks it.
QByteArray configurationStamp(const QString& directory, const QProcessEnvironment& environment);

} // namespace tandril::MercurialBackend
