// The nesting universe (page worlds, bodies, freezing, overlaps, frames) and
// the drop passes that fill its pages.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <boost/random/mersenne_twister.hpp>
#include <box2d/box2d.h>

#include "PolygonTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/cutting/detail/box2d_shapes.h"
#include "fab/cutting/drop_passes.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/cutting/universe.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::layout_frames_t;
using quillfab::part_list_t;
using quillfab::part_ptr;
using quillfab::part_t;
using quillfab::universe_t;
using Vec3 = quill::Vector<double, 3>;

// The missing-property test leaves out one of these names per round, so a layout property that the
// universe constructor starts to need has to be added here to be covered. That test declares the
// two whole-number ones as int and the rest as double.
const char* const layout_prop_names[] = {"layout_slow_threshold", "layout_slow_angular_threshold",
                                         "layout_slow_count",     "layout_offset",
                                         "layout_steps_per_frame", "overlap_threshold"};

// Sizes are in layout units, not world units. Only the part's polygon is set; a caller that wants
// a body for the part also has to enter its convex pieces in convex_parts.
part_ptr box_part(double w, double h, const std::string& name = "")
{
    part_ptr part(new part_t(0, 0));
    part->install_polygon(rectangle(Vec2(0, 0), Vec2(w, h)), Vec3(0.0, 0.0, 1.0), 0);
    part->name = name;
    return part;
}

/// A universe with its page size already in world units and one page world
/// per call of add_page, as a layout call makes them.
class NestingUniverse : public ::testing::Test
{
protected:
    // The universe constructor looks these properties up and throws when one is missing, so they
    // are declared before any test can call make.
    NestingUniverse() { quillfab::add_layout_props(m_props); }

    // Each call replaces the universe of the case before, so page numbers start at 0 again and
    // b2Body pointers from an earlier call must not be used.
    universe_t& make(double w, double h)
    {
        m_universe.reset(new universe_t(Vec2(w, h), m_props));
        // The constructor keeps the page in layout units, so the conversion is done here, once.
        // make(20, 10) gives scale 0.5 and a page of 10 x 5 world units.
        m_universe->page = m_universe->page * m_universe->scale;
        return *m_universe;
    }

    /// A page world with gravity; walls unless told otherwise.
    int add_page(const Vec2& gravity, bool walls = true)
    {
        auto world = std::make_unique<b2World>(b2Vec2(float(gravity[0]), float(gravity[1])));
        world->SetAllowSleeping(true);
        // The walls are built around the page in world units, which is why make has to run first.
        // Gravity decides which side becomes the entry wall.
        if (walls) quillfab::add_sheet_walls(*world, m_universe->page, gravity);
        m_universe->worlds.push_back(std::move(world));
        // worlds and bodies grow together, so the returned index is valid for both.
        m_universe->bodies.emplace_back();
        return int(m_universe->worlds.size()) - 1;
    }

    /// A body for a w x h box part (world units) at position.
    b2Body* add_box(int page, double w, double h, const Vec2& position, const std::string& name = "")
    {
        // The part's polygon is in layout units while the convex piece below is in world units. At
        // scale 0.5 a 1 x 1 world box belongs to a part with a 2 x 2 polygon.
        const part_ptr part = box_part(w / m_universe->scale, h / m_universe->scale, name);
        // Entered before CreateBody, which builds the body from these pieces. The ring starts at
        // the body's origin, so position is the box's lower left corner, not its centre.
        m_universe->convex_parts[part] = {rectangle(Vec2(0, 0), Vec2(w, h))};
        return m_universe->CreateBody(page, position, part, true);
    }

    template <class T>
    void set(const char* name, const T& value)
    {
        // Callers spell out T to match the declared type, int for layout_steps_per_frame and
        // double for overlap_threshold. They set the value before make, so the universe is
        // constructed with it already in place.
        m_props.set_prop<T>(name, value);
    }

    // Declared before m_universe, so it is destroyed after it and the properties outlive the
    // universe made from them.
    quillfab::prop_manager m_props;
    boost::shared_ptr<universe_t> m_universe;
    // One object serves all the cases of a test, so tests that count or index frames clear it
    // before each case.
    layout_frames_t m_frames;
};

