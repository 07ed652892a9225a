#pragma once
// Slot table with a reference count per slot: the storage behind mesh vertex,
// triangle and edge ids.
//
// Every element lives in a numbered slot whose number is its id. Removing an
// element, or decrementing its count to 0, frees the slot; ids of the other
// elements never change. Free slots form a stack threaded through the count
// fields themselves, so freed ids are reused most-recently-freed first and the
// free list needs no memory of its own.
//
// nRefCount of a slot:
//   1 .. 0x7FFFFFFE          in use, with that count
//   _RCV_INVALID_REFCOUNT    free, last slot of the free list
//   negative                 free; ~nRefCount is the next free slot
//   0                        never left behind by any operation
// Because a link is stored as ~id in a signed 32-bit field, ids stay below
// 0x7FFFFFFF.
//
// Slot layouts. By default a slot is {nRefCount, value}. A table given a key
// field (RefCountedVector<T, KeyField>) keeps no count beside the value:
// KeyField::Key(value) names a 32-bit field that every value in use holds
// below 0x7FFFFFFF (the mesh's triangles and edges: their first vertex id),
// and a free slot keeps the state word above in that field instead (a link
// ~next, the end marker, or 0x80000000 for the state 0). A count above 1 is
// kept in a side map, so every operation and every count behaves as with the
// count field; only the key field of a free slot is overwritten, the value's
// other fields keep what they held. Values with a key of 0x7FFFFFFF or more
// cannot be put into such a table.
//
// A table with the count field also keeps one bit per slot, set while the
// slot is in use, so that isValid and walks over the ids in use read a bit
// instead of a whole slot. Counts are written through the table's operations
// (setRefCount for raw writes), never through GetEntry, so the bits follow.
// After resize(n, true) every slot counts as in use until the caller writes
// its state.
//
// Misuse of the slot states (inserting into a slot in use, a free list that
// names a slot in use) is reported with strict assertions, which throw
// xgm::BreakToDebugger outside developer mode; when they return, the table is
// left consistent.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "base/dvector.h"

namespace xgm {

// Count value of the last slot of the free list (and of an empty list's head).
constexpr int32_t _RCV_INVALID_REFCOUNT = 0x7FFFFFFF;

namespace detail {

template<class T, bool bCountField>
struct RefSlot
{
    int32_t nRefCount;
    T value;
};

template<class T>
struct RefSlot<T, false>
{
    T value;
};

}  // namespace detail

template<class T, class KeyField = void>
class RefCountedVector
{
    static constexpr bool HasCountField = std::is_void<KeyField>::value;

public:
    static constexpr int32_t _RCV_INVALID_REFCOUNT = xgm::_RCV_INVALID_REFCOUNT;
    // Largest ID bound the encoding allows (ids 0 .. 0x7FFFFFFE).
    static constexpr unsigned MaxSize = 0x7FFFFFFF;
    // Returned by insertAt and insertAtDeferred for an id the table cannot hold.
    static constexpr unsigned InvalidIndex = 0xFFFFFFFF;

    // {nRefCount, value}, or {value} for a table with a key field.
    using RefEntry = detail::RefSlot<T, HasCountField>;

    // Iterates the ids of the slots in use, ascending. The end is the ID bound
    // at the time begin() or end() was called.
    class index_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = unsigned;
        using difference_type = std::ptrdiff_t;
        using pointer = const unsigned*;
        using reference = unsigned;

        index_iterator() = default;

        unsigned operator*() const { return m_nIndex; }
        index_iterator& operator++()
        {
            ++m_nIndex;
            SkipFree();
            return *this;
        }
        index_iterator operator++(int)
        {
            index_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const index_iterator& other) const { return m_nIndex == other.m_nIndex; }
        bool operator!=(const index_iterator& other) const { return m_nIndex != other.m_nIndex; }

