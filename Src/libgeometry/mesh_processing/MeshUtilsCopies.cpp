/*
 * Computes centroids, renumbers id sets, and copies triangles, whole meshes and UV coordinates
 * between meshes or into flat arrays. Mesh ids may have gaps, so copies that pack the vertices
 * first build an old-to-new table while walking them and then translate each triangle's corners
 * through it. The UV copies all follow one order: make sure the target set exists, empty it, then
 * write the values found in the source. They differ in how a source vertex is paired with a target
 * vertex: same id, id map or two parallel lists.
 */
#include "mesh_processing/MeshUtilsCopies.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"

using xgm::IDMap;
using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Stands for the centroid of nothing; callers that may pass an empty input must test for it before
// calculating with the result.
const Wm4::Vector3f NoCentroid(FLT_MAX, FLT_MAX, FLT_MAX);

// Sums are kept in single precision and divided once, by multiplying with the
// reciprocal of the count.
Wm4::Vector3f Mean(const Wm4::Vector3f& vSum, size_t nCount)
{
    // Without this test an empty input would divide by zero.
    if (nCount == 0) {
        return NoCentroid;
    }
    const float fScale = 1.0f / static_cast<float>(nCount);
    return Wm4::Vector3f(vSum[0] * fScale, vSum[1] * fScale, vSum[2] * fScale);
}

// Adds up corners, so a vertex counts once for each listed triangle that uses it, and large and
// small triangles weigh the same.
template<class TriangleRange>
Wm4::Vector3f TrianglesCentroid(const VFTriangleMesh& mesh, const TriangleRange& triangles)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    size_t nCount = 0;
    for (unsigned tID : triangles) {
        Wm4::Vector3f vCorners[3];
        mesh.GetTriVertices(tID, vCorners);
        vSum += vCorners[0];
        vSum += vCorners[1];
        vSum += vCorners[2];
        ++nCount;
    }
    // Three corners per triangle: two triangles give six corners, and the sum divided by 6 equals
    // the mean of the two triangle centroids.
    return Mean(vSum, 3 * nCount);
}

// Appends UV sets until set nSet exists; true when it had to be made.
bool EnsureUVSet(VFTriangleMesh& mesh, unsigned nSet)
{
    // Sets are appended one by one until the index exists: asking for set 2 on a mesh without UV
    // sets appends 0, 1 and 2.
    bool bMade = false;
    while (!mesh.HasUVSet(nSet)) {
        mesh.AppendUVSet();
        bMade = true;
    }
    return bMade;
}

}  // namespace

namespace MeshUtils {

void MeshBuffers::Clear(bool bKeepMemory)
{
    if (bKeepMemory) {
        vPositions.clear();
        vNormals.clear();
        vTexCoords.clear();
        vTriangles.clear();
    } else {
        // Calling clear() keeps a vector's capacity; swapping with an empty temporary hands the
        // storage to the temporary, which frees it at the end of the statement.
        std::vector<Wm4::Vector3f>().swap(vPositions);
        std::vector<Wm4::Vector3f>().swap(vNormals);
        std::vector<Wm4::Vector2f>().swap(vTexCoords);
        std::vector<TriangleRecord>().swap(vTriangles);
    }
}

// ---- Centroids --------------------------------------------------------------------

Wm4::Vector3f GetVertexCentroid(const VFTriangleMesh& mesh)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    size_t nCount = 0;
    // Walks all live vertices, including those that no triangle uses.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vSum += mesh.GetVertexRef(*it);
        ++nCount;
    }
    return Mean(vSum, nCount);
}

Wm4::Vector3f GetVertexCentroid(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    for (unsigned vID : vVertices) {
        vSum += mesh.GetVertexRef(vID);
    }
    return Mean(vSum, vVertices.size());
}

Wm4::Vector3f GetTrianglesCentroid(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    return TrianglesCentroid(mesh, triangles);
}

Wm4::Vector3f GetTrianglesCentroid(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    return TrianglesCentroid(mesh, vTriangles);
}

// ---- Id sets ----------------------------------------------------------------------

void ApplyIDMap(const IDMap& map, std::set<unsigned>& IDs, bool bForward)
{
    // Elements of a set cannot be changed in place, so the ids go through a vector. Ids with the
    // same image merge on the way back: if 3 and 8 both map to 1, the set shrinks by one.
    std::vector<unsigned> vIDs(IDs.begin(), IDs.end());
    map.MapIDVector(vIDs, bForward);
    IDs.clear();
    IDs.insert(vIDs.begin(), vIDs.end());
}

// ---- Copies -----------------------------------------------------------------------

