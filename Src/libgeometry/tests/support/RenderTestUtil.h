#pragma once
// Shared helpers of the drawing tests: a view frustum looking down -Z, small
// meshes, and vector comparisons for recorded GL vertices.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLRecorder.h"
#include "spatial/ViewFrustum.h"
#include "wm4/Wm4Vector3.h"

namespace rendertest {

// A perspective view from (0, 0, fEyeZ) down -Z (horizontal axis -X, as the
// camera fills it) with a 90 degree field of view
// and nPixels x nPixels pixels.
inline xgm::ViewFrustum LookDownZ(float fEyeZ, int nPixels = 800)
{
    xgm::ViewFrustum f;
    f.SetFromAngles(Wm4::Vector3f(0.0f, 0.0f, fEyeZ), Wm4::Vector3f(0.0f, 0.0f, -1.0f), Wm4::Vector3f(-1.0f, 0.0f, 0.0f),
                    Wm4::Vector3f(0.0f, 1.0f, 0.0f), 1.0f, std::atan(1.0f), std::atan(1.0f), nPixels, nPixels,
                    false);
    return f;
}

inline Wm4::Vector3f V(const std::array<float, 3>& a)
{
    return Wm4::Vector3f(a[0], a[1], a[2]);
}

inline float Dist(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return (a - b).Length();
}

// Two unit-square triangles in the z = 0 plane, with the given offset.
inline void AddQuad(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& o, float fSize = 1.0f)
{
    const Wm4::Vector3f n(0.0f, 0.0f, 1.0f);
    const unsigned a = mesh.AppendVertex(o, &n);
    const unsigned b = mesh.AppendVertex(o + Wm4::Vector3f(fSize, 0.0f, 0.0f), &n);
    const unsigned c = mesh.AppendVertex(o + Wm4::Vector3f(fSize, fSize, 0.0f), &n);
    const unsigned d = mesh.AppendVertex(o + Wm4::Vector3f(0.0f, fSize, 0.0f), &n);
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
}

}  // namespace rendertest
