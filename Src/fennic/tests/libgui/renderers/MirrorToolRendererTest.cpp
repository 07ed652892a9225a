// The mirror tool renderer against the GL recorder, over a stand-in mirror
// tool (a box target, a plane, a region of interest of two triangles): the
// edit region's life, the mirror-plane mode round the second draw of each
// pass, the plane grid, and when the cached frame may be reused.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Core/Tool.h"
#include "EditTools/IMirror.h"
#include "RecordingGLTest.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "StateRecordingRenderer.h"
#include "base/BitSet.h"
#include "geometry/AxisBoxSet.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/transform/MirrorToolRenderer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// Sets a MirrorToolRenderer between two test doubles and watches both ends. The tool supplies the
// plane and the edit region and counts how often the region is asked for; the target's mesh
// renderer logs the state it is called in instead of drawing. The fixture joins them and activates
// the tool before the renderer is made. The tests then call Render, report camera and settings
// changes, emit the tool's signals by hand, and check the log, the count and the recorded grid
// lines.
class FakeMirrorTool : public Tool, public IMirror
{
public:
    int GetAcceptAction() override { return 0; }
    int GetCancelAction() override { return 0; }
    std::shared_ptr<MeshSO> GetTargetObject() override { return m_pObject; }
    bool ValidateMirror() override { return true; }
    const xgm::VFTriangleMesh* GetMirrorResultMesh() override { return &m_Result; }
    xgm::Frame3f GetMirrorPlaneFrame() override { return m_Plane; }
    // The box is added even when null is returned for the region, and such a call counts as well.
    const xgm::BitSet* GetEditRegion(xgm::AxisBoxSet* pBoxes) override
    {
        ++m_nRegionAsks;
        if (pBoxes != nullptr) pBoxes->AddBox(Wm4::AxisAlignedBox3f(-1, 1, -1, 1, -1, 1));
        return m_bHasRegion ? &m_Region : nullptr;
    }
    std::shared_ptr<MeshSO> m_pObject;
    xgm::VFTriangleMesh m_Result;
    xgm::Frame3f m_Plane;
    xgm::BitSet m_Region;
    bool m_bHasRegion = true;
    // Stays the same across a Render that kept its region, which is how the tests tell keeping
    // from asking again.
    int m_nRegionAsks = 0;
};

// A copy of the state at one draw, so it survives the mirror mode being switched off after the
// pass.
struct TargetDraw
{
    bool bMirror;
    xgm::Frame3f frame;
    bool bEditROI;
};

/// The target's mesh renderer, recording the mirror-plane state at each draw.
class RecordingMeshSORenderer : public MeshSORenderer
{
public:
    // The log is not owned and must outlive this renderer.
    RecordingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, std::vector<TargetDraw>* pLog)
        : MeshSORenderer(pObject), m_pLog(pLog)
    {
    }
    // Does not call the base class, so the target adds no GL calls to the recorder.
    void Render(Renderer* pRenderer, const SORenderFlags*) override
    {
        m_pLog->push_back({pRenderer->m_bMirrorPlaneEnabled, pRenderer->m_MirrorPlaneFrame, IsEditROIActive()});
    }

private:
    std::vector<TargetDraw>* m_pLog;
};

