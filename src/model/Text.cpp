#include "model/Text.h"

#include <QRegularExpression>
#include <QStringDecoder>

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
    // first ":" in it.
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.\\-]*://[^/?#@:\\s]*:)[^/?#\\s]*@"));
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

} // namespace tandril
