// The decal object on a box made of grids, made through the scene, and the
// decal tool (as a drop tool derives it) driven through the tool manager.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ToolTypeIds.h"
#include "ShellTestKit.h"
#include "Core/ToolBuilder.h"
#include "EditTools/DecalTool.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneHitInfo.h"
#include "wm4/Wm4Ray3.h"
#include "base/SerializerRecord.h"
#include "geometry/XForm3.h"
#include "mesh/changes/MeshTransform.h"

namespace fc {
namespace {

using Wm4::Vector3f;

constexpr int kDecalTestTool = 9001;  // a test decal tool, not a real tool's id

// Counts the notifications of one object.
struct CountingListener : SceneObject::IListener
{
    void OnChanged(SceneObject*, SOChangedFlagSet flags) override
    {
        ++nCalls;
        // Only the flags of the latest call are kept, which is enough where a test expects a
        // single notification.
        nLastFlags = flags;
    }
    int nCalls = 0;
    SOChangedFlagSet nLastFlags = 0;
};

// The decal tool as its subclasses use it: given target and decal before
// activation.
class TestDecalTool : public DecalTool
{
public:
    // Returns the id under which DecalRig registers the builder, so the tool and its registration
    // agree.
    int GetType() const override { return kDecalTestTool; }
};

class TestDecalToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    // Accepts any selection, because Build takes the target and the decal from the list passed to
    // ActivateTool.
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override
    {
        auto pDecalTool = std::make_shared<TestDecalTool>();
        pDecalTool->SetToolManager(pManager);
        // The order is fixed: target first, decal second, as StartTool passes them. at() throws
        // when an entry is absent, and an object of another class becomes null through the cast.
        // The targets are set here because the tool needs them before it is activated.
        pDecalTool->SetTargets(std::dynamic_pointer_cast<MeshSO>(vSelected.at(0)),
                               std::dynamic_pointer_cast<DecalSO>(vSelected.at(1)));
        pTool = pDecalTool;
    }
};

// A box from -1 to 1 on each axis with a decal already on it. With 8 quads along each side the
// grid step is 0.25, and the faces' centres are vertices because 8 is even.
struct DecalRig : test::ShellRig
{
    DecalRig()
    {
        pTarget = test::MakeGridBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 8);
        // The target joins the scene before the decal is made on it.
        AddSelected(pTarget);
        pDecal = pScene->AddDecalSO(pTarget, false);
        RegisterBuilder(kDecalTestTool, std::make_shared<TestDecalToolBuilder>());
    }

    std::shared_ptr<TestDecalTool> StartTool()
    {
        return std::dynamic_pointer_cast<TestDecalTool>(
            pManager->ActivateTool(kDecalTestTool, {pTarget, pDecal}, nullptr, nullptr, false));
    }

    // The decal takes its starting radius and margin from the mesh's mean edge length, so the
    // tests compute their expected values from it too.
    float MeanEdge() const
    {
        float fMin = 0, fMax = 0, fMean = 0;
        pTarget->GetSurface()->GetMesh()->GetEdgeLengthStats(fMin, fMax, fMean);
        return fMean;
    }

    std::shared_ptr<MeshSO> pTarget;
    std::shared_ptr<DecalSO> pDecal;
};

// Compares pointers, so it looks for this very object and not for an equal one.
bool IsInScene(const Scene& scene, const std::shared_ptr<SceneObject>& pObject)
{
    for (const std::shared_ptr<SceneObject>& p : scene.GetObjects()) {
        if (p == pObject) {
            return true;
        }
    }
    return false;
}

// ---- the decal object ---------------------------------------------------------------------

