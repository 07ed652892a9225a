// The unify patches tool in a tools context of its own: which shells become
// patches, the boundary colours and the move of one step on two flat sheets
// 0.05 apart, interior vertices left alone, the S key on copies only, and
// accept after several steps leaving every object as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "ShellTestKit.h"
#include "core/InputEvent.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/analysis/UnifyPatchesToolUI.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "tools/PatchUnifier.h"
#include "tools/UnifyPatchesTool.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Wm4::Vector4f;

constexpr int kCells = 4;
constexpr float kSpacing = 0.25f;
constexpr float kGap = 0.05f;

// A flat sheet of kCells x kCells quads of kSpacing from (x0, 0, 0), facing +Z.
void AddSheet(xgm::VFTriangleMesh& mesh, float x0)
{
    const Vector3f n = Vector3f::UNIT_Z;
    // Read before the first append, so that the triangles below index this sheet's own vertices.
    // It is 0 in an empty mesh and 25 for a second sheet, which assumes that appended vertices get
    // consecutive IDs.
    const unsigned nFirst = mesh.GetMaxVertexID();
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            mesh.AppendVertex(Vector3f(x0 + kSpacing * float(i), kSpacing * float(j), 0.0f), &n);
        }
    }
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            // Vertices run row by row with a stride of 5, so a is the lower left corner of the
            // quad, b is to its right, c above it and d diagonally opposite. On the first sheet, i
            // = 3 and j = 2 give a = 13, b = 14, c = 18, d = 19.
            const unsigned a = nFirst + unsigned(j * (kCells + 1) + i), b = a + 1, c = a + unsigned(kCells + 1),
                           d = c + 1;
            // Both triangles share the diagonal a-d and run counter-clockwise seen from +Z, which
            // agrees with the normal given to the vertices.
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// A closed fan of n triangles around a centre at (x0, 5, 0).
void AddFan(xgm::VFTriangleMesh& mesh, float x0, int n)
{
    const unsigned c = mesh.AppendVertex(Vector3f(x0, 5.0f, 0.0f));
    std::vector<unsigned> vRim;
    for (int k = 0; k < n; ++k) {
        const float a = 6.2831853f * float(k) / float(n);
        vRim.push_back(mesh.AppendVertex(Vector3f(x0 + std::cos(a), 5.0f + std::sin(a), 0.0f)));
    }
    for (int k = 0; k < n; ++k) {
        // The modulo closes the fan: with n = 5 the last triangle joins the centre to rim vertices
        // 4 and 0. The centre is then the one interior vertex, and the shell has exactly n
        // triangles.
        mesh.AppendTriangle(c, vRim[size_t(k)], vRim[size_t((k + 1) % n)]);
    }
}

std::shared_ptr<MeshSO> MakeObject(void (*fill)(xgm::VFTriangleMesh&))
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    fill(*pSurface->GetMesh());
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

void TwoSheets(xgm::VFTriangleMesh& mesh)
{
    AddSheet(mesh, 0.0f);
    // The first sheet ends at x = 1.0 and this one starts at 1.05. No vertex is shared, so they
    // are separate shells, and each vertex on one facing edge has a counterpart at the same y on
    // the other, 0.05 away.
    AddSheet(mesh, 1.0f + kGap);
}
void OneSheet(xgm::VFTriangleMesh& mesh) { AddSheet(mesh, 0.0f); }
void FiveAndSixFans(xgm::VFTriangleMesh& mesh)
{
    // Rims of radius 1 around centres 10 apart leave a gap of about 8 between the fans. At y = 5
    // they also stay about 3 above the sheets, which end at y = 1, so no fan is near another
    // shell.
    AddFan(mesh, 0.0f, 5);
    AddFan(mesh, 10.0f, 6);
}

struct PatchCase
{
    const char* pName;
    void (*fill)(xgm::VFTriangleMesh&);
    // Expected triangle count of each patch, in patch order; the length of the list is the
    // expected number of patches.
    std::vector<unsigned> vPatchTriangles;
    // Whether the patches' boundary vertices find each other.
    bool bUnified;
};

class UnifyPatchesShells : public ::testing::TestWithParam<PatchCase>
{
};

