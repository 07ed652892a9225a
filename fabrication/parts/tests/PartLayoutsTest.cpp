// Copies of flat parts and transformed layouts: copies share no geometry with
// the base, stand-alone parts only; a placement and the transform are baked
// into the copy (a mirror keeps rings counter-clockwise, label strokes widen
// the box), and the input pages never change.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fab/cutting/part.h"
#include "fab/polygon/polygon.h"
#include "quill/Debug.h"
#include "quill/bridge/PartLayouts.h"

namespace {

using P = quill::Vector<double, 2>;
using C = quill::Vector<double, 3>;
using Ring = std::vector<P>;
using Part = boost::shared_ptr<quillfab::part_t>;
using M3 = quill::Matrix<double, 3, 3>;

// A 2-D transform in homogeneous form. Entries are zeroed first so the result does not depend on
// what a new matrix holds; Diagonal(-1, 1) mirrors x.
M3 Diagonal(double a, double b)
{
    M3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = 0;
    m(0, 0) = a;
    m(1, 1) = b;
    m(2, 2) = 1;
    return m;
}

// The 12-triangle box's outline as a CAD export gives it: box (2, 3)-(4, 5).
Part BoxPart()
{
    Part part(new quillfab::part_t(0.5, 0.01));
    part->name = "box";
    part->layout_group = "group";
    // Counter-clockwise, with its low corner away from the origin, so that placing by the box
    // corner and placing by the origin give different numbers.
    part->install_polygon({P(2, 3), P(4, 3), P(4, 5), P(2, 5)}, C(0, 0, 1), 0.1);
    part->extra_polylines = {{P(1, 1), P(2, 2), P(3, 3)}};
    return part;
}

// x and y say where the low corner of the part's box lands, not an offset: 10, 20 takes corner (2,
// 3) to (10, 20). The overlap is there so that a test can see it dropped.
quillfab::LayoutInfo Place(const Part& part, double x, double y, double degrees)
{
    quillfab::LayoutInfo placement;
    placement.x = x;
    placement.y = y;
    placement.angle = degrees;
    placement.part = part;
    placement.overlaps = {{P(0, 0), P(1, 0), P(0, 1)}};
    return placement;
}

TEST(PartLayouts, CopiesShareNoGeometryAndMustStandAlone)
{
    EXPECT_TRUE(quill::copy_parts({}).empty());
    const Part base = BoxPart();
    const auto copies = quill::copy_parts({base});
    ASSERT_EQ(copies.size(), 1u);
    // Writing through the copy and then reading the base would expose a shared ring.
    copies[0]->polygons[0][0] = P(-9, -9);
    EXPECT_EQ(base->polygons[0][0], P(2, 3));
    EXPECT_EQ(copies[0]->name, "box");
    EXPECT_EQ(copies[0]->layout_group, "") << "the layout group is not copied";
    EXPECT_EQ(copies[0]->gaps, base->gaps);

    // One part breaks the rule through its parent, the other through its notches. Each is passed
    // beside a valid base, so a single bad part has to stop the whole call.
    Part child = BoxPart();
    child->parent = base;
    Part notched = BoxPart();
    notched->notched_with.push_back(base);
    for (const Part& p : {child, notched}) {
        try {
            quill::copy_parts({base, p});
            ADD_FAILURE() << "a part that does not stand alone was copied";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.function(), "quill::copy_parts");
        }
    }
}

TEST(PartLayouts, TransformedPages)
{
    const Part base = BoxPart();
    const quillfab::layout_page_t page = {Place(base, 10, 20, 0)};

    // The identity bakes the placement in: the ring moves by (8, 17).
    const auto same = quill::make_transformed_layout_page(page, Diagonal(1, 1));
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].part->polygons[0], (Ring{P(10, 20), P(12, 20), P(12, 22), P(10, 22)}));
    EXPECT_EQ(same[0].x, 10);
    EXPECT_EQ(same[0].y, 20);
    EXPECT_EQ(same[0].angle, 0);
    EXPECT_TRUE(same[0].overlaps.empty());
    EXPECT_NE(same[0].part, base);
    EXPECT_EQ(base->polygons[0][0], P(2, 3)) << "the input page is unchanged";

    // A mirror keeps the outer ring counter-clockwise and reverses the extra polylines.
    const auto mirrored = quill::make_transformed_layout_page(page, Diagonal(-1, 1));
    const quillfab::part_t& m = *mirrored[0].part;
    // Negating x alone flips the winding and would make this area negative; the ring has to be
    // reversed as well.
    EXPECT_GT(quillfab::signed_poly_area(m.polygons[0]), 0);
    // The placed box spans x from 10 to 12, which mirrors to -12 to -10. The new placement names
    // the low corner of that box, hence -12 and not -10.
    EXPECT_EQ(mirrored[0].x, -12);
    EXPECT_EQ(mirrored[0].y, 20);
    // Only the order changes. The points keep the part's own coordinates, and they do not count
    // towards the box checked below.
    EXPECT_EQ(m.extra_polylines[0], (Ring{P(3, 3), P(2, 2), P(1, 1)}));
    EXPECT_EQ(m.box.min, P(-12, 20));
    EXPECT_EQ(m.box.max, P(-10, 22));

    // A quarter turn (degrees) about the box corner, then angle 0.
    const auto turned = quill::make_transformed_layout_page({Place(base, 10, 20, 90)}, Diagonal(1, 1));
    EXPECT_EQ(turned[0].angle, 0);
    // About (2, 3), corner (2, 5) has offset (0, 2), which turns to (-2, 0), so the box now starts
    // at 10 - 2 = 8.
    EXPECT_NEAR(turned[0].x, 8, 1e-12);
    EXPECT_NEAR(turned[0].y, 20, 1e-12);
    EXPECT_NEAR(turned[0].part->polygons[0][1][0], 10, 1e-12);  // (4, 3) turns to (10, 22)
    EXPECT_NEAR(turned[0].part->polygons[0][1][1], 22, 1e-12);
}

TEST(PartLayouts, LabelStrokesWidenTheBox)
{
    Part part = BoxPart();
    // The stroke ends at x = 9, past the ring's 4, so the box becomes (2, 3)-(9, 5). Placing it at
    // (0, 0) shifts everything by (-2, -3).
    part->add_raw_label({P(3, 4), P(9, 4)}, C(1, 0, 0));
    const auto moved = quill::make_transformed_layout_page({Place(part, 0, 0, 0)}, Diagonal(1, 1));
    EXPECT_EQ(moved[0].part->box.max, P(7, 2)) << "the label reaches past the ring";
    EXPECT_EQ(moved[0].part->labels[0], (Ring{P(1, 1), P(7, 1)}));
}

TEST(PartLayouts, TransformedLayoutsKeepPagesInOrder)
{
    EXPECT_TRUE(quill::make_transformed_layout({}, Diagonal(1, 1))->empty());
    // The empty middle page must keep its slot, or the page after it would change its index.
    const quillfab::layout_t layout = {{Place(BoxPart(), 0, 0, 0), Place(BoxPart(), 5, 0, 0)},
                                       {},
                                       {Place(BoxPart(), 1, 1, 45)}};
    const auto moved = quill::make_transformed_layout(layout, Diagonal(2, 2));
    ASSERT_EQ(moved->size(), 3u);
    EXPECT_EQ((*moved)[0].size(), 2u);
    EXPECT_TRUE((*moved)[1].empty());
    EXPECT_EQ((*moved)[2].size(), 1u);
    // The matrix scales the placement along with the part: 5 * 2 = 10.
    EXPECT_EQ((*moved)[0][1].x, 10);
}

}  // namespace
