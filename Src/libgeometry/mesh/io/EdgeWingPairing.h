#pragma once
// Which triangles around one edge bound the same solid. Closed solids that
// touch (stacked, side by side, meeting along an edge) put more than two
// triangles on the edges where they meet; each solid's two triangles there
// are neighbours in the turn around the edge, with the solid's inside
// between them.

#include <utility>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

// A triangle on the edge from a to b: its id, whether it runs from a to b
// (+1) or from b to a (-1), and its third corner (id and position).
struct EdgeWing
{
    unsigned nID = 0;
    int nDirection = 1;
    unsigned nThird = 0;
    Wm4::Vector3d vThird;
};

// Pairs the wings of the edge (a, b) as the closed sheets they belong to:
// turning around the edge from a wing running from b to a, the next wing
// met, running from a to b, closes the solid between them. Faces in one
// plane back to back (touching solids) are taken as touching from outside.
// Wings with the same third corner (two triangles on the same three
// vertices) are never paired. Gives the pairs of ids; bComplete tells
// whether every wing got a partner (false also for a wing without width).
std::vector<std::pair<unsigned, unsigned>> PairEdgeWings(const Wm4::Vector3d& a, const Wm4::Vector3d& b,
                                                        std::vector<EdgeWing> vWings, bool& bComplete);

}  // namespace xgm
