// The handle widget set without a view: adding and removing handles rebuilds
// one red view-translate constraint per handle; picking begins a translate;
// drag steps move the handle to the ray's point on the view plane, and steps
// that give no usable motion leave it alone.

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "ConstraintTestUtil.h"
#include "FakeHandleWidget.h"
#include "libgui/widgets/ConstraintTarget.h"
#include "libgui/widgets/HandleWidgetSet.h"
#include "libgui/widgets/UniformScaleConstraint.h"
#include "libgui/widgets/ViewTranslateConstraint.h"
#include "libgui/widgets/WidgetSizeSettings.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"

namespace fc {
namespace {

using test::FakeHandleWidget;
using test::TestView;
using Wm4::Ray3f;
using Wm4::Vector3f;
using xgm::Constraint;

// Each test starts with two fake handles, ids 10 and 20, that are not yet in the set, so it adds
// just what it needs. The recorder is declared before the scoped object that installs it, and both
// come before the set: members are destroyed in reverse order, so the fixture lets go of the set
// while the recorder is still in place.
class HandleWidgetSetTest : public ::testing::Test
{
protected:
    HandleWidgetSetTest()
    {
        m_pA = std::make_shared<FakeHandleWidget>(10, Vector3f(0, 0, 0));
        m_pB = std::make_shared<FakeHandleWidget>(20, Vector3f(1, 0.5f, 0));
    }

    /// The overlay pass the view would run.
    void Draw() { m_pSet->RenderOverlay(nullptr); }

