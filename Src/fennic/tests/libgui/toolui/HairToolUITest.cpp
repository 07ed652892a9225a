// Grow Hair's user interface without a window, over a ball whose upper half
// is selected: a click plants a guide where the ray meets the ball (a miss
// plants nothing); after Right a press starts a length-brush stroke instead,
// applied once per drawn frame; Left and Right reset the brush; wheel notches
// scale the radius and Ctrl+wheel the strength; Up and Down push the hair and
// other keys go on; the brush sphere's colours.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/HairTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "Operators/HairPatch.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "core/InputEvent.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/surface/HairToolRenderer.h"
#include "libgui/toolui/surface/HairToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "sg/Renderer.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

class HairToolUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(HairTool::TypeID);
        registry.RegisterBuilder(HairTool::TypeID, std::make_shared<HairToolBuilder>());
        m_Rig.pContext->SetMutex(std::make_shared<CountingMutex>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 2.0f;
        sphere.m_nStacks = 12;
        sphere.m_nSlices = 16;
        sphere.Generate(*pSurface->GetMesh());
        MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pSphere, true);

        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        ASSERT_NE(pSelection, nullptr);
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::set<unsigned> upper;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            if (mesh.GetTriCentroid(*it).Z() > 0.0f) {
                upper.insert(*it);
            }
        }
        pSelection->SetSelection(upper, true, FaceSelectionTool::ReplaceSelection);
        m_Rig.pHistory->PushInteractionGuard();
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_pTool = std::dynamic_pointer_cast<HairTool>(m_Rig.Activate(HairTool::TypeID, {m_pSphere}, &sequence));
        ASSERT_NE(m_pTool, nullptr);
        m_pTool->Update();
        m_pUI = std::make_shared<HairToolUI>();
        m_pUI->BindToTool(m_pTool, m_Rig.pManager);
        // The first drawing plants the hair.
        m_nGuides = m_pTool->GetHairPatch()->EnsureGuides();
    }

    // A left press along -Z from above (x, y); over the ball when x, y are small.
    static MouseEvent Press(float x, float y, bool bShift = false)
    {
        MouseEvent event;
        event.bLeft = true;
        event.bShift = bShift;
        event.vRayOrigin = V3(x, y, 10.0f);
        event.vRayDirection = V3(0, 0, -1);
        event.bRayValid = true;
        return event;
    }

    xgm::DebugOutputCapture m_Capture;
    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
    std::shared_ptr<HairTool> m_pTool;
    std::shared_ptr<HairToolUI> m_pUI;
    int m_nGuides = 0;
};

bool Handled(const InteractionResult& r) { return r.nCode == InteractionResult::Handled; }
bool Captured(const InteractionResult& r) { return r.nCode == InteractionResult::Capture; }

TEST_F(HairToolUITest, AClickPlantsAGuideWhereTheRayMeetsTheBall)
{
    ASSERT_GT(m_nGuides, 0);
    EXPECT_EQ(m_pUI->GetBrushMode(), HairToolUI::PlantMode);
    EXPECT_TRUE(Handled(m_pUI->OnMouseDown(Press(0.3f, 0.2f))));
    const xgm::HairPatch& patch = *m_pTool->GetHairPatch();
    ASSERT_EQ(patch.GetGuideCount(), m_nGuides + 1);
    const xgm::HairPatch::HairGuide planted = patch.GetGuides().back();
    // Planted at the hit on the top of the ball, raised 0.01 along the normal.
    const V3 vSample = planted.RootFrame.GetOrigin() - 0.01f * planted.RootFrame.GetZAxis();
    EXPECT_NEAR(vSample.X(), 0.3f, 1e-4f);
    EXPECT_NEAR(vSample.Y(), 0.2f, 1e-4f);
    EXPECT_GT(vSample.Z(), 1.9f);
    EXPECT_EQ(m_pTool->GetHairCount(), m_nGuides + 1);
    // A miss is handled and plants nothing.
    EXPECT_TRUE(Handled(m_pUI->OnMouseDown(Press(5.0f, 5.0f))));
    EXPECT_EQ(patch.GetGuideCount(), m_nGuides + 1);
    EXPECT_FALSE(Handled(m_pUI->OnMouseMove(Press(0.0f, 0.0f)))) << "no brush to move in planting mode";
}

