// Warp (the deform tool) and its deformation region: whole-mesh and refused
// regions, picking, solving into a copy; a 20 x 20 grid bent by a centre
// handle with its soft boundary and untouched outside; handle undo steps,
// drags, the record made when the tool leaves, wheel and key consumption,
// factorisation reuse; accept, undo, cancel and a failing bake.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolSequenceActions.h"
#include "Core/ToolStateChange.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/DeformTool.h"
#include "EditTools/DeformToolRegion.h"
#include "ManagerTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ShellTestKit.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace fc {
namespace test {
namespace {

// Runs the deform region and tool from end to end on generated grids, a box and spheres. A face
// selection is copied into a region mesh, position constraints are set on its deformer, a solve
// moves the copy, and accepting writes the result back through an undoable change. Region ids
// differ from source ids, so tests translate with the vertex map before they compare. Tool tests
// share a rig holding scene, history and registry, and drag handles in the order begin, drag,
// commit. Byte snapshots of the source mesh show when it was, or was not, written.
typedef std::set<unsigned> Triangles;
using Wm4::Vector3f;

/// The n x n quad grid over [0, n] x [0, n] in the plane y = 0, vertex (i, j)
/// at id i * (n + 1) + j, normals up.
std::shared_ptr<MeshSO> MakeFlatGrid(int n)
{
    // The surface owns the mesh being filled, so the reference below stays usable for as long as
    // pSurface or the returned object holds it.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The loop order makes the numbering: i is the outer loop and j the inner, so vertices come
    // out in the order the id formula expects. Swapping the loops would leave the positions right
    // but make the triangles and the tests' hard-coded ids refer to other vertices.
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            mesh.AppendVertex(Vector3f(static_cast<float>(i), 0.0f, static_cast<float>(j)));
        }
    }
    // With n = 20 a row holds 21 vertices, so (10, 10) is 10 * 21 + 10 = 220. The tests below
    // write that 21 out by hand, which holds just for a grid made with n = 20.
    auto id = [n](int i, int j) { return static_cast<unsigned>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // The winding decides which way the grid faces. From (i, j) the edges are (0, 0, 1)
            // and (1, 0, 1), whose cross product is (0, 1, 0), so the triangle faces up towards
            // the rays the tests cast down from y = 5. The second triangle shares the diagonal and
            // faces the same way.
            mesh.AppendTriangle(id(i, j), id(i, j + 1), id(i + 1, j + 1));
            mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i + 1, j));
        }
    }
    // Runs after the last triangle is appended, because normals are estimated from the finished
    // faces.
    MeshUtils::EstimateNormals(mesh, 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// The closed counterpart of the flat grid: it has no boundary vertices, so a region covering it
// whole gets no boundary constraints.
std::shared_ptr<MeshSO> MakeSphere()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 10;
    sphere.m_nSlices = 12;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

// Selecting the full mesh is what brings out the small boundary weight; a partial selection such
// as GridCentre gets 1.0 instead.
Triangles AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    return mrtest::SelectWhere(mesh, [](const Vector3f&) { return true; });
}

/// The grid's centre square [6, 14]^2.
Triangles GridCentre(const xgm::VFTriangleMesh& mesh)
{
    // The bounds fall on grid lines and the triangle centres lie off them: one at 6.33 passes, one
    // at 5.67 does not. That picks 8 x 8 quads, 128 triangles, whose vertices run from 6 to 14
    // inclusive, 81 in total with 32 on the border.
    return mrtest::SelectWhere(mesh, [](const Vector3f& c) {
        return c.X() > 6.0f && c.X() < 14.0f && c.Z() > 6.0f && c.Z() < 14.0f;
    });
}

// ---- the region --------------------------------------------------------------------------

struct WholeMeshCase
{
    // Becomes the suffix of the generated test name, so it has to be made of letters, digits or
    // underscores and differ between cases.
    const char* pName;
    // Chooses the mesh and also states the expectation: a closed mesh must show zero boundary
    // vertices, an open one more than zero.
    bool bClosed;
};

// Needs no members, since the mesh is built inside the test body from the parameter.
class DeformRegionWholeMesh : public ::testing::TestWithParam<WholeMeshCase>
{
};

