// The join, weld-boundaries, bridge, tube handle, smooth boundary and scripted
// test edit tools in a real tool manager: what each activation resets, the
// parameters' clamps and readings, the refusals of a wrong region count, the
// join's parameters node, the results committed on accept; and the vertex
// constraints of the smooth boundary tool's add-on with a fake owner (drags,
// snapshots, the repeated add and the drag whose constraint went away).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/StandardToolInitializers.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolStateChange.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/JoinBoundaryTool.h"
#include "EditTools/PythonMeshEditTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/VertexConstraintToolAddOn.h"
#include "GSurfaceTestUtil.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/BoundaryBridge.h"
#include "Operators/BoundaryJoiner.h"
#include "Operators/BoundaryStitcher.h"
#include "Operators/EdgeLoopSmoother.h"
#include "Operators/PythonMultiComponentMeshEdit.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/changes/SurfaceChange.h"

namespace fc {
namespace test {
namespace {

// Triangle ids, ordered and without duplicates, so an expected selection compares with == whatever
// order it was gathered in, and adding a triangle twice changes nothing.
typedef std::set<unsigned> Triangles;

// Two cups of six rows, rims facing across a gap of 0.3.
std::shared_ptr<xgm::GSurface> FacingCups()
{
    // The gap of 0.3 is repeated in CupRims, which picks its rows by the same number, and
    // ThreeRegions starts its side patch at y = 0.3. Change them together, or the selections miss
    // the rows they are meant for.
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddFacingCups(*pSurface->GetMesh(), 0.3f);
    return pSurface;
}

Triangles CupRims(const xgm::VFTriangleMesh& mesh) { return mrtest::CupRimRows(mesh, 0.3f); }

// Takes the band 0.8333 < y < 1, one sixth high like a row of a cup, on one side of the gap. The
// selection is therefore a single region, one fewer than the join and the weld accept.
Triangles OneRim(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(mesh, [](const Wm4::Vector3f& c) { return c.Y() > 1.0f - 1.0f / 6.0f && c.Y() < 1.0f; });
}

// The two rims plus a patch on the side at 0.3 < y < 0.4667, x > 0.5. The patch ends well below
// the band OneRim takes from 0.8333 up; if it touched a rim the two would merge and the region
// count would drop back to two.
Triangles ThreeRegions(const xgm::VFTriangleMesh& mesh)
{
    Triangles sel = CupRims(mesh);
    const Triangles side = mrtest::SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        return c.Y() > 0.3f && c.Y() < 0.3f + 1.0f / 6.0f && c.X() > 0.5f;
    });
    sel.insert(side.begin(), side.end());
    return sel;
}

// Starts from NaN so that a name the set does not know fails twice: here, and again in the caller,
// because NaN equals no expected value. The check is an EXPECT since gtest's ASSERT macros cannot
// be used in a function that returns a value.
float FloatOf(const ToolParameterSet& set, const char* pName)
{
    float f = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(set.GetFloatValue(pName, f)) << pName;
    return f;
}

int IntOf(const ToolParameterSet& set, const char* pName)
{
    // A value that no test here expects, so a failed read cannot pass for a real 0 or 1 in the
    // caller's comparison.
    int n = -12345;
    EXPECT_TRUE(set.GetIntValue(pName, n)) << pName;
    return n;
}

// Shared setup of the tool tests. A test calls AddObject first, then Start, which goes through a
// real face selection; Mesh() and the history helpers read the state those two leave behind.
class BoundaryToolsTest : public ::testing::Test
{
protected:
    // Face selection is registered along with the tools under test because Start activates it
    // first, and an accept or a refusal is expected to end in it.
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        Register<JoinBoundaryToolBuilder>(JoinBoundaryTool::TypeID);
        Register<StitchBoundaryToolBuilder>(StitchBoundaryTool::TypeID);
        Register<BridgeToolBuilder>(BridgeTool::TypeID);
        Register<HandleToolBuilder>(HandleTool::TypeID);
        Register<SmoothBoundaryToolBuilder>(SmoothBoundaryTool::TypeID);
        Register<PythonMeshEditToolBuilder>(PythonMeshEditTool::TypeID);
    }

