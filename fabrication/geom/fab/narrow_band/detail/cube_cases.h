#pragma once
// The sign cases of a grid cube for contouring: for each of the 256 ways the
// eight corners of a cube can lie above or below a level (bit k: corner k
// above), the cube edges the level crosses and the closed loops the contour
// makes of them. The loops are traced on the cube's six faces, and an
// ambiguous face is split by its four signs alone, the same way for both
// cubes that share it, so the loops of neighbouring cubes meet edge to edge
// in one closed surface. A fan over a loop in its order faces the corners
// above the level.
//
// Corner k of a cube sits at offset (k & 1, (k >> 1) & 1, (k >> 2) & 1) from
// its lowest corner.

#include <cstdint>

namespace quillfab {
namespace detail {

/// Cube edges: lower corner, upper corner; and the axis each runs along.
inline constexpr int kCubeEdgeCorners[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                                                {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
inline constexpr int kCubeEdgeAxis[12] = {0, 1, 2, 1, 2, 0, 2, 2, 0, 1, 1, 0};

/// One sign case of a cube.
struct cube_case
{
    unsigned edges = 0;  ///< bit e: cube edge e crosses
    int loops = 0;
    uint8_t size[4] = {};  ///< cube edges of each loop
    int8_t edge[12] = {};  ///< the loops' cube edges, loop after loop, in chain order
};

/// The 256 cases, indexed by the corners above the level.
const cube_case* cube_cases();

}  // namespace detail
}  // namespace quillfab