    xgm::GLRecorder m_Recorder;
    xgm::ScopedGLApi m_UseRecorder{m_Recorder};
    TestView m_View{Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
    std::shared_ptr<FakeHandleWidget> m_pA, m_pB;
    std::shared_ptr<xgm::HandleWidgetSet> m_pSet = std::make_shared<xgm::HandleWidgetSet>(m_View.pCamera);
};

TEST_F(HandleWidgetSetTest, EveryAddRebuildsOneRedViewConstraintPerHandle)
{
    ASSERT_TRUE(m_pSet->AddHandle(m_pA));
    ASSERT_TRUE(m_pSet->AddHandle(m_pB));
    const xgm::ConstraintSet::ConstraintList& all = m_pSet->GetConstraintSet().GetConstraints();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(m_pSet->GetConstraintSet().GetKindList(Constraint::KindViewTranslate)->size(), 2u);
    std::vector<int32_t> vIds;
    // Collecting the ids in list order shows that constraints follow the order of adding, 10 then
    // 20. Comparing each frame's origin with the position of the handle found by that id ties each
    // constraint to its own handle, which the count alone would not.
    for (Constraint* c : all) {
        EXPECT_EQ(c->GetType(), Constraint::KindViewTranslate);
        EXPECT_EQ(c->GetFrameMode(), 4);
        EXPECT_EQ(c->GetColor(), Wm4::Vector4f(0.83f, 0.07f, 0.07f, 1.0f));
        vIds.push_back(m_pSet->GetHandleId(c));
        EXPECT_EQ(c->GetFrame().GetOrigin(),
                  std::static_pointer_cast<FakeHandleWidget>(m_pSet->FindHandle(vIds.back()))->GetPosition());
    }
    EXPECT_EQ(vIds, (std::vector<int32_t>{10, 20}));
    // Adding a handle, and the rebuild that comes with it, must not count as a pick.
    EXPECT_EQ(m_pSet->GetActiveConstraint(), nullptr);
    EXPECT_EQ(m_pSet->FindHandle(20), m_pB);
    EXPECT_EQ(m_pSet->FindHandle(30), nullptr);
}

TEST_F(HandleWidgetSetTest, ADuplicateIdIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(m_pSet->AddHandle(m_pA));
    // The pointer is kept as well as the count, because a rebuild would also leave a list of one.
    Constraint* pBefore = *m_pSet->GetConstraintSet().GetConstraints().begin();
    // The twin shares nothing but the id 10; its position differs, so the refusal must rest on the
    // id.
    auto pTwin = std::make_shared<FakeHandleWidget>(10, Vector3f(3, 3, 3));
    EXPECT_FALSE(m_pSet->AddHandle(pTwin));
    EXPECT_EQ(m_pSet->GetHandles().size(), 1u);
    ASSERT_EQ(m_pSet->GetConstraintSet().GetConstraints().size(), 1u);
    EXPECT_EQ(*m_pSet->GetConstraintSet().GetConstraints().begin(), pBefore);
    // A refused handle must not be left with the set as a listener.
    EXPECT_EQ(pTwin->GetListenerCount(), 0u);
}

TEST_F(HandleWidgetSetTest, RemovalTellsTheHandleOnceAndRebuilds)
{
    m_pSet->AddHandle(m_pA);
    m_pSet->AddHandle(m_pB);
    // Any handle with the id stands for it.
    EXPECT_TRUE(m_pSet->RemoveHandle(std::make_shared<FakeHandleWidget>(10, Vector3f(9, 9, 9))));
    // The notice goes to the handle the set holds, not to the look-alike that was passed in to
    // name it.
    EXPECT_EQ(m_pA->m_nRemoved, 1);
    EXPECT_EQ(m_pB->m_nRemoved, 0);
    EXPECT_EQ(m_pA->GetListenerCount(), 0u);
    ASSERT_EQ(m_pSet->GetConstraintSet().GetConstraints().size(), 1u);
    EXPECT_EQ(m_pSet->GetHandleId(*m_pSet->GetConstraintSet().GetConstraints().begin()), 20);
    // Id 10 is gone by now, so the second removal returns false, and the count staying at 1 shows
    // that no second notice was sent.
    EXPECT_FALSE(m_pSet->RemoveHandle(m_pA));
    EXPECT_EQ(m_pA->m_nRemoved, 1);
}

TEST_F(HandleWidgetSetTest, PickingEmptySpaceMissesAndAHandleBeginsATranslate)
{
    m_pSet->AddHandle(m_pA);
    m_pSet->AddHandle(m_pB);
    Draw();
    EXPECT_EQ(m_pSet->GetViewState().eye, Vector3f(0, 0, 10));
    EXPECT_NEAR(m_pSet->GetViewState().sizeFactor, WidgetSizeSettings::GetSceneExtent() * 0.1f, 1e-7f);

    EXPECT_EQ(m_pSet->UpdateHoverHandle(m_View.RayTo(Vector3f(3, -2, 0))), nullptr);
    EXPECT_EQ(m_pSet->GetHoverDistance(), FLT_MAX);
    EXPECT_EQ(m_pSet->GetActiveConstraint(), nullptr);

    // A hit returns the set itself, not the handle; which handle was hit is read from the active
    // id afterwards.
    EXPECT_EQ(m_pSet->UpdateHoverHandle(m_View.RayTo(Vector3f(1, 0.5f, 0))), m_pSet.get());
    // The distance runs from the eye to the handle: (1, 0.5, -10) has length sqrt(101.25), about
    // 10.06.
    EXPECT_NEAR(m_pSet->GetHoverDistance(), (Vector3f(1, 0.5f, 0) - Vector3f(0, 0, 10)).Length(), 1e-4f);
    EXPECT_EQ(m_pSet->GetActiveHandleId(), 20);
    EXPECT_EQ(m_pB->m_nBeginTranslate, 1);
    EXPECT_EQ(m_pA->m_nBeginTranslate, 0);
    EXPECT_EQ(m_pSet->FindHitHandle(m_View.RayTo(Vector3f(0, 0, 0))), m_pA);
    EXPECT_EQ(m_pA->m_nBeginTranslate, 0);  // finding does not begin
}

TEST_F(HandleWidgetSetTest, DragStepsPutTheHandleOnThePointerRaysViewPlanePoint)
{
    m_pSet->AddHandle(m_pA);
    m_pSet->AddHandle(m_pB);
    Draw();
    MouseEvent before;
    before.vRayOrigin = Vector3f(0, 0, 10);
    before.vRayDirection = Vector3f(0, 0, -1);
    // The drag reports 1 even with nothing picked, so the result code does not tell whether a
    // handle moved; the change counts do.
    EXPECT_EQ(m_pSet->OnMouseDrag(before).nCode, 1);  // nothing picked yet: nothing moves
    EXPECT_EQ(m_pA->m_nChanges + m_pB->m_nChanges, 0);

    // The plane of the drag: through the handle as drawn, facing the eye.
    const Vector3f vStart = m_pB->GetPosition();
    // The plane is not z = 0: its normal runs along (1, 0.5, -10), because the handle sits off the
    // view axis.
    Vector3f n = vStart - m_View.view.eye;
    n.Normalize();
    // Plain ray and plane intersection; it divides by n.Dot(ray.Direction), so use it just for
    // rays that cross the plane. For a ray from the eye towards (1.25, 0.75, 0) the parameter is
    // 101.25 / 101.625, about 0.9963, which gives a z near 0.037 rather than 0.
    auto OnPlane = [&](const Ray3f& ray) {
        return ray.Origin + ray.Direction * (n.Dot(vStart - ray.Origin) / n.Dot(ray.Direction));
    };
    ASSERT_NE(m_pSet->UpdateHoverHandle(m_View.RayTo(vStart)), nullptr);
    const Ray3f first = m_View.RayTo(Vector3f(1.25f, 0.75f, 0));
    m_pSet->DragActiveWithRay(first);
    EXPECT_NEAR((m_pB->GetPosition() - OnPlane(first)).Length(), 0.0f, 1e-5f);
    MouseEvent drag;
    const Ray3f ray = m_View.RayTo(Vector3f(2, -1, 0));
    drag.vRayOrigin = ray.Origin;
    drag.vRayDirection = ray.Direction;
    EXPECT_EQ(m_pSet->OnMouseDrag(drag).nCode, 1);
    EXPECT_NEAR((m_pB->GetPosition() - OnPlane(ray)).Length(), 0.0f, 1e-5f);
    // After two steps the handle is still on the plane through its starting point, so the steps
    // have not let it drift in depth.
    EXPECT_NEAR((m_pB->GetPosition() - vStart).Dot(n), 0.0f, 1e-5f);
    EXPECT_EQ(m_pA->GetPosition(), Vector3f(0, 0, 0));

    // A ray parallel to the view plane, or pointing away from it: the handle stays.
    const Vector3f vKept = m_pB->GetPosition();
    const int nChanges = m_pB->m_nChanges;
    // A cross product with n is perpendicular to n, so this ray never meets the plane. The second
    // ray below starts at z = 1 and runs towards +Z, while the plane crosses the z axis at -0.125,
    // behind it.
    Vector3f vAlong = n.Cross(Vector3f(1, 0, 0));
    vAlong.Normalize();
    m_pSet->DragActiveWithRay(Ray3f(Vector3f(0, 0, 1), vAlong));
    m_pSet->DragActiveWithRay(Ray3f(Vector3f(0, 0, 1), Vector3f(0, 0, 1)));
    EXPECT_EQ(m_pB->GetPosition(), vKept);
    // The change count shows that the handle was not even rewritten with the same position.
    EXPECT_EQ(m_pB->m_nChanges, nChanges);

    // The point is taken as it is, without projection: (4, 4, 4) lies off the drag plane.
    m_pSet->DragActiveToPoint(Vector3f(4, 4, 4));
    EXPECT_EQ(m_pB->GetPosition(), Vector3f(4, 4, 4));
}

TEST_F(HandleWidgetSetTest, HitTestPicksThroughTheCamerasPixelRay)
{
    m_pSet->AddHandle(m_pA);
    Draw();
    float fDistance = -1.0f;
    EXPECT_TRUE(m_pSet->HitTest(200.0f, 150.0f, fDistance));
    EXPECT_NEAR(fDistance, 10.0f, 0.05f);
    // Unlike FindHitHandle, HitTest begins the translate on the handle it finds, so calling it has
    // a side effect.
    EXPECT_EQ(m_pA->m_nBeginTranslate, 1);
    EXPECT_FALSE(m_pSet->HitTest(5.0f, 5.0f, fDistance));
    EXPECT_EQ(m_pSet->GetHoverDistance(), FLT_MAX);
}

// A scale constraint made active through the set's constraint set: moving it
// to a point is refused with the assertion, and a scale step on a handle with
// a zero scale component leaves the handle alone.
TEST_F(HandleWidgetSetTest, NonViewConstraintsRefusePointsAndZeroScalesStayUnscaled)
{
    auto pScaled = std::make_shared<FakeHandleWidget>(5, Vector3f(0, 0, 0));
    // The target lives on this test's stack while the set belongs to the fixture and outlives it.
    // That is why the constraints are cleared at the end of the test, before the target goes.
    xgm::ConstraintTarget target(pScaled.get());
    m_pSet->GetConstraintSet().AddUniformScaleConstraint(&target, xgm::ConstraintDescriptor(0, {}, {}),
                                                        Wm4::Vector4f(0, 0, 1, 1));
    Draw();
    ASSERT_NE(m_pSet->UpdateHoverHandle(m_View.RayTo(Vector3f(0, 0, 0))), nullptr);
    ASSERT_EQ(m_pSet->GetActiveConstraint()->GetType(), Constraint::KindUniformScale);
    EXPECT_EQ(pScaled->m_nBeginScale, 1);

    // The capture must exist before the refused call. The expected text includes the assertion's
    // position in HandleWidgetSet, so moving that assertion means updating the string.
    xgm::DebugOutputCapture capture;
    m_pSet->DragActiveToPoint(Vector3f(1, 1, 1));
    EXPECT_EQ(capture.Text(), "lgASSERT FAILED - [Src/fennic/libgui/HandleWidgetSet:199] - false\n");
    EXPECT_EQ(pScaled->GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(pScaled->m_nChanges, 0);

    pScaled->m_Frame.SetScale(Vector3f(1, 0, 1));
    m_pSet->DragActiveWithRay(m_View.RayTo(Vector3f(0.1f, 0.05f, 0)));
    EXPECT_EQ(pScaled->m_Frame.GetScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(pScaled->m_nChanges, 0);

    pScaled->m_Frame.SetScale(Vector3f(1, 2, 4));
    // Growth is measured from the previous ray, through (0.1, 0.05), although that step changed no
    // scale; measured from the pick at the origin it would be 0.3. It is added, not multiplied: 4
    // becomes 4.15.
    m_pSet->DragActiveWithRay(m_View.RayTo(Vector3f(0.2f, 0.1f, 0)));
    // delta = 0.1 + 0.05 in world x and y: each component grows by it.
    const Vector3f s = pScaled->m_Frame.GetScale();
    EXPECT_NEAR(s[0], 1.15f, 1e-4f);
    EXPECT_NEAR(s[1], 2.15f, 1e-4f);
    EXPECT_NEAR(s[2], 4.15f, 1e-4f);
    m_pSet->GetConstraintSet().ClearConstraints(true, true);
}

}  // namespace
}  // namespace fc
