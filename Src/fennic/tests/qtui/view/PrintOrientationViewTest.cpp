// The orientation tool's UI, direction widget and renderer as the program
// registers them, in a shown 3D view, over a stand-in orientation tool on a
// long box: starting the tool runs the analysis once and previews the best
// candidate; a click (press and release through QTest) on another
// candidate's arrow selects it and the drawn object turns; a press on one
// arrow and a release on the other, or a click on empty space, selects
// nothing.

#include <gtest/gtest.h>

#include <QTest>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "PrintPreparationFakes.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/analysis/OrientationToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/analysis/OrientationToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/DirectionSetWidget.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

/// Builds the given stand-in and makes it the owner of its target, as the tool does.
class OwningOrientationBuilder : public ToolBuilder
{
public:
    explicit OwningOrientationBuilder(std::shared_ptr<test::FakeOrientationTool> pTool) : m_pTool(std::move(pTool)) {}
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        m_pTool->SetToolManager(pManager);
        m_pTool->GetTargetObject()->PushOwner(m_pTool.get());
        pTool = m_pTool;
    }

private:
    std::shared_ptr<test::FakeOrientationTool> m_pTool;
};

class PrintOrientationViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        // About 140 pixels long in the view: the arrows, which step back 90
        // pixels from its half diagonal, start near its middle.
        m_pBox = test::MakeBoxObject(Vector3f(-3.6f, -0.54f, -0.54f), Vector3f(3.6f, 0.54f, 0.54f));
        MainScene()->AddSceneObject(m_pBox, false);
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 13), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pTool = std::make_shared<test::FakeOrientationTool>(m_pBox);
        // The best candidate lies along +X, the other along the XY diagonal.
        m_pTool->m_pFakeOptimizer->m_vPlanned = {
            test::Candidate(Vector3f(1, 0, 0), 3.0f, 0.1f, 0.1f, 0.1f),
            test::Candidate(Vector3f(0.70710678f, 0.70710678f, 0), 1.0f, 0.1f, 0.1f, 0.1f)};
    }

    void TearDown() override
    {
        if (m_pTool != nullptr && m_pTool->GetToolManager() != nullptr) {
            m_pTool->GetToolManager()->DeactivateAllTools();
            m_pBox->PopOwner();
        }
        test::ViewTest::TearDown();
    }

    void StartTool()
    {
        std::shared_ptr<ToolManager> pManager = MainContext()->GetToolManager();
        pManager->GetToolRegistry()->ReserveID(OrientationTool::TypeID);
        pManager->GetToolRegistry()->RegisterBuilder(OrientationTool::TypeID,
                                                     std::make_shared<OwningOrientationBuilder>(m_pTool));
        ASSERT_EQ(pManager->ActivateTool(OrientationTool::TypeID, {}, nullptr, nullptr, false), m_pTool);
        const auto& vUIs = MainContext()->GetToolManagerInputHandler()->GetActiveToolUIs();
        ASSERT_EQ(vUIs.size(), 1u);
        auto pUI = std::dynamic_pointer_cast<OrientationToolUI>(vUIs[0]);
        ASSERT_NE(pUI, nullptr) << "the program's orientation UI";
        m_pWidget = pUI->GetDirectionWidget();
        ASSERT_NE(m_pWidget, nullptr);
        ASSERT_NE(std::dynamic_pointer_cast<OrientationToolRenderer>(
                      MainContext()->GetSceneRenderer()->FindToolRenderer(m_pTool)),
                  nullptr)
            << "the program's orientation renderer";
        m_vBefore = Frame();
    }

    /// A pixel on candidate k's arrow shaft, as last drawn, that picks only it.
    QPoint ArrowPixel(size_t k) const
    {
        const int nID = static_cast<int>(k) + 1;
        for (const auto& q : m_pWidget->GetGeometry().GetQuads()) {
            if (q.nID != nID) continue;
            // Along the shaft's middle line, from its far end inwards.
            for (int s = 1; s < 20; ++s) {
                const float f = 1.0f - static_cast<float>(s) / 20.0f;
                const Vector3f a = (q.p0 + q.p3) * 0.5f, b = (q.p1 + q.p2) * 0.5f;
                const QPoint v = PixelOf(a * f + b * (1.0f - f));
                if (v.x() >= 0 && v.y() >= 0 && v.x() < Width && v.y() < Height &&
                    m_pWidget->PickOrientation(Vector2f(static_cast<float>(v.x()), static_cast<float>(v.y()))) ==
                        nID) {
                    return v;
                }
            }
            break;  // the first quad of the id is the shaft
        }
        ADD_FAILURE() << "no visible pixel picks candidate " << k;
        return QPoint(0, 0);
    }

    /// The viewport pixel (rows from the top) of an object point drawn under the tool's turn.
    QPoint PixelOf(const Vector3f& vObject) const
    {
        const Vector3f w = m_pTool->GetCurrentTransform().TransformPoint(vObject);
        Vector2f vScreen;
        m_pViewScene->GetCamera()->WorldToScreen(w, vScreen);
        return QPoint(static_cast<int>(std::floor(vScreen[0])), Height - 1 - static_cast<int>(std::floor(vScreen[1])));
    }

    void Press(const QPoint& v) { QTest::mousePress(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, v); }
    void Release(const QPoint& v) { QTest::mouseRelease(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier, v); }

    std::shared_ptr<MeshSO> m_pBox;
    std::shared_ptr<test::FakeOrientationTool> m_pTool;
    std::shared_ptr<DirectionSetWidget> m_pWidget;
    test::Pixels m_vBefore;
};

