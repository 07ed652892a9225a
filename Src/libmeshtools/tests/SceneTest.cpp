// The scene: its edge cases as one table (what each operation records and
// announces), ray queries, and the grid increment and unique-name rules.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneTestUtil.h"
#include "geometry/XForm3.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Expected history entries, compared as whole strings. They must stand above kSceneCases: objects
// in one source file are initialised in the order of their definition, and the table copies these
// strings while it is being built.
const std::string kAdded = "[Scene - Existence Changed - Added]";
const std::string kRemoved = "[Scene - Existence Changed - Removed]";
const std::string kSelection = "[Scene - Selection Changed]";
const std::string kTarget = "[Scene - ProjectionTarget Changed]";
const std::string kName = "[Scene - SceneObjectNameChanged]";
const std::string kTransform = "[Scene - SceneTransformChanged]";

// An empty Step is allowed for setup and check, which are tested before the call. The act step is
// called without a test, and calling an empty std::function throws.
typedef std::function<void(SceneRig&)> Step;

// Keeps the list's order and its duplicates, so a comparison also covers ordering and repeated
// entries, and a failure prints numbers instead of pointers.
std::vector<int32_t> IDs(const Scene::ObjectList& vObjects)
{
    std::vector<int32_t> v;
    for (const auto& pObject : vObjects) {
        v.push_back(pObject->GetID());
    }
    return v;
}

// One edge case: what the step records (history entries) and announces
// (listener calls and signals, in order), then further checks.
struct SceneCase
{
    // Becomes the last part of the gtest name, so it must be unique in the table and consist of
    // letters, digits and underscores.
    const char* pName;
    // Brings the scene into its starting state. What it records and announces is not part of the
    // expectation.
    Step setup;
    Step act;
    std::vector<std::string> vNodes;
    std::vector<std::string> vAnnounced;
    // Runs after both lists have been compared, so it can undo, redo and change the scene without
    // disturbing vNodes and vAnnounced.
    Step check;
};

// gtest finds this by argument-dependent lookup and prints the case's name when a test fails;
// otherwise it would dump the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const SceneCase& c) { return out << c.pName; }

class SceneEdgeCaseTest : public ::testing::TestWithParam<SceneCase>
{
};

TEST_P(SceneEdgeCaseTest, RecordsAndAnnouncesAsSpecified)
{
    const SceneCase& c = GetParam();
    SceneRig rig;
    if (c.setup) {
        c.setup(rig);
    }
    rig.Guard();
    // Drops the announcements made by setup, so that the log holds just those of the act step.
    rig.vLog.clear();
    // Taken after setup and Guard(), so whatever they add to the history lies before this index
    // and is not compared.
    const uint32_t nBefore = rig.pHistory->GetSize();
    c.act(rig);
    // EXPECT rather than ASSERT: a mismatch in one list still lets the other list and the check
    // step run.
    EXPECT_EQ(c.vNodes, rig.EntriesFrom(nBefore));
    EXPECT_EQ(c.vAnnounced, rig.vLog);
    if (c.check) {
        c.check(rig);
    }
}

// The act step for cases that do all their work in check. A nullptr would not do there, because
// act is called unconditionally.
void Nothing(SceneRig&) {}
void AddOne(SceneRig& r) { r.AddBox(); }
// The second box joins the selection instead of replacing it, so afterwards both are selected, in
// the order of vBoxes.
void AddTwoSelected(SceneRig& r)
{
    r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), true);
    r.AddBox(Wm4::Vector3f(2, 0, 0), Wm4::Vector3f(3, 1, 1), true);
}

// n selected boxes, the first nVisible of them visible.
Step SelectedWithVisible(int n, int nVisible)
{
    // Captures by value, since the returned Step runs long after this function's parameters are
    // gone.
    return [=](SceneRig& r) {
        for (int i = 0; i < n; ++i) {
            r.AddBox(Wm4::Vector3f(float(2 * i), 0, 0), Wm4::Vector3f(float(2 * i + 1), 1, 1), true);
            // Each box is hidden first and then shown if wanted, so the result does not depend on
            // the visibility a new box starts with. With n = 3 and nVisible = 2, boxes 0 and 1 end
            // up visible and box 2 hidden.
            r.pScene->HideObject(r.vBoxes.back());
            if (i < nVisible) {
                r.pScene->ShowObject(r.vBoxes.back());
            }
        }
    };
}

