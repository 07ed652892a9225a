/*
 * Builds a strut graph from a mesh's edges and the nodes of a crystal lattice placed inside it. A
 * bracketing search over the volume per node makes a lattice, rasterizes it and prunes nodes near
 * the surface until the count fits or the passes run out. The surviving nodes are appended after
 * the surface vertices, tied to their lattice neighbours, and then tied to nearby surface vertices
 * that pass an angle and a visibility test. One triangle tree serves both the pruning and the
 * visibility test.
 */
#include "fab/joinery/surface_plus_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/common/prop_manager.h"
#include "fab/crystal/bcc_crystal.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/fcc_crystal.h"
#include "fab/crystal/hcp_crystal.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/soup.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

// When the passes run out, the last lattice tried is used even if its node count misses the
// target.
constexpr int kMaxPasses = 15;

double cube(double x)
{
    return x * x * x;
}

// The lattices share a fixed origin, so a new spacing scales the nodes about that point. The names
// must match the choices of internal_lattice below; a choice without a branch here ends in the
// throw.
boost::shared_ptr<crystal_t> make_crystal(const std::string& name, double spacing)
{
    const vec3 origin(0, 0, 0);
    if (name == "cubic")
        return boost::shared_ptr<crystal_t>(new cubic_crystal_t(spacing, origin));
    if (name == "BCC")
        return boost::shared_ptr<crystal_t>(new bcc_crystal_t(spacing, origin));
    if (name == "FCC")
        return boost::shared_ptr<crystal_t>(new fcc_crystal_t(spacing, origin));
    if (name == "HCP")
        return boost::shared_ptr<crystal_t>(new hcp_crystal_t(spacing, origin));
    throw std::runtime_error(quill::format_helper("unknown crystal lattice type '%s'", name.c_str()));
}

// Drops the cells whose nodes lie within x of a triangle.
void prune(cell_set_t& cells, const crystal_t& lattice, const abb_tree_t<3, 2>& tree, double x)
{
    // Cells are erased during the walk, so it runs over a copy, not over the set being changed.
    const std::vector<cell_t> snapshot(cells.begin(), cells.end());
    std::vector<const abb_leaf_t<3, 2>*> near;
    for (const cell_t& c : snapshot) {
        const vec3 p = lattice.position(c);
        box_t<3> box;
        // The box encloses the ball of radius x, so the tree misses no triangle within reach. Its
        // corners lie about 1.73 x away, hence the exact distance test that follows. A node at
        // exactly x is dropped.
        box.min = p - vec3(x, x, x);
        box.max = p + vec3(x, x, x);
        near.clear();
        tree.intersect_box(box, near);
        for (const abb_leaf_t<3, 2>* leaf : near) {
            if (dist_point_triangle(p, leaf->primitive) <= x) {
                cells.erase(c);
                break;
            }
        }
    }
}

}  // namespace

void add_surface_plus_internal_props(prop_manager& props)
{
    props.add_enum_prop("internal_lattice", {"cubic", "BCC", "FCC", "HCP"}, "HCP", true)
        ->set_level(2)
        ->set_help("type of crystal lattice to use when placing internal points");
    props.add_prop<int>("internal_count", 0, true)
        ->set_level(2)
        ->set_help("desired number of internal points to add for structural support (not compatible with all joinery "
                   "types)");
    props.add_prop<double>("internal_close_ratio", 0.5, true)
        ->set_level(2)
        ->set_marked(true)
        ->set_help("keep internal points at least this far away from the mesh boundary (proportional to lattice "
                   "spacing)");
    props.add_prop<double>("internal_min_angle", 45.0, true)
        ->set_level(2)
        ->set_marked(true)
        ->set_help("when adding edges between internal vertices and boundary vertices, keep angle between edges "
                   "greater than this (in degrees)");
}

