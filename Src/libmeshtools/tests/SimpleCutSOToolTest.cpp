// Plane Cut on a whole object in a real tool manager: the values activation
// gives, the parameter table's edge cases (out-of-range types, normal,
// world origin under a scaled scene transform), which selections build the
// tool, cancel, accept with the new face groups handed to the manager, and
// one undo giving the mesh back byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/SimpleCutSOTool.h"
#include "ManagerTestUtil.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace fc {
namespace test {
namespace {

using Wm4::Vector3f;

// Runs the plane cut tool on a unit sphere whose centre is away from the origin, so a plane left
// at the origin would be noticed. The fixture registers the tool's builder in a fresh rig for each
// test and adds the sphere to the scene; Start then activates the tool on an explicit object list.
// Tests write through the parameter table and read both the table and the operator, since one can
// be right while the other is stale. Changes to the mesh are judged by comparing whole snapshots.
std::shared_ptr<MeshSO> MakeSphereAt(const Vector3f& vCentre)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 10;
    sphere.m_nSlices = 14;
    sphere.Generate(*pSurface->GetMesh());
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) + vCentre);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Checks each component with a non-fatal expectation, so one call can report up to three failures
// under the same label.
void ExpectNear(const Vector3f& a, const Vector3f& b, const char* pWhat, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a[0], b[0], fTolerance) << pWhat;
    EXPECT_NEAR(a[1], b[1], fTolerance) << pWhat;
    EXPECT_NEAR(a[2], b[2], fTolerance) << pWhat;
}

class SimpleCutSOToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        // The id is reserved first and the builder attached to it after that, as ShellRig does
        // too.
        registry.ReserveID(SimpleCutSOTool::TypeID);
        registry.RegisterBuilder(SimpleCutSOTool::TypeID, std::make_shared<SimpleCutSOToolBuilder>());
        m_pSphere = MakeSphereAt(Vector3f(0.5f, 2.0f, -1.0f));
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    std::shared_ptr<SimpleCutSOTool> Start(const ToolManager::ObjectList& vObjects)
    {
        // The guard separates what is already in the history from the activation, so an undo in a
        // test does not reach back into the setup.
        m_Rig.pHistory->PushInteractionGuard();
        // Null when the builder refuses the objects, which the selection test relies on.
        return std::dynamic_pointer_cast<SimpleCutSOTool>(m_Rig.Activate(SimpleCutSOTool::TypeID, vObjects));
    }

    Vector3f VectorValue(Tool& tool, const char* pKey) const
    {
        // A missing key fails the expectation and returns this zero vector, so the test goes on to
        // its other checks.
        Vector3f v(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(tool.GetParameterSet()->GetVector3fValue(pKey, v)) << pKey;
        return v;
    }
    int IntValue(Tool& tool, const char* pKey) const
    {
        // No case here expects -1, so a value that was not read cannot pass for a right one.
        int n = -1;
        EXPECT_TRUE(tool.GetParameterSet()->GetIntValue(pKey, n)) << pKey;
        return n;
    }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
};

TEST_F(SimpleCutSOToolTest, ActivationPutsAHorizontalPlaneThroughTheBoxCentre)
{
    auto pTool = Start({m_pSphere});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::SimpleCutSO);
    EXPECT_EQ(pTool->GetTypeName(), "SimpleCutSO");
    Wm4::AxisAlignedBox3f box;
    m_pSphere->GetSurface()->GetMesh()->GetBounds(box);
    // Worked out from the mesh and not from the constants in SetUp, because a faceted sphere need
    // not reach its full radius on every axis.
    const Vector3f vCentre(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                           0.5f * (box.Min[2] + box.Max[2]));
    EXPECT_EQ(IntValue(*pTool, ISurfaceCut::kCutType), 0);
    EXPECT_EQ(IntValue(*pTool, ISurfaceCut::kFillType), 3);
    ExpectNear(VectorValue(*pTool, ITransformable::kNormal), Vector3f(0, 1, 0), "normal");
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vCentre, "origin");
    Wm4::Matrix3f R;
    ASSERT_TRUE(pTool->GetParameterSet()->GetMatrix3fValue(ITransformable::kRotation, R));
    // Exact, with no tolerance: the default normal (0, 1, 0) is the axis the rotation starts from,
    // so nothing has to be turned.
    EXPECT_EQ(R, Wm4::Matrix3f::IDENTITY);
    ExpectNear(pTool->GetPlaneCut()->GetPlaneFrame().GetOrigin(), vCentre, "the operator's plane");
    EXPECT_EQ(pTool->GetTargetObject(), m_pSphere);
    EXPECT_EQ(m_pSphere->GetOwner(), pTool.get()) << "the tool's renderer draws the object";
    const std::vector<std::string> vEntries = m_Rig.Entries();
    EXPECT_NE(std::find(vEntries.begin(), vEntries.end(), "[SimpleCutSOTool - ActivationChanged (Activated)]"),
              vEntries.end());
}

