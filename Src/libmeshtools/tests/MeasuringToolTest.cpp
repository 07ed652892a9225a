// The measuring tool in a real tool manager, on the shapes users measure: a
// plate from a CAD export (12-triangle boxes), a U-shaped part made of three
// boxes, a coarse and a dense cylinder, and a dense sphere; the mode setters,
// range tracking, the cylinder fit's point count, snapping and the
// activation nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/MeasuringTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;
using M = MeasuringTool;

// Builds meshes whose dimensions are known, picks on them with rays and compares the tool's values
// with distances worked out by hand. The shape helpers append triangles, MakeObject wraps the mesh
// in a scene object, and Start adds the objects to the scene and activates the tool on them
// through the manager. A test then sets modes, opens an accumulation as a mouse press would,
// picks, and reads values and frames. The tool keeps modes, frames, range and fit samples between
// calls, so the order of these steps matters.
const float kPi = 3.14159265358979f;

// An axis-aligned box of 12 triangles facing outwards, as a CAD export writes it.
void AddBox(xgm::VFTriangleMesh& m, Vector3f lo, Vector3f hi)
{
    unsigned v[8];
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k choose the high side in x, y and z: corner 5 is high x, low y, high
        // z.
        v[k] = m.AppendVertex(Vector3f(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]));
    }
    // Corners run counter-clockwise seen from outside. For {0, 2, 3, 1} the path goes along +y and
    // then +x, which gives a normal of -z, outward for the bottom. Both triangles keep that order
    // when the quad is split from corner 0 to corner 2.
    const int q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        m.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        m.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// A closed cylinder about the Z axis from z = 0 to fHeight: nRings + 1 rings
// of nSegments vertices, fan caps. With nRings 1 its sides are the long thin
// triangles of a CAD export.
void AddCylinder(xgm::VFTriangleMesh& m, float fRadius, float fHeight, int nSegments, int nRings)
{
    std::vector<unsigned> ids;
    for (int r = 0; r <= nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            // The angle stops one step short of a full turn, so the first vertex of a ring is not
            // stored twice.
            const float a = 2.0f * kPi * s / nSegments;
            ids.push_back(m.AppendVertex(
                Vector3f(fRadius * std::cos(a), fRadius * std::sin(a), fHeight * r / nRings)));
        }
    }
    // The remainder joins the last segment to the first: with 32 segments, id(0, 32) is id(0, 0),
    // so the side closes without a seam.
    auto id = [&](int r, int s) { return ids[r * nSegments + (s % nSegments)]; };
    for (int r = 0; r < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            m.AppendTriangle(id(r, s), id(r, s + 1), id(r + 1, s + 1));
            m.AppendTriangle(id(r, s), id(r + 1, s + 1), id(r + 1, s));
        }
    }
    const unsigned nBottom = m.AppendVertex(Vector3f(0, 0, 0));
    const unsigned nTop = m.AppendVertex(Vector3f(0, 0, fHeight));
    for (int s = 0; s < nSegments; ++s) {
        // The bottom fan runs the opposite way round from the top one, so that its normals point
        // down and out of the solid.
        m.AppendTriangle(nBottom, id(0, s + 1), id(0, s));
        m.AppendTriangle(nTop, id(nRings, s), id(nRings, s + 1));
    }
}

