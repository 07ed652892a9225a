// The remesher's edge collapse pass, driven through SetROI and RefineStep with
// every other pass switched off: which edge a triangle nominates, which ends
// stay put, the batches of vertex-disjoint triangles, the normal and
// constraint rules, UV layers, the change tracker and the ROI bookkeeping.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::IMesh;
using xgm::MeshRefinement;
using xgm::RefinementConstraint;
using Wm4::Vector3f;
using Collapse = std::pair<unsigned, unsigned>;  // (vKept, vRemoved) as signalled

constexpr float kPi = 3.14159265358979f;

float Radians(float fDegrees)
{
    return fDegrees * kPi / 180.0f;
}

std::vector<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vTris.push_back(*it);
    }
    return vTris;
}

// Only the collapse pass runs in a step.
void CollapseOnly(MeshRefinement& refine, float fMinLength)
{
    refine.SetEdgeLengthRange(fMinLength, FLT_MAX);
    refine.SetEnableFlips(false);
    refine.SetSmoothingAlpha(0.0f);
    refine.SetEnableTipCollapse(false);
}

// A grid of nx x ny unit cells in the z = 0 plane (vertex (i, j) has id
// j (nx + 1) + i; cell (i, j) holds triangles 2 (j nx + i) and 2 (j nx + i) + 1)
// and a remesher on it that records every collapse it signals.
class CollapseGrid
{
public:
    explicit CollapseGrid(unsigned nx = 4, unsigned ny = 4) : m_nx(nx) { meshtest::AddGrid(m_Mesh, nx, ny); }

    unsigned V(unsigned i, unsigned j) const { return j * (m_nx + 1) + i; }
    void Move(unsigned v, float x, float y) { m_Mesh.SetVertex(v, Vector3f(x, y, 0.0f)); }
    const Vector3f& Pos(unsigned v) const { return m_Mesh.GetVertexRef(v); }

    // Binds the remesher; call the settings that SetROI depends on in between.
    MeshRefinement& Bind(xgm::MeshDisplacement* pDisplace = nullptr)
    {
        m_Refine.Initialize(&m_Mesh, pDisplace);
        m_Refine.SetEmitEditSignals(true);
        m_Refine.EdgeCollapseSignal.Connect(
            [this](unsigned vKept, unsigned vRemoved) { m_vCollapses.emplace_back(vKept, vRemoved); });
        return m_Refine;
    }
    void Step(const std::vector<unsigned>& vROI, float fMinLength)
    {
        m_Refine.SetROI(vROI, false);
        CollapseOnly(m_Refine, fMinLength);
        m_Refine.RefineStep(nullptr);
    }
    void StepAll(float fMinLength) { Step(AllTriangles(m_Mesh), fMinLength); }

    meshtest::InspectableMesh m_Mesh;
    MeshRefinement m_Refine;
    std::vector<Collapse> m_vCollapses;

private:
    unsigned m_nx;
};

// ---- Which edge a triangle nominates ---------------------------------------------------------

struct NominationCase
{
    const char* szName;
    Vector3f p[3];
    float fMinLength;
    float fEdgeScale;  // every vertex's alpha, read as the edge scale (1: no scale)
    bool bExpected;
    int nSide;  // the side (corners nSide, nSide + 1) the test names
};

