// Repairs of fins, valence-3 vertices and slivers, the collapse flip test and
// the mesh validation.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "RegionTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using regiontest::GridVertex;
using xgm::IMesh;

// Octahedron vertex ids (see AddOctahedron).
constexpr unsigned PX = 0;
// PX and PY must be the two ends of one octahedron edge, because the fin tests hang their folded
// triangles on it.
constexpr unsigned PY = 2;

// The fin is two triangles over the same three corners with opposite winding, so edge PX-PY
// carries four triangles until they go. Comparing triangle sets before and after shows that the
// octahedron's own two triangles on that edge survive.
TEST(Fins, FoldedPairOnAClosedSurfaceIsFoundAndRemoved)
{
    InspectableMesh mesh;
    regiontest::AddOctahedron(mesh);
    const auto octahedron = regiontest::TriangleSets(mesh);
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(1, 1, 1));
    mesh.AppendTriangle(v, PX, PY);
    mesh.AppendTriangle(v, PY, PX);

    {
        // The inner scope ends this capture before RemoveFins runs, so the exact text compared
        // here comes from FindFins alone. The folded pair counts as one fin, although it is two
        // triangles.
        xgm::DebugOutputCapture capture;
        EXPECT_TRUE(MeshUtils::FindFins(mesh));
        EXPECT_EQ(capture.Text(), "Found 1 fins!\n");
    }
    EXPECT_TRUE(MeshUtils::RemoveFins(mesh, false));
    EXPECT_FALSE(mesh.IsVertex(v));
    EXPECT_EQ(regiontest::TriangleSets(mesh), octahedron);
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    // With nothing left to find, both calls must return false and print nothing, even when
    // RemoveFins is asked to repeat.
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(MeshUtils::FindFins(mesh));
    EXPECT_FALSE(MeshUtils::RemoveFins(mesh, true));
    EXPECT_EQ(capture.Text(), "");
}

// The parameter is the repeat flag handed to RemoveFins.
class FoldedStrip : public ::testing::TestWithParam<bool>
{
};

// Counts run 8 + 4 = 12 triangles at the start. The first pass takes the pair at tip v and leaves
// 10. That turns w into the tip of a plain folded pair on PX-PY, which a further pass removes to
// get back to 8.
TEST_P(FoldedStrip, TipFirstThenInnerVertexOnRepeat)
{
    // A double-sided strip on edge PX-PY of an octahedron: the inner vertex w
    // has edges to PX, PY and the tip v; the tip has edges to w and PX.
    const bool bRepeat = GetParam();
    InspectableMesh mesh;
    regiontest::AddOctahedron(mesh);
    const auto octahedron = regiontest::TriangleSets(mesh);
    const unsigned w = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0.5f));
    const unsigned v = mesh.AppendVertex(Wm4::Vector3f(2, 2, 0.5f));
    mesh.AppendTriangle(PX, PY, w);
    mesh.AppendTriangle(PY, PX, w);
    mesh.AppendTriangle(v, w, PX);
    mesh.AppendTriangle(v, PX, w);

    EXPECT_TRUE(MeshUtils::RemoveFins(mesh, bRepeat));
    EXPECT_FALSE(mesh.IsVertex(v));
    // w outlives a single pass because its four triangles do not form one folded pair until the
    // two shared with v are gone.
    EXPECT_EQ(mesh.IsVertex(w), !bRepeat);
    EXPECT_EQ(mesh.GetTriangleCount(), bRepeat ? 8u : 10u);
    if (bRepeat) {
        EXPECT_EQ(regiontest::TriangleSets(mesh), octahedron);
    }
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

INSTANTIATE_TEST_SUITE_P(Repeat, FoldedStrip, ::testing::Bool());

TEST(Valence3, FlatFanInsideASurfaceBecomesOneTriangle)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // Cells are numbered row by row with two triangles each, so column 1 of row 1 in a grid three
    // cells wide gives 2 * 4 = 8.
    const unsigned tPoked = 2 * (1 * 3 + 1);  // a triangle of the middle cell
    unsigned corners[3];
    // The corners must be read before the poke, which puts three triangles around r in place of
    // this one. The lookup after the repair needs them.
    mesh.GetTriangle(tPoked, corners);
    const unsigned r = mesh.PokeTriangle(tPoked, Wm4::Vector3f(1.0f / 3, 1.0f / 3, 1.0f / 3));
    ASSERT_NE(r, IMesh::InvalidID);
    ASSERT_EQ(mesh.GetTriangleCount(), 20u);

    EXPECT_TRUE(MeshUtils::RemoveValence3Vertices(mesh, false));
    EXPECT_FALSE(mesh.IsVertex(r));
    EXPECT_EQ(mesh.GetTriangleCount(), 18u);
    const unsigned t = mesh.FindTriangle(corners[0], corners[1], corners[2]);
    ASSERT_NE(t, IMesh::InvalidID);
    // A replacement with reversed winding would have a normal z near -1 here.
    EXPECT_GT(mesh.GetTriNormal(t)[2], 0.99f);  // wound like the fan
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // Valence alone is not enough for removal: grid vertex 0 has three edges but just two
    // triangles around it, and it stays even with repeat on.
    EXPECT_FALSE(MeshUtils::RemoveValence3Vertices(mesh, true));
}

