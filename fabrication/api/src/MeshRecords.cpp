#include "MeshRecords.h"

#include "quill/TriMesh.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace Bwx {

quill::Ref<quill::TriMesh> to_tri_mesh(const APIMesh& record, bool skip_degenerate)
{
    // The caller's numbers index the vertex list: check them before the mesh
    // is touched, so that a bad record is an error, not a read past the list.
    const size_t n = record.vertices.size() / 3;
    if (record.vertices.size() % 3 || record.triangles.size() % 3)
        throw std::invalid_argument("mesh record: lengths are not whole triples");
    if (!record.normals.empty() && record.normals.size() != 3 * n)
        throw std::invalid_argument("mesh record: not one normal per vertex");
    if (!record.uvs.empty() && record.uvs.size() != 2 * n)
        throw std::invalid_argument("mesh record: not one uv pair per vertex");
    for (const uint64_t v : record.triangles)
        if (v >= n) throw std::invalid_argument("mesh record: vertex number past the vertices");

    const auto mesh = quill::make_ref<quill::TriMesh>();
    std::vector<quill::TriMesh::VertexHandle> handles;
    handles.reserve(n);
    for (size_t i = 0; i < n; ++i)
        handles.push_back(mesh->add_vertex(
            quill::TriMesh::Point(record.vertices[3 * i], record.vertices[3 * i + 1], record.vertices[3 * i + 2])));
    // The record's vertex number behind each copy made below, for its normal
    // and uv.
    std::vector<uint64_t> copied_from;
    const auto copy_of = [&](uint64_t v) {
        copied_from.push_back(v);
        const quill::TriMesh::Point place = mesh->point(handles[v]);  // a copy: adding may move the points
        return mesh->add_vertex(place);
    };
    for (size_t t = 0; t + 2 < record.triangles.size(); t += 3) {
        const uint64_t a = record.triangles[t], b = record.triangles[t + 1], c = record.triangles[t + 2];
        const bool degenerate = a == b || c == a || c == b;
        if (skip_degenerate && degenerate) continue;
        // A half-edge mesh refuses a triangle that would make an edge or a
        // vertex complex (one wound against its neighbours, a third triangle
        // on an edge, a fan closing twice) and cannot link one that repeats
        // a vertex: such a triangle is kept on copies of its corners, at the
        // same places, so that nothing of the record is lost.
        if (!degenerate && mesh->add_face(handles[a], handles[b], handles[c]).is_valid()) continue;
        if (!mesh->add_face(copy_of(a), copy_of(b), copy_of(c)).is_valid())
            throw std::runtime_error("mesh record: a triangle could not be added to the mesh");
    }
    const auto vertex_count = n + copied_from.size();
    const auto source = [&](size_t i) { return i < n ? i : size_t(copied_from[i - n]); };
    if (!record.normals.empty()) {
        mesh->request_vertex_normals();
        for (size_t i = 0; i < vertex_count; ++i) {
            const size_t r = source(i);
            mesh->set_normal(quill::TriMesh::VertexHandle(int(i)),
                             quill::TriMesh::Normal(record.normals[3 * r], record.normals[3 * r + 1],
                                                    record.normals[3 * r + 2]));
        }
    }
    if (!record.uvs.empty()) {
        mesh->request_vertex_texcoords2D();
        for (size_t i = 0; i < vertex_count; ++i) {
            const size_t r = source(i);
            mesh->set_texcoord2D(quill::TriMesh::VertexHandle(int(i)),
                                 quill::TriMesh::TexCoord2D(record.uvs[2 * r], record.uvs[2 * r + 1]));
        }
    }
    // Where a triangle closed a fan of a corner that has others, the kernel
    // no longer reaches all of that corner's faces: the fans get corners of
    // their own, at the same place.
    mesh->split_unreached_fans();
    return mesh;
}

void to_api_mesh(const quill::TriMesh& mesh, APIMesh& record)
{
    record.vertices.clear();
    record.triangles.clear();
    record.normals.clear();
    // Deleted vertices not yet collected are skipped: the live ones are
    // numbered in handle order, and the triangles name those numbers.
    std::vector<uint64_t> number(mesh.n_vertices(), ~uint64_t(0));
    record.vertices.reserve(3 * mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        number[size_t(v.idx())] = record.vertices.size() / 3;
        const auto& p = mesh.point(v);
        record.vertices.insert(record.vertices.end(), {p[0], p[1], p[2]});
    }
    record.triangles.reserve(3 * mesh.n_faces());
    for (const auto f : mesh.faces()) {
        const auto c = mesh.vertex_handles(f);
        record.triangles.insert(record.triangles.end(), {number[size_t(c[0].idx())], number[size_t(c[1].idx())],
                                                         number[size_t(c[2].idx())]});
    }
    if (mesh.has_vertex_normals()) {
        record.normals.reserve(3 * mesh.n_vertices());
        for (const auto v : mesh.vertices()) {
            const auto& n = mesh.normal(v);
            record.normals.insert(record.normals.end(), {float(n[0]), float(n[1]), float(n[2])});
        }
        return;
    }
    // A mesh without vertex normals (a slicer's slab): each vertex gets the
    // area-weighted mean of its triangles' normals.
    std::vector<double> sums(record.vertices.size(), 0.0);
    for (size_t t = 0; t + 2 < record.triangles.size(); t += 3) {
        const double* a = &record.vertices[3 * record.triangles[t]];
        const double* b = &record.vertices[3 * record.triangles[t + 1]];
        const double* c = &record.vertices[3 * record.triangles[t + 2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 3; ++i) sums[3 * record.triangles[t + size_t(k)] + size_t(i)] += n[i];
    }
    record.normals.resize(sums.size());
    for (size_t v = 0; v + 2 < sums.size(); v += 3) {
        const double length = std::sqrt(sums[v] * sums[v] + sums[v + 1] * sums[v + 1] + sums[v + 2] * sums[v + 2]);
        for (size_t i = 0; i < 3; ++i) record.normals[v + i] = length > 0 ? float(sums[v + i] / length) : 0.0f;
    }
}

}  // namespace Bwx
