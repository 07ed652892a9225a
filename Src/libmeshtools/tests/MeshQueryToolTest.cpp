// The mesh query tool in a real tool manager: what a pick reports on the
// triangles users bring (an equilateral one, a sliver from a CAD export, a
// coarse box, a dense sphere), that the results cannot be set, that colour
// edits record and signal only real changes of an active tool and are one
// undo step each, the reset, the snap modes, a miss, the activation nodes and
// which selections build the tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/MeshQueryTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "DefectTestMeshes.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// The geometry is written into the surface's mesh before SetSurface hands the surface to the
// object, so the object never sees an empty or half-built mesh. build must fill the mesh in place,
// since it gets a reference to it.
std::shared_ptr<MeshSO> MakeObject(const std::function<void(xgm::VFTriangleMesh&)>& build)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    build(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The corners are captured by value because the lambda runs in MakeObject, after these parameters
// are gone. C++ leaves the evaluation order of the three AppendVertex arguments open, so the
// corners' vertex ids are not fixed, while the winding a, b, c is. Tests on this triangle should
// therefore compare positions, not vertex ids.
std::function<void(xgm::VFTriangleMesh&)> OneTriangle(Vector3f a, Vector3f b, Vector3f c)
{
    return [=](xgm::VFTriangleMesh& m) {
        m.AppendTriangle(m.AppendVertex(a), m.AppendVertex(b), m.AppendVertex(c));
    };
}

// A UV sphere of nRings x nSegments quads, radius 1 about the origin.
void AddSphere(xgm::VFTriangleMesh& m, int nRings, int nSegments)
{
    const float fPi = 3.14159265f;
    // Each pole is a single shared vertex, and the rings between them are numbered 1 to nRings -
    // 1. The total is 2 * nSegments * (nRings - 1) triangles: for 500 rings and 1000 segments,
    // 2000 in the two caps and 996000 in the 498 bands, 998000 in all.
    const unsigned nTop = m.AppendVertex(Vector3f(0, 0, 1));
    std::vector<unsigned> vIds;
    for (int r = 1; r < nRings; ++r) {
        const float th = fPi * r / nRings;
        for (int s = 0; s < nSegments; ++s) {
            const float ph = 2.0f * fPi * s / nSegments;
            vIds.push_back(m.AppendVertex(Vector3f(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th))));
        }
    }
    const unsigned nBottom = m.AppendVertex(Vector3f(0, 0, -1));
    // Rings count from 1 because the top pole is not in vIds. The modulo closes the seam without
    // duplicate vertices: with 1000 segments, id(1, 1000) is vIds[0] again, so the sphere has no
    // open border there.
    auto id = [&](int r, int s) { return vIds[(r - 1) * nSegments + (s % nSegments)]; };
    for (int s = 0; s < nSegments; ++s) {
        m.AppendTriangle(nTop, id(1, s), id(1, s + 1));
        // The ring vertices run in the opposite order from the top cap, so that both caps face
        // outwards.
        m.AppendTriangle(nBottom, id(nRings - 1, s + 1), id(nRings - 1, s));
    }
    // A band joins ring r to ring r + 1 and the last ring is nRings - 1, so r stops at nRings - 2.
    // Both triangles of a quad are wound to face outwards, like the caps.
    for (int r = 1; r + 1 < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            m.AppendTriangle(id(r, s), id(r + 1, s), id(r + 1, s + 1));
            m.AppendTriangle(id(r, s), id(r + 1, s + 1), id(r, s + 1));
        }
    }
}

