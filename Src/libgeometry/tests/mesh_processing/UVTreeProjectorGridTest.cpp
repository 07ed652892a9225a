/*
 * Checks UV-space lookup and surface displacement on small grid and single-triangle meshes. The
 * tree tests compare nearest, containing and box queries with a plain loop over the triangles,
 * with UVs supplied by a source that can withhold them for chosen vertices. The projector tests
 * map UVs back to 3D through a triangulation of source vertices, including points outside it and a
 * triangulation that fails. The grid tests subdivide triangles into samples, record what is
 * rendered, and displace a chosen subset. Random seeds are fixed, so each run repeats the same
 * inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "SamplingTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/DelaunayProjector.h"
#include "mesh_processing/TriangleDisplacementGrid.h"
#include "platform/GLRecorder.h"
#include "platform/LegacyRandom.h"
#include "spatial/IMeshUVBVTree.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// Tests p against the three directed edges and rejects it as soon as it lies strictly to the right
// of one. Points on an edge give 0 and count as inside. For edge (0,0) to (1,0) and p = (0.2, 0.2)
// the sum is 0 * 0.2 + 0.2 * (0 - 1) = -0.2, so p is kept. A clockwise triangle rejects its own
// interior, so winding matters here.
bool BruteContains(const Vector2f uv[3], const Vector2f& p)
{
    for (int i = 0; i < 3; ++i) {
        // i + 2 modulo 3 is the previous corner, so the edges run 2-0, 0-1, 1-2, in corner order.
        const Vector2f& a = uv[(i + 2) % 3];
        const Vector2f& b = uv[i];
        if ((b[1] - a[1]) * (p[0] - a[0]) + (p[1] - a[1]) * (a[0] - b[0]) > 0.0f) {
            return false;
        }
    }
    return true;
}

// A 6 x 6 grid with UVs = (x, y) / 6 plus a wobble, and two vertices without UV.
class UVTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Mesh, 6, 6);
        xgm::LegacyRandom random(4);
        for (auto it = m_Mesh.BeginVertices(); it != m_Mesh.EndVertices(); ++it) {
            Vector3f p;
            m_Mesh.GetVertex(*it, p);
            m_Mesh.SetVertexAux(*it, Vector2f(p[0] / 6.0f + 0.01f * static_cast<float>(random.NextUnit()),
                                              p[1] / 6.0f + 0.01f * static_cast<float>(random.NextUnit())));
        }
        // The UVs and the missing list are both complete before the tree receives the mesh, so it
        // cannot index older values.
        m_Source.vMissing = {20, 21};
        m_Tree.SetMesh(&m_Mesh, &m_Source);
    }

    // Declaration order matters: the source is built from the mesh, and the tree is given pointers
    // to both, so the tree must be destroyed first and the mesh last.
    xgm::VFTriangleMesh m_Mesh;
    samplingtest::AuxUVSource m_Source{m_Mesh};
    xgm::IMeshUVBVTree m_Tree;
};

TEST_F(UVTreeTest, QueriesAgreeWithBruteForce)
{
    xgm::LegacyRandom random(9);
    for (int q = 0; q < 300; ++q) {
        // Scaling a unit value by 1.4 and subtracting 0.2 covers -0.2 to 1.2, so queries also land
        // outside the UV area.
        const Vector2f p(static_cast<float>(random.NextUnit() * 1.4 - 0.2), static_cast<float>(random.NextUnit() * 1.4 - 0.2));
        float fBest = FLT_MAX;
        bool bAnyContains = false;
        std::vector<unsigned> vInBox;
        // The box is 0.2 wide in u but 0.1 high in v, so a query that mixed up the axes would give
        // a different set.
        const Wm4::AxisAlignedBox2f box(p[0] - 0.1f, p[0] + 0.1f, p[1] - 0.05f, p[1] + 0.05f);
        for (auto it = m_Mesh.BeginTriangles(); it != m_Mesh.EndTriangles(); ++it) {
            Vector2f uv[3];
            if (!m_Source.GetTriangleUVs(*it, uv)) {
                continue;
            }
            // UVs are lifted to the plane z = 0 so that the 3D point-triangle distance also serves
            // as the 2D one.
            const Vector3f v[3] = {Vector3f(uv[0][0], uv[0][1], 0), Vector3f(uv[1][0], uv[1][1], 0),
                                   Vector3f(uv[2][0], uv[2][1], 0)};
            Wm4::DistVector3Triangle3f dist(Vector3f(p[0], p[1], 0), Wm4::Triangle3f(v));
            fBest = std::min(fBest, dist.Get());
            bAnyContains = bAnyContains || BruteContains(uv, p);
            const float umin = std::min({uv[0][0], uv[1][0], uv[2][0]}), umax = std::max({uv[0][0], uv[1][0], uv[2][0]});
            const float vmin = std::min({uv[0][1], uv[1][1], uv[2][1]}), vmax = std::max({uv[0][1], uv[1][1], uv[2][1]});
            // This compares UV bounds, not the exact triangle shape, and touching bounds count as
            // overlap. The tree must follow the same rule for the sets to match.
            if (umin <= box.Max[0] && box.Min[0] <= umax && vmin <= box.Max[1] && box.Min[1] <= vmax) {
                vInBox.push_back(*it);
            }
        }
        Vector2f vNearest;
        unsigned tNearest;
        ASSERT_TRUE(m_Tree.FindNearestUV(p, vNearest, tNearest));
        // Wild Magic's distance loses about 1e-4 near zero (square root of a
        // float squared distance).
        EXPECT_NEAR((vNearest - p).Length(), fBest, 1e-4f);
        // Left unset on purpose of the check: a miss has to write InvalidID itself.
        unsigned tContaining;
        if (m_Tree.FindContainingTriangle(p, tContaining)) {
            Vector2f uv[3];
            ASSERT_TRUE(m_Source.GetTriangleUVs(tContaining, uv));
            EXPECT_TRUE(BruteContains(uv, p));
        } else {
            EXPECT_EQ(tContaining, xgm::IMesh::InvalidID);
        }
        // The comparison goes one way. A reported triangle must be confirmed by BruteContains, and
        // no triangle may be reported where none contains p, but a miss at a point on a border is
        // accepted.
        if (!bAnyContains) {
            EXPECT_EQ(tContaining, xgm::IMesh::InvalidID);
        }
        std::vector<unsigned> vFound;
        EXPECT_EQ(m_Tree.FindTrianglesInBox(box, vFound), !vInBox.empty());
        // The order of tree results is not relied on, so they are sorted. vInBox keeps mesh
        // iteration order, so the equality needs that order to be ascending.
        std::sort(vFound.begin(), vFound.end());
        EXPECT_EQ(vFound, vInBox);
        for (unsigned t : vFound) {
            unsigned v[3];
            m_Mesh.GetTriangle(t, v);
            for (unsigned k : v) {
                EXPECT_TRUE(k != 20 && k != 21);
            }
        }
    }
}

// Only the UVs change between the two cases; the 3D triangle stays the same. Swapping the UVs of b
// and c reverses the winding, which makes the containment query miss while the nearest query still
// finds the triangle at distance 0.
TEST(IMeshUVBVTree, OrientationAndEmptyTrees)
{
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0)), b = mesh.AppendVertex(Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(0, 1, 0));
    const unsigned t = mesh.AppendTriangle(a, b, c);
    samplingtest::AuxUVSource source(mesh);
    struct Case
    {
        const char* sName;
        bool bClockwise;
    } cases[] = {{"counter-clockwise", false}, {"clockwise", true}};
    for (const Case& k : cases) {
        mesh.SetVertexAux(a, Vector2f(0, 0));
        mesh.SetVertexAux(b, k.bClockwise ? Vector2f(0, 1) : Vector2f(1, 0));
        mesh.SetVertexAux(c, k.bClockwise ? Vector2f(1, 0) : Vector2f(0, 1));
        // A new tree is made for each case because the UVs have just been changed.
        xgm::IMeshUVBVTree tree(&mesh, &source);
        unsigned tFound = 7;
        EXPECT_EQ(tree.FindContainingTriangle(Vector2f(0.2f, 0.2f), tFound), !k.bClockwise) << k.sName;
        Vector2f vNearest;
        ASSERT_TRUE(tree.FindNearestUV(Vector2f(0.2f, 0.2f), vNearest, tFound)) << k.sName;
        EXPECT_EQ(tFound, t);
        EXPECT_NEAR((vNearest - Vector2f(0.2f, 0.2f)).Length(), 0.0f, 1e-6f);
        // On the max-u side of the UV bounds the half-open box test misses it.
        EXPECT_FALSE(tree.FindContainingTriangle(Vector2f(1.0f, 0.0f), tFound));
    }
    // Without a UV for b the only triangle drops out, leaving a tree with nothing to find.
    source.vMissing = {b};
    xgm::IMeshUVBVTree empty(&mesh, &source);
    unsigned tFound = 0;
    Vector2f vNearest;
    // Filled with three entries so that the final check proves a failed box query empties the
    // list.
    std::vector<unsigned> vFound(3, 1);
    EXPECT_FALSE(empty.FindNearestUV(Vector2f(0.2f, 0.2f), vNearest, tFound));
    EXPECT_EQ(tFound, xgm::IMesh::InvalidID);
    EXPECT_FALSE(empty.FindContainingTriangle(Vector2f(0.2f, 0.2f), tFound));
    EXPECT_FALSE(empty.FindTrianglesInBox(Wm4::AxisAlignedBox2f(-9, 9, -9, 9), vFound));
    EXPECT_TRUE(vFound.empty());
}

// ---- Delaunay projector ----------------------------------------------------------------

TEST(DelaunayProjector, InterpolatesSourceVerticesOverTheUVTriangulation)
{
    // A 4 x 4 grid of a bent surface: z = x^2 / 10, UV = (x, y) / 4.
    xgm::VFTriangleMesh source;
    meshtest::AddGrid(source, 4, 4);
    std::vector<unsigned> vIDs;
    std::vector<Vector2f> vUVs;
    for (auto it = source.BeginVertices(); it != source.EndVertices(); ++it) {
        Vector3f p;
        source.GetVertex(*it, p);
        // The slope of x^2 / 10 is x / 5, so the unnormalised normal is (-x / 5, 0, 1). At x = 2
        // the height is 0.4 and the normal points along (-0.4, 0, 1).
        Vector3f n(-p[0] / 5.0f, 0.0f, 1.0f);
        n.Normalize();
        source.SetVertex(*it, Vector3f(p[0], p[1], p[0] * p[0] / 10.0f), &n);
        vIDs.push_back(*it);
        vUVs.push_back(Vector2f(p[0] / 4.0f, p[1] / 4.0f));
    }
    xgm::DelaunayProjector projector;
    projector.SetData(&source, vIDs, vUVs);
    ASSERT_TRUE(projector.Build());
    bool bOK = false;
    Vector3f p, n;
    for (size_t i = 0; i < vIDs.size(); ++i) {
        // At a source UV the interpolation must give back that vertex's own position.
        projector.ProjectFromUV(p, vUVs[i], &n, &bOK);
        Vector3f q;
        source.GetVertex(vIDs[i], q);
        EXPECT_TRUE(bOK);
        EXPECT_NEAR((p - q).Length(), 0.0f, 1e-5f) << i;
    }
    // Midpoint of the UV edge between grid vertices 0 and 1.
    projector.ProjectFromUV(p, (vUVs[0] + vUVs[1]) * 0.5f, &n, &bOK);
    Vector3f p0, p1, n0, n1;
    source.GetVertex(vIDs[0], p0, &n0);
    source.GetVertex(vIDs[1], p1, &n1);
    // The result lies on the flat triangle, not on the curve: an edge from x = 0 to x = 1 gives z
    // = 0.05 at its middle, where the surface has 0.025.
    EXPECT_NEAR((p - (p0 + p1) * 0.5f).Length(), 0.0f, 1e-5f);
    // Normalising the sum gives the same direction as the average, so no halving is needed.
    Vector3f nMean = n0 + n1;
    nMean.Normalize();
    EXPECT_NEAR((n - nMean).Length(), 0.0f, 1e-5f);
    // The flag tolerates a small step outside the triangulation, 0.05 but not 0.2. The position is
    // still extrapolated in both cases, to y = -0.2 and y = -0.8.
    struct Case
    {
        float fOutside;
        bool bExpectedOK;
    } cases[] = {{0.05f, true}, {0.2f, false}};
    for (const Case& c : cases) {
        projector.ProjectFromUV(p, Vector2f(0.5f, -c.fOutside), nullptr, &bOK);
        EXPECT_EQ(bOK, c.bExpectedOK) << c.fOutside;
        // Extrapolated from the nearest triangle: y = -4 * outside.
        EXPECT_NEAR(p[1], -4.0f * c.fOutside, 1e-4f);
    }
    // Starts away from zero to show that the call overwrites uv with (0, 0) for this point.
    Vector2f uv(3, 3);
    projector.ProjectToUV(uv, Vector3f(1, 1, 1), &bOK);
    EXPECT_EQ(uv, Vector2f(0, 0));
}

// Two entries with the same vertex and the same UV cannot span a triangle, so Build fails. The
// later query must then clear both the flag and the position, which is why they start as true and
// (5, 5, 5).
TEST(DelaunayProjector, FailedTriangulationLeavesNoDomain)
{
    xgm::VFTriangleMesh source;
    source.AppendVertex(Vector3f(0, 0, 0));
    xgm::DelaunayProjector projector;
    projector.SetData(&source, {0, 0}, {Vector2f(0, 0), Vector2f(0, 0)});
    EXPECT_FALSE(projector.Build());
    bool bOK = true;
    Vector3f p(5, 5, 5);
    projector.ProjectFromUV(p, Vector2f(0, 0), nullptr, &bOK);
    EXPECT_FALSE(bOK);
    EXPECT_EQ(p, Vector3f(0, 0, 0));
}

// ---- Displacement grid -----------------------------------------------------------------

class RaiseZ : public xgm::IDisplacementUVto3D
{
public:
    // Adds one unit in z to whatever value is passed in, so applying it twice would raise by two.
    // The UV is ignored.
    Vector3f& GetDisplacement(Vector3f& vOut, const Vector2f&, const Vector3f& vCurrent) override
    {
        vOut = vCurrent + Vector3f(0, 0, 1);
        return vOut;
    }
};

TEST(TriangleDisplacementGrid, SampleCountsAndRenderOrder)
{
    xgm::VFTriangleMesh mesh;
    const Vector3f V0(0, 0, 0), V1(1, 0, 0), V2(0, 1, 0);
    mesh.AppendTriangle(mesh.AppendVertex(V0), mesh.AppendVertex(V1), mesh.AppendVertex(V2));
    // Level n cuts each edge into n + 1 parts, giving (n + 2)(n + 3) / 2 samples and (n + 1)^2
    // triangles. Level 2 gives 4 * 5 / 2 = 10 samples and 9 triangles.
    struct Case
    {
        int nLevel;
        size_t nSamples;
        size_t nTriangles;
    } cases[] = {{0, 3, 1}, {1, 6, 4}, {2, 10, 9}};
    for (const Case& c : cases) {
        // Each case needs its own grid, since a triangle that was already added keeps its old
        // level.
        xgm::TriangleDisplacementGrid grid;
        grid.SetMesh(&mesh);
        grid.SetLevel(c.nLevel);
        grid.AddTriangles({0});
        ASSERT_NE(grid.GetEntry(0), nullptr);
        EXPECT_EQ(grid.GetEntry(0)->vSamples.size(), c.nSamples);
        xgm::GLRecorder rec;
        // Must stay in scope during Render so that the drawing calls reach the recorder.
        xgm::ScopedGLApi use(rec);
        grid.Render();
        ASSERT_EQ(rec.Batches().size(), 1u);
        const auto& vVertices = rec.Batches()[0].vVertices;
        // Three vertices are emitted per small triangle, with none shared between neighbours.
        EXPECT_EQ(vVertices.size(), 3 * c.nTriangles) << "level " << c.nLevel;
        if (c.nLevel == 0) {
            const Vector3f order[3] = {V2, V1, V0};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(vVertices[k].pos[0], order[k][0]);
                EXPECT_EQ(vVertices[k].pos[1], order[k][1]);
            }
            // Normal of (V2, V1, V0): -Z.
            EXPECT_FLOAT_EQ(vVertices[0].normal[2], -1.0f);
        }
    }
}

TEST(TriangleDisplacementGrid, UpdateRaisesListedTrianglesOnly)
{
    xgm::VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    xgm::TriangleDisplacementGrid grid;
    grid.SetMesh(&mesh);
    grid.SetLevel(1);
    grid.AddTriangles({0, 1, 2});
    RaiseZ raise;
    // Minimum above maximum makes an empty rectangle, which the first point added to it would
    // replace.
    Wm4::AxisAlignedBox2f rect(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    grid.UpdateSamples({0, 2}, raise, nullptr, rect);
    // The new level applies only to triangles added from here on.
    grid.SetLevel(3);
    grid.AddTriangles({0, 3});  // 0 keeps its samples and level
    for (unsigned t : {0u, 2u}) {
        ASSERT_EQ(grid.GetEntry(t)->nLevel, 1);
        for (const Vector3f& s : grid.GetEntry(t)->vSamples) {
            // Triangles at different places all read (0, 0, 1), so samples hold offsets from the
            // flat triangle rather than positions.
            EXPECT_EQ(s, Vector3f(0, 0, 1));
        }
    }
    for (const Vector3f& s : grid.GetEntry(1)->vSamples) {
        EXPECT_EQ(s, Vector3f(0, 0, 0));
    }
    // Triangle 3 is new and takes level 3: 5 * 6 / 2 = 15 samples.
    EXPECT_EQ(grid.GetEntry(3)->vSamples.size(), 15u);
    grid.Clear();
    EXPECT_EQ(grid.GetEntry(0), nullptr);
}

}  // namespace
