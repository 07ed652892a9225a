/*
 * Converts between loose triangles and an indexed mesh, in both directions. Corner positions are
 * copied each way, so a mesh with shared vertices that goes out to a soup and back returns with
 * those vertices split.
 */
#include "fab/basics/soup.h"

#include "quill/TriMesh.h"

namespace quillfab {

quill::Ref<quill::TriMesh> fab_to_om(const std::vector<triangle_t<3>>& soup)
{
    quill::Ref<quill::TriMesh> mesh = quill::make_ref<quill::TriMesh>();
    // No corner is merged, so two triangles reserve 6, 6 and 2.
    mesh->reserve(3 * soup.size(), 3 * soup.size(), soup.size());
    for (const triangle_t<3>& tri : soup) {
        const auto a = mesh->add_vertex(quill::to_ovec(tri.p0));
        const auto b = mesh->add_vertex(quill::to_ovec(tri.p1));
        const auto c = mesh->add_vertex(quill::to_ovec(tri.p2));
        mesh->add_face(a, b, c);
    }
    return mesh;
}

std::vector<triangle_t<3>> triangles(const quill::TriMesh& mesh)
{
    std::vector<triangle_t<3>> result;
    result.reserve(mesh.n_faces());
    for (const auto f : mesh.all_faces()) {
        const auto v = mesh.vertex_handles(f);
        result.push_back(
            {quill::to_vector(mesh.point(v[0])), quill::to_vector(mesh.point(v[1])), quill::to_vector(mesh.point(v[2]))});
    }
    return result;
}

}  // namespace quillfab