TEST_P(UnifyPatchesShells, CopiesShellsOfSixTrianglesOrMore)
{
    const PatchCase& c = GetParam();
    const std::shared_ptr<MeshSO> pObject = MakeObject(c.fill);
    PatchUnifier unifier;
    unifier.AddObject(pObject);
    unifier.ComputeTargets(true, true, true);
    const std::vector<PatchUnifier::Patch>& vPatches = unifier.GetPatches();
    // Fatal on a mismatch, because the loop below uses the patch index to read the expected
    // counts.
    ASSERT_EQ(vPatches.size(), c.vPatchTriangles.size());
    for (size_t i = 0; i < vPatches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vPatches[i].pObject, pObject);
        EXPECT_EQ(vPatches[i].pSurface->GetMesh()->GetTriangleCount(), c.vPatchTriangles[i]);
        // Every target lies on the other patch.
        int nTargets = 0;
        for (const PatchUnifier::Target& target : vPatches[i].vVertexTargets) {
            if (target.nTriangle != xgm::IMesh::InvalidID) {
                // With two patches, 1 - i names the other one: patch 0 must point at 1 and patch 1
                // at 0. This holds for two patches at most, so a case with three would need
                // another check.
                EXPECT_EQ(target.nPatch, int(1 - i));
                ++nTargets;
            }
        }
        // Checks both directions: a touching pair must find at least one target, and a patch with
        // no neighbour must find none.
        EXPECT_EQ(nTargets > 0, c.bUnified);
    }
}

INSTANTIATE_TEST_SUITE_P(Objects, UnifyPatchesShells,
                         ::testing::Values(PatchCase{"TwoTouchingShells", TwoSheets, {32, 32}, true},
                                           PatchCase{"OneShell", OneSheet, {32}, false},
                                           PatchCase{"FiveTriangleShellLeftOut", FiveAndSixFans, {6}, false}),
                         [](const ::testing::TestParamInfo<PatchCase>& info) { return info.param.pName; });

// The copy of source vertex (i, j) of the first sheet.
unsigned CopyOf(const PatchUnifier::Patch& patch, int i, int j)
{
    // The row-by-row index is the source vertex ID only for a sheet appended to an empty mesh. The
    // map then turns it into the ID in the copy; (4, 2) looks up source vertex 14.
    return patch.vertexMap.GetNew(unsigned(j * (kCells + 1) + i));
}

TEST(PatchUnifier, BoundaryColourAndOneMove)
{
    PatchUnifier unifier;
    unifier.AddObject(MakeObject(TwoSheets));
    unifier.ComputeTargets(true, true, true);
    // This reference is read again after the second ComputeTargets and after the move, so both
    // calls must leave the patch list in place.
    const PatchUnifier::Patch& patch = unifier.GetPatches()[0];
    const xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();

    // A vertex on the edge facing the other sheet, 0.05 from it: grey.
    const unsigned v = CopyOf(patch, kCells, 2);
    Vector4f color;
    mesh.GetVertexColor(v, color);
    EXPECT_NEAR(color[0], 0.5f, 1e-4f);
    EXPECT_NEAR(color[1], 0.5f, 1e-4f);
    EXPECT_NEAR(color[2], 0.5f, 1e-4f);
    EXPECT_EQ(color[3], 1.0f);
    // Interior vertices and far boundary vertices have no target: white.
    for (int j = 0; j <= kCells; ++j) {
        // Stopping before kCells leaves out the facing column. The nearest column still checked, i
        // = 3, is 0.25 + 0.05 = 0.3 from the other sheet, and even its vertices on the top and
        // bottom edges must stay without a target.
        for (int i = 0; i < kCells; ++i) {
            mesh.GetVertexColor(CopyOf(patch, i, j), color);
            EXPECT_EQ(color, Vector4f(1, 1, 1, 1)) << i << "," << j;
        }
    }

    // One entry for each vertex ID, so that vBefore[k] can be looked up by the ID that CopyOf
    // returns.
    std::vector<Vector3f> vBefore;
    for (unsigned k = 0; k < mesh.GetMaxVertexID(); ++k) {
        Vector3f p;
        mesh.GetVertex(k, p);
        vBefore.push_back(p);
    }
    unifier.ComputeTargets(true, true, false);
    // Copied before the move, so the distance below is measured to the target the vertex was
    // heading for.
    const Vector3f vTarget = patch.vVertexTargets[v].vPosition;
    unifier.MoveTowardTargets(0.1f);
    Vector3f p;
    mesh.GetVertex(v, p);
    // One move covers a tenth of the way: 0.05 x 0.9 = 0.045 remains.
    EXPECT_NEAR((vTarget - p).Length(), 0.045f, 1e-5f);
    // Only the vertices with a target moved.
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const unsigned k = CopyOf(patch, i, j);
            mesh.GetVertex(k, p);
            EXPECT_EQ(p, vBefore[k]) << i << "," << j;
        }
    }
    EXPECT_FALSE(patch.modifiedTriangles.empty());
}