// Covers both ends of the boundary rule. The 6 x 6 grid has 24 boundary vertices among its 49,
// giving 24 weak constraints, while the sphere gives none. Both must solve, with and without a
// handle.
TEST_P(DeformRegionWholeMesh, FixesItsBoundaryWithTheSmallWeightAndStillSolves)
{
    const std::shared_ptr<MeshSO> pObject = GetParam().bClosed ? MakeSphere() : MakeFlatGrid(6);
    xgm::GSurface& surface = *pObject->GetSurface();
    const xgm::VFTriangleMesh& source = *surface.GetMesh();
    DeformToolRegion region;
    region.SetSurface(&surface);
    ASSERT_TRUE(region.SetRegion(AllTriangles(source)));
    EXPECT_FLOAT_EQ(region.GetBoundaryWeight(), 0.0001f);
    xgm::LaplacianDeformer& deformer = region.GetDeformer();
    size_t nBoundary = 0;
    // Counts the boundary on the source rather than the region copy, so the constraint count is
    // checked against something the region did not produce itself.
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        nBoundary += source.IsBoundaryVertex(*it) ? 1 : 0;
    }
    ASSERT_EQ(deformer.GetConstraints().size(), nBoundary);
    for (const xgm::PositionConstraint& c : deformer.GetConstraints()) {
        EXPECT_FLOAT_EQ(c.fWeight, 0.0001f);
    }
    // Guards the test's own meshes: if the sphere were left with an open seam, the case without
    // constraints would no longer be exercised.
    EXPECT_EQ(GetParam().bClosed, nBoundary == 0u);

    // Without a handle it solves to the source as it is.
    const std::vector<unsigned char> before = changetest::MeshBytes(source);
    // For the sphere this is a solve with an empty constraint list, which must still succeed and
    // reproduce the input shape.
    region.Solve();
    EXPECT_FALSE(region.LastSolveFailed());
    // Vertex 0 here is a region id. GetOld turns it into the source id before the two positions
    // are compared.
    const Vector3f p0 = region.GetRegionMesh().GetVertexRef(0);
    EXPECT_LT((p0 - source.GetVertexRef(region.GetVertexMap().GetOld(0))).Length(), 1e-5f);

    // One handle holds it and moves it.
    deformer.SetPositionConstraint(0, p0 + Vector3f(0, 0.5f, 0), DeformTool::HandleWeight);
    region.Solve();
    EXPECT_FALSE(region.LastSolveFailed());
    // The handle asks for a lift of 0.5 and at least half of it must arrive. Constraints are
    // weighted and not exact, so the test sets a lower bound instead of demanding equality.
    EXPECT_GT(region.GetRegionMesh().GetVertexRef(0).Y(), p0.Y() + 0.25f);
    EXPECT_EQ(changetest::MeshBytes(source), before) << "the source is not touched";
}

INSTANTIATE_TEST_SUITE_P(Meshes, DeformRegionWholeMesh,
                         ::testing::Values(WholeMeshCase{"ClosedSphere", true}, WholeMeshCase{"OpenGrid", false}),
                         [](const ::testing::TestParamInfo<WholeMeshCase>& info) { return info.param.pName; });

// A refused SetRegion must behave as if it had not been called, so the triangle list and the mesh
// bytes of the good region are recorded first and compared after three different refusals.
TEST(DeformRegion, ADisconnectedOrEmptySetLeavesTheRegionAsItWas)
{
    const std::shared_ptr<MeshSO> pGrid = MakeFlatGrid(20);
    const xgm::VFTriangleMesh& source = *pGrid->GetSurface()->GetMesh();
    DeformToolRegion region;
    // The surface has to be set before the region; the same selection is accepted two lines
    // further on.
    EXPECT_FALSE(region.SetRegion(GridCentre(source))) << "no surface yet";
    region.SetSurface(pGrid->GetSurface().get());
    ASSERT_TRUE(region.SetRegion(GridCentre(source)));
    // This region is part of a larger mesh, so its border is held with full weight to keep it near
    // the surroundings, unlike the 0.0001 used when the whole mesh is selected.
    EXPECT_FLOAT_EQ(region.GetBoundaryWeight(), 1.0f);
    const std::vector<unsigned> vTriangles = region.GetRegionTriangles();
    const std::vector<unsigned char> regionBytes = changetest::MeshBytes(region.GetRegionMesh());

    // Two corners of the grid, and ids that are no triangles.
    const Triangles corners = mrtest::SelectWhere(source, [](const Vector3f& c) {
        return (c.X() < 1.0f && c.Z() < 1.0f) || (c.X() > 19.0f && c.Z() > 19.0f);
    });
    // Two triangles from quad (0, 0) and two from quad (19, 19). The two pairs share no vertex,
    // which is what makes the set disconnected.
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_FALSE(region.SetRegion(corners));
    EXPECT_FALSE(region.SetRegion(Triangles{}));
    EXPECT_FALSE(region.SetRegion(Triangles{100000u}));
    EXPECT_EQ(region.GetRegionTriangles(), vTriangles);
    EXPECT_EQ(changetest::MeshBytes(region.GetRegionMesh()), regionBytes);
    // The list and the set describe the same region, so the set has to survive the refusals along
    // with the list.
    EXPECT_TRUE(region.GetRegionTriangleSet().Get(vTriangles.front()));
}

