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

std::shared_ptr<fc::MeshSO> MakeCellObject(const std::set<overhangtest::Cell>& cells, float h)
{
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(overhangtest::MakeSurface(cells, h));
    return pObject;
}

class OverhangToolTest : public ::testing::Test
{
protected:
    // A 6 x 6 table of 5 mm cells on legs 3 cells tall, selected (mm scene).
    void SetUp() override
    {
        rig.RegisterBuilder(OverhangTool::TypeID, std::make_shared<fc::OverhangToolBuilder>());
        pObject = rig.AddSelected(MakeCellObject(overhangtest::TableCells(6, 3), 5.0f));
    }

    std::shared_ptr<OverhangTool> Start()
    {
        auto pTool = std::dynamic_pointer_cast<OverhangTool>(rig.pManager->ActivateTool(
            OverhangTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr && !pTool->IsUpdated()) {
            pTool->Update();
        }
        // The start is a step of its own, as the window's interactions are.
        rig.pHistory->PushInteractionGuard();
        return pTool;
    }
    void End() { rig.pManager->CancelActiveTool(); }
    std::string State() const { return fc::test::SceneState(*rig.pScene); }
    unsigned Triangles() const { return pObject->GetSurface()->GetMesh()->GetTriangleCount(); }
    float Float(OverhangTool& tool, const char* pName)
    {
        float f = -1.0f;
        EXPECT_TRUE(tool.GetParameterSet()->GetFloatValue(pName, f)) << pName;
        return f;
    }

    fc::test::ShellRig rig;
    std::shared_ptr<fc::MeshSO> pObject;
};

TEST_F(OverhangToolTest, ParametersAreRegisteredInOrderWithTheFilamentDefaults)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), 59);
    EXPECT_EQ(pTool->GetTypeName(), "Overhang");
    std::string sList;
    pTool->GetParameterSet()->ListParameters(sList);
    // Floats, ints and the boolean each keep their registration order.
    const std::vector<std::string> vOrder = {
        "overhangAngleTolerance", "contactTolerance", "verticalOffset", "maxDraftAngle", "density",
        "layerHeight",            "postBaseSize",     "postTopSize",    "postTipSize",   "postTipHeight",
        "postDiscSize",           "postDiscHeight",   "strutDensity",   "solidMinOffset", "overhangPreset",
        "postResolution",         "optimizeRounds",   "allowTopSupport"};
    size_t nAt = 0;
    for (const std::string& sName : vOrder) {
        const size_t nFound = sList.find(sName, nAt);
        ASSERT_NE(nFound, std::string::npos) << sName << " missing or out of order in\n" << sList;
        nAt = nFound + sName.size();
    }
    const struct
    {
        const char* pName;
        float fValue;
    } defaults[] = {{"overhangAngleTolerance", 25.0f}, {"verticalOffset", 0.0f}, {"maxDraftAngle", 45.0f},
                    {"density", 0.75f},               {"layerHeight", 0.2f},   {"postBaseSize", 3.0f},
                    {"postTopSize", 3.0f},            {"postTipSize", 0.5f},   {"postTipHeight", 1.0f},
                    {"postDiscSize", 8.0f},           {"postDiscHeight", 0.4f}, {"strutDensity", 0.0f},
                    {"solidMinOffset", 0.02f}};
    for (const auto& d : defaults) {
        EXPECT_NEAR(Float(*pTool, d.pName), d.fValue, 1e-5f) << d.pName;
    }
    int n = -1;
    EXPECT_TRUE(pTool->GetParameterSet()->GetIntValue("postResolution", n));
    EXPECT_EQ(n, 16);
    EXPECT_TRUE(pTool->GetParameterSet()->GetIntValue("optimizeRounds", n));
    EXPECT_EQ(n, 50);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
    EXPECT_TRUE(pTool->GetAllowTopSupport());
}

