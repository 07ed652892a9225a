// The print tool's analyses of its first selected object: mass properties
// (through the inverse of the pending transform, the centre marker mapped
// forward again), the contact footprint on the bed and its hull, and the
// strength colours far from every weak section and on a section's vertex,
// and the layers' too small and too thin contours of coarse boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Operators/MeshSliceAnalysis.h"
#include "PrintToolScene.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "geometry/GeometryBuffer.h"
#include "prx/model/PrintContacts.h"
#include "wm4/Wm4Vector4.h"

namespace prx {
namespace {

using PRXToolAnalysesTest = test::PrintToolScene;

// Builds the corner tetrahedron with three legs of length 1 along the axes. The faces are wound so
// that their normals point outward: 0, 2, 1 gives (0, 0, -1) and 1, 2, 3 gives (1, 1, 1). Reversed
// faces would turn the signed volume of 1/6 negative.
std::shared_ptr<fc::MeshSO> Tetrahedron()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    m.AppendVertex(Wm4::Vector3f(0, 0, 0));
    m.AppendVertex(Wm4::Vector3f(1, 0, 0));
    m.AppendVertex(Wm4::Vector3f(0, 1, 0));
    m.AppendVertex(Wm4::Vector3f(0, 0, 1));
    m.AppendTriangle(0, 2, 1);
    m.AppendTriangle(0, 1, 3);
    m.AppendTriangle(0, 3, 2);
    m.AppendTriangle(1, 2, 3);
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// A UV sphere of radius 1 about c, outward-wound.
std::shared_ptr<fc::MeshSO> Sphere(const Wm4::Vector3f& c, int nRings, int nSegments)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    const double pi = 3.14159265358979323846;
    // The pole is the first vertex of an empty mesh and so takes ID 0. The ring vertices follow
    // from ID 1, which the index formula further down relies on.
    const unsigned nTop = m.AppendVertex(c + Wm4::Vector3f(0, 1, 0));
    // The loop leaves out r = 0 and r = nRings, where a whole ring would collapse onto a pole.
    // With 24 rings and 48 segments this gives 23 * 48 = 1104 ring vertices plus the two poles.
    for (int r = 1; r < nRings; ++r) {
        const double t = pi * r / nRings;
        for (int s = 0; s < nSegments; ++s) {
            const double p = 2.0 * pi * s / nSegments;
            m.AppendVertex(c + Wm4::Vector3f(float(std::sin(t) * std::cos(p)), float(std::cos(t)),
                                             float(std::sin(t) * std::sin(p))));
        }
    }
    const unsigned nBottom = m.AppendVertex(c + Wm4::Vector3f(0, -1, 0));
    // The remainder closes the seam: with 48 segments at(1, 48) is 1, the same vertex as at(1, 0),
    // while at(2, 0) is 49. Without it the last column would join on to the next ring.
    auto at = [&](int r, int s) { return 1u + unsigned((r - 1) * nSegments + (s % nSegments)); };
    // A column is one triangle at either pole and two per quad between neighbouring rings. For 24
    // by 48 that is 48 * (2 + 2 * 22) = 2208 triangles, which closes the surface.
    for (int s = 0; s < nSegments; ++s) {
        m.AppendTriangle(nTop, at(1, s + 1), at(1, s));
        m.AppendTriangle(nBottom, at(nRings - 1, s), at(nRings - 1, s + 1));
        for (int r = 1; r + 1 < nRings; ++r) {
            m.AppendTriangle(at(r, s), at(r, s + 1), at(r + 1, s));
            m.AppendTriangle(at(r, s + 1), at(r + 1, s + 1), at(r + 1, s));
        }
    }
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Volume and centre of a closed mesh from the signed tetrahedra its
// triangles make with the origin.
void ReferenceVolumeAndCentre(const xgm::VFTriangleMesh& m, double& dVolume, Wm4::Vector3d& vCentre)
{
    dVolume = 0.0;
    vCentre = Wm4::Vector3d(0, 0, 0);
    for (unsigned t = 0; t < m.GetMaxTriangleID(); ++t) {
        // Triangle IDs can have gaps, so the loop runs to the highest ID and skips the dead ones.
        if (!m.IsTriangle(t)) {
            continue;
        }
        unsigned v[3];
        m.GetTriangle(t, v);
        Wm4::Vector3d p[3];
        for (int k = 0; k < 3; ++k) {
            Wm4::Vector3f q;
            m.GetVertex(v[k], q);
            p[k] = Wm4::Vector3d(q[0], q[1], q[2]);
        }
        // The sign does the work: faces turned away from the origin add volume and faces turned
        // towards it subtract. The sum is therefore right for the ball too, which lies away from
        // the origin.
        const double d = p[0].Dot(p[1].Cross(p[2])) / 6.0;
        dVolume += d;
        // The fourth corner is the origin, so the centroid is the sum of the three points over 4.
        // It is weighted by the signed volume, and the division after the loop removes that
        // weight, which needs a mesh whose volume is not zero.
        vCentre += (p[0] + p[1] + p[2]) * (d / 4.0);
    }
    vCentre /= dVolume;
}

void ExpectRelative(double dExpected, double dActual, const char* pWhat)
{
    // The tolerance is relative above 1 and absolute below it: an expected 24 allows 2.4e-8, while
    // an expected 1/480 still allows 1e-9.
    EXPECT_LE(std::abs(dActual - dExpected), 1e-9 * std::max(1.0, std::abs(dExpected))) << pWhat;
}

TEST_F(PRXToolAnalysesTest, MassPropertiesOfACubeATetrahedronAndASphereMatchTheirClosedForms)
{
    const auto pCube = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2));
    const auto pTetra = Tetrahedron();
    Scene().AddSceneObject(pTetra, false);
    const auto pBall = Sphere(Wm4::Vector3f(5, 1, 0), 24, 48);
    Scene().AddSceneObject(pBall, false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);