// Deforms into a separate surface that starts out empty. The target must end up a complete mesh
// under source numbering, with the region's vertices moved and the rest equal to the source.
TEST(DeformRegion, SolveIntoSurfaceWritesTheCopyAndLeavesTheSourceUntouched)
{
    const std::shared_ptr<MeshSO> pGrid = MakeFlatGrid(20);
    xgm::GSurface& surface = *pGrid->GetSurface();
    const std::vector<unsigned char> before = changetest::MeshBytes(*surface.GetMesh());
    DeformToolRegion region;
    region.SetSurface(&surface);
    ASSERT_TRUE(region.SetRegion(GridCentre(*surface.GetMesh())));
    // Source vertex 220 is the grid centre. The deformer works on the region copy, so it has to be
    // given the region id that GetNew returns.
    const unsigned vCentre = region.GetVertexMap().GetNew(10 * 21 + 10);
    region.GetDeformer().SetPositionConstraint(static_cast<int>(vCentre), Vector3f(10, 1, 10),
                                               DeformTool::HandleWeight);
    xgm::GSurface target;
    ASSERT_TRUE(region.SolveIntoSurface(target));
    EXPECT_EQ(changetest::MeshBytes(*surface.GetMesh()), before);
    EXPECT_NEAR(target.GetMesh()->GetVertexRef(10 * 21 + 10).Y(), 1.0f, 0.05f);
    // Vertex 0 is the grid corner (0, 0), outside the region, so it is compared for exact equality
    // and not within a tolerance.
    EXPECT_EQ(target.GetMesh()->GetVertexRef(0), surface.GetMesh()->GetVertexRef(0));
    // Equal counts show that the target holds the full grid of 800 triangles and not just the 128
    // of the region.
    EXPECT_EQ(target.GetMesh()->GetTriangleCount(), surface.GetMesh()->GetTriangleCount());
}

// Compares the ray pick, which needs a hit on the region, with the nearest-point searches, which
// do not. Aiming at a different corner in each case checks that the choice follows the hit point
// rather than a fixed corner of the triangle that was hit.
TEST(DeformRegion, PicksTheCornerNearestTheHitAndTheVertexNearestAPoint)
{
    // The coarse CAD box: 12 triangles, corners at 0 and 1.
    const std::shared_ptr<MeshSO> pBox = MakeGridBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 1);
    const xgm::VFTriangleMesh& source = *pBox->GetSurface()->GetMesh();
    ASSERT_EQ(source.GetTriangleCount(), 12u);
    DeformToolRegion region;
    Vector3f vHit;
    unsigned tID = 0, vID = 0;
    // A region without a mesh must answer false rather than fail.
    EXPECT_FALSE(region.PickVertex(Vector3f(0.5f, 5, 0.5f), Vector3f(0, -1, 0), vHit, tID, vID)) << "empty";
    region.SetSurface(pBox->GetSurface().get());
    // Only the two top triangles have centres at y = 1. Those of the side walls lie at 1/3 or 2/3
    // and those of the bottom at 0, so the threshold separates them cleanly.
    const Triangles top = mrtest::SelectWhere(source, [](const Vector3f& c) { return c.Y() > 0.99f; });
    ASSERT_TRUE(region.SetRegion(top));
    const xgm::VFTriangleMesh& copy = region.GetRegionMesh();

    struct Case
    {
        Vector3f vOrigin;
        Vector3f vCorner;
    };
    const Case cases[] = {{Vector3f(0.1f, 5, 0.2f), Vector3f(0, 1, 0)},
                          {Vector3f(0.9f, 5, 0.15f), Vector3f(1, 1, 0)},
                          {Vector3f(0.8f, 5, 0.7f), Vector3f(1, 1, 1)},
                          {Vector3f(0.3f, 5, 0.95f), Vector3f(0, 1, 1)}};
    for (const Case& c : cases) {
        ASSERT_TRUE(region.PickVertex(c.vOrigin, Vector3f(0, -1, 0), vHit, tID, vID));
        EXPECT_NEAR(vHit.Y(), 1.0f, 1e-5f);
        EXPECT_EQ(copy.GetVertexRef(vID), c.vCorner) << c.vOrigin.X() << " " << c.vOrigin.Z();
        unsigned vNearest = 0;
        // The query point is 4 above the top, but that height is the same for the four corners, so
        // the horizontal offset decides. From (0.1, 5, 0.2) the squared distance to (0, 1, 0) is
        // 16.05, against 16.85 to (1, 1, 0).
        ASSERT_TRUE(region.FindNearestVertex(c.vOrigin, vNearest));
        EXPECT_EQ(copy.GetVertexRef(vNearest), c.vCorner);
    }
    EXPECT_FALSE(region.PickVertex(Vector3f(3, 5, 3), Vector3f(0, -1, 0), vHit, tID, vID)) << "a miss";
    // From above the middle of the face both triangles are equally near, so the test asks just for
    // a valid triangle id.
    ASSERT_TRUE(region.FindNearestTriangle(Vector3f(0.5f, 3, 0.5f), tID));
    EXPECT_TRUE(copy.IsTriangle(tID));
}

