#pragma once
// The two searches of the voxel puzzle. The filling covers a region of cells
// greedily with pieces, lowest order value first, larger pieces before smaller
// ones, drawing at random among equally good placements; the assembly order
// takes placed pieces off from the top, each once the cells above it are free,
// and reverses that sequence so every piece can be put in from above.
//
// Draws use Boost.Random's mt19937, seeded anew on every call, and its
// uniform_int_distribution, so a given seed gives the same result every run.

#include <map>
#include <utility>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/tetris/tetris_parts.h"

namespace quillfab {
namespace tetris {

/// Order value per cell; the filling covers low values first.
using order_map_t = boost::unordered_map<cell_t, int, quill::Hasher>;
/// Candidate placements keyed by (lowest order value, rank + 10000 when the
/// placement leaves a lower uncovered cell beside a covered one).
using candidates_t = std::map<std::pair<int, int>, std::vector<instance_t>>;

/// Every cell gets its dot product with the direction.
order_map_t directional_order(const shape_t& region, const cell_t& direction);
/// Every cell gets the number of face steps to the nearest cell of the region
/// that has a face neighbour outside it.
order_map_t outside_in(const shape_t& region);

/// The region's cells with no face neighbour of lower order in the region.
shape_t frontier(const shape_t& region, const order_map_t& order);
bool fits(const shape_t& region, const part_t& piece, const cell_t& position);
bool respects_order(const shape_t& region, const order_map_t& order, const part_t& piece, const cell_t& position);
/// After a placement has left the region: the region cells beside it of
/// higher order than their placed neighbour.
shape_t exposed_cells(const shape_t& region, const order_map_t& order, const part_t& piece, const cell_t& position);
void add_candidates(const shape_t& region, const order_map_t& order, const cell_set_t& cells, const part_list& parts,
                    const std::vector<int>& counts, candidates_t& nexts);

/// Fills the region, at most counts[kind] pieces of each kind (counts fall as
/// pieces are placed); the region keeps the cells left uncovered. Placements
/// come back in the order they were made.
std::vector<instance_t> fill(shape_t& region, const order_map_t& order, const part_list& parts,
                             std::vector<int>& counts, int seed);
/// fill without limits on any kind.
std::vector<instance_t> fill(shape_t& region, const order_map_t& order, const part_list& parts, int seed);

/// The instances in an order in which each can be lowered into place. Pieces
/// that lock each other so that none can be lifted are reported through the
/// assertion routine (quill::debug::assertion_error).
std::vector<instance_t> reorder(const part_list& parts, const std::vector<instance_t>& instances, int seed);

/// Whether the piece at the position can move up from its lowest cell to the
/// level low without meeting an occupied cell other than its own.
bool can_lift(const cell_set_t& occupied, int low, const part_t& piece, const cell_t& position);

}  // namespace tetris
}  // namespace quillfab
