// Selection by a closed curve drawn on the surface in strokes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "SelectionTestUtil.h"
#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "platform/DebugOutput.h"

namespace {

using namespace seltest;
using xgm::Frame3f;

struct GridRig : Rig
{
    explicit GridRig(unsigned n = 10, float fScale = 1.0f)
    {
        MakeGrid(mesh, n, n, fScale);
        Bind();
    }
};

struct SphereRig : Rig
{
    SphereRig()
    {
        MakeSphere(mesh, 16, 24);
        Bind();
    }
};

double PolarAngle(const V3& p)
{
    return std::acos(std::max(-1.0, std::min(1.0, static_cast<double>(p[2] / p.Length()))));
}

// A closed circle of latitude at the polar angle, as stroke points whose last
// point repeats the first.
void DrawLatitude(SurfaceAreaSelection& selection, double fTheta, unsigned nPoints)
{
    for (unsigned k = 0; k <= nPoints; ++k) {
        const double fPhi = 2.0 * kPi * (k % nPoints) / nPoints + 0.05;
        const V3 p(static_cast<float>(std::sin(fTheta) * std::cos(fPhi)),
                   static_cast<float>(std::sin(fTheta) * std::sin(fPhi)), static_cast<float>(std::cos(fTheta)));
        selection.AddStrokePoint(Frame3f(p));
    }
    selection.EndStroke();
}

void DrawPolyline(SurfaceAreaSelection& selection, const std::vector<V3>& vPoints)
{
    for (const V3& p : vPoints) {
        selection.AddStrokePoint(Frame3f(p));
    }
    selection.EndStroke();
}

// Corners joined by points every fStep.
std::vector<V3> Densify(const std::vector<V3>& vCorners, float fStep)
{
    std::vector<V3> v;
    for (size_t i = 0; i + 1 < vCorners.size(); ++i) {
        const V3 d = vCorners[i + 1] - vCorners[i];
        const int n = std::max(1, static_cast<int>(std::ceil(d.Length() / fStep)));
        for (int k = 0; k < n; ++k) {
            v.push_back(vCorners[i] + d * (static_cast<float>(k) / n));
        }
    }
    v.push_back(vCorners.back());
    return v;
}

int FullSearchCount(const std::string& sText, int* pSegments = nullptr)
{
    const size_t nPos = sText.find("[SurfaceAreaSelection] Full search on ");
    if (nPos == std::string::npos) {
        return -1;
    }
    int nFull = -1;
    int nSegments = -1;
    std::sscanf(sText.c_str() + nPos, "[SurfaceAreaSelection] Full search on %d of %d segments", &nFull, &nSegments);
    if (pSegments != nullptr) {
        *pSegments = nSegments;
    }
    return nFull;
}

// ---- Whole flow ----------------------------------------------------------------------

TEST(SelectionCurve, ClosedCurveAroundACapOfASphereSelectsTheCap)
{
    SphereRig rig;
    const double fTheta = 0.7;
    DrawLatitude(rig.selection, fTheta, 60);

    ASSERT_TRUE(rig.selection.IsCurveClosed());
    EXPECT_EQ(rig.selection.GetClosedCurve().size(), 61u);
    const IDSet selected = rig.Selected();
    ASSERT_FALSE(selected.empty());
    EXPECT_LT(selected.size(), rig.mesh.GetTriangleCount() / 2);
    for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
        const double fAngle = PolarAngle(Centroid(rig.mesh, *it));
        if (fAngle < fTheta - 0.3) {
            EXPECT_EQ(selected.count(*it), 1u) << "inside triangle " << *it << " not selected";
        } else if (fAngle > fTheta + 0.3) {
            EXPECT_EQ(selected.count(*it), 0u) << "outside triangle " << *it << " selected";
        }
    }
    EXPECT_TRUE(rig.selection.IsConnected(nullptr));
    // The curve was resampled on the surface along the crossed triangles.
    for (const Frame3f& f : rig.selection.GetCurve()) {
        EXPECT_NEAR(PolarAngle(f.GetOrigin()), fTheta, 0.15);
        EXPECT_GT(f.GetZAxis().Dot(f.GetOrigin()), 0.95f);
    }
}

