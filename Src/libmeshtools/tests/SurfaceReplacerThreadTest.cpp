// Erase & Fill's fill as the main window runs it: the job on a worker thread
// while the calling ("UI") thread waits, and the progress window's Cancel
// pressed on the calling thread while the fill runs. The stopped fill leaves
// the surface as it was, and the next, uncancelled run on a worker gives the
// fill of a run on the calling thread. Also built with ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/SurfaceReplacer.h"
#include "base/IExectionController.h"
#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace {

using namespace mrtest;

// A monitor whose questions are counted across threads.
class CountingMonitor : public NullMonitor
{
public:
    bool IsCancelled() const override
    {
        ++nAsked;
        return NullMonitor::IsCancelled();
    }
    mutable std::atomic<int> nAsked{0};
};

// Runs each progress job on a worker thread; with bCancel the calling thread
// presses Cancel once the job has asked about it twice, as a user would while
// the window shows.
class WorkerController : public xgm::IExectionController
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override { return function(); }
    void ExecuteFunction(std::function<void()> function, bool) override { function(); }
    void LockContext() override {}
    void UnlockContext() override {}
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool) override
    {
        CountingMonitor monitor;
        std::atomic<bool> bDone{false};
        bool bResult = false;
        std::thread worker([&] {
            bResult = job(&monitor);
            bDone = true;
        });
        if (bCancel) {
            while (!bDone && monitor.nAsked < 2) {
                std::this_thread::yield();
            }
            monitor.Cancel();
        }
        worker.join();
        ++nJobs;
        return bResult;
    }

    bool bCancel = false;
    int nJobs = 0;
};

void MakeScan(xgm::GSurface& surface)
{
    usermodels::AddBumpySphere(*surface.GetMesh(), 80, 160);
    MeshUtils::EstimateNormals(*surface.GetMesh(), 1, false);
}

std::set<unsigned> PaintedPatch(const xgm::VFTriangleMesh& mesh)
{
    const std::vector<unsigned> v = usermodels::PaintedDisc(mesh, Wm4::Vector3f(6.0f, 0.0f, 8.0f), 3.0f);
    return std::set<unsigned>(v.begin(), v.end());
}

TEST(SurfaceReplacerThreads, CancelFromTheCallingThreadStopsTheFillOnAWorker)
{
    // The fill made on the calling thread, for comparison.
    xgm::GSurface reference;
    MakeScan(reference);
    {
        xgm::SurfaceReplacer op;
        op.Initialize(&reference);
        ASSERT_TRUE(op.SetEditTriangles(PaintedPatch(*reference.GetMesh())));
        op.ResetParameters();
        ASSERT_TRUE(op.Validate(false));
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
    }

    xgm::GSurface surface;
    MakeScan(surface);
    const std::vector<unsigned char> before = StoredBytes(surface);
    WorkerController controller;
    controller.bCancel = true;
    xgm::SurfaceReplacer op;
    op.SetExecutionController(&controller);
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(PaintedPatch(*surface.GetMesh())));
    op.ResetParameters();
    EXPECT_FALSE(op.Validate(false));
    EXPECT_EQ(op.GetCancelState(), 1);
    EXPECT_EQ(controller.nJobs, 1) << "no further round after the Cancel";
    EXPECT_EQ(StoredBytes(surface), before);

    controller.bCancel = false;
    op.InvalidateEdit();
    ASSERT_TRUE(op.Validate(false));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(StoredBytes(surface) == StoredBytes(reference)) << "the worker's fill is the calling thread's";
}

}  // namespace
