// The hair patch stepped by a background thread while the calling thread,
// as the UI thread would, draws the hair as lines and tubes, changes values,
// plants guides and brushes lengths. Built with ThreadSanitizer as well: the
// drawing reads copies taken under the execution lock, so no access races.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "Operators/HairPatch.h"
#include "base/IExectionController.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"

namespace {

using V3f = Wm4::Vector3f;

// The tool manager's lock as the patch sees it: a plain, non-recursive mutex,
// so that a nested lock would hang the test instead of passing.
class MutexController : public xgm::IExectionController
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    void LockContext() override { m_Mutex.lock(); }
    void UnlockContext() override { m_Mutex.unlock(); }

private:
    std::mutex m_Mutex;
};

TEST(HairPatchThreadTest, BackgroundSimulationAndUIThreadDrawingShareThePatchUnderTheLock)
{
    xgm::DebugOutputCapture capture;
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(*pSurface->GetMesh());
    pSurface->UpdateSpatialStructures(false, false, false);
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::set<int> cap;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriCentroid(*it)[2] > 0.85f) {
            cap.insert(static_cast<int>(*it));
        }
    }

    auto pController = std::make_shared<MutexController>();
    auto pPatch = std::make_shared<xgm::HairPatch>(pController);
    pPatch->SetSurface(pSurface);
    pPatch->SetROI(cap);
    pPatch->Initialize();
    pPatch->SetFillHairDensity(1);
    pPatch->SetCurvePoints(10);
    ASSERT_GE(pPatch->EnsureGuides(), 12);  // enough for the six simulation threads
    pPatch->StartSimulation();

    std::atomic<bool> bStop{false};
    std::atomic<int> nSteps{0};
    std::thread background([&] {
        while (!bStop) {
            pPatch->UpdateRootPositions();
            pPatch->Simulate(1, nullptr);
            ++nSteps;
            // The lock is not fair either way: without a pause this thread
            // takes it back at once and the drawing waits for minutes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    xgm::GLRecorder rec;
    {
        xgm::ScopedGLApi use(rec);
        for (int i = 0; i < 8 || nSteps < 2; ++i) {
            if (i >= 8) {
                // Past the first rounds, wait (holding nothing) for a step
                // before drawing again.
                const int nSeen = nSteps;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (nSteps == nSeen && std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::yield();
                }
            }
            pPatch->DrawLines();
            pPatch->DrawGuideTubes(0.01f, 0.005f);
            pPatch->DrawFillTubes(0.01f, 0.005f);
            pPatch->SetLength(0.2f + 0.01f * static_cast<float>(i % 3));
            pPatch->SetCurlRadius(0.01f * static_cast<float>(i % 2));
            pPatch->SetGravity(V3f(0.0f, -0.001f * static_cast<float>(i % 4), 0.0f));
            pPatch->SetImpulse(V3f(0.001f, 0.0f, 0.0f));
            pPatch->ScaleLengthsInBrush(V3f(0.0f, 0.0f, 1.0f), 0.3f, 1.05f);
            if (i % 4 == 0) {
                const unsigned t = static_cast<unsigned>(*cap.begin());
                pPatch->AddGuideAt(mesh.GetTriCentroid(t), static_cast<int>(t));
            }
            if (i % 5 == 0) {
                pPatch->SetFillHairDensity(i % 2);
            }
            if (i > 1000) {
                break;  // the background thread never got a step in
            }
        }
    }
    bStop = true;
    background.join();
    EXPECT_GE(nSteps.load(), 2);
    EXPECT_GT(rec.CountBatches(GL_LINE_STRIP), 0u);
    EXPECT_GT(rec.CountBatches(GL_TRIANGLE_STRIP), 0u);

    xgm::VFTriangleMesh tubes;
    pPatch->AppendTubeMeshes(tubes, 0.01f, 0.005f);
    EXPECT_GT(tubes.GetTriangleCount(), 0u);
}

// The six simulation threads query the collision surface at once: a surface
// whose octree was never built (a fresh object's, or one whose mesh just
// changed) must not have it built by all of them together.
TEST(HairPatchThreadTest, SixThreadsCollideWithASurfaceWhoseOctreeIsNotBuiltYet)
{
    xgm::DebugOutputCapture capture;
    // Dense enough that building the octree outlasts starting the threads.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 100;
    sphere.m_nSlices = 100;
    sphere.Generate(*pSurface->GetMesh());
    std::set<int> cap;
    for (auto it = pSurface->GetMesh()->TrianglesBegin(); it != pSurface->GetMesh()->TrianglesEnd(); ++it) {
        if (pSurface->GetMesh()->GetTriCentroid(*it)[2] > 0.8f) {
            cap.insert(static_cast<int>(*it));
        }
    }
    auto pPatch = std::make_shared<xgm::HairPatch>(std::make_shared<MutexController>());
    pPatch->SetSurface(pSurface);
    pPatch->SetROI(cap);
    pPatch->Initialize();
    pPatch->SetCurvePoints(10);
    ASSERT_GE(pPatch->EnsureGuides(), 12);
    pPatch->StartSimulation();
    ASSERT_TRUE(pSurface->GetOctree().IsEmpty());
    for (int i = 0; i < 8; ++i) {
        pPatch->Simulate(1, pSurface);
        EXPECT_FALSE(pSurface->GetOctree().IsEmpty());
        pSurface->GetOctree().ClearTree();
        ASSERT_TRUE(pSurface->GetOctree().IsEmpty());
    }
    std::vector<std::vector<V3f>> vCurves;
    pPatch->CopyCurves(vCurves, nullptr);
    ASSERT_FALSE(vCurves.empty());
    for (const V3f& p : vCurves.front()) {
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    }
}

}  // namespace
