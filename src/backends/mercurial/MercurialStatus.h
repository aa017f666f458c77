#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace tandril::MercurialBackend {

// The records of "hg status -0" (also of "hg status --change REV -0"), sorted in the working-file order.
// Malformed records are dropped; this never fails.
QList<WorkingFile> parseStatus(const QByteArray& data);

// The paths that "hg resolve --list" marks as unresolved.
QSet<QString> parseUnresolved(const QByteArray& data);

// The same files in the same order, those named in paths marked unresolved.
QList<WorkingFile> markUnresolved(const QList<WorkingFile>& files, const QSet<QString>& paths);

} // namespace tandril::MercurialBackend
