#pragma once
// Where a model's points show in the 3D view, for the window tests that draw
// loops with the pointer: the faces a loop shows round, and the corners of
// its curve, each move of the pointer one, at the move.

#include <gtest/gtest.h>

#include <QPoint>
#include <QPointF>

#include <cmath>
#include <set>
#include <vector>

#include "SceneGraph/Camera.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Vector3.h"

namespace fc {
namespace test {

/// Where the point shows in the camera's view (view pixels, origin top
/// left), as the lassos project it.
inline QPointF ShownInView(const xgm::Camera& camera, const Wm4::Vector3f& p)
{
    xgm::ViewFrustum frustum;
    camera.GetWorldToScreenTransform(frustum);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    camera.GetViewport(vx, vy, vw, vh);
    float vPixel[2];
    frustum.ProjectToViewRect(p, vPixel);
    return QPointF(vx + vPixel[0], vy + vh - vPixel[1]);
}

/// The triangles of the mesh turned to the camera whose centres show within
/// r pixels of c in its view.
inline std::set<unsigned> FacesShownInside(const xgm::Camera& camera, const xgm::VFTriangleMesh& mesh,
                                           const QPointF& c, double r)
{
    const Wm4::Vector3f vEye = camera.GetEye();
    std::set<unsigned> inside;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        const Wm4::Vector3f m = (v[0] + v[1] + v[2]) / 3.0f;
        if ((v[1] - v[0]).Cross(v[2] - v[0]).Dot(vEye - m) <= 0.0f) {
            continue;
        }
        const QPointF s = ShownInView(camera, m);
        const double x = s.x() - c.x(), y = s.y() - c.y();
        if (x * x + y * y < r * r) {
            inside.insert(inside.end(), *it);
        }
    }
    return inside;
}

/// Expects the curve to have as many corners as the pointer's path has
/// points (the press and each move), each shown within a pixel of its point.
inline void ExpectCornersOnThePath(const xgm::Camera& camera, const std::vector<xgm::Frame3f>& vCurve,
                                   const std::vector<QPoint>& vPath)
{
    EXPECT_EQ(vCurve.size(), vPath.size()) << "a move of the burst is not a corner of the curve";
    for (size_t k = 0; k < vPath.size() && vCurve.size() == vPath.size(); ++k) {
        const QPointF d = ShownInView(camera, vCurve[k].GetOrigin()) - QPointF(vPath[k]);
        EXPECT_LE(std::hypot(d.x(), d.y()), 1.0) << "corner " << k << " of the curve lies off the move";
    }
}

}  // namespace test
}  // namespace fc
