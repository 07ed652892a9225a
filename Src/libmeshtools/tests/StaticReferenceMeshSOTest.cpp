// The reference mesh object: fitting into the unit box, surface queries that
// answer in the moved geometry, interpolated normals at hits, a scene store
// that writes no reference object, replaced and copied surfaces, and moves
// through a transform sequence with their notifications.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// The surface goes in before the caller connects any slot, so whatever installing it may emit is
// not part of the signal counts and event lists in the tests below.
std::shared_ptr<StaticReferenceMeshSO> MakeReference(const Vector3f& vMin, const Vector3f& vMax)
{
    auto pObject = std::make_shared<StaticReferenceMeshSO>();
    pObject->SetSurface(test::MakeBoxSurface(vMin, vMax));
    return pObject;
}

TEST(StaticReferenceMeshSOTest, NormalizeToUnitBoxCentresTheMeshWithItsLargestSideTwo)
{
    // Sides of 10, 4 and 2 around the centre (5, 5, 5). The largest side becomes 2, so the factor
    // is 0.2 and the half sides become 1, 0.4 and 0.2, as in the table below.
    auto pObject = MakeReference(Vector3f(0, 3, 4), Vector3f(10, 7, 6));
    int nSignals = 0;
    pObject->GetMeshChangedSignal().Connect([&](std::shared_ptr<StaticReferenceMeshSO>) { ++nSignals; });
    pObject->NormalizeToUnitBox();
    // Normalizing moves the vertices without a mesh-changed signal, unlike ReplaceSurface and
    // ApplyMeshTransform, so a slot cannot be relied on to notice it.
    EXPECT_EQ(nSignals, 0);
    const Wm4::AxisAlignedBox3f box = pObject->GetBounds(false);
    const float want[3][2] = {{-1, 1}, {-0.4f, 0.4f}, {-0.2f, 0.2f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.Min[i], want[i][0], 1e-6f) << i;
        EXPECT_NEAR(box.Max[i], want[i][1], 1e-6f) << i;
    }
    // The octree was cleared with the move: its (padded) box holds the moved mesh.
    const Wm4::AxisAlignedBox3f cached = pObject->GetBounds(true);
    // The comparisons go one way only, since a padded box may be larger than the mesh but must not
    // cut into it. A box kept from before the move would start near X = 0, above the wanted -1,
    // and fail.
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(cached.Min[i], box.Min[i] + 1e-5f) << i;
        EXPECT_GE(cached.Max[i], box.Max[i] - 1e-5f) << i;
    }
    // A point on the moved surface is at distance 0.
    Vector3f vNearest;
    // The point lies inside the face Z = 0.2 of the normalized box. Measured against the mesh
    // before the move (Y from 3, Z from 4) the distance would be about 4.8, so a stale octree
    // shows here too.
    EXPECT_NEAR(pObject->FindNearestPoint(Vector3f(0.3f, 0.1f, 0.2f), vNearest), 0.0f, 1e-6f);
    EXPECT_NEAR((vNearest - Vector3f(0.3f, 0.1f, 0.2f)).Length(), 0.0f, 1e-6f);
}