TEST(SelectionCurve, CurveAroundATorusHandleSelectsNothing)
{
    Rig rig;
    MakeTorus(rig.mesh, 32, 12, 1.0f, 0.35f);
    rig.Bind();
    std::vector<V3> vPoints;
    const unsigned nPoints = 48;
    for (unsigned k = 0; k <= nPoints; ++k) {
        vPoints.push_back(TorusPoint(0.1, 2.0 * kPi * (k % nPoints) / nPoints, 1.0f, 0.35f));
    }
    DrawPolyline(rig.selection, vPoints);
    EXPECT_TRUE(rig.selection.IsCurveClosed());
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_FALSE(rig.selection.GetMarkedTriangles().empty());  // the wall stays marked
}

// Loops round the tube and round the hole of a coarse torus and of a dense
// one, upright and leaning: none divides the surface, so none selects, however
// many of its wall's triangles face the way the loop winds.
TEST(SelectionCurve, LeaningLoopsRoundATorusSelectNothing)
{
    struct Case
    {
        const char* pName;
        unsigned nMajor, nMinor;
        bool bRoundTheTube;
        double fLean;
    };
    const Case cases[] = {
        {"coarse, round the tube, leaning", 32, 12, true, 0.2},
        {"coarse, round the tube, leaning far", 32, 12, true, 0.45},
        {"coarse, round the hole, leaning", 32, 12, false, 0.3},
        {"dense, round the tube, upright", 240, 96, true, 0.0},
        {"dense, round the tube, leaning", 240, 96, true, 0.3},
        {"dense, round the hole, leaning", 240, 96, false, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Rig rig;
        MakeTorus(rig.mesh, c.nMajor, c.nMinor, 1.0f, 0.35f);
        rig.Bind();
        std::vector<V3> vPoints;
        const unsigned nPoints = c.bRoundTheTube ? 96 : 240;
        for (unsigned k = 0; k <= nPoints; ++k) {
            const double t = 2.0 * kPi * (k % nPoints) / nPoints;
            vPoints.push_back(c.bRoundTheTube ? TorusPoint(0.1 + c.fLean * std::sin(t), t, 1.0f, 0.35f)
                                              : TorusPoint(t, 1.0 + c.fLean * std::sin(2.0 * t), 1.0f, 0.35f));
        }
        DrawPolyline(rig.selection, vPoints);
        EXPECT_TRUE(rig.selection.IsCurveClosed());
        EXPECT_FALSE(rig.selection.HasSelection()) << rig.Selected().size() << " triangles selected";
    }
}

TEST(SelectionCurve, CurveAcrossTheMeshBoundarySelectsTheSmallerSide)
{
    GridRig rig(10);
    // A square around the corner at the origin; its outer part projects onto the boundary.
    DrawPolyline(rig.selection, Densify({V3(-1, -1, 0), V3(3, -1, 0), V3(3, 3, 0), V3(-1, 3, 0), V3(-1, -1, 0)},
                                        0.25f));
    ASSERT_TRUE(rig.selection.IsCurveClosed());
    const IDSet selected = rig.Selected();
    ASSERT_FALSE(selected.empty());
    for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
        const V3 c = Centroid(rig.mesh, *it);
        if (c[0] < 2.5f && c[1] < 2.5f) {
            EXPECT_EQ(selected.count(*it), 1u) << *it;
        } else if (c[0] > 3.8f || c[1] > 3.8f) {
            EXPECT_EQ(selected.count(*it), 0u) << *it;
        }
    }
}

