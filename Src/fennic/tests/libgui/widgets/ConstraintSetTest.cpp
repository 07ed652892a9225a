// The constraint set: clearing with and without pinned constraints, picking
// the nearest hit, pinning, the axis and target searches, and saved states
// made again around another target.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ConstraintTestUtil.h"
#include "FakeHandleWidget.h"
#include "libgui/widgets/AxisRotationConstraint.h"
#include "libgui/widgets/AxisScaleConstraint.h"
#include "libgui/widgets/ConstraintSet.h"
#include "libgui/widgets/ConstraintTarget.h"
#include "libgui/widgets/PlaneTranslateConstraint.h"
#include "libgui/widgets/UniformScaleConstraint.h"
#include "libgui/widgets/VectorConstraint.h"
#include "libgui/widgets/ViewTranslateConstraint.h"
#include "platform/DebugOutput.h"
#include "platform/GLRecorder.h"

namespace fc {
namespace {

using test::FakeHandleWidget;
using test::TestView;
using Wm4::Ray3f;
using Wm4::Vector3f;
using Wm4::Vector4f;
using xgm::Constraint;
using xgm::ConstraintDescriptor;

// A vector-kind constraint that reports a hit with given distances.
class StubConstraint : public Constraint
{
public:
    // Ray distance and miss are given separately, so a test can build a hit that is near along the
    // ray yet wide of the handle, or the reverse.
    StubConstraint(xgm::ConstraintTarget* pTarget, float fRayDistance, float fMiss)
        : Constraint(pTarget), m_fRayDistance(fRayDistance), m_fMiss(fMiss)
    {
    }
    void OnTargetChanged(xgm::ConstraintTarget*) override {}
    int32_t GetType() const override { return KindVector; }
    void Render(const xgm::WidgetViewState&) override {}
    // Ignores the ray and reports a hit every time. Which stub gets picked therefore rests on the
    // set's own comparison of distances and misses, not on geometry.
    bool HitTest(const Ray3f&, Vector3f& vHit, float& fMiss, float& fRayDistance, unsigned& nId) override
    {
        vHit = Vector3f(m_fRayDistance, 0, 0);
        fMiss = m_fMiss;
        fRayDistance = m_fRayDistance;
        nId = 7;
        return true;
    }
    void BeginDrag(const Ray3f&, const xgm::Frame3f&) override {}

private:
    float m_fRayDistance, m_fMiss;
};

// The using-declaration makes Insert public, so the pick test can put in stubs that the Add calls
// would never create.
class TestableConstraintSet : public xgm::ConstraintSet
{
public:
    using xgm::ConstraintSet::Insert;
};

// Members are destroyed in reverse order of declaration, and the order here matters: the set goes
// first, while the target its constraints point at still exists, then the target, then the handle
// it wraps. Moving m_Set above m_Target would leave constraints with a dead target during
// teardown.
class ConstraintSetTest : public ::testing::Test
{
protected:
    // Makes one constraint of every kind at p (axis Z) and returns them in kind order 1..6.
    std::vector<Constraint*> AddOneOfEach(const Vector3f& p)
    {
        // The first descriptor argument is the frame mode; the add test reads this 1 back from the
        // constraints, apart from the view translate.
        const ConstraintDescriptor d(1, p, Vector3f(0, 0, 1));
        // A braced list evaluates its elements from left to right, so the constraints are also
        // created in kind order and index i holds kind i + 1.
        return {m_Set.AddVectorConstraint(&m_Target, d, m_Red),
                m_Set.AddAxisRotationConstraint(&m_Target, d, 0.3f, m_Red),
                m_Set.AddAxisScaleConstraint(&m_Target, d, m_Red),
                m_Set.AddPlaneTranslateConstraint(&m_Target, d, m_Red),
                m_Set.AddViewTranslateConstraint(&m_Target, d, m_Red),
                m_Set.AddUniformScaleConstraint(&m_Target, d, m_Red)};
    }

