// Joining STL triangle soups into meshes: exact merging, tolerance clusters
// and region growing that keeps fins, back-to-back sheets and flipped facets
// apart, and the averaging of facet colours.

#include <gtest/gtest.h>

#include <vector>

#include "MeshIOTestUtil.h"
#include "mesh/io/STLMeshBuilder.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using xgm::STLSoup;

// Stores three new vertices per facet, even where corners coincide with earlier ones, as an STL
// file does. Facet t therefore owns vertices 3t to 3t + 2, and finding shared corners is left to
// the builder under test.
void AddFacet(STLSoup& soup, const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& c,
              const Wm4::Vector4f& colour = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f))
{
    xgm::STLSoupTriangle tri;
    const Wm4::Vector3d corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        // The index has to be read before the push, while the size still equals the position the
        // corner is about to take.
        tri.indices[k] = static_cast<uint32_t>(soup.vertices.size());
        soup.vertices.push_back(corners[k]);
    }
    tri.colour = colour;
    soup.triangles.push_back(tri);
}

STLSoup CubeSoup()
{
    STLSoup soup;
    for (const meshiotest::Facet& f : meshiotest::CubeFacets()) {
        AddFacet(soup, Wm4::Vector3d(f.v[0][0], f.v[0][1], f.v[0][2]), Wm4::Vector3d(f.v[1][0], f.v[1][1], f.v[1][2]),
                 Wm4::Vector3d(f.v[2][0], f.v[2][1], f.v[2][2]));
    }
    return soup;
}

// Plain keeps one vertex per facet corner, Merge joins corners at identical positions, and Grow
// joins corners within a tolerance, region by region.
enum class Builder
{
    Plain,
    Merge,
    Grow
};

// d is a distance and matters for Grow alone, which takes it squared. The build and topology
// checks are non-fatal, so the vertex count is returned even after a failure.
unsigned BuildWith(const STLSoup& soup, Builder eBuilder, xgm::VFTriangleMesh& mesh, double d = 1e-6)
{
    switch (eBuilder) {
    case Builder::Plain:
        EXPECT_TRUE(soup.BuildMesh(mesh, false, false));
        break;
    case Builder::Merge:
        EXPECT_TRUE(soup.BuildMesh(mesh, true, false));
        break;
    case Builder::Grow:
        EXPECT_TRUE(soup.BuildMeshRegionGrowing(mesh, d * d, false));
        break;
    }
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    return mesh.GetVertexCount();
}

TEST(STLMeshBuilderTest, CubeVertexCounts)
{
    const STLSoup soup = CubeSoup();
    struct Case
    {
        Builder eBuilder;
        unsigned nVertices;
        unsigned nOpenEdges;
    };
    // Unjoined, 12 facets give 12 * 3 = 36 vertices and as many open edges. Both joining builders
    // must get down to the cube's 8 corners with no edge open.
    for (const Case& c : {Case{Builder::Plain, 36, 36}, Case{Builder::Merge, 8, 0}, Case{Builder::Grow, 8, 0}}) {
        xgm::VFTriangleMesh mesh;
        EXPECT_EQ(BuildWith(soup, c.eBuilder, mesh), c.nVertices);
        EXPECT_EQ(mesh.GetTriangleCount(), 12u);
        EXPECT_EQ(mesh.CountOpenEdges(), c.nOpenEdges);
    }
}

TEST(STLMeshBuilderTest, NearCornersMergeOnlyByToleranceWithinOneCell)
{
    // The box runs from 0 to 128 in x, so grid cells are 1 wide. Two facets
    // share an edge whose first corner differs by 1e-9 between them; with
    // bCross the two copies sit on either side of the cell border x = 1.
    for (bool bCross : {false, true}) {
        // The copies are 1e-9 apart in both runs, well inside the tolerance of 1e-6, so the cell
        // border is the only thing that changes the outcome.
        const double x0 = bCross ? 1.0 - 0.5e-9 : 0.5;
        const double x1 = bCross ? 1.0 + 0.5e-9 : 0.5 + 1e-9;
        STLSoup soup;
        AddFacet(soup, Wm4::Vector3d(x0, 0, 0), Wm4::Vector3d(5.5, 5, 0), Wm4::Vector3d(0, 5, 0));
        // The corner at x = 128 sets the width of the box and with it the cell size; moving it
        // would shift the border away from x = 1.
        AddFacet(soup, Wm4::Vector3d(5.5, 5, 0), Wm4::Vector3d(x1, 0, 0), Wm4::Vector3d(128, 0, 0));
        xgm::VFTriangleMesh merged, grown;
        EXPECT_EQ(BuildWith(soup, Builder::Merge, merged), 5u) << bCross;
        // In one cell both ends of the shared edge join, leaving 6 - 2 = 4 vertices. Across the
        // border only (5.5, 5, 0) matches, and one common corner does not connect two regions, so
        // each facet keeps its own three. Exact merging still shares that corner, hence 5 above.
        EXPECT_EQ(BuildWith(soup, Builder::Grow, grown, 1e-6), bCross ? 6u : 4u) << bCross;
    }
}

