// Booleans, repairs and boundary welding of whole meshes, on the meshes users
// bring: coarse 12-triangle CAD boxes, long thin triangles, open and
// several-shell meshes.

#include "MeshTestSupport.h"

#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"

#include "fab/mesh/mesh_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

namespace {

using partstest::box;
using partstest::closed_manifold;
using partstest::half_sphere;
using partstest::open_edges;
using partstest::positions;
using partstest::V3;
using quill::MeshList;
using quill::Ref;
using quill::TriMesh;

const double pi = std::acos(-1.0);

int live_faces(const TriMesh& mesh)
{
    int n = 0;
    for (auto f : mesh.faces()) {
        if (!mesh.status(f).deleted()) ++n;
    }
    return n;
}

// == Booleans =================================================================

enum class Op { Union, Intersection, Difference };

struct CsgCase
{
    const char* name;
    V3 b_lo, b_hi;  // A is the unit cube
    Op op;
    double volume;
};

class CsgOfTwoBoxes : public ::testing::TestWithParam<CsgCase>
{};

TEST_P(CsgOfTwoBoxes, GivesTheClosedSolidOfTheRightVolumeAndLeavesItsInputsAlone)
{
    const CsgCase& c = GetParam();
    const Ref<TriMesh> a = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> b = box(c.b_lo, c.b_hi);
    const auto a_before = positions(*a);
    const int a_faces = live_faces(*a);
    quill::Ptr<TriMesh> result;
    quill::Ptr<TriMesh> from_list;
    switch (c.op) {
    case Op::Union:
        result = quill::csg_union(*a, *b);
        from_list = quill::csg_union(MeshList{a, b});
        break;
    case Op::Intersection:
        result = quill::csg_intersection(*a, *b);
        from_list = quill::csg_intersection(MeshList{a, b});
        break;
    case Op::Difference:
        result = quill::csg_difference(*a, *b);
        from_list = quill::csg_difference(*a, MeshList{b});
        break;
    }
    // The intersection search jitters points by about 1e-6 of the diagonal.
    EXPECT_NEAR(result->volume(), c.volume, 1e-5);
    EXPECT_EQ(open_edges(*result), 0);
    EXPECT_TRUE(closed_manifold(*result));
    EXPECT_EQ(live_faces(*from_list), live_faces(*result));
    EXPECT_NEAR(from_list->volume(), result->volume(), 1e-12);
    EXPECT_EQ(positions(*a), a_before);
    EXPECT_EQ(live_faces(*a), a_faces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsgOfTwoBoxes,
    ::testing::Values(
        // Two unit cubes overlapping by half share four face planes.
        CsgCase{"HalfOverlapUnion", V3(0.5, 0, 0), V3(1.5, 1, 1), Op::Union, 1.5},
        CsgCase{"HalfOverlapIntersection", V3(0.5, 0, 0), V3(1.5, 1, 1), Op::Intersection, 0.5},
        CsgCase{"HalfOverlapDifference", V3(0.5, 0, 0), V3(1.5, 1, 1), Op::Difference, 0.5},
        // A larger box through half of the cube, no shared planes.
        CsgCase{"ThroughUnion", V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5), Op::Union, 4.5},
        CsgCase{"ThroughIntersection", V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5), Op::Intersection, 0.5},
        CsgCase{"ThroughDifference", V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5), Op::Difference, 0.5},
        // A long thin bar (triangles 50:1) through the cube.
        CsgCase{"ThinBarUnion", V3(0.4, 0.4, -2), V3(0.5, 0.5, 3), Op::Union, 1 + 0.05 - 0.01},
        CsgCase{"ThinBarDifference", V3(0.4, 0.4, -2), V3(0.5, 0.5, 3), Op::Difference, 1 - 0.01},
        // Apart: the union keeps both shells, the intersection is empty.
        CsgCase{"ApartUnion", V3(3, 0, 0), V3(4, 1, 1), Op::Union, 2},
        CsgCase{"ApartDifference", V3(3, 0, 0), V3(4, 1, 1), Op::Difference, 1}),
    [](const ::testing::TestParamInfo<CsgCase>& info) { return std::string(info.param.name); });

