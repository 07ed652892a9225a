// Combine, separate, duplicate, close cracks and separate shells, end to end
// through the tool manager as the main window starts them: which object
// keeps what, the names the new objects get, the UV layers and materials they
// carry, where linked pivots go, and that one undo brings the scene back
// exactly and redo repeats the step.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EditTools/CombineTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "Core/ToolInitializer.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SeparateTool.h"
#include "EditTools/WeldCracksTool.h"
#include "CancellingProgressDisplay.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace fc {
namespace test {
namespace {

typedef Wm4::Vector3f V3;

// Adds the five object tools and the helpers the tests below share to ShellRig. Each helper that
// changes the scene ends with an interaction guard, so the setup and the tool's own step are
// undone separately. That is why a State() taken just before Start() is what a single Undo has to
// bring back.
struct ObjectToolRig : ShellRig
{
    ObjectToolRig()
    {
        // Start() hands the manager nothing but a type id, so each tool needs its builder
        // registered under that id before a test can start it.
        RegisterBuilder(CombineTool::TypeID, std::make_shared<CombineToolBuilder>());
        RegisterBuilder(SeparateTool::TypeID, std::make_shared<SeparateToolBuilder>());
        RegisterBuilder(DuplicateSOTool::TypeID, std::make_shared<DuplicateSOToolBuilder>());
        RegisterBuilder(WeldCracksTool::TypeID, std::make_shared<WeldCracksToolBuilder>());
        RegisterBuilder(SeparateShellsTool::TypeID, std::make_shared<SeparateShellsToolBuilder>());
    }

    /// Adds the object under the name, unselected, as one undo step.
    template <class T>
    std::shared_ptr<T> Add(const std::shared_ptr<T>& pObject, const std::wstring& sName)
    {
        pScene->AddSceneObject(pObject, false);
        // With an empty name the rename is skipped and the object keeps the name it has by then.
        if (!sName.empty()) {
            pScene->SetObjectName(pObject, sName, true);
        }
        // The guard comes after both the adding and the renaming, so that one undo takes back the
        // two together.
        pHistory->PushInteractionGuard();
        return pObject;
    }
    /// Makes the objects the selection, in order, as one undo step.
    void Select(const std::vector<std::shared_ptr<SceneObject>>& vObjects)
    {
        // Clearing first makes the selection exactly these objects in exactly this order. The
        // order matters: combine settles ties by it, and the pivot duplication test finds the
        // copies by their position in the selection.
        pScene->ClearSelection();
        for (const auto& pObject : vObjects) {
            pScene->SelectObject(pObject, false, false);
        }
        pHistory->PushInteractionGuard();
    }
    /// Starts a tool on the selection as the window does; a one-shot tool
    /// is applied at once and leaves nothing on the stack.
    void Start(int nType)
    {
        // The tool ActivateTool returns is dropped here. Tests that care about that result, or
        // that pass an initializer, call ActivateTool themselves.
        pManager->ActivateTool(static_cast<unsigned int>(nType), pScene->GetSelection(), nullptr, nullptr, false);
    }
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> vNames;
        for (const auto& pObject : pScene->GetObjects()) {
            vNames.push_back(pObject->GetName());
        }
        return vNames;
    }
    std::vector<std::wstring> SelectedNames() const
    {
        std::vector<std::wstring> vNames;
        for (const auto& pObject : pScene->GetSelection()) {
            vNames.push_back(pObject->GetName());
        }
        return vNames;
    }
    std::shared_ptr<MeshSO> MeshNamed(const std::wstring& sName) const
    {
        // An object of that name that is not a mesh also comes out as null, because the dynamic
        // cast fails.
        return std::dynamic_pointer_cast<MeshSO>(pScene->FindObjectByName(sName));
    }
    /// Everything one undo must bring back: the objects' contents by id,
    /// their names and which are selected (objects put back by undo join
    /// the end of the scene's lists, so the orders are left out).
    std::string State() const
    {
        // Contents are keyed by object id, so an object that came back equal but under another id
        // would still make the strings differ.
        std::string s;
        for (const auto& entry : ObjectContentStates(*pScene)) {
            s += std::to_string(entry.first) + "=" + entry.second + ";";
        }
        // Sorting removes the order but keeps duplicates, so two objects of the same name still
        // count twice. With objects A and B, of which B is selected, the string ends in "A,B,[B]".
        std::vector<std::wstring> vNames = Names(), vSelected = SelectedNames();
        std::sort(vNames.begin(), vNames.end());
        std::sort(vSelected.begin(), vSelected.end());
        for (const auto& sName : vNames) {
            // Each wide character is narrowed to one char, which is exact for the plain ASCII
            // names used in these tests.
            s += std::string(sName.begin(), sName.end()) + ",";
        }
        for (const auto& sName : vSelected) {
            s += "[" + std::string(sName.begin(), sName.end()) + "]";
        }
        return s;
    }
    /// Whether the history holds a node described so.
    bool HasNode(const std::string& sDescription) const
    {
        // Goes through all entries, not just up to the current position, and compares the whole
        // description. An entry or its node may be null, so both are tested before Describe() is
        // called.
        for (uint32_t k = 0; k < pHistory->GetSize(); ++k) {
            const auto pEntry = pHistory->GetEntry(k);
            if (pEntry != nullptr && pEntry->GetNode() != nullptr && pEntry->GetNode()->Describe() == sDescription) {
                return true;
            }
        }
        return false;
    }
    /// Undo, compare, redo, compare.
    void ExpectUndoRedo(const std::string& sBefore)
    {
        // The tool must have changed something, otherwise the comparisons after undo and redo
        // would prove nothing. A failed ASSERT leaves only this helper, and the calling test goes
        // on. At the end the step is redone, so a test that wants to look at the original scene
        // has to undo once more.
        const std::string sAfter = State();
        ASSERT_NE(sAfter, sBefore);
        pHistory->Undo(false);
        EXPECT_EQ(State(), sBefore);
        pHistory->Redo(false);
        EXPECT_EQ(State(), sAfter);
    }
};

// GoogleTest builds a new fixture for each TEST_F, so every such test begins with its own scene
// and an empty set of reports to check at the end.
struct ObjectToolsTest : public ::testing::Test
{
    // Runs after each TEST_F, so such a test also fails if an assertion was reported, an error
    // report was collected, or a tool is still on the stack. Tests that build a rig of their own
    // have to check that rig themselves.
    void TearDown() override
    {
        EXPECT_EQ(rig.AssertionReports(), "");
        EXPECT_TRUE(rig.pErrors->vReports.empty());
        EXPECT_EQ(rig.Stack(), "");
    }
    ObjectToolRig rig;
};

// Makes a pivot at vOrigin, linked to pParent, or a free one if pParent is null. The guard follows
// both the adding and the linking, so they form one undo step of the setup and stay out of the
// step of the tool under test.
std::shared_ptr<PivotSO> LinkedPivot(ObjectToolRig& rig, const V3& vOrigin,
                                     const std::shared_ptr<TransformableSceneObject>& pParent)
{
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(vOrigin));
    rig.pScene->AddSceneObject(pPivot, false);
    if (pParent != nullptr) {
        pPivot->SetParentSO(pParent);
    }
    rig.pHistory->PushInteractionGuard();
    return pPivot;
}