TEST_F(SimpleCutSOToolTest, OutOfRangeTypesAreStoredButReachTheOperatorAsZero)
{
    auto pTool = Start({m_pSphere});
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    struct Case
    {
        const char* pName;
        int nValue;
        int nOperator;
    };
    // The table keeps what was written while the operator gets 0 for a value out of range: cut
    // type 7 reads back as 7 but arrives as 0, and fill type 4 arrives as 4 but 5 as 0. The order
    // matters, because the last case leaves the fill type at 2 for the check after the loop.
    for (const Case c :
         {Case{ISurfaceCut::kCutType, 7, 0}, Case{ISurfaceCut::kCutType, 1, 1}, Case{ISurfaceCut::kCutType, -2, 0},
          Case{ISurfaceCut::kFillType, 4, 4}, Case{ISurfaceCut::kFillType, 5, 0}, Case{ISurfaceCut::kFillType, 2, 2}}) {
        SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.nValue));
        ASSERT_TRUE(set.SetIntValue(c.pName, c.nValue));
        EXPECT_EQ(IntValue(*pTool, c.pName), c.nValue);
        const xgm::MeshPlaneCut& op = *pTool->GetPlaneCut();
        // Wrapping the name in std::string compares the text and not the pointers.
        EXPECT_EQ(std::string(c.pName) == ISurfaceCut::kCutType ? op.GetCutType() : op.GetFillType(), c.nOperator);
    }
    // The current value again records nothing.
    pTool->NotifyPotentialStateCheckpoint();
    // Measured after a checkpoint, so the changes made in the loop are already dealt with and
    // cannot add an entry later.
    const uint32_t nSize = m_Rig.pHistory->GetSize();
    ASSERT_TRUE(set.SetIntValue(ISurfaceCut::kFillType, 2));
    // Gives a wrongly noted change the chance to reach the history; without it the sizes would
    // match too easily.
    pTool->NotifyPotentialStateCheckpoint();
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSize);
}

TEST_F(SimpleCutSOToolTest, NormalAndWorldOriginMapOntoThePlane)
{
    // World to scene: scale 10 and a shift.
    const xgm::XForm3d sceneTransform(Wm4::Vector3d(1.0, 2.0, 3.0), 10.0, Wm4::Matrix3d::IDENTITY,
                                      Wm4::Vector3d::ZERO);
    // Set before the tool starts, so activation already sees the scaled scene.
    m_Rig.pScene->SetSceneTransform(sceneTransform);
    auto pTool = Start({m_pSphere});
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();

    ASSERT_TRUE(set.SetVector3fValue(ITransformable::kNormal, Vector3f(1, 0, 0)));
    Wm4::Matrix3f R;
    ASSERT_TRUE(set.GetMatrix3fValue(ITransformable::kRotation, R));
    // Checks only where the one axis goes. Many rotations turn (0, 1, 0) onto the normal,
    // differing by a spin about it, and the test leaves that open.
    ExpectNear(R * Vector3f(0, 1, 0), Vector3f(1, 0, 0), "the rotation turns (0, 1, 0) onto the normal");
    // The operator's frame carries the normal on its z axis, while the rotation parameter is
    // measured from y.
    ExpectNear(pTool->GetPlaneCut()->GetPlaneFrame().GetZAxis(), Vector3f(1, 0, 0), "the operator's normal");

    // These fractions are exact in binary, so any difference comes from the conversion and not
    // from the input.
    const Vector3f vWorld(0.25f, -0.5f, 0.125f);
    ASSERT_TRUE(set.SetVector3fValue(ITransformable::kOriginWorld, vWorld));
    ExpectNear(VectorValue(*pTool, ITransformable::kOriginWorld), vWorld, "originWorld reads back", 1e-5f);
    const Wm4::Vector3d s = sceneTransform.TransformPoint(Wm4::Vector3d(vWorld[0], vWorld[1], vWorld[2]));
    // The tolerance is ten times wider than for the world point, because the scale of 10 turns an
    // error of 1e-5 there into 1e-4 here.
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin),
               Vector3f(static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])),
               "origin is the world point in scene coordinates", 1e-4f);
    ExpectNear(pTool->GetPlaneCut()->GetPlaneFrame().GetOrigin(), VectorValue(*pTool, ITransformable::kOrigin),
               "the plane");
}