    xgm::GLRecorder m_Recorder;
    // Binds to m_Recorder by reference, so it has to be declared after it.
    xgm::ScopedGLApi m_UseRecorder{m_Recorder};
    FakeHandleWidget m_Handle{1, Vector3f(0, 0, 0)};
    xgm::ConstraintTarget m_Target{&m_Handle};
    TestableConstraintSet m_Set;
    const Vector4f m_Red{1, 0, 0, 1};
};

TEST_F(ConstraintSetTest, AddOperationsSetColourFrameModeAndKindLists)
{
    const std::vector<Constraint*> v = AddOneOfEach(Vector3f(1, 2, 3));
    ASSERT_EQ(m_Set.GetConstraints().size(), 6u);
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i]->GetType(), int(i + 1));
        EXPECT_EQ(v[i]->GetColor(), m_Red);
        // Kind 5, the view translate, ends up in mode 4 although the descriptor asked for 1; the
        // other five kinds keep the requested mode.
        EXPECT_EQ(v[i]->GetFrameMode(), v[i]->GetType() == 5 ? 4 : 1);
        // The size is asserted before the list's first element is read, since dereferencing
        // begin() of an empty list is undefined.
        ASSERT_EQ(m_Set.GetKindList(v[i]->GetType())->size(), 1u);
        EXPECT_EQ(*m_Set.GetKindList(v[i]->GetType())->begin(), v[i]);
    }
    EXPECT_EQ(static_cast<xgm::AxisRotationConstraint*>(v[1])->GetRadius(), 0.3f);
}

// Two sets of six are made, and only the six at the origin are pinned. Each kind list thus starts
// with one pinned and one unpinned entry, and a clear that missed a kind would show up as a size
// of 2.
TEST_F(ConstraintSetTest, ClearingWithoutPinnedKeepsThePinnedOfEveryKindAndDeletesTheRest)
{
    const std::vector<Constraint*> vPinned = AddOneOfEach(Vector3f(0, 0, 0));
    AddOneOfEach(Vector3f(1, 0, 0));
    for (Constraint* c : vPinned) {
        m_Set.TogglePin(c);
    }
    // With the first flag false the pinned constraints stay: 12 go down to 6, in the main list and
    // in the kind lists alike.
    m_Set.ClearConstraints(false, true);
    ASSERT_EQ(m_Set.GetConstraints().size(), 6u);
    for (Constraint* c : vPinned) {
        EXPECT_TRUE(m_Set.Contains(c));
        EXPECT_TRUE(m_Set.IsPinned(c));
        ASSERT_EQ(m_Set.GetKindList(c->GetType())->size(), 1u);
        EXPECT_EQ(*m_Set.GetKindList(c->GetType())->begin(), c);
    }

    // With the first flag true the pinned ones go as well. From here on vPinned must not be
    // dereferenced, so the kind lists are looked up by number.
    m_Set.ClearConstraints(true, true);
    EXPECT_TRUE(m_Set.GetConstraints().empty());
    for (int nKind = 1; nKind <= 6; ++nKind) {
        EXPECT_TRUE(m_Set.GetKindList(nKind)->empty());
    }
}

TEST_F(ConstraintSetTest, ClearingViewTranslatesIncludingPinnedLeavesTheSetEmpty)
{
    // Three pinned entries of one kind sit next to each other, so a clearing loop that skipped the
    // neighbour of a removed entry would leave something behind.
    for (float x : {0.0f, 1.0f, 2.0f}) {
        m_Set.TogglePin(m_Set.AddViewTranslateConstraint(&m_Target, ConstraintDescriptor(4, Vector3f(x, 0, 0),
                                                                                         Vector3f(0, 0, 1)),
                                                         m_Red));
    }
    m_Set.ClearConstraints(true, true);
    EXPECT_TRUE(m_Set.GetConstraints().empty());
    EXPECT_TRUE(m_Set.GetKindList(5)->empty());
}

