// The pivot links: the nearest object along a ray, the pivots linked to an
// object, moving them to another object, and linking pivots to the nearest
// of several objects with ties going to the better agreeing normal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTools/PivotLinks.h"
#include "FakeSceneObject.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "ShellTestKit.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

std::shared_ptr<MeshSO> Box(const V3& lo, const V3& hi)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeBoxSurface(lo, hi));
    return pObject;
}

// A pivot at the origin whose Y axis leans toward +x: it agrees with a +x
// normal (0.89) far better than with a -x one (-0.89), and neither agreement
// is the lowest possible.
std::shared_ptr<PivotSO> PivotFacingPlusX()
{
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(V3(0, 0, 0), V3(1, -2, 0), V3(2, 1, 0), V3(0, 0, 1)));
    return pPivot;
}

// ---- nearest ray hit -------------------------------------------------------------------------

TEST(PivotLinksTest, TheNearestRayHitIsKeptAndInvisibleObjectsAreSkippedWhenAsked)
{
    // Three boxes along +x; the nearest one is hidden.
    std::vector<std::shared_ptr<SceneObject>> vObjects = {
        Box(V3(6, -1, -1), V3(7, 1, 1)), Box(V3(2, -1, -1), V3(3, 1, 1)), Box(V3(4, -1, -1), V3(5, 1, 1))};
    vObjects[1]->SetVisible(false);
    const Wm4::Ray3f ray(V3(0, 0, 0), V3(1, 0, 0));
    struct Case
    {
        bool bVisibleOnly;
        size_t nExpected;
        float fHitX;
    };
    for (const Case& c : {Case{false, 1, 2.0f}, Case{true, 2, 4.0f}}) {
        SceneHitInfo hit;
        EXPECT_EQ(FindNearestRayHitObject(vObjects, V3(0, 0, 0), ray, hit, c.bVisibleOnly), vObjects[c.nExpected])
            << c.bVisibleOnly;
        EXPECT_NEAR(hit.HitFrame.GetOrigin()[0], c.fHitX, 1e-5f) << c.bVisibleOnly;
    }
    // Measured from another point, the farthest box along the ray is nearest.
    SceneHitInfo hit;
    EXPECT_EQ(FindNearestRayHitObject(vObjects, V3(8, 0, 0), ray, hit, false), vObjects[0]);

    SceneHitInfo none;
    none.nHitElement = 77;
    EXPECT_EQ(FindNearestRayHitObject(vObjects, V3(0, 0, 0), Wm4::Ray3f(V3(0, 0, 0), V3(-1, 0, 0)), none, false),
              nullptr);
    EXPECT_EQ(none.nHitElement, 77);
}

// ---- linked pivots ---------------------------------------------------------------------------

