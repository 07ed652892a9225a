/*
 * Stores a set of bits in 32-bit words and combines or counts them a word at a time. CountSet
 * trusts the unused high bits of the last word to be clear, so Invert and OrWith mask them.
 */
#include "base/BitSet.h"

namespace xgm {

namespace {

size_t WordCount(size_t nBits)
{
    return (nBits + 31) / 32;
}

// Mask of the bits of the last word of an nBits-bit set that belong to it.
uint32_t LastWordMask(size_t nBits)
{
    const unsigned nUsed = static_cast<unsigned>(nBits & 31);
    // A full last word is its own case because shifting a 32-bit value by 32 is undefined. For 35
    // bits, 3 are used and the mask is 7.
    return nUsed == 0 ? ~uint32_t(0) : (uint32_t(1) << nUsed) - 1;
}

}  // namespace

BitSet::BitSet(size_t nBits)
    : m_vBits(WordCount(nBits), 0),
      m_nSize(nBits)
{
}

BitSet::~BitSet()
{
    m_nSize = 0;
}

void BitSet::Resize(size_t nBits)
{
    m_vBits.assign(WordCount(nBits), 0);
    m_nSize = nBits;
}

void BitSet::Invert()
{
    for (uint32_t& nWord : m_vBits) {
        nWord = ~nWord;
    }
    if (!m_vBits.empty()) {
        m_vBits.back() &= LastWordMask(m_nSize);
    }
}

void BitSet::OrWith(const BitSet& other)
{
    const size_t nCommon = m_nSize < other.m_nSize ? m_nSize : other.m_nSize;
    const size_t nFullWords = nCommon / 32;
    for (size_t k = 0; k < nFullWords; ++k) {
        m_vBits[k] |= other.m_vBits[k];
    }
    if ((nCommon & 31) != 0) {
        m_vBits[nFullWords] |= other.m_vBits[nFullWords] & LastWordMask(nCommon);
    }
}

size_t BitSet::CountSet() const
{
    size_t nCount = 0;
    for (uint32_t nWord : m_vBits) {
        nCount += static_cast<size_t>(__builtin_popcount(nWord));
    }
    return nCount;
}

}  // namespace xgm
