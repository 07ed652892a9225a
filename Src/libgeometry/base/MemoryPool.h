#pragma once
// Pool of fixed-size records carved from a block vector.
//
// Records never move (the block vector never moves its elements), so pointers
// handed out stay valid until Clear() or destruction. Freed records go onto a
// stack and are handed out again most-recently-freed first; they are not
// destroyed, and a reused record keeps its old contents: the caller
// initialises every record it gets. Records return to the heap only on
// destruction; Clear() keeps the blocks for reuse.

#include <cstddef>
#include <vector>

#include "base/dvector.h"

namespace xgm {

template<class T>
class MemoryPool
{
public:
    // nBlockSize 0 selects the block vector's default, 65536 / sizeof(T);
    // eGrowth as for dvector.
    explicit MemoryPool(unsigned nBlockSize = 0, BlockGrowth eGrowth = BlockGrowth::Fixed)
        : m_vStorage(nBlockSize, false, eGrowth)
    {
    }
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;
    virtual ~MemoryPool() = default;

    T* Allocate()
    {
        if (!m_vFree.empty()) {
            T* pRecord = m_vFree.back();
            m_vFree.pop_back();
            return pRecord;
        }
        return &m_vStorage.append();
    }

    // Gives a record back. Freeing a record twice, or one that did not come from
    // this pool, is not allowed. A null pointer is ignored.
    void Free(T* pRecord)
    {
        if (pRecord != nullptr) {
            m_vFree.push_back(pRecord);
        }
    }

    // Forgets every record at once; the blocks stay allocated for reuse.
    void Clear()
    {
        m_vFree.clear();
        m_vStorage.clear(false);
    }

    // Free-list bytes + blocks x (block size x sizeof(T) + 24) + 137.
    size_t GetByteCount() const { return GetFreeCount() * sizeof(T*) + GetBlockByteCount() + 137; }
    size_t GetBlockByteCount() const { return m_vStorage.GetBlockByteCount(); }
    size_t GetBlockCount() const { return m_vStorage.GetBlockCount(); }
    unsigned GetBlockSize() const { return m_vStorage.GetBlockSize(); }
    // Records given back and not yet reused.
    size_t GetFreeCount() const { return m_vFree.size(); }
    // Records handed out since the last Clear(), freed ones included.
    size_t GetAllocatedCount() const { return m_vStorage.size(); }

private:
    dvector<T> m_vStorage;
    std::vector<T*> m_vFree;
};

}  // namespace xgm
