// The boolean tool in a real tools context: the three operations on two
// offset cubes with one undo step, B's materials carried into A under the
// planned ids, B's pivots moved to A, the settings' clamps and reset, the
// selections it refuses, and an operator that fails at accept.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "BooleanSolids.h"
#include "EditTools/BooleanTool.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/PivotSO.h"
#include "ShellTestKit.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/IMeshOctree.h"

namespace fc {
namespace test {
namespace {

using V3 = Wm4::Vector3f;

// Pairs of triangles without a shared vertex that intersect (octree pair test).
int CountSelfIntersectingPairs(const xgm::VFTriangleMesh& mesh)
{
    xgm::IMeshOctree octree(&mesh);
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    octree.FindIntersectingTrianglePairs(&mesh, vPairs);
    int nCount = 0;
    for (const auto& pair : vPairs) {
        const unsigned* a = mesh.GetTriangleVertexIDs(pair.first);
        const unsigned* b = mesh.GetTriangleVertexIDs(pair.second);
        bool bShared = false;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                bShared = bShared || a[i] == b[j];
            }
        }
        nCount += pair.first < pair.second && !bShared ? 1 : 0;
    }
    return nCount;
}

struct BooleanRig : ShellRig
{
    BooleanRig() { RegisterBuilder(BooleanTool::TypeID, std::make_shared<BooleanToolBuilder>()); }

    void AddPair(const std::shared_ptr<MeshSO>& pA, const std::shared_ptr<MeshSO>& pB)
    {
        pObjectA = pA;
        pObjectB = pB;
        pScene->AddSceneObject(pA, false);
        pScene->AddSceneObject(pB, false);
        pScene->ClearSelection();
        pScene->SelectObject(pA, false, false);
        pScene->SelectObject(pB, false, false);
        pHistory->PushInteractionGuard();
    }

    std::shared_ptr<BooleanTool> Start(int nOperation)
    {
        auto pTool = std::dynamic_pointer_cast<BooleanTool>(
            pManager->ActivateTool(BooleanTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr) {
            pTool->SetOperationType(nOperation);
        }
        return pTool;
    }

    bool InScene(const std::shared_ptr<SceneObject>& pObject) const
    {
        for (const auto& p : pScene->GetObjects()) {
            if (p == pObject) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<MeshSO> pObjectA, pObjectB;
};

// ---- the three operations --------------------------------------------------------------------

struct OperationCase
{
    const char* pName;
    int nOperation;
    double dVolume;
    double dTolerance;
    // 12-triangle cubes 0-10 and 5-15, as a CAD program exports them,
    // instead of the gridded unit cubes offset along x.
    bool bCoarse = false;
};

class BooleanOperationTest : public ::testing::TestWithParam<OperationCase>
{
};

TEST_P(BooleanOperationTest, TheResultReplacesABGoesAndOneUndoRestoresBoth)
{
    const OperationCase c = GetParam();
    BooleanRig rig;
    if (c.bCoarse) {
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), 1), MakeGridBoxObject(V3(5, 5, 5), V3(15, 15, 15), 1));
    } else {
        // Offset along x only: four faces of each cube are coplanar with the other's.
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 24), MakeGridBoxObject(V3(0.5f, 0, 0), V3(1.5f, 1, 1), 24));
    }
    const auto before = ObjectContentStates(*rig.pScene);
    ASSERT_EQ(before.size(), 2u);
    const void* pOwnerA = rig.pObjectA->GetOwner();

    auto pTool = rig.Start(c.nOperation);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetObjectA(), rig.pObjectA);
    EXPECT_EQ(pTool->GetObjectB(), rig.pObjectB);
    pTool->Compute(true);  // the preview, as the renderer asks for it
    EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before) << "nothing reaches the scene before accept";

    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_TRUE(rig.InScene(rig.pObjectA));
    EXPECT_FALSE(rig.InScene(rig.pObjectB));
    EXPECT_EQ(rig.pObjectA->GetOwner(), pOwnerA);
    EXPECT_NEAR(SignedVolume(*rig.pObjectA->GetSurface()->GetMesh()), c.dVolume, c.dTolerance) << c.pName;
    EXPECT_EQ(rig.pObjectA->GetSurface()->GetMesh()->CountOpenEdges(), 0u) << c.pName;
    EXPECT_EQ(CountSelfIntersectingPairs(*rig.pObjectA->GetSurface()->GetMesh()), 0) << c.pName;

    rig.pHistory->Undo(false);
    EXPECT_TRUE(rig.InScene(rig.pObjectB));
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before) << c.pName;
    EXPECT_EQ(rig.AssertionReports(), "");
}

INSTANTIATE_TEST_SUITE_P(Operations, BooleanOperationTest,
                         ::testing::Values(OperationCase{"Union", IBoolean::Union, 1.5, 1e-3},
                                           OperationCase{"Difference", IBoolean::Difference, 0.5, 1e-3},
                                           OperationCase{"Intersection", IBoolean::Intersection, 0.5, 1e-3},
                                           OperationCase{"CoarseUnion", IBoolean::Union, 1875.0, 18.75, true},
                                           OperationCase{"CoarseDifference", IBoolean::Difference, 875.0, 8.75, true},
                                           OperationCase{"CoarseIntersection", IBoolean::Intersection, 125.0, 1.25, true}),
                         [](const ::testing::TestParamInfo<OperationCase>& info) { return info.param.pName; });

