// Disc, plane, sphere, section tube, sweep and two-circle tube generators.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using measuretest::Pi;
using measuretest::SignedVolume;
using measuretest::VectorsNear;
using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using Wm4::Vector3f;
using xgm::IMesh;

const Vector3f UnitZ(0, 0, 1);

// Returns the distinct group ids in use, so the size of the set tells how many groups a generator
// has added.
std::set<unsigned> GroupsOf(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> groups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups.insert(mesh.GetTriangleGroup(*it));
    }
    return groups;
}

// Sets just the origin and radius. The other fields of the section keep their defaults.
xgm::GeneralizedCylinderGenerator::Section MakeSection(const Vector3f& vOrigin, float fRadius)
{
    xgm::GeneralizedCylinderGenerator::Section section;
    section.vOrigin = vOrigin;
    section.fRadius = fRadius;
    return section;
}

// The counts describe what the shape adds, not the totals of the mesh it goes into. A false
// bClosed skips the closedness and volume checks and does not assert that the shape is open.
struct CountCase
{
    const char* name;
    std::function<void(xgm::VFTriangleMesh&)> generate;
    unsigned nVertices;
    unsigned nTriangles;
    size_t nGroups;
    bool bClosed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
// case instead of the raw bytes of the struct.
void PrintTo(const CountCase& tc, std::ostream* os)
{
    *os << tc.name;
}

class GeneratorCounts : public ::testing::TestWithParam<CountCase>
{
};

// Each shape goes into a mesh that already holds a box, whose elements must
// stay as they were.
TEST_P(GeneratorCounts, AppendsTheExpectedShape)
{
    const CountCase& tc = GetParam();
    InspectableMesh mesh;
    measuretest::AddBox(mesh, Vector3f(10, 10, 10));
    const Vector3f vCustom(0.0f, 1.0f, 0.0f);
    // A normal that differs from anything recomputed for a box corner makes it visible if a
    // generator refreshes normals across the whole mesh.
    mesh.SetNormal(0, vCustom);
    const std::set<unsigned> groupsBefore = GroupsOf(mesh);
    // Volume and groups of the box are taken before generating, so that the checks below can
    // subtract them.
    const double dBoxVolume = SignedVolume(mesh);

    tc.generate(mesh);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // The box accounts for the 8 vertices and 12 triangles.
    EXPECT_EQ(8 + tc.nVertices, mesh.GetVertexCount());
    EXPECT_EQ(12 + tc.nTriangles, mesh.GetTriangleCount());
    EXPECT_EQ(groupsBefore.size() + tc.nGroups, GroupsOf(mesh).size());
    Vector3f vNormal;
    mesh.GetNormal(0, vNormal);
    EXPECT_EQ(vCustom, vNormal) << "an existing vertex's normal was rewritten";

    if (tc.bClosed) {
        // Closed and wound outwards: the shape adds positive volume.
        EXPECT_TRUE(MeshUtils::IsClosed(mesh));
        // Signed volumes add up over separate closed parts, so the difference is the shape's own
        // volume. It would be negative if the shape were wound inwards.
        EXPECT_GT(SignedVolume(mesh) - dBoxVolume, 0.0);
    }
}

// The radius shrinks from 1 at z = 0 to 0.5 at z = 2, so the two ends can be told apart.
xgm::GeneralizedCylinderGenerator TwoSectionTube(unsigned nSlices, bool bCaps)
{
    xgm::GeneralizedCylinderGenerator tube;
    tube.m_nSlices = nSlices;
    tube.m_bCapStart = bCaps;
    tube.m_bCapEnd = bCaps;
    tube.m_vSections = {MakeSection(Vector3f(0, 0, 0), 1.0f), MakeSection(Vector3f(0, 0, 2), 0.5f)};
    return tube;
}

// Sweeps the default profile one unit along z. Both path sections start as defaults, and moving
// the second is what gives the sweep its length.
xgm::SweepGenerator UnitBoxSweep()
{
    xgm::SweepGenerator sweep;
    sweep.m_bCapStart = true;
    sweep.m_bCapEnd = true;
    xgm::SweepGenerator::Section section;
    sweep.m_vPath = {section, section};
    sweep.m_vPath[1].vOrigin = Vector3f(0, 0, 1);
    return sweep;
}

// Sets slices, segments and caps and leaves both circles at their default placement and radius.
xgm::CylinderGenerator TwoCircleTube(unsigned nSlices, unsigned nSegments, bool bCaps)
{
    xgm::CylinderGenerator tube;
    tube.m_nSlices = nSlices;
    tube.m_nSegments = nSegments;
    tube.m_StartCircle.bCap = bCaps;
    tube.m_EndCircle.bCap = bCaps;
    return tube;
}

// Counts follow from rings and caps. The default sphere has 15 rings of 16 plus 2 poles, so 242
// vertices, and 2 x 16 x 15 = 480 triangles. TwoCircleTube8x3 has 4 rings of 8 plus 2 cap centres,
// so 34, and 3 x 16 side triangles plus 2 x 8 cap triangles, so 64. With zero segments both end
// rings and caps remain but there is no side, which leaves 16 triangles in 2 groups and an open
// shape.
INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratorCounts,
    ::testing::Values(
        CountCase{"DefaultDisc", [](xgm::VFTriangleMesh& m) { xgm::DiscGenerator().Generate(m); }, 17, 16, 1, false},
        CountCase{"DefaultPlane", [](xgm::VFTriangleMesh& m) { xgm::PlaneGenerator().Generate(m); }, 121, 200, 1,
                  false},
        CountCase{"DefaultSphere", [](xgm::VFTriangleMesh& m) { xgm::SphereGenerator().Generate(m); }, 242, 480, 1,
                  true},
        CountCase{"SmallSphere",
                  [](xgm::VFTriangleMesh& m) {
                      xgm::SphereGenerator s;
                      // Two stacks leave a single ring between the poles: 3 + 2 = 5 vertices and 3
                      // triangles towards each pole.
                      s.m_nStacks = 2;
                      s.m_nSlices = 3;
                      s.Generate(m);
                  },
                  5, 6, 1, true},
        CountCase{"CappedTube16", [](xgm::VFTriangleMesh& m) { TwoSectionTube(16, true).Generate(m); }, 34, 64, 3,
                  true},
        CountCase{"OpenTube5", [](xgm::VFTriangleMesh& m) { TwoSectionTube(5, false).Generate(m); }, 10, 10, 1,
                  false},
        CountCase{"SweepBox", [](xgm::VFTriangleMesh& m) { UnitBoxSweep().Generate(m); }, 10, 16, 3, true},
        CountCase{"TwoCircleTube8x3", [](xgm::VFTriangleMesh& m) { TwoCircleTube(8, 3, true).Generate(m); }, 34, 64,
                  3, true},
        CountCase{"DefaultTwoCircleTube", [](xgm::VFTriangleMesh& m) { xgm::CylinderGenerator().Generate(m); }, 34,
                  64, 3, true},
        CountCase{"TwoCircleTubeNoSegments", [](xgm::VFTriangleMesh& m) { TwoCircleTube(8, 0, true).Generate(m); },
                  18, 16, 2, false}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

TEST(DiscGenerator, RingFollowsTheFrameAndCentreKeepsTheDefaultNormal)
{
    xgm::VFTriangleMesh mesh;
    xgm::DiscGenerator disc;
    disc.m_fRadius = 2.0f;
    disc.m_nSlices = 4;
    disc.m_vOrigin = Vector3f(1, 1, 1);
    // The axes are permuted so that the disc faces +x. A generator that ignored the frame would
    // put the ring in the wrong plane.
    disc.m_vAxisX = Vector3f(0, 1, 0);
    disc.m_vAxisY = Vector3f(0, 0, 1);
    disc.m_vAxisZ = Vector3f(1, 0, 0);
    disc.Generate(mesh);

    ASSERT_EQ(4u, disc.m_vRingVertexIDs.size());
    Vector3f p, n;
    mesh.GetVertex(disc.m_nCenterVertexID, p, &n);
    EXPECT_EQ(Vector3f(1, 1, 1), p);
    // The centre is expected to keep (0, 0, 1) although the disc faces +x. The ring vertices below
    // do carry the frame's z axis.
    EXPECT_EQ(UnitZ, n);
    mesh.GetVertex(disc.m_vRingVertexIDs[1], p, &n);  // 90 degrees: along the frame's Y
    // With four slices, ring vertex 1 sits at 90 degrees: the origin (1, 1, 1) plus radius 2 along
    // (0, 0, 1).
    EXPECT_TRUE(VectorsNear(Vector3f(1, 1, 3), p, 1e-6f));
    EXPECT_EQ(Vector3f(1, 0, 0), n);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), MeshUtils::GetTriNormal(mesh, *it), 1e-6f));
        EXPECT_EQ(static_cast<unsigned>(disc.m_nGroupID), mesh.GetTriangleGroup(*it));
    }
}