TEST(DecalSOTest, TheSceneMakesDecalsOnMeshObjectsOnly)
{
    DecalRig rig;
    ASSERT_NE(nullptr, rig.pDecal);
    EXPECT_TRUE(rig.pScene->IsDecal(rig.pDecal));
    EXPECT_TRUE(IsInScene(*rig.pScene, rig.pDecal));
    EXPECT_EQ(rig.pTarget, rig.pDecal->GetTarget());
    EXPECT_EQ("DecalSO", rig.pDecal->GetTypeName());
    const size_t nObjects = rig.pScene->GetObjects().size();
    // Both a null target and an object without a mesh give null, and the object count below shows
    // that neither call leaves anything in the scene.
    EXPECT_EQ(nullptr, rig.pScene->AddDecalSO(nullptr, false));
    EXPECT_EQ(nullptr, rig.pScene->AddDecalSO(std::make_shared<PivotSO>(), false));
    EXPECT_EQ(nObjects, rig.pScene->GetObjects().size());

    // The ray runs down through the middle of the box. It would meet the target's surface, yet the
    // decal itself must not report a hit, and its own bounds have no width.
    Wm4::Ray3f ray(Vector3f(0, 0, 5), Vector3f(0, 0, -1));
    SceneHitInfo hit;
    EXPECT_FALSE(rig.pDecal->FindRayIntersection(ray, hit));
    const Wm4::AxisAlignedBox3f box = rig.pDecal->GetBounds(false);
    EXPECT_EQ(0.0f, box.Max[0] - box.Min[0]);
}

TEST(DecalSOTest, StartsAtTheFirstValidVertexAlongItsNormal)
{
    DecalRig rig;
    const xgm::VFTriangleMesh& mesh = *rig.pTarget->GetSurface()->GetMesh();
    Vector3f p, n;
    // The iterator starts at the first valid vertex, which need not have id 0.
    mesh.GetVertex(*mesh.BeginVertices(), p, &n);
    const xgm::Frame3f& frame = rig.pDecal->GetFrame();
    EXPECT_EQ(p, frame.GetOrigin());
    EXPECT_LT((frame.GetAxis(2) - n).Length(), 1e-6f);
    // The starting size follows the mesh's resolution: five mean edges for the radius and one and
    // a half for the margin.
    EXPECT_FLOAT_EQ(5.0f * rig.MeanEdge(), rig.pDecal->GetRadius());
    EXPECT_FLOAT_EQ(1.5f * rig.MeanEdge(), rig.pDecal->GetMargin());
    EXPECT_EQ(0.0f, rig.pDecal->GetAngle());
    EXPECT_EQ(0, rig.pDecal->GetUserCount());
    EXPECT_NE(xgm::IMesh::InvalidID, rig.pDecal->GetTriangle());
}

