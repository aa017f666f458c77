#include "backends/MercurialListing.h"

#include "model/Failures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextBoundaryFinder>

#include <cmath>
#include <limits>

namespace tandril::MercurialBackend::listing {
namespace {

// Whether the one code unit at index is a character of its own. Only a following mark or joiner, or a
// preceding prepend character, can fuse an ASCII separator into a larger cluster, so ASCII neighbours
// need no boundary search.
bool standsAlone(QStringView text, qsizetype index) {
    const bool asciiBefore = index == 0 || text[index - 1].unicode() < 0x80;
    const bool asciiAfter = index + 1 >= text.size() || text[index + 1].unicode() < 0x80;
    if (asciiBefore && asciiAfter)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    finder.setPosition(index);
    if (!finder.isAtBoundary())
        return false;
    finder.setPosition(index + 1);
    return finder.isAtBoundary();
}

bool isSeparatorAt(QStringView text, qsizetype index, QChar separator) {
    return text[index] == separator && standsAlone(text, index);
}

// Cuts at the indices isSeparator accepts, dropping empty pieces; after maxCuts pieces the rest is one.
template <typename Predicate>
QList<QStringView> cut(QStringView text, Predicate isSeparator, qsizetype maxCuts) {
    QList<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size() && pieces.size() < maxCuts; ++i) {
        if (!isSeparator(i))
            continue;
        if (i > start)
            pieces.append(text.sliced(start, i - start));
        start = i + 1;
    }
    if (start < text.size())
        pieces.append(text.sliced(start));
    return pieces;
}

constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max();

} // namespace

QList<QStringView> lines(QStringView text) {
    return cut(
        text,
        [text](qsizetype i) {
            return text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'));
        },
        unlimited);
}

QList<QStringView> splitOnce(QStringView text, QChar separator) {
    return cut(
        text, [&](qsizetype i) { return isSeparatorAt(text, i, separator); }, 1);
}

QList<QStringView> splitAll(QStringView text, QChar separator) {
    return cut(
        text, [&](qsizetype i) { return isSeparatorAt(text, i, separator); }, unlimited);
}

bool startsWithCharacter(QStringView text, QChar c) {
    return !text.isEmpty() && isSeparatorAt(text, 0, c);
}

QList<QJsonObject> jsonObjects(const QByteArray& data, const QString& detail) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw PlatformError(error.errorString());
    if (!document.isArray())
        throw MercurialFailure::malformedOutput(detail);
    const QJsonArray array = document.array();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            throw MercurialFailure::malformedOutput(detail);
        objects.append(value.toObject());
    }
    return objects;
}

std::optional<QDateTime> dateFromSeconds(double seconds) {
    // Far beyond any changeset, well inside what milliseconds in 64 bits and QDateTime can hold.
    constexpr double limit = 1e14;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

} // namespace tandril::MercurialBackend::listing