std::shared_ptr<MeshSO> MakeObject(const std::function<void(xgm::VFTriangleMesh&)>& build)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    // The mesh is filled before the surface is handed to the object, so the object receives the
    // finished geometry.
    build(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// By default the top is at z 2 and the wall is 2 thick. Plate(5, 6) leaves a gap of 5 - 2 = 3
// above it.
std::shared_ptr<MeshSO> Plate(float z0 = 0.0f, float z1 = 2.0f)
{
    return MakeObject([=](xgm::VFTriangleMesh& m) { AddBox(m, Vector3f(0, 0, z0), Vector3f(10, 10, z1)); });
}

// A U in the XZ plane: two arms x in [0, 1] and [3, 4] standing on a base.
std::shared_ptr<MeshSO> UPart()
{
    return MakeObject([](xgm::VFTriangleMesh& m) {
        // A line along x at y 0.5 and z 2 crosses walls at x 0, 1, 3 and 4; the expected values of
        // the tests on this part come from these.
        AddBox(m, Vector3f(0, 0, 1), Vector3f(1, 1, 3));
        AddBox(m, Vector3f(3, 0, 1), Vector3f(4, 1, 3));
        AddBox(m, Vector3f(0, 0, 0), Vector3f(4, 1, 1));
    });
}

// Each test gets a fresh rig in which the measuring tool is registered with its real builder; the
// rig's standard fakes are not. The change counter belongs to the fixture, so it adds up over the
// tools started in one test.
class MeasuringToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(M::TypeID);
        registry.RegisterBuilder(M::TypeID, std::make_shared<MeasuringToolBuilder>());
    }

    std::shared_ptr<M> Start(const std::vector<std::shared_ptr<SceneObject>>& vObjects)
    {
        for (const auto& pObject : vObjects) {
            m_Rig.pScene->AddSceneObject(pObject, true);
        }
        auto pTool = std::dynamic_pointer_cast<M>(m_Rig.Activate(M::TypeID, vObjects));
        if (pTool != nullptr) {
            // Connected after activation, so signals sent while the tool is being activated are
            // not counted. The result is null if activation gave no tool or one of another type,
            // which the callers check.
            pTool->m_ChangeSignal.Connect([this] { ++m_nChanges; });
        }
        return pTool;
    }
    // The first pick straight down onto (x, y), as a press does it.
    static void PressDown(M& tool, float x, float y)
    {
        // The second argument starts a new range, so a value from an earlier press does not mix
        // with this one. The ray starts at z 50, above the shapes used here, and meets the topmost
        // face first.
        tool.SetAccumulate(true, true);
        tool.PickFirstPoint(Vector3f(x, y, 50.0f), Vector3f(0.0f, 0.0f, -1.0f));
    }

    ManagerRig m_Rig;
    int m_nChanges = 0;
};

