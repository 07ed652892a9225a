#pragma once
// The crystal style: a closed mesh filled with equal nodes on a lattice.
//
//   install_crystal_properties  puts the style's settings into a manager
//   compute_crystal             builds the lattice the settings name, finds
//                               its cells inside the mesh and brings the node
//                               mesh to the size and orientation of one node
//
// The lattice lives in its own frame: world point p is the lattice point
// (R_base^-1 p) / F component by component, R_base the rotation of the frame
// (base_plane_normal, base_plane_up) and F the final lattice scale, so the
// world position of the node of cell c is R_base (F * position(c)).

#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/crystal/crystal.h"

namespace quill {
class Rotation;
class TriMesh;
}  // namespace quill

namespace quillfab {

class error_t;
class prop_manager;

/// Adds the crystal's fifteen settings with their defaults and help texts:
/// lattice_type ("cubic", "BCC", "FCC", "HCP", "porous_BCC", "porous_FCC"),
/// auto_size, size, node_mesh, spacing, lattice_scale, final_lattice_scale
/// (written by compute_crystal, not emitted), node_shape_proxy ("sphere",
/// "cylinder", "cube", "none"), base_plane_point, base_plane_normal,
/// base_plane_up, node_plane_point, node_plane_normal, node_plane_up and
/// symmetric.
void install_crystal_properties(prop_manager& props);

/// The rotation of a frame given by a normal n and an up vector u: the matrix
/// with the columns n, u and (n x u) / |n x u| as read ((1, 0, 0) for the
/// third when n x u is zero). For orthonormal n and u it carries x to n, y to
/// u and z to n x u.
quill::Rotation frame_rotation(const quill::Vector<double, 3>& normal, const quill::Vector<double, 3>& up);

/// Fills the mesh with the crystal the settings describe. On success `cells`
/// holds the cells found (in the lattice frame), `crystal` the lattice, the
/// node mesh has largest extent `size`, is centred on the origin and turned
/// into world space, and `final_lattice_scale` (and with auto_size
/// `lattice_scale`) are written back. Any failure prints "crystal computation
/// error: " and the reason on standard output and returns false; `cells` then
/// keeps what it held. A node mesh without extent, a non-positive size or
/// size + spacing, or a lattice scale with a zero or non-finite component is
/// refused before the node mesh or any setting changes. `errors` is not used.
bool compute_crystal(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props, cell_set_t& cells,
                     std::vector<boost::shared_ptr<error_t>>& errors, boost::shared_ptr<crystal_t>& crystal,
                     quill::TriMesh& node_mesh);

}  // namespace quillfab