TEST(PlaneGenerator, DefaultPlaneSpansTheSquareFacingUp)
{
    xgm::VFTriangleMesh mesh;
    xgm::PlaneGenerator plane;
    plane.Generate(mesh);
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    EXPECT_TRUE(VectorsNear(Vector3f(-1, -1, 0), Vector3f(box.Min), 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(1, 1, 0), Vector3f(box.Max), 1e-6f));
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f n;
        mesh.GetNormal(*it, n);
        EXPECT_EQ(UnitZ, n);
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        EXPECT_TRUE(VectorsNear(UnitZ, MeshUtils::GetTriNormal(mesh, *it), 1e-6f));
    }
    // The default plane spans -1 to 1 in both directions, so its area is 2 x 2.
    EXPECT_NEAR(4.0, MeshUtils::ComputeArea(mesh), 1e-5);

    // Zero cells along one direction: a single row of vertices, no cells.
    xgm::VFTriangleMesh line;
    xgm::PlaneGenerator flat;
    // Vertices number (rows + 1) x (columns + 1), here 1 x 4, while cells number rows x columns,
    // here 0.
    flat.m_nRows = 0;
    flat.m_nColumns = 3;
    flat.Generate(line);
    EXPECT_EQ(4u, line.GetVertexCount());
    EXPECT_EQ(0u, line.GetTriangleCount());
    line.GetBounds(box);
    EXPECT_TRUE(VectorsNear(Vector3f(-1, -1, 0), Vector3f(box.Min), 1e-6f));
}