TEST_F(MeasuringToolTest, WallAndGapValuesFollowModeAndDirection)
{
    struct Case
    {
        const char* pName;
        int nMode, nDirection;
        bool bSecondPlate;  // a plate z in [5, 6] above the first
        // The sign also decides whether the measurement must be valid, and fSecondZ is compared
        // only when a value is expected.
        float fExpected;    // -1: no value
        float fSecondZ;
    };
    // Distances count from the first point on the lower plate's top at z 2: down to 0 gives 2, up
    // to the near side of the second plate 5 - 2 = 3, and to its far side 6 - 2 = 4.
    const Case cases[] = {
        {"plate thickness along the normal", M::MinInterior, M::Normal, false, 2.0f, 0.0f},
        {"outward normal with nothing outside", M::MinExterior, M::Normal, false, -1.0f, 0.0f},
        {"gap to the plate above", M::MinExterior, M::Normal, true, 3.0f, 5.0f},
        {"+Z points out: flipped for interior", M::MinInterior, M::AxisZ, false, 2.0f, 0.0f},
        {"+Z kept for exterior, nothing there", M::MinExterior, M::AxisZ, false, -1.0f, 0.0f},
        {"+Z kept for exterior, gap above", M::MinExterior, M::AxisZ, true, 3.0f, 5.0f},
        {"farthest exterior hit is the far side above", M::MaxExterior, M::Normal, true, 4.0f, 6.0f},
        {"farthest interior hit is the bottom", M::MaxInterior, M::Normal, false, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<std::shared_ptr<SceneObject>> vObjects{Plate()};
        if (c.bSecondPlate) {
            vObjects.push_back(Plate(5.0f, 6.0f));
        }
        // Ends the tool of the previous round, so that the activation below starts a new one with
        // its own state.
        m_Rig.pManager->CancelActiveTool();
        auto pTool = Start(vObjects);
        ASSERT_NE(pTool, nullptr);
        pTool->SetMeasureMode(c.nMode);
        pTool->SetDirectionMode(c.nDirection);
        // Under the upper plate the pick from above lands on it; pick from below the gap instead.
        if (c.bSecondPlate) {
            pTool->SetAccumulate(true, true);
            // A start at z 3.5 lies between the lower top at 2 and the upper bottom at 5, so the
            // downward ray meets the lower plate.
            pTool->PickFirstPoint(Vector3f(5, 5, 3.5f), Vector3f(0, 0, -1));
        } else {
            PressDown(*pTool, 5.0f, 5.0f);
        }
        ASSERT_TRUE(pTool->IsFirstValid());
        EXPECT_NEAR(pTool->GetFirstFrame().GetOrigin()[2], 2.0f, 1e-5f);
        EXPECT_NEAR(pTool->GetValue(), c.fExpected, 1e-4f);
        EXPECT_EQ(pTool->IsMeasurementValid(), c.fExpected >= 0.0f);
        if (c.fExpected >= 0.0f) {
            EXPECT_NEAR(pTool->GetSecondFrame().GetOrigin()[2], c.fSecondZ, 1e-4f);
            EXPECT_NEAR(pTool->GetSecondFrame().GetOrigin()[0], 5.0f, 1e-4f);
        }
        // Leaves the scene empty for the next round; otherwise its plates would join the ones from
        // this round.
        for (const auto& pObject : vObjects) {
            m_Rig.pScene->RemoveSceneObject(pObject);
        }
    }
}

TEST_F(MeasuringToolTest, MaxInteriorAcrossAUReportsTheFarWall)
{
    auto pTool = Start({UPart()});
    ASSERT_NE(pTool, nullptr);
    pTool->SetDirectionMode(M::AxisX);
    // On the left arm's outer face, going in along +X (the face's normal is -X).
    pTool->SetAccumulate(true, true);
    // The ray first meets the outer face at x 0, so the values below equal the x of the second
    // point.
    pTool->PickFirstPoint(Vector3f(-5.0f, 0.5f, 2.0f), Vector3f(1, 0, 0));
    ASSERT_TRUE(pTool->IsFirstValid());
    EXPECT_NEAR(pTool->GetValue(), 1.0f, 1e-4f);  // MinInterior: the arm's own wall
    pTool->SetMeasureMode(M::MaxInterior);
    // Going on from x 0, the line meets walls at 1, 3 and 4. The farthest counts, although the
    // line leaves the material between the arms.
    EXPECT_NEAR(pTool->GetValue(), 4.0f, 1e-4f);
    EXPECT_NEAR(pTool->GetSecondFrame().GetOrigin()[0], 4.0f, 1e-4f);
    // The second point's frame is the surface frame at the far wall: Z along
    // its (interpolated) outward normal.
    EXPECT_GT(pTool->GetSecondFrame().GetAxis(2)[0], 0.9f);
    // A direction change moves the second point without a new pick.
    pTool->SetDirectionMode(M::Normal);
    // The inward normal of this face is +X, the same line as before, so the value remains 4.
    EXPECT_NEAR(pTool->GetValue(), 4.0f, 1e-4f);
    // Going out of the arm there is nothing.
    pTool->SetMeasureMode(M::MaxExterior);
    // Outward from x 0 means towards -X, where the part has no more walls.
    EXPECT_EQ(pTool->GetValue(), -1.0f);
}

TEST_F(MeasuringToolTest, PointToPointAndPointCoordinate)
{
    auto pTool = Start({Plate()});
    ASSERT_NE(pTool, nullptr);
    pTool->SetMeasureMode(M::PointToPoint);
    // The pick lands on (3, 4, 2), whose distance from the origin is the square root of 29, about
    // 5.39.
    PressDown(*pTool, 3.0f, 4.0f);
    // Before a second pick the stored second frame (the origin) is the end.
    EXPECT_NEAR(pTool->GetValue(), std::sqrt(9.0f + 16.0f + 4.0f), 1e-4f);
    pTool->PickSecondPoint(Vector3f(7, 4, 50), Vector3f(0, 0, -1));
    // Both points lie on the top at y 4, so the distance is 7 - 3 = 4.
    EXPECT_NEAR(pTool->GetValue(), 4.0f, 1e-5f);
    // A miss keeps the second point; a first-point miss leaves no value.
    pTool->PickSecondPoint(Vector3f(70, 4, 50), Vector3f(0, 0, -1));
    EXPECT_NEAR(pTool->GetValue(), 4.0f, 1e-5f);
    pTool->PickFirstPoint(Vector3f(70, 4, 50), Vector3f(0, 0, -1));
    EXPECT_FALSE(pTool->IsMeasurementValid());
    EXPECT_EQ(pTool->GetValue(), -1.0f);

    // The missed first pick still applies after the change of mode, so there is no coordinate
    // until a new press hits.
    pTool->SetMeasureMode(M::PointCoord);
    EXPECT_FALSE(pTool->IsMeasurementValid());
    PressDown(*pTool, 3.0f, 4.0f);
    ASSERT_TRUE(pTool->IsMeasurementValid());
    const Vector3f p = pTool->GetPointCoordinate();
    EXPECT_NEAR(p[0], 3.0f, 1e-5f);
    EXPECT_NEAR(p[1], 4.0f, 1e-5f);
    EXPECT_NEAR(p[2], 2.0f, 1e-5f);
    // Second-point operations act only in PointToPoint.
    pTool->SetSecondFrame(xgm::Frame3f(Vector3f(1, 1, 1)));
    pTool->SetMeasureMode(M::PointToPoint);
    PressDown(*pTool, 3.0f, 4.0f);
    // The frame set in PointCoord mode was ignored: x is still the 7 of the earlier second pick,
    // not 1.
    EXPECT_NEAR(pTool->GetSecondFrame().GetOrigin()[0], 7.0f, 1e-5f);
}

TEST_F(MeasuringToolTest, RangeTrackingKeepsTheExtremesOfOneDrag)
{
    auto pTool = Start({UPart()});
    ASSERT_NE(pTool, nullptr);
    pTool->SetMeasureMode(M::PointToPoint);
    // The fixed end is at z 0 straight below the points that follow, so each value equals the
    // height of the first point.
    pTool->SetSecondFrame(xgm::Frame3f(Vector3f(0.5f, 0.5f, 0.0f)));
    pTool->SetAccumulate(true, true);
    // Nothing computed since the reset: the last value.
    EXPECT_EQ(pTool->GetMinValue(), pTool->GetValue());
    // The largest value comes second and the smallest last, so neither extreme can be mistaken for
    // the first value, nor the maximum for the latest. GetValue is called for each point so that
    // its value enters the range.
    for (float z : {2.0f, 3.0f, 1.5f}) {
        pTool->SetFirstFrame(xgm::Frame3f(Vector3f(0.5f, 0.5f, z)));
        pTool->GetValue();
    }
    EXPECT_NEAR(pTool->GetMinValue(), 1.5f, 1e-6f);
    EXPECT_NEAR(pTool->GetMaxValue(), 3.0f, 1e-6f);
    EXPECT_NEAR(pTool->GetValue(), 1.5f, 1e-6f);
    // With accumulation off, both extremes fall back to the current value of 1.5 and the 3 is
    // forgotten.
    pTool->SetAccumulate(false, false);
    EXPECT_NEAR(pTool->GetMinValue(), 1.5f, 1e-6f);
    EXPECT_NEAR(pTool->GetMaxValue(), 1.5f, 1e-6f);
    pTool->SetAccumulate(true, true);
    // 2.5 lies between the old extremes of 1.5 and 3, so a range that had survived the new start
    // would show in both checks.
    pTool->SetFirstFrame(xgm::Frame3f(Vector3f(0.5f, 0.5f, 2.5f)));
    EXPECT_NEAR(pTool->GetMinValue(), 2.5f, 1e-6f);
    EXPECT_NEAR(pTool->GetMaxValue(), 2.5f, 1e-6f);
}

// 50 picks round a cylinder of radius 3 at several heights, each a press.
void PickRound(M& tool, int nCount, float fRadius)
{
    for (int k = 0; k < nCount; ++k) {
        // Steps of 0.37 turns scatter the picks: k 0 to 3 land at 0.05, 0.42, 0.79 and 0.16 of a
        // turn. No angle repeats within 50 picks.
        const float a = 2.0f * kPi * (k * 0.37f + 0.05f);
        const Vector3f dir(-std::cos(a), -std::sin(a), 0.0f);
        tool.SetAccumulate(true, true);
        // The ray starts four radii from the axis and points straight at it. Heights run from 1 to
        // 1 + 0.35 * 49 = 18.15, which stays on the side of a cylinder 20 high.
        tool.PickFirstPoint(Vector3f(0, 0, 1.0f + 0.35f * (k % 50)) - dir * (fRadius * 4.0f), dir);
    }
}

TEST_F(MeasuringToolTest, CylinderFitNeedsFiftyPointsAndStartsAgainAfterAFit)
{
    auto pCylinder = MakeObject([](xgm::VFTriangleMesh& m) { AddCylinder(m, 3.0f, 20.0f, 512, 4); });
    auto pTool = Start({pCylinder});
    ASSERT_NE(pTool, nullptr);
    pTool->SetMeasureMode(M::FitCylinder);
    PickRound(*pTool, 49, 3.0f);
    EXPECT_EQ(pTool->GetFitSamplePoints().size(), 49u);
    EXPECT_FALSE(pTool->IsMeasurementValid());
    EXPECT_EQ(pTool->GetValue(), -1.0f);
    // The helper starts again at k 0, so this pick repeats the first one. It still counts as the
    // fiftieth sample: the tool counts picks, not distinct points.
    PickRound(*pTool, 1, 3.0f);
    ASSERT_TRUE(pTool->IsMeasurementValid());
    // With 512 segments the flats lie at most about 0.00006 inside the true radius, far below the
    // tolerance.
    EXPECT_NEAR(pTool->GetValue(), 3.0f, 1e-3f);
    Wm4::Vector3d c, axis;
    double r = 0.0, h = 0.0;
    pTool->GetCylinderFit(c, axis, r, h);
    // A fitted axis may point either way along Z, hence the absolute value.
    EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-3);
    EXPECT_NEAR(c[0], 0.0, 1e-3);
    EXPECT_NEAR(c[1], 0.0, 1e-3);
    EXPECT_GT(h, 5.0);
    // Drag on: more points refine the same cylinder.
    pTool->PickFirstPoint(Vector3f(20, 0, 4), Vector3f(-1, 0, 0));
    // 49 + 1 + 1 samples. This pick was made without a new SetAccumulate, which is what makes it
    // part of the drag.
    EXPECT_EQ(pTool->GetFitSamplePoints().size(), 51u);
    EXPECT_NEAR(pTool->GetValue(), 3.0f, 1e-3f);
    // The next press starts a new cylinder: the old points are gone.
    PickRound(*pTool, 1, 3.0f);
    EXPECT_EQ(pTool->GetFitSamplePoints().size(), 1u);
    EXPECT_FALSE(pTool->IsMeasurementValid());
    // Misses collect nothing.
    pTool->PickFirstPoint(Vector3f(20, 0, 40), Vector3f(1, 0, 0));
    EXPECT_EQ(pTool->GetFitSamplePoints().size(), 1u);
}