TEST_F(NestingUniverse, ScaleMakesTheLargerPageSideTenUnits)
{
    struct Case
    {
        Vec2 page;
        double scale;
    };
    // The scale is 10 divided by the larger side, whichever axis that is: 10 / 20 = 0.5, 10 / 4 =
    // 2.5, 10 / 40 = 0.25. These are exact in binary, so plain equality is enough.
    const Case cases[] = {{Vec2(20, 10), 0.5}, {Vec2(4, 4), 2.5}, {Vec2(10, 40), 0.25}};
    for (const Case& c : cases) {
        universe_t universe(c.page, m_props);
        EXPECT_EQ(c.scale, universe.scale) << c.page[0] << "x" << c.page[1];
        // The constructor must not scale the page itself; make does that and would otherwise apply
        // the scale twice.
        EXPECT_EQ(c.page, universe.page);
    }
}

TEST_F(NestingUniverse, BadPageSizesAndMissingPropertiesThrow)
{
    // One bad side is enough to be refused. NaN needs its own case because every ordered
    // comparison with it is false, so a test for "not above zero" alone would let it through.
    for (const Vec2& page : {Vec2(0, 10), Vec2(10, -1), Vec2(NAN, 10), Vec2(10, INFINITY)})
        EXPECT_THROW(universe_t(page, m_props), std::invalid_argument) << page[0] << "x" << page[1];

    for (const char* missing : layout_prop_names) {
        quillfab::prop_manager partial;
        partial.add_prop<double>("layout_slow_threshold", 0.01, true);
        partial.add_prop<double>("layout_slow_angular_threshold", 0.01, true);
        partial.add_prop<int>("layout_slow_count", 10, true);
        partial.add_prop<double>("layout_offset", 0.005, true);
        partial.add_prop<int>("layout_steps_per_frame", 20, true);
        partial.add_prop<double>("overlap_threshold", 1e-6, true);
        // Re-declaring under another type stands in for a property never
        // declared: the typed lookup fails for it alone.
        quillfab::prop_manager without;
        // Declares every name but the missing one, under the type the universe asks for. The value
        // 1 has no meaning here, only the presence of the property counts.
        for (const char* name : layout_prop_names)
            if (std::string(name) != missing) {
                if (std::string(name) == "layout_slow_count" || std::string(name) == "layout_steps_per_frame")
                    without.add_prop<int>(name, 1, true);
                else
                    without.add_prop<double>(name, 1, true);
            }
        // A try block instead of EXPECT_THROW, because the message is checked too: it has to
        // contain the name of the property that was left out.
        try {
            universe_t universe(Vec2(10, 10), without);
            ADD_FAILURE() << missing << ": constructed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(missing)) << e.what();
        }
    }
}

TEST_F(NestingUniverse, LayoutPropertiesAreDeclaredWithDefaultsAndHelp)
{
    struct Case
    {
        const char* name;
        double value;
        const char* help;
    };
    const Case cases[] = {
        {"layout_slow_threshold", 0.01, "in physics-based layout, speed threshold for when a body should be frozen"},
        {"layout_slow_angular_threshold", 0.01,
         "in physics-based layout, angular speed threshold for when a body should be frozen"},
        {"layout_slow_count", 10,
         "in physics-based layout, number of steps an object has to be slow before it is frozen"},
        {"layout_offset", 0.005, "in physics-based layout, amount to expand each polygon in the convex decomposition"},
        {"layout_steps_per_frame", 20,
         "in physics-based layout, number of simulation steps to take between exporting a visualization frame"},
        {"overlap_threshold", 1e-6, "area threshold for which to count overlaps."},
    };
    for (const Case& c : cases) {
        quillfab::base_prop* prop = nullptr;
        double value = 0;
        // The type is asked first because the lookup is typed. Both branches reduce to a base
        // pointer and a double, so the checks after them are shared; 10 and 20 convert without
        // loss.
        if (m_props.get_type_of(c.name) == typeid(int)) {
            auto typed = m_props.get_prop<int>(c.name);
            // prop is used after typed has gone out of scope, which relies on m_props still
            // holding the property.
            prop = typed.get();
            value = typed->value;
        } else {
            auto typed = m_props.get_prop<double>(c.name);
            prop = typed.get();
            value = typed->value;
        }
        EXPECT_EQ(c.value, value) << c.name;
        EXPECT_EQ(c.help, prop->help) << c.name;
        EXPECT_EQ(3, prop->level) << c.name;
        EXPECT_TRUE(prop->marked) << c.name;
    }
}