// Googletest builds a new fixture for each test, so the rig, its scene and history, and both
// signal counters start afresh. Start must run before a pick or an edit, and the counters cover
// only what happens after it returns.
class MeshQueryToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(MeshQueryTool::TypeID);
        registry.RegisterBuilder(MeshQueryTool::TypeID, std::make_shared<MeshQueryToolBuilder>());
    }

    // Returns null when the activation yields no tool or one of another type, so callers assert on
    // the result before using it.
    std::shared_ptr<MeshQueryTool> Start(const std::shared_ptr<SceneObject>& pObject)
    {
        // An object the test has already put in the scene is not added a second time; the
        // activation test does this to read the object's owner before the tool takes it.
        if (std::find(m_Rig.pScene->GetObjects().begin(), m_Rig.pScene->GetObjects().end(), pObject) ==
            m_Rig.pScene->GetObjects().end()) {
            m_Rig.pScene->AddSceneObject(pObject, true);
        }
        m_Rig.pHistory->PushInteractionGuard();
        auto pTool = std::dynamic_pointer_cast<MeshQueryTool>(m_Rig.Activate(MeshQueryTool::TypeID, {pObject}));
        // Activation is bracketed by two guard calls. Tests that compare the history's size take
        // their baseline after Start, so neither these calls nor the activation's own entries
        // disturb the comparison.
        m_Rig.pHistory->PushInteractionGuard();
        if (pTool != nullptr) {
            // The counters are connected only once the tool is active, so signals sent during
            // activation are not counted and a test begins at zero.
            pTool->m_ColorSignal.Connect([this] { ++m_nColorSignals; });
            pTool->m_QuerySignal.Connect([this] { ++m_nQuerySignals; });
        }
        return pTool;
    }
    // A pick straight down onto the point (x, y) of a mesh below z = 10.
    static void PickDown(MeshQueryTool& tool, float x, float y)
    {
        tool.PickQueryPoint(Vector3f(x, y, 10.0f), Vector3f(0.0f, 0.0f, -1.0f));
    }
    float Float(Tool& tool, const char* pName)
    {
        // The start value shows up if the lookup fails: no test expects -12345. The check is an
        // EXPECT because googletest's ASSERT macros can only be used in functions returning void.
        float f = -12345.0f;
        EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
        return f;
    }
    int Int(Tool& tool, const char* pName)
    {
        int n = -12345;
        EXPECT_TRUE(tool.GetParameterSet()->GetIntValue(pName, n)) << pName;
        return n;
    }

    ManagerRig m_Rig;
    int m_nColorSignals = 0;
    int m_nQuerySignals = 0;
};

// Corners and pick point are given in the triangle's own place; the test shifts both by the same
// amount along X. Results are checked against a low and a high bound, since the angles and the
// ratio come from float arithmetic.
struct PickCase
{
    const char* pName;
    Vector3f a, b, c;
    Vector3f vPick;  // x, y of the pick
    // Circumradius over twice the inradius fits all three ranges: 1 for the equilateral triangle,
    // 0.7071 / (2 * 0.2929) = 1.207 for the right isosceles one, and about 125000 for the sliver.
    float fAspectMin, fAspectMax;
    float fMinAngleLo, fMinAngleHi;
    // For the sliver, each base angle is atan(0.01 / 5), about 0.115 degrees, which leaves about
    // 179.77 at the apex. That is why its bounds are 0.2 and 179.7.
    float fMaxAngleLo, fMaxAngleHi;
};

TEST_F(MeshQueryToolTest, APickReportsTheTrianglesShape)
{
    // The height of an equilateral triangle with sides of 1.
    const float h = std::sqrt(3.0f) / 2.0f;
    const PickCase cases[] = {
        {"equilateral", {0, 0, 0}, {1, 0, 0}, {0.5f, h, 0}, {0.5f, 0.3f, 0}, 0.9999f, 1.0001f, 59.99f, 60.01f, 59.99f,
         60.01f},
        // A sliver as a CAD export leaves along a fillet: 10 long, 0.01 high.
        {"sliver", {0, 0, 0}, {10, 0, 0}, {5, 0.01f, 0}, {5, 0.002f, 0}, 1000.0f, 1e30f, 0.0f, 0.2f, 179.7f, 180.0f},
        {"right isosceles", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.2f, 0.2f, 0}, 1.20f, 1.22f, 44.99f, 45.01f, 89.99f,
         90.01f},
    };
    // The three triangles are three shells of one object, 20 apart along X.
    auto pTool = Start(MakeObject([&](xgm::VFTriangleMesh& m) {
        float x = 0.0f;
        for (const PickCase& c : cases) {
            const Vector3f d(x, 0, 0);
            m.AppendTriangle(m.AppendVertex(c.a + d), m.AppendVertex(c.b + d), m.AppendVertex(c.c + d));
            // The widest triangle is 10 long, so a step of 20 keeps the three apart: they span 0
            // to 1, 20 to 30 and 40 to 41, and a ray can hit only the one it is meant for.
            x += 20.0f;
        }
    }));
    ASSERT_NE(pTool, nullptr);
    int nTri = 0;
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // The same shift as in the build. The sliver is picked at (25, 0.002), where it is 0.01
        // high, so the ray passes inside it.
        PickDown(*pTool, c.vPick[0] + 20.0f * nTri, c.vPick[1]);
        ASSERT_TRUE(pTool->IsQueryValid());
        EXPECT_EQ(Int(*pTool, fc::MeshQueryTool::kTriangleID), nTri);
        EXPECT_EQ(Int(*pTool, fc::MeshQueryTool::kGroupID), 0);
        // Only a result is asked for here, not a particular id; -1 is what these parameters hold
        // after a miss.
        EXPECT_NE(Int(*pTool, fc::MeshQueryTool::kVertexID), -1);
        EXPECT_NE(Int(*pTool, fc::MeshQueryTool::kEdgeID), -1);
        const float fAspect = Float(*pTool, fc::MeshQueryTool::kTriAspectRatio);
        EXPECT_GE(fAspect, c.fAspectMin);
        EXPECT_LE(fAspect, c.fAspectMax);
        EXPECT_GE(Float(*pTool, fc::MeshQueryTool::kTriMinAngle), c.fMinAngleLo);
        EXPECT_LE(Float(*pTool, fc::MeshQueryTool::kTriMinAngle), c.fMinAngleHi);
        EXPECT_GE(Float(*pTool, fc::MeshQueryTool::kTriMaxAngle), c.fMaxAngleLo);
        EXPECT_LE(Float(*pTool, fc::MeshQueryTool::kTriMaxAngle), c.fMaxAngleHi);
        EXPECT_TRUE(pTool->HasQueryResult());
        ++nTri;
    }
}

