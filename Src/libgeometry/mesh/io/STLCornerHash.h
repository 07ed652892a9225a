#pragma once
// The hash both STL corner lookups use: a corner's three coordinate words,
// mixed so that neighbouring grid points spread over the table.

#include <cstdint>

namespace xgm {

inline uint64_t HashCornerWords(uint32_t x, uint32_t y, uint32_t z)
{
    uint64_t h = x;
    h = h * 0x9E3779B97F4A7C15ull + y;
    h = h * 0x9E3779B97F4A7C15ull + z;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

}  // namespace xgm
