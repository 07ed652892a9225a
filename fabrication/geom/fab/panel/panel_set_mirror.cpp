// Carrying a panel set over to the mesh that mirroring made of its mesh.

#include <boost/make_shared.hpp>

#include <iostream>

#include "fab/mesh/mirror_map.h"
#include "fab/panel/panel_set.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

/// The tour's copy (reflected false) or reflection on the mirrored mesh,
/// with its layout copied or mirrored in the y axis.
boost::shared_ptr<panel_t> mirror_panel(const panel_t& tour, int id, const panel_t::mesh_ptr& mirrored,
                                        const mirror_map_t& map, bool reflected)
{
    const auto pick = [reflected](const auto& pair) { return reflected ? pair.second : pair.first; };
    const quill::TriMesh& mesh = *mirrored;
    panel_t::tri_map tris;
    for (const auto& [face, tri] : tour.tris) {
        flat_tri_t copy(mesh, pick(map[face]));
        // The image lists the images of the source corners 0, 2, 1; each
        // corner takes its own source corner's position whatever corner the
        // mesh starts the face at.
        for (int i = 0; i < 3; ++i) {
            int j = 0;
            while (j < 3 && pick(map[tri.v[j]]) != copy.v[i]) ++j;
            QUILL_ASSERT("quillfab::mirror_panel", j < 3);
            copy.p[i] = reflected ? flat_vec2(-tri.p[j][0], tri.p[j][1]) : tri.p[j];
        }
        tris[copy.face] = copy;
    }
    panel_t::edge_set boundary;
    for (OpenMesh::EdgeHandle e : tour.boundary) boundary.insert(pick(map[e]));
    auto out = boost::make_shared<panel_t>(mirrored, pick(map[tour.root]), tris, boundary);
    out->id = id;
    return out;
}

}  // namespace

boost::shared_ptr<panel_set_t> panel_set_t::mirror(const panel_t::mesh_ptr& mirrored, const mirror_map_t& map) const
{
    auto out = boost::make_shared<panel_set_t>(mirrored, std::vector<panel_ptr>(), panel_cost, seed);
    std::cout << "mirroring " << tours.size() << " panels." << std::endl;
    for (const bool reflected : {false, true})
        for (const panel_ptr& tour : tours) {
            std::cout << "mirroring panel with " << tour->tris.size() << " triangles." << std::endl;
            out->tours.insert(mirror_panel(*tour, static_cast<int>(out->tours.size()), mirrored, map, reflected));
        }
    std::cout << "resulting panel set has " << out->tours.size() << " panels." << std::endl;
    for (const panel_ptr& tour : out->tours) out->set_tour(tour);
    return out;
}

}  // namespace quillfab
