// Fast marching over sparse block grids, one side of the zero level at a
// time, with blocks added on the way when asked.

#include "quill/FastSweep.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <vector>

#include "fab/narrow_band/detail/eikonal.h"
#include "quill/Debug.h"

namespace quill {

namespace {

using TI = Vector<int, 3>;

// Tentative distance of a cell the march has not reached, and what a missing or unsettled
// neighbour contributes to a solve. It is finite, unlike the infinities that mark far cells in the
// values.
const double kFar = 1e30;
const float kInf = std::numeric_limits<float>::infinity();

// Block key steps by direction d: d / 2 is the axis and d & 1 the upper side, so d ^ 1 is the
// opposite direction. A block is 4 cells wide, hence the 4.
const TI kSteps[6] = {{-4, 0, 0}, {4, 0, 0}, {0, -4, 0}, {0, 4, 0}, {0, 0, -4}, {0, 0, 4}};

// The blocks of a grid that may grow: keys in order, a hash lookup and the
// face neighbours of every block.
class Blocks
{
public:
    // Inserts the blocks in grid order, so existing cells keep their value indices when blocks are
    // added later. Only a reference to the grid is held, so the grid must outlive this object.
    explicit Blocks(const SparseGrid<3>& grid) : m_grid(grid)
    {
        m_neighbours.resize(6 * static_cast<size_t>(grid.blocks()));
        for (int b = 0; b < grid.blocks(); ++b) {
            m_set.insert(grid.block(b));
            for (int d = 0; d < 6; ++d) m_neighbours[6 * size_t(b) + d] = grid.neighbour(b, d);
        }
    }

    int count() const { return m_set.size(); }
    bool grown() const { return count() != m_grid.blocks(); }

    // Links the new block both ways with whichever of its six neighbours exist. Without the back
    // links, a march coming from an older block would still see a gap here. The caller's per-cell
    // arrays have to be extended to match.
    int add(const TI& key)
    {
        const int b = m_set.insert(key);
        m_neighbours.resize(6 * static_cast<size_t>(count()), -1);
        for (int d = 0; d < 6; ++d) {
            const int n = m_set.find(key + kSteps[d]);
            m_neighbours[6 * size_t(b) + d] = n;
            if (n >= 0) m_neighbours[6 * size_t(n) + (d ^ 1)] = b;
        }
        return b;
    }

    const TI& key(int b) const { return m_set.keys()[static_cast<size_t>(b)]; }

    // The face neighbour of cell i in direction d, or -1; `block` gets the
    // neighbour block's key when that block is missing.
    int step(int i, int d, TI* missing = nullptr) const
    {
        const int b = i / 64;
        TI l = SparseGrid<3>::local_cell(i % 64);
        const int axis = d / 2;
        l[axis] += d & 1 ? 1 : -1;
        if (l[axis] >= 0 && l[axis] < 4) return 64 * b + SparseGrid<3>::local_index(l);
        const int n = m_neighbours[6 * size_t(b) + d];
        if (n < 0) {
            if (missing) *missing = key(b) + kSteps[d];
            return -1;
        }
        // Wraps to the neighbour's facing layer: 4 becomes 0 going up, and -1 becomes 3 going
        // down.
        l[axis] &= 3;
        return 64 * n + SparseGrid<3>::local_index(l);
    }

