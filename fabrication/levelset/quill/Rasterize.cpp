// Rasterizing triangles into sparse level sets: every triangle visits the
// cells within its reach and leaves its distance where it is the nearest so
// far; signs come from pseudo-normals at the nearest points afterwards.

#include "quill/Rasterize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "quill/SimplexTree.h"
#include "quill/Debug.h"
#include "quill/detail/ClosestPoint.h"

namespace quill {

namespace {

using TV = Vector<double, 3>;
using TI = Vector<int, 3>;
using detail::TriangleFeature;

const float kInf = std::numeric_limits<float>::infinity();

// The triangles with their unit normals and the angle-weighted normals of
// their edges and corners, which give the sign of the side a point lies on.
class Surface
{
public:
    // Computes all normals once, so that `side` needs only lookups. The topology is held by
    // reference and the points as a raw view, so both must outlive this object.
    Surface(const TriangleMesh& topology, RawArray<const TV> X) : m_topology(topology), m_X(X)
    {
        const auto& tris = topology.elements;
        const int n = tris.size();
        m_face_normal.resize(static_cast<size_t>(n));
        m_vertex_normal.assign(static_cast<size_t>(topology.nodes()), TV(0, 0, 0));
        // Edges by their sorted corners: (key, triangle * 3 + side).
        std::vector<std::pair<uint64_t, int>> sides;
        sides.reserve(3 * static_cast<size_t>(n));
        for (int t = 0; t < n; ++t) {
            const auto& e = tris[t];
            const TV &a = X[e[0]], &b = X[e[1]], &c = X[e[2]];
            const TV cr = (b - a).cross(c - a);
            const double len = cr.length();
            // A zero normal marks a triangle without area. `has_area` tests for it, and the
            // triangle then adds nothing to the sums at its edges and corners.
            const TV normal = len > 0 ? cr / len : TV(0, 0, 0);
            m_face_normal[static_cast<size_t>(t)] = normal;
            if (len > 0)
                for (int k = 0; k < 3; ++k) {
                    const TV& p = X[e[k]];
                    const TV u = X[e[(k + 1) % 3]] - p, v = X[e[(k + 2) % 3]] - p;
                    // The floor on the product avoids dividing by zero, and the clamp on the next
                    // line keeps rounding from passing acos a value outside -1 .. 1, which would
                    // give NaN and spoil the whole vertex sum.
                    const double cosine = u.dot(v) / std::max(u.length() * v.length(), 1e-300);
                    const double angle = std::acos(std::max(-1.0, std::min(1.0, cosine)));
                    // Weighting by the corner angle makes the sum independent of how a flat part
                    // is cut: a square corner split into two 45 degree triangles weighs as much as
                    // one 90 degree corner.
                    m_vertex_normal[static_cast<size_t>(e[k])] += angle * normal;
                }
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = static_cast<uint32_t>(e[k]), j = static_cast<uint32_t>(e[(k + 1) % 3]);
                // The smaller vertex goes into the high 32 bits, so both directions of an edge
                // give the same key: sides 5-2 and 2-5 both become (2 << 32) | 5. The second
                // member leads back to the triangle (/ 3) and its side.
                sides.emplace_back((uint64_t(std::min(i, j)) << 32) | std::max(i, j), 3 * t + k);
            }
        }
        std::sort(sides.begin(), sides.end());
        m_edge_of.resize(sides.size());
        for (size_t s = 0; s < sides.size();) {
            size_t end = s;
            TV sum(0, 0, 0);
            // After sorting, the sides of one edge are adjacent. Their face normals are summed
            // whatever their number, so a border edge gets the normal of its single triangle. The
            // sum is not normalized, since `side` uses only the sign of a dot product.
            while (end < sides.size() && sides[end].first == sides[s].first) {
                sum += m_face_normal[static_cast<size_t>(sides[end].second / 3)];
                ++end;
            }
            const int id = static_cast<int>(m_edge_normal.size());
            m_edge_normal.push_back(sum);
            for (size_t k = s; k < end; ++k) m_edge_of[static_cast<size_t>(sides[k].second)] = id;
            s = end;
        }
    }

