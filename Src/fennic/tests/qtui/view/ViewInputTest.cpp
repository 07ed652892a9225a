// Input routing and camera navigation of the 3D view, driven by QTest and
// constructed Qt events on a shown view, with a recording tool input handler
// in place of the tool UIs.

#include <gtest/gtest.h>

#include <cmath>

#include <QKeyEvent>
#include <QGraphicsProxyWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabletEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/toolui/InteractionHandler.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "qtui/widgets/IFocusedTextEntryWidget.h"
#include "core/InputEvent.h"
#include "qtui/UIManager.h"
#include "qtui/view/fcHotBox.h"

namespace fc {
namespace {

using Wm4::Vector3f;

// A handler that captured the pointer: records what reaches it.
class RecordingCapture : public InteractionHandler
{
public:
    // Recorded here and not in RecordingInputHandler's list, so that a test can tell whether an
    // event went to the capture or to the tool stack.
    InteractionResult OnMouseDrag(const MouseEvent&) override
    {
        vCalls.push_back("Drag");
        return InteractionResult(InteractionResult::Handled);
    }
    InteractionResult OnMouseUp(const MouseEvent&) override
    {
        vCalls.push_back("Up");
        return InteractionResult(InteractionResult::Handled);
    }
    // Keeps the held time without adding to vCalls, so the ticks do not disturb the Drag and Up
    // order that a test compares.
    InteractionResult OnMouseHeld(const MouseEvent& event) override
    {
        vHeldTimes.push_back(event.fHeldTime);
        return InteractionResult(InteractionResult::Handled);
    }
    std::vector<std::string> vCalls;
    std::vector<float> vHeldTimes;
};

// The tool stack as the view sees it: records each call and answers a set code.
class RecordingInputHandler : public ToolManagerInputHandler
{
public:
    // Records the press before choosing the answer, so "Down" is in vCalls whatever nDownCode is.
    // A Capture answer also has to carry the handler that takes the pointer; the other codes
    // travel alone.
    InteractionResult OnMouseDown(const MouseEvent& event) override
    {
        Record("Down", event);
        if (nDownCode == InteractionResult::Capture) {
            return InteractionResult(InteractionResult::Capture, pCapture);
        }
        return InteractionResult(nDownCode);
    }
    // Drag and Up give Record's default result; nDownCode affects the press alone.
    InteractionResult OnMouseDrag(const MouseEvent& event) override { return Record("Drag", event); }
    InteractionResult OnMouseUp(const MouseEvent& event) override { return Record("Up", event); }
    // Wheel turns have no MouseEvent, so vCalls grows here while vEvents does not. The two lists
    // share indices only as long as no wheel turn or ForgetCapture has come between.
    InteractionResult OnMouseWheel(const SlideEvent& event) override
    {
        vCalls.push_back("Wheel");
        vWheelAmounts.push_back(event.fAmount);
        return InteractionResult();
    }
    // Kept in the same list as the mouse calls, so that a test can check when it came relative to
    // them.
    void ForgetCapture() override { vCalls.push_back("ForgetCapture"); }
    // Stores the character and the code as a pair and leaves vCalls alone. The key test expects
    // one half of each pair to be zero: A arrives as ('A', 0), the left arrow as (0, 1).
    InteractionResult OnKeyEvent(const KeyEvent& event) override
    {
        vKeys.emplace_back(event.cCharacter, event.nCode);
        return InteractionResult();
    }
    std::vector<std::pair<char, int>> vKeys;

    // Stores a copy of the event, so that tests can read it after the view's own event has changed
    // or gone.
    InteractionResult Record(const char* pName, const MouseEvent& event)
    {
        vCalls.push_back(pName);
        vEvents.push_back(event);
        return InteractionResult();
    }

    // What a press is answered with. With the default the press is left to the view, which is how
    // the clicks in the stacked objects test come to select; a test sets Capture to hand the
    // pointer to pCapture.
    int nDownCode = InteractionResult::NotHandled;
    std::shared_ptr<RecordingCapture> pCapture = std::make_shared<RecordingCapture>();
    std::vector<std::string> vCalls;
    std::vector<MouseEvent> vEvents;
    std::vector<float> vWheelAmounts;
};

// Puts a recorder in place of the tool stack of the main context and sends Qt events to the
// viewport. The helpers deliver synchronously, so a test can read the recorder as soon as they
// return.
class ViewInputTest : public test::ViewTest
{
protected:
    // Also called by hand, after TearDown, by the table tests that want a new view for each case,
    // so whatever a case may change has to be set here.
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone; without
        // this test the lines below would go on with a view that may not have been made.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A new recorder for each SetUp, so that calls of an earlier table case do not show up in
        // the next.
        m_pHandler = std::make_shared<RecordingInputHandler>();
        MainContext()->SetToolManagerInputHandler(m_pHandler);
        m_pViewScene->SetNavigationMode(0);
        // The eye starts 6 units in front of the origin. Neither this nor the mode set above may
        // leave an entry in the camera history, since the press test expects a size of 0 after a
        // press that goes to the tools.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    }