// What each edit notifies, and where the radius stops.
TEST(DecalSOTest, EditsNotifyOnlyRealChangesAndTheRadiusStaysPositive)
{
    struct Case
    {
        const char* pName;
        std::function<void(DecalSO&)> edit;
        int nNotifications;
        float fRadius;  // < 0: not checked
    };
    // The two ways to change the radius have different lower limits: scaling stops at 0.001 and
    // setting at 0.0001. No edge is shorter than 0.25, so the starting radius is at least 1.25 and
    // a factor of 1e-9 falls far below the limit. SetFrame and AlignNormal are expected to send
    // nothing.
    const Case cases[] = {
        {"move to its own origin", [](DecalSO& d) { d.MoveTo(d.GetPlacementFrame().GetOrigin()); }, 0, -1},
        {"move along the face", [](DecalSO& d) { d.MoveTo(Vector3f(0.2f, 0.3f, 1.0f)); }, 1, -1},
        {"scale by a tiny factor", [](DecalSO& d) { d.ScaleRadius(1e-9f); }, 1, 0.001f},
        {"scale by one", [](DecalSO& d) { d.ScaleRadius(1.0f); }, 0, -1},
        {"radius 0", [](DecalSO& d) { d.SetRadius(0.0f); }, 1, 0.0001f},
        {"the same radius", [](DecalSO& d) { d.SetRadius(d.GetRadius()); }, 0, -1},
        {"the same angle", [](DecalSO& d) { d.SetAngle(0.0f); }, 0, -1},
        {"rotate", [](DecalSO& d) { d.RotateBy(0.25f); }, 1, -1},
        {"frame", [](DecalSO& d) { d.SetFrame(xgm::Frame3f(Vector3f(0.1f, 0.0f, 1.2f))); }, 0, -1},
        {"align", [](DecalSO& d) { d.AlignNormal(Vector3f(0, 1, 0)); }, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        DecalRig rig;
        CountingListener listener;
        // Added after the rig has made the decal, so notifications from its creation are not
        // counted.
        rig.pDecal->AddListener(&listener);
        c.edit(*rig.pDecal);
        EXPECT_EQ(c.nNotifications, listener.nCalls);
        if (c.nNotifications > 0) {
            EXPECT_EQ(DecalSO::DecalChanged, listener.nLastFlags);
        }
        if (c.fRadius >= 0.0f) {
            EXPECT_FLOAT_EQ(c.fRadius, rig.pDecal->GetRadius());
        }
        // The listener is a local declared after the rig and is destroyed before it, so it has to
        // be removed while it still exists.
        rig.pDecal->RemoveListener(&listener);
    }
}

TEST(DecalSOTest, MovesProjectOntoTheTargetAndTheAngleTurnsTheDisplayFrame)
{
    DecalRig rig;
    rig.pDecal->MoveTo(Vector3f(0.2f, 0.3f, 1.5f));
    // Only the height changes: the nearest surface point to (0.2, 0.3, 1.5) is straight below, on
    // the top at z = 1.
    EXPECT_LT((rig.pDecal->GetFrame().GetOrigin() - Vector3f(0.2f, 0.3f, 1.0f)).Length(), 1e-5f);
    EXPECT_LT((rig.pDecal->GetFrame().GetAxis(2) - Vector3f(0, 0, 1)).Length(), 1e-5f);
    const Vector3f vX = rig.pDecal->GetPlacementFrame().GetAxis(0);
    rig.pDecal->SetAngle(0.5f);
    // The display frame is the placement frame turned about its normal, so the two X axes enclose
    // the angle: their dot product is cos(0.5), about 0.878.
    EXPECT_NEAR(std::cos(0.5f), rig.pDecal->GetFrame().GetAxis(0).Dot(vX), 1e-5f);
    EXPECT_EQ(vX, rig.pDecal->GetPlacementFrame().GetAxis(0));
    // The given direction is not in the surface plane. Its part along the normal, 0.3, is dropped
    // and the rest is normalised, which leaves (0, 1, 0).
    rig.pDecal->SetInitialFrameX(Vector3f(0, 1, 0.3f));
    EXPECT_LT((rig.pDecal->GetPlacementFrame().GetAxis(0) - Vector3f(0, 1, 0)).Length(), 1e-5f);
    const Vector3f vBefore = rig.pDecal->GetFrame().GetOrigin();
    rig.pDecal->MoveTo(Vector3f(5.0f, 0.0f, 30.0f));  // projects onto the box's top, corner side
    EXPECT_NE(vBefore, rig.pDecal->GetFrame().GetOrigin());
}

// A change of the target puts the angle back and the UVs out of date.
TEST(DecalSOTest, ATargetChangeResetsTheAngleAndTheUVs)
{
    DecalRig rig;
    rig.pDecal->MoveTo(Vector3f(0.1f, 0.1f, 1.0f));
    rig.pDecal->SetAngle(0.7f);
    // Called only so that the UVs are computed. Without valid UVs beforehand, the later check that
    // they became invalid would prove nothing.
    rig.pDecal->GetUVSet();
    ASSERT_TRUE(rig.pDecal->AreUVsValid());
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    // Moves the box up by 0.5, so its top goes from z = 1 to z = 1.5 and the decal has to follow.
    pTransform->Set(xgm::XForm3d(Wm4::Vector3d(0, 0, 0.5), 1.0, Wm4::Matrix3d::IDENTITY, Wm4::Vector3d(0, 0, 0)));
    rig.pTarget->ApplyTransform(pTransform);
    EXPECT_EQ(0.0f, rig.pDecal->GetAngle());
    EXPECT_FALSE(rig.pDecal->AreUVsValid());
    EXPECT_NEAR(1.5f, rig.pDecal->GetFrame().GetOrigin().Z(), 1e-5f) << "back on the moved surface";
    // Another object's change is not the decal's business.
    rig.pDecal->SetAngle(0.3f);
    // Passes the decal itself as the changed object. Since that is not its target, the angle just
    // set must stay exactly as it was.
    rig.pDecal->OnTargetChanged(rig.pDecal.get());
    EXPECT_EQ(0.3f, rig.pDecal->GetAngle());
}

// The UVs are computed on request, after any change, into the decal's own set;
// the target mesh's UV sets are never written.
TEST(DecalSOTest, UVsAreComputedLazilyIntoTheDecalsOwnSet)
{
    DecalRig rig;
    const xgm::VFTriangleMesh& mesh = *rig.pTarget->GetSurface()->GetMesh();
    const unsigned nSets = mesh.GetUVSetCount();
    rig.pDecal->MoveTo(Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(rig.pDecal->AreUVsValid());
    // The request itself does the work: the UVs are out of date before this call and valid after
    // it.
    const size_t nSmall = rig.pDecal->GetUVSet().GetEntryCount();
    EXPECT_TRUE(rig.pDecal->AreUVsValid());
    EXPECT_GT(nSmall, 0u);
    // A radius three times as large covers more vertices, so the recomputed set must have more
    // entries than the first one.
    rig.pDecal->SetRadius(3.0f * rig.pDecal->GetRadius());
    EXPECT_FALSE(rig.pDecal->AreUVsValid());
    const size_t nLarge = rig.pDecal->GetUVSet().GetEntryCount();
    EXPECT_GT(nLarge, nSmall);
    // The vertex under the decal's origin sits near UV (0, 0).
    const xgm::IMesh::UVSet& uvs = rig.pDecal->GetUVSet();
    bool bFoundCentre = false;
    for (auto it = mesh.BeginVertices(), itEnd = mesh.EndVertices(); it != itEnd; ++it) {
        Wm4::Vector2f uv;
        // The centre of the top is a vertex of the grid, so a match exists. GetUV also has to
        // succeed, because vertices outside the decal's reach have no entry in the set.
        if ((mesh.GetVertexRef(*it) - Vector3f(0, 0, 1)).Length() < 1e-5f && uvs.GetUV(*it, uv)) {
            bFoundCentre = uv.Length() < 1e-4f;
        }
    }
    EXPECT_TRUE(bFoundCentre);
    EXPECT_EQ(nSets, mesh.GetUVSetCount()) << "the mesh's own UV sets are left alone";
    for (unsigned k = 0; k < mesh.GetUVSetCount(); ++k) {
        // Looks at the entries as well as the number of sets, since a UV written into an existing
        // set would not change the count.
        EXPECT_EQ(0u, mesh.GetUVSetPointer(k)->GetEntryCount());
    }
}

TEST(DecalSOTest, CloningIsReportedAndGivesADecalWithoutTarget)
{
    DecalRig rig;
    const auto pClone = std::dynamic_pointer_cast<DecalSO>(rig.pDecal->Clone());
    ASSERT_NE(nullptr, pClone);
    EXPECT_EQ(nullptr, pClone->GetTarget());
    // Here a failed assertion is the expected outcome: cloning a decal still returns an object,
    // but it is reported.
    EXPECT_NE(std::string::npos, rig.AssertionReports().find("ASSERT FAILED"));
}

// A decal adds nothing to a stored scene: no key among the scene's objects,
// no record of its own.
TEST(DecalSOTest, NothingOfADecalIsStored)
{
    DecalRig rig;
    auto pStore = std::make_shared<SceneArchive>();
    rig.pScene->Store(pStore);
    const xgm::SerializerRecord* pRecord = pStore->GetSerializer().FindRecord("SceneObjects");
    // Must be asserted, not just expected, because the record is dereferenced right after.
    ASSERT_NE(nullptr, pRecord);
    std::vector<std::string> vKeys;
    pRecord->GetKeys(vKeys);
    for (const std::string& sKey : vKeys) {
        // The keys are searched for the decal's type name, so the check does not depend on its id.
        EXPECT_EQ(std::string::npos, sKey.find("DecalSO")) << sKey;
    }
    EXPECT_EQ(nullptr, pStore->GetSerializer().FindRecord(rig.pDecal->GetTypeAndIDString()));
}

// ---- users and the tool ---------------------------------------------------------------------

TEST(DecalToolTest, TheDecalLeavesTheSceneWhenItsLastUserReleasesIt)
{
    DecalRig rig;
    TestDecalTool first, second;
    // SetTargets alone makes a tool a user of the decal, without any activation. The latest user
    // becomes the owner, and when it shuts down the ownership goes back to the remaining one.
    first.SetTargets(rig.pTarget, rig.pDecal);
    second.SetTargets(rig.pTarget, rig.pDecal);
    EXPECT_EQ(2, rig.pDecal->GetUserCount());
    EXPECT_EQ(&second, rig.pDecal->GetOwner());
    second.Shutdown();
    EXPECT_TRUE(IsInScene(*rig.pScene, rig.pDecal));
    EXPECT_EQ(&first, rig.pDecal->GetOwner());
    first.Shutdown();
    // Only the last release removes the decal. After the first one it was still in the scene.
    EXPECT_FALSE(IsInScene(*rig.pScene, rig.pDecal));
    EXPECT_FALSE(rig.pScene->IsDecal(rig.pDecal));
}

TEST(DecalToolTest, NodesAndParametersAreNamedAsTheToolSays)
{
    DecalTool tool;
    EXPECT_EQ(fc::ToolTypeId::Decal, tool.GetType());
    EXPECT_EQ("Decal", tool.GetTypeName());
    EXPECT_EQ("DECAL_TOOL", Tool::TypeToString(1));
    EXPECT_EQ(2, tool.GetAcceptAction());
    EXPECT_EQ(4, tool.GetCancelAction());
    EXPECT_EQ("[DecalTool - ActivationChanged (Activated)]", DecalActivationChangedHistoryNode(true).Describe());
    EXPECT_EQ("[DecalTool - ActivationChanged (Deactivated)]", DecalActivationChangedHistoryNode(false).Describe());
    EXPECT_EQ(1, DecalActivationChangedHistoryNode(true).GetType());
    EXPECT_EQ("[DecalTool - ParamsChanged]", DecalParamsChangedHistoryNode(0).Describe());
    // The node's type is the reverse of its argument: 0 gives type 1 and 1 gives type 0.
    EXPECT_EQ(1, DecalParamsChangedHistoryNode(0).GetType());
    EXPECT_EQ(0, DecalParamsChangedHistoryNode(1).GetType());
    float f = 0.0f;
    Wm4::Vector3f v;
    // Only the presence of the parameters is checked here. The tool has no decal yet, so the
    // values are not looked at.
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(IDecal::kRadius, f));
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(IDecal::kRadiusWorld, f));
    EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(IDecal::kAngle, f));
    EXPECT_TRUE(tool.GetParameterSet()->GetVector3fValue(IDecal::kPosition, v));
    // A node handed to another tool changes nothing.
    DecalParamsChangedHistoryNode node(0);
    // The sample tool is not a decal tool, so the node has to notice the wrong class before it
    // restores anything.
    node.Apply(std::make_shared<test::SampleShellTool>(), false);
}

