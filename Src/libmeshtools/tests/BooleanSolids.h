#pragma once
// Closed solids as CAD programs and low-poly exporters give them, for the
// boolean tests: icospheres, prisms whose caps are fans from one corner,
// cylinders whose caps are fans from a centre vertex, and boxes turned about
// their centre. Every solid is wound outwards and welded (shared vertices).
// A solid can be scaled, turned and moved as it is added.

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Vector3.h"

namespace boolsolids {

using V3 = Wm4::Vector3f;
const double kPi = 3.14159265358979323846;

// x -> R (S x) + t, R a rotation (rows), S a per-axis scale.
struct Placement
{
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double S[3] = {1, 1, 1};
    double t[3] = {0, 0, 0};

    V3 Apply(const double p[3]) const
    {
        double q[3];
        for (int i = 0; i < 3; ++i) {
            q[i] = t[i];
            for (int j = 0; j < 3; ++j) {
                q[i] += R[i][j] * S[j] * p[j];
            }
        }
        return V3((float)q[0], (float)q[1], (float)q[2]);
    }
    // Turns by fAngle (radians) about axis 0, 1 or 2, after the turn so far.
    void Turn(int nAxis, double dAngle)
    {
        const double c = std::cos(dAngle), s = std::sin(dAngle);
        double T[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const int u = (nAxis + 1) % 3, w = (nAxis + 2) % 3;
        T[u][u] = c;
        T[u][w] = -s;
        T[w][u] = s;
        T[w][w] = c;
        double M[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                M[i][j] = 0.0;
                for (int k = 0; k < 3; ++k) {
                    M[i][j] += T[i][k] * R[k][j];
                }
            }
        }
        std::copy(&M[0][0], &M[0][0] + 9, &R[0][0]);
    }
};

// Points and triangles of a solid before it is placed.
struct Solid
{
    std::vector<std::vector<double>> vPoints;
    std::vector<std::vector<unsigned>> vTriangles;

