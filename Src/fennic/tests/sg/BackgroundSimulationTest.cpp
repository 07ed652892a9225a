// The background hair simulation on a coarse 12-triangle box in a real tools
// context: what starts it (one mesh object, the Hair tool on top, and only
// SetSelection), what stops it (accept, cancel, removal), the patch following
// the mesh and the transform tool's move, one updated signal a pass, the
// green overlay against the GL recorder, and the live-analysis thread
// stepping the patch while this thread draws it and edits the mesh (the
// program is also built with ThreadSanitizer).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "EditTools/HairTool.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "Operators/HairCurve.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "sg/BackgroundSimulation.h"
#include "sg/LiveAnalysisManager.h"

namespace fc {
namespace {

using V3 = Wm4::Vector3f;

// The number by which the analysis manager creates, finds and removes the simulation.
constexpr int SimulationType = 2;

// A real lock, counted: the patch and the background pass meet on it.
class CountingStdMutex : public xgm::IMutex
{
public:
    // The mutex inside is not recursive: a thread that holds it must not call anything that locks
    // it again.
    void Lock() override
    {
        m_Mutex.lock();
        // Counted once the lock is held, so the number means locks taken, not locks waited for.
        ++nLocks;
    }
    void Unlock() override { m_Mutex.unlock(); }
    // Atomic because the tests read it without holding the mutex.
    std::atomic<int> nLocks{0};

private:
    std::mutex m_Mutex;
};

// The transform tool over another tool. The application's builder refuses
// that; the analysis must still follow a move made there.
class StackedTransformBuilder : public TransformSOToolBuilder
{
public:
    // A selection of one object or more is enough; the tool that is already on top is not looked
    // at.
    bool CanBuild(const ToolSelectionSummary& summary) override { return summary.selectedCount >= 1; }
};

// The rig puts one selected box into a tools context with the Hair and transform tools registered.
// A test usually calls StartHair, then AddSimulation, then drives passes by calling
// UpdateInBackgroundThread itself; the thread test leaves that to the manager.
struct HairSimulationRig : test::ShellRig
{
    HairSimulationRig()
    {
        RegisterBuilder(HairTool::TypeID, std::make_shared<HairToolBuilder>());
        RegisterBuilder(TransformSOTool::TypeID, std::make_shared<StackedTransformBuilder>());
        // The member initialiser has made pMutex before this body runs. It is installed before a
        // tool or an analysis exists, so both sides lock the same object.
        pContext->SetMutex(pMutex);
        // One cell per side gives two triangles on each of six faces, 12 in all. The box is
        // selected, which a simulation added later relies on.
        pBox = AddSelected(test::MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), 1));
        pAnalyses = std::make_shared<LiveAnalysisManager>(pContext);
    }
    // The analyses go first, while the context, box and mutex they work with still exist.
    ~HairSimulationRig() { pAnalyses.reset(); }

    // Grow Hair on every face of the box, as the face selection's menu starts it.
    std::shared_ptr<HairTool> StartHair()
    {
        std::set<unsigned> all;
        const xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            all.insert(*it);
        }
        // The Hair tool takes its faces from the selection tool beneath it. The cast gives null if
        // another tool or none was started, so callers assert the result.
        auto pTool = std::dynamic_pointer_cast<HairTool>(StartOnFaces(HairTool::TypeID, SelectFaces(all)));
        if (pTool != nullptr && pTool->GetHairPatch() != nullptr) {
            // Sparse, short hairs: still enough guides for the patch's six
            // simulation threads.
            pTool->SetDensity(0.0f);
            pTool->SetCurvePoints(8);
            // The guides are built after the density and point count are set, so nGuides belongs
            // to the sparse hair.
            nGuides = pTool->GetHairPatch()->EnsureGuides();
        }
        return pTool;
    }
    // Started with the Hair tool on top and the box selected, the simulation is active at once;
    // under another tool it is added but idle. The result is null if the manager made no such
    // analysis.
    std::shared_ptr<BackgroundSimulation> AddSimulation()
    {
        pAnalyses->AddAnalysis(SimulationType);
        return std::dynamic_pointer_cast<BackgroundSimulation>(pAnalyses->GetAnalysis(SimulationType));
    }
    std::shared_ptr<TransformSOTool> StartTransform()
    {
        // The Hair tool stays beneath the new tool, which is the situation the patch has to
        // follow; a refused start gives null.
        return std::dynamic_pointer_cast<TransformSOTool>(
            pManager->ActivateTool(TransformSOTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }
    // Roots come in guide order, so index i names the same hair before and after a move. No lock
    // is taken here, so this suits tests that run no background thread.
    std::vector<V3> Roots(const xgm::HairPatch& patch) const
    {
        std::vector<V3> v;
        for (const xgm::HairPatch::HairGuide& guide : patch.GetGuides()) {
            v.push_back(guide.pCurve->GetRoot());
        }
        return v;
    }
    // Moves every vertex of the box, under the lock its hair is read under.
    void MoveBox(const V3& d)
    {
        xgm::VFTriangleMesh& mesh = *pBox->GetSurface()->GetMesh();
        pContext->LockMutex();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            mesh.SetVertex(*it, mesh.GetVertexRef(*it) + d);
        }
        // Unlocked before the notification, since a handler may take this mutex itself and a
        // second lock by the same thread would hang.
        pContext->UnlockMutex();
        pBox->NotifyMeshChanged(false);
    }

    std::shared_ptr<MeshSO> pBox;
    int nGuides = 0;
    std::shared_ptr<CountingStdMutex> pMutex = std::make_shared<CountingStdMutex>();
    std::shared_ptr<LiveAnalysisManager> pAnalyses;
};