// Flags are matched to boxes by the order of adding. There must not be more flags than boxes; with
// fewer, the remaining boxes go unchecked.
Step ExpectVisible(std::vector<bool> vVisible)
{
    return [=](SceneRig& r) {
        for (size_t i = 0; i < vVisible.size(); ++i) {
            EXPECT_EQ(vVisible[i], r.vBoxes[i]->IsVisible()) << "object " << i;
        }
    };
}

// The names must differ from each other: a name already taken by another object is refused, and
// the result of SetObjectName is not checked here.
Step NamedObjects(std::vector<std::wstring> vNames)
{
    return [=](SceneRig& r) {
        for (const std::wstring& sName : vNames) {
            r.pScene->SetObjectName(r.AddBox(), sName, true);
        }
    };
}

Step ExpectUniqueName(std::wstring sName, std::wstring sExpected)
{
    return [=](SceneRig& r) { EXPECT_EQ(sExpected, r.pScene->MakeUniqueName(sName)); };
}

Step ExpectGridIncrement(double fExtent, double fExpected)
{
    // Allows a few units in the last place, because a value such as 0.1 has no exact binary form
    // and may come out slightly different when computed.
    return [=](SceneRig& r) { EXPECT_DOUBLE_EQ(fExpected, r.pScene->ComputeGridIncrement(fExtent)); };
}

// Built afresh on each call, so the units case can set it in setup and compute the expected image
// from an identical transform in check. Matrix3d(false) is Wm4's identity matrix.
xgm::XForm3d ScaledTransform()
{
    xgm::XForm3d transform(Wm4::Vector3d(1, 2, 3), 2.0, Wm4::Matrix3d(false), Wm4::Vector3d(0.5, 0, 0));
    return transform;
}

