// The surface-point add-on on a small tool whose surface is the plane z = 0:
// ids, undo and redo of every kind of change, the nearest-point search at its
// bound, drags, removing all points, refused hooks and points that cannot be
// placed on the surface.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditTools/SurfacePointChanges.h"
#include "EditTools/SurfacePointToolAddOn.h"
#include "ToolTestUtil.h"

namespace fc {
namespace test {
namespace {

// Drives the add-on through a test tool that records the hooks it is asked and a rig that records
// the signals it sends. Each test builds its own rig, changes points through the add-on, then
// compares ids, positions, return values, signal text and the list of history entries. Undo and
// redo run through the rig's history, so they exercise the recorded changes rather than the
// add-on's calls. Points are told apart by their x coordinate, which also fixes their triangle id.
typedef SurfacePointToolAddOn::SurfacePoint Point;

/// Points snap onto z = 0 over the triangle floor(x) + 1; nothing lies at x < 0.
class PlanePointTool : public Tool, public SurfacePointToolAddOn
{
public:
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    std::shared_ptr<Tool> GetTool() override { return shared_from_this(); }
    bool OnAddPoint(uint32_t nID, const Point&) override
    {
        // Logs before answering, so a refused request shows up in sHooks as well; an empty sHooks
        // therefore proves that the hook was not asked at all.
        sHooks += "add" + std::to_string(nID) + " ";
        return bAllowAdd;
    }
    bool OnRemovePoint(uint32_t nID) override
    {
        sHooks += "remove" + std::to_string(nID) + " ";
        return bAllowRemove;
    }
    bool OnMovePoint(uint32_t nID, const Point&) override
    {
        sHooks += "move" + std::to_string(nID) + " ";
        return true;
    }
    // Refuses x < 0 without touching the point. Otherwise it rewrites the point in place: (2.5, 1,
    // 4) becomes (2.5, 1, 0) on triangle 3. The new frame is built from the origin alone, so an
    // orientation passed in is not kept.
    bool ValidatePoint(Point& point) override
    {
        Wm4::Vector3f v = point.frame.GetOrigin();
        if (v.X() < 0.0f) {
            return false;
        }
        v.Z() = 0.0f;
        point.frame = xgm::Frame3f(v);
        point.tID = static_cast<uint32_t>(v.X()) + 1;
        return true;
    }

