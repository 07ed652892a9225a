// Whole physics-based layouts: pages, messages, oversize parts, part sets,
// and the properties every layout must have.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "PolygonTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/cutting/layout_box2d.h"
#include "fab/polygon/boolean.h"
#include "quill/Debug.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::layout_frames_t;
using quillfab::LayoutInfo;
using quillfab::part_list_t;
using quillfab::part_ptr;
using quillfab::part_t;
using quillfab::universe_t;
using Vec3 = quill::Vector<double, 3>;

// Wraps one outer ring as a part facing +z. The ring becomes polygons[0], which placed_ring reads
// back, and the name identifies the part in failure messages and in the lookup by name of the
// oversize test.
part_ptr ring_part(const quillfab::polygon_t& ring, const std::string& name)
{
    part_ptr part(new part_t(0, 0));
    part->install_polygon(ring, Vec3(0.0, 0.0, 1.0), 0);
    part->name = name;
    return part;
}

// A w x h rectangle whose lower left corner is at (3, -2), not at the origin, so a layout that
// forgot to subtract the part's box minimum would put it visibly in the wrong place.
part_ptr box_part(double w, double h, const std::string& name)
{
    return ring_part(rectangle(Vec2(3, -2), Vec2(3 + w, -2 + h)), name);
}

// An L of overall size w x h with both arms t thick and its corner at (1, 1). t must be smaller
// than w and h, or the ring crosses itself; the callers draw sizes of at least 1 and pass 0.8 or
// 0.7.
part_ptr l_part(double w, double h, double t, const std::string& name)
{
    return ring_part({{1, 1}, {1 + w, 1}, {1 + w, 1 + t}, {1 + t, 1 + t}, {1 + t, 1 + h}, {1, 1 + h}}, name);
}

/// The part's outer ring where the record puts it (layout units).
quillfab::polygon_t placed_ring(const LayoutInfo& info)
{
    // The angle is in degrees and turns the part about its box minimum, which then lands on (x,
    // y). For a box with minimum (3, -2) placed at (5, 5) and turned by 90, the corner (5, -2) has
    // offset (2, 0) and ends at (5, 7). The box must therefore be the one the layout left on the
    // part.
    const double a = info.angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
    quillfab::polygon_t ring;
    for (const Vec2& q : info.part->polygons[0]) {
        const Vec2 d = q - info.part->box.min;
        ring.emplace_back(info.x + c * d[0] - s * d[1], info.y + s * d[0] + c * d[1]);
    }
    return ring;
}

// GoogleTest builds a new fixture for each test, so a property changed in one test does not reach
// the next.
class Box2dLayout : public ::testing::Test
{
protected:
    Box2dLayout() { quillfab::add_layout_props(m_props); }

    // Built anew for every layout from m_props as they stand, so a test has to set its properties
    // before it calls layout().
    boost::shared_ptr<universe_t> universe(double w, double h)
    {
        return boost::shared_ptr<universe_t>(new universe_t(Vec2(w, h), m_props));
    }

    // Runs one layout with both output streams captured. m_out and m_err hold the text of the
    // latest call only, so a test that compares two runs must copy the first text before starting
    // the second.
    layout_frames_t layout(const part_list_t& parts, double w, double h, bool rotate, const Vec2& gravity,
                           part_list_t* unplaced = nullptr)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        layout_frames_t frames = quillfab::layout_parts_box2d(parts, universe(w, h), rotate, gravity, unplaced);
        m_out = testing::internal::GetCapturedStdout();
        m_err = testing::internal::GetCapturedStderr();
        return frames;
    }

    size_t count_of(const std::string& text) const
    {
        size_t n = 0;
        for (size_t at = m_out.find(text); at != std::string::npos; at = m_out.find(text, at + 1)) ++n;
        return n;
    }

    quillfab::prop_manager m_props;
    std::string m_out;
    std::string m_err;
};