    QWidget* Viewport() const { return m_pView->viewport(); }

    // Remembers the button, because Move builds its event by hand and has to say what is held. A
    // second press replaces the first, so the helpers model one button at a time.
    void Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
    {
        QTest::mousePress(Viewport(), button, modifiers, pos);
        m_Buttons = button;
    }
    // A move has no button of its own, hence NoButton, and takes the held ones from m_Buttons:
    // after Press it is a drag, after Release a hover. Sending it straight to the viewport
    // bypasses the window system, so these moves are not merged.
    void Move(QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, pos, Viewport()->mapToGlobal(pos), Qt::NoButton, m_Buttons, modifiers);
        QApplication::sendEvent(Viewport(), &event);
    }
    void Release(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos)
    {
        QTest::mouseRelease(Viewport(), button, modifiers, pos);
        m_Buttons = Qt::NoButton;
    }
    void Click(QPoint pos)
    {
        Press(Qt::LeftButton, Qt::NoModifier, pos);
        Release(Qt::LeftButton, Qt::NoModifier, pos);
    }
    // nDelta is a Qt angle delta, in which 120 is one notch of a common wheel. The event is placed
    // at the middle of the view wherever the last Move went.
    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers)
    {
        const QPoint pos(Width / 2, Height / 2);
        QWheelEvent event(pos, Viewport()->mapToGlobal(pos), QPoint(), QPoint(0, nDelta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
    }

    // Returns a copy, so a value taken before an action can be compared with the camera after it.
    Vector3f Eye() const { return m_pViewScene->GetCamera()->GetEye(); }

    std::shared_ptr<RecordingInputHandler> m_pHandler = std::make_shared<RecordingInputHandler>();
    Qt::MouseButtons m_Buttons = Qt::NoButton;
};

TEST_F(ViewInputTest, PressesNavigateOrGoToTheToolsByButtonModifierAndMode)
{
    struct Case
    {
        const char* pName;
        int nMode;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool bDrag;
        // Whether the press belongs to the camera. It is true for the press that is not moved as
        // well, although the camera then stays where it is.
        bool bNavigates;
        // Alt and left with a move leaves two entries, the states before and after; without a move
        // it leaves one. Navigation with the middle or right button leaves one, and a press for
        // the tools none.
        unsigned nHistoryAfter;
    };
    // Middle navigates in both modes. Right navigates in mode 1 alone, and Ctrl gives it back to
    // the tools there.
    const Case cases[] = {
        {"Alt and left, moved", 0, Qt::LeftButton, Qt::AltModifier, true, true, 2},
        {"Alt and left, not moved", 0, Qt::LeftButton, Qt::AltModifier, false, true, 1},
        {"middle", 0, Qt::MiddleButton, Qt::NoModifier, true, true, 1},
        {"middle in mode 1", 1, Qt::MiddleButton, Qt::NoModifier, true, true, 1},
        {"right in mode 1", 1, Qt::RightButton, Qt::NoModifier, true, true, 1},
        {"Ctrl and right in mode 1", 1, Qt::RightButton, Qt::ControlModifier, true, false, 0},
        {"right in mode 0", 0, Qt::RightButton, Qt::NoModifier, true, false, 0},
        {"left", 0, Qt::LeftButton, Qt::NoModifier, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Builds the view anew, since the history size and the recorded calls are compared as
        // totals and would otherwise add up over the cases. The framework's own TearDown ends the
        // last case.
        TearDown();
        SetUp();
        m_pViewScene->SetNavigationMode(c.nMode);
        const Vector3f vEyeBefore = Eye();
        const QPoint start(Width / 2, Height / 2);
        Press(c.button, c.modifiers, start);
        if (c.bDrag) {
            // Two moves, to match the two "Drag" entries expected when the press goes to the
            // tools.
            Move(start + QPoint(10, 4), c.modifiers);
            Move(start + QPoint(20, 8), c.modifiers);
        }
        Release(c.button, c.modifiers, start + (c.bDrag ? QPoint(20, 8) : QPoint()));

        const bool bCameraMoved = (Eye() - vEyeBefore).Length() > 1e-4f;
        // Both conditions are needed: a press for the tools must not move the camera even when
        // dragged, and a navigation that was not dragged must not either.
        EXPECT_EQ(bCameraMoved, c.bNavigates && c.bDrag);
        EXPECT_EQ(m_pViewScene->GetCameraHistory().Size(), c.nHistoryAfter);
        // A navigation without Alt ends like any release: the tools see it.
        std::vector<std::string> vToolCalls{"Down", "Drag", "Drag", "Up"};
        if (c.bNavigates) {
            vToolCalls = (c.modifiers & Qt::AltModifier) != 0 ? std::vector<std::string>{}
                                                              : std::vector<std::string>{"Up"};
        }
        EXPECT_EQ(m_pHandler->vCalls, vToolCalls);
    }
}

TEST_F(ViewInputTest, TheToolsGetTheButtonAndModifiersOfThePressAndThePositionsOfTheDrag)
{
    // The modifiers differ at each stage, Shift at the press, Ctrl at the move and none at the
    // release, so the checks can tell from which stage a flag was taken.
    Press(Qt::RightButton, Qt::ShiftModifier, QPoint(30, 40));
    Move(QPoint(35, 41), Qt::ControlModifier);
    Release(Qt::RightButton, Qt::NoModifier, QPoint(35, 41));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(m_pHandler->vEvents.size(), 3u);
    const MouseEvent& down = m_pHandler->vEvents[0];
    EXPECT_TRUE(down.bRight && !down.bLeft && !down.bMiddle);
    EXPECT_TRUE(down.bShift && !down.bCtrl && !down.bAlt);
    EXPECT_EQ(down.vPosition, Wm4::Vector2f(30, 40));
    EXPECT_TRUE(down.bRayValid);
    const MouseEvent& drag = m_pHandler->vEvents[1];
    EXPECT_EQ(drag.vPosition, Wm4::Vector2f(35, 41));
    // For the first drag the previous position and ray are those of the press. The camera stands
    // still here, so the ray can be compared exactly.
    EXPECT_EQ(drag.vPrevPosition, Wm4::Vector2f(30, 40));
    EXPECT_TRUE(drag.bShift) << "press-time modifiers stay";
    // An event carries two sets of modifiers: bShift and its like stay as they were at the press,
    // while the bDrag ones follow the move, here Ctrl without Shift.
    EXPECT_TRUE(drag.bDragCtrl && !drag.bDragShift);
    EXPECT_EQ(drag.vPrevRayDirection, down.vRayDirection);
}

// The window system merges the pointer moves it reads together, a press's
// first moves among them when it reads the press with them. From the time
// the pointer is over the view none are merged, through presses and
// releases there; leaving the view (or releasing outside it) gives the
// merging back as it was.
TEST_F(ViewInputTest, NoPointerMoveIsMergedWhileThePointerIsOverTheView)
{
    // The attribute belongs to the whole process, so it is saved here and put back at the end for
    // the tests that follow.
    const bool bMerging = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
    // Set after the fixture has made its view, so that true is what the view finds when the
    // pointer comes over it, and therefore what it has to give back.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
    const auto merging = [] { return QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents); };
    const auto leave = [this] {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(Viewport(), &event);
    };

    Move(QPoint(30, 40));
    EXPECT_FALSE(merging()) << "the pointer came over the view";
    Press(Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    Move(QPoint(40, 40));
    Release(Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_FALSE(merging()) << "released over the view";
    leave();
    EXPECT_TRUE(merging()) << "the pointer left the view";

    Press(Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    EXPECT_FALSE(merging()) << "pressed";
    leave();
    EXPECT_FALSE(merging()) << "dragged off the view with the button held";
    // The left button is still in m_Buttons, so this is a drag 50 pixels beyond the right edge.
    // The release there, and not the earlier Leave, ends the hold on the merging.
    Move(QPoint(Width + 50, 40));
    Release(Qt::LeftButton, Qt::NoModifier, QPoint(Width + 50, 40));
    EXPECT_TRUE(merging()) << "released off the view";
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, bMerging);
}

// The window system decides the merging of the moves it reads together
// before any of them reaches the view: a burst that brings the pointer onto
// the view and presses there is read before the view sees the pointer. So
// no move is merged from the time a view is made, before the pointer comes
// over it and after it leaves, until the last view goes; then the merging
// is as it was before.
TEST_F(ViewInputTest, NoPointerMoveIsMergedWhileAViewLives)
{
    const auto merging = [] { return QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents); };
    // Read while the fixture's view is alive, and put back at the end of the test.
    const bool bMerging = merging();
    // The scene is destroyed with the GL context current and the widget still alive, so that GL
    // calls made on the way have a context. The view goes last.
    m_pView->GetGLWidget()->makeCurrent();
    m_pView->setScene(nullptr);
    m_pViewScene.reset();
    m_pView.reset();
    // No view is left at this point, so true becomes the state from before the first view, which
    // the last check expects back.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);

    auto pContexts = std::make_shared<SceneUIContextCollection>();
    auto pScene = std::make_unique<GraphicsViewScene3D>(pContexts);
    SinglePaneGraphicsView view(pScene.get(), nullptr);
    view.resize(Width, Height);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_FALSE(merging()) << "a view is made";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_FALSE(merging()) << "the pointer left the view";
    {
        auto pOtherContexts = std::make_shared<SceneUIContextCollection>();
        // A scene without a widget already counts as a view here; its end at the closing brace
        // must not bring the merging back while the first scene lives.
        GraphicsViewScene3D other(pOtherContexts);
        EXPECT_FALSE(merging()) << "a second view is made";
    }
    EXPECT_FALSE(merging()) << "the second view went, the first lives";
    view.GetGLWidget()->makeCurrent();
    view.setScene(nullptr);
    // The merging returns with the scene, although the widget that showed it exists until the end
    // of the test.
    pScene.reset();
    EXPECT_TRUE(merging()) << "the last view went";
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, bMerging);
}

TEST_F(ViewInputTest, ACapturedPressGetsTheDragsReleaseAndHeldTicksAndIsForgottenAfterTheRelease)
{
    m_pHandler->nDownCode = InteractionResult::Capture;
    Press(Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_TRUE(m_pViewScene->HasInputCapture());
    EXPECT_TRUE(m_pHandler->pCapture->m_bHasCapture);
    for (int i = 0; i < 3; ++i) {
        // Ticks the repeat by hand instead of waiting for the timer. Each tick adds 0.01 to the
        // held time, so three give 0.01, 0.02 and 0.03.
        m_pViewScene->onRepeatTimerTimeout();
    }
    Move(QPoint(55, 50));
    Release(Qt::LeftButton, Qt::NoModifier, QPoint(55, 50));

    ASSERT_EQ(m_pHandler->pCapture->vHeldTimes.size(), 3u);
    EXPECT_FLOAT_EQ(m_pHandler->pCapture->vHeldTimes[0], 0.01f);
    EXPECT_FLOAT_EQ(m_pHandler->pCapture->vHeldTimes[2], 0.03f);
    EXPECT_EQ(m_pHandler->pCapture->vCalls, (std::vector<std::string>{"Drag", "Up"}));
    // The tool stack saw the press but neither the drag nor the release, which went to the
    // capture; it is told to forget the capture once the release is done.
    EXPECT_EQ(m_pHandler->vCalls, (std::vector<std::string>{"Down", "ForgetCapture"}));
    EXPECT_FALSE(m_pViewScene->HasInputCapture());
    EXPECT_FALSE(m_pHandler->pCapture->m_bHasCapture);

    // With the button up, the next tick stops the timer and reaches nobody.
    m_pViewScene->onRepeatTimerTimeout();
    EXPECT_EQ(m_pHandler->pCapture->vHeldTimes.size(), 3u);
}

TEST_F(ViewInputTest, PenInputIsLeftButtonInputWithThePensPressureAndBlocksTheMouse)
{
    auto tablet = [this](QEvent::Type eType, QPointF pos, qreal fPressure, Qt::KeyboardModifiers modifiers) {
        // The local positions are whole numbers and the global ones have fractions, so the checks
        // show where the fraction is taken from: 20 + 100.25 = 120.25 gives x = 20.25, and 30 +
        // 200.5 = 230.5 gives y = 30.5.
        const QPointF global = pos + QPointF(100.25, 200.5);
        QTabletEvent event(eType, pos, global, QTabletEvent::Stylus, QTabletEvent::Pen, fPressure, 0, 0, 0, 0, 0,
                           modifiers, 1, Qt::LeftButton, eType == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        m_pViewScene->OnTabletEvent(&event);
        // A new QEvent starts out accepted, so false means that the view ignored this one.
        return event.isAccepted();
    };
    EXPECT_TRUE(tablet(QEvent::TabletPress, QPointF(20, 30), 0.4, Qt::NoModifier));
    EXPECT_TRUE(tablet(QEvent::TabletMove, QPointF(22, 31), 0.6, Qt::NoModifier));
    Move(QPoint(60, 60));  // a mouse move while the pen is down is dropped
    EXPECT_TRUE(tablet(QEvent::TabletRelease, QPointF(22, 31), 0.0, Qt::NoModifier));

    ASSERT_EQ(m_pHandler->vCalls, (std::vector<std::string>{"Down", "Drag", "Up"}));
    const MouseEvent& down = m_pHandler->vEvents[0];
    EXPECT_TRUE(down.bLeft);
    EXPECT_FLOAT_EQ(down.fPressure, 0.4f);
    EXPECT_EQ(down.vPosition, Wm4::Vector2f(20.25f, 30.5f)) << "the fractions of the global position";
    EXPECT_FLOAT_EQ(m_pHandler->vEvents[1].fPressure, 0.6f);
    // The release reports full pressure to the tools, although the pen itself gave 0.0.
    EXPECT_FLOAT_EQ(m_pHandler->vEvents[2].fPressure, 1.0f);

    // Refused with Alt held, and while tablet input is off.
    EXPECT_FALSE(tablet(QEvent::TabletPress, QPointF(20, 30), 0.4, Qt::AltModifier));
    m_pViewScene->SetTabletInputOff(true);
    EXPECT_FALSE(tablet(QEvent::TabletPress, QPointF(20, 30), 0.4, Qt::NoModifier));
    // Still the three calls from before: a refused press does not reach the tools.
    EXPECT_EQ(m_pHandler->vCalls.size(), 3u);
}

TEST_F(ViewInputTest, RepeatedClicksCycleThroughStackedObjectsAndAMovedClickStartsAgain)
{
    // Both boxes cover the same square in x and y, this one with its front at z = 0.5 and the
    // other at z = -2. Seen from (0, 0, 6), a click in the middle of the view passes through both.
    auto pNear = test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    auto pFar = test::MakeBoxObject(Vector3f(-0.5f, -0.5f, -3.0f), Vector3f(0.5f, 0.5f, -2.0f));
    MainScene()->AddSceneObject(pNear, false);
    MainScene()->AddSceneObject(pFar, false);
    m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 6), Vector3f(0, 0, 0), Vector3f(0, 1, 0));

    const QPoint spot(Width / 2, Height / 2);
    const QPoint moved = spot + QPoint(1, 0);
    struct Step
    {
        QPoint pos;
        std::shared_ptr<MeshSO> pSelected;
    };
    // The third click wraps round from the far box to the near one. The fourth, one pixel aside,
    // must give the near box again; had the cycle gone on it would have given the far one.
    const Step steps[] = {{spot, pNear}, {spot, pFar}, {spot, pNear}, {moved, pNear}, {moved, pFar}};
    int nStep = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(nStep++);
        Click(step.pos);
        ASSERT_EQ(MainScene()->GetSelection().size(), 1u);
        EXPECT_EQ(MainScene()->GetSelection()[0], step.pSelected);
    }
    // A click on nothing selects nothing else.
    Click(QPoint(3, 3));
    EXPECT_EQ(MainScene()->GetSelection()[0], pFar);
}

TEST_F(ViewInputTest, TheWheelZoomsOrGoesToTheToolsByMode)
{
    struct Case
    {
        int nMode;
        Qt::KeyboardModifiers modifiers;
        bool bZooms;
    };
    // In mode 0 the wheel needs Shift to zoom, in mode 1 it zooms by itself, and Ctrl sends it to
    // the tools in both.
    const Case cases[] = {
        {0, Qt::NoModifier, false},
        {0, Qt::ShiftModifier, true},
        {0, Qt::ControlModifier, false},
        {1, Qt::NoModifier, true},
        {1, Qt::ShiftModifier, true},
        {1, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.nMode << " modifiers " << int(c.modifiers));
        TearDown();
        SetUp();
        m_pViewScene->SetNavigationMode(c.nMode);
        const float fDistance = (Eye() - m_pViewScene->GetCamera()->GetTarget()).Length();
        // In, out and in again leaves one notch of zoom, so the test covers both directions, and
        // the turns together must make a single history entry.
        Wheel(120, c.modifiers);
        Wheel(-120, c.modifiers);
        Wheel(120, c.modifiers);
        const float fAfter = (Eye() - m_pViewScene->GetCamera()->GetTarget()).Length();
        if (c.bZooms) {
            // Each notch of 120 moves by 0.12 x the move scale (1 here); one history entry.
            EXPECT_NEAR(fDistance - fAfter, 0.12f, 1e-4f);
            EXPECT_EQ(m_pViewScene->GetCameraHistory().Size(), 1u);
            EXPECT_TRUE(m_pHandler->vWheelAmounts.empty());
        } else {
            EXPECT_NEAR(fAfter, fDistance, 1e-6f);
            // The tools get the turn in notches: 120 becomes 1 and -120 becomes -1.
            EXPECT_EQ(m_pHandler->vWheelAmounts, (std::vector<float>{1.0f, -1.0f, 1.0f}));
        }
    }
}

TEST_F(ViewInputTest, StepsThroughTheCameraHistoryAndNotPastItsEnds)
{
    const Vector3f vStart = Eye();
    m_pViewScene->PreviousView();
    m_pViewScene->NextView();
    // Compared exactly, because with an empty history neither call may touch the camera. The
    // checks after a state has been restored allow for rounding.
    EXPECT_EQ(Eye(), vStart) << "an empty history";

    Press(Qt::LeftButton, Qt::AltModifier, QPoint(50, 50));
    Move(QPoint(80, 60), Qt::AltModifier);
    Release(Qt::LeftButton, Qt::AltModifier, QPoint(80, 60));
    const Vector3f vMoved = Eye();
    // The state before the drag and the one after it. The steps below go back and forth between
    // these two and must stop at either end.
    ASSERT_EQ(m_pViewScene->GetCameraHistory().Size(), 2u);

    m_pViewScene->NextView();
    EXPECT_EQ(Eye(), vMoved) << "at the newest state";
    m_pViewScene->PreviousView();
    EXPECT_LT((Eye() - vStart).Length(), 1e-5f);
    m_pViewScene->PreviousView();
    EXPECT_LT((Eye() - vStart).Length(), 1e-5f) << "at the oldest state";
    m_pViewScene->NextView();
    EXPECT_LT((Eye() - vMoved).Length(), 1e-5f);
}

TEST_F(ViewInputTest, KeysReachTheToolsAsCharactersOrCodes)
{
    QWidget* pViewport = m_pView.get();  // keys go to the view, which hands them to its scene
    // Shift as X11 reports it, with the state before the key; Qt's modifiers()
    // turns that into the state after it.
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &shiftDown);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(pViewport, &shiftUp);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_5, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Delete,
                        Qt::Key_F5}) {
        QTest::keyPress(pViewport, key);
        QTest::keyRelease(pViewport, key);
    }
    QTest::keyRelease(pViewport, Qt::Key_B, Qt::AltModifier);  // with Alt the keys stay with Qt
    // The first two are Shift going down (5) and up (6). Each other key gives one entry for its
    // press and release together. F5 gives none, nor does B with Alt, so eight keys and B add
    // seven entries.
    const std::vector<std::pair<char, int>> vExpected{{0, 5}, {0, 6}, {'A', 0}, {'5', 0}, {0, 1},
                                                      {0, 2}, {0, 3}, {0, 4},   {0, 7}};
    EXPECT_EQ(m_pHandler->vKeys, vExpected);
}

