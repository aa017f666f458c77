#pragma once

// The reading rules that Mercurial's text and JSON listings share.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tandril::MercurialBackend::listing {

// Tool listings are cut at "\n" as a whole character: a "\r\n" pair is one character and stays inside its
// line. Empty lines are dropped.
QList<QStringView> lines(QStringView text);

// Cuts once at the first separator that stands as a whole character, dropping empty pieces: leading
// separators are skipped before the cut, so "=a=b" gives "a" and "b" and "a=" gives "a" alone.
QList<QStringView> splitOnce(QStringView text, QChar separator);

// Cuts at every separator that stands as a whole character; empty pieces are dropped.
QList<QStringView> splitAll(QStringView text, QChar separator);

// The text's first character is exactly c (c followed by a combining mark is another character).
bool startsWithCharacter(QStringView text, QChar c);

// Parses a JSON listing whose top level must be an array of objects. A syntax error throws PlatformError
// with the reader's message; any other top level throws MercurialFailure::malformedOutput(detail).
QList<QJsonObject> jsonObjects(const QByteArray& data, const QString& detail);

// One key of a JSON object, only when it holds that kind of value; no value otherwise. A number taken as
// an integer loses its fraction; a list holds only strings; a date is an array of numbers whose first
// one is seconds since 1970 (hg's offset follows it and is not needed for a point in time).
std::optional<QString> jsonString(const QJsonObject& object, const char* key);
std::optional<qint64> jsonInteger(const QJsonObject& object, const char* key);
std::optional<bool> jsonBool(const QJsonObject& object, const char* key);
std::optional<QStringList> jsonStrings(const QJsonObject& object, const char* key);
std::optional<QDateTime> jsonDate(const QJsonObject& object, const char* key);

// A point in time that many seconds after 1 January 1970 UTC; none for a value no date can hold.
std::optional<QDateTime> dateFromSeconds(double seconds);

} // namespace tandril::MercurialBackend::listing
