// Binary STL solids kept with coincident corners shared, or welded into a
// mesh while they are read: the mesh and the whole soup they give must be
// exactly those of the soup as read (vertex ids, positions to the bit,
// triangle order, colours; for the welder also edge ids and every vertex's
// triangle and edge order), whatever the zero signs, degenerate or
// non-manifold facets and colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/STLMeshBuilder.h"
#include "mesh/io/STLMeshWelder.h"
#include "mesh/io/STLWeldedSoup.h"

namespace {

struct TestFacet
{
    Wm4::Vector3f v[3];
    bool bColour = false;
    Wm4::Vector4f colour = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
};

uint32_t Bits(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

// The soup exactly as the reader kept it before: every corner in double.
xgm::STLSoup ReferenceSoup(const std::vector<TestFacet>& vFacets)
{
    xgm::STLSoup soup;
    for (const TestFacet& f : vFacets) {
        xgm::STLSoupTriangle tri;
        for (int k = 0; k < 3; ++k) {
            tri.indices[k] = static_cast<uint32_t>(soup.vertices.size());
            soup.vertices.push_back(Wm4::Vector3d(f.v[k][0], f.v[k][1], f.v[k][2]));
        }
        tri.colour = f.colour;
        soup.triangles.push_back(tri);
    }
    return soup;
}

xgm::STLWeldedSoup WeldedSoup(const std::vector<TestFacet>& vFacets)
{
    xgm::STLWeldedSoup soup;
    soup.Reserve(vFacets.size());
    for (const TestFacet& f : vFacets) {
        soup.AddFacet(f.v, f.bColour ? &f.colour : nullptr);
    }
    return soup;
}

void ExpectSameMesh(const xgm::VFTriangleMesh& a, const xgm::VFTriangleMesh& b, bool bColours, const std::string& sCase)
{
    ASSERT_EQ(a.GetMaxVertexID(), b.GetMaxVertexID()) << sCase;
    ASSERT_EQ(a.GetMaxTriangleID(), b.GetMaxTriangleID()) << sCase;
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount()) << sCase;
    ASSERT_EQ(a.GetTriangleCount(), b.GetTriangleCount()) << sCase;
    for (auto it = a.VerticesBegin(); it != a.VerticesEnd(); ++it) {
        Wm4::Vector3f pa, pb;
        a.GetVertex(*it, pa);
        b.GetVertex(*it, pb);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Bits(pa[i]), Bits(pb[i])) << sCase << " vertex " << *it;
        }
        if (bColours) {
            Wm4::Vector4f ca, cb;
            a.GetVertexColor(*it, ca);
            b.GetVertexColor(*it, cb);
            EXPECT_EQ(ca, cb) << sCase << " vertex " << *it;
        }
    }
    for (unsigned t = 0; t < a.GetMaxTriangleID(); ++t) {
        unsigned ta[3], tb[3];
        a.GetTriangle(t, ta);
        b.GetTriangle(t, tb);
        EXPECT_EQ(std::vector<unsigned>(ta, ta + 3), std::vector<unsigned>(tb, tb + 3)) << sCase << " triangle " << t;
    }
}

std::vector<unsigned> VertexWalk(const xgm::VFTriangleMesh& mesh, unsigned vID, bool bEdges)
{
    xgm::IMesh::VtxNbrIterator it;
    it.vID = vID;
    std::vector<unsigned> vIDs;
    if (bEdges) {
        mesh.BeginVtxEdges(it);
        for (unsigned e = mesh.GetNextVtxEdge(it); e != xgm::VFTriangleMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
            vIDs.push_back(e);
        }
    } else {
        mesh.BeginVtxTriangles(it);
        for (unsigned t = mesh.GetNextVtxTriangle(it); t != xgm::VFTriangleMesh::InvalidID;
             t = mesh.GetNextVtxTriangle(it)) {
            vIDs.push_back(t);
        }
    }
    return vIDs;
}

