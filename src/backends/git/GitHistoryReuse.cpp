#include "backends/git/GitHistoryReuse.h"

#include "backends/git/GitRunner.h"

#include "model/Text.h"

#include <QMutexLocker>

namespace tandril::GitBackend {

QByteArray historyRefs(const QString& path) {
    const CommandOutput refs =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(objectname) %(refname)")}, path);
    // A new stash changes no history: the log and the count leave refs/stash out.
    QByteArray listing;
    for (const QByteArrayView line : splitRecords(refs.stdout, '\n')) {
        if (!line.endsWith(" refs/stash")) {
            listing += line;
            listing += '\n';
        }
    }
    return listing +
           run({QStringLiteral("worktree"), QStringLiteral("list"), QStringLiteral("--porcelain")}, path)
               .stdout;
}

QList<Changeset> HistoryReuse::history(const QString& path, const std::function<QList<Changeset>()>& load) {
    const QByteArray refs = historyRefs(path);
    {
        const QMutexLocker locker(&mutex);
        if (kept && kept->path == path && kept->refs == refs)
            return kept->history;
    }
    // Loaded without the lock: a refresh of another repository need not wait for this one.
    QList<Changeset> loaded = load();
    const QMutexLocker locker(&mutex);
    kept = Kept{path, refs, loaded};
    return loaded;
}

} // namespace tandril::GitBackend
