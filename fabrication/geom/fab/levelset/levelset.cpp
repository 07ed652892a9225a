/*
 * Keeps a sparse grid of distances to a mesh, negative inside when signed, and offsets the surface
 * by changing that grid. The constructor flood-fills a narrow band around each connected component
 * with exact distances. An offset then picks seed cells by sign, marches outwards or inwards from
 * them with an upwind solver, trims what lies far from the new surface and shifts the values so
 * that the new surface is at zero. The grid map, its origin and max_distance are shared by these
 * steps, while the generator that jitters the origin is shared by the whole process.
 */
#include "fab/levelset/levelset.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <vector>

#include <boost/random/mersenne_twister.hpp>

#include "fab/geom/abb_tree.h"
#include "fab/levelset/detail/levelset_log.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/debug.h"

namespace quillfab {

namespace detail {

levelset_log_line::levelset_log_line(int line)
{
    // The classic locale keeps digit grouping and decimal commas out of the log.
    m_text.imbue(std::locale::classic());
    m_text << "fab/geom/levelset-3d:" << line << ' ';
}

// The line is collected in m_text and written when the temporary dies at the end of the statement,
// as a single string rather than piece by piece.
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
// Stands in for a missing neighbour. It is finite on purpose: its square, 1e100, still fits a
// double, whereas the difference of two infinities would be NaN.
const double kFar = 1e50;

// The process-wide jitter generator and its lock.
std::mutex& jitter_mutex()
{
    static std::mutex m;
    return m;
}

boost::random::mt19937& jitter_generator()
{
    // The fixed seed makes runs repeatable, but the jitter a level set gets depends on how many
    // were initialized before it.
    static boost::random::mt19937 generator(0u);
    return generator;
}

// Holds a reference and scans the grid when it is printed, so it must not outlive the grid. An
// empty grid prints as (inf, -inf).
struct range_text
{
    const grid_type& grid;
};

std::ostream& operator<<(std::ostream& out, const range_text& r)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const auto& entry : r.grid) {
        lo = std::min(lo, entry.second);
        hi = std::max(hi, entry.second);
    }
    return out << '(' << lo << ", " << hi << ')';
}

