/*
 * Registers the crystal settings and turns them, together with an object mesh, into a lattice and
 * the set of its cells inside that mesh. The settings and the anisotropic scale derived from them
 * are checked first, and then the node mesh is resized and turned. The lattice itself is never
 * stretched: the object's triangles are divided by the scale instead, so rasterizing works on an
 * undistorted grid. The property manager is both input and output, since the scales written back
 * to it are what crystal_export_layers reads later.
 */
#include "fab/crystal/crystal_construction.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

#include "fab/common/prop_manager.h"
#include "fab/crystal/bcc_crystal.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/crystal/fcc_crystal.h"
#include "fab/crystal/hcp_crystal.h"
#include "fab/basics/bounding_box.h"
#include "fab/basics/plane.h"
#include "fab/basics/soup.h"
#include "fab/mesh/cut.h"
#include "quill/Matrix.h"
#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

// The calls name T explicitly, because deduction from a literal such as "" would give a char array
// instead of std::string.
template <class T>
void declare(prop_manager& props, const char* key, const T& value, bool emit, int level, bool marked, const char* help)
{
    props.add_prop<T>(key, value, emit)->set_level(level)->set_marked(marked)->set_help(help);
}

void declare_choice(prop_manager& props, const char* key, const std::vector<std::string>& choices, const char* initial,
                    int level, const char* help)
{
    props.add_enum_prop(key, choices, initial, true)->set_level(level)->set_marked(false)->set_help(help);
}

bool finite(const vec3& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The preset of lattice scales that packs nodes of the shape tightly.
vec3 shape_preset(const std::string& type, const std::string& shape)
{
    // Component 0 scales the lattice axis that frame_rotation turns to the base normal, component
    // 1 the one turned to the up vector. For example, BCC nodes 1 apart have a cube edge of 2 /
    // sqrt(3) = 1.155, and the cylinder's 0.866 brings that edge to 1 along the normal. Pairs
    // without an entry, such as "cubic" with a cube or a type with "sphere" or "none", get (1, 1,
    // 1).
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0), r6 = std::sqrt(6.0);
    if (shape == "cylinder") {
        if (type == "BCC")
            return vec3(r3 / 2, 3 / r6, 3 / r6);
        if (type == "porous_BCC")
            return vec3(r3 / 2, r6, r6);
        if (type == "FCC" || type == "porous_FCC")
            return vec3(r2, 1, 1);
        if (type == "HCP")
            return vec3(3 / r6, 1, 1);
    } else if (shape == "cube") {
        if (type == "BCC")
            return vec3(r3, r3 / 2, r3 / 2);
        if (type == "porous_BCC")
            return vec3(r3, r3, r3);
        if (type == "FCC")
            return vec3(r2 / 2, r2, r2);
        if (type == "porous_FCC")
            return vec3(r2, r2, r2);
        if (type == "HCP")
            return vec3(1, 2 / r3, 3 / r6);
    }
    return vec3(1, 1, 1);
}

// The lattice whose nearest nodes are `distance` apart.
boost::shared_ptr<crystal_t> make_lattice(const std::string& type, double distance, const vec3& origin)
{
    // Nearest BCC nodes are half a cube diagonal apart (a * sqrt(3) / 2) and nearest FCC nodes
    // half a face diagonal (a / sqrt(2)), so a distance of 1 needs a = 1.155 or 1.414. A porous
    // type shares the lattice of its plain form and differs here in its preset alone.
    if (type == "cubic")
        return boost::shared_ptr<crystal_t>(new cubic_crystal_t(distance, origin));
    if (type == "BCC" || type == "porous_BCC")
        return boost::shared_ptr<crystal_t>(new bcc_crystal_t(2 * distance / std::sqrt(3.0), origin));
    if (type == "FCC" || type == "porous_FCC")
        return boost::shared_ptr<crystal_t>(new fcc_crystal_t(std::sqrt(2.0) * distance, origin));
    if (type == "HCP")
        return boost::shared_ptr<crystal_t>(new hcp_crystal_t(distance, origin));
    throw std::runtime_error(quill::format_helper("Illegal property value for lattice_type: %s", type.c_str()));
}

}  // namespace

