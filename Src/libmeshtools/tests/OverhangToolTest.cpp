// The overhang tool in a real tools context: its parameters, clamps and
// presets, supports generated into a table and undone exactly, removal of all
// supports as one step, the graph kept between activations, supports turned
// into a solid object or back into the table, the solid pushed off the
// object, the warnings and the builder's selection rules.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/OverhangTool.h"
#include "Core/ToolTypeIds.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include <cfloat>
#include <set>
#include "Core/ActionHistory.h"
#include "ObjectFrameCheck.h"
#include "OverhangTestUtil.h"
#include "Operators/OverhangTracker.h"
#include "SceneGraph/SemanticDB.h"
#include "fabrication/SupportPostGraph.h"
#include "ShellTestKit.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "spatial/IMeshOctree.h"

namespace {

using fc::OverhangTool;

// Builds the octree and the normals through MakeSurface, so the object is ready for the tool's
// searches. The cells are unit steps scaled by h: TableCells(6, 3) with h = 5 gives a table 30
// wide and 20 tall, with 15 of free height under the slab.
std::shared_ptr<fc::MeshSO> MakeCellObject(const std::set<overhangtest::Cell>& cells, float h)
{
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(overhangtest::MakeSurface(cells, h));
    return pObject;
}

// Gives the tests one selected table in a fresh rig. A test usually takes State() or Triangles()
// first, calls Start(), works on the tool and then undoes through rig.pHistory, comparing with
// what it took. The rig is rebuilt per test, so history and error reports begin empty.
class OverhangToolTest : public ::testing::Test
{
protected:
    // A 6 x 6 table of 5 mm cells on legs 3 cells tall, selected (mm scene).
    void SetUp() override
    {
        // The builder has to be registered before Start(), which asks the manager for the tool by
        // this type ID.
        rig.RegisterBuilder(OverhangTool::TypeID, std::make_shared<fc::OverhangToolBuilder>());
        pObject = rig.AddSelected(MakeCellObject(overhangtest::TableCells(6, 3), 5.0f));
    }

    // Activates the tool on whatever is selected at the time of the call, so a test that wants
    // another object adds it before calling. The result is null when activation gives no tool or
    // one of another type; callers assert on it before they use it.
    std::shared_ptr<OverhangTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<OverhangTool>(rig.pManager->ActivateTool(
            OverhangTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        // Update runs here only when activation has not done so, so a tool that is already updated
        // is not updated twice.
        if (pTool != nullptr && !pTool->IsUpdated()) {
            pTool->Update();
        }
        // The start is a step of its own, as the window's interactions are.
        rig.pHistory->PushInteractionGuard();
        return pTool;
    }
    // Cancels the active tool, which lets a test call Start() again and receive a newly built one.
    void End() { rig.pManager->CancelActiveTool(); }
    // The state is a text of the whole scene that includes object ids, so it can be compared only
    // within one rig. Equal strings are how these tests show that an undo or a refused command
    // left nothing behind.
    std::string State() const { return fc::test::SceneState(*rig.pScene); }
    // Reads the count from the object's current surface at each call, so a value kept from earlier
    // stays valid for comparison after the mesh has changed.
    unsigned Triangles() const { return pObject->GetSurface()->GetMesh()->GetTriangleCount(); }
    // Reads through the parameter set by name, not through the tool's getters, so it also checks
    // that the name is registered. The start value -1 lies outside the values expected here, so a
    // failed lookup shows up in the caller's comparison as well.
    float Float(OverhangTool& tool, const char* pName)
    {
        float f = -1.0f;
        EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
        return f;
    }

    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pObject;
};

// Checks the registration order first and the start values second. A parameter registered in
// another place within its kind fails the order part even if its value is right.
TEST_F(OverhangToolTest, ParametersAreRegisteredInOrderWithTheFilamentDefaults)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), fc::ToolTypeId::Overhang);
    EXPECT_EQ(pTool->GetTypeName(), "Overhang");
    std::string sList;
    pTool->GetParameterSet()->ListParameters(sList);
    // Floats, ints and the boolean each keep their registration order.
    const std::vector<std::string> vOrder = {fc::IOverhangAnalysis::kOverhangAngleTolerance,
                                             fc::IOverhangAnalysis::kContactTolerance,
                                             fc::IOverhangAnalysis::kVerticalOffset,
                                             OverhangTool::kMaxDraftAngle,
                                             OverhangTool::kDensity,
                                             OverhangTool::kLayerHeight,
                                             OverhangTool::kPostBaseSize,
                                             OverhangTool::kPostTopSize,
                                             OverhangTool::kPostTipSize,
                                             OverhangTool::kPostTipHeight,
                                             OverhangTool::kPostDiscSize,
                                             OverhangTool::kPostDiscHeight,
                                             OverhangTool::kStrutDensity,
                                             OverhangTool::kSolidMinOffset,
                                             fc::IOverhangAnalysis::kOverhangPreset,
                                             OverhangTool::kPostResolution,
                                             OverhangTool::kOptimizeRounds,
                                             OverhangTool::kAllowTopSupport};
    // Each search starts behind the end of the previous match, so a name that exists but stands
    // too early counts as missing. Other text between two names does not matter.
    size_t nAt = 0;
    for (const std::string& sName : vOrder) {
        const size_t nFound = sList.find(sName, nAt);
        ASSERT_NE(nFound, std::string::npos) << sName << " missing or out of order in\n" << sList;
        nAt = nFound + sName.size();
    }
    // The contact tolerance is left out of this table: its limits are fractions of the target's
    // height, as the clamp test shows, so it has no fixed number to list beside the others.
    const struct
    {
        const char* pName;
        float fValue;
    } defaults[] = {{fc::IOverhangAnalysis::kOverhangAngleTolerance, 25.0f},
                    {fc::IOverhangAnalysis::kVerticalOffset, 0.0f},
                    {OverhangTool::kMaxDraftAngle, 45.0f},
                    {OverhangTool::kDensity, 0.75f},
                    {OverhangTool::kLayerHeight, 0.2f},
                    {OverhangTool::kPostBaseSize, 3.0f},
                    {OverhangTool::kPostTopSize, 3.0f},
                    {OverhangTool::kPostTipSize, 0.5f},
                    {OverhangTool::kPostTipHeight, 1.0f},
                    {OverhangTool::kPostDiscSize, 8.0f},
                    {OverhangTool::kPostDiscHeight, 0.4f},
                    {OverhangTool::kStrutDensity, 0.0f},
                    {OverhangTool::kSolidMinOffset, 0.02f}};
    for (const auto& d : defaults) {
        EXPECT_NEAR(Float(*pTool, d.pName), d.fValue, 1e-5f) << d.pName;
    }
    // The start value -1 makes the comparison with 16 fail too if the lookup writes nothing. The
    // second lookup reuses n, where a leftover 16 would fail against 50.
    int n = -1;
    EXPECT_TRUE(pTool->GetParameterSet()->GetIntValue(OverhangTool::kPostResolution, n));
    EXPECT_EQ(n, 16);
    EXPECT_TRUE(pTool->GetParameterSet()->GetIntValue(OverhangTool::kOptimizeRounds, n));
    EXPECT_EQ(n, 50);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
    EXPECT_TRUE(pTool->GetAllowTopSupport());
}

