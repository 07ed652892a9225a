// Plane cuts of curved meshes as users bring them: latitude/longitude spheres
// as the users' files hold them (20k to 1M triangles), geodesic spheres, and a
// scan-like sphere whose vertices are moved off the surface by seeded noise.
// The cut runs as the Plane Cut tool runs it (its default plane through the
// middle of the box with normal (0, 1, 0), Discard Half and the remeshed cap)
// and at oblique planes, with Keep Both too.
//
// The triangles touching the cut loop (in the sliced region, after the
// clean-up) must be at least as well shaped as the clean-up's flips make them
// on these meshes (the figures of each row were measured with the flips the
// normal rule allows, on smooth spheres every one of them); Keep Both's two
// pieces must be closed and hold, each, the part of the mesh's own volume on
// its side of the plane (an exact clip of the input's triangles), adding up to
// the whole.
//
// FENNIC_PLANECUT_REPORT=1 prints each case's figures.

#include "Operators/MeshPlaneCut.h"
#include "PlaneCutPieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <ostream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/VectorUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {
namespace {

using Wm4::Vector3d;
using cuttest::ClipToSide;
using cuttest::Det;
using cuttest::Piece;
using cuttest::Pieces;
using Wm4::Vector3f;

// ---- The meshes ------------------------------------------------------------------------------

enum class SphereKind
{
    LatLong,  // as the users' sphere files: poles on Z, n stacks, m slices
    Geodesic  // an icosahedron whose faces are cut into n x n triangles
};

struct SphereMake
{
    SphereKind eKind;
    int n;
    int m;
    double fRadius;
    double fNoise;  // radial noise, uniform in [-fNoise, fNoise]; 0: none
    unsigned nSeed;
};

Vector3f ToFloat(const Vector3d& p)
{
    return Vector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

// n stacks and m slices: 2 m (n - 1) triangles, as the users' sphere files.
void AddLatLongSphere(VFTriangleMesh& mesh, int n, int m, double r, const std::vector<double>& vNoise)
{
    std::vector<unsigned> vIDs;
    auto radius = [&](size_t k) { return r + (k < vNoise.size() ? vNoise[k] : 0.0); };
    const unsigned top = mesh.AppendVertex(ToFloat(Vector3d(0, 0, radius(0))));
    for (int i = 1; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const double t = M_PI * i / n, q = 2.0 * M_PI * j / m;
            const double rr = radius(1 + vIDs.size());
            vIDs.push_back(mesh.AppendVertex(
                ToFloat(Vector3d(rr * std::sin(t) * std::cos(q), rr * std::sin(t) * std::sin(q), rr * std::cos(t)))));
        }
    }
    const unsigned bottom = mesh.AppendVertex(ToFloat(Vector3d(0, 0, -radius(1 + vIDs.size()))));
    auto at = [&](int i, int j) {
        return i == 0 ? top : i == n ? bottom : vIDs[static_cast<size_t>((i - 1) * m + (j % m))];
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            if (i != 0) {
                mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i, j + 1));
            }
            if (i != n - 1) {
                mesh.AppendTriangle(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
    }
}

// 20 n^2 triangles. A point shared by faces is named by its corners and
// weights (in corner order), so that every face finds the same vertex.
void AddGeodesicSphere(VFTriangleMesh& mesh, int n, double r, const std::vector<double>& vNoise)
{
    const double t = 0.5 * (1.0 + std::sqrt(5.0));
    const Vector3d vCorners[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                   {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    const int nFaces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    std::map<std::array<int, 6>, unsigned> mPoints;
    auto point = [&](const int* pFace, int wa, int wb, int wc) {
        std::array<std::pair<int, int>, 3> w = {{{pFace[0], wa}, {pFace[1], wb}, {pFace[2], wc}}};
        // Corners of weight 0 go last, so that an edge's point has one name.
        for (auto& corner : w) {
            corner.first = corner.second == 0 ? 12 : corner.first;
        }
        std::sort(w.begin(), w.end());
        std::array<int, 6> key;
        Vector3d p(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            key[2 * k] = w[k].first;
            key[2 * k + 1] = w[k].second;
            if (w[k].second != 0) {
                p += vCorners[w[k].first] * static_cast<double>(w[k].second);
            }
        }
        auto it = mPoints.find(key);
        if (it != mPoints.end()) {
            return it->second;
        }
        p.Normalize();
        const size_t nIndex = mPoints.size();
        const unsigned v = mesh.AppendVertex(ToFloat(p * (r + (nIndex < vNoise.size() ? vNoise[nIndex] : 0.0))));
        mPoints.emplace(key, v);
        return v;
    };
    for (const auto& face : nFaces) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; i + j < n; ++j) {
                const unsigned p00 = point(face, n - i - j, i, j);
                const unsigned p10 = point(face, n - i - 1 - j, i + 1, j);
                const unsigned p01 = point(face, n - i - j - 1, i, j + 1);
                mesh.AppendTriangle(p00, p10, p01);
                if (i + j + 2 <= n) {
                    const unsigned p11 = point(face, n - i - j - 2, i + 1, j + 1);
                    mesh.AppendTriangle(p10, p11, p01);
                }
            }
        }
    }
}

