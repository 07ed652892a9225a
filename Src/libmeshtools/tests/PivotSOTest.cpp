// The pivot: its shape and ray hits, the frame and parent changes it records
// and how they undo, following its parent and letting go of it, copies, its
// stored form, and the reports of misuse.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FakeSceneObject.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/MeshTransform.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// The descriptions expected in the lists that Interaction returns. The tests compare them whole
// and in order, so rewording a node's description or recording nodes in another order fails them.
const std::string kPivotFrameNode = "[TransformableSO - LocalFrame Changed]";
const std::string kParentNode = "[PivotSO - Parent Changed]";
const std::string kMeshTransformNode = "[MeshSO - Transformed]";
const std::string kMeshFrameNode = "[MeshSO - LocalFrame Changed]";
const std::string kGuard = "[InteractionGuard]";

// Builds a pure translation in the shared form that ApplyTransform takes. Transforms are in double
// precision while frames are in float, which is one reason positions are compared with a
// tolerance.
std::shared_ptr<xgm::MeshTransform> Translation(const Wm4::Vector3d& v)
{
    xgm::XForm3d xform;
    xform.SetTranslation(v);
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(xform);
    return pTransform;
}

// Compares by component with an absolute tolerance of 1e-5. The checks do not stop the test, so
// one failure can show the three components together, labelled with pWhat.
void ExpectVector(const Wm4::Vector3f& vExpected, const Wm4::Vector3f& v, const char* pWhat)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(vExpected[k], v[k], 1e-5f) << pWhat << " component " << k;
    }
}

// Checks orientation only. Callers check the origin separately, because a frame can be moved
// correctly and still have been turned by mistake.
void ExpectIdentityAxes(const xgm::Frame3f& frame)
{
    ExpectVector(Wm4::Vector3f(1, 0, 0), frame.GetAxis(0), "X axis");
    ExpectVector(Wm4::Vector3f(0, 1, 0), frame.GetAxis(1), "Y axis");
    ExpectVector(Wm4::Vector3f(0, 0, 1), frame.GetAxis(2), "Z axis");
}

// The scene rig with one box (the parent to be) and one pivot, both added;
// every step after construction starts a fresh interaction.
struct PivotRig : public SceneRig
{
    // The pivot sits at the centre of the first box, (0.5, 0.5, 0.5), which is the start position
    // the tests expect to see kept or restored. The closing Guard() separates the set-up from the
    // first step of a test, so that undoing this step does not take the set-up with it.
    PivotRig()
    {
        pParent = AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        pOther = AddBox(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1));
        pPivot = std::make_shared<PivotSO>();
        pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(0.5f, 0.5f, 0.5f)));
        pScene->AddSceneObject(pPivot, false);
        Guard();
    }
    // A pivot destroyed while still linked reports "m_pParentSO == NULL", so the rig lets go of
    // the parent before its members are released. A test that makes further linked pivots has to
    // detach them itself.
    ~PivotRig() override { pPivot->DetachFromParent(); }

    /// Runs the step as one interaction and returns the nodes it recorded
    /// (after an undo, in place of the entries it discards).
    template <class F>
    std::vector<std::string> Interaction(F step)
    {
        // Taken from the position and not from the size: after an undo the history still holds
        // undone entries, and the next recorded node replaces them starting right behind the
        // position.
        const uint32_t nBefore = pHistory->GetPosition() + 1;
        step();
        // Read before Guard() closes the interaction, so the list holds what the step recorded and
        // not the closing entry.
        std::vector<std::string> vNodes = EntriesFrom(nBefore);
        Guard();
        return vNodes;
    }

    std::shared_ptr<MeshSO> pParent;
    // A second possible parent, needed to test relinking and to show that a parent the pivot has
    // left no longer moves it.
    std::shared_ptr<MeshSO> pOther;
    std::shared_ptr<PivotSO> pPivot;
};

// ---- shape ----------------------------------------------------------------------------

