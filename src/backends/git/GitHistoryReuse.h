#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

namespace tandril::GitBackend {

// Every ref that the history and its revision count read, each with the object it names: the refs of the
// repository except refs/stash, and the HEAD of every working tree (the log's "--all" reads the HEADs of
// linked working trees too). Equal texts mean an equal history.
//   3f2a… refs/heads/main
//   worktree /home/ann/project
//   HEAD 3f2a…
//   branch refs/heads/main
QByteArray historyRefs(const QString& path);

// The history that the last snapshot read, kept with the refs it was read from. On a long history the
// log and the revision count walk every commit and cost seconds, on every refresh, to learn what a
// refresh whose refs stand still already knows; with this, such a refresh runs one cheap listing of the
// refs in their place. It is the only state of the Git backend: the functions stay stateless, and the
// caller that refreshes keeps one of these and hands it to the snapshot. Safe to use from any thread.
class HistoryReuse {
public:
    // The kept history while path and refs are the ones it was read from; otherwise what load reads, which
    // is kept in its place. The refs are read before load runs, so a ref that moves meanwhile makes the
    // next call load again.
    QList<Changeset> history(const QString& path, const std::function<QList<Changeset>()>& load);

private:
    struct Kept {
        QString path;
        QByteArray refs;
        QList<Changeset> history;
    };
    QMutex mutex;
    std::optional<Kept> kept;
};

} // namespace tandril::GitBackend
