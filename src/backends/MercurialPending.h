#pragma once

// Stand-in until the Mercurial snapshot and diffs land; replaced by their headers on merge. Every call
// fails with a clear message, so a Mercurial repository shows an error instead of wrong data.

#include "model/Repository.h"

#include <QFuture>

#include <stdexcept>

namespace tandril::MercurialBackend {

[[noreturn]] inline void notAvailableYet() {
    throw std::runtime_error("Mercurial support is not available in this build yet.");
}

inline RepositorySnapshot loadSnapshot(const QString&) {
    notAvailableYet();
}

inline QFuture<QString> workingFileDiff(const WorkingFile&, const QString&) {
    notAvailableYet();
}

inline QList<WorkingFile> changesetFiles(const Changeset&, const QString&) {
    notAvailableYet();
}

inline QByteArray fileContents(const WorkingFile&, const Changeset&, const QString&) {
    notAvailableYet();
}

inline QString changesetFileDiff(const Changeset&, const WorkingFile&, const QString&) {
    notAvailableYet();
}

} // namespace tandril::MercurialBackend
