#pragma once
// Internal to relaxation and thin-part erosion: comparing an angle's cosine in
// place of the angle.

namespace quillfab {
namespace detail {

/// The cosines c in [-1, 1] with std::acos(c) > angle are exactly those
/// below the result (infinity when every one is, -1 when none is). NaN when
/// acos is found not to fall across the doubles next to the bound, where the
/// angle itself has to be compared.
double cosine_bound(double angle);

}  // namespace detail
}  // namespace quillfab