TEST(PivotSOTest, ShapeAndFixedAnswers)
{
    PivotSO pivot;
    EXPECT_EQ("PivotSO", pivot.GetTypeName());
    EXPECT_FLOAT_EQ(0.05f, pivot.GetRadius());
    EXPECT_FALSE(pivot.IsActive());
    EXPECT_FALSE(pivot.GetLinkedSO());
    EXPECT_FALSE(pivot.IsEmpty());
    EXPECT_FALSE(pivot.AllowsUniformScale());
    EXPECT_FALSE(pivot.AllowsAxisScale());

    pivot.SetFrame(xgm::Frame3f(Wm4::Vector3f(1, 2, 3)));
    // The bounds are the origin plus and minus the radius on each axis: with the default 0.05, x
    // runs from 1 - 0.05 = 0.95 to 1.05.
    const Wm4::AxisAlignedBox3f box = pivot.GetBounds(false);
    ExpectVector(Wm4::Vector3f(0.95f, 1.95f, 2.95f), Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]), "min");
    ExpectVector(Wm4::Vector3f(1.05f, 2.05f, 3.05f), Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]), "max");

    Wm4::Vector3f vNearest;
    // The distance goes to the pivot's origin and not to its sphere: (4, 6, 3) - (1, 2, 3) = (3,
    // 4, 0) has length 5, while the surface would give 4.95.
    EXPECT_FLOAT_EQ(5.0f, pivot.FindNearestPoint(Wm4::Vector3f(4, 6, 3), vNearest));
    ExpectVector(Wm4::Vector3f(1, 2, 3), vNearest, "nearest");

    // A transform applied to the pivot itself is ignored.
    pivot.ApplyTransform(Translation(Wm4::Vector3d(5, 0, 0)));
    ExpectVector(Wm4::Vector3f(1, 2, 3), pivot.GetFrame().GetOrigin(), "origin after ApplyTransform");
}

TEST(PivotSOTest, RayHitsTheSphereOfItsRadius)
{
    // The sphere has centre (1, 2, 3) and radius 0.5. From the front the hit lies at z = 3 - 0.5 =
    // 2.5, also when the direction has length 4. From inside, the ray hits where it leaves, at x =
    // 1 + 0.5 = 1.5. At y = 2.6 it passes 0.6 from the centre and misses. A zero direction counts
    // as a miss.
    struct
    {
        const char* pName;
        Wm4::Vector3f vOrigin, vDirection;
        bool bHit;
        Wm4::Vector3f vPoint;
    } cases[] = {
        {"from the front", {1, 2, 0}, {0, 0, 1}, true, {1, 2, 2.5f}},
        {"a direction not of unit length", {1, 2, 0}, {0, 0, 4}, true, {1, 2, 2.5f}},
        {"from inside", {1, 2, 3}, {1, 0, 0}, true, {1.5f, 2, 3}},
        {"passing beside", {1, 2.6f, 0}, {0, 0, 1}, false, {}},
        {"pointing away", {1, 2, 0}, {0, 0, -1}, false, {}},
        {"no direction", {1, 2, 0}, {0, 0, 0}, false, {}},
    };
    PivotSO pivot;
    pivot.SetFrame(xgm::Frame3f(Wm4::Vector3f(1, 2, 3)));
    pivot.SetRadius(0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        SceneHitInfo hit;
        // A marker value: a hit has to overwrite it with -1, since a pivot has no mesh element to
        // name, and a miss has to leave it alone.
        hit.nHitElement = 7;
        // Ends the test on a mismatch, because the hit frame checked below has no meaning if the
        // ray's outcome was wrong.
        ASSERT_EQ(c.bHit, pivot.FindRayIntersection(Wm4::Ray3f(c.vOrigin, c.vDirection), hit));
        if (c.bHit) {
            EXPECT_EQ(-1, hit.nHitElement);  // IMesh::InvalidID
            ExpectVector(c.vPoint, hit.HitFrame.GetOrigin(), "hit point");
            // The hit frame keeps the world axes; it is not turned to the sphere's normal at the
            // hit point.
            ExpectIdentityAxes(hit.HitFrame);
        } else {
            EXPECT_EQ(7, hit.nHitElement);
        }
    }
}

// ---- frame changes --------------------------------------------------------------------

