// A handle of the handle widget set dragged with the mouse in a shown view:
// a tool UI that keeps one point handle in a handle widget set picks it on
// the press, drags it with the pointer and records the move for undo, as the
// handle tools do.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

#include "FakeHandleWidget.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/Camera.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/Constraint.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using test::FakeHandleWidget;
using Wm4::Vector3f;

// What the tool UI and the test share: the handle, its set, and the undo
// records (the handle's position before each drag).
struct HandleToolState
{
    std::shared_ptr<FakeHandleWidget> pHandle = std::make_shared<FakeHandleWidget>(7, Vector3f(0, 0, 0));
    // Null until BindToTool makes it, because the set needs the camera of a bound UI.
    std::shared_ptr<xgm::HandleWidgetSet> pSet;
    std::vector<Vector3f> vUndo;
    int nDrags = 0;

    // The way back uses the same begin, translate and end calls as any move of the handle, so
    // whatever follows the handle follows the undo too. Translate is given the target position,
    // not a step.
    void Undo()
    {
        ASSERT_FALSE(vUndo.empty());
        pHandle->BeginTranslate();
        pHandle->Translate(vUndo.back(), false);
        pHandle->EndTranslate();
        vUndo.pop_back();
    }
};

// The registered prototype and its clones share one HandleToolState, so the test sees what the
// bound clone does without having to find that clone.
class HandleToolUI : public ToolUI
{
public:
    explicit HandleToolUI(std::shared_ptr<HandleToolState> pState) : m_pState(std::move(pState)) {}

    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<HandleToolUI>(m_pState); }
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override
    {
        // The base call comes first, since GetCamera below returns null on an unbound UI.
        ToolUI::BindToTool(pTool, pManager);
        m_pState->pSet = std::make_shared<xgm::HandleWidgetSet>(GetCamera());
        m_pState->pSet->AddHandle(m_pState->pHandle);
        GetWidgetSet()->AddWidget(m_pState->pSet);
    }
    // The UI picks by itself instead of passing the press to the base class. If the ray meets no
    // handle it returns an empty result, which leaves the press untaken.
    InteractionResult OnMouseDown(const MouseEvent& event) override
    {
        if (m_pState->pSet->UpdateHoverHandle(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection)) == nullptr) {
            return InteractionResult();
        }
        m_vStart = m_pState->pHandle->GetPosition();
        // Capturing to the UI itself brings the drags and the release back to the two methods
        // below. The pointer is weak, so the capture does not keep the UI alive.
        return InteractionResult::MakeCapture(std::weak_ptr<InteractionHandler>(shared_from_this()));
    }
    InteractionResult OnMouseDrag(const MouseEvent& event) override
    {
        ++m_pState->nDrags;
        m_pState->pSet->DragActiveWithRay(Wm4::Ray3f(event.vRayOrigin, event.vRayDirection));
        return InteractionResult(InteractionResult::Handled);
    }
    InteractionResult OnMouseUp(const MouseEvent&) override
    {
        m_pState->pHandle->EndTranslate();
        // A click that leaves the handle in place adds no undo record.
        if (m_pState->pHandle->GetPosition() != m_vStart) {
            m_pState->vUndo.push_back(m_vStart);
        }
        return InteractionResult(InteractionResult::Handled);
    }

private:
    std::shared_ptr<HandleToolState> m_pState;
    // Set by a press that picked the handle and meaningful until the release that ends that drag.
    Vector3f m_vStart;
};

class ViewHandleDragTest : public test::ViewTest
{
protected:
    void StartHandleTool()
    {
        std::shared_ptr<SceneUIContext> pContext = MainContext();
        std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
        test::ToolSpec spec;
        spec.nType = test::kOffsetTool;
        pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
        pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType),
                                                     std::make_shared<test::FakeBuilder>(spec, nullptr));
        pContext->GetToolManagerInputHandler()->RegisterToolUI(static_cast<unsigned int>(spec.nType),
                                                               std::make_shared<HandleToolUI>(m_pState));
        ASSERT_NE(pManager->ActivateTool(static_cast<unsigned int>(spec.nType), {}, nullptr, nullptr, false), nullptr);
        // A set that exists shows that activation really cloned and bound the UI.
        ASSERT_NE(m_pState->pSet, nullptr);
    }

    QWidget* Viewport() const { return m_pView->viewport(); }

    std::shared_ptr<HandleToolState> m_pState = std::make_shared<HandleToolState>();
};

