// The live analyses: the manager's one-per-type registry, the stability
// analysis's centre of mass and contact region, its two update phases, and the
// background thread keeping it current while the UI thread edits the mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "SceneTestUtil.h"
#include "geometry/XForm3.h"
#include "platform/DebugOutput.h"
#include "sg/LiveAnalysisManager.h"
#include "sg/StabilityLiveAnalysis.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3d;
using Wm4::Vector3f;

// A tools context and an analysis manager wired together without starting the background thread,
// so a test decides itself when an analysis is updated. The manager is declared last and is
// therefore destroyed before the rig's own reference to the context goes.
struct ContextRig
{
    ContextRig()
    {
        // The manager is created after this call, so the context it receives is already
        // initialised.
        pContext->Initialize();
        pManager = std::make_shared<LiveAnalysisManager>(pContext);
    }
    // Boxes are selected by default, which matters because the stability analysis tracks its
    // object through the selection; adding two boxes this way leaves it with none.
    std::shared_ptr<MeshSO> AddBox(const Vector3f& vMin, const Vector3f& vMax, bool bSelect = true)
    {
        auto pObject = test::MakeBoxObject(vMin, vMax);
        pContext->GetScene()->AddSceneObject(pObject, bSelect);
        return pObject;
    }
    // Yields null when type 1 has not been added. The tests dereference the result directly, so
    // AddAnalysis(1) has to come first.
    std::shared_ptr<StabilityLiveAnalysis> Stability()
    {
        return std::dynamic_pointer_cast<StabilityLiveAnalysis>(pManager->GetAnalysis(1));
    }

    std::shared_ptr<MeshToolsContext> pContext = std::make_shared<MeshToolsContext>();
    std::shared_ptr<LiveAnalysisManager> pManager;
};

// Does the polygon hold these points (in any order), each within the tolerance?
bool SamePointSet(std::vector<Vector2f> vActual, std::vector<Vector2f> vExpected, float fTolerance)
{
    // Equal sizes together with the erase below make the match one to one: no point can be left
    // over on either side.
    if (vActual.size() != vExpected.size()) {
        return false;
    }
    for (const Vector2f& e : vExpected) {
        auto it = std::find_if(vActual.begin(), vActual.end(),
                               [&](const Vector2f& a) { return (a - e).Length() < fTolerance; });
        if (it == vActual.end()) {
            return false;
        }
        // A matched point is used up. Without this, expected points A, A, B would match actual A,
        // B, C. The first point within the tolerance is taken, so the tolerance must stay well
        // below the distance between neighbouring points.
        vActual.erase(it);
    }
    return true;
}

TEST(LiveAnalysisManager, KeepsOneAnalysisPerKnownType)
{
    ContextRig rig;
    rig.pManager->AddAnalysis(1);
    const std::shared_ptr<LiveAnalysis> pFirst = rig.pManager->GetAnalysis(1);
    // Adding a type a second time must keep the existing object, which the pointer comparison
    // below checks, rather than replace it and lose its results.
    rig.pManager->AddAnalysis(1);
    EXPECT_EQ(rig.pManager->GetAnalysis(1), pFirst);
    EXPECT_TRUE(rig.pManager->HasAnalysis(1));
    EXPECT_FALSE(rig.pManager->HasAnalysis(3));

    // 5 is not a known type: the request is ignored and leaves no entry behind.
    rig.pManager->AddAnalysis(5);
    EXPECT_FALSE(rig.pManager->HasAnalysis(5));
    EXPECT_EQ(rig.pManager->CollectStaleAnalyses().size(), 0u) << "nothing tracked, nothing to update";

    // Removing a type that is not there must leave the lock free.
    rig.pManager->RemoveAnalysis(2);
    EXPECT_TRUE(rig.pManager->HasAnalysis(1));

    rig.pManager->AddAnalysis(2);
    EXPECT_EQ(rig.pManager->GetAnalysis(2)->GetUpdateIntervalMs(), 1u);
    rig.pManager->RemoveAllAnalyses();
    EXPECT_FALSE(rig.pManager->HasAnalysis(1));
    EXPECT_FALSE(rig.pManager->HasAnalysis(2));
}