/// The ids of the object's materials, ascending.
std::vector<int32_t> MaterialIDs(const MeshSO& object)
{
    // An object without a material set and one with an empty set both give an empty list; a test
    // that must tell them apart asks for the set itself. An id present twice would appear twice,
    // so the comparisons also catch a material copied more than once.
    std::vector<int32_t> vIDs;
    if (const auto pSet = object.GetSurface()->GetMaterialSet()) {
        for (const auto& pMaterial : pSet->GetMaterials()) {
            vIDs.push_back(pMaterial->GetID());
        }
    }
    std::sort(vIDs.begin(), vIDs.end());
    return vIDs;
}

/// The grid object with one material per group id its layers use (20-23,
/// named "m20" ...).
std::shared_ptr<MeshSO> MakeTexturedGrid(unsigned n)
{
    auto pObject = MakeGridObject(n);
    // The true asks for the set to be created if the object has none, so pSet can be filled right
    // away.
    const auto pSet = pObject->GetSurface()->GetMaterialSet(true);
    for (int32_t nID = 20; nID < 24; ++nID) {
        auto pMaterial = std::make_shared<xgm::Material>();
        pMaterial->SetID(nID);
        pMaterial->SetName("m" + std::to_string(nID));
        pSet->AddMaterial(pMaterial);
    }
    return pObject;
}

// ---- combine --------------------------------------------------------------------------------

TEST_F(ObjectToolsTest, CombineKeepsTheObjectWithTheMostTrianglesFirstOnTies)
{
    struct Case {
        std::vector<unsigned> vSizes;  // grid sizes in selection order
        unsigned nKept;
    };
    // A grid of size n has 2 * n * n triangles. {2, 4, 4} gives 8, 32 and 32, so the first of the
    // two largest, index 1, is kept and ends up with 72 triangles. {3, 3, 3} is a tie of 18 each
    // and keeps index 0, while {1, 2, 3} gives 2, 8 and 18 and keeps the last.
    const Case cases[] = {{{2, 4, 4}, 1}, {{3, 3, 3}, 0}, {{5, 2, 1}, 0}, {{1, 2, 3}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.vSizes));
        // A rig per case keeps names, selection and history from one case out of the next. The
        // fixture's own rig stays unused here, so its TearDown does not see these cases and the
        // assertion reports are checked at the end of the loop.
        ObjectToolRig local;
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        unsigned nTotal = 0;
        for (unsigned n : c.vSizes) {
            vObjects.push_back(local.Add(MakeGridObject(n), L"g" + std::to_wstring(vObjects.size())));
            nTotal += 2 * n * n;
        }
        local.Select(vObjects);
        local.Start(CombineTool::TypeID);
        ASSERT_EQ(local.pScene->GetObjects().size(), 1u);
        // Compares pointers: the very object that was selected has to survive, not a new one with
        // the same contents.
        EXPECT_EQ(local.pScene->GetObjects()[0], vObjects[c.nKept]);
        const auto pKept = std::dynamic_pointer_cast<MeshSO>(vObjects[c.nKept]);
        EXPECT_EQ(pKept->GetSurface()->GetMesh()->GetTriangleCount(), nTotal);
        EXPECT_EQ(pKept->GetName(), L"g" + std::to_wstring(c.nKept));
        EXPECT_EQ(local.AssertionReports(), "");
    }
}