TEST_F(NestingUniverse, EntryWallIsOppositeGravity)
{
    struct Case
    {
        Vec2 gravity;
        Vec2 entry_centre;  // page 10 x 5
    };
    // The larger component of gravity picks the axis, so (-1, 10) counts as upward and puts the
    // entry at the bottom. The wall's centre lies half a page beyond the edge: 5 + 2.5 = 7.5 at
    // the top, 10 + 5 = 15 at the right. Without gravity the entry is at the right.
    const Case cases[] = {
        {Vec2(0, -10), Vec2(5, 7.5)},   // top
        {Vec2(-1, 10), Vec2(5, -2.5)},  // bottom
        {Vec2(0, 0), Vec2(15, 2.5)},    // right
        {Vec2(-10, 1), Vec2(15, 2.5)},  // right
        {Vec2(10, 1), Vec2(-5, 2.5)},   // left
    };
    for (const Case& c : cases) {
        // A new universe per case keeps the walls of earlier cases out of the counts. The scale of
        // 0.5 makes the page 10 x 5 world units.
        make(20, 10);
        const int page = add_page(c.gravity);
        int entries = 0, walls = 0;
        for (b2Body* body = m_universe->worlds[page]->GetBodyList(); body; body = body->GetNext()) {
            ASSERT_EQ(b2_staticBody, body->GetType());
            const int category = quillfab::collision_category(body);
            if (category == quillfab::category_entry_wall) {
                ++entries;
                const quillfab::box_t<2> box = quillfab::body_box(body);
                EXPECT_EQ(c.entry_centre, (box.min + box.max) * 0.5) << c.gravity[0] << "," << c.gravity[1];
            } else {
                EXPECT_EQ(quillfab::category_wall, category);
                ++walls;
            }
        }
        EXPECT_EQ(1, entries);
        // Whatever is not the entry wall is one single static body of category_wall.
        EXPECT_EQ(1, walls);
    }
}

TEST_F(NestingUniverse, SlowBodiesFreezeAfterTheirCount)
{
    // No gravity and no walls: a body keeps the velocity it is given.
    struct Case
    {
        std::string label;
        std::vector<std::pair<double, int>> runs;  // speed, steps allowed
        bool frozen;
        int steps;
    };
    // The limits are the defaults, 0.01 for speed and 10 for the count. A still body is frozen
    // with 9 steps taken, and Simulate then stops instead of using up the 100 allowed. In the
    // third case the fast step discards the 5 slow ones, so 9 more are needed; if the count only
    // paused, fewer would do.
    const Case cases[] = {
        {"still body", {{0, 100}}, true, 9},
        {"fast body", {{1, 50}}, false, 50},
        {"fast step restarts the count", {{0, 5}, {1, 1}, {0, 100}}, true, 5 + 1 + 9},
        {"limit 0", {{0, 0}}, false, 0},
    };
    for (const Case& c : cases) {
        make(10, 10);
        const int page = add_page(Vec2(0, 0), false);
        b2Body* body = add_box(page, 1, 1, Vec2(5, 5));
        for (const auto& run : c.runs) {
            // A frozen body is static and has no velocity to set. In the third case this also
            // brings the body back to rest after its fast step.
            if (body->GetType() == b2_dynamicBody) body->SetLinearVelocity(b2Vec2(float(run.first), 0));
            m_universe->Simulate(page, run.second, m_frames);
        }
        EXPECT_EQ(c.frozen, body->GetType() == b2_staticBody) << c.label;
        // step_count adds up over all runs of a case, hence 15 for the third one.
        EXPECT_EQ(c.steps, m_universe->step_count) << c.label;
    }
}

TEST_F(NestingUniverse, FramesEveryStepsPerFrameAndNoneWhenNotPositive)
{
    struct Case
    {
        int steps_per_frame;
        size_t frames;
    };
    // 50 steps of a moving body: frames before steps 0, 20 and 40.
    const Case cases[] = {{20, 3}, {1, 50}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        // Has to come before make, so that the universe is constructed with this value.
        set<int>("layout_steps_per_frame", c.steps_per_frame);
        make(10, 10);
        const int page = add_page(Vec2(0, 0), false);
        // Speed 1 is far above the slow threshold of 0.01 and there are no walls to hit, so the
        // body is not frozen and all 50 steps are taken.
        add_box(page, 1, 1, Vec2(5, 5))->SetLinearVelocity(b2Vec2(1, 0));
        m_frames.clear();
        m_universe->Simulate(page, 50, m_frames);
        EXPECT_EQ(c.frames, m_frames.size()) << c.steps_per_frame;
    }
}