TEST(BooleanToolTest, CancelAfterAPreviewLeavesBothObjectsAsTheyWere)
{
    BooleanRig rig;
    rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4), MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4));
    const std::string sBefore = SceneState(*rig.pScene);
    const void* pOwnerA = rig.pObjectA->GetOwner();
    const void* pOwnerB = rig.pObjectB->GetOwner();
    auto pTool = rig.Start(IBoolean::Difference);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(rig.pObjectA->GetOwner(), pTool.get());
    EXPECT_EQ(rig.pObjectB->GetOwner(), pTool.get());
    pTool->Compute(false);
    EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    EXPECT_EQ(rig.pObjectA->GetOwner(), pOwnerA);
    EXPECT_EQ(rig.pObjectB->GetOwner(), pOwnerB);
    EXPECT_EQ(rig.AssertionReports(), "");
}

// ---- materials -------------------------------------------------------------------------------

// A UV layer over every triangle (UV = x, y), each triangle in the group that
// groupOf gives from its normal's largest component.
void AddLayer(MeshSO& object, const std::function<unsigned(const V3&)>& groupOf)
{
    xgm::GSurface& surface = *object.GetSurface();
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        V3 p;
        mesh.GetVertex(v, p);
        vUVs[v] = Wm4::Vector2f(p[0], p[1]);
    }
    xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, true);
    layer.BuildFromUVArray(mesh, vUVs, 0);
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            layer.SetTriangleGroup(t, groupOf(mesh.GetTriNormal(t)));
        }
    }
}

void AddMaterials(MeshSO& object, const char* pPrefix, const std::vector<int32_t>& vIDs)
{
    const auto pSet = object.GetSurface()->GetMaterialSet(true);
    for (int32_t nID : vIDs) {
        auto pMaterial = std::make_shared<xgm::Material>();
        pMaterial->SetName(pPrefix + std::to_string(nID));
        pMaterial->SetID(nID);
        pSet->AddMaterial(pMaterial);
    }
}

std::vector<int32_t> MaterialIDs(const MeshSO& object)
{
    std::vector<int32_t> v;
    if (const auto pSet = object.GetSurface()->GetMaterialSet()) {
        for (const auto& pMaterial : pSet->GetMaterials()) {
            v.push_back(pMaterial->GetID());
        }
    }
    return v;
}

struct MaterialCase
{
    const char* pName;
    std::vector<int32_t> vMaterialsA;  // empty: A has no material set
    std::map<int, int> plan;           // B's ids 3 and 7 -> ids in A
    std::vector<int32_t> vAfter;       // A's material ids after accept
};

TEST(BooleanToolTest, BsMaterialsJoinAUnderThePlannedIdsAndBsTrianglesReferToThem)
{
    const MaterialCase cases[] = {
        {"A without materials", {}, {{3, 3}, {7, 7}}, {3, 7}},
        {"A with materials 3 and 4", {3, 4}, {{3, 5}, {7, 7}}, {3, 4, 5, 7}},
    };
    for (const MaterialCase& c : cases) {
        BooleanRig rig;
        auto pA = MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4);
        auto pB = MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4);
        const unsigned nGroupA = c.vMaterialsA.empty() ? 0u : 3u;
        AddLayer(*pA, [nGroupA](const V3&) { return nGroupA; });
        if (!c.vMaterialsA.empty()) {
            AddMaterials(*pA, "a", c.vMaterialsA);
        }
        // B: the faces across x in material 7, the others in material 3.
        AddLayer(*pB, [](const V3& n) { return std::fabs(n[0]) > 0.5f ? 7u : 3u; });
        AddMaterials(*pB, "b", {3, 7});
        rig.AddPair(pA, pB);

        auto pTool = rig.Start(IBoolean::Union);
        ASSERT_NE(pTool, nullptr) << c.pName;
        EXPECT_EQ(pTool->GetMaterialPlan(), c.plan) << c.pName;
        rig.pManager->AcceptActiveTool();
        ASSERT_TRUE(rig.pErrors->vReports.empty()) << c.pName;
        EXPECT_EQ(MaterialIDs(*pA), c.vAfter) << c.pName;
        EXPECT_EQ(rig.AssertionReports(), "") << c.pName << ": the plan and the applied map agree";

        // The result's layer refers to A's own group and to B's materials
        // under their new ids only.
        std::set<unsigned> groups;
        const xgm::UVLayerMesh& layer = *pA->GetSurface()->GetUVLayer(0, false);
        for (unsigned t = 0; t < layer.GetMaxTriangleID(); ++t) {
            if (layer.IsTriangle(t)) {
                groups.insert(layer.GetTriangleGroup(t));
            }
        }
        std::set<unsigned> expected = {nGroupA};
        for (const auto& entry : c.plan) {
            expected.insert(static_cast<unsigned>(entry.second));
        }
        EXPECT_EQ(groups, expected) << c.pName;

        // Undo takes the added materials out again.
        rig.pHistory->Undo(false);
        EXPECT_EQ(MaterialIDs(*pA), c.vMaterialsA) << c.pName;
    }
}

