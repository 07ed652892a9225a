#include "fab/narrow_band/levelset.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <iostream>
#include <limits>
#include <vector>

#include <boost/random/mersenne_twister.hpp>

#include "fab/narrow_band/detail/band_tree.h"
#include "fab/narrow_band/detail/eikonal.h"
#include "fab/narrow_band/detail/levelset_log.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace quillfab {

namespace detail {

levelset_log_line::levelset_log_line(int line)
{
    m_text.imbue(std::locale::classic());
    m_text << "fab/geom/levelset-3d:" << line << ' ';
}

levelset_log_line::~levelset_log_line()
{
    m_text << '\n';
    std::cout << m_text.str() << std::flush;
}

}  // namespace detail

namespace {

using cell_type = levelset_t::cell_type;
using grid_type = levelset_t::grid_type;
using cell_set = levelset_t::cell_set;
using V3 = quill::Vector<double, 3>;

// A zero distance is stored as the smallest normal double so that every
// stored value keeps a sign.
const double kTinyDistance = 2.2250738585072014e-308;
const double kFar = 1e50;

using brick = grid_type::brick;

// Cached access to the bricks of a grid: a small table of the bricks met
// last, indexed by the low bits of their coordinates, so that the cells
// around one cell are found without the grid's table. Only bricks that exist
// are cached; a cursor lives while no brick is dropped. The grid's bricks are
// full while a cursor reads them (the level set's steps unpack it first).
template <bool is_const>
class grid_cursor
{
public:
    using grid_ref = typename std::conditional<is_const, const grid_type&, grid_type&>::type;
    using brick_ptr = typename std::conditional<is_const, const brick*, brick*>::type;
    using value_ptr = typename std::conditional<is_const, const double*, double*>::type;

    explicit grid_cursor(grid_ref grid) : m_grid(grid)
    {
        for (auto& b : m_cache) b = nullptr;
    }

    brick_ptr find_brick(const cell_type& bkey)
    {
        const int s = (bkey[0] & 3) | ((bkey[1] & 3) << 2) | ((bkey[2] & 3) << 4);
        brick_ptr b = m_cache[s];
        if (b && b->base[0] == bkey[0] * grid_type::kSide && b->base[1] == bkey[1] * grid_type::kSide &&
            b->base[2] == bkey[2] * grid_type::kSide)
            return b;
        b = m_grid.find_brick(bkey);
        if (b) m_cache[s] = b;
        return b;
    }

    value_ptr lookup(const cell_type& c)
    {
        brick_ptr b = find_brick(grid_type::brick_key(c));
        if (!b) return nullptr;
        const int i = grid_type::local_index(c);
        return (b->present >> i) & 1 ? &b->values()[i] : nullptr;
    }

    bool marked(const cell_type& c)
    {
        brick_ptr b = find_brick(grid_type::brick_key(c));
        return b && ((b->marked >> grid_type::local_index(c)) & 1);
    }

    // Mutable cursors only: the cell's value, set to v when it had none.
    double& insert(const cell_type& c, double v, bool& added)
    {
        const cell_type bkey = grid_type::brick_key(c);
        brick* b = find_brick(bkey);
        if (!b) {
            b = &m_grid.make_brick(bkey);
            m_cache[(bkey[0] & 3) | ((bkey[1] & 3) << 2) | ((bkey[2] & 3) << 4)] = b;
        }
        return m_grid.insert(c, v, added);
    }

private:
    grid_ref m_grid;
    brick_ptr m_cache[64];
};

// Calls f(cell, value) for every entry in grid order.
template <class Grid, class F>
void for_each_entry(Grid& grid, F&& f)
{
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        auto& b = grid.brick_at(n);
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            f(grid_type::local_cell(b, i), b.at(i));
        }
    }
}

struct range_text
{
    const grid_type& grid;
};

std::ostream& operator<<(std::ostream& out, const range_text& r)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (size_t n = 0; n < r.grid.brick_count(); ++n) {
        const brick& b = r.grid.brick_at(n);
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const double v = b.at(__builtin_ctzll(bits));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return out << '(' << lo << ", " << hi << ')';
}

size_t count_zeros(const grid_type& grid)
{
    size_t n = 0;
    for_each_entry(grid, [&](const cell_type&, double v) { n += v == 0; });
    return n;
}

// A value of exactly 0 counts as inside.
template <int sign>
bool same_sign(double v)
{
    return sign > 0 ? v > 0 : v <= 0;
}

