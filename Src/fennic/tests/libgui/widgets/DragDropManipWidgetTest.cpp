// The two drop gizmos on a box's top face, seen from above, driving stand-ins
// of the decal tool and the drop interfaces that log every call in order: the
// mode button flips only on a release over it and ends no edit; orientation
// mode hides and unpicks the rotate disc and scale fin; tilt directions give
// the tilt and heading the drop tool expects; twist steps accumulate
// unwrapped and a negative twist is drawn as its positive equivalent; every
// other drag ends with the decal's EndEdit, then the drop interface's.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PlacementWidgetTestUtil.h"
#include "libgui/widgets/DragDropManipWidget.h"
#include "libgui/widgets/DragDropSolidPartManipWidget.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using DDW = DragDropManipWidget;
using Base = DragDropManipWidgetBase;

const float kPi = 3.14159265358979f;

class DragDropManipWidgetTest : public test::PlacementWidgetTest
{
protected:
    void SetUp() override
    {
        test::PlacementWidgetTest::SetUp();
        m_pDrop = std::make_shared<test::FakeDragDrop>(m_pLog);
        m_pSolid = std::make_shared<test::FakeDragDropSolid>(m_pLog);
        auto pWidget = std::make_shared<DDW>();
        pWidget->SetCamera(m_pCamera);
        pWidget->Configure(m_pTarget, m_pDecal, m_pDrop);
        m_pDropWidget = pWidget;
        m_pWidget = pWidget;
    }

    void UseSolidWidget()
    {
        auto pWidget = std::make_shared<DragDropSolidPartManipWidget>();
        pWidget->SetCamera(m_pCamera);
        pWidget->Configure(m_pTarget, m_pDecal, m_pSolid);
        m_pWidget = pWidget;
    }

    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_vLast = vPixel;
        return m_pWidget->OnMouseDown(Event(vPixel, vPixel));
    }
    void DragTo(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_pWidget->OnMouseDrag(Event(vPixel, m_vLast));
        m_vLast = vPixel;
    }
    void Release()
    {
        m_pWidget->UpdateGeometry();
        m_pWidget->OnMouseUp(Event(m_vLast, m_vLast));
    }
    void Click(const Vector2f& vPixel)
    {
        Press(vPixel);
        Release();
    }

    // The mode button sits 34 pixels below the centre.
    static Vector2f ModeButton() { return Offset(0, -34); }

    void EnterOrientationMode()
    {
        Click(ModeButton());
        ASSERT_TRUE(m_pWidget->IsOrientationMode());
    }

    // The twist flag's first corner and the pie's vertex count, as drawn.
    void TwistDrawing(Vector3f& vCorner, int& nPieVertices)
    {
        m_pWidget->UpdateGeometry();
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        for (const auto& t : set.GetTriangles()) {
            if (t.nID == Base::TwistHandle) {
                vCorner = t.p0 - Centre();
            }
        }
        nPieVertices = set.GetFans().back().nCount;
    }

    std::shared_ptr<test::FakeDragDrop> m_pDrop;
    std::shared_ptr<test::FakeDragDropSolid> m_pSolid;
    std::shared_ptr<DDW> m_pDropWidget;
    std::shared_ptr<Base> m_pWidget;
    Vector2f m_vLast{0.0f, 0.0f};
};

TEST_F(DragDropManipWidgetTest, ModeButtonFlipsOnlyOnAReleaseOverIt)
{
    EXPECT_FALSE(m_pWidget->IsOrientationMode());
    ASSERT_EQ(Press(ModeButton()).nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pWidget->GetActiveHandle(), Base::ModeButton);
    DragTo(Offset(120, 120));
    Release();
    EXPECT_FALSE(m_pWidget->IsOrientationMode()) << "released off the button";
    EXPECT_TRUE(m_pLog->empty()) << "no edit ended, nothing placed";

    Click(ModeButton());
    EXPECT_TRUE(m_pWidget->IsOrientationMode());
    Click(ModeButton());
    EXPECT_FALSE(m_pWidget->IsOrientationMode());
    EXPECT_TRUE(m_pLog->empty());
}

