// The grid map's cell counts and centred grid box as a table of boxes, its
// refusal of spacings that make no grid, and the wrapped exception's text.

#include "fab/basics/exceptional_error.h"
#include "fab/basics/grid_map.h"

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "quill/Debug.h"

using namespace quillfab;

namespace {

using v2 = quill::Vector<double, 2>;

box_t<2> Box(v2 min, v2 max)
{
    box_t<2> b;
    b.min = min;
    b.max = max;
    return b;
}

// One row of the table: covered is the box handed to the grid map, while nx, ny, min and max are
// what it must answer. A grid box has to hold whole cells, so it can be larger than covered but
// keeps its centre.
struct GridCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    box_t<2> covered;
    double spacing;
    int nx, ny;
    v2 min, max;
};

class GridMapTest : public testing::TestWithParam<GridCase>
{
};

TEST_P(GridMapTest, CountsCoverTheBoxAroundItsCentre)
{
    const GridCase& c = GetParam();
    const grid_map_t<2> grid(c.spacing, c.covered);
    EXPECT_EQ(c.spacing, grid.spacing);
    EXPECT_EQ(1.0 / c.spacing, grid.inv_spacing);
    EXPECT_EQ(c.nx, grid.counts[0]);
    EXPECT_EQ(c.ny, grid.counts[1]);
    // The corners go through floating-point centring and get a tolerance; the spacing, its inverse
    // and the counts are compared exactly.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(c.min[i], grid.box.min[i], 1e-12) << i;
        EXPECT_NEAR(c.max[i], grid.box.max[i], 1e-12) << i;
    }
}

// In the first row a width of 10 at spacing 3 needs 4 cells, 12 wide; around the centre 5 that
// gives -1 to 11. A box without extent gets no cells and stays where it is.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GridMapTest,
    testing::Values(GridCase{"grows_to_whole_cells", Box(v2(0, 0), v2(10, 4)), 3, 4, 2, v2(-1, -1), v2(11, 5)},
                    GridCase{"whole_cells_kept", Box(v2(0, 0), v2(6, 6)), 2, 3, 3, v2(0, 0), v2(6, 6)},
                    GridCase{"empty_box", box_t<2>(), 1, 0, 0, v2(0, 0), v2(0, 0)},
                    GridCase{"single_point", Box(v2(2, -3), v2(2, -3)), 0.5, 0, 0, v2(2, -3), v2(2, -3)},
                    GridCase{"fine_spacing", Box(v2(-1, -1), v2(1, 0.05)), 0.1, 20, 11, v2(-1, -1.025),
                             v2(1, 0.075)}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(GridMapTest, SpacingsThatMakeNoGridAreRefused)
{
    const box_t<2> box = Box(v2(0, 0), v2(1, 1));
    // NaN fails every ordered comparison, so a plain test for spacing <= 0 would let it through.
    // 1e-300 is positive and finite, but a unit box would need 1e300 cells, far beyond an int.
    for (double spacing : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), 1e-300}) {
        SCOPED_TRACE(spacing);
        EXPECT_THROW(grid_map_t<2>(spacing, box), quill::debug::assertion_error);
    }
}

TEST(ExceptionalErrorTest, TheTextIsTheContextAndTheExceptionsOwn)
{
    const std::shared_ptr<quillfab::error_t> pError =
        std::make_shared<exceptional_error_t>("part layout", std::runtime_error("no room for part 3"));
    EXPECT_EQ("part layout: no room for part 3", pError->str());

    // An empty exception text still leaves the context and separator, and a second call must not
    // add to the first one's result.
    const exceptional_error_t empty("part layout", std::runtime_error(""));
    EXPECT_EQ("part layout: ", empty.str());
    EXPECT_EQ("part layout: ", empty.str());
}

}  // namespace