// Same edges (ids, ends, triangles) and the same order of every vertex's
// triangles and edges.
void ExpectSameAdjacency(const xgm::VFTriangleMesh& a, const xgm::VFTriangleMesh& b, const std::string& sCase)
{
    ASSERT_EQ(a.GetMaxEdgeID(), b.GetMaxEdgeID()) << sCase;
    for (unsigned e = 0; e < a.GetMaxEdgeID(); ++e) {
        ASSERT_EQ(a.IsEdge(e), b.IsEdge(e)) << sCase << " edge " << e;
        if (!a.IsEdge(e)) {
            continue;
        }
        std::vector<unsigned> vTrisA, vTrisB;
        unsigned vVertsA[2], vVertsB[2];
        a.GetEdge(e, vVertsA, vTrisA);
        b.GetEdge(e, vVertsB, vTrisB);
        EXPECT_EQ(std::vector<unsigned>(vVertsA, vVertsA + 2), std::vector<unsigned>(vVertsB, vVertsB + 2))
            << sCase << " edge " << e;
        EXPECT_EQ(vTrisA, vTrisB) << sCase << " edge " << e;
    }
    for (auto it = a.VerticesBegin(); it != a.VerticesEnd(); ++it) {
        for (bool bEdges : {false, true}) {
            EXPECT_EQ(VertexWalk(a, *it, bEdges), VertexWalk(b, *it, bEdges))
                << sCase << " vertex " << *it << (bEdges ? " edges" : " triangles");
        }
    }
}

TestFacet Facet(Wm4::Vector3f a, Wm4::Vector3f b, Wm4::Vector3f c)
{
    TestFacet f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    return f;
}

TestFacet Coloured(TestFacet f, const Wm4::Vector4f& colour)
{
    f.bColour = true;
    f.colour = colour;
    return f;
}

