#pragma once

#include "model/Repository.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tandril::GitBackend {

// Commit identifier to the short names of the refs that point at it, in Git's listing order.
using RefMap = QHash<QString, QStringList>;

// The newest commits of all refs (stashes excepted), newest first in date order, at most limit of them;
// empty while HEAD names no commit.
QList<Changeset> loadHistory(const QString& path, int limit);

// One read of the history with what its commands saw of the refs, which a ref that moves while they run
// and moves back before the key is read again leaves nowhere else.
struct HistoryRead {
    QList<Changeset> history;
    // Each record of the log: its commit and the full names of the refs that the log decorated it with.
    QList<std::pair<QString, QStringList>> decorations;
    // The log listed every commit there is: fewer records than the limit.
    bool complete = false;
    qint64 totalCount = 0;
    RefMap branches;
    RefMap tags;
    // Each annotated tag's object with the commit it tags, as the refs' listing gave them.
    QHash<QString, QString> tagged;
};
HistoryRead readHistory(const QString& path, int limit);

// Whether the read saw the refs that the key lists, where what it shows tells: every ref that the log
// names at a commit is there in the key, so are the branches and tags of each listed commit, and a log of
// every commit counts as many as the count. A ref that moved for a moment while the read ran fails it
// where the read kept a trace of that moment; one moved back before its commit was counted or listed
// leaves none, and the history is then the key's anyway.
bool agreesWithKey(const HistoryRead& read, const QByteArray& key);

// One record of the log, without its leading 0x1E: six fields separated by 0x1F, the last one the
// "--name-only" file list:
//   "<hash>\x1f" "Ann <ann@example.com>\x1f" "1767323045\x1f" "HEAD -> refs/heads/main\x1f"
//   "Subject\n\nBody\n\x1f" "\n\na.txt\n"
// index is the record's position in the log; the revision counts down from totalCount by it.
std::optional<Changeset> parseLogRecord(qsizetype index, QStringView record, const RefMap& branches,
                                        qint64 totalCount, const RefMap& tags);

// Everything that decides what the history and its revision count show, short of the commits themselves:
// every ref with the object it names (the refs of the repository except refs/stash), the configuration,
// the HEAD of every working tree (the log's "--all" reads the HEADs of linked working trees too) and the
// files that give commits other parents (grafts, a shallow clone's boundary). Equal texts mean an equal
// history; a refresh keys its reuse on it. Two commands, and a few small files read:
//   3f2a… refs/heads/main
//   \0local\0file:.git/config\0core.bare\nfalse\0…\0
//   ref: refs/heads/main
//   \0linked\0{HEAD of worktrees/linked}\0info/grafts\0(none)\0shallow\0(none)
QByteArray historyKey(const QString& path);

// The refs under prefix ("refs/heads" or "refs/tags") by the commit they point at; an annotated tag by the
// commit it tags. tagged, where given, gets each annotated tag's object with that commit.
RefMap refsByNode(const QString& prefix, const QString& path, QHash<QString, QString>* tagged = nullptr);

} // namespace tandril::GitBackend
