// The widget set: the order in which it offers events and draws, the answer
// it passes on, and its list operations.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ToolUITestUtil.h"
#include "libgui/widgets/WidgetSet.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using test::CallLog;
using test::RecordingWidget;

// Checks what a WidgetSet forwards to its widgets and what it answers itself. The rig puts widgets
// a, b and c into a set and gives them one shared log, so the order of the log entries is the
// order in which the set reached them. A test programs answers by operation name in
// m_Answers.mCodes, calls the set, then compares the log and the result. The log is not cleared
// between calls, so scenarios that need an empty one build a new rig.
struct SetOfThree
{
    SetOfThree()
    {
        for (const char* pName : {"a", "b", "c"}) {
            vWidgets.push_back(std::make_shared<RecordingWidget>(pName, &vLog));
            pSet->AddWidget(vWidgets.back());
        }
    }
    // Declared first and so destroyed last: the widgets are given its address. A copied rig would
    // share widgets that still write to the old log.
    CallLog vLog;
    std::shared_ptr<WidgetSet> pSet = std::make_shared<WidgetSet>();
    std::vector<std::shared_ptr<RecordingWidget>> vWidgets;
};

TEST(WidgetSetTest, OffersEachEventInInsertionOrderAndReturnsTheFirstAnswerUnchanged)
{
    const MouseEvent mouse(1, 2);
    const SlideEvent slide(1.0f);
    const KeyEvent key('A');
    struct Case
    {
        // Serves both as the key into mCodes and as the suffix of the log entries, for example
        // Down in a:Down.
        const char* pOperation;
        std::function<InteractionResult(WidgetSet&)> offer;
    };
    // The lambdas hold the three events by reference, so the events must outlive this array.
    const Case cases[] = {
        {"Down", [&](WidgetSet& s) { return s.OnMouseDown(mouse); }},
        {"Drag", [&](WidgetSet& s) { return s.OnMouseDrag(mouse); }},
        {"Up", [&](WidgetSet& s) { return s.OnMouseUp(mouse); }},
        {"Move", [&](WidgetSet& s) { return s.OnMouseMove(mouse); }},
        {"Wheel", [&](WidgetSet& s) { return s.OnMouseWheel(slide); }},
        {"Key", [&](WidgetSet& s) { return s.OnKeyEvent(key); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pOperation);
        const std::string sOp = c.pOperation;
        {
            // b captures, c would handle: a and b are asked, the capture names b.
            SetOfThree rig;
            rig.vWidgets[1]->m_Answers.mCodes[sOp] = InteractionResult::Capture;
            rig.vWidgets[2]->m_Answers.mCodes[sOp] = InteractionResult::Handled;
            const InteractionResult result = c.offer(*rig.pSet);
            // The entry of c must be missing: the walk ends at the capture even though c would
            // have answered.
            EXPECT_EQ(rig.vLog, (CallLog{"a:" + sOp, "b:" + sOp}));
            EXPECT_EQ(result.nCode, InteractionResult::Capture);
            EXPECT_EQ(result.pHandler.lock(), rig.vWidgets[1]);
        }
        {
            // Only c handles: all three asked, code 1 without a handler.
            SetOfThree rig;
            rig.vWidgets[2]->m_Answers.mCodes[sOp] = InteractionResult::Handled;
            const InteractionResult result = c.offer(*rig.pSet);
            // a and b have no code set and answer not handled, which lets the event travel on to
            // c.
            EXPECT_EQ(rig.vLog.size(), 3u);
            EXPECT_EQ(result.nCode, InteractionResult::Handled);
            EXPECT_TRUE(result.pHandler.expired());
        }
        {
            // Nobody, and the empty set: not handled.
            SetOfThree rig;
            EXPECT_EQ(c.offer(*rig.pSet).nCode, InteractionResult::NotHandled);
            WidgetSet empty;
            EXPECT_EQ(c.offer(empty).nCode, InteractionResult::NotHandled);
        }
    }
}

TEST(WidgetSetTest, DoubleClicksAndHoldTicksAreNotOfferedToTheWidgets)
{
    SetOfThree rig;
    for (const auto& pWidget : rig.vWidgets) {
        // Each widget would answer 1 if asked, so the zeros below come from the set itself, and
        // the empty log confirms it.
        pWidget->m_Answers.mCodes = {{"Held", 1}, {"WantsDoubleClick", 1}, {"DoubleClick", 1},
                                     {"DoubleClickDrag", 1}, {"DoubleClickUp", 1}};
    }
    const MouseEvent mouse;
    EXPECT_EQ(rig.pSet->OnMouseHeld(mouse).nCode, 0);
    EXPECT_FALSE(rig.pSet->WantsDoubleClick());
    EXPECT_EQ(rig.pSet->OnMouseDoubleClick(mouse).nCode, 0);
    EXPECT_EQ(rig.pSet->OnMouseDoubleClickDrag(mouse).nCode, 0);
    EXPECT_EQ(rig.pSet->OnMouseDoubleClickUp(mouse).nCode, 0);
    EXPECT_TRUE(rig.vLog.empty());
}

TEST(WidgetSetTest, DrawsEveryWidgetInInsertionOrderInEachPass)
{
    SetOfThree rig;
    rig.pSet->Render(nullptr);
    rig.pSet->RenderOverlay(nullptr);
    rig.pSet->RenderOnTop(nullptr);
    // Grouped by pass, not by widget: a pass goes through a, b and c before the next one starts.
    EXPECT_EQ(rig.vLog, (CallLog{"a:Render", "b:Render", "c:Render", "a:RenderOverlay", "b:RenderOverlay",
                                 "c:RenderOverlay", "a:RenderOnTop", "b:RenderOnTop", "c:RenderOnTop"}));
    EXPECT_STREQ(rig.pSet->GetAttachmentType(), "IRenderable");
}

TEST(WidgetSetTest, AddAnswersTheIndexAndRemoveKeepsTheOthersInOrder)
{
    WidgetSet set;
    CallLog vLog;
    auto pFirst = std::make_shared<RecordingWidget>("a", &vLog);
    EXPECT_EQ(set.AddWidget(pFirst), 0u);
    SetOfThree rig;
    // The rig already holds indices 0 to 2. pFirst is now in two sets at once and still writes to
    // the local vLog.
    EXPECT_EQ(rig.pSet->AddWidget(pFirst), 3u);

    rig.pSet->RemoveWidget(rig.vWidgets[1]);
    EXPECT_FALSE(rig.pSet->HasWidget(rig.vWidgets[1]));
    EXPECT_TRUE(rig.pSet->HasWidget(rig.vWidgets[0]));
    rig.pSet->Render(nullptr);
    // pFirst is drawn too, but its entry goes to its own log, so the a and c here are the rig's
    // widgets.
    EXPECT_EQ(rig.vLog, (CallLog{"a:Render", "c:Render"}));
    // Four less the removed b leaves a, c and pFirst.
    EXPECT_EQ(rig.pSet->GetWidgetCount(), 3u);

    rig.pSet->RemoveAllWidgets();
    EXPECT_EQ(rig.pSet->GetWidgetCount(), 0u);
    // The one owner left is the rig's own vector.
    EXPECT_EQ(rig.vWidgets[0].use_count(), 1) << "the set released its widgets";
}

TEST(WidgetSetTest, RemovingAWidgetThatIsNotInTheSetIsReportedAndChangesNothing)
{
    SetOfThree rig;
    CallLog vOther;
    auto pStranger = std::make_shared<RecordingWidget>("x", &vOther);
    xgm::DebugOutputCapture capture;
    rig.pSet->RemoveWidget(pStranger);
    // The match stops at the colon, so the source position that follows may change freely.
    EXPECT_NE(capture.Text().find("lgASSERT FAILED - [Src/fennic/libgui/widgets/WidgetSet:"), std::string::npos)
        << capture.Text();
    EXPECT_NE(capture.Text().find("] - found != m_vWidgets.end()"), std::string::npos);
    // Execution goes on after the report, and the draw shows a, b and c still in place.
    rig.pSet->Render(nullptr);
    EXPECT_EQ(rig.vLog, (CallLog{"a:Render", "b:Render", "c:Render"}));
}

TEST(WidgetSetTest, AWidgetAskingForTheCaptureNamesItselfNotTheSet)
{
    // A widget whose geometry covers everything: the base's defaults otherwise.
    class PlainWidget : public Widget
    {
    public:
        void Render(Renderer*) override {}
        bool HitTest(float, float, float& fDistance) override
        {
            // A hit at distance zero everywhere, so the unhandled mouse press below cannot be put
            // down to a missed hit test.
            fDistance = 0.0f;
            return true;
        }
    };
    auto pPlain = std::make_shared<PlainWidget>();
    const MouseEvent mouse;
    EXPECT_EQ(pPlain->OnMouseDown(mouse).nCode, 0);
    EXPECT_EQ(pPlain->OnKeyEvent(KeyEvent('A')).nCode, 0);
    EXPECT_FALSE(pPlain->WantsCaptureRender());
    EXPECT_EQ(pPlain->GetCamera(), nullptr);

    CallLog vLog;
    auto pCapturing = std::make_shared<RecordingWidget>("w", &vLog);
    pCapturing->m_Answers.mCodes["Down"] = InteractionResult::Capture;
    auto pSet = std::make_shared<WidgetSet>();
    pSet->AddWidget(pPlain);
    pSet->AddWidget(pCapturing);
    const InteractionResult result = pSet->OnMouseDown(mouse);
    EXPECT_EQ(result.pHandler.lock(), pCapturing);
    // The set is itself an InteractionHandler and could stand in the result; the cast gives both
    // sides a comparable pointer type.
    EXPECT_NE(result.pHandler.lock(), std::static_pointer_cast<InteractionHandler>(pSet));
}

}  // namespace
}  // namespace fc
