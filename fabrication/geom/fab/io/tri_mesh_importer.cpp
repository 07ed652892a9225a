#include "fab/io/tri_mesh_importer.h"

#include <algorithm>
#include <iostream>

namespace quillfab {

namespace {

using VHandles = TriMeshImporter::VHandles;

/// A vertex a face can still be attached to: isolated or on a boundary.
bool is_free(const quill::TriMesh& mesh, OpenMesh::VertexHandle v)
{
    const OpenMesh::HalfedgeHandle h = mesh.halfedge_handle(v);
    return !h.is_valid() || mesh.is_boundary(h);
}

bool has_repeated_vertex(const VHandles& face)
{
    for (size_t i = 0; i < face.size(); ++i)
        if (std::find(face.begin() + i + 1, face.end(), face[i]) != face.end()) return true;
    return false;
}

/// The kernel's answer for the face; a face naming a vertex twice is never
/// handed to it, as it would tie an edge to itself.
OpenMesh::FaceHandle try_add(quill::TriMesh& mesh, const VHandles& face)
{
    if (has_repeated_vertex(face)) return OpenMesh::FaceHandle();
    return mesh.add_face(face);
}

/// A free copy of v: the first free vertex among its copies, else a new one
/// at its position that joins the copies' lists.
OpenMesh::VertexHandle free_copy(quill::TriMesh& mesh, const OpenMesh::VPropHandleT<VHandles>& associated,
                                 OpenMesh::VertexHandle v)
{
    for (OpenMesh::VertexHandle u : mesh.property(associated, v))
        if (is_free(mesh, u)) return u;
    const quill::TriMesh::Point at = mesh.point(v);  // a copy: adding may move the points
    const OpenMesh::VertexHandle w = mesh.add_vertex(at);
    VHandles copies = mesh.property(associated, v);
    for (OpenMesh::VertexHandle x : copies) mesh.property(associated, x).push_back(w);
    mesh.property(associated, v).push_back(w);
    copies.push_back(v);
    mesh.property(associated, w) = copies;
    return w;
}

/// Adds the face on new vertices of its own, all flagged fixed-non-manifold.
void add_separate(quill::TriMesh& mesh, const VHandles& face)
{
    VHandles fresh;
    for (OpenMesh::VertexHandle v : face) {
        const quill::TriMesh::Point at = mesh.point(v);  // a copy: adding may move the points
        const OpenMesh::VertexHandle w = mesh.add_vertex(at);
        if (mesh.has_vertex_status()) mesh.status(w).set_fixed_nonmanifold(true);
        fresh.push_back(w);
    }
    const OpenMesh::FaceHandle f = mesh.add_face(fresh);
    if (!f.is_valid()) return;
    if (mesh.has_face_status()) mesh.status(f).set_fixed_nonmanifold(true);
    if (mesh.has_edge_status())
        for (auto h : mesh.fh_range(f)) mesh.status(mesh.edge_handle(h)).set_fixed_nonmanifold(true);
}

}  // namespace

TriMeshImporter::TriMeshImporter(quill::TriMesh& mesh) : OpenMesh::IO::ImporterT<quill::TriMesh>(mesh), m_mesh(mesh)
{
}

OpenMesh::FaceHandle TriMeshImporter::add_face(const VHandles& indices)
{
    if (indices.size() < 3) return OpenMesh::FaceHandle();
    for (OpenMesh::VertexHandle v : indices)
        if (v.idx() < 0 || v.idx() >= static_cast<int>(m_mesh.n_vertices())) {
            std::cerr << "TriMeshImporter: Face contains invalid vertex index" << std::endl;
            return OpenMesh::FaceHandle();
        }
    if (has_repeated_vertex(indices)) {
        std::cerr << "TriMeshImporter: Face has equal vertices" << std::endl;
        m_failed.push_back(indices);
        return OpenMesh::FaceHandle();
    }
    const OpenMesh::FaceHandle f = m_mesh.add_face(indices);
    if (!f.is_valid()) m_failed.push_back(indices);
    return f;
}

void TriMeshImporter::prepare()
{
    m_failed.clear();
}

void TriMeshImporter::finish()
{
    if (m_failed.empty()) return;
    m_mesh.add_property(m_associated, "associated vertices");
    std::cerr << "naive insertion of " << m_failed.size() << " faces failed." << std::endl;

    int unfixed = 0;
    for (size_t i = 0; i < m_failed.size(); ++i) {
        for (size_t k = 0; k < m_failed[i].size(); ++k) {
            const OpenMesh::VertexHandle v = m_failed[i][k];
            if (is_free(m_mesh, v)) continue;
            const OpenMesh::VertexHandle u = free_copy(m_mesh, m_associated, v);
            for (size_t j = i; j < m_failed.size(); ++j) std::replace(m_failed[j].begin(), m_failed[j].end(), v, u);
        }
        const VHandles& face = m_failed[i];
        if (try_add(m_mesh, face).is_valid()) continue;
        VHandles reversed{face[0]};  // (f0, f2, f1) for a triangle
        reversed.insert(reversed.end(), face.rbegin(), face.rend() - 1);
        if (try_add(m_mesh, reversed).is_valid()) continue;

        std::cerr << "could not fix face [";
        for (size_t k = 0; k < face.size(); ++k) std::cerr << (k ? ", " : "") << face[k].idx();
        std::cerr << "], adding as separate component." << std::endl;
        ++unfixed;
        add_separate(m_mesh, face);
    }
    m_failed.clear();
    std::cerr << "could not fix " << unfixed << " faces." << std::endl;
}

}  // namespace quillfab
