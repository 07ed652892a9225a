#pragma once
// The centroid and the rigid/scaling moves shared by the 3-D contours (the open
// PolyLine3 and the closed PolyLoop3), which differ only in how their vertices
// are joined. Internal to their .cpp files; the vector type needs +=, -, +, /
// and * by Real, indexing and ZERO; the matrix type needs matrix * vector.

#include <vector>

#include "wm4/Wm4Math.h"

namespace xgm {
namespace contour {

// Mean of the points; (MAX, MAX, MAX) of the type when there are none.
template <class Real, class Vec>
Vec Centroid(const std::vector<Vec>& vPoints)
{
    if (vPoints.empty()) {
        const Real fMax = Wm4::Math<Real>::MAX_REAL;
        return Vec(fMax, fMax, fMax);
    }
    Vec vSum = Vec::ZERO;
    for (const Vec& v : vPoints) {
        vSum += v;
    }
    return vSum / static_cast<Real>(vPoints.size());
}

template <class Vec>
void Translate(std::vector<Vec>& vPoints, const Vec& vOffset)
{
    for (Vec& v : vPoints) {
        v += vOffset;
    }
}

// p -> c + (p - c) scaled per axis.
template <class Real, class Vec>
void Scale(std::vector<Vec>& vPoints, Real sx, Real sy, Real sz, const Vec& vCenter)
{
    for (Vec& v : vPoints) {
        const Vec vLocal = v - vCenter;
        v = vCenter + Vec(vLocal[0] * sx, vLocal[1] * sy, vLocal[2] * sz);
    }
}

// p -> c + M (p - c).
template <class Mat, class Vec>
void Rotate(std::vector<Vec>& vPoints, const Mat& M, const Vec& vCenter)
{
    for (Vec& v : vPoints) {
        v = vCenter + M * (v - vCenter);
    }
}

}  // namespace contour
}  // namespace xgm