// Fifty picks over the front of a radius-3 cylinder only, as a user clicks
// what the view shows: a 67 degree arc seen from -Y, at heights 1..11.
TEST_F(MeasuringToolTest, CylinderFitOfAFrontArcFindsTheRadius)
{
    auto pCylinder = MakeObject([](xgm::VFTriangleMesh& m) { AddCylinder(m, 3.0f, 12.0f, 256, 4); });
    auto pTool = Start({pCylinder});
    ASSERT_NE(pTool, nullptr);
    pTool->SetMeasureMode(M::FitCylinder);
    for (int k = 0; k < 50; ++k) {
        // The columns run from -4.5 * 0.13 to 4.5 * 0.13, about 33.5 degrees to either side of -Y.
        // Each column recurs every ten picks, 2 higher each time, so the samples spread in height
        // as well as along the arc.
        const float a = -kPi / 2.0f + (k % 10 - 4.5f) * 0.13f;
        pTool->SetAccumulate(true, true);
        // The rays are parallel to +Y instead of aimed at the axis; x = 3 cos(a) makes them meet
        // the front at angle a.
        pTool->PickFirstPoint(Vector3f(3.0f * std::cos(a), -20.0f, 1.0f + 0.2f * k), Vector3f(0, 1, 0));
    }
    ASSERT_EQ(pTool->GetFitSamplePoints().size(), 50u);
    ASSERT_TRUE(pTool->IsMeasurementValid());
    // The tolerance is wider than for picks all round, since a short arc holds the centre and
    // radius less firmly.
    EXPECT_NEAR(pTool->GetValue(), 3.0f, 0.01f);
    Wm4::Vector3d c, axis;
    double r = 0.0, h = 0.0;
    pTool->GetCylinderFit(c, axis, r, h);
    EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-3);
    EXPECT_NEAR(c[0], 0.0, 0.01);
    EXPECT_NEAR(c[1], 0.0, 0.01);
}

