#pragma once
// Stand-ins of the orientation and print-bed layout tools and their
// optimisers, for the tests of the tools' UIs, widget and renderers.
//
// The orientation tool's search fills the candidates the test planned and
// selects the best; a selection turns the preview so that the candidate's
// direction points up (+Y), as the tool does. It offers its rotation and
// origin through the transform interface.
//
// The layout tool packs on a worker thread of its own: the packer produces
// the planned layout once the test opens its gate, and the worker posts the
// result to the UI thread's job queue (MainThreadQueue), whose jobs the test
// runs where the program's dispatch timer would.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "Core/ITransformable.h"
#include "Operators/OrientationOptimization.h"
#include "Operators/PrintBedOptimization.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "sys/MainThreadQueue.h"

namespace fc {
namespace test {

inline xgm::PrintOrientation Candidate(const Wm4::Vector3f& vUp, float fMetric, float fVolume = 0.0f,
                                       float fArea = 0.0f, float fStrength = 0.0f)
{
    xgm::PrintOrientation c;
    c.vUp = vUp;
    c.fMetric = fMetric;
    c.fSupportVolume = fVolume;
    c.fSupportArea = fArea;
    c.fStrength = fStrength;
    return c;
}

/// Its search gives the planned candidates.
class FakeOrientationOptimizer : public xgm::OrientationOptimization
{
public:
    /// The list as a finished search leaves it.
    void SetCandidates(std::vector<xgm::PrintOrientation> v)
    {
        m_vOrientations = std::move(v);
        m_bValid = true;
    }

    std::vector<xgm::PrintOrientation> m_vPlanned;
    int m_nSearches = 0;

protected:
    bool ValidateOrientations(xgm::IParallelJobManager*, xgm::ProgressMonitor*) override
    {
        ++m_nSearches;
        m_vOrientations = m_vPlanned;
        return true;
    }
};

class FakeOrientationTool : public OrientationTool
{
public:
    /// The centre of the target's mesh bounds is the origin; no rotation.
    explicit FakeOrientationTool(const std::shared_ptr<MeshSO>& pTarget)
    {
        m_pTarget = pTarget;
        m_pOptimizer = m_pFakeOptimizer;
        if (pTarget != nullptr && pTarget->GetSurface() != nullptr) {
            const Wm4::AxisAlignedBox3f B = pTarget->GetSurface()->GetMesh()->GetBounds();
            m_vCenter = Wm4::Vector3f((B.Min[0] + B.Max[0]) / 2, (B.Min[1] + B.Max[1]) / 2, (B.Min[2] + B.Max[2]) / 2);
        }
        m_vPivot = m_vCenter;
        m_mRotation = Wm4::Matrix3f::IDENTITY;
    }

    /// Runs the search and selects the best candidate.
    void ComputeOrientations() override
    {
        ++m_nComputeCalls;
        m_bActiveAtCompute = IsActive();
        m_pFakeOptimizer->Invalidate();
        m_pFakeOptimizer->ComputeOrientations(nullptr);
        m_nSelectedOrientation = -1;
        SetSelectedOrientation(0);
    }

    /// Clamped into the list; an index below its length is selected and previewed.
    void SetSelectedOrientation(int nIndex) override
    {
        m_vSelectCalls.push_back(nIndex);
        const std::vector<xgm::PrintOrientation>& v = m_pFakeOptimizer->GetOrientations(false);
        const int n = m_pFakeOptimizer->IsValid() ? static_cast<int>(v.size()) : 0;
        const int i = nIndex < 0 ? 0 : (nIndex > n ? n : nIndex);
        if (i >= n) {
            return;
        }
        m_nSelectedOrientation = i;
        Wm4::Vector3f d = v[static_cast<size_t>(i)].vUp;
        d.Normalize();
        xgm::ComputeAlignRotation(d, Wm4::Vector3f(0.0f, 1.0f, 0.0f), m_mRotation);
    }

    void SetPreviewRotation(const Wm4::Matrix3f& R) { m_mRotation = R; }
    const Wm4::Vector3f& GetCenter() const { return m_vCenter; }

    Wm4::Vector3f ITransformable_GetOrigin() override { return m_vCenter; }
    void ITransformable_SetOrigin(const Wm4::Vector3f&) override {}
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(1.0f, 1.0f, 1.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mRotation; }
    void ITransformable_SetRotation(const Wm4::Matrix3f& R) override { m_mRotation = R; }
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return xgm::Frame3f(m_vCenter); }
    xgm::Frame3f ITransformable_GetFrame() override
    {
        xgm::Frame3f frame(m_vCenter);
        frame.Rotate(m_mRotation, true);
        return frame;
    }

