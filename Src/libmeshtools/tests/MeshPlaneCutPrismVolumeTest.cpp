// Plane cuts of coarse prisms and cylinders as CAD programs export them (3 to
// 64 sides, each side one quad of two long triangles, the ends fans), turned
// and cut at random planes, against an exact reference: the ideal convex
// prism clipped by the plane's half-space, its volume summed face by face by
// the divergence theorem. Keep Both gives two closed pieces that each hold
// their side's part and add up to the whole; Discard Half keeps its side's
// part; every triangle of a piece lies on one of the prism's facet planes or
// in the cut plane (no clean-up flip takes the surface off a crease), and the
// recorded change undoes exactly.

#include "Operators/MeshPlaneCut.h"
#include "PlaneCutPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {
namespace {

using Wm4::Vector3d;
using cuttest::ClipToSide;
using cuttest::Det;
using cuttest::Piece;
using cuttest::Pieces;
using Wm4::Vector3f;

// ---- The exact reference ---------------------------------------------------------------------

// A convex polyhedron as its faces, each a polygon wound outwards.
using Polygon3 = std::vector<Vector3d>;

struct Prism
{
    std::vector<Polygon3> vFaces;
    Vector3d vCentre;
};

enum class EndStyle
{
    CentreFan,  // a fan about a vertex at the end's centre
    RimFan      // a fan from one rim vertex: long thin triangles
};

// The prism of n sides about the Z axis (circumradius r, z from -h/2 to h/2,
// a corner at angle fPhase), turned by the rotation and moved by the shift.
Prism MakePrism(int n, double r, double h, double fPhase, const Wm4::Matrix3d& rotation, const Vector3d& vShift)
{
    std::vector<Vector3d> vLow, vHigh;
    for (int k = 0; k < n; ++k) {
        const double t = fPhase + 2.0 * M_PI * k / n;
        vLow.push_back(rotation * Vector3d(r * std::cos(t), r * std::sin(t), -0.5 * h) + vShift);
        vHigh.push_back(rotation * Vector3d(r * std::cos(t), r * std::sin(t), 0.5 * h) + vShift);
    }
    Prism prism;
    prism.vCentre = vShift;
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        prism.vFaces.push_back({vLow[k], vLow[k1], vHigh[k1], vHigh[k]});
    }
    prism.vFaces.push_back(Polygon3(vHigh.begin(), vHigh.end()));
    prism.vFaces.push_back(Polygon3(vLow.rbegin(), vLow.rend()));
    return prism;
}

// The volume of the prism's part on the side of the plane (point o, unit
// normal nrm) the normal points to: every face clipped to that side, the cone
// of each clipped face to o summed; the cap the plane cuts lies in the plane
// and adds nothing.
double ClippedVolume(const Prism& prism, const Vector3d& o, const Vector3d& nrm)
{
    double dVolume = 0.0;
    for (const Polygon3& face : prism.vFaces) {
        const Polygon3 clipped = ClipToSide(face.data(), face.size(), o, nrm);
        for (size_t k = 1; k + 1 < clipped.size(); ++k) {
            dVolume += clipped[0].Dot(clipped[k].Cross(clipped[k + 1])) / 6.0;
        }
    }
    return dVolume;
}

// ---- The mesh a CAD program writes ---------------------------------------------------------------

