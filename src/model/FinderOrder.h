#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <vector>

namespace tandril {

// The order in which a file manager lists names: letters without regard to case (accented letters with
// their base letter), runs of ASCII digits by numeric value, other characters before digits and digits
// before letters. It does not depend on the process locale, so "file9" sorts before "file10" under
// LC_ALL=C as under any other locale.
class FinderSortKey {
public:
    explicit FinderSortKey(QStringView text);

    friend bool operator<(const FinderSortKey& a, const FinderSortKey& b) {
        return std::lexicographical_compare(a.weights.begin(), a.weights.end(), b.weights.begin(),
                                            b.weights.end());
    }
    friend bool operator==(const FinderSortKey&, const FinderSortKey&) = default;

private:
    std::vector<char32_t> weights;
};

// Negative, zero or positive as a sorts before, with or after b.
int finderCompare(QStringView a, QStringView b);

// Sorts stably by each element's key, which is built once per element, not once per comparison.
template <typename T, typename KeyOf>
void sortByKeys(QList<T>& list, KeyOf keyOf) {
    std::vector<std::decay_t<std::invoke_result_t<KeyOf&, const T&>>> keys;
    keys.reserve(list.size());
    for (const T& element : list)
        keys.push_back(keyOf(element));
    std::vector<qsizetype> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    QList<T> sorted;
    sorted.reserve(list.size());
    for (qsizetype index : order)
        sorted.append(std::move(list[index]));
    list = std::move(sorted);
}

// Sorts stably by the Finder order of each element's name.
template <typename T, typename Name>
void finderSort(QList<T>& list, Name name) {
    sortByKeys(list, [&name](const T& element) { return FinderSortKey(name(element)); });
}

} // namespace tandril