TEST(StaticReferenceMeshSOTest, ARayHitCarriesTheInterpolatedNormal)
{
    auto pObject = MakeReference(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    SceneHitInfo hit;
    // The ray runs down onto the face Z = 1 at a point off both diagonals of that square, so the
    // hit falls inside one triangle whichever way the face is split.
    const Wm4::Ray3f ray(Vector3f(0.5f, -0.25f, 5), Vector3f(0, 0, -1));
    ASSERT_TRUE(pObject->FindRayIntersection(ray, hit));
    EXPECT_NEAR((hit.HitFrame.GetOrigin() - Vector3f(0.5f, -0.25f, 1)).Length(), 0.0f, 1e-5f);
    // The box's vertex normals point along its diagonals: at this point the
    // blend of the hit triangle's corner normals leans off the face normal.
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    Vector3f p[3], n[3];
    mesh.GetTriVertices(unsigned(hit.nHitElement), p, n);
    const Vector3f q = hit.HitFrame.GetOrigin();
    // This is twice the triangle's area, and the cross products below are twice the areas of the
    // parts, so the factor cancels. Each weight belongs to the corner opposite the edge it uses.
    // The lengths carry no sign, so the weights add up to 1 only because q lies inside the
    // triangle.
    const float fArea = (p[1] - p[0]).Cross(p[2] - p[0]).Length();
    const float b0 = (p[1] - q).Cross(p[2] - q).Length() / fArea;
    const float b1 = (p[2] - q).Cross(p[0] - q).Length() / fArea;
    const float b2 = (p[0] - q).Cross(p[1] - q).Length() / fArea;
    Vector3f vWant = b0 * n[0] + b1 * n[1] + b2 * n[2];
    // A weighted sum of unit vectors is shorter than 1, so it has to be normalized before it can
    // match a frame axis. With corner normals along (±1, ±1, 1) the blend here is parallel to
    // (0.5, -0.25, 1), about 0.5 away from the face normal.
    vWant.Normalize();
    const Vector3f vZ = hit.HitFrame.GetZAxis();
    EXPECT_NEAR((vZ - vWant).Length(), 0.0f, 1e-5f);
    EXPECT_GT((vZ - Vector3f(0, 0, 1)).Length(), 0.05f);
    // This ray starts beyond the box and points away from it, so the query has to return false
    // even though the same hit record was filled before.
    EXPECT_FALSE(pObject->FindRayIntersection(Wm4::Ray3f(Vector3f(5, 5, 5), Vector3f(0, 0, 1)), hit));
}

TEST(StaticReferenceMeshSOTest, ASceneStoreWritesNoReferenceObject)
{
    auto pScene = std::make_shared<Scene>();
    // The plain mesh object is the control: finding its key proves that the store ran and that the
    // key format is right, so the missing reference key means something.
    auto pMesh = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto pReference = MakeReference(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    pScene->AddSceneObject(pMesh, false);
    pScene->AddSceneObject(pReference, false);
    auto pStore = std::make_shared<SceneArchive>();
    pScene->Store(pStore);
    const xgm::SerializerRecord* pRecord = pStore->GetSerializer().FindRecord("SceneObjects");
    ASSERT_NE(pRecord, nullptr);
    std::vector<std::string> vKeys;
    pRecord->GetKeys(vKeys);
    EXPECT_NE(std::find(vKeys.begin(), vKeys.end(), pMesh->GetTypeAndIDString()), vKeys.end());
    EXPECT_EQ(std::find(vKeys.begin(), vKeys.end(), pReference->GetTypeAndIDString()), vKeys.end());
    // Besides the missing entry in the object list, no record of its own may be left behind under
    // the object's key.
    EXPECT_EQ(pStore->GetSerializer().FindRecord(pReference->GetTypeAndIDString()), nullptr);
}

TEST(StaticReferenceMeshSOTest, ACloneHasItsOwnPreparedCopy)
{
    auto pObject = MakeReference(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    pObject->SetFilename("part.stl");
    auto pClone = std::dynamic_pointer_cast<StaticReferenceMeshSO>(pObject->Clone());
    ASSERT_NE(pClone, nullptr);
    // Clone and source must not share a surface, or editing the mesh of one would change the
    // other.
    EXPECT_NE(pClone->GetSurface(), pObject->GetSurface());
    EXPECT_EQ(pClone->GetFilename(), "part.stl");
    EXPECT_EQ(pClone->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    // The exclusion has to travel with the clone, otherwise a copied reference object would end up
    // in the stored scene.
    EXPECT_TRUE(pClone->IsExcludedFromStore());
}

// The previous surface outlives the mesh-changed signal's slots (the renderer
// lets go of it there), and is released afterwards.
TEST(StaticReferenceMeshSOTest, ReplacingOrCopyingASurface)
{
    // Same runs ReplaceSurface with both values of its share flag, Share and CopyThroughReplace
    // pass true and false for a new surface, and Copy goes through CopySurface.
    enum Kind { Same, Share, CopyThroughReplace, Copy };
    struct Case
    {
        const char* pName;
        Kind eKind;
        int nSignals;
    };
    const Case cases[] = {
        {"the installed surface, shared", Same, 0},
        {"shared", Share, 1},
        {"copied through ReplaceSurface", CopyThroughReplace, 1},
        {"copied", Copy, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        auto pObject = MakeReference(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // Held weakly so that the test itself does not keep the old surface alive. With a shared
        // pointer here, the expiry check after the replacement could not succeed.
        const std::weak_ptr<xgm::GSurface> pOld = pObject->GetSurface();
        // A new surface whose normals all point along X, which no preparation keeps.
        auto pNew = test::MakeBoxSurface(Vector3f(0, 0, 0), Vector3f(2, 4, 2));
        xgm::VFTriangleMesh& newMesh = *pNew->GetMesh();
        for (unsigned v = 0; v < newMesh.GetMaxVertexID(); ++v) {
            newMesh.SetNormal(v, Vector3f(1, 0, 0));
        }
        int nSignals = 0;
        bool bOldAliveInSlot = false;
        pObject->GetMeshChangedSignal().Connect([&](std::shared_ptr<StaticReferenceMeshSO> pChanged) {
            ++nSignals;
            // Sampled while the signal is being emitted, because after the call returns the old
            // surface is already gone.
            bOldAliveInSlot = !pOld.expired();
            EXPECT_EQ(pChanged, pObject);
        });
        switch (c.eKind) {
        case Same:
            // Handing back the installed surface does nothing for either flag value. With false in
            // particular it must not be replaced by a copy of itself, and two calls still give no
            // signal.
            pObject->ReplaceSurface(pObject->GetSurface(), true);
            pObject->ReplaceSurface(pObject->GetSurface(), false);
            break;
        case Share:
            pObject->ReplaceSurface(pNew, true);
            break;
        case CopyThroughReplace:
            pObject->ReplaceSurface(pNew, false);
            break;
        case Copy:
            pObject->CopySurface(*pNew);
            break;
        }
        EXPECT_EQ(nSignals, c.nSignals);
        // The object still owns its first surface in this case, so the weak pointer locks, and the
        // checks on a new surface below do not apply.
        if (c.eKind == Same) {
            EXPECT_FALSE(pOld.expired());
            EXPECT_EQ(pObject->GetSurface(), pOld.lock());
            continue;
        }
        EXPECT_TRUE(bOldAliveInSlot);
        EXPECT_TRUE(pOld.expired());
        const std::shared_ptr<xgm::GSurface> pInstalled = pObject->GetSurface();
        EXPECT_EQ(pInstalled == pNew, c.eKind == Share);
        ASSERT_EQ(pInstalled->GetMesh()->GetTriangleCount(), 12u);
        // The new box is 4 high and the old one 1, so the bound tells which geometry is installed.
        EXPECT_NEAR(pObject->GetBounds(false).Max[1], 4.0f, 1e-6f);
        // A shared surface is taken as it is; a copy gets outward normals of
        // its own and leaves the given surface alone.
        for (unsigned v = 0; v < newMesh.GetMaxVertexID(); ++v) {
            Vector3f p, n;
            pInstalled->GetMesh()->GetVertex(v, p, &n);
            if (c.eKind == Share) {
                EXPECT_EQ(n, Vector3f(1, 0, 0)) << v;
            } else {
                EXPECT_NEAR(n.Length(), 1.0f, 1e-5f) << v;
                // (1, 2, 1) is the centre of the new box, so an outward normal has a positive
                // product at each corner. A leftover X normal would give -1 at the corners with X
                // = 0 and be caught.
                EXPECT_GT(n.Dot(p - Vector3f(1, 2, 1)), 0.0f) << v;
                Vector3f nGiven;
                newMesh.GetVertex(v, p, &nGiven);
                EXPECT_EQ(nGiven, Vector3f(1, 0, 0)) << v;
            }
        }
        Vector3f vNearest;
        // The centre of the face Y = 4 is 3 away from the old unit box, so a distance of 0
        // requires queries to use the new surface.
        EXPECT_NEAR(pObject->FindNearestPoint(Vector3f(1, 4, 1), vNearest), 0.0f, 1e-6f);
    }
}

// Listeners, then the object-changed signal, then the mesh-changed signal,
// and the object-changed signal once more when a scene that is not undoing
// or redoing holds the object.
TEST(StaticReferenceMeshSOTest, AMoveThroughATransformSequenceAndItsNotifications)
{
    struct Case
    {
        const char* pName;
        bool bInScene, bDuringUndo;
        std::vector<std::string> vEvents;
    };
    const Case cases[] = {
        {"outside a scene", false, false, {"listener", "changed", "mesh"}},
        {"in a scene", true, false, {"listener", "changed", "mesh", "changed"}},
        {"in a scene, during undo", true, true, {"listener", "changed", "mesh"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        test::SceneRig rig;
        auto pObject = MakeReference(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        if (c.bInScene) {
            rig.pScene->AddSceneObject(pObject, false);
        }
        std::vector<std::string> vEvents;
        struct Listener : SceneObject::IListener
        {
            std::vector<std::string>* pEvents;
            void OnChanged(SceneObject*, SOChangedFlagSet flags) override
            {
                // Unexpected flags change the recorded word, so the final comparison of the lists
                // checks both the order and the flags of each notification.
                pEvents->push_back(flags == SOChanged ? "listener" : "listener ?");
            }
        } listener;
        listener.pEvents = &vEvents;
        pObject->AddListener(&listener);
        pObject->GetChangedSignal().Connect([&](std::shared_ptr<SceneObject> pChanged, SOChangedFlagSet flags) {
            EXPECT_EQ(pChanged, pObject);
            vEvents.push_back(flags == SOChanged ? "changed" : "changed ?");
        });
        pObject->GetMeshChangedSignal().Connect([&](std::shared_ptr<StaticReferenceMeshSO>) { vEvents.push_back("mesh"); });

        // Twice as large, then moved by (1, 2, 3): the unit box becomes [1,3] x [2,4] x [3,5].
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        xgm::XForm3d scale, move;
        scale.SetScale(Wm4::Vector3d(2, 2, 2));
        move.SetTranslation(Wm4::Vector3d(1, 2, 3));
        pTransform->Set(scale);
        // Append runs after what is already in the sequence: X = 1 becomes 2, then 3. With the
        // move first, the X range would be [2, 4] instead of [1, 3].
        pTransform->Append(move);
        std::function<void()> apply = [&] { pObject->ApplyMeshTransform(pTransform); };
        if (c.bDuringUndo) {
            // The move runs from the history node's callback, while the scene is undoing. The
            // bounds below also show that it ran exactly once, as a second run would turn the X
            // range [1, 3] into [3, 7].
            rig.pScene->PushObjectHistory(std::make_shared<test::ProbeNode>(apply));
            rig.pHistory->Undo(false);
        } else {
            apply();
        }
        // The object holds a raw pointer to a listener that is destroyed before it at the end of
        // the loop body, so the listener has to be taken off first.
        pObject->RemoveListener(&listener);
        EXPECT_EQ(vEvents, c.vEvents);

        const Wm4::AxisAlignedBox3f box = pObject->GetBounds(false);
        const float want[3][2] = {{1, 3}, {2, 4}, {3, 5}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(box.Min[i], want[i][0], 1e-5f) << i;
            EXPECT_NEAR(box.Max[i], want[i][1], 1e-5f) << i;
        }
        // The octree answers in the moved geometry; the stored transform stays.
        Vector3f vNearest;
        EXPECT_NEAR(pObject->FindNearestPoint(Vector3f(2, 3, 5), vNearest), 0.0f, 1e-5f);
        SceneHitInfo hit;
        ASSERT_TRUE(pObject->FindRayIntersection(Wm4::Ray3f(Vector3f(2, 3, 10), Vector3f(0, 0, -1)), hit));
        EXPECT_NEAR(hit.HitFrame.GetOrigin().Z(), 5.0f, 1e-5f);
        EXPECT_GT(hit.HitFrame.GetZAxis().Z(), 0.5f);
        // The move is written into the vertices. If it also went into the object's transform, the
        // scale would read 2 and the move would count twice.
        const Wm4::Vector3d vScale = pObject->GetTransform().GetScale();
        EXPECT_EQ(vScale, Wm4::Vector3d(1, 1, 1));
        // No move without a transform.
        vEvents.clear();
        pObject->ApplyMeshTransform(nullptr);
        EXPECT_TRUE(vEvents.empty());
    }
}

}  // namespace
}  // namespace fc