std::shared_ptr<GSurface> MakePrismSurface(const Prism& prism, EndStyle eEnds)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const size_t n = prism.vFaces.size() - 2;
    auto toFloat = [](const Vector3d& p) {
        return Vector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
    };
    std::vector<unsigned> vLow(n), vHigh(n);
    for (size_t k = 0; k < n; ++k) {
        vLow[k] = mesh.AppendVertex(toFloat(prism.vFaces[k][0]));
        vHigh[k] = mesh.AppendVertex(toFloat(prism.vFaces[k][3]));
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t k1 = (k + 1) % n;
        mesh.AppendTriangle(vLow[k], vLow[k1], vHigh[k1]);
        mesh.AppendTriangle(vLow[k], vHigh[k1], vHigh[k]);
    }
    if (eEnds == EndStyle::CentreFan) {
        Vector3d vLowCentre(0, 0, 0), vHighCentre(0, 0, 0);
        for (size_t k = 0; k < n; ++k) {
            vLowCentre += prism.vFaces[k][0] / static_cast<double>(n);
            vHighCentre += prism.vFaces[k][3] / static_cast<double>(n);
        }
        const unsigned cLow = mesh.AppendVertex(toFloat(vLowCentre));
        const unsigned cHigh = mesh.AppendVertex(toFloat(vHighCentre));
        for (size_t k = 0; k < n; ++k) {
            const size_t k1 = (k + 1) % n;
            mesh.AppendTriangle(cLow, vLow[k1], vLow[k]);
            mesh.AppendTriangle(cHigh, vHigh[k], vHigh[k1]);
        }
    } else {
        for (size_t k = 1; k + 1 < n; ++k) {
            mesh.AppendTriangle(vLow[0], vLow[k + 1], vLow[k]);
            mesh.AppendTriangle(vHigh[0], vHigh[k], vHigh[k + 1]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    pSurface->GetOctree().Rebuild();
    return pSurface;
}

// ---- Checks ----------------------------------------------------------------------------------

int CountBoundaryEdges(const VFTriangleMesh& mesh)
{
    int nBoundary = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        nBoundary += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return nBoundary;
}

// The triangles of which some corner lies off every facet plane of the prism
// and off the cut plane by more than the tolerance: a flip across a crease
// puts one there.
int CountTrianglesOffTheFacets(const VFTriangleMesh& mesh, const Prism& prism, const Vector3d& o,
                               const Vector3d& nrm, double dTolerance)
{
    struct Plane
    {
        Vector3d p, n;
    };
    std::vector<Plane> vPlanes{{o, nrm}};
    for (const Polygon3& face : prism.vFaces) {
        Vector3d n = (face[1] - face[0]).Cross(face[2] - face[0]);
        n.Normalize();
        vPlanes.push_back({face[0], n});
    }
    int nOff = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        bool bOn = false;
        for (const Plane& plane : vPlanes) {
            bool bAll = true;
            for (const Vector3d& q : p) {
                bAll = bAll && std::fabs(plane.n.Dot(q - plane.p)) <= dTolerance;
            }
            bOn = bOn || bAll;
        }
        nOff += bOn ? 0 : 1;
    }
    return nOff;
}

// Live vertices and triangles: what an exact undo brings back.
std::string Signature(const VFTriangleMesh& mesh)
{
    std::ostringstream out;
    out.precision(9);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f& p = mesh.GetVertexRef(*it);
        out << "v" << *it << ":" << p.X() << "," << p.Y() << "," << p.Z() << ";";
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        out << "t" << *it << ":" << t[0] << "," << t[1] << "," << t[2] << ";";
    }
    return out.str();
}

// ---- The cases -------------------------------------------------------------------------------

struct PrismCut
{
    int nSides;
    double r, h;
    double fPhase;
    double fTurnX, fTurnY, fTurnZ;  // degrees, applied about X, then Y, then Z
    Vector3d vShift;
    EndStyle eEnds;
    Vector3d vPlaneOffset;  // the plane's point, from the prism's centre
    Vector3d vNormal;
    int nCutType;
    int nFillType;
};

std::string Describe(const PrismCut& c)
{
    std::ostringstream out;
    out.precision(9);
    out << c.nSides << " sides r " << c.r << " h " << c.h << " phase " << c.fPhase << " turned " << c.fTurnX << " "
        << c.fTurnY << " " << c.fTurnZ << " at " << c.vShift.X() << " " << c.vShift.Y() << " " << c.vShift.Z()
        << (c.eEnds == EndStyle::CentreFan ? " centre fans" : " rim fans") << ", plane at centre + "
        << c.vPlaneOffset.X() << " " << c.vPlaneOffset.Y() << " " << c.vPlaneOffset.Z() << " normal "
        << c.vNormal.X() << " " << c.vNormal.Y() << " " << c.vNormal.Z() << ", cut " << c.nCutType << " fill "
        << c.nFillType;
    return out.str();
}

