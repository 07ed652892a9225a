// The on-surface gizmo on a box's top face, seen from above, driving a decal
// tool stand-in: a move press counts only where the target is hit too, moves
// follow the surface and keep the item when the cursor leaves it; rotation
// adds the unwrapped angle change (a full cursor turn leaves the stored value
// where it started); scale adds the distance along the tangent diagonal; the
// handles keep their pixel sizes at any zoom; the tool's undo restores the
// frame exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "PlacementWidgetTestUtil.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/widgets/DecalManipWidget.h"
#include "platform/GLRecorder.h"

namespace fc {
namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
using DMW = DecalManipWidget;

const float kPi = 3.14159265358979f;

class DecalManipWidgetTest : public test::PlacementWidgetTest
{
protected:
    void SetUp() override
    {
        test::PlacementWidgetTest::SetUp();
        m_pWidget = std::make_shared<DMW>();
        m_pWidget->SetCamera(m_pCamera);
        m_pWidget->SetTarget(m_pTarget, m_pDecal);
    }

    InteractionResult Press(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        m_vLast = vPixel;
        return m_pWidget->OnMouseDown(Event(vPixel, vPixel));
    }
    InteractionResult DragTo(const Vector2f& vPixel)
    {
        m_pWidget->UpdateGeometry();
        const InteractionResult result = m_pWidget->OnMouseDrag(Event(vPixel, m_vLast));
        m_vLast = vPixel;
        return result;
    }
    InteractionResult Release()
    {
        m_pWidget->UpdateGeometry();
        return m_pWidget->OnMouseUp(Event(m_vLast, m_vLast));
    }

    std::shared_ptr<DMW> m_pWidget;
    Vector2f m_vLast{0.0f, 0.0f};
};

TEST_F(DecalManipWidgetTest, HandlesCarryTheirIdsAndPixelSizes)
{
    m_pWidget->UpdateGeometry();
    EXPECT_EQ(test::PickIds(m_pWidget->GetGeometry()), (std::vector<int>{DMW::MoveHandle, DMW::ScaleHandle,
                                                                         DMW::RotateHandle}));
    SceneHitInfo hit;
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(0, 0), hit), DMW::MoveHandle) << "the sphere lies in front of the disc";
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(20, 0), hit), DMW::RotateHandle);
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(-20, -5), hit), DMW::RotateHandle) << "the whole disc turns";
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(26, 26), hit), DMW::ScaleHandle);
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(-26, 26), hit), DMW::NoHandle) << "the fin is one quarter";
    EXPECT_EQ(m_pWidget->FindHandleHit(Offset(60, 0), hit), DMW::NoHandle);
}

TEST_F(DecalManipWidgetTest, AMovePressCountsOnlyWhereTheTargetIsHitToo)
{
    // The item on the face's edge at x = 1: half of its sphere hangs over nothing.
    test::FakeDecalTool::State state;
    state.frame = xgm::Frame3f(Vector3f(0.995f, -0.005f, 0.0f));
    m_pDecal->Place(state);
    m_pWidget->UpdateGeometry();
    const Vector2f vOff = ToPixel(Vector3f(1.055f, -0.005f, 0.0f));
    SceneHitInfo hit;
    EXPECT_EQ(m_pWidget->FindHandleHit(vOff, hit), DMW::NoHandle) << "sphere met, surface missed";
    float fDistance = 0.0f;
    EXPECT_TRUE(m_pWidget->HitTest(vOff[0], vOff[1], fDistance)) << "hit testing ignores the target";
    EXPECT_GT(fDistance, 0.0f);
    EXPECT_EQ(Press(vOff).nCode, InteractionResult::NotHandled);
    Release();
    EXPECT_TRUE(m_pLog->empty());

    const Vector2f vOn = ToPixel(Vector3f(0.955f, -0.005f, 0.0f));
    const InteractionResult result = Press(vOn);
    EXPECT_EQ(result.nCode, InteractionResult::Capture);
    EXPECT_EQ(result.pHandler.lock(), m_pWidget);
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DMW::MoveHandle);
    ASSERT_EQ(test::CountCalls(*m_pLog, "Decal::SetFrame"), 1) << "the item jumps under the cursor";
    EXPECT_NEAR(m_pDecal->m_Now.frame.GetOrigin()[0], 0.955f, 1e-5f);
    EXPECT_NEAR(m_pDecal->m_Now.frame.GetOrigin()[2], 0.0f, 1e-5f);
    // Its frame is the target's own hit frame there: Z along the surface normal.
    Vector3f o, d;
    m_pCamera->GetPixelRay(vOn[0], vOn[1], o, d, false);
    SceneHitInfo surface;
    ASSERT_TRUE(m_pTarget->FindRayIntersection(Wm4::Ray3f(o, d), surface));
    EXPECT_EQ(m_pDecal->m_Now.frame.GetZAxis(), surface.HitFrame.GetZAxis());
}

