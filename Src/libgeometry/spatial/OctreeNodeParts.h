#pragma once
// The compact containers an octree node is made of. A built octree has about
// one node per triangle, most of them leaves holding one or two ids, so the
// node's own size is most of what the octree holds:
//
//  - TriangleIdSet: a node's triangle ids, unique and ascending, in 12 bytes.
//    Up to two ids are kept inline; more go to one heap array whose capacity
//    is the power of two at or above the size (at least 4), so the capacity
//    need not be stored.
//  - LazyTriangleIdSet: the same behind one pointer, made on the first
//    insertion; for sets that are empty almost always.
//  - ChildArray: the eight child links of a node in one pointer. A node
//    without children holds nothing; a node with children points to a block
//    with the mask of its occupied octants followed by the present children in
//    octant order.
//
// All three read like the containers they replace: iteration (ids ascending,
// children in octant order with null where there is none), size, empty,
// count, insert, erase, indexing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace xgm {

class TriangleIdSet
{
public:
    using value_type = unsigned;
    using const_iterator = const unsigned*;
    using iterator = const unsigned*;

    TriangleIdSet() = default;
    TriangleIdSet(const TriangleIdSet& other) { assign(other.begin(), other.end()); }
    TriangleIdSet(TriangleIdSet&& other) noexcept { swap(other); }
    TriangleIdSet& operator=(const TriangleIdSet& other)
    {
        if (this != &other) {
            TriangleIdSet copy(other);
            swap(copy);
        }
        return *this;
    }
    TriangleIdSet& operator=(TriangleIdSet&& other) noexcept
    {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    ~TriangleIdSet() { clear(); }

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    const unsigned* begin() const { return Data(); }
    const unsigned* end() const { return Data() + m_nSize; }
    const unsigned* data() const { return Data(); }

    const unsigned* find(unsigned nID) const
    {
        const unsigned* p = std::lower_bound(begin(), end(), nID);
        return p != end() && *p == nID ? p : end();
    }
    size_t count(unsigned nID) const { return find(nID) != end() ? 1 : 0; }

    // True when the id was not there yet.
    bool insert(unsigned nID)
    {
        unsigned* pData = Data();
        unsigned* p = std::lower_bound(pData, pData + m_nSize, nID);
        const size_t nAt = static_cast<size_t>(p - pData);
        if (nAt < m_nSize && *p == nID) {
            return false;
        }
        pData = Reserve(m_nSize + 1);
        std::memmove(pData + nAt + 1, pData + nAt, (m_nSize - nAt) * sizeof(unsigned));
        pData[nAt] = nID;
        ++m_nSize;
        return true;
    }
    // Ids in any order; duplicates are dropped.
    template <class It>
    void insert(It first, It last)
    {
        for (; first != last; ++first) {
            insert(static_cast<unsigned>(*first));
        }
    }
    // Number of ids erased (0 or 1).
    size_t erase(unsigned nID)
    {
        unsigned* pData = Data();
        unsigned* p = std::lower_bound(pData, pData + m_nSize, nID);
        if (p == pData + m_nSize || *p != nID) {
            return 0;
        }
        std::memmove(p, p + 1, static_cast<size_t>(pData + m_nSize - (p + 1)) * sizeof(unsigned));
        --m_nSize;
        if (m_nSize == kInline) {
            // Back inline once two ids are left.
            unsigned aKeep[kInline];
            std::memcpy(aKeep, pData, sizeof(aKeep));
            delete[] pData;
            std::memcpy(m_aWords, aKeep, sizeof(aKeep));
        }
        return 1;
    }
    void clear()
    {
        if (m_nSize > kInline) {
            delete[] HeapData();
        }
        m_nSize = 0;
    }
    void swap(TriangleIdSet& other) noexcept
    {
        std::swap(m_nSize, other.m_nSize);
        std::swap(m_aWords, other.m_aWords);
    }

    // Heap bytes held beyond the set itself.
    size_t GetHeapBytes() const { return m_nSize > kInline ? Capacity(m_nSize) * sizeof(unsigned) : 0; }

    friend bool operator==(const TriangleIdSet& a, const TriangleIdSet& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const TriangleIdSet& a, const TriangleIdSet& b) { return !(a == b); }

private:
    static constexpr uint32_t kInline = 2;

    // The heap array's room for nSize ids (nSize > kInline).
    static size_t Capacity(size_t nSize)
    {
        size_t n = 4;
        while (n < nSize) {
            n *= 2;
        }
        return n;
    }
    unsigned* HeapData() const
    {
        unsigned* p;
        std::memcpy(&p, m_aWords, sizeof(p));
        return p;
    }
    unsigned* Data() { return m_nSize > kInline ? HeapData() : m_aWords; }
    const unsigned* Data() const { return m_nSize > kInline ? HeapData() : m_aWords; }

    // Room for nSize ids (at most one more than now); returns the ids.
    unsigned* Reserve(size_t nSize)
    {
        if (nSize <= kInline) {
            return m_aWords;
        }
        if (m_nSize > kInline && Capacity(m_nSize) >= nSize) {
            return HeapData();
        }
        unsigned* pNew = new unsigned[Capacity(nSize)];
        std::memcpy(pNew, Data(), m_nSize * sizeof(unsigned));
        if (m_nSize > kInline) {
            delete[] HeapData();
        }
        std::memcpy(m_aWords, &pNew, sizeof(pNew));
        return pNew;
    }
    void assign(const unsigned* pFirst, const unsigned* pLast)
    {
        const size_t n = static_cast<size_t>(pLast - pFirst);
        unsigned* pData = m_aWords;
        if (n > kInline) {
            pData = new unsigned[Capacity(n)];
            std::memcpy(m_aWords, &pData, sizeof(pData));
        }
        if (n > 0) {
            std::memcpy(pData, pFirst, n * sizeof(unsigned));
        }
        m_nSize = static_cast<uint32_t>(n);
    }

    uint32_t m_nSize = 0;
    // Two inline ids, or the heap array's address.
    unsigned m_aWords[kInline] = {0, 0};
};

class LazyTriangleIdSet
{
public:
    using value_type = unsigned;
    using const_iterator = const unsigned*;
    using iterator = const unsigned*;