TEST_F(HairToolUITest, AfterRightAPressStartsALengthStrokeAppliedOncePerFrame)
{
    // A guide planted at the top, then the length brush.
    m_pUI->OnMouseDown(Press(0.0f, 0.0f));
    ASSERT_EQ(m_pTool->GetHairPatch()->GetGuideCount(), m_nGuides + 1);
    const float L = m_pTool->GetHairPatch()->GetGuides().back().fLength;
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::RightArrow)))));
    EXPECT_EQ(m_pUI->GetBrushMode(), HairToolUI::LengthBrushMode);
    EXPECT_FALSE(Handled(m_pUI->OnMouseDown(Press(5.0f, 5.0f)))) << "a press off the ball is left to others";
    EXPECT_FALSE(m_pUI->IsDragging());

    EXPECT_TRUE(Captured(m_pUI->OnMouseDown(Press(0.0f, 0.0f, true))));
    EXPECT_EQ(m_pTool->GetHairPatch()->GetGuideCount(), m_nGuides + 1) << "no guide planted";
    EXPECT_TRUE(m_pUI->IsDragging());
    EXPECT_TRUE(m_pUI->IsGrowing());
    EXPECT_TRUE(m_pUI->IsApplyPending());
    EXPECT_FLOAT_EQ(m_pUI->GetBrushFactor(), 1.05f);
    // Drags between frames only move the brush; each drawn frame applies it once.
    EXPECT_TRUE(Handled(m_pUI->OnMouseDrag(Press(0.001f, 0.0f, true))));
    EXPECT_TRUE(Handled(m_pUI->OnMouseDrag(Press(0.0f, 0.0f, true))));
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    HairToolRenderer::DrawBrush(*m_pUI);
    HairToolRenderer::DrawBrush(*m_pUI);
    EXPECT_FALSE(m_pUI->IsApplyPending());
    // The root lies 0.01 from the brush centre: w = 1 - 0.01^2 / 0.1^2.
    const float w = 0.99f;
    const float fOnce = L * (1.0f - w + w * 1.05f);
    EXPECT_NEAR(m_pTool->GetHairPatch()->GetGuides().back().fLength, fOnce, 1e-3f * L);
    EXPECT_EQ(m_pTool->GetHairPatch()->GetGuideCount(), m_nGuides + 1) << "the brush keeps every guide";
    // The stroke is red and fainter; released, without Shift, green and stronger.
    const std::vector<xgm::GLRecorder::Call> vColours = rec.CallsNamed("Color4f");
    ASSERT_FALSE(vColours.empty());
    EXPECT_EQ(vColours.back().vArgs, (std::vector<double>{1.0, 0.0, 0.0, static_cast<double>(0.1f)}));
    EXPECT_TRUE(Handled(m_pUI->OnMouseUp(Press(0.0f, 0.0f))));
    EXPECT_TRUE(Handled(m_pUI->OnMouseMove(Press(0.0f, 0.0f))));
    EXPECT_FALSE(m_pUI->IsGrowing());
    EXPECT_FLOAT_EQ(m_pUI->GetBrushFactor(), 0.95f);
    HairToolRenderer::DrawBrush(*m_pUI);
    EXPECT_EQ(rec.CallsNamed("Color4f").back().vArgs,
              (std::vector<double>{0.0, 1.0, 0.0, static_cast<double>(0.2f)}));
    EXPECT_NEAR(m_pTool->GetHairPatch()->GetGuides().back().fLength, fOnce, 1e-3f * L) << "a move applies nothing";
}

