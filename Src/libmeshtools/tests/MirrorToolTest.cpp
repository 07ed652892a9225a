// The mirror tool in a real tool manager: the plane activation gives, the
// normal's rotation, the origin threshold, plane edits as undo steps inside
// the tool, which selections build it, cancel, accept with one undo giving
// the mesh and its UV layers back exactly, and an accept that would empty the
// object refused with nothing changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/MirrorTool.h"
#include "ManagerTestUtil.h"
#include "MirrorTestMeshes.h"
#include "Operators/MeshMirror.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// Compares component by component; a tolerance of 0 demands exactly equal values, which the tests
// use where a vector must not have moved at all.
void ExpectNear(const Vector3f& a, const Vector3f& b, const char* pWhat, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], fTolerance) << pWhat;
    EXPECT_NEAR(a[1], b[1], fTolerance) << pWhat;
    EXPECT_NEAR(a[2], b[2], fTolerance) << pWhat;
}

// Each test gets its own manager rig with the mirror tool registered and one sphere in the scene.
// The sphere is centred at x = 0.4 with radius 1, so the plane x = 0 cuts it off-centre and leaves
// unequal parts on the two sides.
class MirrorToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        // The type ID has to be known to the registry, with its builder, before Start can activate
        // the tool through it.
        registry.ReserveID(MirrorTool::TypeID);
        registry.RegisterBuilder(MirrorTool::TypeID, std::make_shared<MirrorToolBuilder>());
        auto pSurface = xgm::mirrortest::MakeIcosphere(Vector3f(0.4f, 1.0f, -2.0f), 1.0f, 3);
        xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::vector<int> vCharts;
        // One chart number per triangle ID, chosen by the height of the triangle's first corner:
        // above y = 1, the sphere's centre, is chart 1, the rest chart 0. The UV layer thus has
        // two charts, which gives the undo checks more than a single patch to compare.
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            Vector3f c[3];
            mesh.GetTriVertices(t, c);
            vCharts.push_back(c[0].Y() > 1.0f ? 1 : 0);
        }
        changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(0, true), vCharts, 0);
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pObject, true);
    }

    // Gives null both when activation yields no tool and when it yields a tool of another type, so
    // callers check the result before using it.
    std::shared_ptr<MirrorTool> Start(const ToolManager::ObjectList& vObjects)
    {
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<MirrorTool>(m_Rig.Activate(MirrorTool::TypeID, vObjects));
    }

    // A failed read is reported under its key but does not stop the test; the caller then goes on
    // with whatever v holds, which starts as zero.
    Vector3f VectorValue(Tool& tool, const char* pKey) const
    {
        Vector3f v(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(tool.GetParameterSet()->GetVector3fValue(pKey, v)) << pKey;
        return v;
    }
    Wm4::Matrix3f Rotation(Tool& tool) const
    {
        Wm4::Matrix3f R;
        EXPECT_TRUE(tool.GetParameterSet()->GetMatrix3fValue(ITransformable::kRotation, R));
        return R;
    }
    // Counts entries whose whole text equals sText; a partial match does not count.
    size_t CountEntries(const std::string& sText) const
    {
        const std::vector<std::string> v = m_Rig.Entries();
        return static_cast<size_t>(std::count(v.begin(), v.end(), sText));
    }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pObject;
};

TEST_F(MirrorToolTest, ActivationPutsThePlaneXEqualsZeroThroughTheBoxCentre)
{
    auto pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Mirror);
    EXPECT_EQ(pTool->GetTypeName(), "Mirror");
    Wm4::AxisAlignedBox3f box;
    m_pObject->GetSurface()->GetMesh()->GetBounds(box);
    ExpectNear(VectorValue(*pTool, ITransformable::kNormal), Vector3f(1, 0, 0), "normal");
    EXPECT_EQ(Rotation(*pTool), Wm4::Matrix3f::IDENTITY);
    // Only y and z come from the box centre. The box is centred near x = 0.4, yet the expected
    // origin has x = 0, so for this sphere it is about (0, 1, -2).
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin),
               Vector3f(0.0f, 0.5f * (box.Min[1] + box.Max[1]), 0.5f * (box.Min[2] + box.Max[2])), "origin");
    // While the tool is active it owns the object in place of the scene.
    EXPECT_EQ(m_pObject->GetOwner(), pTool.get());
    EXPECT_EQ(CountEntries("[MirrorTool - ActivationChanged (Activated)]"), 1u);
    EXPECT_EQ(pTool->GetTargetObject(), m_pObject);
    EXPECT_TRUE(pTool->ValidateMirror());
    EXPECT_GT(pTool->GetMirrorResultMesh()->GetTriangleCount(), 0u) << "the preview's band";
}