TEST(SelectionCurve, TwoStrokesJoinAndClose)
{
    GridRig rig(10);
    DrawPolyline(rig.selection, Densify({V3(2, 2, 0), V3(7, 2, 0), V3(7, 7, 0)}, 0.3f));
    EXPECT_FALSE(rig.selection.IsCurveClosed());
    EXPECT_FALSE(rig.selection.HasSelection());
    // The second stroke starts near the end of the first and comes back to its start.
    DrawPolyline(rig.selection, Densify({V3(7.05f, 7, 0), V3(2, 7, 0), V3(2, 2, 0)}, 0.3f));
    ASSERT_TRUE(rig.selection.IsCurveClosed());
    const IDSet selected = rig.Selected();
    for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
        const V3 c = Centroid(rig.mesh, *it);
        const bool bInside = c[0] > 2.6f && c[0] < 6.4f && c[1] > 2.6f && c[1] < 6.4f;
        // The wall belongs to both sides: it includes triangles touching the
        // curve from outside, up to one cell away.
        const bool bOutside = c[0] < 1.2f || c[0] > 7.8f || c[1] < 1.2f || c[1] > 7.8f;
        if (bInside) {
            EXPECT_EQ(selected.count(*it), 1u) << *it;
        } else if (bOutside) {
            EXPECT_EQ(selected.count(*it), 0u) << *it;
        }
    }
}

// A loop of nPoints round the cap of half-angle fTheta about the unit axis
// of the unit sphere, as a hand draws it: its radius trembles by up to
// fTremble of itself, and it ends on its first point.
std::vector<V3> HandLoopRoundCap(const V3& vAxis, const V3& u, const V3& v, double fTheta, unsigned nPoints,
                                 double fTremble, std::mt19937& random)
{
    std::uniform_real_distribution<double> tremble(-fTremble, fTremble);
    const double fStart = std::uniform_real_distribution<double>(0.0, 2.0 * kPi)(random);
    std::vector<V3> vLoop;
    for (unsigned k = 0; k < nPoints; ++k) {
        const double t = fTheta * (1.0 + tremble(random));
        const double a = fStart + 2.0 * kPi * k / nPoints;
        vLoop.push_back(vAxis * static_cast<float>(std::cos(t)) +
                        (u * static_cast<float>(std::cos(a)) + v * static_cast<float>(std::sin(a))) *
                            static_cast<float>(std::sin(t)));
    }
    vLoop.push_back(vLoop.front());
    return vLoop;
}

// The loop joined by great circles (what lies below its straight segments
// on the sphere), in the plane touching the sphere at the axis, where great
// circles are straight lines.
struct CapLoop
{
    CapLoop(const std::vector<V3>& vPoints, const V3& vAxis, const V3& u, const V3& v)
        : vLoop(vPoints), a(vAxis), u(u), v(v)
    {
        std::vector<Wm4::Vector2d> vPlane;
        for (size_t k = 0; k + 1 < vLoop.size(); ++k) {
            vPlane.push_back(Plane(vLoop[k]));
        }
        polygon = xgm::Polygon2d(vPlane);
    }
    Wm4::Vector2d Plane(const V3& q) const
    {
        const double h = q.Dot(a);
        return Wm4::Vector2d(q.Dot(u) / h, q.Dot(v) / h);
    }
    // Whether the loop winds round the direction of p.
    bool Holds(const V3& p) const { return p.Dot(a) > 0.0f && polygon.Contains(Plane(p)); }

    std::vector<V3> vLoop;
    V3 a, u, v;
    xgm::Polygon2d polygon;
};

// How far the direction of p lies from the loop on the unit sphere, less
// than the true distance by at most the sagitta of its longest segment.
double DistanceToLoop(const std::vector<V3>& vLoop, const V3& p)
{
    V3 q = p;
    q.Normalize();
    double fBest = 1e30;
    for (size_t k = 0; k + 1 < vLoop.size(); ++k) {
        const V3 d = vLoop[k + 1] - vLoop[k];
        const float t = std::min(1.0f, std::max(0.0f, (q - vLoop[k]).Dot(d) / d.SquaredLength()));
        const double fChord = (vLoop[k] + d * t - q).Length();
        const double fSagitta = 1.0 - std::sqrt(std::max(0.0, 1.0 - 0.25 * d.SquaredLength()));
        fBest = std::min(fBest, fChord - fSagitta);
    }
    return fBest;
}