    private:
        friend class RefCountedVector;
        index_iterator(const RefCountedVector* pVector, unsigned nIndex, unsigned nEnd)
            : m_pVector(pVector), m_nIndex(nIndex), m_nEnd(nEnd)
        {
            SkipFree();
        }
        void SkipFree()
        {
            while (m_nIndex < m_nEnd && !m_pVector->isValid(m_nIndex)) {
                ++m_nIndex;
            }
        }

        const RefCountedVector* m_pVector = nullptr;
        unsigned m_nIndex = 0;
        unsigned m_nEnd = 0;
    };

    RefCountedVector() : m_nUsedCount(0), m_nFreeHead(NoFreeSlot) {}
    // With BlockGrowth::FromSmall a small table holds little memory (dvector);
    // nBlockSize 0 selects dvector's default (65536 / slot size). With
    // BlockInit::Uninitialised the values of slots that were never written
    // (free slots made by growth, slots of resize(n, true)) are undefined
    // rather than default values; every slot operation writes its count.
    explicit RefCountedVector(BlockGrowth eGrowth, unsigned nBlockSize = 0, BlockInit eInit = BlockInit::Value)
        : m_vStorage(nBlockSize, false, eGrowth, eInit), m_nUsedCount(0), m_nFreeHead(NoFreeSlot)
    {
    }
    RefCountedVector(const RefCountedVector&) = default;
    RefCountedVector& operator=(const RefCountedVector&) = default;
    virtual ~RefCountedVector() = default;

    // Takes the most recently freed slot, else appends one; the count is 1.
    unsigned insert(const T& value);
    // Puts value into slot nIndex (growing the table; the new slots are free)
    // and unlinks the slot from the free list. The slot must be free.
    unsigned insertAt(const T& value, unsigned nIndex);
    // As insertAt, but leaves the slot linked in the free list: for filling many
    // given ids at once. Call rebuildFreeList() before the next insert().
    unsigned insertAtDeferred(const T& value, unsigned nIndex);
    // Rebuilds the free list from the slot states; the lowest free id comes first.
    void rebuildFreeList();

    // Frees the slot whatever its count; a free slot is left alone.
    void remove(unsigned nIndex);
    // Adds 1 to the count of a slot in use and returns the new count.
    unsigned increment(unsigned nIndex);
    // Subtracts 1 from the count of a slot in use; at 0 the slot is freed.
    void decrement(unsigned nIndex);

    bool isValid(unsigned nIndex) const { return nIndex < size() && IsInUse(nIndex); }
    // The count of a slot in use; 0 for a free slot or an id beyond the bound.
    unsigned refCount(unsigned nIndex) const
    {
        if (nIndex >= size()) {
            return 0;
        }
        const int32_t nCount = State(nIndex);
        return IsInUseCount(nCount) ? static_cast<unsigned>(nCount) : 0;
    }

    // No test: the caller passes an id below the bound.
    T& operator[](unsigned nIndex) { return m_vStorage[nIndex].value; }
    const T& operator[](unsigned nIndex) const { return m_vStorage[nIndex].value; }

    // The ID bound: number of slots, free ones included.
    unsigned size() const { return static_cast<unsigned>(m_vStorage.size()); }
    // Number of slots in use.
    size_t count() const { return m_nUsedCount; }

    // Removes every slot; bKeepMemory keeps the storage blocks for reuse.
    void clear(bool bKeepMemory = false);
    // Sets the ID bound to nCount.
    //  - bAllInUse: every slot counts as in use and the free list is empty; the
    //    caller then writes every slot, nRefCount included (setRefCount).
    //  - otherwise: slots added by growth are pushed onto the free list in
    //    ascending order (the highest new id comes first); slots removed by
    //    shrinking leave the count and the free list.
    void resize(unsigned nCount, bool bAllInUse);
    // Allocates storage for nCount slots ahead; the ID bound, the slots and the
    // free list (so the ids that inserts hand out) stay as they are.
    void reserve(unsigned nCount) { m_vStorage.reserve(nCount); }

