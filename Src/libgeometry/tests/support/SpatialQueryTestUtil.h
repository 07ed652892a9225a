/*
 * Feeds spatial queries with geometry and sample points. The builders append to a mesh the caller
 * owns, so several can be combined in one mesh, and the readers work on whatever it then holds.
 * The random helpers advance the caller's generator, so an added draw shifts every later one. The
 * box of a filled mesh sets the range for points around it, and a live triangle id selects where a
 * point on the surface is drawn.
 */
#pragma once
// Shared support of the spatial query tests: seeded random meshes (a closed
// jittered sphere, a triangle soup, a wavy grid) and brute-force oracles that
// answer every query by looking at every triangle.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace spatialtest {

using V3 = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

inline V3d ToDouble(const V3& v)
{
    return V3d(v[0], v[1], v[2]);
}

inline V3 RandomPoint(std::mt19937& rng, float fLow, float fHigh)
{
    std::uniform_real_distribution<float> dist(fLow, fHigh);
    // Separate statements fix the draw order as x, y, z; as constructor arguments the order would
    // be unspecified.
    const float x = dist(rng);
    const float y = dist(rng);
    const float z = dist(rng);
    return V3(x, y, z);
}

inline V3 RandomUnit(std::mt19937& rng)
{
    // Three independent normal draws have a density that depends on length only, so the normalised
    // direction is uniform over the sphere.
    std::normal_distribution<double> dist(0.0, 1.0);
    for (;;) {
        const double x = dist(rng), y = dist(rng), z = dist(rng);
        const double fLength = std::sqrt(x * x + y * y + z * z);
        // A very short vector is drawn again rather than divided by a length near zero.
        if (fLength > 1e-3) {
            return V3(static_cast<float>(x / fLength), static_cast<float>(y / fLength),
                      static_cast<float>(z / fLength));
        }
    }
}

// Appends three new vertices on every call, so these triangles share no vertex or edge even where
// positions coincide.
inline unsigned AddTriangle(xgm::VFTriangleMesh& mesh, const V3& a, const V3& b, const V3& c)
{
    const unsigned v0 = mesh.AppendVertex(a);
    const unsigned v1 = mesh.AppendVertex(b);
    const unsigned v2 = mesh.AppendVertex(c);
    return mesh.AppendTriangle(v0, v1, v2);
}

// A closed latitude-longitude sphere around vCenter with nRings rings and
// nSegments segments, every vertex's radius jittered by up to fJitter,
// triangles facing outwards.
inline void AddSphere(xgm::VFTriangleMesh& mesh, std::mt19937& rng, const V3& vCenter, float fRadius, int nRings,
                      int nSegments, float fJitter)
{
    std::uniform_real_distribution<float> jitter(-fJitter, fJitter);
    const double kPi = 3.14159265358979323846;
    auto Point = [&](double fTheta, double fPhi) {
        // The jitter is a fraction of the radius: fRadius 2 with fJitter 0.1 gives radii from 1.8
        // to 2.2.
        const double r = fRadius * (1.0 + jitter(rng));
        return vCenter + V3(static_cast<float>(r * std::sin(fTheta) * std::cos(fPhi)),
                            static_cast<float>(r * std::sin(fTheta) * std::sin(fPhi)),
                            static_cast<float>(r * std::cos(fTheta)));
    };
    const unsigned vNorth = mesh.AppendVertex(Point(0.0, 0.0));
    std::vector<std::vector<unsigned>> vRings;
    // The poles are single vertices outside the rings, so nRings 4 makes three rings, at 45, 90
    // and 135 degrees. nRings must be at least 2, because front() and back() below need a ring.
    for (int i = 1; i < nRings; ++i) {
        std::vector<unsigned> vRing;
        for (int j = 0; j < nSegments; ++j) {
            vRing.push_back(mesh.AppendVertex(Point(kPi * i / nRings, 2.0 * kPi * j / nSegments)));
        }
        vRings.push_back(vRing);
    }
    const unsigned vSouth = mesh.AppendVertex(Point(kPi, 0.0));
    auto Add = [&](unsigned a, unsigned b, unsigned c) {
        // Orient outwards: the normal points away from the centre.
        const V3 pa = mesh.GetVertexRef(a), pb = mesh.GetVertexRef(b), pc = mesh.GetVertexRef(c);
        const V3 n = (pb - pa).Cross(pc - pa);
        // The sign depends on the three directions from the centre, not on the radii, so jitter
        // cannot flip a triangle while fJitter stays below 1.
        if (n.Dot((pa + pb + pc) * (1.0f / 3.0f) - vCenter) < 0.0f) {
            std::swap(b, c);
        }
        mesh.AppendTriangle(a, b, c);
    };
    for (int j = 0; j < nSegments; ++j) {
        // Wraps the last segment to the first, which closes the seam: with 6 segments, j = 5 pairs
        // with k = 0.
        const int k = (j + 1) % nSegments;
        Add(vNorth, vRings.front()[j], vRings.front()[k]);
        Add(vSouth, vRings.back()[k], vRings.back()[j]);
        for (size_t i = 0; i + 1 < vRings.size(); ++i) {
            Add(vRings[i][j], vRings[i + 1][j], vRings[i + 1][k]);
            Add(vRings[i][j], vRings[i + 1][k], vRings[i][k]);
        }
    }
}