// The grids have 8, 32 and 18 triangles, so B is kept although it is second in the selection. A
// and C vanish into it, which means their pivots must move over to B, while the free pivot must
// stay free.
TEST_F(ObjectToolsTest, CombineMovesThePivotsAndOneUndoRestoresAllThree)
{
    const auto pA = rig.Add(MakeTexturedGrid(2), L"A");
    const auto pB = rig.Add(MakeTexturedGrid(4), L"B");
    const auto pC = rig.Add(MakeTexturedGrid(3), L"C");
    const auto pPivotA = LinkedPivot(rig, V3(0, 0, 1), pA);
    const auto pPivotC = LinkedPivot(rig, V3(0, 0, 2), pC);
    const auto pFree = LinkedPivot(rig, V3(0, 0, 3), nullptr);
    rig.Select({pA, pB, pC});
    const std::string sBefore = rig.State();

    rig.Start(CombineTool::TypeID);
    EXPECT_EQ(rig.pScene->GetObjects(),
              (Scene::ObjectList{pB, pPivotA, pPivotC, pFree}));
    EXPECT_EQ(pPivotA->GetLinkedSO(), pB);
    EXPECT_EQ(pPivotC->GetLinkedSO(), pB);
    EXPECT_EQ(pFree->GetLinkedSO(), nullptr);
    // Both UV layers came along: every triangle has its part in each layer.
    const xgm::GSurface& surface = *pB->GetSurface();
    ASSERT_EQ(surface.GetUVLayerCount(), 2u);
    for (unsigned k = 0; k < 2; ++k) {
        // GetUVLayer is not const, hence the cast. Passing false only looks the layer up, where
        // true would ask for a missing one to be made and so hide its absence.
        const xgm::UVLayerMesh& layer = *const_cast<xgm::GSurface&>(surface).GetUVLayer(k, false);
        EXPECT_EQ(layer.GetTriangleCount(), surface.GetMesh()->GetTriangleCount());
    }
    EXPECT_TRUE(rig.HasNode("[CombineTool - ActivationChanged (Activated)]"));
    EXPECT_TRUE(rig.HasNode("[CombineTool - ActivationChanged (Deactivated)]"));

    rig.ExpectUndoRedo(sBefore);
    // ExpectUndoRedo left the combination redone, so one more undo is needed before the pivots'
    // links to A and C can be checked directly.
    rig.pHistory->Undo(false);
    EXPECT_EQ(pPivotA->GetLinkedSO(), pA);
    EXPECT_EQ(pPivotC->GetLinkedSO(), pC);
    pPivotA->DetachFromParent();
    pPivotC->DetachFromParent();
}

// Two coarse boxes, the kept one without a material set (an STL file), the
// other with an empty one (an OBJ file without a library): undoing their
// combination gives the kept object's mesh back byte for byte (its id range
// included) and leaves it without a material set.
TEST_F(ObjectToolsTest, UndoingACombineGivesTheKeptMeshBackByteForByte)
{
    // A box with n divisions has 6 * 2 * n * n triangles: 12 for the small one and 48 for the
    // large one. The large one is therefore kept, although it is selected second.
    auto pSmall = MakeGridBoxObject(V3(0, 0, 0), V3(2, 1, 0.5f), 1);
    auto pLarge = MakeGridBoxObject(V3(3, 0, 0), V3(4, 1, 1), 2);
    pSmall->GetSurface()->GetMaterialSet(true);
    pLarge->GetSurface()->SetMaterialSet(nullptr);
    const auto pA = rig.Add(pSmall, L"A");
    const auto pB = rig.Add(pLarge, L"B");
    ASSERT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    rig.Select({pA, pB});
    const auto vBefore = changetest::MeshBytes(*pB->GetSurface()->GetMesh());

    rig.Start(CombineTool::TypeID);
    ASSERT_EQ(rig.pScene->GetObjects(), Scene::ObjectList{pB});
    const unsigned nCombined = pB->GetSurface()->GetMesh()->GetTriangleCount();
    EXPECT_EQ(nCombined, 12u + 48u);
    // The second round undoes a step that was itself redone, so it shows that redo leaves the step
    // fit to be undone again with the same exact result.
    for (int nCycle = 0; nCycle < 2; ++nCycle) {
        rig.pHistory->Undo(false);
        // EXPECT_TRUE on the comparison keeps a failure from printing both byte buffers in full.
        EXPECT_TRUE(changetest::MeshBytes(*pB->GetSurface()->GetMesh()) == vBefore) << "undo " << nCycle;
        EXPECT_EQ(pB->GetSurface()->GetMaterialSet(), nullptr) << "undo " << nCycle;
        rig.pHistory->Redo(false);
        EXPECT_EQ(pB->GetSurface()->GetMesh()->GetTriangleCount(), nCombined) << "redo " << nCycle;
    }
}

// Two objects are selected but only one is a mesh. The missing activation node shows that the tool
// did not start at all, which an unchanged scene alone would not tell: close cracks can leave the
// scene as it was and still record a step.
TEST_F(ObjectToolsTest, CombineNeedsTwoMeshObjectsAmongTheSelection)
{
    const auto pA = rig.Add(MakeGridObject(2), L"A");
    const auto pPivot = LinkedPivot(rig, V3(0, 0, 1), nullptr);
    rig.Select({pA, pPivot});
    const std::string sBefore = rig.State();
    rig.Start(CombineTool::TypeID);
    EXPECT_EQ(rig.State(), sBefore);
    EXPECT_FALSE(rig.HasNode("[CombineTool - ActivationChanged (Activated)]"));
}

// ---- separate -------------------------------------------------------------------------------