TEST(STLMeshBuilderTest, DegenerateFacetsAreDropped)
{
    STLSoup soup;
    AddFacet(soup, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(1, 0, 0), Wm4::Vector3d(0, 1, 0));
    AddFacet(soup, Wm4::Vector3d(2, 0, 0), Wm4::Vector3d(2, 0, 0), Wm4::Vector3d(3, 1, 0));  // two corners equal
    // The first and third corners are identical, so exact merging drops this facet too, but it
    // keeps the corner 1e-9 away as a second vertex. With the tolerance all three corners fall
    // together.
    AddFacet(soup, Wm4::Vector3d(5, 5, 5), Wm4::Vector3d(5, 5, 5 + 1e-9), Wm4::Vector3d(5, 5, 5));
    xgm::VFTriangleMesh merged, grown;
    BuildWith(soup, Builder::Merge, merged);
    EXPECT_EQ(merged.GetTriangleCount(), 1u);
    EXPECT_EQ(merged.GetVertexCount(), 3u + 2u + 2u);  // corners of dropped facets stay
    BuildWith(soup, Builder::Grow, grown, 1e-6);
    EXPECT_EQ(grown.GetTriangleCount(), 1u);
    // Region growing creates vertices for kept triangles only, so nothing remains of the two
    // dropped facets.
    EXPECT_EQ(grown.GetVertexCount(), 3u);
}

// Regions never join across a fin, a back-to-back pair or a flipped facet.
TEST(STLMeshBuilderTest, RegionGrowingSplitsWhatCannotBeManifold)
{
    // a-b is the edge the facets have in common; c, d and e are the tips of up to three sheets
    // meeting there.
    const Wm4::Vector3d a(0, 0, 0), b(1, 0, 0), c(0.5, 1, 0), d(0.5, -1, 0), e(0.5, 0, 1);
    struct Case
    {
        const char* pName;
        std::vector<std::vector<Wm4::Vector3d>> vFacets;
        unsigned nVertices;
    };
    // In the fin, two facets run b to a against the first one, so it has no single partner. The
    // back-to-back pair has opposite directions on all three edges and must be refused in spite of
    // that. The flipped neighbour runs a to b just like the first facet.
    const Case cases[] = {
        {"joined pair", {{a, b, c}, {b, a, d}}, 4},
        {"fin of three", {{a, b, c}, {b, a, d}, {b, a, e}}, 9},
        {"back to back", {{a, b, c}, {a, c, b}}, 6},
        {"flipped neighbour", {{a, b, c}, {a, b, d}}, 6},
    };
    for (const Case& cs : cases) {
        STLSoup soup;
        for (const auto& f : cs.vFacets) {
            AddFacet(soup, f[0], f[1], f[2]);
        }
        xgm::VFTriangleMesh mesh;
        EXPECT_EQ(BuildWith(soup, Builder::Grow, mesh), cs.nVertices) << cs.pName;
        EXPECT_EQ(mesh.GetTriangleCount(), cs.vFacets.size()) << cs.pName;
        // Separate facets leave all three of their edges open. The joined pair shares one edge,
        // which was counted once per facet: 3 * 2 - 2 = 4.
        EXPECT_EQ(mesh.CountOpenEdges(), 3 * cs.vFacets.size() - (cs.nVertices == 4 ? 2 : 0)) << cs.pName;
    }
}

