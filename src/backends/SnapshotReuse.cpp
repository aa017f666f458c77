#include "backends/SnapshotReuse.h"

#include <QMutexLocker>

namespace tandril {

QList<Changeset> SnapshotReuse::history(const QString& path, const QByteArray& key,
                                        const std::function<QList<Changeset>()>& load) {
    {
        const QMutexLocker locker(&mutex);
        if (kept && kept->path == path && kept->key == key)
            return kept->history;
    }
    // Loaded without the lock: a refresh of another repository need not wait for this one.
    QList<Changeset> loaded = load();
    const QMutexLocker locker(&mutex);
    kept = Kept{path, key, loaded};
    return loaded;
}

} // namespace tandril