// Each row gives name, setup, act, history entries, announcements and check, in that order. Two
// empty lists are an expectation too: the act step must then record and announce nothing.
const SceneCase kSceneCases[] = {
    {"NewSceneHasTheDefaults", nullptr, Nothing, {}, {},
     [](SceneRig& r) {
         // UnitsAlreadySetChangeNothing relies on this default: it sets 3 on a new scene and
         // expects no effect.
         EXPECT_EQ(3, r.pScene->GetUnits());
         EXPECT_EQ(1.0, r.pScene->GetGridIncrement());
         EXPECT_EQ(1.0, r.pScene->GetWorldUnitsScale());
         const Wm4::Vector3d p(1.5, -2, 7);
         // Compared exactly, without a tolerance: the default transform has to return the point
         // unchanged to the last bit.
         EXPECT_EQ(p, r.pScene->GetSceneTransform().TransformPoint(p));
         // An empty scene has to report a box of zeros, not an inverted or infinite one.
         const Wm4::AxisAlignedBox3f box = r.pScene->GetBounds(true);
         for (int i = 0; i < 3; ++i) {
             EXPECT_EQ(0.0f, box.Min[i]);
             EXPECT_EQ(0.0f, box.Max[i]);
         }
         EXPECT_TRUE(r.pScene->GetObjects().empty());
         EXPECT_FALSE(r.pScene->GetTargetSO());
     }},
    // The unit box's extent asks for a tenth: the grid changes before the
    // first object is announced.
    {"FirstObjectNotifies4Plus16AndSecond4", nullptr,
     [](SceneRig& r) {
         r.AddBox();
         // An extent of 100 by itself would ask for a grid of 10, but the grid follows the first
         // object alone, so it stays at 0.1 and no second "settings" is announced.
         r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(100, 1, 1));
     },
     {kAdded, kAdded}, {"settings", "object 20", "object 4"},
     [](SceneRig& r) { EXPECT_DOUBLE_EQ(0.1, r.pScene->GetGridIncrement()); }},
    {"FirstObjectKeepsAGridWithinRatioTwo", nullptr,
     [](SceneRig& r) { r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(8, 1, 1)); }, {kAdded}, {"object 20"},
     [](SceneRig& r) { EXPECT_EQ(1.0, r.pScene->GetGridIncrement()); }},
    {"WhileUndoingChangesAreMadeAndAnnouncedButNotRecorded", AddOne,
     [](SceneRig& r) {
         // Held by value, because the node stays in the history after this step has returned and
         // the local variable is gone.
         auto pA = r.vBoxes[0];
         // The probe's function runs while the history is undoing. Its four calls give five
         // announcements: selecting, renaming (2), adding (4, as the scene is not empty), then the
         // removal, which first deselects the object and then announces 8.
         r.pScene->PushObjectHistory(std::make_shared<ProbeNode>([&r, pA] {
             r.pScene->SelectObject(pA, false, false);
             r.pScene->SetObjectName(pA, L"Renamed", true);
             r.AddBox(Wm4::Vector3f(5, 0, 0), Wm4::Vector3f(6, 1, 1));
             r.pScene->RemoveSceneObject(pA);
         }));
         // An undone entry stays in the history's list, which is why "[Probe]" is still expected
         // there, and nothing else beside it.
         r.pHistory->Undo(false);
     },
     {"[Probe]"}, {"selection", "object 2", "object 4", "selection", "object 8"},
     [](SceneRig& r) {
         EXPECT_EQ(std::vector<int32_t>{r.vBoxes[1]->GetID()}, IDs(r.pScene->GetObjects()));
         EXPECT_EQ(L"Renamed", r.vBoxes[0]->GetName());
     }},
    {"SelectingTheTargetRecordsNothing",
     [](SceneRig& r) { r.pScene->SetProjectionTarget(r.AddBox()); },
     [](SceneRig& r) { r.pScene->SelectObject(r.vBoxes[0], false, false); }, {}, {},
     [](SceneRig& r) { EXPECT_FALSE(r.pScene->HasSelection()); }},
    {"AnObjectOfAnotherSceneIsNotSelected", AddOne,
     [](SceneRig& r) {
         // A second scene that lives just for this step. The object is made with MakeBoxObject
         // because AddBox would put it into the rig's own scene.
         Scene other;
         auto pForeign = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
         other.AddSceneObject(pForeign, false);
         r.pScene->SelectObject(pForeign, false, true);
     },
     {}, {},
     [](SceneRig& r) { EXPECT_FALSE(r.pScene->HasSelection()); }},
    {"TargetingASelectedObjectRecordsTheTargetThenTheSelection",
     [](SceneRig& r) { r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), true); },
     [](SceneRig& r) { r.pScene->SetProjectionTarget(r.vBoxes[0]); }, {kTarget, kSelection},
     {"selection", "target"},
     [](SceneRig& r) {
         EXPECT_EQ(r.vBoxes[0], r.pScene->GetTargetSO());
         EXPECT_FALSE(r.pScene->HasSelection());
         // Two entries were recorded, yet a single Undo must take back both, so the target is
         // cleared and the selection returns together.
         r.pHistory->Undo(false);
         EXPECT_FALSE(r.pScene->GetTargetSO());
         EXPECT_TRUE(r.pScene->IsSelected(r.vBoxes[0]));
     }},
    {"ToggleDeselectsASelectedObjectAndUndoSelectsIt",
     [](SceneRig& r) { r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), true); },
     [](SceneRig& r) { r.pScene->SelectObject(r.vBoxes[0], true, false); }, {kSelection}, {"selection"},
     [](SceneRig& r) {
         EXPECT_FALSE(r.pScene->HasSelection());
         r.pHistory->Undo(false);
         EXPECT_TRUE(r.pScene->IsSelected(r.vBoxes[0]));
     }},
    {"ClearSelectionOnNothingStillRecords", nullptr, [](SceneRig& r) { r.pScene->ClearSelection(); },
     {kSelection}, {"selection"}, nullptr},
    // Clicking one of several selected objects and undoing must give back
    // the selection as it was.
    {"ExclusiveSelectOfASelectedObjectUndoesToTheFormerSelection", AddTwoSelected,
     [](SceneRig& r) { r.pScene->SelectObject(r.vBoxes[1], false, true); }, {kSelection}, {"selection"},
     [](SceneRig& r) {
         EXPECT_EQ(std::vector<int32_t>{r.vBoxes[1]->GetID()}, IDs(r.pScene->GetSelection()));
         r.pHistory->Undo(false);
         // Both the members and their order must come back, not just the box that was dropped from
         // the selection.
         EXPECT_EQ((std::vector<int32_t>{r.vBoxes[0]->GetID(), r.vBoxes[1]->GetID()}),
                   IDs(r.pScene->GetSelection()));
         r.pHistory->Redo(false);
         EXPECT_EQ(std::vector<int32_t>{r.vBoxes[1]->GetID()}, IDs(r.pScene->GetSelection()));
     }},
    {"ToggleVisibilityHidesOneVisible", SelectedWithVisible(1, 1),
     [](SceneRig& r) { r.pScene->ToggleSelectionVisibility(); }, {}, {}, ExpectVisible({false})},
    {"ToggleVisibilityShowsOneHidden", SelectedWithVisible(1, 0),
     [](SceneRig& r) { r.pScene->ToggleSelectionVisibility(); }, {}, {}, ExpectVisible({true})},
    {"ToggleVisibilityShowsTwoWithOneVisible", SelectedWithVisible(2, 1),
     [](SceneRig& r) { r.pScene->ToggleSelectionVisibility(); }, {}, {}, ExpectVisible({true, true})},
    {"ToggleVisibilityHidesThreeWithTwoVisible", SelectedWithVisible(3, 2),
     [](SceneRig& r) { r.pScene->ToggleSelectionVisibility(); }, {}, {}, ExpectVisible({false, false, false})},
    {"RenameToAnotherObjectsNameFails", NamedObjects({L"A", L"B"}),
     [](SceneRig& r) { EXPECT_FALSE(r.pScene->SetObjectName(r.vBoxes[1], L"A", true)); }, {}, {},
     [](SceneRig& r) { EXPECT_EQ(L"B", r.vBoxes[1]->GetName()); }},
    {"RenameToItsOwnNameSucceedsAndRecords", NamedObjects({L"A"}),
     [](SceneRig& r) { EXPECT_TRUE(r.pScene->SetObjectName(r.vBoxes[0], L"A", true)); }, {kName}, {"object 2"},
     [](SceneRig& r) { EXPECT_EQ("65,", r.vBoxes[0]->GetNameString()); }},
    {"UniqueNameAfterThreeTakenOnes", NamedObjects({L"A", L"A (1)", L"A (2)"}), Nothing, {}, {},
     ExpectUniqueName(L"A", L"A (3)")},
    {"UniqueNameThatIsFree", NamedObjects({L"B", L"A (1)"}), Nothing, {}, {}, ExpectUniqueName(L"A", L"A")},
    {"NumberedNamesCountPerBase", nullptr, Nothing, {}, {},
     [](SceneRig& r) {
         EXPECT_EQ(L"Pivot1", r.pScene->GenerateNumberedName(L"Pivot"));
         EXPECT_EQ(L"Part1", r.pScene->GenerateNumberedName(L"Part"));
         // The counter rises with each call, although no object was ever given the name "Pivot1",
         // and the call for "Part" in between does not disturb it.
         EXPECT_EQ(L"Pivot2", r.pScene->GenerateNumberedName(L"Pivot"));
         EXPECT_EQ(L"Pivot3", r.pScene->GenerateNumberedName(L"Pivot"));
     }},
    {"CentimetresKeepingWorldSizesScaleBy10AndKeepTheOriginsImage",
     [](SceneRig& r) { r.pScene->SetSceneTransform(ScaledTransform()); },
     [](SceneRig& r) { r.pScene->SetUnits(1, true); }, {}, {"settings"},
     [](SceneRig& r) {
         const xgm::XForm3d& t = r.pScene->GetSceneTransform();
         EXPECT_EQ(1, r.pScene->GetUnits());
         // The scale was 2 before, and going from units 3 to 1 while keeping world sizes
         // multiplies it by ten: 2 * 10 = 20.
         EXPECT_DOUBLE_EQ(20.0, t.GetScale().X());
         EXPECT_DOUBLE_EQ(20.0, t.GetScale().Z());
         const Wm4::Vector3d vOrigin(0, 0, 0);
         const Wm4::Vector3d vExpected = ScaledTransform().TransformPoint(vOrigin);
         for (int i = 0; i < 3; ++i) {
             // The change of scale must leave the image of the origin in place. The tolerance
             // absorbs rounding from recomputing the transform.
             EXPECT_NEAR(vExpected[i], t.TransformPoint(vOrigin)[i], 1e-12);
         }
     }},
    {"UnitsAlreadySetChangeNothing", nullptr, [](SceneRig& r) { r.pScene->SetUnits(3, true); }, {}, {},
     [](SceneRig& r) { EXPECT_EQ(1.0, r.pScene->GetSceneTransform().GetScale().X()); }},
    {"GridIncrementFor100Is10", nullptr, Nothing, {}, {}, ExpectGridIncrement(100.0, 10.0)},
    {"GridIncrementForHalfIsATenth", nullptr, Nothing, {}, {}, ExpectGridIncrement(0.5, 0.1)},
    {"GridIncrementFor7Point9Is1", nullptr, Nothing, {}, {}, ExpectGridIncrement(7.9, 1.0)},
    {"GridIncrementFor8Is1", nullptr, Nothing, {}, {}, ExpectGridIncrement(8.0, 1.0)},
    {"GridIncrementOfAnEmptyExtentIs1", nullptr, Nothing, {}, {},
     ExpectGridIncrement(-std::numeric_limits<double>::infinity(), 1.0)},
    {"AnObjectAskingForRemovalIsRemoved",
     [](SceneRig& r) {
         AddTwoSelected(r);
         r.pScene->AddSceneObject(r.vBoxes[0], false);  // a second entry of the same object
     },
     [](SceneRig& r) { r.vBoxes[0]->RequestRemoval(); }, {kSelection, kRemoved}, {"selection", "object 8"},
     [](SceneRig& r) {
         // The list was box 0, box 1, box 0. The removal takes out the first entry alone, which
         // leaves box 1, box 0.
         EXPECT_EQ((std::vector<int32_t>{r.vBoxes[1]->GetID(), r.vBoxes[0]->GetID()}),
                   IDs(r.pScene->GetObjects()));
         EXPECT_EQ(std::vector<int32_t>{r.vBoxes[1]->GetID()}, IDs(r.pScene->GetSelection()));
         EXPECT_FALSE(r.vBoxes[0]->GetScene());
     }},
    {"RemovingASelectedObjectIsUndoneInOneStepWithItsName",
     [](SceneRig& r) {
         // An explicit name, so that an undo which brought the object back under a default name
         // would be noticed.
         r.pScene->SetObjectName(r.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), true), L"Arm", true);
     },
     [](SceneRig& r) { r.pScene->RemoveSceneObject(r.vBoxes[0]); }, {kSelection, kRemoved},
     {"selection", "object 8"},
     [](SceneRig& r) {
         EXPECT_TRUE(r.pScene->GetObjects().empty());
         r.pHistory->Undo(false);
         // ASSERT inside a lambda leaves just the lambda, which is enough here, as the checks
         // below make sense only once the object is back.
         ASSERT_EQ(std::vector<int32_t>{r.vBoxes[0]->GetID()}, IDs(r.pScene->GetObjects()));
         EXPECT_TRUE(r.pScene->IsSelected(r.vBoxes[0]));
         EXPECT_EQ(L"Arm", r.vBoxes[0]->GetName());
         // The back pointer to the scene must be set again by the undo.
         EXPECT_EQ(r.pScene, r.vBoxes[0]->GetScene());
     }},
    {"UndoOfAnAdditionRemovesAndRedoAddsTheSameObject", nullptr, [](SceneRig& r) { r.AddBox(); }, {kAdded},
     {"settings", "object 20"},
     [](SceneRig& r) {
         const std::string sUUID = r.vBoxes[0]->GetUUID();
         r.pHistory->Undo(false);
         EXPECT_TRUE(r.pScene->GetObjects().empty());
         r.pHistory->Redo(false);
         ASSERT_EQ(1u, r.pScene->GetObjects().size());
         // Compares addresses: redo has to put back the very same object, not an equal copy.
         EXPECT_EQ(r.vBoxes[0], r.pScene->GetObjects()[0]);
         EXPECT_EQ(sUUID, r.vBoxes[0]->GetUUID());
     }},
    {"RemoveAllRecordsEveryRemovalWithoutAnnouncingThem",
     [](SceneRig& r) {
         AddTwoSelected(r);
         // The target is a third, unselected box, because targeting a selected object would
         // deselect it and selecting the target has no effect. That way there is both a selection
         // and a target to clear.
         r.pScene->SetProjectionTarget(r.AddBox(Wm4::Vector3f(4, 0, 0), Wm4::Vector3f(5, 1, 1)));
     },
     [](SceneRig& r) { r.pScene->RemoveAll(); }, {kSelection, kTarget, kRemoved, kRemoved, kRemoved},
     {"selection", "target", "cleared"},
     [](SceneRig& r) {
         EXPECT_TRUE(r.pScene->GetObjects().empty());
         // All five entries form one step, so one Undo restores the three objects, the two
         // selected ones and the target.
         r.pHistory->Undo(false);
         EXPECT_EQ(3u, r.pScene->GetObjects().size());
         EXPECT_EQ(2u, r.pScene->GetSelection().size());
         EXPECT_EQ(r.vBoxes[2], r.pScene->GetTargetSO());
     }},
    {"ANonUniformSceneTransformIsReportedAndKept", nullptr,
     [](SceneRig& r) {
         // Must exist before SetSceneTransform is called, so that the message is captured.
         xgm::DebugOutputCapture capture;
         xgm::XForm3d transform;
         // X and Y differ by 1, which breaks the equality the message quotes. The transform is
         // nevertheless recorded, announced and kept.
         transform.SetScale(Wm4::Vector3d(1, 2, 1));
         r.pScene->SetSceneTransform(transform);
         EXPECT_NE(std::string::npos, capture.Text().find("Src/libmeshtools/SceneGraph/Scene:"));
         EXPECT_NE(std::string::npos, capture.Text().find("fabs(unit[0]-unit[1]) < Wml::Mathd::EPSILON"));
     },
     {kTransform}, {"settings"},
     [](SceneRig& r) { EXPECT_EQ(2.0, r.pScene->GetSceneTransform().GetScale().Y()); }},
};

