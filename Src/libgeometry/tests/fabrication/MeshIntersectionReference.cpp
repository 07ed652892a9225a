/*
 * Copies a mesh into a list of CGAL triangles, builds an AABB tree over them once, and answers
 * each query by testing the other mesh's triangles against that tree until one meets. Both sides
 * pass through the same copying helper, so unused ids and degenerate triangles are left out of
 * either.
 */
#include "MeshIntersectionReference.h"

#include <list>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace supportforesttest {

namespace {
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Triangle = K::Triangle_3;
using Iterator = std::list<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<K, Iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;

void AppendTriangles(const xgm::VFTriangleMesh& mesh, std::list<Triangle>& triangles)
{
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(t, p);
        const Triangle triangle(K::Point_3(p[0].X(), p[0].Y(), p[0].Z()), K::Point_3(p[1].X(), p[1].Y(), p[1].Z()),
                                K::Point_3(p[2].X(), p[2].Y(), p[2].Z()));
        // A triangle without area has no plane of its own, which the intersection predicates rely
        // on.
        if (!triangle.is_degenerate()) {
            triangles.push_back(triangle);
        }
    }
}
}  // namespace

struct MeshIntersectionReference::Data
{
    // The tree keeps iterators into this list, so the list is declared first and destroyed last.
    std::list<Triangle> triangles;
    std::unique_ptr<Tree> pTree;
};

MeshIntersectionReference::MeshIntersectionReference(const xgm::VFTriangleMesh& mesh) : m_pData(new Data)
{
    AppendTriangles(mesh, m_pData->triangles);
    m_pData->pTree = std::make_unique<Tree>(m_pData->triangles.begin(), m_pData->triangles.end());
}

// Defaulted here because unique_ptr needs the complete Data to delete it.
MeshIntersectionReference::~MeshIntersectionReference() = default;

bool MeshIntersectionReference::Intersects(const xgm::VFTriangleMesh& mesh) const
{
    std::list<Triangle> query;
    AppendTriangles(mesh, query);
    for (const Triangle& triangle : query) {
        if (m_pData->pTree->do_intersect(triangle)) {
            return true;
        }
    }
    return false;
}

}  // namespace supportforesttest