// Nearer to the surface on the side of the march: smaller outside, larger inside.
template <int sign>
bool nearer(double a, double b)
{
    return sign > 0 ? a < b : a > b;
}

// The eikonal update of a cell from its face neighbours' present values.
template <int sign, bool is_const>
double eikonal_update(grid_cursor<is_const>& grid, const cell_type& cell, double h)
{
    const double absent = sign > 0 ? kFar : -kFar;
    double u[3];
    for (int axis = 0; axis < 3; ++axis) {
        cell_type lo = cell, hi = cell;
        --lo[axis];
        ++hi[axis];
        const double* a = grid.lookup(lo);
        const double* b = grid.lookup(hi);
        const double va = a ? *a : absent;
        const double vb = b ? *b : absent;
        u[axis] = nearer<sign>(vb, va) ? vb : va;
    }
    // Sorted nearest first: ascending outside, descending inside.
    if (nearer<sign>(u[1], u[0])) std::swap(u[0], u[1]);
    if (nearer<sign>(u[2], u[1])) std::swap(u[1], u[2]);
    if (nearer<sign>(u[1], u[0])) std::swap(u[0], u[1]);
    // Inside, the update of the negated values, negated (exact in floating point).
    if (sign > 0) return detail::eikonal_solve(u[0], u[1], u[2], h);
    return -detail::eikonal_solve(-u[0], -u[1], -u[2], h);
}