TEST(PivotSOTest, SetFrameRecordsOneNodeAndSignalsWithoutTheListeners)
{
    // Declared before the rig, so it is still alive when the rig and the pivot that was given its
    // address are destroyed.
    struct Listener : public SceneObject::IListener
    {
        void OnChanged(SceneObject*, SOChangedFlagSet) override { ++nCalls; }
        int nCalls = 0;
    } listener;
    PivotRig rig;
    rig.pPivot->AddListener(&listener);
    std::vector<SOChangedFlagSet> vSignalled;
    rig.pPivot->GetChangedSignal().Connect(
        [&vSignalled](std::shared_ptr<SceneObject>, SOChangedFlagSet flags) { vSignalled.push_back(flags); });

    // Differs from the pivot's frame in both origin and axes, so the checks can tell which of the
    // two SetFrame took over.
    xgm::Frame3f moved(Wm4::Vector3f(4, 5, 6));
    moved.SetFromNormal(Wm4::Vector3f(1, 0, 0));
    // The form with a second argument is the one that records and signals. Passing true keeps the
    // pivot's origin and takes only the axes: (4, 5, 6) is dropped while the new Z axis arrives.
    EXPECT_EQ(std::vector<std::string>{kPivotFrameNode}, rig.Interaction([&] { rig.pPivot->SetFrame(moved, true); }));
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "kept origin");
    ExpectVector(moved.GetAxis(2), rig.pPivot->GetFrame().GetAxis(2), "new Z axis");
    EXPECT_EQ(std::vector<SOChangedFlagSet>{SOChanged}, vSignalled);
    EXPECT_EQ(0, listener.nCalls);

    // The plain setter records and signals nothing.
    EXPECT_TRUE(rig.Interaction([&] { rig.pPivot->SetFrame(xgm::Frame3f()); }).empty());
    EXPECT_EQ(1u, vSignalled.size());

    // The plain setter has meanwhile put the pivot at a default frame. The old frame comes back
    // all the same, because the node restores the frame it stored and does not reverse a
    // difference from the current one.
    rig.pHistory->Undo(false);
    rig.pHistory->Undo(false);
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "origin after undo");
    ExpectIdentityAxes(rig.pPivot->GetFrame());
    rig.pPivot->RemoveListener(&listener);
}

// ---- parent links -----------------------------------------------------------------------

TEST(PivotSOTest, LinkingRecordsParentNodesThatUndoAndRedoByID)
{
    PivotRig rig;
    const int32_t nParent = rig.pParent->GetID();
    const int32_t nOther = rig.pOther->GetID();
    // Collects the (old, new) parent IDs of the parent nodes from entry nFirst to the end of the
    // history. Entries of other kinds fail the cast and are skipped. An ID of -1 stands for no
    // parent.
    auto ParentIDs = [&rig](uint32_t nFirst) {
        std::vector<std::pair<int32_t, int32_t>> v;
        for (uint32_t i = nFirst; i < rig.pHistory->GetSize(); ++i) {
            const auto pNode = std::dynamic_pointer_cast<PivotSOParentChangedNode>(rig.pHistory->GetEntry(i)->GetNode());
            if (pNode) {
                EXPECT_EQ(rig.pPivot->GetID(), pNode->GetSceneObjectID());
                v.emplace_back(pNode->GetOldParentID(), pNode->GetNewParentID());
            }
        }
        return v;
    };

    // Taken before the step, so that ParentIDs sees the nodes of this step and none from the
    // set-up.
    uint32_t nStart = rig.pHistory->GetSize();
    EXPECT_EQ(std::vector<std::string>{kParentNode}, rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); }));
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{-1, nParent}}), ParentIDs(nStart));
    EXPECT_EQ(rig.pParent, rig.pPivot->GetLinkedSO());

    // Setting the parent it already has must not unlink and link again, which would leave two
    // needless nodes in the history.
    EXPECT_TRUE(rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); }).empty()) << "the current parent";

    nStart = rig.pHistory->GetSize();
    EXPECT_EQ((std::vector<std::string>{kParentNode, kParentNode}),
              rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pOther); }));
    // A relink is an unlink followed by a link, hence two nodes that meet at -1. Both belong to
    // one interaction, so the single undo below goes from pOther through no parent back to
    // pParent.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{nParent, -1}, {-1, nOther}}), ParentIDs(nStart));

    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pParent, rig.pPivot->GetLinkedSO()) << "undoing the relink";
    rig.pHistory->Undo(false);
    EXPECT_FALSE(rig.pPivot->GetLinkedSO()) << "undoing the link";
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.pParent, rig.pPivot->GetLinkedSO()) << "redoing the link";
    rig.pHistory->Redo(false);
    EXPECT_EQ(rig.pOther, rig.pPivot->GetLinkedSO()) << "redoing the relink";
    // Undo and redo recorded nothing of their own.
    EXPECT_EQ(nStart + 3, rig.pHistory->GetSize());

    // Only the linked parent moves the pivot.
    rig.pParent->ApplyTransform(Translation(Wm4::Vector3d(1, 0, 0)));
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "after the old parent moved");
    // Unlinking records one node, as no new link follows. The nodes of the parent's transform just
    // above were recorded before Interaction read the position, so they are not in the list.
    EXPECT_EQ(std::vector<std::string>{kParentNode}, rig.Interaction([&] { rig.pPivot->SetParentSO(nullptr); }));
    rig.pOther->ApplyTransform(Translation(Wm4::Vector3d(1, 0, 0)));
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "after unlinking");
}