TEST_F(MeasuringToolTest, CoarseCadCylinderFitsItsCornersWithVertexSnapping)
{
    // Two rings of 32: every side triangle runs the full 20 of the height.
    auto pCylinder = MakeObject([](xgm::VFTriangleMesh& m) { AddCylinder(m, 3.0f, 20.0f, 32, 1); });
    auto pTool = Start({pCylinder});
    ASSERT_NE(pTool, nullptr);
    pTool->SetMeasureMode(M::FitCylinder);
    pTool->SetSnapMode(1);
    PickRound(*pTool, 50, 3.0f);
    ASSERT_EQ(pTool->GetFitSamplePoints().size(), 50u);
    for (const Wm4::Vector3d& p : pTool->GetFitSamplePoints()) {
        // The middle of a flat lies at 3 * cos(pi / 32), about 2.986 from the axis, so a sample
        // that was not snapped to a corner could fall well outside this tolerance.
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1]), 3.0, 1e-5);
    }
    EXPECT_NEAR(pTool->GetValue(), 3.0f, 1e-3f);
}

TEST_F(MeasuringToolTest, SnapModesMoveThePickOntoTheSurface)
{
    // A plate whose top is cut into two face groups along x = 5.
    auto pPlate = MakeObject([](xgm::VFTriangleMesh& m) {
        // Six corners make two 5 by 10 halves at z 2, which share the side from b to e.
        const unsigned a = m.AppendVertex(Vector3f(0, 0, 2)), b = m.AppendVertex(Vector3f(5, 0, 2)),
                       c = m.AppendVertex(Vector3f(10, 0, 2)), d = m.AppendVertex(Vector3f(0, 10, 2)),
                       e = m.AppendVertex(Vector3f(5, 10, 2)), f = m.AppendVertex(Vector3f(10, 10, 2));
        m.AppendTriangle(a, b, e);
        m.AppendTriangle(a, e, d);
        const unsigned t1 = m.AppendTriangle(b, c, f);
        const unsigned t2 = m.AppendTriangle(b, f, e);
        // Puts the right half into group 1 and leaves the left half in the group it was created
        // with, so the side from b to e becomes the border.
        m.SetTriangleGroup(std::vector<unsigned>{t1, t2}, 1);
    });
    auto pSingleGroup = Plate();
    struct Case
    {
        const char* pName;
        bool bTwoGroups;
        int nSnap;
        float x, y;
        Vector3f expected;
    };
    // The pick (4, 1) is nearest to corner (5, 0). From (3, 1) the side y = 0 is 1 away and the
    // others 2 or more. From (3.5, 8) the diagonal is nearer than x = 5, but it has the same group
    // on both sides, so the snap passes over it to the border.
    const Case cases[] = {
        {"no snapping", true, 0, 3.0f, 2.0f, Vector3f(3, 2, 2)},
        {"nearest corner", true, 1, 4.0f, 1.0f, Vector3f(5, 0, 2)},
        {"nearest side", true, 2, 3.0f, 1.0f, Vector3f(3, 0, 2)},
        {"group border", true, 3, 3.5f, 8.0f, Vector3f(5, 8, 2)},
        {"group border on a one-group mesh stays put", false, 3, 3.5f, 8.0f, Vector3f(3.5f, 8, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        m_Rig.pManager->CancelActiveTool();
        auto pObject = c.bTwoGroups ? pPlate : pSingleGroup;
        auto pTool = Start({pObject});
        ASSERT_NE(pTool, nullptr);
        pTool->SetSnapMode(c.nSnap);
        pTool->SetMeasureMode(M::PointCoord);
        PressDown(*pTool, c.x, c.y);
        ASSERT_TRUE(pTool->IsMeasurementValid());
        const Vector3f p = pTool->GetPointCoordinate();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], c.expected[k], 1e-4f) << k;
        }
        // Snapping moves the point but must leave the frame's Z along the upward normal of the
        // plate.
        EXPECT_NEAR(pTool->GetFirstFrame().GetAxis(2)[2], 1.0f, 1e-4f);
        // The plate with two groups is shared between rounds and Start adds it again, so it has to
        // leave the scene first.
        m_Rig.pScene->RemoveSceneObject(pObject);
    }
}