// Face neighbours in the order the flood fill pushes them.
const cell_type kFillOrder[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
// Face neighbours in the order the march visits them.
const cell_type kMarchOrder[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

struct front_entry
{
    cell_type cell;
    double key;
};

bool front_less(const front_entry& a, const front_entry& b)
{
    return a.key < b.key;
}

}  // namespace

triangle_t<3> face_triangle(const quill::TriMesh& mesh, OpenMesh::FaceHandle face)
{
    const auto v = mesh.vertex_handles(face);
    return {quill::to_vector(mesh.point(v[0])), quill::to_vector(mesh.point(v[1])),
            quill::to_vector(mesh.point(v[2]))};
}

levelset_t::levelset_t(quill::TriMesh& mesh, double h, bool signed_distance, double max_dist)
    : grid_spacing(h), inverse_grid_spacing(1 / h)
{
    initialize(mesh, signed_distance, max_dist);
}

// == Initialisation ==============================================================

void levelset_t::initialize(quill::TriMesh& mesh, bool signed_distance, double max_dist)
{
    const double h = grid_spacing;
    if (max_dist < 0) max_dist = std::sqrt(3.0) * 1.001 * h;
    max_distance = max_dist;
    LEVELSET_LOG << "initializing (" << (signed_distance ? "signed" : "unsigned") << ") level set with mesh with "
                 << mesh.n_faces() << " faces, max_distance = " << max_distance;
    QUILL_ASSERT("quillfab::levelset_t::initialize", max_distance > sqrt(3)*grid_spacing);

    // The band reads no normals. A mesh that keeps normals of its own gets
    // them brought up to date; on one without, requesting, updating and
    // releasing them would leave it as it was, so they are not made (two
    // vectors of three doubles per face and per vertex).
    const bool normals = signed_distance && (mesh.has_face_normals() || mesh.has_vertex_normals());
    if (normals) {
        mesh.request_face_normals();
        mesh.request_vertex_normals();
        mesh.update_normals();
    }
    // Release the normals however the band building ends.
    struct normals_release
    {
        quill::TriMesh& mesh;
        bool active;
        ~normals_release()
        {
            if (!active) return;
            mesh.release_vertex_normals();
            mesh.release_face_normals();
        }
    } release{mesh, normals};

    {
        // Each level set draws its jitter from a generator of its own, seeded
        // 0: the same input gives the same cells whatever was built before it
        // in the process or beside it on other threads.
        boost::random::mt19937 generator(0u);
        origin = jitter_position<3>(origin, std::sqrt(3.0) * 0.001 * h, generator);
    }

    // The seed cells, one per connected component, taken before the tree is
    // built (they do not depend on it), so that the component lists are gone
    // before the tree and the band are made. The flood fill's stack grows in
    // blocks that are freed as it shrinks: it never holds two copies of itself
    // nor room it does not use.
    std::deque<cell_type> stack;
    {
        const auto components = get_connected_components(mesh);
        for (const auto& component : components) {
            if (component.empty()) continue;
            const V3 p = quill::to_vector(mesh.point(mesh.vertex_handles(component.front())[0]));
            cell_type c;
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<int>(std::floor((p[i] - origin[i]) * inverse_grid_spacing + 0.5));
            stack.push_back(c);
        }
        LEVELSET_LOG << "found " << components.size() << " connected components";
    }

    // The distances and the inside tests come from a compact tree of the
    // mesh's triangles (the faces the face iterator visits), which reads the
    // corners from the mesh and is freed as soon as the band is filled.
    {
        const detail::band_tree tree(mesh);
        grid_cursor<false> cells(grid);
        triangle_t<3> nearest;
        while (!stack.empty()) {
            const cell_type c = stack.back();
            stack.pop_back();
            if (cells.lookup(c)) continue;
            const V3 g = origin + h * V3(c[0], c[1], c[2]);
            if (!tree.closest(g, max_distance, nearest)) continue;
            double d = (g - closest_point_on_triangle(g, nearest)).length();
            const bool inside = signed_distance && tree.inside(g);
            if (d == 0) d = kTinyDistance;
            bool added;
            cells.insert(c, inside ? -d : d, added);
            for (const auto& step : kFillOrder) {
                const cell_type n = c + step;
                if (!cells.lookup(n)) stack.push_back(n);
            }
        }
    }

    LEVELSET_LOG << "initialized level set, range " << range_text{grid} << ", cell diagonal: " << max_distance;
    grid.pack();
}

// == Fast marching ===============================================================

template <int sign>
void levelset_t::march(size_t seed_count, double max)
{
    // Cells of the march's side that are no seeds go.
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        brick& b = grid.brick_at(n);
        for (uint64_t bits = b.present & ~b.marked; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (same_sign<sign>(b.values()[i])) b.present &= ~(uint64_t(1) << i);
        }
    }
    grid.recount();
    grid.compact();

    LEVELSET_LOG << "marching<" << sign << ">, grid size " << grid.size() << ", seed size " << seed_count
                 << " up to max distance " << max << " initial range " << range_text{grid};

    const double h = grid_spacing;
    size_t count = 0;
    std::vector<front_entry> front;
    const auto key_of = [](double w) { return sign > 0 ? -w : w; };
    grid_cursor<false> cells(grid);
    // Bricks made on the way carry no marks, so looking at the bricks present
    // at the start is enough.
    const size_t seed_bricks = grid.brick_count();
    for (size_t n = 0; n < seed_bricks; ++n) {
        brick& b = grid.brick_at(n);
        for (uint64_t bits = b.marked; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            const cell_type s = grid_type::local_cell(b, i);
            const bool present = (b.present >> i) & 1;
            QUILL_ASSERT("quillfab::levelset_t::march", present && same_sign<sign>(b.values()[i]));
            for (const auto& step : kMarchOrder) {
                const cell_type nb = s + step;
                if (cells.lookup(nb)) continue;
                const double w = eikonal_update<sign>(cells, nb, h);
                bool added;
                cells.insert(nb, w, added);
                ++count;
                if (nearer<sign>(w, max)) front.push_back({nb, key_of(w)});
            }
        }
    }
    std::make_heap(front.begin(), front.end(), front_less);
    LEVELSET_LOG << "initial front size: " << front.size();

    while (!front.empty()) {
        std::pop_heap(front.begin(), front.end(), front_less);
        const cell_type c = front.back().cell;
        front.pop_back();
        const double v = *cells.lookup(c);
        for (const auto& step : kMarchOrder) {
            const cell_type nb = c + step;
            double* const value = cells.lookup(nb);
            if (value) {
                if (!nearer<sign>(v, *value)) continue;
                if (cells.marked(nb)) continue;
            }
            const double w = eikonal_update<sign>(cells, nb, h);
            if (!value) {
                bool added;
                cells.insert(nb, w, added);
            } else if (nearer<sign>(w, *value)) {
                *value = w;
            } else {
                continue;
            }
            ++count;
            if (nearer<sign>(w, max)) {
                front.push_back({nb, key_of(w)});
                std::push_heap(front.begin(), front.end(), front_less);
            }
        }
    }
    grid.clear_marks();

    LEVELSET_LOG << "marched up to " << max << " in " << count << " updates, now " << grid.size()
                 << " distance values, range " << range_text{grid};
}

// == Offsetting ==================================================================

