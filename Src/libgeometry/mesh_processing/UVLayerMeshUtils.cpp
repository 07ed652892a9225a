/*
 * Carries triangles, vertices and UVs between a base mesh and its UV layers. A base mesh and a
 * layer share triangle ids and corner order, but each numbers its own vertices, so the code
 * crosses from one to the other through a triangle id and a corner index. A point gets its UV by
 * finding a nearest base triangle and blending that triangle's layer UVs with barycentric weights;
 * the update for moved vertices runs this search per layer vertex and writes the results at the
 * end. The copying functions append vertices first, then rewire or insert triangles through an id
 * map. Nothing is kept between calls.
 */
#include "mesh_processing/UVLayerMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "parameterization/PlanarParameterization.h"
#include "spatial/IMeshOctree.h"
#include "spatial/IMeshSpatialDS.h"
#include "wm4/Wm4DistVector3Triangle3.h"

namespace xgm {

namespace {

// The sorted, distinct corners of the listed triangles that are live.
void CollectTriangleVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                             std::vector<unsigned>& vVertices)
{
    vVertices.clear();
    vVertices.reserve(vTriangles.size() * 3);
    for (unsigned tID : vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        vVertices.insert(vVertices.end(), pTri, pTri + 3);
    }
    // Unique drops only equal neighbours, so the sort has to come first. Triangles (3,1,2) and
    // (3,2,5) give 1,2,2,3,3,5 and then 1,2,3,5. The ascending order also fixes the order in which
    // callers append copies.
    std::sort(vVertices.begin(), vVertices.end());
    vVertices.erase(std::unique(vVertices.begin(), vVertices.end()), vVertices.end());
}

// The weights are used as given and must sum to 1, or the result is scaled. UVs (0,0), (1,0),
// (0,1) with weights 0.2, 0.3, 0.5 give (0.3, 0.5).
Wm4::Vector2f BlendUVs(const Wm4::Vector2f uv[3], float b0, float b1, float b2)
{
    return uv[0] * b0 + uv[1] * b1 + uv[2] * b2;
}

}  // namespace

// Copies the listed layer triangles into out as a mesh whose positions are the layer's own vertex
// positions. Vertices are appended first and get new ids; triangles take the ids triangleMap gives
// them. A live triangle without an entry in that map is left out, but its vertices are still
// copied.
void UVLayerMeshUtils::GetSubMeshUV(const UVLayerMesh& layer, VFTriangleMesh& out,
                                    const std::vector<unsigned>& vTriangles, const IDMap& triangleMap,
                                    IDMap* pVertexMap)
{
    out.Clear(false);

    const unsigned nVertexBound = layer.GetMaxVertexID();
    BitSet used(nVertexBound);
    for (unsigned tID : vTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = layer.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            used.Set(pTri[j]);
        }
    }

    // A few triangles of a large layer: a map over the whole id range would
    // mostly hold nothing.
    IDMap localMap(nVertexBound > 1024 && vTriangles.size() < layer.GetMaxTriangleID() / 8 ? IDMap::Sparse
                                                                                          : IDMap::Dense);
    // The local map is sparse only for a large layer and a short list: with a bound of 5000 vertex
    // ids and 10000 triangle ids, for fewer than 1250 triangles. A caller's map takes its place as
    // the working map, and so comes back holding layer vertex to out vertex.
    IDMap& vertexMap = pVertexMap != nullptr ? *pVertexMap : localMap;
    vertexMap.Initialize(nVertexBound, nVertexBound);

    // Walking the bits instead of the triangles copies a shared vertex once and appends the copies
    // in ascending order of layer id.
    for (unsigned vID = 0; vID < nVertexBound; ++vID) {
        if (!used.Get(vID)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        layer.GetVertex(vID, vPosition, &vNormal);
        vertexMap.SetMapping(vID, out.AppendVertex(vPosition, &vNormal));
    }

    for (unsigned tID : vTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        const unsigned tNew = triangleMap.GetNew(tID);
        if (tNew == IDMap::InvalidID) {
            continue;
        }
        const unsigned* pTri = layer.GetTriangle(tID);
        // The group is set only after a successful insertion; otherwise tNew may belong to no
        // triangle, or to a different one whose group must not change.
        if (out.InsertTriangle(tNew, vertexMap.GetNew(pTri[0]), vertexMap.GetNew(pTri[1]), vertexMap.GetNew(pTri[2]))) {
            out.SetTriangleGroup(tNew, layer.GetTriangleGroup(tID));
        }
    }
}