TEST(STLMeshBuilderTest, FindEdgeNeighboursListsOppositeEdgesOnly)
{
    std::vector<STLSoup::Cluster> vClusters(5);
    vClusters[0].position = Wm4::Vector3d(0, 0, 0);
    vClusters[1].position = Wm4::Vector3d(1, 0, 0);
    vClusters[2].position = Wm4::Vector3d(0.5, 1, 0);
    vClusters[3].position = Wm4::Vector3d(0.5, -1, 0);
    vClusters[4].position = Wm4::Vector3d(1.5, 1, 0);
    std::vector<STLSoup::KeptTriangle> vTris(4);
    const unsigned corners[4][3] = {{0, 1, 2}, {1, 0, 3}, {2, 1, 4}, {0, 1, 3}};
    for (unsigned t = 0; t < 4; ++t) {
        for (int k = 0; k < 3; ++k) {
            vTris[t].clusters[k] = corners[t][k];
            // The links must be filled in both directions, from triangle to clusters and from
            // cluster back to its triangles, for neighbours to be found through a shared corner.
            vClusters[corners[t][k]].triangles.push_back(t);
        }
    }
    std::vector<unsigned> vLists[3];
    // List k belongs to the edge from corner k to corner k + 1 of triangle 0, with list 2 closing
    // the loop from cluster 2 back to 0.
    STLSoup::FindEdgeNeighbours(vClusters, vTris, 0, vLists);
    EXPECT_EQ(vLists[0], (std::vector<unsigned>{1}));  // 0->1 against 1->0; triangle 3 runs the same way
    EXPECT_EQ(vLists[1], (std::vector<unsigned>{2}));  // 1->2 against 2->1
    // No other triangle has both cluster 2 and cluster 0.
    EXPECT_TRUE(vLists[2].empty());
}

TEST(STLMeshBuilderTest, FacetColoursAverageOnMergedVertices)
{
    STLSoup soup;
    const Wm4::Vector4f red(1, 0, 0, 1), blue(0, 0, 1, 1);
    AddFacet(soup, Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(1, 0, 0), Wm4::Vector3d(0, 1, 0), red);
    // The shared edge is listed in reverse, so the facets are consistently wound and region
    // growing may join them as well.
    AddFacet(soup, Wm4::Vector3d(1, 0, 0), Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(0, -1, 0), blue);
    for (bool bGrow : {false, true}) {
        xgm::VFTriangleMesh mesh;
        if (bGrow) {
            // The tolerance is passed squared: 1e-12 stands for a distance of 1e-6.
            ASSERT_TRUE(soup.BuildMeshRegionGrowing(mesh, 1e-12, true));
        } else {
            ASSERT_TRUE(soup.BuildMesh(mesh, true, true));
        }
        // Fatal on purpose, because the colours of vertices 0 to 3 are read next.
        ASSERT_EQ(mesh.GetVertexCount(), 4u);
        Wm4::Vector4f colour;
        for (unsigned vShared : {0u, 1u}) {
            mesh.GetVertexColor(vShared, colour);
            // Half of red plus half of blue is exact in floating point, so comparing for equality
            // works here.
            EXPECT_EQ(colour, Wm4::Vector4f(0.5f, 0.0f, 0.5f, 1.0f)) << bGrow;
        }
        // Both builders number vertices by first appearance: 2 is the red facet's own corner and 3
        // the blue one's. With a single facet each, they keep its colour unchanged.
        mesh.GetVertexColor(2, colour);
        EXPECT_EQ(colour, red) << bGrow;
        mesh.GetVertexColor(3, colour);
        EXPECT_EQ(colour, blue) << bGrow;
    }
}

TEST(STLMeshBuilderTest, EmptySoupAndSinglePoint)
{
    STLSoup empty;
    xgm::VFTriangleMesh m1, m2;
    // BuildWith also expects the build to succeed, so an empty soup counts as a valid empty mesh
    // and not as an error.
    EXPECT_EQ(BuildWith(empty, Builder::Merge, m1), 0u);
    EXPECT_EQ(BuildWith(empty, Builder::Grow, m2), 0u);

    // Every corner on one point: the grid has no extent and one cell.
    STLSoup point;
    AddFacet(point, Wm4::Vector3d(3, 3, 3), Wm4::Vector3d(3, 3, 3), Wm4::Vector3d(3, 3, 3));
    xgm::VFTriangleMesh m3;
    // The three corners form one cluster, which makes the facet degenerate. It is dropped and
    // leaves no vertex behind.
    EXPECT_EQ(BuildWith(point, Builder::Grow, m3), 0u);
    EXPECT_EQ(m3.GetTriangleCount(), 0u);
}

}  // namespace