// ---- the tool ----------------------------------------------------------------------------

/// A deform tool whose bake fails.
class FailingBakeDeformTool : public DeformTool
{
protected:
    // Returns false without filling the change, which drives the accept path into its error branch
    // while the rest of the tool works as usual.
    bool BakeToVertexChange(xgm::VertexChange&) override { return false; }
};

// Inherits the build conditions of the real builder and swaps the tool it creates, so the failing
// tool is started by the normal activation path.
class FailingBakeBuilder : public DeformToolBuilder
{
protected:
    std::shared_ptr<Tool> MakeTool() override { return std::make_shared<FailingBakeDeformTool>(); }
};

class DeformToolTest : public ::testing::Test
{
protected:
    // Registers both tools because the deform tool gets its triangles from an active face
    // selection tool; without the first registration, Start could not hand over a selection.
    void SetUp() override
    {
        ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
        registry.ReserveID(FaceSelectionTool::TypeID);
        registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        registry.ReserveID(DeformTool::TypeID);
        registry.RegisterBuilder(DeformTool::TypeID, std::make_shared<DeformToolBuilder>());
        m_pGrid = MakeFlatGrid(20);
        m_Rig.pScene->AddSceneObject(m_pGrid, true);
    }

    // Refers to the live scene mesh, so calls after an accept, undo or redo see the current state.
    // Take a byte snapshot to keep an earlier one.
    const xgm::VFTriangleMesh& Mesh() const { return *m_pGrid->GetSurface()->GetMesh(); }