// True when the edge va-vb of triangle tID is interior in the layer while both its ends lie on the
// layer's boundary. In a UV quad made of two triangles the diagonal is such an edge and the four
// sides are not. va and vb are base vertex ids.
bool UVLayerMeshUtils::SeamBridge(const VFTriangleMesh& mesh, const UVLayerMesh& layer, unsigned tID, unsigned va,
                                   unsigned vb)
{
    if (!mesh.IsTriangle(tID) || !layer.IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = mesh.GetTriangle(tID);
    int nCornerA = -1, nCornerB = -1;
    for (int j = 0; j < 3; ++j) {
        // With va equal to vb the second test never matches, nCornerB stays -1 and the answer is
        // false.
        if (pTri[j] == va) {
            nCornerA = j;
        } else if (pTri[j] == vb) {
            nCornerB = j;
        }
    }
    if (nCornerA < 0 || nCornerB < 0) {
        return false;
    }
    // The corner index leads from the base vertex to the layer vertex this triangle uses. At a
    // seam the neighbouring triangle may use another one, so the base id alone would not be
    // enough.
    const unsigned ua = layer.GetUVVertex(tID, static_cast<unsigned>(nCornerA));
    const unsigned ub = layer.GetUVVertex(tID, static_cast<unsigned>(nCornerB));
    const unsigned eID = layer.FindEdge(ua, ub);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    return !layer.IsBoundaryEdge(eID) && layer.IsBoundaryVertex(ua) && layer.IsBoundaryVertex(ub);
}

// Finds the mesh point nearest to vPoint and blends the UVs of the triangle it lies on. The octree
// must be built over this same mesh, because the triangle id it returns is looked up in mesh and
// layer. On false, uv is left as it was.
bool UVLayerMeshUtils::ClosestPointUVCoordinates(const UVLayerMesh& layer, const VFTriangleMesh& mesh,
                                                 IMeshOctree& octree, const Wm4::Vector3f& vPoint, Wm4::Vector2f& uv)
{
    // Only triangles that have a 3-D shape and UVs can answer.
    class UVFilter : public ITriangleFilter
    {
    public:
        UVFilter(const VFTriangleMesh* pMesh, const UVLayerMesh* pLayer) : m_pMesh(pMesh), m_pLayer(pLayer) {}
        bool Accept(unsigned tID) override { return m_pMesh->IsTriangle(tID) && m_pLayer->IsTriangle(tID); }

    private:
        const VFTriangleMesh* m_pMesh;
        const UVLayerMesh* m_pLayer;
    };

    // Building the tree drops the filter, so a tree that the query would build
    // first is built before the filter goes in.
    if (octree.IsEmpty()) {
        octree.Rebuild();
    }
    UVFilter filter(&mesh, &layer);
    octree.SetTriangleFilter(&filter);
    Wm4::Vector3f vNearest;
    unsigned tID = IMesh::InvalidID;
    const bool bFound = octree.FindNearestPoint(vPoint, vNearest, tID);
    // The filter is a local object, so the tree must let go of it before any return. A filter the
    // caller had set earlier is not put back.
    octree.SetTriangleFilter(nullptr);
    if (!bFound || !mesh.IsTriangle(tID) || !layer.IsTriangle(tID)) {
        return false;
    }

    Wm4::Vector3f vTri[3];
    mesh.GetTriVertices(tID, vTri);
    float b0, b1, b2;
    BarycentricCoords(vTri[0], vTri[1], vTri[2], vNearest, b0, b1, b2);
    Wm4::Vector2f vUVs[3];
    // A flat triangle has no barycentric frame; its UVs cannot be blended.
    if (!std::isfinite(b0) || !std::isfinite(b1) || !std::isfinite(b2) || !layer.GetTriangleUVs(tID, vUVs)) {
        return false;
    }
    uv = BlendUVs(vUVs, b0, b1, b2);
    return true;
}

// Like the octree search, but limited to tID and the triangles around layer vertex wID. Triangles
// across a seam use other layer vertices, so the fan does not reach over the seam and the UV stays
// on wID's side. With pDisplace the distances are measured to the displaced triangles, without it
// to the mesh's own.
bool UVLayerMeshUtils::ClosestPointUVNearVertex(const UVLayerMesh& layer, unsigned tID, unsigned wID,
                                                const VFTriangleMesh& mesh, const MeshDisplacement* pDisplace,
                                                const Wm4::Vector3f& vPoint, Wm4::Vector2f& uv)
{
    // tID goes in first so that there is a candidate even when the fan lookup fails. It may turn
    // up again in the fan, which costs one repeated test and changes nothing.
    std::vector<unsigned> vCandidates(1, tID);
    std::vector<unsigned> vAround;
    if (layer.GetVertexTriangles(wID, vAround, false)) {
        vCandidates.insert(vCandidates.end(), vAround.begin(), vAround.end());
    }

    bool bFound = false;
    unsigned tBest = IMesh::InvalidID;
    float fBestDistance = 0.0f;
    float fBestBary[3] = {0.0f, 0.0f, 0.0f};
    for (unsigned cID : vCandidates) {
        if (!layer.IsTriangle(cID) || !mesh.IsTriangle(cID)) {
            continue;
        }
        Wm4::Vector3f vTri[3];
        if (pDisplace != nullptr) {
            pDisplace->GetTriVertices(cID, vTri);
        } else {
            mesh.GetTriVertices(cID, vTri);
        }
        Wm4::DistVector3Triangle3f distance(vPoint, Wm4::Triangle3f(vTri));
        const float fDistance = distance.Get();
        const float fBary[3] = {distance.GetTriangleBary(0), distance.GetTriangleBary(1),
                                distance.GetTriangleBary(2)};
        // Flat triangles can give non-finite answers; they cannot win.
        if (!std::isfinite(fDistance) || !std::isfinite(fBary[0]) || !std::isfinite(fBary[1]) ||
            !std::isfinite(fBary[2])) {
            continue;
        }
        // The first usable candidate is taken whatever its distance, so the starting 0 in
        // fBestDistance is never compared. The strict test lets the earlier candidate win a tie,
        // which favours tID.
        if (!bFound || fDistance < fBestDistance) {
            bFound = true;
            tBest = cID;
            fBestDistance = fDistance;
            std::copy(fBary, fBary + 3, fBestBary);
        }
    }
    Wm4::Vector2f vUVs[3];
    if (!bFound || !layer.GetTriangleUVs(tBest, vUVs)) {
        return false;
    }
    // The weights belong to the closest point on the triangle, so a vPoint beyond the fan gets a
    // UV on the fan's rim, not an extrapolated one.
    uv = BlendUVs(vUVs, fBestBary[0], fBestBary[1], fBestBary[2]);
    return true;
}

// Gives moved base vertices new UVs in each layer, taken from where their new positions fall on
// the surface. pinned and vNewPositions are indexed by place in vMoved, not by vertex id: with
// vMoved {40, 7}, bit 1 pins vertex 7. Only layer vertices that are corners of vTriangles are
// updated, and a base vertex on a seam gets a separate UV for each of its layer vertices.
void UVLayerMeshUtils::UpdateUVsForMovedVertices(const std::vector<unsigned>& vMoved,
                                                 const std::vector<unsigned>& vTriangles, const BitSet& pinned,
                                                 const VFTriangleMesh& mesh,
                                                 const std::vector<Wm4::Vector3f>& vNewPositions,
                                                 const MeshDisplacement* pDisplace,
                                                 const std::vector<UVLayerMesh*>& vLayers)
{
    // Base vertex -> its index in the moved list (the first one when listed twice).
    std::unordered_map<unsigned, size_t> movedIndex;
    movedIndex.reserve(vMoved.size());
    for (size_t i = 0; i < vMoved.size(); ++i) {
        movedIndex.emplace(vMoved[i], i);
    }

    // Keyed by layer vertex id, so it has to be emptied for each layer.
    std::map<unsigned, Wm4::Vector2f> computed;
    for (UVLayerMesh* pLayer : vLayers) {
        if (pLayer == nullptr) {
            continue;
        }
        UVLayerMesh& layer = *pLayer;
        computed.clear();
        for (unsigned cID : vTriangles) {
            if (!layer.IsTriangle(cID) || !mesh.IsTriangle(cID)) {
                continue;
            }
            const unsigned* pBase = mesh.GetTriangle(cID);
            const unsigned* pUV = layer.GetTriangle(cID);
            for (int k = 0; k < 3; ++k) {
                const unsigned fID = pBase[k];
                const unsigned wID = pUV[k];
                if (!mesh.IsVertex(fID)) {
                    continue;
                }
                const auto found = movedIndex.find(fID);
                if (found == movedIndex.end()) {
                    continue;
                }
                const size_t i = found->second;
                // Entries past the end of pinned count as not pinned, and a moved vertex without a
                // new position is skipped. A layer vertex already solved from an earlier triangle
                // is not searched again.
                if ((i < pinned.size() && pinned.Get(i)) || i >= vNewPositions.size() || computed.count(wID) != 0) {
                    continue;
                }
                Wm4::Vector2f uv;
                // Without any usable candidate the layer vertex stays where it
                // is; a later triangle around it may still give one.
                if (ClosestPointUVNearVertex(layer, cID, wID, mesh, pDisplace, vNewPositions[i], uv)) {
                    computed.emplace(wID, uv);
                }
            }
        }
        // Written only after the whole search, because the search blends the layer's current UVs.
        // Writing at once would let one vertex's new UV leak into its neighbours' results and make
        // them depend on triangle order.
        for (const auto& entry : computed) {
            if (layer.IsVertex(entry.first)) {
                layer.SetVertex(entry.first, Wm4::Vector3f(entry.second.X(), entry.second.Y(), 0.0f));
            }
        }
    }
}

// Detaches the listed triangles from the rest of the mesh while keeping their ids. With (0,1,2)
// and (2,1,3) and only the second listed, vertices 1 and 2 are copied, say to 4 and 5, and the
// second becomes (5,4,3). False means that some triangle refused its new corners; those already
// rewired stay so.
bool UVLayerMeshUtils::SeparateTriangles(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    std::vector<unsigned> vVertices;
    CollectTriangleVertices(mesh, vTriangles, vVertices);
    const std::set<unsigned> triangleSet(vTriangles.begin(), vTriangles.end());

    // Vertices shared with the rest of the mesh get a copy for the listed side.
    IDMap copies(IDMap::Sparse);
    // A vertex without a copy maps to itself, so interior vertices keep their ids and a triangle
    // with no border corner compares equal below and is skipped.
    copies.m_bPassThrough = true;
    std::vector<unsigned> vAround;
    for (unsigned vID : vVertices) {
        mesh.GetVertexTriangles(vID, vAround, false);
        const bool bBorder = std::any_of(vAround.begin(), vAround.end(),
                                         [&](unsigned tID) { return triangleSet.count(tID) == 0; });
        if (bBorder) {
            copies.SetMapping(vID, mesh.AppendVertex(vID, mesh));
        }
    }

    // Rewiring starts only when the border tests are finished, since it changes the very fans
    // those tests read.
    bool bAllRewired = true;
    for (unsigned tID : triangleSet) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        const unsigned a = copies.GetNew(pTri[0]), b = copies.GetNew(pTri[1]), c = copies.GetNew(pTri[2]);
        if (a == pTri[0] && b == pTri[1] && c == pTri[2]) {
            continue;
        }
        if (!mesh.SetTriangle(tID, a, b, c)) {
            bAllRewired = false;
        }
    }
    return bAllRewired;
}