// The simulation is started, then given three selections it must refuse, then started again, which
// shows that a refusal is not final.
TEST(BackgroundSimulation, OnlyOneMeshObjectWithTheHairToolOnTopStartsIt)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    ASSERT_NE(pSimulation, nullptr);
    EXPECT_EQ(pSimulation->GetUpdateIntervalMs(), 1u);
    ASSERT_TRUE(pSimulation->NeedsUpdate()) << "the scene's selection is the box";
    // The simulation steps the tool's own patch, shared by pointer, so the tool sees the simulated
    // hair without copying.
    EXPECT_EQ(pSimulation->GetHairPatch(), pTool->GetHairPatch());
    EXPECT_TRUE(pTool->GetHairPatch()->IsSimulating());

    auto pOther = test::MakeGridBoxObject(V3(20, 0, 0), V3(30, 10, 10), 1);
    rig.pScene->AddSceneObject(pOther, false);
    const std::vector<std::shared_ptr<SceneObject>> none;
    const std::vector<std::shared_ptr<SceneObject>> two = {rig.pBox, pOther};
    const std::vector<std::shared_ptr<SceneObject>> pivot = {std::make_shared<PivotSO>()};
    // Two meshes, one object that is no mesh, and nothing at all. The first stops a running
    // simulation; the other two reach one that is already idle.
    for (const auto* pSelection : {&two, &pivot, &none}) {
        pSimulation->SetSelection(*pSelection);
        EXPECT_FALSE(pSimulation->NeedsUpdate()) << pSelection->size() << " objects";
        EXPECT_EQ(pSimulation->GetHairPatch(), nullptr);
        const uint64_t nSteps = pSimulation->GetStepCount();
        // A pass may still be called on an idle simulation, and it must return without stepping.
        pSimulation->UpdateInBackgroundThread();
        EXPECT_EQ(pSimulation->GetStepCount(), nSteps);
    }
    pSimulation->SetSelection({rig.pBox});
    EXPECT_TRUE(pSimulation->NeedsUpdate());
    EXPECT_EQ(pSimulation->GetTarget(), rig.pBox);
}

TEST(BackgroundSimulation, AddedUnderAnotherToolItStaysInactiveUntilALaterSetSelection)
{
    HairSimulationRig rig;
    // The face selection is on top when the analysis comes.
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    std::set<unsigned> all;
    // The coarse box has the triangles 0 to 11, so this selects all of its faces.
    for (unsigned t = 0; t < 12; ++t) {
        all.insert(t);
    }
    const std::shared_ptr<FaceSelectionTool> pFaces = rig.SelectFaces(all);
    ASSERT_NE(pFaces, nullptr);
    // The selected object is right but the face selection is the tool on top, so the simulation
    // must stay idle.
    pSimulation->SetSelection(rig.pScene->GetSelection());
    EXPECT_FALSE(pSimulation->NeedsUpdate());

    auto pTool = std::dynamic_pointer_cast<HairTool>(rig.StartOnFaces(HairTool::TypeID, pFaces));
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(pSimulation->NeedsUpdate()) << "the Hair tool on top alone starts nothing";
    pSimulation->UpdateInBackgroundThread();
    EXPECT_EQ(pSimulation->GetStepCount(), 0u);

    // The argument is the same as in the first call; the Hair tool now being on top makes the
    // difference.
    pSimulation->SetSelection(rig.pScene->GetSelection());
    EXPECT_TRUE(pSimulation->NeedsUpdate());
    pSimulation->UpdateInBackgroundThread();
    EXPECT_EQ(pSimulation->GetStepCount(), 1u);
}