TEST_F(DecalManipWidgetTest, MovesFollowTheSurfaceAndMissesKeepTheItem)
{
    const xgm::Frame3f before = m_pDecal->GetFrame();
    ASSERT_EQ(Press(Offset(0, 0)).nCode, InteractionResult::Capture);
    DragTo(Offset(50, 30));
    EXPECT_NEAR((m_pDecal->m_Now.frame.GetOrigin() - (Centre() + Vector3f(0.5f, 0.3f, 0.0f))).Length(), 0.0f, 1e-5f);
    EXPECT_FALSE(m_pWidget->IsMoveMissed());

    // Off the box: the item stays and the sphere turns pink.
    const Vector3f vKept = m_pDecal->m_Now.frame.GetOrigin();
    DragTo(ToPixel(Vector3f(1.5f, 0.3f, 0.0f)));
    EXPECT_TRUE(m_pWidget->IsMoveMissed());
    EXPECT_EQ(m_pDecal->m_Now.frame.GetOrigin(), vKept);
    m_pWidget->UpdateGeometry();
    bool bPink = false;
    for (const auto& f : m_pWidget->GetGeometry().GetFans()) {
        bPink = bPink || (f.nID == DMW::MoveHandle && f.color == Wm4::Vector4f(0.9f, 0.4f, 0.6f, 1.0f));
    }
    EXPECT_TRUE(bPink);

    EXPECT_EQ(Release().nCode, InteractionResult::Handled);
    EXPECT_FALSE(m_pWidget->IsMoveMissed());
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DMW::NoHandle);
    EXPECT_EQ(test::CountCalls(*m_pLog, "Decal::EndEdit"), 1);
    EXPECT_EQ(m_pWidget->OnMouseDrag(Event(Offset(0, 0), Offset(0, 0))).nCode, InteractionResult::Handled)
        << "handled after the release too";
    EXPECT_EQ(m_pWidget->OnMouseUp(Event(Offset(0, 0), Offset(0, 0))).nCode, InteractionResult::Handled);

    // The tool's undo restores the frame exactly.
    ASSERT_TRUE(m_pDecal->Undo());
    EXPECT_EQ(m_pDecal->m_Now.frame.GetOrigin(), before.GetOrigin());
    EXPECT_EQ(m_pDecal->m_Now.frame.GetRotation(), before.GetRotation());
}

