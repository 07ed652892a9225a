/*
 * Finds the box in two stages: the convex hull reduces the input to corner indices, then the Wm5
 * calipers measure the polygon those corners form. The hull's dimension selects the path, with
 * separate handling for a segment and for a single position.
 */
#include "wm4/Wm4MinBox2.h"

#include <algorithm>
#include <cmath>

#include "Wm5ContMinBox2.h"
#include "wm4/Wm4ConvexHull2.h"
#include "wm4/Wm4Wm5Bridge.h"

namespace Wm4 {

template <class Real>
Box2<Real> MinBox2(const std::vector<Vector2<Real>>& vPoints, Real fEpsilon)
{
    // The axes are set up front because the empty, zero-length and single-position paths return
    // them unchanged.
    Box2<Real> box;
    box.Axis[0] = Vector2<Real>(Real(1), Real(0));
    box.Axis[1] = Vector2<Real>(Real(0), Real(1));
    if (vPoints.empty()) {
        return box;
    }
    const ConvexHull2<Real> hull(vPoints, fEpsilon);
    const std::vector<int>& vIndices = hull.GetIndices();
    if (hull.GetDimension() == 2 && vIndices.size() >= 3) {
        // The hull is a counter-clockwise convex polygon: the calipers run on it directly.
        std::vector<Wm5::Vector2<Real>> vPolygon;
        vPolygon.reserve(vIndices.size());
        for (int i : vIndices) {
            // Hull entries are indices into vPoints, and their order must be kept to form the
            // polygon.
            vPolygon.push_back(Wm5Bridge::ToWm5(vPoints[size_t(i)]));
        }
        const Wm5::Box2<Real> minBox =
            Wm5::MinBox2<Real>(int(vPolygon.size()), vPolygon.data(), fEpsilon, Wm5::Query::QT_REAL, true);
        box.Center = Wm5Bridge::FromWm5(minBox.Center);
        box.Axis[0] = Wm5Bridge::FromWm5(minBox.Axis[0]);
        box.Axis[1] = Wm5Bridge::FromWm5(minBox.Axis[1]);
        box.Extent[0] = minBox.Extent[0];
        box.Extent[1] = minBox.Extent[1];
        return box;
    }
    if (hull.GetDimension() == 1 && vIndices.size() == 2) {
        // A segment: the box lies along it, with no width across it.
        const Vector2<Real>& a = vPoints[size_t(vIndices[0])];
        const Vector2<Real>& b = vPoints[size_t(vIndices[1])];
        Vector2<Real> d = b - a;
        const Real fLength = d.Length();
        // Guards the division. For a = (0, 0) and b = (6, 8) the length is 10, the axes are (0.6,
        // 0.8) and (-0.8, 0.6), the centre is (3, 4) and the extents are 5 and 0.
        if (fLength > Real(0)) {
            d /= fLength;
            box.Axis[0] = d;
            box.Axis[1] = Vector2<Real>(-d.Y(), d.X());
        }
        box.Center = (a + b) * Real(0.5);
        box.Extent[0] = fLength * Real(0.5);
        box.Extent[1] = Real(0);
        return box;
    }
    box.Center = vPoints.front();
    return box;
}

template Box2<float> MinBox2<float>(const std::vector<Vector2<float>>&, float);
template Box2<double> MinBox2<double>(const std::vector<Vector2<double>>&, double);

}  // namespace Wm4