    int triangles() const { return m_topology.elements.size(); }
    bool has_area(int t) const { return m_face_normal[static_cast<size_t>(t)] != TV(0, 0, 0); }
    const Vector<int, 3>& corners(int t) const { return m_topology.elements[t]; }
    const TV& point(int i) const { return m_X[i]; }

    detail::ClosestPoint closest(int t, const TV& p) const
    {
        const auto& e = corners(t);
        return detail::closest_point_on_triangle(p, m_X[e[0]], m_X[e[1]], m_X[e[2]]);
    }

    // The normal that decides the side of a point whose nearest point lies
    // on the feature.
    TV pseudo_normal(int t, TriangleFeature f) const
    {
        const auto& e = corners(t);
        switch (f) {
        case TriangleFeature::face: return m_face_normal[static_cast<size_t>(t)];
        case TriangleFeature::vertex_a: return m_vertex_normal[static_cast<size_t>(e[0])];
        case TriangleFeature::vertex_b: return m_vertex_normal[static_cast<size_t>(e[1])];
        case TriangleFeature::vertex_c: return m_vertex_normal[static_cast<size_t>(e[2])];
        // The offsets 0, 1 and 2 match the side numbers k given in the constructor, where side k
        // runs from corner k to corner k + 1.
        case TriangleFeature::edge_ab: return m_edge_normal[static_cast<size_t>(m_edge_of[3 * size_t(t)])];
        case TriangleFeature::edge_bc: return m_edge_normal[static_cast<size_t>(m_edge_of[3 * size_t(t) + 1])];
        case TriangleFeature::edge_ca: return m_edge_normal[static_cast<size_t>(m_edge_of[3 * size_t(t) + 2])];
        }
        return TV(0, 0, 0);
    }

    // -1 behind the surface, 1 in front of it, 0 on it.
    int side(int t, const TV& p) const
    {
        const auto cp = closest(t, p);
        // The feature matters where the nearest point is on an edge or corner: there the normal of
        // one face alone can give the wrong sign near a sharp fold, while the summed normal
        // accounts for the faces that meet.
        const double s = (p - cp.point).dot(pseudo_normal(t, cp.feature));
        return s < 0 ? -1 : s > 0 ? 1 : 0;
    }

private:
    const TriangleMesh& m_topology;
    RawArray<const TV> m_X;
    std::vector<TV> m_face_normal;
    std::vector<TV> m_vertex_normal;
    std::vector<int> m_edge_of;
    std::vector<TV> m_edge_normal;
};

// The cells being filled: per block 64 best values and the triangles that
// gave them. Blocks come from a given grid, or are made as cells are reached.
class CellScan
{
public:
    // With a given grid the arrays have their final size from the start and no block is added;
    // without one they start empty and grow in `slot`.
    explicit CellScan(const SparseGrid<3>* grid) : m_grid(grid)
    {
        if (grid) {
            m_best.assign(static_cast<size_t>(grid->cells()), std::numeric_limits<double>::infinity());
            m_triangle.assign(static_cast<size_t>(grid->cells()), -1);
        }
    }

    // The slot of a cell, -1 when the given grid has no block for it.
    int slot(const TI& cell)
    {
        const TI key = SparseGrid<3>::block_key(cell);
        // Cells arrive block by block, so remembering the last block saves most lookups. A failed
        // lookup leaves the block at -1 and is repeated for the next cell.
        if (!(key == m_last_key) || m_last_block < 0) {
            m_last_key = key;
            if (m_grid) {
                m_last_block = m_grid->find_block(key);
            } else {
                m_last_block = m_blocks.insert(key);
                // An index equal to the number of blocks stored so far means the block is new, and
                // its 64 cells are appended as unreached. With two blocks stored, the arrays hold
                // 128 entries and a new block gets index 2.
                if (static_cast<size_t>(m_last_block) * 64 == m_best.size()) {
                    m_best.resize(m_best.size() + 64, std::numeric_limits<double>::infinity());
                    m_triangle.resize(m_triangle.size() + 64, -1);
                }
            }
            if (m_last_block < 0) return -1;
        }
        return 64 * m_last_block + SparseGrid<3>::local_index(cell);
    }

