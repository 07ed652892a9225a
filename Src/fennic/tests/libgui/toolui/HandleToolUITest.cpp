// The Tube Handle UI without a window, on two disks of a torus's inner
// equator: wheel notches and Up/Down steps of "refine" as their own pending
// changes, each run one undo step, ended by input of the other kind or by a
// press in the view; nothing handled while no handle is being built.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "Core/ActionHistory.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/HandleTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/RegionHandle.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/surface/HandleToolUI.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"

namespace fc {
namespace test {
namespace {

bool Handled(const InteractionResult& r) { return r.nCode == InteractionResult::Handled; }

class HandleToolUITest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(HandleTool::TypeID);
        registry.RegisterBuilder(HandleTool::TypeID, std::make_shared<HandleToolBuilder>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        mrtest::AddTorus(*pSurface->GetMesh());
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pObject, true);
    }

    // The face selection holding both disks, then Tube Handle from it, bound to a UI.
    void Start()
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pObject}));
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(mrtest::TorusInnerDisks(), true, FaceSelectionTool::ReplaceSelection);
        m_Rig.pHistory->PushInteractionGuard();
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_pTool = std::dynamic_pointer_cast<HandleTool>(m_Rig.Activate(
            HandleTool::TypeID, {m_pObject}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
        ASSERT_NE(m_pTool, nullptr);
        m_pTool->Update();
        ASSERT_TRUE(m_pTool->HasHandleOperator());
        // The activation is an interaction of its own, as in the window.
        m_Rig.pHistory->PushInteractionGuard();
        m_pUI = std::make_shared<HandleToolUI>();
        m_pUI->BindToTool(m_pTool, m_Rig.pManager);
        m_fStart = m_pTool->GetRefine();
    }

    void Undo() { m_Rig.pHistory->Undo(false); }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pObject;
    std::shared_ptr<HandleTool> m_pTool;
    std::shared_ptr<HandleToolUI> m_pUI;
    float m_fStart = 0.0f;
};

TEST_F(HandleToolUITest, TenWheelStepsUpRaiseRefineByAQuarterAndUndoAsOneStep)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_FLOAT_EQ(m_fStart, 0.5f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(SlideEvent(1.0f))));
        EXPECT_TRUE(m_pTool->IsAsyncChangePending(HandleToolUI::WheelChange));
    }
    EXPECT_NEAR(m_pTool->GetRefine(), 0.75f, 1e-5f);
    EXPECT_NEAR(m_pTool->GetHandle()->GetRefine(), 0.75f, 1e-5f);
    m_pTool->FlushAsyncParameterChange(true);
    EXPECT_FALSE(m_pTool->IsAsyncChangePending(HandleToolUI::WheelChange));
    Undo();
    EXPECT_FLOAT_EQ(m_pTool->GetRefine(), 0.5f);
    EXPECT_TRUE(m_pTool->IsActive()) << "the one undo step held only the wheel run";
}

// Each input as the tool sees it: the asynchronous change it opens (1 for the
// wheel, 2 for the arrow keys, never the other) and the step of "refine".
TEST_F(HandleToolUITest, EachInputOpensItsOwnChangeAndStepsRefineByItsAmount)
{
    struct Row
    {
        const char* pName;
        std::function<InteractionResult(HandleToolUI&)> send;
        int nChange;
        float fStep;
    };
    const Row rows[] = {
        {"wheel up", [](HandleToolUI& ui) { return ui.OnMouseWheel(SlideEvent(1.0f)); }, 1, 0.025f},
        {"wheel down", [](HandleToolUI& ui) { return ui.OnMouseWheel(SlideEvent(-1.0f)); }, 1, -0.025f},
        {"Up", [](HandleToolUI& ui) { return ui.OnKeyEvent(KeyEvent(KeyEvent::UpArrow)); }, 2, 0.01f},
        {"Down", [](HandleToolUI& ui) { return ui.OnKeyEvent(KeyEvent(KeyEvent::DownArrow)); }, 2, -0.01f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        ASSERT_NO_FATAL_FAILURE(Start());
        for (int k = 1; k <= 3; ++k) {
            EXPECT_TRUE(Handled(row.send(*m_pUI)));
            EXPECT_TRUE(m_pTool->IsAsyncChangePending(row.nChange));
            EXPECT_FALSE(m_pTool->IsAsyncChangePending(3 - row.nChange));
            EXPECT_NEAR(m_pTool->GetRefine(), m_fStart + static_cast<float>(k) * row.fStep, 1e-5f);
        }
        m_pTool->FlushAsyncParameterChange(true);
        Undo();
        EXPECT_FLOAT_EQ(m_pTool->GetRefine(), m_fStart);
        m_Rig.pManager->CancelActiveTool();
    }
}

// Each row: the events in order ('w'/'W' wheel down/up, 'u'/'d' Up/Down key,
// 'p' press in the view), the refine after them, and the undo steps they made.
TEST_F(HandleToolUITest, RunsOfOneKindAreOneUndoStepEach)
{
    struct Row
    {
        const char* pEvents;
        float fDelta;
        int nRuns;
    };
    const Row rows[] = {
        {"Wu", 0.025f + 0.01f, 2},           // the key ends the wheel run
        {"uW", 0.01f + 0.025f, 2},           // the wheel ends the key run
        {"WuW", 0.05f + 0.01f, 3},           // alternating: a run per event
        {"uud", 0.01f, 1},                   // up and back down in one run
        {"WWpWW", 0.1f, 2},                  // a press in the view ends the run
        {"ddpu", -0.01f, 2},
        {"w", -0.025f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pEvents);
        ASSERT_NO_FATAL_FAILURE(Start());
        for (const char* p = row.pEvents; *p != '\0'; ++p) {
            switch (*p) {
            case 'W': EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(SlideEvent(1.0f)))); break;
            case 'w': EXPECT_TRUE(Handled(m_pUI->OnMouseWheel(SlideEvent(-1.0f)))); break;
            case 'u': EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(KeyEvent::UpArrow)))); break;
            case 'd': EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(KeyEvent::DownArrow)))); break;
            case 'p':
                m_pUI->OnMouseDown(MouseEvent(10.0f, 10.0f));
                EXPECT_FALSE(m_pTool->IsAsyncChangePending(HandleToolUI::WheelChange));
                EXPECT_FALSE(m_pTool->IsAsyncChangePending(HandleToolUI::KeyChange));
                m_pUI->OnMouseUp(MouseEvent(10.0f, 10.0f));
                break;
            }
        }
        EXPECT_NEAR(m_pTool->GetRefine(), m_fStart + row.fDelta, 1e-5f);
        m_pTool->FlushAsyncParameterChange(true);
        for (int i = 0; i < row.nRuns; ++i) {
            EXPECT_NE(m_pTool->GetRefine(), m_fStart) << "undo " << i;
            Undo();
        }
        EXPECT_FLOAT_EQ(m_pTool->GetRefine(), m_fStart);
        EXPECT_TRUE(m_pTool->IsActive());
        m_Rig.pManager->CancelActiveTool();
    }
}