// A start connects a handler to the box's mesh-changed signal. The test checks that it moves the
// roots, that a new start does not leave two handlers behind, and that a stop disconnects it.
TEST(BackgroundSimulation, TheMeshChangedHandlerMovesTheRootsAndASecondSetSelectionReplacesIt)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<xgm::HairPatch> pPatch = pTool->GetHairPatch();
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    ASSERT_TRUE(pSimulation->NeedsUpdate());
    const std::vector<V3> vBefore = rig.Roots(*pPatch);
    ASSERT_FALSE(vBefore.empty());

    // No transform: every root is its triangle's new centroid.
    int nLocks = rig.pMutex->nLocks;
    rig.MoveBox(V3(5, 0, 0));
    // The difference covers the lock MoveBox takes itself and those of one handler; it is the
    // yardstick for the second move.
    const int nOneHandler = rig.pMutex->nLocks - nLocks;
    const std::vector<V3> vAfter = rig.Roots(*pPatch);
    ASSERT_EQ(vAfter.size(), vBefore.size());
    for (size_t i = 0; i < vBefore.size(); ++i) {
        EXPECT_NEAR(vAfter[i].X(), vBefore[i].X() + 5.0f, 1e-4f) << "guide " << i;
        EXPECT_NEAR(vAfter[i].Y(), vBefore[i].Y(), 1e-4f) << "guide " << i;
    }

    // Selected again: the old handler is gone, the new one moves the roots once.
    pSimulation->SetSelection({rig.pBox});
    nLocks = rig.pMutex->nLocks;
    rig.MoveBox(V3(-5, 0, 0));
    // Positions could not reveal a leftover handler, because computing roots twice from the same
    // mesh gives the same result. A second handler would show as extra locks.
    EXPECT_EQ(rig.pMutex->nLocks - nLocks, nOneHandler);
    const std::vector<V3> vBack = rig.Roots(*pPatch);
    for (size_t i = 0; i < vBefore.size(); ++i) {
        EXPECT_NEAR(vBack[i].X(), vBefore[i].X(), 1e-4f) << "guide " << i;
    }

    // Another selection: the box's changes no longer reach the patch.
    pSimulation->SetSelection({});
    rig.MoveBox(V3(5, 0, 0));
    const std::vector<V3> vLeft = rig.Roots(*pPatch);
    for (size_t i = 0; i < vBefore.size(); ++i) {
        // The last move shifted the mesh by 5 again, but the roots stay where the second move had
        // brought them back to.
        EXPECT_NEAR(vLeft[i].X(), vBefore[i].X(), 1e-4f) << "guide " << i;
    }
}

TEST(BackgroundSimulation, WithTheTransformToolOnTopEachPassCopiesTheMoveBeforeTheStep)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<xgm::HairPatch> pPatch = pTool->GetHairPatch();
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    int nUpdated = 0;
    // The passes below are called on this thread, so the signal arrives here and a plain int is
    // enough.
    pSimulation->GetUpdatedSignal().Connect([&] { ++nUpdated; });
    const std::vector<V3> vBefore = rig.Roots(*pPatch);

    const std::shared_ptr<TransformSOTool> pTransform = rig.StartTransform();
    ASSERT_NE(pTransform, nullptr);
    ASSERT_EQ(rig.pManager->GetActiveTool(), pTransform);
    pTransform->ITransformable_SetTranslation(V3(0, 0, 7));
    // The comparison is exact, since setting the translation must not touch the patch at all; the
    // move is picked up inside the next pass.
    EXPECT_EQ(rig.Roots(*pPatch), vBefore) << "nothing moves before a pass";
    pSimulation->UpdateInBackgroundThread();
    EXPECT_EQ(nUpdated, 1);
    EXPECT_EQ(pSimulation->GetStepCount(), 1u);
    std::vector<V3> vMoved = rig.Roots(*pPatch);
    ASSERT_EQ(vMoved.size(), vBefore.size());
    for (size_t i = 0; i < vBefore.size(); ++i) {
        // The step that follows the copy may bend the hair but leaves its root in place, so the
        // root is off by the move alone.
        EXPECT_NEAR(vMoved[i].Z(), vBefore[i].Z() + 7.0f, 1e-4f) << "guide " << i;
        EXPECT_NEAR(vMoved[i].X(), vBefore[i].X(), 1e-4f) << "guide " << i;
    }

    // A further move reaches the next pass; each pass emits once.
    pTransform->ITransformable_SetTranslation(V3(0, 0, 2));
    pSimulation->UpdateInBackgroundThread();
    pSimulation->UpdateInBackgroundThread();
    EXPECT_EQ(nUpdated, 3);
    vMoved = rig.Roots(*pPatch);
    for (size_t i = 0; i < vBefore.size(); ++i) {
        // A translation counts from the original place, not from the last one: after 7 and then 2
        // the roots are at +2, not at +9, and running two passes does not apply it twice.
        EXPECT_NEAR(vMoved[i].Z(), vBefore[i].Z() + 2.0f, 1e-4f) << "guide " << i;
    }
}