    bool bAllowAdd = true;
    bool bAllowRemove = true;
    std::string sHooks;
};

Point At(float x, float y = 0.0f)
{
    Point p;
    p.frame = xgm::Frame3f(Wm4::Vector3f(x, y, 0.0f));
    // The clamp comes before the cast because converting a negative float such as -1 to an
    // unsigned type is undefined. At(-1) thus carries triangle id 1 with a negative x, and it is
    // ValidatePoint that has to refuse it.
    p.tID = static_cast<uint32_t>(x < 0.0f ? 0.0f : x) + 1;
    return p;
}

// Adds a signal log to the tool and its history: + for added, - for removed, ~ for moved, each
// followed by the id. The handlers capture this, so a rig has to stay where it was constructed.
struct PointRig : ToolInHistory<PlanePointTool>
{
    PointRig()
    {
        tool().PointAdded.Connect([this](std::shared_ptr<Tool>, uint32_t n) { sSignals += "+" + std::to_string(n); });
        tool().PointRemoved.Connect([this](std::shared_ptr<Tool>, uint32_t n) { sSignals += "-" + std::to_string(n); });
        tool().PointMoved.Connect(
            [this](std::shared_ptr<Tool>, uint32_t n, const Point&, const Point&) { sSignals += "~" + std::to_string(n); });
    }
    PlanePointTool& tool() { return *pTool; }
    uint32_t Add(float x)
    {
        uint32_t nID = 0;
        // A refused addition fails the test here, so tests that expect a refusal call AddPoint on
        // the tool directly.
        EXPECT_TRUE(tool().AddPoint(At(x), nID));
        return nID;
    }
    std::vector<uint32_t> Ids() const
    {
        std::vector<SurfacePointToolAddOn::PointEntry> v;
        pTool->GetPoints(v);
        std::vector<uint32_t> vIDs;
        for (const auto& e : v) {
            vIDs.push_back(e.first);
        }
        return vIDs;
    }
    float XOf(uint32_t nID) const
    {
        Point p;
        EXPECT_TRUE(pTool->GetPoint(nID, p));
        return p.frame.GetOrigin().X();
    }
    std::string sSignals;
};

// The texts under which recorded steps appear in Entries(). One addition leaves two entries, the
// change and then the guard that closes the step, which is why the entry counts below go up in
// twos.
const std::string kAddNode = "[ToolStateChanged - AddRemoveSurfacePointChange]";
const std::string kMoveNode = "[ToolStateChanged - MoveSurfacePointChange]";
const std::string kGuard = "[InteractionGuard]";

TEST(SurfacePointToolAddOnTest, IdsAscendAndAreNotReused)
{
    PointRig r;
    EXPECT_EQ(1u, r.Add(1.0f));
    EXPECT_EQ(2u, r.Add(2.0f));
    EXPECT_TRUE(r.tool().RemovePoint(2));
    // Id 2 is free again after the removal, yet the next point gets 3, so an id held elsewhere
    // cannot come to mean a different point.
    EXPECT_EQ(3u, r.Add(2.0f));
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), r.Ids());
    EXPECT_EQ("+1+2-2+3", r.sSignals);
    EXPECT_FALSE(r.tool().RemovePoint(2));
}

TEST(SurfacePointToolAddOnTest, UndoneAndRedoneAdditionKeepsItsId)
{
    PointRig r;
    for (int k = 0; k < 5; ++k) {
        r.Add(static_cast<float>(k));
    }
    r.pHistory->Undo(false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), r.Ids());
    r.pHistory->Redo(false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5}), r.Ids());
    EXPECT_FLOAT_EQ(4.0f, r.XOf(5));
    // The redone point took its id 5 back, so the counter must still be past 5, or this addition
    // would collide with it.
    EXPECT_GT(r.Add(7.0f), 5u);
    // Stepping the history recorded nothing of its own.
    EXPECT_EQ(12u, r.Entries().size());
}

TEST(SurfacePointToolAddOnTest, NearestPointMustBeStrictlyNearerThanTheBound)
{
    PointRig r;
    // The x order differs from the id order, so neither the first nor the last point added can
    // pass for the nearest by accident.
    r.Add(3.0f);  // id 1
    r.Add(1.0f);  // id 2
    r.Add(5.0f);  // id 3
    struct Case
    {
        float x, fMax;
        uint32_t nExpected;
    };
    const Case cases[] = {
        {1.5f, 0.5f, SurfacePointToolAddOn::NoPoint},  // exactly at the bound
        {1.5f, 0.5001f, 2u},
        {4.0f, 1.0f, SurfacePointToolAddOn::NoPoint},
        {4.0f, 2.0f, 1u},  // ids 1 and 3 at the same distance: the lower wins
        {9.0f, 100.0f, 3u},
    };
    for (const Case& c : cases) {
        // At x = 1.5 the nearest point is id 2, 0.5 away: a bound of 0.5 finds nothing and 0.5001
        // finds it.
        EXPECT_EQ(c.nExpected, r.tool().FindNearestPoint(Wm4::Vector3f(c.x, 0.0f, 0.0f), c.fMax)) << c.x << " " << c.fMax;
    }
}

