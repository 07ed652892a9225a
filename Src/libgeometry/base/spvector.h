#pragma once
// Sparse vector: index -> value for index sets where most indices are absent.
//
// Indices are grouped in buckets of 1024: global index i lives in bucket
// i >> 10 under local index i & 0x3FF. The bucket table is a block vector, and
// each bucket is a small set of entries ordered by local index (a sorted array:
// lookups are a binary search, and filling in ascending order appends).
//
// Buckets beyond the table's size are always empty, so that buckets exposed
// again by a later growth never bring back old entries.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/DebugAssert.h"
#include "base/dvector.h"

namespace xgm {

template<class T>
struct spbucket_entry
{
    uint32_t nIndex;  // local index, 0..1023
    T value;
};

template<class T>
class spbucket
{
public:
    using Entry = spbucket_entry<T>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // The entry with local index nLocal, or null.
    const Entry* Find(uint32_t nLocal) const
    {
        auto it = LowerBound(nLocal);
        return (it != m_vEntries.end() && it->nIndex == nLocal) ? &*it : nullptr;
    }
    Entry* Find(uint32_t nLocal)
    {
        return const_cast<Entry*>(static_cast<const spbucket&>(*this).Find(nLocal));
    }
    bool Has(uint32_t nLocal) const { return Find(nLocal) != nullptr; }
    // The entry with the smallest local index >= nLocal, or null.
    const Entry* FindAtOrAfter(uint32_t nLocal) const
    {
        auto it = LowerBound(nLocal);
        return it != m_vEntries.end() ? &*it : nullptr;
    }

    // Inserts or overwrites; returns true when a new entry was added.
    bool Set(uint32_t nLocal, const T& value)
    {
        auto it = m_vEntries.begin() + (LowerBound(nLocal) - m_vEntries.cbegin());
        if (it != m_vEntries.end() && it->nIndex == nLocal) {
            it->value = value;
            return false;
        }
        m_vEntries.insert(it, Entry{nLocal, value});
        return true;
    }

    void Clear() { m_vEntries.clear(); }
    size_t size() const { return m_vEntries.size(); }
    const_iterator begin() const { return m_vEntries.cbegin(); }
    const_iterator end() const { return m_vEntries.cend(); }

private:
    const_iterator LowerBound(uint32_t nLocal) const
    {
        return std::lower_bound(m_vEntries.cbegin(), m_vEntries.cend(), nLocal,
                                [](const Entry& e, uint32_t n) { return e.nIndex < n; });
    }

    std::vector<Entry> m_vEntries;
};

template<class T>
class spvector
{
public:
    static constexpr unsigned BucketShift = 10;
    static constexpr unsigned BucketMask = 0x3FF;

    spvector() : m_vBuckets(4096), m_nCount(0) {}
    spvector(const spvector& other) = default;
    spvector& operator=(const spvector& other);
    virtual ~spvector() = default;

    // Stores value at index i, growing the bucket table when i lies beyond it.
    void set(unsigned i, const T& value);
    // The same for an index whose bucket the caller has made sure exists
    // (resize beforehand). A missing bucket is reported and then added.
    void set_existing(unsigned i, const T& value);

    bool has(unsigned i) const { return find(i) != nullptr; }
    // The stored value of i; for an index that is not stored, a reference to a
    // default-constructed T shared by all absent indices.
    const T& get(unsigned i) const;
    // Pointer to the stored value of i, or null (one lookup instead of has + get).
    const T* find(unsigned i) const;

    // Sizes the bucket table for indices 0..n-1 (n / 1024 buckets, rounded
    // up). Shrinking drops the entries of the removed buckets.
    void resize(unsigned n);
    // Empties every bucket; bAlsoBuckets also empties the bucket table while
    // keeping its memory for the next resize.
    void clear(bool bAlsoBuckets);

    // Number of stored entries.
    size_t size() const { return m_nCount; }
    size_t GetBucketCount() const { return m_vBuckets.size(); }
    // Bucket table blocks plus the stored entries.
    size_t GetByteCount() const;