/// Every part once in the final frame, every placed outer ring inside its
/// page (oversize parts excepted) and no two overlapping above the threshold.
::testing::AssertionResult sound_layout(const layout_frames_t& frames, const part_list_t& parts, double w, double h,
                                        double threshold, const part_list_t& oversize = {})
{
    if (frames.empty()) return ::testing::AssertionFailure() << "no frame";
    // Counts the records of each part over all pages of the last frame; the earlier frames are not
    // looked at.
    std::map<const part_t*, int> seen;
    for (const auto& page : frames.back()) {
        std::vector<quillfab::polygon_t> rings;
        for (const LayoutInfo& info : page) {
            ++seen[info.part.get()];
            const quillfab::polygon_t ring = placed_ring(info);
            const bool is_oversize = std::find(oversize.begin(), oversize.end(), info.part) != oversize.end();
            // The 1e-4 slack absorbs the small penetration a physics solver leaves at the walls.
            // Oversize parts skip this check but still take part in the overlap check below.
            for (const Vec2& p : ring)
                if (!is_oversize && (p[0] < -1e-4 || p[1] < -1e-4 || p[0] > w + 1e-4 || p[1] > h + 1e-4))
                    return ::testing::AssertionFailure() << info.part->name << " leaves its page at (" << p[0] << ", "
                                                         << p[1] << ")";
            // Each ring is compared with those already collected from the same page, so every pair
            // is tested once: the third part of a page meets the first two. Parts on different
            // pages may share coordinates.
            for (const auto& other : rings) {
                const double area = quillfab::poly_area(quillfab::polygon_intersection({ring}, {other}));
                if (area > threshold + 1e-6)
                    return ::testing::AssertionFailure() << info.part->name << " overlaps by " << area;
            }
            rings.push_back(ring);
        }
    }
    // Looking up a part that was never recorded inserts a zero, so a lost part fails here just as
    // one placed twice does.
    for (const part_ptr& part : parts)
        if (seen[part.get()] != 1)
            return ::testing::AssertionFailure() << part->name << " placed " << seen[part.get()] << " times";
    return ::testing::AssertionSuccess();
}

// With nothing to place there is still a final frame, so frames.back() stays valid, but it has no
// pages. The whole output is compared, which also rules out a page message.
TEST_F(Box2dLayout, NoPartsGiveOneEmptyFrame)
{
    const layout_frames_t frames = layout({}, 10, 10, true, Vec2(0, -10));
    ASSERT_EQ(1u, frames.size());
    EXPECT_TRUE(frames[0].empty());
    EXPECT_EQ("wrote layout\n", m_out);
}

TEST_F(Box2dLayout, OnePartThatFits)
{
    const part_ptr part = box_part(2, 1, "a");
    const layout_frames_t frames = layout({part}, 10, 10, false, Vec2(0, -10));
    // Position 0 means that the page message opens the output. The singular "part" is used for a
    // count of one.
    EXPECT_EQ(0u, m_out.find("\nnew page: 1 part remaining\n")) << m_out;
    ASSERT_EQ(1u, frames.back().size());
    ASSERT_EQ(1u, frames.back()[0].size());
    EXPECT_EQ(part, frames.back()[0][0].part);
    // Exact equality is meant: with rotation off the angle must be zero, not merely close to it.
    EXPECT_EQ(0.0, frames.back()[0][0].angle);
    // The part lies on the floor of the page.
    EXPECT_NEAR(0.0, frames.back()[0][0].y, 0.05);
    // Its box is now that of its outer ring.
    EXPECT_EQ(Vec2(3, -2), part->box.min);
    EXPECT_TRUE(sound_layout(frames, {part}, 10, 10, 1e-6));
    EXPECT_NE(std::string::npos, m_out.find("wrote layout\n"));
}

TEST_F(Box2dLayout, RandomRectanglesAndLShapesNestSoundlyAndReproducibly)
{
    // The fixed seed gives the same 30 parts on each run: every third one is an L, so 20
    // rectangles and 10 Ls. Numbering the names from 100 keeps them at equal length, so sorting
    // them as text keeps the order of creation.
    std::mt19937 random(30);
    std::uniform_real_distribution<double> size(1.0, 4.0);
    part_list_t parts;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "p" + std::to_string(100 + i);
        if (i % 3 == 2)
            parts.push_back(l_part(size(random), size(random), 0.8, name));
        else
            parts.push_back(box_part(size(random), size(random), name));
    }
    const layout_frames_t first = layout(parts, 10, 10, false, Vec2(0, -10));
    EXPECT_TRUE(sound_layout(first, parts, 10, 10, 1e-6));
    for (const auto& page : first.back())
        for (const LayoutInfo& info : page) EXPECT_EQ(0.0, info.angle) << info.part->name;
    // More than one frame means that intermediate frames were recorded before the final one. The
    // page messages must agree in number with the pages of that final frame.
    EXPECT_GT(first.size(), 1u);
    const size_t pages = first.back().size();
    EXPECT_EQ(pages, count_of("\nnew page: "));

    // Copied because the second layout overwrites m_out.
    const std::string first_out = m_out;
    const layout_frames_t second = layout(parts, 10, 10, false, Vec2(0, -10));
    EXPECT_EQ(first_out, m_out);
    ASSERT_EQ(first.size(), second.size());
    for (size_t f = 0; f < first.size(); ++f) {
        ASSERT_EQ(first[f].size(), second[f].size()) << f;
        for (size_t p = 0; p < first[f].size(); ++p) {
            ASSERT_EQ(first[f][p].size(), second[f][p].size()) << f;
            for (size_t i = 0; i < first[f][p].size(); ++i) {
                const LayoutInfo &a = first[f][p][i], &b = second[f][p][i];
                EXPECT_EQ(a.part, b.part);
                // The bytes are compared because the results must repeat exactly: == would accept
                // 0.0 for -0.0, and a tolerance would hide a drift between the runs.
                EXPECT_EQ(0, std::memcmp(&a.x, &b.x, sizeof(double)));
                EXPECT_EQ(0, std::memcmp(&a.y, &b.y, sizeof(double)));
                EXPECT_EQ(0, std::memcmp(&a.angle, &b.angle, sizeof(double)));
            }
        }
    }
}

