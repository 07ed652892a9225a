#pragma once
// Dynamic bit vector addressed by element id (vertex or triangle).
//
// Bits are packed into 32-bit words, least significant bit first: bit i is bit
// i % 32 of word i / 32. size() is the number of bits, not the number of set
// bits. Bits of the last word at or above size() are kept clear.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xgm {

class BitSet
{
public:
    explicit BitSet(size_t nBits = 0);
    BitSet(const BitSet& other) = default;
    BitSet& operator=(const BitSet& other) = default;
    virtual ~BitSet();

    // Discards every bit, then makes nBits clear bits.
    void Resize(size_t nBits);

    // No range test: the caller keeps nBit below size().
    void Set(size_t nBit, bool bValue = true)
    {
        const uint32_t nMask = uint32_t(1) << (nBit & 31);
        if (bValue) {
            m_vBits[nBit >> 5] |= nMask;
        } else {
            m_vBits[nBit >> 5] &= ~nMask;
        }
    }
    bool Get(size_t nBit) const { return (m_vBits[nBit >> 5] >> (nBit & 31)) & 1u; }

    size_t size() const { return m_nSize; }
    size_t GetWordCount() const { return m_vBits.size(); }

    // Flips every bit below size().
    void Invert();
    // Bit i |= other's bit i for every i below the smaller of the two sizes.
    void OrWith(const BitSet& other);
    // Number of set bits.
    size_t CountSet() const;

private:
    std::vector<uint32_t> m_vBits;
    size_t m_nSize;
};

}  // namespace xgm
