#include "state/PendingBackends.h"

#include "model/Failures.h"

namespace tandril::MercurialBackend {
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
} // namespace tandril::MercurialBackend
