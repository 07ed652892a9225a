/*
 * Builds small grids whose triangles carry group numbers and checks the border curves, patch
 * vertices and faces that a PatchTopology records on them. Tests take the topology from the
 * surface, add elements from a seed edge, vertex or triangle, and then query, remove or store
 * them. Expected values are worked out by hand from the grid numbering, so they depend on how
 * AddGrid numbers vertices and cells. The topology needs its surface to stay alive: once that is
 * gone, adding and finding give nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BinarySerializer.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/PatchTopology.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using xgm::IMesh;
using xgm::PatchTopology;
using xgm::TEdge;
using xgm::VFTriangleMesh;
using EdgePair = std::pair<uint32_t, uint32_t>;

// An nx x ny grid (vertex (i, j) is j (nx + 1) + i) whose cells take the
// group cellGroup(i, j).
template <class CellGroup>
std::shared_ptr<xgm::GSurface> MakeGroupedGrid(unsigned nx, unsigned ny, CellGroup cellGroup)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    meshtest::AddGrid(mesh, nx, ny);
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            // Each cell owns two consecutive triangles: in a 6 x 2 grid, cell (2, 1) has 2 * (6 +
            // 2) = 16 and 17. Both get the same group, so borders follow grid lines and do not cut
            // along a diagonal.
            const unsigned t = 2 * (j * nx + i);
            mesh.SetTriangleGroup(t, cellGroup(i, j));
            mesh.SetTriangleGroup(t + 1, cellGroup(i, j));
        }
    }
    return pSurface;
}

// A 6 x 2 strip: columns 0-1 and 4-5 in group 1, columns 2-3 in group 2. The
// groups meet along the lines x = 2 (vertices 2, 9, 16) and x = 4 (4, 11, 18).
std::shared_ptr<xgm::GSurface> MakeStripes()
{
    return MakeGroupedGrid(6, 2, [](unsigned i, unsigned) { return (i == 2 || i == 3) ? 2u : 1u; });
}

TEST(PatchTopologyTest, TwoCurvesBetweenTheSameGroupsAreTwoEdges)
{
    auto pSurface = MakeStripes();
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto pTopology = pSurface->GetPatchTopology();

    // The seeds are the lower half of the left line and the upper half of the right one, so the
    // two walks leave their seeds in opposite directions.
    const unsigned eLeft = mesh.FindEdge(2, 9);
    const unsigned eRight = mesh.FindEdge(11, 18);
    auto pLeft = pTopology->AddEdge(eLeft);
    auto pRight = pTopology->AddEdge(eRight);
    ASSERT_TRUE(pLeft && pRight);
    EXPECT_EQ(pLeft->nID, 0u);
    EXPECT_EQ(pRight->nID, 1u);
    EXPECT_EQ(pLeft->vGroups, EdgePair(1, 2));
    // The line runs from one side of the strip to the other and ends at the mesh boundary, so it
    // is open.
    EXPECT_FALSE(pLeft->bClosed);
    // Traced one way from the seed: far end first, seed last.
    EXPECT_EQ(pLeft->vEdgeVertices, std::vector<EdgePair>({{9, 16}, {2, 9}}));
    EXPECT_EQ(pRight->vEdgeVertices, std::vector<EdgePair>({{4, 11}, {11, 18}}));

    std::vector<std::shared_ptr<TEdge>> vFound;
    // The pair is given as (2, 1) although the edge stores (1, 2): the order of the groups does
    // not matter in a search.
    EXPECT_TRUE(pTopology->FindEdges(2, 1, vFound));
    EXPECT_EQ(vFound.size(), 2u);
    // Both curves separate groups 1 and 2, so the groups alone are ambiguous and the mesh edge
    // decides which curve is meant.
    EXPECT_EQ(pTopology->FindEdge(1, 2, mesh.FindEdge(9, 16)), pLeft);
    EXPECT_EQ(pTopology->FindEdge(2, 1, mesh.FindEdge(4, 11)), pRight);
    EXPECT_EQ(pTopology->FindEdgeForMeshEdge(mesh.FindEdge(16, 9)), pLeft);
    // Edge 0-1 lies on the outer side of group 1 and belongs to neither curve, so a matching group
    // pair is not enough.
    EXPECT_FALSE(pTopology->FindEdge(1, 2, mesh.FindEdge(0, 1)));
    EXPECT_FALSE(pTopology->FindEdge(1, IMesh::InvalidID, eLeft));
    EXPECT_EQ(pTopology->GetGroupEdgeIDs(1), std::set<uint32_t>({0, 1}));
    EXPECT_EQ(pTopology->GetGroupEdgeIDs(2), std::set<uint32_t>({0, 1}));

    std::vector<Wm4::Vector3f> vPoints;
    pLeft->GetPolyline(mesh, vPoints);
    ASSERT_EQ(vPoints.size(), 3u);
    // The pairs {9, 16} and {2, 9} hold the lower id first and not the walking direction. The
    // polyline has to join them at the shared vertex 9, giving 16, 9, 2.
    EXPECT_EQ(vPoints[0], Wm4::Vector3f(2, 2, 0));
    EXPECT_EQ(vPoints[1], Wm4::Vector3f(2, 1, 0));
    EXPECT_EQ(vPoints[2], Wm4::Vector3f(2, 0, 0));

    // Removing the last edge of a group pair drops the groups' entries.
    EXPECT_TRUE(pTopology->RemoveEdge(0));
    EXPECT_FALSE(pTopology->RemoveEdge(0));
    EXPECT_EQ(pTopology->GetGroupEdgeIDs(1), std::set<uint32_t>({1}));
    EXPECT_TRUE(pTopology->RemoveEdge(1));
    EXPECT_TRUE(pTopology->GetGroupEdgeIDs(1).empty());
    vFound.clear();
    EXPECT_FALSE(pTopology->FindEdges(1, 2, vFound));
}

TEST(PatchTopologyTest, ClosedLoopEndsWithTheSeedPair)
{
    // 4 x 4 grid, the centre 2 x 2 cells in group 2: a loop of eight edges.
    auto pSurface = MakeGroupedGrid(4, 4, [](unsigned i, unsigned j) {
        return (i >= 1 && i <= 2 && j >= 1 && j <= 2) ? 2u : 1u;
    });
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto pTopology = pSurface->GetPatchTopology();
    // Rows have five vertices, so the centre square has its corners at 6, 8, 16 and 18, and its
    // border is 4 * 2 = 8 edges long.
    const unsigned eSeed = mesh.FindEdge(6, 7);
    auto pEdge = pTopology->AddEdge(eSeed);
    ASSERT_TRUE(pEdge);
    EXPECT_TRUE(pEdge->bClosed);
    // MeshEdges is a set, so eight entries beside eight vertex pairs show that the walk went round
    // once and took no edge twice.
    EXPECT_EQ(pEdge->MeshEdges.size(), 8u);
    ASSERT_EQ(pEdge->vEdgeVertices.size(), 8u);
    EXPECT_EQ(pEdge->vEdgeVertices.back(), EdgePair(6, 7));
    EXPECT_EQ(pEdge->Bounds.Min[0], 1.0f);
    EXPECT_EQ(pEdge->Bounds.Max[1], 3.0f);
}

TEST(PatchTopologyTest, SeedBetweenTwoPatchVerticesIsOneEdgeLong)
{
    auto pSurface = MakeStripes();
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    auto pTopology = pSurface->GetPatchTopology();
    auto pV0 = pTopology->AddVertex(2);
    auto pV1 = pTopology->AddVertex(9);
    EXPECT_EQ(pV1->nID, 1u);
    EXPECT_EQ(pV1->Position, Wm4::Vector3f(2, 1, 0));
    EXPECT_TRUE(pTopology->IsVertex(9));
    EXPECT_EQ(pTopology->FindVertexForMeshVertex(2), pV0);

    auto pEdge = pTopology->AddEdge(mesh.FindEdge(2, 9));
    // Both ends of the seed are patch vertices, so the walk takes no step either way and the curve
    // is the seed alone.
    EXPECT_EQ(pEdge->vEdgeVertices, std::vector<EdgePair>({{2, 9}}));
    std::vector<Wm4::Vector3f> vPoints;
    pEdge->GetPolyline(mesh, vPoints);
    EXPECT_EQ(vPoints.size(), 2u);

    // A walk that reaches a patch vertex stops there.
    auto pOther = pTopology->AddEdge(mesh.FindEdge(9, 16));
    EXPECT_EQ(pOther->vEdgeVertices, std::vector<EdgePair>({{9, 16}}));

    EXPECT_TRUE(pTopology->RemoveVertex(pV1->nID));
    EXPECT_FALSE(pTopology->IsVertex(9));
    // The shared pointer keeps the removed vertex readable, so its id can be tried again. The
    // second removal has to report false.
    EXPECT_FALSE(pTopology->RemoveVertex(pV1->nID));
}

TEST(PatchTopologyTest, CurvesEndAtTheFirstPatchVertexOrCrossing)
{
    struct Case
    {
        const char* name;
        unsigned nx, ny;
        // A plain function pointer is enough, because lambdas without captures convert to it.
        unsigned (*group)(unsigned, unsigned);
        unsigned vPatchVertex;      // InvalidID for none
        EdgePair seed;
        std::vector<EdgePair> vExpected;  // mesh edges of the curve
    };
    const Case cases[] = {
        // Stripes 6 x 4: the border x = 2 runs 2, 9, 16, 23, 30. A patch
        // vertex one step from the seed ends the curve there.
        {"patch vertex next to the seed", 6, 4, [](unsigned i, unsigned) { return (i == 2 || i == 3) ? 2u : 1u; }, 16,
         {2, 9}, {{2, 9}, {9, 16}}},
        // 2 x 2 checkerboard: the centre 4 has four edges between the two
        // groups and is no patch vertex; no walk goes through it.
        {"crossing", 2, 2, [](unsigned i, unsigned j) { return (i + j) % 2 == 0 ? 1u : 2u; }, IMesh::InvalidID,
         {1, 4}, {{1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pSurface = MakeGroupedGrid(c.nx, c.ny, c.group);
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        auto pTopology = pSurface->GetPatchTopology();
        if (c.vPatchVertex != IMesh::InvalidID) {
            pTopology->AddVertex(c.vPatchVertex);
        }
        auto pEdge = pTopology->AddEdge(mesh.FindEdge(c.seed.first, c.seed.second));
        ASSERT_TRUE(pEdge);
        std::set<uint32_t> expected;
        for (const EdgePair& e : c.vExpected) {
            expected.insert(mesh.FindEdge(e.first, e.second));
        }
        // Compared as a set of mesh edges, so the order of the walk plays no part. In the first
        // case the full border would have four edges, and the patch vertex at 16 cuts it to two.
        EXPECT_EQ(pEdge->MeshEdges, expected);
    }
}

TEST(PatchTopologyTest, FacesCoverTheSeedsPieceOfTheirGroup)
{
    // Group 1 is split into two pieces by group 2.
    auto pSurface = MakeStripes();
    auto pTopology = pSurface->GetPatchTopology();
    auto pFace = pTopology->AddFace(0);
    ASSERT_TRUE(pFace);
    EXPECT_EQ(pFace->nGroupID, 1u);
    EXPECT_EQ(pFace->tSeed, 0u);
    // Group 1 has 16 triangles in all. The face grows from the seed across neighbours and stops at
    // group 2, which leaves 2 columns * 2 rows * 2 triangles.
    EXPECT_EQ(pFace->vTriangles.size(), 8u);  // columns 0-1 of two rows
    EXPECT_EQ(pFace->vTriangles.front(), 0u);
    EXPECT_EQ(pFace->Bounds.Max[0], 2.0f);
    EXPECT_EQ(pTopology->FindFaceForGroup(1), pFace);

    // A given list is taken as it is. Triangles 4 and 5 are one cell of group 2, and the face is
    // not grown to the eight triangles of that piece.
    const std::vector<uint32_t> vGiven({4, 5});
    auto pSecond = pTopology->AddFace(4, &vGiven);
    EXPECT_EQ(pSecond->nID, 1u);
    EXPECT_EQ(pSecond->vTriangles, vGiven);
    EXPECT_TRUE(pTopology->HasFace(1));

    EXPECT_TRUE(pTopology->RemoveFace(0));
    EXPECT_FALSE(pTopology->FindFaceForGroup(1));
    EXPECT_FALSE(pTopology->HasFace(0));

    pTopology->Clear();
    EXPECT_TRUE(pTopology->IsEmpty());
    // Clear also restarts the numbering, so the next face gets id 0 again.
    EXPECT_EQ(pTopology->AddFace(6)->nID, 0u);
}

TEST(PatchTopologyTest, WithinBoundsCountsTouchingElements)
{
    auto pSurface = MakeStripes();
    auto pTopology = pSurface->GetPatchTopology();
    pTopology->AddFace(0);                                          // x in [0, 2]
    pTopology->AddEdge(pSurface->GetMesh()->FindEdge(11, 18));      // x = 4
    pTopology->AddVertex(20);                                       // (6, 2)

    struct Case
    {
        float xMin, xMax;
        size_t nVertices, nEdges, nFaces;
    };
    // The boxes count as closed, so an element that merely touches a side is found. The x ranges
    // are chosen so that each box meets one element at most.
    const Case cases[] = {
        {2.0f, 3.0f, 0, 0, 1},   // touches the patch's right side
        {2.5f, 3.5f, 0, 0, 0},   // between them
        {3.5f, 4.0f, 0, 1, 0},   // touches the curve
        {5.0f, 6.0f, 1, 0, 0},   // holds the vertex on its face
    };
    for (const Case& c : cases) {
        PatchTopology::BoundsQueryResult result;
        // The y range -1 to 3 and z range -1 to 1 hold the whole strip, so x alone decides each
        // case.
        const Wm4::AxisAlignedBox3f box(c.xMin, c.xMax, -1.0f, 3.0f, -1.0f, 1.0f);
        const bool bAny = pTopology->FindWithinBounds(box, result);
        EXPECT_EQ(result.vVertices.size(), c.nVertices) << c.xMin;
        EXPECT_EQ(result.vEdges.size(), c.nEdges) << c.xMin;
        EXPECT_EQ(result.vFaces.size(), c.nFaces) << c.xMin;
        EXPECT_EQ(bAny, c.nVertices + c.nEdges + c.nFaces > 0) << c.xMin;
    }
}

TEST(PatchTopologyTest, StoredFormIsTheTagAndCount)
{
    auto pSurface = MakeStripes();
    auto pTopology = pSurface->GetPatchTopology();
    pTopology->AddFace(0);

    xgm::BinarySerializer s;
    EXPECT_TRUE(pTopology->Store(s));
    // A 4-byte length, 17 characters with their terminator and a 4-byte count: 4 + 18 + 4 = 26.
    // The text thus starts at byte 4 and the count at byte 22.
    ASSERT_EQ(s.GetSize(), 26u);
    const std::vector<unsigned char>& bytes = s.GetBuffer();
    EXPECT_EQ(bytes[0], 18u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), "PatchTopology 1.0");
    EXPECT_EQ(bytes[22], 1u);

    s.Rewind();
    EXPECT_TRUE(pTopology->Restore(s));
    // The stored bytes name no triangles. The face expected here is the one the topology already
    // held.
    EXPECT_EQ(pTopology->GetFaceCount(), 1u);

    struct Case
    {
        const char* pTag;
        bool bWithCount;
    };
    // The tag has to match to the last character, so another version number or a trailing space is
    // refused, as is a correct tag with no count after it.
    const Case bad[] = {{"PatchTopology 1.1", true}, {"PatchTopology 1.0 ", true}, {"", true},
                        {"PatchTopology 1.0", false}};
    for (const Case& c : bad) {
        xgm::BinarySerializer other;
        other.WriteString(c.pTag);
        if (c.bWithCount) {
            other.WriteInt(0);
        }
        other.Rewind();
        EXPECT_FALSE(pTopology->Restore(other)) << "'" << c.pTag << "'";
    }
}

TEST(PatchTopologyTest, GoneSurfaceFindsNothing)
{
    std::shared_ptr<PatchTopology> pTopology;
    {
        auto pSurface = MakeStripes();
        pTopology = pSurface->GetPatchTopology();
    }
    // The surface's one owner went out of scope, while the topology lives on through its own
    // pointer. Triangle 0 and edge 0 existed in that mesh, so the empty results come from the lost
    // surface and not from bad ids.
    EXPECT_FALSE(pTopology->AddFace(0));
    EXPECT_FALSE(pTopology->AddEdge(0));
    EXPECT_FALSE(pTopology->FindEdgeForMeshEdge(0));
}

}  // namespace