TEST(SphereGenerator, PolesAndBandsOfEqualAngle)
{
    xgm::VFTriangleMesh mesh;
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 3.0f;
    sphere.m_vOrigin = Vector3f(1, 2, 3);
    sphere.Generate(mesh);

    // The 15 rings of 16 vertices come first, then the top pole as 240 and the bottom pole as 241.
    // This holds because the mesh starts out empty.
    const unsigned nTop = 16 * 15, nBottom = nTop + 1;
    Vector3f p, n;
    mesh.GetVertex(nTop, p, &n);
    EXPECT_TRUE(VectorsNear(Vector3f(1, 2, 6), p, 1e-6f));
    EXPECT_EQ(UnitZ, n);
    mesh.GetVertex(nBottom, p, &n);
    EXPECT_TRUE(VectorsNear(Vector3f(1, 2, 0), p, 1e-6f));
    EXPECT_EQ(-UnitZ, n);
    for (unsigned ring = 0; ring < 15; ++ring) {
        // Ring r lies (r + 1) / 16 of a half turn below the top pole. Ring 7 is at 90 degrees, so
        // its z equals the centre's 3. The spacing is even in angle, not in height.
        const float fExpectedZ = 3.0f + 3.0f * static_cast<float>(std::cos((ring + 1) * Pi / 16));
        // Samples columns 0, 5, 10 and 15 of each ring.
        for (unsigned j = 0; j < 16; j += 5) {
            mesh.GetVertex(ring * 16 + j, p, &n);
            EXPECT_NEAR(fExpectedZ, p.Z(), 1e-5f) << ring;
            Vector3f vRadial = p - sphere.m_vOrigin;
            vRadial.Normalize();
            EXPECT_TRUE(VectorsNear(vRadial, n, 1e-6f)) << ring;
        }
    }

    xgm::VFTriangleMesh none;
    xgm::SphereGenerator flat;
    // One stack leaves no ring between the poles, so nothing at all may be generated, not even the
    // pole vertices.
    flat.m_nStacks = 1;
    flat.Generate(none);
    EXPECT_EQ(0u, none.GetVertexCount());
    EXPECT_EQ(0u, none.GetTriangleCount());
}

