// The face transform and soft transform tools in a real tool manager on a
// sphere: their parameter tables after activation, the shared and per-region
// pivot, the values they keep where the operators clamp, setters while
// inactive, the suspension of refinement during a drag, the builders' rules,
// one undo step per drag, and accept followed by undo.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FaceVariationalMoveTool.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/MeshFacesTransform.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace test {
namespace {

// Each test gets a fresh rig with one sphere in its scene. The Start helper selects triangles with
// the face selection tool and activates the tool under test on that selection. The tests then
// write through the parameter table or the tool's own setters, and read back from both the tool
// and its operator, because the two can hold different values. A drag is a run of origin setter
// calls closed by ITransformable_EndInteraction, and the history checks depend on that closing
// call. Two template helpers run the same undo scenarios on both transform tools.
typedef std::set<unsigned> Triangles;
using Wm4::Vector3f;

// Builds an independent sphere on every call, so a test can also use it for a second mesh. The
// radius of 2 matters to the cap selectors, whose cut at 1.2 lies well inside it. Normals are
// estimated last because they are derived from the generated mesh.
std::shared_ptr<MeshSO> MakeSphereObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Compares by component with an absolute tolerance of 1e-5, which allows for float rounding at the
// small coordinates used here. The checks are non-fatal, so one call can report all three
// components, each with the label.
void ExpectNear(const Vector3f& a, const Vector3f& b, const char* pWhat)
{
    EXPECT_NEAR(a[0], b[0], 1e-5f) << pWhat;
    EXPECT_NEAR(a[1], b[1], 1e-5f) << pWhat;
    EXPECT_NEAR(a[2], b[2], 1e-5f) << pWhat;
}

class FaceTransformToolsTest : public ::testing::Test
{
protected:
    // Reserves each tool's ID before registering its builder. The selection tool is needed as well
    // as the two transform tools, because Start activates it first and the accept tests expect it
    // to come back.
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(FaceTransformTool::TypeID);
        registry.RegisterBuilder(FaceTransformTool::TypeID, std::make_shared<FaceTransformToolBuilder>());
        registry.ReserveID(FaceVariationalMoveTool::TypeID);
        registry.RegisterBuilder(FaceVariationalMoveTool::TypeID, std::make_shared<FaceVariationalMoveToolBuilder>());
        m_pSphere = MakeSphereObject();
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    // Returns the live mesh, not a copy. The accept tests hold this reference across the edit and
    // both undos, so they need the surface to keep the same mesh object.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pSphere->GetSurface()->GetMesh(); }