    // Takes the route a user would: activate face selection, set the triangles, then activate the
    // deform tool with an initializer that reads them. The result is null when the selection tool
    // does not start or the region is refused, so callers check it before use.
    std::shared_ptr<DeformTool> Start(const Triangles& triangles)
    {
        auto pSelection =
            std::dynamic_pointer_cast<FaceSelectionTool>(m_Rig.Activate(FaceSelectionTool::TypeID, {m_pGrid}));
        // EXPECT and an explicit return stand in for ASSERT, which can be used only in functions
        // returning void.
        EXPECT_NE(pSelection, nullptr);
        if (pSelection == nullptr) {
            return nullptr;
        }
        // Has to come before the deform tool is activated, as the initializer takes its triangles
        // from this selection.
        pSelection->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        ToolInitializerSequence sequence;
        sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
        m_Rig.pHistory->PushInteractionGuard();
        return std::dynamic_pointer_cast<DeformTool>(
            m_Rig.Activate(DeformTool::TypeID, {m_pGrid}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    }

    /// The region vertex of grid vertex (i, j).
    int RegionVertex(DeformTool& tool, int i, int j) const
    {
        return static_cast<int>(tool.GetRegion().GetVertexMap().GetNew(static_cast<unsigned>(i * 21 + j)));
    }

    /// Adds the handle at grid vertex (i, j) by a right click straight down on it.
    int ClickHandle(DeformTool& tool, int i, int j)
    {
        // The small offset keeps the ray off the vertex and the grid edges, so it lands inside a
        // triangle, while (i, j) remains the nearest corner. For (10, 10) the ray falls at (10.05,
        // 10.1).
        const Vector3f p(static_cast<float>(i) + 0.05f, 5.0f, static_cast<float>(j) + 0.1f);
        // This toggles: a second call for the same vertex removes the handle. The null last
        // argument means no pivot is given, so the ray picks the vertex.
        EXPECT_TRUE(tool.ToggleHandleAt(p, Vector3f(0, -1, 0), nullptr));
        return RegionVertex(tool, i, j);
    }

    size_t Count(const std::string& sChange) const
    {
        const std::vector<std::string> v = m_Rig.Entries();
        // Matches whole entry texts, so an entry with anything before or after the bracketed name
        // is not counted.
        return static_cast<size_t>(std::count(v.begin(), v.end(), "[ToolStateChanged - " + sChange + "]"));
    }

    ManagerRig m_Rig;
    // Shared with the scene, which lets the tests inspect the mesh the tool writes to.
    std::shared_ptr<MeshSO> m_pGrid;
};

TEST_F(DeformToolTest, ACentreHandleLiftsTheCentreWhileTheBorderIsHeldAndTheOutsideStays)
{
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetType(), ToolTypeId::Deform);
    EXPECT_EQ(pTool->GetTypeName(), "Deform");
    const int vCentre = ClickHandle(*pTool, 10, 10);
    ASSERT_TRUE(pTool->HasHandle(vCentre));
    // A drag has to be opened before it is moved and committed at the end; the commit is what
    // makes the move a history step.
    ASSERT_TRUE(pTool->BeginHandleDrag(vCentre));
    ASSERT_TRUE(pTool->DragHandleTo(vCentre, Vector3f(10, 1, 10)));
    ASSERT_TRUE(pTool->CommitHandleMove(vCentre));

    // Solves with the current handle positions and returns the tool's region copy, which is why
    // the results below are read with region ids.
    const xgm::VFTriangleMesh& copy = pTool->UpdateDeformation();
    EXPECT_NEAR(copy.GetVertexRef(static_cast<unsigned>(vCentre)).Y(), 1.0f, 0.05f);
    float fBorderMax = 0.0f;
    // Takes the largest height along the border, so a single vertex that strays too far fails the
    // upper bound, and a border that is completely rigid fails the lower one.
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        if (copy.IsBoundaryVertex(*it)) {
            fBorderMax = std::max(fBorderMax, std::fabs(copy.GetVertexRef(*it).Y()));
        }
    }
    EXPECT_LT(fBorderMax, 0.25f) << "the soft border moves far less than the handle";
    EXPECT_GT(fBorderMax, 0.0f) << "but it is soft";
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before) << "nothing is written before accept";

    // Asking for the accept action also bakes the change, as the next check shows. The mesh is
    // read again only after the manager has accepted the tool.
    ASSERT_EQ(pTool->GetAcceptAction(), 8);
    ASSERT_NE(pTool->GetBakedChange(), nullptr);
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_NEAR(Mesh().GetVertexRef(10 * 21 + 10).Y(), 1.0f, 0.05f);
    // Outside the region (grid vertices outside [6, 14]^2) nothing moved.
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            if (i < 6 || i > 14 || j < 6 || j > 14) {
                EXPECT_EQ(Mesh().GetVertexRef(static_cast<unsigned>(i * 21 + j)).Y(), 0.0f) << i << " " << j;
            }
        }
    }
    m_Rig.pHistory->Undo(false);
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before) << "one undo restores the mesh";
    m_Rig.pHistory->Redo(false);
    EXPECT_NEAR(Mesh().GetVertexRef(10 * 21 + 10).Y(), 1.0f, 0.05f);
}

TEST_F(DeformToolTest, CancelAnswersFourAndLeavesTheMesh)
{
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    const int v = ClickHandle(*pTool, 9, 11);
    pTool->BeginHandleDrag(v);
    pTool->DragHandleTo(v, Vector3f(9, 2, 11));
    pTool->CommitHandleMove(v);
    // Solves once before cancelling, so there is a deformed copy to throw away; otherwise an
    // unchanged mesh would prove little.
    pTool->UpdateDeformation();
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    m_Rig.pManager->CancelActiveTool();
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
}

TEST_F(DeformToolTest, ARefusedRegionTakesTheToolDown)
{
    const Triangles corners = mrtest::SelectWhere(Mesh(), [](const Vector3f& c) {
        return (c.X() < 1.0f && c.Z() < 1.0f) || (c.X() > 19.0f && c.Z() > 19.0f);
    });
    // Start casts the activation result to DeformTool, so null alone could have other causes. The
    // next line checks separately that no deform tool was left active.
    EXPECT_EQ(Start(corners), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<DeformTool>(m_Rig.pManager->GetActiveTool()), nullptr);
}