class MirrorToolRendererTest : public test::RecordingGLTest
{
protected:
    void SetUp() override
    {
        test::RecordingGLTest::SetUp();
        m_pTool->m_pObject = test::MakeBoxObject(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
        // One bit per triangle of the box, six sides of two; the region is the first two.
        m_pTool->m_Region.Resize(12);
        m_pTool->m_Region.Set(0, true);
        m_pTool->m_Region.Set(1, true);
        m_pTool->m_Plane = xgm::Frame3f(Vector3f(0.3f, 0.0f, 0.0f));
        // A quarter turn about y takes the frame's third axis, the plane normal, from z to x, so
        // the mirror plane stands at x = 0.3.
        m_pTool->m_Plane.Rotate(Wm4::Matrix3f(Vector3f(0, 1, 0), 1.5707963f), false);
        m_pTarget = std::make_shared<RecordingMeshSORenderer>(m_pTool->m_pObject, &m_vDraws);
        m_pTool->Activate();
        m_pRenderer = std::make_shared<MirrorToolRenderer>(m_pTool, m_pTarget);
    }

    test::StateRecordingRenderer m_Renderer{std::make_shared<xgm::Camera>()};
    std::shared_ptr<FakeMirrorTool> m_pTool = std::make_shared<FakeMirrorTool>();
    // Declared before m_pTarget, which keeps its address: members are destroyed in reverse order,
    // so the log goes last.
    std::vector<TargetDraw> m_vDraws;
    std::shared_ptr<RecordingMeshSORenderer> m_pTarget;
    std::shared_ptr<MirrorToolRenderer> m_pRenderer;
};

TEST_F(MirrorToolRendererTest, DrawsTheTargetThenItsReflection)
{
    m_pRenderer->Render(&m_Renderer);
    ASSERT_EQ(m_vDraws.size(), 2u);
    EXPECT_FALSE(m_vDraws[0].bMirror);
    EXPECT_TRUE(m_vDraws[1].bMirror);
    // Normal and origin fix a plane, so the frame's other two axes are not compared.
    EXPECT_NEAR((m_vDraws[1].frame.GetAxis(2) - m_pTool->m_Plane.GetAxis(2)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((m_vDraws[1].frame.GetOrigin() - m_pTool->m_Plane.GetOrigin()).Length(), 0.0f, 1e-6f);
    EXPECT_FALSE(m_Renderer.m_bMirrorPlaneEnabled) << "switched off after the pass";
    // The edit region must already be active at the first draw, so it is begun before the target
    // is drawn.
    EXPECT_TRUE(m_vDraws[0].bEditROI);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(MirrorToolRendererTest, EditRegionBegunOnceKeptAcrossCameraChangesEndedOnDeactivation)
{
    EXPECT_FALSE(m_pTarget->IsEditROIActive());
    m_pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(m_pTarget->IsEditROIActive());
    EXPECT_EQ(m_pTool->m_nRegionAsks, 1);
    m_pRenderer->OnCameraChanged();
    m_pRenderer->Render(&m_Renderer);
    EXPECT_EQ(m_pTool->m_nRegionAsks, 1) << "a camera change keeps the region";
    EXPECT_TRUE(m_pTarget->IsEditROIActive());

    // A tool change while active: the region is asked for again and restarted.
    m_pTool->m_ToolChangedSignal.Emit(m_pTool);
    EXPECT_TRUE(m_pTarget->IsEditROIActive()) << "left in place while the tool is active";
    m_pRenderer->Render(&m_Renderer);
    EXPECT_EQ(m_pTool->m_nRegionAsks, 2);

    // The tool is made inactive before the signal goes out, so listeners see the new state. This
    // time the region ends at once, without a Render.
    m_pTool->Deactivate();
    m_pTool->m_ActivationChangedSignal.Emit(m_pTool);
    EXPECT_FALSE(m_pTarget->IsEditROIActive());
    EXPECT_FALSE(m_pRenderer->HasEditRegion());

    // No signal follows this activation; the next Render alone starts the region.
    m_pTool->Activate();
    m_pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(m_pTarget->IsEditROIActive()) << "a reactivated tool starts a new region";
    EXPECT_EQ(m_pTool->m_nRegionAsks, 3);
}

TEST_F(MirrorToolRendererTest, NoRegionFromTheToolStartsNone)
{
    m_pTool->m_bHasRegion = false;
    m_pRenderer->Render(&m_Renderer);
    EXPECT_FALSE(m_pTarget->IsEditROIActive());
    // True although no region was started on the target: the tool's null answer is remembered, so
    // the second Render does not ask again.
    EXPECT_TRUE(m_pRenderer->HasEditRegion());
    m_pRenderer->Render(&m_Renderer);
    EXPECT_EQ(m_pTool->m_nRegionAsks, 1);
}

TEST_F(MirrorToolRendererTest, GridIs21By21LinesATenthApartAndTheModeIsSwitchedOff)
{
    m_pRenderer->RenderOverlay(&m_Renderer);
    EXPECT_FALSE(m_Renderer.m_bMirrorPlaneEnabled);
    const std::vector<xgm::GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_LINES);
    // 21 lines each way make 42, with two ends each.
    ASSERT_EQ(v.size(), 2u * 42u);
    const xgm::Frame3f& F = m_pTool->m_Plane;
    for (size_t k = 0; k < v.size(); ++k) {
        const Vector3f d = Vector3f(v[k].pos[0], v[k].pos[1], v[k].pos[2]) - F.GetOrigin();
        EXPECT_NEAR(d.Dot(F.GetAxis(2)), 0.0f, 1e-5f) << k;
        // Both ends of a line lie on the border of a square reaching 1 either side of the origin:
        // 20 steps of 0.1 make its width of 2.
        EXPECT_NEAR(std::max(std::fabs(d.Dot(F.GetAxis(0))), std::fabs(d.Dot(F.GetAxis(1)))), 1.0f, 1e-5f) << k;
    }
    // Vertex 4 begins the third line. At -0.9, one step from the edge, it shows that the two
    // directions alternate; 21 lines of one direction in a row would put the third at -0.8.
    const Vector3f d4 = Vector3f(v[4].pos[0], v[4].pos[1], v[4].pos[2]) - F.GetOrigin();
    EXPECT_NEAR(d4.Dot(F.GetAxis(1)), -0.9f, 1e-5f);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(MirrorToolRendererTest, FrameReusedUntilToolCameraOrSettingsChange)
{
    // Nothing has been drawn yet, so there is no frame to reuse.
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->Render(&m_Renderer);
    EXPECT_TRUE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->OnCameraChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    // Each Render makes the frame reusable again, so every change is tested on its own.
    m_pRenderer->Render(&m_Renderer);
    m_pRenderer->OnSettingsChanged();
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
    m_pRenderer->Render(&m_Renderer);
    m_pTool->m_ToolChangedSignal.Emit(m_pTool);
    EXPECT_FALSE(m_pRenderer->CanReuseLastFrame());
}

}  // namespace
}  // namespace fc
