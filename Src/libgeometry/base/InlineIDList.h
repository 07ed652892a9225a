#pragma once
// A list of 32-bit ids with room for seven in place and a pooled chain for the rest.
//
// The mesh keeps two of these per vertex (incident triangles and edges): most
// vertices have at most seven of each, so the common case needs no list entry.
// The list keeps insertion order across the inline part and the chain. It does
// not own its chain entries; every operation that touches the chain takes the
// ListPool the entries come from.
//
// The chain is a ring (ListPool) held by its last entry, so that appending
// takes constant time also on a vertex shared by a hundred thousand
// triangles; ChainHead() gives the first entry, the eighth id.
//
// A plain record (it lives inside pooled, recycled records): Reset() it before
// use when its contents are unknown.

#include <cstdint>
#include <vector>

#include "base/ListPool.h"

namespace xgm {

struct InlineIDList
{
    using Pool = ListPool<uint32_t>;
    static constexpr uint32_t InlineCapacity = 7;

    uint32_t values[InlineCapacity] = {};  // the first seven ids, in insertion order
    uint32_t nCount = 0;                   // all ids, inline and chained
    Pool::Entry* pChainTail = nullptr;     // ring of ids 8 onward, by its last entry; null while nCount <= 7

    // The first chained entry (the eighth id), or null.
    const Pool::Entry* ChainHead() const { return pChainTail != nullptr ? pChainTail->pNext : nullptr; }
    Pool::Entry* ChainHead() { return pChainTail != nullptr ? pChainTail->pNext : nullptr; }
    // The chained entry after pEntry, or null after the last one.
    const Pool::Entry* ChainNext(const Pool::Entry* pEntry) const
    {
        return pEntry != pChainTail ? pEntry->pNext : nullptr;
    }
    Pool::Entry* ChainNext(Pool::Entry* pEntry) { return pEntry != pChainTail ? pEntry->pNext : nullptr; }

    // Appends v in constant time. No duplicate test: the caller adds each id once.
    void Add(uint32_t v, Pool& pool)
    {
        if (nCount < InlineCapacity) {
            values[nCount] = v;
        } else {
            pool.AppendToRing(pChainTail, v);
        }
        ++nCount;
    }

    // Removes the first occurrence of v, keeping the order of the others. When v
    // was inline, the first chained id moves into the last inline slot. False
    // (and no change) when v is not in the list.
    bool RemoveValue(uint32_t v, Pool& pool)
    {
        const uint32_t n = nCount < InlineCapacity ? nCount : InlineCapacity;
        uint32_t nFound = n;
        for (uint32_t i = 0; i < n; ++i) {
            if (values[i] == v) {
                nFound = i;
                break;
            }
        }
        const bool bFoundInline = nFound < n;
        if (bFoundInline) {
            for (uint32_t i = nFound; i + 1 < n; ++i) {
                values[i] = values[i + 1];
            }
        }
        if (pChainTail != nullptr) {
            if (bFoundInline) {
                const uint32_t nFirst = ChainHead()->value;
                values[InlineCapacity - 1] = nFirst;
                pool.RemoveFromRing(pChainTail, nFirst);  // the first entry holds nFirst: unlinks it
                --nCount;
                return true;
            }
            if (pool.RemoveFromRing(pChainTail, v)) {
                --nCount;
                return true;
            }
            return false;
        }
        if (bFoundInline) {
            --nCount;
        }
        return bFoundInline;
    }

    // Empties the list and gives its chain back to the pool.
    void Clear(Pool& pool)
    {
        nCount = 0;
        pool.FreeRing(pChainTail);
        pChainTail = nullptr;
    }

    // Empties the list without touching any pool; only for a list that holds no
    // chain (fresh or recycled records whose chain was given back or cleared).
    void Reset()
    {
        nCount = 0;
        pChainTail = nullptr;
    }

    uint32_t size() const { return nCount; }

    bool Contains(uint32_t v) const
    {
        const uint32_t n = nCount < InlineCapacity ? nCount : InlineCapacity;
        for (uint32_t i = 0; i < n; ++i) {
            if (values[i] == v) {
                return true;
            }
        }
        for (const Pool::Entry* pEntry = ChainHead(); pEntry != nullptr; pEntry = ChainNext(pEntry)) {
            if (pEntry->value == v) {
                return true;
            }
        }
        return false;
    }

    // Calls f(id) for every id in list order.
    template<class F>
    void ForEach(F f) const
    {
        const uint32_t n = nCount < InlineCapacity ? nCount : InlineCapacity;
        for (uint32_t i = 0; i < n; ++i) {
            f(values[i]);
        }
        for (const Pool::Entry* pEntry = ChainHead(); pEntry != nullptr; pEntry = ChainNext(pEntry)) {
            f(pEntry->value);
        }
    }

    // Appends the ids to v in list order.
    void CopyTo(std::vector<uint32_t>& v) const
    {
        v.reserve(v.size() + nCount);
        ForEach([&](uint32_t x) { v.push_back(x); });
    }
};

static_assert(sizeof(InlineIDList) == 40, "InlineIDList is a 40-byte record");

}  // namespace xgm
