#pragma once
// Values by id that take no memory while every one of them is the default.
//
// The mesh keeps its vertex colours, its vertices' two auxiliary floats and
// its triangles' secondary group ids in tables like this: most meshes never
// set them, and a mesh of millions of elements then spares their bytes. The
// first write of a value other than the default (compared bit for bit, so
// that -0 and NaN payloads are kept) allocates the table up to that id, the
// other ids holding the default; later writes grow it as far as they reach.
// Reading an id beyond the stored ones gives the default.
//
// Elements live in a block vector: growing never moves them.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/dvector.h"

namespace xgm {

template<class T>
class LazyTable
{
    static_assert(std::is_trivially_copyable<T>::value, "values are compared and copied as bytes");

public:
    explicit LazyTable(const T& defaultValue) : m_vValues(0, true, BlockGrowth::FromSmall), m_Default(defaultValue) {}

    const T& Get(size_t i) const { return i < m_vValues.size() ? m_vValues[i] : m_Default; }

    void Set(size_t i, const T& value)
    {
        if (i >= m_vValues.size()) {
            if (IsDefault(value)) {
                return;
            }
            Grow(i + 1);
        }
        m_vValues[i] = value;
    }

    // Gives id i the default again (a slot taken anew).
    void Reset(size_t i)
    {
        if (i < m_vValues.size()) {
            m_vValues[i] = m_Default;
        }
    }

    // Allocates the table up to id n - 1 (the new ids holding the default),
    // so that threads may then write distinct ids below n at once: only a
    // write beyond the table, which grows it, must not run beside others.
    void Allocate(size_t n)
    {
        if (n > m_vValues.size()) {
            Grow(n);
        }
    }

    // Drops the values of ids n and beyond (they read as the default).
    void Truncate(size_t n)
    {
        if (n < m_vValues.size()) {
            m_vValues.resize(n);
        }
    }

    // Renumbers the ids: the value of id i goes to vOldToNew[i]; an entry of
    // ~0u or one at or beyond nBound drops the value.
    void Remap(const std::vector<unsigned>& vOldToNew, size_t nBound)
    {
        if (!IsAllocated()) {
            return;
        }
        LazyTable moved(m_Default);
        const size_t n = m_vValues.size() < vOldToNew.size() ? m_vValues.size() : vOldToNew.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned j = vOldToNew[i];
            if (j != ~0u && j < nBound) {
                moved.Set(j, m_vValues[i]);
            }
        }
        m_vValues = moved.m_vValues;
    }

    // True once some value other than the default was written.
    bool IsAllocated() const { return !m_vValues.empty(); }
    const T& Default() const { return m_Default; }

    // Forgets every value and frees the memory.
    void Clear() { m_vValues.clear(true); }

    size_t GetByteCount() const { return m_vValues.empty() ? 0 : m_vValues.GetByteCount(); }

private:
    bool IsDefault(const T& value) const { return std::memcmp(&value, &m_Default, sizeof(T)) == 0; }

    void Grow(size_t n)
    {
        const size_t nOld = m_vValues.size();
        m_vValues.resize(n);
        for (size_t k = nOld; k < n; ++k) {
            m_vValues[k] = m_Default;
        }
    }

    dvector<T> m_vValues;
    T m_Default;
};

}  // namespace xgm