    // Reserves the type's id before it registers a builder for it, the same order as for the face
    // selection above. B must be default constructible.
    template <class B>
    void Register(int nType)
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(static_cast<unsigned>(nType));
        registry.RegisterBuilder(static_cast<unsigned>(nType), std::make_shared<B>());
    }

    // Must run before Start or Mesh(), which dereference m_pObject. The surface pointer is taken
    // by value and moved on, so a caller that passes a copy, as the crack test does, can still
    // look at the surface afterwards.
    void AddObject(std::shared_ptr<xgm::GSurface> pSurface)
    {
        m_pObject = std::make_shared<MeshSO>();
        m_pObject->SetSurface(std::move(pSurface));
        m_Rig.pScene->AddSceneObject(m_pObject, true);
    }

    // Asks the object for its surface at each call, so after an accept it reads whatever surface
    // the object holds by then.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }

    // The face selection with the triangles, then the tool from it.
    template <class T>
    std::shared_ptr<T> Start(int nType, const Triangles& triangles)
    {
        // The cast yields null if the activation failed or gave some other tool. The EXPECT
        // reports that and the early return keeps the next lines from dereferencing null.
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pObject}));
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        // Set on the live selection tool before the initializer is made from it, since the tool
        // under test takes its region from that selection.
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        // Marks the last entry present just before the activation. With 10 entries the mark is 9,
        // so NewEntries returns that entry and whatever follows it, and leaves out what the
        // selection step recorded earlier.
        m_nFirstEntry = m_Rig.pHistory->GetSize() - 1;
        // Null when the activation is refused or the tool is not a T. With T = Tool, as the
        // refusal test uses it, the cast accepts any tool, so null then means that no tool came
        // back.
        return std::dynamic_pointer_cast<T>(
            m_Rig.Activate(nType, {m_pObject}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    std::vector<std::string> NewEntries() const
    {
        const std::vector<std::string> vAll = m_Rig.Entries();
        // The start is clamped to the list's length: should the history be shorter than the mark,
        // the result is empty instead of a range beginning past the end.
        return std::vector<std::string>(vAll.begin() + std::min<size_t>(m_nFirstEntry, vAll.size()), vAll.end());
    }

    // Compares whole strings, so the caller gives the entry exactly as the rig prints it, brackets
    // included.
    size_t CountEntries(const std::string& s) const
    {
        const std::vector<std::string> v = NewEntries();
        return static_cast<size_t>(std::count(v.begin(), v.end(), s));
    }

    // Null when no tool is active or the active one is not a face selection; callers assert on it
    // before they read the selection.
    std::shared_ptr<FaceSelectionTool> ActiveSelection() const
    {
        return std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.pManager->GetActiveTool());
    }

    ManagerRig m_Rig;
    std::shared_ptr<MeshSO> m_pObject;
    // Stays 0 until Start runs, in which case NewEntries returns the whole history.
    size_t m_nFirstEntry = 0;
};

// ---- Region count --------------------------------------------------------------------------

struct RefusalCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold no spaces or
    // punctuation other than the underscore.
    const char* pName;
    int nType;
    // A function instead of a finished set, because the table is built before any mesh exists; the
    // test calls it on the mesh it has just added.
    Triangles (*select)(const xgm::VFTriangleMesh&);
};

// One region and three regions for both tools, the counts on either side of the two they need, so
// neither a missing lower check nor a missing upper one would go unnoticed.
const RefusalCase kRefusals[] = {
    {"join_one_region", JoinBoundaryTool::TypeID, OneRim},
    {"join_three_regions", JoinBoundaryTool::TypeID, ThreeRegions},
    {"weld_one_region", StitchBoundaryTool::TypeID, OneRim},
    {"weld_three_regions", StitchBoundaryTool::TypeID, ThreeRegions},
};

// Takes the registered tools and helpers from the fixture and the table row from gtest's parameter
// interface, so SetUp runs anew for every row.
class BoundaryToolRefusals : public BoundaryToolsTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(BoundaryToolRefusals, OtherThanTwoRegionsReportFatal100AndKeepTheSelection)
{
    AddObject(FacingCups());
    const Triangles sel = GetParam().select(Mesh());
    // Taken before the activation, so the comparison at the end also catches a tool that changes
    // the surface and then refuses.
    const std::vector<unsigned char> before = mrtest::StoredBytes(*m_pObject->GetSurface());
    EXPECT_EQ(Start<Tool>(GetParam().nType, sel), nullptr);
    // Comparing the whole list demands exactly one report: a second message, or the same one
    // twice, fails as well.
    EXPECT_EQ(m_Rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
    // The same stack string is expected after the accept in the scripted edit test, where the tool
    // has also ended; here it shows that the refused tool was not left on the stack.
    EXPECT_EQ(m_Rig.Stack(), "2*");
    ASSERT_NE(ActiveSelection(), nullptr);
    EXPECT_EQ(ActiveSelection()->GetSelectedTriangles(), sel);
    EXPECT_EQ(mrtest::StoredBytes(*m_pObject->GetSurface()), before);
}

// The generator names tests by row, such as join_one_region, instead of by index, so a failure
// says which case broke and reordering the table renames nothing.
INSTANTIATE_TEST_SUITE_P(Selections, BoundaryToolRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.pName; });

// ---- Builders --------------------------------------------------------------------------------

// Faces selected on one object: a plain mesh object or a non-manifold one.
TEST(BoundaryToolBuilders, WeldRefusesANonManifoldObjectTheOthersTakeIt)
{
    ToolSelectionSummary plain, complex;
    for (ToolSelectionSummary* p : {&plain, &complex}) {
        // Both summaries get the same flags and counts here. They differ just in the two lines
        // after the loop, so a different answer from CanBuild can come from nothing but the kind
        // of object.
        p->stateFlags = ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection;
        p->selectedCount = 1;
        p->sceneObjectCount = 1;
        p->transformableCount = 1;
    }
    plain.meshCount = 1;
    complex.nonManifoldCount = 1;
    struct Row
    {
        const char* pName;
        std::shared_ptr<ToolBuilder> pBuilder;
        // The expected answer of CanBuild for the non-manifold summary; the plain one is expected
        // to be accepted in every row, which shows that the weld's false is not a general refusal.
        bool bComplex;
    };
    const Row rows[] = {
        {"join", std::make_shared<JoinBoundaryToolBuilder>(), true},
        {"weld", std::make_shared<StitchBoundaryToolBuilder>(), false},
        {"bridge", std::make_shared<BridgeToolBuilder>(), true},
        {"tube handle", std::make_shared<HandleToolBuilder>(), true},
        {"smooth boundary", std::make_shared<SmoothBoundaryToolBuilder>(), true},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(row.pBuilder->CanBuild(plain)) << row.pName;
        EXPECT_EQ(row.pBuilder->CanBuild(complex), row.bComplex) << row.pName;
        EXPECT_TRUE(row.pBuilder->UsesAcceptCancel()) << row.pName;
    }
}

