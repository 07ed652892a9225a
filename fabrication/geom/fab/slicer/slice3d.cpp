/*
 * Divides the mesh into slabs along the frame's normal and makes slices that carry both flat parts
 * and their own piece of mesh. The tree supplies the extent along the normal, cuts separate the
 * slabs, and boundary loops on a slab's section plane become segments, then rings, then parts.
 * Each slab is cut afresh from the original mesh, so none depends on another's result.
 */
#include "fab/slicer/slice3d.h"

#include <iostream>

#include "fab/common/prop_manager.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/plane.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/find_mesh_errors.h"
#include "fab/slicer/detail/plane_sections.h"
#include "quill/TriMesh.h"

namespace quillfab {
namespace slicer {

namespace {

using vec3 = quill::Vector<double, 3>;

plane_t plane_at(const vec3& n, double depth)
{
    plane_t plane;
    plane.x0 = n * depth;
    plane.n = n;
    return plane;
}

}  // namespace

std::vector<boost::shared_ptr<sliceThreeD_t>> slice3d(const abb_tree_t<3, 2>& tree, const quill::TriMesh& mesh,
                                                      const prop_manager& props, slice_t::frame_t frame)
{
    const double thickness = props.get_value_of<double>("slice_depth");
    const double gap_spacing = props.get_value_of<double>("gap_spacing");
    const double gap_size = props.get_value_of<double>("gap_size");
    const double min_point_spacing = props.get_value_of<double>("min_point_spacing");
    std::vector<boost::shared_ptr<sliceThreeD_t>> slices;
    // Tested before the spacing, so an empty mesh gives an empty list whatever slice_depth holds.
    if (detail::empty_tree_box(tree)) return slices;
    detail::require_positive_spacing("slice_depth", thickness);

    const vec3 n = detail::frame_column(frame, 2);
    double lo, hi;
    detail::normal_range(tree, n, lo, hi);
    std::vector<double> depths;
    for (int k = 0; lo + k * thickness < hi; ++k) depths.push_back(lo + k * thickness);
    // A last slab thinner than 0.001 is dropped. With lo = 0, hi = 0.3005 and thickness 0.15 the
    // depths 0, 0.15, 0.3 become 0, 0.15, and the slab from 0.15, cut only at its lower end, keeps
    // the sliver.
    if (!depths.empty() && hi - depths.back() < 0.001) depths.pop_back();

    const int count = static_cast<int>(depths.size());
    for (int k = 0; k < count; ++k) {
        const double g = depths[k], h = g + thickness;
        quill::Ptr<quill::TriMesh> slab;
        if (k == 0) {
            slab = cut(mesh, plane_at(n, h), false, 1e-4);
        } else if (k == count - 1) {
            slab = cut(mesh, plane_at(-n, -g), false, 1e-4);
        } else {
            const quill::Ref<quill::TriMesh> above = cut(mesh, plane_at(-n, -g), false, 1e-4);
            slab = cut(*above, plane_at(n, h), false, 1e-4);
        }
        // The last slab of several has no cut above it, so its section is taken at its lower face.
        const bool top = k < count - 1;
        const double depth = top ? h : g;
        const plane_t section = plane_at(n, depth);

        std::vector<segment_t<3>> segments;
        for (const auto& loop : find_boundary_loops(*slab)) {
            std::vector<int> vertices;
            for (const auto& he : loop) vertices.push_back(slab->to_vertex_handle(he).idx());
            // An inner slab has two cut faces, and a mesh with holes has further loops; just those
            // on the section plane form the parts.
            if (!vertices_on_plane(*slab, vertices, section)) continue;
            for (const auto& he : loop) {
                segment_t<3> s;
                const auto& a = slab->point(slab->from_vertex_handle(he));
                const auto& b = slab->point(slab->to_vertex_handle(he));
                s.p0 = vec3(a[0], a[1], a[2]);
                s.p1 = vec3(b[0], b[1], b[2]);
                segments.push_back(s);
            }
        }
        if (segments.empty()) continue;
        const part_t::ring_list_t rings = detail::segments_to_rings(segments, frame);
        const part_list_t parts = make_parts(rings, gap_spacing, gap_size, min_point_spacing);
        if (parts.empty()) continue;
        // k is the slab's number, so skipped slabs leave gaps in the indices.
        slices.emplace_back(new sliceThreeD_t("slice", frame, k, depth, parts, slab->copy()));
    }
    std::cerr << "slices = " << slices.size() << std::endl;
    return slices;
}

}  // namespace slicer
}  // namespace quillfab