TEST(SurfacePointToolAddOnTest, DragRecordsOneMoveOnlyWhenThePointMoved)
{
    PointRig r;
    const uint32_t nID = r.Add(1.0f);
    const size_t nBefore = r.Entries().size();

    ASSERT_TRUE(r.tool().BeginInteractiveUpdate(nID));
    EXPECT_TRUE(r.tool().UpdatePoint(nID, At(2.0f)));
    EXPECT_TRUE(r.tool().UpdatePoint(nID, At(1.0f)));
    // The point went from 1 to 2 and back to 1, so the drag as a whole changed nothing. End
    // returns false and leaves no entry, although both updates succeeded.
    EXPECT_FALSE(r.tool().EndInteractiveUpdate(nID));
    EXPECT_EQ(nBefore, r.Entries().size());

    ASSERT_TRUE(r.tool().BeginInteractiveUpdate(nID));
    EXPECT_FALSE(r.tool().BeginInteractiveUpdate(nID));  // one drag at a time
    r.tool().UpdatePoint(nID, At(2.0f));
    r.tool().UpdatePoint(nID, At(3.0f, 0.5f));
    EXPECT_TRUE(r.tool().EndInteractiveUpdate(nID));
    // Two updates within the drag leave a single move node. Undo therefore jumps from 3 straight
    // to the start at 1, not to the 2 in between.
    EXPECT_EQ((std::vector<std::string>{kAddNode, kGuard, kMoveNode, kGuard}), r.Entries());
    r.pHistory->Undo(false);
    EXPECT_FLOAT_EQ(1.0f, r.XOf(nID));
    r.pHistory->Redo(false);
    EXPECT_FLOAT_EQ(3.0f, r.XOf(nID));
}

TEST(SurfacePointToolAddOnTest, CancelledDragRecordsNothingAndKeepsTheLastValue)
{
    PointRig r;
    const uint32_t nID = r.Add(1.0f);
    ASSERT_TRUE(r.tool().BeginInteractiveUpdate(nID));
    r.tool().UpdatePoint(nID, At(2.5f));
    EXPECT_TRUE(r.tool().CancelInteractiveUpdate());
    EXPECT_FALSE(r.tool().IsInInteractiveUpdate());
    EXPECT_FALSE(r.tool().CancelInteractiveUpdate());
    // Cancelling ends the drag but does not put the point back: it stays at 2.5, with no history
    // entry for that move.
    EXPECT_FLOAT_EQ(2.5f, r.XOf(nID));
    EXPECT_EQ((std::vector<std::string>{kAddNode, kGuard}), r.Entries());
}

TEST(SurfacePointToolAddOnTest, UpdateOutsideADragIsOneUndoStep)
{
    PointRig r;
    const uint32_t nID = r.Add(1.0f);
    EXPECT_TRUE(r.tool().UpdatePoint(nID, At(4.0f)));
    // An unknown id must be refused without a record, or the single Undo below would be spent on
    // it and the point would stay at 4.
    EXPECT_FALSE(r.tool().UpdatePoint(99, At(4.0f)));
    r.pHistory->Undo(false);
    EXPECT_FLOAT_EQ(1.0f, r.XOf(nID));
}

TEST(SurfacePointToolAddOnTest, RemovingAllPointsIsOneUndoStep)
{
    PointRig r;
    r.Add(1.0f);
    r.Add(2.0f);
    r.Add(3.0f);
    r.tool().bAllowRemove = false;  // not asked for permission here
    EXPECT_TRUE(r.tool().RemoveAllPoints());
    EXPECT_TRUE(r.Ids().empty());
    const std::vector<std::string> vEntries = r.Entries();
    // Three removals share one closing guard, and that makes them one undo step. Additions and
    // removals have the same text, so only the missing guards between the nodes tell this tail
    // from three separate steps.
    EXPECT_EQ((std::vector<std::string>{kAddNode, kAddNode, kAddNode, kGuard}),
              std::vector<std::string>(vEntries.end() - 4, vEntries.end()));
    r.tool().bAllowRemove = true;
    r.pHistory->Undo(false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), r.Ids());
    r.pHistory->Redo(false);
    EXPECT_TRUE(r.Ids().empty());
}

TEST(SurfacePointToolAddOnTest, ReleasedPointsComeBackOnUndoOnly)
{
    PointRig r;
    r.tool().PushPointsReleasedChange(true);
    // With no points to release there is nothing to record, not even an empty step.
    EXPECT_TRUE(r.Entries().empty());

    r.Add(1.0f);
    r.Add(2.0f);
    r.tool().PushPointsReleasedChange(true);
    // The tool drops its points without recording, as a tool that leaves does.
    r.tool().SetHistoryEnabled(false);
    r.tool().RemoveAllPoints();
    r.tool().SetHistoryEnabled(true);
    // Four entries from the two additions and two from the release; RemoveAllPoints added none
    // because the history was off.
    EXPECT_EQ(6u, r.Entries().size());
    r.pHistory->Undo(false);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), r.Ids());
    r.pHistory->Redo(false);
    // Redo does not release the points again: both are still there after it.
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), r.Ids());
}

