#pragma once
// The points in double precision (converted without rounding) and the
// dimension they span, 0 to 3, with Wild Magic's test: points closer than
// fEpsilon, relative to their extent, to a plane, a line or one position
// span less. The hull and the tetrahedralisation share it. Internal to
// Src/libgeometry/wm4.

#include <vector>

#include "Wm5Vector3.h"
#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
int SpannedDimension(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon, std::vector<Wm5::Vector3d>& vOut)
{
    vOut.clear();
    vOut.reserve(vPoints.size());
    for (const Vector3<Real>& p : vPoints) {
        vOut.emplace_back(double(p[0]), double(p[1]), double(p[2]));
    }
    Wm5::Vector3<double>::Information info;
    Wm5::Vector3<double>::GetInformation(int(vOut.size()), vOut.data(), double(fEpsilon), info);
    return info.mDimension;
}

}  // namespace Wm4