// ---- Join ------------------------------------------------------------------------------------

TEST_F(BoundaryToolsTest, JoinRecordsItsParamsNodeAtTheSecondUpdateAndSelectsTheNewFaces)
{
    AddObject(FacingCups());
    auto pJoin = Start<JoinBoundaryTool>(JoinBoundaryTool::TypeID, CupRims(Mesh()));
    ASSERT_NE(pJoin, nullptr);
    // Checked before any explicit Update, while the node has yet to be recorded; it pairs with the
    // check that the flag is cleared after the first one.
    EXPECT_TRUE(pJoin->IsParamsNodePending());
    EXPECT_EQ(pJoin->GetTolerance(), 0.0f);
    // The join's tolerance is fixed at 0: a set value of 3 is dropped, and in keeping with that
    // the parameter set lists no names.
    pJoin->SetTolerance(3.0f);
    EXPECT_EQ(pJoin->GetTolerance(), 0.0f);
    std::string sList;
    pJoin->GetParameterSet()->ListParameters(sList);
    EXPECT_EQ(sList, "");

    // The manager's Update during activation marked the tool updated without
    // recording; the next one records the node, once.
    EXPECT_TRUE(pJoin->IsUpdated());
    EXPECT_EQ(CountEntries("[JoinBoundaryTool - ParamsChanged]"), 0u);
    pJoin->Update();
    EXPECT_EQ(CountEntries("[JoinBoundaryTool - ParamsChanged]"), 1u);
    EXPECT_FALSE(pJoin->IsParamsNodePending());
    // A repeated Update must leave the count at 1; otherwise the history would gain a node at
    // every refresh.
    pJoin->Update();
    EXPECT_EQ(CountEntries("[JoinBoundaryTool - ParamsChanged]"), 1u);

    m_Rig.pManager->AcceptActiveTool();
    // Zero boundary edges on the whole mesh means that both rims were closed, not just one of
    // them.
    EXPECT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 0);
    const auto pRestored = ActiveSelection();
    ASSERT_NE(pRestored, nullptr);
    // The test's shared pointer keeps the tool, and with it the joiner and this set, alive after
    // the accept has ended the tool.
    const std::set<unsigned>& sNew = pJoin->GetJoiner()->GetOutputTriangles();
    // Without this check two empty sets would compare equal below and a join that made nothing
    // would pass.
    ASSERT_FALSE(sNew.empty());
    EXPECT_EQ(pRestored->GetSelectedTriangles(), Triangles(sNew.begin(), sNew.end()));
}

// ---- Weld boundaries ---------------------------------------------------------------------------

