/*
 * Expands a seed into four state words that every draw advances.
 */
#include "quill/Random.h"

namespace quill {

namespace {

uint64_t splitmix64(uint64_t& x)
{
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

}  // namespace

Random::Random(uint64_t seed)
{
    // splitmix64 advances seed in place, so the words differ and are never all zero, a state
    // next() could not leave.
    for (uint64_t& s : m_state) s = splitmix64(seed);
}

uint64_t Random::next()
{
    const uint64_t result = rotl(m_state[1] * 5, 7) * 9;
    const uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    return result;
}

double Random::uniform(double a, double b)
{
    // Draws near 2^64 round up to it as doubles, so b itself is reachable.
    return a + (b - a) * 0x1p-64 * static_cast<double>(next());
}

}  // namespace quill
