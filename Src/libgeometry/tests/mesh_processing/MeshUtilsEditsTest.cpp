// Whole-mesh edits: triangle removal (with change tracking), affine position
// changes, flattening to UVs, UV scaling, face groups, normal smoothing,
// flipping, and the face-group colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using measuretest::AddBox;
using measuretest::VectorsNear;
using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using Wm4::Vector3f;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// The face-group palette must not disturb the C runtime's generator: run
// first in this file, so that the palette is most likely built here.
TEST(MeshUtilsFaceGroupColor, PaletteLeavesTheProcessRandomStateAlone)
{
    std::srand(4711);
    const int nExpected = std::rand();
    // Seeding again restarts the same sequence, so the last rand() must return nExpected once
    // more. A palette build that drew from the shared generator, or reseeded it, would shift the
    // sequence and fail the comparison.
    std::srand(4711);
    MeshUtils::GetFaceGroupColor(7);
    EXPECT_EQ(nExpected, std::rand());
}

TEST(MeshUtilsFaceGroupColor, FixedColoursAndPaletteEntries)
{
    const Wm4::Vector4f white(1, 1, 1, 1), lightRed(1, 0.7f, 0.7f, 1);
    EXPECT_EQ(white, MeshUtils::GetFaceGroupColor(0));
    EXPECT_EQ(lightRed, MeshUtils::GetFaceGroupColor(IMesh::InvalidID));
    // The palette has 53 entries and the group id is taken modulo 53, so 58 lands on the entry of
    // 5 (58 - 53 = 5). Neighbouring ids must still differ.
    EXPECT_EQ(MeshUtils::GetFaceGroupColor(5), MeshUtils::GetFaceGroupColor(58));
    EXPECT_NE(MeshUtils::GetFaceGroupColor(5), MeshUtils::GetFaceGroupColor(6));

    std::vector<Wm4::Vector4f> vPalette;
    // This second, separately built palette is compared exactly with the colours handed out, so
    // generation has to be deterministic. Any random start in it would break the loop below.
    MeshUtils::GenerateColorPalette(vPalette, 53);
    // The ids cover both ends of the palette and the wrap: 52 is the last entry, 53 and 106 both
    // map to entry 0, and 1000 maps to 46. Id 0 is left out because it has the fixed white.
    for (unsigned id : {1u, 2u, 52u, 53u, 106u, 1000u}) {
        EXPECT_EQ(vPalette[id % 53], MeshUtils::GetFaceGroupColor(id)) << id;
    }
    // Group 53 shows the palette's first colour.
    const Wm4::Vector4f first = MeshUtils::GetFaceGroupColor(53);
    EXPECT_NEAR(0.867f, first[0], 1e-3f);
    EXPECT_NEAR(0.540f, first[1], 1e-3f);
    EXPECT_NEAR(0.900f, first[2], 1e-3f);
}

// A 3 x 1 strip of six triangles: 0..5, vertices (i, j) with id 4 j + i.
class Strip : public ::testing::Test
{
protected:
    // Vertices 0..3 form the lower row and 4..7 the upper one. Each cell owns two consecutive
    // triangles, so 0 and 1 fill the cell with corners 0, 1, 4, 5.
    void SetUp() override { meshtest::AddGrid(mesh, 3, 1); }

    InspectableMesh mesh;
};