TEST(Csg, EmptyListsAndEmptyOperandsGiveEmptyMeshesOrACopy)
{
    EXPECT_EQ(quill::csg_union(MeshList{})->n_vertices(), 0u);
    EXPECT_EQ(quill::csg_intersection(MeshList{})->n_vertices(), 0u);
    const Ref<TriMesh> a = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> empty = quill::make_ref<TriMesh>();
    const Ref<TriMesh> open = box(V3(0, 0, 0), V3(1, 1, 1), 1);
    // An empty operand ends the intersection before the open one is looked at.
    EXPECT_EQ(quill::csg_intersection(MeshList{a, empty, open})->n_vertices(), 0u);
    // Nothing to subtract: a copy of A, not the same mesh.
    for (const MeshList& nothing : {MeshList{}, MeshList{empty, empty}}) {
        const Ref<TriMesh> copy = quill::csg_difference(*a, nothing);
        EXPECT_NE(&*copy, &*a);
        EXPECT_EQ(positions(*copy), positions(*a));
        EXPECT_NEAR(copy->volume(), 1, 1e-12);
    }
}

TEST(Csg, AnOpenOperandThrowsWhileMergeSucceeds)
{
    const Ref<TriMesh> a = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> open = box(V3(0.5, 0.5, 0.5), V3(2, 2, 2), 1);
    const auto open_before = positions(*open);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"union", [&] { quill::csg_union(*a, *open); }},
        {"union of one", [&] { quill::csg_union(*open); }},
        {"difference", [&] { quill::csg_difference(*a, *open); }},
        {"difference of an open A", [&] { quill::csg_difference(*open, *a); }},
        {"intersection", [&] { quill::csg_intersection(*a, *open); }},
        {"clip", [&] { quill::clip_against(*a, *open); }},
        {"partition", [&] { quill::partition_against(*a, *open); }},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.first);
        try {
            call.second();
            ADD_FAILURE() << "no exception";
        } catch (const quillfab::nonclosed_error& e) {
            EXPECT_STREQ(e.what(), "Intersections will only work on closed meshes.");
        }
    }
    EXPECT_EQ(positions(*open), open_before);
    const Ref<TriMesh> merged = quill::merge(MeshList{a, open});
    EXPECT_EQ(merged->n_vertices(), 16u);
    EXPECT_EQ(live_faces(*merged), 22);
}

TEST(Csg, UnionOfAListJoinsOverlappingShellsAndKeepsSeparateOnes)
{
    const MeshList shells{box(V3(0, 0, 0), V3(1, 1, 1)), box(V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5)),
                          box(V3(5, 5, 5), V3(6, 6, 6))};
    const Ref<TriMesh> u = quill::csg_union(shells);
    EXPECT_NEAR(u->volume(), 5.5, 1e-5);
    EXPECT_TRUE(closed_manifold(*u));
    EXPECT_EQ(u->component_meshes().size(), 2u);
    // Intersection of three: only what all share.
    const MeshList three{box(V3(0, 0, 0), V3(1, 1, 1)), box(V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5)),
                         box(V3(-0.5, 0.25, -0.5), V3(0.75, 1.5, 1.5))};
    EXPECT_NEAR(quill::csg_intersection(three)->volume(), 0.25 * 0.75, 1e-5);
}

// A coarse export of a sphere inside a finer one of the same sphere, its six
// vertices among the fine one's: the surfaces meet at those corners only, and
// the cut leaves near-contacts there that the settling passes cut again. The
// intersection is the coarse solid (a 12-triangle double pyramid of volume
// 3 sqrt(3) / 4), as the difference says; it is not emptied.
TEST(Csg, IntersectionOfASphereAndACoarseCopyOnItsCornersIsTheCoarseCopy)
{
    const Ref<TriMesh> fine = partstest::uv_sphere(V3(0, 0, 0), 1, 9, 9);
    const Ref<TriMesh> coarse = partstest::uv_sphere(V3(0, 0, 0), 1, 3, 3);
    const double volume = 3 * std::sqrt(3.0) / 4;
    ASSERT_NEAR(coarse->volume(), volume, 1e-12);
    const Ref<TriMesh> both = quill::csg_intersection(*fine, *coarse);
    EXPECT_NEAR(both->volume(), volume, 1e-4);
    EXPECT_TRUE(closed_manifold(*both));
    EXPECT_NEAR(quill::csg_intersection(MeshList{fine, coarse})->volume(), volume, 1e-4);
    EXPECT_NEAR(fine->volume() - quill::csg_difference(*fine, *coarse)->volume(), volume, 1e-4);
}