std::vector<TestFacet> Cube()
{
    const Wm4::Vector3f p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int tris[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                             {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<TestFacet> v;
    for (const auto& t : tris) {
        v.push_back(Facet(p[t[0]], p[t[1]], p[t[2]]));
    }
    return v;
}

// Corners that differ only in the sign of a zero are one point by value; the
// vertex keeps the bits of the first one read.
std::vector<TestFacet> SignedZeros()
{
    return {Facet({-0.0f, 0, 0}, {1, 0, 0}, {0, 1, -0.0f}), Facet({1, 0, 0}, {0.0f, 0, 0}, {0, -1, 0}),
            Facet({0, 1, 0.0f}, {-0.0f, -0.0f, -0.0f}, {-1, 0, 0})};
}

// A degenerate facet (a repeated corner), a third facet on one edge (which
// the mesh refuses) and colours starting after uncoloured facets.
std::vector<TestFacet> DegenerateFinAndColours()
{
    const Wm4::Vector4f red(1, 0, 0, 1), blue(0, 0, 1, 1);
    return {Facet({0, 0, 0}, {2, 0, 0}, {0, 2, 0}),
            Facet({2, 0, 0}, {2, 0, 0}, {5, 5, 5}),
            Coloured(Facet({2, 0, 0}, {0, 0, 0}, {0, -2, 0}), red),
            Facet({0, 0, 0}, {2, 0, 0}, {1, 1, 3}),
            Coloured(Facet({2, 0, 0}, {0, 0, 0}, {1, -1, -3}), blue),
            Coloured(Facet({0, 2, 0}, {2, 0, 0}, {2, 2, 0}), blue)};
}

// Enough points that the lookup table grows several times, with every point
// met again in later facets.
std::vector<TestFacet> GrowingGrid()
{
    const int n = 60;
    auto at = [](int i, int j) { return Wm4::Vector3f(0.25f * i - 3.0f, 0.5f * j, 0.01f * static_cast<float>(i * j)); };
    std::vector<TestFacet> v;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            v.push_back(Facet(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            v.push_back(Facet(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
    return v;
}

// The grid with every third facet of its second half coloured: the colour
// sums start after thousands of white facets.
std::vector<TestFacet> GridColouredLate()
{
    std::vector<TestFacet> v = GrowingGrid();
    for (size_t i = v.size() / 2; i < v.size(); i += 3) {
        v[i] = Coloured(v[i], Wm4::Vector4f(0.1f * static_cast<float>(i % 7), 0.3f, 0.9f, 1.0f));
    }
    return v;
}

// A fan of 40 white triangles around one vertex, then coloured ones: its
// colour averages over every triangle.
std::vector<TestFacet> FanColouredLate()
{
    std::vector<TestFacet> v;
    constexpr int n = 60;
    auto rim = [](int i) {
        const float a = 6.2831853f * static_cast<float>(i % n) / n;
        return Wm4::Vector3f(std::cos(a), std::sin(a), 0.0f);
    };
    for (int i = 0; i < n; ++i) {
        TestFacet f = Facet({0, 0, 0.5f}, rim(i), rim(i + 1));
        v.push_back(i < 40 ? f : Coloured(f, Wm4::Vector4f(0.2f, 0.7f, 0.05f * static_cast<float>(i - 40), 1.0f)));
    }
    return v;
}

struct SoupCase
{
    const char* pName;
    std::vector<TestFacet> vFacets;
    size_t nPoints;  // distinct corner bit patterns
};

std::vector<SoupCase> SoupCases()
{
    return {{"cube", Cube(), 8},
            {"signed zeros", SignedZeros(), 8},
            {"degenerate, fin and colours", DegenerateFinAndColours(), 8},
            {"growing grid", GrowingGrid(), 61 * 61},
            {"grid coloured late", GridColouredLate(), 61 * 61},
            {"fan coloured late", FanColouredLate(), 61},
            {"empty", {}, 0}};
}

bool AnyColour(const std::vector<TestFacet>& vFacets)
{
    for (const TestFacet& f : vFacets) {
        if (f.bColour) {
            return true;
        }
    }
    return false;
}

TEST(STLWeldedSoupTest, SameMeshAndSoupAsTheSoupAsRead)
{
    for (const SoupCase& c : SoupCases()) {
        const xgm::STLSoup reference = ReferenceSoup(c.vFacets);
        const xgm::STLWeldedSoup welded = WeldedSoup(c.vFacets);
        EXPECT_EQ(welded.FacetCount(), c.vFacets.size()) << c.pName;
        EXPECT_EQ(welded.PointCount(), c.nPoints) << c.pName;

        const xgm::STLSoup expanded = welded.Expand();
        ASSERT_EQ(expanded.vertices.size(), reference.vertices.size()) << c.pName;
        ASSERT_EQ(expanded.triangles.size(), reference.triangles.size()) << c.pName;
        for (size_t i = 0; i < reference.vertices.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(Bits(static_cast<float>(expanded.vertices[i][k])),
                          Bits(static_cast<float>(reference.vertices[i][k])))
                    << c.pName << " corner " << i;
            }
        }
        for (size_t t = 0; t < reference.triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(expanded.triangles[t].indices[k], reference.triangles[t].indices[k]) << c.pName;
            }
            EXPECT_EQ(expanded.triangles[t].colour, reference.triangles[t].colour) << c.pName;
        }

        for (bool bColours : {false, true}) {
            xgm::VFTriangleMesh expected, got;
            ASSERT_TRUE(reference.BuildMesh(expected, true, bColours));
            ASSERT_TRUE(welded.BuildMesh(got, bColours));
            ExpectSameMesh(got, expected, bColours, std::string(c.pName) + (bColours ? " with colours" : ""));
        }
    }
}

// The welder announced the right facet count, none, or fewer than it gets
// (the lookup then runs out of room for its hash bits and grows).
TEST(STLMeshWelderTest, SameMeshAsTheSoupAsRead)
{
    for (const SoupCase& c : SoupCases()) {
        const xgm::STLSoup reference = ReferenceSoup(c.vFacets);
        xgm::VFTriangleMesh expected;
        ASSERT_TRUE(reference.BuildMesh(expected, true, AnyColour(c.vFacets)));
        for (size_t nAnnounced : {c.vFacets.size(), size_t(0), size_t(1)}) {
            const std::string sCase = std::string(c.pName) + ", " + std::to_string(nAnnounced) + " announced";
            xgm::VFTriangleMesh got;
            xgm::STLMeshWelder welder(got, nAnnounced);
            for (const TestFacet& f : c.vFacets) {
                welder.AddFacet(f.v, f.bColour ? &f.colour : nullptr);
            }
            welder.Finish();
            EXPECT_EQ(welder.FacetCount(), c.vFacets.size()) << sCase;
            EXPECT_EQ(welder.HasColours(), AnyColour(c.vFacets)) << sCase;
            ExpectSameMesh(got, expected, true, sCase);
            ExpectSameAdjacency(got, expected, sCase);
        }
    }
}

}  // namespace