TEST_F(BoundaryToolsTest, WeldToleranceResetsAtActivationAndRefusesNaN)
{
    AddObject(FacingCups());
    auto pStitch = Start<StitchBoundaryTool>(StitchBoundaryTool::TypeID, CupRims(Mesh()));
    ASSERT_NE(pStitch, nullptr);
    ToolParameterSet& set = *pStitch->GetParameterSet();
    // The rims' crack tolerance: a tenth of their shortest edge (16 slices of
    // a unit circle), above the fixed 0.00005.
    EXPECT_NEAR(FloatOf(set, IStitchBoundary::kTolerance), 0.2f * std::sin(3.14159265f / 16.0f), 1e-6f);
    EXPECT_FLOAT_EQ(pStitch->GetStitcher()->GetTolerance(), FloatOf(set, IStitchBoundary::kTolerance));
    // Goes in through the parameter set and must arrive in both the tool and the stitcher, which
    // each keep a value that the test reads separately.
    set.SetFloatValue(IStitchBoundary::kTolerance, 0.1f);
    EXPECT_FLOAT_EQ(pStitch->GetTolerance(), 0.1f);
    EXPECT_FLOAT_EQ(pStitch->GetStitcher()->GetTolerance(), 0.1f);
    // NaN is ignored and 0.1 stays, whereas the negative value further down is accepted as 0. The
    // two cases differ because NaN has no nearest valid value.
    pStitch->SetTolerance(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(pStitch->GetTolerance(), 0.1f);
    EXPECT_FLOAT_EQ(pStitch->GetStitcher()->GetTolerance(), 0.1f);
    pStitch->SetTolerance(-2.0f);
    EXPECT_EQ(pStitch->GetTolerance(), 0.0f);
    EXPECT_EQ(pStitch->GetStitcher()->GetTolerance(), 0.0f);
    // 0.3 apart: nothing is welded at 0, the open edges are all still there.
    ASSERT_TRUE(pStitch->GetStitcher()->Validate(false));
    // 32 is two rims of 16 edges.
    EXPECT_EQ(pStitch->GetStitcher()->GetOpenEdges().size(), 32u);

    // A commit with a change: one values node, then a guard.
    pStitch->Update();
    pStitch->CommitParameterChanges(true);
    EXPECT_EQ(CountEntries("[ToolParameterSet_ValuesChangedHistoryNode]"), 1u);
    // Setting the current value records nothing.
    set.BeginValuesChange();
    pStitch->SetTolerance(0.0f);
    pStitch->CommitParameterChanges(true);
    EXPECT_EQ(CountEntries("[ToolParameterSet_ValuesChangedHistoryNode]"), 1u);
}

// Two sphere halves exported 0.002 apart (60 open edges on each rim), the
// bands along the crack selected: Accept welds every rim vertex to the one
// across the crack, leaving a closed shell of the same triangles, and undo
// gives the two halves back.
TEST_F(BoundaryToolsTest, WeldBoundariesClosesACrackBetweenExportedHalves)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCrackedSphere(*pSurface->GetMesh(), 0.002f);
    AddObject(pSurface);
    // Two rims of 60 edges. Asserted first, since the zero after the weld would prove nothing if
    // the crack were not open to begin with.
    ASSERT_EQ(mrtest::CountEdges(Mesh()).nBoundaryEdges, 120);
    const std::vector<unsigned char> before = surftest::StoredBytes(*pSurface);
    const unsigned nTriangles = Mesh().GetTriangleCount();
    const unsigned nVertices = Mesh().GetVertexCount();
    auto pStitch = Start<StitchBoundaryTool>(
        StitchBoundaryTool::TypeID,
        mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f& c) { return std::fabs(c.Z()) < 2.0f; }));
    ASSERT_NE(pStitch, nullptr);
    // The default tolerance has to exceed the crack's width of 0.002, or the facing vertices would
    // not be paired; the upper bound guards against a default so wide that it could reach beyond
    // the crack.
    EXPECT_GT(pStitch->GetTolerance(), 0.002f);
    EXPECT_LT(pStitch->GetTolerance(), 0.2f);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(m_Rig.pErrors->vReports.empty());
    const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
    EXPECT_EQ(counts.nBoundaryEdges, 0);
    EXPECT_EQ(counts.nNonManifoldEdges, 0);
    EXPECT_TRUE(mrtest::MeshIsSound(Mesh()));
    EXPECT_EQ(Mesh().GetTriangleCount(), nTriangles);
    // Sixty pairs of rim vertices become sixty single vertices, so 60 go away while the triangle
    // count stays the same.
    EXPECT_EQ(Mesh().GetVertexCount(), nVertices - 60);
    // The returned face selection, then the weld.
    m_Rig.pHistory->Undo(false);
    m_Rig.pHistory->Undo(false);
    // Compares the stored bytes, which is stricter than counts: a mesh of the same size with moved
    // or reordered data would fail.
    EXPECT_EQ(surftest::StoredBytes(*pSurface), before);
}

// ---- Bridge and tube handle ---------------------------------------------------------------------

TEST_F(BoundaryToolsTest, BridgeKeepsRefineAsGivenAndReadsItsIntegerFlip)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddFacingSheets(*pSurface->GetMesh());
    AddObject(pSurface);
    // One block of triangles from each sheet, joined into one set, which gives the bridge its two
    // regions.
    const Triangles facing = mrtest::Union(mrtest::SheetBlock(0, 1, 2, 3, 3), mrtest::SheetBlock(1, 1, 2, 0, 0));
    auto pBridge = Start<BridgeTool>(BridgeTool::TypeID, facing);
    ASSERT_NE(pBridge, nullptr);
    ToolParameterSet& set = *pBridge->GetParameterSet();
    EXPECT_FLOAT_EQ(FloatOf(set, TwoRegionEditTool::kRefine), 0.5f);
    EXPECT_EQ(IntOf(set, TwoRegionEditTool::kFlip), 0);
    EXPECT_EQ(FloatOf(set, TwoRegionEditTool::kSmooth), 0.0f);

    // The parameter keeps 2 as given while the operator's own refine stops at 1. The two are read
    // separately because a clamp in the parameter would show the user another number than was
    // typed.
    set.SetFloatValue(TwoRegionEditTool::kRefine, 2.0f);
    EXPECT_FLOAT_EQ(FloatOf(set, TwoRegionEditTool::kRefine), 2.0f);
    EXPECT_FLOAT_EQ(pBridge->GetBridge()->GetRefine(), 1.0f);
    // The bridge's flip is an integer parameter; 5 turns it on and reads back as 1, not as 5.
    set.SetIntValue(TwoRegionEditTool::kFlip, 5);
    EXPECT_EQ(IntOf(set, TwoRegionEditTool::kFlip), 1);
    EXPECT_TRUE(pBridge->GetBridge()->GetFlip());
    // "smooth" reaches no operator setting.
    const unsigned nStamp = pBridge->GetBridge()->GetEditTimestamp();
    // Computes the result first, so the check after the change of "smooth" can show that the
    // computed edit was not invalidated.
    ASSERT_TRUE(pBridge->GetBridge()->Validate(false));
    const unsigned nComputed = pBridge->GetBridge()->GetEditTimestamp();
    set.SetFloatValue(TwoRegionEditTool::kSmooth, 0.7f);
    EXPECT_FLOAT_EQ(pBridge->GetSmooth(), 0.7f);
    EXPECT_TRUE(pBridge->GetBridge()->IsEditComputed());
    EXPECT_GE(nComputed, nStamp);

    m_Rig.pManager->AcceptActiveTool();
    ASSERT_NE(ActiveSelection(), nullptr);
    const std::set<unsigned>& sBand = pBridge->GetBridge()->GetOutputTriangles();
    ASSERT_FALSE(sBand.empty());
    EXPECT_EQ(ActiveSelection()->GetSelectedTriangles(), Triangles(sBand.begin(), sBand.end()));
    // Inactive now: a value is dropped.
    pBridge->SetRefine(0.25f);
    EXPECT_FLOAT_EQ(pBridge->GetRefine(), 2.0f);
}