TEST_F(SimpleCutSOToolTest, OnlyOneSelectedMeshObjectBuildsTheTool)
{
    auto pOther = MakeSphereAt(Vector3f(5, 0, 0));
    m_Rig.pScene->AddSceneObject(pOther, false);
    auto pPivot = std::make_shared<PivotSO>();
    m_Rig.pScene->AddSceneObject(pPivot, false);
    // Two meshes, no mesh, and a mesh with a pivot: the last shows that an unsuitable extra object
    // is not simply skipped.
    const std::vector<ToolManager::ObjectList> refused = {{m_pSphere, pOther}, {pPivot}, {m_pSphere, pPivot}};
    for (const ToolManager::ObjectList& vObjects : refused) {
        EXPECT_EQ(Start(vObjects), nullptr);
        EXPECT_EQ(m_Rig.pManager->GetActiveTool(), nullptr);
    }
    // Comes last because it leaves a tool active, which the check for no active tool above would
    // trip over.
    EXPECT_NE(Start({pOther}), nullptr);
}

TEST_F(SimpleCutSOToolTest, CancelLeavesTheObjectAndAcceptIsUndoneExactly)
{
    xgm::GSurface& surface = *m_pSphere->GetSurface();
    const changetest::Snapshot before = changetest::TakeSnapshot(surface);
    auto pTool = Start({m_pSphere});
    ASSERT_NE(pTool, nullptr);
    // Puts the plane 0.3 above the sphere's centre, well inside its radius of 1, so there is a
    // real cut to throw away.
    pTool->GetParameterSet()->SetVector3fValue(ITransformable::kOrigin, Vector3f(0.5f, 2.3f, -1.0f));
    pTool->ITransformable_EndInteraction();
    m_Rig.pManager->CancelActiveTool();
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
    EXPECT_EQ(m_pSphere->GetOwner(), m_Rig.pScene.get()) << "the object goes back to the scene";

    // Starting again on the same object also shows that cancel released it.
    pTool = Start({m_pSphere});
    ASSERT_NE(pTool, nullptr);
    pTool->GetParameterSet()->SetVector3fValue(ITransformable::kOrigin, Vector3f(0.5f, 2.3f, -1.0f));
    pTool->ITransformable_EndInteraction();
    // Taken just before accept, so the check does not depend on the list being empty.
    const size_t nGroupsBefore = m_Rig.pManager->GetNewGroupIDs().size();
    m_Rig.pManager->AcceptActiveTool();
    // pTool holds a shared reference, so the tool can still be asked after the manager has closed
    // it.
    ASSERT_NE(pTool->GetLastChange(), nullptr);
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // The normal is still (0, 1, 0), so what lies above y = 2.3 is kept. The small allowance
        // covers rounding in the new vertices on the plane.
        EXPECT_GE(mesh.GetVertexRef(*it).Y(), 2.3f - 1e-4f) << "no vertex below the plane";
    }
    EXPECT_GT(m_Rig.pManager->GetNewGroupIDs().size(), nGroupsBefore) << "the cap's group reaches the manager";
    // Must be taken before the undo, as it is what the redo is measured against.
    const changetest::Snapshot after = changetest::TakeSnapshot(surface);

    m_Rig.pHistory->Undo(false);
    // The reference from the start of the test is still used here, so this also needs accept and
    // undo to edit the surface in place.
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
    m_Rig.pHistory->Redo(false);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == after);
}

}  // namespace
}  // namespace test
}  // namespace fc