// ---- the tool in a tools context ----------------------------------------------------------

class UnifyPatchesToolRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pContext->Initialize();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pHistory = m_pContext->GetActionHistory();
        m_pManager->GetToolRegistry()->ReserveID(UnifyPatchesTool::TypeID);
        m_pManager->GetToolRegistry()->RegisterBuilder(UnifyPatchesTool::TypeID,
                                                       std::make_shared<UnifyPatchesToolBuilder>());
        // Pushed before the test body runs, so a history size read there already counts whatever
        // this adds.
        m_pHistory->PushInteractionGuard();
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its tool active, so tools are
        // cancelled here before the context shuts down.
        m_pManager->CancelAllTools(false);
        m_pContext->Shutdown();
    }
    std::shared_ptr<MeshSO> Add(void (*fill)(xgm::VFTriangleMesh&))
    {
        std::shared_ptr<MeshSO> pObject = MakeObject(fill);
        m_pScene->AddSceneObject(pObject, false);
        return pObject;
    }
    // Gives null when activation returns nothing or a tool of another type, so callers have to
    // check the result.
    std::shared_ptr<UnifyPatchesTool> Start(const ToolManager::ObjectList& vObjects)
    {
        return std::dynamic_pointer_cast<UnifyPatchesTool>(
            m_pManager->ActivateTool(UnifyPatchesTool::TypeID, vObjects, nullptr, nullptr, false));
    }
    // Entry k belongs to vertex ID k. An ID no longer in use still takes a slot, which keeps later
    // entries at their own index.
    static std::vector<Vector3f> Positions(const PatchUnifier::Patch& patch)
    {
        const xgm::VFTriangleMesh& mesh = *patch.pSurface->GetMesh();
        std::vector<Vector3f> v;
        for (unsigned k = 0; k < mesh.GetMaxVertexID(); ++k) {
            Vector3f p;
            if (mesh.IsVertex(k)) {
                mesh.GetVertex(k, p);
            }
            v.push_back(p);
        }
        return v;
    }

    std::shared_ptr<SceneUIContext> m_pContext = std::make_shared<SceneUIContext>("Fennic");
    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<Scene> m_pScene;
    std::shared_ptr<ActionHistory> m_pHistory;
};