TEST_F(OverhangToolTest, SettersClampToTheirRanges)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The contact tolerance is clamped relative to this height: for a height of 20, setting 0
    // gives 0.002 and setting 1e6 gives 0.2. The height must be above zero, or both limits would
    // fall together at 0 and the two cases would prove nothing.
    const float h = pTool->GetTargetHeight();
    ASSERT_GT(h, 0.0f);
    const struct
    {
        const char* pName;
        float fSet;
        float fExpected;
    } cases[] = {{fc::IOverhangAnalysis::kContactTolerance, 0.0f, h * 0.0001f},
                 {fc::IOverhangAnalysis::kContactTolerance, 1e6f, h * 0.01f},
                 {fc::IOverhangAnalysis::kOverhangAngleTolerance, 120.0f, 90.0f},
                 {fc::IOverhangAnalysis::kVerticalOffset, -1.0f, 0.0f},
                 {OverhangTool::kMaxDraftAngle, 5.0f, 10.0f},
                 {OverhangTool::kMaxDraftAngle, 80.0f, 70.0f},
                 {OverhangTool::kDensity, 2.0f, 1.0f},
                 {OverhangTool::kLayerHeight, 0.0f, 0.0001f},
                 {OverhangTool::kPostTipHeight, -2.0f, 0.0f},
                 {OverhangTool::kSolidMinOffset, 5.0f, 1.0f}};
    // All cases run on the same tool, one after the other, and values go in by name as a panel
    // would send them. A value out of range is moved to the nearest limit and not refused: a draft
    // angle of 5 becomes 10, and 80 becomes 70.
    for (const auto& c : cases) {
        pTool->GetParameterSet()->SetFloatValue(c.pName, c.fSet);
        EXPECT_NEAR(Float(*pTool, c.pName), c.fExpected, 1e-6f) << c.pName << " set to " << c.fSet;
    }
    // The integers are held at a lower limit in the same way: a resolution of 2 becomes 3, the
    // fewest sides a closed polygon can have, and -4 rounds become 0.
    pTool->GetParameterSet()->SetIntValue(OverhangTool::kPostResolution, 2);
    EXPECT_EQ(pTool->GetPostResolution(), 3);
    pTool->GetParameterSet()->SetIntValue(OverhangTool::kOptimizeRounds, -4);
    EXPECT_EQ(pTool->GetOptimizeRounds(), 0);
}

// Goes from a resin preset to a filament preset on one tool, so values left over from the first
// would be seen in the second. Preset 0 stands for custom and is what the tool reports once a
// single parameter is changed.
TEST_F(OverhangToolTest, PresetsSetTheirValuesAndAnyChangeGoesBackToCustom)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetOverhangPreset(8);
    EXPECT_EQ(pTool->GetOverhangPreset(), 8);
    EXPECT_NEAR(pTool->GetLayerHeight(), 0.025f, 1e-6f);
    EXPECT_NEAR(pTool->GetPostDiscHeight(), 0.125f, 1e-6f);
    EXPECT_NEAR(pTool->GetVerticalOffset(), 3.0f, 1e-6f);
    EXPECT_NEAR(pTool->GetDensity(), 0.6f, 1e-6f);
    EXPECT_EQ(pTool->GetOptimizeRounds(), 0);
    EXPECT_NEAR(pTool->GetMaxDraftAngle(), 45.0f, 1e-6f);
    EXPECT_NEAR(pTool->GetOverhangAngleTolerance(), 45.0f, 1e-6f);
    // This preset puts the contact tolerance at its lower limit, which depends on the object:
    // 0.002 for a height of 20. The comparison is tighter than the others because the value is so
    // small.
    EXPECT_NEAR(pTool->GetContactTolerance(), pTool->GetTargetHeight() * 0.0001f, 1e-7f);

    pTool->SetOverhangPreset(3);
    EXPECT_NEAR(pTool->GetPostTopSize(), 3.0f, 1e-6f);
    EXPECT_NEAR(pTool->GetPostTipSize(), 1.5f, 1e-6f);
    // The resin values are gone with the filament policy.
    EXPECT_NEAR(pTool->GetLayerHeight(), 0.2f, 1e-6f);
    EXPECT_NEAR(pTool->GetVerticalOffset(), 0.0f, 1e-6f);

    pTool->GetParameterSet()->SetFloatValue(OverhangTool::kDensity, 0.3f);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
    // A preset is chosen again before the integer is changed. Without it the preset would still be
    // 0 from the density change, and the last check would pass whatever the integer setter did.
    pTool->SetOverhangPreset(1);
    pTool->GetParameterSet()->SetIntValue(OverhangTool::kPostResolution, 7);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
}