// Stands in for a text entry being typed into. It answers as it was told and counts how often it
// was asked, so a refusal can be told from not being asked.
class FakeTextEntry : public IFocusedTextEntryWidget
{
public:
    explicit FakeTextEntry(bool bTakes) : m_bTakes(bTakes) {}
    bool TakeKeyboardFocus() override
    {
        ++nAsked;
        return m_bTakes;
    }
    int nAsked = 0;

private:
    bool m_bTakes;
};

TEST_F(ViewInputTest, SpaceIsTheViewsUnlessAnEntryBeingTypedIntoTakesTheFocus)
{
    const struct
    {
        const char* pName;
        bool bEntry;
        bool bTakes;
        bool bViewTakesSpace;
    } vCases[] = {
        {"no entry", false, false, true},
        {"an entry that takes the focus", true, true, false},
        {"an entry that cannot take it", true, false, true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        FakeTextEntry entry(c.bTakes);
        // Registers a pointer to a local object, so it has to be cleared again below, before the
        // entry goes out of scope at the end of the pass.
        IFocusedTextEntryWidget::SetFocused(c.bEntry ? &entry : nullptr);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // Events start out accepted; clearing the flag makes isAccepted below show what the scene
        // did with the key.
        space.setAccepted(false);
        QApplication::sendEvent(m_pViewScene.get(), &space);
        IFocusedTextEntryWidget::SetFocused(nullptr);
        EXPECT_EQ(space.isAccepted(), c.bViewTakesSpace);
        EXPECT_EQ(entry.nAsked, c.bEntry ? 1 : 0);
        // The view takes Space to open the hot box; a release closes it.
        fcHotBox* pHotBox = m_pViewScene->GetHotBox();
        // A missing hot box counts as closed, so a case in which the entry takes Space passes
        // whether or not an earlier case has already made one.
        EXPECT_EQ(pHotBox != nullptr && pHotBox->isVisible(), c.bViewTakesSpace);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(m_pViewScene.get(), &release);
        EXPECT_TRUE(pHotBox == nullptr || !pHotBox->isVisible());
    }
}

TEST_F(ViewInputTest, APressInTheViewClosesTheOpenPopupAndUnchecksItsButton)
{
    QWidget panel;
    QPushButton toggle;
    toggle.setCheckable(true);
    toggle.setChecked(true);
    panel.show();
    // The manager is given pointers to two locals of this test. The first click makes it drop
    // them, which the second half of the test confirms.
    UIManager::GetInstance()->SetOpenPopup(&panel, &toggle);
    Click(QPoint(Width / 2, Height / 2));
    EXPECT_TRUE(panel.isHidden());
    EXPECT_FALSE(toggle.isChecked());

    // Once closed, a later press touches neither.
    panel.show();
    toggle.setChecked(true);
    Click(QPoint(Width / 2, Height / 2));
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(toggle.isChecked());
}

TEST_F(ViewInputTest, TheWheelOverTheUIManagersPanelLeavesTheCameraAlone)
{
    m_pViewScene->SetNavigationMode(1);  // the bare wheel zooms
    auto* pPanel = new QWidget;
    pPanel->resize(100, 100);
    // Placed at the scene's origin with a size of 100 by 100, so the pointer at (50, 50) is over
    // it.
    m_pViewScene->addWidget(pPanel)->setPos(0, 0);  // the scene owns it
    UIManager::GetInstance()->SetWheelPanel(pPanel);
    const struct
    {
        const char* pName;
        QPoint pointer;
        bool bPanelShown;
        bool bZooms;
    } vCases[] = {
        {"over the panel", QPoint(50, 50), true, false},
        {"beside the panel", QPoint(Width - 20, Height - 20), true, true},
        {"over the hidden panel", QPoint(50, 50), false, true},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        pPanel->setVisible(c.bPanelShown);
        // This move decides the case: Wheel sends its event to the middle of the view each time,
        // so the view has to go by where it last saw the pointer.
        Move(c.pointer);
        const float fDistance = (Eye() - m_pViewScene->GetCamera()->GetTarget()).Length();
        Wheel(120, Qt::NoModifier);
        const float fAfter = (Eye() - m_pViewScene->GetCamera()->GetTarget()).Length();
        // One notch brings the eye 0.12 nearer at a move scale of 1, far above the 1e-4 allowed
        // for rounding.
        EXPECT_EQ(fAfter < fDistance - 1e-4f, c.bZooms);
    }
    // The manager outlives this test, while the panel is deleted with the scene, so the pointer
    // must not stay registered.
    UIManager::GetInstance()->SetWheelPanel(nullptr);
}

TEST_F(ViewInputTest, ReCenterViewStandsOffTheBoxCentreByAbout2Point098TimesItsDiagonal)
{
    // The sides are 2, 1 and 2, so the diagonal is the root of 4 + 1 + 4, which is 3. The centre
    // is (2, 2.5, 4) and the eye should stand about 6.29 from it.
    const Vector3f vMin(1, 2, 3), vMax(3, 3, 5);
    MainScene()->AddSceneObject(test::MakeBoxObject(vMin, vMax), false);
    m_pViewScene->ReCenterView();
    const float r = (vMax - vMin).Length();
    const Vector3f vCenter = 0.5f * (vMin + vMax);
    EXPECT_LT((m_pViewScene->GetCamera()->GetTarget() - vCenter).Length(), 1e-4f);
    EXPECT_NEAR((Eye() - vCenter).Length() / r, 2.098f, 0.002f);
    EXPECT_FLOAT_EQ(m_pViewScene->GetMoveScale(), 2.0f);
}

// Recentring never leaves the camera with a frame that is not finite or has
// its eye on its target: an empty scene, a point, a huge model and the scene
// after that model is gone again.
TEST_F(ViewInputTest, ReCenterViewKeepsAFiniteCameraWithItsEyeOffItsTarget)
{
    auto ExpectSound = [this](const char* pWhat) {
        const Vector3f vEye = Eye();
        const Vector3f vTarget = m_pViewScene->GetCamera()->GetTarget();
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(vEye[k]) && std::isfinite(vTarget[k])) << pWhat;
        }
        // With the eye on the target there would be no view direction to build the camera's axes
        // from.
        EXPECT_GT((vEye - vTarget).Length(), 0.0f) << pWhat;
    };
    m_pViewScene->ReCenterView();
    ExpectSound("empty scene");
    // A box without extent: its diagonal is 0, so a distance taken as a multiple of the diagonal
    // alone would put the eye on the target.
    const auto pPoint = test::MakeBoxObject(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    MainScene()->AddSceneObject(pPoint, false);
    m_pViewScene->ReCenterView();
    ExpectSound("a point");
    // Floats near 1e11 lie 8192 apart, so ordinary offsets vanish in rounding at this size.
    const auto pHuge = test::MakeBoxObject(Vector3f(-1e11f, 0, 0), Vector3f(1e11f, 1, 1));
    MainScene()->AddSceneObject(pHuge, false);
    m_pViewScene->ReCenterView();
    ExpectSound("a huge model");
    MainScene()->RemoveSceneObject(pHuge);
    m_pViewScene->ReCenterView();
    ExpectSound("the huge model removed");
    // The centre has to come back to the point that stayed in the scene, which shows that the huge
    // box left nothing behind in the camera.
    EXPECT_LT((m_pViewScene->GetCamera()->GetTarget() - Vector3f(1, 1, 1)).Length(), 1e-4f)
        << "the remaining model is in view again";
}