void AppendSeparateTriangles(VFTriangleMesh& target, const std::set<unsigned>& triangles,
                             const VFTriangleMesh& source)
{
    for (unsigned tID : triangles) {
        unsigned nCorners[3];
        source.GetTriangle(tID, nCorners);
        unsigned nNew[3];
        for (int j = 0; j < 3; ++j) {
            nNew[j] = target.AppendVertex(nCorners[j], source);
        }
        target.AppendTriangle(nNew[0], nNew[1], nNew[2]);
    }
}

void CopyToMesh(const VFTriangleMesh& source, VFTriangleMesh& target, IDMap* pVertexMap, IDMap* pTriangleMap,
                bool bOnlyReferencedVertices)
{
    // The target is emptied before the source is read, so the two must be different meshes.
    target.Clear(true);
    const unsigned nMaxVertexID = source.GetMaxVertexID();
    std::unique_ptr<IDMap> pLocalMap;
    // The triangle loop needs the vertex renumbering even when the caller does not want it, so a
    // local map takes its place.
    if (pVertexMap == nullptr) {
        pLocalMap.reset(new IDMap(IDMap::Dense));
        pVertexMap = pLocalMap.get();
    }
    pVertexMap->Initialize(nMaxVertexID, nMaxVertexID);

    xgm::BitSet referenced;
    if (bOnlyReferencedVertices) {
        // One pass over the triangles marks each used vertex, which saves asking for the triangles
        // around every vertex.
        referenced.Resize(nMaxVertexID);
        for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
            const unsigned* pTri = source.GetTriangle(*it);
            referenced.Set(pTri[0]);
            referenced.Set(pTri[1]);
            referenced.Set(pTri[2]);
        }
    }
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (bOnlyReferencedVertices && !referenced.Get(vID)) {
            // By construction no triangle has this vertex as a corner, so the triangle loop does
            // not look up the invalid entry.
            pVertexMap->SetMapping(vID, IMesh::InvalidID);
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        source.GetVertex(vID, vPosition, &vNormal);
        pVertexMap->SetMapping(vID, target.AppendVertex(vPosition, &vNormal));
    }

    if (pTriangleMap != nullptr) {
        pTriangleMap->Initialize(source.GetMaxTriangleID(), source.GetMaxTriangleID());
    }
    // Must follow the vertex loop, which fills the map that the corners are translated through.
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        const unsigned* pTri = source.GetTriangle(*it);
        const unsigned h = target.AppendTriangle(pVertexMap->GetNew(pTri[0]), pVertexMap->GetNew(pTri[1]),
                                                 pVertexMap->GetNew(pTri[2]));
        if (pTriangleMap != nullptr) {
            pTriangleMap->SetMapping(*it, h);
        }
    }
}

void GetMeshBuffers(const VFTriangleMesh& mesh, MeshBuffers& buffers)
{
    // Keeps the memory so that a buffer object filled repeatedly need not allocate again; it also
    // empties vTexCoords, which is not refilled here.
    buffers.Clear(true);
    buffers.vPositions.resize(mesh.GetVertexCount());
    buffers.vNormals.resize(mesh.GetVertexCount());
    // Maps vertex id to array position. With live vertices 0, 2 and 5 the positions are 0, 1 and
    // 2, so triangle (5, 0, 2) is stored as (2, 0, 1); ids that are not live keep -1.
    std::vector<int32_t> vIndex(mesh.GetMaxVertexID(), -1);
    int32_t nNext = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.GetVertex(*it, buffers.vPositions[nNext], &buffers.vNormals[nNext]);
        vIndex[*it] = nNext++;
    }
    buffers.vTriangles.resize(mesh.GetTriangleCount());
    size_t k = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it, ++k) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        MeshBuffers::TriangleRecord& record = buffers.vTriangles[k];
        for (int j = 0; j < 3; ++j) {
            record.nVertices[j] = vIndex[pTri[j]];
        }
        record.nGroupID = static_cast<int32_t>(mesh.GetTriangleGroup(*it));
        record.nReserved = 0;
    }
}

// ---- UV transfer ------------------------------------------------------------------

void SetProjectedUVs(VFTriangleMesh& mesh, unsigned i, unsigned j, unsigned nSet)
{
    // Both values index a position's coordinates, so they must be 0 to 2. The test comes before
    // EnsureUVSet, so a bad axis leaves the mesh without a new set.
    if (i > 2 || j > 2) {
        lgASSERT(i <= 2 && j <= 2);
        return;
    }
    EnsureUVSet(mesh, nSet);
    mesh.InitializeUVSet(nSet);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        // With i = 0 and j = 2 a vertex at (1, 2, 3) gets the UV (1, 3).
        mesh.SetUV(*it, nSet, Wm4::Vector2f(p[i], p[j]));
    }
}