// A preset writes several parameters. If each were recorded on its own, one undo would take back
// only the last of them, so layer height, vertical offset and preset number are all checked after
// a single step.
TEST_F(OverhangToolTest, APresetIsOneUndoStep)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetOverhangPreset(8);
    ASSERT_NEAR(pTool->GetLayerHeight(), 0.025f, 1e-6f);
    rig.pHistory->Undo(false);
    // The undo must stop at the preset and not take back the activation too; the interaction guard
    // pushed in Start() keeps the two apart.
    EXPECT_TRUE(pTool->IsActive());
    EXPECT_NEAR(pTool->GetLayerHeight(), 0.2f, 1e-6f);
    EXPECT_NEAR(pTool->GetVerticalOffset(), 0.0f, 1e-6f);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
    rig.pHistory->Redo(false);
    EXPECT_NEAR(pTool->GetLayerHeight(), 0.025f, 1e-6f);
    EXPECT_NEAR(pTool->GetDensity(), 0.6f, 1e-6f);
}

TEST_F(OverhangToolTest, GeneratedSupportsUndoExactlyAndRemoveAllIsOneStep)
{
    // Taken before the tool starts, so the comparison after the undo also shows that activating
    // the tool and searching for overhangs leave no trace in the scene.
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The search comes first because CanGenerateSupports answers from the overhangs found. The
    // tests that generate directly keep the same order: find, ask if needed, generate.
    pTool->EnsureOverhangsFound();
    ASSERT_TRUE(pTool->CanGenerateSupports(true));
    pTool->GenerateSupports(false, nullptr);
    EXPECT_GT(Triangles(), nBefore);
    EXPECT_TRUE(pTool->HasSupportGeometry());
    const std::string sWith = State();

    rig.pHistory->Undo(false);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(Triangles(), nBefore);
    rig.pHistory->Redo(false);
    EXPECT_EQ(State(), sWith);

    // The redo above has put the supports back, so there is something to remove. After the removal
    // the triangle count and the tag are checked, and the full state is compared once the undo has
    // restored it.
    pTool->RemoveAllSupports(true);
    EXPECT_EQ(Triangles(), nBefore);
    // The tag is looked up by name in the semantic database and the tag map then lists the groups
    // that carry it. An empty list means that no group is still marked as support after its
    // triangles are gone.
    const unsigned nTag = static_cast<unsigned>(rig.pManager->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY"));
    EXPECT_TRUE(pObject->GetSurface()->GetTagMap().GetIndices(nTag).empty());
    EXPECT_FALSE(pTool->HasSupportGeometry());
    rig.pHistory->Undo(false);
    EXPECT_EQ(State(), sWith);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

// Ending the tool leaves the graph in the semantic database under the object, and the next
// activation picks it up from there. The second tool therefore has supports and a current analysis
// without a new search.
TEST_F(OverhangToolTest, TheSupportGraphOutlivesTheTool)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureOverhangsFound();
    pTool->GenerateSupports(false, nullptr);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    // The node count has to be read before End(), while the first tool still has its tracker set
    // up. It is the measure for the graph that the second tool loads.
    const size_t nNodes = pTool->GetTracker()->GetSupportGraph()->Nodes.size();
    End();
    ASSERT_NE(rig.pManager->GetSemanticDB()->FindElement(pObject, "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);

    auto pAgain = Start();
    ASSERT_NE(pAgain, nullptr);
    // The first tool is still held by pTool, so its address cannot be reused and different
    // pointers really mean different tools.
    ASSERT_NE(pAgain, pTool);
    EXPECT_TRUE(pAgain->HasSupportGeometry());
    EXPECT_TRUE(pAgain->IsAnalysisCurrent());
    ASSERT_NE(pAgain->GetTracker()->GetSupportGraph(), nullptr);
    EXPECT_EQ(pAgain->GetTracker()->GetSupportGraph()->Nodes.size(), nNodes);
}

TEST_F(OverhangToolTest, ACubeHasNoOverhangsAndSaysSo)
{
    // The cube has to be the only selected object, because the builder makes no tool for two.
    // pObject still refers to the table, so Triangles() would not describe the cube here.
    rig.AddSelected(MakeCellObject({{0, 0, 0}}, 10.0f));
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureOverhangsFound();
    // The argument decides whether the refusal is reported. The silent call comes first, while the
    // list is still empty; after the second call the whole list is compared, so exactly one
    // warning may have been added.
    EXPECT_FALSE(pTool->CanGenerateSupports(false));
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_FALSE(pTool->CanGenerateSupports(true));
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"warning 1002"});
}

// A three-cell table of 5 mm cells: the search finds the underside between
// the legs (status 0), but each gap is one cell, too narrow for a default
// post. Generate Support then says the object is too small for the posts,
// and changes and records nothing; with 10 mm cells the posts fit.
TEST(OverhangNoRoomTest, NoPostFittingUnderTheOverhangsSaysTooSmallAndChangesNothing)
{
    // The gap under a slab three cells wide is one cell, so it equals h: 5 in the first two cases
    // and 10 in the last, against a default disc size of 8. The second case has taller legs and
    // still fails, so height is not what decides.
    const struct
    {
        int nLegs;
        float h;
        bool bPosts;
    } cases[] = {{1, 5.0f, false}, {2, 5.0f, false}, {2, 10.0f, true}};
    for (const auto& c : cases) {
        // Each case gets its own rig, so the report list and the history hold nothing from the
        // case before.
        fc::test::ShellRig rig;
        rig.RegisterBuilder(OverhangTool::TypeID, std::make_shared<fc::OverhangToolBuilder>());
        auto pObject = rig.AddSelected(MakeCellObject(overhangtest::TableCells(3, c.nLegs), c.h));
        auto pTool = std::dynamic_pointer_cast<OverhangTool>(rig.pManager->ActivateTool(
            OverhangTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        if (!pTool->IsUpdated()) {
            pTool->Update();
        }
        rig.pHistory->PushInteractionGuard();
        pTool->EnsureOverhangsFound();
        // The overhangs are found in all three cases, so this check passes and reports nothing.
        // The lack of room becomes known only during the generation itself.
        ASSERT_TRUE(pTool->CanGenerateSupports(true)) << c.nLegs << " " << c.h;
        const std::string sBefore = fc::test::SceneState(*rig.pScene);
        const uint32_t nHistory = rig.pHistory->GetSize();
        pTool->GenerateSupports(true, nullptr);
        EXPECT_EQ(pTool->HasSupportGeometry(), c.bPosts) << c.nLegs << " " << c.h;
        // The tool and the object must be released on the failing path as well as on the
        // successful one. An object left in an external change would stay locked for later edits.
        EXPECT_FALSE(pTool->IsGenerating());
        EXPECT_FALSE(pObject->IsInExternalChange());
        if (c.bPosts) {
            EXPECT_TRUE(rig.pErrors->vReports.empty());
        } else {
            EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"warning 1001"}) << c.nLegs;
            EXPECT_EQ(fc::test::SceneState(*rig.pScene), sBefore) << "not lifted, nothing written";
            EXPECT_EQ(rig.pHistory->GetSize(), nHistory) << "nothing recorded";
        }
        rig.pManager->CancelActiveTool();
    }
}

// ---- supports to a solid ----------------------------------------------------------------------

class OverhangSolidTest : public OverhangToolTest
{
protected:
    // Supports generated into the table by a started tool.
    std::shared_ptr<OverhangTool> StartWithSupports()
    {
        // Gives null both when the tool does not start and when no support was made, so one
        // ASSERT_NE in the caller covers both. Generation is a recorded step, so a later undo of a
        // conversion returns to the table with its supports.
        auto pTool = Start();
        if (pTool == nullptr) {
            return nullptr;
        }
        pTool->EnsureOverhangsFound();
        pTool->GenerateSupports(false, nullptr);
        return pTool->HasSupportGeometry() ? pTool : nullptr;
    }
    unsigned SupportTag() const
    {
        return static_cast<unsigned>(rig.pManager->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY"));
    }
    // Counts groups, not triangles: 0 for a bare table, more than 1 after a generation and 1 once
    // a solid has been written back.
    size_t TaggedGroups() const { return pObject->GetSurface()->GetTagMap().GetIndices(SupportTag()).size(); }
    // Every vertex of the mesh lies outside the table and not below its base.
    void ExpectOutsideTheTable(const xgm::VFTriangleMesh& solid)
    {
        // The octree belongs to the table's own surface, so this is meant for a table that is bare
        // again. With supports still in that surface, their triangles could take part in the
        // parity test and change the answer.
        xgm::IMeshOctree& octree = pObject->GetSurface()->GetOctree();
        const float fBase = pObject->GetSurface()->GetMesh()->GetBounds().Min[1];
        int nInside = 0, nBelow = 0;
        // Vertex IDs may have gaps after the solid was cleaned and reduced, so each ID is tested
        // before it is read. Counting the misses gives one failure with a number instead of one
        // per vertex.
        for (unsigned v = 0; v < solid.GetMaxVertexID(); ++v) {
            if (!solid.IsVertex(v)) {
                continue;
            }
            Wm4::Vector3f p;
            solid.GetVertex(v, p);
            nInside += octree.IsInside(p, 1, xgm::IMeshOctree::InsideByParity) ? 1 : 0;
            // The small margin lets a vertex that sits on the base pass when rounding puts it a
            // hair below.
            nBelow += p[1] < fBase - 1e-4f ? 1 : 0;
        }
        EXPECT_EQ(nInside, 0);
        EXPECT_EQ(nBelow, 0);
    }
};

TEST_F(OverhangSolidTest, ANewObjectTakesTheSupportsAndOneUndoBringsThemBack)
{
    // Counted before any support exists; after the conversion the table must come back to this
    // number exactly.
    const unsigned nBare = Triangles();
    auto pTool = StartWithSupports();
    ASSERT_NE(pTool, nullptr);
    const std::string sWith = State();
    const size_t nObjects = rig.pScene->GetObjects().size();

    ASSERT_TRUE(pTool->ConvertToSolid(true));
    ASSERT_EQ(rig.pScene->GetObjects().size(), nObjects + 1);
    // The new object is taken from the end of the list, which holds because the count has just
    // been shown to be one higher.
    auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(rig.pScene->GetObjects().back());
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetName(), pObject->GetName() + L" Support");
    EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pSolid));
    const xgm::VFTriangleMesh& solid = *pSolid->GetSurface()->GetMesh();
    EXPECT_GT(solid.GetTriangleCount(), 0u);
    // No open edge means that the solid is a closed surface, so it has a definite inside and
    // outside.
    EXPECT_EQ(solid.CountOpenEdges(), 0u);
    ExpectOutsideTheTable(solid);
    // The table is bare again, with no tag and no stored graph left on it.
    EXPECT_EQ(Triangles(), nBare);
    EXPECT_EQ(TaggedGroups(), 0u);
    EXPECT_EQ(rig.pManager->GetSemanticDB()->FindElement(pObject, "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);
    EXPECT_FALSE(pTool->HasSupportGeometry());

    // The conversion adds an object and strips triangles, tag and stored graph from the table. One
    // undo has to reverse all of it, since the state must equal the one with supports.
    rig.pHistory->Undo(false);
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(State(), sWith);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

TEST_F(OverhangSolidTest, ReplacingWritesTheSolidBackAsOneSupportGroup)
{
    const unsigned nBare = Triangles();
    auto pTool = StartWithSupports();
    ASSERT_NE(pTool, nullptr);
    const std::string sWith = State();
    const size_t nObjects = rig.pScene->GetObjects().size();
    // There must be several groups to begin with, or finding a single one after the conversion
    // would not show that they were merged.
    ASSERT_GT(TaggedGroups(), 1u);

    // With false the solid goes back into the table's own mesh and the scene gains no object,
    // while true makes a separate one. That is why the object count stays and the triangle count
    // remains above the bare table's.
    ASSERT_TRUE(pTool->ConvertToSolid(false));
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(TaggedGroups(), 1u);
    EXPECT_GT(Triangles(), nBare);
    EXPECT_TRUE(pTool->HasSupportGeometry()) << "the tracker keeps the graph it came from";

    rig.pHistory->Undo(false);
    EXPECT_EQ(State(), sWith);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

// Posts whose triangles were deleted from the table are left out; with none
// left nothing is converted and the table keeps what it has.
TEST_F(OverhangSolidTest, NothingLeftToConvertChangesNothingAndSaysSo)
{
    auto pTool = StartWithSupports();
    ASSERT_NE(pTool, nullptr);
    pTool->RemoveAllSupports(true);
    // Removing the supports takes their triangles but leaves the graph in the tracker. The refusal
    // below therefore comes from the missing triangles and not from a missing graph.
    ASSERT_NE(pTool->GetTracker()->GetSupportGraph(), nullptr);
    const std::string sBefore = State();
    const size_t nObjects = rig.pScene->GetObjects().size();

    EXPECT_FALSE(pTool->ConvertToSolid(true));
    // The list is compared as a whole, so the removal before must have reported nothing and the
    // refused conversion exactly one warning.
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"warning 1004"});
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(State(), sBefore);
}

// Cancels itself at the nth text the job reports (0: before it starts).
class CancelAtText : public xgm::ProgressMonitor
{
public:
    // The number selects the moment: 0 cancels in the constructor, 1 at the first text, and -1
    // never matches, because the count of texts is at least 1 when it is compared.
    explicit CancelAtText(int nAt) : m_nAt(nAt)
    {
        if (m_nAt == 0) {
            Cancel();
        }
    }
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        // The text is stored before the comparison, which makes the count start at 1. The list
        // also tells a full run's number of texts, from which the later stopping points are
        // chosen.
        vTexts.push_back(sText);
        if (static_cast<int>(vTexts.size()) == m_nAt) {
            Cancel();
        }
    }
    std::vector<std::string> vTexts;

private:
    int m_nAt;
};