TEST_F(ObjectToolsTest, SeparateMakesBunnyPartThenBunnyPartOne)
{
    const auto pBunny = rig.AddSelected(MakeTexturedGrid(4));
    rig.pScene->SetObjectName(pBunny, L"Bunny", true);
    rig.pHistory->PushInteractionGuard();
    // 32 triangles for a grid of size 4, so 28 remain in the bunny once four have gone to the
    // part.
    const unsigned nTriangles = pBunny->GetSurface()->GetMesh()->GetTriangleCount();
    const std::string sBefore = rig.State();

    rig.StartOnFaces(SeparateTool::TypeID, rig.SelectFaces({0, 1, 2, 3}));
    const auto pPart = rig.MeshNamed(L"Bunny (part)");
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(rig.SelectedNames(), std::vector<std::wstring>{L"Bunny (part)"});
    EXPECT_EQ(pPart->GetSurface()->GetMesh()->GetTriangleCount(), 4u);
    EXPECT_EQ(pBunny->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles - 4);
    EXPECT_EQ(pPart->GetFilename(), "no_file");
    rig.ExpectUndoRedo(sBefore);

    // The first separation is redone at this point and the part is what is selected, so the bunny
    // has to be selected again. The name "Bunny (part)" is now taken, which is what brings out the
    // number. Triangles 10 and 11 are still in the bunny, since only 0 to 3 have left it.
    rig.Select({pBunny});
    rig.StartOnFaces(SeparateTool::TypeID, rig.SelectFaces({10, 11}));
    EXPECT_NE(rig.MeshNamed(L"Bunny (part) (1)"), nullptr);
    EXPECT_EQ(rig.SelectedNames(), std::vector<std::wstring>{L"Bunny (part) (1)"});
}

TEST_F(ObjectToolsTest, SeparateKeepsTheLayersAndOnlyTheMaterialsItsTrianglesUse)
{
    // Layer 0 puts columns 0-1 into group 20 and 2-3 into 21; layer 1 puts
    // rows 0-2 into 20 and row 3 into 21. Triangles 0-3 lie in row 0,
    // columns 0-1: they use only material 20.
    const auto pObject = rig.AddSelected(MakeTexturedGrid(4));
    rig.StartOnFaces(SeparateTool::TypeID, rig.SelectFaces({0, 1, 2, 3}));
    ASSERT_EQ(rig.pScene->GetSelection().size(), 1u);
    const auto pPart = std::dynamic_pointer_cast<MeshSO>(rig.pScene->GetSelection()[0]);
    // If nothing had been separated, the source could still be the one selected object, and the
    // checks below would then be looking at the wrong mesh.
    ASSERT_NE(pPart, pObject);
    xgm::GSurface& surface = *pPart->GetSurface();
    ASSERT_EQ(surface.GetUVLayerCount(), 2u);
    for (unsigned k = 0; k < 2; ++k) {
        EXPECT_EQ(surface.GetUVLayer(k, false)->GetTriangleCount(), 4u);
    }
    EXPECT_EQ(MaterialIDs(*pPart), std::vector<int32_t>{20});
    EXPECT_EQ(surface.GetMaterialSet()->GetMaterial(20)->GetName(), "m20");
    // Only the new part gets a reduced material set; the source keeps all four materials even
    // though triangles have left it.
    EXPECT_EQ(MaterialIDs(*pObject), (std::vector<int32_t>{20, 21, 22, 23}));
}

// ---- duplicate ------------------------------------------------------------------------------

