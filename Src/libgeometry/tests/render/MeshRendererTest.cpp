/*
 * Drives two mesh renderers, an immediate-mode one and an octree-culled one, against a recording
 * GL layer and checks the calls, batches and vertices it captured. Each fixture builds a small
 * flat mesh with known corners and installs the recorder for the length of the test, so what a
 * renderer issues lands in the fixture's recorder instead of a real context. Expected counts
 * follow from the mesh's shape, such as 32 triangles for a 4 x 4 grid. The recorder accumulates,
 * so tests that render more than once clear it before the pass whose counts they check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "RenderTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "render/OctreeMeshRenderer.h"
#include "spatial/RenderBuffers.h"
#include "render/VFMeshRenderer.h"
#include "spatial/IMeshOctree.h"

namespace {

using rendertest::V;
using Wm4::Vector3f;
using xgm::GLRecorder;

// Matches on the whole argument list, so a recorded call with one more or one differing value does
// not count. GL enums are compared as doubles, like the numeric arguments.
bool AnyCallWith(const GLRecorder& rec, const char* pName, const std::vector<double>& args)
{
    for (const GLRecorder::Call& c : rec.CallsNamed(pName)) {
        if (c.vArgs == args) {
            return true;
        }
    }
    return false;
}

// ---- immediate-mode renderer ---------------------------------------------------------------

class VFMeshRendererTest : public ::testing::Test
{
protected:
    // The unit square from (0,0,0) to (1,1,0), split into two triangles along the diagonal between
    // vertices 0 and 2.
    void SetUp() override { rendertest::AddQuad(m_Mesh, Vector3f(0, 0, 0)); }

    xgm::VFTriangleMesh m_Mesh;
    GLRecorder m_Rec;
    // Declared after m_Rec because it is built from it; members are destroyed in reverse, so the
    // override ends while the recorder still exists.
    xgm::ScopedGLApi m_Use{m_Rec};
};

TEST_F(VFMeshRendererTest, DefaultsDrawFlatShadedTrianglesOnly)
{
    xgm::VFMeshRenderer renderer(&m_Mesh);
    renderer.Render();
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 2u);
    EXPECT_EQ(m_Rec.CountBatches(), 1u);
    for (const GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        EXPECT_LT(rendertest::Dist(V(v.normal), Vector3f(0, 0, 1)), 1e-6f);
        EXPECT_EQ(v.texcoord[0], 0.0f);
    }
    // With no colour call of its own, the plain fill is drawn in whatever colour the caller has
    // made current.
    EXPECT_EQ(m_Rec.CountCalls("Color4fv") + m_Rec.CountCalls("Color3f") + m_Rec.CountCalls("Color4f"), 0u);
    EXPECT_EQ(m_Rec.CountCalls("Enable"), 0u);  // no polygon offset without overlays
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(VFMeshRendererTest, FilterKeepsOrHidesTheSet)
{
    xgm::BitSet set(1);  // triangle 1 lies beyond the set's size: not in it
    set.Set(0);
    struct Case
    {
        bool bExclude;
        Vector3f vExpectedCorner;  // third corner of the one triangle drawn
    };
    // Keeping the set draws triangle 0, whose third corner is (1, 1, 0). Excluding it leaves
    // triangle 1, whose third corner is (0, 1, 0), so one corner tells which triangle came out.
    const Case cases[] = {{false, Vector3f(1, 1, 0)}, {true, Vector3f(0, 1, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bExclude);
        m_Rec.Clear();
        xgm::VFMeshRenderer renderer(&m_Mesh);
        renderer.SetTriangleFilter(&set, c.bExclude);
        renderer.Render();
        const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(V(v[2].pos), c.vExpectedCorner);
    }
}

TEST_F(VFMeshRendererTest, WireframeWithoutPolygonsIsTheBlackTriangleWireframe)
{
    xgm::VFMeshRenderer renderer(&m_Mesh);
    renderer.SetWireframeMode(2);
    renderer.Render();
    EXPECT_TRUE(AnyCallWith(m_Rec, "PolygonMode", {GL_FRONT_AND_BACK, GL_LINE}));
    EXPECT_TRUE(AnyCallWith(m_Rec, "Enable", {GL_POLYGON_OFFSET_FILL}));
    // Two passes over the same two triangles: the fill, then the wireframe. The assertion also
    // guards the index into Batches() below, and 2 x 3 corners give the wire batch its 6 vertices.
    ASSERT_EQ(m_Rec.CountBatches(GL_TRIANGLES), 2u);
    const GLRecorder::Batch& wire = m_Rec.Batches()[1];
    EXPECT_EQ(wire.vVertices.size(), 6u);
    for (const GLRecorder::Vertex& v : wire.vVertices) {
        EXPECT_EQ(v.color, (std::array<float, 4>{0, 0, 0, 1}));
    }
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(VFMeshRendererTest, ScalarColoursStayFiniteForEqualValues)
{
    // All four scalars are 2, so the range starts with zero width; normalising by it unchanged
    // would be 0 / 0 and put NaN into the colours.
    const unsigned nSet = m_Mesh.AppendScalarSet();
    for (unsigned v = 0; v < 4; ++v) {
        m_Mesh.SetScalar(v, nSet, 2.0f);
    }
    xgm::VFMeshRenderer renderer(&m_Mesh);
    renderer.SetScalarSet(true, static_cast<int32_t>(nSet));
    for (int32_t eMode : {0, 1, 2, 3}) {
        SCOPED_TRACE(eMode);
        m_Rec.Clear();
        renderer.SetScalarColorMode(eMode);
        renderer.Render();
        const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(v.size(), 6u);
        for (const GLRecorder::Vertex& x : v) {
            for (float f : x.color) {
                EXPECT_TRUE(std::isfinite(f));
            }
        }
        if (eMode == 1) {
            // Range (2, 3) after widening: t = 0.
            EXPECT_EQ(v[0].color, (std::array<float, 4>{0, 0, 0, 1}));
        }
        // The scalar 2 is used directly here, without the range, and clamps to 1, the far end of
        // the blend.
        if (eMode == 2) {
            // Clamped into [0, 1]: the secondary colour (red).
            EXPECT_EQ(v[0].color, (std::array<float, 4>{1, 0, 0, 1}));
        }
    }
    // The recorder is cleared at the start of each pass, so this sees only the calls of the last
    // mode, 3. The four zeros are the specular colour, stored in the call's argument list after
    // the two enums.
    EXPECT_TRUE(AnyCallWith(m_Rec, "Materialfv", {GL_FRONT_AND_BACK, GL_SPECULAR, 0, 0, 0, 0}));
}

TEST_F(VFMeshRendererTest, TrianglesWithoutUVsAreSkippedOrGetTheSentinel)
{
    const unsigned nSet = m_Mesh.AppendUVSet();
    const unsigned* pTri = m_Mesh.GetTriangle(0);
    // Only triangle 0 gets UVs at its corners. Triangle 1 shares two of those vertices but has
    // none at its remaining one, which is enough for it to count as a triangle without UVs.
    for (int j = 0; j < 3; ++j) {
        m_Mesh.SetUVAndGrow(pTri[j], nSet, Wm4::Vector2f(0.5f, 0.25f));
    }
    struct Case
    {
        int32_t eMode;
        size_t nTriangles;
    };
    // Mode 3 drops the triangle without UVs, leaving 1. Mode 1 still draws both and marks the
    // second with the sentinel, which starts at vertex 3 of the recorded stream.
    for (const Case& c : {Case{3, 1}, Case{1, 2}}) {
        SCOPED_TRACE(c.eMode);
        m_Rec.Clear();
        xgm::VFMeshRenderer renderer(&m_Mesh);
        renderer.SetUVMode(c.eMode);
        renderer.Render();
        const std::vector<GLRecorder::Vertex> v = m_Rec.VerticesOf(GL_TRIANGLES);
        ASSERT_EQ(v.size(), 3 * c.nTriangles);
        EXPECT_EQ(v[0].texcoord[0], 0.5f);
        if (c.nTriangles == 2) {
            EXPECT_EQ(v[3].texcoord[0], 99999.0f);
            EXPECT_EQ(v[3].texcoord[1], 99999.0f);
        }
    }
}

TEST_F(VFMeshRendererTest, CachedRenderReplaysTheListUntilAnOptionChanges)
{
    xgm::VFMeshRenderer renderer(&m_Mesh);
    renderer.SetUseDisplayList(true);
    renderer.Render();
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
    EXPECT_TRUE(renderer.IsDisplayListValid());
    m_Rec.Clear();
    renderer.Render();
    EXPECT_EQ(m_Rec.CountCalls("CallList"), 1u);
    // No Begin is issued on the second pass: the geometry comes from the stored list, yet the
    // recorder still counts its primitives when the list is called.
    EXPECT_EQ(m_Rec.CountCalls("Begin"), 0u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 2u);  // the list's replayed batch
    renderer.SetNormalMode(2);  // same value: still valid
    EXPECT_TRUE(renderer.IsDisplayListValid());
    // A real change of value only marks the list stale; the next Render does the recording again.
    renderer.SetNormalMode(1);
    EXPECT_FALSE(renderer.IsDisplayListValid());
    m_Rec.Clear();
    renderer.Render();
    EXPECT_EQ(m_Rec.CountCalls("GenLists"), 0u);  // re-recorded in the same list
    EXPECT_EQ(m_Rec.CountCalls("NewList"), 1u);
}

TEST_F(VFMeshRendererTest, EdgeOverlaysDrawBoundaryAndNonManifoldEdges)
{
    // A third triangle on the diagonal (0, 2) makes that edge non-manifold.
    const unsigned e = m_Mesh.AppendVertex(Vector3f(0.5f, 0.5f, 1.0f));
    // The square has 5 edges and the fin adds 2. The diagonal now has three triangles and leaves
    // the ordinary edges, so 6 boundary edges and 1 non-manifold edge remain. The other 9 lines
    // are normals, matching three triangles with three corners each.
    m_Mesh.AppendTriangle(0, 2, e);
    xgm::VFMeshRenderer renderer(&m_Mesh);
    renderer.SetDrawBoundaryEdges(true);
    renderer.SetDrawNonManifoldEdges(true);
    renderer.SetDrawNormals(true);
    renderer.Render();
    // Boundary: the square's four sides and the two free sides of the fin.
    EXPECT_EQ(m_Rec.CountPrimitives(GL_LINES), 6u + 1u + 9u);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_POINTS), 2u);
    EXPECT_TRUE(AnyCallWith(m_Rec, "Color4fv", {1, 0, 0, 1}));
    EXPECT_TRUE(AnyCallWith(m_Rec, "Color4fv", {0, 0, 1, 1}));
    EXPECT_TRUE(m_Rec.IsBalanced());
}

// ---- octree-culled renderer ----------------------------------------------------------------

class FakeMaterials : public xgm::IMaterialProvider
{
public:
    // Accepts any material and remembers just the latest one, so m_nBinds counts every request the
    // renderer makes, including repeats of the same id.
    bool BindMaterial(unsigned nID) override
    {
        m_nBound = nID;
        ++m_nBinds;
        return true;
    }
    // The InvalidID test matters because m_nBound starts out as, and is reset to, that same value;
    // without it "nothing bound" would read as material InvalidID being bound.
    bool IsMaterialBound(unsigned nID) override { return nID != xgm::IMesh::InvalidID && nID == m_nBound; }
    bool UnbindMaterial(unsigned) override { return true; }
    void UnbindAll() override
    {
        m_nBound = xgm::IMesh::InvalidID;
        ++m_nUnbindAll;
    }
    unsigned m_nBound = xgm::IMesh::InvalidID;
    int m_nBinds = 0;
    int m_nUnbindAll = 0;
};

// A 4 x 4 grid (32 triangles) around the origin under an octree.
class OctreeMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Five vertices a side give 25. The loop moves each by (-2, -2, 0), which puts vertex 12
        // at the origin, and sets its normal to +Z.
        meshtest::AddGrid(m_Mesh, 4, 4);
        for (unsigned v = 0; v < 25; ++v) {
            Vector3f p;
            m_Mesh.GetVertex(v, p);
            const Vector3f n(0, 0, 1);
            m_Mesh.SetVertex(v, p - Vector3f(2, 2, 0), &n);
        }
        // The tree is built after the vertices have moved and after scale and depth are set, so
        // its cells fit the final positions. The renderer then receives the mesh and the tree
        // together.
        m_Octree.SetMesh(&m_Mesh);
        m_Octree.SetRootScale(1.1f);
        m_Octree.SetMaxDepth(3);
        m_Octree.Rebuild();
        m_Renderer.SetMesh(&m_Mesh, &m_Octree);
    }

    // The octree and the renderer are given this mesh's address, so it is declared before them and
    // outlives both.
    xgm::VFTriangleMesh m_Mesh;
    xgm::IMeshOctree m_Octree;
    xgm::OctreeMeshRenderer m_Renderer;
    GLRecorder m_Rec;
    xgm::ScopedGLApi m_Use{m_Rec};
};

TEST_F(OctreeMeshRendererTest, AVisibleMeshDrawsEveryTriangleOnce)
{
    m_Renderer.Render(rendertest::LookDownZ(10.0f));
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 32u);
    // DrawArrays is the path for point drawing, so zero calls means no cell was reduced to points
    // at this distance.
    EXPECT_EQ(m_Rec.CountCalls("DrawArrays"), 0u);
    EXPECT_EQ(m_Renderer.GetLastTriangleCount(), 32u);
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(OctreeMeshRendererTest, AMeshOutsideTheViewDrawsNothingButItsOverlays)
{
    m_Renderer.SetDrawBoundaryEdges(true);
    m_Renderer.Render(rendertest::LookDownZ(-10.0f));  // the mesh is behind the eye
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 0u);
    EXPECT_EQ(m_Rec.CountCalls("DrawArrays"), 0u);
    // Four sides of four edges each. The overlay is drawn from the whole mesh, even though culling
    // has rejected all of its triangles.
    EXPECT_EQ(m_Rec.CountPrimitives(GL_LINES), 16u);  // the grid's boundary edges
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(OctreeMeshRendererTest, ADistantMeshDrawsAFewPointsPerCell)
{
    m_Renderer.Render(rendertest::LookDownZ(5000.0f));
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 0u);
    // At this distance cells are replaced by points, submitted in one array call instead of
    // triangle by triangle.
    ASSERT_EQ(m_Rec.CountCalls("DrawArrays"), 1u);
    const size_t nPoints = m_Rec.CountVertices(GL_POINTS);
    EXPECT_GE(nPoints, 1u);
    EXPECT_LE(nPoints, 5u);  // the root cell is already below 1.25 pixels
    for (const GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_POINTS)) {
        // The points must lie on the grid's plane and carry its normal, so they stand in for the
        // surface they replace.
        EXPECT_EQ(v.pos[2], 0.0f);
        EXPECT_EQ(V(v.normal), Vector3f(0, 0, 1));
    }
    EXPECT_TRUE(m_Rec.IsBalanced());
}

TEST_F(OctreeMeshRendererTest, ExcludedTrianglesAreHiddenFromTrianglesAndPoints)
{
    xgm::BitSet set(32);
    for (unsigned t = 0; t < 32; ++t) {
        set.Set(t);
    }
    m_Renderer.SetTriangleFilter(&set, true);
    // The near eye exercises the triangle path and the far eye the point path; the filter has to
    // hold in both, since each picks its geometry separately.
    for (float fEye : {10.0f, 5000.0f}) {
        SCOPED_TRACE(fEye);
        m_Rec.Clear();
        m_Renderer.Render(rendertest::LookDownZ(fEye));
        EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 0u);
        EXPECT_EQ(m_Rec.CountVertices(GL_POINTS), 0u);
    }
}

TEST_F(OctreeMeshRendererTest, TexturedDrawingRebindsOnlyWhenTheMaterialChanges)
{
    // Layer triangles for every triangle but 5; material = triangle id / 8.
    xgm::UVLayerMesh layer;
    layer.SetBaseMesh(&m_Mesh);
    for (unsigned t = 0; t < 32; ++t) {
        if (t == 5) {
            continue;
        }
        const unsigned a = layer.AppendVertex(Vector3f(0.1f * t, 0, 0));
        const unsigned b = layer.AppendVertex(Vector3f(0.1f * t, 1, 0));
        const unsigned c = layer.AppendVertex(Vector3f(0.1f * t, 0, 1));
        // The layer triangle is inserted under the base triangle's id, which is how the two meshes
        // are matched. Skipping 5 leaves a gap instead of shifting the later ids.
        ASSERT_TRUE(layer.InsertTriangle(t, a, b, c));
        layer.SetTriangleGroup(t, t / 8);
    }
    auto pMaterials = std::make_shared<FakeMaterials>();
    m_Renderer.SetUVLayer(&layer);
    m_Renderer.SetUVMode(4);
    m_Renderer.SetMaterialProvider(pMaterials);
    m_Renderer.Render(rendertest::LookDownZ(10.0f));
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 32u);
    // Ids 0 to 31 divided by 8 give materials 0 to 3, so at least 4 binds are needed. The upper
    // limit leaves room for a material to come up again in drawing order, but fails if binding
    // happens for each triangle.
    EXPECT_LE(pMaterials->m_nBinds, 8);
    EXPECT_GE(pMaterials->m_nBinds, 4);
    EXPECT_EQ(pMaterials->m_nUnbindAll, 1);
    EXPECT_EQ(m_Rec.MisuseCount(), 0u);
    size_t nSentinel = 0;
    for (const GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        // Adds 1 for each corner whose first and third texture coordinates both hold the sentinel.
        nSentinel += v.texcoord[0] == -9999999.0f && v.texcoord[2] == -9999999.0f;
    }
    EXPECT_EQ(nSentinel, 3u);  // the three corners of triangle 5

    // The wireframe pass: one override colour, no binding.
    m_Rec.Clear();
    pMaterials->m_nBinds = 0;
    m_Renderer.DrawWireframe(rendertest::LookDownZ(10.0f), Wm4::Vector4f(0, 1, 0, 1));
    EXPECT_EQ(pMaterials->m_nBinds, 0);
    EXPECT_EQ(m_Rec.CountPrimitives(GL_TRIANGLES), 32u);
    for (const GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        EXPECT_EQ(v.color, (std::array<float, 4>{0, 1, 0, 1}));
    }
    EXPECT_TRUE(AnyCallWith(m_Rec, "PolygonMode", {GL_FRONT_AND_BACK, GL_LINE}));
}

TEST_F(OctreeMeshRendererTest, DisplacedPositionsAreDrawnWhereCurrent)
{
    xgm::MeshDisplacement disp(&m_Mesh);
    m_Mesh.AddVertexAttribute(&disp);
    // Vertex 12 sits at the origin, so its displaced position is (0, 0, 1). No other vertex leaves
    // z = 0, which lets the loop below pick out its corners by height alone.
    disp.InitVertex(12, Vector3f(0, 0, 1), Vector3f(0, 1, 0));  // the centre vertex
    m_Renderer.SetMesh(&m_Mesh, &m_Octree, &disp);
    m_Renderer.SetNormalMode(1);
    m_Renderer.Render(rendertest::LookDownZ(10.0f));
    size_t nLifted = 0;
    for (const GLRecorder::Vertex& v : m_Rec.VerticesOf(GL_TRIANGLES)) {
        if (v.pos[2] == 1.0f) {
            ++nLifted;
            // The normal also comes from the displacement; the mesh's own normal there is still
            // +Z.
            EXPECT_EQ(V(v.normal), Vector3f(0, 1, 0));
        }
    }
    EXPECT_EQ(nLifted, 6u);  // the centre's six triangles
    // The attribute is a local that is destroyed before the fixture's mesh, so it is detached
    // while it still exists.
    m_Mesh.RemoveVertexAttribute(&disp);
}

}  // namespace
