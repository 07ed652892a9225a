#pragma once
// Block vector: a growable array that never moves its elements.
//
// Elements live in fixed-size blocks (about 64 KiB each by default). Growing
// adds blocks and never copies or moves elements already stored, so pointers
// and references to elements stay valid until the vector shrinks, is cleared
// with bFreeMemory set, or is destroyed. Only the small table of block records
// is reallocated when it grows.
//
// A clear that keeps memory leaves the blocks allocated (with no element in
// use); later appends and resizes reuse them before allocating new ones.
//
// With BlockGrowth::FromSmall the first blocks are small and double in size
// (16, 32, 64, ... elements) until the next one would pass the block size;
// from there on every block has the block size. A vector of a few elements
// then holds a few hundred bytes instead of a whole 64 KiB block, which
// matters where many small meshes live at once (a file of thousands of tiny
// objects). Elements still never move.
//
// With BlockInit::Uninitialised fresh blocks are not cleared: for tables whose
// owner writes every element before reading it (the mesh's slot tables), this
// spares a pass over all their memory. It applies only to element types that
// are trivially copyable and destructible; others are always value-initialised.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace xgm {

namespace detail {

// Exact division of 32-bit indices by a fixed block size with one multiply
// (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019):
// floor(i / d) = (M * i) >> 64 with M = ceil(2^64 / d), for every 32-bit i and
// 1 < d < 2^32. Larger indices use the plain division; d = 1 gives the index.
class BlockDivider
{
public:
    explicit BlockDivider(unsigned nDivisor)
        : m_nMagic(nDivisor > 1 ? ~uint64_t(0) / nDivisor + 1 : 0),
          m_nDivisor(nDivisor)
    {
    }

    // i below 2^32.
    size_t Divide32(size_t i) const
    {
        return m_nMagic != 0 ? static_cast<size_t>((static_cast<unsigned __int128>(m_nMagic) * i) >> 64) : i;
    }
    size_t Divide(size_t i) const
    {
        if (m_nMagic != 0 && i <= 0xFFFFFFFFu) {
            return static_cast<size_t>((static_cast<unsigned __int128>(m_nMagic) * i) >> 64);
        }
        return i / m_nDivisor;
    }

private:
    uint64_t m_nMagic;
    size_t m_nDivisor;
};

}  // namespace detail

// How a dvector sizes its first blocks.
enum class BlockGrowth
{
    Fixed,     // every block has the block size
    FromSmall  // small first blocks that double up to the block size
};

// What a fresh block holds.
enum class BlockInit
{
    Value,         // value-initialised elements (zero for plain types)
    Uninitialised  // whatever the allocator gave (see the note at the top)
};

template<class T>
class dvector
{
public:
    // nBlockSize 0 selects the default block size, 65536 / sizeof(T) elements.
    // With bMemcpyCopy set, assignment copies whole blocks as raw bytes (only
    // for trivially copyable T; other types are always copied element-wise).
    explicit dvector(unsigned nBlockSize = 0, bool bMemcpyCopy = false,
                     BlockGrowth eGrowth = BlockGrowth::Fixed, BlockInit eInit = BlockInit::Value);
    dvector(const dvector& other);
    dvector& operator=(const dvector& other);
    virtual ~dvector();

    void push_back(const T& value) { append() = value; }

    // Makes room for one more element and returns it. The element is whatever
    // its block holds at that position (default-constructed in a fresh block
    // unless the blocks are uninitialised, an earlier value in a block kept by
    // clear(false)); the caller overwrites it.
    T& append();

    size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }

    // No range test: the caller keeps i below size(). With fixed blocks
    // element i is at position i % block size of block i / block size.
    __attribute__((always_inline)) T& operator[](size_t i)
    {
        if (i >= m_nSmallEnd) {
            const size_t j = i - m_nSmallEnd;
            // j <= i: an index below 2^32 (every id of the mesh's tables)
            // needs no test before the multiply.
            const size_t nBlock = i <= 0xFFFFFFFFu ? m_Divider.Divide32(j) : m_Divider.Divide(j);
            return m_vBlocks[m_nSmallBlocks + nBlock].pData[j - nBlock * m_nBlockSize];
        }
        return SmallBlockElement(i);
    }
    __attribute__((always_inline)) const T& operator[](size_t i) const
    {
        return const_cast<dvector*>(this)->operator[](i);
    }

    // Sets the size to n. n = 0 releases every block (as clear(true)). Otherwise
    // keeps the blocks up to and including the one that holds position n (with
    // fixed blocks floor(n / block size) + 1 of them), so a size that fills its
    // last block exactly leaves an empty last block that receives the next
    // append. Elements below n keep their values.
    void resize(size_t n);

    // Allocates blocks ahead so that appends up to n elements allocate none;
    // size, elements and the positions of later appends stay as they are. The
    // blocks are held as clear(false) keeps them: a later resize below them
    // releases them again.
    void reserve(size_t n);

    // Empties the vector; bFreeMemory also releases the blocks.
    void clear(bool bFreeMemory = true);

    // Memory estimate: GetBlockByteCount() + 73.
    size_t GetByteCount() const { return GetBlockByteCount() + 73; }
    // The sum over the blocks of (capacity x sizeof(T) + 24), with fixed
    // blocks blocks x (block size x sizeof(T) + 24); owners add this term to
    // their own sums.
    size_t GetBlockByteCount() const;
    unsigned GetBlockSize() const { return m_nBlockSize; }
    BlockGrowth GetGrowth() const { return m_nSmallBlocks > 0 ? BlockGrowth::FromSmall : BlockGrowth::Fixed; }
    // Number of allocated blocks, including blocks kept by clear(false).
    size_t GetBlockCount() const { return m_vBlocks.size(); }