boost::shared_ptr<edge_mesh_t> surface_plus_internal(const quill::TriMesh& mesh, const prop_manager& props,
                                                     internal_lattice_stats_t* stats)
{
    boost::shared_ptr<edge_mesh_t> surface(new edge_mesh_t(mesh, std::vector<int>()));
    const int count = props.get_value_of<int>("internal_count");
    // This exit comes before the other settings are read, so stats stays untouched and the lattice
    // name goes unchecked.
    if (count == 0)
        return surface;

    const std::string name = props.get_value_of<std::string>("internal_lattice");
    const double ratio = props.get_value_of<double>("internal_close_ratio");
    const double angle = props.get_value_of<double>("internal_min_angle");
    const boost::shared_ptr<crystal_t> unit_lattice = make_crystal(name, 1.0);
    const double unit = unit_lattice->min_distance();
    const std::vector<triangle_t<3>> tris = triangles(mesh);
    const abb_tree_t<3, 2> tree(tris);

    // The search runs over m, the volume per node (the cube of the nearest
    // node distance).
    double hi = std::numeric_limits<double>::infinity(), lo = -1;
    boost::shared_ptr<crystal_t> lattice;
    cell_set_t cells;
    bool pruned = false;
    int passes = 0;
    // Too many nodes raise lo and too few lower hi, since a larger volume per node means fewer
    // nodes. Until both ends are known the step is a factor of 1.2. If m = 8 gives too many, 9.6
    // is tried; if that gives too few, the next is 8.8.
    while (passes < kMaxPasses) {
        ++passes;
        // The first guess puts density * volume / (count * pi / 6) into m. With density 0.74,
        // volume 1000 and count 100 that is about 14.1, a nearest distance of about 2.42.
        double mid;
        if (lo > 0)
            mid = std::isfinite(hi) ? (hi + lo) * 0.5 : lo * 1.2;
        else if (std::isfinite(hi))
            mid = hi / 1.2;
        else
            // Each node a sphere of diameter m^(1/3) filling its share of the
            // packed lattice.
            mid = unit_lattice->packing_density() * measure_volume(mesh) / (count * M_PI / 6);
        // Dividing by the nearest distance at spacing 1 makes the new lattice's nearest distance
        // the cube root of mid.
        lattice = make_crystal(name, std::cbrt(mid) / unit);
        // Relative to the volume: the cube of a cube root drifts by a few
        // units in the last place, which for a large mesh exceeds any fixed
        // bound.
        QUILL_ASSERT("quillfab::surface_plus_internal",
                     std::abs(cube(lattice->min_distance()) - mid) < 1e-4 * std::max(1.0, mid));
        cells = lattice->rasterize(tris);
        int found = int(cells.size());
        // Pruning can only remove nodes, so a lattice that is already short of the target skips
        // the costly distance tests.
        pruned = found >= count;
        if (pruned) {
            prune(cells, *lattice, tree, lattice->min_distance() * ratio);
            found = int(cells.size());
        }
        if (found == count)
            break;
        if (found < count)
            hi = mid;
        else
            lo = mid;
    }
    // The last pass may have stopped short of pruning, which leaves nodes close to the surface in
    // cells.
    if (!pruned)
        prune(cells, *lattice, tree, lattice->min_distance() * ratio);

    // Surface vertices keep indices 0 to n - 1 and internal nodes follow from n on; the loops
    // below rely on this split.
    std::vector<vec3> positions = surface->positions;
    const int n = int(positions.size());
    boost::unordered_map<cell_t, int, quill::Hasher> index;
    for (const cell_t& c : cells) {
        index[c] = int(positions.size());
        positions.push_back(lattice->position(c));
    }

    std::vector<std::vector<int>> lists = surface->neighbors;
    lists.resize(positions.size());
    const std::vector<cell_t> offsets = lattice->neighbors();
    // A node fills just its own list here. The reverse entry comes when the loop reaches the
    // neighbour, which needs the opposite offset to be in offsets as well.
    for (const auto& entry : index) {
        for (const cell_t& d : offsets) {
            const auto found = index.find(cell_t(entry.first[0] + d[0], entry.first[1] + d[1], entry.first[2] + d[2]));
            if (found != index.end())
                lists[entry.second].push_back(found->second);
        }
    }

    const double md = lattice->min_distance();
    const double limit = (2 * md) * (2 * md);
    const double cosmin = std::cos(angle * M_PI / 180);
    std::vector<std::pair<double, int>> candidates;
    for (int k = n; k < int(positions.size()); ++k) {
        const vec3 p = positions[k];
        // The surface vertices within the limit, nearest first, of two at
        // equal distance the larger index first (the order a max-heap of
        // (-d^2, j) pops them in).
        candidates.clear();
        for (int j = 0; j < n; ++j) {
            const double d2 = (positions[j] - p).squared_length();
            if (d2 < limit)
                candidates.push_back({-d2, j});
        }
        std::sort(candidates.begin(), candidates.end(), std::greater<std::pair<double, int>>());
        // lists[k] starts with the lattice struts and grows as ties are accepted, so a nearer
        // vertex can shut out a farther one in a similar direction.
        for (const auto& candidate : candidates) {
            const int j = candidate.second;
            const vec3 u = (positions[j] - p).unit_vector();
            bool close = false;
            for (const int w : lists[k]) {
                const vec3 strut = positions[w] - p;
                // Comparing with the strut's length saves normalising it. At 45 degrees a strut of
                // length 2 with a dot product of 1.5 exceeds 1.414, so the candidate is rejected.
                // The angle is tested at the internal node, not at the surface vertex.
                if (u.dot(strut) >= strut.length() * cosmin) {
                    close = true;
                    break;
                }
            }
            if (close)
                continue;
            ray_intersection_result_t<3> crossing;
            tree.first_ray_intersection(p, positions[j], crossing);
            // The target vertex lies on the surface, so a clear line still meets it at t near 1.
            // The margin below 1 keeps rounding from rejecting that hit.
            if (crossing.t < 0.999)
                continue;
            // Both ends record the strut, which keeps the neighbour lists symmetric.
            lists[k].push_back(j);
            lists[j].push_back(k);
        }
    }

    if (stats) {
        stats->passes = passes;
        stats->min_distance = md;
        stats->nodes = int(positions.size()) - n;
    }
    return boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(positions, std::vector<vec3>(), lists));
}

}  // namespace quillfab
