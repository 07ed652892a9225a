#pragma once
// The 15-bit linear congruential generator of the Windows C runtime's rand().
//
// Algorithms whose results were tuned against that sequence (sample
// placements, colour palettes, random directions) own an instance of this
// generator, seeded as they require, instead of touching the process-wide
// C library state. Values lie in 0 .. LegacyRandom::Max (32767).

#include <cstdint>

namespace xgm {

class LegacyRandom
{
public:
    static constexpr int Max = 0x7FFF;

    explicit LegacyRandom(uint32_t nSeed = 1) : m_nState(nSeed) {}

    void Seed(uint32_t nSeed) { m_nState = nSeed; }

    // Next value of the sequence, 0 .. Max.
    int Next()
    {
        m_nState = m_nState * 214013u + 2531011u;
        return static_cast<int>((m_nState >> 16) & 0x7FFFu);
    }

    // Next value scaled to [0, 1] the way callers of rand() / RAND_MAX did.
    double NextUnit() { return static_cast<double>(Next()) / static_cast<double>(Max); }

private:
    uint32_t m_nState;
};

}  // namespace xgm