TEST(PivotSOTest, AParentTransformMovesThePivotAndUndoesThroughThePivotsOwnNode)
{
    PivotRig rig;
    rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); });
    // Counts the pivot's change signals. Some double moves end at the right position, and only
    // this count reveals them.
    int nPivotSignals = 0;
    rig.pPivot->GetChangedSignal().Connect([&nPivotSignals](std::shared_ptr<SceneObject>, SOChangedFlagSet) {
        ++nPivotSignals;
    });

    // The handler records the pivot's frame node while the parent transforms,
    // before the parent's transform node (the box leaves its frame's origin
    // behind, which moves first).
    EXPECT_EQ((std::vector<std::string>{kMeshFrameNode, kPivotFrameNode, kMeshTransformNode}),
              rig.Interaction([&] { rig.pParent->ApplyTransform(Translation(Wm4::Vector3d(1, 0, 0))); }));
    ExpectVector(Wm4::Vector3f(1.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "moved");
    ExpectIdentityAxes(rig.pPivot->GetFrame());
    EXPECT_EQ(1, nPivotSignals);

    // Undo: the parent's transform goes back without moving the pivot; the
    // pivot's node alone restores it (one frame change, not two).
    nPivotSignals = 0;
    rig.pHistory->Undo(false);
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "undone");
    // The position alone would not prove this: had the pivot followed its parent back from 1.5 to
    // 0.5, its own node, undone after the parent's, would set 0.5 again and the result would look
    // the same with two signals.
    EXPECT_EQ(1, nPivotSignals);
    nPivotSignals = 0;
    rig.pHistory->Redo(false);
    // In redo the pivot's node comes first and sets 1.5. If the pivot also followed the parent's
    // transform that is redone after it, it would end at 2.5.
    ExpectVector(Wm4::Vector3f(1.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "redone");
    EXPECT_EQ(1, nPivotSignals);
}

TEST(PivotSOTest, APivotOutsideAnySceneFollowsItsParentAndRecordsNothing)
{
    auto pParent = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    auto pPivot = std::make_shared<PivotSO>();
    std::vector<std::string> vNodes;
    // Listens to the pivot directly, since without a scene there is no history in which its nodes
    // could be looked up.
    pPivot->GetHistorySignal().Connect(
        [&vNodes](std::shared_ptr<SOHistoryNode> pNode) { vNodes.push_back(pNode->Describe()); });
    pPivot->SetParentSO(pParent);
    pParent->ApplyTransform(Translation(Wm4::Vector3d(0, 2, 0)));
    ExpectVector(Wm4::Vector3f(0, 2, 0), pPivot->GetFrame().GetOrigin(), "moved");
    // Detached before the final check, so the list covers linking, following and unlinking alike.
    pPivot->DetachFromParent();
    EXPECT_TRUE(vNodes.empty());
}

TEST(PivotSOTest, RemovingTheParentUnlinksAndUndoingTheRemovalLinksAgain)
{
    PivotRig rig;
    rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); });
    // The order matters: the unlink is recorded before the removal, so undo first puts the parent
    // back into the scene and then links the pivot. The parent node holds only an ID and could not
    // find an object that is still removed.
    EXPECT_EQ((std::vector<std::string>{kParentNode, "[Scene - Existence Changed - Removed]"}),
              rig.Interaction([&] { rig.pScene->RemoveSceneObject(rig.pParent); }));
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());
    // The rig still holds the removed box, so it can be transformed; the pivot must have stopped
    // listening to it.
    rig.pParent->ApplyTransform(Translation(Wm4::Vector3d(1, 0, 0)));
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), rig.pPivot->GetFrame().GetOrigin(), "a removed parent");

    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pParent, rig.pPivot->GetLinkedSO());
    rig.pHistory->Redo(false);
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());
}

