/*
 * Answers distance and inside queries for a closed triangle mesh with CGAL in double precision.
 * The constructor copies the live vertices and triangles into a CGAL surface mesh, builds a search
 * tree over its faces and then a side test over that tree. Both queries work on this copy, so
 * later edits of the source mesh do not show.
 */
#include "ExactDistanceReference.h"

#include <cmath>
#include <map>
#include <vector>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

namespace voxeltest {

namespace {
using K = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<K::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<Mesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
using Side = CGAL::Side_of_triangle_mesh<Mesh, K>;

K::Point_3 ToPoint(const Wm4::Vector3f& p)
{
    return K::Point_3(p.X(), p.Y(), p.Z());
}
}  // namespace

struct ExactDistanceReference::Data
{
    Mesh mesh;
    // The side test refers to the tree and the tree to the mesh, so the member order matters:
    // destruction runs in reverse and removes each user before what it uses.
    std::unique_ptr<Tree> pTree;
    std::unique_ptr<Side> pSide;
};

ExactDistanceReference::ExactDistanceReference(const xgm::VFTriangleMesh& mesh) : m_pData(new Data)
{
    // Source ids can have gaps, so the map carries each live id to its CGAL index for the faces
    // below.
    std::map<unsigned, Mesh::Vertex_index> vertices;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            Wm4::Vector3f p;
            mesh.GetVertex(vID, p);
            vertices[vID] = m_pData->mesh.add_vertex(ToPoint(p));
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* v = mesh.GetTriangle(tID);
            m_pData->mesh.add_face(vertices[v[0]], vertices[v[1]], vertices[v[2]]);
        }
    }
    m_pData->pTree.reset(new Tree(faces(m_pData->mesh).first, faces(m_pData->mesh).second, m_pData->mesh));
    m_pData->pTree->accelerate_distance_queries();
    m_pData->pSide.reset(new Side(*m_pData->pTree));
}

// Defined here, where Data is complete, since unique_ptr cannot delete an incomplete type.
ExactDistanceReference::~ExactDistanceReference() = default;

double ExactDistanceReference::Distance(const Wm4::Vector3f& p) const
{
    return std::sqrt(m_pData->pTree->squared_distance(ToPoint(p)));
}

bool ExactDistanceReference::IsInside(const Wm4::Vector3f& p) const
{
    return (*m_pData->pSide)(ToPoint(p)) == CGAL::ON_BOUNDED_SIDE;
}

}  // namespace voxeltest
