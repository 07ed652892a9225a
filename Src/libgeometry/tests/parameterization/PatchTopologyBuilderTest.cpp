/*
 * Checks PatchTopologyBuilder, which turns a mesh's triangle groups into a graph of faces, curves
 * and vertices. The tests build a small mesh, assign groups, run RebuildAll on the surface's
 * topology, then edit and call RebuildAll or UpdateWithinBounds on the same topology. Because the
 * ids in the graph depend on its history, ShapeOf first rewrites a topology in terms of mesh ids,
 * and ExpectSameShape compares two of those. The randomised test uses that to hold a repeatedly
 * updated topology against one rebuilt from scratch. The remaining tests pin down small cases with
 * known answers, and the lists of added, updated and removed ids.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/PatchTopology.h"
#include "parameterization/PatchTopologyBuilder.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::GSurface;
using xgm::PatchTopology;
using xgm::PatchTopologyBuilder;
using xgm::PatchTopologyUpdateResult;
using xgm::VFTriangleMesh;

// Both texts are searched for as substrings of the captured debug output, so they must match the
// builder's wording letter for letter. The second one includes the line end.
const char kRebuildMessage[] = "[PatchTopologyBuilder::RebuildAll] Skipping non-manifold edge";
const char kUpdateMessage[] = "[PatchTopologyBuilder::UpdateWithinBounds_Edges] Skipping non-manifold edge\n";

// Counts matches that do not overlap, since the search resumes behind the last hit. sWhat must not
// be empty, because its length is what moves the search forward.
size_t CountOccurrences(const std::string& sText, const std::string& sWhat)
{
    size_t n = 0;
    for (size_t at = sText.find(sWhat); at != std::string::npos; at = sText.find(sWhat, at + sWhat.size())) {
        ++n;
    }
    return n;
}

// An n x n grid in the xy plane (vertex (i, j) is j (n + 1) + i, cell (i, j)
// holds triangles 2 (j n + i) and 2 (j n + i) + 1), optionally with a fin: an
// extra triangle standing on the interior edge between vertices of cell
// (n/2, n/2), which makes that edge non-manifold.
std::shared_ptr<GSurface> MakeGrid(unsigned n, bool bFin)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    meshtest::AddGrid(mesh, n, n);
    if (bFin) {
        // With n = 4 this gives c = 2, a = 12 and d = 18. The grid fills vertices 0 to 24, so the
        // tip becomes vertex 25.
        const unsigned c = n / 2;
        const unsigned a = c * (n + 1) + c;      // (c, c)
        const unsigned d = (c + 1) * (n + 1) + c + 1;  // (c + 1, c + 1): the cell's diagonal
        const unsigned top = mesh.AppendVertex(Wm4::Vector3f(c + 0.5f, c + 0.5f, 1.0f));
        // Appended after the 2 n n grid triangles, so the fin has triangle id 2 n n: 32 for n = 4
        // and 512 for n = 16. The tests address it by that number.
        mesh.AppendTriangle(a, d, top);
    }
    return pSurface;
}

// The graph written in mesh terms, without its own ids.
struct Shape
{
    std::map<uint32_t, std::set<uint32_t>> faces;  // group -> triangles
    std::set<std::set<uint32_t>> edges;            // mesh edges of each curve
    std::set<uint32_t> vertices;                   // mesh vertices
};

// Two topologies of the same mesh may number their elements differently, so the result is keyed by
// group, by mesh edge set and by mesh vertex. A second face for a group is reported as a failure
// here, because the map could hold just one of them.
Shape ShapeOf(const PatchTopology& topology)
{
    Shape shape;
    PatchTopology::BoundsQueryResult all;
    topology.GetAllElements(all);
    for (const auto& pFace : all.vFaces) {
        EXPECT_EQ(shape.faces.count(pFace->nGroupID), 0u) << "two faces for group " << pFace->nGroupID;
        shape.faces[pFace->nGroupID] = std::set<uint32_t>(pFace->vTriangles.begin(), pFace->vTriangles.end());
    }
    for (const auto& pEdge : all.vEdges) {
        shape.edges.insert(pEdge->MeshEdges);
    }
    for (const auto& pVertex : all.vVertices) {
        shape.vertices.insert(pVertex->vID);
    }
    return shape;
}

// Compares an updated graph with a rebuilt one of the same mesh. The ASSERT macros need a void
// function and leave just this helper, so the caller has to look for failures itself before going
// on.
void ExpectSameShape(const VFTriangleMesh& mesh, const Shape& updated, const Shape& rebuilt)
{
    // Triangles per group over the whole mesh. A rebuilt face with fewer triangles than its group
    // shows that the group lies in several pieces.
    std::map<uint32_t, size_t> groupSizes;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        ++groupSizes[mesh.GetTriangleGroup(*it)];
    }
    // Equal counts, together with finding each rebuilt group below, prove that both graphs cover
    // the same groups.
    ASSERT_EQ(updated.faces.size(), rebuilt.faces.size());
    for (const auto& entry : rebuilt.faces) {
        auto found = updated.faces.find(entry.first);
        ASSERT_TRUE(found != updated.faces.end()) << "no face for group " << entry.first;
        // A group in one piece has the same triangles either way; a split
        // group may be flooded from another piece.
        if (entry.second.size() == groupSizes[entry.first]) {
            EXPECT_EQ(found->second, entry.second) << "group " << entry.first;
        }
    }
    // Curves and patch vertices are compared in full even for split groups: unlike the triangles
    // of a face, they may not depend on which piece was flooded.
    EXPECT_EQ(updated.edges, rebuilt.edges);
    EXPECT_EQ(updated.vertices, rebuilt.vertices);
}

Wm4::AxisAlignedBox3f TrianglesBox(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    // The arguments go min, max for each axis. Starting inverted lets the first vertex set both
    // ends; an empty list would return the inverted box.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (unsigned tID : vTriangles) {
        unsigned v[3];
        mesh.GetTriangle(tID, v);
        for (unsigned vID : v) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = std::min(box.Min[k], p[k]);
                box.Max[k] = std::max(box.Max[k], p[k]);
            }
        }
    }
    return box;
}

// One parameter set of the randomised test. The name becomes part of the test's name, so it must
// be unique and made of letters and digits.
struct EditCase
{
    const char* name;
    unsigned nGroups;     // groups drawn from [1, nGroups]
    unsigned nPatch;      // side of the edited square of cells
    bool bFin;            // a non-manifold edge in the middle
    bool bSplitGroups;    // edits may split or strand groups
};

class PatchTopologyUpdateTest : public ::testing::TestWithParam<EditCase>
{
};

// One topology is carried through all 40 edits, so an error left behind by an early update can
// still surface in a later comparison. The reference is built anew after each edit.
TEST_P(PatchTopologyUpdateTest, BoundedUpdateMatchesRebuild)
{
    const EditCase& c = GetParam();
    const unsigned n = 16;
    auto pSurface = MakeGrid(n, c.bFin);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // The seed depends on the case alone, so a failing edit number can be reproduced: BlockRepaint
    // gets 1234 + 35 + 3 = 1272.
    std::mt19937 random(1234 + c.nGroups * 7 + c.nPatch);

    // Blocks of 4 x 4 cells in groups, the fin in a group of its own.
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // Cell (13, 9) lies in block (3, 2); with five groups it gets 1 + (3 + 6) % 5 = 5.
            // Groups can start out in several pieces: group 1 then fills both block (0, 0) and
            // block (2, 1).
            const unsigned g = 1 + ((i / 4) + 3 * (j / 4)) % c.nGroups;
            mesh.SetTriangleGroup(2 * (j * n + i), g);
            mesh.SetTriangleGroup(2 * (j * n + i) + 1, g);
        }
    }
    if (c.bFin) {
        mesh.SetTriangleGroup(2 * n * n, c.nGroups + 1);
    }
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll();

    for (int nEdit = 0; nEdit < 40; ++nEdit) {
        // A square of cells around a random cell gets random groups.
        const unsigned i0 = random() % (n - c.nPatch + 1);
        const unsigned j0 = random() % (n - c.nPatch + 1);
        std::vector<unsigned> vEdited;
        const unsigned gBlock = 1 + random() % c.nGroups;
        for (unsigned j = j0; j < j0 + c.nPatch; ++j) {
            for (unsigned i = i0; i < i0 + c.nPatch; ++i) {
                // A split case draws a group per cell and can scatter a group over the patch;
                // otherwise the whole square takes one group. Both triangles of a cell share the
                // group either way.
                const unsigned g = c.bSplitGroups ? 1 + random() % c.nGroups : gBlock;
                for (unsigned t = 2 * (j * n + i); t < 2 * (j * n + i) + 2; ++t) {
                    mesh.SetTriangleGroup(t, g);
                    vEdited.push_back(t);
                }
            }
        }
        // About one edit in four also regroups the fin. The draw reaches from 1 to nGroups + 1, so
        // the fin may join a group of the grid or return to its own. Cases without a fin skip the
        // draw altogether.
        if (c.bFin && random() % 4 == 0) {
            mesh.SetTriangleGroup(2 * n * n, 1 + random() % (c.nGroups + 1));
            vEdited.push_back(2 * n * n);
        }
        // Only groups changed: the box before and after is the same.
        {
            PatchTopologyUpdateResult result;
            PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(TrianglesBox(mesh, vEdited), &result);
        }

        // The reference gets its own surface and a copy of the mesh, so its rebuild cannot touch
        // the topology under test. Comparing the shapes relies on the copy having the same
        // triangle, edge and vertex ids.
        auto pReference = std::make_shared<GSurface>();
        *pReference->GetMesh() = mesh;
        auto pReferenceTopology = pReference->GetPatchTopology();
        PatchTopologyBuilder(pReference, pReferenceTopology).RebuildAll();

        SCOPED_TRACE("edit " + std::to_string(nEdit));
        ExpectSameShape(mesh, ShapeOf(*pTopology), ShapeOf(*pReferenceTopology));
        // Stops at the first bad edit, since the topology is reused and later edits would mostly
        // repeat the same difference.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RandomEdits, PatchTopologyUpdateTest,
    ::testing::Values(EditCase{"BlockRepaint", 5, 3, false, false}, EditCase{"NoisyRepaint", 4, 2, false, true},
                      EditCase{"ThreeGroupsLargePatch", 3, 5, false, true},
                      EditCase{"WithNonManifoldEdge", 4, 3, true, true}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Without a second group or a mesh boundary there is nothing to separate, so no curve and no patch
// vertex may appear. The single face must hold all triangles of the sphere.
TEST(PatchTopologyBuilderTest, OneGroupOnAClosedMeshIsOneFaceAndNothingElse)
{
    auto pSurface = std::make_shared<GSurface>();
    edittest::AddIcosphere(*pSurface->GetMesh(), 1);
    pSurface->GetMesh()->SetTriangleGroup(0u, 0u);
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyUpdateResult result;
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll(&result);
    EXPECT_EQ(pTopology->GetFaceCount(), 1u);
    EXPECT_EQ(pTopology->GetEdgeCount(), 0u);
    EXPECT_EQ(pTopology->GetVertexCount(), 0u);
    EXPECT_EQ(pTopology->FindFaceForGroup(0)->vTriangles.size(), pSurface->GetMesh()->GetTriangleCount());
    EXPECT_EQ(result.vAddedFaces, std::set<uint32_t>({0}));
}

TEST(PatchTopologyBuilderTest, BorderReachingTheBoundaryEndsInPatchVertices)
{
    // 4 x 1 strip, left two cells group 1, right two group 2: the border runs
    // from vertex 2 to vertex 7, both on the mesh boundary.
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    meshtest::AddGrid(mesh, 4, 1);
    for (unsigned t = 0; t < 8; ++t) {
        // Two triangles per cell: 0 to 3 fill the left two cells, 4 to 7 the right two.
        mesh.SetTriangleGroup(t, t < 4 ? 1u : 2u);
    }
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
    const Shape shape = ShapeOf(*pTopology);
    EXPECT_EQ(shape.vertices, std::set<uint32_t>({2, 7}));
    // The outer boundary of the strip makes no curve of its own; just the border between the two
    // groups does, and here it is a single mesh edge.
    ASSERT_EQ(shape.edges.size(), 1u);
    EXPECT_EQ(*shape.edges.begin(), std::set<uint32_t>({mesh.FindEdge(2, 7)}));
    EXPECT_EQ(shape.faces.size(), 2u);
}

// An interior vertex counts as a patch vertex once three different groups meet there. With two
// groups a border merely passes through it.
TEST(PatchTopologyBuilderTest, PatchVertexRule)
{
    // 2 x 2 grid: vertex 4 is the centre.
    struct Case
    {
        const char* name;
        unsigned groups[4];  // per cell (0,0), (1,0), (0,1), (1,1)
        bool bCentre;
    } cases[] = {
        {"one group", {1, 1, 1, 1}, false},
        {"two groups", {1, 2, 1, 2}, false},
        {"three groups", {1, 2, 3, 3}, true},
        {"four groups", {1, 2, 3, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        for (unsigned k = 0; k < 4; ++k) {
            mesh.SetTriangleGroup(2 * k, c.groups[k]);
            mesh.SetTriangleGroup(2 * k + 1, c.groups[k]);
        }
        EXPECT_EQ(PatchTopologyBuilder::IsPatchVertex(mesh, 4), c.bCentre);
        // A corner touched by one group is never one.
        EXPECT_FALSE(PatchTopologyBuilder::IsPatchVertex(mesh, 0));
    }
}

// A rebuild that finds no triangles must still clear the old graph and report what was in it, or a
// listener would keep elements that are gone.
TEST(PatchTopologyBuilderTest, EmptyMeshRebuildReportsEveryOldIDRemoved)
{
    auto pSurface = MakeGrid(4, false);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned t = 0; t < 32; ++t) {
        mesh.SetTriangleGroup(t, t < 16 ? 1u : 2u);
    }
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
    // Taken before the mesh is emptied, because the second rebuild replaces the graph these
    // numbers describe.
    const size_t nFaces = pTopology->GetFaceCount();
    const size_t nEdges = pTopology->GetEdgeCount();
    const size_t nVertices = pTopology->GetVertexCount();
    ASSERT_EQ(nFaces, 2u);

    *pSurface->GetMesh() = VFTriangleMesh();
    PatchTopologyUpdateResult result;
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll(&result);
    EXPECT_TRUE(pTopology->IsEmpty());
    EXPECT_EQ(result.vRemovedFaces.size(), nFaces);
    EXPECT_EQ(result.vRemovedEdges.size(), nEdges);
    EXPECT_EQ(result.vRemovedVertices.size(), nVertices);
    EXPECT_TRUE(result.vAddedFaces.empty() && result.vUpdatedFaces.empty());
}

// Groups 1 and 2 survive the edit, so their faces keep ids 0 and 1 and are listed as updated.
// Group 3 is new and gets the next id, 2.
TEST(PatchTopologyBuilderTest, RebuildReportsKeptIDsAsUpdated)
{
    auto pSurface = MakeGrid(4, false);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (unsigned t = 0; t < 32; ++t) {
        mesh.SetTriangleGroup(t, t < 16 ? 1u : 2u);
    }
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
    mesh.SetTriangleGroup(31u, 3u);  // a third group in the top right corner
    PatchTopologyUpdateResult result;
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll(&result);
    EXPECT_EQ(result.vUpdatedFaces, std::set<uint32_t>({0, 1}));
    EXPECT_EQ(result.vAddedFaces, std::set<uint32_t>({2}));
    EXPECT_TRUE(result.vRemovedFaces.empty());
}

TEST(PatchTopologyBuilderTest, NonManifoldEdgeIsSkippedWithOneMessage)
{
    auto pSurface = MakeGrid(4, true);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned tFin = 32;
    mesh.SetTriangleGroup(tFin, 5u);
    unsigned v[3];
    mesh.GetTriangle(tFin, v);
    // The fin was appended as (a, d, top), so its first two corners span the shared diagonal. The
    // assertion below confirms that this is the edge with three triangles.
    const unsigned eFin = mesh.FindEdge(v[0], v[1]);
    ASSERT_TRUE(mesh.IsNonManifold(eFin));
    auto pTopology = pSurface->GetPatchTopology();
    {
        // Each capture has its own scope, so its text holds the output of one builder call and the
        // counts do not mix.
        xgm::DebugOutputCapture capture;
        PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
        EXPECT_EQ(CountOccurrences(capture.Text(), kRebuildMessage), 1u);
    }
    for (const auto& edges : ShapeOf(*pTopology).edges) {
        EXPECT_EQ(edges.count(eFin), 0u);
    }
    {
        xgm::DebugOutputCapture capture;
        std::vector<unsigned> vFin = {tFin};
        // The box of the fin alone contains the shared edge, so the bounded update has to meet it
        // too. No result is asked for here; that argument is optional.
        PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(TrianglesBox(mesh, vFin));
        EXPECT_EQ(CountOccurrences(capture.Text(), kUpdateMessage), 1u);
    }
}

// Looks at two boxes: one that misses the surface, and one shrunk to a point on a patch vertex.
TEST(PatchTopologyBuilderTest, UpdateOverAnEmptyBoxRemovesWhatIsInsideAndMakesNothing)
{
    auto pSurface = MakeGrid(4, false);
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Four quadrants in four groups: the centre (2, 2) is a patch vertex.
    for (unsigned j = 0; j < 4; ++j) {
        for (unsigned i = 0; i < 4; ++i) {
            // Cell (3, 2) gets 1 + 1 + 2 = 4. The centre is vertex 2 * 5 + 2 = 12 and touches all
            // four groups.
            const unsigned g = 1 + (i / 2) + 2 * (j / 2);
            mesh.SetTriangleGroup(2 * (j * 4 + i), g);
            mesh.SetTriangleGroup(2 * (j * 4 + i) + 1, g);
        }
    }
    auto pTopology = pSurface->GetPatchTopology();
    PatchTopologyBuilder(pSurface, pTopology).RebuildAll();
    ASSERT_TRUE(pTopology->FindVertexForMeshVertex(12));

    // A box off the surface holds no triangle and no element.
    Wm4::AxisAlignedBox3f away(10.0f, 11.0f, 10.0f, 11.0f, 10.0f, 11.0f);
    PatchTopologyUpdateResult result;
    PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(away, &result);
    EXPECT_TRUE(result.vRemovedVertices.empty() && result.vAddedVertices.empty());

    // A degenerate box at the centre vertex: the vertex lies on its bounds.
    Wm4::AxisAlignedBox3f atCentre(2.0f, 2.0f, 2.0f, 2.0f, 0.0f, 0.0f);
    std::vector<unsigned> vFound;
    // Whether a box without volume hits a triangle is left to the octree, so its answer is fetched
    // here and decides the count expected below.
    pSurface->GetOctree().CollectTrianglesInBox(atCentre, vFound);
    PatchTopologyUpdateResult second;
    PatchTopologyBuilder(pSurface, pTopology).UpdateWithinBounds(atCentre, &second);
    EXPECT_EQ(second.vRemovedVertices.size(), 1u);
    // Re-created (under a new id) only when a triangle of it was found.
    EXPECT_EQ(second.vAddedVertices.size(), vFound.empty() ? 0u : 1u);
    // The bounded update drops the vertex and makes a new one, so it shows up as removed and
    // perhaps added, not as updated.
    EXPECT_TRUE(second.vUpdatedVertices.empty());
}

}  // namespace
