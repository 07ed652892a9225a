/*
 * Copies two plain meshes into CGAL surface meshes, corefines them into a third and measures its
 * volume, staying in the exact kernel until the last rounding to double.
 */
#include "BooleanReference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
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
    // Adding 2 to i, not taking 2 from the unsigned size, keeps an empty array from wrapping
    // round; an incomplete last triple is dropped.
    for (size_t i = 0; i + 2 < mesh.vPositions.size(); i += 3) {
        vIndices.push_back(
            out.add_vertex(Kernel::Point_3(mesh.vPositions[i], mesh.vPositions[i + 1], mesh.vPositions[i + 2])));
    }
    for (size_t i = 0; i + 2 < mesh.vTriangles.size(); i += 3) {
        out.add_face(vIndices[mesh.vTriangles[i]], vIndices[mesh.vTriangles[i + 1]], vIndices[mesh.vTriangles[i + 2]]);
    }
    return out;
}

}  // namespace

std::optional<double> ReferenceVolume(int nOperation, const PlainMesh& a, const PlainMesh& b)
{
    // Corefinement refines its inputs in place, so it works on these local copies.
    CgalMesh meshA = ToCgal(a), meshB = ToCgal(b), out;
    bool bValid = false;
    // For cubes 0-10 and 5-15, 0 gives 1000 + 1000 - 125 = 1875, 1 gives 875, 2 gives 125.
    switch (nOperation) {
        case 0: bValid = PMP::corefine_and_compute_union(meshA, meshB, out); break;
        case 1: bValid = PMP::corefine_and_compute_difference(meshA, meshB, out); break;
        case 2: bValid = PMP::corefine_and_compute_intersection(meshA, meshB, out); break;
        default: break;
    }
    if (!bValid) {
        return std::nullopt;
    }
    return CGAL::to_double(PMP::volume(out));
}

}  // namespace booltest