    // The cube, placed: side 2, mass 8, I = m a^2 / 6 on the diagonal.
    pTool->SetSelectionFromScene({pCube});
    pTool->StartStabilityAnalysis();
    // The expected centre comes from the cube's present bounds and not from the literal (1, 1, 1),
    // because starting the tool places the objects on the bed.
    const Wm4::AxisAlignedBox3f cube = test::BoundsOf({pCube});
    ExpectRelative(8.0, pTool->GetVolume(), "cube volume");
    for (int k = 0; k < 3; ++k) {
        ExpectRelative(0.5 * (cube.Min[k] + cube.Max[k]), pTool->GetCentreOfMass()[k], "cube centre");
        // With no transform pending, mapping the centre forward must leave it where it is.
        ExpectRelative(pTool->GetCentreOfMass()[k], pTool->GetCentreOfMassTransformed()[k], "identity marker");
        ExpectRelative(8.0 * 4.0 / 6.0, pTool->GetInertia()(k, k), "cube inertia");
    }
    ExpectRelative(24.0, pTool->GetSurfaceArea(), "cube area");

    // The corner tetrahedron: volume 1/6; about its centre 1/80 on the
    // diagonal and -(xy integral) = 1/480 off it.
    pTool->SetSelectionFromScene({pTetra});
    pTool->StartStabilityAnalysis();
    // Vertex 0 is the right-angled corner, read back after the tool has placed the object. The
    // centre lies (0 + 1 + 0 + 0) / 4 = 0.25 from it along each axis.
    const Wm4::Vector3f t0 = [&] {
        Wm4::Vector3f p;
        pTetra->GetSurface()->GetMesh()->GetVertex(0, p);
        return p;
    }();
    ExpectRelative(1.0 / 6.0, pTool->GetVolume(), "tetrahedron volume");
    for (int k = 0; k < 3; ++k) {
        ExpectRelative(double(t0[k]) + 0.25, pTool->GetCentreOfMass()[k], "tetrahedron centre");
        // About the corner the integral of x squared is 1/60. Moving to the centre takes off 1/6 *
        // 1/16 = 1/96 and leaves 1/160, and a diagonal entry adds two of these, giving 1/80.
        ExpectRelative(1.0 / 80.0, pTool->GetInertia()(k, k), "tetrahedron inertia");
        // The integral of xy about the corner is 1/120. Less 1/96 it is -1/480, and the tensor
        // holds its negative.
        ExpectRelative(1.0 / 480.0, pTool->GetInertia()(k, (k + 1) % 3), "tetrahedron product");
    }