size_t count_zeros(const grid_type& grid)
{
    return static_cast<size_t>(
        std::count_if(grid.begin(), grid.end(), [](const grid_type::value_type& e) { return e.second == 0; }));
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

// Face neighbours in the order the flood fill pushes them.
const cell_type kFillOrder[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
// Face neighbours in the order the march visits them.
const cell_type kMarchOrder[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// A cell can be in the heap several times, since an improved value pushes a new entry and leaves
// the old one in place.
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

// The next level set initialized after this draws the same jitter as the first one in the process.
void levelset_t::reset_jitter_generator()
{
    std::lock_guard<std::mutex> lock(jitter_mutex());
    jitter_generator().seed(0u);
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
    // A negative max_dist asks for the default, a hair above the cell diagonal so that it passes
    // the strict check below: about 3.468 for h = 2.
    if (max_dist < 0) max_dist = std::sqrt(3.0) * 1.001 * h;
    max_distance = max_dist;
    LEVELSET_LOG << "initializing (" << (signed_distance ? "signed" : "unsigned") << ") level set with mesh with "
                 << mesh.n_faces() << " faces, max_distance = " << max_distance;
    // A corner of a cell that the surface crosses is at most one diagonal from it. A band wider
    // than that contains those corners, so the flood fill can follow the surface without gaps.
    QUILL_ASSERT("quillfab::levelset_t::initialize", max_distance > sqrt(3)*grid_spacing);

    if (signed_distance) {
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
    } release{mesh, signed_distance};

    {
        // The shift is tiny, about 0.0017 h, and makes it unlikely that grid points fall exactly
        // on the mesh. The block holds the lock just for the draw.
        std::lock_guard<std::mutex> lock(jitter_mutex());
        origin = jitter_position<3>(origin, std::sqrt(3.0) * 0.001 * h, jitter_generator());
    }

    std::vector<triangle_t<3>> faces;
    faces.reserve(mesh.n_faces());
    for (const auto f : mesh.faces()) faces.push_back(face_triangle(mesh, f));
    const abb_tree_t<3, 2> tree(faces);

    const auto components = get_connected_components(mesh);
    std::vector<cell_type> stack;
    // The fill spreads through band cells alone, so a component whose band touches no other would
    // be missed without its own starting cell.
    for (const auto& component : components) {
        if (component.empty()) continue;
        const V3 p = quill::to_vector(mesh.point(mesh.vertex_handles(component.front())[0]));
        cell_type c;
        // Adding 0.5 and taking the floor rounds to the nearest grid point for negative values
        // too: -1.3 gives -1. That point is at most half a diagonal from the vertex, so it lies
        // within the band.
        for (int i = 0; i < 3; ++i)
            c[i] = static_cast<int>(std::floor((p[i] - origin[i]) * inverse_grid_spacing + 0.5));
        stack.push_back(c);
    }
    LEVELSET_LOG << "found " << components.size() << " connected components";

    while (!stack.empty()) {
        const cell_type c = stack.back();
        stack.pop_back();
        // A cell can be pushed by several neighbours before it is handled; later copies are
        // dropped here.
        if (grid.count(c)) continue;
        const V3 g = origin + h * V3(c[0], c[1], c[2]);
        const auto* leaf = tree.closest(g, max_distance);
        // A cell beyond the band is neither stored nor expanded, which is what ends the fill.
        if (!leaf) continue;
        double d = (g - closest_point_on_triangle(g, leaf->primitive)).length();
        const bool inside = signed_distance && point_in_mesh_tree(tree, g);
        // This must come before the sign is applied, because a negated zero would still compare
        // equal to zero.
        if (d == 0) d = kTinyDistance;
        grid[c] = inside ? -d : d;
        for (const auto& step : kFillOrder) {
            const cell_type n = c + step;
            if (!grid.count(n)) stack.push_back(n);
        }
    }

    LEVELSET_LOG << "initialized level set, range " << range_text{grid} << ", cell diagonal: " << max_distance;
}

// == Fast marching ===============================================================

template <int sign>
double levelset_t::eikonal_update(const cell_type& cell) const
{
    // Solves for the value w whose upwind differences to the nearest neighbour on each axis give a
    // gradient of length 1, that is, the squares of w - u1, w - u2 and w - u3 add up to h * h.
    // Axes whose neighbour is too far away to contribute are left out.
    const double h = grid_spacing;
    const double absent = sign > 0 ? kFar : -kFar;
    double u[3];
    for (int axis = 0; axis < 3; ++axis) {
        cell_type step(0, 0, 0);
        step[axis] = 1;
        const auto a = grid.find(cell - step);
        const auto b = grid.find(cell + step);
        const double va = a == grid.end() ? absent : a->second;
        const double vb = b == grid.end() ? absent : b->second;
        u[axis] = nearer<sign>(vb, va) ? vb : va;
    }
    // Sorted nearest first: ascending outside, descending inside.
    std::sort(u, u + 3, [](double x, double y) { return nearer<sign>(x, y); });
    const double u1 = u[0], u2 = u[1], u3 = u[2];
    const double s = (u1 - u2) * (u1 - u2) + (u2 - u3) * (u2 - u3) + (u3 - u1) * (u3 - u1);
    // The condition amounts to (u3 - u1)^2 + (u3 - u2)^2 <= h^2, so all three axes contribute.
    // With h = 1 and three zeros the result is 0.577. A missing third neighbour fails the test
    // because of its huge value.
    if (s <= 2 * (h * h - (u3 - u1) * (u3 - u2))) return (u1 + u2 + u3 + sign * std::sqrt(3 * h * h - s)) / 3;
    // The second neighbour is at least a full step farther, so the first decides alone: u1 = 0.2,
    // u2 = 1.5 and h = 1 give 1.2. Otherwise two axes are used, and the root's argument stays
    // above h * h.
    if (h <= sign * (u2 - u1)) return u1 + sign * h;
    return (u1 + u2 + sign * std::sqrt(2 * h * h - (u1 - u2) * (u1 - u2))) / 2;
}

// Recomputes one side of the field, outside for sign 1 and inside for -1, by fast marching from
// the seeds. Seeds keep their values and must already be in the grid with the matching sign. Other
// cells of that side are erased first, so that old distances cannot feed into the new ones.
template <int sign>
void levelset_t::march(const cell_set& seeds, double max)
{
    std::vector<cell_type> removed;
    for (const auto& entry : grid)
        if (same_sign<sign>(entry.second) && !seeds.count(entry.first)) removed.push_back(entry.first);
    for (const auto& c : removed) grid.erase(c);

    LEVELSET_LOG << "marching<" << sign << ">, grid size " << grid.size() << ", seed size " << seeds.size()
                 << " up to max distance " << max << " initial range " << range_text{grid};

    size_t count = 0;
    std::vector<front_entry> front;
    // The standard heap yields its largest key, so outside values are negated: 0.3 and 0.7 become
    // -0.3 and -0.7, and 0.3 comes first. Inside, the value closest to zero is already the
    // largest.
    const auto key_of = [](double w) { return sign > 0 ? -w : w; };
    for (const auto& s : seeds) {
        const auto git = grid.find(s);
        QUILL_ASSERT("quillfab::levelset_t::march", git!=grid.end() && same_sign<sign>(git->second));
        for (const auto& step : kMarchOrder) {
            const cell_type n = s + step;
            if (grid.count(n)) continue;
            const double w = eikonal_update<sign>(n);
            grid[n] = w;
            ++count;
            // A value at or past max is stored but not expanded, so the grid can reach a layer
            // beyond max.
            if (nearer<sign>(w, max)) front.push_back({n, key_of(w)});
        }
    }
    std::make_heap(front.begin(), front.end(), front_less);
    LEVELSET_LOG << "initial front size: " << front.size();

    while (!front.empty()) {
        std::pop_heap(front.begin(), front.end(), front_less);
        const cell_type c = front.back().cell;
        front.pop_back();
        // The value is read from the grid, not from the heap entry, because it may have improved
        // since that entry was pushed.
        const double v = grid[c];
        for (const auto& step : kMarchOrder) {
            const cell_type n = c + step;
            const auto it = grid.find(n);
            if (it != grid.end()) {
                // A neighbour that is as near or nearer gains nothing from c. This also passes
                // over cells on the other side of the surface.
                if (!nearer<sign>(v, it->second)) continue;
                if (seeds.count(n)) continue;
            }
            const double w = eikonal_update<sign>(n);
            if (it == grid.end()) {
                grid[n] = w;
            } else if (nearer<sign>(w, it->second)) {
                // A stored value is replaced just when the new one is nearer; otherwise nothing is
                // pushed, which lets the front run dry.
                it->second = w;
            } else {
                continue;
            }
            ++count;
            if (nearer<sign>(w, max)) {
                front.push_back({n, key_of(w)});
                std::push_heap(front.begin(), front.end(), front_less);
            }
        }
    }

    LEVELSET_LOG << "marched up to " << max << " in " << count << " updates, now " << grid.size()
                 << " distance values, range " << range_text{grid};
}

// == Offsetting ==================================================================

void levelset_t::find_interface(cell_set& inside, cell_set& outside) const
{
    // With this choice every stored cell is a seed, so the march erases nothing and merely extends
    // the field from its edge.
    for (const auto& entry : grid) (entry.second > 0 ? outside : inside).insert(entry.first);
    LEVELSET_LOG << "found interface for iso " << 0 << ", " << inside.size() << " inside, " << outside.size()
                 << " outside, grid range: " << range_text{grid} << ", zeros: " << count_zeros(grid);
}

void levelset_t::reinitialize_interface(cell_set& inside, cell_set& outside) const
{
    for (const auto& entry : grid) {
        const bool positive = entry.second > 0;
        // Looking in the positive direction is enough, because a pair of face neighbours is met
        // from its lower cell. Cells without a sign change beside them stay out of both sets, so
        // the march recomputes those on its side.
        for (int axis = 0; axis < 3; ++axis) {
            cell_type step(0, 0, 0);
            step[axis] = 1;
            const auto n = grid.find(entry.first + step);
            if (n == grid.end() || (n->second > 0) == positive) continue;
            if (positive) {
                inside.insert(n->first);
                outside.insert(entry.first);
            } else {
                outside.insert(n->first);
                inside.insert(entry.first);
            }
        }
    }
    LEVELSET_LOG << "reinitialized interface, " << inside.size() << " inside, " << outside.size()
                 << " outside, grid range: " << range_text{grid} << ", zeros: " << count_zeros(grid);
}

void levelset_t::discard_far_field(double level)
{
    std::vector<cell_type> removed;
    for (const auto& entry : grid) {
        const double v = entry.second - level;
        if (!(std::fabs(v) > max_distance)) continue;
        // A far cell is kept if one of the 26 cells around it has the other sign relative to
        // level, so that the values on both sides of the surface survive.
        bool at_crossing = false;
        for (int a = -1; a <= 1 && !at_crossing; ++a)
            for (int b = -1; b <= 1 && !at_crossing; ++b)
                for (int e = -1; e <= 1 && !at_crossing; ++e) {
                    const auto n = grid.find(entry.first + cell_type(a, b, e));
                    at_crossing = n != grid.end() && (n->second - level > 0) != (v > 0);
                }
        if (!at_crossing) removed.push_back(entry.first);
    }
    // Erasing after the scan lets each decision see the full grid, whatever the iteration order.
    for (const auto& c : removed) grid.erase(c);
    LEVELSET_LOG << "discarded far field around " << level << ", distance " << max_distance << ": removed "
                 << removed.size() << ", keeping " << grid.size();
}

void levelset_t::add_to_distance_field(double d)
{
    for (auto& entry : grid) entry.second += d;
    LEVELSET_LOG << "added " << d << " to distance field.";
}

void levelset_t::offset(double d, bool reinitialize)
{
    if (d == 0) return;
    cell_set inside, outside;
    if (reinitialize)
        reinitialize_interface(inside, outside);
    else
        find_interface(inside, outside);
    // Adding d moves the surface to the old level -d, so a negative d grows the shape. With d = -2
    // and max_distance = 1.8 the march runs outwards to 3.8, which leaves a full band beyond the
    // new surface at 2. A positive d does the same inwards.
    if (d < 0)
        march<1>(outside, max_distance - d);
    else
        march<-1>(inside, -d - max_distance);
    // The trim must precede the shift, since the new surface is at -d until the values change. In
    // that example values from 0.2 to 3.8 stay and become -1.8 to 1.8.
    discard_far_field(-d);
    add_to_distance_field(d);
}

}  // namespace quillfab
