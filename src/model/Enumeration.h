#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace tandril {

// Each stored or shown enumeration specialises this with its cases in declaration order and their raw
// values; the helpers below are the only way raw values are read or written.
template <typename E>
struct EnumerationCases;

template <typename E>
QString rawValue(E value) {
    for (const auto& [candidate, text] : EnumerationCases<E>::cases) {
        if (candidate == value)
            return QString::fromLatin1(text);
    }
    return {};
}

// Raw values match exactly, letter case included.
template <typename E>
std::optional<E> fromRawValue(QStringView text) {
    for (const auto& [candidate, raw] : EnumerationCases<E>::cases) {
        if (text == QLatin1String(raw))
            return candidate;
    }
    return std::nullopt;
}

template <typename E>
QList<E> allCases() {
    QList<E> result;
    for (const auto& entry : EnumerationCases<E>::cases)
        result.append(entry.first);
    return result;
}

} // namespace tandril
