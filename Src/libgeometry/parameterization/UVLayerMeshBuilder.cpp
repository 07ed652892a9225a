/*
 * Gives each output triangle three UV vertices and inserts it in the output layer under the id the
 * caller chose. A corner goes through a map from source to output UV vertex, a cut point through a
 * map keyed by the source UV edge it lies on, so the first request appends the vertex and later
 * ones reuse it. The source base mesh and its UV layer are read side by side: the same triangle id
 * and corner position must mean the same corner in both.
 */
#include "parameterization/UVLayerMeshBuilder.h"

#include <algorithm>

#include "base/DebugAssert.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// Corner index of base vertex v in the triangle: 0 or 1 when it matches,
// else 2.
int CornerIndex(const unsigned* pTri, unsigned v)
{
    return pTri[0] == v ? 0 : (pTri[1] == v ? 1 : 2);
}

}  // namespace

UVLayerMeshBuilder::UVLayerMeshBuilder() : m_pUVLayer(nullptr), m_pBaseMesh(nullptr), m_VertexMap(IDMap::Dense) {}

UVLayerMeshBuilder::~UVLayerMeshBuilder() = default;

void UVLayerMeshBuilder::Initialize(UVLayerMesh* pUVLayer, VFTriangleMesh* pBaseMesh)
{
    // Both pointers are borrowed and the destructor deletes neither, so the layer has to outlive
    // the triangle operations that follow.
    m_pUVLayer = pUVLayer;
    m_pBaseMesh = pBaseMesh;
    m_VertexMap = IDMap(IDMap::Sparse);
}

unsigned UVLayerMeshBuilder::MapSourceVertex(const UVLayerMesh& sourceLayer, unsigned u)
{
    const unsigned nMapped = m_VertexMap.GetNew(u);
    if (nMapped != IDMap::InvalidID) {
        return nMapped;
    }
    const unsigned nNew = m_pUVLayer->AppendVertex(u, sourceLayer);
    m_VertexMap.SetMapping(u, nNew);
    return nNew;
}

unsigned UVLayerMeshBuilder::MapCornerVertex(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer,
                                             unsigned tSource, unsigned v)
{
    if (m_pUVLayer == nullptr || !sourceMesh.IsTriangle(tSource) || !sourceLayer.IsTriangle(tSource)) {
        return IMesh::InvalidID;
    }
    const unsigned* pTri = sourceMesh.GetTriangle(tSource);
    for (unsigned k = 0; k < 3; ++k) {
        if (pTri[k] == v) {
            // The base triangle only tells which corner v is; the UV vertex comes from the same
            // corner of the UV triangle. On a seam the same v therefore leads to a different UV
            // vertex on each side.
            return MapSourceVertex(sourceLayer, sourceLayer.GetTriangle(tSource)[k]);
        }
    }
    return IMesh::InvalidID;
}

unsigned UVLayerMeshBuilder::MapSplitVertex(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer,
                                            unsigned tSource, unsigned e0, unsigned e1, double t)
{
    if (m_pUVLayer == nullptr || !sourceMesh.IsTriangle(tSource) || !sourceLayer.IsTriangle(tSource)) {
        return IMesh::InvalidID;
    }
    const unsigned* pTri = sourceMesh.GetTriangle(tSource);
    const unsigned* pUVTri = sourceLayer.GetTriangle(tSource);
    const unsigned f = pUVTri[CornerIndex(pTri, e0)];
    const unsigned g = pUVTri[CornerIndex(pTri, e1)];
    // Sorting the pair gives one key for the edge in both directions, as two neighbouring
    // triangles may name its ends in opposite order.
    const std::pair<uint32_t, uint32_t> key(std::min(f, g), std::max(f, g));
    // The parameter has to follow the sorted key. With f = 9, g = 4 and t = 0.25 the key is (4, 9)
    // and s = 0.75, a quarter of the way from 9 to 4; the neighbour naming the edge from 4 at t =
    // 0.75 gets the same s.
    float s = static_cast<float>(f <= g ? t : 1.0 - t);
    s = std::min(1.0f, std::max(0.0f, s));

    const auto found = m_SplitVertexMap.find(key);
    // The first cut decides the position: a later request for this UV edge gets the same vertex
    // whatever its t.
    if (found != m_SplitVertexMap.end()) {
        return found->second;
    }
    const Wm4::Vector3f& p0 = sourceLayer.GetVertexRef(key.first);
    const Wm4::Vector3f& p1 = sourceLayer.GetVertexRef(key.second);
    const unsigned nNew = m_pUVLayer->AppendVertex(p0 * (1.0f - s) + p1 * s);
    m_SplitVertexMap[key] = nNew;
    return nNew;
}