TEST_F(DecalManipWidgetTest, AMoveOverAPivotTakesThePivotsFrameWithItsYAsTheNormal)
{
    auto pScene = std::make_shared<Scene>();
    pScene->AddSceneObject(m_pTarget, false);
    auto pPivot = std::make_shared<PivotSO>();
    const Vector3f X(1, 0, 0), Y(0, 0, 1), Z(0, -1, 0);
    pPivot->SetFrame(xgm::Frame3f(Vector3f(0.5f, 0.3f, 0.0f), X, Y, Z));
    pPivot->SetRadius(0.1f);
    pScene->AddSceneObject(pPivot, false);

    ASSERT_EQ(Press(Offset(0, 0)).nCode, InteractionResult::Capture);
    DragTo(ToPixel(Vector3f(0.53f, 0.32f, 0.0f)));
    const xgm::Frame3f f = m_pDecal->GetFrame();
    EXPECT_NEAR((f.GetOrigin() - Vector3f(0.5f, 0.3f, 0.0f)).Length(), 0.0f, 1e-4f) << "onto the pivot";
    // (X, Y, Z) of the pivot become (-Z, -X, Y), then Z follows the surface normal.
    EXPECT_GT(f.GetAxisX().Dot(-Z), 0.95f);
    EXPECT_GT(f.GetAxisY().Dot(-X), 0.95f);
    EXPECT_GT(f.GetZAxis().Dot(Y), 0.95f);

    // Off the pivot the item follows the surface again.
    DragTo(Offset(-40, -40));
    EXPECT_NEAR((m_pDecal->GetFrame().GetOrigin() - (Centre() + Vector3f(-0.4f, -0.4f, 0.0f))).Length(), 0.0f, 1e-5f);
    Release();
}

TEST_F(DecalManipWidgetTest, RotationAddsTheUnwrappedAngleChange)
{
    m_pDecal->m_Now.fRotation = m_pDecal->m_Committed.fRotation = 0.25f;
    ASSERT_EQ(Press(Offset(20, 0)).nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pWidget->GetActiveHandle(), DMW::RotateHandle);
    DragTo(Offset(0, 20));
    EXPECT_NEAR(m_pDecal->GetRotation(), 0.25f + kPi / 2.0f, 1e-5f);

    // On round a circle of 16 steps back to the start: the step across -X
    // jumps by nearly a full turn the other way, and the turn leaves the value
    // where it started.
    float fLargestStep = 0.0f;
    for (int i = 5; i <= 16; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 16.0f;
        const float fBefore = m_pDecal->GetRotation();
        DragTo(Offset(std::round(20.0f * std::cos(a)), std::round(20.0f * std::sin(a))));
        fLargestStep = std::max(fLargestStep, std::fabs(m_pDecal->GetRotation() - fBefore));
    }
    EXPECT_NEAR(m_pDecal->GetRotation(), 0.25f, 1e-5f);
    EXPECT_GT(fLargestStep, 1.5f * kPi) << "not wrapped";
    Release();
    EXPECT_EQ(test::CountCalls(*m_pLog, "Decal::EndEdit"), 1);
    EXPECT_EQ(test::CountCalls(*m_pLog, "Decal::SetFrame"), 0);
}

TEST_F(DecalManipWidgetTest, ScaleAddsTheDistanceAlongTheDiagonal)
{
    std::vector<float> vPixelSizes;
    for (const float fExtent : {1.0f, 2.5f}) {
        SCOPED_TRACE(fExtent);
        SetUp();
        m_pCamera->SetOrthographicBase(-fExtent, fExtent, fExtent, -fExtent);
        m_pWidget->UpdateGeometry();
        const float s = m_pWidget->GetPixelSize();
        vPixelSizes.push_back(s);
        ASSERT_EQ(Press(ToPixel(Centre() + Vector3f(26.0f * s, 26.0f * s, 0.0f))).nCode,
                  InteractionResult::Capture);
        EXPECT_EQ(m_pWidget->GetActiveHandle(), DMW::ScaleHandle);
        // 10 pixels right and up, measured in the world through the camera's rays.
        const Vector2f vStart = m_vLast, vEnd = vStart + Vector2f(10.0f, -10.0f);
        Vector3f o0, o1, d;
        m_pCamera->GetPixelRay(vStart[0], vStart[1], o0, d, false);
        m_pCamera->GetPixelRay(vEnd[0], vEnd[1], o1, d, false);
        const float fMoved = (o1 - o0).Dot(Vector3f(1.0f, 1.0f, 0.0f) / std::sqrt(2.0f));
        DragTo(vEnd);
        EXPECT_NEAR(m_pDecal->GetScale(), 1.0f + fMoved, 1e-4f);
        // Across the diagonal: nothing.
        DragTo(vEnd + Vector2f(10.0f, 10.0f));
        EXPECT_NEAR(m_pDecal->GetScale(), 1.0f + fMoved, 1e-4f);
        // Far back past the centre: the tool keeps the size positive.
        DragTo(ToPixel(Centre() - Vector3f(1.5f, 1.5f, 0.0f)));
        EXPECT_FLOAT_EQ(m_pDecal->GetScale(), 0.0001f);
        Release();
        EXPECT_EQ(test::CountCalls(*m_pLog, "Decal::EndEdit"), 1);
    }
    EXPECT_GT(vPixelSizes[1], 1.5f * vPixelSizes[0]) << "the second view is zoomed out";
}