const NominationCase kNominations[] = {
    {"side 0 shortest", {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, 2.0f, 1.0f, true, 0},
    {"side 1 shortest", {{0, 3, 0}, {0, 0, 0}, {1, 0, 0}}, 2.0f, 1.0f, true, 1},
    {"side 2 shortest", {{1, 0, 0}, {0, 3, 0}, {0, 0, 0}}, 2.0f, 1.0f, true, 2},
    {"sides 0 and 1 tie: the later", {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 2.0f, 1.0f, true, 1},
    {"sides 1 and 2 tie: the later", {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 2.0f, 1.0f, true, 2},
    {"sides 2 and 0 tie: the later", {{0, 1, 0}, {-1, 0, 0}, {1, 0, 0}}, 2.0f, 1.0f, true, 2},
    {"exactly the minimum is not shorter", {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, 1.0f, 1.0f, false, 0},
    {"just above the minimum", {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, 1.001f, 1.0f, true, 0},
    {"edge scale shrinks the minimum", {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, 1.5f, 0.5f, false, 0},
    {"edge scale grows the minimum", {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}}, 0.8f, 2.0f, true, 0},
    {"sliver with long sides is kept", {{0, 0, 0}, {3, 0, 0}, {6, 0.01f, 0}}, 2.0f, 1.0f, false, 0},
};

TEST(MeshRefinementCollapseTest, ATriangleNominatesOnlyItsShortestSideTiesGoingToTheLaterSide)
{
    for (const NominationCase& c : kNominations) {
        SCOPED_TRACE(c.szName);
        xgm::VFTriangleMesh mesh;
        unsigned v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = mesh.AppendVertex(c.p[j]);
            mesh.SetVertexColor(v[j], Wm4::Vector4f(1, 1, 1, c.fEdgeScale));
        }
        const unsigned tID = mesh.AppendTriangle(v[0], v[1], v[2]);
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetEdgeLengthRange(c.fMinLength, FLT_MAX);
        refine.SetEdgeScaleFromVertexAlpha(c.fEdgeScale != 1.0f);
        for (int nTest = 0; nTest < 2; ++nTest) {
            SCOPED_TRACE(nTest == 0 ? "plain test" : "normal test");
            refine.SetCollapseTest(nTest);
            unsigned a = IMesh::InvalidID;
            unsigned b = IMesh::InvalidID;
            EXPECT_EQ(c.bExpected, refine.ShouldCollapse(tID, a, b));
            EXPECT_EQ(v[c.nSide], a);
            EXPECT_EQ(v[(c.nSide + 1) % 3], b);
        }
    }
}

TEST(MeshRefinementCollapseTest, ANonTriangleNominatesNothing)
{
    CollapseGrid g;
    MeshRefinement& refine = g.Bind();
    refine.SetEdgeLengthRange(100.0f, FLT_MAX);
    unsigned a = 0;
    unsigned b = 0;
    g.m_Mesh.RemoveTriangle(5);
    EXPECT_FALSE(refine.CollapseTestPlain(5, a, b));
    EXPECT_FALSE(refine.CollapseTestNormal(5, a, b));
    EXPECT_FALSE(refine.CollapseTestPlain(IMesh::InvalidID, a, b));
}

// ---- The length gate and the basic collapse ---------------------------------------------------------

// Vertex 12 (2, 2) moved next to 13 (3, 2): the interior edge 12-13 is 0.1 long.
TEST(MeshRefinementCollapseTest, OnlyEdgesBelowAPositiveMinimumCollapse)
{
    const struct
    {
        float fMin;
        bool bEmit;
        size_t nCollapses;
    } kCases[] = {{0.0f, true, 0}, {0.05f, true, 0}, {0.5f, true, 1}, {0.5f, false, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "minimum " << c.fMin << (c.bEmit ? "" : ", no signals"));
        CollapseGrid g;
        g.Move(12, 2.9f, 2.0f);
        g.Bind().SetEmitEditSignals(c.bEmit);
        g.StepAll(c.fMin);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
        EXPECT_EQ(32u - 2u * c.nCollapses, g.m_Mesh.GetTriangleCount());
        if (c.nCollapses == 0) {
            EXPECT_TRUE(g.m_Mesh.IsVertex(12));
            EXPECT_EQ(Vector3f(2.9f, 2.0f, 0.0f), g.Pos(12));
            EXPECT_TRUE(g.m_vCollapses.empty());
            continue;
        }
        // Neither end is locked: the mesh keeps the end met first in the
        // lower triangle (7, 13, 12), and the survivor goes to the midpoint.
        EXPECT_FALSE(g.m_Mesh.IsVertex(12));
        ASSERT_TRUE(g.m_Mesh.IsVertex(13));
        EXPECT_NEAR(2.95f, g.Pos(13).X(), 1e-5f);
        EXPECT_NEAR(2.0f, g.Pos(13).Y(), 1e-5f);
        EXPECT_NEAR(0.0f, g.Pos(13).Z(), 1e-5f);
        if (c.bEmit) {
            EXPECT_EQ(std::vector<Collapse>({{13, 12}}), g.m_vCollapses);
        } else {
            EXPECT_TRUE(g.m_vCollapses.empty());
        }
    }
}

// ---- Locked ends -------------------------------------------------------------------------------------

// With the fixed boundary the interior edge between a boundary vertex and an
// interior one is collapsed onto the boundary vertex only when the boundary
// vertex is the edge's first (smaller) vertex: the boundary lock always goes
// to the first end, and across the inside the second end's own mark locks it
// too. With a free boundary the boundary vertex survives in both orders.
TEST(MeshRefinementCollapseTest, BoundaryModeDecidesWhetherAnEdgeIntoTheBoundaryCollapses)
{
    const struct
    {
        const char* szName;
        int nMode;
        unsigned vBoundary;
        unsigned vInterior;
        Vector3f vMoveTo;
        bool bCollapses;
    } kCases[] = {
        {"mode 1, boundary vertex first", 1, 2, 7, {2.0f, 0.1f, 0.0f}, true},
        {"mode 1, boundary vertex second", 1, 22, 17, {2.0f, 3.9f, 0.0f}, false},
        {"mode 2, boundary vertex first", 2, 2, 7, {2.0f, 0.1f, 0.0f}, true},
        {"mode 2, boundary vertex second", 2, 22, 17, {2.0f, 3.9f, 0.0f}, false},
        {"mode 0, boundary vertex first", 0, 2, 7, {2.0f, 0.1f, 0.0f}, true},
        {"mode 0, boundary vertex second", 0, 22, 17, {2.0f, 3.9f, 0.0f}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(c.vInterior, c.vMoveTo.X(), c.vMoveTo.Y());
        const Vector3f vBoundaryPos = g.Pos(c.vBoundary);
        g.Bind().SetBoundaryMode(c.nMode);
        g.StepAll(0.5f);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
        EXPECT_TRUE(g.m_Mesh.IsVertex(c.vBoundary));
        EXPECT_EQ(vBoundaryPos, g.Pos(c.vBoundary));
        if (c.bCollapses) {
            EXPECT_EQ(std::vector<Collapse>({{c.vBoundary, c.vInterior}}), g.m_vCollapses);
            EXPECT_FALSE(g.m_Mesh.IsVertex(c.vInterior));
        } else {
            EXPECT_TRUE(g.m_vCollapses.empty());
            EXPECT_EQ(32u, g.m_Mesh.GetTriangleCount());
        }
    }
}

// The ROI is the 2 x 2 cells in the middle; its border ring is 6, 7, 8, 13,
// 18, 17, 16, 11 and only 12 lies inside.
TEST(MeshRefinementCollapseTest, APreservedROIBorderLocksItsVertices)
{
    const std::vector<unsigned> vROI = {10, 11, 12, 13, 18, 19, 20, 21};
    const struct
    {
        const char* szName;
        bool bPreserve;
        unsigned vMoved;
        Vector3f vMoveTo;
        std::vector<Collapse> vExpected;
    } kCases[] = {
        {"both ends on the preserved border", true, 6, {1.9f, 1.0f, 0.0f}, {}},
        {"the same edge with the border free", false, 6, {1.9f, 1.0f, 0.0f}, {{7, 6}}},
        {"one end on the preserved border", true, 12, {2.9f, 2.0f, 0.0f}, {{13, 12}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(c.vMoved, c.vMoveTo.X(), c.vMoveTo.Y());
        g.Bind().SetPreserveROIBoundary(c.bPreserve);
        g.Step(vROI, 0.5f);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
        EXPECT_EQ(c.vExpected, g.m_vCollapses);
        if (c.bPreserve) {
            // Border vertices keep their places.
            for (unsigned v : {7u, 8u, 13u, 18u, 17u, 16u, 11u}) {
                EXPECT_EQ(Vector3f(static_cast<float>(v % 5), static_cast<float>(v / 5), 0.0f), g.Pos(v)) << v;
            }
        }
    }
}

// A fan of five triangles around x = (-0.9, 0.1), close to rim vertex b0, in a
// ring of outer triangles; the fan is the region, so its whole rim is the
// preserved border (inside the mesh, not on its boundary). Collapsing the
// short edge x-b0 moves x onto b0 and turns (x, b1, b2) into (b0, b1, b2),
// three corners on the border that no later pass may touch. With b1 almost on
// the line b0-b2 that triangle is a sliver and the collapse must not happen;
// with b1 well below the line it is a sound triangle and the collapse goes on.
TEST(MeshRefinementCollapseTest, NoCollapseLeavesASliverWithAllCornersOnThePreservedBorder)
{
    const struct
    {
        const char* szName;
        float fB1Y;  // b1 = (0, fB1Y)
        bool bPreserve;
        bool bCollapses;
    } kCases[] = {
        {"b1 almost on the line: a 1.7 degree sliver", -0.03f, true, false},
        {"b1 well below the line: 26.6 degree corners", -0.5f, true, true},
        {"the sliver with the border free", -0.03f, false, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        meshtest::InspectableMesh mesh;
        const unsigned x = mesh.AppendVertex(Vector3f(-0.9f, 0.1f, 0.0f));
        const Vector3f vRim[5] = {{-1, 0, 0}, {0, c.fB1Y, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
        unsigned b[5];
        for (int i = 0; i < 5; ++i) {
            b[i] = mesh.AppendVertex(vRim[i]);
        }
        unsigned o[5];
        const Vector3f vCentre(0.0f, 0.5f, 0.0f);
        for (int i = 0; i < 5; ++i) {
            const Vector3f vMid = (vRim[i] + vRim[(i + 1) % 5]) * 0.5f;
            o[i] = mesh.AppendVertex(vCentre + (vMid - vCentre) * 2.0f);
        }
        std::vector<unsigned> vFan;
        for (int i = 0; i < 5; ++i) {
            vFan.push_back(mesh.AppendTriangle(x, b[i], b[(i + 1) % 5]));
        }
        for (int i = 0; i < 5; ++i) {
            mesh.AppendTriangle(b[i], o[i], b[(i + 1) % 5]);
            mesh.AppendTriangle(b[(i + 1) % 5], o[i], o[(i + 1) % 5]);
        }
        ASSERT_TRUE(meshtest::CheckMeshConsistency(mesh));
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetPreserveROIBoundary(c.bPreserve);
        refine.SetROI(vFan, false);
        CollapseOnly(refine, 0.5f);
        refine.RefineStep(nullptr);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
        EXPECT_EQ(c.bCollapses, !mesh.IsVertex(x) || !mesh.IsVertex(b[0]));
        if (!c.bCollapses) {
            EXPECT_EQ(15u, mesh.GetTriangleCount());
            EXPECT_EQ(Vector3f(-0.9f, 0.1f, 0.0f), mesh.GetVertexRef(x));
        }
    }
}

// The same fan without the outer ring: its rim is the mesh boundary, and x
// (made after the rim) collapses onto b0. With the boundary fixed, the
// boundary sides of (b0, b1, b2) can be neither split nor collapsed, so a
// sliver there would stay for good, as in the fill of a hole whose loop runs
// along short, slightly bent edges; a boundary that may be split can mend it.
TEST(MeshRefinementCollapseTest, NoCollapseLeavesASliverWithAllCornersOnAFixedBoundary)
{
    const struct
    {
        const char* szName;
        float fB1Y;
        int nBoundaryMode;
        bool bCollapses;
    } kCases[] = {
        {"fixed boundary, b1 almost on the line", -0.03f, MeshRefinement::BoundaryFixed, false},
        {"fixed boundary, b1 well below the line", -0.5f, MeshRefinement::BoundaryFixed, true},
        {"boundary that may be split", -0.03f, MeshRefinement::BoundarySplitOnly, true},
        {"free boundary", -0.03f, MeshRefinement::BoundaryFree, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        meshtest::InspectableMesh mesh;
        const Vector3f vRim[5] = {{-1, 0, 0}, {0, c.fB1Y, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
        unsigned b[5];
        for (int i = 0; i < 5; ++i) {
            b[i] = mesh.AppendVertex(vRim[i]);
        }
        const unsigned x = mesh.AppendVertex(Vector3f(-0.9f, 0.1f, 0.0f));
        std::vector<unsigned> vFan;
        for (int i = 0; i < 5; ++i) {
            vFan.push_back(mesh.AppendTriangle(x, b[i], b[(i + 1) % 5]));
        }
        ASSERT_TRUE(meshtest::CheckMeshConsistency(mesh));
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(c.nBoundaryMode);
        refine.SetPreserveROIBoundary(false);
        refine.SetROI(vFan, false);
        CollapseOnly(refine, 0.5f);
        refine.RefineStep(nullptr);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
        EXPECT_EQ(c.bCollapses, !mesh.IsVertex(x));
        EXPECT_EQ(vRim[0], mesh.GetVertexRef(b[0]));
        if (!c.bCollapses) {
            EXPECT_EQ(5u, mesh.GetTriangleCount());
        }
    }
}

// The 4 x 4 grid with vertex 12 moved to (2.6, 2): edge 12-13 (0.4) is the
// only one below the minimum 0.5, and the longest edge is 12-6 (1.89).
// Collapsing it puts the kept vertex at (2.8, 2), 2.06 from vertex 6. Asked
// to stay within the maximum, a step makes that collapse only when the
// maximum allows the new edge; otherwise the edge goes whatever the maximum.
TEST(MeshRefinementCollapseTest, ACollapseWithinTheMaximumLengthLeavesNoLongerEdge)
{
    const struct
    {
        const char* szName;
        bool bWithinMax;
        float fMaxLength;
        bool bCollapses;
    } kCases[] = {
        {"within the maximum, the new edge too long", true, 2.0f, false},
        {"within the maximum, the new edge short enough", true, 2.1f, true},
        {"no length limit on collapses", false, 2.0f, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(12, 2.6f, 2.0f);
        MeshRefinement& refine = g.Bind();
        refine.SetROI(AllTriangles(g.m_Mesh), false);
        CollapseOnly(refine, 0.5f);
        refine.SetEdgeLengthRange(0.5f, c.fMaxLength);
        refine.SetCollapseWithinMaxLength(c.bWithinMax);
        refine.RefineStep(nullptr);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
        EXPECT_EQ(32u, g.m_Mesh.GetTriangleCount() + (c.bCollapses ? 2u : 0u));
        EXPECT_EQ(c.bCollapses ? 1u : 0u, g.m_vCollapses.size());
        if (c.bWithinMax) {
            for (auto it = g.m_Mesh.EdgesBegin(); it != g.m_Mesh.EdgesEnd(); ++it) {
                Vector3f p[2];
                g.m_Mesh.GetEdgeVertices(*it, p);
                EXPECT_LE((p[1] - p[0]).Length(), c.fMaxLength);
            }
        }
    }
}

// A locked end keeps its displaced position too, not only its mesh position.
TEST(MeshRefinementCollapseTest, ALockedEndKeepsItsDisplacedPosition)
{
    CollapseGrid g;
    g.Move(12, 2.9f, 2.0f);
    xgm::MeshDisplacement displace(&g.m_Mesh);
    g.m_Mesh.AddVertexAttribute(&displace);
    displace.BeginNewStamp();
    for (auto it = g.m_Mesh.VerticesBegin(); it != g.m_Mesh.VerticesEnd(); ++it) {
        displace.InitVertex(*it, g.Pos(*it) + Vector3f(0.0f, 0.0f, 0.5f), Vector3f::UNIT_Z);
    }
    g.Bind(&displace);
    g.Step({10, 11, 12, 13, 18, 19, 20, 21}, 0.5f);

    EXPECT_EQ(std::vector<Collapse>({{13, 12}}), g.m_vCollapses);
    Vector3f vDisplaced;
    displace.GetVertex(13, vDisplaced);
    EXPECT_EQ(Vector3f(3.0f, 2.0f, 0.5f), vDisplaced);
    EXPECT_EQ(Vector3f(3.0f, 2.0f, 0.0f), g.Pos(13));
    g.m_Mesh.RemoveVertexAttribute(&displace);
}

// ---- Batches -----------------------------------------------------------------------------------------

// An 8 x 4 grid (vertex (i, j) = 9 j + i) with three short edges on the middle
// row: 19-20 and 20-21 share vertex 20, 23-24 is apart. Their triangles come
// in id order 19 (10, 20, 19), 21 (11, 21, 20), 27 (14, 24, 23), ... Triangle
// 21 shares vertex 20 with triangle 19, so it waits for the second batch,
// behind triangle 27.
TEST(MeshRefinementCollapseTest, TrianglesSharingAVertexCollapseInDifferentBatches)
{
    CollapseGrid g(8, 4);
    g.Move(19, 1.9f, 2.0f);
    g.Move(21, 2.1f, 2.0f);
    g.Move(23, 5.9f, 2.0f);
    g.Bind();
    g.StepAll(0.5f);

    const std::vector<Collapse> vExpected = {{20, 19}, {24, 23}, {21, 20}};
    EXPECT_EQ(vExpected, g.m_vCollapses);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
    EXPECT_EQ(64u - 6u, g.m_Mesh.GetTriangleCount());
}

// ---- Normal flips ----------------------------------------------------------------------------------------

// A fan around c = (0, 0) whose rim has a dent: moving c onto r0 = (0.2, 0),
// the end of the only short edge, turns triangle (c, r2, r3) over.
TEST(MeshRefinementCollapseTest, PreventNormalFlipsSkipsAFoldingCollapse)
{
    for (bool bPrevent : {false, true}) {
        SCOPED_TRACE(bPrevent ? "flips prevented" : "flips allowed");
        meshtest::InspectableMesh mesh;
        const unsigned c = mesh.AppendVertex(Vector3f(0, 0, 0));
        const Vector3f vRim[] = {{0.2f, 0, 0}, {0.5f, 0.5f, 0}, {-0.2f, 0.3f, 0},
                                 {-0.5f, 0.6f, 0}, {-1, 0, 0}, {0, -1, 0}};
        std::vector<unsigned> r;
        for (const Vector3f& p : vRim) {
            r.push_back(mesh.AppendVertex(p));
        }
        for (unsigned k = 0; k < r.size(); ++k) {
            mesh.AppendTriangle(c, r[k], r[(k + 1) % r.size()]);
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(0);
        refine.SetROI(AllTriangles(mesh), false);
        refine.SetPreventNormalFlips(bPrevent);
        CollapseOnly(refine, 0.3f);
        refine.RefineStep(nullptr);

        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
        unsigned nTurnedOver = 0;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            nTurnedOver += mesh.GetTriNormal(*it).Z() < 0.0f ? 1 : 0;
        }
        EXPECT_EQ(bPrevent ? 6u : 4u, mesh.GetTriangleCount());
        EXPECT_EQ(bPrevent ? 0u : 1u, nTurnedOver);
        EXPECT_EQ(bPrevent, mesh.IsVertex(c));
    }
}

// ---- The normal-aware test --------------------------------------------------------------------------------

// Edge 12-13 is short; the normals at its ends are 20 degrees apart.
TEST(MeshRefinementCollapseTest, TheNormalTestRefusesEdgesAcrossAFeatureUnlessOneEndIsLocked)
{
    const struct
    {
        const char* szName;
        float fAngle;
        bool bCreaseCollapse;
        bool bConstrainEnd;  // a constraint chain 8-13-18 claims 13
        std::vector<Collapse> vExpected;  // with the crease rule: the first ones
    } kCases[] = {
        {"angle below the normal difference", 10.0f, false, false, {}},
        {"angle above the normal difference", 30.0f, false, false, {{13, 12}}},
        {"crease rule without a locked end", 10.0f, true, false, {}},
        {"crease rule, constrained end, flat move", 10.0f, true, true, {{13, 12}}},
        {"constrained end without the crease rule", 10.0f, false, true, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(12, 2.9f, 2.0f);
        const Vector3f vTilted(std::sin(Radians(20.0f)), 0.0f, std::cos(Radians(20.0f)));
        g.m_Mesh.SetNormal(12, vTilted);
        MeshRefinement& refine = g.Bind();
        refine.SetROI(AllTriangles(g.m_Mesh), false);
        if (c.bConstrainEnd) {
            refine.AddConstraint(std::make_shared<RefinementConstraint>(
                std::vector<RefinementConstraint::EdgePair>{{8, 13}, {13, 18}}, true));
        }
        refine.SetCollapseTest(1);
        refine.SetCollapseAngles(-kPi, Radians(c.fAngle));
        refine.SetPreserveFeatures(c.bCreaseCollapse);
        CollapseOnly(refine, 0.5f);
        refine.RefineStep(nullptr);

        // The crease rule goes on to other edges at the chain (see below).
        if (c.bCreaseCollapse && c.bConstrainEnd) {
            ASSERT_LE(c.vExpected.size(), g.m_vCollapses.size());
            EXPECT_EQ(c.vExpected, std::vector<Collapse>(g.m_vCollapses.begin(),
                                                         g.m_vCollapses.begin() + c.vExpected.size()));
        } else {
            EXPECT_EQ(c.vExpected, g.m_vCollapses);
        }
        if (c.bConstrainEnd && !c.vExpected.empty()) {
            EXPECT_EQ(Vector3f(3.0f, 2.0f, 0.0f), g.Pos(13)) << "the locked end stays";
        }
    }
}

// With the crease rule an edge with exactly one locked end is judged by how
// far the free end's triangles turn when it moves onto the locked end, not by
// its length: in the flat grid a unit edge from a free vertex to the chain
// 8-13-18 is nominated, one between two chain vertices or two free ones is not.
TEST(MeshRefinementCollapseTest, TheCreaseRuleJudgesAnEdgeWithOneLockedEndByTheMove)
{
    CollapseGrid g;
    MeshRefinement& refine = g.Bind();
    refine.AddConstraint(std::make_shared<RefinementConstraint>(
        std::vector<RefinementConstraint::EdgePair>{{8, 13}, {13, 18}}, true));
    refine.SetEdgeLengthRange(0.5f, FLT_MAX);
    refine.SetCollapseTest(1);
    refine.SetCollapseAngles(-kPi, Radians(10.0f));
    const struct
    {
        unsigned tID;
        unsigned a;
        unsigned b;
        bool bExpected;
    } kCases[] = {
        {28, 18, 23, true},   // (17, 18, 23): 18 on the chain, 23 free
        {20, 13, 18, false},  // (12, 13, 18): both on the chain, along it
        {21, 17, 12, false},  // (12, 18, 17): both free
    };
    for (bool bCrease : {false, true}) {
        refine.SetPreserveFeatures(bCrease);
        for (const auto& c : kCases) {
            SCOPED_TRACE(testing::Message() << "triangle " << c.tID << (bCrease ? " with" : " without")
                                            << " the crease rule");
            unsigned a = IMesh::InvalidID;
            unsigned b = IMesh::InvalidID;
            EXPECT_EQ(bCrease && c.bExpected, refine.ShouldCollapse(c.tID, a, b));
            EXPECT_EQ(c.a, a);
            EXPECT_EQ(c.b, b);
        }
    }
}

TEST(MeshRefinementCollapseTest, MinNormalCosAfterMoveMeasuresTheWorstTurn)
{
    CollapseGrid g;
    MeshRefinement& refine = g.Bind();
    // Moving 12 onto 13 in the flat grid turns nothing.
    EXPECT_FLOAT_EQ(1.0f, refine.MinNormalCosAfterMove(13, 12));
    // Lifting 13 tilts the triangles of 12 that do not hold 13.
    g.m_Mesh.SetVertex(13, Vector3f(3.0f, 2.0f, 1.0f));
    const float fCos = refine.MinNormalCosAfterMove(13, 12);
    EXPECT_LT(fCos, 0.9f);
    EXPECT_GT(fCos, 0.0f);
    // A vertex without triangles has nothing to turn.
    const unsigned vLone = g.m_Mesh.AppendVertex(Vector3f(9, 9, 9));
    EXPECT_FLOAT_EQ(1.0f, refine.MinNormalCosAfterMove(13, vLone));
}

// ---- Constraints --------------------------------------------------------------------------------------

// Constraint A runs along row y = 2 (10-11-12-13-14; 10 and 14 lie on the mesh
// boundary), constraint B down from 12 (12-17-22; 22 on the boundary),
// constraint C along 6-7-8. 12 carries three constrained edges: a corner.
TEST(MeshRefinementCollapseTest, ConstraintLocksFollowTheDecisionTable)
{
    CollapseGrid g;
    g.m_Mesh.UpdateBoundaryFlags();
    MeshRefinement& refine = g.Bind();
    using Edges = std::vector<RefinementConstraint::EdgePair>;
    refine.AddConstraint(std::make_shared<RefinementConstraint>(Edges{{10, 11}, {11, 12}, {12, 13}, {13, 14}}, true));
    refine.AddConstraint(std::make_shared<RefinementConstraint>(Edges{{12, 17}, {17, 22}}, true));
    refine.AddConstraint(std::make_shared<RefinementConstraint>(Edges{{6, 7}, {7, 8}}, true));

    const struct
    {
        const char* szName;
        unsigned a;
        unsigned b;
        bool bLockA;
        bool bLockB;
        bool bOnConstrainedEdge;
    } kRows[] = {
        {"neither claimed (b on the mesh boundary)", 16, 21, false, false, false},
        {"only b claimed", 16, 11, false, true, false},
        {"only a claimed", 11, 16, true, false, false},
        {"only a claimed, a corner", 12, 16, true, false, false},
        {"both claimed, by different constraints", 11, 17, true, true, false},
        {"both claimed by one constraint, not joined by it", 6, 8, true, true, false},
        {"two chain vertices along their edge", 6, 7, false, false, true},
        {"chain vertex and corner along their edge", 11, 12, false, true, true},
        {"corner and chain vertex along their edge", 12, 11, true, false, true},
        {"chain vertex and constrained boundary vertex", 11, 10, false, true, true},
        {"chain vertex and the chain's boundary end", 17, 22, false, true, true},
        {"both fixed", 10, 12, true, true, false},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.szName);
        bool bLockA = !r.bLockA;
        bool bLockB = !r.bLockB;
        bool bOnEdge = !r.bOnConstrainedEdge;
        refine.ConstraintLocks(r.a, r.b, bLockA, bLockB, bOnEdge);
        EXPECT_EQ(r.bLockA, bLockA);
        EXPECT_EQ(r.bLockB, bLockB);
        EXPECT_EQ(r.bOnConstrainedEdge, bOnEdge);
    }
}

// Edge 12-13 is short; its lower triangle is (7, 13, 12).
TEST(MeshRefinementCollapseTest, ATriangleConstrainedOnAllSidesBlocksItsEdges)
{
    const struct
    {
        const char* szName;
        std::vector<RefinementConstraint::EdgePair> vEdges;
        std::vector<Collapse> vExpected;
    } kCases[] = {
        {"all three sides", {{7, 13}, {13, 12}, {12, 7}}, {}},
        {"two sides", {{7, 13}, {13, 12}}, {{13, 12}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(12, 2.9f, 2.0f);
        MeshRefinement& refine = g.Bind();
        refine.SetROI(AllTriangles(g.m_Mesh), false);
        refine.AddConstraint(std::make_shared<RefinementConstraint>(c.vEdges, true));
        CollapseOnly(refine, 0.5f);
        refine.RefineStep(nullptr);
        EXPECT_EQ(c.vExpected, g.m_vCollapses);
    }
}

TEST(MeshRefinementCollapseTest, ConstraintsFollowTheRemovedVertexToTheKeptOne)
{
    CollapseGrid g;
    g.Move(12, 2.9f, 2.0f);
    MeshRefinement& refine = g.Bind();
    refine.SetROI(AllTriangles(g.m_Mesh), false);
    auto pChain =
        std::make_shared<RefinementConstraint>(std::vector<RefinementConstraint::EdgePair>{{11, 12}, {12, 13}}, true);
    refine.AddConstraint(pChain);
    CollapseOnly(refine, 0.5f);
    refine.RefineStep(nullptr);

    ASSERT_EQ(std::vector<Collapse>({{13, 12}}), g.m_vCollapses);
    const std::multiset<RefinementConstraint::EdgePair> expected = {{11, 13}, {13, 11}};
    EXPECT_EQ(expected, pChain->GetPairs());
    EXPECT_NE(IMesh::InvalidID, g.m_Mesh.FindEdge(11, 13));
}

TEST(MeshRefinementCollapseTest, EndsOfPlainConstrainedEdgesStay)
{
    CollapseGrid g;
    g.Move(12, 2.9f, 2.0f);
    MeshRefinement& refine = g.Bind();
    refine.SetROI(AllTriangles(g.m_Mesh), false);
    refine.AddConstrainedEdge(13, 18);
    CollapseOnly(refine, 0.5f);
    refine.RefineStep(nullptr);

    EXPECT_EQ(std::vector<Collapse>({{13, 12}}), g.m_vCollapses);
    EXPECT_EQ(Vector3f(3.0f, 2.0f, 0.0f), g.Pos(13));
}

// ---- UV layers ------------------------------------------------------------------------------------------

// Charts by cell: cell (i, j) of the 4 x 4 grid holds triangles 2 (4 j + i) and
// 2 (4 j + i) + 1.
std::vector<int> ChartsByCell(int (*chartOf)(unsigned i, unsigned j))
{
    std::vector<int> vCharts;
    for (unsigned t = 0; t < 32; ++t) {
        vCharts.push_back(chartOf((t / 2) % 4, (t / 2) / 4));
    }
    return vCharts;
}

::testing::AssertionResult LayerFollowsBase(const xgm::VFTriangleMesh& mesh, const uvtest::TestLayer& layer)
{
    if (!layer.CheckConsistency()) {
        return ::testing::AssertionFailure() << "the layer does not match its base mesh";
    }
    ::testing::AssertionResult result = uvtest::CheckLayerStructure(layer);
    if (!result) {
        return result;
    }
    result = uvtest::UVVerticesKeepTheirBaseVertex(mesh, layer);
    if (!result) {
        return result;
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (!layer.IsTriangle(*it)) {
            return ::testing::AssertionFailure() << "base triangle " << *it << " is missing in the layer";
        }
    }
    if (layer.GetTriangleCount() != mesh.GetTriangleCount()) {
        return ::testing::AssertionFailure() << "the layer has " << layer.GetTriangleCount() << " triangles, the base "
                                             << mesh.GetTriangleCount();
    }
    return ::testing::AssertionSuccess();
}

// Edge 12-13 (12 moved to (2.9, 2)) has triangles 13 (7, 13, 12) and 20
// (12, 13, 18), both in cell column 2.
TEST(MeshRefinementCollapseTest, UVSeamsLockOrBlockACollapse)
{
    const struct
    {
        const char* szName;
        int (*chartOf)(unsigned i, unsigned j);
        bool bCheckUVEdges;
        bool bSplitGroups;  // triangle 20 gets a material of its own in the layer
        std::vector<Collapse> vExpected;
        bool bKeptStays;
    } kCases[] = {
        {"one chart", [](unsigned, unsigned) { return 0; }, true, false, {{13, 12}}, false},
        {"one chart, no UV edge check", [](unsigned, unsigned) { return 0; }, false, false, {{13, 12}}, false},
        {"seam through one end", [](unsigned i, unsigned) { return i < 2 ? 0 : 1; }, true, false, {{12, 13}}, true},
        {"edge from seam to seam", [](unsigned i, unsigned) { return i < 2 ? 0 : static_cast<int>(i) - 1; }, true,
         false, {}, false},
        {"edge from seam to seam, no UV edge check",
         [](unsigned i, unsigned) { return i < 2 ? 0 : static_cast<int>(i) - 1; }, false, false, {}, false},
        {"edge along a seam", [](unsigned, unsigned j) { return j < 2 ? 0 : 1; }, true, false, {}, false},
        {"edge along a seam, no UV edge check", [](unsigned, unsigned j) { return j < 2 ? 0 : 1; }, false, false, {},
         false},
        {"different materials on its sides", [](unsigned, unsigned) { return 0; }, false, true, {}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CollapseGrid g;
        g.Move(12, 2.9f, 2.0f);
        uvtest::TestLayer layer;
        uvtest::BuildChartLayer(g.m_Mesh, layer, ChartsByCell(c.chartOf));
        if (c.bSplitGroups) {
            layer.SetTriangleGroup(20, 3);
        }
        MeshRefinement& refine = g.Bind();
        refine.AddUVLayer(&layer);
        refine.SetCheckUVEdgesOnCollapse(c.bCheckUVEdges);
        g.StepAll(0.5f);

        EXPECT_EQ(c.vExpected, g.m_vCollapses);
        EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
        EXPECT_TRUE(LayerFollowsBase(g.m_Mesh, layer));
        if (c.bKeptStays) {
            EXPECT_EQ(Vector3f(2.9f, 2.0f, 0.0f), g.Pos(12));
        }
    }
}

// A jittered 8 x 8 grid, refined with two layers (one chart, and four
// quadrant charts) through many collapses.
void Jitter(CollapseGrid& g, unsigned n, uint32_t nSeed, float fAmount)
{
    for (unsigned j = 1; j < n; ++j) {
        for (unsigned i = 1; i < n; ++i) {
            nSeed = nSeed * 214013u + 2531011u;
            const float dx = static_cast<float>((nSeed >> 16) & 0x7FFF) / 32767.0f - 0.5f;
            nSeed = nSeed * 214013u + 2531011u;
            const float dy = static_cast<float>((nSeed >> 16) & 0x7FFF) / 32767.0f - 0.5f;
            g.Move(g.V(i, j), static_cast<float>(i) + fAmount * dx, static_cast<float>(j) + fAmount * dy);
        }
    }
}

std::vector<int> Quadrants(unsigned n)
{
    std::vector<int> vCharts;
    for (unsigned t = 0; t < 2 * n * n; ++t) {
        const unsigned i = (t / 2) % n;
        const unsigned j = (t / 2) / n;
        vCharts.push_back(static_cast<int>((i < n / 2 ? 0 : 1) + (j < n / 2 ? 0 : 2)));
    }
    return vCharts;
}

TEST(MeshRefinementCollapseTest, LayersMirrorEveryCollapseOfAStep)
{
    CollapseGrid g(8, 8);
    Jitter(g, 8, 777, 0.8f);
    uvtest::TestLayer oneChart;
    uvtest::TestLayer quadrants;
    uvtest::BuildChartLayer(g.m_Mesh, oneChart, std::vector<int>(128, 0));
    uvtest::BuildChartLayer(g.m_Mesh, quadrants, Quadrants(8));
    MeshRefinement& refine = g.Bind();
    refine.AddUVLayers({&oneChart, &quadrants});
    refine.SetCheckUVEdgesOnCollapse(false);
    xgm::DebugOutputCapture capture;
    g.StepAll(0.6f);
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT")) << capture.Text();

    EXPECT_GT(g.m_vCollapses.size(), 2u);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(g.m_Mesh));
    EXPECT_TRUE(LayerFollowsBase(g.m_Mesh, oneChart));
    EXPECT_TRUE(LayerFollowsBase(g.m_Mesh, quadrants));
}

// ---- Undo and bookkeeping ---------------------------------------------------------------------------------

// Vertices and triangles as ids with their contents, independent of slot
// table lengths.
struct MeshSnapshot
{
    std::map<unsigned, std::vector<float>> vertices;
    std::map<unsigned, std::vector<unsigned>> triangles;
    bool operator==(const MeshSnapshot& o) const { return vertices == o.vertices && triangles == o.triangles; }
};

MeshSnapshot Snapshot(const xgm::VFTriangleMesh& mesh)
{
    MeshSnapshot s;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p;
        Vector3f n;
        mesh.GetVertex(*it, p, &n);
        s.vertices[*it] = {p.X(), p.Y(), p.Z(), n.X(), n.Y(), n.Z()};
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        s.triangles[*it] = {pTri[0], pTri[1], pTri[2], mesh.GetTriangleGroup(*it)};
    }
    return s;
}

TEST(MeshRefinementCollapseTest, TheTrackedChangeUndoesAndRedoesTheStep)
{
    auto* pMesh = new meshtest::InspectableMesh();
    xgm::GSurface surface(pMesh, new xgm::MeshPolygons(), true);
    meshtest::AddGrid(*pMesh, 8, 8);
    {
        CollapseGrid positions(8, 8);
        Jitter(positions, 8, 4242, 0.8f);
        for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
            pMesh->SetVertex(*it, positions.Pos(*it));
        }
    }
    auto* pLayer = new uvtest::TestLayer();
    uvtest::BuildChartLayer(*pMesh, *pLayer, Quadrants(8));
    surface.AddUVLayer(pLayer);

    xgm::MeshChangeTracker tracker;
    tracker.AddUVLayer(pLayer);
    tracker.SetCheckChanges(true);
    tracker.Initialize(pMesh);
    const MeshSnapshot before = Snapshot(*pMesh);
    const MeshSnapshot layerBefore = Snapshot(*pLayer);

    MeshRefinement refine;
    refine.Initialize(pMesh, nullptr);
    refine.AddUVLayer(pLayer);
    refine.SetChangeTracker(&tracker);
    refine.SetROI(AllTriangles(*pMesh), true);
    refine.SetCheckUVEdgesOnCollapse(false);
    CollapseOnly(refine, 0.6f);
    xgm::DebugOutputCapture capture;
    refine.RefineStep(nullptr);
    ASSERT_LT(pMesh->GetTriangleCount(), 128u) << "the step collapsed nothing";
    const MeshSnapshot after = Snapshot(*pMesh);
    const MeshSnapshot layerAfter = Snapshot(*pLayer);

    xgm::MeshChange change;
    EXPECT_TRUE(tracker.AccumulateChange(change, true));
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT")) << capture.Text();
    change.Apply(surface, false, false, true);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(*pMesh));
    EXPECT_TRUE(before == Snapshot(*pMesh));
    EXPECT_TRUE(layerBefore == Snapshot(*pLayer));
    change.Apply(surface, true, false, true);
    EXPECT_TRUE(after == Snapshot(*pMesh));
    EXPECT_TRUE(layerAfter == Snapshot(*pLayer));
}

TEST(MeshRefinementCollapseTest, ROISetsAndTheRemovedListStayCurrent)
{
    for (bool bPreserve : {true, false}) {
        SCOPED_TRACE(bPreserve ? "preserved ROI border" : "growing ROI");
        CollapseGrid g(8, 8);
        Jitter(g, 8, 99, 0.8f);
        // The ROI: the cells of the lower-left 6 x 6 block.
        std::vector<unsigned> vROI;
        for (unsigned t = 0; t < 128; ++t) {
            if ((t / 2) % 8 < 6 && (t / 2) / 8 < 6) {
                vROI.push_back(t);
            }
        }
        std::set<unsigned> external(vROI.begin(), vROI.end());
        MeshRefinement& refine = g.Bind();
        refine.SetPreserveROIBoundary(bPreserve);
        refine.SetExternalROISet(&external);
        g.Step(vROI, 0.6f);

        ASSERT_GT(g.m_vCollapses.size(), 2u);
        const std::vector<unsigned>& vRemoved = refine.GetRemovedTriangles();
        EXPECT_EQ(128u - g.m_Mesh.GetTriangleCount(), vRemoved.size());
        EXPECT_EQ(vRemoved.size(), std::set<unsigned>(vRemoved.begin(), vRemoved.end()).size());
        for (unsigned t : vRemoved) {
            EXPECT_FALSE(g.m_Mesh.IsTriangle(t)) << t;
            EXPECT_EQ(0u, external.count(t)) << t;
        }
        const std::set<unsigned>& roiTris = refine.GetROITriangleSet();
        EXPECT_EQ(std::vector<unsigned>(roiTris.begin(), roiTris.end()), refine.GetROI());
        const std::set<unsigned>& roiVertices = refine.GetROIVertexSet();
        for (unsigned t : roiTris) {
            ASSERT_TRUE(g.m_Mesh.IsTriangle(t)) << t;
            const unsigned* pTri = g.m_Mesh.GetTriangle(t);
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(1u, roiVertices.count(pTri[j])) << pTri[j];
            }
        }
        for (unsigned v : roiVertices) {
            EXPECT_TRUE(g.m_Mesh.IsVertex(v)) << v;
        }
        for (const Collapse& c : g.m_vCollapses) {
            EXPECT_EQ(0u, roiVertices.count(c.second)) << c.second;
        }
        if (bPreserve) {
            EXPECT_EQ(std::set<unsigned>(roiTris.begin(), roiTris.end()), external);
        }
    }
}

// A step whose monitor is cancelled while the collapse pass runs (taking a
// region refined to millions of triangles back down, the boolean's
// reduction spends its seconds there): the pass stops within a poll's worth
// of collapses tried after the cancel, where a whole pass of this grid makes
// tens of thousands, and the mesh stays whole.
TEST(MeshRefinementCollapseTest, ACancelDuringThePassStopsItWithinAPollOfCollapses)
{
    // A monitor whose user presses Cancel once the pass has made nAt
    // collapses; it notes how many there were at its first true answer.
    class CancelAfter : public xgm::ProgressMonitor
    {
    public:
        CancelAfter(const std::vector<Collapse>& vCollapses, size_t nAt) : m_vCollapses(vCollapses), m_nAt(nAt) {}
        void SetStepCount(unsigned) override {}
        void SetCurrentStep(unsigned) override {}
        void SetTextArgs(const std::vector<std::string>&) override {}
        void SetTextArgs(unsigned, unsigned) override {}
        void SetText(const std::string&) override {}
        bool IsCancelled() const override
        {
            if (!xgm::ProgressMonitor::IsCancelled() && m_vCollapses.size() >= m_nAt) {
                nAtCancel = m_vCollapses.size();
                const_cast<CancelAfter*>(this)->Cancel();
            }
            return xgm::ProgressMonitor::IsCancelled();
        }
        mutable size_t nAtCancel = 0;

    private:
        const std::vector<Collapse>& m_vCollapses;
        const size_t m_nAt;
    };
    xgm::DebugOutputCapture quiet;
    size_t nWhole = 0;
    {
        CollapseGrid g(200, 200);
        g.Bind();
        g.StepAll(1.5f);
        nWhole = g.m_vCollapses.size();
    }
    ASSERT_GT(nWhole, 8u * MeshRefinement::kCollapsesPerPoll);
    for (const size_t nAt : {size_t(1), nWhole / 3, 2 * nWhole / 3}) {
        SCOPED_TRACE(nAt);
        CollapseGrid g(200, 200);
        MeshRefinement& refine = g.Bind();
        refine.SetROI(AllTriangles(g.m_Mesh), false);
        CollapseOnly(refine, 1.5f);
        CancelAfter monitor(g.m_vCollapses, nAt);
        refine.RefineStep(&monitor);
        ASSERT_TRUE(monitor.IsCancelled());
        EXPECT_GE(monitor.nAtCancel, nAt);
        EXPECT_LE(g.m_vCollapses.size() - monitor.nAtCancel, MeshRefinement::kCollapsesPerPoll);
        EXPECT_LT(g.m_vCollapses.size(), nWhole);
        EXPECT_TRUE(MeshUtils::ValidateMesh(g.m_Mesh, false));
    }
}

}  // namespace