// Cancelled anywhere in its work, the conversion leaves the table, the scene,
// the history and the octree as they were, and says nothing; the tool is
// free again and converts in full afterwards.
TEST_F(OverhangSolidTest, ACancelledConversionChangesNothingWhereverItStops)
{
    auto pTool = StartWithSupports();
    ASSERT_NE(pTool, nullptr);
    const std::string sWith = State();
    const size_t nObjects = rig.pScene->GetObjects().size();
    const uint32_t nHistory = rig.pHistory->GetSize();
    // How many texts a whole conversion reports.
    int nTexts = 0;
    {
        // A trial run that measures without converting: Compute does its whole work, and End with
        // true then drops the finished result. The table stays as it was, so the following runs
        // start from the same input and report the same texts.
        CancelAtText never(-1);
        ASSERT_TRUE(pTool->BeginConvertToSolid(true));
        EXPECT_TRUE(pTool->IsGenerating());
        // From Begin to End the tool answers that it has no support geometry, although the
        // triangles are still in the table. Callers must not take this answer as a sign that the
        // supports are gone.
        EXPECT_FALSE(pTool->HasSupportGeometry()) << "the UI thread keeps off the tool meanwhile";
        pTool->ComputeConvertToSolid(&never);
        EXPECT_EQ(State(), sWith) << "Compute only reads";
        EXPECT_FALSE(pTool->EndConvertToSolid(true)) << "ended as cancelled";
        nTexts = static_cast<int>(never.vTexts.size());
        ASSERT_GE(nTexts, 3) << "meshing, cleaning, reducing at least";
    }
    EXPECT_EQ(State(), sWith);
    // Before it starts, at its first texts, half way, at its last text.
    for (int nAt : {0, 1, 2, nTexts / 2, nTexts}) {
        CancelAtText cancel(nAt);
        // Begin has to succeed in each round, which shows that the cancelled round before it
        // released the tool. With 8 texts, for example, the rounds stop at 0, 1, 2, 4 and 8.
        ASSERT_TRUE(pTool->BeginConvertToSolid(true)) << nAt;
        pTool->ComputeConvertToSolid(&cancel);
        // End is told that the run was not cancelled, so it has to find out from the cancelled
        // computation itself and return false. This matters most at the last text, when nearly all
        // the work is done.
        EXPECT_FALSE(pTool->EndConvertToSolid(false)) << "cancelled at text " << nAt;
        EXPECT_FALSE(pTool->IsGenerating());
        EXPECT_EQ(State(), sWith) << nAt;
        EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects) << nAt;
        EXPECT_EQ(rig.pHistory->GetSize(), nHistory) << nAt;
        // A triangle filter left on the octree would go on hiding triangles from later queries on
        // the table, so it has to be gone after each way out.
        EXPECT_EQ(pObject->GetSurface()->GetOctree().GetTriangleFilter(), nullptr) << nAt;
    }
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_TRUE(pTool->HasSupportGeometry());

    // The same tool converts in full after five cancelled rounds, which shows that no partial
    // result or state was carried over.
    ASSERT_TRUE(pTool->ConvertToSolid(true));
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects + 1);
    rig.pHistory->Undo(false);
    EXPECT_EQ(State(), sWith);
}

