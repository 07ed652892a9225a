/*
 * Copies both inputs into one mesh, so that cutting one by the other becomes a search for
 * self-intersections. A per-face origin label tells the inputs apart until the second one's faces
 * are dropped, and after that the sign of the "patch" property tells which side of the cutter a
 * face lies on. Clipping and partitioning share all of this and differ only in what they do with
 * the negative faces. Moving near-contacts apart stops after the combining step and needs no
 * closed input.
 */
#include "fab/intersections/clip_mesh.h"

#include <vector>

#include <boost/unordered_map.hpp>
#include <boost/unordered_set.hpp>

#include "fab/intersections/classify_patches.h"
#include "fab/intersections/detail/driver_steps.h"
#include "fab/intersections/intersection_props.h"
#include "fab/intersections/paths.h"
#include "fab/intersections/primitive_removal.h"
#include "fab/intersections/retriangulate.h"
#include "fab/intersections/robust_search.h"
#include "fab/intersections/working_properties.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;

// 0 stays reserved for a face without an origin yet.
constexpr int from_mesh = 1;
constexpr int from_other = 2;

// Faces that splitting created carry no origin yet: each takes the origin of
// a labelled face across one of its edges (the last one, in the order of its
// halfedges), pass after pass. A pass that labels nothing ends the loop; the
// faces still unlabelled then (none reach them) count as the first mesh's.
void propagate_origin(TriMesh& r, OriginHandle origin)
{
    boost::unordered_set<int> open;
    for (const FH f : r.faces())
        if (r.property(origin, f) == 0) open.insert(f.idx());
    while (!open.empty()) {
        // Erasing from the set while walking it would invalidate the iterator, so finished faces
        // are collected here. Their labels are written at once, though, and a face visited later
        // in the same pass can already take them.
        std::vector<int> labelled;
        for (const int index : open) {
            const FH f(index);
            int label = 0;
            for (const auto h : r.fh_range(f)) {
                const FH g = r.face_handle(r.opposite_halfedge_handle(h));
                if (g.is_valid() && r.property(origin, g) != 0) label = r.property(origin, g);
            }
            if (label != 0) {
                r.property(origin, f) = label;
                labelled.push_back(index);
            }
        }
        // Without this exit, an island of unlabelled faces would keep the loop running forever.
        if (labelled.empty()) break;
        for (const int index : labelled) open.erase(index);
    }
    for (const int index : open) r.property(origin, FH(index)) = from_mesh;
}

// The two meshes combined into a new one, labelled by origin, cleaned up and
// with their near-contacts moved apart.
quill::Ref<TriMesh> combine(const TriMesh& mesh, const TriMesh& other, OriginHandle& origin)
{
    quill::Ref<TriMesh> r = mesh.copy();
    // Taken before add_mesh: with 8 vertices in the first mesh, indices 0 to 7 mean the first mesh
    // and 8 upwards the other. The labelling must also precede the garbage collection, which may
    // renumber vertices.
    const int n = static_cast<int>(r->n_vertices());
    r->add_mesh(other);
    r->add_property(origin, origin_property);
    for (const FH f : r->all_faces()) r->property(origin, f) = 0;
    for (const VH v : r->vertices())
        for (const FH f : r->vf_range(v)) r->property(origin, f) = v.idx() < n ? from_mesh : from_other;

    // Tolerances scale with the box of both meshes: a diagonal of 100 gives 1e-6 as shortest edge
    // and contact distance, and 1e-4 as delta.
    const double diagonal = detail::box_diagonal(*r);
    r->garbage_collection();
    detail::clean_before_search(*r, 1e-8 * diagonal);
    if (diagonal > 0) remove_primitive_intersections(*r, 1e-8 * diagonal, 1e-6 * diagonal);
    // Comes last because moving contacts apart can cut faces, and the new ones need a label too.
    propagate_origin(*r, origin);
    return r;
}