    // The ball: as its tetrahedra from the origin add up.
    pTool->SetSelectionFromScene({pBall});
    pTool->StartStabilityAnalysis();
    // The faceted ball encloses less than 4/3 pi, so the expected values are summed from its own
    // triangles and not taken from the formula for a true sphere.
    double dVolume = 0.0;
    Wm4::Vector3d vCentre;
    ReferenceVolumeAndCentre(*pBall->GetSurface()->GetMesh(), dVolume, vCentre);
    ExpectRelative(dVolume, pTool->GetVolume(), "ball volume");
    for (int k = 0; k < 3; ++k) {
        ExpectRelative(vCentre[k], pTool->GetCentreOfMass()[k], "ball centre");
    }
}

TEST_F(PRXToolAnalysesTest, APendingScaleIsTakenOffTheMeshAndTheMarkerFollowsItForward)
{
    const auto pCube = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The scale stays pending, with no commit before the analysis. Its inverse halves the side of
    // 2, so the analysis measures a unit cube: volume 8 / 8 = 1 and area 24 / 4 = 6.
    pTool->SetScale(Wm4::Vector3f(2, 2, 2));
    pTool->StartStabilityAnalysis();
    ExpectRelative(1.0, pTool->GetVolume(), "an eighth");
    ExpectRelative(6.0, pTool->GetSurfaceArea(), "a quarter");
    const Wm4::AxisAlignedBox3f box = test::BoundsOf({pCube});
    for (int k = 0; k < 3; ++k) {
        // The marker is drawn in the scene, so it is compared with the centre of the scene bounds,
        // not with the centre of the shrunken cube.
        ExpectRelative(0.5 * (box.Min[k] + box.Max[k]), pTool->GetCentreOfMassTransformed()[k], "marker");
    }
}

// A mesh 100 tall: a top vertex and the given low ones (live, no triangles
// needed for the footprint's points).
xgm::VFTriangleMesh Footprint(const std::vector<Wm4::Vector3f>& vLow)
{
    xgm::VFTriangleMesh m;
    for (const Wm4::Vector3f& p : vLow) {
        m.AppendVertex(p);
    }
    // The top goes in last, so the low points keep IDs 0, 1, 2 in the order given. With the lowest
    // point at 0 the height is 100 and the tolerance 0.5.
    m.AppendVertex(Wm4::Vector3f(0, 100, 0));
    return m;
}

TEST(PrintContacts, TheLowestPointsWithinHalfAPerCentOfTheHeightTouchTheBed)
{
    ContactFootprint footprint;
    // The heights straddle the tolerance of 0.5: 0 and 0.3 touch the bed, 0.6 does not.
    ComputeContactFootprint(Footprint({{0, 0, 0}, {10, 0.3f, 0}, {20, 0.6f, 0}}), footprint);
    EXPECT_FLOAT_EQ(footprint.fTolerance, 0.5f);
    EXPECT_EQ(footprint.vVertices, (std::vector<unsigned>{0, 1}));
    ASSERT_EQ(footprint.vHull.size(), 2u) << "fewer than four: the points in vertex order";
    // The two points differ by 10 along x and not at all along z. Adding both coordinate
    // differences gives 10 whichever plane axis carries x, and the height difference of 0.3 must
    // not show.
    EXPECT_FLOAT_EQ(footprint.vHull[1][0] - footprint.vHull[0][0] + footprint.vHull[1][1] - footprint.vHull[0][1],
                    10.0f);
    // Four on a line: all of them.
    ComputeContactFootprint(Footprint({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), footprint);
    // A hull of corners alone would keep just the two ends. The count also shows that a footprint
    // used a second time is refilled: the two earlier points are not still in it.
    EXPECT_EQ(footprint.vHull.size(), 4u);
}

// Andrew's monotone chain, corners only.
std::vector<Wm4::Vector2f> MonotoneChain(std::vector<Wm4::Vector2f> v)
{
    // The chain needs its points from left to right, with ties in the first coordinate settled by
    // the second.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); });
    auto cross = [](const Wm4::Vector2f& o, const Wm4::Vector2f& a, const Wm4::Vector2f& b) {
        return double(a[0] - o[0]) * double(b[1] - o[1]) - double(a[1] - o[1]) * double(b[0] - o[0]);
    };
    std::vector<Wm4::Vector2f> h(2 * v.size());
    size_t k = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Popping on zero as well as on a right turn drops points in the middle of an edge: of (0,
        // 0), (1, 0), (2, 0) the middle one goes.
        while (k >= 2 && cross(h[k - 2], h[k - 1], v[i]) <= 0) {
            --k;
        }
        h[k++] = v[i];
    }
    // The way back starts at the last point but one, since the last already ends the first half.
    // The limit t = k + 1 keeps the pops from eating into that finished half.
    for (size_t i = v.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], v[i - 1]) <= 0) {
            --k;
        }
        h[k++] = v[i - 1];
    }
    // The way back ends on the starting point, which is thereby stored twice, so the last entry is
    // dropped.
    h.resize(k - 1);
    return h;
}

