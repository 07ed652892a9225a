// Frames of the print-bed layout renderer drawn while the layout tool packs on
// a worker thread: they neither pack nor wait, draw the objects where they
// are, and show the layout once the worker's result was handed over on the UI
// thread. Built into a program of its own so that ThreadSanitizer can watch
// the frames and the packing side by side.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "PrintPreparationFakes.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/analysis/PrintBedLayoutToolRenderer.h"

namespace fc {
namespace {

using Wm4::Vector3d;
using Wm4::Vector3f;

/// Counts its draws and whether each was under the identity model-view.
class CountingMeshSORenderer : public MeshSORenderer
{
public:
    CountingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, const xgm::GLRecorder* pRec)
        : MeshSORenderer(pObject), m_pRec(pRec)
    {
    }
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>&) override { return nullptr; }
    void Render(Renderer*, const SORenderFlags*) override
    {
        const std::array<double, 16> m = m_pRec->CurrentMatrix(GL_MODELVIEW);
        bool bIdentity = true;
        for (size_t k = 0; k < 16; ++k) {
            bIdentity = bIdentity && m[k] == (k % 5 == 0 ? 1.0 : 0.0);
        }
        ++(bIdentity ? m_nInPlace : m_nPlaced);
    }

    int m_nInPlace = 0;
    int m_nPlaced = 0;

private:
    const xgm::GLRecorder* m_pRec;
};

class PrintBedLayoutRaceTest : public test::RecordingGLTest
{
};

TEST_F(PrintBedLayoutRaceTest, FramesDrawnWhileAWorkerPacksNeitherPackNorRaceWithIt)
{
    std::vector<std::shared_ptr<MeshSO>> vObjects;
    std::vector<std::shared_ptr<MeshSORenderer>> vRenderers;
    std::vector<std::shared_ptr<CountingMeshSORenderer>> vCounters;
    std::vector<std::shared_ptr<xgm::PackedObjectInfo>> vPlacements;
    for (int i = 0; i < 8; ++i) {
        const float x = static_cast<float>(2 * i);
        vObjects.push_back(test::MakeBoxObject(Vector3f(x, 0, 0), Vector3f(x + 1, 1, 1)));
        vCounters.push_back(std::make_shared<CountingMeshSORenderer>(vObjects.back(), &m_Rec));
        vRenderers.push_back(vCounters.back());
        vPlacements.push_back(test::Placement(i, i % 3, Vector3d(x + 0.5, 0.5, 0.5), Wm4::Matrix3d::IDENTITY,
                                              Vector3d(5.0 * i, 0, 1)));
    }
    auto pTool = std::make_shared<test::FakeLayoutTool>(vObjects);
    pTool->m_pFakePacker->SetBed(Vector3d(0, 0, 0), Wm4::AxisAlignedBox3f(0, 100, 0, 10, 0, 50));
    pTool->m_pFakePacker->m_Planned = test::Layout(vPlacements, 3);
    auto pRenderer = std::make_shared<PrintBedLayoutToolRenderer>(pTool, vRenderers);
    test::StateRecordingRenderer renderer{std::make_shared<xgm::Camera>()};

    for (int nRun = 0; nRun < 20; ++nRun) {
        pTool->ComputeLayout();
        // Frames while the worker packs and posts; the result arrives only
        // through the UI thread's queue, which these frames do not run.
        int nFrames = 0;
        do {
            m_Rec.Clear();
            pRenderer->Render(&renderer);
            ++nFrames;
        } while (!pTool->IsWorkerDone());
        pTool->WaitForWorker();
        for (const auto& pCounter : vCounters) {
            EXPECT_EQ(pCounter->m_nInPlace, nFrames) << "run " << nRun << ": every frame drew it where it is";
            EXPECT_EQ(pCounter->m_nPlaced, nRun) << "run " << nRun << ": placed only after earlier hand-overs";
            pCounter->m_nInPlace = 0;
        }
        test::RunUIThreadJobs();
        EXPECT_EQ(pTool->HandOvers(), nRun + 1);
        m_Rec.Clear();
        pRenderer->Render(&renderer);
        EXPECT_EQ(m_Rec.CountBatches(GL_LINE_LOOP), 2u) << "borders of beds 1 and 2";
        for (const auto& pCounter : vCounters) {
            EXPECT_EQ(pCounter->m_nPlaced, nRun + 1);
        }
    }
    EXPECT_EQ(pTool->m_pFakePacker->m_nPackRuns.load(), 20) << "only the tool's packings ran";
}

}  // namespace
}  // namespace fc