    /// Two caps, around +x and around -x.
    Triangles TwoCaps() const
    {
        // The two conditions cannot both hold, so the caps stay apart: x = 1.5 falls in one, x =
        // -1.5 in the other, and x = 0.5 in neither. The table test relies on this to get two
        // regions.
        return mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.X() > 1.2f || c.X() < -1.2f; });
    }
    Triangles OneCap() const
    {
        return mrtest::SelectWhere(Mesh(), [](const Vector3f& c) { return c.X() > 1.2f; });
    }

    // Selects the triangles, then activates tool nType with that selection as its initial input.
    // The result is null when the selection tool does not start or when the activated tool is not
    // a T, so callers must check it. The check here is an EXPECT with an explicit return because
    // gtest's ASSERT macros only work in functions returning void.
    template <class T>
    std::shared_ptr<T> Start(int nType, const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        // The selection has to be in place before the activation below, whose initializer takes it
        // from this tool.
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        // The restore action travels with the activation; the accept tests check its effect, a
        // selection tool that is active again with a non-empty selection.
        return std::dynamic_pointer_cast<T>(
            m_Rig.Activate(nType, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    // Reads through the parameter table rather than the tool's getter, so the key's binding is
    // tested too. A failed read records a test failure but does not stop the test.
    Vector3f VectorValue(Tool& tool, const char* pKey) const
    {
        Vector3f v(0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(tool.GetParameterSet()->GetVector3fValue(pKey, v)) << pKey;
        return v;
    }

    // Declared before the sphere, so it is destroyed after the fixture's own pointer to the sphere
    // is released.
    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
};

// The steps build on each other: the shared frame switches start from the translated state, and
// the reset starts from the changed harden value.
TEST_F(FaceTransformToolsTest, FaceTransformTableAfterActivation)
{
    auto pTool = Start<FaceTransformTool>(FaceTransformTool::TypeID, TwoCaps());
    ASSERT_NE(pTool, nullptr);
    xgm::MeshFacesTransform& op = *pTool->GetFacesTransform();
    ASSERT_EQ(op.GetTransformROIs().size(), 2u);
    ToolParameterSet& set = *pTool->GetParameterSet();

    // A copy taken before any move, so the later comparisons measure from the starting pivot.
    const Vector3f vShared = op.GetSharedFrameValue().GetOrigin();
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vShared, "origin starts at the shared pivot");
    ExpectNear(VectorValue(*pTool, ITransformable::kTranslation), Vector3f(0, 0, 0), "no translation yet");
    ExpectNear(VectorValue(*pTool, ITransformable::kScale), Vector3f(1, 1, 1), "unit scale");
    // Starts at a value that cannot match, so a read that writes nothing fails the check.
    int n = -1;
    EXPECT_TRUE(set.GetIntValue(ITransformable::kPivotFrameMode, n) && n == 1);
    bool b = false;
    EXPECT_TRUE(set.GetBooleanValue(IFaceTransform::kSharedFrame, b) && b);
    // b is still true from the check above, so this passes only if the read really wrote false.
    EXPECT_TRUE(set.GetBooleanValue(IFaceTransform::kFixBoundary, b) && !b);

    // "translation" moves the pivot and every region.
    ASSERT_TRUE(set.SetVector3fValue(ITransformable::kTranslation, Vector3f(1, 0, 0)));
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vShared + Vector3f(1, 0, 0),
               "origin follows the translation");
    // Indices 0 and 1 exist because the region count was asserted above.
    for (unsigned k = 0; k < 2; ++k) {
        ExpectNear(op.GetTranslation(k), Vector3f(1, 0, 0), "each region moves");
    }
    ExpectNear(VectorValue(*pTool, ITransformable::kTranslation), Vector3f(1, 0, 0), "translation reads back");

    // Without the shared frame the origin is region 0's pivot, then the shared one again.
    ASSERT_TRUE(set.SetBooleanValue(IFaceTransform::kSharedFrame, false));
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), op.GetTransformROIs()[0].Frame.GetOrigin(),
               "region 0's pivot");
    ASSERT_TRUE(set.SetBooleanValue(IFaceTransform::kSharedFrame, true));
    // The expected value is vShared without the earlier (1, 0, 0): after the switch away and back,
    // that translation no longer shows in the origin.
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vShared, "the shared pivot");

    // The tool keeps the harden value given; the operator clamps it.
    ASSERT_TRUE(set.SetFloatValue(IFaceTransform::kHarden, 3.0f));
    float f = 0.0f;
    EXPECT_TRUE(set.GetFloatValue(IFaceTransform::kHarden, f) && f == 3.0f);
    EXPECT_EQ(op.GetHarden(), 1.0f);

    // Harden has to go from 3 back to 0, while the shared frame flag was already true and has to
    // stay so.
    set.ResetToDefaults("IFaceTransform");
    EXPECT_TRUE(set.GetFloatValue(IFaceTransform::kHarden, f) && f == 0.0f);
    EXPECT_TRUE(set.GetBooleanValue(IFaceTransform::kSharedFrame, b) && b);
}

TEST_F(FaceTransformToolsTest, WritingTheOriginItHoldsRecordsNothing)
{
    auto pTool = Start<FaceTransformTool>(FaceTransformTool::TypeID, OneCap());
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    // Closes any change still open from the activation, so the size read next is a stable
    // baseline.
    set.NotifyPotentialStateCheckpoint("ITransformable");
    const uint32_t nBefore = m_Rig.pHistory->GetSize();
    ASSERT_TRUE(set.SetVector3fValue(ITransformable::kOrigin, VectorValue(*pTool, ITransformable::kOrigin)));
    // A change opened by the write would be recorded at this checkpoint and raise the history
    // size.
    set.NotifyPotentialStateCheckpoint("ITransformable");
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nBefore);
    EXPECT_FALSE(set.IsValuesChangeOpen());
}

