// How the 3D view delivers input to the tool stack and honours a capture,
// end to end on a shown view: the view, the main context's tool input
// handler, the UI cloned for an active tool, its widget set and widgets, all
// real; only the tool, its UI and the widgets record what reaches them.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EventualAssert.h"
#include "ManagerTestUtil.h"
#include "ToolUITestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {
namespace {

using test::Answers;
using test::CallLog;
using test::RecordingUI;
using test::RecordingWidget;
using test::UseBase;

// StartTool puts one tool in place, Run plays named user actions on the view, and the tests then
// read m_vLog. The UI and both widgets write into that same log, so a comparison checks the order
// across receivers as well as the calls each one gets.
class ViewDeliveryTest : public test::ViewTest
{
protected:
    // Starts a tool of type 20 whose UI (answering as uiAnswers say) gets a
    // widget "w" answering as widgetAnswers say; a capture the UI asks for
    // names "cap".
    void StartTool(const Answers& uiAnswers, const Answers& widgetAnswers, const Answers& capAnswers)
    {
        m_pViewScene->SetNavigationMode(0);  // the bare wheel goes to the tools
        std::shared_ptr<SceneUIContext> pContext = MainContext();
        std::shared_ptr<ToolManager> pManager = pContext->GetToolManager();
        test::ToolSpec spec;
        spec.nType = test::kOffsetTool;
        pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
        pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType),
                                                     std::make_shared<test::FakeBuilder>(spec, nullptr));
        // "cap" is handed to the UI through Shared and is not added to the widget set here, so its
        // name in the log means that it was reached as the capturer and not through the UI's
        // widgets.
        m_pCapturer = std::make_shared<RecordingWidget>("cap", &m_vLog);
        m_pCapturer->m_Answers = capAnswers;
        auto pShared = std::make_shared<RecordingUI::Shared>();
        pShared->pLog = &m_vLog;
        pShared->answers = uiAnswers;
        pShared->pCapturer = m_pCapturer;
        // The widget is made during binding because it goes into the widget set of the bound
        // clone, not of the prototype registered below. The lambda is stored and runs later, so it
        // copies widgetAnswers instead of referring to the parameter.
        pShared->onBind = [this, widgetAnswers](RecordingUI& ui) {
            m_pWidget = std::make_shared<RecordingWidget>("w", &m_vLog);
            m_pWidget->m_Answers = widgetAnswers;
            ui.GetWidgetSet()->AddWidget(m_pWidget);
        };
        // The prototype has to be registered before ActivateTool, because activation is what
        // clones and binds it; without it there would be no clone to fetch from vClones.
        pContext->GetToolManagerInputHandler()->RegisterToolUI(static_cast<unsigned int>(spec.nType),
                                                               std::make_shared<RecordingUI>(pShared));
        ASSERT_NE(pManager->ActivateTool(static_cast<unsigned int>(spec.nType), {}, nullptr, nullptr, false), nullptr);
        // vClones holds weak pointers. Locking the newest one gives the test the clone that the
        // activation above bound, and m_pUI then shares its ownership.
        m_pUI = pShared->vClones.back().lock();
        // Anything logged during binding and activation is dropped here, so the expected lists
        // start with the first action.
        m_vLog.clear();
    }

    QWidget* Viewport() const { return m_pView->viewport(); }

    // The mouse actions depend on one another through m_Buttons and m_Offset. A press lands at the
    // centre and each drag adds (3, 1), so after two drags the pointer is at the centre plus (6,
    // 2), and the release comes at that same point.
    void Run(const std::string& sAction)
    {
        const QPoint at(Width / 2, Height / 2);
        if (sAction == "press") {
            QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
            m_Buttons = Qt::LeftButton;
        } else if (sAction == "release") {
            QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, at + m_Offset);
            m_Buttons = Qt::NoButton;
        } else if (sAction == "drag" || sAction == "move") {
            // "drag" and "move" send the same event. What makes one a drag and the other a hover
            // is m_Buttons, left behind by the last press or release.
            m_Offset += QPoint(3, 1);
            // A move is caused by no button, so that argument is NoButton, and the buttons held
            // down go into the argument after it.
            QMouseEvent event(QEvent::MouseMove, at + m_Offset, Viewport()->mapToGlobal(at + m_Offset), Qt::NoButton,
                              m_Buttons, Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &event);
        } else if (sAction == "dclick") {
            // Qt reports the second press of a double click as this event in place of a press, so
            // the sequences in the table read press, release, dclick, release. The button counts
            // as held afterwards, so that a following drag carries it.
            QMouseEvent event(QEvent::MouseButtonDblClick, at, Viewport()->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Viewport(), &event);
            m_Buttons = Qt::LeftButton;
        } else if (sAction == "tick") {
            // Calling the timer's slot directly gives one tick for each action, without depending
            // on real time.
            m_pViewScene->onRepeatTimerTimeout();
        } else if (sAction == "wheel") {
            // Qt counts wheel angles in eighths of a degree, so 120 is 15 degrees, one notch of an
            // ordinary wheel.
            QWheelEvent event(at, Viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(Viewport(), &event);
        } else if (sAction == "shift down") {
            // X11 reports the state before the key; Qt's modifiers() the state after it.
            QKeyEvent event(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            // Key events go to the view itself, while mouse and wheel events go to its viewport.
            QApplication::sendEvent(m_pView.get(), &event);
        } else if (sAction == "shift up") {
            QKeyEvent event(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(m_pView.get(), &event);
        } else if (sAction == "A") {
            QTest::keyPress(m_pView.get(), Qt::Key_A);
            QTest::keyRelease(m_pView.get(), Qt::Key_A);
        } else if (sAction == "Alt A") {
            QTest::keyPress(m_pView.get(), Qt::Key_A, Qt::AltModifier);
            QTest::keyRelease(m_pView.get(), Qt::Key_A, Qt::AltModifier);
        } else if (sAction == "destroy w") {
            // Both references held on this side have to go, the set's and the test's; either one
            // would keep the capturer alive and the gesture would not lose it. The table test
            // checks m_pWidget for null because of this action.
            m_pUI->GetWidgetSet()->RemoveAllWidgets();
            m_pWidget.reset();
        } else {
            // A misspelt action fails the test instead of quietly shortening the gesture.
            FAIL() << "unknown action " << sAction;
        }
    }

    CallLog m_vLog;
    std::shared_ptr<RecordingUI> m_pUI;
    std::shared_ptr<RecordingWidget> m_pWidget;
    std::shared_ptr<RecordingWidget> m_pCapturer;
    // The table test resets m_Offset between cases but not this. It still starts each case at
    // NoButton, because every case with a press or a double click ends in a release; a new case
    // has to do the same.
    Qt::MouseButtons m_Buttons = Qt::NoButton;
    QPoint m_Offset;
};

// Log entries read receiver, colon, call. In the answers, 1 takes the event and leaves the gesture
// with the chain, while 2 to a press or a double click also captures what follows, up to the
// release.
TEST_F(ViewDeliveryTest, TheViewDeliversEachGestureByTheAnswersAndTheCapture)
{
    struct Case
    {
        const char* pName;
        Answers ui;
        Answers widget;
        Answers cap;
        std::vector<std::string> vActions;
        CallLog vExpected;
    };
    // With UseBase the UI logs the press and then lets the base class offer it to the widgets,
    // which gives "ui20:Down", "w:Down". Without it, the log ends at the UI and "w" is not asked.
    const Answers widgetTakes{{{"Down", UseBase}}};
    // In the first case the press passes the UI and reaches "w", whose answer 2 captures, so both
    // drags and the release are logged by "w" alone. When the UI itself answers 2, the capture
    // goes to "cap", and a tick then logs "cap:Held" and not a call on the UI.
    const Case cases[] = {
        {"a press a widget captures: it gets the drags and the release, the chain none",
         widgetTakes, {{{"Down", 2}}}, {},
         {"press", "drag", "drag", "release"},
         {"ui20:Down", "w:Down", "w:Drag", "w:Drag", "w:Up"}},
        {"a press answered 1: the gesture stays with the chain",
         {{{"Down", 1}}}, {}, {},
         {"press", "drag", "release"},
         {"ui20:Down", "ui20:Drag", "ui20:Up"}},
        {"a press nobody takes: the chain still gets the drags and the release",
         {}, {}, {},
         {"press", "drag", "release"},
         {"ui20:Down", "ui20:Drag", "ui20:Up"}},
        {"a plain tool UI offers its widgets no drag or release",
         widgetTakes, {{{"Drag", 1}, {"Up", 1}}}, {},
         {"press", "drag", "release"},
         {"ui20:Down", "w:Down", "ui20:Drag", "ui20:Up"}},
        {"hover after a captured gesture goes to the chain",
         widgetTakes, {{{"Down", 2}, {"Move", 1}}}, {},
         {"press", "release", "move"},
         {"ui20:Down", "w:Down", "w:Up", "ui20:Move"}},
        {"hold ticks reach the capture",
         {{{"Down", 2}}}, {}, {},
         {"press", "tick", "tick", "release"},
         {"ui20:Down", "cap:Held", "cap:Held", "cap:Up"}},
        {"no hold ticks without a capture",
         {{{"Down", 1}}}, {}, {},
         {"press", "tick", "tick", "release"},
         {"ui20:Down", "ui20:Up"}},
        {"a double click nobody wants is two presses",
         {}, {}, {},
         {"press", "release", "dclick", "release"},
         {"ui20:Down", "ui20:Up", "ui20:Down", "ui20:Up"}},
        {"a wanted double click answered 2 captures its drag and release",
         {{{"WantsDoubleClick", 1}, {"DoubleClick", 2}}}, {}, {},
         {"press", "release", "dclick", "drag", "release"},
         {"ui20:Down", "ui20:Up", "ui20:DoubleClick", "cap:DoubleClickDrag", "cap:DoubleClickUp"}},
        {"a wanted double click answered 1 keeps its drag and release in the chain",
         {{{"WantsDoubleClick", 1}, {"DoubleClick", 1}}}, {}, {},
         {"press", "release", "dclick", "drag", "release"},
         {"ui20:Down", "ui20:Up", "ui20:DoubleClick", "ui20:DoubleClickDrag", "ui20:DoubleClickUp"}},
        {"Shift sends its codes on press and release and nothing else",
         {}, {}, {},
         {"shift down", "shift up"},
         {"ui20:Key 0,5", "ui20:Key 0,6"}},
        {"A is sent once, on the release",
         {}, {}, {},
         {"A"},
         {"ui20:Key 65,0"}},
        {"A with Alt is sent nowhere",
         {}, {}, {},
         {"Alt A"},
         {}},
        {"a capturer destroyed mid-drag loses the rest of the gesture to the chain",
         widgetTakes, {{{"Down", 2}}}, {},
         {"press", "drag", "destroy w", "drag", "release"},
         {"ui20:Down", "w:Down", "w:Drag", "ui20:Drag", "ui20:Up"}},
        {"a wheel step answered 2 captures nothing",
         {{{"Wheel", 2}, {"Down", 1}}}, {}, {},
         {"wheel", "press", "drag", "release"},
         {"ui20:Wheel", "ui20:Down", "ui20:Drag", "ui20:Up"}},
        {"a key answered 2 captures nothing",
         {{{"Key", 2}, {"Down", 1}}}, {}, {},
         {"A", "press", "drag", "release"},
         {"ui20:Key 65,0", "ui20:Down", "ui20:Drag", "ui20:Up"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // The framework has already called SetUp once and will call TearDown once more at the end,
        // so tearing down first keeps the pairs balanced. Each case needs the new view because
        // StartTool registers the same tool type every time.
        TearDown();
        SetUp();
        m_Offset = QPoint();
        StartTool(c.ui, c.widget, c.cap);
        for (const std::string& sAction : c.vActions) {
            Run(sAction);
        }
        // Whole logs are compared, so a surplus call fails as a lost one does; the Alt case relies
        // on this with its empty list.
        EXPECT_EQ(m_vLog, c.vExpected);
        EXPECT_FALSE(m_pViewScene->HasInputCapture()) << "every gesture ended";
        EXPECT_FALSE(m_pCapturer->m_bHasCapture);
        if (m_pWidget != nullptr) {
            EXPECT_FALSE(m_pWidget->m_bHasCapture);
        }
    }
}

// The table reads the flag once the gesture is over; here it is read at each stage, so a flag set
// late or dropped by the first drag would show.
TEST_F(ViewDeliveryTest, TheCaptureFlagIsSetExactlyWhileTheViewHoldsTheCapture)
{
    StartTool({{{"Down", UseBase}}}, {{{"Down", 2}}}, {});
    Run("press");
    EXPECT_TRUE(m_pViewScene->HasInputCapture());
    EXPECT_TRUE(m_pWidget->m_bHasCapture);
    Run("drag");
    EXPECT_TRUE(m_pWidget->m_bHasCapture);
    Run("release");
    EXPECT_FALSE(m_pWidget->m_bHasCapture);
}

TEST_F(ViewDeliveryTest, ABoundUIReachesItsToolsRendererTheViewsCameraAndTheScene)
{
    StartTool({}, {}, {});
    std::shared_ptr<SceneUIContext> pContext = MainContext();
    // This check comes first because the comparison after it would also hold if both sides were
    // null.
    ASSERT_NE(m_pUI->GetToolRenderer(), nullptr);
    EXPECT_EQ(m_pUI->GetToolRenderer(), pContext->GetSceneRenderer()->FindToolRenderer(m_pUI->GetTool()));
    EXPECT_EQ(m_pUI->GetCamera(), m_pViewScene->GetCamera());
    EXPECT_EQ(m_pUI->GetScene(), pContext->GetScene());
    EXPECT_FALSE(m_pUI->IsUndoRedoInProgress());

    // The prototype is unbound: every accessor is empty.
    auto pPrototype = std::make_shared<RecordingUI>(std::make_shared<RecordingUI::Shared>());
    EXPECT_EQ(pPrototype->GetTool(), nullptr);
    EXPECT_EQ(pPrototype->GetToolRenderer(), nullptr);
    EXPECT_EQ(pPrototype->GetCamera(), nullptr);
    EXPECT_EQ(pPrototype->GetScene(), nullptr);
}

// Fifty ticks of 0.01 s make the half second. The real timer drives them here, unlike the "tick"
// action, and the test bounds the number of ticks instead of measuring elapsed time.
TEST_F(ViewDeliveryTest, AHalfSecondHoldGivesAboutFiftyTicksOfOneHundredthEach)
{
    StartTool({{{"Down", 2}}}, {}, {});
    Run("press");
    // The capture counts its ticks in the log; wait (bounded) until 0.5 s of them.
    FC_ASSERT_EVENTUALLY(std::count(m_vLog.begin(), m_vLog.end(), "cap:Held") >= 50, 20000);
    Run("release");
    // The count is taken again because the wait can end past 50: about five ticks fit between two
    // polls, and the upper bound of 60 leaves room for two such gaps.
    const long nTicks = std::count(m_vLog.begin(), m_vLog.end(), "cap:Held");
    EXPECT_GE(nTicks, 50);
    EXPECT_LE(nTicks, 60) << "the wait polls every 50 ms";
    EXPECT_EQ(m_vLog.back(), "cap:Up");
    // The held time is the total since the press, not the step: entry 0 is 0.01 and entry 49 is
    // 0.50.
    for (size_t k = 0; k < m_pCapturer->m_vHeldTimes.size(); ++k) {
        EXPECT_NEAR(m_pCapturer->m_vHeldTimes[k], 0.01f * static_cast<float>(k + 1), 1e-4f) << k;
    }
}

TEST_F(ViewDeliveryTest, TheCaptureDrawsAfterTheOverlayAndOnTopPassesOnlyWhenItWantsTo)
{
    for (const bool bWants : {true, false}) {
        SCOPED_TRACE(bWants);
        TearDown();
        SetUp();
        StartTool({{{"Down", 2}}}, {}, {{{"WantsCaptureRender", bWants ? 1 : 0}}});
        Run("press");
        // Drawing done before this point must not count, since the comparison expects exactly one
        // call of each pass from the single frame that follows.
        m_pCapturer->m_vRenderCalls.clear();
        Frame();
        if (bWants) {
            EXPECT_EQ(m_pCapturer->m_vRenderCalls, (std::vector<std::string>{"RenderCapture", "RenderCaptureOnTop"}));
        } else {
            EXPECT_TRUE(m_pCapturer->m_vRenderCalls.empty());
        }
        // After the release even a capturer that still answers 1 to WantsCaptureRender must not be
        // drawn, so the last check is the same for both values.
        Run("release");
        m_pCapturer->m_vRenderCalls.clear();
        Frame();
        EXPECT_TRUE(m_pCapturer->m_vRenderCalls.empty()) << "the capture ended";
    }
}

}  // namespace
}  // namespace fc
