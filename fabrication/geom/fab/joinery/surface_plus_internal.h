#pragma once
// The surface-plus-internal lattice: the strut graph of a closed mesh's edges
// with struts to nodes of a crystal lattice inside the mesh, for the styles
// that take an edge mesh (ball, balloon).
//
//   add_surface_plus_internal_props  installs internal_lattice,
//                                    internal_count, internal_close_ratio and
//                                    internal_min_angle
//   surface_plus_internal            the edge mesh: the mesh's vertices first
//                                    (indices 0 .. n - 1, the mesh's own
//                                    lists), then the internal nodes
//
// The lattice spacing is searched (at most 15 passes) so that close to
// internal_count nodes lie inside once the nodes within internal_close_ratio
// spacings of the surface are dropped. Lattice neighbours are tied together;
// each node is tied to the surface vertices within twice the spacing,
// nearest first, unless the strut would lie within internal_min_angle of one
// the node already has or would pass through the surface before its end.

#include <boost/shared_ptr.hpp>

namespace quill {
class TriMesh;
}  // namespace quill

namespace quillfab {

class edge_mesh_t;
class prop_manager;

/// What the spacing search ended with.
struct internal_lattice_stats_t
{
    int passes = 0;           ///< spacing passes made (1 to 15)
    double min_distance = 0;  ///< nearest-node distance of the last lattice
    int nodes = 0;            ///< internal nodes kept
};

/// internal_lattice ("cubic", "BCC", "FCC", "HCP"; "HCP"), internal_count (0),
/// internal_close_ratio (0.5) and internal_min_angle (45 degrees).
void add_surface_plus_internal_props(prop_manager& props);

/// The edge mesh of the mesh (no edge skipped), unchanged when
/// internal_count is 0; otherwise with the internal nodes and their struts
/// added. Not renumbered. Throws std::runtime_error "unknown crystal lattice
/// type '%s'" for another lattice name (only when the count is not 0), and
/// lets the lattices' errors pass (a mesh without volume or a negative count
/// makes no positive spacing; a spacing too fine for the rasterizer).
boost::shared_ptr<edge_mesh_t> surface_plus_internal(const quill::TriMesh& mesh, const prop_manager& props,
                                                     internal_lattice_stats_t* stats = nullptr);

}  // namespace quillfab