    unsigned Add(double x, double y, double z)
    {
        vPoints.push_back({x, y, z});
        return (unsigned)vPoints.size() - 1;
    }
};

inline void AddToMesh(xgm::VFTriangleMesh& mesh, const Solid& solid, const Placement& placement)
{
    std::vector<unsigned> ids;
    for (const auto& p : solid.vPoints) {
        ids.push_back(mesh.AppendVertex(placement.Apply(p.data())));
    }
    // A placement that mirrors (a negative scale) turns the winding over.
    double det = placement.S[0] * placement.S[1] * placement.S[2];
    for (const auto& t : solid.vTriangles) {
        if (det < 0.0) {
            mesh.AppendTriangle(ids[t[0]], ids[t[2]], ids[t[1]]);
        } else {
            mesh.AppendTriangle(ids[t[0]], ids[t[1]], ids[t[2]]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The unit box 0-1 of 12 triangles.
inline Solid Box()
{
    Solid s;
    for (int k = 0; k < 8; ++k) {
        const double x = (k == 1 || k == 2 || k == 5 || k == 6) ? 1.0 : 0.0;
        const double y = (k == 2 || k == 3 || k == 6 || k == 7) ? 1.0 : 0.0;
        s.Add(x, y, k >= 4 ? 1.0 : 0.0);
    }
    s.vTriangles = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                    {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return s;
}

// A prism of n sides (radius 1 about the z axis, z from 0 to 1), its caps
// fans from the first corner: n - 2 long thin triangles each, as CAD
// exporters write a polygon.
inline Solid Prism(unsigned n)
{
    Solid s;
    for (int z = 0; z < 2; ++z) {
        for (unsigned i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            s.Add(std::cos(a), std::sin(a), z);
        }
    }
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = (i + 1) % n;
        s.vTriangles.push_back({i, j, n + j});
        s.vTriangles.push_back({i, n + j, n + i});
    }
    for (unsigned i = 1; i + 1 < n; ++i) {
        s.vTriangles.push_back({0, i + 1, i});
        s.vTriangles.push_back({n, n + i, n + i + 1});
    }
    return s;
}

// A cylinder of n sides (radius 1 about the z axis, z from 0 to 1), its caps
// fans from a centre vertex.
inline Solid FanCylinder(unsigned n)
{
    Solid s;
    for (int z = 0; z < 2; ++z) {
        for (unsigned i = 0; i < n; ++i) {
            const double a = 2.0 * kPi * i / n;
            s.Add(std::cos(a), std::sin(a), z);
        }
    }
    const unsigned c0 = s.Add(0, 0, 0), c1 = s.Add(0, 0, 1);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = (i + 1) % n;
        s.vTriangles.push_back({i, j, n + j});
        s.vTriangles.push_back({i, n + j, n + i});
        s.vTriangles.push_back({c0, j, i});
        s.vTriangles.push_back({c1, n + i, n + j});
    }
    return s;
}

// An icosphere of radius 1 about the origin: 20 x 4^k triangles, every
// vertex on the sphere (one subdivision gives 80).
inline Solid Icosphere(unsigned nSubdivisions)
{
    Solid s;
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    const double base[12][3] = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                                {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    auto addUnit = [&s](double x, double y, double z) {
        const double l = std::sqrt(x * x + y * y + z * z);
        return s.Add(x / l, y / l, z / l);
    };
    for (const auto& p : base) {
        addUnit(p[0], p[1], p[2]);
    }
    s.vTriangles = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                    {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (unsigned k = 0; k < nSubdivisions; ++k) {
        std::map<std::pair<unsigned, unsigned>, unsigned> mid;
        auto middle = [&](unsigned a, unsigned b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            auto it = mid.find(key);
            if (it != mid.end()) {
                return it->second;
            }
            const auto& p = s.vPoints[a];
            const auto& q = s.vPoints[b];
            const unsigned m = addUnit(p[0] + q[0], p[1] + q[1], p[2] + q[2]);
            mid[key] = m;
            return m;
        };
        std::vector<std::vector<unsigned>> vNext;
        for (const auto& t : s.vTriangles) {
            const unsigned ab = middle(t[0], t[1]), bc = middle(t[1], t[2]), ca = middle(t[2], t[0]);
            vNext.push_back({t[0], ab, ca});
            vNext.push_back({ab, t[1], bc});
            vNext.push_back({ca, bc, t[2]});
            vNext.push_back({ab, bc, ca});
        }
        s.vTriangles = std::move(vNext);
    }
    return s;
}

// A latitude-longitude sphere of radius 1 with single pole vertices:
// 2 nLon (nLat - 1) triangles.
inline Solid LatLongSphere(unsigned nLat, unsigned nLon)
{
    Solid s;
    std::vector<std::vector<unsigned>> rings(nLat + 1);
    for (unsigned i = 0; i <= nLat; ++i) {
        const unsigned nCount = i == 0 || i == nLat ? 1 : nLon;
        for (unsigned j = 0; j < nCount; ++j) {
            const double t = kPi * i / nLat, q = 2.0 * kPi * j / nLon;
            rings[i].push_back(s.Add(std::sin(t) * std::cos(q), std::sin(t) * std::sin(q), std::cos(t)));
        }
    }
    auto at = [&](unsigned i, unsigned j) { return rings[i].size() == 1 ? rings[i][0] : rings[i][j % nLon]; };
    for (unsigned i = 0; i < nLat; ++i) {
        for (unsigned j = 0; j < nLon; ++j) {
            if (i != 0) {
                s.vTriangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            }
            if (i != nLat - 1) {
                s.vTriangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    return s;
}

// Placements of the fixed cases: a box lo-hi; a sphere of radius r about c;
// a box lo-hi turned by the angles (degrees, about x then y) about its centre.
inline Placement BoxPlacement(const V3& lo, const V3& hi)
{
    Placement p;
    for (int k = 0; k < 3; ++k) {
        p.S[k] = hi[k] - lo[k];
        p.t[k] = lo[k];
    }
    return p;
}

inline Placement SpherePlacement(float r, const V3& c)
{
    Placement p;
    for (int k = 0; k < 3; ++k) {
        p.S[k] = r;
        p.t[k] = c[k];
    }
    return p;
}

inline void AddTurnedBox(xgm::VFTriangleMesh& mesh, const V3& lo, const V3& hi, double dDegX, double dDegY)
{
    Placement p;
    p.Turn(0, dDegX * kPi / 180.0);
    p.Turn(1, dDegY * kPi / 180.0);
    for (int k = 0; k < 3; ++k) {
        p.S[k] = hi[k] - lo[k];
    }
    // The turned centre of the unit box lands on the box's centre.
    const double half[3] = {0.5, 0.5, 0.5};
    const V3 c0 = p.Apply(half);
    for (int k = 0; k < 3; ++k) {
        p.t[k] = 0.5 * (lo[k] + hi[k]) - c0[k];
    }
    AddToMesh(mesh, Box(), p);
}

}  // namespace boolsolids