// Loops drawn by hand with few points for the mesh (on a dense mesh a
// segment spans dozens of triangles) round caps about any axis of spheres of
// any density select what they enclose: every triangle whose corners all
// lie inside the loop by more than two edges is selected, and none whose
// corners all lie outside by as much. The first seeds are kept cases: they
// selected nothing while the traced wall could leak where two triangles in
// a row met at a corner only.
TEST(SelectionCurve, HandDrawnLoopsRoundCapsSelectWhatTheyEnclose)
{
    std::vector<unsigned> vSeeds = {5, 6, 7, 14, 23, 24};
    for (unsigned nSeed = 25; nSeed <= 40; ++nSeed) {
        vSeeds.push_back(nSeed);
    }
    for (unsigned nSeed : vSeeds) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        const unsigned nRings = std::uniform_int_distribution<unsigned>(40, 100)(random);
        const double fTheta = std::uniform_real_distribution<double>(0.4, 1.0)(random);
        const unsigned nPoints = std::uniform_int_distribution<unsigned>(8, 64)(random);
        std::normal_distribution<float> normal;
        V3 vAxis(normal(random), normal(random), normal(random));
        vAxis.Normalize();
        const V3 u = xgm::Normalized<float>(vAxis.Cross(std::fabs(vAxis.X()) < 0.6f ? V3(1, 0, 0) : V3(0, 1, 0)));
        const V3 v = vAxis.Cross(u);

        Rig rig;
        MakeSphere(rig.mesh, nRings, 2 * nRings);
        rig.Bind();
        const std::vector<V3> vLoop = HandLoopRoundCap(vAxis, u, v, fTheta, nPoints, 0.08, random);
        const CapLoop cap(vLoop, vAxis, u, v);
        DrawPolyline(rig.selection, vLoop);
        ASSERT_TRUE(rig.selection.IsCurveClosed());

        double fLongestEdge = 0.0;
        for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
            V3 c[3];
            rig.mesh.GetTriVertices(*it, c);
            for (int j = 0; j < 3; ++j) {
                fLongestEdge = std::max(fLongestEdge, static_cast<double>((c[j] - c[(j + 1) % 3]).Length()));
            }
        }
        // Each vertex: inside or outside the loop by more than two edges, or near it.
        const double fMargin = 2.0 * fLongestEdge;
        std::vector<int> vSide(rig.mesh.GetMaxVertexID(), 0);
        for (unsigned vID = 0; vID < rig.mesh.GetMaxVertexID(); ++vID) {
            const V3 p = rig.mesh.GetVertexRef(vID);
            // The loop's points lie within 8% of the cap's angle; its
            // segments dip inside by their sagitta, well under 0.1.
            const double fAngle = std::acos(std::max(-1.0f, std::min(1.0f, p.Dot(vAxis) / p.Length())));
            const bool bClear = std::fabs(fAngle - fTheta) > 0.08 * fTheta + 0.1 + fMargin;
            if (bClear || DistanceToLoop(vLoop, p) > fMargin) {
                vSide[vID] = cap.Holds(p) ? 1 : -1;
            }
        }
        const IDSet selected = rig.Selected();
        size_t nInside = 0;
        for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
            const unsigned* t = rig.mesh.GetTriangle(*it);
            const int nSum = vSide[t[0]] + vSide[t[1]] + vSide[t[2]];
            if (nSum == 3) {
                ++nInside;
                EXPECT_EQ(selected.count(*it), 1u) << "triangle " << *it << " lies inside";
            } else if (nSum == -3) {
                EXPECT_EQ(selected.count(*it), 0u) << "triangle " << *it << " lies outside";
            }
        }
        EXPECT_GT(nInside, 0u) << nRings << " rings, a loop of " << nPoints << " points";
    }
}