TEST_F(HandleToolUITest, OtherKeysAreHandledOnlyWhileAnArrowRunIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(Handled(m_pUI->OnKeyEvent(KeyEvent('a'))));
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(KeyEvent::DownArrow))));
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent('a'))));
    EXPECT_TRUE(Handled(m_pUI->OnKeyEvent(KeyEvent(KeyEvent::LeftArrow))));
    EXPECT_NEAR(m_pTool->GetRefine(), m_fStart - 0.01f, 1e-6f);
    // A wheel run closes the key run: a letter is no longer taken.
    m_pUI->OnMouseWheel(SlideEvent(1.0f));
    EXPECT_FALSE(Handled(m_pUI->OnKeyEvent(KeyEvent('a'))));
    EXPECT_FALSE(m_pTool->IsAsyncChangePending(HandleToolUI::WheelChange)) << "the letter ended the wheel run";
}

TEST_F(HandleToolUITest, WithoutAHandleBeingBuiltNothingIsHandledOrChanged)
{
    // A tool that was never activated on a selection, then one that was and is gone.
    auto pIdle = std::make_shared<HandleTool>();
    auto pUI = std::make_shared<HandleToolUI>();
    pUI->BindToTool(pIdle, m_Rig.pManager);
    EXPECT_FALSE(pIdle->HasHandleOperator());
    EXPECT_FALSE(Handled(pUI->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(Handled(pUI->OnKeyEvent(KeyEvent(KeyEvent::UpArrow))));
    EXPECT_FALSE(pIdle->IsAsyncChangePending(HandleToolUI::WheelChange));
    EXPECT_FALSE(pIdle->IsAsyncChangePending(HandleToolUI::KeyChange));
    EXPECT_FLOAT_EQ(pIdle->GetRefine(), 0.5f);

    ASSERT_NO_FATAL_FAILURE(Start());
    m_Rig.pManager->CancelActiveTool();
    EXPECT_FALSE(m_pTool->HasHandleOperator());
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    const float fRefine = m_pTool->GetRefine();
    EXPECT_FALSE(Handled(m_pUI->OnMouseWheel(SlideEvent(1.0f))));
    EXPECT_FALSE(Handled(m_pUI->OnKeyEvent(KeyEvent(KeyEvent::DownArrow))));
    EXPECT_FLOAT_EQ(m_pTool->GetRefine(), fRefine);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps);
}

TEST_F(HandleToolUITest, SettingTheCurrentRefineRecordsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const uint32_t nSteps = m_Rig.pHistory->GetSize();
    m_pTool->BeginAsyncParameterChange(HandleToolUI::WheelChange);
    m_pTool->BeginAsyncParamChange();
    m_pTool->SetRefine(m_pTool->GetRefine());
    m_pTool->EndAsyncParamChange();
    m_pTool->FlushAsyncParameterChange(true);
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSteps);
}

}  // namespace
}  // namespace test
}  // namespace fc