    // For each id in [nStart, min(nEnd, ID bound)): sets its bit in validBits
    // when the slot is in use, else in freeBits.
    void markSlots(unsigned nStart, unsigned nEnd, BitSet& validBits, BitSet& freeBits) const;

    // Raw slot access for compaction and restore.
    RefEntry& GetEntry(unsigned nIndex) { return m_vStorage[nIndex]; }
    const RefEntry& GetEntry(unsigned nIndex) const { return m_vStorage[nIndex]; }
    // The slot's state in the nRefCount encoding above (count, link, end
    // marker or 0), whatever the layout. No range test.
    int32_t slotState(unsigned nIndex) const { return State(nIndex); }
    // Writes the state word. With a key field, a count of 1 or more needs a
    // value in the slot; a slot whose key is not below 0x7FFFFFFF then gets
    // key 0 (the caller writes the value).
    void setRefCount(unsigned nIndex, int nCount);

    // Storage block term + 85.
    size_t GetByteCount() const { return m_vStorage.GetBlockByteCount() + 85; }
    // blocks x (block size x sizeof(RefEntry) + 24)
    size_t GetBlockByteCount() const { return m_vStorage.GetBlockByteCount(); }
    size_t GetBlockCount() const { return m_vStorage.GetBlockCount(); }
    unsigned GetBlockSize() const { return m_vStorage.GetBlockSize(); }

    index_iterator begin() const { return index_iterator(this, 0, size()); }
    index_iterator end() const { return index_iterator(this, size(), size()); }

private:
    static constexpr uint32_t NoFreeSlot = 0x7FFFFFFF;
    // Key-field states: keys below KeyEnd are values in use; KeyEnd is the end
    // marker, KeyZero the state 0, anything above a link (~next).
    static constexpr uint32_t KeyEnd = 0x7FFFFFFF;
    static constexpr uint32_t KeyZero = 0x80000000;

    bool IsInUse(unsigned nIndex) const
    {
        if constexpr (HasCountField) {
            return ((m_vInUseBits[nIndex >> 6] >> (nIndex & 63u)) & 1u) != 0;
        } else {
            return KeyField::Key(m_vStorage[nIndex].value) < KeyEnd;
        }
    }
    int32_t State(unsigned nIndex) const
    {
        if constexpr (HasCountField) {
            return m_vStorage[nIndex].nRefCount;
        } else {
            const uint32_t nKey = KeyField::Key(m_vStorage[nIndex].value);
            if (nKey < KeyEnd) {
                return m_ExtraCounts.empty() ? 1 : ExtraCount(nIndex);
            }
            return nKey == KeyZero ? 0 : static_cast<int32_t>(nKey);
        }
    }
    void SetState(unsigned nIndex, int32_t nState);
    void DropExtraCountsFrom(unsigned nBound);
    // Stores value into a slot and marks it in use with count 1.
    void Fill(unsigned nIndex, const T& value) { FillEntry(m_vStorage[nIndex], nIndex, value); }
    // Fill of slot nIndex, given the slot itself.
    void FillEntry(RefEntry& entry, unsigned nIndex, const T& value)
    {
        entry.value = value;
        if constexpr (HasCountField) {
            entry.nRefCount = 1;
            m_vInUseBits[nIndex >> 6] |= uint64_t(1) << (nIndex & 63u);
        } else {
            lgASSERT(KeyField::Key(entry.value) < KeyEnd);
            if (!m_ExtraCounts.empty()) {
                m_ExtraCounts.erase(nIndex);
            }
        }
    }
    // Count layout: sizes the in-use bits to the ID bound; bits of new slots
    // are clear, bits beyond the bound are cleared.
    void SyncBits()
    {
        if constexpr (HasCountField) {
            const unsigned nBound = size();
            m_vInUseBits.resize((size_t(nBound) + 63) / 64, 0);
            if ((nBound & 63u) != 0) {
                m_vInUseBits.back() &= (uint64_t(1) << (nBound & 63u)) - 1;
            }
        }
    }
    int32_t ExtraCount(unsigned nIndex) const
    {
        const auto found = m_ExtraCounts.find(nIndex);
        return found != m_ExtraCounts.end() ? found->second : 1;
    }

