/*
 * Defines Mercurial operations that each ignore their arguments and throw
 * MercurialFailure::notInstalled(), so callers compile, link and go through their failure path. No
 * repository is touched and no value is ever returned.
 */
#include "state/PendingBackends.h"

#include "model/Failures.h"

namespace tandril::MercurialBackend {
// The exception leaves the call itself, before there is a future to hold it, so a caller must
// catch around the call and not only look at the future.
QFuture<QString> workingFileDiff(const WorkingFile&, const QString&) {
    throw MercurialFailure::notInstalled();
}
QList<WorkingFile> changesetFiles(const Changeset&, const QString&) {
    throw MercurialFailure::notInstalled();
}
QByteArray fileContents(const WorkingFile&, const Changeset&, const QString&) {
    throw MercurialFailure::notInstalled();
}
QString changesetFileDiff(const Changeset&, const WorkingFile&, const QString&) {
    throw MercurialFailure::notInstalled();
}
QString compareDiff(const QString&, const QString&) {
    throw MercurialFailure::notInstalled();
}
void commit(const QStringList&, const QString&, const QString&, const std::optional<QString>&,
            const QString&) {
    throw MercurialFailure::notInstalled();
}
void renameBookmark(const QString&, const QString&, const QString&) {
    throw MercurialFailure::notInstalled();
}
void shelve(const QString&, const QString&) {
    throw MercurialFailure::notInstalled();
}
void rebase(const QString&, const QString&) {
    throw MercurialFailure::notInstalled();
}
void clone(const QString&, const QString&) {
    throw MercurialFailure::notInstalled();
}
} // namespace tandril::MercurialBackend
