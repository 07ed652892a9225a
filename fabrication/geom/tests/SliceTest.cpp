// Slices: their names and their parts' names, the frame check of both slice
// kinds, making a slice from cut rings, and the on-plane test of mesh
// vertices.

#include "fab/slicer/slice.h"
#include "fab/slicer/slice_three_d.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fab/common/prop_manager.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/slicer/properties.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"

using namespace quillfab;

namespace {

using frame_t = slice_t::frame_t;
using point = part_t::point_t;

// The parts carry no rings, so tests that use them look only at names and fields. The placeholder
// names cut0, cut1 and so on show whether a constructor renamed its parts or left them alone.
part_list_t Parts(size_t count)
{
    part_list_t parts;
    for (size_t k = 0; k < count; ++k) {
        parts.emplace_back(new part_t(4, 0.002));
        parts.back()->name = "cut" + std::to_string(k);
    }
    return parts;
}

// Keeps the order of the list, so comparing two results checks the numbering as well as the names.
std::vector<std::string> Names(const part_list_t& parts)
{
    std::vector<std::string> names;
    for (const auto& part : parts) names.push_back(part->name);
    return names;
}

// The frame turned by angle about the unit axis (Rodrigues).
frame_t Rotation(quill::Vector<double, 3> axis, double angle)
{
    // The formula below holds only for a unit axis, and callers pass axes such as (1, 2, 3), so
    // the length is taken out first. The axis must not be zero.
    axis = axis.unit_vector();
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    // The nine entries go in row by row, and the columns are the turned axes. A quarter turn about
    // x has c = 0 and s = t = 1, up to rounding, which gives the rows (1, 0, 0), (0, 0, -1), (0,
    // 1, 0).
    return frame_t(t * x * x + c, t * x * y - s * z, t * x * z + s * y,  //
                   t * x * y + s * z, t * y * y + c, t * y * z - s * x,  //
                   t * x * z - s * y, t * y * z + s * x, t * z * z + c);
}

// The corners run counterclockwise from (x, y), which makes an outline. With clockwise set they
// run the other way from (x, y + side), which makes a hole when the square lies inside another.
part_t::ring_t Square(double x, double y, double side, bool clockwise = false)
{
    part_t::ring_t ring{point(x, y), point(x + side, y), point(x + side, y + side), point(x, y + side)};
    if (clockwise) std::reverse(ring.begin(), ring.end());
    return ring;
}

// ---- names ------------------------------------------------------------------------------

struct NameCase
{
    const char* name;
    const char* prefix;
    int index;
    size_t parts;
    std::string slice_name;
    // One name for each part, in list order; empty when the slice has no parts.
    std::vector<std::string> part_names;
};

class SliceNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(SliceNameTest, NamesTheSliceAndItsParts)
{
    const NameCase& c = GetParam();
    const part_list_t parts = Parts(c.parts);
    const slice_t slice(c.prefix, frame_t::identity(), c.index, 0.5, parts);
    EXPECT_EQ(c.slice_name, slice.name());
    // The list is const but holds pointers, so the constructor can rename the parts through it.
    // The caller's list and the slice's list must both show the new names, because they refer to
    // the same parts.
    EXPECT_EQ(c.part_names, Names(parts));
    EXPECT_EQ(c.part_names, Names(slice.parts));
}

// The cases pin the naming rule. An empty prefix also drops the dash, so the minus in "-2" belongs
// to the index. A single part takes the slice's name unchanged, while two or more get a suffix
// counted from 1: prefix Z, index 3 and three parts give Z-3-1 to Z-3-3.
INSTANTIATE_TEST_SUITE_P(Slices, SliceNameTest,
                         testing::Values(NameCase{"plain_stack", "", 7, 0, "7", {}},
                                         NameCase{"second_waffle_family", "Y", 7, 1, "Y-7", {"Y-7"}},
                                         NameCase{"three_shells", "Z", 3, 3, "Z-3", {"Z-3-1", "Z-3-2", "Z-3-3"}},
                                         NameCase{"plain_two_parts", "", 12, 2, "12", {"12-1", "12-2"}},
                                         NameCase{"negative_index", "", -2, 1, "-2", {"-2"}},
                                         NameCase{"three_d_prefix", "slice", 5, 1, "slice-5", {"slice-5"}}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(SliceTest, ThreeDimensionalSlicesLeaveTheirPartsNamesAlone)
{
    const part_list_t parts = Parts(3);
    quill::Ref<quill::TriMesh> slab = quill::make_ref<quill::TriMesh>();
    make_cube(*slab, quill::Vector<double, 3>(0, 0, 0), quill::Vector<double, 3>(1, 1, 1),
              quill::OVec<unsigned char, 4>(255, 255, 255, 255));
    const sliceThreeD_t slice("slice", frame_t::identity(), 5, 0.25, parts, slab);
    EXPECT_EQ("slice-5", slice.name());
    // A plain slice_t would have renamed these to slice-5-1, slice-5-2 and slice-5-3. Here prefix
    // and index go into the slice's own name only.
    EXPECT_EQ((std::vector<std::string>{"cut0", "cut1", "cut2"}), Names(slice.parts));
    ASSERT_TRUE(slice.mesh);
    // Six sides of two triangles each.
    EXPECT_EQ(12u, slice.mesh->n_faces());
    EXPECT_EQ(0.0, slice.station);
}

TEST(SliceTest, FieldsAsGivenAndStationStartsAtZero)
{
    // An oblique axis makes the third column differ from the third row, so the normal check below
    // would catch a transposed read. The comparisons are exact: a constructor that cleaned up or
    // rebuilt the frame would fail them.
    const frame_t frame = Rotation(quill::Vector<double, 3>(1, 2, 3), 0.7);
    const slice_t slice("Z", frame, 4, -1.5, Parts(2));
    EXPECT_EQ(frame, slice.frame);
    EXPECT_EQ(4, slice.index);
    EXPECT_EQ(-1.5, slice.depth);
    EXPECT_EQ(0.0, slice.station);
    EXPECT_EQ((quill::Vector<double, 3>(frame(0, 2), frame(1, 2), frame(2, 2))), slice.normal());
}

// ---- frame check ------------------------------------------------------------------------

struct FrameCase
{
    const char* name;
    frame_t frame;
    bool accepted;
};

// Turns the outcome into one string, so a single comparison tells whether construction passed and,
// if not, which function and which condition stopped it. Only assertion_error is caught; another
// exception leaves the helper and fails the test.
std::string ConstructorFailure(const std::function<void()>& make)
{
    try {
        make();
    } catch (const quill::debug::assertion_error& e) {
        return e.function() + " | " + e.condition();
    }
    return "accepted";
}

class SliceFrameTest : public testing::TestWithParam<FrameCase>
{
};

TEST_P(SliceFrameTest, OnlyOrthonormalFramesMakeSlices)
{
    const FrameCase& c = GetParam();
    // This is compared as text with the condition the assertion reports, so changing even the
    // spacing of the checked expression in either constructor breaks the rejected cases.
    const std::string condition = "(frame.transpose()*frame-mat_t<3>::id()).norm() < 1e-10";
    // The free predicate and the two constructors must agree on each frame, so a new limit has to
    // go into all of them together.
    EXPECT_EQ(c.accepted, is_orthonormal_frame(c.frame));
    EXPECT_EQ(c.accepted ? "accepted" : "quillfab::slice_t::slice_t | " + condition,
              ConstructorFailure([&] { slice_t("", c.frame, 0, 0, Parts(1)); }));
    // The function name shows that sliceThreeD_t makes the check in its own constructor. The
    // accepted frames also show that a null mesh is no obstacle to construction.
    EXPECT_EQ(c.accepted ? "accepted" : "quillfab::sliceThreeD_t::sliceThreeD_t | " + condition,
              ConstructorFailure([&] { sliceThreeD_t("slice", c.frame, 0, 0, Parts(1), nullptr); }));
}

// The dot product of the first two columns is sin(1e-9), about 1e-9. That is ten times the limit
// of 1e-10, while the columns themselves stay of unit length.
const double kSkew = 1e-9;

// The mirrored_axes frame swaps x and y and negates z; its determinant is +1, so it is a half
// turn. Scaling by 1.001 leaves 1.001 * 1.001 - 1 = 0.002001 on the diagonal. With NaN the norm is
// NaN too, and the test "norm < 1e-10" is then false, so the frame is rejected; a check written as
// "fail if norm >= 1e-10" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Frames, SliceFrameTest,
    testing::Values(FrameCase{"identity", frame_t::identity(), true},
                    FrameCase{"quarter_turn_about_x", Rotation(quill::Vector<double, 3>(1, 0, 0), M_PI / 2), true},
                    FrameCase{"oblique_rotation", Rotation(quill::Vector<double, 3>(0.3, -2, 0.7), 2.1), true},
                    FrameCase{"mirrored_axes", frame_t(0, 1, 0, 1, 0, 0, 0, 0, -1), true},
                    // unit columns, the second 1e-9 off perpendicular to the first
                    FrameCase{"skewed_by_1e-9", frame_t(1, std::sin(kSkew), 0, 0, std::cos(kSkew), 0, 0, 0, 1), false},
                    FrameCase{"scaled", frame_t(1.001, 0, 0, 0, 1.001, 0, 0, 0, 1.001), false},
                    FrameCase{"zero", frame_t(), false},
                    FrameCase{"not_a_number", frame_t(NAN, 0, 0, 0, 1, 0, 0, 0, 1), false}),
    [](const testing::TestParamInfo<FrameCase>& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so skewed_by_1e-9 becomes
        // skewed_by_1e_9. The cast is needed because isalnum is undefined for negative char
        // values.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// ---- make_slice --------------------------------------------------------------------------

class MakeSliceTest : public testing::Test
{
protected:
    // Runs before each test on a fresh props. The three values differ from one another, so a
    // mix-up among them in make_slice shows up in the checks on the parts.
    void SetUp() override
    {
        slicer::install_properties(props);
        props.set_prop<double>("gap_spacing", 2.5);
        props.set_prop<double>("gap_size", 0.05);
        props.set_prop<double>("min_point_spacing", 0.01);
    }

    prop_manager props;
};

TEST_F(MakeSliceTest, PassesTheGapAndPointSpacingsToThePartsAndNamesThem)
{
    // a plate with a hole beside a lone block, as a coarse CAD export gives
    const part_t::ring_list_t rings{Square(0, 0, 10), Square(2, 2, 3, true), Square(20, 0, 4)};
    const frame_t frame = Rotation(quill::Vector<double, 3>(0, 1, 0), M_PI / 2);
    const boost::shared_ptr<slice_t> slice = slicer::make_slice("Z", frame, 4, 1.25, rings, props);
    ASSERT_TRUE(slice);
    EXPECT_EQ(frame, slice->frame);
    EXPECT_EQ(4, slice->index);
    EXPECT_EQ(1.25, slice->depth);
    EXPECT_EQ(0.0, slice->station);
    // Three rings give two parts: the clockwise square from (2, 2) to (5, 5) lies inside the 10 by
    // 10 plate and becomes its hole, which is why the first part has two polygons.
    ASSERT_EQ(2u, slice->parts.size());
    EXPECT_EQ((std::vector<std::string>{"Z-4-1", "Z-4-2"}), Names(slice->parts));
    EXPECT_EQ(2u, slice->parts[0]->polygons.size());
    for (const auto& part : slice->parts) {
        EXPECT_EQ(2.5, part->gap_spacing);
        EXPECT_EQ(0.01, part->min_point_spacing);
        EXPECT_EQ(0.05, part->gaps.front());
    }
}

TEST_F(MakeSliceTest, OneRingGivesOnePartNamedLikeTheSlice)
{
    const boost::shared_ptr<slice_t> slice =
        slicer::make_slice("", frame_t::identity(), 9, 0, {Square(0, 0, 1)}, props);
    ASSERT_EQ(1u, slice->parts.size());
    EXPECT_EQ("9", slice->parts[0]->name);
}

TEST_F(MakeSliceTest, ASectionWithoutRingsGivesASliceWithoutParts)
{
    // Having no rings is no failure: the result is a real slice with its usual name, not a null
    // pointer.
    const boost::shared_ptr<slice_t> slice = slicer::make_slice("Y", frame_t::identity(), 1, 0, {}, props);
    EXPECT_TRUE(slice->parts.empty());
    EXPECT_EQ("Y-1", slice->name());
}

TEST_F(MakeSliceTest, ABadFrameMakesNoSlice)
{
    // The constructor's assertion passes through make_slice to the caller instead of turning into
    // a null result.
    EXPECT_THROW(slicer::make_slice("Z", frame_t(), 1, 0, {Square(0, 0, 1)}, props), quill::debug::assertion_error);
}

// A scan's section breaks into many islands: their names follow the order
// of the rings.
TEST_F(MakeSliceTest, ManyIslandsAreNumberedInRingOrder)
{
    part_t::ring_list_t rings;
    // Squares of side 1 placed 3 apart neither touch nor nest, so each ring becomes a part of its
    // own.
    for (int k = 0; k < 300; ++k) rings.push_back(Square(3.0 * k, 0, 1));
    const boost::shared_ptr<slice_t> slice = slicer::make_slice("Z", frame_t::identity(), 2, 0, rings, props);
    ASSERT_EQ(300u, slice->parts.size());
    for (int k = 0; k < 300; ++k) {
        EXPECT_EQ("Z-2-" + std::to_string(k + 1), slice->parts[k]->name);
        // Ties part k to ring k by position, not just by name. Whole numbers of this size are
        // exact in a double, so plain equality works.
        EXPECT_EQ(3.0 * k, slice->parts[k]->box.min[0]);
    }
}

// ---- vertices on a plane -----------------------------------------------------------------

struct OnPlaneCase
{
    const char* name;
    std::vector<quill::Vector<double, 3>> points;
    // A point on the plane, then its normal, which may have any length but zero.
    plane_t plane;
    bool on_plane;
};

class VerticesOnPlaneTest : public testing::TestWithParam<OnPlaneCase>
{
};

TEST_P(VerticesOnPlaneTest, AllWithinOneMillionthOfThePlane)
{
    const OnPlaneCase& c = GetParam();
    quill::TriMesh mesh;
    std::vector<int> ids;
    // The mesh gets vertices but no faces, since the test under check looks at positions only.
    for (const auto& p : c.points) ids.push_back(mesh.add_vertex(quill::to_ovec(p)).idx());
    EXPECT_EQ(c.on_plane, slicer::vertices_on_plane(mesh, ids, c.plane));
}

using V3 = quill::Vector<double, 3>;

// No vertices at all counts as on the plane. The limit is strict: 1e-6 fails and 0.99e-6 passes,
// and the sideways offset of (3, 4) plays no part. The distance is taken without sign, so -1e-5
// fails too. The tilted case is the plane x + y + z = 2, which holds all three points.
INSTANTIATE_TEST_SUITE_P(
    Planes, VerticesOnPlaneTest,
    testing::Values(
        OnPlaneCase{"none", {}, plane_t{V3(0, 0, 0), V3(0, 0, 1)}, true},
        OnPlaneCase{"square_in_the_plane",
                    {V3(0, 0, 2), V3(1, 0, 2), V3(1, 1, 2), V3(0, 1, 2)},
                    plane_t{V3(5, 5, 2), V3(0, 0, 1)},
                    true},
        OnPlaneCase{
            "exactly_one_millionth_off", {V3(0, 0, 0), V3(3, 4, 1e-6)}, plane_t{V3(0, 0, 0), V3(0, 0, 1)}, false},
        OnPlaneCase{
            "just_under_one_millionth", {V3(0, 0, 0), V3(3, 4, 0.99e-6)}, plane_t{V3(0, 0, 0), V3(0, 0, 1)}, true},
        OnPlaneCase{"below_the_plane", {V3(0, 0, -1e-5)}, plane_t{V3(0, 0, 0), V3(0, 0, 1)}, false},
        // a normal that is not of unit length measures the same
        OnPlaneCase{
            "long_tilted_normal", {V3(1, 1, 0), V3(0, 0, 2), V3(2, 0, 0)}, plane_t{V3(0, 2, 0), V3(10, 10, 10)}, true}),
    [](const testing::TestParamInfo<OnPlaneCase>& info) { return std::string(info.param.name); });

TEST(VerticesOnPlaneTest, TheTopOfACoarseBoxLiesOnItsPlaneTheRestDoesNot)
{
    quill::TriMesh box;
    make_cube(box, V3(0, 0, 0), V3(2, 2, 2), quill::OVec<unsigned char, 4>(255, 255, 255, 255));
    std::vector<int> top, all;
    for (const auto v : box.vertices()) {
        all.push_back(v.idx());
        if (box.point(v)[2] > 0.5) top.push_back(v.idx());
    }
    ASSERT_EQ(4u, top.size());
    // Fits a box of edge 2 centred on the origin, whose top is at z = 1.
    const plane_t lid{V3(0, 0, 1), V3(0, 0, 1)};
    EXPECT_TRUE(slicer::vertices_on_plane(box, top, lid));
    // The bottom vertices lie 2 below the lid, and a single vertex off the plane is enough for
    // false.
    EXPECT_FALSE(slicer::vertices_on_plane(box, all, lid));
}

TEST(VerticesOnPlaneTest, IdsThatAreNoVertexFailThePrecondition)
{
    quill::TriMesh mesh;
    mesh.add_vertex(quill::TriMesh::Point(0, 0, 0));
    const plane_t plane{V3(0, 0, 0), V3(0, 0, 1)};
    // The only vertex has id 0, so 1 is just past the end and -1 just before the start. Both must
    // throw, since a plain false would read as "not on the plane".
    EXPECT_THROW(slicer::vertices_on_plane(mesh, {1}, plane), quill::debug::assertion_error);
    EXPECT_THROW(slicer::vertices_on_plane(mesh, {-1}, plane), quill::debug::assertion_error);
}

}  // namespace