TEST_F(DeformToolTest, HandleAddRemoveAndMoveAreUndoSteps)
{
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    const int v = ClickHandle(*pTool, 10, 10);
    EXPECT_EQ(Count("AddRemoveVertexHandleWidget"), 1u);
    // A drag with no motion leaves nothing.
    ASSERT_TRUE(pTool->BeginHandleDrag(v));
    // A shift of 0.0001 counts as no motion, so the commit answers false and adds no entry that a
    // user would have to undo without seeing an effect.
    pTool->DragHandleTo(v, pTool->GetHandles().at(v).vPosition + Vector3f(0, 1e-4f, 0));
    EXPECT_FALSE(pTool->CommitHandleMove(v));
    EXPECT_EQ(Count("MoveVertexHandleWidget"), 0u);
    // A real drag is one step.
    const Vector3f vStart = pTool->GetHandles().at(v).vPosition;
    // Starts from a position read after the motionless drag, so the later undo checks do not
    // depend on what that drag left behind.
    ASSERT_TRUE(pTool->BeginHandleDrag(v));
    pTool->DragHandleTo(v, vStart + Vector3f(0, 0.5f, 0));
    // Two moves inside one drag must become a single entry, reaching from the start of the drag to
    // its last position.
    pTool->DragHandleTo(v, vStart + Vector3f(0, 1.0f, 0));
    ASSERT_TRUE(pTool->CommitHandleMove(v));
    EXPECT_EQ(Count("MoveVertexHandleWidget"), 1u);
    // A second click removes it.
    EXPECT_TRUE(pTool->ToggleHandleAt(Vector3f(10.05f, 5, 10.1f), Vector3f(0, -1, 0), nullptr));
    EXPECT_FALSE(pTool->HasHandle(v));
    EXPECT_EQ(Count("AddRemoveVertexHandleWidget"), 2u);

    // The history now reads add, move, remove, and the undos below walk it backwards.
    m_Rig.pHistory->Undo(false);
    ASSERT_TRUE(pTool->HasHandle(v)) << "undo of the removal puts it back";
    // The removed handle comes back where it had been dragged, 1 above its start, so the removal
    // step has to remember the position as well as the vertex.
    EXPECT_LT((pTool->GetHandles().at(v).vPosition - (vStart + Vector3f(0, 1, 0))).Length(), 1e-5f);
    m_Rig.pHistory->Undo(false);
    EXPECT_LT((pTool->GetHandles().at(v).vPosition - vStart).Length(), 1e-6f) << "undo of the move";
    m_Rig.pHistory->Undo(false);
    EXPECT_FALSE(pTool->HasHandle(v)) << "undo of the add";
    m_Rig.pHistory->Redo(false);
    EXPECT_TRUE(pTool->HasHandle(v));

    // A click outside the region, and a pivot's nearest vertex.
    EXPECT_FALSE(pTool->ToggleHandleAt(Vector3f(1, 5, 1), Vector3f(0, -1, 0), nullptr));
    const Vector3f vPivot(12.2f, 0.3f, 7.9f);
    // The ray at (0, 0) misses the region, so success here must come from the pivot. (12.2, 0.3,
    // 7.9) is nearest to grid vertex (12, 8), at a squared distance of 0.14.
    EXPECT_TRUE(pTool->ToggleHandleAt(Vector3f(0, 5, 0), Vector3f(0, -1, 0), &vPivot));
    EXPECT_TRUE(pTool->HasHandle(RegionVertex(*pTool, 12, 8)));
}

TEST_F(DeformToolTest, LeavingRecordsEveryHandleInOneChangeWhoseUndoReAddsThem)
{
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    ClickHandle(*pTool, 8, 8);
    ClickHandle(*pTool, 12, 11);
    pTool->RecordAllHandles(false);
    // Takes the newest history entry, which is the one RecordAllHandles has just added; any other
    // push in between would make this look at the wrong node.
    const auto pNode = std::dynamic_pointer_cast<ToolStateChangedHistoryNode>(
        m_Rig.pHistory->GetEntry(m_Rig.pHistory->GetSize() - 1)->GetNode());
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->GetChange()->Describe(),
              "{ [CompositeChange] AddRemoveVertexHandleWidget AddRemoveVertexHandleWidget }");
    // Forward it changes nothing; undoing it on a tool without handles re-adds them.
    ASSERT_TRUE(pTool->RemoveHandle(RegionVertex(*pTool, 8, 8)));
    ASSERT_TRUE(pTool->RemoveHandle(RegionVertex(*pTool, 12, 11)));
    // The handles are removed first so that an Apply which added them would be noticed.
    EXPECT_TRUE(pNode->GetChange()->Apply(pTool));
    EXPECT_TRUE(pTool->GetHandles().empty());
    EXPECT_TRUE(pNode->GetChange()->Revert(pTool));
    EXPECT_TRUE(pTool->HasHandle(RegionVertex(*pTool, 8, 8)));
    EXPECT_TRUE(pTool->HasHandle(RegionVertex(*pTool, 12, 11)));
    // A fresh tool has had no region set, so the recorded vertex ids cannot be found and the
    // revert must report failure.
    EXPECT_FALSE(pNode->GetChange()->Revert(std::make_shared<FailingBakeDeformTool>()))
        << "the handles' vertices are not in an empty region";
}