TEST_F(BoundaryToolsTest, HandleFlipIsAFlagAndEachActivationResets)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddTorus(*pSurface->GetMesh());
    AddObject(pSurface);
    auto pHandle = Start<HandleTool>(HandleTool::TypeID, mrtest::TorusInnerDisks());
    ASSERT_NE(pHandle, nullptr);
    ToolParameterSet& set = *pHandle->GetParameterSet();
    // The handle takes the same name, kFlip, as a boolean, where the bridge takes it as an
    // integer.
    set.SetBooleanValue(TwoRegionEditTool::kFlip, true);
    set.SetFloatValue(TwoRegionEditTool::kRefine, -1.0f);
    EXPECT_TRUE(pHandle->GetFlip());
    EXPECT_FLOAT_EQ(pHandle->GetRefine(), -1.0f);
    // The lower end of the clamp: -1 stays in the parameter and the operator gets 0.
    EXPECT_EQ(pHandle->GetTwoRegionOperator()->GetRefine(), 0.0f);
    // Both values are off their defaults when the tool is cancelled, so the second activation
    // would show any that were carried over.
    m_Rig.pManager->CancelActiveTool();
    auto pAgain = Start<HandleTool>(HandleTool::TypeID, mrtest::TorusInnerDisks());
    ASSERT_NE(pAgain, nullptr);
    EXPECT_FALSE(pAgain->GetFlip());
    EXPECT_FLOAT_EQ(pAgain->GetRefine(), 0.5f);
}

// ---- Smooth boundary ----------------------------------------------------------------------------

TEST_F(BoundaryToolsTest, SmoothBoundaryKeepsIterationsAsGivenWhileTheSmootherClampsThem)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    mrtest::AddGrid(*pSurface->GetMesh(), 14, 0.3f);
    AddObject(pSurface);
    auto pTool = Start<SmoothBoundaryTool>(SmoothBoundaryTool::TypeID, mrtest::Block(14, 4, 9, 4, 9));
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    struct Row
    {
        int nSet;
        int nOperator;
    };
    // A negative count means the maximum, not the minimum: -1 gives 1000 while 0 gives 1. Above
    // the range, 5000 gives 1000, and 12 passes unchanged; the parameter reads back the given
    // number in all four rows.
    for (const Row& row : {Row{-1, 1000}, Row{0, 1}, Row{5000, 1000}, Row{12, 12}}) {
        set.SetIntValue(ISmoothBoundary::kIterations, row.nSet);
        EXPECT_EQ(IntOf(set, ISmoothBoundary::kIterations), row.nSet);
        EXPECT_EQ(pTool->GetSmoother()->GetIterations(), row.nOperator) << row.nSet;
    }
    // Moves three more parameters off their defaults, after the loop has left iterations at 12, so
    // that the reset below has something to undo.
    set.SetFloatValue(ISmoothBoundary::kSmoothness, 0.9f);
    set.SetBooleanValue(ISmoothBoundary::kPreserveGroupBorders, false);
    set.SetIntValue(ISmoothBoundary::kExpandLoops, 5);
    pTool->ResetToDefaults();
    EXPECT_FLOAT_EQ(pTool->GetSmoothness(), 0.5f);
    EXPECT_FLOAT_EQ(pTool->GetPreserveShape(), 0.5f);
    EXPECT_EQ(pTool->GetIterations(), 30);
    EXPECT_EQ(pTool->GetExpandLoops(), 2);
    EXPECT_FALSE(pTool->GetPreserveBoundary());
    EXPECT_TRUE(pTool->GetPreserveGroupBorders());
    EXPECT_FALSE(pTool->GetProjectToTarget());
    EXPECT_EQ(pTool->GetSmoother()->GetExpandLoops(), 2);
    // A radius of 0 finds nothing even at the vertex's exact position; the same point with 0.1
    // finds it.
    EXPECT_EQ(pTool->FindConstraintVertex(Mesh().GetVertexRef(mrtest::GridVertex(14, 4, 4)), 0.0f),
              xgm::IMesh::InvalidID);
    EXPECT_EQ(pTool->FindConstraintVertex(Mesh().GetVertexRef(mrtest::GridVertex(14, 4, 4)), 0.1f),
              mrtest::GridVertex(14, 4, 4));

    const Triangles sel = mrtest::Block(14, 4, 9, 4, 9);
    m_Rig.pManager->AcceptActiveTool();
    ASSERT_NE(ActiveSelection(), nullptr);
    EXPECT_EQ(ActiveSelection()->GetSelectedTriangles(), sel);
}

