// Index topologies, nested lists and small matrices.

#include "quill/Matrix.h"
#include "quill/Nested.h"
#include "quill/TriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using quill::Array;
using quill::make_ref;
using quill::Nested;
using quill::SegmentMesh;
using quill::Vector;
using Seg = Vector<int, 2>;

// Turns the nested result into plain vectors so it can be compared with `==`. An empty inner list
// becomes an empty vector, so the outer count and positions are kept.
std::vector<std::vector<int>> lists(const Nested<int>& nested)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < nested.size(); ++i) out.emplace_back(nested[i].begin(), nested[i].end());
    return out;
}

/// A closed loop as the same cycle from any start and in either direction.
bool same_cycle(std::vector<int> a, std::vector<int> b)
{
    // Unequal lengths can never match. For empty input the inner loop below does not run, so
    // `b.begin() + 1` is never formed and two empty lists give false.
    if (a.size() != b.size()) return false;
    // Each inner pass makes b.size() single-step rotations, which brings b back to its starting
    // order before it is reversed. With a = {0, 1, 2} and b = {2, 1, 0} the first pass fails; the
    // reversed b is {0, 1, 2} again after its third rotation and matches.
    for (int turn = 0; turn < 2; ++turn) {
        for (size_t s = 0; s < b.size(); ++s) {
            std::rotate(b.begin(), b.begin() + 1, b.end());
            if (a == b) return true;
        }
        std::reverse(b.begin(), b.end());
    }
    return false;
}

struct PolygonCase
{
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // only letters, digits and underscores.
    const char* name;
    std::vector<Seg> segments;
    std::vector<std::vector<int>> closed;  // as cycles
    std::vector<std::vector<int>> open;    // as paths, either direction
};

class SegmentMeshPolygons : public ::testing::TestWithParam<PolygonCase>
{
};

TEST_P(SegmentMeshPolygons, ClosedLoopsFirstThenOpenChains)
{
    const PolygonCase& c = GetParam();
    Array<Seg> elements;
    for (const Seg& s : c.segments) elements.append(s);
    const auto mesh = make_ref<SegmentMesh>(elements);
    const auto [closed, open] = mesh->polygons();
    const auto got_closed = lists(closed), got_open = lists(open);
    // The counts are compared first because the search below only shows that each expected loop is
    // present; a surplus loop would otherwise go unnoticed.
    ASSERT_EQ(got_closed.size(), c.closed.size());
    for (const auto& expected : c.closed) {
        EXPECT_TRUE(std::any_of(got_closed.begin(), got_closed.end(),
                                [&](const std::vector<int>& g) { return same_cycle(g, expected); }));
    }
    ASSERT_EQ(got_open.size(), c.open.size());
    for (auto expected : c.open) {
        // An open chain has fixed ends, so it may be listed forwards or backwards but not rotated:
        // {2, 0, 1, 2} must keep the branch point at both ends.
        const bool found = std::any_of(got_open.begin(), got_open.end(), [&](const std::vector<int>& g) {
            std::vector<int> reversed(expected.rbegin(), expected.rend());
            return g == expected || g == reversed;
        });
        EXPECT_TRUE(found);
    }
}

// In loop_with_a_tail vertex 2 lies on three segments, so chains end there: the triangle is
// expected as the open chain 2, 0, 1, 2 beside the tail 2, 3, and not as a closed loop.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentMeshPolygons,
    ::testing::Values(
        PolygonCase{"square", {Seg(0, 1), Seg(1, 2), Seg(2, 3), Seg(3, 0)}, {{0, 1, 2, 3}}, {}},
        PolygonCase{"two_loops_out_of_order", {Seg(4, 5), Seg(0, 1), Seg(5, 6), Seg(1, 2), Seg(6, 4), Seg(2, 0)},
                    {{0, 1, 2}, {4, 5, 6}}, {}},
        PolygonCase{"open_path_found_from_its_middle", {Seg(1, 2), Seg(0, 1), Seg(2, 3)}, {}, {{0, 1, 2, 3}}},
        // Two triangles sharing vertex 0: no simple loop, two chains from
        // the branch point back to itself.
        PolygonCase{"figure_eight", {Seg(0, 1), Seg(1, 2), Seg(2, 0), Seg(0, 3), Seg(3, 4), Seg(4, 0)},
                    {},
                    {{0, 1, 2, 0}, {0, 3, 4, 0}}},
        PolygonCase{"loop_with_a_tail", {Seg(0, 1), Seg(1, 2), Seg(2, 0), Seg(2, 3)}, {}, {{2, 0, 1, 2}, {2, 3}}},
        PolygonCase{"nothing", {}, {}, {}}),
    [](const ::testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.name); });