TEST_F(Strip, RemoveListedTrianglesReportsTheirVertices)
{
    struct Case
    {
        const char* name;
        // Ids to remove, or to keep when bKeepListed is set. The first row is unsorted and
        // contains 99, which is no triangle of the strip and must be ignored.
        std::vector<unsigned> vList;
        bool bKeepListed;
        bool bAsSet;
        std::set<unsigned> remainingTris;
        // Corners of the triangles that go, even where a remaining triangle still uses them:
        // removing 0 and 1 reports vertices 1 and 5, which the middle cell keeps using.
        std::set<unsigned> reported;
    } cases[] = {
        {"vector, remove two", {1, 0, 99}, false, false, {2, 3, 4, 5}, {0, 1, 4, 5}},
        {"set, remove two", {0, 1}, false, true, {2, 3, 4, 5}, {0, 1, 4, 5}},
        {"vector, keep two", {4, 5}, true, false, {4, 5}, {0, 1, 2, 4, 5, 6}},
        {"set, keep none", {}, true, true, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"vector, keep none", {}, true, false, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& tc : cases) {
        InspectableMesh m;
        meshtest::AddGrid(m, 3, 1);
        std::set<unsigned> reported = {1000};  // kept: the output is not cleared
        if (tc.bAsSet) {
            MeshUtils::RemoveTriangles(m, std::set<unsigned>(tc.vList.begin(), tc.vList.end()), reported,
                                       tc.bKeepListed);
        } else {
            MeshUtils::RemoveTriangles(m, tc.vList, reported, tc.bKeepListed);
        }
        std::set<unsigned> remaining;
        // The survivors are compared by id, so removal must not renumber them: after 0 and 1 go,
        // the rest are still 2..5.
        for (auto it = m.TrianglesBegin(); it != m.TrianglesEnd(); ++it) {
            remaining.insert(*it);
        }
        EXPECT_EQ(tc.remainingTris, remaining) << tc.name;
        std::set<unsigned> expected = tc.reported;
        expected.insert(1000);
        EXPECT_EQ(expected, reported) << tc.name;
        EXPECT_TRUE(CheckMeshConsistency(m)) << tc.name;
    }
}

TEST_F(Strip, TrackerHearsOfEveryTriangleBeforeItGoes)
{
    for (bool bKeepListed : {false, true}) {
        for (bool bAsSet : {false, true}) {
            InspectableMesh m;
            meshtest::AddGrid(m, 3, 1);
            // The corners are copied up front, three per triangle from index 3 * t, because a
            // removed triangle can no longer be asked for them. The tracker can only match this
            // copy if it is told before the removal happens.
            std::vector<unsigned> vCorners(3 * 6);
            for (unsigned t = 0; t < 6; ++t) {
                m.GetTriangle(t, &vCorners[3 * t]);
            }
            xgm::MeshChangeTracker tracker;
            tracker.Initialize(&m);
            const std::vector<unsigned> vList = {2, 3};
            std::set<unsigned> reported;
            if (bAsSet) {
                MeshUtils::RemoveTriangles(m, std::set<unsigned>(vList.begin(), vList.end()), reported, bKeepListed,
                                           &tracker);
            } else {
                MeshUtils::RemoveTriangles(m, vList, reported, bKeepListed, &tracker);
            }
            // Keeping {2, 3} turns the same list into its complement, so 0, 1, 4 and 5 go. Both
            // meanings of the list have to reach the tracker.
            const std::set<unsigned> removed = bKeepListed ? std::set<unsigned>{0, 1, 4, 5} : std::set<unsigned>{2, 3};
            const auto& saved = tracker.GetSavedTriangles();
            // Equal sizes together with the membership of each removed id show that the tracker
            // saved exactly the removed triangles. The ASSERT on the count also keeps saved.at(t)
            // from being called for an absent id.
            ASSERT_EQ(removed.size(), saved.size()) << bKeepListed << bAsSet;
            for (unsigned t : removed) {
                ASSERT_EQ(1u, saved.count(t)) << t;
                for (int j = 0; j < 3; ++j) {
                    EXPECT_EQ(vCorners[3 * t + j], saved.at(t).nTri[j]) << t;
                }
            }
        }
    }
}

// The steps build on each other, so each expected position includes the earlier edits. The inputs
// and results are exactly representable as floats, which is why plain equality is used.
TEST_F(Strip, ScaleAndTranslateMovePositionsOnly)
{
    const Vector3f vNormal(0.6f, 0.0f, 0.8f);
    mesh.SetNormal(5, vNormal);
    MeshUtils::Scale(mesh, Vector3f(2, 2, 2), Vector3f(0, 0, 0));
    Vector3f p, n;
    mesh.GetVertex(5, p, &n);  // (1, 1)
    EXPECT_EQ(Vector3f(2, 2, 0), p);
    EXPECT_EQ(vNormal, n);

    // Each axis scales about the centre (1, 1, 1): from (2, 2, 0), x becomes 1 + 1 * 0.5 = 1.5, y
    // stays 2 and z becomes 1 - 1 * 3 = -2. Vertex 6 is not listed and must keep its place.
    MeshUtils::Scale(mesh, std::vector<unsigned>{5}, Vector3f(0.5f, 1.0f, 3.0f), Vector3f(1, 1, 1));
    mesh.GetVertex(5, p);
    EXPECT_EQ(Vector3f(1.5f, 2.0f, -2.0f), p);
    mesh.GetVertex(6, p);
    EXPECT_EQ(Vector3f(4, 2, 0), p);

    MeshUtils::Translate(mesh, Vector3f(1, -1, 0.5f));
    mesh.GetVertex(6, p);
    EXPECT_EQ(Vector3f(5, 1, 0.5f), p);
    MeshUtils::Translate(mesh, std::vector<unsigned>{0}, Vector3f(0, 0, 1));
    mesh.GetVertex(0, p);
    EXPECT_EQ(Vector3f(1, -1, 1.5f), p);
    // Vertex 1 received only the whole-mesh translation, which shows that the list form moved
    // vertex 0 alone.
    mesh.GetVertex(1, p);
    EXPECT_EQ(Vector3f(3, -1, 0.5f), p);
}

TEST(MeshUtilsEdits, ScaleToLoopLengthOfASquare)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);  // unit square 0, 1, 3, 2 around
    // The loop has to follow the rim: ids run row by row, so the order 0, 1, 2, 3 would cross the
    // square diagonally. The perimeter is 4 and the target 8, hence a factor of 2 that takes (1,
    // 1) to (2, 2) about the origin.
    MeshUtils::ScaleToLoopLength(mesh, std::vector<unsigned>{0, 1, 3, 2}, 8.0f);
    Vector3f p;
    mesh.GetVertex(3, p);
    EXPECT_TRUE(VectorsNear(Vector3f(2, 2, 0), p, 1e-6f));
    EXPECT_FLOAT_EQ(8.0f, MeshUtils::GetLoopLength(mesh, std::vector<unsigned>{0, 1, 3, 2}));
}

