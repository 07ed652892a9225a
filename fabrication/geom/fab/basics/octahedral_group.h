#pragma once
// quillfab::octahedral_group_t: one of the 48 symmetries of a cube about its
// centre (24 rotations, 24 with a reflection), as a signed permutation matrix.
// Element g = 8a + 4s + 2t + u: column 0 (image of x) is +e_a for a < 3 and
// -e_(a-3) otherwise; column 1 lies on the lower (t = 0) or higher (t = 1) of the
// two remaining axes, negated when s = 1; column 2 on the last axis, negated when
// u = 1. Element 0 is the identity.

#include "fab/common/mat.h"
#include "quill/Vector.h"

namespace quillfab {

class octahedral_group_t
{
public:
    static constexpr int count = 48;

    /// The element g; g outside 0..47 fails the precondition.
    explicit octahedral_group_t(int g);

    int index() const { return m_g; }

    /// Composition: the right operand is applied first.
    octahedral_group_t operator*(octahedral_group_t h) const;

    /// M(g) v.
    quill::Vector<int, 3> operator*(const quill::Vector<int, 3>& v) const;

    /// True for the 24 elements of determinant -1.
    bool is_reflection() const;

    /// The element's matrix, from a table that lives as long as the library.
    const mat_t<3, 3, int>& mat() const;

    friend bool operator==(octahedral_group_t a, octahedral_group_t b) { return a.m_g == b.m_g; }
    friend bool operator!=(octahedral_group_t a, octahedral_group_t b) { return a.m_g != b.m_g; }

private:
    int m_g;
};

}  // namespace quillfab