// These tools are constructed directly and never activated, so they have no manager or target
// mesh.
TEST_F(FaceTransformToolsTest, TransformSettersWhileInactive)
{
    // The face transform ignores them; the soft transform takes them.
    FaceTransformTool faceTransform;
    faceTransform.ITransformable_SetOrigin(Vector3f(1, 2, 3));
    faceTransform.ITransformable_SetScale(Vector3f(2, 2, 2));
    // Half a radian about z: different from the identity, so an ignored write and an accepted one
    // give different results.
    Wm4::Matrix3f R(Vector3f(0, 0, 1), 0.5f);
    faceTransform.ITransformable_SetRotation(R);
    ExpectNear(faceTransform.ITransformable_GetOrigin(), Vector3f(0, 0, 0), "face transform origin");
    ExpectNear(faceTransform.ITransformable_GetScale(), Vector3f(1, 1, 1), "face transform scale");
    EXPECT_EQ(faceTransform.ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);
    faceTransform.SetHarden(0.5f);
    EXPECT_EQ(faceTransform.GetHarden(), 0.5f) << "harden works while inactive";

    FaceVariationalMoveTool soft;
    soft.ITransformable_SetOrigin(Vector3f(1, 2, 3));
    soft.ITransformable_SetScale(Vector3f(2, 2, 2));
    soft.ITransformable_SetRotation(R);
    ExpectNear(soft.ITransformable_GetOrigin(), Vector3f(1, 2, 3), "soft origin");
    ExpectNear(soft.ITransformable_GetScale(), Vector3f(2, 2, 2), "soft scale");
    EXPECT_EQ(soft.ITransformable_GetRotation(), R);
    // The flag stays true and, below, the frame mode stays 1, although the same inactive tool
    // accepted an origin, scale and rotation.
    soft.SetSharedFrame(false);
    EXPECT_TRUE(soft.GetSharedFrame()) << "shared frame needs an active tool";
    soft.ITransformable_SetFrameMode(0);
    EXPECT_EQ(soft.ITransformable_GetFrameMode(), 1);
}

TEST_F(FaceTransformToolsTest, BuildersRefuseTwoObjectsAndNonMeshes)
{
    // One row per selection state, with the answer expected from each builder. The third row is
    // where they differ: for one selected object that is not a mesh, the face transform refuses
    // and the soft transform accepts. That is why Build is tested separately below.
    struct Case
    {
        int nFlags;
        int nSelected;
        int nMeshes;
        bool bFaceTransform;
        bool bSoft;
    } cases[] = {
        {ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection, 1, 1, true, true},
        {ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection, 2, 2, false, false},
        {ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection, 1, 0, false, true},
        {ToolSelectionSummary::ToolActive, 1, 1, false, false},
        {0, 1, 1, false, false},
    };
    FaceTransformToolBuilder faceTransform;
    FaceVariationalMoveToolBuilder soft;
    for (const Case& c : cases) {
        ToolSelectionSummary summary;
        summary.stateFlags = c.nFlags;
        summary.selectedCount = c.nSelected;
        summary.meshCount = c.nMeshes;
        EXPECT_EQ(faceTransform.CanBuild(summary), c.bFaceTransform) << c.nSelected << " " << c.nMeshes;
        EXPECT_EQ(soft.CanBuild(summary), c.bSoft) << c.nSelected << " " << c.nMeshes;
    }
    // A non-mesh object gets no tool even where the soft transform's rule lets it through.
    std::shared_ptr<Tool> pTool;
    // pTool starts null and has to remain so through both calls; CanBuild is not consulted here.
    soft.Build(pTool, m_Rig.pManager, {std::make_shared<PivotSO>()});
    EXPECT_EQ(pTool, nullptr);
    faceTransform.Build(pTool, m_Rig.pManager, {m_pSphere, MakeSphereObject()});
    EXPECT_EQ(pTool, nullptr);
}