    LazyTriangleIdSet() = default;
    LazyTriangleIdSet(const LazyTriangleIdSet& other)
        : m_pSet(other.m_pSet != nullptr && !other.m_pSet->empty() ? std::make_unique<TriangleIdSet>(*other.m_pSet)
                                                                   : nullptr)
    {
    }
    LazyTriangleIdSet(LazyTriangleIdSet&&) noexcept = default;
    LazyTriangleIdSet& operator=(const LazyTriangleIdSet& other)
    {
        if (this != &other) {
            LazyTriangleIdSet copy(other);
            swap(copy);
        }
        return *this;
    }
    LazyTriangleIdSet& operator=(LazyTriangleIdSet&&) noexcept = default;

    size_t size() const { return m_pSet != nullptr ? m_pSet->size() : 0; }
    bool empty() const { return m_pSet == nullptr || m_pSet->empty(); }
    const unsigned* begin() const { return m_pSet != nullptr ? m_pSet->begin() : nullptr; }
    const unsigned* end() const { return m_pSet != nullptr ? m_pSet->end() : nullptr; }
    size_t count(unsigned nID) const { return m_pSet != nullptr ? m_pSet->count(nID) : 0; }

    bool insert(unsigned nID)
    {
        if (m_pSet == nullptr) {
            m_pSet = std::make_unique<TriangleIdSet>();
        }
        return m_pSet->insert(nID);
    }
    template <class It>
    void insert(It first, It last)
    {
        for (; first != last; ++first) {
            insert(static_cast<unsigned>(*first));
        }
    }
    // The set goes away with its last id.
    size_t erase(unsigned nID)
    {
        if (m_pSet == nullptr) {
            return 0;
        }
        const size_t n = m_pSet->erase(nID);
        if (m_pSet->empty()) {
            m_pSet.reset();
        }
        return n;
    }
    void clear() { m_pSet.reset(); }
    void swap(LazyTriangleIdSet& other) noexcept { m_pSet.swap(other.m_pSet); }