void UVLayerMeshBuilder::InsertOutputTriangle(const UVLayerMesh& sourceLayer, unsigned tSource, unsigned tOut,
                                              unsigned v0, unsigned v1, unsigned v2)
{
    // The group is set only after a successful insertion, so a refused triangle leaves the groups
    // alone.
    if (m_pUVLayer->InsertTriangle(tOut, v0, v1, v2)) {
        // Raises the layer's group-id bound above the group as well.
        m_pUVLayer->SetTriangleGroup(tOut, sourceLayer.GetTriangleGroup(tSource));
    }
}

void UVLayerMeshBuilder::CopyTriangle(const UVLayerMesh& sourceLayer, unsigned tSource, unsigned tOut)
{
    lgASSERT(m_pUVLayer != nullptr);
    if (m_pUVLayer == nullptr || !sourceLayer.IsTriangle(tSource)) {
        return;
    }
    const unsigned* pUVTri = sourceLayer.GetTriangle(tSource);
    // Separate statements fix the order in which new vertices are appended; as call arguments
    // their order would be unspecified, and so would the output ids.
    const unsigned v0 = MapSourceVertex(sourceLayer, pUVTri[0]);
    const unsigned v1 = MapSourceVertex(sourceLayer, pUVTri[1]);
    const unsigned v2 = MapSourceVertex(sourceLayer, pUVTri[2]);
    InsertOutputTriangle(sourceLayer, tSource, tOut, v0, v1, v2);
}

void UVLayerMeshBuilder::AppendTriangleTwoCorners(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer,
                                                  unsigned tSource, unsigned a, unsigned b, unsigned e0, unsigned e1,
                                                  double t, unsigned tOut)
{
    lgASSERT(m_pUVLayer != nullptr);
    if (m_pUVLayer == nullptr || !sourceLayer.IsTriangle(tSource)) {
        return;
    }
    const unsigned v0 = MapCornerVertex(sourceMesh, sourceLayer, tSource, a);
    const unsigned v1 = MapCornerVertex(sourceMesh, sourceLayer, tSource, b);
    // The order corner a, corner b, cut point becomes the corner order of the output triangle, so
    // the caller's order decides its winding.
    const unsigned v2 = MapSplitVertex(sourceMesh, sourceLayer, tSource, e0, e1, t);
    InsertOutputTriangle(sourceLayer, tSource, tOut, v0, v1, v2);
}

void UVLayerMeshBuilder::AppendTriangleOneCorner(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer,
                                                 unsigned tSource, unsigned a, unsigned e0, unsigned e1, double t0,
                                                 unsigned f0, unsigned f1, double t1, unsigned tOut)
{
    lgASSERT(m_pUVLayer != nullptr);
    if (m_pUVLayer == nullptr || !sourceLayer.IsTriangle(tSource)) {
        return;
    }
    const unsigned v0 = MapCornerVertex(sourceMesh, sourceLayer, tSource, a);
    const unsigned v1 = MapSplitVertex(sourceMesh, sourceLayer, tSource, e0, e1, t0);
    // The two cut edges may meet at a corner and still get separate vertices: in UV triangle 4, 9,
    // 7 the keys are (4, 9) and (4, 7).
    const unsigned v2 = MapSplitVertex(sourceMesh, sourceLayer, tSource, f0, f1, t1);
    InsertOutputTriangle(sourceLayer, tSource, tOut, v0, v1, v2);
}

}  // namespace xgm
