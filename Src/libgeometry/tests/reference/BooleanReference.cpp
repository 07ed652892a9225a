#include "BooleanReference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

namespace booltest {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

CgalMesh ToCgal(const PlainMesh& mesh)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> vIndices;
    for (size_t i = 0; i + 2 < mesh.vPositions.size(); i += 3) {
        vIndices.push_back(
            out.add_vertex(Kernel::Point_3(mesh.vPositions[i], mesh.vPositions[i + 1], mesh.vPositions[i + 2])));
    }
    for (size_t i = 0; i + 2 < mesh.vTriangles.size(); i += 3) {
        out.add_face(vIndices[mesh.vTriangles[i]], vIndices[mesh.vTriangles[i + 1]], vIndices[mesh.vTriangles[i + 2]]);
    }
    return out;
}

// One corefinement step; false when CGAL refuses it.
bool Combine(int nOperation, CgalMesh& a, CgalMesh& b, CgalMesh& out)
{
    switch (nOperation) {
        case 0: return PMP::corefine_and_compute_union(a, b, out);
        case 1: return PMP::corefine_and_compute_difference(a, b, out);
        case 2: return PMP::corefine_and_compute_intersection(a, b, out);
        default: return false;
    }
}

}  // namespace

std::optional<double> ReferenceVolume(int nOperation, const PlainMesh& a, const PlainMesh& b)
{
    CgalMesh meshA = ToCgal(a), meshB = ToCgal(b), out;
    if (!Combine(nOperation, meshA, meshB, out)) {
        return std::nullopt;
    }
    return CGAL::to_double(PMP::volume(out));
}

std::optional<PlainMesh> ReferenceMesh(int nOperation, const PlainMesh& a, const PlainMesh& b)
{
    CgalMesh meshA = ToCgal(a), meshB = ToCgal(b), out;
    if (!Combine(nOperation, meshA, meshB, out)) {
        return std::nullopt;
    }
    PMP::triangulate_faces(out);
    PlainMesh result;
    std::vector<int> vIndex(out.number_of_vertices() + out.number_of_removed_vertices(), -1);
    for (CgalMesh::Vertex_index v : out.vertices()) {
        vIndex[(size_t)v] = (int)result.vPositions.size() / 3;
        const Kernel::Point_3& p = out.point(v);
        result.vPositions.insert(result.vPositions.end(),
                                 {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
    }
    for (CgalMesh::Face_index f : out.faces()) {
        for (CgalMesh::Vertex_index v : out.vertices_around_face(out.halfedge(f))) {
            result.vTriangles.push_back(vIndex[(size_t)v]);
        }
    }
    return result;
}

std::optional<double> ReferenceVolume(int nOperation, const std::vector<PlainMesh>& vMeshes)
{
    if (vMeshes.empty()) {
        return std::nullopt;
    }
    CgalMesh result = ToCgal(vMeshes.front());
    for (size_t i = 1; i < vMeshes.size(); ++i) {
        CgalMesh other = ToCgal(vMeshes[i]), out;
        if (!Combine(nOperation, result, other, out)) {
            return std::nullopt;
        }
        result = std::move(out);
    }
    return CGAL::to_double(PMP::volume(result));
}

}  // namespace booltest