std::shared_ptr<GSurface> MakeSphere(const SphereMake& shape)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<double> vNoise;
    if (shape.fNoise > 0.0) {
        std::mt19937 random(shape.nSeed);
        std::uniform_real_distribution<double> noise(-shape.fNoise, shape.fNoise);
        const size_t nVertices = shape.eKind == SphereKind::LatLong ? static_cast<size_t>(shape.m) * (shape.n - 1) + 2
                                                                   : static_cast<size_t>(10) * shape.n * shape.n + 2;
        for (size_t k = 0; k < nVertices; ++k) {
            vNoise.push_back(noise(random));
        }
    }
    if (shape.eKind == SphereKind::LatLong) {
        AddLatLongSphere(mesh, shape.n, shape.m, shape.fRadius, vNoise);
    } else {
        AddGeodesicSphere(mesh, shape.n, shape.fRadius, vNoise);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    pSurface->GetOctree().Rebuild();
    return pSurface;
}

std::string Describe(const SphereMake& s)
{
    std::ostringstream out;
    out << (s.eKind == SphereKind::LatLong ? "lat-long " : "geodesic ") << s.n;
    if (s.eKind == SphereKind::LatLong) {
        out << " x " << s.m;
    }
    out << " r " << s.fRadius;
    if (s.fNoise > 0.0) {
        out << " noise " << s.fNoise << " seed " << s.nSeed;
    }
    return out.str();
}

// ---- Measures ------------------------------------------------------------------------------

double MeshVolume(const VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        dVolume += Det(p[0], p[1], p[2]) / 6.0;
    }
    return dVolume;
}

// The exact volume of the closed mesh's part on the side of the plane (point
// o, unit normal nrm) the normal points to: each triangle clipped to that
// side, the cone of each clipped piece to o summed; the cap the plane cuts
// lies in the plane and adds nothing.
double ClippedVolume(const VFTriangleMesh& mesh, const Vector3d& o, const Vector3d& nrm)
{
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        const std::vector<Vector3d> vClipped = ClipToSide(p, 3, o, nrm);
        for (size_t k = 1; k + 1 < vClipped.size(); ++k) {
            dVolume += Det(vClipped[0], vClipped[k], vClipped[k + 1]) / 6.0;
        }
    }
    return dVolume;
}

struct Quality
{
    int nTriangles = 0;
    double fMinAngle = 180.0;  // degrees
    double fMeanAspect = 0.0;
    double fWorstAspect = 0.0;
    int nUnderTen = 0;  // triangles with an angle under 10 degrees
};

// The triangles of the sliced region that touch a vertex of its cut loops.
void AddCutNeighbourhood(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops, Quality& q,
                         double& dAspectSum)
{
    std::set<unsigned> sLoopVertices;
    for (const auto& vLoop : vLoops) {
        sLoopVertices.insert(vLoop.begin(), vLoop.end());
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        if (sLoopVertices.count(t[0]) + sLoopVertices.count(t[1]) + sLoopVertices.count(t[2]) == 0) {
            continue;
        }
        Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        double fMin = 180.0;
        for (int j = 0; j < 3; ++j) {
            Vector3d u = p[(j + 1) % 3] - p[j], v = p[(j + 2) % 3] - p[j];
            const double lu = u.Length(), lv = v.Length();
            double fAngle = 0.0;
            if (lu > 0.0 && lv > 0.0) {
                fAngle = std::acos(std::max(-1.0, std::min(1.0, u.Dot(v) / (lu * lv)))) * 180.0 / M_PI;
            }
            fMin = std::min(fMin, fAngle);
        }
        double fAspect = TriangleAspectRatio(p[0], p[1], p[2]);
        if (!std::isfinite(fAspect)) {
            fAspect = std::numeric_limits<double>::max();
        }
        ++q.nTriangles;
        q.fMinAngle = std::min(q.fMinAngle, fMin);
        q.fWorstAspect = std::max(q.fWorstAspect, fAspect);
        dAspectSum += fAspect;
        q.nUnderTen += fMin < 10.0 ? 1 : 0;
    }
}