    std::vector<double>& best() { return m_best; }
    std::vector<int>& triangle() { return m_triangle; }

    Ref<const SparseGrid<3>> grid(double dx)
    {
        if (m_grid) return ref(*m_grid);
        // Takes the collected blocks out of the set, so this is for one call after the scan is
        // finished. The callers then index `best` and `triangle` by cell of this grid, which
        // relies on the blocks keeping their order of insertion.
        return make_sparse_grid(dx, m_blocks.take());
    }

    // Holds a reference to the given grid for as long as the scan lives, since `m_grid` is only a
    // plain pointer.
    void keep(const Ptr<const SparseGrid<3>>& grid) { m_grid_ref = grid; }

private:
    const SparseGrid<3>* m_grid;
    Ptr<const SparseGrid<3>> m_grid_ref;
    BlockSet m_blocks;
    std::vector<double> m_best;
    std::vector<int> m_triangle;
    TI m_last_key = TI(1, 1, 1);  // no block has this key
    int m_last_block = -1;
};

// Calls f(cell) for the cells within r of the triangle's box, splitting a
// long triangle so that its pieces' boxes stay small (a cell may come twice).
template <class F>
void for_cells_near(const TV& a, const TV& b, const TV& c, double r, double dx, const F& f, int depth = 0)
{
    const double ab = (b - a).squared_length(), bc = (c - b).squared_length(), ca = (a - c).squared_length();
    const double longest = std::max(ab, std::max(bc, ca));
    // Pieces much smaller than the reach would visit nearly the same cells again and again, so
    // splitting stops at the reach, or at eight cells when the reach is small. The depth limit
    // bounds the recursion for huge triangles.
    const double limit = std::max(8 * dx, r);
    if (longest > limit * limit && depth < 24) {
        if (longest == ab) {
            const TV m = 0.5 * (a + b);
            for_cells_near(a, m, c, r, dx, f, depth + 1);
            for_cells_near(m, b, c, r, dx, f, depth + 1);
        } else if (longest == bc) {
            const TV m = 0.5 * (b + c);
            for_cells_near(a, b, m, r, dx, f, depth + 1);
            for_cells_near(a, m, c, r, dx, f, depth + 1);
        } else {
            const TV m = 0.5 * (c + a);
            for_cells_near(a, b, m, r, dx, f, depth + 1);
            for_cells_near(m, b, c, r, dx, f, depth + 1);
        }
        return;
    }
    TV box_lo, box_hi;
    TI lo, hi;
    for (int i = 0; i < 3; ++i) {
        box_lo[i] = std::min(a[i], std::min(b[i], c[i]));
        box_hi[i] = std::max(a[i], std::max(b[i], c[i]));
        // Rounding inward keeps just the cells inside the grown box: with box_lo 1.0, r 0.25 and
        // dx 0.5 the first cell is ceil(1.5) = 2, at coordinate 1.0.
        lo[i] = static_cast<int>(std::ceil((box_lo[i] - r) / dx));
        hi[i] = static_cast<int>(std::floor((box_hi[i] + r) / dx));
    }
    // The gap between a cell coordinate range along an axis and the box.
    const auto gap = [&](int axis, int from, int to) {
        // At most one of the two differences is positive, as the range lies below the box or above
        // it; an overlap gives 0. The result is squared so that the three axes add up to a squared
        // distance.
        const double g = std::max(box_lo[axis] - to * dx, from * dx - box_hi[axis]);
        return g > 0 ? g * g : 0.0;
    };
    const double r2 = r * r;
    // Block by block (so that a block is looked up once), leaving out
    // blocks and cells farther than r from the box.
    for (int bz = lo[2] & ~3; bz <= hi[2]; bz += 4)
        for (int by = lo[1] & ~3; by <= hi[1]; by += 4)
            for (int bx = lo[0] & ~3; bx <= hi[0]; bx += 4) {
                const int x0 = std::max(lo[0], bx), x1 = std::min(hi[0], bx + 3);
                const int y0 = std::max(lo[1], by), y1 = std::min(hi[1], by + 3);
                const int z0 = std::max(lo[2], bz), z1 = std::min(hi[2], bz + 3);
                // The test uses the box, not the triangle, so it lets through cells that are too
                // far from the triangle itself. Callers have to check the real distance in f.
                if (gap(0, x0, x1) + gap(1, y0, y1) + gap(2, z0, z1) > r2) continue;
                for (int z = z0; z <= z1; ++z) {
                    const double gz = gap(2, z, z);
                    if (gz > r2) continue;
                    for (int y = y0; y <= y1; ++y) {
                        const double gyz = gz + gap(1, y, y);
                        if (gyz > r2) continue;
                        for (int x = x0; x <= x1; ++x)
                            if (gyz + gap(0, x, x) <= r2) f(TI(x, y, z));
                    }
                }
            }
}

void check_input(const char* function, const TriangleMesh& topology, RawArray<const TV> X, double dx,
                 const Ptr<const SparseGrid<3>>& grid)
{
    QUILL_ASSERT(function, dx > 0 && std::isfinite(dx));
    QUILL_ASSERT(function, topology.nodes() <= X.size());
    // Cells must have coordinates the grid can name.
    for (const TV& p : X)
        for (int i = 0; i < 3; ++i) QUILL_ASSERT(function, std::isfinite(p[i]) && std::fabs(p[i] / dx) < 4.0e6);
    // The tolerance is relative, so a given grid whose spacing differs only by rounding is
    // accepted; cell positions are computed from `dx` in the scan and from the grid afterwards,
    // and the two must agree.
    if (grid) QUILL_ASSERT(function, std::fabs(grid->dx - dx) <= 1e-9 * dx);
}

double least_reach(double dx)
{
    // Slightly more than a cell's diagonal. A surface point in a cell is at most sqrt(3) dx from
    // each of its eight corners, so all corners of a crossed cell get a real distance. For dx =
    // 0.1 this is about 0.1734.
    return std::sqrt(3.0) * 1.001 * dx;
}

// Gives every cell no triangle reached the sign of a reached neighbour
// (face neighbours of opposite signs are both within one cell of the
// surface, so within reach); cells of blocks no sign reaches get
// `block_sign(block)`. Answers the signs, 0 for reached cells.
template <class BlockSign>
std::vector<signed char> spread_signs(const SparseGrid<3>& grid, std::vector<signed char> sign, BlockSign&& block_sign)
{
    // A breadth-first flood: the list grows while it is walked by index, and a cell is added only
    // when its sign changes from 0, so it enters once. Reached cells are the seeds and keep their
    // own sign.
    std::vector<int> queue;
    for (int i = 0; i < grid.cells(); ++i)
        if (sign[static_cast<size_t>(i)] != 0) queue.push_back(i);
    const auto visit = [&](int from, int to) {
        if (to >= 0 && sign[static_cast<size_t>(to)] == 0) {
            sign[static_cast<size_t>(to)] = sign[static_cast<size_t>(from)];
            queue.push_back(to);
        }
    };
    for (size_t q = 0; q < queue.size(); ++q) {
        const int i = queue[q];
        const int b = i / 64, l = i % 64;
        const TI lc = SparseGrid<3>::local_cell(l);
        for (int d = 0; d < 6; ++d) {
            const int axis = d / 2, step = d & 1 ? 1 : -1;
            TI n = lc;
            n[axis] += step;
            if (n[axis] >= 0 && n[axis] < 4) {
                visit(i, 64 * b + SparseGrid<3>::local_index(n));
            } else {
                const int nb = grid.neighbour(b, d);
                if (nb >= 0) {
                    n[axis] &= 3;
                    visit(i, 64 * nb + SparseGrid<3>::local_index(n));
                }
            }
        }
    }
    for (int b = 0; b < grid.blocks(); ++b) {
        // One cell stands for the block: the flood passes between all 64 cells of a block, so they
        // end up either all signed or all 0.
        if (sign[64 * static_cast<size_t>(b)] != 0) continue;
        const signed char s = block_sign(b);
        for (int l = 0; l < 64; ++l) sign[64 * static_cast<size_t>(b) + l] = s;
    }
    return sign;
}

}  // namespace