TEST(OverhangSolidOffsetTest, VerticesEndAtTheOffsetOutsideAndNeverBelowTheBase)
{
    auto pBox = fc::test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 4);
    xgm::GSurface& box = *pBox->GetSurface();
    // The point on the top face lies at distance zero, so the difference to its nearest point
    // gives no direction to push in. The surface's normals are made ready here before the push.
    MeshUtils::EstimateNormals(*box.GetMesh(), 0, false);
    const float K = 0.1f;
    struct Case
    {
        const char* pName;
        Wm4::Vector3f p;
        float fBaseY;
        Wm4::Vector3f vExpected;  // after the first pass
    };
    // The box spans 0 to 1 and the offset is 0.1. The point at x = 0.95 is inside and goes out
    // through the side to 1.1, the one at z = 1.02 is only 0.02 away and also ends at 1.1, and the
    // one at z = 3 is 2 away and stays. The last would go down through the bottom to -0.1 but is
    // held at the base height 0, so there the base wins over the offset. The other cases set the
    // base at -10 to keep it out of play.
    const Case cases[] = {
        {"on the top face", {0.5f, 1.0f, 0.5f}, -10.0f, {0.5f, 1.1f, 0.5f}},
        {"inside near the side", {0.95f, 0.5f, 0.5f}, -10.0f, {1.1f, 0.5f, 0.5f}},
        {"outside too close", {0.5f, 0.5f, 1.02f}, -10.0f, {0.5f, 0.5f, 1.1f}},
        {"far away", {0.5f, 0.5f, 3.0f}, -10.0f, {0.5f, 0.5f, 3.0f}},
        {"pushed below the base", {0.5f, 0.02f, 0.5f}, 0.0f, {0.5f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        // A lone vertex: one pass moves it; the smoothing has no ring to use.
        xgm::VFTriangleMesh solid;
        solid.AppendVertex(c.p);
        fc::OverhangTool::PushSolidOffObject(solid, box, K, c.fBaseY);
        Wm4::Vector3f q;
        solid.GetVertex(0, q);
        EXPECT_LT((q - c.vExpected).Length(), 1e-4f) << c.pName << ": " << q[0] << " " << q[1] << " " << q[2];
    }
}

TEST(OverhangToolBuilderTest, BuildsForOneObjectUnlessAToolHoldsASelection)
{
    using S = fc::ToolSelectionSummary;
    // Exactly one object must be selected. An active tool blocks the build unless it is transient,
    // and a transient one blocks it too when it holds a selection: the last two rows differ only
    // in that flag.
    const struct
    {
        int nSelected;
        int nFlags;
        bool bCan;
    } cases[] = {{1, 0, true},
                 {2, 0, false},
                 {0, 0, false},
                 {1, S::ToolActive, false},
                 {1, S::ToolActive | S::ToolTransient, true},
                 {1, S::ToolActive | S::ToolTransient | S::HasSelection, false}};
    fc::OverhangToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    for (const auto& c : cases) {
        S summary;
        summary.selectedCount = c.nSelected;
        summary.stateFlags = c.nFlags;
        EXPECT_EQ(builder.CanBuild(summary), c.bCan) << c.nSelected << " selected, flags " << c.nFlags;
    }
    std::shared_ptr<fc::Tool> pTool;
    const auto pBox = fc::test::MakeGridObject(2);
    // The call with two objects has to come first, while pTool is still null. The same box is
    // passed twice, so it is the number of objects that counts and not whether they differ.
    builder.Build(pTool, nullptr, {pBox, pBox});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, nullptr, {pBox});
    ASSERT_NE(std::dynamic_pointer_cast<OverhangTool>(pTool), nullptr);
    EXPECT_EQ(std::static_pointer_cast<OverhangTool>(pTool)->GetTarget(), pBox);
    // This tool was built directly and no manager looks after it, so the test shuts it down
    // itself.
    pTool->Shutdown();
}