TEST(Csg, PartitionGivesCopiesOfBothPiecesAndClipTheFirst)
{
    const Ref<TriMesh> a = box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<TriMesh> b = box(V3(0.5, -0.5, -0.5), V3(1.5, 1.5, 1.5));
    const auto pieces = quill::partition_against(*a, *b);
    const Ref<TriMesh> clipped = quill::clip_against(*a, *b);
    EXPECT_EQ(live_faces(*pieces[0]), live_faces(*clipped));
    EXPECT_GT(live_faces(*pieces[1]), 0);
    // The pieces are open along the cut; together they are A's surface.
    EXPECT_NEAR(pieces[0]->area() + pieces[1]->area(), a->area(), 1e-9);
    EXPECT_GT(open_edges(*pieces[0]), 0);
    pieces[0]->clear();
    EXPECT_GT(live_faces(*pieces[1]), 0);
}

// == Repairs ==================================================================

struct Wrapper
{
    const char* name;
    std::function<Ref<TriMesh>(const TriMesh&)> run;
};

std::vector<Wrapper> wrappers()
{
    return {
        {"repair", [](const TriMesh& m) { return quill::repair(m, 1e-5); }},
        {"repair_0", [](const TriMesh& m) { return quill::repair(m, 0); }},
        {"simple_repair", [](const TriMesh& m) { return quill::simple_repair(m, 179, 1e-6, 1e-9); }},
        {"make_acceptable_mesh", [](const TriMesh& m) { return quill::make_acceptable_mesh(m); }},
        {"remesh", [](const TriMesh& m) { return quill::remesh(m, 0.25, 0.2, 2); }},
        {"collapse_short_edges", [](const TriMesh& m) { return quill::collapse_short_edges(m, 0.2); }},
        {"eat_thin_parts", [](const TriMesh& m) { return quill::eat_thin_parts(m, 1e-3, 1e-5, 1e-5); }},
        {"offset_explicit", [](const TriMesh& m) { return quill::offset_explicit(m, 0.01, 2); }},
    };
}

TEST(Repair, EveryWrapperLeavesItsInputUnchangedAndKeepsAnEmptyMeshEmpty)
{
    const std::vector<std::pair<const char*, Ref<TriMesh>>> inputs = {
        {"coarse box", box(V3(0, 0, 0), V3(1, 1, 1))},
        {"thin slab", box(V3(0, 0, 0), V3(2, 2, 0.125))},
        {"open box", box(V3(0, 0, 0), V3(1, 1, 1), 1)},
        {"two shells",
         [] {
             auto m = box(V3(0, 0, 0), V3(1, 1, 1));
             partstest::add_box(*m, V3(3, 0, 0), V3(3.1, 0.1, 0.1));
             return m;
         }()},
    };
    for (const auto& w : wrappers()) {
        SCOPED_TRACE(w.name);
        for (const auto& in : inputs) {
            SCOPED_TRACE(in.first);
            const auto before = positions(*in.second);
            const int faces = live_faces(*in.second);
            quill::Ptr<TriMesh> out;
            try {
                out = w.run(*in.second);
            } catch (const std::exception&) {
                // A routine may refuse an input; the input stays as it was.
            }
            EXPECT_EQ(positions(*in.second), before);
            EXPECT_EQ(live_faces(*in.second), faces);
            if (out) EXPECT_NE(&*out, &*in.second);
        }
        const Ref<TriMesh> empty = quill::make_ref<TriMesh>();
        quill::Ptr<TriMesh> out;
        try {
            out = w.run(*empty);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "an empty mesh threw " << e.what();
        }
        if (out) EXPECT_EQ(out->n_vertices(), 0u);
    }
}