void CopyUVs(const VFTriangleMesh& source, VFTriangleMesh& target, unsigned a, unsigned b, bool bBoundaryOnly)
{
    if (EnsureUVSet(target, b)) {
        target.InitializeUVSet(b);
    }
    // Emptied before the source is looked at, so the target set ends up empty when the source has
    // no set a. If both arguments are the same mesh, a and b must differ, or the values would be
    // gone before they are read.
    target.ClearUVSet(b);
    if (!source.HasUVSet(a)) {
        return;
    }
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        if ((!bBoundaryOnly || source.IsBoundaryVertex(*it)) && source.GetUV(*it, a, uv)) {
            // The source id is used unchanged, which is meaningful just where both meshes number
            // their vertices alike.
            target.SetUVAndGrow(*it, b, uv);
        }
    }
}

void CopyUVs(const VFTriangleMesh& source, VFTriangleMesh& target, unsigned a, unsigned b,
             const IDMap& vertexMap, bool bBoundaryOnly)
{
    EnsureUVSet(target, b);
    target.ClearUVSet(b);
    target.InitializeUVSet(b);
    if (!source.HasUVSet(a)) {
        return;
    }
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        const unsigned g = *it;
        const unsigned h = vertexMap.GetNew(g);
        // The source vertex has no counterpart in the target, for example one that CopyToMesh left
        // out as unreferenced.
        if (h == IMesh::InvalidID) {
            continue;
        }
        // The boundary test concerns the source vertex on the source mesh, as
        // in the same-id form.
        Wm4::Vector2f uv;
        if ((!bBoundaryOnly || source.IsBoundaryVertex(g)) && source.GetUV(g, a, uv)) {
            target.SetUVAndGrow(h, b, uv);
        }
    }
}

void CopyUVs(const VFTriangleMesh& source, VFTriangleMesh& target, unsigned a, unsigned b,
             const std::vector<unsigned>& vSourceIDs, const std::vector<unsigned>& vTargetIDs)
{
    if (EnsureUVSet(target, b)) {
        target.InitializeUVSet(b);
    }
    target.ClearUVSet(b);
    if (!source.HasUVSet(a)) {
        return;
    }
    const size_t n = std::min(vSourceIDs.size(), vTargetIDs.size());
    for (size_t i = 0; i < n; ++i) {
        Wm4::Vector2f uv;
        // Source ids that are not live are skipped, but target ids are not tested, so the caller
        // must supply valid ones.
        if (source.IsVertex(vSourceIDs[i]) && source.GetUV(vSourceIDs[i], a, uv)) {
            target.SetUVAndGrow(vTargetIDs[i], b, uv);
        }
    }
}

void CopyUVSetEntries(const IMesh::UVSet& source, IMesh::UVSet& target, const IDMap* pMap)
{
    // The table has no entry walk of its own; its buckets bound the ids it can hold.
    const uint64_t nRange = static_cast<uint64_t>(source.GetBucketCount())
                          << xgm::spvector<Wm4::Vector2f>::BucketShift;
    size_t nFound = 0;
    // Tries ids upwards and stops once all entries have been met, so the full range is walked just
    // when an entry sits near its end. The range is computed in 64 bits because the shifted bucket
    // count may not fit in 32.
    for (uint64_t n = 0; n < nRange && nFound < source.GetEntryCount(); ++n) {
        const unsigned vID = static_cast<unsigned>(n);
        Wm4::Vector2f uv;
        if (!source.GetUV(vID, uv)) {
            continue;
        }
        // Counted before the map is consulted: entries the map drops must count too, or the loop
        // would miss its early stop.
        ++nFound;
        const unsigned nNew = pMap != nullptr ? pMap->GetNew(vID) : vID;
        if (nNew != IMesh::InvalidID) {
            target.SetUVAndGrow(nNew, uv);
        }
    }
}

// ---- Boundary maps ------------------------------------------------------------------

void GetBoundaryVertexMap(const VFTriangleMesh& oldMesh, const VFTriangleMesh& newMesh, const IDMap& oldToNew,
                          IDMap& out)
{
    // The bounds are in new, old order because out leads from new ids to old ones, the reverse of
    // oldToNew.
    out.Initialize(newMesh.GetMaxVertexID(), oldMesh.GetMaxVertexID());
    for (auto it = newMesh.VerticesBegin(); it != newMesh.VerticesEnd(); ++it) {
        if (newMesh.IsBoundaryVertex(*it)) {
            // If oldToNew holds 7 -> 3 and vertex 3 is on the new mesh's boundary, out receives 3
            // -> 7. Interior vertices get no entry.
            out.SetMapping(*it, oldToNew.GetOld(*it));
        }
    }
}

}  // namespace MeshUtils
