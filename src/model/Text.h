#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace tandril {

// Strict UTF-8: invalid input gives no text (QString::fromUtf8 would silently repair it).
std::optional<QString> decodeUtf8(QByteArrayView bytes);
// Tool output as the system reads it: invalid UTF-8 counts as the empty text.
QString utf8OrEmpty(QByteArrayView bytes);

// Shows the password of every URL inside the text as "***" (scheme://user:***@host...).
QString maskURLPasswords(const QString& text);

// The standard textual form of a UUID: 36 characters, upper-case hexadecimal digits and hyphens.
QString uuidText(const QUuid& id);

// Integer parsing where the whole text must be the number (optional sign, decimal digits).
std::optional<qint64> parseInteger(QStringView text);
// Floating-point parsing in the C locale where the whole text must be the number: an optional sign,
// decimal digits with an optional fraction, an optional exponent. No white space, no "inf" or "nan".
std::optional<double> parseDecimalNumber(QStringView text);
// A point in time printed as seconds since 1 January 1970 UTC (parseDecimalNumber's form), in UTC;
// no value when the text is no number or lies beyond what a QDateTime holds.
std::optional<QDateTime> parseUnixTime(QStringView text);

// The records of a listing that ends each with one byte (NUL, 0x1E), empty ones dropped. Cut from the
// bytes, so that each record is decoded on its own; neither byte occurs inside a UTF-8 sequence.
QList<QByteArrayView> splitRecords(QByteArrayView bytes, char separator);

// The tool listings' line rule: a line feed ends a line only as a character of its own; after a carriage
// return it belongs to the "\r\n" pair, which is one character. The index of the next such line feed at
// or after from, or -1.
qsizetype indexOfLineFeed(QStringView text, qsizetype from = 0);
// A tool listing cut into lines at those line feeds, empty lines dropped, nothing trimmed.
QStringList listingLines(QStringView text);

// Only spaces and tabs removed at both ends (QString::trimmed also removes line breaks).
QStringView trimmedSpacesAndTabs(QStringView text);

} // namespace tandril