TEST_F(MeasuringToolTest, DenseSphereWallThroughTheCentre)
{
    // 1M triangles: a pick and its wall query are octree queries.
    auto pSphere = MakeObject([](xgm::VFTriangleMesh& m) {
        // The fans give 2 * 1000 triangles and the 499 bands between rings 499 * 2000, exactly the
        // 1000000 that is asserted below. Fewer rings or segments would fail that check.
        const int nRings = 501, nSegments = 1000;
        const unsigned nTop = m.AppendVertex(Vector3f(0, 0, 1));
        std::vector<unsigned> ids;
        for (int r = 1; r < nRings; ++r) {
            const float th = kPi * r / nRings;
            for (int s = 0; s < nSegments; ++s) {
                const float ph = 2.0f * kPi * s / nSegments;
                ids.push_back(m.AppendVertex(
                    Vector3f(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th))));
            }
        }
        const unsigned nBottom = m.AppendVertex(Vector3f(0, 0, -1));
        // Rings are numbered from 1, since the poles are single vertices kept outside ids.
        auto id = [&](int r, int s) { return ids[(r - 1) * nSegments + (s % nSegments)]; };
        for (int s = 0; s < nSegments; ++s) {
            m.AppendTriangle(nTop, id(1, s), id(1, s + 1));
            m.AppendTriangle(nBottom, id(nRings - 1, s + 1), id(nRings - 1, s));
        }
        for (int r = 1; r + 1 < nRings; ++r) {
            for (int s = 0; s < nSegments; ++s) {
                m.AppendTriangle(id(r, s), id(r + 1, s), id(r + 1, s + 1));
                m.AppendTriangle(id(r, s), id(r + 1, s + 1), id(r, s + 1));
            }
        }
    });
    ASSERT_GE(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 1000000u);
    auto pTool = Start({pSphere});
    ASSERT_NE(pTool, nullptr);
    pTool->SetDirectionMode(M::AxisX);
    pTool->SetAccumulate(true, true);
    // The ray passes about 0.022 from the centre, so the chord is about 1.9995, which the
    // tolerance of 0.002 accepts as the diameter.
    pTool->PickFirstPoint(Vector3f(-5.0f, 0.01f, 0.02f), Vector3f(1, 0, 0));
    ASSERT_TRUE(pTool->IsFirstValid());
    EXPECT_NEAR(pTool->GetValue(), 2.0f, 2e-3f);
    pTool->SetMeasureMode(M::MaxExterior);
    // A sphere is convex, so nothing lies outward of the first point.
    EXPECT_EQ(pTool->GetValue(), -1.0f);
}