private:
    struct Block
    {
        T* pData;
        size_t nCapacity;
        size_t nCur;
    };

    // The first block holds this many elements with BlockGrowth::FromSmall.
    static constexpr unsigned FirstSmallBlock = 16;

    static unsigned DefaultBlockSize();
    // Sets the small-block layout for the block size and growth.
    void SetLayout(unsigned nBlockSize, BlockGrowth eGrowth);
    // Element i (below m_nSmallEnd) of the small blocks: block k holds
    // FirstSmallBlock * 2^k elements from index FirstSmallBlock * (2^k - 1) on.
    __attribute__((always_inline)) T& SmallBlockElement(size_t i)
    {
        const size_t nScaled = i / FirstSmallBlock + 1;
        const unsigned k = static_cast<unsigned>(63 - __builtin_clzll(nScaled));
        return m_vBlocks[k].pData[i - FirstSmallBlock * ((size_t(1) << k) - 1)];
    }
    // Capacity and first index of block k.
    size_t BlockCapacity(size_t k) const;
    size_t BlockStart(size_t k) const;
    // The block that holds position i (i may be the size).
    size_t BlockOf(size_t i) const;
    void AddBlock();
    void FreeBlock(T* pData)
    {
        if (m_bUninitialisedBlocks) {
            ::operator delete(static_cast<void*>(pData));
        } else {
            delete[] pData;
        }
    }
    void FreeBlocksFrom(size_t nFirst);

    unsigned m_nBlockSize;
    detail::BlockDivider m_Divider;  // divides by m_nBlockSize
    unsigned m_nSmallBlocks = 0;     // number of small first blocks (0 with fixed blocks)
    size_t m_nSmallEnd = 0;          // elements the small blocks hold together
    int m_nCurBlock;
    size_t m_nSize = 0;  // elements in use: the start of the current block + its nCur
    std::vector<Block> m_vBlocks;
    bool m_bMemcpyCopy;
    bool m_bUninitialisedBlocks;  // fresh blocks are raw storage, freed as such
};

template<class T>
unsigned dvector<T>::DefaultBlockSize()
{
    // An element larger than 64 KiB still gets blocks of one element.
    unsigned nSize = static_cast<unsigned>(65536 / sizeof(T));
    return nSize > 0 ? nSize : 1;
}

template<class T>
dvector<T>::dvector(unsigned nBlockSize, bool bMemcpyCopy, BlockGrowth eGrowth, BlockInit eInit)
    : m_nBlockSize(nBlockSize != 0 ? nBlockSize : DefaultBlockSize()),
      m_Divider(m_nBlockSize),
      m_nCurBlock(-1),
      m_bMemcpyCopy(bMemcpyCopy),
      m_bUninitialisedBlocks(eInit == BlockInit::Uninitialised && std::is_trivially_copyable<T>::value &&
                             std::is_trivially_destructible<T>::value)
{
    SetLayout(m_nBlockSize, eGrowth);
}

template<class T>
dvector<T>::dvector(const dvector& other)
    : m_nBlockSize(other.m_nBlockSize),
      m_Divider(other.m_nBlockSize),
      m_nSmallBlocks(other.m_nSmallBlocks),
      m_nSmallEnd(other.m_nSmallEnd),
      m_nCurBlock(-1),
      m_bMemcpyCopy(other.m_bMemcpyCopy),
      m_bUninitialisedBlocks(other.m_bUninitialisedBlocks)
{
    *this = other;
}

template<class T>
void dvector<T>::SetLayout(unsigned nBlockSize, BlockGrowth eGrowth)
{
    m_nBlockSize = nBlockSize;
    m_Divider = detail::BlockDivider(nBlockSize);
    m_nSmallBlocks = 0;
    m_nSmallEnd = 0;
    if (eGrowth == BlockGrowth::FromSmall) {
        // Small blocks while the next one stays below the block size.
        for (size_t nNext = FirstSmallBlock; nNext < nBlockSize; nNext *= 2) {
            ++m_nSmallBlocks;
            m_nSmallEnd += nNext;
        }
    }
}

template<class T>
size_t dvector<T>::BlockCapacity(size_t k) const
{
    return k < m_nSmallBlocks ? size_t(FirstSmallBlock) << k : m_nBlockSize;
}

template<class T>
size_t dvector<T>::BlockStart(size_t k) const
{
    if (k < m_nSmallBlocks) {
        return FirstSmallBlock * ((size_t(1) << k) - 1);
    }
    return m_nSmallEnd + (k - m_nSmallBlocks) * m_nBlockSize;
}