size_t levelset_t::find_interface(double d)
{
    // Every cell goes inside (value <= 0) or outside; the side the level
    // moves into is marked as the seeds of its march.
    size_t inside = 0, outside = 0;
    for (size_t n = 0; n < grid.brick_count(); ++n) {
        brick& b = grid.brick_at(n);
        uint64_t positive = 0;
        for (uint64_t bits = b.present; bits; bits &= bits - 1) {
            const int i = __builtin_ctzll(bits);
            if (b.values()[i] > 0) positive |= uint64_t(1) << i;
        }
        const int np = __builtin_popcountll(positive), nall = __builtin_popcountll(b.present);
        outside += static_cast<size_t>(np);
        inside += static_cast<size_t>(nall - np);
        b.marked = d < 0 ? positive : b.present & ~positive;
    }
    LEVELSET_LOG << "found interface for iso " << 0 << ", " << inside << " inside, " << outside
                 << " outside, grid range: " << range_text{grid} << ", zeros: " << count_zeros(grid);
    return d < 0 ? outside : inside;
}

size_t levelset_t::reinitialize_interface(double d)
{
    cell_set inside, outside;
    grid_cursor<true> cells(grid);
    for_each_entry(grid, [&](const cell_type& c, double v) {
        const bool positive = v > 0;
        for (int axis = 0; axis < 3; ++axis) {
            cell_type n = c;
            ++n[axis];
            const double* w = cells.lookup(n);
            if (!w || (*w > 0) == positive) continue;
            if (positive) {
                inside.insert(n);
                outside.insert(c);
            } else {
                outside.insert(n);
                inside.insert(c);
            }
        }
    });
    LEVELSET_LOG << "reinitialized interface, " << inside.size() << " inside, " << outside.size()
                 << " outside, grid range: " << range_text{grid} << ", zeros: " << count_zeros(grid);
    grid.clear_marks();
    const cell_set& seeds = d < 0 ? outside : inside;
    for (const auto& c : seeds) {
        brick* b = grid.find_brick(grid_type::brick_key(c));
        if (b) b->marked |= uint64_t(1) << grid_type::local_index(c);
    }
    return seeds.size();
}

void levelset_t::discard_far_field(double level)
{
    // Removals are gathered as bit masks and applied after the scan.
    std::vector<uint64_t> removed_bits(grid.brick_count(), 0);
    size_t removed = 0;
    {
        grid_cursor<true> cells(grid);
        for (size_t n = 0; n < grid.brick_count(); ++n) {
            const brick& b = grid.brick_at(n);
            for (uint64_t bits = b.present; bits; bits &= bits - 1) {
                const int i = __builtin_ctzll(bits);
                const double v = b.values()[i] - level;
                if (!(std::fabs(v) > max_distance)) continue;
                const cell_type c = grid_type::local_cell(b, i);
                bool at_crossing = false;
                for (int a = -1; a <= 1 && !at_crossing; ++a)
                    for (int e = -1; e <= 1 && !at_crossing; ++e)
                        for (int f = -1; f <= 1 && !at_crossing; ++f) {
                            const double* w = cells.lookup(c + cell_type(a, e, f));
                            at_crossing = w && (*w - level > 0) != (v > 0);
                        }
                if (!at_crossing) {
                    removed_bits[n] |= uint64_t(1) << i;
                    ++removed;
                }
            }
        }
    }
    for (size_t n = 0; n < removed_bits.size(); ++n) grid.brick_at(n).present &= ~removed_bits[n];
    grid.recount();
    grid.compact();
    LEVELSET_LOG << "discarded far field around " << level << ", distance " << max_distance << ": removed "
                 << removed << ", keeping " << grid.size();
}

void levelset_t::add_to_distance_field(double d)
{
    for_each_entry(grid, [d](const cell_type&, double& v) { v += d; });
    LEVELSET_LOG << "added " << d << " to distance field.";
}

void levelset_t::offset(double d, bool reinitialize)
{
    if (d == 0) return;
    // The steps below work on full bricks; the result is packed again.
    grid.unpack();
    const size_t seeds = reinitialize ? reinitialize_interface(d) : find_interface(d);
    if (d < 0)
        march<1>(seeds, max_distance - d);
    else
        march<-1>(seeds, -d - max_distance);
    discard_far_field(-d);
    add_to_distance_field(d);
    grid.pack();
}

}  // namespace quillfab