TEST_F(DeformToolTest, WheelAndKeysAreConsumedUntilAFlush)
{
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    EXPECT_FALSE(pTool->OnKey('a')) << "a printable key before any arrow";
    // Once this key is taken, input counts as pending and printable keys are consumed too,
    // including the 'a' that was refused a moment ago.
    EXPECT_TRUE(pTool->OnKey(3));
    EXPECT_TRUE(pTool->OnKey('a'));
    EXPECT_TRUE(pTool->OnKey(' '));
    const uint32_t nSize = m_Rig.pHistory->GetSize();
    pTool->FlushInput(true, true);  // a mouse press
    // Three keys were consumed since the size was read or just before it, yet the flush adds one
    // node for the whole run.
    EXPECT_EQ(m_Rig.pHistory->GetSize(), nSize + 1) << "the flush records one guard node";
    // The same key is refused again, which shows that the flush cleared the pending state.
    EXPECT_FALSE(pTool->OnKey('a'));
    EXPECT_TRUE(pTool->OnWheel());
    EXPECT_TRUE(pTool->IsWheelPending());
    pTool->OnCameraChanged();
    EXPECT_FALSE(pTool->IsWheelPending());
    EXPECT_TRUE(pTool->OnKey(1));
    // Asking for the cancel action also flushes the pending key, as the next check confirms.
    EXPECT_EQ(pTool->GetCancelAction(), 4);
    EXPECT_FALSE(pTool->IsKeyPending());
}

TEST_F(DeformToolTest, OnlyAWeightChangeRefactorises)
{
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(pTool, nullptr);
    xgm::LaplacianDeformer& deformer = pTool->GetRegion().GetDeformer();
    const int v = ClickHandle(*pTool, 10, 10);
    pTool->UpdateDeformation();
    // The baseline is taken after the first solve, since adding the handle already costs a
    // factorisation that the later counts must leave out.
    const unsigned nAfterAdd = deformer.GetFactorizationCount();
    pTool->BeginHandleDrag(v);
    // Five positions with two solves at each give ten updates. Moving a handle changes just its
    // target and not its weight, so the factors can be reused; the second update at each position
    // covers the case where nothing changed.
    for (int k = 1; k <= 5; ++k) {
        pTool->DragHandleTo(v, Vector3f(10, 0.2f * static_cast<float>(k), 10));
        pTool->UpdateDeformation();
        pTool->UpdateDeformation();
    }
    pTool->CommitHandleMove(v);
    EXPECT_EQ(deformer.GetFactorizationCount(), nAfterAdd) << "frames reuse the factorisation";
    const int w = ClickHandle(*pTool, 8, 12);
    pTool->UpdateDeformation();
    EXPECT_EQ(deformer.GetFactorizationCount(), nAfterAdd + 1) << "a new constraint";
    pTool->RemoveHandle(w);
    pTool->UpdateDeformation();
    EXPECT_EQ(deformer.GetFactorizationCount(), nAfterAdd + 2) << "its weight went to 0";
    // With the removal already dealt with, another update must not factorise again.
    pTool->UpdateDeformation();
    EXPECT_EQ(deformer.GetFactorizationCount(), nAfterAdd + 2);
}

TEST_F(DeformToolTest, AFailingBakeReportsErrorOneHundredAndLeavesTheMesh)
{
    ToolRegistry& registry = *m_Rig.pManager->GetToolRegistry();
    // Replaces the builder registered in SetUp, and must happen before Start creates the tool. The
    // cast below confirms that the replacement took effect.
    registry.RegisterBuilder(DeformTool::TypeID, std::make_shared<FailingBakeBuilder>());
    const std::vector<unsigned char> before = changetest::MeshBytes(Mesh());
    auto pTool = Start(GridCentre(Mesh()));
    ASSERT_NE(std::dynamic_pointer_cast<FailingBakeDeformTool>(pTool), nullptr);
    const int v = ClickHandle(*pTool, 10, 10);
    pTool->BeginHandleDrag(v);
    pTool->DragHandleTo(v, Vector3f(10, 1, 10));
    pTool->CommitHandleMove(v);
    // The answer is 16 here, against 8 when the bake succeeds.
    EXPECT_EQ(pTool->GetAcceptAction(), 16);
    // Comparing the whole list also checks that the failure is reported once and that nothing else
    // was reported along the way.
    EXPECT_EQ(m_Rig.pErrors->vReports, (std::vector<std::string>{"fatal 100"}));
    // Accepting after the failed bake must still leave the mesh bytes as they were.
    m_Rig.pManager->AcceptActiveTool();
    EXPECT_EQ(changetest::MeshBytes(Mesh()), before);
}