    size_t GetHeapBytes() const { return m_pSet != nullptr ? sizeof(TriangleIdSet) + m_pSet->GetHeapBytes() : 0; }

private:
    std::unique_ptr<TriangleIdSet> m_pSet;
};

// Child links by octant (0 to 7). Node is the node type; only pointers to it
// are kept.
template <class Node>
class ChildArray
{
public:
    // One child link, as an lvalue: reads give the child (or null), writes
    // attach or detach it.
    class Slot
    {
    public:
        operator Node*() const { return m_pArray->Get(m_nOctant); }
        Node* operator->() const { return m_pArray->Get(m_nOctant); }
        Slot& operator=(Node* pChild)
        {
            m_pArray->Set(m_nOctant, pChild);
            return *this;
        }
        Slot& operator=(const Slot& other) { return *this = static_cast<Node*>(other); }
        friend bool operator==(const Slot& a, std::nullptr_t) { return static_cast<Node*>(a) == nullptr; }
        friend bool operator!=(const Slot& a, std::nullptr_t) { return static_cast<Node*>(a) != nullptr; }
        friend bool operator==(const Slot& a, const Node* p) { return static_cast<Node*>(a) == p; }
        friend bool operator!=(const Slot& a, const Node* p) { return static_cast<Node*>(a) != p; }
        friend bool operator==(const Slot& a, Node* p) { return static_cast<Node*>(a) == p; }
        friend bool operator!=(const Slot& a, Node* p) { return static_cast<Node*>(a) != p; }

    private:
        friend class ChildArray;
        Slot(ChildArray* pArray, int nOctant) : m_pArray(pArray), m_nOctant(nOctant) {}
        ChildArray* m_pArray;
        int m_nOctant;
    };

    // Every octant in order, null where there is no child.
    class const_iterator
    {
    public:
        using value_type = Node*;
        using difference_type = std::ptrdiff_t;
        using reference = Node*;
        using pointer = Node* const*;
        using iterator_category = std::forward_iterator_tag;

        Node* operator*() const { return m_pArray->Get(m_nOctant); }
        const_iterator& operator++()
        {
            ++m_nOctant;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_nOctant;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_nOctant == other.m_nOctant; }
        bool operator!=(const const_iterator& other) const { return m_nOctant != other.m_nOctant; }

    private:
        friend class ChildArray;
        const_iterator(const ChildArray* pArray, int nOctant) : m_pArray(pArray), m_nOctant(nOctant) {}
        const ChildArray* m_pArray;
        int m_nOctant;
    };
    using iterator = const_iterator;

    ChildArray() = default;
    ChildArray(const ChildArray& other)
    {
        if (other.m_pBlock != nullptr) {
            const size_t n = 1 + Count(other.Mask());
            m_pBlock = new Node*[n];
            std::copy(other.m_pBlock, other.m_pBlock + n, m_pBlock);
        }
    }
    ChildArray(ChildArray&& other) noexcept : m_pBlock(other.m_pBlock) { other.m_pBlock = nullptr; }
    ChildArray& operator=(const ChildArray& other)
    {
        if (this != &other) {
            ChildArray copy(other);
            std::swap(m_pBlock, copy.m_pBlock);
        }
        return *this;
    }
    ChildArray& operator=(ChildArray&& other) noexcept
    {
        std::swap(m_pBlock, other.m_pBlock);
        return *this;
    }
    ~ChildArray() { delete[] m_pBlock; }

    Node* operator[](int nOctant) const { return Get(nOctant); }
    Slot operator[](int nOctant) { return Slot(this, nOctant); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, 8); }