    static bool IsInUseCount(int32_t nCount) { return nCount >= 1 && nCount <= 0x7FFFFFFE; }
    static bool IsFreeCount(int32_t nCount) { return nCount < 0 || nCount == _RCV_INVALID_REFCOUNT; }
    // The free slot a free slot's count links to, or NoFreeSlot.
    static uint32_t NextFree(int32_t nCount) { return nCount < 0 ? ~static_cast<uint32_t>(nCount) : NoFreeSlot; }
    // The count value of a free slot whose successor is nNext.
    static int32_t LinkTo(uint32_t nNext)
    {
        return nNext == NoFreeSlot ? _RCV_INVALID_REFCOUNT : ~static_cast<int32_t>(nNext);
    }

    void PushFree(unsigned nIndex);
    void GrowFree(unsigned nNewBound);
    void Unlink(unsigned nIndex, int32_t nOldCount);

    dvector<RefEntry> m_vStorage;
    size_t m_nUsedCount;
    uint32_t m_nFreeHead;
    // With a key field: the counts above 1, by slot.
    std::unordered_map<uint32_t, int32_t> m_ExtraCounts;
    // With the count field: bit i is set while slot i is in use.
    std::vector<uint64_t> m_vInUseBits;
};

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::SetState(unsigned nIndex, int32_t nState)
{
    if constexpr (HasCountField) {
        m_vStorage[nIndex].nRefCount = nState;
        const uint64_t nBit = uint64_t(1) << (nIndex & 63u);
        uint64_t& nWord = m_vInUseBits[nIndex >> 6];
        nWord = IsInUseCount(nState) ? nWord | nBit : nWord & ~nBit;
    } else {
        uint32_t& nKey = KeyField::Key(m_vStorage[nIndex].value);
        if (IsInUseCount(nState)) {
            if (nKey >= KeyEnd) {
                nKey = 0;
            }
            if (nState > 1) {
                m_ExtraCounts[nIndex] = nState;
                return;
            }
        } else {
            nKey = nState == 0 ? KeyZero : static_cast<uint32_t>(nState);
        }
        if (!m_ExtraCounts.empty()) {
            m_ExtraCounts.erase(nIndex);
        }
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::PushFree(unsigned nIndex)
{
    SetState(nIndex, LinkTo(m_nFreeHead));
    m_nFreeHead = nIndex;
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::GrowFree(unsigned nNewBound)
{
    const unsigned nOldBound = size();
    m_vStorage.resize(nNewBound);
    SyncBits();
    for (unsigned i = nOldBound; i < nNewBound; ++i) {
        PushFree(i);
    }
}

template<class T, class KeyField>
unsigned RefCountedVector<T, KeyField>::insert(const T& value)
{
    if (m_nFreeHead != NoFreeSlot) {
        // The free head's state under the name the assertion's text has
        // always shown ("r.nRefCount"), whatever the slot layout.
        const struct
        {
            int32_t nRefCount;
        } r{State(m_nFreeHead)};
        lgASSERT_STRICT(r.nRefCount < 0 || r.nRefCount == _RCV_INVALID_REFCOUNT);
        if (!IsFreeCount(r.nRefCount)) {
            // The list names a slot in use (slots filled by insertAtDeferred
            // without the closing rebuild): rebuild it from the slot states.
            rebuildFreeList();
        }
    }
    if (m_nFreeHead == NoFreeSlot) {
        RefEntry& entry = m_vStorage.append();
        const unsigned nSlot = size() - 1;
        if constexpr (HasCountField) {
            if ((nSlot & 63u) == 0) {
                m_vInUseBits.push_back(0);
            }
        }
        FillEntry(entry, nSlot, value);
        ++m_nUsedCount;
        return nSlot;
    }
    const unsigned nSlot = m_nFreeHead;
    const int32_t nLink = State(nSlot);
    Fill(nSlot, value);
    m_nFreeHead = NextFree(nLink);
    ++m_nUsedCount;
    return nSlot;
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::Unlink(unsigned nIndex, int32_t nOldCount)
{
    if (m_nFreeHead == nIndex) {
        m_nFreeHead = NextFree(nOldCount);
        return;
    }
    // Find the free slot that links to nIndex and let it link to nIndex's successor.
    const int32_t nLinkToIndex = ~static_cast<int32_t>(nIndex);
    const int32_t nReplacement = nOldCount < 0 ? nOldCount : _RCV_INVALID_REFCOUNT;
    const unsigned nBound = size();
    uint32_t nCur = m_nFreeHead;
    for (unsigned nSteps = 0; nCur < nBound && nSteps < nBound; ++nSteps) {
        const int32_t nLink = State(nCur);
        if (nLink >= 0) {
            return;  // end of the list (or a slot that is no longer free)
        }
        if (nLink == nLinkToIndex) {
            SetState(nCur, nReplacement);
            return;
        }
        nCur = ~static_cast<uint32_t>(nLink);
    }
}

template<class T, class KeyField>
unsigned RefCountedVector<T, KeyField>::insertAt(const T& value, unsigned nIndex)
{
    if (nIndex >= MaxSize) {
        lgASSERT(nIndex < MaxSize);
        return InvalidIndex;
    }
    const unsigned nBound = size();
    if (nIndex == nBound && m_nFreeHead == NoFreeSlot) {
        return insert(value);
    }
    if (nIndex >= nBound) {
        GrowFree(nIndex + 1);
    }
    lgASSERT_STRICT(! isValid(nIndex));
    const int32_t nOldCount = State(nIndex);
    Fill(nIndex, value);
    if (IsInUseCount(nOldCount)) {
        return nIndex;  // already counted and not in the free list
    }
    Unlink(nIndex, nOldCount);
    ++m_nUsedCount;
    return nIndex;
}

template<class T, class KeyField>
unsigned RefCountedVector<T, KeyField>::insertAtDeferred(const T& value, unsigned nIndex)
{
    if (nIndex >= MaxSize) {
        lgASSERT(nIndex < MaxSize);
        return InvalidIndex;
    }
    const unsigned nBound = size();
    if (nIndex == nBound && m_nFreeHead == NoFreeSlot) {
        return insert(value);
    }
    if (nIndex >= nBound) {
        GrowFree(nIndex + 1);
    }
    lgASSERT_STRICT(refCount(nIndex) == 0);
    const bool bWasInUse = IsInUse(nIndex);
    Fill(nIndex, value);
    if (!bWasInUse) {
        ++m_nUsedCount;
    }
    return nIndex;
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::rebuildFreeList()
{
    m_nFreeHead = NoFreeSlot;
    uint32_t nPrev = NoFreeSlot;
    const unsigned nBound = size();
    for (unsigned i = 0; i < nBound; ++i) {
        if (!IsFreeCount(State(i))) {
            continue;
        }
        if (nPrev == NoFreeSlot) {
            m_nFreeHead = i;
        } else {
            SetState(nPrev, ~static_cast<int32_t>(i));
        }
        SetState(i, _RCV_INVALID_REFCOUNT);
        nPrev = i;
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::remove(unsigned nIndex)
{
    if (nIndex >= size()) {
        lgASSERT(nIndex < size());
        return;
    }
    const int32_t nCount = State(nIndex);
    if (IsFreeCount(nCount)) {
        return;
    }
    PushFree(nIndex);
    if (nCount != 0 && m_nUsedCount > 0) {
        --m_nUsedCount;
    }
}

template<class T, class KeyField>
unsigned RefCountedVector<T, KeyField>::increment(unsigned nIndex)
{
    // A free slot's count is a list link: adding to it would corrupt the list.
    if (!isValid(nIndex)) {
        lgASSERT(isValid(nIndex));
        return 0;
    }
    if constexpr (HasCountField) {
        // The count lives beside the value: one slot lookup, and the in-use
        // bit changes only for a count that was never a count in use.
        int32_t& nSlotCount = m_vStorage[nIndex].nRefCount;
        if (nSlotCount < 0x7FFFFFFE) {
            ++nSlotCount;
            if (!IsInUseCount(nSlotCount)) {
                m_vInUseBits[nIndex >> 6] &= ~(uint64_t(1) << (nIndex & 63u));
            }
        }
        return static_cast<unsigned>(nSlotCount);
    } else {
        int32_t nCount = State(nIndex);
        if (nCount < 0x7FFFFFFE) {
            SetState(nIndex, ++nCount);
        }
        return static_cast<unsigned>(nCount);
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::decrement(unsigned nIndex)
{
    if (!isValid(nIndex)) {
        lgASSERT(isValid(nIndex));
        return;
    }
    const int32_t nCount = State(nIndex) - 1;
    if (nCount == 0) {
        PushFree(nIndex);
        --m_nUsedCount;
    } else {
        SetState(nIndex, nCount);
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::clear(bool bKeepMemory)
{
    m_vStorage.clear(!bKeepMemory);
    m_nUsedCount = 0;
    m_nFreeHead = NoFreeSlot;
    m_ExtraCounts.clear();
    m_vInUseBits.clear();
    if (!bKeepMemory) {
        m_vInUseBits.shrink_to_fit();
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::resize(unsigned nCount, bool bAllInUse)
{
    if (nCount > MaxSize) {
        lgASSERT(nCount <= MaxSize);
        return;
    }
    const unsigned nBound = size();
    if (nCount < nBound) {
        DropExtraCountsFrom(nCount);
    }
    if (bAllInUse) {
        // Also at an unchanged bound: the caller is about to write every slot
        // as in use, so no free slot may stay linked.
        if (nCount != nBound) {
            m_vStorage.resize(nCount);
        }
        if constexpr (HasCountField) {
            m_vInUseBits.assign((size_t(nCount) + 63) / 64, ~uint64_t(0));
            SyncBits();
        }
        m_nFreeHead = NoFreeSlot;
        m_nUsedCount = nCount;
        return;
    }
    if (nCount == nBound) {
        return;
    }
    if (nCount > nBound) {
        GrowFree(nCount);
        return;
    }
    for (unsigned i = nCount; i < nBound; ++i) {
        if (IsInUse(i)) {
            --m_nUsedCount;
        }
    }
    m_vStorage.resize(nCount);
    SyncBits();
    rebuildFreeList();
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::markSlots(unsigned nStart, unsigned nEnd, BitSet& validBits,
                                   BitSet& freeBits) const
{
    size_t nStop = nEnd < size() ? nEnd : size();
    if (nStart < nStop && (nStop > validBits.size() || nStop > freeBits.size())) {
        lgASSERT(nStop <= validBits.size() && nStop <= freeBits.size());
        nStop = validBits.size() < freeBits.size() ? validBits.size() : freeBits.size();
    }
    for (size_t i = nStart; i < nStop; ++i) {
        if (isValid(static_cast<unsigned>(i))) {
            validBits.Set(i);
        } else {
            freeBits.Set(i);
        }
    }
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::setRefCount(unsigned nIndex, int nCount)
{
    if (nIndex >= size()) {
        lgASSERT(nIndex < size());
        return;
    }
    SetState(nIndex, nCount);
}

template<class T, class KeyField>
void RefCountedVector<T, KeyField>::DropExtraCountsFrom(unsigned nBound)
{
    for (auto it = m_ExtraCounts.begin(); it != m_ExtraCounts.end();) {
        it = it->first >= nBound ? m_ExtraCounts.erase(it) : std::next(it);
    }
}

}  // namespace xgm
