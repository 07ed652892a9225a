// The texts of the slicer's error records, and that errors keep neither the
// slices nor the parts they refer to alive.

#include "fab/slicer/slicer_errors.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "fab/slicer/slice.h"

using namespace quillfab;
using namespace quillfab::slicer;

namespace {

using point = quill::Vector<double, 2>;

// Callers vary just the name, which the text for multiple components prints inside its brackets,
// as in [A:1,A:2].
boost::shared_ptr<part_t> Part(const std::string& name)
{
    boost::shared_ptr<part_t> part(new part_t(4, 0.002));
    part->name = name;
    return part;
}

// The slice holds no parts; its index is the number that the multiple notches text prints. The
// caller receives the sole owner, so a slice made inside an argument list dies at the end of that
// expression unless something else takes ownership.
boost::shared_ptr<slice_t> Slice(int index)
{
    return boost::shared_ptr<slice_t>(new slice_t("Z", slice_t::frame_t::identity(), index, 0, {}));
}

// A case carries a factory instead of a finished record, so the record is built in the test body.
// Whatever the factory made for the call and did not hand to an owner is gone before the text is
// read.
struct TextCase
{
    const char* name;
    // The lambdas return pointers to different record types; std::function converts them to the
    // common base, so str() is reached through error_t as other code would reach it.
    std::function<boost::shared_ptr<quillfab::error_t>()> make;
    std::string text;
};

class SlicerErrorTextTest : public testing::TestWithParam<TextCase>
{
};

TEST_P(SlicerErrorTextTest, Says)
{
    const TextCase& c = GetParam();
    // The returned pointer lives to the end of this full expression, so the record itself is still
    // there while str() runs, even though the lambda's own temporaries are not.
    EXPECT_EQ(c.text, c.make()->str());
}

// Held while the error texts are read, as the pipeline holds its slices.
const boost::shared_ptr<slice_t> kSlice7 = Slice(7);
// These coordinates appear in none of the expected texts; the records merely carry them in points.
const std::vector<point> kStretch{point(0, 1), point(0, 2)};
// There is no space after the equals sign because each component brings its own leading space. Two
// components give " [A:1,A:2] [B]", and an empty list leaves this prefix alone.
const std::string kComponents = "parts fall into multiple connected components; model will fall apart\ncomponents =";

// The name of a case becomes part of the test's name, so it must be unique in this list and use
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, SlicerErrorTextTest,
    testing::Values(
        TextCase{"exceptional",
                 [] { return boost::make_shared<exceptional_error_t>("notching error", std::runtime_error("x")); },
                 "notching error: x"},
        TextCase{"exceptional_empty_what",
                 [] { return boost::make_shared<exceptional_error_t>("slicing error", std::runtime_error("")); },
                 "slicing error: "},
        TextCase{"part_too_small", [] { return boost::make_shared<part_too_small_error_t>(); },
                 "part is smaller than filter area."},
        TextCase{"notch_intersects_hole",
                 [] { return boost::make_shared<notch_intersects_hole_error_t>(kSlice7, kStretch); },
                 "notch intersects hole in part"},
        TextCase{"multiple_notches",
                 [] { return boost::make_shared<multiple_notches_error_t>(kSlice7, Part("Y-2"), kStretch); },
                 "multiple notches against slice 7"},
        TextCase{"multiple_notches_slice_gone",
                 [] { return boost::make_shared<multiple_notches_error_t>(Slice(-3), nullptr, kStretch); },
                 // the slice made for the call is gone when the text is read
                 "multiple notches against a slice that no longer exists"},
        TextCase{"two_spline_parts", [] { return boost::make_shared<two_spline_parts_intersect_t>(kSlice7, kStretch); },
                 "two spline parts intersect (notching occurs only between spline parts and non-spline parts)"},
        TextCase{"two_components",
                 [] {
                     // Each inner list is one component. No owner outside the record keeps these
                     // parts once the lambda returns, yet their names must still show in the text.
                     return boost::make_shared<multiple_components_error_t>(
                         std::vector<part_list_t>{{Part("A:1"), Part("A:2")}, {Part("B")}});
                 },
                 kComponents + " [A:1,A:2] [B]"},
        TextCase{"one_part",
                 [] { return boost::make_shared<multiple_components_error_t>(std::vector<part_list_t>{{Part("3")}}); },
                 kComponents + " [3]"},
        TextCase{"no_components",
                 [] { return boost::make_shared<multiple_components_error_t>(std::vector<part_list_t>{}); },
                 kComponents}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(SlicerErrorTest, ErrorsOnPartsKeepTheirSlicesAndPartsOnlyWeakly)
{
    boost::shared_ptr<slice_t> slice = Slice(4);
    boost::shared_ptr<part_t> other = Part("Y-1");
    // Weak pointers watch the objects without counting as owners, so they cannot themselves keep
    // the slice or the part alive.
    const boost::weak_ptr<slice_t> watched_slice = slice;
    const boost::weak_ptr<part_t> watched_part = other;
    // The error must outlive the two resets below. Were it destroyed first, it would release any
    // ownership it had and the expiry checks would prove nothing.
    multiple_notches_error_t error(slice, other, kStretch);
    EXPECT_EQ("multiple notches against slice 4", error.str());
    slice.reset();
    other.reset();
    // A weak pointer expires when the last shared owner goes, so a strong reference kept inside
    // the error would make this fail.
    EXPECT_TRUE(watched_slice.expired());
    EXPECT_TRUE(watched_part.expired());
    // The coordinates remain readable from the error after the slice and part have been destroyed.
    EXPECT_EQ(kStretch, error.points);
}

TEST(SlicerErrorTest, TooManyPagesIsAnExceptionAndNoErrorRecord)
{
    // EXPECT_THROW accepts a type derived from the one named, so this holds for handlers that
    // catch std::exception.
    EXPECT_THROW(throw too_many_pages_t(), std::exception);
    static_assert(!std::is_base_of<quillfab::error_t, too_many_pages_t>::value, "a control signal, not a record");
}

}  // namespace