TEST_F(DragDropManipWidgetTest, OrientationModeHidesAndUnpicksTheDiscAndFin)
{
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(test::PickIds(m_pWidget->GetGeometry()), (std::vector<int>{1, 2, 3, 11}));
    SceneHitInfo hit;
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(20, 0), hit), DecalManipWidget::RotateHandle);
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(26, 26), hit), DecalManipWidget::ScaleHandle);

    ASSERT_NO_FATAL_FAILURE(EnterOrientationMode());
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(test::PickIds(m_pWidget->GetGeometry()), (std::vector<int>{1, 11, 12, 13}));
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(20, 0), hit), DecalManipWidget::NoHandle);
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(26, 26), hit), DecalManipWidget::NoHandle);
    EXPECT_EQ(Press(Offset(20, 0)).nCode, InteractionResult::NotHandled);
    Release();
    // The move sphere stays, under the tilt cone seen from above: beside the cone it is still picked.
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(9, 0), hit), DecalManipWidget::MoveHandle);
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(0, 0), hit), Base::TiltHandle);

    UseSolidWidget();
    ASSERT_NO_FATAL_FAILURE(EnterOrientationMode());
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(test::PickIds(m_pWidget->GetGeometry()), (std::vector<int>{1, 11, 12})) << "no twist flag";
}

TEST_F(DragDropManipWidgetTest, TiltDirectionsGiveTiltAndHeading)
{
    struct TiltCase
    {
        const char* pName;
        Vector2f vOffset;  // pixels right and up of the centre; the sphere's radius is 50
        Vector3f vDirection;
        float fTilt;
        float fHeading;
    };
    const TiltCase cases[] = {
        {"resting", Vector2f(0, 0), Vector3f(0, 0, 1), 0.0f, 0.0f},
        {"along +Y, off the sphere", Vector2f(0, 70), Vector3f(0, 1, 0), -kPi / 2.0f, kPi / 2.0f},
        {"along -Y, off the sphere", Vector2f(0, -70), Vector3f(0, -1, 0), kPi / 2.0f, kPi / 2.0f},
        {"on the sphere towards +X", Vector2f(30, 0), Vector3f(0.6f, 0, 0.8f), 0.0f,
         kPi / 2.0f - std::atan2(0.8f, 0.6f)},
        {"on the silhouette towards -X", Vector2f(-80, 0), Vector3f(-1, 0, 0), 0.0f, -kPi / 2.0f},
    };
    ASSERT_NO_FATAL_FAILURE(EnterOrientationMode());
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(c.pName);
        m_pLog->clear();
        m_pDrop->m_vOrientations.clear();
        // Grab the cone where it is (a little above its base), then move the cursor to the case's point.
        const Vector3f vCone = Centre() + m_pWidget->GetTiltDirection() * 0.54f;
        ASSERT_EQ(Press(ToPixel(vCone)).nCode, InteractionResult::Capture);
        ASSERT_EQ(m_pWidget->GetActiveHandle(), Base::TiltHandle);
        EXPECT_TRUE(m_pLog->empty()) << "a tilt press changes nothing";
        DragTo(Offset(c.vOffset[0], c.vOffset[1]));
        EXPECT_NEAR((m_pWidget->GetTiltDirection() - c.vDirection).Length(), 0.0f, 1e-5f);
        ASSERT_EQ(m_pDrop->m_vOrientations.size(), 1u);
        EXPECT_NEAR(m_pDrop->m_vOrientations[0][0], c.fTilt, 1e-5f);
        EXPECT_NEAR(m_pDrop->m_vOrientations[0][1], c.fHeading, 1e-5f);
        EXPECT_FLOAT_EQ(m_pDrop->m_vOrientations[0][2], 0.0f);
        Release();
        EXPECT_EQ(test::EndCalls(*m_pLog), (test::CallLog{"Decal::EndEdit", "DragDrop::EndOrientationEdit"}));
    }
}