// A loop on a coarse CAD box lies inside the large faces it crosses, so its
// wall (those faces) does not divide the surface: the faces whose centres it
// encloses are selected, and a loop round no face's centre selects nothing.
TEST(SelectionCurve, ALoopInsideLargeFacesSelectsTheFacesWhoseCentresItEncloses)
{
    struct Case
    {
        const char* pName;
        float x, y, r;    // the circle on the top side z = 1
        IDSet expected;   // of its two faces: 2 is x > y, 3 is x < y
    };
    const Case cases[] = {
        {"round one face's centre", 1.0f / 3.0f, -1.0f / 3.0f, 0.3f, {2}},
        {"round both", 0.0f, 0.0f, 0.6f, {2, 3}},
        {"round neither", 0.6f, -0.7f, 0.2f, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        // As the STL reader welds a 12-triangle box: corner normals averaged.
        for (int k = 0; k < 8; ++k) {
            const V3 p((k == 1 || k == 2 || k == 5 || k == 6) ? 1.0f : -1.0f,
                       (k == 2 || k == 3 || k == 6 || k == 7) ? 1.0f : -1.0f, k >= 4 ? 1.0f : -1.0f);
            const V3 n = xgm::Normalized<float>(p);
            rig.mesh.AppendVertex(p, &n);
        }
        const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        for (const auto& t : f) {
            rig.mesh.AppendTriangle(t[0], t[1], t[2]);
        }
        rig.Bind();
        std::vector<V3> vLoop;
        for (int k = 0; k <= 32; ++k) {
            const double a = 2.0 * kPi * (k % 32) / 32;
            vLoop.emplace_back(c.x + c.r * static_cast<float>(std::cos(a)), c.y + c.r * static_cast<float>(std::sin(a)),
                               1.0f);
        }
        DrawPolyline(rig.selection, vLoop);
        EXPECT_TRUE(rig.selection.IsCurveClosed()) << c.pName;
        EXPECT_EQ(rig.Selected(), c.expected) << c.pName;
    }
}

// The tool closes a loop a hand left open (CloseCurve), and takes a curve
// that has selected out of view (ClearCurve) without touching the selection.
TEST(SelectionCurve, CloseCurveClosesAcrossAWideGapAndClearCurveKeepsTheSelection)
{
    SphereRig rig;
    std::vector<V3> vArc;
    for (unsigned k = 0; k <= 50; ++k) {
        const double fPhi = 2.0 * kPi * k / 60.0;
        vArc.emplace_back(static_cast<float>(std::sin(0.7) * std::cos(fPhi)),
                          static_cast<float>(std::sin(0.7) * std::sin(fPhi)), static_cast<float>(std::cos(0.7)));
    }
    DrawPolyline(rig.selection, vArc);  // five sixths of the way round
    ASSERT_FALSE(rig.selection.IsCurveClosed());
    ASSERT_FALSE(rig.selection.HasSelection());

    rig.selection.CloseCurve();
    ASSERT_TRUE(rig.selection.IsCurveClosed());
    const IDSet selected = rig.Selected();
    ASSERT_FALSE(selected.empty());
    for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
        if (PolarAngle(Centroid(rig.mesh, *it)) < 0.4) {
            EXPECT_EQ(selected.count(*it), 1u) << "the cap's triangle " << *it;
        }
    }

    rig.selection.ClearCurve();
    EXPECT_FALSE(rig.selection.IsCurveClosed());
    EXPECT_TRUE(rig.selection.GetCurve().empty());
    EXPECT_TRUE(rig.selection.GetClosedCurve().empty());
    EXPECT_TRUE(rig.selection.GetStroke().empty());
    EXPECT_TRUE(rig.selection.GetMarkedTriangles().empty());
    EXPECT_EQ(rig.Selected(), selected);
    rig.selection.AddStrokePoint(Frame3f(vArc.front()));
    EXPECT_EQ(rig.selection.GetStroke().size(), 1u) << "a new curve takes strokes";
}