// A without a material set of its own (a mesh from a plain STL file) and B
// with materials: starting or cancelling the tool gives A no set, and undoing
// an accepted result takes the set made for B's materials away again, so A's
// stored record is the one from before.
TEST(BooleanToolTest, AWithoutMaterialsGetsASetOnlyWithTheAcceptedResult)
{
    BooleanRig rig;
    auto pA = MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4);
    auto pB = MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4);
    AddLayer(*pA, [](const V3&) { return 0u; });
    AddLayer(*pB, [](const V3& n) { return std::fabs(n[0]) > 0.5f ? 7u : 3u; });
    AddMaterials(*pB, "b", {3, 7});
    rig.AddPair(pA, pB);
    ASSERT_EQ(pA->GetSurface()->GetMaterialSet(), nullptr);

    auto pTool = rig.Start(IBoolean::Union);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pA->GetSurface()->GetMaterialSet(), nullptr) << "started";
    rig.pManager->CancelActiveTool();
    EXPECT_EQ(pA->GetSurface()->GetMaterialSet(), nullptr) << "cancelled";

    pTool = rig.Start(IBoolean::Union);
    ASSERT_NE(pTool, nullptr);
    rig.pManager->AcceptActiveTool();
    ASSERT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_EQ(MaterialIDs(*pA), (std::vector<int32_t>{3, 7}));
    for (int nCycle = 0; nCycle < 2; ++nCycle) {
        rig.pHistory->Undo(false);
        EXPECT_EQ(pA->GetSurface()->GetMaterialSet(), nullptr) << "undo " << nCycle;
        rig.pHistory->Redo(false);
        EXPECT_EQ(MaterialIDs(*pA), (std::vector<int32_t>{3, 7})) << "redo " << nCycle;
    }
}

// ---- pivots ----------------------------------------------------------------------------------

TEST(BooleanToolTest, APivotLinkedToBFollowsAAndUndoLinksItBack)
{
    BooleanRig rig;
    rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4), MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4));
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(V3(1.5f, 1.0f, 1.0f)));
    rig.pScene->AddSceneObject(pPivot, false);
    pPivot->SetParentSO(rig.pObjectB);
    auto pFree = std::make_shared<PivotSO>();
    rig.pScene->AddSceneObject(pFree, false);
    rig.pHistory->PushInteractionGuard();

    ASSERT_NE(rig.Start(IBoolean::Difference), nullptr);
    rig.pManager->AcceptActiveTool();
    ASSERT_TRUE(rig.pErrors->vReports.empty());
    EXPECT_EQ(pPivot->GetLinkedSO(), rig.pObjectA);
    EXPECT_EQ(pFree->GetLinkedSO(), nullptr);

    rig.pHistory->Undo(false);
    EXPECT_EQ(pPivot->GetLinkedSO(), rig.pObjectB);
    pPivot->DetachFromParent();
    EXPECT_EQ(rig.AssertionReports(), "");
}

// ---- settings --------------------------------------------------------------------------------

struct ClampCase
{
    const char* pKey;
    float fSet;
    float fStored;
};

TEST(BooleanToolTest, SettingsAreClampedAsTheyAreStored)
{
    const ClampCase cases[] = {
        {IBoolean::kTargetLengthScale, 0.0f, 0.01f}, {IBoolean::kTargetLengthScale, 1000.0f, 100.0f},
        {IBoolean::kRobustModeDelta, 0.0f, 1e-6f},   {IBoolean::kRobustModeDelta, 20000.0f, 10000.0f},
        {IBoolean::kOperationType, 5.0f, 0.0f},      {IBoolean::kOperationType, 2.0f, 2.0f},
        {IBoolean::kSolutionType, -1.0f, -1.0f},     {IBoolean::kMaxRefineDepth, -1.0f, 0.0f},
        {IBoolean::kPreviewIterations, -1.0f, 0.0f}, {IBoolean::kMergeRings, -1.0f, 0.0f},
    };
    for (const ClampCase& c : cases) {
        BooleanRig rig;
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1), MakeGridBoxObject(V3(0.5f, 0, 0), V3(1.5f, 1, 1), 1));
        auto pTool = rig.Start(IBoolean::Difference);
        ASSERT_NE(pTool, nullptr);
        ToolParameterSet& set = *pTool->GetParameterSet();
        if (set.FindParameterType(c.pKey) == FloatToolParameter) {
            set.SetFloatValue(c.pKey, c.fSet);
            float f = 0.0f;
            ASSERT_TRUE(set.GetFloatValue(c.pKey, f));
            EXPECT_FLOAT_EQ(f, c.fStored) << c.pKey << " " << c.fSet;
        } else {
            set.SetIntValue(c.pKey, static_cast<int>(c.fSet));
            int n = 0;
            ASSERT_TRUE(set.GetIntValue(c.pKey, n));
            EXPECT_EQ(n, static_cast<int>(c.fStored)) << c.pKey << " " << c.fSet;
        }
        rig.pManager->CancelActiveTool();
    }
}

