// Conversions between the core's containers and the fabrication library's.

#include "quill/TriMesh.h"
#include "quill/bridge/Conversions.h"

#include "fab/basics/triangle.h"

#include <gtest/gtest.h>

namespace {

using quill::Array;
using quill::FabRings;
using quill::Nested;
using V2 = quill::Vector<double, 2>;
using V3 = quill::Vector<double, 3>;

TEST(Conversions, ListsAreCopiedLevelByLevelWithEmptyOnesKept)
{
    // The first ring ends on its own starting point and the second is empty, so an exact match
    // shows that a conversion neither drops a repeated point nor skips an empty ring.
    const FabRings<2> rings{{V2(0, 0), V2(1, 0), V2(0, 0)}, {}, {V2(5, 5)}};
    EXPECT_EQ(quill::to_fab(rings), rings);
    EXPECT_EQ(quill::from_fab(rings), rings);
    EXPECT_EQ(quill::from_fab(std::vector<FabRings<2>>{rings, {}}).at(0), rings);
    EXPECT_TRUE(quill::to_fab(FabRings<3>{}).empty());
    // One empty ring is not the same as no rings: the size must stay 1 here, while the set above
    // has size 0.
    const FabRings<4> one_empty{{}};
    EXPECT_EQ(quill::to_fab(one_empty).size(), 1u);

    const std::vector<Array<V2>> arrays = quill::array_from_fab(rings);
    ASSERT_EQ(arrays.size(), 3u);
    EXPECT_EQ(arrays[0].size(), 3);
    EXPECT_EQ(quill::to_fab(arrays), rings);
    const Array<V3> points = quill::array_from_fab(std::vector<V3>{V3(1, 2, 3), V3(4, 5, 6)});
    EXPECT_EQ(points[1], V3(4, 5, 6));
}

TEST(Conversions, NestedListsBecomeOneRingPerList)
{
    EXPECT_TRUE(quill::to_fab(Nested<V2>()).empty());
    // The empty middle list owns no points in the flat storage, so it survives through the offsets
    // alone. Finding (2, 2) in ring 2 shows that the later list has not moved up.
    const auto nested = Nested<V2>::from_lists(FabRings<2>{{V2(0, 0), V2(1, 1)}, {}, {V2(2, 2)}});
    const FabRings<2> rings = quill::to_fab(nested);
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_TRUE(rings[1].empty());
    EXPECT_EQ(rings[2][0], V2(2, 2));
}

TEST(Conversions, ATetrahedronsTrianglesKeepTheirFacesOrientation)
{
    quill::TriMesh tet;
    const auto a = tet.add_vertex(quill::TriMesh::Point(0, 0, 0)), b = tet.add_vertex(quill::TriMesh::Point(1, 0, 0)),
               c = tet.add_vertex(quill::TriMesh::Point(0, 1, 0)), d = tet.add_vertex(quill::TriMesh::Point(0, 0, 1));
    // Wound to face outwards: (c - a) x (b - a) points along -z, away from d.
    tet.add_face(a, c, b);
    tet.add_face(a, b, d);
    tet.add_face(b, c, d);
    tet.add_face(c, a, d);
    const auto triangles = quill::quillfab_triangles(tet);
    ASSERT_EQ(triangles.size(), 4u);
    // OpenMesh needs the normal property allocated before the update can fill it.
    tet.request_face_normals();
    tet.update_face_normals();
    for (int f = 0; f < 4; ++f) {
        const auto& t = triangles[f];
        // Swapping two corners would negate n and make the difference 2 long, so this catches a
        // flipped winding.
        const V3 n = (t.p1 - t.p0).cross(t.p2 - t.p0).unit_vector();
        EXPECT_NEAR((n - quill::to_vector(tet.normal(OpenMesh::FaceHandle(f)))).length(), 0, 1e-12) << f;
    }
    // A face listed twice gives two triangles, and an empty list gives none rather than the whole
    // mesh.
    const auto listed = quill::quillfab_triangles(tet, {OpenMesh::FaceHandle(2), OpenMesh::FaceHandle(2)});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].p0, listed[1].p0);
    EXPECT_TRUE(quill::quillfab_triangles(tet, {}).empty());
    EXPECT_TRUE(quill::quillfab_triangles(quill::TriMesh()).empty());
}

}  // namespace