TEST_F(DragDropManipWidgetTest, TwistAccumulatesUnwrapped)
{
    ASSERT_NO_FATAL_FAILURE(EnterOrientationMode());
    Vector3f vCorner;
    int nPie = 0;
    TwistDrawing(vCorner, nPie);
    EXPECT_NEAR((vCorner - Vector3f(0, 0.5f, 0)).Length(), 0.0f, 1e-5f) << "no twist: the flag at +Y";
    EXPECT_EQ(nPie, 2) << "centre and the end point only";

    // Grab the flag and turn the cursor once round (counter-clockwise) in 12 steps.
    m_pWidget->UpdateGeometry();
    Vector3f vFlag(0, 0, 0);
    for (const auto& t : m_pWidget->GetGeometry().GetTriangles()) {
        if (t.nID == Base::TwistHandle) vFlag = (t.p0 + t.p1 + t.p2) / 3.0f;
    }
    ASSERT_EQ(Press(ToPixel(vFlag)).nCode, InteractionResult::Capture);
    ASSERT_EQ(m_pWidget->GetActiveHandle(), Base::TwistHandle);
    auto onCircle = [](float a) { return Offset(std::round(60.0f * std::cos(a)), std::round(60.0f * std::sin(a))); };
    DragTo(onCircle(kPi / 2.0f));
    const float fStart = m_pWidget->GetTwist();
    float fLargestStep = 0.0f;
    for (int i = 1; i <= 12; ++i) {
        const float fBefore = m_pWidget->GetTwist();
        DragTo(onCircle(kPi / 2.0f + 2.0f * kPi * static_cast<float>(i) / 12.0f));
        fLargestStep = std::max(fLargestStep, std::fabs(m_pWidget->GetTwist() - fBefore));
        ASSERT_FALSE(m_pDrop->m_vOrientations.empty());
        EXPECT_FLOAT_EQ(m_pDrop->m_vOrientations.back()[2], m_pWidget->GetTwist()) << "every step is sent";
    }
    EXPECT_NEAR(m_pWidget->GetTwist(), fStart, 1e-5f) << "a full cursor turn returns the twist to its start";
    EXPECT_GT(fLargestStep, 1.5f * kPi) << "the step across -X is not wrapped";

    // A quarter turn clockwise from +Y: twist -pi/2, drawn as 3 pi / 2, the flag at +X.
    m_pDrop->m_vOrientations.clear();
    DragTo(onCircle(kPi / 2.0f));
    const float fBase = m_pWidget->GetTwist();
    DragTo(onCircle(0.0f));
    EXPECT_NEAR(m_pWidget->GetTwist() - fBase, -kPi / 2.0f, 1e-5f);
    Release();
    EXPECT_EQ(test::EndCalls(*m_pLog), (test::CallLog{"Decal::EndEdit", "DragDrop::EndOrientationEdit"}));

    // Drawn from a twist of exactly -pi/2: the cursor turned a quarter
    // clockwise from the press, by whole pixels about the centre pixel.
    m_pDropWidget->Configure(m_pTarget, m_pDecal, m_pDrop);
    EXPECT_EQ(m_pWidget->GetTwist(), 0.0f) << "Configure restarts the orientation values";
    const Vector2f vPress = ToPixel(vFlag);
    ASSERT_EQ(Press(vPress).nCode, InteractionResult::Capture);
    const float dx = vPress[0] - 200.0f, dy = 200.0f - vPress[1];
    DragTo(Offset(dy, -dx));
    Release();
    ASSERT_NEAR(m_pWidget->GetTwist(), -kPi / 2.0f, 1e-5f);
    TwistDrawing(vCorner, nPie);
    EXPECT_NEAR((vCorner - Vector3f(0.5f, 0, 0)).Length(), 0.0f, 1e-5f);
    const int k = static_cast<int>(std::floor((1.5f * kPi) / (4.0f * kPi / 180.0f)));
    EXPECT_EQ(nPie, 1 + k + 1);
}

TEST_F(DragDropManipWidgetTest, EveryDragButAModeClickEndsBothEdits)
{
    // A move drag, then a rotate drag in normal mode.
    ASSERT_EQ(Press(Offset(0, 0)).nCode, InteractionResult::Capture);
    DragTo(Offset(30, 10));
    Release();
    ASSERT_EQ(Press(Offset(20, 0)).nCode, InteractionResult::Capture);
    DragTo(Offset(0, 20));
    Release();
    EXPECT_EQ(test::EndCalls(*m_pLog),
              (test::CallLog{"Decal::EndEdit", "DragDrop::EndOrientationEdit", "Decal::EndEdit",
                             "DragDrop::EndOrientationEdit"}));

    // The solid-part gizmo: its drop interface's end, and a tilt that is passed to nothing.
    UseSolidWidget();
    m_pLog->clear();
    test::FakeDecalTool::State state;
    state.frame = xgm::Frame3f(Centre());
    m_pDecal->Place(state);
    ASSERT_EQ(Press(Offset(26, 26)).nCode, InteractionResult::Capture);
    DragTo(Offset(36, 36));
    Release();
    ASSERT_NO_FATAL_FAILURE(EnterOrientationMode());
    ASSERT_EQ(Press(ToPixel(Centre() + Vector3f(0, 0, 0.5f))).nCode, InteractionResult::Capture);
    ASSERT_EQ(m_pWidget->GetActiveHandle(), Base::TiltHandle);
    DragTo(Offset(0, 70));
    EXPECT_NEAR((m_pWidget->GetTiltDirection() - Vector3f(0, 1, 0)).Length(), 0.0f, 1e-5f) << "the cone follows";
    Release();
    EXPECT_EQ(test::EndCalls(*m_pLog), (test::CallLog{"Decal::EndEdit", "DragDropSolid::EndEdit", "Decal::EndEdit",
                                                      "DragDropSolid::EndEdit"}));
    EXPECT_TRUE(m_pDrop->m_vOrientations.empty());
}

}  // namespace
}  // namespace fc