// A removed pivot leaves its parent and its scene; put back by undo, it is
// linked again and connected to the scene once: each later change records one
// node, not one per removal.
TEST(PivotSOTest, ARemovedPivotUnlinksLeavesTheSceneAndComesBackConnectedOnce)
{
    PivotRig rig;
    rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); });
    // The same order as for a removed parent: the pivot lets go first, so undo returns it to the
    // scene before linking it again.
    EXPECT_EQ((std::vector<std::string>{kParentNode, "[Scene - Existence Changed - Removed]"}),
              rig.Interaction([&] { rig.pScene->RemoveSceneObject(rig.pPivot); }));
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());
    EXPECT_FALSE(rig.pPivot->GetScene());
    // This is the recording form of SetFrame, so the empty list comes from the pivot having no
    // scene and not from the choice of setter.
    EXPECT_TRUE(rig.Interaction([&] { rig.pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(9, 9, 9)), false); }).empty())
        << "a removed pivot records nothing";
    rig.pHistory->Undo(false);  // the frame change recorded nothing: this undoes the removal
    EXPECT_EQ(rig.pParent, rig.pPivot->GetLinkedSO());
    EXPECT_EQ(std::vector<std::string>{kPivotFrameNode},
              rig.Interaction([&] { rig.pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(1, 1, 1)), false); }));
}

TEST(PivotSOTest, APivotIsNotItsOwnParent)
{
    PivotRig rig;
    // A pivot is a transformable object itself, so its type does not rule it out as a parent. The
    // request is dropped without a node.
    EXPECT_TRUE(rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pPivot); }).empty());
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());
}

TEST(PivotSOTest, ACloneKeepsFrameRadiusAndParentButIsNeverActive)
{
    PivotRig rig;
    rig.pPivot->SetRadius(0.25f);
    // The radius and the active flag are set away from their defaults, 0.05 and false, so the
    // checks can tell a copied value from a fresh one.
    rig.pPivot->SetActive(true);
    rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); });
    const auto pClone = std::dynamic_pointer_cast<PivotSO>(rig.pPivot->Clone());
    ASSERT_TRUE(pClone);
    EXPECT_FLOAT_EQ(0.25f, pClone->GetRadius());
    EXPECT_FALSE(pClone->IsActive());
    EXPECT_EQ(rig.pParent, pClone->GetLinkedSO());
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), pClone->GetFrame().GetOrigin(), "clone origin");
    // Shows that the clone has a working connection of its own to the parent and not just a copied
    // pointer.
    rig.pParent->ApplyTransform(Translation(Wm4::Vector3d(0, 0, 1)));
    ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 1.5f), pClone->GetFrame().GetOrigin(), "the clone follows");
    // The rig detaches only its own pivot. Without this line the clone would be destroyed while
    // linked and report it.
    pClone->DetachFromParent();
}

// ---- stored form ----------------------------------------------------------------------