TEST(PrintContacts, TheContactHullIsTheMonotoneChainHullOfThePoints)
{
    // A fixed seed makes the generator give the same numbers on each run, so a failing round can
    // be repeated.
    std::mt19937 random(229);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    for (int round = 0; round < 20; ++round) {
        std::vector<Wm4::Vector3f> vLow;
        // The rounds go from 5 to 195 points. Five is already past the small sets that are
        // returned without a hull.
        for (int i = 0; i < 5 + round * 10; ++i) {
            vLow.emplace_back(coordinate(random), 0.0f, coordinate(random));
        }
        ContactFootprint footprint;
        ComputeContactFootprint(Footprint(vLow), footprint);
        std::vector<Wm4::Vector2f> vPoints;
        for (const Wm4::Vector3f& p : vLow) {
            // The reference points go through the footprint's own frame. Both hulls then pick from
            // identical floats and can be compared exactly, without a tolerance.
            vPoints.push_back(footprint.frame.ToPlaneUV(p, 2));
        }
        auto key = [](const Wm4::Vector2f& a, const Wm4::Vector2f& b) {
            return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
        };
        std::vector<Wm4::Vector2f> vExpected = MonotoneChain(vPoints);
        std::vector<Wm4::Vector2f> vHull = footprint.vHull;
        // The two hulls may start at different corners or run in opposite directions. Sorting
        // removes that difference, so the test compares the set of corners and not their winding.
        std::sort(vExpected.begin(), vExpected.end(), key);
        std::sort(vHull.begin(), vHull.end(), key);
        EXPECT_EQ(vHull, vExpected) << "round " << round;
    }
}

TEST(PrintStrengthColours, WithoutAWeakSectionEveryVertexIsPaleGreenAndASampleOnAVertexStaysFinite)
{
    auto pBox = test::Box(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 40, 10));
    xgm::MeshStrengthAnalysis analysis;
    analysis.SetSurface(pBox->GetSurface(), 1.0f);
    // The box starts inside out, with minima at 1e30 and maxima at -1e30, so that the first vertex
    // replaces both. The colouring grows it as a side result, checked below by the height of 40.
    Wm4::AxisAlignedBox3f box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    analysis.ColorVerticesByStrength(1.0f, box);
    Wm4::Vector4f c;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        mesh.GetVertexColor(v, c);
        EXPECT_EQ(c, Wm4::Vector4f(0.8f, 1.0f, 0.8f, 1.0f)) << v;
    }
    EXPECT_FLOAT_EQ(box.Max[1], 40.0f);

    // A section's loop running through vertex 0 itself.
    xgm::GeometryBuffer loops;
    xgm::GeometryBuffer::Polyline loop;
    loop.Color = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    Wm4::Vector3f p0;
    mesh.GetVertex(0, p0);
    // Vertex 0 is at distance zero from the loop, where dividing by the distance would give an
    // infinity or a NaN.
    loop.vPoints = {p0, p0 + Wm4::Vector3f(1, 0, 0)};
    loops.m_LineLoops.push_back(loop);
    std::vector<Wm4::Vector3f> perVertex;
    xgm::MeshStrengthAnalysis::SpreadLoopValues(loops, *pBox->GetSurface(), perVertex, 5.0f, 10.0f);
    for (const Wm4::Vector3f& e : perVertex) {
        EXPECT_TRUE(std::isfinite(e[0]) && std::isfinite(e[1])) << e[0] << " " << e[1];
    }
    // On the loop itself the vertex takes the loop's own value, and the loop is black.
    EXPECT_FLOAT_EQ(perVertex[0][0], 0.0f);
    EXPECT_FLOAT_EQ(perVertex[0][2], 0.0f);
}

