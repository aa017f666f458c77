#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace tandril {

// What one refresh keeps for the next: the history the last snapshot read, with the repository and the key
// it was read under. On a long Git history the log and the revision count walk every commit and cost
// seconds, on every refresh, to learn what a refresh whose refs stand still already knows; with this,
// such a refresh runs one cheap listing of the refs in their place (GitBackend::historyRefs is the key).
// It is the only state the backends' snapshots touch: they stay stateless and take it from the caller
// that refreshes, which keeps one. Mercurial keeps nothing here. Safe to use from any thread.
class SnapshotReuse {
public:
    // The kept history while path and key are the ones it was read under; otherwise what load reads,
    // which is kept in its place. The caller reads the key before load runs, so a change meanwhile makes
    // the next call load again.
    QList<Changeset> history(const QString& path, const QByteArray& key,
                             const std::function<QList<Changeset>()>& load);

private:
    struct Kept {
        QString path;
        QByteArray key;
        QList<Changeset> history;
    };
    QMutex mutex;
    std::optional<Kept> kept;
};

} // namespace tandril