TEST_F(MeshQueryToolTest, OnACoarseBoxThePickFindsTheHitFaceAndItsNearestCorner)
{
    // 12 triangles, one unit cube; the +Z face is picked near the corner (1, 1, 1).
    auto pTool = Start(MakeObject([](xgm::VFTriangleMesh& m) { AddCube(m, 1); }));
    ASSERT_NE(pTool, nullptr);
    // The pick is 0.03 from the side y = 1, 0.2 from the side x = 1 and more than 0.1 from either
    // possible diagonal. So the nearest side and corner are the same whichever way the face is
    // split into two triangles.
    PickDown(*pTool, 0.8f, 0.97f);
    ASSERT_TRUE(pTool->HasQueryResult());
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetSO()->GetSurface()->GetMesh();
    EXPECT_FLOAT_EQ(mesh.GetTriNormal(pTool->GetTriangleID())[2], 1.0f);
    EXPECT_EQ(pTool->GetNearestVertexPosition(), Vector3f(1, 1, 1));
    // The nearest side point lies on the face's border at y = 1.
    EXPECT_NEAR(pTool->GetNearestEdgePoint()[1], 1.0f, 1e-5f);
    // Half of a square face has a right angle at one corner.
    EXPECT_NEAR(Float(*pTool, fc::MeshQueryTool::kTriMaxAngle), 90.0f, 1e-3f);
    // A box corner: positive Gaussian curvature, given in world units.
    EXPECT_GT(Float(*pTool, fc::MeshQueryTool::kVertexGaussCurvature), 0.0f);
}

TEST_F(MeshQueryToolTest, OnADenseSphereThePickedPointIsOnTheSurfaceAndTheCurvatureIsThatOfTheSphere)
{
    // 1000 x 500 quads: close to a million triangles, as a scan gives.
    auto pTool = Start(MakeObject([](xgm::VFTriangleMesh& m) { AddSphere(m, 500, 1000); }));
    ASSERT_NE(pTool, nullptr);
    ASSERT_GE(pTool->GetTargetSO()->GetSurface()->GetMesh()->GetTriangleCount(), 998000u);
    pTool->PickQueryPoint(Vector3f(0.3f, 0.2f, 10.0f), Vector3f(0, 0, -1));
    ASSERT_TRUE(pTool->HasQueryResult());
    // The hit lies on a flat facet, slightly inside the unit sphere, so it gets a wider tolerance
    // than the vertex below, which was placed on the sphere itself.
    EXPECT_NEAR(pTool->GetQueryFrame().GetOrigin().Length(), 1.0f, 1e-3f);
    EXPECT_NEAR(pTool->GetNearestVertexPosition().Length(), 1.0f, 1e-5f);
    // Rings are pi / 500, about 0.0063, apart and the segments are closer still at this height, so
    // the nearest corner must be well within 0.01 of the hit.
    EXPECT_LT((pTool->GetNearestVertexPosition() - pTool->GetQueryFrame().GetOrigin()).Length(), 0.01f);
    // Unit sphere: |mean curvature| near 1.
    EXPECT_NEAR(std::fabs(Float(*pTool, fc::MeshQueryTool::kVertexMeanCurvature)), 1.0f, 0.05f);
}

