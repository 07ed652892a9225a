// The names the scene gives new objects (MakeUniqueName) and the name checks
// of SetObjectName and FindObjectByName, through additions, removals,
// renames, undo and redo, clearing and reading stored scenes: a table of
// cases, seeded random sequences checked against a walk over every object's
// name, and the processor time that naming many objects takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ProcessorTime.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneTestUtil.h"

namespace fc {
namespace test {
namespace {

// ---- the rule, by walking the objects ------------------------------------------------------

bool WalkFindsName(const Scene& scene, const std::wstring& sName)
{
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (pObject->GetName() == sName) {
            return true;
        }
    }
    return false;
}

// The name, or the first of name (1), name (2), ... that no object has.
std::wstring WalkedUniqueName(const Scene& scene, const std::wstring& sName)
{
    std::wstring sResult = sName;
    for (uint32_t n = 1; WalkFindsName(scene, sResult); ++n) {
        sResult = sName + L" (" + std::to_wstring(n) + L")";
    }
    return sResult;
}

std::shared_ptr<SceneObject> WalkedFirstWithName(const Scene& scene, const std::wstring& sName)
{
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        if (pObject->GetName() == sName) {
            return pObject;
        }
    }
    return nullptr;
}

// Whether an object other than pObject has the name.
bool WalkFindsOtherWithName(const Scene& scene, const std::shared_ptr<SceneObject>& pObject, const std::wstring& sName)
{
    for (const std::shared_ptr<SceneObject>& pOther : scene.GetObjects()) {
        if (pOther != pObject && pOther->GetName() == sName) {
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> NamesOf(const Scene& scene)
{
    std::vector<std::wstring> v;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        v.push_back(pObject->GetName());
    }
    return v;
}

// ---- steps, as the window takes them ---------------------------------------------------------

typedef std::function<void(SceneRig&)> Step;

// What importing one mesh does: a new object, selected alone, named after
// the file, one undo step.
void ImportNamed(SceneRig& r, const std::wstring& sName)
{
    auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    r.pScene->ClearSelection();
    r.pScene->AddSceneObject(pObject, true);
    r.pScene->SetObjectName(pObject, r.pScene->MakeUniqueName(sName), false);
    r.Guard();
}

Step Import(std::wstring sName)
{
    return [=](SceneRig& r) { ImportNamed(r, sName); };
}

// The object browser's rename: a name another object has is refused.
Step Rename(size_t i, std::wstring sName)
{
    return [=](SceneRig& r) {
        r.pScene->SetObjectName(r.pScene->GetObjects().at(i), sName, true);
        r.Guard();
    };
}

Step Remove(size_t i)
{
    return [=](SceneRig& r) {
        const std::shared_ptr<SceneObject> pObject = r.pScene->GetObjects().at(i);
        r.pScene->RemoveSceneObject(pObject);
        r.Guard();
    };
}

void Undo(SceneRig& r) { r.pHistory->Undo(false); }
void Redo(SceneRig& r) { r.pHistory->Redo(false); }
void ClearScene(SceneRig& r) { r.pScene->Clear(); }

// Saving the scene and opening it again.
void StoreAndRestore(SceneRig& r)
{
    auto pStore = std::make_shared<SceneArchive>();
    r.pScene->Store(pStore);
    r.pScene->Clear();
    ASSERT_TRUE(r.pScene->Restore(pStore));
}

// Appending the scene's own file to it.
void AppendItself(SceneRig& r)
{
    auto pStore = std::make_shared<SceneArchive>();
    r.pScene->Store(pStore);
    ASSERT_TRUE(r.pScene->AppendFromArchive(pStore));
}

// ---- the table ---------------------------------------------------------------------------------

struct NameCase
{
    const char* pName;
    std::vector<Step> vSteps;
    std::vector<std::wstring> vNames;  // of the objects, in list order, after the steps
    std::wstring sProbe;               // then MakeUniqueName of this
    std::wstring sProbeResult;
    // Read objects come in the byte order of their keys, which hold their IDs.
    bool bInAnyOrder = false;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.pName; }

class SceneNamesTableTest : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(SceneNamesTableTest, GivesTheNamesOfTheRule)
{
    const NameCase& c = GetParam();
    SceneRig rig;
    for (const Step& step : c.vSteps) {
        step(rig);
    }
    std::vector<std::wstring> vExpected = c.vNames;
    std::vector<std::wstring> vNames = NamesOf(*rig.pScene);
    if (c.bInAnyOrder) {
        std::sort(vExpected.begin(), vExpected.end());
        std::sort(vNames.begin(), vNames.end());
    }
    EXPECT_EQ(vExpected, vNames);
    EXPECT_EQ(c.sProbeResult, rig.pScene->MakeUniqueName(c.sProbe));
}

const NameCase kNameCases[] = {
    {"CollisionsCountUp", {Import(L"s.stl"), Import(L"s.stl"), Import(L"s.stl"), Import(L"s.stl")},
     {L"s.stl", L"s.stl (1)", L"s.stl (2)", L"s.stl (3)"}, L"s.stl", L"s.stl (4)"},
    {"AFreeNameStaysAsItIs", {Import(L"A (1)"), Import(L"B")}, {L"A (1)", L"B"}, L"A", L"A"},
    {"ExistingSuffixesAreSkipped", {Import(L"A (1)"), Import(L"A"), Import(L"A"), Import(L"A (2)")},
     {L"A (1)", L"A", L"A (2)", L"A (2) (1)"}, L"A", L"A (3)"},
    {"ASuffixedNameGetsASecondSuffix", {Import(L"A (1)"), Import(L"A (1)")}, {L"A (1)", L"A (1) (1)"}, L"A (1)",
     L"A (1) (2)"},
    {"NamesThatOnlyLookNumberedTakeNoNumber",
     {Import(L"A"), Import(L"A (01)"), Import(L"A(1)"), Import(L"A (1x)"), Import(L"A  (1)"), Import(L"A")},
     {L"A", L"A (01)", L"A(1)", L"A (1x)", L"A  (1)", L"A (1)"}, L"A", L"A (2)"},
    {"ARemovedNumberIsGivenAgain", {Import(L"A"), Import(L"A"), Import(L"A"), Remove(1), Import(L"A")},
     {L"A", L"A (2)", L"A (1)"}, L"A", L"A (3)"},
    {"ARemovedBaseIsGivenAgain", {Import(L"A"), Import(L"A"), Remove(0), Import(L"A")}, {L"A (1)", L"A"}, L"A",
     L"A (2)"},
    {"UndoOfAnAddThenANewAdd", {Import(L"A"), Import(L"A"), Import(L"A"), Undo, Undo, Import(L"A")},
     {L"A", L"A (1)"}, L"A", L"A (2)"},
    {"UndoOfARemovalTakesTheNumberBack",
     {Import(L"A"), Import(L"A"), Import(L"A"), Remove(1), Undo}, {L"A", L"A (2)", L"A (1)"}, L"A", L"A (3)"},
    {"RedoOfAnAddKeepsItsName", {Import(L"A"), Import(L"A"), Undo, Redo}, {L"A", L"A (1)"}, L"A", L"A (2)"},
    {"ARenameFreesTheOldName", {Import(L"A"), Import(L"A"), Import(L"A"), Rename(1, L"B"), Import(L"A")},
     {L"A", L"B", L"A (2)", L"A (1)"}, L"A", L"A (3)"},
    {"ARenameTakesTheNewName", {Import(L"A"), Import(L"B"), Rename(1, L"A (1)"), Import(L"A")},
     {L"A", L"A (1)", L"A (2)"}, L"B", L"B"},
    {"ARefusedRenameChangesNothing", {Import(L"A"), Import(L"A"), Rename(1, L"A"), Import(L"A")},
     {L"A", L"A (1)", L"A (2)"}, L"A", L"A (3)"},
    {"UndoOfARenameTakesTheOldNameBack", {Import(L"A"), Import(L"A"), Rename(1, L"B"), Undo, Import(L"A")},
     {L"A", L"A (1)", L"A (2)"}, L"B", L"B"},
    {"AClearedSceneHasEveryNameFree", {Import(L"A"), Import(L"A"), ClearScene, Import(L"A")}, {L"A"}, L"A",
     L"A (1)"},
    {"AReadSceneKeepsItsNames", {Import(L"A"), Import(L"A"), Import(L"A"), Remove(1), StoreAndRestore},
     {L"A", L"A (2)"}, L"A", L"A (1)", true},
    {"AnAppendedSceneAddsItsNamesAgain", {Import(L"A"), Import(L"A"), AppendItself},
     {L"A", L"A (1)", L"A", L"A (1)"}, L"A", L"A (2)", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SceneNamesTableTest, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.pName); });

// ---- seeded random sequences ------------------------------------------------------------------

const std::wstring kNamePool[] = {L"A", L"A (1)", L"A (2)", L"A (3)", L"A (1) (1)", L"A (01)", L"B", L"B (1)"};

// Compares every name answer of the scene with the walk.
void CheckNames(const Scene& scene, const std::string& sWhere)
{
    for (const std::wstring& sName : kNamePool) {
        ASSERT_EQ(WalkedUniqueName(scene, sName), scene.MakeUniqueName(sName)) << sWhere;
        ASSERT_EQ(WalkedFirstWithName(scene, sName), scene.FindObjectByName(sName)) << sWhere;
    }
}

TEST(SceneNamesRandomTest, EveryAnswerMatchesTheWalk)
{
    for (uint32_t nSeed = 1; nSeed <= 30; ++nSeed) {
        std::mt19937 random(nSeed);
        auto draw = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
        SceneRig rig;
        Scene& scene = *rig.pScene;
        for (int nStep = 0; nStep < 120; ++nStep) {
            const size_t nObjects = scene.GetObjects().size();
            const size_t nKind = draw(20);
            const std::string sWhere = "seed " + std::to_string(nSeed) + " step " + std::to_string(nStep) +
                                       " kind " + std::to_string(nKind);
            if (nKind < 8 || nObjects == 0) {
                ImportNamed(rig, kNamePool[draw(4) == 0 ? draw(std::size(kNamePool)) : 0]);
            } else if (nKind < 11) {
                const std::shared_ptr<SceneObject> pObject = scene.GetObjects()[draw(nObjects)];
                const std::wstring sName = kNamePool[draw(std::size(kNamePool))];
                const bool bUnique = draw(3) != 0;
                const bool bExpected = !(bUnique && WalkFindsOtherWithName(scene, pObject, sName));
                ASSERT_EQ(bExpected, scene.SetObjectName(pObject, sName, bUnique)) << sWhere;
                rig.Guard();
            } else if (nKind < 13) {
                Remove(draw(nObjects))(rig);
            } else if (nKind < 16) {
                Undo(rig);
            } else if (nKind < 18) {
                Redo(rig);
            } else if (nKind == 18) {
                // The same object listed twice, as AddSceneObject allows.
                const std::shared_ptr<SceneObject> pObject = scene.GetObjects()[draw(nObjects)];
                scene.AddSceneObject(pObject, false);
                rig.Guard();
            } else if (draw(4) == 0) {
                ClearScene(rig);
            } else {
                draw(2) == 0 ? StoreAndRestore(rig) : AppendItself(rig);
            }
            CheckNames(scene, sWhere);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

// ---- many objects --------------------------------------------------------------------------------

using testsupport::ProcessSeconds;

// An ASCII STL of many solids is imported as that many objects, each named
// after the file. Each name used to be found by trying " (1)", " (2)", ...
// with a walk over every object's name: 10,000 objects would have taken
// hours. Bound: twenty times what the loop takes under the sanitizers (1.9 s
// of processor time on a loaded machine).
TEST(SceneNamesTimeTest, TenThousandImportedObjectsAreNamedInProportion)
{
    constexpr int n = 10000;
    constexpr double kBoundSeconds = 40.0;
    SceneRig rig;
    const double fStart = ProcessSeconds();
    for (int i = 0; i < n; ++i) {
        ImportNamed(rig, L"s.stl");
        if (i % 100 == 0 && ProcessSeconds() - fStart > kBoundSeconds) {
            FAIL() << "only " << i << " objects named within " << kBoundSeconds << " s of processor time";
        }
    }
    EXPECT_LT(ProcessSeconds() - fStart, kBoundSeconds);
    const Scene::ObjectList& vObjects = rig.pScene->GetObjects();
    ASSERT_EQ(static_cast<size_t>(n), vObjects.size());
    EXPECT_EQ(L"s.stl", vObjects[0]->GetName());
    for (int i = 1; i < n; ++i) {
        ASSERT_EQ(L"s.stl (" + std::to_wstring(i) + L")", vObjects[i]->GetName());
    }
    EXPECT_EQ(L"s.stl (" + std::to_wstring(n) + L")", rig.pScene->MakeUniqueName(L"s.stl"));
}

}  // namespace
}  // namespace test
}  // namespace fc
