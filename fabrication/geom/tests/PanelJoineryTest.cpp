// The panel joinery's settings and its cut shapes.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fab/common/prop_manager.h"
#include "fab/common/props.h"
#include "fab/panel/panel_joinery_properties.h"
#include "fab/panel/panel_joinery_shapes.h"

namespace {

using quillfab::panel_joinery::point2;

// Installs the joinery properties into an empty manager and compares the result with a
// hand-written table, so adding, renaming or re-defaulting a setting means editing the table and
// the expected count together. Group, unit and marked flag are checked along with the value.
TEST(PanelJoinerySettingsTest, TheTwentyEightSettingsWithTheirDefaults)
{
    quillfab::prop_manager props;
    quillfab::panel_joinery::install_properties(props);
    struct Row
    {
        const char* pName;
        // One column serves both kinds of setting; bBool decides whether it is read as a double
        // or, by comparison with 0, as a bool.
        double dDefault;  // bools as 0 / 1
        bool bBool;
        const char* pUnit;
        int nGroup;
        bool bMarked;
    };
    const Row vRows[] = {
        {"is_use_tick_radius", 0, true, "", 4, true},   {"perforate", 0, true, "", 4, false},
        {"full_perforate", 0, true, "", 4, false},      {"is_bw", 0, true, "", 2, true},
        {"is_label_angles", 0, true, "", 4, false},     {"seam_tick_spacing", 0.5, false, "in", 2, false},
        {"seam_tick_min_offset", 0.5, false, "in", 2, false}, {"seam_label_spacing", 0.5, false, "in", 2, false},
        {"seam_radius", 0.1, false, "in", 2, false},    {"seam_tooth_radius", 0.1, false, "in", 2, false},
        {"seam_outer_tooth_scale", 1.0, false, "", 2, false}, {"joint_spacing", 1.0, false, "in", 2, false},
        {"perforation_spacing", 0.5, false, "in", 2, true}, {"perforation_fraction", 0.45, false, "", 2, true},
        {"multitab_fraction", 0.45, false, "", 2, true}, {"tick_radius", 0.0625, false, "in", 4, true},
        {"hole_radius", 0.0625, false, "in", 2, false}, {"max_gap_fac", 0.6, false, "", 2, true},
        {"min_tick_height", 0.3, false, "in", 4, true}, {"min_tick_rad", 0.15, false, "in", 4, true},
        {"min_gap_pad", 0.1, false, "", 4, true},       {"label_scale", 1.0, false, "", 4, false},
        {"angle_label_scale", 1.0, false, "", 4, false}, {"gap_size", 0.0, false, "", 4, true},
        {"gap_spacing", 4.0, false, "", 4, true},       {"min_point_spacing", 0.0, false, "", 2, true},
        {"min_perforate_angle", 0.001, false, "", 2, true}, {"is_check_thinness", 0, true, "", 2, false},
    };
    // The table holds 28 distinct names, so this count together with the lookups below proves that
    // nothing beyond the table is installed.
    EXPECT_EQ(props.props.size(), 28u);
    for (const Row& row : vRows) {
        // ASSERT rather than EXPECT, because the next line dereferences the result of find, which
        // would be the end iterator for a missing name.
        ASSERT_TRUE(props.has_prop(row.pName)) << row.pName;
        const quillfab::base_prop& prop = *props.props.find(row.pName)->second;
        EXPECT_EQ(prop.unit, row.pUnit) << row.pName;
        EXPECT_EQ(prop.level, row.nGroup) << row.pName;
        EXPECT_EQ(prop.marked, row.bMarked) << row.pName;
        if (row.bBool) {
            EXPECT_EQ(props.get_value_of<bool>(row.pName), row.dDefault != 0) << row.pName;
        } else {
            // Exact comparison works even for values such as 0.45, since a default written as the
            // same double literal has the same bits.
            EXPECT_EQ(props.get_value_of<double>(row.pName), row.dDefault) << row.pName;
        }
    }
    EXPECT_FALSE(props.has_prop("kerf"));
    EXPECT_FALSE(props.has_prop("stock_depth"));
    for (const char* pName : {"perforation_fraction", "multitab_fraction"}) {
        // The cast to a reference throws std::bad_cast if the setting is not held as a double,
        // which also fails the test.
        const auto& prop = dynamic_cast<const quillfab::prop_t<double>&>(*props.props.find(pName)->second);
        // Both limits must be present before they are dereferenced; the two fractions are bounded
        // to 0 to 1.
        ASSERT_TRUE(prop.min && prop.max) << pName;
        EXPECT_EQ(*prop.min, 0.0);
        EXPECT_EQ(*prop.max, 1.0);
    }
    const std::string sHelp = props.props.find("is_check_thinness")->second->help;
    EXPECT_EQ(sHelp, "boolean for checking and visualizing areas of parts that are\nvery thin and may break easily or "
                     "have weak structural \nstability when built");
}

// Takes corners 0 and 1 as the two ends of one long side, and looks only at x, so it suits only
// segments lying along the x axis.
double Centre(const quillfab::panel_joinery::polygon2& dash)
{
    return (dash[0].x() + dash[1].x()) / 2;
}

TEST(PanelJoineryShapesTest, PerforationDashesAreCentredInPeriodsCentredOnTheSegment)
{
    const point2 a(0, 0);
    const point2 b(2.2, 0);
    const auto vDashes = quillfab::panel_joinery::perforation_dashes(a, b, 1.0, 0.45, 0.02, false);
    ASSERT_EQ(vDashes.size(), 3u);
    // Three periods of 1.0 centred on the middle, 1.1, span -0.4 to 2.6, which puts their centres
    // at 0.1, 1.1 and 2.1.
    const double vCentres[] = {0.1, 1.1, 2.1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(Centre(vDashes[i]), vCentres[i], 1e-12) << i;
        EXPECT_NEAR(vDashes[i][1].x() - vDashes[i][0].x(), 0.45, 1e-12);
        EXPECT_NEAR(vDashes[i][2].y() - vDashes[i][1].y(), 0.02, 1e-15);  // the width
    }
    const auto vEnds = quillfab::panel_joinery::perforation_dashes(a, b, 1.0, 0.45, 0.02, true);
    // Without ends the first dash would start at 0.1 - 0.225 = -0.125 and the last would stop at
    // 2.325. With ends they must meet the segment's end points exactly, hence no tolerance.
    EXPECT_EQ(vEnds.front()[0].x(), 0.0);
    EXPECT_EQ(vEnds.back()[1].x(), 2.2);

    // Shorter than the spacing: one dash in the middle, or all of it with ends.
    const auto vShort = quillfab::panel_joinery::perforation_dashes(a, point2(0.4, 0), 1.0, 0.5, 0.02, false);
    ASSERT_EQ(vShort.size(), 1u);
    EXPECT_NEAR(Centre(vShort[0]), 0.2, 1e-12);
    const auto vShortEnds = quillfab::panel_joinery::perforation_dashes(a, point2(0.4, 0), 1.0, 0.5, 0.02, true);
    EXPECT_EQ(vShortEnds[0][0].x(), 0.0);
    EXPECT_EQ(vShortEnds[0][1].x(), 0.4);

    // Along a fold the dashes run 1 % of the spacing past its ends.
    const auto vAlong = quillfab::panel_joinery::perforation_along({a, b}, 1.0, 0.45, 0.02);
    EXPECT_NEAR(vAlong.front()[0].x(), -0.01, 1e-12);
    EXPECT_NEAR(vAlong.back()[1].x(), 2.21, 1e-12);
    // A zero spacing gives one dash instead of dividing by zero.
    EXPECT_EQ(quillfab::panel_joinery::perforation_dashes(a, b, 0.0, 0.45, 0.02, true).size(), 1u);
}

TEST(PanelJoineryShapesTest, RectanglesHolesAndCloseRingPoints)
{
    // A segment of zero length still yields four corners, laid out as if it ran along x. The last
    // argument is a half width: 0.5 gives y from 0.5 to 1.5, unlike the full width passed to
    // perforation_dashes.
    const auto rect = quillfab::panel_joinery::segment_rect(point2(1, 1), point2(1, 1), 0.5);
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_EQ(rect[0], point2(1, 0.5));
    EXPECT_EQ(rect[1], point2(1, 0.5));
    EXPECT_EQ(rect[2], point2(1, 1.5));
    EXPECT_EQ(rect[3], point2(1, 1.5));

    const auto ring = quillfab::panel_joinery::circle_polygon(point2(2, 3), 1.0, 8);
    // Eight sides give two points each, so shared corners appear twice until remove_close_points
    // reduces them to 8 corners plus the closing point, 9 in all.
    ASSERT_EQ(ring.size(), 16u);
    // The polygon is drawn around the circle, so its corners lie at radius / cos(pi / 8), about
    // 1.082, rather than at 1.0.
    const double big = 1.0 / std::cos(M_PI / 8);
    EXPECT_NEAR(ring[0].x(), 2.0, 1e-12);
    EXPECT_NEAR(ring[0].y(), 3.0 + big, 1e-12);
    EXPECT_GT(ring[1].x(), 2.0);  // clockwise from the top
    const auto kept = quillfab::panel_joinery::remove_close_points(ring);
    ASSERT_EQ(kept.size(), 9u);
    EXPECT_EQ(kept.front(), kept.back());  // the closing point differs from the one before it
    // The inscribed circle touches every side's middle.
    for (size_t i = 0; i + 1 < kept.size(); ++i) {
        const point2 middle = (kept[i] + kept[i + 1]) / 2.0;
        EXPECT_NEAR((middle - point2(2, 3)).length(), 1.0, 1e-12);
    }
    EXPECT_TRUE(quillfab::panel_joinery::remove_close_points({}).empty());
}

}  // namespace