TEST_F(MeshQueryToolTest, TheResultsCannotBeSetThroughTheParameters)
{
    auto pTool = Start(MakeObject(OneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    ASSERT_NE(pTool, nullptr);
    PickDown(*pTool, 0.2f, 0.2f);
    // The baselines are taken after the pick, so that the pick's own signal does not count against
    // the attempts below.
    const size_t nEntries = m_Rig.pHistory->GetSize();
    const int nSignals = m_nQuerySignals;
    const char* pInts[] = {fc::MeshQueryTool::kVertexID, fc::MeshQueryTool::kEdgeID, fc::MeshQueryTool::kTriangleID,
                           fc::MeshQueryTool::kGroupID};
    for (const char* p : pInts) {
        const int nBefore = Int(*pTool, p);
        // The offset makes sure the attempted value differs from the current one; otherwise an
        // accepted write would go unnoticed.
        pTool->GetParameterSet()->SetIntValue(p, nBefore + 5);
        EXPECT_EQ(Int(*pTool, p), nBefore) << p;
    }
    const char* pFloats[] = {fc::MeshQueryTool::kTriAspectRatio,      fc::MeshQueryTool::kTriMinAngle,
                             fc::MeshQueryTool::kTriMaxAngle,         fc::MeshQueryTool::kVertexGaussCurvature,
                             fc::MeshQueryTool::kVertexMeanCurvature, fc::MeshQueryTool::kColorInvalidRange};
    for (const char* p : pFloats) {
        const float fBefore = Float(*pTool, p);
        pTool->GetParameterSet()->SetFloatValue(p, fBefore + 7.0f);
        EXPECT_EQ(Float(*pTool, p), fBefore) << p;
    }
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
    EXPECT_EQ(m_nQuerySignals, nSignals);
}

TEST_F(MeshQueryToolTest, AColourEditRecordsAndSignalsOnlyARealChangeOfAnActiveTool)
{
    auto pTool = Start(MakeObject(OneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    ASSERT_NE(pTool, nullptr);
    struct Case
    {
        const char* pName;
        float fDefault;
    } cases[] = {{fc::MeshQueryTool::kColorMinInteriorAngle, 15},
                 {fc::MeshQueryTool::kColorMaxInteriorAngle, 165},
                 {fc::MeshQueryTool::kColorMinCurvature, 50},
                 {fc::MeshQueryTool::kColorMaxCurvature, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(Float(*pTool, c.pName), c.fDefault);
        // The current value: nothing.
        const size_t nEntries = m_Rig.pHistory->GetSize();
        // Writing the value already held must leave nothing for the checkpoint to record, so both
        // the signal count and the history size stay as they were.
        pTool->GetParameterSet()->SetFloatValue(c.pName, c.fDefault);
        pTool->NotifyPotentialStateCheckpoint();
        EXPECT_EQ(m_nColorSignals, 0);
        EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
    }
    // A real change: one signal, and the checkpoint makes it one undo step.
    pTool->Update();
    pTool->GetParameterSet()->SetFloatValue(fc::MeshQueryTool::kColorMinInteriorAngle, 20.0f);
    EXPECT_EQ(m_nColorSignals, 1);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kColorMinInteriorAngle), 20.0f);
    // The signal comes with the edit itself, while the history entry appears only at the
    // checkpoint, so the size is read between the two.
    const size_t nBefore = m_Rig.pHistory->GetSize();
    pTool->NotifyPotentialStateCheckpoint();
    EXPECT_GT(m_Rig.pHistory->GetSize(), nBefore);
    // Undo and redo each change the colours once more, so the map follows.
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kColorMinInteriorAngle), 15.0f);
    EXPECT_EQ(m_nColorSignals, 2);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kColorMinInteriorAngle), 20.0f);
    EXPECT_EQ(m_nColorSignals, 3);

    // The colour mode signals too.
    m_nColorSignals = 0;
    pTool->SetColorMode(2);
    EXPECT_EQ(m_nColorSignals, 1);
    // Setting the mode a second time is no change, so the count stays at 1.
    pTool->SetColorMode(2);
    EXPECT_EQ(m_nColorSignals, 1);

    // Inactive: ignored.
    pTool->Deactivate();
    // Read after Deactivate, so its own history entry is already in the baseline.
    const size_t nEntries = m_Rig.pHistory->GetSize();
    // Each call below would be a real change if it were accepted: 9 against 5, mode 4 against 2,
    // snap 1 against 0. The reset would also signal, because the redo left the minimum angle at 20
    // instead of 15.
    pTool->SetColorMaxCurvature(9.0f);
    pTool->SetColorMode(4);
    pTool->SetSnapMode(1);
    pTool->ResetToDefaults();
    EXPECT_EQ(pTool->GetColorMode(), 2);
    EXPECT_EQ(pTool->GetSnapMode(), 0);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kColorMaxCurvature), 5.0f);
    EXPECT_EQ(m_nColorSignals, 1);
    // Deactivate itself pushed the one node.
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nEntries);
}