TEST(SurfacePointToolAddOnTest, CheckpointRecordsEveryPointUnchanged)
{
    PointRig r;
    r.tool().PushPointsCheckpointChange(true);
    EXPECT_TRUE(r.Entries().empty());
    r.Add(1.0f);
    r.Add(2.0f);
    r.tool().PushPointsCheckpointChange(true);
    // Entries 0 to 3 belong to the two additions, so index 4 is the checkpoint: one composite with
    // a move for each of the two points.
    EXPECT_EQ("[ToolStateChanged - { [CompositeChange] MoveSurfacePointChange MoveSurfacePointChange }]",
              r.Entries()[4]);
    r.pHistory->Undo(false);
    // Undoing the checkpoint leaves the point at 2, since its move starts and ends at the same
    // place.
    EXPECT_FLOAT_EQ(2.0f, r.XOf(2));
}

TEST(SurfacePointToolAddOnTest, RefusedHooksChangeNothing)
{
    PointRig r;
    r.tool().bAllowAdd = false;
    uint32_t nID = 0;
    EXPECT_FALSE(r.tool().AddPoint(At(1.0f), nID));
    // The id is handed out before OnAddPoint is asked, so a refusal there leaves a gap and the
    // next point gets 2.
    EXPECT_EQ(1u, nID);  // the id is used up all the same
    r.tool().bAllowAdd = true;
    EXPECT_EQ(2u, r.Add(1.0f));
    r.tool().bAllowRemove = false;
    EXPECT_FALSE(r.tool().RemovePoint(2));
    EXPECT_EQ((std::vector<uint32_t>{2}), r.Ids());
    EXPECT_EQ("+2", r.sSignals);
    EXPECT_EQ(2u, r.Entries().size());
}

TEST(SurfacePointToolAddOnTest, PointThatCannotBePlacedIsRefused)
{
    PointRig r;
    r.Add(1.0f);
    r.sSignals.clear();
    r.tool().sHooks.clear();
    uint32_t nID = 0;
    EXPECT_FALSE(r.tool().AddPoint(At(-1.0f), nID));
    EXPECT_FALSE(r.tool().UpdatePoint(1, At(-2.0f)));
    EXPECT_FLOAT_EQ(1.0f, r.XOf(1));
    EXPECT_EQ((std::vector<uint32_t>{1}), r.Ids());
    EXPECT_EQ("", r.sSignals);
    // Validation comes before the hooks and before an id is taken, so a point off the surface
    // leaves no trace in either log.
    EXPECT_EQ("", r.tool().sHooks);
    EXPECT_EQ(2u, r.Entries().size());
    EXPECT_EQ(2u, r.Add(3.0f));  // no id was used up
}

TEST(SurfacePointToolAddOnTest, InsertingAtOrAboveTheNextIdWithoutKeepingIsRefused)
{
    PointRig r;
    // The next id of a new tool is 1, so inserting 1 with the flag false is refused. With true, 7
    // is accepted and moves the counter on to 8.
    EXPECT_FALSE(r.tool().AddPointWithID(1, At(1.0f), false));
    EXPECT_TRUE(r.tool().AddPointWithID(7, At(1.0f), true));
    EXPECT_EQ(8u, r.Add(2.0f));
}

TEST(SurfacePointToolAddOnTest, RecordsReachOnlyToolsWithTheAddOn)
{
    ToolInHistory<> plain;
    AddRemoveSurfacePointChange change(1, At(1.0f), AddRemoveSurfacePointChange::Added);
    // The plain tool lacks the add-on, so the change has no points to work on and reports false in
    // both directions.
    EXPECT_FALSE(change.Apply(plain.pTool));
    EXPECT_FALSE(change.Revert(plain.pTool));
}

}  // namespace
}  // namespace test
}  // namespace fc