// A dense scan: a cap of a 1M-triangle sphere bent by one handle. Only the
// cap is copied and solved; accept and one undo give the sphere back exactly.
TEST(DeformToolDense, ACapOfAMillionTriangleSphereBendsAndUndoes)
{
    // Builds its own rig, as the shared fixture would add a 20 x 20 grid that this test does not
    // use.
    ManagerRig rig;
    ToolRegistry& registry = *rig.pManager->GetToolRegistry();
    registry.ReserveID(FaceSelectionTool::TypeID);
    registry.RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
    registry.ReserveID(DeformTool::TypeID);
    registry.RegisterBuilder(DeformTool::TypeID, std::make_shared<DeformToolBuilder>());
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 10.0f;
    sphere.m_nStacks = 500;
    sphere.m_nSlices = 1000;
    sphere.Generate(*pSurface->GetMesh());
    auto pSphere = std::make_shared<MeshSO>();
    pSphere->SetSurface(pSurface);
    rig.pScene->AddSceneObject(pSphere, true);
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Two triangles for each of 500 x 1000 cells would make a million; the bound leaves room for
    // single triangles at the poles.
    ASSERT_GE(mesh.GetTriangleCount(), 990000u);
    const std::vector<unsigned char> before = changetest::MeshBytes(mesh);

    // The cap around +x.
    const Triangles cap = mrtest::SelectWhere(mesh, [](const Vector3f& c) { return c.X() > 9.7f; });
    // The cap is 0.3 high on a sphere 20 across, about 1.5% of its area. The bound makes sure the
    // region is still large enough to be a meaningful solve.
    ASSERT_GT(cap.size(), 5000u);
    auto pSelection = std::dynamic_pointer_cast<FaceSelectionTool>(rig.Activate(FaceSelectionTool::TypeID, {pSphere}));
    ASSERT_NE(pSelection, nullptr);
    pSelection->SetSelection(cap, true, FaceSelectionTool::ReplaceSelection);
    ToolInitializerSequence sequence;
    sequence.Add(new FromFaceSelectionTool_Initializer(pSelection));
    rig.pHistory->PushInteractionGuard();
    auto pTool = std::dynamic_pointer_cast<DeformTool>(
        rig.Activate(DeformTool::TypeID, {pSphere}, &sequence, std::make_shared<RestoreSelectionSequenceAction>()));
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetRegion().GetRegionMesh().GetTriangleCount(), cap.size()) << "only the cap is copied";

    ASSERT_TRUE(pTool->ToggleHandleAt(Vector3f(20, 0.01f, 0.02f), Vector3f(-1, 0, 0), nullptr));
    // The vertex nearest the hit is not known beforehand, so its region id is read back from the
    // handle map, which holds this one handle.
    const int v = pTool->GetHandles().begin()->first;
    const Vector3f p = pTool->GetHandles().begin()->second.vPosition;
    pTool->BeginHandleDrag(v);
    // Moves the handle outwards along x by a tenth of the radius.
    pTool->DragHandleTo(v, p + Vector3f(1, 0, 0));
    pTool->CommitHandleMove(v);
    EXPECT_NEAR(pTool->UpdateDeformation().GetVertexRef(static_cast<unsigned>(v)).X(), p.X() + 1.0f, 0.1f);
    rig.pManager->AcceptActiveTool();
    // The tool is still held by pTool after the accept, so its vertex map can translate the handle
    // to the source vertex that was written.
    const unsigned vSource = pTool->GetRegion().GetVertexMap().GetOld(static_cast<unsigned>(v));
    EXPECT_NEAR(mesh.GetVertexRef(vSource).X(), p.X() + 1.0f, 0.1f);
    rig.pHistory->Undo(false);
    // Bytes are compared rather than positions within a tolerance, so undo has to restore the
    // stored values and not recompute them.
    EXPECT_EQ(changetest::MeshBytes(mesh), before);
}

TEST(DeformToolBuilderRule, BuildsOnlyWithAFaceSelection)
{
    DeformToolBuilder builder;
    EXPECT_TRUE(builder.UsesAcceptCancel());
    ToolSelectionSummary summary;
    summary.selectedCount = 1;
    summary.meshCount = 1;
    // One selected mesh is not enough by itself: the builder agrees once the flags also report an
    // active tool that has a selection.
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.stateFlags = ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection;
    EXPECT_TRUE(builder.CanBuild(summary));
}

}  // namespace
}  // namespace test
}  // namespace fc