INSTANTIATE_TEST_SUITE_P(Scene, SceneEdgeCaseTest, ::testing::ValuesIn(kSceneCases),
                         [](const ::testing::TestParamInfo<SceneCase>& info) { return info.param.pName; });

// ---- ray queries ----------------------------------------------------------------------

// Boxes along +x; the ray runs along +x through all of them.
struct RayRig : SceneRig
{
    RayRig()
    {
        // Deliberately not in order of distance: vBoxes[1] is nearest at x = 2, then vBoxes[0] at
        // 6, vBoxes[2] at 10 and vBoxes[3] at 14. Hits returned in order of adding would fail the
        // sorting test.
        for (float x : {6.0f, 2.0f, 10.0f, 14.0f}) {
            AddBox(Wm4::Vector3f(x, -1, -1), Wm4::Vector3f(x + 1, 1, 1));
        }
    }
    // Inside the y and z range of -1 to 1 of the boxes. With x = 0 and a direction of unit length,
    // the distance to a box equals the x of its near face.
    const Wm4::Vector3f vOrigin{0.0f, 0.25f, 0.25f};
    const Wm4::Vector3f vDirection{1.0f, 0.0f, 0.0f};
};

class OnlyFilter : public Scene::SOFilter
{
public:
    explicit OnlyFilter(std::shared_ptr<SceneObject> pObject) : m_pObject(std::move(pObject)) {}
    // Refuses the one object given to the constructor, compared by address, and accepts all
    // others.
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override { return pObject != m_pObject; }

private:
    std::shared_ptr<SceneObject> m_pObject;
};