int CountBoundaryEdges(const VFTriangleMesh& mesh)
{
    int nBoundary = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        nBoundary += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return nBoundary;
}

// ---- Cutting -----------------------------------------------------------------------------------

struct CutResult
{
    Quality quality;
    double dWhole = 0.0;  // the mesh's own volume before the cut
    double dAbove = 0.0;  // exact: its part on the normal's side
    double dBelow = 0.0;  // exact: the other part
    double dUp = 0.0;     // the result's piece(s) on the normal's side
    double dDown = 0.0;   // and on the other side
    size_t nPieces = 0;
    int nOpenEdges = 0;
    bool bCut = false;
};

bool Reporting()
{
    return std::getenv("FENNIC_PLANECUT_REPORT") != nullptr;
}

// Cuts the sphere at the plane through the box's centre moved by vOffset, with
// normal vNormal, as the tool's operator does.
CutResult Cut(const SphereMake& shape, const Vector3d& vOffset, const Vector3d& vNormal, int nCutType)
{
    auto pSurface = MakeSphere(shape);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const Vector3d vCentre(0.5 * (box.Min[0] + box.Max[0]), 0.5 * (box.Min[1] + box.Max[1]),
                           0.5 * (box.Min[2] + box.Max[2]));
    Vector3d nrm = vNormal;
    nrm.Normalize();
    Frame3f plane(ToFloat(vCentre + vOffset));
    plane.SetFromNormal(ToFloat(nrm));
    // The reference takes the plane the operator is given, in float.
    const Vector3d o(plane.GetOrigin().X(), plane.GetOrigin().Y(), plane.GetOrigin().Z());
    const Vector3d n(plane.GetZAxis().X(), plane.GetZAxis().Y(), plane.GetZAxis().Z());

    CutResult result;
    result.dWhole = MeshVolume(mesh);
    result.dAbove = ClippedVolume(mesh, o, n);
    result.dBelow = ClippedVolume(mesh, o, -n);

    MeshPlaneCut cut;
    cut.SetVerbosity(0);
    cut.SetSurface(pSurface);
    cut.SetPlane(plane);
    cut.SetCutType(nCutType);
    cut.SetFillType(MeshPlaneCut::FillRemeshed);
    if (!cut.Validate()) {
        return result;
    }
    double dAspectSum = 0.0;
    AddCutNeighbourhood(cut.GetCutMesh(), cut.GetLoops(), result.quality, dAspectSum);
    if (nCutType == MeshPlaneCut::CutKeepBoth) {
        AddCutNeighbourhood(cut.GetSecondSideMesh(), cut.GetSecondSideLoops(), result.quality, dAspectSum);
    }
    result.quality.fMeanAspect = result.quality.nTriangles > 0 ? dAspectSum / result.quality.nTriangles : 0.0;

    auto pChange = std::make_shared<SurfaceChange>();
    result.bCut = cut.GetChange(pChange, nullptr, nullptr);
    if (!result.bCut) {
        return result;
    }
    result.nOpenEdges = CountBoundaryEdges(mesh);
    const std::vector<Piece> vPieces = Pieces(mesh, o, n);
    result.nPieces = vPieces.size();
    for (const Piece& piece : vPieces) {
        (piece.dSide >= 0.0 ? result.dUp : result.dDown) += piece.dVolume;
    }
    return result;
}

void Report(const std::string& sCase, const CutResult& r)
{
    if (!Reporting()) {
        return;
    }
    const Quality& q = r.quality;
    std::printf(
        "%s: %d triangles at the cut, min angle %.4f, aspect mean %.5f worst %.6g, under 10 degrees %d;"
        " volume whole %.6f, up %.6f (exact %.6f), down %.6f (exact %.6f)\n",
        sCase.c_str(), q.nTriangles, q.fMinAngle, q.fMeanAspect, q.fWorstAspect, q.nUnderTen, r.dWhole, r.dUp, r.dAbove,
        r.dDown, r.dBelow);
    std::fflush(stdout);
}