TEST(PivotSOTest, StoredKeysAndTheirRestore)
{
    PivotRig rig;
    rig.pPivot->SetRadius(0.5f);
    xgm::SerializerRecord free("PivotSO");
    rig.pPivot->Store(nullptr, free);
    std::string sParent;
    EXPECT_FALSE(free.GetString("ParentSO", sParent)) << "a free pivot stores no parent";

    rig.Interaction([&] { rig.pPivot->SetParentSO(rig.pParent); });
    xgm::SerializerRecord linked("PivotSO");
    rig.pPivot->Store(nullptr, linked);
    EXPECT_TRUE(linked.GetString("ParentSO", sParent));
    // The link is stored as the parent's UUID, unlike the history nodes, which name the parent by
    // its scene object ID.
    EXPECT_EQ(rig.pParent->GetUUID(), sParent);

    // In each case a copy of the linked pivot's record is restored, less the key named in
    // pDropKey. Without a frame or an ID the radius stays at 0.05 although the record still holds
    // 0.5, so Restore must not take over the radius before it knows that these two are present.
    struct
    {
        const char* pName;
        const char* pDropKey;
        bool bRestored;
        float fRadius;
    } cases[] = {
        {"every key", "", true, 0.5f},
        {"no radius: 0.05 and failure", "Radius", false, 0.05f},
        {"no frame", "Frame", false, 0.05f},
        {"no ID", "SceneObjectID", false, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::SerializerRecord record("PivotSO");
        std::vector<std::string> vKeys;
        linked.GetKeys(vKeys);
        for (const std::string& sKey : vKeys) {
            if (sKey != c.pDropKey) {
                std::string sValue;
                linked.GetString(sKey, sValue);
                record.SetString(sKey, sValue);
            }
        }
        // A new pivot for each case, so a value left from an earlier restore cannot pass for a
        // restored one.
        PivotSO restored;
        EXPECT_EQ(c.bRestored, restored.Restore(nullptr, record));
        EXPECT_FLOAT_EQ(c.fRadius, restored.GetRadius());
        if (c.bRestored) {
            // Both identities are taken over from the record and replace those the new pivot was
            // given.
            EXPECT_EQ(rig.pPivot->GetID(), restored.GetID());
            EXPECT_EQ(rig.pPivot->GetUUID(), restored.GetUUID());
            ExpectVector(Wm4::Vector3f(0.5f, 0.5f, 0.5f), restored.GetFrame().GetOrigin(), "restored origin");
        }
        EXPECT_FALSE(restored.GetLinkedSO()) << "the parent waits for RestoreLinks";
    }
}

// ---- reports ----------------------------------------------------------------------------

TEST(PivotSOTest, MisuseIsReportedAndWorkGoesOn)
{
    PivotRig rig;
    xgm::DebugOutputCapture capture;
    // Looks for a report from the PivotSO source with exactly this condition, then clears the
    // captured text so the next check sees only reports made after it. Because of the clearing,
    // each call can confirm just one condition of a step.
    auto Reported = [&capture](const std::string& sCondition) {
        const bool bFound = capture.Text().find("[Src/libmeshtools/SceneGraph/PivotSO:") != std::string::npos &&
                            capture.Text().find("] - " + sCondition + "\n") != std::string::npos;
        capture.Clear();
        return bFound;
    };

    // Applies the node to a box, which is not a pivot: the cast yields null and is reported.
    PivotSOParentChangedNode(rig.pParent->GetID(), -1, rig.pOther->GetID()).Apply(rig.pParent, true);
    EXPECT_TRUE(Reported("pPivotSO"));

    TransformableSOLocalFrameChangedHistoryNode(0, xgm::Frame3f(), xgm::Frame3f()).Apply(
        std::make_shared<FakeSceneObject>(), true);
    EXPECT_TRUE(Reported("pTransformableSO"));

    // A removal announced for another object than the parent.
    rig.pPivot->SetParentSO(rig.pOther);
    // The signal comes from the linked parent but names another object. The mismatch is reported
    // and the pivot unlinks anyway.
    rig.pOther->GetRemovedSignal().Emit(rig.pParent);
    EXPECT_TRUE(Reported("m_pParentSO == pSO"));
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());

    // A parent that no longer exists: both reports, and the pivot only lets go.
    rig.pPivot->SetParentSO(rig.pOther);
    // False applies the node backwards, toward its old parent 99999, an ID the scene does not
    // have. The failed lookup is reported, then the missing transformable object, and the pivot
    // ends up unlinked from pOther.
    PivotSOParentChangedNode(rig.pPivot->GetID(), 99999, -1).Apply(rig.pPivot, false);
    // Searched directly in the text, because Reported would clear it and the second report of the
    // same step would be lost.
    EXPECT_NE(std::string::npos, capture.Text().find("pFound"));
    EXPECT_TRUE(Reported("pTransformable"));
    EXPECT_FALSE(rig.pPivot->GetLinkedSO());

    {
        // Goes out of scope while linked, which is what the destructor reports.
        auto pLinked = std::make_shared<PivotSO>();
        pLinked->SetParentSO(rig.pParent);
    }
    EXPECT_TRUE(Reported("m_pParentSO == NULL"));
    {
        auto pFree = std::make_shared<PivotSO>();
    }
    // The check above cleared the capture, so empty text here means that destroying an unlinked
    // pivot reports nothing.
    EXPECT_EQ("", capture.Text());
}

}  // namespace
}  // namespace test
}  // namespace fc