TEST(LiveAnalysisManager, RemovedAnalysisNoLongerAnnouncesUpdates)
{
    ContextRig rig;
    rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pManager->AddAnalysis(1);
    int nChanged = 0;
    // The manager passes on the updates of its analyses through this signal, so listeners need not
    // connect to each analysis.
    rig.pManager->GetAnalysisChangedSignal().Connect([&] { ++nChanged; });
    // This reference stands in for the one the background thread may hold, and keeps the analysis
    // alive after its removal.
    const std::shared_ptr<LiveAnalysis> pAnalysis = rig.pManager->GetAnalysis(1);
    // Called directly on the test's thread; the signal has been delivered by the time the call
    // returns, so the count can be checked without waiting.
    pAnalysis->UpdateInBackgroundThread();
    EXPECT_EQ(nChanged, 1);

    // An analysis removed while the thread holds it is updated once more;
    // that update must not reach the manager's listeners.
    rig.pManager->RemoveAnalysis(1);
    // Counting the analysis's own signal proves that the second update did announce itself. Only
    // then does an unchanged nChanged show that the manager has disconnected.
    int nUpdated = 0;
    pAnalysis->GetUpdatedSignal().Connect([&] { ++nUpdated; });
    pAnalysis->UpdateInBackgroundThread();
    EXPECT_EQ(nUpdated, 1);
    EXPECT_EQ(nChanged, 1);
}

struct RestingCase
{
    const char* name;
    Vector3f vMin, vMax;
    double fSceneScale;
    Vector3d vSceneTranslation;
};

class StabilityResting : public ::testing::TestWithParam<RestingCase>
{
};

TEST_P(StabilityResting, CentreIsBoxCentreAndContactIsBottomFace)
{
    const RestingCase& c = GetParam();
    ContextRig rig;
    // The expected values below ignore this transform: with scale 2.5 and translation (1, -3, 7),
    // the unit box must still report (0.5, 0.5, 0.5). Results are in the object's coordinates, not
    // the scene's.
    rig.pContext->GetScene()->SetSceneTransform(
        xgm::XForm3d(c.vSceneTranslation, c.fSceneScale, Wm4::Matrix3d::IDENTITY, Vector3d(0, 0, 0)));
    const auto pBox = rig.AddBox(c.vMin, c.vMax);
    rig.pManager->AddAnalysis(1);
    const auto pStability = rig.Stability();
    ASSERT_EQ(pStability->GetTrackedObject(), pBox);
    const float fHeight = c.vMax.Y() - c.vMin.Y();
    // The tolerance follows the box height: RaisedFlatBox is 0.5 high, which gives 0.005.
    EXPECT_FLOAT_EQ(pStability->GetContactTolerance(), fHeight * 0.01f);

    // A newly added analysis with a tracked object starts out stale, and one complete update makes
    // it current.
    ASSERT_TRUE(pStability->NeedsUpdate());
    pStability->UpdateInBackgroundThread();
    EXPECT_FALSE(pStability->NeedsUpdate());

    Vector3d vCenter;
    ASSERT_TRUE(pStability->GetCenterOfMass(vCenter));
    // For RaisedFlatBox this is (1, 3.25, 1.5), the mean of the two corners.
    const Vector3f vExpected = (c.vMin + c.vMax) * 0.5f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(vCenter[i], vExpected[i], 1e-5) << "axis " << i;
    }

    std::vector<Vector2f> vPolygon;
    xgm::Frame3f ground;
    std::vector<unsigned> vVertices, vTriangles;
    ASSERT_TRUE(pStability->GetContactRegion(vPolygon, ground, &vVertices, &vTriangles));
    // The ground plane passes through the lowest point of the box, not through height zero; for
    // RaisedFlatBox that is 3.
    EXPECT_FLOAT_EQ(ground.GetOrigin().Y(), c.vMin.Y());
    EXPECT_EQ(vVertices.size(), 4u);
    EXPECT_EQ(vTriangles.size(), 2u) << "the bottom face's two triangles";
    std::vector<Vector2f> vCorners;
    // The expected corners go through the same ground frame as the polygon, so the test does not
    // depend on how the frame's axes are turned or where its origin lies in the plane.
    for (float x : {c.vMin.X(), c.vMax.X()}) {
        for (float z : {c.vMin.Z(), c.vMax.Z()}) {
            vCorners.push_back(ground.ToPlaneUV(Vector3f(x, c.vMin.Y(), z), 2));
        }
    }
    EXPECT_TRUE(SamePointSet(vPolygon, vCorners, 1e-5f));
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StabilityResting,
    ::testing::Values(RestingCase{"UnitBox", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1.0, Vector3d(0, 0, 0)},
                      RestingCase{"RaisedFlatBox", Vector3f(-2, 3, 1), Vector3f(4, 3.5f, 2), 1.0, Vector3d(0, 0, 0)},
                      RestingCase{"ScaledMovedScene", Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2.5,
                                  Vector3d(1, -3, 7)}),
    [](const ::testing::TestParamInfo<RestingCase>& info) { return std::string(info.param.name); });