// Coarse 12-triangle boxes, sliced every quarter millimetre against a one
// millimetre feature size: a wall thinner than that in one direction warns
// of kind 1 on its layers, a pin thin both ways of kind 0, a block not at all.
TEST_F(PRXToolAnalysesTest, SlicingWarnsOfThinWallsAndPinsAndNothingElse)
{
    const struct
    {
        const char* pName;
        Wm4::Vector3f vSize;
        int nKind;  // -1: no warning
    } cases[] = {
        {"block", {10, 10, 10}, -1},
        {"wall", {20, 10, 0.5f}, 1},
        {"pin", {0.5f, 10, 0.5f}, 0},
    };
    std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
    float fX = 0.0f;
    for (const auto& c : cases) {
        vObjects.push_back(Add(Wm4::Vector3f(fX, 0, 0), Wm4::Vector3f(fX, 0, 0) + c.vSize));
        // The gap of 5 keeps the boxes apart: the block starts at x = 0, the wall at 15 and the
        // pin at 40.
        fX += c.vSize[0] + 5.0f;
    }
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->GetSliceWarnings().empty()) << "no analysis shown yet";
    for (size_t i = 0; i < vObjects.size(); ++i) {
        SCOPED_TRACE(cases[i].pName);
        pTool->SetSelectionFromScene({vObjects[i]});
        pTool->StartSlicingAnalysis();
        EXPECT_TRUE(pTool->IsSlicingAnalysisOn());
        const std::vector<PRXTool::SliceWarning> vWarnings = pTool->GetSliceWarnings();
        if (cases[i].nKind < 0) {
            EXPECT_TRUE(vWarnings.empty());
            continue;
        }
        // Ten millimetres of layers a quarter millimetre apart.
        EXPECT_GE(vWarnings.size(), 30u);
        for (const PRXTool::SliceWarning& warning : vWarnings) {
            EXPECT_EQ(warning.nKind, cases[i].nKind);
            EXPECT_TRUE(warning.bClosed);
            EXPECT_GE(warning.vPoints.size(), 3u);
        }
    }
    EXPECT_DOUBLE_EQ(pTool->GetSliceSet(false)->GetSliceHeight(), 0.25);
    EXPECT_DOUBLE_EQ(pTool->GetSliceSet(false)->GetMinFeatureSize(), 1.0);

    // Another analysis takes the slicing one off.
    pTool->StartStabilityAnalysis();
    EXPECT_FALSE(pTool->IsSlicingAnalysisOn());
    EXPECT_TRUE(pTool->GetSliceWarnings().empty());
}

// A repair or hollowing gives the analysed object a new surface: the next
// refresh slices that one, not the surface it had when the analysis began.
TEST_F(PRXToolAnalysesTest, SlicingFollowsTheObjectsNewSurface)
{
    const auto pObject = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetSelectionFromScene({pObject});
    pTool->StartSlicingAnalysis();
    EXPECT_TRUE(pTool->GetSliceWarnings().empty());
    const Wm4::AxisAlignedBox3f box = test::BoundsOf({pObject});
    // The corner is read after the tool has placed the cube, so the new box stands in the same
    // spot on the bed.
    const Wm4::Vector3f vMin(box.Min[0], box.Min[1], box.Min[2]);
    // The new box is thin along x alone, 0.5 against 10 and 20, so it counts as a wall and must
    // warn of kind 1.
    pObject->SetSurface(test::Box(vMin, vMin + Wm4::Vector3f(0.5f, 10.0f, 20.0f))->GetSurface());
    // The analysis is not started again: asking for the warnings is itself the refresh that has to
    // notice the new surface.
    const std::vector<PRXTool::SliceWarning> vWarnings = pTool->GetSliceWarnings();
    ASSERT_FALSE(vWarnings.empty());
    EXPECT_EQ(vWarnings.front().nKind, 1);
    EXPECT_EQ(pTool->GetSliceSet(false)->GetSurface(), pObject->GetSurface());
}

}  // namespace
}  // namespace prx