TEST(GeneralizedCylinderGenerator, RefusesFewerThanTwoSections)
{
    InspectableMesh mesh;
    xgm::GeneralizedCylinderGenerator tube = TwoSectionTube(8, true);
    tube.m_vSections.resize(1);
    // Marker values: a refused Generate must return before it touches its output fields, so they
    // have to survive the call.
    tube.m_nStartCapCenterID = 1234;
    tube.m_nSideGroupID = 77;
    tube.Generate(mesh);
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(1234u, tube.m_nStartCapCenterID);
    EXPECT_EQ(77, tube.m_nSideGroupID);
    EXPECT_TRUE(tube.m_vRings.empty());

    xgm::SweepGenerator sweep = UnitBoxSweep();
    // Two points enclose no area, so the sweep refuses the profile although its path is long
    // enough. The mesh is still the empty one from above.
    sweep.m_vProfile.resize(2);
    sweep.m_nEndCapGroupID = 55;
    sweep.Generate(mesh);
    EXPECT_EQ(0u, mesh.GetVertexCount());
    EXPECT_EQ(55, sweep.m_nEndCapGroupID);
}

TEST(GeneralizedCylinderGenerator, HalfStepOffsetTurnsTheRing)
{
    xgm::VFTriangleMesh mesh;
    xgm::GeneralizedCylinderGenerator tube = TwoSectionTube(4, false);
    tube.m_bHalfStepOffset = true;
    tube.Generate(mesh);
    ASSERT_EQ(2u, tube.m_vRings.size());
    // Four slices are 90 degrees apart, so half a step starts the ring at 45 degrees, where cosine
    // and sine are both the square root of 0.5, about 0.707.
    const float h = std::sqrt(0.5f);
    const Vector3f expected[4] = {{h, h, 0}, {-h, h, 0}, {-h, -h, 0}, {h, -h, 0}};
    for (unsigned j = 0; j < 4; ++j) {
        Vector3f p;
        mesh.GetVertex(tube.m_vRings[0][j], p);
        EXPECT_TRUE(VectorsNear(expected[j], p, 1e-6f)) << j;
    }
    // For a tube without caps the cap ids read InvalidID for a vertex and -1 for a group.
    EXPECT_EQ(IMesh::InvalidID, tube.m_nStartCapCenterID);
    EXPECT_EQ(-1, tube.m_nEndCapGroupID);
}

TEST(GeneralizedCylinderGenerator, CapsAndNormalsOfANewTube)
{
    xgm::VFTriangleMesh mesh;
    xgm::GeneralizedCylinderGenerator tube = TwoSectionTube(16, true);
    tube.Generate(mesh);
    Vector3f p, n;
    mesh.GetVertex(tube.m_nStartCapCenterID, p, &n);
    EXPECT_EQ(Vector3f(0, 0, 0), p);
    // Each cap faces away from the tube, so the start cap at z = 0 points down and the end cap
    // points up.
    EXPECT_TRUE(VectorsNear(-UnitZ, n, 1e-6f));
    mesh.GetVertex(tube.m_nEndCapCenterID, p, &n);
    EXPECT_EQ(Vector3f(0, 0, 2), p);
    EXPECT_TRUE(VectorsNear(UnitZ, n, 1e-6f));
    std::set<int> groups = {tube.m_nSideGroupID, tube.m_nStartCapGroupID, tube.m_nEndCapGroupID};
    EXPECT_EQ(3u, groups.size());
    // A ring vertex's normal is the area-weighted estimate, pointing outwards.
    const unsigned v = tube.m_vRings[0][0];
    mesh.GetVertex(v, p, &n);
    // A tolerance of zero asks for exactly the value EstimateNormal returns.
    EXPECT_TRUE(VectorsNear(MeshUtils::EstimateNormal(mesh, v, 1), n, 0.0f));
    // The first ring vertex lies on the +x side of the axis, so a positive x component means that
    // the normal points outwards.
    EXPECT_GT(n.X(), 0.1f);
}

