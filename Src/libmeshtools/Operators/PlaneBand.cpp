/*
 * Splits the triangles near a plane into nested sets: those to remove, a band three rings deep
 * around them, and one further ring. BuildPlaneBand alternates between computing the inner ring
 * around the removed set S and testing that ring as a separate submesh, adding triangles to S
 * until a pass adds none. The outer ring, the removal mask and the bounds are derived only after
 * that, from the settled sets.
 */
#include "Operators/PlaneBand.h"

#include <algorithm>
#include <set>

#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace xgm {

namespace {

void SortUnique(std::vector<unsigned>& v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

void GrowBounds(PlaneBand& band, const Wm4::Vector3f& p)
{
    // The first point sets both corners, so the box never takes in the coordinates of a
    // default-built one.
    if (!band.bHasBounds) {
        band.bounds = Wm4::AxisAlignedBox3f(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z());
        band.bHasBounds = true;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        band.bounds.Min[k] = std::min(band.bounds.Min[k], p[k]);
        band.bounds.Max[k] = std::max(band.bounds.Max[k], p[k]);
    }
}

// Boundary edges of v in the mesh.
int CountBoundaryEdges(const VFTriangleMesh& mesh, unsigned v, std::vector<unsigned>& vScratch)
{
    vScratch.clear();
    mesh.GetVertexEdges(v, vScratch, false);
    int n = 0;
    for (unsigned eID : vScratch) {
        n += mesh.IsBoundaryEdge(eID) ? 1 : 0;
    }
    return n;
}

}  // namespace

void BuildPlaneBand(const VFTriangleMesh& mesh, const Frame3f& plane, PlaneBand& band)
{
    band = PlaneBand();
    MeshUtils::GetTrianglesBelowPlane(mesh, plane.GetOrigin(), plane.GetZAxis(), band.vRemoved, false);
    std::set<unsigned> S(band.vRemoved.begin(), band.vRemoved.end());

    // S is captured by reference, so each call rings the set as it has grown so far.
    auto ComputeRing = [&]() {
        band.vInner.clear();
        band.vCutVertices.clear();
        MeshUtils::GetROIOuterRing(mesh, S, band.vInner, 3, &band.vCutVertices, nullptr);
        SortUnique(band.vInner);
        SortUnique(band.vCutVertices);
    };
    ComputeRing();
    std::vector<unsigned> vEdges, vTris;
    // S only grows and cannot exceed the mesh's triangles, so the loop ends.
    while (true) {
        VFTriangleMesh scratch;
        IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
        MeshUtils::GetSubMesh(mesh, scratch, band.vInner, &vertexMap, &triangleMap, false);
        const size_t nBefore = S.size();
        for (unsigned v : band.vCutVertices) {
            const unsigned c = vertexMap.GetNew(v);
            // A vertex on a simple border has two boundary edges. Two triangle fans that meet only
            // at this vertex give four, so three or more mark a place where the band touches
            // itself.
            if (c == IDMap::InvalidID || !scratch.IsVertex(c) || CountBoundaryEdges(scratch, c, vEdges) < 3) {
                continue;
            }
            vTris.clear();
            // The triangles come from the full mesh, not the submesh, so the whole fan around the
            // vertex goes, including triangles outside the band.
            mesh.GetVertexTriangles(v, vTris, false);
            S.insert(vTris.begin(), vTris.end());
        }
        for (unsigned tID : band.vInner) {
            const unsigned c = triangleMap.GetNew(tID);
            if (c == IDMap::InvalidID || !scratch.IsTriangle(c)) {
                continue;
            }
            unsigned nNbrs[3];
            scratch.GetTriNeighbourTris(c, nNbrs);
            if (nNbrs[0] == IMesh::InvalidID && nNbrs[1] == IMesh::InvalidID && nNbrs[2] == IMesh::InvalidID) {
                S.insert(tID);
            }
        }
        if (S.size() == nBefore) {
            break;
        }
        band.vRemoved.assign(S.begin(), S.end());
        ComputeRing();
    }

    // Ringing the union makes the outer band start where the inner band ends.
    std::set<unsigned> SAndRing = S;
    SAndRing.insert(band.vInner.begin(), band.vInner.end());
    MeshUtils::GetROIOuterRing(mesh, SAndRing, band.vOuter, 1, &band.vOuterInnerVertices, &band.vOuterVertices);
    SortUnique(band.vOuter);
    SortUnique(band.vOuterInnerVertices);
    SortUnique(band.vOuterVertices);

    band.removal = BitSet(mesh.GetMaxTriangleID());
    for (const std::vector<unsigned>* pList : {&band.vRemoved, &band.vInner, &band.vOuter}) {
        for (unsigned tID : *pList) {
            band.removal.Set(tID);
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                GrowBounds(band, mesh.GetVertexRef(t[j]));
            }
        }
    }
}

}  // namespace xgm