TEST_F(MirrorToolTest, TheNormalTurnsThePlaneAndKeepsTheOrigin)
{
    auto pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    const Vector3f vOrigin = VectorValue(*pTool, ITransformable::kOrigin);
    // The inputs cover a quarter turn, a normal that is not of unit length, and the exact opposite
    // of the starting normal, where the cross product with (1, 0, 0) vanishes and gives no
    // rotation axis.
    for (const Vector3f& n : {Vector3f(0, 1, 0), Vector3f(0, 0, -3), Vector3f(-1, 0, 0)}) {
        ASSERT_TRUE(pTool->GetParameterSet()->SetVector3fValue(ITransformable::kNormal, n));
        Vector3f u = n;
        u.Normalize();
        ExpectNear(Rotation(*pTool) * Vector3f(1, 0, 0), u, "the rotation turns (1, 0, 0) onto the normal");
        ExpectNear(VectorValue(*pTool, ITransformable::kNormal), u, "normal reads back");
        // The tool's rotation carries the normal on its x axis, while the operator's frame carries
        // it on its z axis; both must agree after an edit.
        ExpectNear(pTool->GetMirror()->GetPlaneFrame().GetZAxis(), u, "the operator's plane");
        ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vOrigin, "origin unchanged", 0.0f);
    }
}

TEST_F(MirrorToolTest, PlaneEditsAreUndoStepsInsideTheTool)
{
    auto pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    m_Rig.pHistory->PushInteractionGuard();  // as the command that started it does
    const Vector3f vOrigin = pTool->ITransformable_GetOrigin();
    const char* pNode = "[MirrorTool - ParamsChanged]";

    // Within the threshold, or no edit at all: nothing is recorded.
    const uint32_t nSize = m_Rig.pHistory->GetSize();
    // The move of 2e-4 is dropped by the setter itself, so the origin stays exactly equal and
    // neither checkpoint finds anything to record.
    pTool->ITransformable_SetOrigin(vOrigin + Vector3f(2e-4f, 0, 0));
    pTool->ITransformable_EndInteraction();
    pTool->ITransformable_EndInteraction();
    ExpectNear(pTool->ITransformable_GetOrigin(), vOrigin, "a tiny move is ignored", 0.0f);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSize);

    // An edit and a checkpoint: one node, whose undo puts origin and rotation back.
    pTool->ITransformable_SetOrigin(vOrigin + Vector3f(0.1f, 0.2f, 0));
    // The origin and the normal are both changed before the checkpoint, so they share one history
    // node and a single undo must restore both.
    ASSERT_TRUE(pTool->GetParameterSet()->SetVector3fValue(ITransformable::kNormal, Vector3f(0, 1, 0)));
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(CountEntries(pNode), 1u);
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(CountEntries(pNode), 1u) << "a checkpoint without an edit records nothing";
    // Kept for the comparison after redo, which is exact.
    const Wm4::Matrix3f mEdited = Rotation(*pTool);

    m_Rig.pHistory->Undo(false);
    ExpectNear(pTool->ITransformable_GetOrigin(), vOrigin, "undo: origin", 0.0f);
    EXPECT_EQ(Rotation(*pTool), Wm4::Matrix3f::IDENTITY);
    // Restoring the parameters is not enough: the operator computes with its own plane frame,
    // which has to follow the undo too.
    ExpectNear(pTool->GetMirror()->GetPlaneFrame().GetZAxis(), Vector3f(1, 0, 0), "undo: the operator's plane");
    m_Rig.pHistory->Redo(false);
    ExpectNear(pTool->ITransformable_GetOrigin(), vOrigin + Vector3f(0.1f, 0.2f, 0), "redo: origin", 0.0f);
    EXPECT_EQ(Rotation(*pTool), mEdited);
    EXPECT_EQ(CountEntries(pNode), 1u) << "undo and redo record nothing";

    // The panel's checkpoint records as the gizmo's does.
    pTool->ITransformable_SetOrigin(vOrigin);
    // This checkpoint arrives through the parameter set instead of a direct call. Redo left the
    // origin at an offset of (0.1, 0.2, 0), so setting it back is a real edit and the count goes
    // from 1 to 2.
    pTool->GetParameterSet()->NotifyPotentialStateCheckpoint(ITransformable::InterfaceName());
    EXPECT_EQ(CountEntries(pNode), 2u);
}

