/*
 * Answers a lookup from a list ordered by recency, or loads the history and puts it at the front.
 * The mutex guards that list alone: the callbacks run unlocked, so two threads may load the same
 * path at once, and the later keep replaces the earlier entry. Sizes measured on insertion decide
 * how much of the tail is dropped.
 */
#include "backends/SnapshotReuse.h"

#include <QMutexLocker>

#include <numeric>

namespace tandril {
namespace {

// About the bytes a history's text takes; a list entry costs its characters and a pointer's worth more.
qsizetype textSize(const QList<Changeset>& history) {
    const auto listSize = [](const QStringList& list) {
        return std::accumulate(list.cbegin(), list.cend(), qsizetype(0),
                               [](qsizetype sum, const QString& text) {
                                   // Counted in characters, as the sum becomes bytes only at the
                                   // end: with 8-byte pointers a 10-character tag adds 10 + 4, so
                                   // 28 bytes.
                                   return sum + text.size() + qsizetype(sizeof(void*) / sizeof(QChar));
                               });
    };
    qsizetype characters = 0;
    for (const Changeset& changeset : history)
        characters += changeset.node.size() + changeset.summary.size() + changeset.description.size() +
                      changeset.author.size() + changeset.branch.size() + listSize(changeset.bookmarks) +
                      listSize(changeset.tags) + listSize(changeset.files);
    return characters * qsizetype(sizeof(QChar));
}

} // namespace

SnapshotReuse::SnapshotReuse(qsizetype repositories, qsizetype budget)
    : repositories(repositories)
    , budget(budget) {}

QList<Changeset> SnapshotReuse::history(const QString& path, const std::function<QByteArray()>& readKey,
                                        const std::function<Loaded(const QByteArray& key)>& load) {
    const QByteArray key = readKey();
    {
        const QMutexLocker locker(&mutex);
        for (qsizetype index = 0; index < kept.size(); ++index) {
            if (kept[index].path == path && kept[index].key == key) {
                // A hit moves to the front because keep evicts from the back.
                kept.move(index, 0);
                return kept.first().history;
            }
        }
    }
    // Loaded without the lock: a refresh of another repository need not wait for this one.
    Loaded loaded = load(key);
    if (loaded.agreesWithKey && readKey() == key)
        keep({path, key, loaded.history, textSize(loaded.history) + key.size()});
    return std::move(loaded.history);
}

void SnapshotReuse::keep(Kept entry) {
    const QMutexLocker locker(&mutex);
    // Removed whatever its key, so a path never holds two entries.
    kept.removeIf([&](const Kept& other) { return other.path == entry.path; });
    kept.prepend(std::move(entry));
    qsizetype total = std::accumulate(kept.cbegin(), kept.cend(), qsizetype(0),
                                      [](qsizetype sum, const Kept& other) { return sum + other.size; });
    // With a budget of 64 MiB, entries of 40, 20 and 10 MiB, newest first, total 70: the 10 goes
    // and 60 stays.
    while (kept.size() > 1 && (kept.size() > repositories || total > budget)) {
        total -= kept.last().size;
        kept.removeLast();
    }
}

} // namespace tandril