TEST_F(ConstraintSetTest, PickTakesTheNearestHitAndTiesGoToTheEarlierConstraint)
{
    TestView view(Vector3f(0, 0, 10), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    // The eye is at z = 10 and the ray runs straight down -Z, so it passes through the handles at
    // z = 0 and z = -2, at distances 10 and 12.
    const Ray3f ray = view.RayTo(Vector3f(0, 0, 0));
    // Made far first, then near, then a second one at the near point.
    Constraint* pFar = m_Set.AddViewTranslateConstraint(&m_Target, ConstraintDescriptor(4, Vector3f(0, 0, -2), {}),
                                                        m_Red);
    Constraint* pNear = m_Set.AddViewTranslateConstraint(&m_Target, ConstraintDescriptor(4, Vector3f(0, 0, 0), {}),
                                                         m_Red);
    m_Set.AddViewTranslateConstraint(&m_Target, ConstraintDescriptor(4, Vector3f(0, 0, 0), {}), m_Red);
    // The set gets the view only through Render, as the pick call receives nothing but a ray.
    // Hence the render comes first.
    m_Set.Render(view.view);
    Vector3f vHit;
    unsigned nPickId = 0;
    // The first constraint loses with 12 against 10. The third has the same distance of 10 as
    // pNear, and an equal distance doesn't displace a hit found earlier.
    EXPECT_EQ(m_Set.FindHitConstraint(ray, vHit, nPickId), pNear);
    EXPECT_EQ(nPickId, 1u);
    EXPECT_NEAR((vHit - Vector3f(0, 0, 0)).Length(), 0.0f, 1e-5f);
    (void)pFar;

    // A ray past every handle.
    nPickId = 9;
    EXPECT_EQ(m_Set.FindHitConstraint(view.RayTo(Vector3f(3, 0, 0)), vHit, nPickId), nullptr);
    // The id is written on a miss too: the 9 set beforehand has become 0, so callers can't be left
    // with a stale id.
    EXPECT_EQ(nPickId, 0u);
}

TEST_F(ConstraintSetTest, PickNeedsAMissDistanceBelowThreeHundredths)
{
    struct Row
    {
        float fMiss;
        bool bPicked;
    };
    // The limit itself is excluded: 0.029 is picked and 0.03 is not.
    for (const Row& row : std::vector<Row>{{0.0f, true}, {0.029f, true}, {0.03f, false}, {0.5f, false}}) {
        SCOPED_TRACE(row.fMiss);
        // A fresh set for each row, otherwise stubs from earlier rows would lie at the same
        // distance of 1 and win the tie.
        TestableConstraintSet set;
        // Not deleted here, because a constraint in the set belongs to the set until it is
        // removed.
        auto* c = new StubConstraint(&m_Target, 1.0f, row.fMiss);
        set.Insert(c, ConstraintDescriptor(), m_Red);
        Vector3f vHit;
        unsigned nPickId = 0;
        EXPECT_EQ(set.FindHitConstraint(Ray3f(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), vHit, nPickId),
                  row.bPicked ? c : nullptr);
    }
    // The nearest hit decides, even when its miss is too large for a pick.
    TestableConstraintSet set;
    set.Insert(new StubConstraint(&m_Target, 2.0f, 0.0f), ConstraintDescriptor(), m_Red);
    // This stub is nearer (1 against 2) but misses by 0.05. The set settles on the nearest first
    // and checks the miss afterwards, so the result is null and the farther stub, with its perfect
    // miss of 0, is no fallback.
    set.Insert(new StubConstraint(&m_Target, 1.0f, 0.05f), ConstraintDescriptor(), m_Red);
    Vector3f vHit;
    unsigned nPickId = 0;
    EXPECT_EQ(set.FindHitConstraint(Ray3f(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), vHit, nPickId), nullptr);
}

TEST_F(ConstraintSetTest, TogglingAConstraintOutsideTheSetFailsAndChangesNothing)
{
    Constraint* pIn = m_Set.AddVectorConstraint(&m_Target, ConstraintDescriptor(0, {}, Vector3f(0, 0, 1)), m_Red);
    // Shares the target with pIn but was never added, so only membership of the set tells the two
    // apart.
    xgm::VectorConstraint outside(&m_Target, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    xgm::DebugOutputCapture capture;
    m_Set.TogglePin(&outside);
    EXPECT_EQ(capture.Text(), "Toggle failed!\n");
    EXPECT_FALSE(outside.IsPinned());
    EXPECT_EQ(m_Set.GetConstraints().size(), 1u);
    EXPECT_FALSE(m_Set.IsPinned(&outside));

    // The captured text is compared as a whole, so the failure message has to go before the next
    // toggle.
    capture.Clear();
    m_Set.TogglePin(pIn);
    EXPECT_EQ(capture.Text(), "Toggled Pin!\n");
    EXPECT_TRUE(m_Set.IsPinned(pIn));
}

TEST_F(ConstraintSetTest, UnpinningKeepsTheConstraintOwnedByTheSet)
{
    Constraint* c = m_Set.AddVectorConstraint(&m_Target, ConstraintDescriptor(0, {}, Vector3f(0, 0, 1)), m_Red);
    m_Set.TogglePin(c);
    // The second toggle undoes the pin. The constraint must still be in both the main list and its
    // kind list afterwards, or nobody would own it.
    m_Set.TogglePin(c);
    EXPECT_TRUE(m_Set.Contains(c));
    EXPECT_FALSE(m_Set.IsPinned(c));
    EXPECT_EQ(*m_Set.GetKindList(1)->begin(), c);
    // Cleared with deletion it goes like any other (AddressSanitizer sees no leak
    // and no listener left on the target).
    m_Set.ClearConstraints(true, true);
    // The constraint is already deleted, so c serves only as a value to look up and must not be
    // followed.
    EXPECT_FALSE(m_Target.HasListener(c));
}

TEST_F(ConstraintSetTest, RemovedConstraintsBelongToTheCaller)
{
    Constraint* c = m_Set.AddPlaneTranslateConstraint(&m_Target, ConstraintDescriptor(0, {}, Vector3f(0, 0, 1)), m_Red);
    m_Set.RemoveConstraint(c);
    EXPECT_FALSE(m_Set.Contains(c));
    EXPECT_TRUE(m_Set.GetKindList(4)->empty());
    // Removal hands ownership back without deleting, so this delete is needed to avoid a leak and
    // comes after the last use of c.
    delete c;
}

TEST_F(ConstraintSetTest, AxisSearchesAcceptOppositeDirectionsAndHonourPins)
{
    const std::vector<Constraint*> v = AddOneOfEach(Vector3f(1, 1, 1));
    EXPECT_EQ(m_Set.FindVectorConstraint(Vector3f(1, 1, 1), Vector3f(0, 0, -1), false), v[0]);
    // The position has a tolerance: 0.005 off is still found, while 0.02 off on the next line is
    // not.
    EXPECT_EQ(m_Set.FindVectorConstraint(Vector3f(1, 1, 1.005f), Vector3f(0, 0, 1), false), v[0]);
    EXPECT_EQ(m_Set.FindVectorConstraint(Vector3f(1, 1, 1.02f), Vector3f(0, 0, 1), false), nullptr);
    EXPECT_EQ(m_Set.FindVectorConstraint(Vector3f(1, 1, 1), Vector3f(0, 1, 0), false), nullptr);
    // A true flag limits this search to pinned constraints, and none is pinned yet.
    EXPECT_EQ(m_Set.FindVectorConstraint(Vector3f(1, 1, 1), Vector3f(0, 0, 1), true), nullptr);
    EXPECT_EQ(m_Set.FindPlaneTranslateConstraint(Vector3f(1, 1, 1), Vector3f(0, 0, 1), false), v[3]);
    EXPECT_EQ(m_Set.FindAxisRotationConstraint(Vector3f(1, 1, 1), Vector3f(0, 0, -1), false), v[1]);
    EXPECT_EQ(m_Set.FindViewTranslateConstraint(Vector3f(1, 1, 1), false), v[4]);
    EXPECT_EQ(m_Set.FindUniformScaleOnTarget(m_Target), v[5]);

    m_Set.TogglePin(v[0]);
    // Starts with a null entry to show that the search replaces the vector's contents and doesn't
    // append to them.
    std::vector<Constraint*> vFound{nullptr};
    m_Set.FindConstraintsAt(Vector3f(1, 1, 1), Vector3f(0, 0, 1), false, vFound);
    // Results come as vector, plane, rotation, which is not kind order. The two scale constraints
    // and the view translate lie at the same point but aren't collected.
    EXPECT_EQ(vFound, (std::vector<Constraint*>{v[0], v[3], v[1]}));
    // Here a true flag leaves out pinned constraints, so v[0] drops out. That is the opposite of
    // the flag in the FindVectorConstraint call above; take care when passing it on.
    m_Set.FindConstraintsAt(Vector3f(1, 1, 1), Vector3f(0, 0, 1), true, vFound);
    EXPECT_EQ(vFound, (std::vector<Constraint*>{v[3], v[1]}));

    FakeHandleWidget other(2, Vector3f(0, 0, 0));
    xgm::ConstraintTarget otherTarget(&other);
    // A second target object around the same handle. It finds all six constraints, so targets are
    // matched by what they wrap and not by their own address.
    xgm::ConstraintTarget sameTarget(&m_Handle);
    m_Set.FindConstraintsOnTarget(sameTarget, vFound);
    EXPECT_EQ(vFound.size(), 6u);
    // vFound still holds six entries at this point, so an empty result also shows that it is
    // cleared when nothing matches.
    m_Set.FindConstraintsOnTarget(otherTarget, vFound);
    EXPECT_TRUE(vFound.empty());
    EXPECT_EQ(m_Set.FindUniformScaleOnTarget(otherTarget), nullptr);
}

TEST_F(ConstraintSetTest, RestoringRebuildsTheChosenSavedListAtTheTargetsOrigin)
{
    const ConstraintDescriptor d(3, Vector3f(0, 0, 0), Vector3f(0, 1, 0));
    m_Set.AddVectorConstraint(&m_Target, d, Vector4f(0, 1, 0, 1));
    m_Set.AddAxisRotationConstraint(&m_Target, d, 0.7f, Vector4f(0, 0, 1, 1));
    m_Set.SaveState();  // the older list
    m_Set.ClearConstraints(true, true);
    m_Set.SaveState();  // nothing to save: no list added
    m_Set.AddPlaneTranslateConstraint(&m_Target, ConstraintDescriptor(1, Vector3f(0, 0, 0), Vector3f(1, 0, 0)),
                                      Vector4f(1, 1, 0, 1));
    m_Set.SaveState();  // the newest list
    m_Set.ClearConstraints(true, true);
    // Three saves but two lists, because saving an empty set adds none.
    ASSERT_EQ(m_Set.GetSavedStateCount(), 2u);

    FakeHandleWidget moved(3, Vector3f(5, 6, 7));
    xgm::ConstraintTarget movedTarget(&moved);
    // Index 0 is the newest list, so the plane comes back and not the vector and rotation saved
    // first.
    ASSERT_TRUE(m_Set.RestoreState(0, &movedTarget));
    ASSERT_EQ(m_Set.GetConstraints().size(), 1u);
    Constraint* pPlane = *m_Set.GetConstraints().begin();
    EXPECT_EQ(pPlane->GetType(), 4);
    EXPECT_EQ(pPlane->GetFrame().GetOrigin(), Vector3f(5, 6, 7));
    // The absolute value leaves the sign of the plane's axis open; the restored vector and
    // rotation below are held to the exact direction.
    EXPECT_NEAR(std::fabs(pPlane->GetAxis().Dot(Vector3f(1, 0, 0))), 1.0f, 1e-6f);
    EXPECT_EQ(pPlane->GetColor(), Vector4f(1, 1, 0, 1));
    EXPECT_EQ(pPlane->GetFrameMode(), 1);
    EXPECT_EQ(pPlane->GetTarget(), &movedTarget);

    m_Set.ClearConstraints(true, true);
    // Index 1 still reaches the older list, so the restore before it neither used up nor reordered
    // the saved lists.
    ASSERT_TRUE(m_Set.RestoreState(1, &movedTarget));
    ASSERT_EQ(m_Set.GetConstraints().size(), 2u);
    for (Constraint* c : m_Set.GetConstraints()) {
        EXPECT_EQ(c->GetFrame().GetOrigin(), Vector3f(5, 6, 7));
        EXPECT_EQ(c->GetFrameMode(), 3);
        EXPECT_NEAR(c->GetAxis().Dot(Vector3f(0, 1, 0)), 1.0f, 1e-6f);
    }
    ASSERT_EQ(m_Set.GetKindList(2)->size(), 1u);
    auto* pRotation = static_cast<xgm::AxisRotationConstraint*>(*m_Set.GetKindList(2)->begin());
    EXPECT_EQ(pRotation->GetRadius(), 0.7f);
    EXPECT_EQ(pRotation->GetColor(), Vector4f(0, 0, 1, 1));

    // With two lists the valid indices are 0 and 1. An index past the end returns false and leaves
    // the current constraints alone.
    EXPECT_FALSE(m_Set.RestoreState(2, &movedTarget));
    EXPECT_EQ(m_Set.GetConstraints().size(), 2u);
    // moved and movedTarget are locals and die before the fixture's set does, so the constraints
    // pointing at them have to go now.
    m_Set.ClearConstraints(true, true);
}

}  // namespace
}  // namespace fc