// ---- The scripted test edit ---------------------------------------------------------------------

TEST_F(BoundaryToolsTest, TestEditPushesEachRegionOutByItsOwnMeanEdgeLength)
{
    // Two flat grids, cells of 1 and of 0.25, facing +z.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    mrtest::AddGrid(mesh, 6, 0.0f);
    // Taken before the small grid is appended: its vertices follow the large grid's, so vertex v
    // of the small grid becomes nFirst + v in the combined mesh.
    const unsigned nFirst = mesh.GetMaxVertexID();
    xgm::VFTriangleMesh small;
    mrtest::AddGrid(small, 6, 0.0f);
    for (unsigned v = 0; v < small.GetMaxVertexID(); ++v) {
        // Scaling by 0.25 gives the second region its own mean edge length, and the shift by 10 in
        // x keeps the two grids apart so that they count as separate regions.
        mesh.AppendVertex(small.GetVertexRef(v) * 0.25f + Wm4::Vector3f(10.0f, 0.0f, 0.0f));
    }
    for (auto it = small.TrianglesBegin(); it != small.TrianglesEnd(); ++it) {
        const unsigned* t = small.GetTriangle(*it);
        mesh.AppendTriangle(t[0] + nFirst, t[1] + nFirst, t[2] + nFirst);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    AddObject(pSurface);
    // Copies of the positions, since the mesh read after the accept is the edited one.
    std::vector<Wm4::Vector3f> vBefore;
    for (unsigned v = 0; v < Mesh().GetMaxVertexID(); ++v) {
        vBefore.push_back(Mesh().GetVertexRef(v));
    }
    Triangles sel = mrtest::Block(6, 2, 3, 2, 3);
    for (unsigned t : mrtest::Block(6, 2, 3, 2, 3)) {
        // The first grid has 6 x 6 cells of two triangles, 72 in all, so t + 72 is the same
        // triangle in the small grid.
        sel.insert(t + 72u);
    }
    auto pTool = Start<PythonMeshEditTool>(PythonMeshEditTool::TypeID, sel);
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetScriptEdit()->GetOpROIs().size(), 2u);
    const float fLarge = pTool->GetScriptEdit()->GetOpROIs()[0].fAvgEdgeLength;
    const float fSmall = pTool->GetScriptEdit()->GetOpROIs()[1].fAvgEdgeLength;
    // The scale carries over to the mean edge length. If one average were taken over both regions,
    // the two values would be equal and this would fail.
    EXPECT_NEAR(fSmall, fLarge * 0.25f, 1e-5f);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(m_Rig.Stack(), "2*");
    // The centre vertex of each block rose by its region's mean edge length.
    const unsigned vLarge = mrtest::GridVertex(6, 3, 3);
    const unsigned vSmall = nFirst + mrtest::GridVertex(6, 3, 3);
    struct Probe
    {
        unsigned vID;
        float fRise;
    };
    for (const Probe& p : {Probe{vLarge, fLarge}, Probe{vSmall, fSmall}}) {
        Wm4::Vector3f vNow(0, 0, 0);
        bool bFound = false;
        // Looks the vertex up by x and y instead of by id, so the test does not depend on the edit
        // keeping ids. The push is along z and leaves x and y alone, and the closest grid spacing,
        // 0.25, is far above the 1e-5 allowed.
        for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
            const Wm4::Vector3f& q = Mesh().GetVertexRef(*it);
            if (std::fabs(q.X() - vBefore[p.vID].X()) < 1e-5f && std::fabs(q.Y() - vBefore[p.vID].Y()) < 1e-5f) {
                vNow = q;
                bFound = true;
            }
        }
        ASSERT_TRUE(bFound);
        EXPECT_NEAR(vNow.Z() - vBefore[p.vID].Z(), p.fRise, 1e-4f);
    }
}

// ---- Vertex constraints, with a fake owner ----------------------------------------------------------

// Keeps its pins in a map; any vertex below 100 may be pinned.
class FakeConstraintOwner : public Tool, public VertexConstraintToolAddOn
{
public:
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    // Gives null unless a shared pointer owns the object, so owners have to be made with
    // make_shared.
    std::shared_ptr<Tool> GetConstraintTool() override { return weak_from_this().lock(); }
    unsigned FindConstraintVertex(const Wm4::Vector3f&, float) override { return xgm::IMesh::InvalidID; }
    bool AddVertexConstraint(unsigned vID, const Wm4::Vector3f& p) override
    {
        if (vID >= 100) {
            return false;
        }
        // Assigns, so a second add for the same vertex replaces the place; MoveVertexConstraint
        // relies on this.
        m_Pins[vID] = p;
        return true;
    }
    // Answers true even for a vertex without a pin, so a refusal to remove an unknown constraint
    // has to come from the add-on itself.
    bool RemoveVertexConstraint(unsigned vID) override
    {
        m_Pins.erase(vID);
        return true;
    }
    bool MoveVertexConstraint(unsigned vID, const Wm4::Vector3f& p) override { return AddVertexConstraint(vID, p); }
    bool GetVertexConstraint(unsigned vID, xgm::Frame3f& frame) override
    {
        const auto it = m_Pins.find(vID);
        if (it == m_Pins.end()) {
            return false;
        }
        frame.SetOrigin(it->second);
        return true;
    }