TEST_F(UnifyPatchesToolRig, StepsChangeOnlyTheCopies)
{
    const std::shared_ptr<MeshSO> pTwo = Add(TwoSheets);
    const std::shared_ptr<MeshSO> pFans = Add(FiveAndSixFans);
    // Taken after both objects are added and before the tool starts, so any later difference comes
    // from the tool.
    const std::string sBefore = test::SceneState(*m_pScene);
    const uint32_t nHistoryBefore = m_pHistory->GetSize();
    const void* pOwnerBefore = pTwo->GetOwner();
    const std::shared_ptr<UnifyPatchesTool> pTool = Start({pTwo, pFans});
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTypeName(), "UnifyPatches");
    // Two sheets from the first object and the six-triangle fan from the second; the five-triangle
    // fan gets no patch. Hence index 0 is the first sheet and index 2 the fan.
    ASSERT_EQ(pTool->GetUnifier().GetPatches().size(), 3u);

    UnifyPatchesToolUI ui;
    ui.BindToTool(pTool, m_pManager);
    const std::vector<Vector3f> vStart = Positions(pTool->GetUnifier().GetPatches()[0]);
    const std::vector<Vector3f> vFans = Positions(pTool->GetUnifier().GetPatches()[2]);
    // A lower-case s does nothing.
    EXPECT_EQ(ui.OnKeyEvent(KeyEvent('s')).nCode, InteractionResult::NotHandled);
    EXPECT_EQ(Positions(pTool->GetUnifier().GetPatches()[0]), vStart);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ui.OnKeyEvent(KeyEvent('S')).nCode, InteractionResult::Handled);
    }
    const PatchUnifier::Patch& first = pTool->GetUnifier().GetPatches()[0];
    EXPECT_NE(Positions(first), vStart);
    // The fan, far from the sheets, has no target and stays as it was.
    EXPECT_EQ(Positions(pTool->GetUnifier().GetPatches()[2]), vFans);
    // Vertices two columns or more from the facing edge lie outside every
    // remeshed region and stay; interior vertices stay white.
    const xgm::VFTriangleMesh& mesh = *first.pSurface->GetMesh();
    // Leaves out the bottom and top rows as well as the facing column, so the vertices checked are
    // either interior or on the far edge.
    for (int j = 1; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const unsigned v = CopyOf(first, i, j);
            ASSERT_TRUE(mesh.IsVertex(v));
            Vector4f color;
            mesh.GetVertexColor(v, color);
            EXPECT_EQ(color, Vector4f(1, 1, 1, 1)) << i << "," << j;
            // True for columns 0 and 1 only. Columns 2 and 3 are checked for colour but may shift
            // when the region by the facing edge is remeshed.
            if (i + 2 < kCells) {
                Vector3f p;
                mesh.GetVertex(v, p);
                EXPECT_EQ(p, vStart[v]) << i << "," << j;
            }
        }
    }
    // Compared here with the tool still active and again after accept, so a failure shows which of
    // the two stages touched the scene.
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
    ui.Shutdown();

    m_pManager->AcceptActiveTool();
    EXPECT_FALSE(m_pManager->HasActiveTool());
    EXPECT_EQ(test::SceneState(*m_pScene), sBefore);
    EXPECT_EQ(pTwo->GetOwner(), pOwnerBefore);
    EXPECT_EQ(pFans->GetOwner(), pOwnerBefore);
    // Looks only at entries added since the tool started. Descriptions that mention a tool or a
    // guard pass; an entry for something else, such as an edit of the mesh, fails.
    for (uint32_t k = nHistoryBefore; k < m_pHistory->GetSize(); ++k) {
        const std::string s = m_pHistory->GetEntry(k)->GetNode()->Describe();
        EXPECT_TRUE(s.find("[UnifyPatchesTool - ") == 0 || s.find("Guard") != std::string::npos ||
                    s.find("Tool") != std::string::npos)
            << s;
    }
}

TEST_F(UnifyPatchesToolRig, OneShellStepChangesNothing)
{
    const std::shared_ptr<MeshSO> pOne = Add(OneSheet);
    // The tool becomes the owner while it runs, so the earlier owner is read first and must be
    // back after the cancel.
    const void* pOwnerBefore = pOne->GetOwner();
    const std::shared_ptr<UnifyPatchesTool> pTool = Start({pOne});
    EXPECT_EQ(pOne->GetOwner(), pTool.get());
    ASSERT_NE(pTool, nullptr);
    ASSERT_EQ(pTool->GetUnifier().GetPatches().size(), 1u);
    const std::vector<Vector3f> vStart = Positions(pTool->GetUnifier().GetPatches()[0]);
    const unsigned nTriangles = pTool->GetUnifier().GetPatches()[0].pSurface->GetMesh()->GetTriangleCount();
    // With a single patch there is no other surface to supply a target, so the step has nothing to
    // move or remesh. The triangle count is compared too, since triangles could change without any
    // vertex moving.
    pTool->Iterate();
    EXPECT_EQ(Positions(pTool->GetUnifier().GetPatches()[0]), vStart);
    EXPECT_EQ(pTool->GetUnifier().GetPatches()[0].pSurface->GetMesh()->GetTriangleCount(), nTriangles);
    m_pManager->CancelActiveTool();
    EXPECT_EQ(pOne->GetOwner(), pOwnerBefore);
}

}  // namespace
}  // namespace fc
