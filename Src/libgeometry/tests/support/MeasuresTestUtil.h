#pragma once
// Small meshes and checks shared by the measure, weight, edit, generator and
// strut tests.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace measuretest {

constexpr double Pi = 3.14159265358979323846;

// An axis-aligned box from vMin with side lengths vSize, 8 vertices and 12
// outward-wound triangles; returns the first vertex id (the others follow).
inline unsigned AddBox(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& vMin = Wm4::Vector3f(0.0f, 0.0f, 0.0f),
                       const Wm4::Vector3f& vSize = Wm4::Vector3f(1.0f, 1.0f, 1.0f))
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        const float x = (k == 1 || k == 2 || k == 5 || k == 6) ? vSize.X() : 0.0f;
        const float y = (k == 2 || k == 3 || k == 6 || k == 7) ? vSize.Y() : 0.0f;
        const float z = (k >= 4) ? vSize.Z() : 0.0f;
        v[k] = mesh.AppendVertex(vMin + Wm4::Vector3f(x, y, z));
    }
    const int tris[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                             {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    for (const auto& t : tris) {
        mesh.AppendTriangle(v[t[0]], v[t[1]], v[t[2]]);
    }
    return v[0];
}

// A closed fan of n counter-clockwise triangles around a centre vertex at
// vCenter in the plane z = vCenter.z, rim of radius fRadius starting on +x.
// Returns the centre id; the rim ids go to *pRim.
inline unsigned AddRegularFan(xgm::VFTriangleMesh& mesh, unsigned n, std::vector<unsigned>* pRim = nullptr,
                              const Wm4::Vector3f& vCenter = Wm4::Vector3f(0.0f, 0.0f, 0.0f), float fRadius = 1.0f)
{
    const unsigned c = mesh.AppendVertex(vCenter);
    std::vector<unsigned> rim;
    for (unsigned k = 0; k < n; ++k) {
        const double a = 2.0 * Pi * k / n;
        rim.push_back(mesh.AppendVertex(
            vCenter + Wm4::Vector3f(static_cast<float>(fRadius * std::cos(a)), static_cast<float>(fRadius * std::sin(a)),
                                    0.0f)));
    }
    for (unsigned k = 0; k < n; ++k) {
        mesh.AppendTriangle(c, rim[k], rim[(k + 1) % n]);
    }
    if (pRim != nullptr) {
        *pRim = rim;
    }
    return c;
}

inline double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, xgm::XForm3d(), dVolume, vCenter, mInertia);
    return dVolume;
}

inline ::testing::AssertionResult VectorsNear(const Wm4::Vector3f& expected, const Wm4::Vector3f& actual,
                                              float fTolerance)
{
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(expected[k] - actual[k]) <= fTolerance)) {
            return ::testing::AssertionFailure()
                   << "expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << "), got ("
                   << actual[0] << ", " << actual[1] << ", " << actual[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Edges whose two triangles run along them the same way (a directed edge
// used twice counts once).
inline int SameWayEdges(const xgm::VFTriangleMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, int> uses;
    int n = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            n += ++uses[{t[j], t[(j + 1) % 3]}] == 2 ? 1 : 0;
        }
    }
    return n;
}

// The edges that do not lie on exactly two triangles running along them
// opposite ways: none on a closed mesh wound one way.
inline int EdgesNotWoundOneWay(const xgm::VFTriangleMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, int> uses;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            ++uses[{t[j], t[(j + 1) % 3]}];
        }
    }
    int nBad = 0;
    for (const auto& use : uses) {
        const auto back = uses.find({use.first.second, use.first.first});
        const int nBack = back == uses.end() ? 0 : back->second;
        // Each bad edge once: from its smaller end, or from the one way it is used.
        if ((use.second != 1 || nBack != 1) && (use.first.first < use.first.second || nBack == 0)) {
            ++nBad;
        }
    }
    return nBad;
}

}  // namespace measuretest