Wm4::Matrix3d Turn(double fX, double fY, double fZ)
{
    const double d = M_PI / 180.0;
    Wm4::Matrix3d mx, my, mz;
    mx.FromAxisAngle(Vector3d::UNIT_X, fX * d);
    my.FromAxisAngle(Vector3d::UNIT_Y, fY * d);
    mz.FromAxisAngle(Vector3d::UNIT_Z, fZ * d);
    return mz * my * mx;
}

// Cuts the prism as the case says and checks the pieces against the exact
// clip.
void CheckCut(const PrismCut& c)
{
    SCOPED_TRACE(Describe(c));
    const Prism prism = MakePrism(c.nSides, c.r, c.h, c.fPhase, Turn(c.fTurnX, c.fTurnY, c.fTurnZ), c.vShift);
    Vector3d nrm = c.vNormal;
    nrm.Normalize();
    const Vector3f vNormalF(static_cast<float>(nrm.X()), static_cast<float>(nrm.Y()), static_cast<float>(nrm.Z()));
    const Vector3d oWanted = prism.vCentre + c.vPlaneOffset;
    const Vector3f vOrigin(static_cast<float>(oWanted.X()), static_cast<float>(oWanted.Y()),
                           static_cast<float>(oWanted.Z()));
    Frame3f plane(vOrigin);
    plane.SetFromNormal(vNormalF);
    // The reference takes the plane the operator is given, in float.
    const Vector3d o(plane.GetOrigin().X(), plane.GetOrigin().Y(), plane.GetOrigin().Z());
    const Vector3d n(plane.GetZAxis().X(), plane.GetZAxis().Y(), plane.GetZAxis().Z());
    const double dWhole = ClippedVolume(prism, o, n) + ClippedVolume(prism, o, -n);
    const double dAbove = ClippedVolume(prism, o, n);
    const double dBelow = ClippedVolume(prism, o, -n);

    auto pSurface = MakePrismSurface(prism, c.eEnds);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const std::string sBefore = Signature(mesh);
    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(plane);
    cut.SetCutType(c.nCutType);
    cut.SetFillType(c.nFillType);
    ASSERT_TRUE(cut.Validate());
    auto pChange = std::make_shared<SurfaceChange>();
    ASSERT_TRUE(cut.GetChange(pChange, nullptr, nullptr));

    EXPECT_EQ(CountBoundaryEdges(mesh), 0) << "the pieces are closed";
    const double dTolerance = 1e-4 * dWhole;
    const std::vector<Piece> vPieces = Pieces(mesh, o, n);
    double dSum = 0.0, dUp = 0.0, dDown = 0.0;
    for (const Piece& piece : vPieces) {
        dSum += piece.dVolume;
        (piece.dSide >= 0.0 ? dUp : dDown) += piece.dVolume;
    }
    if (c.nCutType == MeshPlaneCut::CutKeepBoth) {
        EXPECT_EQ(vPieces.size(), 2u);
        EXPECT_NEAR(dSum, dWhole, dTolerance) << "the pieces add up to the whole";
        EXPECT_NEAR(dUp, dAbove, 1e-4 * dAbove) << "the piece the normal points to";
        EXPECT_NEAR(dDown, dBelow, 1e-4 * dBelow) << "the other piece";
    } else {
        EXPECT_EQ(vPieces.size(), 1u);
        EXPECT_NEAR(dUp, dAbove, 1e-4 * dAbove) << "the kept piece";
        EXPECT_EQ(dDown, 0.0) << "nothing is left of the other side";
    }
    // Corners are rounded to float and the clean-up merges points 1e-4 apart.
    const double dOnPlane = 2e-4 + 1e-5 * (c.r + c.h + c.vShift.Length());
    EXPECT_EQ(CountTrianglesOffTheFacets(mesh, prism, o, n, dOnPlane), 0)
        << "every triangle lies on a facet of the prism or in the cut";

    pChange->Apply(*pSurface, false, true);
    EXPECT_EQ(Signature(mesh), sBefore) << "the change undoes exactly";
}

