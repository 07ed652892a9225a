/*
 * Represents each cube symmetry by its index and answers every query from tables of matrices,
 * products and reflection flags. The tables are built together on first use; afterwards composing
 * two elements is a single lookup, with no matrix arithmetic.
 */
#include "fab/basics/octahedral_group.h"

#include <array>
#include <cstdint>

#include "quill/Debug.h"

namespace quillfab {

namespace {

using imat3 = mat_t<3, 3, int>;

// Decodes the index into a signed permutation matrix. For g = 13, a = 1, s = 1, t = 0 and u = 1,
// so x goes to +y, y to -x and z to -z.
imat3 element_matrix(int g)
{
    const int a = g / 8, s = (g >> 2) & 1, t = (g >> 1) & 1, u = g & 1;
    const int axis0 = a % 3;
    const int others[2] = {axis0 == 0 ? 1 : 0, axis0 == 2 ? 1 : 2};
    const int axis1 = others[t];
    const int axis2 = others[1 - t];
    imat3 m;
    m(axis0, 0) = a < 3 ? 1 : -1;
    m(axis1, 1) = s ? -1 : 1;
    m(axis2, 2) = u ? -1 : 1;
    return m;
}

int determinant(const imat3& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

struct tables_t {
    std::array<imat3, octahedral_group_t::count> matrices;
    std::array<std::array<std::int8_t, octahedral_group_t::count>, octahedral_group_t::count> products;
    std::array<bool, octahedral_group_t::count> reflections;

    tables_t()
    {
        // All matrices must be in place before the products are formed, since find searches the
        // whole table.
        for (int g = 0; g < octahedral_group_t::count; ++g) {
            matrices[g] = element_matrix(g);
            reflections[g] = determinant(matrices[g]) == -1;
        }
        for (int g = 0; g < octahedral_group_t::count; ++g)
            for (int h = 0; h < octahedral_group_t::count; ++h)
                products[g][h] = static_cast<std::int8_t>(find(matrices[g] * matrices[h]));
    }

    // Returns -1 without a match. The group is closed under multiplication, so each product has an
    // index from 0 to 47, which fits in an int8_t.
    int find(const imat3& m) const
    {
        for (int g = 0; g < octahedral_group_t::count; ++g)
            if (matrices[g] == m)
                return g;
        return -1;
    }
};

const tables_t& tables()
{
    // A function-local static is initialised once, even with concurrent first calls, and is ready
    // for use during other static initialisation.
    static const tables_t t;
    return t;
}

}  // namespace

octahedral_group_t::octahedral_group_t(int g) : m_g(g)
{
    // The other members index the tables with m_g unchecked and rely on this range.
    QUILL_ASSERT("quillfab::octahedral_group_t::octahedral_group_t", 0<=g && g < count);
}

octahedral_group_t octahedral_group_t::operator*(octahedral_group_t h) const
{
    return octahedral_group_t(tables().products[m_g][h.m_g]);
}

quill::Vector<int, 3> octahedral_group_t::operator*(const quill::Vector<int, 3>& v) const
{
    // Permutes and negates the components: element 13 takes (1, 2, 3) to (-2, 1, -3).
    const imat3& m = mat();
    quill::Vector<int, 3> r;
    for (int i = 0; i < 3; ++i)
        r[i] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
    return r;
}

bool octahedral_group_t::is_reflection() const { return tables().reflections[m_g]; }

const mat_t<3, 3, int>& octahedral_group_t::mat() const { return tables().matrices[m_g]; }

}  // namespace quillfab