    // Bit o set when there is a child at octant o.
    unsigned Mask() const
    {
        return m_pBlock != nullptr ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_pBlock[0])) : 0u;
    }
    bool Empty() const { return m_pBlock == nullptr; }
    // The present children in octant order; ChildCount() of them.
    Node* const* Present() const { return m_pBlock != nullptr ? m_pBlock + 1 : nullptr; }
    unsigned ChildCount() const { return Count(Mask()); }
    // Sets all eight links at once (one block for the present ones).
    void Assign(Node* const apChildren[8])
    {
        unsigned nMask = 0;
        for (int o = 0; o < 8; ++o) {
            nMask |= apChildren[o] != nullptr ? (1u << o) : 0u;
        }
        Node** pNew = nullptr;
        if (nMask != 0) {
            pNew = new Node*[1 + Count(nMask)];
            pNew[0] = reinterpret_cast<Node*>(static_cast<uintptr_t>(nMask));
            unsigned i = 1;
            for (int o = 0; o < 8; ++o) {
                if (apChildren[o] != nullptr) {
                    pNew[i++] = apChildren[o];
                }
            }
        }
        delete[] m_pBlock;
        m_pBlock = pNew;
    }
    // Drops every link (the children themselves are not touched).
    void Clear()
    {
        delete[] m_pBlock;
        m_pBlock = nullptr;
    }

    Node* Get(int nOctant) const
    {
        const unsigned nMask = Mask();
        const unsigned nBit = 1u << nOctant;
        if ((nMask & nBit) == 0) {
            return nullptr;
        }
        return m_pBlock[1 + Count(nMask & (nBit - 1))];
    }
    void Set(int nOctant, Node* pChild)
    {
        const unsigned nMask = Mask();
        const unsigned nBit = 1u << nOctant;
        const unsigned nAt = 1 + Count(nMask & (nBit - 1));
        if ((nMask & nBit) != 0 && pChild != nullptr) {
            m_pBlock[nAt] = pChild;
            return;
        }
        if ((nMask & nBit) == 0 && pChild == nullptr) {
            return;
        }
        const unsigned nNewMask = pChild != nullptr ? (nMask | nBit) : (nMask & ~nBit);
        const unsigned nOld = Count(nMask);
        if (pChild == nullptr && nNewMask != 0) {
            // Detaching keeps the block (compaction detaches many children
            // one after another): the later links move down.
            std::copy(m_pBlock + nAt + 1, m_pBlock + 1 + nOld, m_pBlock + nAt);
            m_pBlock[0] = reinterpret_cast<Node*>(static_cast<uintptr_t>(nNewMask));
            return;
        }
        Node** pNew = nullptr;
        if (nNewMask != 0) {
            pNew = new Node*[1 + Count(nNewMask)];
            pNew[0] = reinterpret_cast<Node*>(static_cast<uintptr_t>(nNewMask));
            if (pChild != nullptr) {
                pNew[nAt] = pChild;
            }
            // The links before the octant, then (past the new one, or over
            // the dropped one) the rest.
            for (unsigned i = 1; i <= nOld; ++i) {
                if (i < nAt) {
                    pNew[i] = m_pBlock[i];
                } else if (pChild != nullptr) {
                    pNew[i + 1] = m_pBlock[i];
                } else if (i > nAt) {
                    pNew[i - 1] = m_pBlock[i];
                }
            }
        }
        delete[] m_pBlock;
        m_pBlock = pNew;
    }

    size_t GetHeapBytes() const { return m_pBlock != nullptr ? (1 + ChildCount()) * sizeof(Node*) : 0; }

private:
    // Bits set in an 8-bit mask (inline: without a population-count
    // instruction the builtin is a library call).
    static unsigned Count(unsigned nMask)
    {
        nMask = nMask - ((nMask >> 1) & 0x55u);
        nMask = (nMask & 0x33u) + ((nMask >> 2) & 0x33u);
        return (nMask + (nMask >> 4)) & 0x0Fu;
    }

    // Element 0 holds the octant mask (as an address-sized integer), then
    // the present children.
    Node** m_pBlock = nullptr;
};

}  // namespace xgm