TEST(TriangleMesh, NodesIsOneMoreThanTheLargestIndexAndNegativeIndicesAreRefused)
{
    Array<Vector<int, 3>> t{Vector<int, 3>(0, 2, 9), Vector<int, 3>(3, 1, 2)};
    // The largest index is 9, so the count is 10 although vertices 4 to 8 belong to no triangle.
    // With no triangles at all the count is 0.
    EXPECT_EQ(make_ref<quill::TriangleMesh>(t)->nodes(), 10);
    EXPECT_EQ(make_ref<quill::TriangleMesh>(Array<Vector<int, 3>>())->nodes(), 0);
    EXPECT_THROW(make_ref<quill::TriangleMesh>(Array<Vector<int, 3>>{Vector<int, 3>(0, -1, 2)}),
                 quill::debug::assertion_error);
}

TEST(Nested, OffsetsAreRunningTotalsAndListsAreStretchesOfTheFlatArray)
{
    const std::vector<int> lengths{2, 0, 3};
    // There is one more offset than there are lists: list i runs from offsets[i] up to offsets[i +
    // 1]. The empty second list shows as the repeated 2, and the last entry, 5, is the total.
    const Array<int> offsets = quill::nested_array_offsets(quill::RawArray<const int>(lengths.data(), 3));
    EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.end()), (std::vector<int>{0, 2, 2, 5}));

    const auto nested = Nested<int>::from_lists(std::vector<std::vector<int>>{{7, 8}, {}, {1, 2, 3}});
    ASSERT_EQ(nested.size(), 3);
    EXPECT_EQ(nested.size(1), 0);
    EXPECT_EQ(nested(2, 1), 2);
    nested[0][1] = 80;  // a copy shares the buffers
    const Nested<int> copy = nested;
    EXPECT_EQ(copy(0, 1), 80);
    EXPECT_TRUE(Nested<int>().empty());
    // The offsets promise three flat entries but the array holds two, so construction must fail.
    EXPECT_THROW(Nested<int>(Array<int>{0, 3}, Array<int>(2)), quill::debug::assertion_error);
}

TEST(Matrix, StoredRowByRowActingOnColumnVectorsAndComposingRightFirst)
{
    // Just three entries of `rotate` are set below; the expected products hold because default
    // construction leaves the other six at zero.
    quill::Matrix<double, 3, 3> rotate, shift = quill::Matrix<double, 3, 3>::identity();
    // A quarter turn: (x, y, 1) -> (-y, x, 1); a shift by (5, 0).
    rotate(0, 1) = -1;
    rotate(1, 0) = 1;
    rotate(2, 2) = 1;
    shift(0, 2) = 5;
    EXPECT_EQ(rotate.data()[1], -1);  // m01 is the second stored entry
    const Vector<double, 3> p(1, 2, 1);
    EXPECT_EQ(rotate * p, (Vector<double, 3>(-2, 1, 1)));
    // Traced: the turn takes (1, 2, 1) to (-2, 1, 1), then the shift adds 5 to x. In the opposite
    // order the shift gives (6, 2, 1) first, which turns into (-2, 6, 1).
    EXPECT_EQ((shift * rotate) * p, (Vector<double, 3>(3, 1, 1)));  // rotate first
    EXPECT_EQ((rotate * shift) * p, (Vector<double, 3>(-2, 6, 1)));
    EXPECT_EQ(rotate.transposed()(1, 0), -1);
}

}  // namespace

#include "quill/Hsv.h"

namespace {

TEST(RgbToHsv, PrimariesGreysAndAMixedColour)
{
    struct Case
    {
        quill::Vector<double, 3> rgb, hsv;
    };
    // Hue is a fraction of a full turn, so magenta is 5/6 and not -1/6. Greys and black have no
    // hue, and 0 is expected. For the last row the maximum is 0.8 and the spread 0.6: saturation
    // 0.6 / 0.8 = 0.75, hue (4 + (0.2 - 0.4) / 0.6) / 6 = 0.6111.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 1}},         {{0, 1, 0}, {1.0 / 3, 1, 1}}, {{0, 0, 1}, {2.0 / 3, 1, 1}},
        {{1, 0, 1}, {5.0 / 6, 1, 1}},   {{0.5, 0.5, 0.5}, {0, 0, 0.5}}, {{0, 0, 0}, {0, 0, 0}},
        {{0.2, 0.4, 0.8}, {0.6111111111111112, 0.75, 0.8}},
    };
    for (const Case& c : cases) {
        const auto hsv = quill::rgb_to_hsv(c.rgb);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsv[i], c.hsv[i], 1e-12) << c.rgb;
    }
}

}  // namespace