void install_crystal_properties(prop_manager& props)
{
    declare_choice(props, "lattice_type", {"cubic", "BCC", "FCC", "HCP", "porous_BCC", "porous_FCC"}, "cubic", 2,
                   "type of crystal lattice");
    declare<bool>(props, "auto_size", true, true, 2, false,
                  "automatically set the lattice scale based on the node mesh bounding box");
    declare<double>(props, "size", 1.0, true, 2, false, "size of the crystal nodes");
    declare<std::string>(props, "node_mesh", "", true, 2, false, "mesh to use for crystal node visualization");
    // May be negative as long as size + spacing stays above zero: size 1 with spacing -0.25 puts
    // nodes 0.75 apart before scaling.
    declare<double>(props, "spacing", 0.0, true, 2, false, "spacing between nodes (0 means nodes are tightly packed)");
    // While auto_size is on, compute_crystal overwrites this with the node's proportions, so a
    // value set by hand counts only with auto_size off.
    declare<vec3>(props, "lattice_scale", vec3(1, 1, 1), true, 2, false, "anisotropic scaling of the crystal lattice");
    props.add_prop<vec3>("final_lattice_scale", vec3(1, 1, 1), false)->set_level(1)->set_marked(false);
    declare_choice(props, "node_shape_proxy", {"sphere", "cylinder", "cube", "none"}, "none", 2,
                   "a proxy for the shape of the nodes, acts as a preset for node_shape_proxy_scale for tightly "
                   "packed crystals with nodes of that shape");
    declare<vec3>(props, "base_plane_point", vec3(0, 0, 0), true, 2, false, "origin of the crystal lattice");
    declare<vec3>(props, "base_plane_normal", vec3(0, 0, 1), true, 0, true,
                  "orientation of the crystal lattice: normal");
    declare<vec3>(props, "base_plane_up", vec3(0, 1, 0), true, 0, true,
                  "orientation of the crystal lattice: up vector");
    declare<vec3>(props, "node_plane_point", vec3(0, 0, 0), true, 2, true, "origin of the node mesh");
    declare<vec3>(props, "node_plane_normal", vec3(0, 0, 1), true, 0, true, "orientation of the node mesh: normal");
    declare<vec3>(props, "node_plane_up", vec3(0, 1, 0), true, 0, true, "orientation of the node mesh: up vector");
    declare<bool>(props, "symmetric", false, true, 2, false, "symmetrize the mesh before crystallizing");
}

// With the default normal (0, 0, 1) and up (0, 1, 0) the third column is (-1, 0, 0), so x goes to
// z, y stays and z goes to -x.
quill::Rotation frame_rotation(const vec3& n, const vec3& u)
{
    const vec3 c = n.cross(u);
    const double length = c.length();
    // Parallel or zero vectors give a zero cross product, and dividing by its length would fill
    // the column with NaN.
    const vec3 s = length == 0 ? vec3(1, 0, 0) : c / length;
    quill::Matrix<double, 3> m;
    for (int i = 0; i < 3; ++i) {
        m(i, 0) = n[i];
        m(i, 1) = u[i];
        m(i, 2) = s[i];
    }
    return quill::Rotation::from_matrix(m);
}