// The volumes every cut of a closed sphere must give: the pieces closed, each
// holding its side's part of the mesh's own volume.
void CheckVolumes(const CutResult& r, int nCutType, double dTolerance)
{
    ASSERT_TRUE(r.bCut) << "the cut was computed";
    EXPECT_EQ(r.nOpenEdges, 0) << "the pieces are closed";
    if (nCutType == MeshPlaneCut::CutKeepBoth) {
        EXPECT_EQ(r.nPieces, 2u);
        EXPECT_NEAR(r.dUp + r.dDown, r.dWhole, dTolerance * r.dWhole) << "the pieces add up to the whole";
        EXPECT_NEAR(r.dDown, r.dBelow, dTolerance * r.dWhole) << "the piece behind the plane";
    } else {
        EXPECT_EQ(r.nPieces, 1u);
        EXPECT_EQ(r.dDown, 0.0) << "nothing is left behind the plane";
    }
    EXPECT_NEAR(r.dUp, r.dAbove, dTolerance * r.dWhole) << "the piece the normal points to";
}

// ---- The table ------------------------------------------------------------------------------

struct CurvedCut
{
    const char* pName;
    SphereMake sphere;
    Vector3d vOffset;  // the plane's point, from the box's centre
    Vector3d vNormal;
    int nCutType;
    // The cut neighbourhood as the clean-up's flips leave it.
    double fMinAngle;
    double fMeanAspect;
    double fWorstAspect;
    int nUnderTen;
};

const SphereMake kUsers20k{SphereKind::LatLong, 100, 101, 10.0, 0.0, 0};
const SphereMake kLatLong200k{SphereKind::LatLong, 316, 317, 10.0, 0.0, 0};
const SphereMake kGeodesic200k{SphereKind::Geodesic, 100, 0, 10.0, 0.0, 0};
const SphereMake kGeodesic20k{SphereKind::Geodesic, 32, 0, 10.0, 0.0, 0};
const SphereMake kUsers1M{SphereKind::LatLong, 700, 715, 10.0, 0.0, 0};
// A scan: 200k triangles, each vertex up to a tenth of an edge off the sphere.
const SphereMake kScan200k{SphereKind::Geodesic, 100, 0, 10.0, 0.01, 7};
const Vector3d kMiddle(0, 0, 0);
const Vector3d kToolNormal(0, 1, 0);
const Vector3d kObliqueOffset(1.3, -0.7, 2.1);
const Vector3d kObliqueNormal(0.42, 0.31, 0.85);
const Vector3d kSteepOffset(-3.2, 1.1, 0.4);
const Vector3d kSteepNormal(-0.9, 0.15, 0.35);

void PrintTo(const CurvedCut& c, std::ostream* pOut) { *pOut << c.pName; }

class PlaneCutCurvedTest : public ::testing::TestWithParam<CurvedCut>
{
};

TEST_P(PlaneCutCurvedTest, TheCutNeighbourhoodIsCleanedUpAndTheVolumesHold)
{
    const CurvedCut& c = GetParam();
    SCOPED_TRACE(Describe(c.sphere));
    const CutResult r = Cut(c.sphere, c.vOffset, c.vNormal, c.nCutType);
    Report(std::string(c.pName) + " (" + Describe(c.sphere) + ")", r);
    // Slicing and the clean-up's flips and merges beside the plane move the
    // surface by no more than float rounding and the merge distance.
    CheckVolumes(r, c.nCutType, 1e-5);
    const Quality& q = r.quality;
    ASSERT_GT(q.nTriangles, 0);
    EXPECT_GE(q.fMinAngle, c.fMinAngle - 1e-3) << "the thinnest triangle at the cut";
    EXPECT_LE(q.fMeanAspect, c.fMeanAspect * (1.0 + 1e-4)) << "the mean aspect ratio at the cut";
    EXPECT_LE(q.fWorstAspect, c.fWorstAspect * (1.0 + 1e-3)) << "the worst aspect ratio at the cut";
    EXPECT_LE(q.nUnderTen, c.nUnderTen) << "triangles with an angle under 10 degrees at the cut";
}

