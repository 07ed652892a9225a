// The live mesh object: its frame on the first mesh, replayed user
// transforms, the scene transform, copies, scaling options, frame history,
// and what it stops doing once removed from its scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "FakeSceneObject.h"
#include "LiveMeshTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "core/PackedLiveMesh.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/LMSO_LocalFrameChangedHistoryNode.h"
#include "sg/LiveMeshPort.h"
#include "sg/LiveMeshSO.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Runs the live mesh object against a port made directly, without a manager or its threads.
// Deliver plays the manager's part, so a new mesh has reached the object by the time the call
// returns. The object is in no scene unless a test adds it.
class LiveMeshObject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext->Initialize();
        std::string sError;
        m_pPort = LiveMeshPort::Create(LiveMeshPort::InputPort, m_Folder.Path(), m_Folder.File("in.bin"), 1000,
                                       &sError);
        ASSERT_TRUE(m_pPort) << sError;
        m_pObject->SetPort(m_pPort);
    }

    // The peer's next mesh, as the manager's Update hands it on.
    void Deliver(const xgm::VFTriangleMesh& mesh)
    {
        auto pRecord = std::make_shared<PackedLiveMesh>();
        PackLiveMesh(mesh, *pRecord, nullptr);
        // The record must be in the port before the signal goes out, because the signal carries
        // only the port and the receiver fetches the mesh from there. Each delivery uses a new
        // record, so one handed out earlier is not changed.
        m_pPort->SetPackedMesh(pRecord);
        m_pPort->GetMeshChangedSignal().Emit(m_pPort.get());
    }

    Wm4::AxisAlignedBox3f Bounds() { return m_pObject->GetBounds(false); }

    // Wraps an equal scale on all three axes in the form ApplyTransform takes, as if the user had
    // scaled the object.
    static std::shared_ptr<xgm::MeshTransform> Scaling(double fScale)
    {
        xgm::XForm3d step;
        step.SetScale(Wm4::Vector3d(fScale, fScale, fScale));
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        pTransform->Set(step);
        return pTransform;
    }

    test::TemporaryFolder m_Folder;
    std::shared_ptr<MeshToolsContext> m_pContext = std::make_shared<MeshToolsContext>();
    // The fixture's own pointer to the port. One test resets it to see how the object copes
    // without its port.
    std::shared_ptr<LiveMeshPort> m_pPort;
    std::shared_ptr<LiveMeshSO> m_pObject = std::make_shared<LiveMeshSO>();
};

// Compares each coordinate with a small tolerance and names the one that is off, since transforms
// leave rounding errors.
void ExpectVector(const Vector3f& vActual, const Vector3f& vExpected)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(vActual[i], vExpected[i], 1e-5f) << "coordinate " << i;
    }
}

TEST_F(LiveMeshObject, TheFirstMeshWithVerticesPutsTheFrameOriginAtItsBoxCentre)
{
    // The object has a surface with an empty mesh before anything arrives, so callers need not
    // handle a missing one.
    EXPECT_EQ(m_pObject->LockPort()->pSurface->GetMesh()->GetVertexCount(), 0u);
    // An empty record leaves the object waiting for its first mesh.
    m_pPort->SetPackedMesh(std::make_shared<PackedLiveMesh>());
    m_pPort->GetMeshChangedSignal().Emit(m_pPort.get());
    ExpectVector(m_pObject->GetFrame().GetOrigin(), Vector3f(0, 0, 0));

    Deliver(test::MakeTetrahedron(2.0f));
    // The tetrahedron of size 2 fills the box from 0 to 2, whose centre is 1 on each axis.
    ExpectVector(m_pObject->GetFrame().GetOrigin(), Vector3f(1, 1, 1));
    EXPECT_EQ(m_pObject->LockPort()->pSurface->GetMesh()->GetVertexCount(), 4u);

    Deliver(test::MakeTetrahedron(4.0f));
    // The box centre is now 2, but the frame was fixed by the first mesh and stays at 1. Only the
    // geometry follows.
    ExpectVector(m_pObject->GetFrame().GetOrigin(), Vector3f(1, 1, 1));
    ExpectVector(Vector3f(Bounds().Max), Vector3f(4, 4, 4));
}

TEST_F(LiveMeshObject, BindingToAPortShowsTheMeshItHoldsAlready)
{
    auto pRecord = std::make_shared<PackedLiveMesh>();
    PackLiveMesh(test::MakeTetrahedron(2.0f), *pRecord, nullptr);
    m_pPort->SetPackedMesh(pRecord);
    auto pObject = std::make_shared<LiveMeshSO>();
    // No signal is sent after this call, so SetPort itself has to load the mesh that is waiting in
    // the port.
    pObject->SetPort(m_pPort);
    EXPECT_EQ(pObject->LockPort()->pSurface->GetMesh()->GetVertexCount(), 4u);
    ExpectVector(pObject->GetFrame().GetOrigin(), Vector3f(1, 1, 1));
}

