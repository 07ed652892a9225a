#pragma once
// quill::Array<T>: a counted array. It holds a 32-bit size, a 32-bit capacity,
// a pointer to the elements and the counted owner of the element buffer.
// Copying an Array is cheap: the copy shares the elements, so a write through
// one is seen through the other. Appending never disturbs another holder: when
// the buffer is shared or full, the appending Array first moves to a buffer of
// its own. copy() gives an independent array.
//
// quill::Array<T, 2>: an m x n array of elements, row by row over one counted
// array (so copies share the elements in the same way); transposed() gives an
// independent n x m array.

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "quill/RawArray.h"
#include "quill/Ref.h"

namespace quill {

template <class T, int d = 1>
class Array;

template <class T>
class Array<T, 1>
{
public:
    using value_type = T;

    /// The empty array.
    Array() = default;

    /// A copy shares the elements. (Moving copies too, so that no Array is
    /// left pointing into a buffer it no longer holds.)
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;

    /// n value-initialised elements; n >= 0.
    explicit Array(int n)
    {
        QUILL_ASSERT("quill::Array::Array", n >= 0);
        if (n > 0) adopt(n, n);
    }

    Array(std::initializer_list<T> elements)
    {
        check_size(elements.size());
        if (elements.size() == 0) return;
        adopt(static_cast<int>(elements.size()), static_cast<int>(elements.size()));
        std::copy(elements.begin(), elements.end(), m_data);
    }

    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    /// Whether i, taken as unsigned, is below the size (so no negative index is).
    bool valid(int i) const { return static_cast<unsigned>(i) < static_cast<unsigned>(m_size); }
    T* data() const { return m_data; }
    T* begin() const { return m_data; }
    T* end() const { return m_data + m_size; }

    /// Element i; 0 <= i < size().
    T& operator[](int i) const
    {
        QUILL_ASSERT("quill::Array::operator[]", unsigned(i) < unsigned(m_size));
        return m_data[i];
    }

    /// Appends x and returns its index. Throws std::length_error when the
    /// array already holds the most elements a 32-bit size can count.
    int append(const T& x)
    {
        if (m_size == m_capacity || shared()) {
            const T kept = x;  // x may live in the buffer being replaced
            grow_to(m_size == INT_MAX ? -1 : m_size + 1);
            m_data[m_size] = kept;
        } else {
            m_data[m_size] = x;
        }
        return m_size++;
    }

    /// An array with copies of the elements, sharing nothing with this one.
    Array copy() const
    {
        Array result;
        if (m_size == 0) return result;
        result.adopt(m_size, m_size);
        std::copy(begin(), end(), result.m_data);
        return result;
    }

    RawArray<T> raw() const { return RawArray<T>(m_data, m_size); }
    operator RawArray<T>() const { return raw(); }
    operator RawArray<const T>() const { return RawArray<const T>(m_data, m_size); }

private:
    struct Buffer : Object
    {
        explicit Buffer(int n) : items(static_cast<size_t>(n)) {}
        std::vector<T> items;
    };

    static void check_size(size_t n)
    {
        if (n > static_cast<size_t>(INT_MAX)) throw std::length_error("quill::Array: more elements than a 32-bit size holds");
    }

    bool shared() const { return m_owner.use_count() > 1; }

    // A new buffer of the given capacity whose first size elements are live.
    void adopt(int size, int capacity)
    {
        Ref<Buffer> buffer = make_ref<Buffer>(capacity);
        m_data = buffer->items.data();
        m_owner = buffer;
        m_size = size;
        m_capacity = capacity;
    }

    void grow_to(int needed)
    {
        if (needed < 0) check_size(static_cast<size_t>(INT_MAX) + 1);
        const long long doubled = std::max<long long>(4, 2LL * m_capacity);
        const int capacity = static_cast<int>(std::min<long long>(INT_MAX, std::max<long long>(needed, doubled)));
        Ptr<Object> old_owner = m_owner;  // keeps the old elements alive while they are copied
        T* old_data = m_data;
        const int size = m_size;
        adopt(size, capacity);
        std::copy(old_data, old_data + size, m_data);
    }

    int m_size = 0;
    int m_capacity = 0;
    T* m_data = nullptr;
    Ptr<Object> m_owner;
};

template <class T>
class Array<T, 2>
{
public:
    using value_type = T;

    /// The empty 0 x 0 array.
    Array() = default;

    /// m x n value-initialised elements; m, n >= 0 and m * n below 2^31.
    Array(int m, int n) : m_m(m), m_n(n), m_flat(checked_count(m, n)) {}

    int m() const { return m_m; }
    int n() const { return m_n; }
    int size() const { return m_flat.size(); }
    bool empty() const { return m_flat.empty(); }
    /// The elements row by row.
    const Array<T>& flat() const { return m_flat; }
    T* data() const { return m_flat.data(); }

    /// Element (i, j): row i, column j.
    T& operator()(int i, int j) const
    {
        QUILL_ASSERT("quill::Array<T,2>::operator()", unsigned(i) < unsigned(m_m) && unsigned(j) < unsigned(m_n));
        return m_flat.data()[static_cast<size_t>(i) * m_n + j];
    }

    /// The n x m array whose element (j, i) is this one's (i, j), sharing nothing.
    Array transposed() const
    {
        Array result(m_n, m_m);
        for (int i = 0; i < m_m; ++i) {
            for (int j = 0; j < m_n; ++j) result(j, i) = (*this)(i, j);
        }
        return result;
    }

    operator RawArray<const T>() const { return m_flat; }

private:
    static int checked_count(int m, int n)
    {
        QUILL_ASSERT("quill::Array<T,2>::Array", m >= 0 && n >= 0);
        if (m > 0 && n > INT_MAX / m) throw std::length_error("quill::Array: more elements than a 32-bit size holds");
        return m * n;
    }

    int m_m = 0;
    int m_n = 0;
    Array<T> m_flat;
};

}  // namespace quill