TEST(DuplicateNamingTest, CopyNamesFollowTheTable)
{
    struct Case {
        const char* pName;
        std::vector<std::wstring> vExisting;  // names in the scene
        std::wstring sSource;
        std::wstring sCopy;
    };
    // As the rows show, a source without the word gets the plain " (copy)" first and numbers from
    // 1 once that is taken. If the source already has "(copy", closed or not, the name is cut
    // there and numbering starts at 1 with the lowest free number. So "X (copy 4)" gives "X (copy
    // 1)" and not "X (copy 5)", and "X (copy)" gives "X (copy 2)" when 1 is taken.
    const Case cases[] = {
        {"first copy", {L"X"}, L"X", L"X (copy)"},
        {"second copy", {L"X", L"X (copy)"}, L"X", L"X (copy 1)"},
        {"third copy", {L"X", L"X (copy)", L"X (copy 1)"}, L"X", L"X (copy 2)"},
        {"copy of the copy", {L"X", L"X (copy)"}, L"X (copy)", L"X (copy 1)"},
        {"copy of the copy, 1 taken", {L"X", L"X (copy)", L"X (copy 1)"}, L"X (copy)", L"X (copy 2)"},
        {"copy of a numbered copy", {L"X (copy 4)"}, L"X (copy 4)", L"X (copy 1)"},
        {"a name starting with the word", {L"(copy)"}, L"(copy)", L"(copy 1)"},
        {"a name starting with an open word", {L"(copy"}, L"(copy", L"(copy 1)"},
        {"another word", {L"Y"}, L"Y", L"Y (copy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        ObjectToolRig rig;
        for (const std::wstring& sName : c.vExisting) {
            rig.Add(MakeBoxObject(V3(0, 0, 0), V3(1, 1, 1)), sName);
        }
        // The name is worked out from the names in the scene alone, with no tool started, so plain
        // boxes will do as objects. The last argument is the word that goes into the brackets.
        EXPECT_EQ(DuplicateSOTool::MakeCopyName(*rig.pScene, c.sSource, L"copy"), c.sCopy);
    }
}

TEST_F(ObjectToolsTest, DuplicatingXThreeTimesGivesCopyCopy1Copy2)
{
    const auto pX = rig.Add(MakeGridObject(2), L"X");
    for (const wchar_t* pExpected : {L"X (copy)", L"X (copy 1)", L"X (copy 2)"}) {
        // X is selected anew each time because the tool leaves its copy selected. Without this,
        // the second round would copy the copy, and by the table above that yields the same names,
        // so the test would pass without having duplicated X three times.
        rig.Select({pX});
        rig.Start(DuplicateSOTool::TypeID);
        EXPECT_EQ(rig.SelectedNames(), std::vector<std::wstring>{pExpected});
    }
}

TEST_F(ObjectToolsTest, DuplicatingTwoObjectsSelectsOnlyTheCopiesAndUndoRemovesThem)
{
    const auto pA = rig.Add(MakeTexturedGrid(2), L"A");
    const auto pB = rig.Add(MakeGridObject(3), L"B");
    rig.Select({pA, pB});
    const std::string sBefore = rig.State();
    rig.Start(DuplicateSOTool::TypeID);
    EXPECT_EQ(rig.SelectedNames(), (std::vector<std::wstring>{L"A (copy)", L"B (copy)"}));
    // Compares the copy of A with A by content. A is the textured grid, so its UV layers and
    // materials are there to be carried over.
    EXPECT_EQ(ObjectContentStates(*rig.pScene)[rig.MeshNamed(L"A (copy)")->GetID()],
              ObjectContentStates(*rig.pScene)[pA->GetID()]);
    rig.ExpectUndoRedo(sBefore);
}

TEST_F(ObjectToolsTest, ADuplicatedPivotFollowsTheDuplicatedMesh)
{
    const auto pMesh = rig.Add(MakeGridObject(2), L"M");
    const auto pOther = rig.Add(MakeGridObject(2), L"O");
    const auto pPivot = LinkedPivot(rig, V3(0, 0, 1), pMesh);
    const auto pOtherPivot = LinkedPivot(rig, V3(0, 0, 2), pOther);
    // The pivot comes before its mesh on purpose: its copy must end up linked to the mesh's copy
    // even though the mesh is later in the selection.
    rig.Select({pPivot, pMesh, pOtherPivot});
    rig.Start(DuplicateSOTool::TypeID);
    ASSERT_EQ(rig.pScene->GetSelection().size(), 3u);
    // The pivots were added without names, so their copies are found by position: the copies are
    // selected in the order of their sources.
    const auto pPivotCopy = std::dynamic_pointer_cast<PivotSO>(rig.pScene->GetSelection()[0]);
    const auto pMeshCopy = rig.MeshNamed(L"M (copy)");
    const auto pOtherPivotCopy = std::dynamic_pointer_cast<PivotSO>(rig.pScene->GetSelection()[2]);
    ASSERT_NE(pPivotCopy, nullptr);
    ASSERT_NE(pOtherPivotCopy, nullptr);
    EXPECT_EQ(pPivotCopy->GetLinkedSO(), pMeshCopy);
    // O was not duplicated: the copy of its pivot stays with O.
    EXPECT_EQ(pOtherPivotCopy->GetLinkedSO(), pOther);
    EXPECT_EQ(pPivot->GetLinkedSO(), pMesh);

    rig.pHistory->Undo(false);
    // Undo takes the two copies out of the scene, but the pointers held here keep them alive, so
    // they are detached together with the originals.
    for (const auto& p : {pPivot, pOtherPivot, pPivotCopy, pOtherPivotCopy}) {
        p->DetachFromParent();
    }
}

// ---- close cracks ---------------------------------------------------------------------------

/// Two triangles over the edge (0,0,0)-(1,0,0), each with its own copy of
/// the edge's vertices; the second one's copies are moved by vOffset, and with
/// bFolded it lies on top of the first, facing the other way.
std::shared_ptr<MeshSO> MakeCrackedPair(const V3& vOffset, bool bFolded)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned a = mesh.AppendVertex(V3(0, 0, 0));
    const unsigned b = mesh.AppendVertex(V3(1, 0, 0));
    const unsigned c = mesh.AppendVertex(V3(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    const unsigned a2 = mesh.AppendVertex(V3(0, 0, 0) + vOffset);
    const unsigned b2 = mesh.AppendVertex(V3(1, 0, 0) + vOffset);
    if (bFolded) {
        const unsigned c2 = mesh.AppendVertex(V3(0, 1, 0));
        // The edge runs from b2 to a2, against the first triangle's a to b. With the third corner
        // on the same side as c, the normal points along -z while the first triangle's points
        // along +z.
        mesh.AppendTriangle(b2, a2, c2);
    } else {
        const unsigned d = mesh.AppendVertex(V3(0.5f, -1, 0));
        // With d on the other side of the edge, running it backwards gives both triangles a normal
        // along +z, as in a properly oriented surface that was cut open along the edge.
        mesh.AppendTriangle(b2, a2, d);
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

TEST(CloseCracksTest, OnlyCoincidentVerticesWithAgreeingNormalsAreJoined)
{
    struct Case {
        const char* pName;
        V3 vOffset;
        bool bFolded;
        unsigned nVertices;  // after the weld
    };
    // Both triangles start with three vertices of their own, six in all. Joining the two pairs on
    // the edge leaves four. An offset of 1e-6 still gives different float coordinates, so nothing
    // is joined. In the folded case all three pairs coincide, but their normals are opposite and
    // the six remain.
    const Case cases[] = {
        {"coincident", V3(0, 0, 0), false, 4},
        {"1e-6 apart", V3(1e-6f, 0, 0), false, 6},
        {"opposite normals", V3(0, 0, 0), true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        ObjectToolRig rig;
        const auto pObject = rig.AddSelected(MakeCrackedPair(c.vOffset, c.bFolded));
        const std::string sBefore = rig.State();
        rig.Start(WeldCracksTool::TypeID);
        EXPECT_EQ(rig.Stack(), "");
        xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
        EXPECT_EQ(mesh.GetVertexCount(), c.nVertices);
        EXPECT_EQ(mesh.GetTriangleCount(), 2u);
        // Only the case that welds can go through ExpectUndoRedo, which demands a changed state;
        // the others must leave the state as it was.
        if (c.nVertices == 4) {
            // The shared edge is inside now.
            mesh.UpdateBoundaryFlags();
            // Vertices 0 and 1 are the ends of the shared edge. Both may still be on the boundary
            // after the weld, so the edge itself has to be asked. The conditions run from left to
            // right, so IsBoundaryEdge is reached only with a valid edge id.
            EXPECT_FALSE(mesh.IsBoundaryVertex(0) && mesh.IsBoundaryVertex(1) &&
                         mesh.FindEdge(0, 1) != xgm::IMesh::InvalidID &&
                         mesh.IsBoundaryEdge(mesh.FindEdge(0, 1)));
            rig.ExpectUndoRedo(sBefore);
        } else {
            // Nothing welded, and still one undo step of its own.
            EXPECT_EQ(rig.State(), sBefore);
            EXPECT_TRUE(rig.HasNode("[WeldCracksTool - ActivationChanged (Activated)]"));
        }
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

// Both triangles have zero area, so they have no usable normal, and the bounds are a single point
// with no extent. The tool must still cope: some vertices are joined, but neither triangle may be
// dropped.
TEST_F(ObjectToolsTest, CloseCracksOnAMeshWhoseVerticesAllCoincide)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int t = 0; t < 2; ++t) {
        const unsigned a = mesh.AppendVertex(V3(2, 2, 2));
        const unsigned b = mesh.AppendVertex(V3(2, 2, 2));
        const unsigned c = mesh.AppendVertex(V3(2, 2, 2));
        mesh.AppendTriangle(a, b, c);
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    rig.AddSelected(pObject);
    const std::string sBefore = rig.State();
    rig.Start(WeldCracksTool::TypeID);
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->GetTriangleCount(), 2u);
    // Only asks that at least one vertex was joined; how many are left is not fixed here.
    EXPECT_LT(pObject->GetSurface()->GetMesh()->GetVertexCount(), 6u);
    rig.ExpectUndoRedo(sBefore);
}

TEST_F(ObjectToolsTest, CloseCracksDoesNotStartWhileAToolIsActive)
{
    const auto pObject = rig.AddSelected(MakeCrackedPair(V3(0, 0, 0), false));
    // Selecting faces leaves a tool active, which is the condition this test needs.
    const auto pSelection = rig.SelectFaces({0});
    ASSERT_NE(pSelection, nullptr);
    EXPECT_FALSE(rig.pManager->CanActivateTool(WeldCracksTool::TypeID, nullptr));
    // Ends the active tool, as TearDown expects an empty stack. The six vertices counted
    // afterwards show that nothing was welded.
    rig.pManager->CancelAllTools(true);
    EXPECT_EQ(pObject->GetSurface()->GetMesh()->GetVertexCount(), 6u);
}

// ---- separate shells ------------------------------------------------------------------------

/// A flat rectangle of w x h at x0 as two triangles with their own vertices.
void AddRectangle(xgm::VFTriangleMesh& mesh, float x0, float w, float h)
{
    const unsigned a = mesh.AppendVertex(V3(x0, 0, 0));
    const unsigned b = mesh.AppendVertex(V3(x0 + w, 0, 0));
    const unsigned c = mesh.AppendVertex(V3(x0 + w, h, 0));
    const unsigned d = mesh.AppendVertex(V3(x0, h, 0));
    // The two triangles share a and c, which makes them one connected shell. No vertex is shared
    // between calls, so each call adds exactly one shell with the next two triangle ids.
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
}

/// Shells of the given areas side by side (each w x 1, in order), one UV
/// layer whose groups are 30 + shell index, materials 30 ... and one unused 99.
std::shared_ptr<MeshSO> MakeShells(const std::vector<float>& vAreas)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    float x = 0.0f;
    for (float fArea : vAreas) {
        AddRectangle(mesh, x, fArea, 1.0f);
        // Leaves a gap of 1 between shells. Areas 5, 9 and 2 start at x = 0, 6 and 16.
        x += fArea + 1.0f;
    }
    xgm::UVLayerMesh& layer = *pSurface->GetUVLayer(0, true);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        unsigned uv[3];
        for (int j = 0; j < 3; ++j) {
            const V3& p = mesh.GetVertexRef(pTri[j]);
            // Each triangle gets three UV vertices of its own, so no UV vertex is shared between
            // shells, or even within one.
            uv[j] = layer.AppendVertex(V3(p.X() * 0.1f, p.Y(), 0));
        }
        layer.InsertTriangle(*it, uv[0], uv[1], uv[2]);
        // The layer triangle was inserted under the id of its mesh triangle, and each shell owns
        // two consecutive ids. Triangles 0 and 1 get group 30, 2 and 3 get 31, 4 and 5 get 32.
        layer.SetTriangleGroup(*it, 30 + *it / 2);
    }
    const auto pSet = pSurface->GetMaterialSet(true);
    for (int32_t nID : std::vector<int32_t>{30, 31, 32, 99}) {
        // Leaves out materials for shells that do not exist: with two shells, 32 - 30 = 2 is not
        // below 2, so 30, 31 and 99 remain. The list provides for at most three shells.
        if (nID - 30 >= static_cast<int32_t>(vAreas.size()) && nID != 99) {
            continue;
        }
        auto pMaterial = std::make_shared<xgm::Material>();
        pMaterial->SetID(nID);
        pMaterial->SetName("s" + std::to_string(nID));
        pSet->AddMaterial(pMaterial);
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // A name other than "no_file" lets a test see that a separated shell takes over the file name
    // of its source.
    pObject->SetFilename("part.obj");
    return pObject;
}

double Area(const MeshSO& object) { return MeshUtils::ComputeArea(*object.GetSurface()->GetMesh()); }

TEST_F(ObjectToolsTest, SeparateShellsKeepsTheLargestAndNamesTheRestByArea)
{
    rig.Add(MakeGridObject(2), L"Other");
    const auto pPart = rig.Add(MakeShells({5, 9, 2}), L"Part");
    rig.Select({pPart});
    const std::string sBefore = rig.State();

    rig.Start(SeparateShellsTool::TypeID);
    // The source keeps the largest shell, area 9, and becomes shell 1; areas 5 and 2 follow as
    // shells 2 and 3 in new objects. "Other" was not selected and must stay untouched.
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Other", L"Part (shell 1)", L"Part (shell 2)",
                                                      L"Part (shell 3)"}));
    EXPECT_EQ(rig.SelectedNames(), std::vector<std::wstring>{L"Part (shell 3)"});
    EXPECT_EQ(rig.MeshNamed(L"Part (shell 1)"), pPart);
    EXPECT_DOUBLE_EQ(Area(*pPart), 9.0);
    const auto pShell2 = rig.MeshNamed(L"Part (shell 2)");
    const auto pShell3 = rig.MeshNamed(L"Part (shell 3)");
    ASSERT_NE(pShell2, nullptr);
    ASSERT_NE(pShell3, nullptr);
    EXPECT_DOUBLE_EQ(Area(*pShell2), 5.0);
    EXPECT_DOUBLE_EQ(Area(*pShell3), 2.0);
    // Each keeps the layer and exactly the material its triangles use, id unchanged.
    EXPECT_EQ(MaterialIDs(*pShell2), std::vector<int32_t>{30});
    EXPECT_EQ(MaterialIDs(*pShell3), std::vector<int32_t>{32});
    EXPECT_EQ(pShell3->GetSurface()->GetMaterialSet()->GetMaterial(32)->GetName(), "s32");
    EXPECT_EQ(pShell3->GetSurface()->GetUVLayer(0, false)->GetTriangleCount(), 2u);
    EXPECT_EQ(pShell3->GetFilename(), "part.obj");
    // The source keeps its whole material set, including the unused 99, although it is down to the
    // two triangles that use 31.
    EXPECT_EQ(MaterialIDs(*pPart), (std::vector<int32_t>{30, 31, 32, 99}));
    EXPECT_EQ(pPart->GetSurface()->GetUVLayer(0, false)->GetTriangleCount(), 2u);

    // Undo brings the triangles and the name back and removes the new objects.
    rig.ExpectUndoRedo(sBefore);
    // ExpectUndoRedo ended with the shells separated, so this undo is what brings the source back
    // whole: three shells of two triangles.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Other", L"Part"}));
    EXPECT_EQ(pPart->GetSurface()->GetMesh()->GetTriangleCount(), 6u);
}

// Every shell object's frame lies inside its own bounds (where reopening a
// saved scene would put it), also for shells far from the scene's origin.
TEST_F(ObjectToolsTest, EachSeparatedShellHasItsFrameInsideItsBounds)
{
    const auto pPart = rig.Add(MakeShells({5, 9, 2}), L"Part");
    rig.Select({pPart});
    rig.Start(SeparateShellsTool::TypeID);
    for (const std::wstring& sName : {L"Part (shell 2)", L"Part (shell 3)"}) {
        const auto pShell = rig.MeshNamed(sName);
        ASSERT_NE(pShell, nullptr);
        const Wm4::AxisAlignedBox3f box = pShell->GetSurface()->GetMesh()->GetBounds();
        const V3 vOrigin = pShell->GetFrame().GetOrigin();
        for (int i = 0; i < 3; ++i) {
            // Checks for the centre itself, which is stricter than lying inside: (2.5, 0.5, 0) for
            // shell 2 and (17, 0.5, 0) for shell 3.
            EXPECT_FLOAT_EQ(vOrigin[i], 0.5f * (box.Min[i] + box.Max[i])) << i;
        }
    }
}

// Keeps the tool a start activated (a one-shot tool's start hands none back).
struct KeepTool : ToolInitializer
{
    // A one-shot tool has finished by the time ActivateTool returns, so the pointer is taken here,
    // during activation. Holding it as a shared pointer keeps the tool alive for questions
    // afterwards.
    int32_t OnAfterActivate(const std::shared_ptr<Tool>& p) override
    {
        pTool = p;
        return Continue;
    }
    std::shared_ptr<Tool> pTool;
};

// The shells are found and copied under the progress display; its Cancel
// leaves every object, the names and the undo history as they were, and no
// tool stays open.
TEST_F(ObjectToolsTest, SeparateShellsCancelledInItsProgressWindowChangesNothing)
{
    const auto pPart = rig.Add(MakeShells({5, 9, 2}), L"Part");
    rig.Select({pPart});
    const std::string sBefore = rig.State();
    // State() covers only the scene, so the history's entries and position are recorded
    // separately; a cancelled start must not add an entry or move the position.
    const std::vector<std::string> vEntries = rig.Entries();
    const uint32_t nPosition = rig.pHistory->GetPosition();
    CancellingDisplay display;
    rig.pManager->SetProgressTrackingExecutor(&display);
    EXPECT_EQ(rig.pManager->ActivateTool(SeparateShellsTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr,
                                         false),
              nullptr);
    // The display is a local of this test, so the rig's own executor goes back in before the next
    // start and before the display is destroyed.
    rig.pManager->SetProgressTrackingExecutor(&rig.executor);
    EXPECT_EQ(display.nJobs, 1);
    EXPECT_GE(display.nReports, 1);
    EXPECT_TRUE(display.bCancellable);
    EXPECT_FALSE(display.bAnswers);
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.Names(), std::vector<std::wstring>{L"Part"});
    EXPECT_EQ(rig.State(), sBefore);
    EXPECT_EQ(rig.Entries(), vEntries);
    EXPECT_EQ(rig.pHistory->GetPosition(), nPosition);
    EXPECT_TRUE(rig.pErrors->vReports.empty());

    // Without a cancel the same start separates the shells.
    rig.Start(SeparateShellsTool::TypeID);
    // The same selection now separates normally, so the cancelled start left nothing behind that
    // blocks the next one.
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Part (shell 1)", L"Part (shell 2)", L"Part (shell 3)"}));
}

