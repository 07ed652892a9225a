#pragma once
// quill::Nested: a list of lists kept flat. `offsets` has one entry more than
// there are lists; list i is the stretch of `flat` from offsets[i] to
// offsets[i + 1]. Copies share both buffers, as quill::Array copies do.

#include "quill/Array.h"
#include "quill/RawArray.h"
#include "quill/Debug.h"

#include <vector>

namespace quill {

/// The running totals of the lengths: n + 1 offsets starting at 0.
inline Array<int> nested_array_offsets(RawArray<const int> lengths)
{
    Array<int> offsets(lengths.size() + 1);
    offsets[0] = 0;
    for (int i = 0; i < lengths.size(); ++i) {
        QUILL_ASSERT("quill::nested_array_offsets", lengths[i] >= 0);
        offsets[i + 1] = offsets[i] + lengths[i];
    }
    return offsets;
}

template <class T>
class Nested
{
public:
    /// No lists.
    Nested() : offsets(1) { offsets[0] = 0; }
    Nested(const Array<int>& offsets, const Array<T>& flat) : offsets(offsets), flat(flat)
    {
        QUILL_ASSERT("quill::Nested::Nested", offsets.size() >= 1 && offsets[offsets.size() - 1] == flat.size());
    }

    /// Lists of these lengths, their elements default-made.
    static Nested with_lengths(RawArray<const int> lengths)
    {
        const Array<int> offsets = nested_array_offsets(lengths);
        return Nested(offsets, Array<T>(offsets[offsets.size() - 1]));
    }

    /// A copy of the lists.
    template <class Lists>
    static Nested from_lists(const Lists& lists)
    {
        std::vector<int> lengths;
        lengths.reserve(lists.size());
        for (const auto& list : lists) lengths.push_back(static_cast<int>(list.size()));
        Nested result = with_lengths(RawArray<const int>(lengths.data(), static_cast<int>(lengths.size())));
        int k = 0;
        for (const auto& list : lists) {
            for (const auto& x : list) result.flat[k++] = x;
        }
        return result;
    }

    int size() const { return offsets.size() - 1; }
    bool empty() const { return size() == 0; }
    int size(int i) const { return offsets[i + 1] - offsets[i]; }
    RawArray<T> operator[](int i) const
    {
        QUILL_ASSERT("quill::Nested::operator[]", offsets.valid(i) && offsets.valid(i + 1));
        return RawArray<T>(flat.data() + offsets[i], offsets[i + 1] - offsets[i]);
    }
    T& operator()(int i, int j) const { return (*this)[i][j]; }

    Array<int> offsets;
    Array<T> flat;
};

}  // namespace quill