Ref<Levelset<3>> rasterize(const TriangleMesh& topology, RawArray<const TV> X, double dx, bool signed_values,
                           bool exact_everywhere, double band, const Ptr<const SparseGrid<3>>& given)
{
    check_input("quill::rasterize", topology, X, dx, given);
    // A band that is too small, or negative as a way of asking for the default, is raised to the
    // least reach.
    const double reach = std::max(band, least_reach(dx));
    const double reach2 = reach * reach;
    const Surface surface(topology, X);
    CellScan scan(given.get());
    scan.keep(given);
    for (int t = 0; t < surface.triangles(); ++t) {
        if (!surface.has_area(t)) continue;
        const auto& e = surface.corners(t);
        const TV &a = X[e[0]], &b = X[e[1]], &c = X[e[2]];
        // A long triangle is split only to choose cells; the distance is taken to the whole
        // triangle, so a cell visited twice gets the same value and the second visit changes
        // nothing.
        for_cells_near(a, b, c, reach, dx, [&](const TI& cell) {
            const TV p = dx * TV(cell[0], cell[1], cell[2]);
            const double d2 = (p - detail::closest_point_on_triangle(p, a, b, c).point).squared_length();
            // This has to come before `slot`, which may create a block: otherwise cells out of
            // reach would add blocks in which no cell has a distance.
            if (d2 > reach2) return;
            const int s = scan.slot(cell);
            if (s < 0 || !(d2 < scan.best()[static_cast<size_t>(s)])) return;
            scan.best()[static_cast<size_t>(s)] = d2;
            scan.triangle()[static_cast<size_t>(s)] = t;
        });
    }
    const Ref<const SparseGrid<3>> grid = scan.grid(dx);
    const int cells = grid->cells();
    const auto& best = scan.best();
    const auto& tri = scan.triangle();
    Array<float> values(cells);
    std::vector<signed char> sign(static_cast<size_t>(cells), 0);
    for (int i = 0; i < cells; ++i) {
        const int t = tri[static_cast<size_t>(i)];
        if (t < 0) continue;
        const double d = std::sqrt(best[static_cast<size_t>(i)]) / dx;
        // Signs are taken once per cell, after the nearest triangle is settled. A point exactly on
        // the surface gives 0 and counts as outside.
        const int s = signed_values ? surface.side(t, grid->position(i)) : 1;
        values[i] = static_cast<float>(s < 0 ? -d : d);
        sign[static_cast<size_t>(i)] = static_cast<signed char>(s < 0 ? -1 : 1);
    }

    // Cells beyond the reach.
    Ptr<TriangleTree> tree;
    // The tree is built at the first query and reused, so a run in which every cell was reached
    // does not pay for it.
    const auto make_tree = [&] {
        if (!tree) {
            Array<TV> points(X.size());
            std::copy(X.begin(), X.end(), points.begin());
            tree = make_ref<TriangleTree>(make_ref<TriangleMesh>(topology.elements), points, 4);
        }
        return tree;
    };
    if (exact_everywhere) {
        for (int i = 0; i < cells; ++i) {
            if (tri[static_cast<size_t>(i)] >= 0) continue;
            int t = -1;
            const TV p = grid->position(i);
            const TV q = make_tree()->closest_point(p, t);
            if (t < 0) {
                values[i] = kInf;
                continue;
            }
            const double d = (p - q).length() / dx;
            values[i] = static_cast<float>(signed_values && surface.side(t, p) < 0 ? -d : d);
        }
    } else if (signed_values) {
        // Blocks made by the scan hold at least one reached cell, so the flood signs them all. The
        // callback, and with it the tree, is needed only for blocks of a given grid that the flood
        // cannot get to.
        const auto spread = spread_signs(*grid, sign, [&](int b) -> signed char {
            if (surface.triangles() == 0) return 1;
            // A block's cells run from its first cell to three further along each axis, so the
            // middle is at +1.5. For block (4, 0, -4) and dx = 0.5 the centre is (2.75, 0.75,
            // -1.25).
            const TV centre = dx * (TV(grid->block(b)[0], grid->block(b)[1], grid->block(b)[2]) + TV(1.5, 1.5, 1.5));
            return make_tree()->inside(centre) ? -1 : 1;
        });
        for (int i = 0; i < cells; ++i)
            if (tri[static_cast<size_t>(i)] < 0) values[i] = spread[static_cast<size_t>(i)] < 0 ? -kInf : kInf;
    } else {
        for (int i = 0; i < cells; ++i)
            if (tri[static_cast<size_t>(i)] < 0) values[i] = kInf;
    }
    // The range is in lengths, while the values were divided by dx.
    const Box<double> range = signed_values ? Box<double>(-reach, reach) : Box<double>(0, reach);
    return make_ref<Levelset<3>>(grid, range, values);
}

