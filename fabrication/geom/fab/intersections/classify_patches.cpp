#include "fab/intersections/classify_patches.h"
#include "fab/mesh/detail/garbage.h"

#include <climits>
#include <cstdlib>

#include <boost/unordered_map.hpp>

#include "fab/intersections/face_depth.h"
#include "fab/intersections/intersection_props.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using FH = OpenMesh::FaceHandle;

bool live(const quill::TriMesh& mesh, FH f)
{
    return !mesh.status(f).deleted() && !mesh.status(f).hidden();
}

// The depth of each patch met, from its largest live face (the first in
// index order among equal ones). A sliver at the cut, which near-contact
// removal may have left within a hair of the other surface, would decide the
// whole patch by a ray that barely misses it.
template <class Depth>
boost::unordered_map<int, int> patch_depths(const quill::TriMesh& mesh, PatchHandle patch, Depth depth_of)
{
    boost::unordered_map<int, std::pair<double, FH>> largest;
    for (const FH f : mesh.all_faces()) {
        if (!live(mesh, f)) continue;
        const int id = std::abs(mesh.property(patch, f));
        const double area = mesh.area(f);
        const auto found = largest.find(id);
        if (found == largest.end())
            largest.emplace(id, std::make_pair(area, f));
        else if (area > found->second.first)
            found->second = std::make_pair(area, f);
    }
    boost::unordered_map<int, int> depths;
    for (const auto& entry : largest) depths[entry.first] = depth_of(entry.second.second);
    return depths;
}

// Writes each patch's depth (or the fallback) and signs the faces: +k for the
// faces of patch k whose depth equals `keep`, -k for the others.
void sign_faces(quill::TriMesh& mesh, PatchHandle patch, std::vector<patch_t>& patches,
                const boost::unordered_map<int, int>& depths, int fallback, int keep)
{
    boost::unordered_map<int, int> by_id;
    for (patch_t& p : patches) {
        const auto found = depths.find(p.id);
        p.depth = found == depths.end() ? fallback : found->second;
        by_id[p.id] = p.depth;
    }
    for (const FH f : mesh.all_faces()) {
        if (!live(mesh, f)) continue;
        const int k = std::abs(mesh.property(patch, f));
        const auto found = by_id.find(k);
        const int depth = found == by_id.end() ? fallback : found->second;
        mesh.property(patch, f) = depth == keep ? k : -k;
    }
}

PatchHandle require_patch(const quill::TriMesh& mesh, const char* function)
{
    PatchHandle patch;
    const bool there = find_property(mesh, patch, patch_property);
    QUILL_ASSERT(function, there);
    return patch;
}

}  // namespace

void classify_patches(quill::TriMesh& mesh, const quill::TriMesh& other, std::vector<patch_t>& patches, int value)
{
    const PatchHandle patch = require_patch(mesh, "quillfab::classify_patches");
    depth_query_t query(other);
    const auto depths = patch_depths(mesh, patch, [&](FH f) {
        const auto t = mesh.triangle(f);
        return face_depth(triangle_t<3>{t.x0, t.x1, t.x2}, other, -1, *query.tree, query.hits,
                          query.face_to_triangle, query.triangle_to_face);
    });
    sign_faces(mesh, patch, patches, depths, INT_MAX, value);
}

void classify_patches(quill::TriMesh& mesh, std::vector<patch_t>& patches, int depth)
{
    const PatchHandle patch = require_patch(mesh, "quillfab::classify_patches");
    mesh.request_face_normals();
    mesh.update_face_normals();
    depth_query_t query(mesh);
    const auto depths = patch_depths(mesh, patch, [&](FH f) { return face_depth(mesh, f, query); });
    sign_faces(mesh, patch, patches, depths, 0, depth);
}

int delete_inside_faces(quill::TriMesh& mesh)
{
    PatchHandle patch;
    const bool found = find_property(mesh, patch, patch_property);
    QUILL_ASSERT("quillfab::delete_inside_faces", found);
    int count = 0;
    for (const FH f : mesh.all_faces()) {
        if (!live(mesh, f) || mesh.property(patch, f) >= 0) continue;
        mesh.delete_face(f, true);
        ++count;
    }
    detail::collect_garbage(mesh);
    return count;
}

}  // namespace quillfab