TEST_F(ViewHandleDragTest, ADraggedHandleLandsOnThePointerRayInTheViewPlaneAndUndoPutsItBack)
{
    StartHandleTool();
    Frame();  // the overlay pass draws the handle and records the view
    const std::shared_ptr<xgm::Camera> pCamera = m_pViewScene->GetCamera();
    ASSERT_EQ(m_pState->pSet->GetViewState().camera, pCamera);

    // The handle's pixel (view pixels, y down).
    const Vector3f vStart = m_pState->pHandle->GetPosition();
    Wm4::Vector2f vScreen;
    pCamera->WorldToScreen(vStart, vScreen);
    // WorldToScreen counts y from the bottom and Qt from the top, so row 0 becomes Height - 1.
    const QPoint press(int(vScreen.X()), Height - 1 - int(vScreen.Y()));
    ASSERT_TRUE(QRect(0, 0, Width, Height).contains(press));
    // The step goes both right and up, so a swapped or flipped axis would put the handle in the
    // wrong place.
    const QPoint to = press + QPoint(17, -11);

    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, press);
    ASSERT_NE(m_pState->pSet->GetActiveConstraint(), nullptr) << "the press did not pick the handle";
    QMouseEvent move(QEvent::MouseMove, to, Viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_GT(m_pState->nDrags, 0);

    // Where the pointer's ray meets the plane through the handle that faced
    // the viewer at the last draw.
    Vector3f vOrigin, vDirection;
    // The pointer position goes in with y down, without the flip used for WorldToScreen above.
    pCamera->GetPixelRay(float(to.x()), float(to.y()), vOrigin, vDirection, false);
    Vector3f vEye, vX, vY, vZ;
    pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    // The plane's normal runs from the drawn eye to the handle, so it need not equal the camera's
    // viewing direction when the handle is off centre.
    Vector3f n = vStart - vEye;
    n.Normalize();
    // Solves n.(vOrigin + t * vDirection - vStart) = 0. With vStart at the origin, n and the
    // direction (0, 0, -1) and the ray starting at (1, 0, 5), t is 5 / 1 = 5 and the point is (1,
    // 0, 0).
    const float t = n.Dot(vStart - vOrigin) / n.Dot(vDirection);
    const Vector3f vExpected = vOrigin + vDirection * t;
    const Vector3f vMoved = m_pState->pHandle->GetPosition();
    // A handle that stayed put would pass the plane check below, so real movement is required
    // first.
    EXPECT_GT((vMoved - vStart).Length(), 1e-3f);
    // The tolerance grows with the distance from the eye, as rounding does: at a distance of 9 it
    // is 0.001.
    EXPECT_NEAR((vMoved - vExpected).Length(), 0.0f, 1e-4f * (1.0f + (vExpected - vEye).Length()));
    EXPECT_NEAR((vMoved - vStart).Dot(n), 0.0f, 1e-4f);
    // The constraint followed the handle.
    ASSERT_EQ(m_pState->pSet->GetConstraintSet().GetConstraints().size(), 1u);
    EXPECT_EQ((*m_pState->pSet->GetConstraintSet().GetConstraints().begin())->GetFrame().GetOrigin(), vMoved);

    // One drag leaves one record, however many move events it took.
    ASSERT_EQ(m_pState->vUndo.size(), 1u);
    m_pState->Undo();
    EXPECT_EQ(m_pState->pHandle->GetPosition(), vStart);
    // The constraint has to come back with the handle, or the next press would look for it at the
    // old place.
    EXPECT_EQ((*m_pState->pSet->GetConstraintSet().GetConstraints().begin())->GetFrame().GetOrigin(), vStart);
}

}  // namespace
}  // namespace fc