TEST(BooleanToolTest, ResetRestoresTheDefaultsButKeepsTheOperation)
{
    BooleanRig rig;
    rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1), MakeGridBoxObject(V3(0.5f, 0, 0), V3(1.5f, 1, 1), 1));
    auto pTool = rig.Start(IBoolean::Intersection);
    ASSERT_NE(pTool, nullptr);
    ToolParameterSet& set = *pTool->GetParameterSet();
    set.SetIntValue(IBoolean::kMergeRings, 5);
    set.SetBooleanValue(IBoolean::kPostReduce, false);
    set.SetFloatValue(IBoolean::kTargetLengthScale, 3.0f);
    set.NotifyPotentialStateCheckpoint(IBoolean::GetParameterGroupName());
    set.ResetToDefaults(IBoolean::GetParameterGroupName());
    int nRings = 0, nOperation = 0;
    bool bReduce = false;
    float fScale = 0.0f;
    set.GetIntValue(IBoolean::kMergeRings, nRings);
    set.GetBooleanValue(IBoolean::kPostReduce, bReduce);
    set.GetFloatValue(IBoolean::kTargetLengthScale, fScale);
    set.GetIntValue(IBoolean::kOperationType, nOperation);
    EXPECT_EQ(nRings, 2);
    EXPECT_TRUE(bReduce);
    EXPECT_EQ(fScale, 1.0f);
    EXPECT_EQ(nOperation, IBoolean::Intersection);
    rig.pManager->CancelActiveTool();
}

// ---- selections it refuses -------------------------------------------------------------------

TEST(BooleanToolTest, TheToolStartsOnlyOnTwoPlainMeshObjects)
{
    struct Case
    {
        const char* pName;
        std::function<std::shared_ptr<SceneObject>()> third;  // joins the two meshes, or replaces B
        bool bReplaceB;
    };
    const Case cases[] = {
        {"three meshes", [] { return MakeGridBoxObject(V3(2, 0, 0), V3(3, 1, 1), 1); }, false},
        {"a mesh and a pivot", [] { return std::make_shared<PivotSO>(); }, true},
        {"a mesh and a non-manifold object",
         [] {
             auto p = std::make_shared<NonManifoldMeshSO>();
             p->SetSurface(MakeBoxSurface(V3(0.5f, 0, 0), V3(1.5f, 1, 1)));
             return std::static_pointer_cast<SceneObject>(p);
         },
         true},
    };
    for (const Case& c : cases) {
        BooleanRig rig;
        auto pA = MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 1);
        auto pB = MakeGridBoxObject(V3(0.5f, 0, 0), V3(1.5f, 1, 1), 1);
        auto pOther = c.third();
        rig.pScene->AddSceneObject(pA, false);
        rig.pScene->AddSceneObject(pB, false);
        rig.pScene->AddSceneObject(pOther, false);
        rig.pScene->ClearSelection();
        rig.pScene->SelectObject(pA, false, false);
        if (!c.bReplaceB) {
            rig.pScene->SelectObject(pB, false, false);
        }
        rig.pScene->SelectObject(pOther, false, false);
        const void* pOwnerA = pA->GetOwner();
        EXPECT_FALSE(rig.pManager->CanActivateTool(BooleanTool::TypeID, nullptr)) << c.pName;
        EXPECT_EQ(rig.pManager->ActivateTool(BooleanTool::TypeID, rig.pScene->GetSelection(), nullptr, nullptr, false),
                  nullptr)
            << c.pName;
        EXPECT_EQ(pA->GetOwner(), pOwnerA) << c.pName;
    }
}

// ---- a failure at accept ---------------------------------------------------------------------

// A mesh boolean whose completion fails.
class FailingBoolean : public xgm::MeshBoolean
{
public:
    bool Validate_CompleteFastPreview(xgm::ProgressMonitor*) override { return false; }
};

class FailingBooleanBuilder : public BooleanToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override
    {
        return std::make_shared<BooleanTool>(std::make_unique<FailingBoolean>());
    }
};

TEST(BooleanToolTest, AFailedCompletionReportsError100AnswersSixteenAndChangesNothing)
{
    BooleanRig rig;
    rig.RegisterBuilder(BooleanTool::TypeID, std::make_shared<FailingBooleanBuilder>());
    rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4), MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4));
    const std::string sBefore = SceneState(*rig.pScene);
    const void* pOwnerA = rig.pObjectA->GetOwner();
    const void* pOwnerB = rig.pObjectB->GetOwner();

    auto pTool = rig.Start(IBoolean::Difference);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
    EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});

    rig.pManager->AcceptActiveTool();
    EXPECT_EQ(rig.pErrors->vReports, (std::vector<std::string>{"fatal 100", "fatal 100"}));
    EXPECT_EQ(rig.Stack(), "");
    EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    EXPECT_TRUE(rig.InScene(rig.pObjectB));
    EXPECT_EQ(rig.pObjectA->GetOwner(), pOwnerA);
    EXPECT_EQ(rig.pObjectB->GetOwner(), pOwnerB);
}