template<class T>
size_t dvector<T>::BlockOf(size_t i) const
{
    if (i >= m_nSmallEnd) {
        return m_nSmallBlocks + m_Divider.Divide(i - m_nSmallEnd);
    }
    return static_cast<size_t>(63 - __builtin_clzll(i / FirstSmallBlock + 1));
}

template<class T>
dvector<T>::~dvector()
{
    FreeBlocksFrom(0);
}

template<class T>
void dvector<T>::AddBlock()
{
    // Value-initialised: plain element types start as zero in a fresh block.
    // Uninitialised blocks are raw storage of an implicit-lifetime type.
    const size_t nCapacity = BlockCapacity(m_vBlocks.size());
    T* pData = m_bUninitialisedBlocks ? static_cast<T*>(::operator new(nCapacity * sizeof(T))) : new T[nCapacity]();
    try {
        m_vBlocks.push_back(Block{pData, nCapacity, 0});
    } catch (...) {
        FreeBlock(pData);
        throw;
    }
}

template<class T>
void dvector<T>::FreeBlocksFrom(size_t nFirst)
{
    for (size_t i = nFirst; i < m_vBlocks.size(); ++i) {
        FreeBlock(m_vBlocks[i].pData);
    }
    if (nFirst < m_vBlocks.size()) {
        m_vBlocks.resize(nFirst);
    }
}

template<class T>
T& dvector<T>::append()
{
    if (m_nCurBlock < 0) {
        if (m_vBlocks.empty()) {
            AddBlock();
        }
        m_nCurBlock = 0;
        m_vBlocks[0].nCur = 0;
    } else if (m_vBlocks[m_nCurBlock].nCur == m_vBlocks[m_nCurBlock].nCapacity) {
        // A block kept by an earlier clear(false) already has nCur = 0.
        if (static_cast<size_t>(m_nCurBlock) + 1 == m_vBlocks.size()) {
            AddBlock();
        }
        ++m_nCurBlock;
    }
    Block& block = m_vBlocks[m_nCurBlock];
    ++m_nSize;
    return block.pData[block.nCur++];
}

template<class T>
void dvector<T>::resize(size_t n)
{
    if (n == 0) {
        clear(true);
        return;
    }
    const size_t nLast = BlockOf(n);
    const size_t nNeeded = nLast + 1;
    FreeBlocksFrom(nNeeded);
    m_vBlocks.reserve(nNeeded);
    while (m_vBlocks.size() < nNeeded) {
        AddBlock();
    }
    for (size_t i = 0; i < nLast; ++i) {
        m_vBlocks[i].nCur = m_vBlocks[i].nCapacity;
    }
    m_vBlocks[nLast].nCur = n - BlockStart(nLast);
    m_nCurBlock = static_cast<int>(nLast);
    m_nSize = n;
}

template<class T>
void dvector<T>::reserve(size_t n)
{
    if (n == 0) {
        return;
    }
    const size_t nNeeded = BlockOf(n - 1) + 1;
    m_vBlocks.reserve(nNeeded);
    while (m_vBlocks.size() < nNeeded) {
        AddBlock();
    }
}

template<class T>
void dvector<T>::clear(bool bFreeMemory)
{
    for (Block& block : m_vBlocks) {
        block.nCur = 0;
    }
    if (bFreeMemory) {
        FreeBlocksFrom(0);
        m_vBlocks.shrink_to_fit();
    }
    m_nCurBlock = -1;
    m_nSize = 0;
}

template<class T>
dvector<T>& dvector<T>::operator=(const dvector& other)
{
    if (this == &other) {
        return *this;
    }
    if (m_nBlockSize != other.m_nBlockSize || m_nSmallBlocks != other.m_nSmallBlocks) {
        clear(true);
        SetLayout(other.m_nBlockSize, other.GetGrowth());
    }
    resize(other.size());
    // Only the blocks that hold other's elements are copied; blocks other keeps
    // from a clear(false) carry nothing.
    const size_t nBlocks = other.m_nCurBlock < 0 ? 0 : static_cast<size_t>(other.m_nCurBlock) + 1;
    for (size_t i = 0; i < nBlocks && i < m_vBlocks.size(); ++i) {
        const Block& from = other.m_vBlocks[i];
        Block& to = m_vBlocks[i];
        bool bRawCopy = false;
        if constexpr (std::is_trivially_copyable<T>::value) {
            if (m_bMemcpyCopy) {
                std::memcpy(static_cast<void*>(to.pData), static_cast<const void*>(from.pData),
                            sizeof(T) * from.nCapacity);
                bRawCopy = true;
            }
        }
        if (!bRawCopy) {
            for (size_t k = 0; k < from.nCur; ++k) {
                to.pData[k] = from.pData[k];
            }
        }
        to.nCur = from.nCur;
    }
    return *this;
}

template<class T>
size_t dvector<T>::GetBlockByteCount() const
{
    size_t nBytes = 0;
    for (const Block& block : m_vBlocks) {
        nBytes += block.nCapacity * sizeof(T) + 24;
    }
    return nBytes;
}

}  // namespace xgm