// A mesh of one shell has nothing to separate: the tool says so and leaves
// the object and its name as they were, and no tool stays open.
TEST_F(ObjectToolsTest, SeparateShellsOnOneShellChangesNothingAndSaysSo)
{
    const auto pPart = rig.Add(MakeShells({5}), L"Part");
    rig.Select({pPart});
    const std::string sBefore = rig.State();
    KeepTool kept;
    // A null result does not say why no tool stayed open, as a cancelled start returns null too.
    // The reason is read from the tool that the initializer kept.
    EXPECT_EQ(rig.pManager->ActivateTool(SeparateShellsTool::TypeID, rig.pScene->GetSelection(), &kept, nullptr,
                                         false),
              nullptr);
    const auto pTool = std::dynamic_pointer_cast<SeparateShellsTool>(kept.pTool);
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->FoundNothingToSeparate());
    EXPECT_EQ(rig.pManager->GetActiveTool(), nullptr);
    EXPECT_EQ(rig.Names(), std::vector<std::wstring>{L"Part"});
    EXPECT_EQ(rig.State(), sBefore);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

TEST_F(ObjectToolsTest, SeparatingAShellAgainAddsAnUnderscoreNumber)
{
    const auto pPart = rig.Add(MakeShells({1, 3}), L"Part (shell 2)");
    rig.Select({pPart});
    rig.Start(SeparateShellsTool::TypeID);
    // The source's name already ends in a shell number, so the new number is joined to it. The
    // shell of area 3 is second in the mesh but the largest, so it stays with the source and gets
    // "_1".
    EXPECT_EQ(rig.Names(), (std::vector<std::wstring>{L"Part (shell 2_1)", L"Part (shell 2_2)"}));
    EXPECT_DOUBLE_EQ(Area(*pPart), 3.0);
}