// Two parts exceed the 10 x 10 page, one in width and one in height, and a small one fits. Both
// oversize parts are reported on standard error, yet all three must be placed.
TEST_F(Box2dLayout, OversizePartsAreCentredAloneOnTheirPages)
{
    const part_ptr big = box_part(12, 4, "big");
    const part_ptr bigger = box_part(4, 14, "bigger");
    const part_ptr small = box_part(1, 1, "small");
    const layout_frames_t frames = layout({big, bigger, small}, 10, 10, false, Vec2(0, -10));
    // Part sizes are those of the grown pieces (here 0.01 larger, and the
    // decomposition's own 1e-5 on each side).
    EXPECT_EQ("Can't pack part.  Increase stock size.\n"
              "\tPage size: [10,10]\n"
              "\tPart size: [12.01,4.01002]\n"
              "Can't pack part.  Increase stock size.\n"
              "\tPage size: [10,10]\n"
              "\tPart size: [4.01002,14.01]\n",
              m_err);
    EXPECT_NE(std::string::npos, m_out.find("\nnew page: 3 parts remaining\n")) << m_out;
    EXPECT_NE(std::string::npos, m_out.find("\nnew page: 1 part remaining\n")) << m_out;
    // The second page message counts 1 part, so two of the three went onto the first page.
    ASSERT_EQ(2u, frames.back().size());
    // The first page holds the first oversize part, centred, and the small
    // part; the second one waited for a page of its own.
    std::map<std::string, std::pair<size_t, LayoutInfo>> placed;
    for (size_t page = 0; page < frames.back().size(); ++page)
        for (const LayoutInfo& info : frames.back()[page]) placed[info.part->name] = {page, info};
    EXPECT_EQ(0u, placed["big"].first);
    EXPECT_EQ(0u, placed["small"].first);
    EXPECT_EQ(1u, placed["bigger"].first);
    // Centring gives (page - part) / 2 on each axis: (10 - 12) / 2 = -1 and (10 - 4) / 2 = 3 for
    // the wide part, (10 - 4) / 2 = 3 and (10 - 14) / 2 = -2 for the tall one. A negative value
    // means that the part sticks out equally on both sides.
    EXPECT_NEAR(-1.0, placed["big"].second.x, 1e-5);
    EXPECT_NEAR(3.0, placed["big"].second.y, 1e-5);
    EXPECT_NEAR(3.0, placed["bigger"].second.x, 1e-5);
    EXPECT_NEAR(-2.0, placed["bigger"].second.y, 1e-5);
    // This also catches a missing part, which the map lookups above would read as a default entry
    // on page 0. The oversize parts are listed so that only they may leave the page.
    EXPECT_TRUE(sound_layout(frames, {big, bigger, small}, 10, 10, 1e-6, {big, bigger}));
}

TEST_F(Box2dLayout, ManyPartsFillSeveralPagesWithFallingCounts)
{
    part_list_t parts;
    // Two such squares need 12 units side by side or stacked, more than the 10 of the page, which
    // forces one page per square.
    for (int i = 0; i < 7; ++i) parts.push_back(box_part(6, 6, "sq" + std::to_string(i)));
    const layout_frames_t frames = layout(parts, 10, 10, false, Vec2(0, -10));
    // One 6 x 6 square per page.
    ASSERT_EQ(7u, frames.back().size());
    size_t at = 0;
    for (int remaining = 7; remaining >= 1; --remaining) {
        const std::string line =
            "\nnew page: " + std::to_string(remaining) + (remaining == 1 ? " part" : " parts") + " remaining\n";
        // Each search starts where the previous line was found, so the counts must appear in
        // falling order from 7 to 1. The assertion below returns before a failed search could pass
        // npos on to the next round.
        at = m_out.find(line, at);
        ASSERT_NE(std::string::npos, at) << line;
    }
    EXPECT_TRUE(sound_layout(frames, parts, 10, 10, 1e-6));
}

