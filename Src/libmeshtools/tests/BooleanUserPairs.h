#pragma once
// The coarse solids users brought to the boolean with their exact results: a
// 32-sided cone with a 24-sided rod turned through its wall, a 16-sided cone
// in a low-poly sphere, and a 12-triangle box crossed by an open sheet of two
// triangles. Each is built as the CAD export has it (fan caps from the cap
// centres, the rod's sides long thin triangles from cap to cap), so a test
// can write them to an STL file or hand them to the operator directly.

#include "BooleanSolids.h"

namespace boolsolids {

// A cone of n sides (base radius 1 at z = 0, apex at z = 1), its base a fan
// from the base centre. bSeamTwice: the last side ends at a corner of its
// own at the full turn, (cos 2 pi, sin 2 pi), a rounding away from the first
// (as exporters that step the angle through the whole turn write it): read
// as it stands, the cone is open along a slit of no width.
inline Solid Cone(unsigned n, bool bSeamTwice = false)
{
    Solid s;
    for (unsigned i = 0; i < n; ++i) {
        const double a = 2.0 * kPi * i / n;
        s.Add(std::cos(a), std::sin(a), 0.0);
    }
    const unsigned nCentre = s.Add(0, 0, 0), nApex = s.Add(0, 0, 1);
    const unsigned nSeam = bSeamTwice ? s.Add(std::cos(2.0 * kPi), std::sin(2.0 * kPi), 0.0) : 0;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = i + 1 < n ? i + 1 : nSeam;
        s.vTriangles.push_back({i, j, nApex});
        s.vTriangles.push_back({nCentre, j, i});
    }
    return s;
}

// The cone of radius r and height h standing on z = z0.
inline Placement ConePlacement(double r, double h, double z0)
{
    Placement p;
    p.S[0] = p.S[1] = r;
    p.S[2] = h;
    p.t[2] = z0;
    return p;
}

// A rod (fan cylinder) of radius r from z = -l/2 to l/2 about the origin,
// turned by dDegrees about y and then moved up by dUp.
inline Placement TurnedRodPlacement(double r, double l, double dDegrees, double dUp)
{
    Placement p;
    p.Turn(1, dDegrees * kPi / 180.0);
    p.S[0] = p.S[1] = r;
    p.S[2] = l;
    // The rod's local bottom centre (0, 0, 0) lands at R (0, 0, -l/2) + (0, 0, dUp).
    for (int i = 0; i < 3; ++i) {
        p.t[i] = -0.5 * l * p.R[i][2];
    }
    p.t[2] += dUp;
    return p;
}

// The 32-sided cone of radius 10 and height 20 (volume 2,080.963), its seam
// corner written twice as the user's file has it (bSeamTwice) or once.
inline void AddCone32(xgm::VFTriangleMesh& mesh, bool bSeamTwice = true)
{
    AddToMesh(mesh, Cone(32, bSeamTwice), ConePlacement(10, 20, 0));
}

// The 24-sided rod of radius 2 and length 30 turned 40 degrees about y and
// moved up by 8, through the cone's wall and base (volume 372.699).
inline void AddTurnedRod24(xgm::VFTriangleMesh& mesh)
{
    AddToMesh(mesh, FanCylinder(24), TurnedRodPlacement(2, 30, 40, 8));
}

// The 16-sided cone of radius 8 from z = -4 to 12 (volume 1,044.981).
inline void AddCone16(xgm::VFTriangleMesh& mesh, bool bSeamTwice = true)
{
    AddToMesh(mesh, Cone(16, bSeamTwice), ConePlacement(8, 16, -4));
}

// The low-poly sphere of 6 rings of 8 segments, radius 8 about (0, 0, 8)
// (80 triangles, volume 1,801.529).
inline void AddSphere80(xgm::VFTriangleMesh& mesh)
{
    AddToMesh(mesh, LatLongSphere(6, 8), SpherePlacement(8, V3(0, 0, 8)));
}

// The latitude-longitude sphere of 100 rings of 101 segments, radius 10
// about the origin (19,998 triangles, fans of 101 long thin triangles at its
// poles).
inline void AddUVSphere20k(xgm::VFTriangleMesh& mesh)
{
    AddToMesh(mesh, LatLongSphere(100, 101), SpherePlacement(10, V3(0, 0, 0)));
}

// The 16-sided cone of radius 6 from z = -5 to its apex at (0, 0, 15), on the
// sphere's axis: it leaves the sphere through its top pole.
inline void AddCone16Pole(xgm::VFTriangleMesh& mesh, bool bSeamTwice = true)
{
    AddToMesh(mesh, Cone(16, bSeamTwice), ConePlacement(6, 20, -5));
}

// Exact volumes of the pairs' booleans (exact CSG on the same triangles).
struct ExactBooleans
{
    double dUnion, dDifference, dIntersection;
};
constexpr ExactBooleans kCone32Rod24 = {2253.037, 1880.338, 200.625};
constexpr ExactBooleans kCone16Sphere80 = {2523.549, 722.021, 322.960};
constexpr ExactBooleans kUVSphere20kCone16Pole = {4196.940, 3462.188, 722.868};
constexpr double kCone32Volume = 2080.963, kRod24Volume = 372.699, kCone16Volume = 1044.981,
                 kSphere80Volume = 1801.529;

// An open square sheet of two triangles over [lo, hi] in x and y at height z,
// facing up.
inline void AddSheet2(xgm::VFTriangleMesh& mesh, float lo, float hi, float z)
{
    const unsigned a = mesh.AppendVertex(V3(lo, lo, z)), b = mesh.AppendVertex(V3(hi, lo, z));
    const unsigned c = mesh.AppendVertex(V3(hi, hi, z)), d = mesh.AppendVertex(V3(lo, hi, z));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
    MeshUtils::EstimateNormals(mesh, 1, false);
}

}  // namespace boolsolids
