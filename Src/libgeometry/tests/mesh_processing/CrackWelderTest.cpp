// Crack welding: coincident boundary vertices merge into the lowest id of
// their cell unless their normals point opposite ways; the recorded change
// undoes the weld exactly.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "ChangeTestUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/CrackWelder.h"

namespace {

using Wm4::Vector3f;
using xgm::CrackWelder;
using xgm::VFTriangleMesh;

// Appends a triangle on three new vertices, each with the given normal.
void AddLooseTriangle(VFTriangleMesh& mesh, const Vector3f& a, const Vector3f& b, const Vector3f& c,
                      const Vector3f& n)
{
    // Ids follow the order of the calls: in an empty mesh the first triangle gets 0, 1, 2 and the
    // second 3, 4, 5. The tests below rely on this when they ask for vertex 3.
    const unsigned va = mesh.AppendVertex(a, &n);
    const unsigned vb = mesh.AppendVertex(b, &n);
    const unsigned vc = mesh.AppendVertex(c, &n);
    mesh.AppendTriangle(va, vb, vc);
}

// The unit cube as six separate quads (24 vertices, each quad's vertices
// carrying its outward normal), wound outward.
void AddCubeOfSeparateQuads(VFTriangleMesh& mesh)
{
    struct Face
    {
        Vector3f n;
        Vector3f corners[4];
    };
    // Coordinates are exactly 0 or 1, so the copies of a corner are bitwise equal, as the tiny
    // default tolerance requires. The winding agrees with the normal: for the first face, (0,1,0)
    // x (1,1,0) = (0,0,-1).
    const Face faces[6] = {
        {Vector3f(0, 0, -1), {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)}},
        {Vector3f(0, 0, 1), {Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)}},
        {Vector3f(0, -1, 0), {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1)}},
        {Vector3f(0, 1, 0), {Vector3f(0, 1, 0), Vector3f(0, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 0)}},
        {Vector3f(-1, 0, 0), {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 1), Vector3f(0, 1, 0)}},
        {Vector3f(1, 0, 0), {Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 1, 1), Vector3f(1, 0, 1)}},
    };
    for (const Face& f : faces) {
        unsigned v[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = mesh.AppendVertex(f.corners[k], &f.n);
        }
        // Both triangles run along the diagonal from v[0] to v[2] in opposite directions, so the
        // quad keeps one winding and only its four sides are open.
        mesh.AppendTriangle(v[0], v[1], v[2]);
        mesh.AppendTriangle(v[0], v[2], v[3]);
    }
}

// Stops at the first edge that is not manifold. A mesh without edges counts as manifold.
bool IsManifold(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsNonManifold(*it)) {
            return false;
        }
    }
    return true;
}

TEST(CrackWelder, CubeOfSeparateQuadsBecomesClosed)
{
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    AddCubeOfSeparateQuads(mesh);
    ASSERT_EQ(mesh.GetVertexCount(), 24u);
    CrackWelder welder(&surface);
    // The default tolerance is the smallest normal float, so in practice only identical positions
    // are joined.
    EXPECT_EQ(welder.GetTolerance(), FLT_MIN);
    // A null change means the weld is done without being recorded.
    welder.WeldCracks(nullptr);
    // Three faces meet at each corner, so 24 copies become 8 vertices. Their normals are
    // perpendicular, with dot product 0, well above the limit for opposite normals.
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    // The six quads start with 24 open sides, which must pair up into the 12 edges of the cube.
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    EXPECT_TRUE(IsManifold(mesh));
    EXPECT_TRUE(mesh.CheckTriangleVertices());
    // Each corner keeps the lowest id among its copies.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // A surviving vertex must be one of the original copies, so no id beyond the first 24 may
        // appear.
        EXPECT_LT(*it, 24u);
    }
    // The corner at the origin has the copies 0, 8 and 16, so vertex 0 must be the one that stays.
    EXPECT_TRUE(mesh.IsVertex(0));
}

TEST(CrackWelder, UndoRestoresTheMeshByteExactly)
{
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    AddCubeOfSeparateQuads(mesh);
    // The comparison works on the serialized mesh, so restored vertices must get their old ids and
    // attributes back, not just their positions.
    const std::vector<unsigned char> before = changetest::MeshBytes(mesh);

    auto pChange = std::make_shared<xgm::SurfaceChange>();
    CrackWelder(&surface).WeldCracks(pChange);
    ASSERT_EQ(pChange->GetChanges().size(), 1u);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    const std::vector<unsigned char> after = changetest::MeshBytes(mesh);

    // The second round checks that a redo leaves the change fit for another undo.
    for (int nCycle = 0; nCycle < 2; ++nCycle) {
        // With false as the second argument Apply undoes the change, with true it performs it
        // again.
        pChange->Apply(surface, false, true);
        EXPECT_TRUE(changetest::MeshBytes(mesh) == before) << "undo " << nCycle;
        pChange->Apply(surface, true, true);
        EXPECT_TRUE(changetest::MeshBytes(mesh) == after) << "redo " << nCycle;
    }
}