TEST_F(FaceTransformToolsTest, SoftTransformTableAndFalloff)
{
    auto pTool = Start<FaceVariationalMoveTool>(FaceVariationalMoveTool::TypeID, OneCap());
    ASSERT_NE(pTool, nullptr);
    xgm::MeshFacesVariationalMove& op = *pTool->GetVariationalMove();
    ToolParameterSet& set = *pTool->GetParameterSet();
    // The average loop edge length is the unit for the falloff checks: the default is 10 times it
    // and the operator's minimum is 1 times it. With m = 0.4 they would be 4.0 and 0.4. It must be
    // positive, or both would collapse to zero and prove nothing.
    const float m = op.GetAvgLoopEdgeLength();
    ASSERT_GT(m, 0.0f);
    float f = 0.0f;
    EXPECT_TRUE(set.GetFloatValue(fc::IFaceVariationalTransform::kFalloffDistance, f));
    EXPECT_FLOAT_EQ(f, 10.0f * m);

    ASSERT_TRUE(set.SetFloatValue(fc::IFaceVariationalTransform::kFalloffDistance, 0.0f));
    EXPECT_TRUE(set.GetFloatValue(fc::IFaceVariationalTransform::kFalloffDistance, f) && f == 0.0f);
    // The tool reports the 0 it was given while the operator works with m.
    EXPECT_FLOAT_EQ(op.GetFalloffDistance(), m);

    // Changes the scene units so that the world to scene scale is not 1; otherwise a missing
    // conversion would go unnoticed. With a scale of 0.5, a world distance of 4 would be stored as
    // 2.
    m_Rig.pScene->SetUnits(1, true);
    const double fScale = m_Rig.pManager->GetWorldToSceneScale();
    ASSERT_NE(fScale, 1.0);
    ASSERT_TRUE(set.SetFloatValue(fc::IFaceVariationalTransform::kFalloffDistanceWorld, 4.0f));
    EXPECT_FLOAT_EQ(pTool->GetFalloffDistance(), static_cast<float>(4.0 * fScale));

    const Vector3f vOrigin = VectorValue(*pTool, ITransformable::kOrigin);
    ASSERT_TRUE(set.SetVector3fValue(ITransformable::kTranslation, Vector3f(0, 0, 1)));
    ExpectNear(VectorValue(*pTool, ITransformable::kOrigin), vOrigin + Vector3f(0, 0, 1),
               "origin follows the translation");

    // Moves the transition type and the refine flag off their defaults, so the reset has something
    // to restore.
    set.SetIntValue(fc::IFaceVariationalTransform::kTransitionType, 2);
    set.SetBooleanValue(fc::IFaceVariationalTransform::kRefineMesh, true);
    set.ResetToDefaults(fc::IFaceVariationalTransform::InterfaceName());
    int n = -1;
    bool b = true;
    EXPECT_TRUE(set.GetIntValue(fc::IFaceVariationalTransform::kTransitionType, n) && n == 0);
    EXPECT_TRUE(set.GetIntValue(fc::IFaceVariationalTransform::kBoundaryContinuity, n) && n == 0);
    EXPECT_TRUE(set.GetBooleanValue(fc::IFaceVariationalTransform::kRefineMesh, b) && !b);
    EXPECT_TRUE(set.GetFloatValue(fc::IFaceVariationalTransform::kFalloffDistance, f));
    // The falloff returns to 10 times m, not to the world distance set earlier.
    EXPECT_FLOAT_EQ(f, 10.0f * m);
}

TEST_F(FaceTransformToolsTest, ADragSuspendsRefinementUntilItsCheckpoint)
{
    auto pTool = Start<FaceVariationalMoveTool>(FaceVariationalMoveTool::TypeID, OneCap());
    ASSERT_NE(pTool, nullptr);
    xgm::MeshFacesVariationalMove& op = *pTool->GetVariationalMove();
    ToolParameterSet& set = *pTool->GetParameterSet();
    ASSERT_TRUE(set.SetBooleanValue(fc::IFaceVariationalTransform::kRefineMesh, true));
    // Closes the change made by turning refinement on. The drags below depend on whether a change
    // is already open, so the test asserts a closed state first.
    set.NotifyPotentialStateCheckpoint(fc::IFaceVariationalTransform::InterfaceName());
    ASSERT_FALSE(set.IsValuesChangeOpen());
    ASSERT_TRUE(op.GetRefineMesh());

    // A drag that starts while a change is open does not suspend.
    pTool->BeginParameterEdit();
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Vector3f(0.1f, 0, 0));
    EXPECT_TRUE(op.GetRefineMesh());
    // Also closes the edit opened by BeginParameterEdit, so the next move starts with no change
    // open and can suspend.
    pTool->ITransformable_EndInteraction();

    // The first move of a drag turns refinement off; the copy stays set.
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Vector3f(0.5f, 0, 0));
    EXPECT_FALSE(op.GetRefineMesh());
    bool b = false;
    EXPECT_TRUE(set.GetBooleanValue(fc::IFaceVariationalTransform::kRefineMesh, b) && b);
    // A second move in the same drag must not turn refinement back on; only the end of the
    // interaction does.
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Vector3f(0.5f, 0, 0));
    EXPECT_FALSE(op.GetRefineMesh());
    pTool->ITransformable_EndInteraction();
    EXPECT_TRUE(op.GetRefineMesh());
    EXPECT_FALSE(pTool->IsRefinementSuspended());
}