TEST_F(LiveMeshObject, TheUsersScaleIsReplayedOnEveryNewMesh)
{
    Deliver(test::MakeTetrahedron());
    m_pObject->ApplyTransform(Scaling(3.0));
    ExpectVector(Vector3f(Bounds().Max), Vector3f(3, 3, 3));
    // The two scales add up to 3 * 0.5 = 1.5, and the next mesh of size 2 must end at 2 * 1.5 = 3.
    // Replaying only the last step would give 1, and replaying nothing would give 2.
    m_pObject->ApplyTransform(Scaling(0.5));
    Deliver(test::MakeTetrahedron(2.0f));
    ExpectVector(Vector3f(Bounds().Max), Vector3f(3, 3, 3));
}

TEST_F(LiveMeshObject, WorldCoordinatesOfThePortBecomeSceneCoordinates)
{
    xgm::XForm3d sceneTransform;
    sceneTransform.SetScale(Wm4::Vector3d(2, 2, 2));
    m_pContext->GetScene()->SetSceneTransform(sceneTransform);
    // The object joins the scene before the mesh arrives, because the scene transform used on
    // arrival is that of its scene. A size of 1 in the world becomes 1 * 2 = 2 here.
    m_pContext->GetScene()->AddSceneObject(m_pObject, false);
    Deliver(test::MakeTetrahedron());
    ExpectVector(Vector3f(Bounds().Max), Vector3f(2, 2, 2));
}

TEST_F(LiveMeshObject, ACloneIsAPlainMeshObjectWithTheSameGeometryAndFrame)
{
    Deliver(test::MakeTetrahedron(2.0f));
    const std::shared_ptr<SceneObject> pClone = m_pObject->Clone();
    const auto pMeshSO = std::dynamic_pointer_cast<MeshSO>(pClone);
    ASSERT_TRUE(pMeshSO);
    // The cast above would also accept a class derived from MeshSO, so the type name is what shows
    // that the copy is a plain one.
    EXPECT_EQ(pClone->GetTypeName(), "MeshSO");
    EXPECT_EQ(pMeshSO->GetSurface()->GetMesh()->GetVertexCount(), 4u);
    ExpectVector(pMeshSO->GetFrame().GetOrigin(), Vector3f(1, 1, 1));
    // The copy does not follow the port.
    Deliver(test::MakeTetrahedron(4.0f));
    // The copy still ends at 2 although the port has since delivered a mesh of size 4.
    ExpectVector(Vector3f(pMeshSO->GetBounds(false).Max), Vector3f(2, 2, 2));
}

TEST_F(LiveMeshObject, OffersOnlyUniformScaling)
{
    EXPECT_EQ(m_pObject->GetTypeName(), "LiveMeshSO");
    EXPECT_TRUE(m_pObject->AllowsUniformScale());
    EXPECT_FALSE(m_pObject->AllowsAxisScale());
}

TEST_F(LiveMeshObject, AFrameChangeIsRecordedOnceAndUndoneAndRedone)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    pScene->AddSceneObject(m_pObject, false);
    Deliver(test::MakeTetrahedron(2.0f));
    const std::shared_ptr<ActionHistory> pHistory = m_pContext->GetActionHistory();
    // Closes the step in progress, so that the Undo below takes back the frame change and not what
    // came before it. The guard after SetFrame closes the new step in the same way.
    pHistory->PushInteractionGuard();

    std::vector<std::shared_ptr<SOHistoryNode>> vNodes;
    xgm::ScopedSignalConnection recorded =
        m_pObject->GetHistorySignal().Connect([&](std::shared_ptr<SOHistoryNode> p) { vNodes.push_back(p); });
    // Both the origin and the direction differ from the current frame, which shows what SetFrame
    // takes over: the origin stays at the box centre (1, 1, 1) and only the rotation changes.
    xgm::Frame3f moved(Vector3f(5, 5, 5));
    moved.SetFromNormal(Vector3f(1, 0, 0));
    m_pObject->SetFrame(moved, true);
    pHistory->PushInteractionGuard();
    ExpectVector(m_pObject->GetFrame().GetOrigin(), Vector3f(1, 1, 1));
    ExpectVector(m_pObject->GetFrame().GetZAxis(), Vector3f(1, 0, 0));
    ASSERT_EQ(vNodes.size(), 1u);
    EXPECT_EQ(vNodes[0]->Describe(), "[TransformableSO - LocalFrame Changed]");
    EXPECT_EQ(vNodes[0]->GetSizeBytes(), 192u);
    EXPECT_EQ(vNodes[0]->GetType(), 1);

    pHistory->Undo(false);
    ExpectVector(m_pObject->GetFrame().GetZAxis(), Vector3f(0, 0, 1));
    pHistory->Redo(false);
    ExpectVector(m_pObject->GetFrame().GetZAxis(), Vector3f(1, 0, 0));
    // Undo and Redo set the frame as well, but must not record that as a new change, or the
    // history would grow while it is being walked.
    EXPECT_EQ(vNodes.size(), 1u);
}