// Separate triangles of random size up to fMaxSize placed in [fLow, fHigh]^3.
inline void AddSoup(xgm::VFTriangleMesh& mesh, std::mt19937& rng, int nCount, float fLow, float fHigh,
                    float fMaxSize)
{
    for (int i = 0; i < nCount; ++i) {
        const V3 c = RandomPoint(rng, fLow, fHigh);
        // Corners can leave the range by fMaxSize: range 0 to 10 with size 1 allows coordinates
        // from -1 to 11.
        AddTriangle(mesh, c + RandomPoint(rng, -fMaxSize, fMaxSize), c + RandomPoint(rng, -fMaxSize, fMaxSize),
                    c + RandomPoint(rng, -fMaxSize, fMaxSize));
    }
}

// An n x n grid of quads over [x0, x0 + size]^2, gently waved in z.
inline void AddGrid(xgm::VFTriangleMesh& mesh, int n, float x0, float y0, float fSize)
{
    std::vector<unsigned> vIDs;
    // Both loops include n, giving (n + 1)^2 vertices stored row by row. n must be at least 1,
    // since 0 would divide zero by zero.
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = x0 + fSize * static_cast<float>(i) / static_cast<float>(n);
            const float y = y0 + fSize * static_cast<float>(j) / static_cast<float>(n);
            vIDs.push_back(mesh.AppendVertex(V3(x, y, 0.1f * fSize * std::sin(7.0f * x) * std::cos(5.0f * y))));
        }
    }
    // With n = 2 a row holds 3 vertices, so Id(1, 2) reads entry 2 * 3 + 1 = 7.
    auto Id = [&](int i, int j) { return vIDs[static_cast<size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both triangles run counterclockwise seen from +z for a positive fSize and share the
            // diagonal from (i, j) to (i + 1, j + 1).
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// Collects ids through the mesh's iterator, so a caller picking a random triangle need not assume
// that ids are contiguous.
inline std::vector<unsigned> LiveTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

inline Wm4::AxisAlignedBox3f MeshBox(const xgm::VFTriangleMesh& mesh)
{
    // Starts inverted so that the first vertex sets both bounds. A mesh without vertices returns
    // this inverted box, which PointAround must not be given.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        const V3& p = mesh.GetVertexRef(*it);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], p[k]);
            box.Max[k] = std::max(box.Max[k], p[k]);
        }
    }
    return box;
}

// A point drawn uniformly from the box grown by fGrow times its size on every side.
inline V3 PointAround(std::mt19937& rng, const Wm4::AxisAlignedBox3f& box, float fGrow)
{
    V3 p;
    for (int k = 0; k < 3; ++k) {
        const float fSize = box.Max[k] - box.Min[k];
        // A side from 0 to 2 with fGrow 0.5 is sampled from -1 to 3.
        std::uniform_real_distribution<float> dist(box.Min[k] - fGrow * fSize, box.Max[k] + fGrow * fSize);
        p[k] = dist(rng);
    }
    return p;
}

// A point inside triangle tID (random barycentric coordinates).
inline V3 PointOnTriangle(std::mt19937& rng, const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    float a = dist(rng), b = dist(rng);
    // Folds the far half of the unit square back into the triangle, which keeps the draw uniform:
    // (0.7, 0.6) becomes (0.3, 0.4).
    if (a + b > 1.0f) {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    V3 v[3];
    mesh.GetTriVertices(tID, v);
    // Float rounding can leave the point slightly off the triangle's plane, so distances measured
    // to it need a tolerance.
    return v[0] + (v[1] - v[0]) * a + (v[2] - v[0]) * b;
}

}  // namespace spatialtest
