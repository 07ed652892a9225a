#include "BooleanReference.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/centroid.h>

#include <algorithm>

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

PlainMesh ToPlain(CgalMesh& mesh)
{
    PMP::triangulate_faces(mesh);
    PlainMesh result;
    std::vector<int> vIndex(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), -1);
    for (CgalMesh::Vertex_index v : mesh.vertices()) {
        vIndex[(size_t)v] = (int)result.vPositions.size() / 3;
        const Kernel::Point_3& p = mesh.point(v);
        result.vPositions.insert(result.vPositions.end(),
                                 {CGAL::to_double(p.x()), CGAL::to_double(p.y()), CGAL::to_double(p.z())});
    }
    for (CgalMesh::Face_index f : mesh.faces()) {
        for (CgalMesh::Vertex_index v : mesh.vertices_around_face(mesh.halfedge(f))) {
            result.vTriangles.push_back(vIndex[(size_t)v]);
        }
    }
    return result;
}

// After corefinement, the faces of a mesh between the edges it shares with the
// other (the crossing curves, marked in the map) lie all on one side of the
// other or all on it, so each such patch is looked up once, at the centroid
// of its first face, for both parts of a comparison (the lookups through the
// other's tree were nearly all of its time).
struct Patches
{
    Patches(CgalMesh& mesh, CgalMesh::Property_map<CgalMesh::Edge_index, bool> onOther)
        : vPatch(mesh.number_of_faces() + mesh.number_of_removed_faces())
    {
        const std::size_t nPatches = PMP::connected_components(
            mesh, CGAL::make_property_map(vPatch), CGAL::parameters::edge_is_constrained_map(onOther));
        vSide.assign(nPatches, -1);
    }
    std::vector<std::size_t> vPatch;
    std::vector<int> vSide;
};

// The volume of a - b from the corefined surfaces: a's faces outside b and
// b's inside a, turned over, enclose it, and a third of x . n dA over them
// is its volume whether or not the part is manifold (the difference of a
// result and the exact result touch along every input edge they share,
// where CGAL's own boolean gives up). Faces lying on the other surface
// belong to neither part. The box and the faces themselves come along.
void DifferencePart(const CgalMesh& a, Patches& patchesA, const CgalMesh& b, Patches& patchesB, double& dVolume,
                    double vMin[3], double vMax[3], PlainMesh& part)
{
    CGAL::Side_of_triangle_mesh<CgalMesh, Kernel> insideA(a), insideB(b);
    Kernel::FT volume = 0;
    size_t nTerms = 0;
    bool bAny = false;
    auto add = [&](const CgalMesh& mesh, Patches& patches, CGAL::Bounded_side eKeep,
                   CGAL::Side_of_triangle_mesh<CgalMesh, Kernel>& other, bool bTurn) {
        for (CgalMesh::Face_index f : mesh.faces()) {
            std::vector<Kernel::Point_3> vCorners;
            for (CgalMesh::Vertex_index v : mesh.vertices_around_face(mesh.halfedge(f))) {
                vCorners.push_back(mesh.point(v));
            }
            if (vCorners.size() != 3) {
                continue;
            }
            int& nSide = patches.vSide[patches.vPatch[(std::size_t)f]];
            if (nSide < 0) {
                nSide = (int)other(CGAL::centroid(vCorners[0], vCorners[1], vCorners[2]));
            }
            if ((CGAL::Bounded_side)nSide != eKeep) {
                continue;
            }
            if (bTurn) {
                std::swap(vCorners[1], vCorners[2]);
            }
            const Kernel::Vector_3 p = vCorners[0] - CGAL::ORIGIN, q = vCorners[1] - CGAL::ORIGIN,
                                   r = vCorners[2] - CGAL::ORIGIN;
            volume += CGAL::scalar_product(p, CGAL::cross_product(q, r)) / 6;
            // A lazy sum over many faces is a chain of as many nodes, which
            // the exact evaluation walks recursively: evaluate it now and
            // then, so that the chain stays short and the stack holds it.
            if (++nTerms % 256 == 0) {
                CGAL::exact(volume);
            }
            const int nBase = (int)part.vPositions.size() / 3;
            for (const Kernel::Point_3& v : vCorners) {
                const double x[3] = {CGAL::to_double(v.x()), CGAL::to_double(v.y()), CGAL::to_double(v.z())};
                for (int k = 0; k < 3; ++k) {
                    vMin[k] = bAny ? std::min(vMin[k], x[k]) : x[k];
                    vMax[k] = bAny ? std::max(vMax[k], x[k]) : x[k];
                    part.vPositions.push_back(x[k]);
                }
                bAny = true;
            }
            part.vTriangles.insert(part.vTriangles.end(), {nBase, nBase + 1, nBase + 2});
        }
    };
    add(a, patchesA, CGAL::ON_UNBOUNDED_SIDE, insideB, false);
    add(b, patchesB, CGAL::ON_BOUNDED_SIDE, insideA, true);
    dVolume = CGAL::to_double(volume);
}

}  // namespace

std::optional<Departure> ResultDeparture(int nOperation, const PlainMesh& a, const PlainMesh& b,
                                         const PlainMesh& result)
{
    CgalMesh meshA = ToCgal(a), meshB = ToCgal(b), exact;
    if (!Combine(nOperation, meshA, meshB, exact)) {
        return std::nullopt;
    }
    CgalMesh got = ToCgal(result);
    // Corefinement asks for closed surfaces that do not cross themselves.
    if (!CGAL::is_closed(got) || !CGAL::is_triangle_mesh(got) || PMP::does_self_intersect(got)) {
        return std::nullopt;
    }
    auto gotOnExact = got.add_property_map<CgalMesh::Edge_index, bool>("e:on_other", false).first;
    auto exactOnGot = exact.add_property_map<CgalMesh::Edge_index, bool>("e:on_other", false).first;
    PMP::corefine(got, exact, CGAL::parameters::edge_is_constrained_map(gotOnExact),
                  CGAL::parameters::edge_is_constrained_map(exactOnGot));
    Patches gotPatches(got, gotOnExact), exactPatches(exact, exactOnGot);
    Departure d;
    DifferencePart(got, gotPatches, exact, exactPatches, d.dExtra, d.vExtraMin, d.vExtraMax, d.extra);
    DifferencePart(exact, exactPatches, got, gotPatches, d.dMissing, d.vMissingMin, d.vMissingMax, d.missing);
    return d;
}

bool CrossesItself(const PlainMesh& mesh)
{
    CgalMesh cgal = ToCgal(mesh);
    return PMP::does_self_intersect(cgal);
}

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
    return ToPlain(out);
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
