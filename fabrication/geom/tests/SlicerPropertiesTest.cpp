// The slicer's settings as install_properties registers them, checked
// against the table of keys, kinds, defaults, units, bounds, levels and help
// texts the slicer and its callers rely on.

#include "fab/slicer/properties.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fab/common/prop_manager.h"

using namespace quillfab;

namespace {

// Selects the C++ type through which a setting is read and written, so it must agree with the type
// the setting was registered with. A new kind needs a case both in See and in the switch of
// EverySettingReportsItsChanges.
enum Kind
{
    kBool,
    kDouble,
    kInt,
    kVec3,
    kDoubles,
    kPoints,
    kStrings,
    // Read and written as std::string, but the registered object is an enum_prop_t that also holds
    // the allowed choices.
    kChoice
};

// One expected setting. Defaults and bounds are kept as text so that numbers, infinity, vectors
// and absent bounds can share one table and be compared in one way.
struct PropRow
{
    const char* key;
    Kind kind;
    const char* initial;  // the default as text: "%g" numbers, "(x, y, z)", "empty"
    const char* unit;
    // An empty string and "0" differ: the first expects no bound at all, the second a bound at
    // zero. See reports no bounds for kBool, kVec3 and kChoice, so rows of those kinds leave both
    // columns empty.
    const char* min;  // "" when not set
    const char* max;
    int level;
    bool marked;
    const char* help;
};

// Two tests walk this table, one comparing each row with the registered setting and one writing to
// each setting. The order of rows has no effect, since settings are looked up by key. A newly
// registered setting needs a row here and a higher total in AFreshManagerHoldsExactlyTheTable.
const PropRow kRows[] = {
    {"is_check_thinness", kBool, "false", "", "", "", 2, false,
     "boolean for checking and visualizing areas of parts that are\nvery thin and may break easily or have weak "
     "structural \nstability when built"},
    {"is_waffle", kBool, "false", "", "", "", 2, false, "enable two-axis waffled slicing"},
    {"is_outline", kBool, "true", "", "", "", 4, false,
     "create outlines of adjoining smaller part on the part that\npreceeds it as a visual cue for assembly"},
    {"is_label_parts", kBool, "true", "", "", "", 4, false, "label parts with part numbers in output"},
    {"split_large_parts", kBool, "false", "", "", "", 2, true,
     "split parts and create joinery if a part will\nnot fit in the given stock dimensions"},
    {"min_point_spacing", kDouble, "0.002", "in", "", "", 2, true,
     "merge polygon points closer than this while printing"},
    {"biscuit_gap_size", kDouble, "0.025", "in", "", "", 4, true,
     "spacing for small gaps in vector outlines\nfor the biscuit output"},
    {"filter_area", kDouble, "0.125", "in", "", "", 2, false,
     "minimum area specifying whether a part is too small for\nconstruction standards; visualized as transparent "
     "in\n3d and highlighted in red in part layout"},
    {"slice_depth", kDouble, "0.15", "in", "", "", 2, false,
     "distance between two slices; in 1d, hard linked\nto stock depth, but sets spacing in waffle independent\nof "
     "stock depth"},
    {"waffle_depth", kDouble, "inf", "in", "", "inf", 2, true,
     "distance between two slices in the waffle dimension;\ndefaulted to slice depth unless specified.\nDoes nothing "
     "for radial, which is determined by\n number of radial slices."},
    {"slice_offset", kDouble, "0", "in", "-1000", "", 2, false,
     "offset along the slice axis;\nif no waffle offset specified, determines offset\non both axes"},
    {"waffle_offset", kDouble, "inf", "in", "-1000", "inf", 2, true,
     "defaulted to slice_offset;\nwhen specified, independent offset along secondary waffle axis"},
    {"slice_normal", kVec3, "(0, 0, 1)", "", "", "", 0, true,
     "3d vector property specifying the slice plane normal;\nlinked in a perpendicular frame relation to slice up"},
    {"slice_up", kVec3, "(0, 1, 0)", "", "", "", 0, true,
     "3d vector property specifying the slice plane up-vector;\nlinked in a perpendicular frame relation to slice "
     "normal"},
    {"radial_slices", kInt, "0", "", "", "", 2, false,
     "determines number of radial slices; 0 indicates\nstandard non-radial waffle (is_waffle must be selected to use)"},
    {"radial_offset", kDouble, "0", "rad", "", "", 2, false, "slice offset in radians about the radial axis"},
    {"radial_center", kVec3, "(0, 0, 0)", "", "", "", 2, false,
     "initializing point for the radial axis ray\n(which propogates along slice_normal)"},
    {"biscuit", kBool, "true", "", "", "", 3, true,
     "whether to add registration holes (biscuits) to allow aligning adjacent parts"},
    {"biscuit_diameter", kDouble, "0.045", "in", "0", "", 3, true,
     "diameter of biscuits, which join two adjacent slices like pins"},
    {"kerf", kDouble, "0.002", "in", "0", "", 3, false,
     "full width of the cutting tool;\nall outputs are adjusted to accomodate"},
    {"max_label_size", kDouble, "0", "in", "0", "", 4, false, "grow labels to this size if nonzero"},
    {"stock_width", kDouble, "48", "in", "0", "", 3, false,
     "width of each piece of stock out of which the parts will be cut"},
    {"stock_height", kDouble, "24", "in", "0", "", 3, false,
     "height of each piece of stock out of which the parts will be cut"},
    {"stock_depth", kDouble, "0.155", "in", "0", "", 3, false,
     "depth of each piece of stock out of which the parts will be cut;\nmajor determining property for determination "
     "of slices"},
    {"gap_size", kDouble, "0", "in", "0", "", 4, true,
     "size of the small gaps in the vector output;\nuseful to ensure parts don't fall out of the sheet of stock"},
    {"gap_spacing", kDouble, "4", "in", "", "", 4, true, "spacing between the small gaps in cut file output"},
    {"max_connector_size", kDouble, "0.5", "in", "", "", 2, true,
     "largest allowable size of joins that connect large parts that have been split\n(due to exceeding stock size)"},
    {"depths1", kDoubles, "empty", "", "", "", 2, true,
     "list of depths to slice at along the first axis (overrides slice-depth)"},
    {"depths2", kDoubles, "empty", "", "", "", 2, true,
     "list of depths to slice at along the second axis (overrides waffle-depth)"},
    {"spline_points", kPoints, "empty", "", "", "", 1, false,
     "control points of a spline used to determine slices along the second axis (the spline is in the plane of the "
     "first axis)"},
    {"dowel_points", kPoints, "empty", "", "", "", 1, false, "user directed dowel points"},
    {"auto_scale_spline", kBool, "true", "", "", "", 2, true,
     "ensure that the spline points scale when\n the scale of the model is changed"},
    {"auto_dowel_points", kPoints, "empty", "", "", "", 1, false, "list of suggested dowel points to user"},
    {"notch_smooth_factor", kDouble, "0", "", "0", "", 2, true,
     "how much larger than the stock_width are the angled notch mouths?"},
    {"notch_smooth_angle", kDouble, "45", "", "0", "", 2, true, "angle (in degrees) used to create the notch mouths"},
    {"dogbone_angle", kDouble, "45", "", "0", "90", 2, true,
     "which way to move the cutting tool to cut notch corners with large kerf"},
    {"dogbone_length", kDouble, "0", "", "0", "", 2, true,
     "how far to move the cutting to cut notch corners with large kerf (multiple of kerf)"},
    {"layout_algorithm", kChoice, "simple", "", "", "", 3, false,
     "which algorithm to use to nest parts on pages of stock"},
    {"symmetric", kBool, "false", "", "", "", 2, false, "ensure mesh is symmetric around the slice plane"},
    {"scale_search_tolerance", kDouble, "0.001", "", "", "", 2, true,
     "relative tolerance to use when searching for the scale that fits on a given number of pages"},
    {"scale_search_iterations", kInt, "30", "", "", "", 2, true,
     "maximum number of iterations to perform when searching for the scale that fits on a given number of pages"},
    {"flipped_parts", kStrings, "empty", "", "", "", 1, false, ""},
    {"dowel_diameter", kDouble, "0.25", "", "", "", 2, true, "diameter of dowels, if we're doing doweling"},
    {"dowel_area_tolerance", kDouble, "1.1", "", "", "", 2, true,
     "multiplier by area of dowel by which a part is determined to be too small to fit the dowel"},
    {"dowel_border_tolerance", kDouble, "0.01", "in", "", "", 2, true,
     "minimum offset a dowel is placed from the edge"},
    {"do_dowels", kBool, "false", "", "", "", 2, true, "find dowels instead of standard biscuits to connect parts"},
    {"dowel_sides", kInt, "16", "", "", "", 2, true, "the number of sides of the dowel (4, 6 or 16)"},
    // the physics layout's settings, added right after layout_algorithm
    {"layout_slow_threshold", kDouble, "0.01", "", "", "", 3, true,
     "in physics-based layout, speed threshold for when a body should be frozen"},
    {"layout_slow_angular_threshold", kDouble, "0.01", "", "", "", 3, true,
     "in physics-based layout, angular speed threshold for when a body should be frozen"},
    {"layout_slow_count", kInt, "10", "", "", "", 3, true,
     "in physics-based layout, number of steps an object has to be slow before it is frozen"},
    {"layout_offset", kDouble, "0.005", "", "", "", 3, true,
     "in physics-based layout, amount to expand each polygon in the convex decomposition"},
    {"layout_steps_per_frame", kInt, "20", "", "", "", 3, true,
     "in physics-based layout, number of simulation steps to take between exporting a visualization frame"},
    {"overlap_threshold", kDouble, "1e-06", "", "", "", 3, true, "area threshold for which to count overlaps."},
    // the cutter that notches, dowels and their reliefs read
    {"tool_diameter", kDouble, "0", "in", "0", "", 3, false,
     "diameter of the cutting tool; inside corners of holes and notches get reliefs\nfor it when nonzero"},
};

// Formats with six significant digits and no trailing zeros, which fixes how numbers must be
// spelled in the table: 0.155 gives "0.155", -1000 gives "-1000", 0.000001 gives "1e-06" and
// infinity gives "inf". Values that differ beyond the sixth digit come out as the same text.
std::string Number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

// A null pointer means that the bound is not set and becomes the empty string, matching the table.
// The pointer is taken by reference because a unique_ptr cannot be copied.
template <class T>
std::string Bound(const std::unique_ptr<T>& b)
{
    return b ? Number(static_cast<double>(*b)) : std::string();
}

// What the test reads of a registered property, in the table's terms.
struct Seen
{
    std::string initial, min, max;
    // Starts as false so that a Seen nobody filled in fails the check for a fresh manager.
    bool value_is_default = false;
};

// Serves double and int alike: the conversion to double lets an int default of 30 go through
// Number and come out as "30".
template <class T>
Seen SeeNumber(const prop_manager& props, const char* key)
{
    const auto prop = props.get_prop<T>(key);
    // Plain equality also works for the settings whose default is infinity, because infinity
    // compares equal to itself.
    return Seen{Number(static_cast<double>(prop->default_value)), Bound(prop->min), Bound(prop->max),
                prop->value == prop->default_value};
}

// Does not print the contents of a list. The list rows in the table expect "empty", so a default
// with any element reads as "items" and fails, and a bound that is present reads as "set" where
// the table has an empty string.
template <class T>
Seen SeeList(const prop_manager& props, const char* key)
{
    const auto prop = props.get_prop<T>(key);
    return Seen{prop->default_value.empty() ? "empty" : "items", prop->min ? "set" : "", prop->max ? "set" : "",
                prop->value == prop->default_value};
}

// Turns the run-time kind of a row into the compile-time type that get_prop needs, then reduces
// the typed property to text. Fields that do not depend on the value type, such as unit and help,
// are left to the caller, who reads them from base_prop.
Seen See(const prop_manager& props, const PropRow& row)
{
    switch (row.kind) {
    case kBool: {
        const auto prop = props.get_prop<bool>(row.key);
        return Seen{prop->default_value ? "true" : "false", "", "", prop->value == prop->default_value};
    }
    case kDouble:
        return SeeNumber<double>(props, row.key);
    case kInt:
        return SeeNumber<int>(props, row.key);
    case kVec3: {
        const auto prop = props.get_prop<quill::Vector<double, 3>>(row.key);
        const auto& v = prop->default_value;
        // The separators must match the table exactly, as in "(0, 0, 1)" with a space after each
        // comma.
        return Seen{"(" + Number(v[0]) + ", " + Number(v[1]) + ", " + Number(v[2]) + ")", "", "",
                    prop->value == prop->default_value};
    }
    case kDoubles:
        return SeeList<std::vector<double>>(props, row.key);
    case kPoints:
        return SeeList<std::vector<quill::Vector<double, 2>>>(props, row.key);
    case kStrings:
        return SeeList<std::vector<std::string>>(props, row.key);
    case kChoice: {
        const auto prop = props.get_prop<std::string>(row.key);
        // The default is already text and is compared as it stands, without quotes.
        return Seen{prop->default_value, "", "", prop->value == prop->default_value};
    }
    }
    // Each enumerator returns from its own case, so control arrives here only with a value outside
    // the enumeration. The empty result then fails the comparison, as value_is_default is false.
    return Seen{};
}

// GoogleTest builds a new fixture object for each test, so a value set in one test cannot reach
// the next, and each body starts with the settings just installed.
class SlicerPropertiesTest : public testing::Test
{
protected:
    void SetUp() override { slicer::install_properties(props); }