TEST_F(MeasuringToolTest, SettersStoreSignalAndClearOnlyRealChanges)
{
    auto pTool = Start({Plate()});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetMeasureMode(), M::MinInterior);
    // These calls repeat the values the tool already has and must not signal, or the count below
    // would not be 0.
    pTool->SetMeasureMode(M::MinInterior);
    pTool->SetDirectionMode(M::Normal);
    pTool->SetSnapMode(0);
    EXPECT_EQ(m_nChanges, 0);
    pTool->SetMeasureMode(M::FitCylinder);
    pTool->SetDirectionMode(M::AxisZ);
    pTool->SetSnapMode(2);
    EXPECT_EQ(m_nChanges, 3);
    int nSnap = -1;
    // Reads the mode back through the parameter set, which shows that setter and parameter share
    // one value.
    ASSERT_TRUE(pTool->GetParameterSet()->GetIntValue(MeasuringTool::kSnapMode, nSnap));
    EXPECT_EQ(nSnap, 2);
    // Through the parameter, as the property panel sets it; no undo step.
    const uint32_t nSize = m_Rig.pHistory->GetSize();
    ASSERT_TRUE(pTool->GetParameterSet()->SetIntValue(MeasuringTool::kSnapMode, 3));
    EXPECT_EQ(pTool->GetSnapMode(), 3);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSize);
    // Activation resets every mode.
    EXPECT_TRUE(pTool->Activate());
    EXPECT_EQ(pTool->GetMeasureMode(), 0);
    EXPECT_EQ(pTool->GetDirectionMode(), 0);
    EXPECT_EQ(pTool->GetSnapMode(), 0);
    EXPECT_FALSE(pTool->IsAccumulating());
}