TEST_F(NestingUniverse, ExportedAnglesAndPositions)
{
    struct Case
    {
        double degrees;
        double exported;
    };
    // Whole turns are removed and the sign is kept: 400 - 360 = 40 and -400 + 360 = -40, while -30
    // stays -30 and does not become 330.
    const Case cases[] = {{-30, -30}, {400, 40}, {0, 0}, {-400, -40}};
    for (const Case& c : cases) {
        make(20, 10);
        const int page = add_page(Vec2(0, -10));
        b2Body* body = add_box(page, 1, 1, Vec2(3, 2), "x");
        // Box2D takes the angle in radians as a float, so the exported degrees are compared with a
        // tolerance. The position is passed back unchanged.
        body->SetTransform(body->GetPosition(), float(c.degrees * M_PI / 180));
        m_frames.clear();
        quillfab::export_frame(m_frames, *m_universe, false);
        ASSERT_EQ(1u, m_frames.size());
        // The indices are frame, page and part record. The size checks are ASSERTs because the
        // lines after them index into the result.
        ASSERT_EQ(1u, m_frames[0][0].size());
        EXPECT_NEAR(c.exported, m_frames[0][0][0].angle, 1e-4) << c.degrees;
        // Positions in layout units: the scale is 0.5.
        EXPECT_EQ(6.0, m_frames[0][0][0].x);
        // World position (3, 2) divided by the scale 0.5 gives (6, 4). Turning the body leaves it
        // alone, since the body's origin is what is exported.
        EXPECT_EQ(4.0, m_frames[0][0][0].y);
    }
}

TEST_F(NestingUniverse, OverlapsAboveTheThresholdOnly)
{
    // Two unit squares, the second shifted by (0.5, 0.5): they share 0.25.
    struct Case
    {
        double threshold;
        bool reported;
    };
    // An area equal to the threshold is not reported; the shared 0.25 has to exceed it, as it does
    // for 0.2499.
    const Case cases[] = {{0.25, false}, {0.2499, true}, {1e-6, true}};
    for (const Case& c : cases) {
        set<double>("overlap_threshold", c.threshold);
        // A 10 x 10 page has scale 1, so areas in world and layout units are the same number.
        make(10, 10);
        const int page = add_page(Vec2(0, -10));
        b2Body* a = add_box(page, 1, 1, Vec2(2, 2), "a");
        b2Body* b = add_box(page, 1, 1, Vec2(2.5, 2.5), "b");
        // The pair is tested directly first, then through export_frame, so both are held to the
        // same threshold.
        EXPECT_EQ(c.reported, !quillfab::overlap_polygons(*m_universe, b, a).empty()) << c.threshold;
        m_frames.clear();
        quillfab::export_frame(m_frames, *m_universe, true);
        const auto& records = m_frames[0][0];
        ASSERT_EQ(2u, records.size());
        // Recorded once, under the later part.
        EXPECT_TRUE(records[0].overlaps.empty());
        EXPECT_EQ(c.reported, !records[1].overlaps.empty()) << c.threshold;
        if (c.reported) {
            EXPECT_NEAR(0.25, quillfab::poly_area(records[1].overlaps), 1e-5);
        }
    }
}

TEST_F(NestingUniverse, RemovingOverlapsKeepsTheLargerPart)
{
    make(10, 10);
    const int page = add_page(Vec2(0, -10));
    // Covers 2.5 to 3.5 on both axes and so lies wholly inside the large part, which covers 2 to
    // 4. It is added first, so the outcome shows that size decides and not order.
    add_box(page, 1, 1, Vec2(2.5, 2.5), "small");
    add_box(page, 2, 2, Vec2(2, 2), "large");
    add_box(page, 1, 1, Vec2(6, 6), "apart");
    // Reaches from x = 9.5 to 10.5 on a page 10 wide. It touches no other part and is removed for
    // crossing the page's edge.
    add_box(page, 1, 1, Vec2(9.5, 2), "sticking out");
    const part_list_t removed = quillfab::remove_overlapping_parts(*m_universe);
    ASSERT_EQ(2u, removed.size());
    std::vector<std::string> names{removed[0]->name, removed[1]->name};
    // The order in which parts are removed is not fixed by this test, so the names are sorted
    // before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"small", "sticking out"}), names);
    // The removed parts also have to leave the page, not just appear in the returned list.
    ASSERT_EQ(2u, m_universe->page_parts(page).size());
}