TEST(SweepGenerator, DefaultProfileBoxFacesOutwards)
{
    xgm::VFTriangleMesh mesh;
    xgm::SweepGenerator sweep = UnitBoxSweep();
    sweep.Generate(mesh);
    // A positive result also confirms outward winding, since reversed triangles would give -4.
    EXPECT_NEAR(4.0, SignedVolume(mesh), 1e-6);  // 2 x 2 x 1
    ASSERT_EQ(2u, sweep.m_vRings.size());
    Vector3f p;
    // Rings are indexed by path section and then by profile point: section 1 is at z = 1, and
    // profile point 2 is the corner (1, 1).
    mesh.GetVertex(sweep.m_vRings[1][2], p);
    EXPECT_EQ(Vector3f(1, 1, 1), p);
}

TEST(CylinderGenerator, InnerRingsAndUncappedEnds)
{
    xgm::VFTriangleMesh mesh;
    xgm::CylinderGenerator tube = TwoCircleTube(8, 3, true);
    // Different radii and origins at the two ends make the interpolation along the tube visible.
    tube.m_EndCircle.fRadius = 4.0f;
    tube.m_EndCircle.vOrigin = Vector3f(0, 0, 3);
    tube.m_bStoreInnerRings = true;
    tube.Generate(mesh);
    // Three segments have two rings strictly between the ends, at t = 1/3 and 2/3. The end rings
    // are not stored here.
    ASSERT_EQ(2u, tube.m_vInnerRings.size());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, tube.m_vInnerRings[0].t);
    EXPECT_FLOAT_EQ(2.0f / 3.0f, tube.m_vInnerRings[1].t);
    Vector3f p;
    // Position 2 of 8 is a quarter turn. At t = 1/3 the radius is 1 + (4 - 1) / 3 = 2 and the
    // height is 3 / 3 = 1.
    mesh.GetVertex(tube.m_vInnerRings[0].vRing[2], p);  // 90 degrees: along vAxisB = x
    EXPECT_TRUE(VectorsNear(Vector3f(2, 0, 1), p, 1e-5f));
    EXPECT_GT(SignedVolume(mesh), 0.0);

    xgm::VFTriangleMesh open;
    xgm::CylinderGenerator openTube = TwoCircleTube(8, 2, false);
    // Without a cap, the group id set beforehand has to stay as it is, while both cap centres read
    // InvalidID.
    openTube.m_nStartCapGroupID = 99;
    openTube.Generate(open);
    EXPECT_EQ(IMesh::InvalidID, openTube.m_nStartCapCenterID);
    EXPECT_EQ(IMesh::InvalidID, openTube.m_nEndCapCenterID);
    EXPECT_EQ(99, openTube.m_nStartCapGroupID);
    // Two segments make three rings of 8 with no centre vertices. The loop below confirms that no
    // unused vertex was left behind for the absent caps.
    EXPECT_EQ(24u, open.GetVertexCount());
    for (auto it = open.VerticesBegin(); it != open.VerticesEnd(); ++it) {
        EXPECT_FALSE(open.IsIsolatedVertex(*it)) << *it;
    }

    // No segments with stored inner rings: nothing to store.
    xgm::VFTriangleMesh flat;
    xgm::CylinderGenerator noBands = TwoCircleTube(8, 0, true);
    noBands.m_bStoreInnerRings = true;
    noBands.Generate(flat);
    EXPECT_TRUE(noBands.m_vInnerRings.empty());
}

TEST(MeshGenerators, TwoShapesInOneMeshStayApart)
{
    InspectableMesh mesh;
    xgm::DiscGenerator disc;
    disc.Generate(mesh);
    xgm::SphereGenerator sphere;
    sphere.m_vOrigin = Vector3f(5, 0, 0);
    sphere.Generate(mesh);
    // Each generator has to claim a group of its own, even when the mesh already holds a shape.
    EXPECT_NE(disc.m_nGroupID, sphere.m_nGroupID);
    std::vector<std::vector<unsigned>> vComponents;
    // Components follow shared mesh elements, so a count of two shows that the sphere's triangles
    // do not refer to any of the disc's vertices.
    MeshUtils::GetConnectedComponents(mesh, vComponents);
    EXPECT_EQ(2u, vComponents.size());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
}

}  // namespace