TEST_F(Box2dLayout, RotationAndThePrintBackEndsGravity)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> size(1.0, 3.5);
    part_list_t parts;
    for (int i = 0; i < 16; ++i) {
        const std::string name = "r" + std::to_string(10 + i);
        parts.push_back(i % 2 ? l_part(size(random), size(random), 0.7, name) : box_part(size(random), 1.5, name));
    }
    struct Case
    {
        bool rotate;
        Vec2 gravity;
    };
    // The second gravity pulls towards +y and slightly towards -x, so parts gather at the opposite
    // edge from the first. It is tried with and without rotation, and the angles are checked only
    // where rotation is off.
    for (const Case& c : {Case{true, Vec2(0, -10)}, Case{true, Vec2(-1, 10)}, Case{false, Vec2(-1, 10)}}) {
        const layout_frames_t frames = layout(parts, 12, 9, c.rotate, c.gravity);
        EXPECT_TRUE(sound_layout(frames, parts, 12, 9, 1e-6)) << c.rotate << " " << c.gravity[1];
        if (!c.rotate) {
            for (const auto& page : frames.back())
                for (const LayoutInfo& info : page) EXPECT_EQ(0.0, info.angle);
        }
    }
}

// sound_layout does not suit this test: a set yields a single record, so it would report the inner
// square as placed 0 times.
TEST_F(Box2dLayout, PartSetsMoveAsOne)
{
    // A frame and a part lying in its opening travel together.
    const part_ptr frame = ring_part({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0.5}, {3.5, 0.5}, {3.5, 3.5}, {0.5, 3.5},
                                      {0.5, 1}, {0, 1}},
                                     "frame");
    const part_ptr inner = box_part(2, 2, "inner");
    // Put the inner square inside the frame's opening.
    for (Vec2& p : inner->polygons[0]) p = p - Vec2(3, -2) + Vec2(1, 1);
    inner->update_box();
    const part_ptr lone = box_part(3, 2, "lone");
    testing::internal::CaptureStdout();
    part_list_t unplaced;
    const layout_frames_t frames = quillfab::layout_multiparts_box2d({{frame, inner}, {lone}}, universe(10, 10), true,
                                                                     Vec2(-1, 10), &unplaced);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(unplaced.empty());
    ASSERT_EQ(1u, frames.back().size());
    const auto& page = frames.back()[0];
    ASSERT_EQ(2u, page.size());
    // One record per set, for its key part, sorted by name.
    EXPECT_EQ(frame, page[0].part);
    EXPECT_EQ(lone, page[1].part);
    // The key part's box covers the outer rings of the whole set.
    EXPECT_EQ(Vec2(0, 0), frame->box.min);
    // The inner square lies within these bounds, so the box of the set equals that of the frame
    // alone.
    EXPECT_EQ(Vec2(4, 4), frame->box.max);
}

TEST_F(Box2dLayout, PartsThatFitNowhereReachTheCaller)
{
    // Its pieces fit the page, but with Box2D's skins it cannot pass between
    // the walls: no pass places it.
    m_props.set_prop<double>("layout_offset", 0);
    const part_ptr tight = box_part(9.999, 9.999, "tight");
    const part_ptr small = box_part(1, 1, "small");
    part_list_t unplaced;
    const layout_frames_t frames = layout({small, tight}, 10, 10, false, Vec2(0, -10), &unplaced);
    EXPECT_NE(std::string::npos, m_out.find("failed to place part, giving up\n")) << m_out;
    ASSERT_EQ(1u, unplaced.size());
    EXPECT_EQ(tight, unplaced[0]);
    // The part that was given up must have no record in the final frame either; the single record
    // left is that of the small square.
    size_t records = 0;
    for (const auto& page : frames.back()) records += page.size();
    EXPECT_EQ(1u, records);
}

// Zero and a negative step both leave just the final frame, which must still hold the complete
// result: both parts on the first page.
TEST_F(Box2dLayout, NoIntermediateFramesWithoutAPositiveFrameStep)
{
    for (int steps : {0, -3}) {
        m_props.set_prop<int>("layout_steps_per_frame", steps);
        const layout_frames_t frames = layout({box_part(2, 2, "a"), box_part(3, 1, "b")}, 10, 10, false,
                                              Vec2(0, -10));
        EXPECT_EQ(1u, frames.size()) << steps;
        EXPECT_EQ(2u, frames.back()[0].size()) << steps;
    }
}

// The part never had a polygon installed, so the layout must stop at its assertion. The test
// compares the text of the failed condition, so renaming that variable in the layout code means
// changing the string here too.
TEST_F(Box2dLayout, PartWithoutPiecesFailsItsCheck)
{
    part_ptr empty(new part_t(0, 0));
    testing::internal::CaptureStdout();
    try {
        quillfab::layout_parts_box2d({empty}, universe(10, 10), false, Vec2(0, -10));
        // Reached only if the layout returns normally, which would otherwise let the test pass
        // without any check.
        ADD_FAILURE() << "laid out";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("final_convex_decomp.size()", e.condition());
    }
    // Placed after the try block so that the capture ends both when the call returns and when the
    // assertion is caught.
    testing::internal::GetCapturedStdout();
}

}  // namespace