// The count goes 8 + 3 = 11 and back to 8. Unlike the flat fan, the cap gets no replacement
// triangle, since one with the same corners already exists and a second would duplicate it.
TEST(Valence3, CapOnAnExistingTriangleIsTakenOff)
{
    // A three-triangle cap over a triangle of a flat grid: the base triangle stays.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    unsigned base[3];
    mesh.GetTriangle(0, base);
    const unsigned r = mesh.AppendVertex(Wm4::Vector3f(0.6f, 0.3f, 1.0f));
    mesh.AppendTriangle(r, base[0], base[1]);
    mesh.AppendTriangle(r, base[1], base[2]);
    mesh.AppendTriangle(r, base[2], base[0]);

    EXPECT_TRUE(MeshUtils::RemoveValence3Vertices(mesh, false));
    EXPECT_FALSE(mesh.IsVertex(r));
    EXPECT_EQ(mesh.GetTriangleCount(), 8u);
    EXPECT_NE(mesh.FindTriangle(base[0], base[1], base[2]), IMesh::InvalidID);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(Valence3, LoneTetrahedronIsKept)
{
    // Every vertex of a closed tetrahedron has valence 3; replacing any of
    // them would leave a single triangle and then nothing.
    InspectableMesh mesh;
    regiontest::AddTetrahedron(mesh);
    const auto before = regiontest::TriangleSets(mesh);
    EXPECT_FALSE(MeshUtils::RemoveValence3Vertices(mesh, true));
    EXPECT_EQ(regiontest::TriangleSets(mesh), before);
    // The vertex count is checked as well, because a stray or lost isolated vertex would not show
    // in the triangle sets.
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
}

// Unrelated triangles elsewhere in the mesh must not make the tetrahedron removable: 8 grid
// triangles + 4 = 12.
TEST(Valence3, TetrahedronBesideOtherGeometryIsKeptToo)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    regiontest::AddTetrahedron(mesh);
    EXPECT_FALSE(MeshUtils::RemoveValence3Vertices(mesh, true));
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
}

// Six triangles around the short interior edge P-Q; the two triangles on it
// have corner angles 0.5, 89.5 and 90 degrees.
void AddSliverPair(xgm::VFTriangleMesh& mesh, unsigned& p, unsigned& q)
{
    // With the side P-A of length 1 and a right angle at P, a base of tan(0.5 degrees), about
    // 0.0087, gives the angle of 0.5 degrees at A.
    const float e = std::tan(0.5f * 3.14159265f / 180.0f);
    p = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    q = mesh.AppendVertex(Wm4::Vector3f(e, 0, 0));
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(0, -1, 0));
    const unsigned l = mesh.AppendVertex(Wm4::Vector3f(-1, 0, 0));
    const unsigned r = mesh.AppendVertex(Wm4::Vector3f(1 + e, 0, 0));
    // The six triangles are wound alike, and together they close the ring around both P and Q, so
    // the short edge has no end on the boundary.
    mesh.AppendTriangle(p, q, a);
    mesh.AppendTriangle(q, p, b);
    mesh.AppendTriangle(q, r, a);
    mesh.AppendTriangle(b, r, q);
    mesh.AppendTriangle(p, a, l);
    mesh.AppendTriangle(p, l, b);
}