TEST_F(MeshQueryToolTest, ResetRestoresTheFourRangesAndSignalsOnce)
{
    auto pTool = Start(MakeObject(OneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    ASSERT_NE(pTool, nullptr);
    pTool->SetColorMinInteriorAngle(1.0f);
    pTool->SetColorMaxInteriorAngle(2.0f);
    pTool->SetColorMinCurvature(3.0f);
    pTool->SetColorMaxCurvature(4.0f);
    // The four setters above move every range off its default and signal for themselves; clearing
    // the count here leaves only the reset, which must signal once and not once per value.
    m_nColorSignals = 0;
    pTool->ResetToDefaults();
    EXPECT_EQ(m_nColorSignals, 1);
    float a, b, c, d;
    pTool->GetInteriorAngleRange(a, b);
    pTool->GetCurvatureRange(c, d);
    // The default curvature range is 50 to 5, with the minimum above the maximum, so code that
    // reads these pairs must not assume they are ordered.
    EXPECT_EQ(std::vector<float>({a, b, c, d}), std::vector<float>({15.0f, 165.0f, 50.0f, 5.0f}));
}

TEST_F(MeshQueryToolTest, SnapModesMoveTheFrameToACornerOrASideAndAnyOtherValueDoesNot)
{
    // A tilted triangle so that the normal is not an axis.
    auto pTool = Start(MakeObject(OneTriangle({0, 0, 0}, {4, 0, 1}, {0, 4, 1})));
    ASSERT_NE(pTool, nullptr);
    const xgm::VFTriangleMesh& mesh = *pTool->GetTargetSO()->GetSurface()->GetMesh();
    const Vector3f n = mesh.GetTriNormal(0);
    struct Case
    {
        int nSnap;
        // The triangle lies in the plane z = (x + y) / 4, so a pick at (1, 0.5) hits at z = 0.375.
        // Projected on side (4, 0, 1), the hit gives 4 * 1 + 1 * 0.375 = 4.375 over a squared
        // length of 17, about 0.257 of the way along. That side is about 0.51 from the hit, the
        // next nearest about 1.03.
        Vector3f vExpected;
    } cases[] = {
        {0, Vector3f(1.0f, 0.5f, 0.375f)},  // the hit itself
        {1, Vector3f(0, 0, 0)},             // the nearest corner
        {2, Vector3f(4, 0, 1) * (4.375f / 17.0f)},  // the nearest point of side (0 - 1)
        {3, Vector3f(1.0f, 0.5f, 0.375f)},  // not a mode: no snap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSnap);
        // The mode is set before the pick, because the frame is compared as the pick leaves it.
        // The value 3 is stored and returned unchanged, yet places the frame as 0 does.
        pTool->SetSnapMode(c.nSnap);
        EXPECT_EQ(pTool->GetSnapMode(), c.nSnap);
        PickDown(*pTool, 1.0f, 0.5f);
        ASSERT_TRUE(pTool->IsQueryValid());
        const Vector3f o = pTool->GetQueryFrame().GetOrigin();
        EXPECT_NEAR((o - c.vExpected).Length(), 0.0f, 1e-4f);
        // Without a snap the frame's third axis must follow the triangle's normal; for unit
        // vectors a dot product of 1 means the same direction. For the snapped frames only the
        // origin is checked.
        if (c.nSnap == 0 || c.nSnap == 3) {
            EXPECT_NEAR(pTool->GetQueryFrame().GetAxis(2).Dot(n), 1.0f, 1e-4f);
        }
    }
}

TEST_F(MeshQueryToolTest, AMissClearsTheQueryWithoutNotifying)
{
    auto pTool = Start(MakeObject(OneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0})));
    ASSERT_NE(pTool, nullptr);
    // A hit comes first, so that the miss has real results to clear.
    PickDown(*pTool, 0.2f, 0.2f);
    ASSERT_TRUE(pTool->HasQueryResult());
    const int nSignals = m_nQuerySignals;
    PickDown(*pTool, 5.0f, 5.0f);
    EXPECT_FALSE(pTool->IsQueryValid());
    EXPECT_FALSE(pTool->HasQueryResult());
    // The values that stand for no result differ by kind: -1 for ids, 0 for the aspect ratio and
    // -999 for the curvatures.
    EXPECT_EQ(Int(*pTool, fc::MeshQueryTool::kTriangleID), -1);
    EXPECT_EQ(Int(*pTool, fc::MeshQueryTool::kVertexID), -1);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kTriAspectRatio), 0.0f);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kVertexGaussCurvature), -999.0f);
    EXPECT_EQ(Float(*pTool, fc::MeshQueryTool::kVertexMeanCurvature), -999.0f);
    // A listener to the query signal is not told of a miss; code that needs to know must ask
    // IsQueryValid after the pick.
    EXPECT_EQ(m_nQuerySignals, nSignals);
}

