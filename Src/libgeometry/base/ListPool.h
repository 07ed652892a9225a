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

    ListPool() = default;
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

    // Forgets every entry: all chains of this pool become invalid at once.
    void Clear() { m_Pool.Clear(); }

    // The pool's estimate (free-list bytes + block term + 137).
    size_t GetByteCount() const { return m_Pool.GetByteCount(); }
    const MemoryPool<Entry>& GetPool() const { return m_Pool; }

private:
    MemoryPool<Entry> m_Pool;
};

}  // namespace xgm