TEST(SceneRayTest, HitsAreSortedByDistanceSkippingHiddenObjectsTheTargetAndFilteredOnes)
{
    RayRig r;
    r.pScene->HideObject(r.vBoxes[2]);
    r.pScene->SetProjectionTarget(r.vBoxes[3]);
    std::vector<SceneHitInfo> vHits;
    ASSERT_TRUE(r.pScene->FindAllRayHits(r.vOrigin, r.vDirection, vHits, nullptr));
    // Four boxes lie on the ray; the hidden one at 10 and the target at 14 drop out, leaving those
    // at 2 and 6. ASSERT guards the indexing below.
    ASSERT_EQ(2u, vHits.size());
    EXPECT_EQ(r.vBoxes[1], vHits[0].pObject.lock());
    // The entry point at x = 2, not the exit at x = 3.
    EXPECT_FLOAT_EQ(2.0f, vHits[0].HitFrame.GetOrigin().X());
    EXPECT_LT(vHits[0].HitFrame.GetZAxis().X(), -0.9f);  // the interpolated normal of the face at x = 2
    EXPECT_EQ(r.vBoxes[0], vHits[1].pObject.lock());

    // Hits already in the list are sorted with the new ones.
    OnlyFilter filter(r.vBoxes[1]);
    ASSERT_TRUE(r.pScene->FindAllRayHits(r.vOrigin, r.vDirection, vHits, &filter));
    // Two hits from the first call plus one new one, since the filter refuses vBoxes[1]. Sorted,
    // they lie at 2, 6 and 6; the refused box is still there from the first call.
    ASSERT_EQ(3u, vHits.size());
    EXPECT_EQ(r.vBoxes[1], vHits[0].pObject.lock());
    EXPECT_EQ(r.vBoxes[0], vHits[1].pObject.lock());
    EXPECT_EQ(r.vBoxes[0], vHits[2].pObject.lock());
}