TEST_F(MeasuringToolTest, ActivationRecordsNodesWhoseApplyChangesNothing)
{
    auto pObject = Plate();
    auto pTool = Start({pObject});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Measuring);
    EXPECT_EQ(pTool->GetTypeName(), "Measure");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    ASSERT_EQ(pTool->GetTargets().size(), 1u);
    const std::vector<std::string> v = m_Rig.Entries();
    // This text has none of the prefixes that ShortEntry shortens, so it appears in full. The
    // count of 1 also rules out a second node from the same activation.
    EXPECT_EQ(std::count(v.begin(), v.end(), "[MeasuringTool - ActivationChanged (Activated)]"), 1);
    pTool->SetMeasureMode(M::PointCoord);
    PressDown(*pTool, 1.0f, 1.0f);
    for (bool bActivated : {true, false}) {
        // The nodes are made here and applied by hand, outside the history. Mode, measurement and
        // active state must survive both kinds of node in both directions.
        MeasuringToolActivationChangedHistoryNode node(bActivated);
        EXPECT_EQ(node.Describe(), std::string("[MeasuringTool - ActivationChanged (") +
                                       (bActivated ? "Activated" : "Deactivated") + ")]");
        EXPECT_EQ(node.GetType(), 1);
        for (bool bRedo : {true, false}) {
            node.Apply(pTool, bRedo);
            EXPECT_EQ(pTool->GetMeasureMode(), M::PointCoord);
            EXPECT_TRUE(pTool->IsMeasurementValid());
            EXPECT_TRUE(pTool->IsActive());
        }
    }
    // Apply changes nothing in the scene.
    const uint32_t nSize = m_Rig.pHistory->GetSize();
    pTool->Apply();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSize);
    // Cancelling deactivates the tool, which adds the matching node; it is counted on a fresh copy
    // of the entries.
    m_Rig.pManager->CancelActiveTool();
    const std::vector<std::string> after = m_Rig.Entries();
    EXPECT_EQ(std::count(after.begin(), after.end(), "[MeasuringTool - ActivationChanged (Deactivated)]"), 1);
}

TEST_F(MeasuringToolTest, BuilderRefusesUnderAFixedToolOrASelection)
{
    MeasuringToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    using S = ToolSelectionSummary;
    struct Case
    {
        int nFlags;
        bool bCan;
    };
    // An active tool is accepted only if it is transient, and a selection refuses with or without
    // an active tool. A projection target makes no difference.
    const Case cases[] = {
        {0, true},
        {S::ToolActive | S::ToolTransient, true},
        {S::ToolActive, false},
        {S::ToolActive | S::ToolTransient | S::HasSelection, false},
        {S::HasSelection, false},
        {S::HasProjectionTarget, true},
    };
    for (const Case& c : cases) {
        S summary;
        summary.stateFlags = c.nFlags;
        // The count stays at 1, so the flags alone decide the outcome.
        summary.selectedCount = 1;
        EXPECT_EQ(builder.CanBuild(summary), c.bCan) << c.nFlags;
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
