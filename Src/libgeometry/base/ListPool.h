#pragma once
// Singly linked lists of values whose entries come from one memory pool.
//
// A list is named by the pointer to its first entry (its head), which the
// list's owner holds; null is the empty list. The pool only holds entries.

#include <cstddef>

#include "base/MemoryPool.h"

namespace xgm {

template<class T>
class ListPool
{
public:
    struct Entry
    {
        T value;
        Entry* pNext;
    };

    explicit ListPool(BlockGrowth eGrowth = BlockGrowth::Fixed) : m_Pool(0, eGrowth) {}
    ListPool(const ListPool&) = delete;
    ListPool& operator=(const ListPool&) = delete;
    virtual ~ListPool() = default;

    // Appends value at the end of the chain (walks the chain from its head).
    void Append(Entry*& pHead, const T& value)
    {
        Entry* pEntry = m_Pool.Allocate();
        pEntry->value = value;
        pEntry->pNext = nullptr;
        if (pHead == nullptr) {
            pHead = pEntry;
            return;
        }
        Entry* pLast = pHead;
        while (pLast->pNext != nullptr) {
            pLast = pLast->pNext;
        }
        pLast->pNext = pEntry;
    }

    // Unlinks the first entry holding value and gives it back to the pool.
    // False when the chain holds no such value.
    bool Remove(Entry*& pHead, const T& value)
    {
        for (Entry** ppLink = &pHead; *ppLink != nullptr; ppLink = &(*ppLink)->pNext) {
            Entry* pEntry = *ppLink;
            if (pEntry->value == value) {
                *ppLink = pEntry->pNext;
                m_Pool.Free(pEntry);
                return true;
            }
        }
        return false;
    }

    // Gives every entry of the chain back to the pool, first to last (so the
    // last entry is the first reused). The caller then sets its head to null.
    void FreeChain(Entry* pHead)
    {
        while (pHead != nullptr) {
            Entry* pNext = pHead->pNext;
            m_Pool.Free(pHead);
            pHead = pNext;
        }
    }

    // ---- Rings -------------------------------------------------------------------
    // A ring is a chain whose last entry links back to the first; its owner
    // holds the last entry (its tail; null is the empty ring), so appending
    // takes constant time however long the ring is. The first entry is
    // pTail->pNext.

    // Appends value after the tail; the new entry becomes the tail.
    void AppendToRing(Entry*& pTail, const T& value)
    {
        Entry* pEntry = m_Pool.Allocate();
        pEntry->value = value;
        if (pTail == nullptr) {
            pEntry->pNext = pEntry;
        } else {
            pEntry->pNext = pTail->pNext;
            pTail->pNext = pEntry;
        }
        pTail = pEntry;
    }

    // Unlinks the first entry (in ring order from the first) holding value and
    // gives it back to the pool. False when the ring holds no such value.
    bool RemoveFromRing(Entry*& pTail, const T& value)
    {
        if (pTail == nullptr) {
            return false;
        }
        Entry* pPrev = pTail;
        do {
            Entry* pEntry = pPrev->pNext;
            if (pEntry->value == value) {
                if (pEntry == pPrev) {
                    pTail = nullptr;  // it was the only entry
                } else {
                    pPrev->pNext = pEntry->pNext;
                    if (pEntry == pTail) {
                        pTail = pPrev;
                    }
                }
                m_Pool.Free(pEntry);
                return true;
            }
            pPrev = pEntry;
        } while (pPrev != pTail);
        return false;
    }

    // Gives every entry of the ring back to the pool, first to last (as
    // FreeChain). The caller then sets its tail to null.
    void FreeRing(Entry* pTail)
    {
        if (pTail == nullptr) {
            return;
        }
        Entry* pEntry = pTail->pNext;
        pTail->pNext = nullptr;  // the ring becomes a chain from the first entry
        FreeChain(pEntry);
    }

    // Forgets every entry: all chains of this pool become invalid at once.
    void Clear() { m_Pool.Clear(); }

    // The pool's estimate (free-list bytes + block term + 137).
    size_t GetByteCount() const { return m_Pool.GetByteCount(); }
    const MemoryPool<Entry>& GetPool() const { return m_Pool; }

private:
    MemoryPool<Entry> m_Pool;
};

}  // namespace xgm