// The refusal's last record, as the operator writes it (the level, how it
// was joined again, why), in the sentence the tool's box adds; a record it
// does not know, or none, adds nothing.
TEST(BooleanToolTest, TheLastRefusedJoinIsNamedInASentenceOfItsOwn)
{
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, ""},
        {{"level 1: 12 open edges"}, " At the last level tried, the joined surface was left open."},
        {{"level 1: 12 open edges", "level 3, unreduced, folding nothing over: strays from the inputs (0.84 %, -0.84 % "
                                    "net)"},
         " At the last level tried, its surface strayed from the objects' surfaces."},
        {{"level 2, pinched patches kept: crosses itself (seam and tool part)"},
         " At the last level tried, the joined surface crossed itself."},
        {{"level 3: 0.73 % off the kept surfaces' volume"},
         " At the last level tried, its volume came out 0.73 % off what the objects' kept parts enclose."},
        {{"level 3: 2 of 5 target and 1 of 4 tool loops unpaired"},
         " At the last level tried, the edges cut around the seam on the two objects could not be paired up."},
        {{"level 2: 9 of 250 samples where the operation keeps nothing"},
         " At the last level tried, part of it lay where the operation keeps nothing."},
        {{"level 1: crosses itself (seam)", "level 1, upright loop moves: a triangle of no area"},
         " At the last level tried, the joined surface held a triangle of no area."},
        {{"level 1: something new"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BooleanTool::LastRefusalSentence(c.first), c.second)
            << (c.first.empty() ? std::string("(none)") : c.first.back());
    }
}

// Coarse boxes that only touch (face to face, a plate laid on the block) have
// no intersection and nothing to subtract: accept reports error 100 with the
// reason the panel shows, and leaves both objects as they were. A rod too
// thin against the block to be refined around says so too.
TEST(BooleanToolTest, ObjectsThatOnlyTouchOrOverlapBySliverSayWhyAndChangeNothing)
{
    struct Case
    {
        const char* pName;
        V3 lo, hi;
        int nOperation;
        const char* pText;
    };
    const Case cases[] = {
        {"face to face, intersection", V3(10, 0, 0), V3(20, 10, 10), IBoolean::Intersection, "intersection is empty"},
        {"face to face, difference", V3(10, 0, 0), V3(20, 10, 10), IBoolean::Difference, "nothing to subtract"},
        {"plate on the block, intersection", V3(2, 3, 10), V3(8, 7, 11.5f), IBoolean::Intersection,
         "intersection is empty"},
        {"plate on the block, difference", V3(2, 3, 10), V3(8, 7, 11.5f), IBoolean::Difference, "nothing to subtract"},
        {"a thin rod through the block, union", V3(-3, 4, 4), V3(13, 4.02f, 4.02f), IBoolean::Union, "too thinly"},
        {"a cube inside the block, union", V3(3, 3, 3), V3(7, 7, 7), IBoolean::Union, "inside the other"},
        {"a cube inside the block, difference", V3(3, 3, 3), V3(7, 7, 7), IBoolean::Difference, "inside the other"},
        {"the block inside a cube, intersection", V3(-5, -5, -5), V3(15, 15, 15), IBoolean::Intersection,
         "inside the other"},
        {"a cube beside the block, union", V3(12, 0, 0), V3(20, 10, 10), IBoolean::Union, "do not touch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BooleanRig rig;
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), 1), MakeGridBoxObject(c.lo, c.hi, 1));
        const std::string sBefore = SceneState(*rig.pScene);
        auto pTool = rig.Start(c.nOperation);
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
        EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
        EXPECT_NE(pTool->GetFailureText().find(c.pText), std::string::npos) << pTool->GetFailureText();
        rig.pManager->CancelActiveTool();
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_TRUE(rig.InScene(rig.pObjectA));
        EXPECT_TRUE(rig.InScene(rig.pObjectB));
    }
    // A boolean that simply fails names no reason.
    BooleanRig rig;
    rig.RegisterBuilder(BooleanTool::TypeID, std::make_shared<FailingBooleanBuilder>());
    rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(1, 1, 1), 4), MakeGridBoxObject(V3(0.5f, 0.5f, 0.5f), V3(1.5f, 1.5f, 1.5f), 4));
    auto pTool = rig.Start(IBoolean::Difference);
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
    EXPECT_EQ(pTool->GetFailureText(), "");
}