    std::shared_ptr<FakeOrientationOptimizer> m_pFakeOptimizer = std::make_shared<FakeOrientationOptimizer>();
    int m_nComputeCalls = 0;
    bool m_bActiveAtCompute = false;
    std::vector<int> m_vSelectCalls;
};

/// A gate a worker waits at until the test opens it.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Opened.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Opened;
    bool m_bOpen = false;
};

/// Each packing run gives the planned layout, after the gate (when set) opens.
class FakePacker : public xgm::PrintBedOptimization
{
public:
    void Pack2D(xgm::PackedLayout& layout, xgm::ProgressMonitor*) const override
    {
        ++m_nPackRuns;
        if (m_pGate != nullptr) {
            m_pGate->Wait();
        }
        layout = m_Planned;
    }

    /// Set before a run starts; read by the runs.
    xgm::PackedLayout m_Planned;
    std::shared_ptr<Gate> m_pGate;
    mutable std::atomic<int> m_nPackRuns{0};
};

/// A placement of object nIndex on bed nBed: turned by R about c, then moved by T.
inline std::shared_ptr<xgm::PackedObjectInfo> Placement(int nIndex, int nBed, const Wm4::Vector3d& c,
                                                        const Wm4::Matrix3d& R, const Wm4::Vector3d& T)
{
    auto p = std::make_shared<xgm::PackedObjectInfo>();
    p->nIndex = nIndex;
    p->nBed = nBed;
    p->rotation.SetCenter(c);
    p->rotation.SetRotation(R);
    p->translation.SetTranslation(T);
    return p;
}

/// A layout of the placements on nBeds beds.
inline xgm::PackedLayout Layout(std::vector<std::shared_ptr<xgm::PackedObjectInfo>> vPlacements, int nBeds)
{
    xgm::PackedLayout layout;
    layout.vResults = std::move(vPlacements);
    for (int b = 0; b < nBeds; ++b) {
        layout.beds.vBeds.push_back(std::make_shared<xgm::PackedBed>());
    }
    return layout;
}

class FakeLayoutTool : public PrintBedLayoutTool
{
public:
    explicit FakeLayoutTool(std::vector<std::shared_ptr<MeshSO>> vObjects)
    {
        m_vObjects = std::move(vObjects);
        m_pPacker = m_pFakePacker;
    }
    ~FakeLayoutTool() override { WaitForWorker(); }

    /// Drops the layout and packs on a worker, which posts the result to the UI thread.
    void ComputeLayout() override
    {
        ++m_nComputeCalls;
        m_bActiveAtCompute = IsActive();
        WaitForWorker();
        m_pFakePacker->Invalidate();
        m_bWorkerDone = false;
        std::shared_ptr<FakePacker> pPacker = m_pFakePacker;
        std::shared_ptr<std::atomic<int>> pHandedOver = m_pHandedOver;
        m_Worker = std::thread([this, pPacker, pHandedOver] {
            xgm::PackedLayout layout;
            pPacker->Pack2D(layout, nullptr);
            MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
            pQueue->Post(pQueue->GetMainQueueID(), [pPacker, pHandedOver, layout]() {
                pPacker->SetLayout(layout);
                ++*pHandedOver;
            });
            m_bWorkerDone = true;
        });
    }

    void WaitForWorker()
    {
        if (m_Worker.joinable()) {
            m_Worker.join();
        }
    }
    bool IsWorkerDone() const { return m_bWorkerDone; }
    int HandOvers() const { return *m_pHandedOver; }

    std::shared_ptr<FakePacker> m_pFakePacker = std::make_shared<FakePacker>();
    int m_nComputeCalls = 0;
    bool m_bActiveAtCompute = false;

private:
    std::thread m_Worker;
    std::atomic<bool> m_bWorkerDone{false};
    std::shared_ptr<std::atomic<int>> m_pHandedOver = std::make_shared<std::atomic<int>>(0);
};

/// Runs the UI thread's pending jobs, as the main window's dispatch timer does.
inline void RunUIThreadJobs()
{
    MainThreadQueue* pQueue = MainThreadQueue::GetInstance();
    pQueue->ExecutePending(pQueue->GetMainQueueID());
}

}  // namespace test
}  // namespace fc