// ---- Strokes ---------------------------------------------------------------------------

struct JoinCase
{
    const char* pName;
    std::vector<V3> curve;   // first stroke (left open)
    std::vector<V3> stroke;  // second stroke
    std::vector<V3> expected;
};

TEST(SelectionCurve, EndStrokeJoinRules)
{
    const JoinCase cases[] = {
        {"farStrokeIsDropped",
         {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)},
         {V3(5, 5, 0), V3(6, 5, 0)},
         {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)}},
        {"firstPointIsNoJoinPoint",
         {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)},
         {V3(1, 1, 0), V3(1, 2, 0)},
         {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)}},
        // The join point moves to the surface below the midpoint; later points go.
        {"joinCutsTheCurve",
         {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)},
         {V3(3.1f, 1, 0.2f), V3(3.1f, 2, 0)},
         {V3(1, 1, 0), V3(2, 1, 0), V3(3.05f, 1, 0), V3(3.1f, 1, 0.2f), V3(3.1f, 2, 0)}},
        // Equally near points: the later one is the join point.
        {"latestOfEqualPointsWins",
         {V3(1, 1, 0), V3(2, 1, 0), V3(2, 3, 0), V3(2, 1, 0), V3(4, 4, 0)},
         {V3(2, 1.2f, 0), V3(3, 3, 0)},
         {V3(1, 1, 0), V3(2, 1, 0), V3(2, 3, 0), V3(2, 1.1f, 0), V3(2, 1.2f, 0), V3(3, 3, 0)}},
    };
    for (const JoinCase& c : cases) {
        GridRig rig(10);
        DrawPolyline(rig.selection, c.curve);
        ASSERT_FALSE(rig.selection.IsCurveClosed()) << c.pName;
        DrawPolyline(rig.selection, c.stroke);
        const std::vector<Frame3f>& curve = rig.selection.GetCurve();
        ASSERT_EQ(curve.size(), c.expected.size()) << c.pName;
        for (size_t i = 0; i < curve.size(); ++i) {
            EXPECT_LT((curve[i].GetOrigin() - c.expected[i]).Length(), 1e-5f) << c.pName << " point " << i;
        }
        EXPECT_TRUE(rig.selection.GetStroke().empty()) << c.pName;
    }
}

TEST(SelectionCurve, JoinPointGetsTheIdentityOrientation)
{
    GridRig rig(10);
    Frame3f tilted(V3(3, 1, 0));
    tilted.AlignZAxis(V3(1, 0, 1));
    for (const V3& p : {V3(1, 1, 0), V3(2, 1, 0), V3(3, 1, 0), V3(4, 1, 0)}) {
        Frame3f f = tilted;
        f.SetOrigin(p);
        rig.selection.AddStrokePoint(f);
    }
    rig.selection.EndStroke();
    Frame3f start = tilted;
    start.SetOrigin(V3(3.1f, 1, 0));
    rig.selection.AddStrokePoint(start);
    rig.selection.EndStroke();
    const std::vector<Frame3f>& curve = rig.selection.GetCurve();
    ASSERT_EQ(curve.size(), 4u);
    EXPECT_FLOAT_EQ(curve[2].GetAxisX()[0], 1.0f);
    EXPECT_FLOAT_EQ(curve[2].GetZAxis()[2], 1.0f);
    EXPECT_LT(curve[3].GetZAxis()[2], 0.9f);  // the stroke's own frames are kept
}

TEST(SelectionCurve, SinglePointStrokeClosesAtOnceAndSelectsNothing)
{
    GridRig rig(6);
    DrawPolyline(rig.selection, {V3(2.3f, 2.6f, 0)});
    EXPECT_TRUE(rig.selection.IsCurveClosed());
    EXPECT_FALSE(rig.selection.HasSelection());
}