// A bead (an 80-triangle icosphere of radius 1) sunk to its middle in the top
// face of a coarse 200 mm plate of 12 triangles: the overlap is half the
// bead, thick, but the seam's edge follows the bead while the plate's faces
// it crosses are 200 mm long, and refining them down to it would pass the
// refinement's budget. Accept says that, not that the objects overlap too
// thinly, and changes nothing.
TEST(BooleanToolTest, ABeadSunkInALargeCoarsePlateSaysTheRefinementWouldPassItsBudgetNotThatItIsThin)
{
    for (int nOperation : {IBoolean::Union, IBoolean::Difference, IBoolean::Intersection}) {
        SCOPED_TRACE(nOperation);
        auto pBead = std::make_shared<MeshSO>();
        pBead->SetSurface(std::make_shared<xgm::GSurface>());
        boolsolids::AddToMesh(*pBead->GetSurface()->GetMesh(), boolsolids::Icosphere(1),
                              boolsolids::SpherePlacement(1.0f, V3(100, 100, 10)));
        BooleanRig rig;
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(200, 200, 10), 1), pBead);
        const std::string sBefore = SceneState(*rig.pScene);
        auto pTool = rig.Start(nOperation);
        ASSERT_NE(pTool, nullptr);
        EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
        EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
        EXPECT_TRUE(pTool->GetMeshBoolean()->GetRefineBudgetExceeded());
        EXPECT_EQ(pTool->GetFailureText(), "Joining the objects would take refining their surfaces where they meet "
                                           "into more triangles than the boolean allows. Nothing was changed.");
        rig.pManager->CancelActiveTool();
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    }
}

// A coarse block and a fan cylinder standing on one plane half over the
// block's edge, the pair turned off the axes as parts laid out at an angle:
// where their faces in that plane cannot be joined soundly, accept reports
// error 100 saying that faces lie on each other in one plane, and changes
// nothing; where it can, the result replaces A.
TEST(BooleanToolTest, PartsSharingAFacePlaneAtAnAngleSaySoWhenTheyCannotBeJoined)
{
    auto turned = [](const boolsolids::Solid& solid, const boolsolids::Placement& placement) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::VFTriangleMesh& m = *pSurface->GetMesh();
        boolsolids::AddToMesh(m, solid, placement);
        const double a = 0.7, b = 0.4;
        for (unsigned v = 0; v < m.GetMaxVertexID(); ++v) {
            if (!m.IsVertex(v)) {
                continue;
            }
            Wm4::Vector3f p;
            m.GetVertex(v, p);
            const double x = p[0], y = p[1] * std::cos(a) - p[2] * std::sin(a),
                         z = p[1] * std::sin(a) + p[2] * std::cos(a);
            m.SetVertex(v, Wm4::Vector3f((float)(x * std::cos(b) + z * std::sin(b)), (float)y,
                                         (float)(-x * std::sin(b) + z * std::cos(b))));
        }
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        return pObject;
    };
    boolsolids::Placement cylinder;
    cylinder.S[0] = cylinder.S[1] = 4;
    cylinder.S[2] = 6;
    cylinder.t[0] = 10;
    cylinder.t[1] = 5;
    for (int nOperation : {IBoolean::Union, IBoolean::Difference, IBoolean::Intersection}) {
        SCOPED_TRACE(nOperation);
        BooleanRig rig;
        rig.AddPair(turned(boolsolids::Box(), boolsolids::BoxPlacement(V3(0, 0, 0), V3(10, 10, 10))),
                    turned(boolsolids::FanCylinder(16), cylinder));
        const std::string sBefore = SceneState(*rig.pScene);
        auto pTool = rig.Start(nOperation);
        ASSERT_NE(pTool, nullptr);
        rig.pManager->AcceptActiveTool();
        if (rig.pErrors->vReports.empty()) {
            EXPECT_FALSE(rig.InScene(rig.pObjectB));
            EXPECT_EQ(rig.pObjectA->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
            rig.pHistory->Undo(false);
            EXPECT_EQ(SceneState(*rig.pScene), sBefore);
            continue;
        }
        EXPECT_EQ(rig.pErrors->vReports, std::vector<std::string>{"fatal 100"});
        EXPECT_NE(pTool->GetFailureText().find("faces lying on each other in one plane"), std::string::npos)
            << pTool->GetFailureText();
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        EXPECT_TRUE(rig.InScene(rig.pObjectA));
        EXPECT_TRUE(rig.InScene(rig.pObjectB));
    }
}

