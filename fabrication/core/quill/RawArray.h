#pragma once
// quill::RawArray<T>: a non-owning view {data, size} of consecutive elements,
// used where a caller hands in all or part of a larger array. The elements
// must outlive the view. Indexing checks the bounds through the core
// assertion routine.

#include <type_traits>
#include <vector>

#include "quill/Debug.h"

namespace quill {

template <class T>
class RawArray
{
public:
    using value_type = std::remove_const_t<T>;

    RawArray() = default;
    RawArray(T* data, int size) : m_data(data), m_size(size) { QUILL_ASSERT("quill::RawArray::RawArray", size >= 0); }

    /// All elements of a vector (a const vector gives a view of const elements).
    template <class V, class = std::enable_if_t<std::is_convertible<decltype(std::declval<V&>().data()), T*>::value>>
    RawArray(V& elements) : RawArray(elements.data(), static_cast<int>(elements.size()))
    {
    }

    /// RawArray<T> to RawArray<const T>.
    template <class U, class = std::enable_if_t<std::is_same<const U, T>::value && !std::is_same<U, T>::value>>
    RawArray(const RawArray<U>& other) : m_data(other.data()), m_size(other.size())
    {
    }

    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() const { return m_data; }
    T* begin() const { return m_data; }
    T* end() const { return m_data + m_size; }

    /// Element i; 0 <= i < size().
    T& operator[](int i) const
    {
        QUILL_ASSERT("quill::RawArray::operator[]", unsigned(i) < unsigned(m_size));
        return m_data[i];
    }

    /// The elements [lo, hi); 0 <= lo <= hi <= size().
    RawArray slice(int lo, int hi) const
    {
        QUILL_ASSERT("quill::RawArray::slice", 0 <= lo && lo <= hi && hi <= m_size);
        return RawArray(m_data + lo, hi - lo);
    }

private:
    T* m_data = nullptr;
    int m_size = 0;
};

}  // namespace quill
