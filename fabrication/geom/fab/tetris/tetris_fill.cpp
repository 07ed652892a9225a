/*
 * Covers a set of cells with pieces and then works out a sequence for assembling them. fill keeps
 * a queue of candidate placements sorted by order value and rank, seeds it from frontier, and
 * after each placement adds candidates around the newly exposed cells. The region shrinks as
 * pieces land, whereas the order map keeps values for the whole starting region, and the helpers
 * rely on both. reorder works on the finished placements alone, lifting pieces off in batches and
 * reversing the result.
 */
#include "fab/tetris/tetris_fill.h"

#include <algorithm>
#include <climits>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include "quill/Debug.h"

namespace quillfab {
namespace tetris {

namespace {

// Takes element k out of the list; the last element moves into its place.
instance_t take_instance(std::vector<instance_t>& list, size_t k)
{
    // Constant time, but the list's order is not kept, so a caller looping over the list must
    // allow for the moved element. The list must not be empty.
    const instance_t taken = list[k];
    list[k] = list.back();
    list.pop_back();
    return taken;
}

size_t draw_index(boost::random::mt19937& engine, size_t n)
{
    // n must be at least 1: the bounds are inclusive, and n - 1 would wrap to the largest size_t
    // for 0.
    boost::random::uniform_int_distribution<size_t> pick(0, n - 1);
    return pick(engine);
}

int piece_lowest_z(const part_t& piece)
{
    int z = INT_MAX;
    for (const cell_t& c : piece.cells) z = std::min(z, c[2]);
    return z;
}

int piece_highest_z(const part_t& piece)
{
    int z = INT_MIN;
    for (const cell_t& c : piece.cells) z = std::max(z, c[2]);
    return z;
}

}  // namespace

// With direction (0, 0, 1) cell (3, 4, 2) gets 2, its height, so low layers are filled first.
order_map_t directional_order(const shape_t& region, const cell_t& direction)
{
    order_map_t order;
    for (const cell_t& c : region.cells) order[c] = c.dot(direction);
    return order;
}

// A breadth-first search inwards from the boundary cells. In a solid 3 x 3 x 3 cube the 26 outer
// cells get 0 and the centre gets 1. A finite region has boundary cells in each connected part, so
// every cell receives a value.
order_map_t outside_in(const shape_t& region)
{
    order_map_t order;
    std::vector<cell_t> layer;
    for (const cell_t& c : region.cells) {
        for (const cell_t& d : face_neighbors())
            if (!region.cells.count(c + d)) {
                order[c] = 0;
                layer.push_back(c);
                // One outside neighbour is enough; going on would push the same cell into the
                // layer several times.
                break;
            }
    }
    for (int level = 1; !layer.empty(); ++level) {
        std::vector<cell_t> next;
        for (const cell_t& c : layer)
            for (const cell_t& d : face_neighbors()) {
                const cell_t n = c + d;
                // The first value a cell receives is its shortest distance, so later visits must
                // not overwrite it.
                if (region.cells.count(n) && !order.count(n)) {
                    order[n] = level;
                    next.push_back(n);
                }
            }
        layer.swap(next);
    }
    return order;
}

// Finds local minima, not just the lowest cells overall: under a height order, a cell with nothing
// of the region directly below it belongs to the front too. Neighbours of equal order do not
// exclude each other.
shape_t frontier(const shape_t& region, const order_map_t& order)
{
    shape_t front;
    for (const cell_t& c : region.cells) {
        const int value = order.at(c);
        bool lowest = true;
        for (const cell_t& d : face_neighbors()) {
            const cell_t n = c + d;
            if (region.cells.count(n) && order.at(n) < value) {
                lowest = false;
                break;
            }
        }
        if (lowest) front.cells.insert(c);
    }
    return front;
}

// Covered cells have been erased from the region, so this one test refuses both leaving the region
// and overlapping an earlier piece.
bool fits(const shape_t& region, const part_t& piece, const cell_t& position)
{
    for (const cell_t& c : piece.cells)
        if (!region.cells.count(c + position)) return false;
    return true;
}

bool respects_order(const shape_t& region, const order_map_t& order, const part_t& piece, const cell_t& position)
{
    if (!fits(region, piece, position)) return false;
    for (const cell_t& c : piece.cells) {
        const cell_t q = c + position;
        for (const cell_t& d : face_neighbors()) {
            // Neighbours that are covered, outside, or part of this same piece cannot be left
            // behind as a gap, so only the remaining uncovered ones are compared.
            if (!region.cells.count(q + d) || piece.cells.count(c + d)) continue;
            if (order.at(q + d) < order.at(q)) return false;
        }
    }
    return true;
}

shape_t exposed_cells(const shape_t& region, const order_map_t& order, const part_t& piece, const cell_t& position)
{
    shape_t exposed;
    for (const cell_t& c : piece.cells) {
        const cell_t q = c + position;
        for (const cell_t& d : face_neighbors()) {
            const cell_t n = q + d;
            // The order values of the piece's own cells are still available although the region
            // has lost them. Under a height order only the cells directly above qualify, as side
            // neighbours have equal values.
            if (region.cells.count(n) && order.at(q) < order.at(n)) exposed.cells.insert(n);
        }
    }
    return exposed;
}

// Tries each cell of a piece on each given cell and queues the placements that fit. Counts are
// indexed by kind, so all orientations of a piece share one limit.
void add_candidates(const shape_t& region, const order_map_t& order, const cell_set_t& cells, const part_list& parts,
                    const std::vector<int>& counts, candidates_t& nexts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        const part_t& piece = *parts[i];
        if (counts[piece.kind] == 0) continue;
        cell_set_t seen;
        for (const cell_t& w : cells)
            for (const cell_t& v : piece.cells) {
                const cell_t p = w - v;
                // Several pairs of w and v can give the same position. The set catches repeats
                // only within this call; a placement queued again later is dropped by fill's own
                // checks.
                if (!seen.insert(p).second) continue;
                if (!fits(region, piece, p)) continue;
                int low = INT_MAX;
                for (const cell_t& c : piece.cells) low = std::min(low, order.at(c + p));
                // The penalty sorts a placement that leaves a lower gap behind the others of equal
                // low, provided ranks stay below 10000: rank 3 becomes 10003. It is never refused
                // outright, so it can still be used.
                const int second = piece.rank + (respects_order(region, order, piece, p) ? 0 : 10000);
                nexts[std::make_pair(low, second)].push_back(instance_t{static_cast<int>(i), p});
            }
    }
}

std::vector<instance_t> fill(shape_t& region, const order_map_t& order, const part_list& parts,
                             std::vector<int>& counts, int seed)
{
    boost::random::mt19937 engine(static_cast<boost::uint32_t>(seed));
    candidates_t nexts;
    std::vector<instance_t> placed;
    add_candidates(region, order, frontier(region, order).cells, parts, counts, nexts);
    while (!nexts.empty()) {
        const candidates_t::iterator first = nexts.begin();
        if (first->second.empty()) {
            nexts.erase(first);
            continue;
        }
        // Taken by value, since add_candidates may grow this same list below and move its
        // elements.
        const instance_t instance = take_instance(first->second, draw_index(engine, first->second.size()));
        const part_t& piece = *parts[instance.part];
        // Candidates are not withdrawn when another piece takes their cells or uses up their kind,
        // so each is checked again when drawn.
        if (counts[piece.kind] == 0 || !fits(region, piece, instance.position)) continue;
        --counts[piece.kind];
        placed.push_back(instance);
        // Cells must leave the region before exposed_cells runs, or the piece's own cells could be
        // reported as exposed.
        for (const cell_t& c : piece.cells) region.cells.erase(c + instance.position);
        add_candidates(region, order, exposed_cells(region, order, piece, instance.position).cells, parts, counts,
                       nexts);
    }
    // The queue is empty here, so any entry this adds would be a placement the search had missed.
    add_candidates(region, order, frontier(region, order).cells, parts, counts, nexts);
    QUILL_ASSERT("quillfab::tetris::fill", !nexts.size());
    return placed;
}

std::vector<instance_t> fill(shape_t& region, const order_map_t& order, const part_list& parts, int seed)
{
    int kinds = 0;
    for (const part_ptr& p : parts) kinds = std::max(kinds, p->kind + 1);
    // One slot per kind up to the highest number in use, each with a limit large enough not to
    // matter.
    std::vector<int> counts(static_cast<size_t>(kinds), INT_MAX);
    return fill(region, order, parts, counts, seed);
}

std::vector<instance_t> reorder(const part_list& parts, const std::vector<instance_t>& instances, int seed)
{
    boost::random::mt19937 engine(static_cast<boost::uint32_t>(seed));
    cell_set_t occupied;
    std::map<int, std::vector<instance_t>> groups;
    for (const instance_t& instance : instances) {
        const part_t& piece = *parts[instance.part];
        for (const cell_t& c : piece.cells) occupied.insert(c + instance.position);
        // Groups are keyed by the top layer of the placed piece: position z 2 with a highest cell
        // at 1 goes into group 3.
        groups[instance.position[2] + piece_highest_z(piece)].push_back(instance);
    }

    std::vector<instance_t> removed;
    while (!groups.empty()) {
        // Every piece that is taken off must pass every cell above it up to
        // the top of the pieces still in place, the top layer of the highest
        // group; testing only up to the lowest group's top would let a piece
        // go while another still rests on it.
        const int low = groups.rbegin()->first;
        bool found = false;
        for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
            std::vector<instance_t>& list = group->second;
            if (list.empty()) {
                // base() of a reverse iterator points one element past it, so the step by next is
                // needed to erase this very group. The scan then restarts from the top.
                groups.erase(std::next(group).base());
                found = true;
                break;
            }
            std::vector<instance_t> batch;
            // Runs backwards because take_instance moves the last element into slot k, and that
            // element has already been tested.
            for (size_t k = list.size(); k-- > 0;) {
                const part_t& piece = *parts[list[k].part];
                if (can_lift(occupied, low, piece, list[k].position)) batch.push_back(take_instance(list, k));
            }
            if (batch.empty()) continue;
            while (!batch.empty()) {
                // All of the batch was found liftable with every other piece still in place, so
                // its members can come off in any order and a random draw is valid.
                const instance_t instance = take_instance(batch, draw_index(engine, batch.size()));
                removed.push_back(instance);
                for (const cell_t& c : parts[instance.part]->cells) occupied.erase(c + instance.position);
            }
            found = true;
            break;
        }
        QUILL_ASSERT("quillfab::tetris::reorder", found);
    }
    std::reverse(removed.begin(), removed.end());
    return removed;
}

bool can_lift(const cell_set_t& occupied, int low, const part_t& piece, const cell_t& position)
{
    // Number of levels to rise: a piece whose lowest cell is at 0 needs 3 steps when low is 3.
    // Zero or less means no step is tested and the piece can go.
    const int b = low - (position[2] + piece_lowest_z(piece));
    for (const cell_t& c : piece.cells)
        for (int k = 1; k <= b; ++k) {
            const cell_t above = c + cell_t(0, 0, k);
            if (!piece.cells.count(above) && occupied.count(above + position)) return false;
        }
    return true;
}

}  // namespace tetris
}  // namespace quillfab