TEST_F(LiveMeshObject, AFrameNodeForAnObjectWithoutFrameIsReportedAndIgnored)
{
    LMSO_LocalFrameChangedHistoryNode node(7, xgm::Frame3f(), xgm::Frame3f(Vector3f(1, 2, 3)));
    xgm::DebugOutputCapture capture;
    // The node is built by hand and applied to an object that has no frame. It must log a message
    // and return, not fail on the missing type.
    node.Apply(std::make_shared<test::FakeSceneObject>(), true);
    EXPECT_NE(capture.Text().find("pTransformableSO"), std::string::npos);
}

TEST_F(LiveMeshObject, ARemovedObjectNoLongerReachesTheScene)
{
    const std::shared_ptr<Scene> pScene = m_pContext->GetScene();
    pScene->AddSceneObject(m_pObject, false);
    // Adding the object may mark the scene as modified, so the flag is cleared first. The delivery
    // that follows then shows that the flag does react while the object is in the scene.
    pScene->ClearModified();
    Deliver(test::MakeTetrahedron());
    EXPECT_TRUE(pScene->IsModified());

    pScene->RemoveSceneObject(m_pObject);
    pScene->ClearModified();
    Deliver(test::MakeTetrahedron(2.0f));
    // Still the old size of 1, so the signal no longer reaches the object. This is checked before
    // ReloadFromPort, which asks the port without any signal.
    ExpectVector(Vector3f(Bounds().Max), Vector3f(1, 1, 1));
    m_pObject->ReloadFromPort();
    m_pObject->SetFrame(xgm::Frame3f(Vector3f(3, 3, 3)), false);
    EXPECT_FALSE(pScene->IsModified());
    EXPECT_FALSE(m_pObject->GetScene());
}

TEST_F(LiveMeshObject, WithThePortGoneTheMeshStaysAndChangesAreStillAnnounced)
{
    Deliver(test::MakeTetrahedron());
    int nChanged = 0;
    xgm::ScopedSignalConnection connection =
        m_pObject->GetLiveMeshChangedSignal().Connect([&](std::shared_ptr<LiveMeshSO>) { ++nChanged; });
    // Drops the fixture's pointer to the port before the reload, which must then keep the old mesh
    // and still send its signal once, so listeners are not left waiting.
    m_pPort.reset();
    m_pObject->ReloadFromPort();
    EXPECT_EQ(nChanged, 1);
    EXPECT_EQ(m_pObject->LockPort()->pSurface->GetMesh()->GetVertexCount(), 4u);
}

TEST_F(LiveMeshObject, RaysAndNearestFramesFindTheCurrentMesh)
{
    Deliver(test::MakeTetrahedron(2.0f));
    SceneHitInfo hit;
    ASSERT_TRUE(m_pObject->FindRayIntersection(Wm4::Ray3f(Vector3f(0.2f, 0.2f, 10), Vector3f(0, 0, -1)), hit));
    // The slanted face lies where x + y + z = 2, so at x = y = 0.2 the ray meets it at z = 1.6. It
    // would meet the bottom at 0 only later, and the upward normal confirms which face was hit.
    EXPECT_NEAR(hit.HitFrame.GetOrigin()[2], 1.6f, 1e-4f);
    EXPECT_GT(hit.HitFrame.GetZAxis()[2], 0.0f);

    xgm::Frame3f nearest;
    // Starts at a value that no triangle of this small mesh has, so the check below can tell that
    // the id was really written.
    unsigned tID = 99;
    // The point lies straight below the bottom face, so the nearest point is (0.5, 0.5, 0).
    ASSERT_TRUE(m_pObject->FindNearestFrame(xgm::Frame3f(Vector3f(0.5f, 0.5f, -3)), nearest, &tID));
    EXPECT_NEAR(nearest.GetOrigin()[2], 0.0f, 1e-5f);
    EXPECT_NE(tID, 99u);
    // A new mesh moves the answers along.
    Deliver(test::MakeTetrahedron(4.0f));
    ASSERT_TRUE(m_pObject->FindRayIntersection(Wm4::Ray3f(Vector3f(0.2f, 0.2f, 10), Vector3f(0, 0, -1)), hit));
    // With size 4 the face lies at x + y + z = 4, which gives 4 - 0.4 = 3.6. A search structure
    // left over from the old mesh would still answer 1.6.
    EXPECT_NEAR(hit.HitFrame.GetOrigin()[2], 3.6f, 1e-4f);
}

}  // namespace
}  // namespace fc