// ---- the orientation search -------------------------------------------------------------------

// Records the status texts in order.
class TextRecorder : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& s) override
    {
        // A text equal to the one before is dropped, so A, A, B, A is kept as A, B, A. The tests
        // can then name the second stage by index 1 however often the first one repeats its text.
        if (vTexts.empty() || vTexts.back() != s) {
            vTexts.push_back(s);
        }
    }
    std::vector<std::string> vTexts;
};

// The index in the result is the vertex ID, so positions taken before and after a move can be
// compared entry by entry. IDs are not checked for gaps, which suits the freshly built cell meshes
// used here. The const_cast serves only to reach the surface; the mesh is just read.
std::vector<Wm4::Vector3f> Positions(const fc::MeshSO& object)
{
    std::vector<Wm4::Vector3f> v;
    const xgm::VFTriangleMesh& mesh = *const_cast<fc::MeshSO&>(object).GetSurface()->GetMesh();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        Wm4::Vector3f p;
        mesh.GetVertex(vID, p);
        v.push_back(p);
    }
    return v;
}

TEST_F(OverhangToolTest, ApplyOrientationTurnsTheFormerDirectionUpAndStandsTheObjectOnTheBase)
{
    // The cases include a quarter turn, straight down, where the axis of the half turn is not
    // unique, and a last direction whose length is about 0.95 instead of 1.
    const Wm4::Vector3f cases[] = {Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 0, -1), Wm4::Vector3f(0, -1, 0),
                                   Wm4::Vector3f(0.48f, 0.6f, 0.64f), Wm4::Vector3f(0.3f, -0.9f, 0.1f)};
    for (const Wm4::Vector3f& dIn : cases) {
        auto pTool = Start();
        ASSERT_NE(pTool, nullptr);
        const overhangtest::SurfaceBytes before = overhangtest::TakeBytes(*pObject->GetSurface());
        const std::vector<Wm4::Vector3f> vBefore = Positions(*pObject);
        Wm4::Vector3f d = dIn;
        // Only the test's copy is normalised. The tool receives dIn as it stands, so it must cope
        // with a direction that is not of unit length.
        d.Normalize();
        pTool->ApplyOrientation(dIn);
        const std::vector<Wm4::Vector3f> vAfter = Positions(*pObject);
        float fLowest = FLT_MAX;
        for (size_t i = 0; i < vAfter.size(); ++i) {
            fLowest = std::min(fLowest, vAfter[i][1]);
            // Heights above the first vertex are the old offsets along d.
            EXPECT_NEAR(vAfter[i][1] - vAfter[0][1], (vBefore[i] - vBefore[0]).Dot(d), 1e-3f) << dIn[0] << " " << i;
            EXPECT_NEAR((vAfter[i] - vAfter[0]).Length(), (vBefore[i] - vBefore[0]).Length(), 1e-3f);
        }
        EXPECT_NEAR(fLowest, pTool->GetTracker()->GetBaseFrame().GetOrigin()[1], 1e-4f) << "stands on the base";
        // The overhangs found earlier belong to the old position, so turning the object has to
        // mark the analysis as out of date.
        EXPECT_FALSE(pTool->IsAnalysisCurrent());
        // One step back gives the object back exactly.
        rig.pHistory->Undo(false);
        // The stored bytes are compared without a tolerance. Turning the object back by the
        // inverse rotation would leave rounding errors and fail here.
        EXPECT_TRUE(overhangtest::TakeBytes(*pObject->GetSurface()) == before) << dIn[0] << " " << dIn[1];
        End();
    }
    EXPECT_EQ(rig.AssertionReports(), "");
}