// An object and its duplicate, left in place as Duplicate leaves it: the
// union and the intersection are the object as it is (B goes, one undo
// brings it back), and the difference, which would leave nothing, says so
// and changes nothing. Coarse (12 triangles) and gridded boxes.
TEST(BooleanToolTest, AnObjectAndItsDuplicateGiveTheObjectOrSayTheDifferenceLeavesNothing)
{
    struct Case
    {
        const char* pName;
        int nGrid;
        int nOperation;
    };
    const Case cases[] = {
        {"coarse union", 1, IBoolean::Union},       {"coarse intersection", 1, IBoolean::Intersection},
        {"coarse difference", 1, IBoolean::Difference}, {"gridded union", 12, IBoolean::Union},
        {"gridded difference", 12, IBoolean::Difference},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BooleanRig rig;
        rig.AddPair(MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), c.nGrid),
                    MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), c.nGrid));
        const auto before = ObjectContentStates(*rig.pScene);
        const std::string sA = before.at(rig.pObjectA->GetID());
        auto pTool = rig.Start(c.nOperation);
        ASSERT_NE(pTool, nullptr);
        pTool->Compute(true);
        if (c.nOperation == IBoolean::Difference) {
            EXPECT_EQ(pTool->GetAcceptAction(), ToolActionCancelAll);
            // The preview says so first, then Accept.
            EXPECT_EQ(rig.pErrors->vReports, (std::vector<std::string>{"warning 101", "fatal 100"}));
            EXPECT_NE(pTool->GetFailureText().find("coincide"), std::string::npos) << pTool->GetFailureText();
            rig.pManager->CancelActiveTool();
            EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
            EXPECT_TRUE(rig.InScene(rig.pObjectB));
            continue;
        }
        EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
        rig.pManager->AcceptActiveTool();
        EXPECT_TRUE(rig.pErrors->vReports.empty());
        EXPECT_FALSE(rig.InScene(rig.pObjectB));
        ASSERT_TRUE(rig.InScene(rig.pObjectA));
        EXPECT_EQ(ObjectContentStates(*rig.pScene).at(rig.pObjectA->GetID()), sA);
        rig.pHistory->Undo(false);
        EXPECT_TRUE(rig.InScene(rig.pObjectB));
        EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
        rig.pHistory->Redo(false);
        EXPECT_FALSE(rig.InScene(rig.pObjectB));
        EXPECT_EQ(ObjectContentStates(*rig.pScene).at(rig.pObjectA->GetID()), sA);
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

// An 80-triangle icosphere of radius 7 about the corner (10, 10, 10) of a
// coarse 12-triangle cube 0-10, through the tool's own settings (group
// borders kept, post-reduction, no intersection curves) and its accept path.
// The exact volumes: the icosphere encloses 1254.938 (each of its 80 faces
// a tetrahedron from the centre), and its three planes of symmetry through
// the centre cut it into eighths, one of which lies in the cube: the
// intersection is 156.867, the union 2098.071, the sphere less the cube
// 1098.071 and the cube less the sphere 843.133 (CGAL's corefinement gives
// the same). Each result is closed, within 0.5 %, and one undo restores both.
TEST(BooleanToolTest, ACoarseIcosphereAtACoarseCubesCornerGivesTheExactVolumes)
{
    struct Case
    {
        const char* pName;
        bool bSphereFirst;
        int nOperation;
        double dVolume;
    };
    const Case cases[] = {
        {"union", true, IBoolean::Union, 2098.071},
        {"sphere less cube", true, IBoolean::Difference, 1098.071},
        {"intersection", true, IBoolean::Intersection, 156.867},
        {"cube less sphere", false, IBoolean::Difference, 843.133},
        {"union, cube first", false, IBoolean::Union, 2098.071},
    };
    auto sphere = [] {
        auto pSurface = std::make_shared<xgm::GSurface>();
        boolsolids::AddToMesh(*pSurface->GetMesh(), boolsolids::Icosphere(1),
                              boolsolids::SpherePlacement(7.0f, V3(10, 10, 10)));
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        return pObject;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BooleanRig rig;
        auto pCube = MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), 1);
        auto pSphere = sphere();
        ASSERT_EQ(pSphere->GetSurface()->GetMesh()->GetTriangleCount(), 80u);
        if (c.bSphereFirst) {
            rig.AddPair(pSphere, pCube);
        } else {
            rig.AddPair(pCube, pSphere);
        }
        const std::string sBefore = SceneState(*rig.pScene);
        auto pTool = rig.Start(c.nOperation);
        ASSERT_NE(pTool, nullptr);
        pTool->Compute(true);
        EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
        rig.pManager->AcceptActiveTool();
        EXPECT_TRUE(rig.pErrors->vReports.empty());
        ASSERT_FALSE(rig.InScene(rig.pObjectB));
        const xgm::VFTriangleMesh& result = *rig.pObjectA->GetSurface()->GetMesh();
        EXPECT_EQ(result.CountOpenEdges(), 0u);
        EXPECT_NEAR(SignedVolume(result), c.dVolume, 0.005 * c.dVolume);
        rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
    }
}

