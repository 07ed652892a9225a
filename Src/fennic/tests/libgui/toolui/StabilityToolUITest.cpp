// The stability tool's UI with the real tool: each wheel notch moves the
// contact tolerance by 0.001 inside one pending asynchronous change (id 1),
// the floor is 1e-6 when the tool's own minimum is lower and the tool's
// minimum when it is higher, a key completes a change of another id, and
// after shutdown the widget set is empty.

#include <gtest/gtest.h>

#include <memory>

#include "AnalysisTools/StabilityTool.h"
#include "SceneTestUtil.h"
#include "core/InputEvent.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/widgets/MassPropsWidget.h"
#include "libgui/widgets/WidgetSet.h"

namespace fc {
namespace {

using Wm4::Vector3f;

struct Bound
{
    explicit Bound(float fHeight)
    {
        pTool->SetTargetObject(test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, fHeight, 1)));
        pTool->Activate();
        pUI->BindToTool(pTool, nullptr);
    }
    ~Bound()
    {
        pUI->Shutdown();
        pTool->Shutdown();
    }
    std::shared_ptr<StabilityTool> pTool = std::make_shared<StabilityTool>();
    std::shared_ptr<StabilityToolUI> pUI = std::make_shared<StabilityToolUI>();
};

TEST(StabilityToolUITest, EachNotchMovesTheToleranceByAThousandthInOnePendingChange)
{
    Bound b(1.0f);  // range [1e-4, 0.01]
    ASSERT_NE(b.pUI->GetWidget(), nullptr);
    EXPECT_EQ(b.pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    b.pTool->SetContactTolerance(0.005f);
    EXPECT_EQ(b.pUI->OnMouseWheel(SlideEvent(1.0f)).nCode, InteractionResult::Handled);
    EXPECT_FLOAT_EQ(b.pTool->GetContactTolerance(), 0.006f);
    EXPECT_TRUE(b.pTool->IsAsyncChangePending(StabilityToolUI::WheelChangeID));
    b.pUI->OnMouseWheel(SlideEvent(-1.0f));
    b.pUI->OnMouseWheel(SlideEvent(-1.0f));
    EXPECT_FLOAT_EQ(b.pTool->GetContactTolerance(), 0.004f);
    EXPECT_TRUE(b.pTool->IsAsyncChangePending(StabilityToolUI::WheelChangeID));
    // A key leaves a change of the wheel's own id pending and is not taken.
    EXPECT_EQ(b.pUI->OnKeyEvent(KeyEvent()).nCode, InteractionResult::NotHandled);
    EXPECT_TRUE(b.pTool->IsAsyncChangePending(StabilityToolUI::WheelChangeID));
}

TEST(StabilityToolUITest, FarBackTheToleranceStopsAtTheHigherOfOneMillionthAndTheToolsMinimum)
{
    struct Case { float fHeight; float fFloor; };
    // A 1 mm part: its minimum 1e-4 holds; a 1 µm foil (range [1e-7, 1e-5]): 1e-6.
    const Case cases[] = {{1.0f, 1e-4f}, {1e-3f, 1e-6f}};
    for (const Case& c : cases) {
        Bound b(c.fHeight);
        for (int i = 0; i < 20; ++i) b.pUI->OnMouseWheel(SlideEvent(-1.0f));
        EXPECT_FLOAT_EQ(b.pTool->GetContactTolerance(), c.fFloor) << c.fHeight;
    }
}

TEST(StabilityToolUITest, AfterShutdownTheWidgetSetHoldsNoWidget)
{
    auto pTool = std::make_shared<StabilityTool>();
    pTool->SetTargetObject(test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    auto pUI = std::make_shared<StabilityToolUI>();
    pUI->BindToTool(pTool, nullptr);
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 1u);
    pUI->Shutdown();
    EXPECT_EQ(pUI->GetWidgetSet()->GetWidgetCount(), 0u);
    EXPECT_EQ(pUI->GetWidget(), nullptr);
    pTool->Shutdown();
}

}  // namespace
}  // namespace fc