TEST_F(OverhangToolTest, UpAlreadyUpLeavesTheRotationAndOnlyLiftsOntoTheBase)
{
    // The table floats 7 above the base: it keeps its turn and comes down.
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // The object is lifted after the tool has started, so the base stays at the table's old bottom
    // and the gap of 7 is known exactly.
    auto pLift = std::make_shared<xgm::MeshTransform>();
    xgm::XForm3d up;
    up.SetTranslation(Wm4::Vector3d(0.0, 7.0, 0.0));
    pLift->Set(up);
    pObject->ApplyTransform(pLift);
    const std::vector<Wm4::Vector3f> vBefore = Positions(*pObject);
    const xgm::Frame3f frame = pObject->GetFrame();
    pTool->ApplyOrientation(Wm4::Vector3f(0, 1, 0));
    const std::vector<Wm4::Vector3f> vAfter = Positions(*pObject);
    for (size_t i = 0; i < vAfter.size(); ++i) {
        EXPECT_NEAR(vAfter[i][0], vBefore[i][0], 1e-5f);
        EXPECT_NEAR(vAfter[i][1], vBefore[i][1] - 7.0f, 1e-4f);
        EXPECT_NEAR(vAfter[i][2], vBefore[i][2], 1e-5f);
    }
    // The axis is compared exactly, so even a tiny tilt would fail. A turn about the vertical
    // would not change this axis, but the x and z checks in the loop would show it.
    EXPECT_EQ(pObject->GetFrame().GetAxisY(), frame.GetAxisY());
    End();
}

