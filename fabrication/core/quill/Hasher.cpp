/*
 * Reduces a triple of ints or doubles to one number by mixing the components' bits, so equal keys
 * must present equal bits.
 */
#include "quill/Hasher.h"

#include <cstdint>
#include <cstring>

namespace quill {

size_t hash_value(const Vector<int, 3>& cell)
{
    // Unsigned words make the subtractions wrap and the right shifts fill with zeros, also for
    // negative cells.
    uint32_t a = static_cast<uint32_t>(cell[0]);
    uint32_t b = static_cast<uint32_t>(cell[1]);
    uint32_t c = static_cast<uint32_t>(cell[2]);
    // lookup2's mix(a, b, c).
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
    // With a 64-bit size_t, a mixed c of 0x80000000 becomes 0xFFFFFFFF80000000.
    return static_cast<size_t>(static_cast<int64_t>(static_cast<int32_t>(c)));
}

size_t hash_value(const Vector<double, 3>& v)
{
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the components' bits
    for (int i = 0; i < 3; ++i) {
        // -0.0 equals 0.0 but has its sign bit set, so both are hashed as 0.0.
        const double x = v[i] == 0.0 ? 0.0 : v[i];
        uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        for (int k = 0; k < 8; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    return static_cast<size_t>(h);
}

}  // namespace quill
