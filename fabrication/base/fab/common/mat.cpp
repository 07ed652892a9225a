/*
 * Inverts 2x2 and 3x3 double matrices by dividing the transposed cofactors by the determinant.
 */
#include "fab/common/mat.h"

#include "quill/Debug.h"

namespace quillfab {

template <>
mat_t<2, 2, double> mat_t<2, 2, double>::inv() const
{
    const mat_t& m = *this;
    const double d = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    // Only a determinant of exactly 0 fails; a nearly singular matrix passes and gives very large
    // entries.
    QUILL_ASSERT("quillfab::mat_t<2,2,double>::inv", d);
    const double r = 1.0 / d;
    // For rows 1 2 and 3 4, d is -2 and the result is -2 1 and 1.5 -0.5.
    return mat_t(m(1, 1) * r, -m(0, 1) * r, -m(1, 0) * r, m(0, 0) * r);
}

template <>
mat_t<3, 3, double> mat_t<3, 3, double>::inv() const
{
    const mat_t& a = *this;
    // The first-row cofactors serve twice, for the determinant and as the first column of the
    // inverse.
    const double c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const double c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const double c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const double determinant = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    QUILL_ASSERT("quillfab::mat_t<3,3,double>::inv", determinant);
    const double r = 1.0 / determinant;
    return mat_t(c00 * r, (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * r, (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * r,
                 c01 * r, (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * r, (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * r,
                 c02 * r, (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * r, (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * r);
}

}  // namespace quillfab