TEST_F(OverhangToolTest, APlateLyingFlatIsBestLeftFlatAndTheSearchReportsItsSteps)
{
    std::set<overhangtest::Cell> plate;
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 6; ++k) {
            plate.insert(overhangtest::Cell{i, 0, k});
        }
    }
    // pObject is replaced by the plate, which measures 30 x 5 x 30. Flat on the base it has no
    // underside hanging free, so a metric of exactly 0 is expected for that direction.
    pObject = rig.AddSelected(MakeCellObject(plate, 5.0f));
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    TextRecorder monitor;
    pTool->FindOptimalOrientations(&monitor);
    ASSERT_TRUE(pTool->AreDirectionsComputed());
    const std::vector<Wm4::Vector3f>& v = pTool->GetOptimalDirections();
    const std::vector<float>& m = pTool->GetOptimalMetrics();
    ASSERT_EQ(v.size(), m.size());
    ASSERT_GE(v.size(), 1u);
    EXPECT_LE(m.front(), m.back());
    bool bFlat = false;
    for (size_t i = 0; i < v.size(); ++i) {
        // The comparison is exact, so the present up direction must be among the candidates as it
        // is and not just have a sampled direction close to it.
        if (v[i] == Wm4::Vector3f(0, 1, 0)) {
            bFlat = true;
            EXPECT_EQ(m[i], 0.0f);
        }
        for (size_t j = i + 1; j < v.size(); ++j) {
            // For unit vectors a distance of 1 is an angle of 60 degrees, so no two proposals may
            // be closer than that.
            EXPECT_GE((v[i] - v[j]).Length(), 1.0f);
        }
    }
    EXPECT_TRUE(bFlat) << "lying flat is among the proposals";
    ASSERT_FALSE(monitor.vTexts.empty());
    EXPECT_EQ(monitor.vTexts.front(), "Analyzing...");
    End();

    // Through OptimizeOrientation the monitor hears of the sampling first.
    pTool = Start();
    TextRecorder full;
    pTool->OptimizeOrientation(&full);
    ASSERT_GE(full.vTexts.size(), 2u);
    EXPECT_EQ(full.vTexts[0], "Sampling Directions...");
    EXPECT_EQ(full.vTexts[1], "Analyzing...");
    End();
}

TEST_F(OverhangToolTest, TheSearchIsTheSameEachActivationAndASecondOptimiseKeepsTheTurn)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->FindOptimalOrientations(nullptr);
    // From the first run only the number of directions is used later. The second run turns the
    // object and its directions with it, so the vectors differ while the metrics must match
    // exactly.
    const std::vector<Wm4::Vector3f> v1 = pTool->GetOptimalDirections();
    const std::vector<float> m1 = pTool->GetOptimalMetrics();
    End();
    pTool = Start();
    EXPECT_FALSE(pTool->AreDirectionsComputed()) << "activation starts afresh";
    pTool->OptimizeOrientation(nullptr);
    ASSERT_EQ(pTool->GetOptimalDirections().size(), v1.size());
    EXPECT_EQ(pTool->GetOptimalMetrics(), m1);
    // The table is best on its legs or upside down on its top: nothing hangs.
    EXPECT_EQ(m1.front(), 0.0f);
    // The kept best direction now points up; optimising again turns nothing.
    const Wm4::Vector3f best = pTool->GetOptimalDirections().front();
    // The stored directions follow the object when it is turned. If the best one kept its old
    // value, the second optimise below would turn the object again.
    EXPECT_NEAR(best[1], 1.0f, 1e-5f);
    const std::vector<Wm4::Vector3f> vBefore = Positions(*pObject);
    // Vertex positions are compared and not the directions, so a turn that merely gives an equally
    // good pose is caught as well.
    pTool->OptimizeOrientation(nullptr);
    const std::vector<Wm4::Vector3f> vAfter = Positions(*pObject);
    for (size_t i = 0; i < vAfter.size(); ++i) {
        EXPECT_LT((vAfter[i] - vBefore[i]).Length(), 1e-3f) << i;
    }
    End();
}

TEST(OverhangSelectDirectionsTest, TheBestTenthIsKeptWhenSeparatedAndTheSelectionGoesOnToTheMinimumCount)
{
    struct Case
    {
        const char* pName;
        std::vector<Wm4::Vector3f> vDirections;
        std::vector<float> vMetrics;
        int nMinCount;
        std::vector<int> vExpected;  // indices into the directions
    };
    const Wm4::Vector3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1), nX(-1, 0, 0);
    // A unit vector about 0.32 from X, since the differences are 0.05 and 0.312. With a required
    // separation of 1 it is skipped after X, while Y, about 1.41 from X, is kept.
    const Wm4::Vector3f nearX(0.95f, 0.3122499f, 0.0f);
    const Case cases[] = {
        {"sorted by metric", {X, Y, Z}, {3.0f, 1.0f, 2.0f}, 8, {1, 2, 0}},
        {"a close direction is skipped", {X, nearX, Y}, {0.0f, 0.1f, 0.2f}, 8, {0, 2}},
        {"the minimum count stops the scan", {X, Y, Z, nX}, {0.0f, 1.0f, 2.0f, 3.0f}, 2, {0, 1}},
        {"fewer candidates than the count", {Y}, {5.0f}, 8, {0}},
        {"nothing", {}, {}, 8, {}},
    };
    // In the first case the metrics 3, 1, 2 give the order Y, Z, X. In the third, Z would be far
    // enough from X and Y, but two are chosen by then and the scan ends. An empty input gives an
    // empty result.
    for (const Case& c : cases) {
        std::vector<Wm4::Vector3f> vChosen;
        std::vector<float> vChosenMetrics;
        OverhangTool::SelectOptimalDirections(c.vDirections, c.vMetrics, vChosen, vChosenMetrics, 1.0f, c.nMinCount);
        // The sizes must agree before the loop, which uses the same index for the chosen and the
        // expected lists. Inside it the comparisons are exact, as the selection passes directions
        // and metrics on unchanged.
        ASSERT_EQ(vChosen.size(), c.vExpected.size()) << c.pName;
        for (size_t i = 0; i < vChosen.size(); ++i) {
            EXPECT_EQ(vChosen[i], c.vDirections[static_cast<size_t>(c.vExpected[i])]) << c.pName << " " << i;
            EXPECT_EQ(vChosenMetrics[i], c.vMetrics[static_cast<size_t>(c.vExpected[i])]) << c.pName;
        }
    }
}

}  // namespace