TEST_F(PrintOrientationViewTest, StartingTheToolAnalysesOnceAndPreviewsTheBestCandidate)
{
    ASSERT_NO_FATAL_FAILURE(StartTool());
    EXPECT_EQ(m_pTool->m_nComputeCalls, 1);
    EXPECT_TRUE(m_pTool->m_bActiveAtCompute);
    EXPECT_EQ(m_pTool->GetSelectedOrientation(), 0);
    // The best candidate's direction is turned to +Y, so the long box stands upright.
    const Vector3f vTurned = m_pTool->ITransformable_GetRotation() * Vector3f(1, 0, 0);
    EXPECT_NEAR((vTurned - Vector3f(0, 1, 0)).Length(), 0.0f, 1e-5f);
    const QPoint vTop = PixelOf(Vector3f(1.5f, 0, 0.54f));
    const QPoint vCentre = PixelOf(Vector3f(0, 0, 0));
    EXPECT_LT(vTop.y(), vCentre.y() - 10) << "the box's end is drawn above its centre";
    EXPECT_FALSE(m_pWidget->GetGeometry().GetQuads().empty()) << "the arrows were drawn";
}

TEST_F(PrintOrientationViewTest, AClickOnAnotherCandidatesArrowSelectsItAndThePreviewTurns)
{
    ASSERT_NO_FATAL_FAILURE(StartTool());
    // Pixels of the upright box that no arrow covers now.
    const test::Pixels& before = m_vBefore;
    const std::array<int, 3> background = before.At(0, 0);
    auto isFree = [this](const QPoint& v) {
        float fDistance = 0.0f;
        return v.x() > 2 && v.y() > 2 && v.x() < Width - 3 && v.y() < Height - 3 &&
               !m_pWidget->HitTest(static_cast<float>(v.x()), static_cast<float>(v.y()), fDistance);
    };
    std::vector<QPoint> vBoxPixels;
    // The lower half of the upright box, away from its middle.
    for (int i = 5; i <= 10; ++i) {
        const QPoint v = PixelOf(Vector3f(-0.2f * static_cast<float>(i), 0.0f, 0.54f));
        if (isFree(v) && !test::Near(before.At(v.x(), Height - 1 - v.y()), background, 8)) {
            vBoxPixels.push_back(v);
        }
    }
    ASSERT_FALSE(vBoxPixels.empty()) << "pixels of the box outside the arrows";

    const QPoint vArrow = ArrowPixel(1);
    Press(vArrow);
    Release(vArrow);
    EXPECT_EQ(m_pTool->m_vSelectCalls, (std::vector<int>{0, 1})) << "the release reached the tool as index 1";
    EXPECT_EQ(m_pTool->GetSelectedOrientation(), 1);
    const Vector3f vTurned = m_pTool->ITransformable_GetRotation() * Vector3f(0.70710678f, 0.70710678f, 0);
    EXPECT_NEAR((vTurned - Vector3f(0, 1, 0)).Length(), 0.0f, 1e-5f);

    // Where the upright box was, outside the arrows of both frames, the
    // turned box leaves background behind at its ends.
    const test::Pixels after = Frame();
    int nUncovered = 0;
    for (const QPoint& v : vBoxPixels) {
        if (isFree(v) && test::Near(after.At(v.x(), Height - 1 - v.y()), background, 8)) {
            ++nUncovered;
        }
    }
    EXPECT_GT(nUncovered, 0) << "the drawn box turned (" << vBoxPixels.size() << " box pixels watched)";
}

TEST_F(PrintOrientationViewTest, PressOnOneArrowAndReleaseOnTheOtherOrAClickOnNothingSelectsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartTool());
    m_pTool->m_vSelectCalls.clear();
    const QPoint vFirst = ArrowPixel(0);
    const QPoint vSecond = ArrowPixel(1);
    Press(vFirst);
    Release(vSecond);
    EXPECT_TRUE(m_pTool->m_vSelectCalls.empty());

    const QPoint vNothing(3, 3);
    ASSERT_EQ(m_pWidget->PickOrientation(Vector2f(3.0f, 3.0f)), 0);
    Press(vNothing);
    EXPECT_EQ(m_pWidget->GetPressedID(), 0);
    Release(vNothing);
    EXPECT_TRUE(m_pTool->m_vSelectCalls.empty());
    EXPECT_EQ(m_pTool->GetSelectedOrientation(), 0);
}

}  // namespace
}  // namespace fc