TEST_F(ViewInputTest, CameraRequestsThatChangeNothing)
{
    // A copy, so that it does not follow the camera if one of the calls below changes it.
    const xgm::Camera::CameraState before = m_pViewScene->GetCamera()->GetState();
    m_pViewScene->SwitchContext("Fennic");
    // The target is about a millionth from the eye, too near to give a usable direction, so the
    // request must be dropped whole. The checks are therefore exact.
    m_pViewScene->SetCameraLookAt(Vector3f(1, 1, 1), Vector3f(1, 1, 1.000001f), Vector3f(0, 1, 0));
    const xgm::Camera::CameraState after = m_pViewScene->GetCamera()->GetState();
    EXPECT_EQ(after.vEye, before.vEye);
    EXPECT_EQ(after.vTarget, before.vTarget);
    EXPECT_EQ(after.vXAxis, before.vXAxis);
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// An up that leans along the view direction is straightened: the camera's
// axes come out orthonormal with up on the given side, and the pixel ray
// through where a point is projected passes through the point, off the
// middle of the view too.
TEST_F(ViewInputTest, LookAtWithALeaningUpKeepsPixelRaysOnWhatIsDrawn)
{
    // The view direction is (0, -1.7, -2.7), of length about 3.19, so the up given here is not at
    // right angles to it: their dot product is about -0.53 once normalised.
    m_pViewScene->SetCameraLookAt(Vector3f(0.5f, 2.2f, 3.2f), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0, 1, 0));
    // GetDrawnFrame gives the frame of a drawing, so the view has to be drawn first. repaint does
    // that at once, where update would queue it.
    m_pView->viewport()->repaint();
    const std::shared_ptr<xgm::Camera> pCamera = m_pViewScene->GetCamera();
    Vector3f vEye, vX, vY, vZ;
    pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    EXPECT_NEAR(vX.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vY.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(vX.Dot(vY), 0.0f, 1e-5f);
    EXPECT_NEAR(vY.Dot(vZ), 0.0f, 1e-5f);
    EXPECT_NEAR(vX.Dot(vZ), 0.0f, 1e-5f);
    // Orthonormal axes could still be upside down; this settles which way up they are.
    EXPECT_GT(vY.Y(), 0.0f);
    // The first point is the target and falls in the middle of the view; the other two test the
    // rays off the middle.
    for (const Vector3f& p : {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.4f, 0.2f, 1.0f), Vector3f(1.1f, 1.0f, 0.2f)}) {
        Wm4::Vector2f vScreen;
        pCamera->WorldToScreen(p, vScreen);
        int x = 0, y = 0, nWidth = 0, nHeight = 0;
        pCamera->GetViewport(x, y, nWidth, nHeight);
        Vector3f vOrigin, vDirection;
        // Pixel rays count rows from the top, the projection from the bottom.
        ASSERT_TRUE(pCamera->GetPixelRay(vScreen[0], static_cast<float>(nHeight) - vScreen[1], vOrigin, vDirection, false));
        const Vector3f v = p - vOrigin;
        // Takes away the part of v along the ray; what is left is the distance from the point to
        // the ray. This needs a direction of unit length: for v = (3, 4, 0) and a ray along x the
        // miss is 4.
        const float fMiss = (v - vDirection * v.Dot(vDirection)).Length();
        EXPECT_LT(fMiss, 0.03f) << p.X() << " " << p.Y() << " " << p.Z();
    }
}

}  // namespace
}  // namespace fc