TEST(MeshUtilsEdits, TransformRenormalisesNormals)
{
    VFTriangleMesh mesh;
    const float h = std::sqrt(0.5f);
    // The normal is tilted on purpose. One along an axis would keep its direction under this
    // scale, while this one tells the cases apart: scaled like a position it would point along (4,
    // 0, 1).
    const Vector3f n(h, 0, h);
    const unsigned v = mesh.AppendVertex(Vector3f(1, 1, 1), &n);
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(4.0, 1.0, 1.0));
    transform.SetTranslation(Wm4::Vector3d(0.0, 0.0, 2.0));
    MeshUtils::Transform(mesh, transform);
    Vector3f p, m;
    mesh.GetVertex(v, p, &m);
    EXPECT_TRUE(VectorsNear(Vector3f(4, 1, 3), p, 1e-6f));
    // The plane x + z = const becomes x / 4 + z = const: normal (1, 0, 4) / |.|.
    Vector3f expected(1, 0, 4);
    expected.Normalize();
    EXPECT_TRUE(VectorsNear(expected, m, 1e-6f));
    EXPECT_NEAR(1.0f, m.Length(), 1e-6f);
}

TEST(MeshUtilsEdits, RotateAboutPointTurnsPositionsAndNormals)
{
    VFTriangleMesh mesh;
    const Vector3f n(2, 0, 0);  // not unit: the rotation keeps its length
    const unsigned v = mesh.AppendVertex(Vector3f(2, 0, 5), &n);
    const Wm4::Matrix3f R(Vector3f(0, 0, 1), static_cast<float>(measuretest::Pi / 2));
    // Relative to the pivot the position is (1, 0, 5); a quarter turn about z gives (0, 1, 5), and
    // adding the pivot back gives (1, 1, 5). The normal is a direction, so it turns without the
    // pivot.
    MeshUtils::RotateAboutPoint(mesh, R, Vector3f(1, 0, 0));
    Vector3f p, m;
    mesh.GetVertex(v, p, &m);
    EXPECT_TRUE(VectorsNear(Vector3f(1, 1, 5), p, 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 2, 0), m, 1e-6f));
}