bool compute_crystal(const quill::TriMesh& mesh, boost::shared_ptr<prop_manager> props, cell_set_t& cells,
                     std::vector<boost::shared_ptr<error_t>>& /*errors*/, boost::shared_ptr<crystal_t>& crystal,
                     quill::TriMesh& node_mesh)
{
    // One try block covers all the work, so a std::exception from a check, the lattice's
    // constructor or its rasterize ends as a printed reason and false.
    try {
        if (!props)
            throw std::runtime_error("no settings given");
        const prop_manager& p = *props;
        const bool auto_size = p.get_value_of<bool>("auto_size");
        const vec3 base_point = p.get_value_of<vec3>("base_plane_point");
        const vec3 base_normal = p.get_value_of<vec3>("base_plane_normal");
        const quill::Rotation base = frame_rotation(base_normal, p.get_value_of<vec3>("base_plane_up"));
        const quill::Rotation base_inverse = base.conjugate();

        const double spacing = p.get_value_of<double>("spacing");
        const double size = p.get_value_of<double>("size");
        const quill::Rotation node =
            frame_rotation(p.get_value_of<vec3>("node_plane_normal"), p.get_value_of<vec3>("node_plane_up"));
        // Settings that would scale the node by zero or infinity, or build a
        // lattice without spacing, are refused before anything changes.
        if (!(size > 0) || !std::isfinite(size))
            throw std::runtime_error(quill::format_helper("node size must be positive, not %g", size));
        // The negated comparison also refuses NaN, which a plain "<= 0" test would let through.
        if (!(size + spacing > 0) || !std::isfinite(spacing))
            throw std::runtime_error(
                quill::format_helper("size + spacing must be positive, not %g + %g", size, spacing));
        if (!finite(base_point))
            throw std::runtime_error("base_plane_point is not finite");

        // The node mesh's extents after its own rotation, checked on a copy
        // so a node mesh without extent is refused untouched.
        quill::Ref<quill::TriMesh> turned = node_mesh.copy();
        turned->rotate(node, vec3());
        const box_t<3> box = bounding_box(*turned);
        vec3 d(0, 0, 0);
        // A box whose min exceeds its max, or holds NaN, leaves d at zero and is refused by the
        // test on m below.
        if (box.min[0] <= box.max[0] && box.min[1] <= box.max[1] && box.min[2] <= box.max[2])
            d = box.max - box.min;
        const double m = std::max({d[0], d[1], d[2]});
        if (!(m > 0) || !std::isfinite(m))
            throw std::runtime_error("the node mesh is empty or has no extent");

        // With auto_size the scale is the node's proportions: extents (2, 1, 1) give (1, 0.5,
        // 0.5). A flat node gets a zero component here and is refused below, since the triangles
        // are later divided by the scale.
        vec3 L = p.get_value_of<vec3>("lattice_scale");
        if (auto_size)
            L = d / m;
        const std::string type = p.get_value_of<std::string>("lattice_type");
        const vec3 P = shape_preset(type, p.get_value_of<std::string>("node_shape_proxy"));
        vec3 F(L[0] * P[0], L[1] * P[1], L[2] * P[2]);
        if (!finite(F) || F[0] == 0 || F[1] == 0 || F[2] == 0)
            throw std::runtime_error(
                quill::format_helper("lattice scale (%g, %g, %g) has a zero or non-finite "
                                     "component",
                                     L[0], L[1], L[2]));

        // The order matters: box and m were measured after the node rotation and before any
        // scaling, so centring and scaling must follow that same rotation. The turn into world
        // space comes last because the proportions in L belong to the lattice axes.
        node_mesh.rotate(node, vec3());
        node_mesh.translate(-(box.min + box.max) / 2.0);
        node_mesh.scale(size / m, vec3());
        node_mesh.rotate(base, vec3());
        if (auto_size)
            props->set_prop<vec3>("lattice_scale", L);

        // From here on a failure leaves the node mesh already resized and the caller's old lattice
        // released; the cells alone are held back until the end.
        crystal.reset();
        const double D = size + spacing;
        crystal = make_lattice(type, D, base_point);
        // Corrects for a lattice whose nearest distance differs from D; for cubic, min_distance
        // returns D itself and the factor is 1. The gap between nodes is scaled too: size 1,
        // spacing 0.5 and F = (1, 0.5, 0.5) give steps of 1.5, 0.75 and 0.75.
        F = F * (crystal->min_distance() / D);
        props->set_prop<vec3>("final_lattice_scale", F);

        // Owns the cut mesh while the raw pointer refers to it, so it must live until the
        // triangles are extracted.
        quill::Ptr<quill::TriMesh> halved;
        const quill::TriMesh* working = &mesh;
        if (p.get_value_of<bool>("symmetric")) {
            plane_t plane;
            plane.x0 = base_point;
            plane.n = base_normal.unit_vector();
            halved = cut(mesh, plane, true, 1e-4);
            working = halved.get();
        }

        std::vector<triangle_t<3>> tris = triangles(*working);
        for (triangle_t<3>& t : tris) {
            // Takes pointers to the corners so that they are changed in place. Rotation comes
            // before division because F is given along the lattice axes: with F = (1, 0.5, 0.5) a
            // rotated corner (2, 1, 1) becomes (2, 2, 2).
            for (vec3* corner : {&t.p0, &t.p1, &t.p2}) {
                const vec3 q = base_inverse * *corner;
                *corner = vec3(q[0] / F[0], q[1] / F[1], q[2] / F[2]);
            }
        }
        // Collected apart and swapped in last, so a throw from rasterize cannot leave the caller
        // with a partial set.
        cell_set_t found = crystal->rasterize(tris);
        cells.swap(found);
        return true;
    } catch (const std::exception& e) {
        std::cout << "crystal computation error: " << e.what() << std::endl;
        return false;
    }
}

}  // namespace quillfab