struct ContactCase
{
    const char* name;
    float fCornerLift;      // how far vertex 0 (a bottom corner) is raised
    size_t nContactVertices;
    size_t nPolygonPoints;
};

class StabilityContact : public ::testing::TestWithParam<ContactCase>
{
};

// Contact vertices lie within height x 0.01 of the lowest one.
TEST_P(StabilityContact, ToleranceIsOneHundredthOfTheHeight)
{
    const ContactCase& c = GetParam();
    ContextRig rig;
    const auto pBox = rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
    // The box is 2 high and its other bottom corners stay at 0, so lifting this one keeps the
    // height at 2 and the tolerance at 0.02.
    pBox->GetSurface()->GetMesh()->SetVertex(0, Vector3f(0, c.fCornerLift, 0));
    // SetVertex changes the mesh behind the object's back, so the object has to be told before the
    // analysis is created and run.
    pBox->NotifyMeshChanged(false);
    rig.pManager->AddAnalysis(1);
    rig.Stability()->UpdateInBackgroundThread();
    std::vector<Vector2f> vPolygon;
    xgm::Frame3f ground;
    std::vector<unsigned> vVertices;
    ASSERT_TRUE(rig.Stability()->GetContactRegion(vPolygon, ground, &vVertices));
    EXPECT_EQ(vVertices.size(), c.nContactVertices);
    EXPECT_EQ(vPolygon.size(), c.nPolygonPoints);
}

