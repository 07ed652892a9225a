#include "wm4/Wm4ConvexHull3.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>

#include <map>

#include "wm4/Wm4SpannedDimension.h"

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
    // Points that span no volume give no result.
    std::vector<Wm5::Vector3d> vInput;
    m_iDimension = SpannedDimension(vPoints, fEpsilon, vInput);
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
    // The hull goes into a halfedge mesh: CGAL's output as a list of
    // triangles misses faces of a hull with long runs of coplanar points.
    CGAL::Surface_mesh<Point> kHull;
    CGAL::convex_hull_3(vCgalPoints.begin(), vCgalPoints.end(), kHull);
    m_vIndices.reserve(3 * kHull.number_of_faces());
    for (const auto hFace : kHull.faces()) {
        for (const auto hEdge : CGAL::halfedges_around_face(kHull.halfedge(hFace), kHull)) {
            m_vIndices.push_back(index.at(kHull.point(kHull.target(hEdge))));
        }
    }
    if (m_vIndices.size() % 3 != 0) {
        // Not a triangle mesh: cannot happen for points that span a volume.
        m_vIndices.clear();
    }
}

template class ConvexHull3<float>;
template class ConvexHull3<double>;

}  // namespace Wm4
