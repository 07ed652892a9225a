#include "quill/Sobol.h"

namespace quill {

namespace {

// Direction numbers, 32 bits: dimension 1 is the van der Corput sequence in
// base 2; dimension 2 comes from the primitive polynomial x + 1 (m1 = 1).
struct Directions
{
    Directions()
    {
        for (int k = 0; k < 32; ++k) first[k] = 1u << (31 - k);
        second[0] = 1u << 31;
        for (int k = 1; k < 32; ++k) second[k] = second[k - 1] ^ (second[k - 1] >> 1);
    }
    uint32_t first[32];
    uint32_t second[32];
};

const Directions& directions()
{
    static const Directions d;
    return d;
}

}  // namespace

Sobol::Sobol(const Box<Vector<double, 2>>& box) : m_box(box) {}

Vector<double, 2> Sobol::vector()
{
    // Gray-code order: point i+1 differs from point i by the direction number
    // of the lowest zero bit of i.
    int c = 0;
    for (uint64_t i = m_index; i & 1; i >>= 1) ++c;
    if (c >= 32) c = 31;  // after 2^32 points the sequence repeats its last level
    m_x[0] ^= directions().first[c];
    m_x[1] ^= directions().second[c];
    ++m_index;
    const double u = m_x[0] * 0x1p-32, v = m_x[1] * 0x1p-32;
    return Vector<double, 2>(m_box.min[0] + u * (m_box.max[0] - m_box.min[0]),
                             m_box.min[1] + v * (m_box.max[1] - m_box.min[1]));
}

}  // namespace quill