TEST(SceneRayTest, NearestHitTakesTheEarlierObjectOnEqualDistancesAndLeavesAMissUntouched)
{
    RayRig r;
    // Coincides with vBoxes[1] but was added later, so both are hit at distance 2 and the order of
    // adding decides.
    auto pTwin = r.AddBox(Wm4::Vector3f(2, -1, -1), Wm4::Vector3f(3, 1, 1));
    SceneHitInfo hit;
    EXPECT_EQ(r.vBoxes[1], r.pScene->FindNearestRayHitUnfiltered(r.vOrigin, r.vDirection, hit));
    EXPECT_EQ(r.vBoxes[1], hit.pObject.lock());
    OnlyFilter filter(r.vBoxes[1]);
    // With the earlier box refused, its twin is next in line at the same distance.
    EXPECT_EQ(pTwin, r.pScene->FindNearestRayHit(r.vOrigin, r.vDirection, hit, &filter));

    SceneHitInfo miss;
    // An arbitrary marker that shows whether a miss writes to the result.
    miss.nHitElement = 77;
    // Straight up from x = 0, while the boxes begin at x = 2, so nothing is hit and the returned
    // pointer is null.
    EXPECT_FALSE(r.pScene->FindNearestRayHitUnfiltered(r.vOrigin, Wm4::Vector3f(0, 1, 0), miss));
    EXPECT_EQ(77, miss.nHitElement);
    EXPECT_FALSE(miss.pObject.lock());
}