    // Calls f(index, value) for every stored entry in ascending index order.
    template<class F>
    void ForEach(F f) const;
    // The smallest stored index >= i in nIndex; false when there is none. Walks
    // the stored indices one step at a time (empty buckets are skipped).
    bool next_at_or_after(unsigned i, unsigned& nIndex) const;

private:
    using Bucket = spbucket<T>;

    void ClearBucketsFrom(size_t nFirst);

    dvector<Bucket> m_vBuckets;
    size_t m_nCount;
};

template<class T>
spvector<T>& spvector<T>::operator=(const spvector& other)
{
    if (this != &other) {
        // Empty every bucket first: the block copy only writes the buckets
        // other has, and buckets kept beyond the new size must stay empty.
        clear(true);
        m_vBuckets = other.m_vBuckets;
        m_nCount = other.m_nCount;
    }
    return *this;
}

template<class T>
void spvector<T>::set(unsigned i, const T& value)
{
    const size_t nBucket = i >> BucketShift;
    if (nBucket >= m_vBuckets.size()) {
        m_vBuckets.resize(nBucket + 1);
    }
    if (m_vBuckets[nBucket].Set(i & BucketMask, value)) {
        ++m_nCount;
    }
}

template<class T>
void spvector<T>::set_existing(unsigned i, const T& value)
{
    const size_t nBucket = i >> BucketShift;
    if (nBucket >= m_vBuckets.size()) {
        lgASSERT(nBucket < m_vBuckets.size());
        m_vBuckets.resize(nBucket + 1);
    }
    if (m_vBuckets[nBucket].Set(i & BucketMask, value)) {
        ++m_nCount;
    }
}

template<class T>
const T* spvector<T>::find(unsigned i) const
{
    const size_t nBucket = i >> BucketShift;
    if (nBucket >= m_vBuckets.size()) {
        return nullptr;
    }
    const spbucket_entry<T>* pEntry = m_vBuckets[nBucket].Find(i & BucketMask);
    return pEntry ? &pEntry->value : nullptr;
}

template<class T>
const T& spvector<T>::get(unsigned i) const
{
    static const T s_absent{};
    const T* pValue = find(i);
    return pValue ? *pValue : s_absent;
}

template<class T>
void spvector<T>::ClearBucketsFrom(size_t nFirst)
{
    for (size_t k = nFirst; k < m_vBuckets.size(); ++k) {
        m_nCount -= m_vBuckets[k].size();
        m_vBuckets[k].Clear();
    }
}

template<class T>
void spvector<T>::resize(unsigned n)
{
    const size_t nBuckets = (n >> BucketShift) + ((n & BucketMask) != 0 ? 1 : 0);
    if (nBuckets < m_vBuckets.size()) {
        ClearBucketsFrom(nBuckets);
    }
    m_vBuckets.resize(nBuckets);
}

template<class T>
void spvector<T>::clear(bool bAlsoBuckets)
{
    ClearBucketsFrom(0);
    m_nCount = 0;
    if (bAlsoBuckets) {
        m_vBuckets.clear(false);
    }
}

template<class T>
size_t spvector<T>::GetByteCount() const
{
    return m_vBuckets.GetByteCount() + m_nCount * sizeof(spbucket_entry<T>);
}

template<class T>
template<class F>
void spvector<T>::ForEach(F f) const
{
    const size_t nBuckets = m_vBuckets.size();
    for (size_t k = 0; k < nBuckets; ++k) {
        const unsigned nBase = static_cast<unsigned>(k << BucketShift);
        for (const spbucket_entry<T>& entry : m_vBuckets[k]) {
            f(nBase + entry.nIndex, entry.value);
        }
    }
}

template<class T>
bool spvector<T>::next_at_or_after(unsigned i, unsigned& nIndex) const
{
    uint32_t nLocal = i & BucketMask;
    for (size_t k = i >> BucketShift; k < m_vBuckets.size(); ++k, nLocal = 0) {
        if (const spbucket_entry<T>* pEntry = m_vBuckets[k].FindAtOrAfter(nLocal)) {
            nIndex = static_cast<unsigned>(k << BucketShift) + pEntry->nIndex;
            return true;
        }
    }
    return false;
}

}  // namespace xgm
