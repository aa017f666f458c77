#include "model/FinderOrder.h"

namespace tandril {
namespace {

// Weight bands: other characters < digit runs < letters. Within a band the code point decides.
constexpr char32_t otherBand = 0x1;
constexpr char32_t digitRunMark = 0x200000;
constexpr char32_t letterBand = 0x300000;

bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

QList<char32_t> codePoints(QStringView text) {
    QList<char32_t> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            points.append(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            points.append(c.unicode());
        }
    }
    return points;
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

FinderSortKey::FinderSortKey(QStringView text) {
    // Non-ASCII text is decomposed so that an accent does not separate a letter from its base letter.
    QString decomposed;
    if (!isAscii(text)) {
        decomposed = text.toString().normalized(QString::NormalizationForm_D);
        text = decomposed;
    }
    const QList<char32_t> points = codePoints(text);
    weights.reserve(points.size() + 4);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (isAsciiDigit(c)) {
            qsizetype end = i;
            while (end < points.size() && isAsciiDigit(points[end]))
                ++end;
            qsizetype first = i;
            while (first + 1 < end && points[first] == '0')
                ++first;
            // Length before digits: a shorter number (without leading zeros) is the smaller one.
            weights.push_back(digitRunMark);
            weights.push_back(char32_t(end - first));
            for (qsizetype d = first; d < end; ++d)
                weights.push_back(points[d]);
            i = end - 1;
            continue;
        }
        if (QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_Enclosing ||
            QChar::category(c) == QChar::Mark_SpacingCombining)
            continue;
        if (QChar::isLetter(c))
            weights.push_back(letterBand + QChar::toCaseFolded(c));
        else
            weights.push_back(otherBand + c);
    }
}

int finderCompare(QStringView a, QStringView b) {
    const FinderSortKey left(a);
    const FinderSortKey right(b);
    if (left < right)
        return -1;
    if (right < left)
        return 1;
    return 0;
}

} // namespace tandril