// A drag records the state before its first edit and after its checkpoint;
// undo gives radius, angle and position back exactly (the restored frame's
// offset undone), redo the dragged state, three times over.
TEST(DecalToolTest, UndoOfADragRestoresRadiusAngleAndPosition)
{
    struct Case
    {
        const char* pName;
        bool bMove, bRadius, bAngle;
    };
    const Case cases[] = {
        {"everything", true, true, true},
        {"only the radius", false, true, false},
        {"only the angle", false, false, true},
        {"only the position", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        DecalRig rig;
        // Moved before the tool starts, so that the state to return to differs from the decal's
        // initial placement.
        rig.pDecal->MoveTo(Vector3f(0.1f, -0.2f, 1.0f));
        auto pTool = rig.StartTool();
        ASSERT_NE(nullptr, pTool);
        // Separates the activation from the drag, so that undoing the drag does not also leave the
        // tool.
        rig.pHistory->PushInteractionGuard();
        const float fRadius0 = pTool->GetRadius(), fAngle0 = pTool->GetAngle();
        const Vector3f vPosition0 = pTool->GetPosition();
        const xgm::Frame3f placement0 = rig.pDecal->GetPlacementFrame();

        // Has to come before the edits, because it captures the state that undo will restore.
        pTool->OnToolEvent(0);
        if (c.bMove) {
            pTool->SetPosition(Vector3f(-0.3f, 0.4f, 1.0f));
        }
        if (c.bRadius) {
            pTool->SetRadius(2.0f * fRadius0);
        }
        if (c.bAngle) {
            pTool->SetAngle(0.6f);
        }
        EXPECT_TRUE(pTool->HaveParametersChanged());
        // Ends the drag: the changed parameters go into the history, and the tool no longer
        // reports them as changed.
        pTool->EndEdit();
        EXPECT_FALSE(pTool->HaveParametersChanged());
        rig.pHistory->PushInteractionGuard();
        const float fRadius1 = pTool->GetRadius(), fAngle1 = pTool->GetAngle();
        const Vector3f vPosition1 = pTool->GetPosition();

        // Repeating the round trip shows whether small errors add up: undo has to give exactly the
        // same numbers each time.
        for (int nRound = 0; nRound < 3; ++nRound) {
            rig.pHistory->Undo(false);
            EXPECT_EQ(fRadius0, rig.pDecal->GetRadius()) << nRound;
            EXPECT_EQ(fAngle0, rig.pDecal->GetAngle()) << nRound;
            EXPECT_EQ(vPosition0, rig.pDecal->GetFrame().GetOrigin()) << nRound;
            EXPECT_EQ(placement0.GetOrigin(), rig.pDecal->GetPlacementFrame().GetOrigin()) << nRound;
            rig.pHistory->Redo(false);
            EXPECT_EQ(fRadius1, rig.pDecal->GetRadius()) << nRound;
            EXPECT_EQ(fAngle1, rig.pDecal->GetAngle()) << nRound;
            // The redone position is compared with a small tolerance, unlike the radius and the
            // angle, which must match exactly.
            EXPECT_LT((vPosition1 - rig.pDecal->GetFrame().GetOrigin()).Length(), 1e-6f) << nRound;
        }
        EXPECT_EQ(pTool, rig.pManager->GetActiveTool());
        EXPECT_TRUE(rig.AssertionReports().empty()) << rig.AssertionReports();
    }
}

TEST(DecalToolTest, TheWorldRadiusFollowsTheSceneScale)
{
    DecalRig rig;
    auto pTool = rig.StartTool();
    ASSERT_NE(nullptr, pTool);
    const double dToWorld = rig.pManager->GetSceneToWorldScale();
    EXPECT_FLOAT_EQ(static_cast<float>(pTool->GetRadius() * dToWorld), pTool->GetRadiusWorld());
    pTool->SetRadiusWorld(0.5f);
    // The world radius is stored in scene units, so the decal holds 0.5 times the world-to-scene
    // scale.
    EXPECT_FLOAT_EQ(static_cast<float>(0.5 * rig.pManager->GetWorldToSceneScale()), rig.pDecal->GetRadius());
    // Compares addresses: the tool must hand out the decal's own UV set and not a copy.
    EXPECT_EQ(&rig.pDecal->GetUVSet(), pTool->GetDecalUVSet());
}

}  // namespace
}  // namespace fc