    prop_manager props;
};

TEST_F(SlicerPropertiesTest, AFreshManagerHoldsExactlyTheTable)
{
    std::set<std::string> expected;
    for (const PropRow& row : kRows) {
        // Adds the key to the message of a failure inside the loop; without it a mismatch would
        // not tell which row it belongs to.
        SCOPED_TRACE(row.key);
        expected.insert(row.key);
        // This has to stop the test when the key is missing, because the lookups below rely on the
        // entry being there.
        ASSERT_TRUE(props.has_prop(row.key));
        const base_prop& prop = *props.props.at(row.key);
        const Seen seen = See(props, row);
        // One side of these text comparisons is a std::string, so characters are compared. Two
        // const char* operands would compare addresses.
        EXPECT_EQ(row.initial, seen.initial);
        EXPECT_TRUE(seen.value_is_default);
        EXPECT_EQ(row.min, seen.min);
        EXPECT_EQ(row.max, seen.max);
        EXPECT_EQ(row.unit, prop.unit);
        EXPECT_EQ(row.help, prop.help);
        EXPECT_EQ(row.level, prop.level);
        EXPECT_EQ(row.marked, prop.marked);
        // Checks both directions at once: slice_depth must be automatic, and a setting with
        // another key must not be.
        EXPECT_EQ(std::string(row.key) == "slice_depth", prop.is_auto);
    }
    std::set<std::string> registered;
    for (const auto& entry : props.props) registered.insert(entry.first);
    // The loop above can only find rows that lack a setting. Comparing the two key sets also finds
    // a registered setting that has no row.
    EXPECT_EQ(expected, registered);
    // The terms follow the groups of the table: 47 general settings, 6 of the physics layout and 1
    // for the tool diameter, 54 in all.
    EXPECT_EQ(47u + 6u + 1u, registered.size());
}

// Writes to each setting a value that differs from its default and lies within its bounds, so that
// the write is a real change and is stored as given.
TEST_F(SlicerPropertiesTest, EverySettingReportsItsChanges)
{
    for (const PropRow& row : kRows) {
        SCOPED_TRACE(row.key);
        // Cleared for each row so that the count below can come only from the write of this row.
        props.changed_props.clear();
        switch (row.kind) {
        case kBool:
            // A fixed value would match the default of some switches, since both true and false
            // occur, so the current value is inverted.
            props.set_prop<bool>(row.key, !props.get_value_of<bool>(row.key));
            break;
        case kDouble:
            // No double row has 12.5 as its default, and it fits the bounds that are set,
            // including the narrowest range, 0 to 90 for dogbone_angle.
            props.set_prop<double>(row.key, 12.5);
            break;
        case kInt:
            // The int defaults are 0, 30, 16, 10 and 20, so 7 is a change for each of them.
            props.set_prop<int>(row.key, 7);
            break;
        case kVec3:
            props.set_prop<quill::Vector<double, 3>>(row.key, quill::Vector<double, 3>(0.5, 0.25, 2));
            break;
        case kDoubles:
            props.set_prop<std::vector<double>>(row.key, {1.5});
            break;
        case kPoints:
            props.set_prop<std::vector<quill::Vector<double, 2>>>(row.key, {quill::Vector<double, 2>(1, 2)});
            break;
        case kStrings:
            props.set_prop<std::vector<std::string>>(row.key, {"3"});
            break;
        case kChoice:
            // Must be the other accepted choice. A refused word leaves the old value in place, as
            // LayoutAlgorithmRefusesOtherChoices shows.
            props.set_prop<std::string>(row.key, "advanced");
            break;
        }
        // Looks for the key of this row alone, so a write that also records another key would
        // still pass.
        EXPECT_EQ(1u, props.changed_props.count(row.key));
    }
}

TEST_F(SlicerPropertiesTest, StepsAndExtrasAsListed)
{
    EXPECT_EQ(0.01, props.get_prop<double>("gap_size")->step);
    EXPECT_EQ(0.01, props.get_prop<double>("slice_depth")->auto_factor);
    // The choices belong to enum_prop_t and not to the base type in the map, hence the downcast.
    // It gives null if the setting was registered as another type, which the assertion catches
    // before choices is read.
    const auto choice = boost::dynamic_pointer_cast<enum_prop_t>(props.props.at("layout_algorithm"));
    ASSERT_TRUE(choice);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // separate macro arguments.
    EXPECT_EQ((std::set<std::string>{"simple", "advanced"}), choice->choices);
}

// Infinity stands for "not given" in these two settings. Reading them must return infinity itself
// and not the slice depth or slice offset named in their help texts, so code that wants such a
// fallback has to apply it after reading.
TEST_F(SlicerPropertiesTest, NotSetWaffleValuesReadAsInfinity)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(std::numeric_limits<double>::infinity(), props.get_value_of<double>("waffle_depth"));
    EXPECT_EQ(std::numeric_limits<double>::infinity(), props.get_value_of<double>("waffle_offset"));
    // Captured output must be empty, so reading an unset value may not print a message either.
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// A value to write and the value expected back. The two are equal where the input lies within the
// bounds or no bound applies.
struct ClampCase
{
    const char* key;
    double set;
    double stored;
};

// Takes the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class SlicerPropertyClampTest : public SlicerPropertiesTest, public testing::WithParamInterface<ClampCase>
{
};

TEST_P(SlicerPropertyClampTest, StoresTheValueWithinItsBounds)
{
    const ClampCase& c = GetParam();
    props.set_prop<double>(c.key, c.set);
    // Exact comparison is right here: a value outside is replaced by the bound itself, so -5000
    // becomes -1000 and 120 becomes 90, while 30 comes back untouched.
    EXPECT_EQ(c.stored, props.get_value_of<double>(c.key));
}

// Covers values beyond a bound, values inside and settings without one. The gap_spacing of -4
// survives because that setting has no minimum, and waffle_depth takes both 1e300 and infinity
// because its maximum is infinity.
INSTANTIATE_TEST_SUITE_P(Bounds, SlicerPropertyClampTest,
                         testing::Values(ClampCase{"slice_offset", -5000, -1000},
                                         ClampCase{"slice_offset", -999.5, -999.5},
                                         ClampCase{"waffle_offset", -5000, -1000}, ClampCase{"dogbone_angle", 120, 90},
                                         ClampCase{"dogbone_angle", -3, 0}, ClampCase{"dogbone_angle", 30, 30},
                                         ClampCase{"stock_width", -48, 0}, ClampCase{"stock_height", -1, 0},
                                         ClampCase{"stock_depth", -0.155, 0}, ClampCase{"kerf", -0.01, 0},
                                         ClampCase{"biscuit_diameter", -0.045, 0}, ClampCase{"max_label_size", -2, 0},
                                         ClampCase{"gap_size", -0.5, 0}, ClampCase{"tool_diameter", -0.125, 0},
                                         ClampCase{"notch_smooth_angle", -45, 0},
                                         // no bound: an offset of a large CAD export stays as given
                                         ClampCase{"gap_spacing", -4, -4}, ClampCase{"waffle_depth", 1e300, 1e300},
                                         ClampCase{"waffle_depth", std::numeric_limits<double>::infinity(),
                                                   std::numeric_limits<double>::infinity()}),
                         [](const testing::TestParamInfo<ClampCase>& info) {
                             // The key alone would repeat, as slice_offset appears twice, and test
                             // names must be unique. Adding the index gives slice_offset_0 and
                             // slice_offset_1.
                             std::string name = std::string(info.param.key) + "_" + std::to_string(info.index);
                             return name;
                         });

// SetUp has already installed the settings once, so the call in the body is the second one on the
// same manager.
TEST_F(SlicerPropertiesTest, ASecondInstallationPrintsNothingAndKeepsTheValues)
{
    // Both values are moved off their defaults of 0 and "simple"; otherwise a second installation
    // that reset them would go unnoticed.
    props.set_prop<double>("slice_offset", 3.0);
    props.set_prop<std::string>("layout_algorithm", "advanced");
    const size_t count = props.props.size();
    testing::internal::CaptureStdout();
    slicer::install_properties(props);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(count, props.props.size());
    EXPECT_EQ(3.0, props.get_value_of<double>("slice_offset"));
    EXPECT_EQ("advanced", props.get_value_of<std::string>("layout_algorithm"));
    // The limits must survive as well as the values, or later writes would no longer be clamped.
    EXPECT_EQ(-1000.0, *props.get_prop<double>("slice_offset")->min);
}

TEST_F(SlicerPropertiesTest, TheJoineryFindsTheToolDiameter)
{
    // The capture spans both reads and the write, so a complaint printed by any of them fails the
    // last check.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0.0, props.get_value_of<double>("tool_diameter"));
    props.set_prop<double>("tool_diameter", 0.125);
    EXPECT_EQ(0.125, props.get_value_of<double>("tool_diameter"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// A word outside the choices is neither stored nor thrown as an error here: something is printed
// and the earlier value stays.
TEST_F(SlicerPropertiesTest, LayoutAlgorithmRefusesOtherChoices)
{
    testing::internal::CaptureStdout();
    props.set_prop<std::string>("layout_algorithm", "fancy");
    const std::string said = testing::internal::GetCapturedStdout();
    // Checks that a message appears without fixing its wording.
    EXPECT_FALSE(said.empty());
    EXPECT_EQ("simple", props.get_value_of<std::string>("layout_algorithm"));
}

TEST_F(SlicerPropertiesTest, SliceDepthFollowsTheScaleUntilAnArgumentSetsIt)
{
    // The automatic value is the argument times auto_factor, here 20 * 0.01 = 0.2.
    // EXPECT_DOUBLE_EQ leaves room for the rounding of that product.
    props.set_props_auto(20);
    EXPECT_DOUBLE_EQ(0.2, props.get_value_of<double>("slice_depth"));
    // The stock depth and the kerf are not marked automatic, so they keep their defaults at any
    // scale.
    EXPECT_EQ(0.155, props.get_value_of<double>("stock_depth"));
    EXPECT_EQ(0.002, props.get_value_of<double>("kerf"));

    std::vector<const char*> args{"-slice_depth", "0.3"};
    auto begin = args.begin();
    EXPECT_EQ(1, props.parse_args(begin, args.end()));
    // Giving the value as an argument must also clear the automatic mark. This is what protects
    // the value in the next step.
    EXPECT_FALSE(props.get_prop<double>("slice_depth")->is_auto);
    // Had slice_depth still been automatic, this call would make it 50 * 0.01 = 0.5 and overwrite
    // the 0.3 from the argument.
    props.set_props_auto(50);
    EXPECT_EQ(0.3, props.get_value_of<double>("slice_depth"));
}

}  // namespace