// Undoing a rename gives back the object's name as it was stored: a default
// name stays in its plain form ("MeshSO6"), so the object's scene-file record
// after the undo is the one before the rename, byte for byte. (Found by the
// tool-sequence fuzzer: separating shells renames the object, and undoing it
// left the default name in the encoded form.)
TEST(SceneNamesTest, UndoingARenameGivesBackTheStoredNameExactly)
{
    SceneRig r;
    const auto pBox = r.AddBox();
    r.Guard();
    const std::string sStored = pBox->GetNameString();
    // The precondition of the test: a box that was never renamed stores the plain default form.
    // Otherwise the comparison after the undo would prove nothing.
    ASSERT_EQ(sStored, pBox->GetTypeAndIDString());
    ASSERT_TRUE(r.pScene->SetObjectName(pBox, L"Renamed", true));
    r.Guard();
    // A name that has been set is stored encoded, as with "A", which is kept as "65,".
    EXPECT_NE(pBox->GetNameString(), sStored);
    r.pHistory->Undo(false);
    // Widening character by character is enough, because the default name is plain ASCII.
    EXPECT_EQ(pBox->GetName(), std::wstring(sStored.begin(), sStored.end()));
    // The stored string is compared as well, because the readable name could be right while the
    // stored form is still the encoded one.
    EXPECT_EQ(pBox->GetNameString(), sStored);
    r.pHistory->Redo(false);
    EXPECT_EQ(pBox->GetName(), L"Renamed");
    EXPECT_EQ(pBox->GetNameString(), SceneObject::EncodeName(L"Renamed"));
}

}  // namespace
}  // namespace test
}  // namespace fc
