#include "model/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace tandril {

std::optional<QString> decodeUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString utf8OrEmpty(QByteArrayView bytes) {
    return decodeUtf8(bytes).value_or(QString());
}

QString maskURLPasswords(const QString& text) {
    // user-info is everything between "//" and the last "@" before the host; the password follows the
    // first ":" in it. A user name may hold an "@" of its own ("ann@example.com:token@host").
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://[^/?#:\\s]*:)[^/?#\\s]*@"));
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1***@"));
    return masked;
}

std::optional<qint64> parseInteger(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    qsizetype start = 0;
    if (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QStringView trimmedSpacesAndTabs(QStringView text) {
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

std::optional<double> parseDecimalNumber(QStringView text) {
    const auto isDigit = [&](qsizetype i) { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    for (; isDigit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; isDigit(i); ++i)
            ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i))
            ++i;
    }
    if (i != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Out of range ("1e999") is no number either.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseUnixTime(QStringView text) {
    const std::optional<double> seconds = parseDecimalNumber(text);
    // Milliseconds must fit a qint64.
    if (!seconds || !(std::fabs(*seconds) < 9.0e15))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*seconds * 1000.0)), Qt::UTC);
}

QList<QByteArrayView> splitRecords(QByteArrayView bytes, char separator) {
    QList<QByteArrayView> records;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf(separator, start);
        if (end < 0)
            end = bytes.size();
        if (end > start)
            records.append(bytes.sliced(start, end - start));
        start = end + 1;
    }
    return records;
}

qsizetype indexOfLineFeed(QStringView text, qsizetype from) {
    for (qsizetype i = text.indexOf(u'\n', from); i >= 0; i = text.indexOf(u'\n', i + 1)) {
        if (i == 0 || text[i - 1] != u'\r')
            return i;
    }
    return -1;
}

QStringList listingLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = indexOfLineFeed(text, start);
        if (end < 0)
            end = text.size();
        if (end > start)
            lines.append(text.sliced(start, end - start).toString());
        start = end + 1;
    }
    return lines;
}

} // namespace tandril