TEST(SelectionCurve, ClosedCurveIgnoresPointsUntilCleared)
{
    GridRig rig(6);
    DrawPolyline(rig.selection, {V3(2.3f, 2.6f, 0)});
    ASSERT_TRUE(rig.selection.IsCurveClosed());
    const size_t nCurve = rig.selection.GetCurve().size();
    rig.selection.AddStrokePoint(Frame3f(V3(1, 1, 0)));
    EXPECT_TRUE(rig.selection.GetStroke().empty());
    rig.selection.EndStroke();
    EXPECT_EQ(rig.selection.GetCurve().size(), nCurve);

    rig.selection.ClearSelection();
    EXPECT_FALSE(rig.selection.IsCurveClosed());
    EXPECT_TRUE(rig.selection.GetCurve().empty());
    EXPECT_TRUE(rig.selection.GetClosedCurve().empty());
    rig.selection.AddStrokePoint(Frame3f(V3(1, 1, 0)));
    EXPECT_EQ(rig.selection.GetStroke().size(), 1u);
    rig.selection.ClearStroke();
    EXPECT_TRUE(rig.selection.GetStroke().empty());
}

// The ends meet when their squared gap is within a tenth of the join distance
// (5% of the largest side). A model as the scene opens it is a few units
// across: there a loop closes across a gap of about the join distance, the gap
// a freehand loop leaves, and on a model in millimetres across a smaller share.
TEST(SelectionCurve, ClosingToleranceIsATenthOfTheJoinDistanceAgainstTheSquaredGap)
{
    struct Case
    {
        float fScale;
        float fGapInJoinDistances;
        bool bCloses;
    };
    // Grid side 10 x scale: join distance 0.5 x scale, so the gap closes up to
    // sqrt(0.05 x scale) = 0.447 / sqrt(scale) join distances.
    const Case cases[] = {
        {1.0f, 0.40f, true},   {1.0f, 0.50f, false},  {0.2f, 0.95f, true},   {0.2f, 1.05f, false},
        {0.02f, 0.08f, true},  {100.0f, 0.04f, true}, {100.0f, 0.05f, false},
    };
    for (const Case& c : cases) {
        GridRig rig(10, c.fScale);
        const float s = c.fScale;
        const float fGap = c.fGapInJoinDistances * rig.selection.GetJoinDistance();
        DrawPolyline(rig.selection, {V3(2 * s, 2 * s, 0), V3(7 * s, 2 * s, 0), V3(7 * s, 7 * s, 0),
                                     V3(2 * s, 7 * s, 0), V3(2 * s, 2 * s + fGap, 0)});
        EXPECT_EQ(rig.selection.IsCurveClosed(), c.bCloses) << "scale " << s << " gap " << c.fGapInJoinDistances;
    }
}

// ---- Tracing ---------------------------------------------------------------------------

TEST(SelectionCurve, SparseCurvePointsNeedFullSearches)
{
    struct Case
    {
        unsigned nPoints;
        bool bFullSearches;
    };
    const Case cases[] = {{6, true}, {240, false}};
    for (const Case& c : cases) {
        SphereRig rig;
        xgm::DebugOutputCapture capture;
        DrawLatitude(rig.selection, 0.7, c.nPoints);
        ASSERT_TRUE(rig.selection.IsCurveClosed());
        int nSegments = 0;
        const int nFull = FullSearchCount(capture.Text(), &nSegments);
        EXPECT_EQ(nSegments, static_cast<int>(c.nPoints + 1));
        EXPECT_EQ(nFull > 0, c.bFullSearches) << c.nPoints << " points: " << nFull;
    }
}

TEST(SelectionCurve, FindSurfaceFrame)
{
    SphereRig rig;
    const V3 vPoint(0.3f, 0.4f, 2.0f);
    Frame3f frame;
    ASSERT_TRUE(rig.selection.FindSurfaceFrame(vPoint, frame));
    EXPECT_NEAR(frame.GetOrigin().Length(), 1.0f, 0.02f);
    V3 vDirection = vPoint;
    vDirection.Normalize();
    EXPECT_GT(frame.GetZAxis().Dot(vDirection), 0.99f);
    EXPECT_GT(frame.GetOrigin().Dot(vDirection), 0.99f);

    SurfaceAreaSelection unbound;
    Frame3f untouched(V3(5, 6, 7));
    EXPECT_FALSE(unbound.FindSurfaceFrame(vPoint, untouched));
    EXPECT_EQ(untouched.GetOrigin()[0], 5.0f);
}

