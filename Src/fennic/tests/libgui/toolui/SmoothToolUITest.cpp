// The smooth tool's user interface without a window: wheel notches and arrow
// presses as asynchronous changes of "smooth" and "scale" (their clamps, one
// pending change per run of one kind, committed by a press of another kind or
// any other key), and its binding.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/SmoothTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/surface/SmoothToolUI.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"

namespace fc {
namespace test {
namespace {

// Fixture with a sphere of radius 2 in the scene and the builders of the face selection and smooth
// tools registered. SetUp starts no tool. A test calls Start for that, and may do so more than
// once if it ends the active tools in between.
class SmoothToolUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(SmoothTool::TypeID);
        registry.RegisterBuilder(SmoothTool::TypeID, std::make_shared<SmoothToolBuilder>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 2.0f;
        sphere.m_nStacks = 12;
        sphere.m_nSlices = 16;
        sphere.Generate(*pSurface->GetMesh());
        // The normals are estimated from the generated triangles, so this has to follow Generate.
        MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
        m_pSphere = std::make_shared<MeshSO>();
        m_pSphere->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pSphere, true);
    }

    // The face selection holding the +x half, the smooth tool started from
    // it, and a UI bound to the tool.
    void Start()
    {
        // ASSERT_NE can only be used in a function returning void, so Start hands over its results
        // through m_pTool and m_pUI.
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pSphere}));
        ASSERT_NE(pSelection, nullptr);
        const xgm::VFTriangleMesh& mesh = *m_pSphere->GetSurface()->GetMesh();
        std::set<unsigned> half;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            // The sum of the three x values has the sign of the triangle's centre, so no division
            // by 3 is needed. Corners at 1, 1 and -1 give 1 and are taken; -1, -1 and 1 give -1
            // and are left out.
            if (mesh.GetVertexRef(t[0]).X() + mesh.GetVertexRef(t[1]).X() + mesh.GetVertexRef(t[2]).X() > 0.0f) {
                half.insert(*it);
            }
        }
        pSelection->SetSelection(half, true, FaceSelectionTool::ReplaceSelection);
        // Closes the selection as a history step of its own, before the smooth tool is activated.
        m_Rig.pHistory->PushInteractionGuard();
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_pTool = std::dynamic_pointer_cast<SmoothTool>(
            m_Rig.Activate(SmoothTool::TypeID, {m_pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
        ASSERT_NE(m_pTool, nullptr);
        // The tool is updated once by hand before the UI is bound, as no render loop drives it
        // here.
        m_pTool->Update();
        m_pUI = std::make_shared<SmoothToolUI>();
        m_pUI->BindToTool(m_pTool, m_Rig.pManager);
    }

    // Counts history nodes, guards included. One committed change therefore raises it by 2, not by
    // 1.
    uint32_t Steps() const { return m_Rig.pHistory->GetSize(); }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pSphere;
    std::shared_ptr<SmoothTool> m_pTool;
    std::shared_ptr<SmoothToolUI> m_pUI;
};

bool Handled(const InteractionResult& r) { return r.nCode == InteractionResult::Handled; }

KeyEvent Arrow(int nCode) { return KeyEvent(nCode); }

TEST_F(SmoothToolUITest, FiveWheelNotchesAreOnePendingChangeClampedAtOne)
{
    Start();
    // The checkpoint that follows records 0.7, so that it is the value the undo at the end returns
    // to. The step count is taken only after it.
    m_pTool->SetSmooth(0.7f);
    m_pTool->NotifyPotentialStateCheckpoint();
    const uint32_t nSteps = Steps();
    // The notches have to use up the 0.3 that is left above 0.7. The exact comparison with 1.0f
    // shows that the value sits on the limit and not merely near it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(SlideEvent(1.0f))));
        EXPECT_TRUE(m_pTool->IsAsyncChangePending(SmoothToolUI::WheelChange));
    }
    EXPECT_EQ(m_pTool->GetSmooth(), 1.0f);
    EXPECT_EQ(Steps(), nSteps) << "nothing committed yet";

    // A letter commits the change as one step and goes on to the next handler.
    EXPECT_FALSE(Handled(m_pUI->OnKeyEvent(KeyEvent('a'))));
    EXPECT_FALSE(m_pTool->IsAsyncChangePending(0));
    EXPECT_EQ(Steps(), nSteps + 2);  // the values node and its guard
    // A single undo takes back all five notches, since they were committed together.
    m_Rig.pHistory->Undo(false);
    EXPECT_FLOAT_EQ(m_pTool->GetSmooth(), 0.7f);
}

// One arrow press: the scale and smooth it starts from, the key, the ID of the change it must open
// (2 for scale, 3 for smooth) and both values afterwards. The parameter the key does not touch
// must stay as it was.
struct KeyCase
{
    const char* pName;
    float fScale;
    float fSmooth;
    int nCode;
    int nChange;
    float fExpectedScale;
    float fExpectedSmooth;
};