    Ref<const SparseGrid<3>> grid() const
    {
        if (!grown()) return ref(m_grid);
        return make_sparse_grid(m_grid.dx, m_set.keys());
    }

private:
    const SparseGrid<3>& m_grid;
    BlockSet m_set;
    std::vector<int> m_neighbours;
};

// Zero belongs to the inside. A value that is not a number is on neither side, so a march neither
// enters nor rewrites it.
bool on_side(float v, int side)
{
    return side > 0 ? v > 0 : v <= 0;
}

struct Entry
{
    double u;
    int cell;
    bool operator<(const Entry& o) const { return u > o.u; }  // smallest first
};

// Marches one side (+1 outside, -1 inside) up to `bound` cells.
void march(Blocks& blocks, std::vector<float>& v, int side, double bound, bool keep_values, bool grow)
{
    enum State : unsigned char { unknown, trial, known };
    // Unsigned distances in cells, indexed like v. This array, state and v must stay the same
    // length, also when blocks are added.
    std::vector<double> u(v.size(), kFar);
    std::vector<unsigned char> state(v.size(), unknown);
    std::priority_queue<Entry> heap;

    const size_t cells = v.size();
    for (size_t i = 0; i < cells; ++i) {
        const float x = v[i];
        if (!on_side(x, side)) continue;
        // Every finite value of the side becomes a seed. Seeds are trial rather than known, so a
        // shorter way from a neighbour can still lower them.
        if (keep_values) {
            if (std::isfinite(x)) {
                u[i] = std::fabs(x);
                state[i] = trial;
                heap.push({u[i], int(i)});
            }
            continue;
        }
        // A cell beside the other side keeps its value (an estimate from the
        // crossing when it has none).
        double estimate = kFar;
        bool beside = false;
        for (int d = 0; d < 6; ++d) {
            const int j = blocks.step(int(i), d);
            if (j < 0 || std::isnan(v[size_t(j)]) || on_side(v[size_t(j)], side)) continue;
            beside = true;
            const double w = std::fabs(v[size_t(j)]);
            // With the crossing assumed one cell-width from value to value, a neighbour at -0.3
            // puts this cell at 0.7. An infinite neighbour tells only that the level lies between,
            // so the middle is taken. The nearest of several crossings wins.
            estimate = std::min(estimate, std::isfinite(w) ? std::max(1 - w, 0.0) : 0.5);
        }
        if (!beside) continue;
        // The floor of 1e-3 keeps an estimated outside cell above zero; written back as 0 it would
        // count as inside.
        u[i] = std::isfinite(x) ? std::fabs(x) : std::max(estimate, 1e-3);
        state[i] = trial;
        heap.push({u[i], int(i)});
    }

    // Only settled cells feed a solve, so distances spread strictly from smaller to larger.
    const auto value_of = [&](int j) { return j >= 0 && state[size_t(j)] == known ? u[size_t(j)] : kFar; };
    while (!heap.empty()) {
        const Entry e = heap.top();
        heap.pop();
        const size_t i = size_t(e.cell);
        // Lowering a distance pushes another entry and leaves the old one in the heap. Such a
        // stale entry no longer equals u[i] and is dropped here.
        if (state[i] == known || e.u != u[i]) continue;
        // First-order steps overestimate a little: march two cells past the
        // range so that every cell within it has its value.
        if (e.u > bound + 2) break;
        // The smallest trial distance is final, as later steps only start from larger ones.
        state[i] = known;
        for (int d = 0; d < 6; ++d) {
            TI missing;
            int j = blocks.step(e.cell, d, &missing);
            if (j < 0) {
                if (!grow) continue;
                const int b = blocks.add(missing);
                // The new block comes last, so resizing only appends and older indices stay valid.
                // Its cells start on the swept side; otherwise the side test below would stop the
                // march at the old edge.
                v.resize(64 * size_t(blocks.count()), side > 0 ? kInf : -kInf);
                u.resize(v.size(), kFar);
                state.resize(v.size(), unknown);
                (void)b;
                j = blocks.step(e.cell, d);
            }
            const size_t jj = size_t(j);
            if (state[jj] == known || !on_side(v[jj], side)) continue;
            double a[3];
            // The nearer neighbour on each axis is the upwind one. An axis with no settled
            // neighbour enters as kFar.
            for (int axis = 0; axis < 3; ++axis)
                a[axis] = std::min(value_of(blocks.step(j, 2 * axis)), value_of(blocks.step(j, 2 * axis + 1)));
            std::sort(a, a + 3);
            const double w = quillfab::detail::eikonal_solve(a[0], a[1], a[2], 1.0);
            if (w < u[jj]) {
                u[jj] = w;
                state[jj] = trial;
                heap.push({w, j});
            }
        }
    }
    // Settled cells, including those up to two cells past the bound, get their distance with the
    // side's sign. Without keep_values the rest of the side becomes infinite, even where a trial
    // distance was already found.
    for (size_t i = 0; i < v.size(); ++i) {
        if (!on_side(v[i], side)) continue;
        if (state[i] == known)
            v[i] = static_cast<float>(side * u[i]);
        else if (!keep_values)
            v[i] = side * kInf;
        else if (u[i] < std::fabs(double(v[i])))
            v[i] = static_cast<float>(side * u[i]);
    }
}

// Turns lengths into cells: a range end of 0.6 at dx 0.1 marches to 6. The inside goes first, and
// the outside march then works on its values and any blocks it added.
void sweep(Levelset<3>& ls, const Box<double>& range, bool keep_values, bool grow)
{
    const double dx = ls.dx();
    Blocks blocks(*ls.grid);
    std::vector<float> v(ls.values.begin(), ls.values.end());
    if (range.min < 0) march(blocks, v, -1, -range.min / dx, keep_values, grow);
    if (range.max > 0) march(blocks, v, 1, range.max / dx, keep_values, grow);
    // This may release the old grid that blocks refers to, so blocks must not be used afterwards.
    ls.grid = blocks.grid();
    Array<float> values(static_cast<int>(v.size()));
    std::copy(v.begin(), v.end(), values.begin());
    ls.values = values;
    if (range.min < 0) ls.range.min = range.min;
    if (range.max > 0) ls.range.max = range.max;
}

}  // namespace

void fast_sweep(Levelset<3>& ls, const Box<double>& range, bool keep_values, bool grow)
{
    QUILL_ASSERT("quill::fast_sweep", range.min <= 0 && range.max >= 0);
    QUILL_ASSERT("quill::fast_sweep", ls.values.size() == ls.grid->cells());
    sweep(ls, range, keep_values, grow);
}

void reinit_interface(Levelset<3>& ls)
{
    const SparseGrid<3>& grid = *ls.grid;
    const Blocks blocks(grid);
    const RawArray<const float> v(ls.values.data(), ls.values.size());
    // Results go to a copy so that every gradient is taken from the old values, whatever the order
    // of the cells.
    Array<float> next = ls.values.copy();
    const auto finite_at = [&](int j) { return j >= 0 && std::isfinite(v[j]); };
    for (int i = 0; i < grid.cells(); ++i) {
        const float x = v[i];
        if (!std::isfinite(x)) continue;
        bool beside = false;
        double g2 = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const int lo = blocks.step(i, 2 * axis), hi = blocks.step(i, 2 * axis + 1);
            for (const int j : {lo, hi})
                if (j >= 0 && !std::isnan(v[j]) && (v[j] > 0) != (x > 0)) beside = true;
            // Values are in cells, so a true distance has slope 1. For x = 0.4 between -1.6 and
            // 2.4 on one axis the slope is 2 and the cell gets 0.2. One-sided differences serve
            // where a neighbour is missing or not finite.
            double g = 0;
            if (finite_at(lo) && finite_at(hi))
                g = 0.5 * (double(v[hi]) - v[lo]);
            else if (finite_at(hi))
                g = double(v[hi]) - x;
            else if (finite_at(lo))
                g = double(x) - v[lo];
            g2 += g * g;
        }
        // A nearly flat gradient would blow the quotient up. This happens in thin parts, such as
        // -1 between two cells at 1, and the cell then keeps its value.
        if (!beside || g2 < 1e-12) continue;
        const float w = static_cast<float>(x / std::sqrt(g2));
        // The sign stays (a zero stays inside).
        next[i] = x > 0 ? std::max(w, std::numeric_limits<float>::min()) : std::min(w, 0.0f);
    }
    ls.values = next;
    // Widened to contain 0, as the sweep measures from the zero level: a range of 0.2 to 0.5
    // becomes 0 to 0.5, which leaves the inside unswept.
    const Box<double> range(std::min(ls.range.min, 0.0), std::max(ls.range.max, 0.0));
    sweep(ls, range, false, false);
}