TEST(Repair, ShortEdgeCollapseTakesEdgesOfExactlyTheGivenLength)
{
    // The slab's upright edges are exactly 0.125 long; all others are longer.
    const Ref<TriMesh> slab = box(V3(0, 0, 0), V3(2, 2, 0.125));
    EXPECT_EQ(live_faces(*quill::collapse_short_edges(*slab, 0.124)), 12);
    EXPECT_LT(live_faces(*quill::collapse_short_edges(*slab, 0.125)), 12);
}

TEST(Repair, SimpleRepairRemovesComponentsBelowAnAbsoluteVolume)
{
    auto m = box(V3(0, 0, 0), V3(10, 10, 10));
    partstest::add_box(*m, V3(20, 0, 0), V3(20.1, 0.1, 0.1));  // 0.001
    // Relative length 1e-6 of a diagonal of about 35 collapses nothing here.
    EXPECT_EQ(quill::simple_repair(*m, 179, 1e-6, 0)->component_meshes().size(), 2u);
    EXPECT_EQ(quill::simple_repair(*m, 179, 1e-6, 0.002)->component_meshes().size(), 1u);
    EXPECT_EQ(quill::simple_repair(*m, 179, 1e-6, 0.0005)->component_meshes().size(), 2u);
}

TEST(Repair, RepairOfACoarseBoxKeepsAClosedBoxOfTheSameVolume)
{
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(1, 1, 1));
    for (const double distance : {0.0, 1e-5}) {
        const Ref<TriMesh> r = quill::repair(*cube, distance);
        EXPECT_TRUE(closed_manifold(*r));
        EXPECT_NEAR(r->volume(), 1, 1e-3);
    }
    // An open box comes back closed: the repair fills its holes.
    const Ref<TriMesh> r = quill::repair(*box(V3(0, 0, 0), V3(1, 1, 1), 1), 1e-5);
    EXPECT_EQ(open_edges(*r), 0);
    EXPECT_NEAR(r->volume(), 1, 1e-3);
}

// == Boundary welding =========================================================

std::string welding_output(const TriMesh& a, const TriMesh& b, quill::Ptr<TriMesh>& result)
{
    ::testing::internal::CaptureStdout();
    result = quill::weld_boundary_pairs(a, b, std::numeric_limits<double>::infinity());
    return ::testing::internal::GetCapturedStdout();
}

void expect_normals_computed(const TriMesh& mesh)
{
    ASSERT_TRUE(mesh.has_face_normals());
    ASSERT_TRUE(mesh.has_vertex_normals());
    for (auto f : mesh.faces()) {
        if (mesh.status(f).deleted()) continue;
        const auto expected = mesh.calc_face_normal(f);
        EXPECT_NEAR((mesh.normal(f) - expected).norm(), 0, 1e-9) << "face " << f.idx();
    }
    for (auto v : mesh.vertices()) {
        if (mesh.status(v).deleted()) continue;
        EXPECT_NEAR(mesh.normal(v).norm(), 1, 1e-9) << "vertex " << v.idx();
    }
}

TEST(WeldBoundaryPairs, TwoFacingHalfSpheresBecomeOneClosedMeshWithItsNormals)
{
    const Ref<TriMesh> lower = half_sphere(V3(0, 0, 0), 1, -1, 8, 32);
    const Ref<TriMesh> upper = half_sphere(V3(0, 0, 0.2), 1, +1, 8, 24);
    const auto lower_before = positions(*lower);
    quill::Ptr<TriMesh> w;
    const std::string out = welding_output(*lower, *upper, w);
    EXPECT_NE(out.find("assigned 1 to "), std::string::npos) << out;
    EXPECT_NE(out.find("computed 1 assignments for 1/1 loops.\n"), std::string::npos) << out;
    EXPECT_EQ(open_edges(*w), 0);
    EXPECT_TRUE(closed_manifold(*w));
    EXPECT_EQ(w->component_meshes().size(), 1u);
    // A sphere with a band of height 0.2 between its halves, as polygons.
    const double r = 1;
    const double band = pi * r * r * 0.2;
    const double sphere = 4.0 / 3 * pi * r * r * r;
    EXPECT_NEAR(w->volume(), sphere + band, 0.05 * (sphere + band));
    EXPECT_GT(w->volume(), 0);
    expect_normals_computed(*w);
    EXPECT_EQ(positions(*lower), lower_before);
}