TEST(MeshUtilsEdits, FlattenToUVPlacesVerticesAtTheirUVs)
{
    VFTriangleMesh mesh;
    const Vector3f n0(1, 0, 0);
    const unsigned a = mesh.AppendVertex(Vector3f(3, 4, 5), &n0);
    const unsigned b = mesh.AppendVertex(Vector3f(6, 7, 8));
    const unsigned c = mesh.AppendVertex(Vector3f(9, 9, 9));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    mesh.SetUV(a, 0, Wm4::Vector2f(0.25f, 0.5f));
    mesh.SetUV(b, 0, Wm4::Vector2f(1.0f, 0.0f));
    mesh.SetVertexAux(a, Wm4::Vector2f(7.0f, 8.0f));

    const Vector3f vNormal(0, 0, 1);
    struct Case
    {
        // The first entry names the coordinate that receives u, the second the one for v; the
        // remaining coordinate becomes 0. With {2, 0} the UV (0.25, 0.5) ends up at (0.5, 0,
        // 0.25).
        int nAxes[2];
        bool bUseAux;
        // vC is the result for a vertex that was given neither a UV nor an aux value: a missing UV
        // yields -1 on both chosen axes, an unset aux value yields 0.
        Vector3f vA, vC;
    } cases[] = {
        {{0, 1}, false, {0.25f, 0.5f, 0}, {-1, -1, 0}},
        {{2, 0}, false, {0.5f, 0, 0.25f}, {-1, 0, -1}},
        {{0, 1}, true, {7, 8, 0}, {0, 0, 0}},
    };
    for (const Case& tc : cases) {
        // Flattening overwrites positions and normals, so each case works on its own copy and the
        // source mesh stays unflattened for the refusal check after the loop.
        VFTriangleMesh m(mesh);
        m.AppendUVSet();
        m.InitializeUVSet(0);
        m.SetUV(a, 0, Wm4::Vector2f(0.25f, 0.5f));
        m.SetVertexAux(a, Wm4::Vector2f(7.0f, 8.0f));
        std::vector<Vector3f> vOldPos, vOldNormals;
        MeshUtils::FlattenToUV(m, vNormal, tc.nAxes, &vOldPos, &vOldNormals, tc.bUseAux);
        Vector3f p, q;
        m.GetVertex(a, p, &q);
        EXPECT_TRUE(VectorsNear(tc.vA, p, 0.0f));
        EXPECT_EQ(vNormal, q);
        m.GetVertex(c, p);
        EXPECT_TRUE(VectorsNear(tc.vC, p, 0.0f));
        // The saved arrays are indexed by vertex id, so their size follows the highest id and not
        // the number of vertices.
        ASSERT_EQ(m.GetMaxVertexID(), vOldPos.size());
        EXPECT_EQ(Vector3f(3, 4, 5), vOldPos[a]);
        EXPECT_EQ(n0, vOldNormals[a]);
        EXPECT_EQ(Vector3f(9, 9, 9), vOldPos[c]);
    }

    // Axes outside 0..2 are refused and change nothing.
    const int bad[2] = {0, 3};
    // The first axis is valid and only the second is not, so the check must cover both before
    // anything is written. Null output pointers are accepted as well.
    MeshUtils::FlattenToUV(mesh, vNormal, bad, nullptr, nullptr, false);
    Vector3f p;
    mesh.GetVertex(a, p);
    EXPECT_EQ(Vector3f(3, 4, 5), p);
}

TEST(MeshUtilsEdits, ScaleUVsOnlyWhereThereAreUVs)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Vector3f(1, 0, 0));
    MeshUtils::ScaleUVs(mesh, 0, Wm4::Vector2f(2, 2), Wm4::Vector2f(0, 0));  // no set: nothing
    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    mesh.SetUV(a, 0, Wm4::Vector2f(1.0f, 2.0f));
    // The scale works about the given centre: u is already at 1 and stays there, v becomes 1 + (2
    // - 1) * 0.5 = 1.5. Vertex b has no UV and must not gain one.
    MeshUtils::ScaleUVs(mesh, 0, Wm4::Vector2f(2.0f, 0.5f), Wm4::Vector2f(1.0f, 1.0f));
    Wm4::Vector2f uv;
    ASSERT_TRUE(mesh.GetUV(a, 0, uv));
    EXPECT_EQ(Wm4::Vector2f(1.0f, 1.5f), uv);
    EXPECT_FALSE(mesh.GetUV(b, 0, uv));
}

