#pragma once

#include <QByteArray>
#include <QString>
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

// Only spaces and tabs removed at both ends (QString::trimmed also removes line breaks).
QStringView trimmedSpacesAndTabs(QStringView text);

} // namespace tandril