TEST(WeldBoundaryPairs, TwoHolesContendingForOneGetADeterministicAssignment)
{
    // A: a far cap first (loop 0), then a near one (loop 1); B: one cap over
    // the near one (loop 2). The far hole proposes first and is displaced.
    auto a = half_sphere(V3(4, 0, 0), 1, -1, 6, 20);
    a->add_mesh(*half_sphere(V3(0, 0, 0), 1, -1, 6, 20));
    const Ref<TriMesh> b = half_sphere(V3(0.1, 0, 0.1), 1, +1, 6, 20);
    quill::Ptr<TriMesh> w;
    const std::string out = welding_output(*a, *b, w);
    const std::regex expected(
        "assigned 2 to [0-9.e+-]+:0\n"
        "changed assignment for 2 from [0-9.e+-]+:0 to [0-9.e+-]+:1\n"
        "hole 0 would like assignment to 2 but [0-9.e+-]+ > [0-9.e+-]+ \\(for 1\\)\n"
        "computed 1 assignments for 2/1 loops.\n");
    EXPECT_TRUE(std::regex_match(out, expected)) << out;
    EXPECT_EQ(open_edges(*w), 0);
    // The near pair is one shell; the far cap, filled, is the other.
    const auto shells = w->component_meshes();
    ASSERT_EQ(shells.size(), 2u);
    double far_volume = 0;
    for (const auto& s : shells) {
        if (s->bounding_box().min[0] > 2) far_volume = std::fabs(s->volume());
    }
    EXPECT_NEAR(far_volume, 2.0 / 3 * pi, 0.1 * 2.0 / 3 * pi);
    // Run again: the same lines.
    quill::Ptr<TriMesh> again;
    EXPECT_EQ(welding_output(*a, *b, again), out);
}

TEST(WeldBoundaryPairs, HolesWhoseNormalsDisagreeAreFilledNotStitched)
{
    const Ref<TriMesh> lower = half_sphere(V3(0, 0, 0), 1, -1, 6, 20);
    Ref<TriMesh> upper = half_sphere(V3(0, 0, 0.05), 1, +1, 6, 20);
    upper->invert();  // facing inward
    quill::Ptr<TriMesh> w;
    const std::string out = welding_output(*lower, *upper, w);
    EXPECT_EQ(out, "computed 0 assignments for 1/1 loops.\n");
    EXPECT_EQ(open_edges(*w), 0);
    EXPECT_EQ(w->component_meshes().size(), 2u);
    expect_normals_computed(*w);
}

TEST(WeldBoundaryPairs, AMeshWithoutHolesMatchesNothingAndTheOtherIsFilled)
{
    const Ref<TriMesh> cube = box(V3(5, 5, 5), V3(6, 6, 6));
    const Ref<TriMesh> cap = half_sphere(V3(0, 0, 0), 1, -1, 6, 20);
    quill::Ptr<TriMesh> w;
    EXPECT_EQ(welding_output(*cube, *cap, w), "computed 0 assignments for 0/1 loops.\n");
    EXPECT_EQ(open_edges(*w), 0);
    EXPECT_EQ(welding_output(*cap, *cube, w), "computed 0 assignments for 1/0 loops.\n");
    EXPECT_EQ(open_edges(*w), 0);
    EXPECT_EQ(w->component_meshes().size(), 2u);
}

TEST(WeldBoundaries, MergesBoundaryVerticesWithinTheTolerance)
{
    // Two open boxes whose rims coincide: the seam closes.
    auto m = box(V3(0, 0, 0), V3(1, 1, 1), 1);
    partstest::add_box(*m, V3(0, 0, 1), V3(1, 1, 2), 0);
    ASSERT_GT(open_edges(*m), 0);
    const Ref<TriMesh> w = quill::weld_boundaries(*m, 1e-8, 1e-7);
    EXPECT_EQ(open_edges(*w), 0);
    EXPECT_NEAR(w->volume(), 2, 1e-9);
    EXPECT_GT(open_edges(*m), 0);
}

}  // namespace