TEST(PivotLinksTest, PivotsOfBMoveToAUnlessACannotHoldThem)
{
    ShellRig rig;
    auto pA = Box(V3(0, 0, 0), V3(1, 1, 1));
    auto pB = Box(V3(2, 0, 0), V3(3, 1, 1));
    auto pPlain = std::make_shared<FakeSceneObject>();
    rig.pScene->AddSceneObject(pA, false);
    rig.pScene->AddSceneObject(pB, false);
    rig.pScene->AddSceneObject(pPlain, false);
    std::vector<std::shared_ptr<PivotSO>> vPivots;
    for (int i = 0; i < 3; ++i) {
        vPivots.push_back(std::make_shared<PivotSO>());
        rig.pScene->AddSceneObject(vPivots.back(), false);
    }
    vPivots[0]->SetParentSO(pB);
    vPivots[2]->SetParentSO(pB);

    std::vector<std::shared_ptr<PivotSO>> vFound;
    EXPECT_TRUE(FindPivotsLinkedTo(pB, vFound));
    EXPECT_EQ(vFound, (std::vector<std::shared_ptr<PivotSO>>{vPivots[0], vPivots[2]}));
    vFound.clear();
    EXPECT_FALSE(FindPivotsLinkedTo(pA, vFound));
    EXPECT_TRUE(vFound.empty());

    // An object that is not transformable cannot be a parent: nothing moves.
    EXPECT_FALSE(TransferLinkedPivots(pB, pPlain));
    EXPECT_EQ(vPivots[0]->GetLinkedSO(), pB);
    EXPECT_EQ(vPivots[2]->GetLinkedSO(), pB);

    EXPECT_TRUE(TransferLinkedPivots(pB, pA));
    EXPECT_EQ(vPivots[0]->GetLinkedSO(), pA);
    EXPECT_EQ(vPivots[1]->GetLinkedSO(), nullptr);
    EXPECT_EQ(vPivots[2]->GetLinkedSO(), pA);
    // Without pivots there is nothing to refuse.
    EXPECT_TRUE(TransferLinkedPivots(pB, pPlain));

    for (const auto& pPivot : vPivots) {
        pPivot->DetachFromParent();
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

// ---- nearest objects ---------------------------------------------------------------------------

struct NearestCase
{
    const char* pName;
    float fLeftGap;   // distance from the pivot to the left box's face, whose normal is +x
    float fRightGap;  // distance to the right box's face, whose normal is -x
    bool bLeftFirst;  // candidate order
    bool bExpectLeft;
};

TEST(PivotLinksTest, PivotsLinkToTheNearestObjectAndTiesToTheBetterNormalInEitherOrder)
{
    const NearestCase cases[] = {
        {"equal distances, left first", 1.0f, 1.0f, true, true},
        {"equal distances, right first", 1.0f, 1.0f, false, true},
        {"within the tie distance, right nearer and first", 1.0f, 0.99995f, false, true},
        {"within the tie distance, left nearer and second", 0.99995f, 1.0f, false, true},
        {"right strictly nearer, left first", 1.0f, 0.5f, true, false},
        {"right strictly nearer, right first", 1.0f, 0.5f, false, false},
    };
    for (const NearestCase& c : cases) {
        auto pLeft = Box(V3(-c.fLeftGap - 1.0f, -1, -1), V3(-c.fLeftGap, 1, 1));
        auto pRight = Box(V3(c.fRightGap, -1, -1), V3(c.fRightGap + 1.0f, 1, 1));
        const std::vector<std::shared_ptr<MeshSO>> vCandidates =
            c.bLeftFirst ? std::vector<std::shared_ptr<MeshSO>>{pLeft, pRight}
                         : std::vector<std::shared_ptr<MeshSO>>{pRight, pLeft};
        auto pPivot = PivotFacingPlusX();
        EXPECT_TRUE(LinkPivotsToNearestObjects({pPivot}, vCandidates, 0));
        EXPECT_EQ(pPivot->GetLinkedSO(), c.bExpectLeft ? pLeft : pRight) << c.pName;
        pPivot->DetachFromParent();
    }
}

TEST(PivotLinksTest, APivotNoCandidateCanProjectGoesToTheDefault)
{
    auto pEmptyA = std::make_shared<MeshSO>();
    pEmptyA->SetSurface(std::make_shared<xgm::GSurface>());
    auto pEmptyB = std::make_shared<MeshSO>();
    pEmptyB->SetSurface(std::make_shared<xgm::GSurface>());
    auto pPivot = PivotFacingPlusX();
    auto pOther = PivotFacingPlusX();
    pOther->SetFrame(xgm::Frame3f(V3(5, 0, 0)));
    auto pBox = Box(V3(4, -1, -1), V3(6, 1, 1));
    // The box projects the second pivot; the first pivot finds nothing until it
    // meets the box too, so only the empty list sends it to the default.
    EXPECT_TRUE(LinkPivotsToNearestObjects({pPivot}, {pEmptyA, pEmptyB}, 1));
    EXPECT_EQ(pPivot->GetLinkedSO(), pEmptyB);
    EXPECT_TRUE(LinkPivotsToNearestObjects({pPivot, pOther}, {pEmptyA, pBox, pEmptyB}, 2));
    EXPECT_EQ(pPivot->GetLinkedSO(), pBox);
    EXPECT_EQ(pOther->GetLinkedSO(), pBox);
    pPivot->DetachFromParent();
    pOther->DetachFromParent();
}

}  // namespace
}  // namespace test
}  // namespace fc