TEST_F(DecalManipWidgetTest, HandlesKeepTheirPixelSizesAtAnyZoom)
{
    m_pCamera->SetPerspective(60.0f, 1.0f, 0.1f, 100.0f);
    m_pCamera->SetPerspectiveEnabled(true);
    for (const float fDistance : {2.0f, 9.0f}) {
        SCOPED_TRACE(fDistance);
        const Vector3f z(0, 0, -1), y(0, 1, 0);
        m_pCamera->SetFrameImmediate(Centre() - z * fDistance, y.Cross(z), y, z);
        m_pWidget->UpdateGeometry();
        const xgm::GeometrySet& set = m_pWidget->GetGeometry();
        Vector2f c;
        m_pCamera->WorldToScreen(Centre(), c);
        auto pixels = [&](const Vector3f& p) {
            Vector2f v;
            m_pCamera->WorldToScreen(p, v);
            return (v - c).Length();
        };
        // The move handle's ring about the normal, the rotate disc's rim, the fin's tip.
        const auto& loops = set.GetLineLoops();
        ASSERT_GE(loops.size(), 4u);
        EXPECT_NEAR(pixels(set.GetLoopVertices()[static_cast<size_t>(loops[2].nFirst)]), 10.0f, 0.05f);
        EXPECT_NEAR(pixels(set.GetLoopVertices()[static_cast<size_t>(loops[3].nFirst)]), 30.0f, 0.05f);
        ASSERT_EQ(set.GetStrips().size() >= 1u, true);
        const auto& strip = set.GetStrips().back();
        EXPECT_EQ(strip.nID, DMW::ScaleHandle);
        EXPECT_NEAR(pixels(set.GetStripPairs()[static_cast<size_t>(strip.nFirst + 2)].b), 45.0f, 0.05f);
        EXPECT_NEAR(pixels(set.GetStripPairs()[static_cast<size_t>(strip.nFirst)].b), 30.0f, 0.05f);
    }
}

TEST_F(DecalManipWidgetTest, WithoutATargetNothingIsPicked)
{
    DMW widget;
    widget.SetCamera(m_pCamera);
    widget.UpdateGeometry();
    EXPECT_TRUE(widget.GetGeometry().GetFans().empty());
    EXPECT_EQ(widget.OnMouseDown(Event(Offset(0, 0), Offset(0, 0))).nCode, InteractionResult::NotHandled);

    widget.SetTarget(nullptr, m_pDecal);
    widget.UpdateGeometry();
    EXPECT_FALSE(widget.GetGeometry().GetFans().empty()) << "drawn from the decal";
    SceneHitInfo hit;
    EXPECT_EQ(widget.FindHandleHit(Offset(20, 0), hit), DMW::NoHandle);
    EXPECT_EQ(widget.OnMouseDown(Event(Offset(20, 0), Offset(20, 0))).nCode, InteractionResult::NotHandled);
}

TEST_F(DecalManipWidgetTest, DrawsOnTopOnly)
{
    xgm::GLRecorder rec;
    xgm::ScopedGLApi use(rec);
    m_pWidget->Render(nullptr);
    m_pWidget->RenderOverlay(nullptr);
    EXPECT_TRUE(rec.Calls().empty());
    m_pWidget->RenderOnTop(nullptr);
    EXPECT_GT(rec.CountPrimitives(GL_TRIANGLE_FAN), 0u);
    EXPECT_TRUE(rec.IsBalanced());
}

}  // namespace
}  // namespace fc