TEST(SelectionCurve, TracingFailsWithoutANearestPointQuery)
{
    SurfaceAreaSelection unbound;
    unbound.AddStrokePoint(Frame3f(V3(1, 1, 0)));
    unbound.EndStroke();
    EXPECT_FALSE(unbound.IsCurveClosed());
    EXPECT_FALSE(unbound.TraceCurveTriangles());
    EXPECT_EQ(unbound.GetCurve().size(), 1u);
}

TEST(SelectionCurve, FindIndexInTriangle)
{
    const unsigned tri[3] = {4, 9, 2};
    const unsigned withInvalid[3] = {4, IMesh::InvalidID, 2};
    struct Case
    {
        const unsigned* pTri;
        unsigned nID;
        int nIndex;
    };
    const Case cases[] = {
        {tri, 4, 0}, {tri, 9, 1}, {tri, 2, 2}, {tri, 7, -1}, {withInvalid, IMesh::InvalidID, -1}, {withInvalid, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceAreaSelection::FindIndexInTriangle(c.pTri, c.nID), c.nIndex) << c.nID;
    }
}

TEST(SelectionCurve, FindCrossingPointLandsInAnEdgeNeighbour)
{
    GridRig rig(10);
    const unsigned t = 2 * (4 * 10 + 4);  // lower-right triangle of cell (4, 4)
    const V3 c = Centroid(rig.mesh, t);
    for (const V3& vEnd : {V3(9, 4.2f, 0), V3(4.5f, 0.5f, 0), V3(0.5f, 9, 0), V3(8, 8.5f, 0)}) {
        V3 vCrossing;
        ASSERT_TRUE(rig.selection.FindCrossingPoint(c, vEnd, t, vCrossing));
        V3 q;
        unsigned tHit = IMesh::InvalidID;
        ASSERT_TRUE(rig.pOctree->FindNearestPoint(vCrossing, q, tHit));
        const std::vector<unsigned> nbrs = EdgeNeighbours(rig.mesh, t);
        EXPECT_NE(std::find(nbrs.begin(), nbrs.end(), tHit), nbrs.end()) << "towards " << vEnd[0] << "," << vEnd[1];
    }
}

TEST(SelectionCurve, TraceCurveByCrossingsMarksTheCrossedTriangles)
{
    GridRig rig(10);
    const std::vector<V3> corners{V3(2.2f, 2.3f, 0), V3(6.8f, 2.3f, 0), V3(6.7f, 6.8f, 0), V3(2.2f, 6.7f, 0)};
    for (const V3& p : corners) {
        rig.selection.AddStrokePoint(Frame3f(p));
    }
    rig.selection.EndStroke();  // open: the ends are far apart
    ASSERT_FALSE(rig.selection.IsCurveClosed());

    EXPECT_TRUE(rig.selection.TraceCurveByCrossings());
    const IDSet& marked = rig.selection.GetMarkedTriangles();
    EXPECT_GT(rig.selection.GetCurve().size(), corners.size());
    std::vector<V3> closed = corners;
    closed.push_back(corners.front());
    int nSamples = 0;
    int nCovered = 0;
    for (const V3& p : Densify(closed, 0.05f)) {
        V3 q;
        unsigned tHit = IMesh::InvalidID;
        ASSERT_TRUE(rig.pOctree->FindNearestPoint(p, q, tHit));
        ++nSamples;
        nCovered += marked.count(tHit) != 0 ? 1 : 0;
    }
    EXPECT_GE(nCovered, nSamples * 9 / 10);
}

}  // namespace