TEST_F(NestingUniverse, FailuresAreReported)
{
    make(10, 10);
    const int page = add_page(Vec2(0, -10));
    b2Body* body = add_box(page, 1, 1, Vec2(2, 2));
    // A default filter carries a category that the layout code does not use, which makes the body
    // unrecognisable to collision_category.
    body->GetFixtureList()->SetFilterData(b2Filter());  // category 0x0001
    try {
        quillfab::collision_category(body);
        ADD_FAILURE() << "category accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unknown collision category", e.what());
    }
    try {
        // This part was never given a body on the page, so the lookup inside DestroyBody fails its
        // assertion.
        m_universe->DestroyBody(page, box_part(1, 1));
        ADD_FAILURE() << "destroyed a body that is not there";
    } catch (const quill::debug::assertion_error& e) {
        // Compares the source text of the asserted condition, so renaming a variable in
        // DestroyBody's assertion changes the expected string here.
        EXPECT_EQ("it != parts[page].end()", e.condition());
    }
    // Only page 0 exists. A bad page number has to throw instead of reading past the end of the
    // vectors.
    EXPECT_THROW(m_universe->page_parts(3), std::out_of_range);
    EXPECT_THROW(m_universe->Simulate(3, 10, m_frames), std::out_of_range);
}

TEST(DropPosition, BodyStartsJustOutsideThePageOppositeGravity)
{
    quillfab::box_t<2> page, body;
    page.min = Vec2(0, 0);
    page.max = Vec2(10, 5);
    body.min = Vec2(0, 0);
    body.max = Vec2(2, 1);
    struct Case
    {
        Vec2 gravity;
        double t;
        Vec2 min;  // where the body box's min corner goes
    };
    // The body is 2 x 1 and the page 10 x 5. At t = 0 it is centred across gravity, (10 - 2) / 2 =
    // 4, and t shifts it by up to that much against the axis: 1 gives 0 and -1 gives 8. Along
    // gravity it touches the page from outside, at y = 5 above or y = 0 - 1 = -1 below. Without
    // gravity it is centred on the page, (4, 2).
    const Case cases[] = {
        {Vec2(0, -10), 0, Vec2(4, 5)},    {Vec2(0, -10), 1, Vec2(0, 5)},    {Vec2(0, -10), -1, Vec2(8, 5)},
        {Vec2(-1, 10), 0, Vec2(4, -1)},   {Vec2(-10, 1), 0, Vec2(10, 2)},   {Vec2(-10, 1), 1, Vec2(10, 0)},
        {Vec2(0, 0), 0, Vec2(4, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.min, body.min + quillfab::drop_position(body, page, c.gravity, c.t))
            << c.gravity[0] << "," << c.gravity[1] << " t " << c.t;
}

TEST(DropPosition, SystematicPlacesAcrossThePage)
{
    struct Case
    {
        double across;
        std::vector<double> offsets;
    };
    // The range -1 to 1 is cut into n equal slots and each offset is a slot's centre, (2i + 1) / n
    // - 1. A width of 3 fits three times into 10, giving -2/3, 0 and 2/3. The number is capped at
    // 4, as width 2 shows, and width 0 gets the same 4. A part wider than the page gets no place
    // at all.
    const Case cases[] = {
        {3, {-2.0 / 3, 0, 2.0 / 3}}, {2, {-0.75, -0.25, 0.25, 0.75}}, {10, {0}}, {11, {}}, {0, {-0.75, -0.25, 0.25, 0.75}},
    };
    for (const Case& c : cases) {
        const std::vector<double> offsets = quillfab::trial_drop_offsets(10, c.across);
        ASSERT_EQ(c.offsets.size(), offsets.size()) << c.across;
        for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(c.offsets[i], offsets[i], 1e-12) << c.across;
    }
}

TEST_F(NestingUniverse, ProbeLiftsTheBodyByTheFreeDistance)
{
    struct Case
    {
        std::string label;
        bool placed_below;
        double lift_min, lift_max;
    };
    // A ray that meets nothing counts its whole length of 20 units. The gap
    // to the placed part is 4; Box2D's queries see enlarged boxes, so the
    // probe stops somewhat short of it.
    const Case cases[] = {{"nothing below", false, 19.98, 20.0}, {"placed part below", true, 3.0, 4.0}};
    for (const Case& c : cases) {
        make(10, 10);
        // Without walls, because the page's floor would stop the ray and neither expected distance
        // would hold.
        const int page = add_page(Vec2(0, -10), false);
        if (c.placed_below)
            quillfab::set_collision_category(add_box(page, 4, 1, Vec2(3, 0)), quillfab::category_placed);
        b2Body* body = add_box(page, 1, 1, Vec2(4, 5));
        quillfab::set_collision_category(body, quillfab::category_falling);
        // A step of zero time moves nothing, so the body still starts from y = 5.
        m_universe->worlds[page]->Step(0, 1, 1);  // settles the broad phase
        quillfab::drop_probe(*m_universe->worlds[page], body, 0.01, Vec2(0, -10));
        const double lift = body->GetPosition().y - 5;
        EXPECT_GE(lift, c.lift_min) << c.label;
        EXPECT_LE(lift, c.lift_max) << c.label;
        // The probe may move the body along gravity only, so x has to be exactly what it was.
        EXPECT_EQ(4.0f, body->GetPosition().x) << c.label;
    }
}

TEST_F(NestingUniverse, SystematicFillPlacesSmallPartsOnAnEmptyPage)
{
    make(10, 10);
    const int page = add_page(Vec2(0, -10));
    part_list_t remaining;
    for (int i = 0; i < 3; ++i) {
        const part_ptr part = box_part(2, 1, "p" + std::to_string(i));
        // trial_fill makes the bodies itself, so only the pieces are entered here. The scale is 1,
        // which lets the part and its piece have the same size.
        m_universe->convex_parts[part] = {rectangle(Vec2(0, 0), Vec2(2, 1))};
        remaining.push_back(part);
    }
    testing::internal::CaptureStdout();
    // remaining is both input and output: parts that find a place are taken out of it.
    quillfab::trial_fill(*m_universe, page, m_frames, remaining, false, Vec2(0, -10));
    EXPECT_EQ("trial fill: 3 out of 3 parts placed\n", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(remaining.empty());
    EXPECT_EQ(3u, m_universe->page_parts(page).size());

    // With nothing left to place, no summary line is printed, not even one for 0 out of 0.
    testing::internal::CaptureStdout();
    quillfab::trial_fill(*m_universe, page, m_frames, remaining, false, Vec2(0, -10));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

TEST_F(NestingUniverse, PiecesBox2DWouldReplaceAreLeftOut)
{
    struct Case
    {
        std::string label;
        quillfab::polygon_t ring;
        bool accepted;
    };
    // Corners 0.001 apart are merged by Box2D, which leaves too few for a polygon, while a height
    // of 0.01 is enough to survive. Collinear points enclose no area, and nine points are one more
    // than Box2D's default limit of eight.
    const Case cases[] = {
        {"unit square", rectangle(Vec2(0, 0), Vec2(1, 1)), true},
        {"thin but real", rectangle(Vec2(0, 0), Vec2(1, 0.01)), true},
        {"points welded together", {{0, 0}, {0.001, 0}, {0, 0.001}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"nine points", {{0, 0}, {1, 0}, {2, 0.1}, {3, 0.3}, {3, 1}, {2, 2}, {1, 2.5}, {0, 2}, {-0.5, 1}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.accepted, quillfab::box2d_accepts_polygon(c.ring)) << c.label;

    // A body made of a square and a welded-away sliver has the square only
    // (Box2D would have put a 2 x 2 box about the origin in the sliver's place).
    make(10, 10);
    const int page = add_page(Vec2(0, -10), false);
    const part_ptr part = box_part(1, 1);
    m_universe->convex_parts[part] = {rectangle(Vec2(3, 3), Vec2(4, 4)), {{0, 0}, {0.001, 0}, {0, 0.001}}};
    // Placed at the origin, so the body's box is directly comparable with the coordinates of the
    // pieces.
    b2Body* body = m_universe->CreateBody(page, Vec2(0, 0), part, false);
    const quillfab::box_t<2> box = quillfab::body_box(body);
    // Either the sliver itself or a box put in its place would pull this corner down to the origin
    // or beyond.
    EXPECT_EQ(Vec2(3, 3), box.min);
    EXPECT_EQ(Vec2(4, 4), box.max);
}

}  // namespace
