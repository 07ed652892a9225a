#pragma once
// The cores style: straight rods (cores) through a closed mesh, all along the
// normal of a mounting plane, standing on a regular or hexagonal lattice laid
// over that plane. Each lattice line is cut by the mesh; its parts inside
// become rods. A core is then a chain of rods and strings tied to the plane
// ("hung"), its bare rods ("free"), or one rod reaching the plane
// ("pinboard"); in cut-file mode every rod is a flat strip with string holes,
// laid out on pages of stock.
//
//   install_one_d_properties  the style's seventeen settings
//   compute_cores             cores, their pieces and (cut files) the strips
//   export_cores              grid and lengths sheets (core_export.h)

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "fab/basics/plane.h"
#include "fab/basics/segment.h"
#include "fab/cutting/layout_info.h"

namespace quillfab {

template <int d, int k>
class abb_tree_t;
class error_t;
class prop_manager;

/// A rod (inside) or a string piece of a core, from `from` to `to` along the
/// core's direction.
struct core_piece_t
{
    bool inside = false;
    quill::Vector<double, 3> from;
    quill::Vector<double, 3> to;
};

struct Core_t
{
    /// "i: 1.5in; o: 2in; " per piece (rod or string), "mount; " where the
    /// mounting plane lies; "empty" without pieces.
    std::string text_output(const char* units) const;

    void build_hung(const plane_t& plane, bool one_sided);
    void build_pinboard(const plane_t& plane, bool one_sided);
    void add_piece(const segment_t<3>& segment, bool one_sided, bool inside, bool extend);

    /// Built by the mounting step, in order along the core.
    std::vector<core_piece_t> pieces;
    /// The lattice line clipped to the mesh's box.
    segment_t<3> line;
    /// The parts of the line inside the mesh (outside when inverted), from the
    /// line's start to its end.
    std::vector<segment_t<3>> inside_segments;
    plane_t mount_plane;
    /// The plane lies just before piece mount_index (after the last piece
    /// when it equals their number); -1 when it was not placed.
    int32_t mount_index = -1;
};

/// Adds lattice_type, n_strings, invert, one_sided, mount_type, shape,
/// shape_points, shape_size, hang_mesh, fill_spacing, mount_plane_normal,
/// mount_plane_up, mount_plane_point, node_plane_point, node_plane_normal,
/// node_plane_up and kerf with their defaults and help texts.
void install_one_d_properties(prop_manager& props);

/// The core of one lattice line: the line and its parts at the outermost
/// nesting level inside the mesh (outside it with invert). Crossings that
/// coincide (a line through a mesh edge or vertex meets several triangles
/// there) count once.
Core_t make_core(const abb_tree_t<3, 2>& tree, const segment_t<3>& line, bool invert);

/// The lattice lines through the box, in the order a flood fill from the
/// centre cell accepts them. The plane's normal and the lattice vectors must
/// span a lattice (throws std::runtime_error otherwise).
std::vector<segment_t<3>> lattice_lines(const plane_t& plane, const box_t<3>& box, const quill::Vector<double, 3>& a,
                                        const quill::Vector<double, 3>& b);

/// The cores of the lines that have a part inside the mesh.
std::vector<Core_t> make_cores(const abb_tree_t<3, 2>& tree, const std::vector<segment_t<3>>& lines, bool invert);

/// Builds the cores (replacing `cores`), their pieces and, when output_type
/// is "cutfile", one layout of strip parts (replacing `layouts`). False, with
/// "core computation error: ", "core filtering error: " or "core layout
/// error: " and the reason on standard output, when a step failed.
bool compute_cores(boost::shared_ptr<const abb_tree_t<3, 2>> tree, boost::shared_ptr<prop_manager> props,
                   std::vector<Core_t>& cores, std::vector<boost::shared_ptr<error_t>>& errors, std::vector<layout_t>& layouts);

}  // namespace quillfab