// The user's cylinder: 16 sides of radius 5 and height 20 (volume
// 8 x 25 sin 22.5 degrees x 20 = 1530.734, halves of 765.367), turned 30
// degrees about X and 20 about Y, Keep Both through its centre with normal
// (0, 0, 1) and with the tool's starting normal (0, 1, 0). Flips across the
// 22.5-degree creases once left 746.75 and 739.45 (and 741.35 and 734.07).
TEST(PlaneCutPrismVolume, KeepBothHalvesTheTurnedSixteenSidedCylinder)
{
    const Prism prism = MakePrism(16, 5.0, 20.0, 0.0, Turn(30, 20, 0), Vector3d(0, 0, 0));
    const double dWhole = ClippedVolume(prism, Vector3d(0, 0, 0), Vector3d(0, 1, 0)) +
                          ClippedVolume(prism, Vector3d(0, 0, 0), Vector3d(0, -1, 0));
    EXPECT_NEAR(dWhole, 8.0 * 25.0 * std::sin(M_PI / 8.0) * 20.0, 1e-9);
    EXPECT_NEAR(dWhole / 2.0, 765.367, 1e-3);
    for (const Vector3d& vNormal : {Vector3d(0, 0, 1), Vector3d(0, 1, 0)}) {
        EXPECT_NEAR(ClippedVolume(prism, Vector3d(0, 0, 0), vNormal), dWhole / 2.0, 1e-9);
        for (int nFill : {MeshPlaneCut::FillMinimal, MeshPlaneCut::FillRemeshed}) {
            for (EndStyle eEnds : {EndStyle::CentreFan, EndStyle::RimFan}) {
                CheckCut(PrismCut{16, 5.0, 20.0, 0.0, 30, 20, 0, Vector3d(0, 0, 0), eEnds, Vector3d(0, 0, 0),
                                  vNormal, MeshPlaneCut::CutKeepBoth, nFill});
            }
        }
    }
}

// Cases the random draw below once failed on (as the trace printed them).
TEST(PlaneCutPrismVolume, KeptCases)
{
    const PrismCut vCases[] = {
        // Discard Half of the user's cylinder.
        {16, 5.0, 20.0, 0.0, 30, 20, 0, Vector3d(0, 0, 0), EndStyle::CentreFan, Vector3d(0, 0, 0), Vector3d(0, 0, 1),
         MeshPlaneCut::CutDiscardHalf, MeshPlaneCut::FillRemeshed},
        // Draw 108: 4.9 % lost.
        {27, 16.0262414, 28.3474628, 4.20523645, -21.2062468, -74.0763811, 90.4513286,
         Vector3d(-18.3700255, 1.85481876, 5.07500491), EndStyle::RimFan, Vector3d(-5.74354482, 5.98473574, -6.94249387),
         Vector3d(0.359805581, -0.438176054, 0.0115841193), MeshPlaneCut::CutKeepBoth, MeshPlaneCut::FillFan},
        // Draw 192.
        {15, 6.03710829, 22.5359257, 1.74411844, 143.959359, 60.2153881, 35.7146752,
         Vector3d(13.7050108, -2.35541333, -3.37902791), EndStyle::CentreFan, Vector3d(0.565427209, -3.06532569, -0.81056465),
         Vector3d(-0.000617163007, -0.201223789, -0.33692678), MeshPlaneCut::CutKeepBoth, MeshPlaneCut::FillMinimal},
        // Draw 4: a thin cylinder.
        {29, 1.28367709, 27.5403822, 5.96887625, -93.8632019, -62.207544, 6.56201678,
         Vector3d(10.5365828, 9.17610113, 9.61638448), EndStyle::RimFan, Vector3d(0.318138964, -0.399170299, -0.591616516),
         Vector3d(0.00586252323, -0.326419101, 0.236871369), MeshPlaneCut::CutKeepBoth, MeshPlaneCut::FillFan},
        // Draw 230: Discard Half with the grid fill.
        {35, 1.43139044, 10.2649622, 4.95742449, 76.9244221, 59.6699543, -149.387277,
         Vector3d(-18.5030065, 0.231885266, 17.5388509), EndStyle::RimFan, Vector3d(0, 0, 0), Vector3d(0, 1, 0),
         MeshPlaneCut::CutDiscardHalf, MeshPlaneCut::FillGrid},
    };
    for (const PrismCut& c : vCases) {
        CheckCut(c);
    }
}