struct EndCase
{
    const char* pName;
    bool bAccept;
};

class BackgroundSimulationEnd : public ::testing::TestWithParam<EndCase>
{
};

// Ending the Hair tool does not call the simulation; the next pass finds the tool gone, drops the
// patch and goes idle without a step. Accept and cancel have to lead to the same end.
TEST_P(BackgroundSimulationEnd, StopsAtTheNextPassOnceTheHairToolIsDone)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    int nUpdated = 0;
    pSimulation->GetUpdatedSignal().Connect([&] { ++nUpdated; });
    pSimulation->UpdateInBackgroundThread();
    ASSERT_EQ(pSimulation->GetStepCount(), 1u);

    if (GetParam().bAccept) {
        rig.pManager->AcceptActiveTool();
        // The box and the hair that accepting adds make two.
        EXPECT_EQ(rig.pScene->GetObjects().size(), 2u) << "the hair object";
    } else {
        rig.pManager->CancelActiveTool();
    }
    ASSERT_NE(rig.pManager->GetActiveTool(), pTool);
    // This pass notices the end of the tool, so the step count below must still be 1 after it.
    pSimulation->UpdateInBackgroundThread();
    EXPECT_FALSE(pSimulation->NeedsUpdate());
    EXPECT_EQ(pSimulation->GetHairPatch(), nullptr);
    // A second pass now meets a simulation that holds no patch.
    pSimulation->UpdateInBackgroundThread();
    EXPECT_EQ(pSimulation->GetStepCount(), 1u);
    EXPECT_EQ(nUpdated, 1) << "an inactive pass announces nothing";

    // Nothing of the finished tool is drawn.
    xgm::GLRecorder rec;
    // Sends calls made through xgm::GL() to the recorder until the end of the scope.
    xgm::ScopedGLApi use(rec);
    pSimulation->Render(nullptr);
    EXPECT_TRUE(rec.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, BackgroundSimulationEnd,
                         ::testing::Values(EndCase{"accept", true}, EndCase{"cancel", false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.pName; });

// The simulating mark sits on the patch, which outlives the analysis, so both ways of removing an
// analysis have to clear it. Adding one again in between shows that the same patch can be
// restarted.
TEST(BackgroundSimulation, RemovingTheAnalysisClearsThePatchsSimulationState)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    rig.AddSimulation();
    ASSERT_TRUE(pTool->GetHairPatch()->IsSimulating());
    rig.pAnalyses->RemoveAnalysis(SimulationType);
    EXPECT_FALSE(pTool->GetHairPatch()->IsSimulating());
    rig.AddSimulation();
    ASSERT_TRUE(pTool->GetHairPatch()->IsSimulating());
    rig.pAnalyses->RemoveAllAnalyses();
    EXPECT_FALSE(pTool->GetHairPatch()->IsSimulating());
}

