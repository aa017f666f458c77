#include "backends/mercurial/MercurialListing.h"

#include "model/Failures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tandril::MercurialBackend::listing {
namespace {

// Whether the one code unit at index is a character of its own. Apart from the "\r\n" pair, only a
// following mark or joiner, or a preceding prepend character, can fuse an ASCII separator into a larger
// cluster, so ASCII neighbours need no boundary search.
bool standsAlone(QStringView text, qsizetype index) {
    const QChar c = text[index];
    if ((c == QLatin1Char('\n') && index > 0 && text[index - 1] == QLatin1Char('\r')) ||
        (c == QLatin1Char('\r') && index + 1 < text.size() && text[index + 1] == QLatin1Char('\n')))
        return false;
    const bool asciiBefore = index == 0 || text[index - 1].unicode() < 0x80;
    const bool asciiAfter = index + 1 >= text.size() || text[index + 1].unicode() < 0x80;
    if (asciiBefore && asciiAfter)
        return true;
    // The rules that can join an ASCII character to a neighbour look one code point to each side, so a
    // window of those is enough; searching the whole text for every separator would be quadratic.
    const qsizetype from = std::max<qsizetype>(0, index - 2);
    const qsizetype to = std::min(text.size(), index + 3);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(from, to - from).toString());
    finder.setPosition(index - from);
    if (!finder.isAtBoundary())
        return false;
    finder.setPosition(index - from + 1);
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
    return splitAll(text, QLatin1Char('\n'));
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

// A -Tjson listing: "[", one object per entry (see parseBookmark, parseChangeset), "]"; without entries
// (hg log -Tjson in a new repository):
//   [
//   ]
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

std::optional<QString> jsonString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> jsonInteger(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(std::fabs(number) < 9.2e18))
        return std::nullopt;
    // A whole number is read exactly, also beyond 2^53; a fraction is cut towards zero.
    const double whole = std::trunc(number);
    return whole == number ? value.toInteger(qint64(whole)) : qint64(whole);
}

std::optional<bool> jsonBool(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

namespace {

// The array under key, only when every element is of the one type.
std::optional<QJsonArray> uniformArray(const QJsonObject& object, const char* key, QJsonValue::Type type) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (!value.isArray())
        return std::nullopt;
    QJsonArray array = value.toArray();
    if (!std::all_of(array.begin(), array.end(),
                     [type](const QJsonValue& element) { return element.type() == type; }))
        return std::nullopt;
    return array;
}

} // namespace

std::optional<QStringList> jsonStrings(const QJsonObject& object, const char* key) {
    const std::optional<QJsonArray> array = uniformArray(object, key, QJsonValue::String);
    if (!array)
        return std::nullopt;
    QStringList strings;
    strings.reserve(array->size());
    for (const QJsonValue element : *array)
        strings.append(element.toString());
    return strings;
}

std::optional<QDateTime> jsonDate(const QJsonObject& object, const char* key) {
    const std::optional<QJsonArray> numbers = uniformArray(object, key, QJsonValue::Double);
    if (!numbers || numbers->isEmpty())
        return std::nullopt;
    return dateFromSeconds(numbers->first().toDouble());
}

std::optional<QDateTime> dateFromSeconds(double seconds) {
    // Far beyond any changeset, well inside what milliseconds in 64 bits and QDateTime can hold.
    constexpr double limit = 1e14;
    if (!std::isfinite(seconds) || std::fabs(seconds) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

} // namespace tandril::MercurialBackend::listing
