#include "wm4/Wm4ConvexHull3.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/convex_hull_3.h>

#include <array>
#include <map>

#include "Wm5Vector3.h"

namespace Wm4 {

namespace {

typedef CGAL::Exact_predicates_inexact_constructions_kernel Kernel;
typedef Kernel::Point_3 Point;

}  // namespace

template <class Real>
ConvexHull3<Real>::ConvexHull3(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon)
{
    if (vPoints.size() < 4) {
        return;
    }
    std::vector<Wm5::Vector3d> vInput;
    vInput.reserve(vPoints.size());
    for (const Vector3<Real>& p : vPoints) {
        vInput.emplace_back(double(p[0]), double(p[1]), double(p[2]));
    }
    Wm5::Vector3<double>::Information info;
    Wm5::Vector3<double>::GetInformation(int(vInput.size()), vInput.data(), double(fEpsilon), info);
    m_iDimension = info.mDimension;
    if (m_iDimension != 3) {
        return;
    }

    // The hull's corners are input points with their coordinates unchanged
    // (converted to double without rounding), so each is found again by
    // position; a repeated point answers with its first index.
    std::vector<Point> vCgalPoints;
    vCgalPoints.reserve(vInput.size());
    std::map<Point, int> index;
    for (const Wm5::Vector3d& p : vInput) {
        vCgalPoints.emplace_back(p.X(), p.Y(), p.Z());
        index.emplace(vCgalPoints.back(), int(vCgalPoints.size() - 1));
    }
    std::vector<Point> vCorners;
    std::vector<std::array<int, 3>> vFaces;
    CGAL::convex_hull_3(vCgalPoints.begin(), vCgalPoints.end(), vCorners, vFaces);
    m_vIndices.reserve(3 * vFaces.size());
    for (const std::array<int, 3>& face : vFaces) {
        for (int k = 0; k < 3; ++k) {
            m_vIndices.push_back(index.at(vCorners[size_t(face[size_t(k)])]));
        }
    }
}

template class ConvexHull3<float>;
template class ConvexHull3<double>;

}  // namespace Wm4