// The lifts lie on both sides of 0.02: at 0.019 the corner still counts and four points remain, at
// 0.021 it drops out and the contact polygon is a triangle.
INSTANTIATE_TEST_SUITE_P(Cases, StabilityContact,
                         ::testing::Values(ContactCase{"Flat", 0.0f, 4, 4}, ContactCase{"WithinTolerance", 0.019f, 4, 4},
                                           ContactCase{"AboveTolerance", 0.021f, 3, 3}),
                         [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

TEST(StabilityLiveAnalysis, TracksOnlyASingleSelectedMeshObject)
{
    ContextRig rig;
    rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.AddBox(Vector3f(2, 0, 0), Vector3f(3, 1, 1));
    rig.pManager->AddAnalysis(1);
    // Both boxes were added as selected, so there is no single object to track. Such an analysis
    // is not stale, and updating it does nothing but leave it without a result.
    EXPECT_EQ(rig.Stability()->GetTrackedObject(), nullptr);
    EXPECT_FALSE(rig.Stability()->NeedsUpdate());
    rig.Stability()->UpdateInBackgroundThread();
    Vector3d vCenter;
    EXPECT_FALSE(rig.Stability()->GetCenterOfMass(vCenter));
}

TEST(StabilityLiveAnalysis, StopBetweenPhasesRedoesOnlyTheContactPhase)
{
    ContextRig rig;
    rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pManager->AddAnalysis(1);
    const auto pStability = rig.Stability();

    std::string sFirstPass;
    // The debug text of the first phase is used as a hook: the handler runs inside the update, so
    // the stop request arrives after the mass properties are done and before the contact phase,
    // without any timing.
    xgm::DebugOutputHandler previous = xgm::SetDebugOutputHandler([&](const char* pText) {
        sFirstPass += pText;
        if (std::string(pText).find("Validated mass properties") != std::string::npos) {
            pStability->RequestStop();
        }
    });
    pStability->UpdateInBackgroundThread();
    // The handler refers to local variables of this test, so the previous one is put back as soon
    // as the pass is over.
    xgm::SetDebugOutputHandler(previous);
    EXPECT_NE(sFirstPass.find("Validated mass properties"), std::string::npos);
    EXPECT_EQ(sFirstPass.find("Validated contact region"), std::string::npos);
    std::vector<Vector2f> vPolygon;
    xgm::Frame3f ground;
    EXPECT_FALSE(pStability->GetContactRegion(vPolygon, ground));
    // One finished phase is not enough: the analysis stays stale until the contact region is valid
    // too.
    EXPECT_TRUE(pStability->NeedsUpdate());

    // Catches the second pass alone. The missing mass properties line shows that the first phase's
    // result was kept, and the contact line shows that the earlier stop request no longer holds.
    xgm::DebugOutputCapture capture;
    pStability->UpdateInBackgroundThread();
    EXPECT_EQ(capture.Text().find("Validated mass properties"), std::string::npos);
    EXPECT_NE(capture.Text().find("Validated contact region"), std::string::npos);
    EXPECT_TRUE(pStability->GetContactRegion(vPolygon, ground));
    EXPECT_FALSE(pStability->NeedsUpdate());
}

TEST(StabilityLiveAnalysis, MeshChangeMakesItStaleAndTheNextUpdateSeesTheNewMesh)
{
    ContextRig rig;
    const auto pBox = rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pManager->AddAnalysis(1);
    rig.Stability()->UpdateInBackgroundThread();
    ASSERT_FALSE(rig.Stability()->NeedsUpdate());

    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    // Lifting each vertex by 5 moves the centre from 0.5 to 5.5 and leaves the shape alone, so a
    // result taken from the old mesh is easy to tell apart.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        Vector3f v;
        mesh.GetVertex(vID, v);
        mesh.SetVertex(vID, v + Vector3f(0, 5, 0));
    }
    pBox->NotifyMeshChanged(false);
    EXPECT_TRUE(rig.Stability()->NeedsUpdate());
    Vector3d vCenter;
    // A stale centre is withheld, not handed out as if it were current, until the next update has
    // run.
    EXPECT_FALSE(rig.Stability()->GetCenterOfMass(vCenter));
    rig.Stability()->UpdateInBackgroundThread();
    ASSERT_TRUE(rig.Stability()->GetCenterOfMass(vCenter));
    EXPECT_NEAR(vCenter.Y(), 5.5, 1e-5);
}

// The background thread keeps the analysis current while the UI thread (the
// test's thread) edits the tracked mesh through the object; built with
// -fsanitize=thread this shows any unguarded access.
TEST(LiveAnalysisThread, KeepsTheAnalysisCurrentWhileTheMeshIsEdited)
{
    ContextRig rig;
    const auto pBox = rig.AddBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    rig.pManager->AddAnalysis(1);
    rig.pManager->AddAnalysis(2);  // a 1 ms interval keeps the passes short

    std::mutex mutex;
    std::condition_variable changed;
    int nChanged = 0;
    rig.pManager->GetAnalysisChangedSignal().Connect([&] {
        // The signal arrives on the background thread while the test's thread reads the counter,
        // so both sides take this mutex.
        std::lock_guard<std::mutex> lock(mutex);
        ++nChanged;
        changed.notify_all();
    });
    // Set before the start, so that the thread does not spend its usual delay waiting ahead of the
    // first pass.
    rig.pManager->SetStartDelayMs(0);
    rig.pManager->StartBackgroundThread();
    EXPECT_TRUE(rig.pManager->IsRunning());

    xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
    auto waitForChanges = [&](int nAtLeast) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wake-ups and changes that came before the wait began.
        // After 20 seconds without enough changes it returns false, so a stuck thread fails the
        // test instead of hanging it.
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return nChanged >= nAtLeast; });
    };
    // Waiting for the first update makes sure that the thread is at work before the edits start.
    ASSERT_TRUE(waitForChanges(1));
    for (int step = 1; step <= 40; ++step) {
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            Vector3f v;
            mesh.GetVertex(vID, v);
            mesh.SetVertex(vID, v + Vector3f(0.25f, 0, 0));
        }
        pBox->NotifyMeshChanged(false);
        Vector3d vCenter;
        // The result is ignored, as the centre may well be stale at this moment; the call is there
        // to read while the thread may be writing.
        rig.Stability()->GetCenterOfMass(vCenter);
    }
    // 40 steps of 0.25 along X: once the thread has caught up the centre is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    Vector3d vCenter(0, 0, 0);
    while (std::chrono::steady_clock::now() < deadline) {
        int nSeen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The count is taken before the state is checked. If an update lands between the check
            // and the wait, the count has already passed nSeen and the wait returns at once
            // instead of missing it.
            nSeen = nChanged;
        }
        // Both conditions are needed: a centre has to be available, and no further work may be
        // pending for the last edit.
        if (rig.Stability()->GetCenterOfMass(vCenter) && !rig.Stability()->NeedsUpdate()) {
            break;
        }
        waitForChanges(nSeen + 1);
    }
    // The centre starts at 0.5 and moves 40 times 0.25, which makes 10.5. Steps of 0.25 are exact
    // in binary, so the repeated additions bring in no rounding error.
    EXPECT_NEAR(vCenter.X(), 10.5, 1e-4);
    EXPECT_FALSE(rig.Stability()->NeedsUpdate());
}

}  // namespace
}  // namespace fc
