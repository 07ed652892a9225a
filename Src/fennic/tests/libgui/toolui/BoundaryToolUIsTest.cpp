// The user interfaces of the weld-boundaries and smooth boundary tools without
// a window: the tolerance doubled and halved by wheel and arrows as one
// pending change per run of one kind, the iterations stepped by wheel and
// arrows with their floor, the handles that follow the pins, and a UI that is
// shut down and gone while its tool still changes pins.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "FennicTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/BoundaryStitcher.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/surface/SmoothBoundaryToolUI.h"
#include "libgui/toolui/surface/StitchBoundaryToolUI.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"

namespace fc {
namespace test {
namespace {

bool Handled(const InteractionResult& r) { return r.nCode == InteractionResult::Handled; }

class BoundaryToolUIsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(StitchBoundaryTool::TypeID);
        registry.RegisterBuilder(StitchBoundaryTool::TypeID, std::make_shared<StitchBoundaryToolBuilder>());
        registry.ReserveID(SmoothBoundaryTool::TypeID);
        registry.RegisterBuilder(SmoothBoundaryTool::TypeID, std::make_shared<SmoothBoundaryToolBuilder>());
        auto pSurface = std::make_shared<xgm::GSurface>();
        mrtest::AddFacingCups(*pSurface->GetMesh(), 0.0f);
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_Rig.pScene->AddSceneObject(m_pObject, true);
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }

    std::shared_ptr<Tool> Start(int nType, const std::set<unsigned>& sel)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pObject}));
        EXPECT_NE(pSelection, nullptr);
        pSelection->SetSelection(sel, true, FaceSelectionTool::ReplaceSelection);
        m_Rig.pHistory->PushInteractionGuard();
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        std::shared_ptr<Tool> pTool =
            m_Rig.Activate(nType, {m_pObject}, &sequence, std::make_shared<RestoreSelectionSequenceAction>());
        EXPECT_NE(pTool, nullptr);
        if (pTool != nullptr) {
            pTool->Update();
        }
        return pTool;
    }

    std::set<unsigned> Rims() const { return mrtest::CupRimRows(Mesh(), 0.0f); }

    uint32_t Steps() const { return m_Rig.pHistory->GetSize(); }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pObject;
};

// ---- Weld boundaries ----------------------------------------------------------------------------

TEST_F(BoundaryToolUIsTest, ThreeWheelStepsUpGiveEightTimesTheToleranceInOnePendingChange)
{
    auto pTool = std::dynamic_pointer_cast<StitchBoundaryTool>(Start(StitchBoundaryTool::TypeID, Rims()));
    ASSERT_NE(pTool, nullptr);
    auto pUI = std::make_shared<StitchBoundaryToolUI>();
    pUI->BindToTool(pTool, m_Rig.pManager);
    // The activation's tolerance (the rims' crack tolerance), stepped from there.
    const float t = pTool->GetTolerance();
    ASSERT_GT(t, 0.0f);
    const uint32_t nSteps = Steps();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Handled(pUI->OnMouseWheel(SlideEvent(1.0f))));
        EXPECT_TRUE(pTool->IsAsyncChangePending(StitchBoundaryToolUI::WheelChange));
    }
    EXPECT_FLOAT_EQ(pTool->GetTolerance(), 8.0f * t);
    EXPECT_EQ(Steps(), nSteps) << "nothing committed yet";
    // A letter is not handled while no key change is pending.
    EXPECT_FALSE(Handled(pUI->OnKeyEvent(KeyEvent('a'))));

    // The first arrow applies the wheel change; Up then Down give it back.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(KeyEvent::UpArrow))));
    EXPECT_FALSE(pTool->IsAsyncChangePending(StitchBoundaryToolUI::WheelChange));
    EXPECT_GT(Steps(), nSteps);
    EXPECT_FLOAT_EQ(pTool->GetTolerance(), 16.0f * t);
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent(KeyEvent::DownArrow))));
    EXPECT_FLOAT_EQ(pTool->GetTolerance(), 8.0f * t);
    // While the key change is pending any key is taken.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent('a'))));
    // A wheel step applies the key change first.
    const uint32_t nBeforeWheel = Steps();
    EXPECT_TRUE(Handled(pUI->OnMouseWheel(SlideEvent(-1.0f))));
    EXPECT_FALSE(pTool->IsAsyncChangePending(StitchBoundaryToolUI::KeyChange));
    EXPECT_GE(Steps(), nBeforeWheel);
    EXPECT_FLOAT_EQ(pTool->GetTolerance(), 4.0f * t);
    EXPECT_FLOAT_EQ(pTool->GetStitcher()->GetTolerance(), 4.0f * t);
}

// ---- Smooth boundary ------------------------------------------------------------------------------