TEST(CollapseSlivers, ShortSideInsideASurfaceIsCollapsed)
{
    InspectableMesh mesh;
    unsigned p;
    unsigned q;
    AddSliverPair(mesh, p, q);
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(MeshUtils::CollapseSlivers(mesh, 1.0f));
    // Both slivers share edge P-Q, so they make one candidate and one collapse. It takes away one
    // vertex (6 to 5) and the two triangles on the edge (6 to 4).
    EXPECT_NE(capture.Text().find("[MeshUtils::CollapseSlivers]  collapsed 1 of 1\n"), std::string::npos);
    EXPECT_EQ(mesh.GetVertexCount(), 5u);
    EXPECT_EQ(mesh.GetTriangleCount(), 4u);
    // Either end may survive the collapse, so the test asks just that exactly one does.
    EXPECT_TRUE(mesh.IsVertex(p) != mesh.IsVertex(q));
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

TEST(CollapseSlivers, AngleLimitBelowTheSmallestAngleCollapsesNothing)
{
    InspectableMesh mesh;
    unsigned p;
    unsigned q;
    AddSliverPair(mesh, p, q);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(MeshUtils::CollapseSlivers(mesh, 0.4f));
    // The second number counts candidates: at 0.4 degrees the 0.5 degree corners do not qualify,
    // so it is 0 too.
    EXPECT_NE(capture.Text().find("collapsed 0 of 0"), std::string::npos);
    EXPECT_EQ(mesh.GetVertexCount(), 6u);
}

TEST(CollapseSlivers, LoneSliverWithOnlyBoundarySidesIsSkipped)
{
    InspectableMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    // The angle at b is about 0.06 degrees, well under the limit of 1, so it is the boundary sides
    // that keep this triangle from being counted.
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 0.001f, 0));
    mesh.AppendTriangle(a, b, c);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(MeshUtils::CollapseSlivers(mesh, 1.0f));
    EXPECT_NE(capture.Text().find("collapsed 0 of 0"), std::string::npos);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
}

// Edge a-b is to be collapsed to the point q. Moving a onto b flattens the two triangles that hold
// both ends, yet the answer is false, so those are left out of the test. In the last case q lies
// on the side from (0, 0) to (1, 0), and the resulting zero area counts as a flip.
TEST(CollapseCreatesFlip, MovesOfTheCentreOfAGrid)
{
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    const unsigned a = GridVertex(2, 1, 1);
    const unsigned b = GridVertex(2, 2, 1);
    struct Case
    {
        const char* pName;
        Wm4::Vector3f q;
        bool bExpected;
    };
    const Case cases[] = {
        {"StaysInPlace", Wm4::Vector3f(1, 1, 0), false},
        {"SmallShift", Wm4::Vector3f(1.1f, 0.9f, 0), false},
        {"OntoTheOtherEnd", Wm4::Vector3f(2, 1, 0), false},
        {"PastTheTopRow", Wm4::Vector3f(1, 3, 0), true},
        {"OntoAnOppositeSide", Wm4::Vector3f(0.5f, 0, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeshUtils::CollapseCreatesFlip(mesh, a, b, c.q), c.bExpected) << c.pName;
    }
}

struct ValidateCase
{
    const char* pName;
    int nShape;  // 0: grid, 1: grid with a tiny triangle, 2: octahedron with a fin
    bool bCheckValence;
    bool bExpected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ValidateCase. Failures then show the case name instead of raw bytes.
void PrintTo(const ValidateCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class ValidateMesh : public ::testing::TestWithParam<ValidateCase>
{
};

TEST_P(ValidateMesh, Checks)
{
    const ValidateCase& c = GetParam();
    InspectableMesh mesh;
    if (c.nShape == 2) {
        regiontest::AddOctahedron(mesh);
        // The same folded pair as in the fin test; it fails validation just when the valence check
        // is on.
        const unsigned v = mesh.AppendVertex(Wm4::Vector3f(1, 1, 1));
        mesh.AppendTriangle(v, PX, PY);
        mesh.AppendTriangle(v, PY, PX);
    } else {
        meshtest::AddGrid(mesh, 2, 2);
        if (c.nShape == 1) {
            // The triangle lies clear of the grid, which ends at x = 2, and its legs are 0.001
            // long. It is rejected with the valence check off.
            const unsigned x = mesh.AppendVertex(Wm4::Vector3f(3, 0, 0));
            const unsigned y = mesh.AppendVertex(Wm4::Vector3f(3.001f, 0, 0));
            const unsigned z = mesh.AppendVertex(Wm4::Vector3f(3, 0.001f, 0));
            mesh.AppendTriangle(x, y, z);
        }
    }
    EXPECT_EQ(MeshUtils::ValidateMesh(mesh, c.bCheckValence), c.bExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ValidateMesh,
    ::testing::Values(ValidateCase{"Grid", 0, true, true}, ValidateCase{"TinyTriangle", 1, false, false},
                      ValidateCase{"FinWithValence", 2, true, false}, ValidateCase{"FinWithoutValence", 2, false, true}),
    [](const ::testing::TestParamInfo<ValidateCase>& info) { return std::string(info.param.pName); });

}  // namespace