// Copies triangle vTriangles[i] to id vTargetIDs[i] in target, along with fresh copies of the
// vertices used. Vertices already appended stay in target even when no triangle could be inserted
// and the result is false.
bool UVLayerMeshUtils::CopyTrianglesToMesh(const VFTriangleMesh& source, VFTriangleMesh& target,
                                           const std::vector<unsigned>& vTriangles,
                                           const std::vector<unsigned>& vTargetIDs, IDMap* pVertexMap,
                                           bool bKeepGroups)
{
    if (vTriangles.size() != vTargetIDs.size()) {
        return false;
    }
    std::vector<unsigned> vVertices, vNewIDs;
    CollectTriangleVertices(source, vTriangles, vVertices);
    // Also the way out for an empty list or one without live triangles; the caller's vertex map
    // has not been touched at that point.
    if (!AppendVertexCopies(source, target, vVertices, vNewIDs)) {
        return false;
    }

    IDMap localMap(IDMap::Dense);
    IDMap& vertexMap = pVertexMap != nullptr ? *pVertexMap : localMap;
    // Has to follow the append, so that the target bound covers the new vertex ids.
    vertexMap.Initialize(source.GetMaxVertexID(), target.GetMaxVertexID());
    vertexMap.SetMappings(vVertices, vNewIDs);

    // Success means a triangle arrived: a target that refused every insertion
    // (ids in use) has not received a copy.
    bool bAnyInserted = false;
    for (size_t i = 0; i < vTriangles.size(); ++i) {
        const unsigned tID = vTriangles[i];
        if (!source.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = source.GetTriangle(tID);
        const unsigned a = vertexMap.GetNew(pTri[0]), b = vertexMap.GetNew(pTri[1]), c = vertexMap.GetNew(pTri[2]);
        if (!target.IsVertex(a) || !target.IsVertex(b) || !target.IsVertex(c)) {
            continue;
        }
        if (!target.InsertTriangle(vTargetIDs[i], a, b, c)) {
            continue;
        }
        bAnyInserted = true;
        if (bKeepGroups) {
            target.SetTriangleGroup(vTargetIDs[i], source.GetTriangleGroup(tID));
        }
    }
    return bAnyInserted;
}

// Source vertices {5, 9, 6} with 9 not live might give {20, InvalidID, 21}. An id listed twice is
// copied twice, so callers wanting one copy per vertex must pass distinct ids. False means nothing
// was appended.
bool UVLayerMeshUtils::AppendVertexCopies(const VFTriangleMesh& source, VFTriangleMesh& target,
                                          const std::vector<unsigned>& vVertices, std::vector<unsigned>& vNewIDs)
{
    // Parallel to the input, so that the pairs can go straight into an id map.
    vNewIDs.assign(vVertices.size(), IMesh::InvalidID);
    bool bAny = false;
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (source.IsVertex(vVertices[i])) {
            vNewIDs[i] = target.AppendVertex(vVertices[i], source);
            bAny = true;
        }
    }
    return bAny;
}

