#pragma once

#include "model/Repository.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tandril::MercurialBackend {

// The bookmarks in hg's order, with the dates of their changesets where those could be read. Throws
// MercurialFailure, or PlatformError with the JSON reader's message for output that is not JSON.
QList<Bookmark> loadBookmarks(const QString& path);

// One object of "hg bookmarks -Tjson"; nothing without a string "bookmark" and a string "node".
std::optional<Bookmark> parseBookmark(const QJsonObject& object, const QMap<QString, QDateTime>& dates);

// Node to date of every bookmarked changeset, in one command. A failure of it gives no dates: the
// bookmarks are worth showing without them.
QMap<QString, QDateTime> bookmarkDates(const QString& path);

// The lines that bookmarkDates reads; malformed lines are dropped.
QMap<QString, QDateTime> parseBookmarkDates(const QByteArray& data);

} // namespace tandril::MercurialBackend