Ref<Levelset<3>> rasterize_thick_shell(const TriangleMesh& topology, RawArray<const TV> X,
                                       RawArray<const double> thickness, double dx, double band,
                                       const Ptr<const SparseGrid<3>>& given)
{
    const char* const function = "quill::rasterize_thick_shell";
    check_input(function, topology, X, dx, given);
    QUILL_ASSERT(function, thickness.size() >= topology.nodes());
    for (int i = 0; i < topology.nodes(); ++i)
        QUILL_ASSERT(function, std::isfinite(thickness[i]) && thickness[i] >= 0);
    const double reach = std::max(band, least_reach(dx));
    const Surface surface(topology, X);
    CellScan scan(given.get());
    scan.keep(given);
    for (int t = 0; t < surface.triangles(); ++t) {
        if (!surface.has_area(t)) continue;
        const auto& e = surface.corners(t);
        const TV &a = X[e[0]], &b = X[e[1]], &c = X[e[2]];
        const double ra = thickness[e[0]], rb = thickness[e[1]], rc = thickness[e[2]];
        // The largest corner thickness bounds the interpolated one, so no cell within reach of the
        // thickened surface is left out.
        const double r = std::max(ra, std::max(rb, rc)) + reach;
        for_cells_near(a, b, c, r, dx, [&](const TI& cell) {
            const TV p = dx * TV(cell[0], cell[1], cell[2]);
            const auto cp = detail::closest_point_on_triangle(p, a, b, c);
            // Distance to the nearest point less the thickness there, blended from the corners. At
            // distance 0.1 from a point of thickness 0.3 this is -0.2, stored as -2 when dx = 0.1.
            // Being negative inside, it is compared as it is and not squared.
            const double v = (p - cp.point).length() - (cp.weights[0] * ra + cp.weights[1] * rb + cp.weights[2] * rc);
            if (v > reach) return;
            const int s = scan.slot(cell);
            // Keeping the smallest value joins the thickened triangles into one solid, so no
            // normals are needed for the sign and the surface may be open.
            if (s < 0 || !(v < scan.best()[static_cast<size_t>(s)])) return;
            scan.best()[static_cast<size_t>(s)] = v;
            scan.triangle()[static_cast<size_t>(s)] = t;
        });
    }
    const Ref<const SparseGrid<3>> grid = scan.grid(dx);
    Array<float> values(grid->cells());
    const auto& best = scan.best();
    // A cell no triangle reached is farther than the reach outside the solid, since there is no
    // lower cutoff on v; +infinity therefore has the right sign without a flood.
    for (int i = 0; i < grid->cells(); ++i)
        values[i] = scan.triangle()[static_cast<size_t>(i)] < 0 ? kInf
                                                                : static_cast<float>(best[static_cast<size_t>(i)] / dx);
    return make_ref<Levelset<3>>(grid, Box<double>(-reach, reach), values);
}

}  // namespace quill
