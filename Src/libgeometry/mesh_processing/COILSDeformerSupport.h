#pragma once
// Small helpers shared by the layered boundary deformer's source files
// (included only by them).

#include <chrono>

#include "geometry/Frame3.h"
#include "geometry/VectorUtil.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace coils {

// Seconds on the steady clock, for the diagnostic timings.
inline double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Unit vector, or zero for a vector of length 1e-6 or less.
inline Wm4::Vector3f SafeNormalize(const Wm4::Vector3f& v)
{
    float fLength = v.Length();
    return (fLength > 1e-6f) ? v / fLength : Wm4::Vector3f::ZERO;
}

// Frame at vOrigin with Z along vNormal (unit Z when it has no length) and
// X, Y perpendicular to it.
inline Frame3f FrameFromNormal(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
{
    Wm4::Vector3f n = SafeNormalize(vNormal), u, w;
    if (n == Wm4::Vector3f::ZERO)
        n = Wm4::Vector3f::UNIT_Z;
    ComputePerpVectors(n, u, w, true);
    return Frame3f(vOrigin, u, w, n);
}

}  // namespace coils
}  // namespace xgm