TEST_F(MeshQueryToolTest, ActivationRecordsNodesWhoseApplyChangesNothing)
{
    auto pObject = MakeObject(OneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    m_Rig.pScene->AddSceneObject(pObject, true);
    // The owner must be read before Start, since activation makes the tool the owner; the last
    // check compares against this value.
    const void* pOwner = pObject->GetOwner();
    auto pTool = Start(pObject);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pObject->GetOwner(), pTool.get());
    EXPECT_EQ(pTool->GetType(), ToolTypeId::MeshQuery);
    EXPECT_EQ(pTool->GetTypeName(), "Query");
    EXPECT_TRUE(pTool->IsTransient());
    EXPECT_EQ(pTool->GetAcceptAction(), 8);
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    const std::vector<std::string> v = m_Rig.Entries();
    EXPECT_EQ(std::count(v.begin(), v.end(), "[MeshQueryTool - ActivationChanged (Activated)]"), 1);
    // The mode and the picked triangle give the tool state that a node could disturb: a cleared
    // query, for instance, would report another triangle id.
    pTool->SetColorMode(5);
    PickDown(*pTool, 0.2f, 0.2f);
    const unsigned nTri = pTool->GetTriangleID();
    for (bool bActivated : {true, false}) {
        // The nodes are built by hand and not taken from the history, so both kinds can be applied
        // in both directions while the tool stays active.
        MeshQueryToolActivationChangedHistoryNode node(bActivated);
        EXPECT_EQ(node.Describe(), std::string("[MeshQueryTool - ActivationChanged (") +
                                       (bActivated ? "Activated" : "Deactivated") + ")]");
        EXPECT_EQ(node.GetType(), 1);
        for (bool bRedo : {true, false}) {
            node.Apply(pTool, bRedo);
            EXPECT_EQ(pTool->GetColorMode(), 5);
            EXPECT_EQ(pTool->GetTriangleID(), nTri);
            EXPECT_TRUE(pTool->IsActive());
        }
    }
    // Ending the tool releases the object's owner stack.
    m_Rig.pManager->CancelActiveTool();
    const std::vector<std::string> after = m_Rig.Entries();
    EXPECT_EQ(std::count(after.begin(), after.end(), "[MeshQueryTool - ActivationChanged (Deactivated)]"), 1);
    EXPECT_EQ(pObject->GetOwner(), pOwner);
}

TEST_F(MeshQueryToolTest, OnlyOneSelectedMeshBuildsTheTool)
{
    MeshQueryToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    using S = ToolSelectionSummary;
    // One selected object is required. An active tool blocks the build unless it is transient, and
    // with HasSelection set as well even a transient one blocks it.
    struct Case
    {
        int nSelected, nFlags;
        bool bExpected;
    } cases[] = {
        {1, 0, true},
        {1, S::ToolActive | S::ToolTransient, true},
        {1, S::ToolActive, false},
        {1, S::ToolActive | S::ToolTransient | S::HasSelection, false},
        {0, 0, false},
        {2, 0, false},
    };
    for (const Case& c : cases) {
        S summary;
        summary.selectedCount = c.nSelected;
        summary.stateFlags = c.nFlags;
        EXPECT_EQ(builder.CanBuild(summary), c.bExpected) << c.nSelected << " " << c.nFlags;
    }
    std::shared_ptr<Tool> pTool;
    // One object that is not a mesh: the builder refuses it by leaving the output pointer null, so
    // a caller must check the pointer after Build.
    builder.Build(pTool, m_Rig.pManager, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