    // Public so that tests can compare the owner's state with the add-on's directly.
    std::map<unsigned, Wm4::Vector3f> m_Pins;
};

class FakeConstraintOwnerBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    // Accepts any selection, which lets the fixture activate the owner without a scene object.
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool = std::make_shared<FakeConstraintOwner>();
        pTool->SetToolManager(pManager);
    }
};

class ConstraintAddOnTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Rig.pManager->GetToolRegistry()->ReserveID(kOwnerType);
        m_Rig.pManager->GetToolRegistry()->RegisterBuilder(kOwnerType, std::make_shared<FakeConstraintOwnerBuilder>());
        m_pOwner = std::dynamic_pointer_cast<FakeConstraintOwner>(m_Rig.Activate(kOwnerType));
        ASSERT_NE(m_pOwner, nullptr);
        // The three handlers write to one list, so a test checks the order across kinds of signal
        // as well as their number.
        m_pOwner->GetConstraintAddedSignal().Connect([this](std::shared_ptr<Tool>, unsigned v) {
            m_vSignals.push_back("added " + std::to_string(v));
        });
        m_pOwner->GetConstraintRemovedSignal().Connect([this](std::shared_ptr<Tool>, unsigned v) {
            m_vSignals.push_back("removed " + std::to_string(v));
        });
        m_pOwner->GetConstraintMovedSignal().Connect(
            [this](std::shared_ptr<Tool>, unsigned v, xgm::Frame3f, xgm::Frame3f) {
                m_vSignals.push_back("moved " + std::to_string(v));
            });
        m_Rig.pHistory->PushInteractionGuard();
    }

    // Counts over the rig's whole history, unlike CountEntries above, which starts at a mark.
    size_t Count(const std::string& sChange) const
    {
        const std::vector<std::string> v = m_Rig.Entries();
        return static_cast<size_t>(std::count(v.begin(), v.end(), "[ToolStateChanged - " + sChange + "]"));
    }

    // Reads the add-on's record, not the owner's map; tests that check both would notice if an
    // undo restored just one of them.
    Wm4::Vector3f Stored(unsigned v)
    {
        xgm::Frame3f frame;
        EXPECT_TRUE(m_pOwner->GetConstraint(v, frame));
        return frame.GetOrigin();
    }

    static constexpr unsigned kOwnerType = 901;  // a fake owner's type, not a real tool's id
    ManagerRig m_Rig;
    std::shared_ptr<FakeConstraintOwner> m_pOwner;
    std::vector<std::string> m_vSignals;
};

TEST_F(ConstraintAddOnTest, AOneUnitDragIsOneMoveWhoseUndoRestoresTheStart)
{
    const Wm4::Vector3f start(1, 2, 3), end(2, 2, 3);
    ASSERT_TRUE(m_pOwner->AddConstraint(7, start));
    EXPECT_EQ(Count("AddRemoveVertexConstraintChange"), 1u);
    ASSERT_TRUE(m_pOwner->BeginInteractiveUpdate(7));
    EXPECT_TRUE(m_pOwner->MoveConstraint(7, Wm4::Vector3f(1.5f, 2, 3)));
    EXPECT_TRUE(m_pOwner->MoveConstraint(7, end));
    // The moves inside the drag reach the owner and send signals, but the history waits for the
    // end of the drag.
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 0u);
    EXPECT_TRUE(m_pOwner->EndInteractiveUpdate(7));
    EXPECT_FALSE(m_pOwner->IsInInteractiveUpdate());
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 1u);
    EXPECT_EQ(m_vSignals, (std::vector<std::string>{"added 7", "moved 7", "moved 7"}));

    m_Rig.pHistory->Undo(false);
    // Back at (1, 2, 3), the place before the drag, and not at the intermediate (1.5, 2, 3).
    EXPECT_EQ(m_pOwner->m_Pins.at(7), start);
    EXPECT_EQ(Stored(7), start);
    m_Rig.pHistory->Redo(false);
    EXPECT_EQ(Stored(7), end);
    // Nothing was recorded while undoing and redoing.
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 1u);
}