// Three coarse cubes unioned in sequence through the tool, as a user joins
// parts one by one: A with B, then the result with C, which crosses both the
// first seam's refined band and A's and B's long faces. Axis-aligned boxes
// have exact volumes by inclusion and exclusion: 1000 each, A and B share
// 224, A and C 84, B and C 84, all three 24; A with B is 1776, all three 2632.
TEST(BooleanToolTest, ThreeCoarseCubesUnionedInSequenceGiveTheExactVolumes)
{
    BooleanRig rig;
    auto pA = MakeGridBoxObject(V3(0, 0, 0), V3(10, 10, 10), 1);
    auto pB = MakeGridBoxObject(V3(6, 2, 3), V3(16, 12, 13), 1);
    auto pC = MakeGridBoxObject(V3(3, 8, -4), V3(13, 18, 6), 1);
    rig.pScene->AddSceneObject(pC, false);
    rig.AddPair(pA, pB);
    const auto before = ObjectContentStates(*rig.pScene);
    const auto nFirst = rig.pHistory->GetPosition();
    auto pTool = rig.Start(IBoolean::Union);
    ASSERT_NE(pTool, nullptr);
    rig.pManager->AcceptActiveTool();
    ASSERT_FALSE(rig.InScene(pB));
    EXPECT_EQ(pA->GetSurface()->GetMesh()->CountOpenEdges(), 0u);
    EXPECT_NEAR(SignedVolume(*pA->GetSurface()->GetMesh()), 1776.0, 0.005 * 1776.0);
    const auto first = ObjectContentStates(*rig.pScene);

    rig.pScene->ClearSelection();
    rig.pScene->SelectObject(pA, false, false);
    rig.pScene->SelectObject(pC, false, false);
    rig.pHistory->PushInteractionGuard();
    const auto nSecond = rig.pHistory->GetPosition();
    pTool = rig.Start(IBoolean::Union);
    ASSERT_NE(pTool, nullptr);
    rig.pManager->AcceptActiveTool();
    EXPECT_TRUE(rig.pErrors->vReports.empty());
    ASSERT_FALSE(rig.InScene(pC));
    const xgm::VFTriangleMesh& result = *pA->GetSurface()->GetMesh();
    EXPECT_EQ(result.CountOpenEdges(), 0u);
    EXPECT_NEAR(SignedVolume(result), 2632.0, 0.005 * 2632.0);

    while (rig.pHistory->GetPosition() > nSecond) {
        rig.pHistory->Undo(false);
    }
    EXPECT_EQ(ObjectContentStates(*rig.pScene), first);
    while (rig.pHistory->GetPosition() > nFirst) {
        rig.pHistory->Undo(false);
    }
    EXPECT_EQ(ObjectContentStates(*rig.pScene), before);
}

// Two dense spheres as a scan or a fine export gives them (latitude-
// longitude, 19,800 triangles each, the second turned so that no rings line
// up), through the tool's accept path: each operation is closed, within
// 0.5 % of the volume the two balls give (the lens between spheres of radii
// R and r whose centres lie d apart holds
// pi (R + r - d)^2 (d^2 + 2 d r - 3 r^2 + 2 d R + 6 r R - 3 R^2) / (12 d);
// the tessellation is 0.1 % short of the balls), one undo gives both objects
// back exactly and one redo gives the accepted result back exactly.
TEST(BooleanToolTest, DenseSpheresGiveTheBallsVolumesAndUndoAndRedoExactly)
{
    const double R = 1.0, r = 0.8, d = 1.0;
    const double dPi = boolsolids::kPi;
    const double dLens = dPi * (R + r - d) * (R + r - d) * (d * d + 2 * d * r - 3 * r * r + 2 * d * R + 6 * r * R - 3 * R * R) /
                         (12 * d);
    const double dBallA = 4.0 / 3.0 * dPi * R * R * R, dBallB = 4.0 / 3.0 * dPi * r * r * r;
    struct Case
    {
        const char* pName;
        int nOperation;
        double dVolume;
    };
    const Case cases[] = {
        {"union", IBoolean::Union, dBallA + dBallB - dLens},
        {"difference", IBoolean::Difference, dBallA - dLens},
        {"intersection", IBoolean::Intersection, dLens},
    };
    auto sphere = [](double dRadius, const V3& c, double dTurn) {
        boolsolids::Placement p = boolsolids::SpherePlacement((float)dRadius, c);
        p.Turn(0, dTurn);
        p.Turn(1, 0.7 * dTurn);
        auto pSurface = std::make_shared<xgm::GSurface>();
        boolsolids::AddToMesh(*pSurface->GetMesh(), boolsolids::LatLongSphere(100, 100), p);
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        return pObject;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        BooleanRig rig;
        rig.AddPair(sphere(R, V3(0, 0, 0), 0.0), sphere(r, V3((float)d, 0, 0), 0.9));
        ASSERT_EQ(rig.pObjectA->GetSurface()->GetMesh()->GetTriangleCount(), 19800u);
        const std::string sBefore = SceneState(*rig.pScene);
        auto pTool = rig.Start(c.nOperation);
        ASSERT_NE(pTool, nullptr);
        pTool->Compute(true);
        EXPECT_EQ(pTool->GetMeshBoolean()->GetLastResult(), xgm::MeshBoolean::Success);
        rig.pManager->AcceptActiveTool();
        EXPECT_TRUE(rig.pErrors->vReports.empty());
        ASSERT_FALSE(rig.InScene(rig.pObjectB));
        const xgm::VFTriangleMesh& result = *rig.pObjectA->GetSurface()->GetMesh();
        EXPECT_EQ(result.CountOpenEdges(), 0u);
        EXPECT_NEAR(SignedVolume(result), c.dVolume, 0.005 * c.dVolume);
        const std::string sAccepted = SceneState(*rig.pScene);
        rig.pHistory->Undo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sBefore);
        rig.pHistory->Redo(false);
        EXPECT_EQ(SceneState(*rig.pScene), sAccepted);
        EXPECT_EQ(rig.AssertionReports(), "");
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