// Two meshes, a pivot alone and a mesh with a pivot must all give no tool. The single mesh at the
// end shows that the refusals come from the selection and not from the setup.
TEST_F(MirrorToolTest, OnlyOneSelectedMeshObjectBuildsTheTool)
{
    auto pOther = std::make_shared<MeshSO>();
    pOther->SetSurface(xgm::mirrortest::MakeIcosphere(Vector3f(5, 0, 0), 1.0f, 1));
    m_Rig.pScene->AddSceneObject(pOther, false);
    auto pPivot = std::make_shared<PivotSO>();
    m_Rig.pScene->AddSceneObject(pPivot, false);
    for (const ToolManager::ObjectList& vObjects :
         std::vector<ToolManager::ObjectList>{{m_pObject, pOther}, {pPivot}, {m_pObject, pPivot}}) {
        EXPECT_EQ(Start(vObjects), nullptr);
    }
    EXPECT_NE(Start({pOther}), nullptr);
}

TEST_F(MirrorToolTest, CancelLeavesTheObjectAndAcceptIsUndoneExactlyWithItsUVLayer)
{
    xgm::GSurface& surface = *m_pObject->GetSurface();
    // Taken before activation, so the comparison after cancelling also covers anything the tool
    // did to the surface while starting.
    const changetest::Snapshot before = changetest::TakeSnapshot(surface);
    auto pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    pTool->ITransformable_SetOrigin(Vector3f(0.2f, 1.0f, -2.0f));
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->CancelActiveTool();
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
    EXPECT_EQ(m_pObject->GetOwner(), m_Rig.pScene.get()) << "the object goes back to the scene";

    // A second activation gives a fresh tool, so this accept works with the default plane x = 0
    // and not with the one at 0.2 that was cancelled.
    pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    m_Rig.pManager->AcceptActiveTool();
    ASSERT_NE(pTool->GetLastChangeSet(), nullptr);
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    // An edge with a triangle on only one side is a boundary edge. A count of zero shows that the
    // kept part and its mirror image are joined along the plane without an open seam.
    size_t nBoundary = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        nBoundary += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    EXPECT_EQ(nBoundary, 0u);
    // Equal counts show that the triangles made by the mirror have UV triangles as well.
    EXPECT_EQ(surface.GetUVLayer(0, false)->GetTriangleCount(), mesh.GetTriangleCount());
    const changetest::Snapshot after = changetest::TakeSnapshot(surface);
    // Without a real change here, the undo comparison below would pass trivially.
    EXPECT_FALSE(after == before);

    m_Rig.pHistory->Undo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
    m_Rig.pHistory->Redo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == after);
}

// The mirror keeps the side the normal points to, here larger x, so a plane beyond the sphere
// leaves nothing to keep. The refusal must leave the tool active and usable, which the second half
// shows by accepting with the same instance.
TEST_F(MirrorToolTest, AcceptWithTheWholeObjectBehindThePlaneIsRefusedAndChangesNothing)
{
    xgm::GSurface& surface = *m_pObject->GetSurface();
    const changetest::Snapshot before = changetest::TakeSnapshot(surface);
    auto pTool = Start({m_pObject});
    ASSERT_NE(pTool, nullptr);
    // The sphere lies within x in [-0.6, 1.4]: with the plane at x = 3 it is all behind.
    pTool->ITransformable_SetOrigin(Vector3f(3.0f, 1.0f, -2.0f));
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.pManager->GetActiveTool(), pTool) << "the tool stays open";
    EXPECT_EQ(pTool->GetLastChangeSet(), nullptr);
    // Comparing the whole list also proves that the warning came once and that no other report
    // joined it.
    EXPECT_EQ(m_Rig.pErrors->vReports,
              std::vector<std::string>{"warning " + std::to_string(MirrorTool::WarningNothingAbovePlane)});
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);

    // The plane moved back across the object, the accept goes through.
    pTool->ITransformable_SetOrigin(Vector3f(0.0f, 1.0f, -2.0f));
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->AcceptActiveTool();
    ASSERT_NE(pTool->GetLastChangeSet(), nullptr);
    EXPECT_GT(surface.GetMesh()->GetTriangleCount(), 0u);
    // One undo is enough to bring the mesh back, although plane edits were also made while the
    // tool was open.
    m_Rig.pHistory->Undo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
}

}  // namespace
}  // namespace test
}  // namespace fc
