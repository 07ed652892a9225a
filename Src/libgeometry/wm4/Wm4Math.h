#pragma once
// Numeric constants and scalar helpers of the Wm4 layer.
//
// The tolerances are part of the library's contract: vectors shorter than
// ZERO_TOLERANCE (1e-6 for float, 1e-12 for double) normalise to zero.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Wm4 {

template <class Real>
struct Math;

template <>
struct Math<float>
{
    static constexpr float ZERO_TOLERANCE = 1e-6f;
    static constexpr float EPSILON = FLT_EPSILON;  // 2^-23
    static constexpr float MAX_REAL = FLT_MAX;
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float TWO_PI = 2.0f * PI;
    static constexpr float HALF_PI = 0.5f * PI;
    static constexpr float DEG_TO_RAD = PI / 180.0f;
    static constexpr float RAD_TO_DEG = 180.0f / PI;
};

template <>
struct Math<double>
{
    static constexpr double ZERO_TOLERANCE = 1e-12;
    static constexpr double EPSILON = DBL_EPSILON;  // 2^-52
    static constexpr double MAX_REAL = DBL_MAX;
    static constexpr double PI = 3.14159265358979323846;
    static constexpr double TWO_PI = 2.0 * PI;
    static constexpr double HALF_PI = 0.5 * PI;
    static constexpr double DEG_TO_RAD = PI / 180.0;
    static constexpr double RAD_TO_DEG = 180.0 / PI;
};

// Approximate 1/sqrt(x) for doubles: the magic-constant estimate followed by one
// Newton step (relative error about 2e-3). Used where the mesh code trades
// accuracy for speed when normalising triangle normals.
inline double FastInvSqrt(double x)
{
    const double fHalf = 0.5 * x;
    int64_t i;
    std::memcpy(&i, &x, sizeof(i));
    i = 0x5fe6ec85e7de30daLL - (i >> 1);
    std::memcpy(&x, &i, sizeof(x));
    x = x * (1.5 - fHalf * x * x);
    return x;
}

// Clamps to [-1, 1] before acos, as every angle computation of Wild Magic does.
template <class Real>
inline Real ACos(Real fValue)
{
    if (fValue <= Real(-1)) {
        return Math<Real>::PI;
    }
    if (fValue >= Real(1)) {
        return Real(0);
    }
    return std::acos(fValue);
}

}  // namespace Wm4