TEST_F(OverhangToolTest, SettersClampToTheirRanges)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const float h = pTool->GetTargetHeight();
    ASSERT_GT(h, 0.0f);
    const struct
    {
        const char* pName;
        float fSet;
        float fExpected;
    } cases[] = {{"contactTolerance", 0.0f, h * 0.0001f}, {"contactTolerance", 1e6f, h * 0.01f},
                 {"overhangAngleTolerance", 120.0f, 90.0f}, {"verticalOffset", -1.0f, 0.0f},
                 {"maxDraftAngle", 5.0f, 10.0f},           {"maxDraftAngle", 80.0f, 70.0f},
                 {"density", 2.0f, 1.0f},                  {"layerHeight", 0.0f, 0.0001f},
                 {"postTipHeight", -2.0f, 0.0f},           {"solidMinOffset", 5.0f, 1.0f}};
    for (const auto& c : cases) {
        pTool->GetParameterSet()->SetFloatValue(c.pName, c.fSet);
        EXPECT_NEAR(Float(*pTool, c.pName), c.fExpected, 1e-6f) << c.pName << " set to " << c.fSet;
    }
    pTool->GetParameterSet()->SetIntValue("postResolution", 2);
    EXPECT_EQ(pTool->GetPostResolution(), 3);
    pTool->GetParameterSet()->SetIntValue("optimizeRounds", -4);
    EXPECT_EQ(pTool->GetOptimizeRounds(), 0);
}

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
    EXPECT_NEAR(pTool->GetContactTolerance(), pTool->GetTargetHeight() * 0.0001f, 1e-7f);

    pTool->SetOverhangPreset(3);
    EXPECT_NEAR(pTool->GetPostTopSize(), 3.0f, 1e-6f);
    EXPECT_NEAR(pTool->GetPostTipSize(), 1.5f, 1e-6f);
    // The resin values are gone with the filament policy.
    EXPECT_NEAR(pTool->GetLayerHeight(), 0.2f, 1e-6f);
    EXPECT_NEAR(pTool->GetVerticalOffset(), 0.0f, 1e-6f);

    pTool->GetParameterSet()->SetFloatValue("density", 0.3f);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
    pTool->SetOverhangPreset(1);
    pTool->GetParameterSet()->SetIntValue("postResolution", 7);
    EXPECT_EQ(pTool->GetOverhangPreset(), 0);
}

TEST_F(OverhangToolTest, APresetIsOneUndoStep)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetOverhangPreset(8);
    ASSERT_NEAR(pTool->GetLayerHeight(), 0.025f, 1e-6f);
    rig.pHistory->Undo(false);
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
    const std::string sBefore = State();
    const unsigned nBefore = Triangles();
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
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

    pTool->RemoveAllSupports(true);
    EXPECT_EQ(Triangles(), nBefore);
    const unsigned nTag = static_cast<unsigned>(rig.pManager->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY"));
    EXPECT_TRUE(pObject->GetSurface()->GetTagMap().GetIndices(nTag).empty());
    EXPECT_FALSE(pTool->HasSupportGeometry());
    rig.pHistory->Undo(false);
    EXPECT_EQ(State(), sWith);
    EXPECT_TRUE(rig.pErrors->vReports.empty());
}

TEST_F(OverhangToolTest, TheSupportGraphOutlivesTheTool)
{
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureOverhangsFound();
    pTool->GenerateSupports(false, nullptr);
    ASSERT_TRUE(pTool->HasSupportGeometry());
    const size_t nNodes = pTool->GetTracker()->GetSupportGraph()->Nodes.size();
    End();
    ASSERT_NE(rig.pManager->GetSemanticDB()->FindElement(pObject, "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);

    auto pAgain = Start();
    ASSERT_NE(pAgain, nullptr);
    ASSERT_NE(pAgain, pTool);
    EXPECT_TRUE(pAgain->HasSupportGeometry());
    EXPECT_TRUE(pAgain->IsAnalysisCurrent());
    ASSERT_NE(pAgain->GetTracker()->GetSupportGraph(), nullptr);
    EXPECT_EQ(pAgain->GetTracker()->GetSupportGraph()->Nodes.size(), nNodes);
}

TEST_F(OverhangToolTest, ACubeHasNoOverhangsAndSaysSo)
{
    rig.AddSelected(MakeCellObject({{0, 0, 0}}, 10.0f));
    auto pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->EnsureOverhangsFound();
    EXPECT_FALSE(pTool->CanGenerateSupports(false));
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_FALSE(pTool->CanGenerateSupports(true));
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"warning 1002"});
}