// Each drag is one values node and one guard: undo after two drags returns to
// the end of the first.
template <class T>
void ExpectOneStepPerDrag(const std::shared_ptr<T>& pTool, ManagerRig& rig)
{
    // A fatal check in a helper leaves only the helper, which is enough because the callers do
    // nothing after it.
    ASSERT_NE(pTool, nullptr);
    const Vector3f vStart = pTool->ITransformable_GetOrigin();
    // Two moves per drag, so that recording each move separately would show. This drag ends at
    // vStart + (0.5, 0, 0) and the next at vFirst + (0, 1, 0).
    pTool->ITransformable_SetOrigin(vStart + Vector3f(0.25f, 0, 0));
    pTool->ITransformable_SetOrigin(vStart + Vector3f(0.5f, 0, 0));
    pTool->ITransformable_EndInteraction();
    const Vector3f vFirst = pTool->ITransformable_GetOrigin();
    const uint32_t nAfterFirst = rig.pHistory->GetSize();
    pTool->ITransformable_SetOrigin(vFirst + Vector3f(0, 0.5f, 0));
    pTool->ITransformable_SetOrigin(vFirst + Vector3f(0, 1.0f, 0));
    pTool->ITransformable_EndInteraction();
    EXPECT_EQ(rig.pHistory->GetSize(), nAfterFirst + 2) << "one values node and one guard";
    // A single undo must cross the whole second drag. If each move were its own step, the origin
    // would stop at vFirst + (0, 0.5, 0).
    rig.pHistory->Undo(false);
    ExpectNear(pTool->ITransformable_GetOrigin(), vFirst, "undo returns to the first drag's end");
    // Measured from the pivot at the start, so after the undo it is (0.5, 0, 0). This shows that
    // the operator was moved back too, not only the origin the tool reports.
    ExpectNear(pTool->GetFrameTranslation(), vFirst - vStart, "the operator follows");
}

TEST_F(FaceTransformToolsTest, EachDragIsOneUndoStep)
{
    ExpectOneStepPerDrag(Start<FaceTransformTool>(FaceTransformTool::TypeID, OneCap()), m_Rig);
}

TEST_F(FaceTransformToolsTest, EachSoftDragIsOneUndoStep)
{
    ExpectOneStepPerDrag(Start<FaceVariationalMoveTool>(FaceVariationalMoveTool::TypeID, OneCap()), m_Rig);
}

// A drag, accept (the selection comes back), then undo of the accepted change
// and of the drag gives the mesh back byte for byte.
template <class T>
void ExpectAcceptAndUndo(const std::shared_ptr<T>& pTool, ManagerRig& rig, const xgm::VFTriangleMesh& mesh)
{
    ASSERT_NE(pTool, nullptr);
    // A snapshot by value, since mesh refers to the object that is about to change.
    const std::vector<unsigned char> before = changetest::MeshBytes(mesh);
    pTool->ITransformable_SetOrigin(pTool->ITransformable_GetOrigin() + Vector3f(0.5f, 0, 0));
    // Ends the drag before the accept, so the two are undone separately.
    pTool->ITransformable_EndInteraction();
    rig.pManager->AcceptActiveTool();
    // Without a real change here, the final comparison would pass even if undo did nothing.
    EXPECT_NE(changetest::MeshBytes(mesh), before);
    const auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(rig.pManager->GetActiveTool());
    EXPECT_NE(pSelection, nullptr) << "the selection comes back";
    // Guards the dereference without leaving the helper, so the undo checks still run when the
    // selection tool is not active.
    if (pSelection != nullptr) {
        EXPECT_FALSE(pSelection->GetSelectedTriangles().empty()) << "with the moved region";
    }
    // The first undo takes back the accept, the second the drag.
    rig.pHistory->Undo(false);
    rig.pHistory->Undo(false);
    // Compares exact bytes, with no tolerance, so even a rounding difference in one restored
    // coordinate would fail.
    EXPECT_EQ(changetest::MeshBytes(mesh), before);
}

TEST_F(FaceTransformToolsTest, FaceTransformAcceptThenUndoGivesTheMeshBack)
{
    ExpectAcceptAndUndo(Start<FaceTransformTool>(FaceTransformTool::TypeID, OneCap()), m_Rig, Mesh());
}

TEST_F(FaceTransformToolsTest, SoftTransformAcceptThenUndoGivesTheMeshBack)
{
    ExpectAcceptAndUndo(Start<FaceVariationalMoveTool>(FaceVariationalMoveTool::TypeID, OneCap()), m_Rig, Mesh());
}

}  // namespace
}  // namespace test
}  // namespace fc
