#pragma once
// A total order for values that count as equal within a relative tolerance:
// sorted by value, values that chain within the tolerance of their
// predecessor form one run, and each run is ordered by id. Comparing with
// the tolerance directly inside a sort is no strict weak ordering (1, 1.00008
// and 1.00016 with falling ids compare in a cycle), which std::sort may
// answer by reading outside the range.

#include <algorithm>
#include <vector>

namespace quillfab {

/// Orders items by value(item) ascending, runs of values each within a
/// factor of 1 + relative of the previous one ordered by id(item).
template <class T, class Value, class Id>
void tolerant_sort(std::vector<T>& items, double relative, Value value, Id id)
{
    std::sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        const double va = value(a), vb = value(b);
        return va < vb || (va == vb && id(a) < id(b));
    });
    std::size_t start = 0;
    for (std::size_t i = 1; i <= items.size(); ++i) {
        if (i < items.size() && value(items[i]) <= value(items[i - 1]) * (1 + relative)) continue;
        std::stable_sort(items.begin() + start, items.begin() + i,
                         [&](const T& a, const T& b) { return id(a) < id(b); });
        start = i;
    }
}

}  // namespace quillfab