TEST_F(SmoothToolUITest, ArrowsStepScaleAndSmoothWithinTheirRanges)
{
    // The clamps by number: 0.00015 halved is 0.000075, raised to 0.0001; 8000 doubled is 16000,
    // cut to 10000; 0.95 plus 0.1 is 1.05, cut to 1; -1.95 minus 0.1 is -2.05, raised to -2.
    const KeyCase cases[] = {
        {"Left halves the scale down to 0.0001", 0.00015f, 1.0f, KeyEvent::LeftArrow, 2, 0.0001f, 1.0f},
        {"Right doubles the scale up to 10000", 8000.0f, 1.0f, KeyEvent::RightArrow, 2, 10000.0f, 1.0f},
        {"Left on 4 gives 2", 4.0f, 1.0f, KeyEvent::LeftArrow, 2, 2.0f, 1.0f},
        {"Up stops at 1", 4.0f, 0.95f, KeyEvent::UpArrow, 3, 4.0f, 1.0f},
        {"Down stops at -2", 4.0f, -1.95f, KeyEvent::DownArrow, 3, 4.0f, -2.0f},
        {"Down from 0.5", 4.0f, 0.5f, KeyEvent::DownArrow, 3, 4.0f, 0.4f},
    };
    Start();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pTool->SetScale(c.fScale);
        m_pTool->SetSmooth(c.fSmooth);
        // Records the row's starting values before the count is taken, so that the press alone is
        // measured.
        m_pTool->NotifyPotentialStateCheckpoint();
        const uint32_t nSteps = Steps();
        EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(Arrow(c.nCode))));
        EXPECT_TRUE(m_pTool->IsAsyncChangePending(c.nChange));
        EXPECT_FLOAT_EQ(m_pTool->GetScale(), c.fExpectedScale);
        EXPECT_FLOAT_EQ(m_pTool->GetSmooth(), c.fExpectedSmooth);
        EXPECT_EQ(Steps(), nSteps);
        // Commits the row's change, so the next row sets its values with no change open.
        m_pTool->FlushAsyncParameterChange(true);
    }
}

TEST_F(SmoothToolUITest, AnArrowAfterWheelNotchesCommitsTheWheelChangeFirst)
{
    // One key of each kind: Right changes the scale (ID 2), Down the smooth value (ID 3).
    const int codes[] = {KeyEvent::RightArrow, KeyEvent::DownArrow};
    for (int nCode : codes) {
        SCOPED_TRACE(nCode);
        Start();
        const uint32_t nSteps = Steps();
        m_pUI->OnMouseWheel(SlideEvent(-1.0f));
        m_pUI->OnMouseWheel(SlideEvent(-1.0f));
        EXPECT_FLOAT_EQ(m_pTool->GetSmooth(), 0.8f);
        EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(Arrow(nCode))));
        EXPECT_FALSE(m_pTool->IsAsyncChangePending(SmoothToolUI::WheelChange));
        EXPECT_TRUE(m_pTool->IsAsyncChangePending(nCode == KeyEvent::RightArrow ? 2 : 3));
        EXPECT_EQ(Steps(), nSteps + 2) << "the wheel change is one step";
        // Further presses of the same kind stay in the open change; the wheel
        // commits it.
        m_pUI->OnKeyEvent(Arrow(nCode));
        EXPECT_EQ(Steps(), nSteps + 2);
        // The count goes from nSteps to +2 when the arrow commits the wheel change, and to +4 when
        // this notch commits the arrow's change. The notch's own change is still open and not
        // counted.
        m_pUI->OnMouseWheel(SlideEvent(1.0f));
        EXPECT_EQ(Steps(), nSteps + 4);
        // Both calls clear the tools of this pass, because the next pass calls Start again on the
        // same rig.
        m_Rig.pManager->CancelActiveTool();
        m_Rig.pManager->DeactivateAllTools();
    }
}

TEST_F(SmoothToolUITest, BindingTakesOnlyASmoothToolAndACloneIsUnbound)
{
    // The UI is bound before it is cloned, so a clone that took over the tool would handle the
    // events below.
    Start();
    EXPECT_NE(std::dynamic_pointer_cast<SmoothToolUI>(m_pUI->Clone()), nullptr);
    const auto pClone = std::dynamic_pointer_cast<SmoothToolUI>(m_pUI->Clone());
    EXPECT_FALSE(Handled(pClone->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(Handled(pClone->OnKeyEvent(Arrow(KeyEvent::UpArrow))));

    xgm::DebugOutputCapture capture;
    SmoothToolUI other;
    // A tool of another kind is refused with a report that names m_pTool, which the capture
    // started above picks up.
    other.BindToTool(std::make_shared<CreateFaceGroupTool>(), m_Rig.pManager);
    EXPECT_NE(capture.Text().find("m_pTool"), std::string::npos) << capture.Text();
}

}  // namespace
}  // namespace test
}  // namespace fc
