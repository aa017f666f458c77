#pragma once

#include "model/Repository.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tandril::GitBackend {

// Commit identifier to the short names of the refs that point at it, in Git's listing order.
using RefMap = QHash<QString, QStringList>;

// The newest commits of all refs (stashes excepted), newest first in date order, at most limit of them;
// empty while HEAD names no commit.
QList<Changeset> loadHistory(const QString& path, int limit);

// One record of the log, without its leading 0x1E: six fields separated by 0x1F, the last one the
// "--name-only" file list:
//   "<hash>\x1f" "Ann <ann@example.com>\x1f" "1767323045\x1f" "HEAD -> main\x1f" "Subject\n\nBody\n\x1f"
//   "\n\na.txt\n"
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
// commit it tags.
RefMap refsByNode(const QString& prefix, const QString& path);

} // namespace tandril::GitBackend