TEST_F(Strip, GroupAssignmentAndOffset)
{
    for (unsigned t : {3u, 4u, 5u}) {
        mesh.SetTriangleGroup(t, 3);
    }
    // The offset is added to each group: triangles 0..2 still have the default group 0 and become
    // 10, the others go from 3 to 13.
    MeshUtils::OffsetTriangleGroups(mesh, 10);
    for (unsigned t = 0; t < 6; ++t) {
        EXPECT_EQ(t < 3 ? 10u : 13u, mesh.GetTriangleGroup(t));
    }
    // The next free id must lie above the highest group in use, or a newly created group would
    // merge with an existing one. Only the lower bound is checked, so a larger value is fine.
    EXPECT_GE(mesh.GetNextGroupID(), 14u);

    MeshUtils::SetAllTriangleGroups(mesh, 40);
    for (unsigned t = 0; t < 6; ++t) {
        EXPECT_EQ(40u, mesh.GetTriangleGroup(t));
    }
    EXPECT_GE(mesh.GetNextGroupID(), 41u);
}

TEST_F(Strip, SmoothVertexNormalsBlendsFromOldNormals)
{
    for (unsigned v = 0; v < 8; ++v) {
        Vector3f n(static_cast<float>(v), 1.0f, static_cast<float>(8 - v));
        n.Normalize();
        mesh.SetNormal(v, n);
    }
    // These vertices are neighbours in the strip, so writing each result back before the next
    // blend would feed smoothed normals into it. The expected values are therefore all taken from
    // the mesh before it changes.
    const std::vector<unsigned> vList = {5, 1, 6};
    std::vector<Vector3f> vExpected;
    for (unsigned v : vList) {
        vExpected.push_back(MeshUtils::GetBlendedNormal(mesh, v, 0.3f));
    }
    // The copy is taken before the first smoothing, so the set form starts from the same old
    // normals and can be held to the same expected values.
    VFTriangleMesh copy(mesh);

    std::vector<Vector3f> vOut;
    MeshUtils::SmoothVertexNormals(mesh, vList, &vOut, 0.3f);
    ASSERT_EQ(3u, vOut.size());
    for (size_t k = 0; k < vList.size(); ++k) {
        Vector3f n;
        mesh.GetNormal(vList[k], n);
        EXPECT_EQ(vExpected[k], vOut[k]);
        EXPECT_EQ(vExpected[k], n);
    }
    // The set form visits ascending: entry 0 belongs to vertex 1.
    MeshUtils::SmoothVertexNormals(copy, std::set<unsigned>(vList.begin(), vList.end()), &vOut, 0.3f);
    // vExpected follows the list order 5, 1, 6, so its entry 1 belongs to vertex 1. vOut still
    // held the first call's results, and entry 0 would stay that of vertex 5 if the call appended
    // to it.
    EXPECT_EQ(vExpected[1], vOut[0]);
    Vector3f n;
    copy.GetNormal(6, n);
    EXPECT_EQ(vExpected[2], n);
}

TEST(MeshUtilsEdits, FlipAllTrianglesReversesEveryWinding)
{
    InspectableMesh mesh;
    AddBox(mesh);
    mesh.RemoveTriangle(3);  // a free slot and an open boundary
    // Sized by the highest id and not by the count, since slot 3 is free and the ids after it keep
    // their numbers.
    std::vector<std::vector<unsigned>> vBefore(mesh.GetMaxTriangleID());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* p = mesh.GetTriangle(*it);
        vBefore[*it] = {p[0], p[1], p[2]};
    }
    const unsigned nVertices = mesh.GetVertexCount();

    MeshUtils::FlipAllTriangles(mesh);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_EQ(nVertices, mesh.GetVertexCount());
    EXPECT_FALSE(mesh.IsTriangle(3));
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* p = mesh.GetTriangle(*it);
        const std::vector<unsigned>& b = vBefore[*it];
        // A flip swaps the first two corners and leaves the third: (a, b, c) becomes (b, a, c).
        // Another odd permutation would also reverse the winding but would fail here.
        EXPECT_EQ((std::vector<unsigned>{b[1], b[0], b[2]}), (std::vector<unsigned>{p[0], p[1], p[2]}));
    }

    VFTriangleMesh closed;
    AddBox(closed);
    MeshUtils::FlipAllTriangles(closed);
    // On a closed mesh the reversal shows in the sign: the unit box, which encloses +1 when its
    // faces point outwards, now gives -1.
    EXPECT_NEAR(-1.0, measuretest::SignedVolume(closed), 1e-12);
}

}  // namespace