Ref<Levelset<3>> restrict_range(const Levelset<3>& ls, const Box<double>& range)
{
    const SparseGrid<3>& grid = *ls.grid;
    const double dx = grid.dx;
    std::vector<TI> kept;
    std::vector<int> from;
    for (int b = 0; b < grid.blocks(); ++b) {
        bool any = false;
        for (int l = 0; l < 64 && !any; ++l) {
            const double d = double(ls.values[64 * b + l]) * dx;
            // Both ends count as within. A value that is not a number fails both tests, so it
            // cannot keep a block by itself.
            any = d >= range.min && d <= range.max;
        }
        if (any) {
            kept.push_back(grid.block(b));
            from.push_back(b);
        }
    }
    const Ref<const SparseGrid<3>> out_grid =
        int(kept.size()) == grid.blocks() ? ls.grid : Ref<const SparseGrid<3>>(make_sparse_grid(dx, kept));
    Array<float> values(out_grid->cells());
    for (size_t k = 0; k < from.size(); ++k)
        for (int l = 0; l < 64; ++l) {
            const float x = ls.values[64 * from[k] + l];
            const double d = double(x) * dx;
            // Cells outside the range keep their side through the sign of the infinity. At dx 0.5
            // and range -1 to 1, a value of 3 (distance 1.5) becomes +infinity while -2 (distance
            // -1) stays.
            values[64 * int(k) + l] = d >= range.min && d <= range.max ? x : std::isnan(x) ? x : x > 0 ? kInf : -kInf;
        }
    const Box<double> r(std::max(range.min, ls.range.min), std::min(range.max, ls.range.max));
    return make_ref<Levelset<3>>(out_grid, r, values);
}

void offset_surface(Levelset<3>& ls, double offset, bool grow, double band)
{
    QUILL_ASSERT("quill::offset_surface", std::isfinite(offset));
    const double dx = ls.dx();
    const double b = band < 0 ? band_margin(dx) : band;
    // Covers the band around the new level, stretched to include the present one. Offset 0.3 with
    // band 0.2 sweeps 0 to 0.5, so only the outside; band 0.5 sweeps -0.2 to 0.8.
    sweep(ls, Box<double>(std::min(0.0, offset - b), std::max(0.0, offset + b)), false, grow);
    const double shift = offset / dx;
    // Has to follow the sweep, which finds the old zero level by the signs. Infinite values stay
    // infinite.
    for (float& x : ls.values) x = static_cast<float>(x - shift);
    ls.range = Box<double>(ls.range.min - offset, ls.range.max - offset);
    // The band is centred on 0, so this works only once both values and range have been shifted.
    const auto kept = restrict_range(ls, Box<double>(-b, b));
    ls.grid = kept->grid;
    ls.values = kept->values;
    ls.range = kept->range;
}

}  // namespace quill