TEST(SeparateShellsNamingTest, ShellNamesFollowTheTable)
{
    struct Case {
        std::wstring sName;
        int k;
        std::wstring sShell;
    };
    // As the rows show, a name with a closed "(shell ...)" at its end gets "_k" before the closing
    // bracket, even if there is no number yet: "(shell)" becomes "(shell_2)". Any other name gets
    // " (shell k)" appended. An unclosed "(shell" counts as ordinary text here, unlike the open
    // word in the copy names.
    const Case cases[] = {
        {L"Part", 1, L"Part (shell 1)"},
        {L"Part", 12, L"Part (shell 12)"},
        {L"Part (shell 2)", 1, L"Part (shell 2_1)"},
        {L"Part (shell 2_1)", 3, L"Part (shell 2_1_3)"},
        {L"(shell)", 2, L"(shell_2)"},
        {L"Part (shell", 2, L"Part (shell (shell 2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeparateShellsTool::MakeShellName(c.sName, c.k), c.sShell);
    }
}

TEST_F(ObjectToolsTest, PivotsOfTheSourceFollowTheNearestShell)
{
    const auto pPart = rig.Add(MakeShells({5, 9, 2}), L"Part");
    // Shell areas 5 (x 0..5), 9 (x 6..15), 2 (x 16..18).
    const auto pOverSmall = LinkedPivot(rig, V3(17, 0.5f, 0.2f), pPart);
    const auto pOverLarge = LinkedPivot(rig, V3(10, 0.5f, 0.2f), pPart);
    // Lies below the flat shells where the other two lie above, so the side of the surface must
    // not matter. Each pivot is 0.2 from its own shell and at least 2 from the next one.
    const auto pOverFirst = LinkedPivot(rig, V3(1, 0.5f, -0.2f), pPart);
    rig.Select({pPart});
    const std::string sBefore = rig.State();
    rig.Start(SeparateShellsTool::TypeID);
    EXPECT_EQ(pOverSmall->GetLinkedSO(), rig.MeshNamed(L"Part (shell 3)"));
    // The largest shell stays in the source, so this pivot keeps its parent while the other two
    // move to the new objects.
    EXPECT_EQ(pOverLarge->GetLinkedSO(), pPart);
    EXPECT_EQ(pOverFirst->GetLinkedSO(), rig.MeshNamed(L"Part (shell 2)"));
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.State(), sBefore);
    for (const auto& p : {pOverSmall, pOverLarge, pOverFirst}) {
        EXPECT_EQ(p->GetLinkedSO(), pPart);
        p->DetachFromParent();
    }
}

TEST_F(ObjectToolsTest, AOneShellMeshIsLeftAsItIsAndKeepsItsName)
{
    const auto pPart = rig.Add(MakeShells({4}), L"Part");
    rig.Select({pPart});
    const std::string sBefore = rig.State();
    rig.Start(SeparateShellsTool::TypeID);
    EXPECT_EQ(rig.State(), sBefore);
    EXPECT_EQ(pPart->GetName(), L"Part");
}

}  // namespace
}  // namespace test
}  // namespace fc