// Returns the distinct groups in ascending order, an order that comes from the set. Ids that are
// not live are skipped, and earlier contents of vGroups are replaced.
void UVLayerMeshUtils::GetTriangleGroups(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                                         std::vector<unsigned>& vGroups)
{
    std::set<unsigned> groups;
    for (unsigned tID : vTriangles) {
        if (mesh.IsTriangle(tID)) {
            groups.insert(mesh.GetTriangleGroup(tID));
        }
    }
    vGroups.assign(groups.begin(), groups.end());
}

// Returns the factor for lengths, not areas, that takes meshA's size to meshB's: total areas 4 and
// 36 give sqrt(9) = 3. Summing before dividing lets large triangles weigh more and keeps a single
// flat triangle from causing a division by zero.
float UVLayerMeshUtils::GetAreaScale(const VFTriangleMesh& meshA, const VFTriangleMesh& meshB,
                                     const std::set<unsigned>& triangles)
{
    double fSumA = 0.0, fSumB = 0.0;
    for (unsigned tID : triangles) {
        // A triangle only one of the meshes has gives no ratio.
        if (!meshB.IsTriangle(tID) || !meshA.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3d vA[3], vB[3];
        meshA.GetTriVertices(tID, vA);
        meshB.GetTriVertices(tID, vB);
        fSumA += TriangleArea(vA[0], vA[1], vA[2]);
        fSumB += TriangleArea(vB[0], vB[1], vB[2]);
    }
    // An empty set or one without common triangles also ends here, with sums of zero.
    if (fSumA == 0.0 || fSumB == 0.0 || !std::isfinite(fSumA) || !std::isfinite(fSumB)) {
        return 1.0f;
    }
    return static_cast<float>(std::sqrt(fSumB / fSumA));
}

float UVLayerMeshUtils::GetLoopUVScale(const VFTriangleMesh& mesh, const UVLayerMesh& layer,
                                       const std::vector<unsigned>& vLoop)
{
    auto ValidE = [&mesh](unsigned eID) { return eID != IMesh::InvalidID && mesh.IsEdge(eID); };

    double fLayerSum = 0.0, fBaseSum = 0.0;
    int nSum = 0;
    std::vector<unsigned> vEdgeTris;
    const size_t n = vLoop.size();
    for (size_t j = 0; j < n; ++j) {
        const unsigned v0 = vLoop[j];
        const unsigned v1 = vLoop[(j + 1) % n];
        // Covers a vertex repeated in a row and a loop of one vertex, which pairs with itself.
        if (v0 == v1) {
            continue;
        }
        const unsigned eID = mesh.FindEdge(v0, v1);
        lgASSERT(ValidE(eID));
        if (!ValidE(eID)) {
            continue;
        }
        const double fBaseLength = (mesh.GetVertexRef(v1) - mesh.GetVertexRef(v0)).Length();
        mesh.GetEdgeTriangles(eID, vEdgeTris);
        for (unsigned tID : vEdgeTris) {
            if (tID == IMesh::InvalidID || !layer.IsTriangle(tID) || !mesh.IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangle(tID);
            int i1 = 2;
            if (pTri[0] == v1) {
                i1 = 0;
            } else if (pTri[1] == v1) {
                i1 = 1;
            } else {
                lgASSERT(pTri[2] == v1);
            }
            const int i0 = pTri[0] == v0 ? 0 : (pTri[1] == v0 ? 1 : 2);
            // Both corner searches fall back to 2 without checking it; this test confirms the
            // corners before they are measured.
            if (pTri[i1] != v1 || pTri[i0] != v0) {
                continue;
            }
            const unsigned* pUV = layer.GetTriangle(tID);
            fLayerSum += (layer.GetVertexRef(pUV[i1]) - layer.GetVertexRef(pUV[i0])).Length();
            // Added once per triangle, not once per edge, so that both sums hold the same number
            // of samples.
            fBaseSum += fBaseLength;
            ++nSum;
        }
    }
    lgASSERT(nSum > 0);
    // Without a sample, or along a loop of zero length, there is no scale to
    // measure; 1 leaves whatever the caller scales unchanged.
    if (nSum == 0 || !(fBaseSum > 0.0)) {
        return 1.0f;
    }
    return static_cast<float>((fLayerSum / nSum) / (fBaseSum / nSum));
}

// Moves the layer's box centre to (0.5, 0.5) and divides both axes by the longer side, which keeps
// the proportions. A box from (2,1) to (6,3) has extent 4 and centre (4,2), and ends up from (0,
// 0.25) to (1, 0.75).
bool UVLayerMeshUtils::NormalizeToUnitSquare(UVLayerMesh& layer)
{
    const Wm4::AxisAlignedBox3f box = layer.GetBounds();
    const float fExtent = std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]);
    // Written as a negation so that a NaN extent fails along with zero. No vertex has been moved
    // yet.
    if (!(fExtent > 0.0f) || !std::isfinite(fExtent)) {
        return false;
    }
    const Wm4::Vector3f vCentre((box.Min[0] + box.Max[0]) * 0.5f, (box.Min[1] + box.Max[1]) * 0.5f, 0.0f);
    for (auto it = layer.VerticesBegin(); it != layer.VerticesEnd(); ++it) {
        Wm4::Vector3f& p = layer.GetVertexRef(*it);
        p = (p - vCentre) / fExtent + Wm4::Vector3f(0.5f, 0.5f, 0.0f);
        p.Z() = 0.0f;
    }
    return true;
}

// Parameterizes mesh and rebuilds layer from the result. When the computation fails, the layer has
// not been touched.
bool UVLayerMeshUtils::ComputeLayerUVs(UVLayerMesh& layer, VFTriangleMesh& mesh, int nGroup, int nMode)
{
    PlanarParameterization param;
    param.SetMesh(&mesh);
    param.SetMethod(7);
    param.m_nBoundaryMode = 3;
    // Must agree with the branch below: mode 1 builds the layer from the mesh's vertex UVs, any
    // other value from the array param holds.
    param.m_nOutputMode = nMode == 1 ? 1 : 2;
    if (!param.Compute()) {
        return false;
    }
    if (nMode == 1) {
        layer.BuildFromVertexUVs(mesh, nGroup);
    } else {
        layer.BuildFromUVArray(mesh, param.GetUVs(), nGroup);
    }
    return true;
}

}  // namespace xgm