TEST(BackgroundSimulation, DrawsGreenLinesOnlyWhenTheHairToolIsNotDrawingThem)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    pSimulation->Render(nullptr);
    EXPECT_TRUE(rec.Calls().empty()) << "the Hair tool's renderer draws the hair";

    // With the transform tool on top the Hair tool no longer draws, so the overlay has to take
    // over.
    ASSERT_NE(rig.StartTransform(), nullptr);
    // Lighting, width and colour are set to values other than those Render uses, so that a missing
    // restore would show.
    xgm::GL().Enable(GL_LIGHTING);
    xgm::GL().LineWidth(1.0f);
    xgm::GL().Color4f(0.5f, 0.5f, 0.5f, 1.0f);
    // Drops the setup calls above, which would otherwise be counted with those of Render.
    rec.Clear();
    pSimulation->Render(nullptr);
    // One line strip for each guide.
    ASSERT_EQ(rec.CountBatches(GL_LINE_STRIP), static_cast<size_t>(pTool->GetHairPatch()->GetGuideCount()));
    for (const xgm::GLRecorder::Vertex& v : rec.VerticesOf(GL_LINE_STRIP)) {
        ASSERT_EQ(v.color, (std::array<float, 4>{0.2f, 1.0f, 0.2f, 1.0f}));
    }
    // A single call means that the old width comes back through PopAttrib and not through a second
    // LineWidth.
    ASSERT_EQ(rec.CallsNamed("LineWidth").size(), 1u);
    EXPECT_EQ(rec.CallsNamed("LineWidth")[0].vArgs, std::vector<double>{2.0});
    ASSERT_EQ(rec.CallsNamed("Disable").size(), 1u);
    EXPECT_EQ(rec.CallsNamed("Disable")[0].vArgs, std::vector<double>{double(GL_LIGHTING)});
    // The batches come after lighting went off, and every bit comes back.
    EXPECT_EQ(rec.Calls().front().sName, "PushAttrib");
    EXPECT_EQ(rec.Calls().back().sName, "PopAttrib");
    // Render switched lighting off, so finding it on again proves the restore.
    EXPECT_TRUE(rec.IsEnabledCap(GL_LIGHTING));
    EXPECT_EQ(rec.AttribDepth(), 0);
    EXPECT_TRUE(rec.IsBalanced());
}

// The live-analysis thread steps the patch every millisecond while this
// thread, as the UI thread does, draws it, updates its roots and changes a
// value; then the accept, after which no pass steps again.
TEST(BackgroundSimulationThread, StepsThePatchWhileTheUIThreadDrawsAndEditsAndStopsAfterAccept)
{
    HairSimulationRig rig;
    const std::shared_ptr<HairTool> pTool = rig.StartHair();
    ASSERT_NE(pTool, nullptr);
    // Six threads with at least two guides each need 12; with fewer the test would not exercise
    // the parallel step.
    ASSERT_GE(rig.nGuides, 12) << "the patch steps them on six threads";
    const std::shared_ptr<BackgroundSimulation> pSimulation = rig.AddSimulation();
    std::mutex mutex;
    std::condition_variable updated;
    uint64_t nUpdated = 0;
    rig.pAnalyses->GetAnalysisChangedSignal().Connect([&] {
        // The handler runs on the background thread, so nUpdated is changed under the mutex that
        // waitFor reads it under.
        std::lock_guard<std::mutex> lock(mutex);
        ++nUpdated;
        updated.notify_all();
    });
    // Waits for a total since the start, not for a number of new updates. The condition is tested
    // before sleeping, so an update that came earlier is not missed, and 20 seconds without
    // success fail the test instead of hanging it.
    const auto waitFor = [&](uint64_t nAtLeast) {
        std::unique_lock<std::mutex> lock(mutex);
        return updated.wait_for(lock, std::chrono::seconds(20), [&] { return nUpdated >= nAtLeast; });
    };
    rig.pAnalyses->SetStartDelayMs(0);
    rig.pAnalyses->StartBackgroundThread();
    // The first pass has to be done before drawing starts, so that the loop below really competes
    // with a running simulation.
    ASSERT_TRUE(waitFor(1));

    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    for (int i = 0; i < 8; ++i) {
        uint64_t nSeen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Read before the edits, to be the base for this round's wait.
            nSeen = nUpdated;
        }
        // What the mesh-changed handler does, and the Hair tool's drawing.
        pTool->GetHairPatch()->UpdateRootPositions(nullptr);
        // The strength differs in each round, from 0.002 to 0.009, so each call brings a new
        // value.
        pTool->SetGravityStrength(0.001f * static_cast<float>(i + 2));
        rec.Clear();
        pTool->GetHairPatch()->DrawLines();
        // Asking for two more updates shows that the thread keeps going in each round; the eight
        // rounds make at least 16.
        ASSERT_TRUE(waitFor(nSeen + 2)) << "pass " << i;
    }
    // The tool is accepted while the thread is still running, so a pass may be under way at this
    // moment.
    rig.pManager->AcceptActiveTool();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The pass that goes idle emits no signal, so there is nothing to be woken by; the loop looks
    // again about every 10 milliseconds and gives up after 20 seconds.
    while (pSimulation->NeedsUpdate() && std::chrono::steady_clock::now() < deadline) {
        std::unique_lock<std::mutex> lock(mutex);
        updated.wait_for(lock, std::chrono::milliseconds(10));
    }
    // Fails if the loop ended by its deadline.
    EXPECT_FALSE(pSimulation->NeedsUpdate());
    EXPECT_GE(pSimulation->GetStepCount(), 8u);
    EXPECT_EQ(pSimulation->GetHairPatch(), nullptr);
}

}  // namespace
}  // namespace fc