INSTANTIATE_TEST_SUITE_P(
    Spheres, PlaneCutCurvedTest,
    ::testing::Values(CurvedCut{"users 20k, tool's plane", kUsers20k, kMiddle, kToolNormal,
                                MeshPlaneCut::CutDiscardHalf, 1.7819, 3.04051, 65.3604, 120},
                      CurvedCut{"users 20k, oblique keep both", kUsers20k, kObliqueOffset, kObliqueNormal,
                                MeshPlaneCut::CutKeepBoth, 0.0312, 7.24377, 1598.63, 162},
                      CurvedCut{"geodesic 20k, steep", kGeodesic20k, kSteepOffset, kSteepNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.2317, 2.87798, 133.628, 74},
                      CurvedCut{"lat-long 200k, tool's plane", kLatLong200k, kMiddle, kToolNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.5675, 6.92965, 637.533, 396},
                      CurvedCut{"lat-long 200k, oblique", kLatLong200k, kObliqueOffset, kObliqueNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.0397, 6.72027, 1593.29, 245},
                      CurvedCut{"geodesic 200k, tool's plane keep both", kGeodesic200k, kMiddle, kToolNormal,
                                MeshPlaneCut::CutKeepBoth, 0.0, 450694.08645, 5.29821e+08, 8},
                      CurvedCut{"geodesic 200k, oblique", kGeodesic200k, kObliqueOffset, kObliqueNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.0279, 5.51111, 2512.23, 232},
                      CurvedCut{"geodesic 200k, steep keep both", kGeodesic200k, kSteepOffset, kSteepNormal,
                                MeshPlaneCut::CutKeepBoth, 0.1388, 3.23944, 266.762, 506},
                      CurvedCut{"scan 200k, tool's plane", kScan200k, kMiddle, kToolNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.0713, 150.08049, 476.974, 800},
                      CurvedCut{"scan 200k, oblique keep both", kScan200k, kObliqueOffset, kObliqueNormal,
                                MeshPlaneCut::CutKeepBoth, 0.0208, 6.48342, 3225.42, 469},
                      CurvedCut{"users 1M, tool's plane keep both", kUsers1M, kMiddle, kToolNormal,
                                MeshPlaneCut::CutKeepBoth, 0.2510, 14.17963, 3248.89, 1820},
                      CurvedCut{"users 1M, oblique", kUsers1M, kObliqueOffset, kObliqueNormal,
                                MeshPlaneCut::CutDiscardHalf, 0.1298, 5.16554, 341.033, 591}),
    [](const ::testing::TestParamInfo<CurvedCut>& info) {
        std::string sName = info.param.pName;
        for (char& ch : sName) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return sName;
    });

// Seeded draws: latitude/longitude spheres of 8 to 120 stacks and slices
// (from a low-poly sphere whose facets meet at 20 degrees and more to a
// 28k-triangle one), geodesic spheres of 80 to 32k triangles, a third of them
// with scan noise of up to a fifth of their edges, each cut at a random plane
// through a point within 0.7 of the radius of the centre, Keep Both or Discard
// Half: closed pieces that hold the exact clip of the input on each side.
TEST(PlaneCutCurvedRandom, RandomSpheresCutAtRandomPlanesHoldTheExactClip)
{
    std::mt19937 random(20270102u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 24; ++k) {
        SphereMake shape;
        shape.fRadius = 2.0 + 18.0 * unit(random);
        double fEdge = 0.0;
        if (k % 2 == 0) {
            shape.eKind = SphereKind::LatLong;
            shape.n = 8 + static_cast<int>(unit(random) * 112.0);
            shape.m = 8 + static_cast<int>(unit(random) * 112.0);
            fEdge = M_PI * shape.fRadius / std::max(shape.n, shape.m);
        } else {
            shape.eKind = SphereKind::Geodesic;
            shape.n = 2 + static_cast<int>(unit(random) * 38.0);
            fEdge = 1.1 * shape.fRadius / shape.n;
        }
        shape.fNoise = k % 3 == 2 ? 0.2 * fEdge * unit(random) : 0.0;
        shape.nSeed = static_cast<unsigned>(k + 1);
        Vector3d vOffset(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
        vOffset *= 1.4 * shape.fRadius / std::sqrt(3.0);
        Vector3d vNormal(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
        if (k % 4 == 0 || vNormal.Length() < 1e-3) {
            vOffset = Vector3d(0, 0, 0);
            vNormal = Vector3d(0, 1, 0);
        }
        const int nCutType = k % 3 == 1 ? MeshPlaneCut::CutDiscardHalf : MeshPlaneCut::CutKeepBoth;
        SCOPED_TRACE("draw " + std::to_string(k) + ": " + Describe(shape) + ", plane at centre + " +
                     std::to_string(vOffset.X()) + " " + std::to_string(vOffset.Y()) + " " +
                     std::to_string(vOffset.Z()) + " normal " + std::to_string(vNormal.X()) + " " +
                     std::to_string(vNormal.Y()) + " " + std::to_string(vNormal.Z()) + ", cut " +
                     std::to_string(nCutType));
        const CutResult r = Cut(shape, vOffset, vNormal, nCutType);
        Report("draw " + std::to_string(k) + " (" + Describe(shape) + ")", r);
        // As the prism test's: the flips the crease line lets through on a
        // coarse sphere (a 30 x 12 one with noise, draw 20: 6.6e-5 of its
        // volume) move more than on a dense one.
        CheckVolumes(r, nCutType, 1e-4);
    }
}

}  // namespace
}  // namespace xgm
