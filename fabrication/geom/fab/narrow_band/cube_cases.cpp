#include "fab/narrow_band/detail/cube_cases.h"

#include <array>
#include <utility>
#include <vector>

#include "quill/Debug.h"

namespace quillfab {
namespace detail {

namespace {

const auto& kEdgeCorners = kCubeEdgeCorners;

// Cube faces: corners counter-clockwise from outside, and the cube edge from
// face corner m to face corner m + 1.
const int kFaceCorners[6][4] = {{2, 0, 4, 6}, {3, 7, 5, 1}, {0, 1, 5, 4},
                                {3, 2, 6, 7}, {1, 0, 2, 3}, {6, 4, 5, 7}};
const int kFaceEdges[6][4] = {{1, 2, 9, 6}, {7, 10, 4, 3}, {0, 4, 8, 2},
                              {5, 6, 11, 7}, {0, 1, 5, 3}, {9, 8, 10, 11}};

// Face cases (bit m set: face corner m positive): up to two segments, each
// from one face edge to another; -1 ends the list.
const int kFaceSegments[16][4] = {
    {-1, -1, -1, -1}, {0, 3, -1, -1}, {1, 0, -1, -1}, {1, 3, -1, -1}, {2, 1, -1, -1}, {2, 1, 0, 3},
    {2, 0, -1, -1},   {2, 3, -1, -1}, {3, 2, -1, -1}, {0, 2, -1, -1}, {1, 0, 3, 2},   {1, 2, -1, -1},
    {3, 1, -1, -1},   {0, 1, -1, -1}, {3, 0, -1, -1}, {-1, -1, -1, -1}};

// A contour segment on a cube face, from one cube edge to another.
using segment = std::pair<int, int>;

// The contour segments of a cube on its six faces, in face order; answers
// their number.
int cube_segments(const double (&value)[8], segment (&segments)[12])
{
    int count = 0;
    for (int f = 0; f < 6; ++f) {
        int face_case = 0;
        for (int m = 0; m < 4; ++m)
            if (value[kFaceCorners[f][m]] > 0) face_case |= 1 << m;
        const int* seg = kFaceSegments[face_case];
        for (int s = 0; s < 4 && seg[s] >= 0; s += 2)
            segments[count++] = segment(kFaceEdges[f][seg[s]], kFaceEdges[f][seg[s + 1]]);
    }
    return count;
}

// Chains the segments, in the order made, into closed loops of cube edges
// (the repeated first edge dropped); calls close(loop) for each.
template <class Close>
void chain_loops(const segment* segments, int count, std::vector<int>& chain, Close&& close)
{
    bool used[12] = {};
    for (int start = 0; start < count; ++start) {
        if (used[start]) continue;
        used[start] = true;
        chain.clear();
        chain.push_back(segments[start].first);
        chain.push_back(segments[start].second);
        for (int s = start + 1; s < count;) {
            if (used[s]) {
                ++s;
                continue;
            }
            if (segments[s].first == chain.back()) {
                chain.push_back(segments[s].second);
            } else if (segments[s].second == chain.front()) {
                chain.insert(chain.begin(), segments[s].first);
            } else {
                ++s;
                continue;
            }
            used[s] = true;
            s = start + 1;
        }
        if (chain.size() > 1 && chain.front() == chain.back()) chain.pop_back();
        close(chain);
    }
}

}  // namespace

const cube_case* cube_cases()
{
    static const std::array<cube_case, 256> table = [] {
        std::array<cube_case, 256> t{};
        segment segments[12];
        std::vector<int> chain;
        for (int config = 1; config < 255; ++config) {
            double value[8];
            for (int k = 0; k < 8; ++k) value[k] = (config >> k) & 1 ? 1 : -1;
            for (int e = 0; e < 12; ++e)
                if ((value[kEdgeCorners[e][0]] > 0) != (value[kEdgeCorners[e][1]] > 0)) t[config].edges |= 1u << e;
            int at = 0;
            chain_loops(segments, cube_segments(value, segments), chain, [&](const std::vector<int>& loop) {
                cube_case& c = t[config];
                // Every crossing edge ends two face segments, so it lies on
                // one loop, and a loop has three edges at least.
                QUILL_ASSERT("quillfab::levelset_t::extract_surface",
                             c.loops < 4 && at + static_cast<int>(loop.size()) <= 12);
                c.size[c.loops++] = static_cast<uint8_t>(loop.size());
                for (const int e : loop) c.edge[at++] = static_cast<int8_t>(e);
            });
        }
        return t;
    }();
    return table.data();
}


}  // namespace detail
}  // namespace quillfab
