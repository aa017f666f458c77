#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

namespace tandril {

// What refreshes keep for the next ones: the history of each of the repositories refreshed last, with the
// key it was read under. On a long Git history the log and the revision count walk every commit and cost
// seconds, on every refresh and on every switch back to a repository, to learn what a refresh whose key
// stands still already knows; with this, such a refresh reads the key (a few cheap commands) in their
// place (GitBackend::historyKey). It is the only state the backends' snapshots touch: they stay stateless
// and take it from the caller that refreshes, which keeps one. Mercurial keeps nothing here. Safe to use
// from any thread.
class SnapshotReuse {
public:
    // A handful of repositories, the most recently refreshed ones, whose histories' text stays within the
    // budget in bytes; the repository refreshed last is kept whatever its size.
    static constexpr qsizetype defaultRepositories = 5;
    static constexpr qsizetype defaultBudget = 64 * 1024 * 1024;
    explicit SnapshotReuse(qsizetype repositories = defaultRepositories, qsizetype budget = defaultBudget);

    // A history as load read it, and whether what load saw agrees with the key read just before it.
    struct Loaded {
        QList<Changeset> history;
        bool agreesWithKey = true;
    };

    // The history kept for path while readKey gives the key it was read under; otherwise what load reads,
    // given that key. That is kept only when it agrees with the key and readKey gives the same key after
    // load: a change that happens while load runs may have been seen by it, and a ref that moves and moves
    // back before the second key leaves an equal key behind, so only what load saw can tell.
    QList<Changeset> history(const QString& path, const std::function<QByteArray()>& readKey,
                             const std::function<Loaded(const QByteArray& key)>& load);

private:
    struct Kept {
        QString path;
        QByteArray key;
        QList<Changeset> history;
        qsizetype size = 0;
    };
    void keep(Kept entry);

    const qsizetype repositories;
    const qsizetype budget;
    QMutex mutex;
    // The repository refreshed last first.
    QList<Kept> kept;
};

} // namespace tandril
