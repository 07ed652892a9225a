#pragma once
// Internal to relaxation, thin-part erosion and the skinny-triangle flips:
// comparing an angle's cosine in place of the angle.

#include <cmath>

namespace quillfab {
namespace detail {

/// The cosines c in [-1, 1] with std::acos(c) > angle are exactly those
/// below the result (infinity when every one is, -1 when none is). NaN when
/// acos is found not to fall across the doubles next to the bound, where the
/// angle itself has to be compared.
double cosine_bound(double angle);

/// Bound on |approximate_acos(c) - std::acos(c)| over [-1, 1]: the formula
/// itself stays within 6.8e-5 (its largest error is at c = 0).
constexpr double approximate_acos_error = 1e-4;

/// acos(c) for c in [-1, 1] within approximate_acos_error: a cubic in |c|
/// under sqrt(1 - |c|) (Abramowitz and Stegun 4.4.45), reflected for c < 0.
inline double approximate_acos(double c)
{
    const double x = std::fabs(c);
    const double r = std::sqrt(1 - x) * (1.5707288 + x * (-0.2121144 + x * (0.0742610 + x * -0.0187293)));
    return c < 0 ? M_PI - r : r;
}

/// Whether |2 pi - (acos(c[0]) + ... + acos(c[n-1]))| > angle, as the sum
/// taken in that order with std::acos decides it, for n cosines in [-1, 1]:
/// decided by the approximation where it is clear of the angle by more
/// than its error, else by std::acos.
bool angle_defect_exceeds(const double* c, int n, double angle);

/// Whether (acos(a[0]) + ... + acos(a[na-1])) - (acos(b[0]) + ... +
/// acos(b[nb-1])) > limit, as the two sums taken in order with std::acos
/// decide it, for cosines in [-1, 1]; the same way as angle_defect_exceeds.
bool acos_sum_growth_exceeds(const double* a, int na, const double* b, int nb, double limit);

}  // namespace detail
}  // namespace quillfab
