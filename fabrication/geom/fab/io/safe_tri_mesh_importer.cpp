/*
 * Collects the vertices and triangles that an OpenMesh reader delivers in an intermediate store
 * that accepts non-manifold input. Handles given back to the reader are indices into that store,
 * not into the target mesh. Only finish() moves the geometry into the target, so a read that
 * throws earlier adds no elements to it.
 */
#include "fab/io/safe_tri_mesh_importer.h"

#include <algorithm>
#include <stdexcept>

#include "fab/mesh/nonmanifold_mesh.h"

namespace quillfab {

SafeTriMeshImporter::SafeTriMeshImporter(quill::TriMesh& target, bool zip, uint64_t limit)
    : m_target(target), m_zip(zip), m_limit(limit), m_store(new NonManifoldMesh)
{
}

// Defined here because unique_ptr needs the complete NonManifoldMesh to delete it, and the header
// only declares that type.
SafeTriMeshImporter::~SafeTriMeshImporter() = default;

void SafeTriMeshImporter::count_element()
{
    // Vertices and triangles draw on one budget: with a limit of 10, 4 vertices and 6 triangles
    // pass and the next element throws before it is stored.
    if (++m_added > m_limit) throw std::runtime_error("the file states more elements than it can hold");
}

OpenMesh::VertexHandle SafeTriMeshImporter::add_vertex(const Vec3f& p)
{
    return add_vertex(Vec3d(p[0], p[1], p[2]));
}

OpenMesh::VertexHandle SafeTriMeshImporter::add_vertex(const Vec3d& p)
{
    count_element();
    return OpenMesh::VertexHandle(m_store->add_vertex(NonManifoldMesh::point_type(p[0], p[1], p[2])));
}

OpenMesh::VertexHandle SafeTriMeshImporter::add_vertex()
{
    return add_vertex(Vec3d(0, 0, 0));
}

OpenMesh::HalfedgeHandle SafeTriMeshImporter::add_edge(OpenMesh::VertexHandle, OpenMesh::VertexHandle)
{
    return OpenMesh::HalfedgeHandle();
}

OpenMesh::FaceHandle SafeTriMeshImporter::add_face(const VHandles& v)
{
    ++m_offered_faces;
    const int n = static_cast<int>(m_store->n_vertices());
    // Corners must already be in the store, so a face that arrives before one of its vertices is
    // dropped.
    const bool named = std::all_of(v.begin(), v.end(), [n](OpenMesh::VertexHandle h) { return h.idx() >= 0 && h.idx() < n; });
    if (v.size() < 3 || !named) {
        ++m_dropped_faces;
        return OpenMesh::FaceHandle();
    }
    if (v.size() == 3) {
        count_element();
        return OpenMesh::FaceHandle(m_store->add_face(v[0].idx(), v[1].idx(), v[2].idx()));
    }
    // Fans around corner 0: five corners give (0,1,2), (0,2,3) and (0,3,4), each counted against
    // the limit. No single handle stands for them, so an invalid one is returned.
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        count_element();
        m_store->add_face(v[0].idx(), v[i].idx(), v[i + 1].idx());
    }
    return OpenMesh::FaceHandle();
}

OpenMesh::FaceHandle SafeTriMeshImporter::add_face(OpenMesh::HalfedgeHandle)
{
    return OpenMesh::FaceHandle();
}

void SafeTriMeshImporter::set_point(OpenMesh::VertexHandle v, const Vec3f& p)
{
    if (v.idx() >= 0 && static_cast<uint64_t>(v.idx()) < m_store->n_vertices())
        m_store->positions[v.idx()] = NonManifoldMesh::point_type(p[0], p[1], p[2]);
}

void SafeTriMeshImporter::prepare() {}

void SafeTriMeshImporter::finish()
{
    // Must come before the transfer, since the half-edge target cannot hold non-manifold edges.
    m_store->manifoldify(m_zip, false);
    m_store->add_to_trimesh(m_target, false, 0);
}

void SafeTriMeshImporter::reserve(unsigned int nv, unsigned int ne, unsigned int nf)
{
    // Caps the counts a file states, so that a false count cannot force a huge allocation.
    const auto bound = [this](unsigned int n) { return static_cast<unsigned int>(std::min<uint64_t>(n, m_limit)); };
    m_target.reserve(bound(nv), bound(ne), bound(nf));
}

size_t SafeTriMeshImporter::n_vertices() const
{
    return m_store->n_vertices();
}

size_t SafeTriMeshImporter::n_faces() const
{
    return m_store->n_faces();
}

size_t SafeTriMeshImporter::n_edges() const
{
    return m_store->n_edges();
}

}  // namespace quillfab