// Seeded draws: 3 to 64 sides, any turn, a plane through a random point
// near the prism's centre with a random normal, through a corner, parallel to
// a facet, or the tool's starting (0, 1, 0) through the centre; Keep Both or
// Discard Half, every fill.
TEST(PlaneCutPrismVolume, RandomPrismsCutAtRandomPlanesMatchTheExactClip)
{
    std::mt19937 random(20270101u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 240; ++k) {
        PrismCut c;
        c.nSides = 3 + static_cast<int>(unit(random) * 62.0);
        c.r = 1.0 + unit(random) * 19.0;
        c.h = 0.5 + unit(random) * 30.0;
        c.fPhase = unit(random) * 2.0 * M_PI;
        c.fTurnX = unit(random) * 360.0 - 180.0;
        c.fTurnY = unit(random) * 180.0 - 90.0;
        c.fTurnZ = unit(random) * 360.0 - 180.0;
        c.vShift = Vector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5) * 40.0;
        c.eEnds = unit(random) < 0.5 ? EndStyle::CentreFan : EndStyle::RimFan;
        const double fReach = 0.6 * std::min(c.r, 0.5 * c.h);
        c.vPlaneOffset = Vector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5) * (2.0 * fReach);
        c.vNormal = Vector3d(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
        const Prism prism = MakePrism(c.nSides, c.r, c.h, c.fPhase, Turn(c.fTurnX, c.fTurnY, c.fTurnZ), c.vShift);
        if (k % 5 == 0 || c.vNormal.Length() < 1e-3) {
            c.vPlaneOffset = Vector3d(0, 0, 0);
            c.vNormal = Vector3d(0, 1, 0);
        } else if (k % 5 == 1) {
            // Through a corner.
            const Polygon3& face = prism.vFaces[static_cast<size_t>(unit(random) * c.nSides) % c.nSides];
            c.vPlaneOffset = face[unit(random) < 0.5 ? 0 : 3] - prism.vCentre;
        } else if (k % 5 == 3) {
            // Along a side or an end: a cut parallel to a facet.
            const Polygon3& face = prism.vFaces[static_cast<size_t>(unit(random) * (c.nSides + 2)) % (c.nSides + 2)];
            c.vNormal = (face[1] - face[0]).Cross(face[2] - face[0]);
        }
        c.nCutType = k % 3 == 2 ? MeshPlaneCut::CutDiscardHalf : MeshPlaneCut::CutKeepBoth;
        // The grid fill keeps one side whatever the cut type: Discard Half only.
        const int nFills = c.nCutType == MeshPlaneCut::CutKeepBoth ? 3 : 4;
        c.nFillType = std::min(nFills, 1 + static_cast<int>(unit(random) * nFills));
        // A plane that leaves almost nothing on a side is drawn again.
        Vector3d nrm = c.vNormal;
        nrm.Normalize();
        const double dAbove = ClippedVolume(prism, prism.vCentre + c.vPlaneOffset, nrm);
        const double dBelow = ClippedVolume(prism, prism.vCentre + c.vPlaneOffset, -nrm);
        if (std::min(dAbove, dBelow) < 0.02 * (dAbove + dBelow)) {
            --k;
            continue;
        }
        SCOPED_TRACE("draw " + std::to_string(k));
        CheckCut(c);
    }
}

}  // namespace
}  // namespace xgm