TEST_F(BoundaryToolUIsTest, WheelAndArrowsStepTheIterationsNeverBelowZero)
{
    auto pTool = std::dynamic_pointer_cast<SmoothBoundaryTool>(Start(SmoothBoundaryTool::TypeID, Rims()));
    ASSERT_NE(pTool, nullptr);
    auto pUI = std::make_shared<SmoothBoundaryToolUI>();
    pUI->BindToTool(pTool, m_Rig.pManager);
    struct Row
    {
        int nStart;
        bool bWheel;
        float fAmount;  // wheel amount
        int nKey;
        int nExpected;
    };
    const Row rows[] = {
        {30, true, 1.0f, 0, 31}, {30, true, -1.0f, 0, 29}, {1, true, -1.0f, 0, 0}, {0, true, -1.0f, 0, 0},
        {30, false, 0.0f, KeyEvent::UpArrow, 35}, {30, false, 0.0f, KeyEvent::DownArrow, 25},
        {5, false, 0.0f, KeyEvent::DownArrow, 0}, {3, false, 0.0f, KeyEvent::DownArrow, 0},
    };
    for (const Row& row : rows) {
        pTool->FlushAsyncParameterChange(true);
        pTool->SetIterations(row.nStart);
        const InteractionResult r =
            row.bWheel ? pUI->OnMouseWheel(SlideEvent(row.fAmount)) : pUI->OnKeyEvent(KeyEvent(row.nKey));
        EXPECT_TRUE(Handled(r));
        EXPECT_EQ(pTool->GetIterations(), row.nExpected) << row.nStart << " " << row.fAmount << " " << row.nKey;
        EXPECT_TRUE(pTool->IsAsyncChangePending(row.bWheel ? SmoothBoundaryToolUI::WheelChange
                                                           : SmoothBoundaryToolUI::KeyChange));
    }
    // Another key while an arrow change is pending is taken; after the flush it is not.
    EXPECT_TRUE(Handled(pUI->OnKeyEvent(KeyEvent('x'))));
    pTool->FlushAsyncParameterChange(true);
    EXPECT_FALSE(Handled(pUI->OnKeyEvent(KeyEvent('x'))));
}

TEST_F(BoundaryToolUIsTest, HandlesFollowThePinsAndAShutDownUIHearsNoMore)
{
    auto pTool = std::dynamic_pointer_cast<SmoothBoundaryTool>(Start(SmoothBoundaryTool::TypeID, Rims()));
    ASSERT_NE(pTool, nullptr);
    // A loop vertex of cup 1's band border: on the ring at y = 4/6.
    unsigned v = xgm::IMesh::InvalidID;
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd() && v == xgm::IMesh::InvalidID; ++it) {
        if (std::fabs(Mesh().GetVertexRef(*it).Y() - 5.0f / 6.0f) < 1e-5f &&
            pTool->FindConstraintVertex(Mesh().GetVertexRef(*it), 1e-3f) == *it) {
            v = *it;
        }
    }
    ASSERT_NE(v, xgm::IMesh::InvalidID);
    auto pUI = std::make_shared<SmoothBoundaryToolUI>();
    pUI->BindToTool(pTool, m_Rig.pManager);
    const Wm4::Vector3f p = Mesh().GetVertexRef(v);
    ASSERT_TRUE(pTool->AddConstraint(v, p));
    const auto& handles = pUI->GetHandleSet()->GetHandles();
    ASSERT_EQ(handles.size(), 1u);
    auto pPoint = std::dynamic_pointer_cast<xgm::IPointHandleWidget>(handles.front());
    ASSERT_NE(pPoint, nullptr);
    EXPECT_EQ(pPoint->GetID(), static_cast<int32_t>(v));
    EXPECT_EQ(pPoint->GetPosition(), p);
    const Wm4::Vector3f q = p + Wm4::Vector3f(0.0f, 0.05f, 0.0f);
    ASSERT_TRUE(pTool->MoveConstraint(v, q));
    EXPECT_EQ(pPoint->GetPosition(), q);
    ASSERT_TRUE(pTool->RemoveConstraint(v));
    EXPECT_TRUE(handles.empty());

    // Shut down, the UI hears no more; gone, the tool's later pins (an undo,
    // say) reach nothing freed.
    pUI->Shutdown();
    ASSERT_TRUE(pTool->AddConstraint(v, p));
    EXPECT_TRUE(handles.empty());
    ASSERT_TRUE(pTool->RemoveConstraint(v));
    pUI.reset();
    EXPECT_TRUE(pTool->AddConstraint(v, p));
    EXPECT_TRUE(pTool->MoveConstraint(v, q));
    EXPECT_TRUE(pTool->RemoveConstraint(v));
}

}  // namespace
}  // namespace test
}  // namespace fc