// ---- supports to a solid ----------------------------------------------------------------------

class OverhangSolidTest : public OverhangToolTest
{
protected:
    // Supports generated into the table by a started tool.
    std::shared_ptr<OverhangTool> StartWithSupports()
    {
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
    size_t TaggedGroups() const { return pObject->GetSurface()->GetTagMap().GetIndices(SupportTag()).size(); }
    // Every vertex of the mesh lies outside the table and not below its base.
    void ExpectOutsideTheTable(const xgm::VFTriangleMesh& solid)
    {
        xgm::IMeshOctree& octree = pObject->GetSurface()->GetOctree();
        const float fBase = pObject->GetSurface()->GetMesh()->GetBounds().Min[1];
        int nInside = 0, nBelow = 0;
        for (unsigned v = 0; v < solid.GetMaxVertexID(); ++v) {
            if (!solid.IsVertex(v)) {
                continue;
            }
            Wm4::Vector3f p;
            solid.GetVertex(v, p);
            nInside += octree.IsInside(p, 1, xgm::IMeshOctree::InsideByParity) ? 1 : 0;
            nBelow += p[1] < fBase - 1e-4f ? 1 : 0;
        }
        EXPECT_EQ(nInside, 0);
        EXPECT_EQ(nBelow, 0);
    }
};

TEST_F(OverhangSolidTest, ANewObjectTakesTheSupportsAndOneUndoBringsThemBack)
{
    const unsigned nBare = Triangles();
    auto pTool = StartWithSupports();
    ASSERT_NE(pTool, nullptr);
    const std::string sWith = State();
    const size_t nObjects = rig.pScene->GetObjects().size();

    ASSERT_TRUE(pTool->ConvertToSolid(true));
    ASSERT_EQ(rig.pScene->GetObjects().size(), nObjects + 1);
    auto pSolid = std::dynamic_pointer_cast<fc::MeshSO>(rig.pScene->GetObjects().back());
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetName(), pObject->GetName() + L" Support");
    EXPECT_TRUE(fc::test::FrameAtBoundsCentre(*pSolid));
    const xgm::VFTriangleMesh& solid = *pSolid->GetSurface()->GetMesh();
    EXPECT_GT(solid.GetTriangleCount(), 0u);
    EXPECT_EQ(solid.CountOpenEdges(), 0u);
    ExpectOutsideTheTable(solid);
    // The table is bare again, with no tag and no stored graph left on it.
    EXPECT_EQ(Triangles(), nBare);
    EXPECT_EQ(TaggedGroups(), 0u);
    EXPECT_EQ(rig.pManager->GetSemanticDB()->FindElement(pObject, "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);
    EXPECT_FALSE(pTool->HasSupportGeometry());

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
    ASSERT_GT(TaggedGroups(), 1u);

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
    ASSERT_NE(pTool->GetTracker()->GetSupportGraph(), nullptr);
    const std::string sBefore = State();
    const size_t nObjects = rig.pScene->GetObjects().size();

    EXPECT_FALSE(pTool->ConvertToSolid(true));
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"warning 1004"});
    EXPECT_EQ(rig.pScene->GetObjects().size(), nObjects);
    EXPECT_EQ(State(), sBefore);
}

TEST(OverhangSolidOffsetTest, VerticesEndAtTheOffsetOutsideAndNeverBelowTheBase)
{
    auto pBox = fc::test::MakeGridBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), 4);
    xgm::GSurface& box = *pBox->GetSurface();
    MeshUtils::EstimateNormals(*box.GetMesh(), 0, false);
    const float K = 0.1f;
    struct Case
    {
        const char* pName;
        Wm4::Vector3f p;
        float fBaseY;
        Wm4::Vector3f vExpected;  // after the first pass
    };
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
    builder.Build(pTool, nullptr, {pBox, pBox});
    EXPECT_EQ(pTool, nullptr);
    builder.Build(pTool, nullptr, {pBox});
    ASSERT_NE(std::dynamic_pointer_cast<OverhangTool>(pTool), nullptr);
    EXPECT_EQ(std::static_pointer_cast<OverhangTool>(pTool)->GetTarget(), pBox);
    pTool->Shutdown();
}

}  // namespace