TEST(CrackWelder, UndoBringsBackTheUVLayersToo)
{
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    AddCubeOfSeparateQuads(mesh);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // The u coordinate differs for each vertex, from 0 to 0.23, so a UV restored to the wrong
        // vertex shows up in the snapshot.
        mesh.SetVertexAux(*it, Wm4::Vector2f(0.01f * *it, 0.5f));
    }
    // The layer is built from the vertex UVs, so these must be set first.
    surface.GetUVLayer(0, true)->BuildFromVertexUVs(mesh, 3);
    // A snapshot is taken of the surface instead of the mesh alone, because the UV layer lies
    // outside the bytes compared in the previous test.
    const changetest::Snapshot before = changetest::TakeSnapshot(surface);

    auto pChange = std::make_shared<xgm::SurfaceChange>();
    CrackWelder(&surface).WeldCracks(pChange);
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    // After the weld the layer has to match the reduced mesh, before any undo is tried.
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    const changetest::Snapshot after = changetest::TakeSnapshot(surface);

    pChange->Apply(surface, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == before);
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    pChange->Apply(surface, true, true);
    EXPECT_TRUE(changetest::TakeSnapshot(surface) == after);
}

TEST(CrackWelder, NothingToWeldStillRecordsAnEmptyChange)
{
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    AddLooseTriangle(mesh, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    const std::vector<unsigned char> before = changetest::MeshBytes(mesh);
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    CrackWelder(&surface).WeldCracks(pChange);
    // Callers get one entry in the change even when no vertex was merged, and undoing it must
    // leave the mesh as it is.
    EXPECT_EQ(pChange->GetChanges().size(), 1u);
    EXPECT_TRUE(changetest::MeshBytes(mesh) == before);
    pChange->Apply(surface, false, true);
    EXPECT_TRUE(changetest::MeshBytes(mesh) == before);
}

TEST(CrackWelder, ThreeCoincidentVerticesLeaveTheLowest)
{
    // Four separate triangles; vertices 3, 5 and 9 lie at the origin.
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    const Vector3f n(0, 0, 1);
    // The copies at the origin have other vertices between them, and vertex 0 lies elsewhere, so
    // keeping the first vertex of the mesh or merging only consecutive ids would not pass.
    const Vector3f positions[12] = {
        Vector3f(5, 5, 0),  Vector3f(6, 5, 0),   Vector3f(5, 6, 0),   Vector3f(0, 0, 0),
        Vector3f(1, 0, 0),  Vector3f(0, 0, 0),   Vector3f(0, 1, 0),   Vector3f(-1, 0, 0),
        Vector3f(0, -1, 0), Vector3f(0, 0, 0),   Vector3f(2, -1, 0),  Vector3f(2, -2, 0),
    };
    for (const Vector3f& p : positions) {
        mesh.AppendVertex(p, &n);
    }
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(3, 4, 6);
    mesh.AppendTriangle(5, 7, 8);
    mesh.AppendTriangle(9, 10, 11);
    CrackWelder(&surface).WeldCracks(nullptr);
    // Two of the three copies disappear, which takes 12 vertices to 10.
    EXPECT_EQ(mesh.GetVertexCount(), 10u);
    EXPECT_TRUE(mesh.IsVertex(3));
    EXPECT_FALSE(mesh.IsVertex(5));
    EXPECT_FALSE(mesh.IsVertex(9));
    // Triangles (5, 7, 8) and (9, 10, 11) now start at vertex 3 and join (3, 4, 6), which already
    // used it.
    EXPECT_EQ(mesh.GetTriangleCount(3), 3u);
    EXPECT_TRUE(mesh.CheckTriangleVertices());
}

TEST(CrackWelder, OppositeNormalsAreNotMerged)
{
    // Completes (s, 0, -0.9) to unit length, since s squared is 0.19 and 0.81 + 0.19 = 1. The
    // first normal is (0, 0, 1), so the dot product is simply the z value of the second.
    const float s = std::sqrt(1.0f - 0.81f);
    struct Case
    {
        Vector3f vSecondNormal;
        bool bMerged;
    };
    const Case cases[] = {
        {Vector3f(0, 0, -1), false},    // a folded sheet
        {Vector3f(s, 0, -0.9f), true},  // dot exactly -0.9 still merges
        {Vector3f(0.1f, 0, -0.95f), false},
        {Vector3f(1, 0, 0), true},
    };
    for (const Case& c : cases) {
        xgm::GSurface surface;
        VFTriangleMesh& mesh = *surface.GetMesh();
        AddLooseTriangle(mesh, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
        AddLooseTriangle(mesh, Vector3f(0, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, -1, 0), c.vSecondNormal);
        CrackWelder(&surface).WeldCracks(nullptr);
        // Only the corners at the origin coincide, so a merge removes exactly one of the six
        // vertices.
        EXPECT_EQ(mesh.GetVertexCount(), c.bMerged ? 5u : 6u) << c.vSecondNormal[2];
        // Vertex 3 is the second triangle's copy of the origin. It has the higher id and goes when
        // the two are merged.
        EXPECT_EQ(mesh.IsVertex(3), !c.bMerged) << c.vSecondNormal[2];
    }
}

TEST(CrackWelder, AllVerticesAtOnePointDoNotDivideByZero)
{
    // A box without extent: cell size 0. Runs clean under the sanitizers and
    // leaves a consistent mesh.
    xgm::GSurface surface;
    VFTriangleMesh& mesh = *surface.GetMesh();
    const Vector3f p(3, 3, 3);
    AddLooseTriangle(mesh, p, p, p, Vector3f(0, 0, 1));
    AddLooseTriangle(mesh, p, p, p, Vector3f(0, 0, 1));
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    const std::vector<unsigned char> before = changetest::MeshBytes(mesh);
    CrackWelder(&surface).WeldCracks(pChange);
    EXPECT_TRUE(mesh.CheckTriangleVertices());
    // Both triangles already have three equal positions, and the weld must not drop them.
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    // Only some reduction is required. How many vertices remain is left open in this degenerate
    // case.
    EXPECT_LT(mesh.GetVertexCount(), 6u);
    pChange->Apply(surface, false, true);
    EXPECT_TRUE(changetest::MeshBytes(mesh) == before);

    // An empty mesh is left alone.
    xgm::GSurface empty;
    CrackWelder(&empty).WeldCracks(std::make_shared<xgm::SurfaceChange>());
    EXPECT_EQ(empty.GetMesh()->GetVertexCount(), 0u);
}

// The look-ahead tells whether a weld would merge anything, leaves the mesh
// as it is, and agrees with the weld itself: a cube of separate quads, two
// loose triangles meeting at a corner (the same position; 1e-6 apart; with
// opposite normals), a lone triangle and an empty mesh.
TEST(CrackWelder, HasCracksToWeldAgreesWithTheWeld)
{
    struct Case
    {
        const char* pName;
        // A std::function holds the plain function for the cube as well as the capturing lambdas
        // for the corners.
        std::function<void(VFTriangleMesh&)> build;
        bool bWelds;
    };
    auto Corner = [](float fApart, const Vector3f& vSecondNormal) {
        // The captures are by value because the returned lambda is called after Corner has
        // returned, when a reference to the normal passed in would no longer be valid.
        return [fApart, vSecondNormal](VFTriangleMesh& mesh) {
            AddLooseTriangle(mesh, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
            // Shifts only the shared corner along x. A gap of 1e-6 is tiny for the model but far
            // above the default tolerance, so it must stay open.
            AddLooseTriangle(mesh, Vector3f(fApart, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, -1, 0), vSecondNormal);
        };
    };
    const Case cases[] = {
        {"cube of separate quads", AddCubeOfSeparateQuads, true},
        {"corner at the same position", Corner(0.0f, Vector3f(0, 0, 1)), true},
        {"corners 1e-6 apart", Corner(1e-6f, Vector3f(0, 0, 1)), false},
        {"folded sheet", Corner(0.0f, Vector3f(0, 0, -1)), false},
        {"lone triangle",
         [](VFTriangleMesh& mesh) {
             AddLooseTriangle(mesh, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
         },
         false},
        {"empty mesh", [](VFTriangleMesh&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::GSurface surface;
        VFTriangleMesh& mesh = *surface.GetMesh();
        c.build(mesh);
        const std::vector<unsigned char> before = changetest::MeshBytes(mesh);
        // Asked of a separate welder object, so the weld below cannot depend on anything the
        // look-ahead stored in its own.
        EXPECT_EQ(CrackWelder(&surface).HasCracksToWeld(), c.bWelds);
        EXPECT_TRUE(changetest::MeshBytes(mesh) == before) << "the look-ahead changes nothing";
        const unsigned nVertices = mesh.GetVertexCount();
        CrackWelder(&surface).WeldCracks(nullptr);
        // The comparison works both ways: a promised weld must remove vertices, and a denied one
        // must remove none.
        EXPECT_EQ(mesh.GetVertexCount() < nVertices, c.bWelds);
        // This also holds for the folded sheet, whose two corners still coincide but may not be
        // merged.
        EXPECT_FALSE(CrackWelder(&surface).HasCracksToWeld()) << "nothing is left to weld after the weld";
    }
}

}  // namespace