TEST_F(ConstraintAddOnTest, ADragEndingWhereItBeganRecordsNothing)
{
    ASSERT_TRUE(m_pOwner->AddConstraint(7, Wm4::Vector3f(0, 0, 0)));
    ASSERT_TRUE(m_pOwner->BeginInteractiveUpdate(7));
    m_pOwner->MoveConstraint(7, Wm4::Vector3f(1, 0, 0));
    m_pOwner->MoveConstraint(7, Wm4::Vector3f(0, 0, 0));
    // False although the constraint did move meanwhile: what counts is the start against the end,
    // and both are (0, 0, 0).
    EXPECT_FALSE(m_pOwner->EndInteractiveUpdate(7));
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 0u);
    // A cancelled drag keeps the dragged place and records nothing either.
    ASSERT_TRUE(m_pOwner->BeginInteractiveUpdate(7));
    m_pOwner->MoveConstraint(7, Wm4::Vector3f(0, 4, 0));
    EXPECT_TRUE(m_pOwner->CancelInteractiveUpdate());
    EXPECT_EQ(Stored(7), Wm4::Vector3f(0, 4, 0));
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 0u);
}

TEST_F(ConstraintAddOnTest, UndoingASnapshotReAddsEveryConstraint)
{
    ASSERT_TRUE(m_pOwner->AddConstraint(3, Wm4::Vector3f(3, 0, 0)));
    ASSERT_TRUE(m_pOwner->AddConstraint(9, Wm4::Vector3f(9, 0, 0)));
    // The owner refuses ids from 100 up, and the add-on must then keep no record of its own, or
    // the snapshot below would hold a third constraint.
    EXPECT_FALSE(m_pOwner->AddConstraint(100, Wm4::Vector3f(0, 0, 0)));
    EXPECT_FALSE(m_pOwner->HasConstraint(100));
    m_pOwner->RecordConstraintSnapshot(false);
    // The snapshot was just recorded, so it is the last entry; the cast fails if something else
    // was pushed after it.
    const auto pNode = std::dynamic_pointer_cast<ToolStateChangedHistoryNode>(
        m_Rig.pHistory->GetEntry(m_Rig.pHistory->GetSize() - 1)->GetNode());
    ASSERT_NE(pNode, nullptr);

    // A later owner (the tool after its end) gets them back from the snapshot.
    auto pFresh = std::make_shared<FakeConstraintOwner>();
    // Forward, the snapshot succeeds and changes nothing; its content comes back on Revert alone.
    EXPECT_TRUE(pNode->GetChange()->Apply(pFresh));
    EXPECT_TRUE(pFresh->m_Pins.empty());
    EXPECT_TRUE(pNode->GetChange()->Revert(pFresh));
    const std::map<unsigned, Wm4::Vector3f> pins = {{3, Wm4::Vector3f(3, 0, 0)}, {9, Wm4::Vector3f(9, 0, 0)}};
    EXPECT_EQ(pFresh->m_Pins, pins);
    EXPECT_TRUE(pFresh->HasConstraint(3) && pFresh->HasConstraint(9));
    // A tool without the add-on is refused.
    EXPECT_FALSE(pNode->GetChange()->Revert(std::make_shared<BridgeTool>()));
}

TEST_F(ConstraintAddOnTest, ASecondAddIsAMoveWhoseUndoKeepsTheConstraint)
{
    ASSERT_TRUE(m_pOwner->AddConstraint(5, Wm4::Vector3f(0, 0, 0)));
    ASSERT_TRUE(m_pOwner->AddConstraint(5, Wm4::Vector3f(0, 0, 2)));
    EXPECT_EQ(Stored(5), Wm4::Vector3f(0, 0, 2));
    EXPECT_EQ(Count("AddRemoveVertexConstraintChange"), 1u);
    EXPECT_EQ(Count("MoveVertexConstraintChange"), 1u);
    EXPECT_EQ(m_vSignals, (std::vector<std::string>{"added 5", "moved 5"}));
    // Had the second add been recorded as an add, this undo would remove the constraint; as a move
    // it returns it to (0, 0, 0).
    m_Rig.pHistory->Undo(false);
    ASSERT_TRUE(m_pOwner->HasConstraint(5));
    EXPECT_EQ(Stored(5), Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(m_pOwner->m_Pins.at(5), Wm4::Vector3f(0, 0, 0));
}

TEST_F(ConstraintAddOnTest, EndingADragWhoseConstraintWentAwayLetsTheNextDragBegin)
{
    ASSERT_TRUE(m_pOwner->AddConstraint(5, Wm4::Vector3f(0, 0, 0)));
    ASSERT_TRUE(m_pOwner->BeginInteractiveUpdate(5));
    EXPECT_TRUE(m_pOwner->RemoveConstraint(5));
    // Reports false as there is nothing to record, yet must still clear the drag state, or the
    // drag of vertex 6 could not begin.
    EXPECT_FALSE(m_pOwner->EndInteractiveUpdate(5));
    EXPECT_FALSE(m_pOwner->IsInInteractiveUpdate());
    ASSERT_TRUE(m_pOwner->AddConstraint(6, Wm4::Vector3f(1, 0, 0)));
    EXPECT_TRUE(m_pOwner->BeginInteractiveUpdate(6));
    // Vertex 42 was not added, so the call fails and the signal list below has no entry for it.
    EXPECT_FALSE(m_pOwner->RemoveConstraint(42));
    EXPECT_EQ(m_vSignals, (std::vector<std::string>{"added 5", "removed 5", "added 6"}));
}

}  // namespace
}  // namespace test
}  // namespace fc
