#pragma once
// quillfab::block_array_t<T>: an array stored in blocks of 2^17 elements, so
// that growing it never copies the elements already placed and no single huge
// allocation is needed. Element i lives in block i >> 17 at position
// i & (2^17 - 1).
//
// A block is given room for all 2^17 elements when push_back opens it, so its
// elements stay where they are. reserve(n) gives the block after the full ones
// room for just n mod 2^17 elements, which is what callers that know their
// final size want (the bounding-box trees reserve exactly what they store);
// pushing more than n elements after such a reserve regrows that last block
// once and moves its elements.

#include <cstdint>
#include <vector>

namespace quillfab {

template <class T>
class block_array_t
{
public:
    static constexpr int block_bits = 17;
    static constexpr uint64_t block_size = uint64_t(1) << block_bits;
    static constexpr uint64_t block_mask = block_size - 1;

    uint64_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    T& operator[](uint64_t i) { return m_blocks[i >> block_bits][i & block_mask]; }
    const T& operator[](uint64_t i) const { return m_blocks[i >> block_bits][i & block_mask]; }

    T& back() { return (*this)[m_count - 1]; }
    const T& back() const { return (*this)[m_count - 1]; }

    /// Appends a copy of value, opening a new block with room for 2^17
    /// elements when the last one is full.
    void push_back(const T& value)
    {
        const uint64_t block = m_count >> block_bits;
        if (block == m_blocks.size()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(block_size);
        }
        m_blocks[block].push_back(value);
        ++m_count;
    }

    /// Makes room for n elements: every block below n gets its room at once,
    /// full blocks 2^17 elements and the one after them n mod 2^17 (a block
    /// that already has more room keeps it).
    void reserve(uint64_t n)
    {
        const uint64_t full = n >> block_bits;
        const uint64_t rest = n & block_mask;
        const uint64_t blocks = full + (rest ? 1 : 0);
        m_blocks.reserve(blocks);
        while (m_blocks.size() < blocks) m_blocks.emplace_back();
        for (uint64_t b = 0; b < full; ++b) m_blocks[b].reserve(block_size);
        if (rest) m_blocks[full].reserve(rest);
    }

    /// Removes every element and frees every block.
    void clear()
    {
        m_count = 0;
        std::vector<std::vector<T>>().swap(m_blocks);
    }

private:
    uint64_t m_count = 0;
    std::vector<std::vector<T>> m_blocks;
};

}  // namespace quillfab