// The first 3D pass narrows the target's renderer to the patch: an edit
// region of mode 1 (kept in the buffers, highlighted) over exactly the
// patch's triangles and its bounds, owned by the hair renderer and begun
// once; the tool leaving ends it.
TEST_F(HairToolUITest, TheFirstFrameSetsThePatchAsTheTargetsEditRegionUntilTheToolLeaves)
{
    const std::set<int> vPatch = m_pTool->GetHairPatch()->GetROI();
    ASSERT_FALSE(vPatch.empty());
    ASSERT_LT(vPatch.size(), m_pSphere->GetSurface()->GetMesh()->GetTriangleCount()) << "a part of the ball";
    const Wm4::AxisAlignedBox3f bounds = m_pTool->GetHairPatch()->GetSurfaceBounds();
    auto pTarget = std::make_shared<MeshSORenderer>(m_pSphere);
    auto pRenderer = std::make_shared<HairToolRenderer>(m_pTool, pTarget);
    pRenderer->SetToolManager(m_Rig.pManager);
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    Renderer renderer(std::make_shared<xgm::Camera>());
    EXPECT_FALSE(pTarget->IsEditROIActive());

    pRenderer->Render(&renderer);
    ASSERT_TRUE(pTarget->IsEditROIActive());
    EXPECT_TRUE(pRenderer->IsEditROIActive());
    const BufferROI& roi = pTarget->GetEditROI();
    EXPECT_EQ(roi.nMode, 1);
    EXPECT_EQ(roi.pOwner, pRenderer.get());
    ASSERT_NE(roi.pTriangles, nullptr);
    std::set<int> vRegion;
    for (size_t t = 0; t < roi.pTriangles->size(); ++t) {
        if (roi.pTriangles->Get(t)) vRegion.insert(static_cast<int>(t));
    }
    EXPECT_EQ(vRegion, vPatch);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(roi.Bounds.Min[k], bounds.Min[k]) << k;
        EXPECT_EQ(roi.Bounds.Max[k], bounds.Max[k]) << k;
    }
    // Taken away behind its back, the region is not begun again.
    const BufferROI kept = roi;
    pTarget->EndEditROI();
    pRenderer->Render(&renderer);
    EXPECT_FALSE(pTarget->IsEditROIActive());
    pTarget->BeginEditROI(&kept, nullptr);

    m_Rig.pManager->DeactivateAllTools();
    EXPECT_FALSE(pTarget->IsEditROIActive()) << "the tool left";
    EXPECT_TRUE(pRenderer->IsEditROIActive()) << "the flag stays";
}

TEST_F(HairToolUITest, WheelAndArrowsSetTheBrushAndPushTheHair)
{
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::RightArrow)))));
    SlideEvent up(1.0f), down(-1.0f);
    up.bCtrl = true;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(up)));
    }
    EXPECT_NEAR(m_pUI->GetBrushStrength(), 0.56f, 1e-6f);
    EXPECT_TRUE(m_pTool->IsAsyncChangePending(1));
    up.bCtrl = false;
    EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(up)));
    EXPECT_NEAR(m_pUI->GetBrushRadius(), 0.11f, 1e-6f);
    // Left and Right reset the brush, also when the mode does not change.
    struct Case
    {
        int nKey;
        int nMode;
    };
    for (const Case& c : {Case{KeyEvent::RightArrow, HairToolUI::LengthBrushMode},
                          Case{KeyEvent::LeftArrow, HairToolUI::PlantMode},
                          Case{KeyEvent::LeftArrow, HairToolUI::PlantMode}}) {
        m_pUI->OnMouseWheel(up);
        EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(c.nKey))));
        EXPECT_EQ(m_pUI->GetBrushMode(), c.nMode);
        EXPECT_FLOAT_EQ(m_pUI->GetBrushRadius(), 0.1f);
        EXPECT_FLOAT_EQ(m_pUI->GetBrushStrength(), 0.5f);
    }
    EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(down)));
    EXPECT_NEAR(m_pUI->GetBrushRadius(), 0.0909091f, 1e-6f);

    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::UpArrow)))));
    EXPECT_EQ(m_pTool->GetHairPatch()->GetImpulse(), V3(-0.001f, 0, 0));
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(static_cast<int>(KeyEvent::DownArrow)))));
    EXPECT_EQ(m_pTool->GetHairPatch()->GetImpulse(), V3(0.001f, 0, 0));
    EXPECT_FALSE(Handled(m_pUI->OnKeyEvent(KeyEvent('a'))));
    EXPECT_FALSE(m_pUI->WantsDoubleClick());
}

}  // namespace
}  // namespace test
}  // namespace fc