void delete_faces_of_other(TriMesh& r, OriginHandle origin)
{
    // Deletion only marks the faces, so handles stay valid during the walk; the collection
    // afterwards renumbers them.
    for (const FH f : r.faces())
        if (r.property(origin, f) == from_other) r.delete_face(f, true);
    r.garbage_collection();
}

struct cut_t
{
    quill::Ref<TriMesh> mesh;
    double cutter_volume;
    // Carried along so that the callers can remove the property once they are done.
    OriginHandle origin;
};

// The mesh cut along the cutter's surface, the cutter's faces gone, and its
// patches classified: those outside the cutter (inside an inverted one) stay
// positive.
cut_t cut_and_classify(const TriMesh& mesh, const TriMesh& cutter)
{
    // Only the cutter must be closed, since depth is measured against it; the mesh may be open.
    detail::require_closed(cutter);
    const double volume = measure_volume(cutter, FaceList(cutter.faces().begin(), cutter.faces().end()));
    OriginHandle origin;
    quill::Ref<TriMesh> combined = combine(mesh, cutter, origin);
    TriMesh& r = *combined;

    std::vector<EFIntersection> records = find_self_intersections_trusty(r, true);
    const std::vector<retriangulation_t> retriangulations = retriangulate_faces(r, records);
    split_intersecting_primitives(r, retriangulations, origin);
    find_paths(r, records);
    std::vector<patch_t> patches = find_patches(r, records);
    // Patch ids are stored on the faces, so they survive the renumbering here.
    delete_faces_of_other(r, origin);
    // The sign of the volume gives the cutter's orientation. Outside is depth 0 either way, but
    // the interior of an inverted cutter has depth -1, and that is the part kept then.
    classify_patches(r, cutter, patches, volume >= 0 ? 0 : -1);
    return cut_t{combined, volume, origin};
}

void remove_working_properties(TriMesh& r, OriginHandle origin)
{
    remove_intersection_properties(r);
    r.remove_property(origin);
}

}  // namespace

quill::Ref<TriMesh> clip_mesh(const TriMesh& mesh, const TriMesh& clipper)
{
    cut_t cut = cut_and_classify(mesh, clipper);
    // Must run before the working properties go, because it reads "patch".
    delete_inside_faces(*cut.mesh);
    remove_working_properties(*cut.mesh, cut.origin);
    return cut.mesh;
}

std::pair<quill::Ref<TriMesh>, quill::Ref<TriMesh>> partition_mesh(const TriMesh& mesh, const TriMesh& cutter)
{
    cut_t cut = cut_and_classify(mesh, cutter);
    TriMesh& r = *cut.mesh;
    PatchHandle patch;
    const bool found = find_property(r, patch, patch_property);
    QUILL_ASSERT("quillfab::partition_mesh", found);

    quill::Ref<TriMesh> inside = quill::make_ref<TriMesh>();
    // Maps a vertex index of the cut mesh to its copy, so that faces stay connected: two triangles
    // sharing an edge yield 4 vertices, not 6.
    boost::unordered_map<int, VH> vertex_of;
    for (const FH f : r.faces()) {
        if (r.property(patch, f) >= 0) continue;
        std::vector<VH> corners;
        for (const VH v : r.fv_range(f)) {
            auto found_vertex = vertex_of.find(v.idx());
            if (found_vertex == vertex_of.end()) {
                const TriMesh::Point p = r.point(v);
                found_vertex = vertex_of.emplace(v.idx(), inside->add_vertex(p)).first;
            }
            corners.push_back(found_vertex->second);
        }
        inside->add_face(corners);
        // The corners are copied before the face goes. Collection waits until the loop ends, as
        // the map's keys are indices that it would change.
        r.delete_face(f, true);
    }
    r.garbage_collection();
    remove_working_properties(r, cut.origin);
    return {cut.mesh, inside};
}

quill::Ref<TriMesh> remove_primitive_intersections(const TriMesh& mesh, const TriMesh& other)
{
    OriginHandle origin;
    quill::Ref<TriMesh> r = combine(mesh, other, origin);
    delete_faces_of_other(*r, origin);
    return r;
}

}  // namespace quillfab
