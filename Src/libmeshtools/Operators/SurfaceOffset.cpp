/*
 * Moves a selected region to a signed distance from its surface, remeshing it on the way.
 * ApplyEdit picks the path: a soft offset reshapes the edit mesh in place with a falloff from its
 * border, while the other modes solve a copy of the region, insert it and, where it stays
 * connected, wall it in. Both paths start from ComputeOffsetTargets and run SolveOffset, whose
 * rounds alternate a remeshing pass with moves measured against the original surface.
 * ResizeROIData and InitializeEditROI must have prepared m_vOffsetROIs before ApplyEdit;
 * m_vTargets and m_vWallTriangles are scratch shared between regions.
 */
#include "Operators/SurfaceOffset.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <queue>

#include "Core/MeshToolsAssert.h"
#include "base/Signal.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/NullBlockData.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

constexpr float kThird = 0.33333334f;

// A map that keeps every id.
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

// One block per element id: the nearest surface point of the vertex position
// (bCentroids false) or of the triangle centroid. Each block writes only its
// own id's entries; the octree is only read.
class NearestPointJob : public ISimpleBlockJob
{
public:
    // The arrays in out must already span the mesh's id range, since the blocks write by index and
    // do not grow them. An id without a hit keeps whatever the caller filled in.
    NearestPointJob(const VFTriangleMesh& mesh, IMeshOctree& octree, SurfaceOffset::NearestPoints& out,
                    bool bCentroids)
        : m_mesh(mesh), m_octree(octree), m_out(out), m_bCentroids(bCentroids)
    {
    }
    unsigned NumBlocks() override
    {
        // Ids can have gaps, so there is a block for every id in the range and ProcessBlock
        // returns early for those that hold no element.
        return m_bCentroids ? m_mesh.GetMaxTriangleID() : m_mesh.GetMaxVertexID();
    }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<NullBlockData>(); }
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        Wm4::Vector3f vQuery;
        if (m_bCentroids) {
            if (!m_mesh.IsTriangle(nBlock)) {
                return;
            }
            Wm4::Vector3f v[3];
            m_mesh.GetTriVertices(nBlock, v);
            vQuery = (v[0] + v[1] + v[2]) * kThird;
        } else {
            if (!m_mesh.IsVertex(nBlock)) {
                return;
            }
            vQuery = m_mesh.GetVertexRef(nBlock);
        }
        unsigned tID = IMesh::InvalidID;
        Wm4::Vector3f vNearest = Wm4::Vector3f::ZERO;
        if (m_octree.FindNearestPoint(vQuery, vNearest, tID)) {
            m_out.vPoints[nBlock] = vNearest;
            m_out.vTriangles[nBlock] = tID;
        }
    }

private:
    const VFTriangleMesh& m_mesh;
    IMeshOctree& m_octree;
    SurfaceOffset::NearestPoints& m_out;
    bool m_bCentroids;
};

// Graph distances along mesh edges from the seeds, up to fMax (FLT_MAX beyond).
std::vector<float> EdgeDistances(const VFTriangleMesh& mesh, const std::vector<unsigned>& vSeeds, float fMax)
{
    // Dijkstra's algorithm over the one-rings, with the smallest distance at the front of the
    // queue. Without seeds every entry stays FLT_MAX, and a seed listed twice only costs a
    // repeated visit.
    std::vector<float> vDist(mesh.GetMaxVertexID(), FLT_MAX);
    using Entry = std::pair<float, unsigned>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (unsigned vID : vSeeds) {
        vDist[vID] = 0.0f;
        queue.emplace(0.0f, vID);
    }
    std::vector<unsigned> vRing;
    while (!queue.empty()) {
        const Entry top = queue.top();
        queue.pop();
        // Entries are not updated in the queue when a shorter way turns up. A vertex reached at 5
        // and later at 3 is queued twice, and the entry with 5 is dropped here because 5 > 3.
        if (top.first > vDist[top.second]) {
            continue;
        }
        vRing.clear();
        mesh.GetVertexOneRing(top.second, vRing, false);
        for (unsigned nID : vRing) {
            const float d = top.first + (mesh.GetVertexRef(nID) - mesh.GetVertexRef(top.second)).Length();
            // The limit also ends the search early: a vertex beyond fMax is not queued, so nothing
            // is explored through it.
            if (d <= fMax && d < vDist[nID]) {
                vDist[nID] = d;
                queue.emplace(d, nID);
            }
        }
    }
    return vDist;
}

bool HasGroupBoundary(const VFTriangleMesh& mesh)
{
    // Comparing each triangle with the one before it is enough: if no neighbouring pair in the
    // iteration differs, all groups are equal. A mesh without triangles gives false.
    bool bFirst = true;
    unsigned nGroup = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned g = mesh.GetTriangleGroup(*it);
        if (!bFirst && g != nGroup) {
            return true;
        }
        bFirst = false;
        nGroup = g;
    }
    return false;
}

// The UVs of one side wall: a strip at the texel density of the offset loop
// (UV length per unit of 3-D length), u along the loop's arc length and v up
// the wall's height, starting at the UV the offset copy has at the loop's
// first vertex, in that copy triangle's material. Every wall corner gets a
// UV vertex of its own (row r, column k; column n repeats column 0 one loop
// length further on).
class WallStripUVs
{
public:
    struct Corner
    {
        int r;
        size_t k;
    };

    // Must run before the first Insert, on a fresh object for each loop, because m_bFound is not
    // reset. vOuter may not be empty: its first vertex anchors the strip.
    void Build(const VFTriangleMesh& mesh, const UVLayerMesh& uvs, const std::vector<unsigned>& vInner,
               const std::vector<unsigned>& vOuter, int nRows, float fHeight)
    {
        const size_t n = vInner.size();
        m_nRows = nRows;
        m_vArc.assign(n + 1, 0.0f);
        for (size_t k = 1; k <= n; ++k) {
            // The modulo adds the closing edge, so entry n is the full loop length. A square loop
            // of side 2 gives 0, 2, 4, 6, 8.
            m_vArc[k] = m_vArc[k - 1] + (mesh.GetVertexRef(vInner[k % n]) - mesh.GetVertexRef(vInner[k - 1])).Length();
        }
        m_fHeight = fHeight;
        m_fScale = UVLayerMeshUtils::GetLoopUVScale(mesh, uvs, vOuter);
        // Written as a negated comparison so that NaN also falls back to scale 1, as do zero and
        // negative scales.
        if (!(m_fScale > 0.0f) || !std::isfinite(m_fScale)) {
            m_fScale = 1.0f;
        }
        // The copy's UV and material at the offset loop's first vertex.
        std::vector<unsigned> vTris;
        // Looks for the first triangle around the vertex that also has UVs. If there is none, the
        // strip starts at (0, 0) in group 0.
        mesh.GetVertexTriangles(vOuter[0], vTris, false);
        for (unsigned tID : vTris) {
            if (!uvs.IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = mesh.GetTriangle(tID);
            const unsigned* q = uvs.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (t[j] == vOuter[0]) {
                    const Wm4::Vector3f& uv = uvs.GetVertexRef(q[j]);
                    m_vOrigin = Wm4::Vector2f(uv.X(), uv.Y());
                    m_nGroup = uvs.GetTriangleGroup(tID);
                    m_bFound = true;
                    break;
                }
            }
            if (m_bFound) {
                break;
            }
        }
        // One slot for each corner of the strip, filled by VertexOf on first use.
        m_vIDs.assign(size_t(nRows + 1) * (n + 1), IMesh::InvalidID);
        m_nColumns = n + 1;
    }

    void Insert(UVLayerMesh& uvs, unsigned tID, Corner a, Corner b, Corner c)
    {
        // The UV triangle is inserted under the id of the wall triangle, which is how the layer
        // and the mesh are matched throughout. The group is set only if the insertion succeeded.
        const unsigned u[3] = {VertexOf(uvs, a), VertexOf(uvs, b), VertexOf(uvs, c)};
        if (uvs.InsertTriangle(tID, u[0], u[1], u[2])) {
            uvs.SetTriangleGroup(tID, m_nGroup);
        }
    }

private:
    unsigned VertexOf(UVLayerMesh& uvs, Corner c)
    {
        // A reference into the table, so the assignment below remembers the new vertex and
        // neighbouring triangles of the strip share it instead of each adding their own.
        unsigned& id = m_vIDs[size_t(c.r) * m_nColumns + c.k];
        if (id == IMesh::InvalidID) {
            // Height grows evenly with the row: for height 3 and 4 rows, row 2 lies at 1.5 before
            // the texel scale is applied. The guard avoids a division by zero.
            const float v = m_nRows > 0 ? m_fHeight * float(c.r) / float(m_nRows) : 0.0f;
            id = uvs.AppendVertex(Wm4::Vector3f(m_vOrigin.X() + m_fScale * m_vArc[c.k], m_vOrigin.Y() + m_fScale * v, 0.0f));
        }
        return id;
    }

    std::vector<float> m_vArc;
    std::vector<unsigned> m_vIDs;
    size_t m_nColumns = 0;
    int m_nRows = 0;
    float m_fHeight = 0.0f;
    float m_fScale = 1.0f;
    Wm4::Vector2f m_vOrigin = Wm4::Vector2f(0.0f, 0.0f);
    unsigned m_nGroup = 0;
    bool m_bFound = false;
};

}  // namespace

// The limit depends on the surface, so it applies only if one with vertices is set at the time of
// the call; otherwise the finite value is stored as given.
void SurfaceOffset::SetOffset(float fOffset)
{
    // A non-finite distance would poison every position; the value is kept.
    if (std::isfinite(fOffset)) {
        m_fOffset = fOffset;
        // Nor may a typed-in distance reach far beyond the surface: the solve
        // and the walls grow with it.
        if (m_pSurface != nullptr && m_pSurface->GetMesh()->GetVertexCount() > 0) {
            Wm4::AxisAlignedBox3f box;
            m_pSurface->GetMesh()->GetBounds(box);
            const Wm4::Vector3f vDiagonal(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
            // The floor of 1e-6 keeps the limit above zero for a surface whose box has collapsed
            // to a point.
            const float fLimit = MaxOffsetPerBoundsDiagonal * std::max(vDiagonal.Length(), 1e-6f);
            m_fOffset = std::min(std::max(m_fOffset, -fLimit), fLimit);
        }
    }
    InvalidateEdit();
}

// Density works through the target edge length in RefineRound, (1.5 - density) times the step: 0
// asks for edges of 1.5 steps, 1 for edges of half a step.
void SurfaceOffset::SetDensity(float fDensity)
{
    m_fDensity = std::min(std::max(fDensity, 0.0f), 1.0f);
    InvalidateEdit();
}

// Stored as given, without a clamp, and handed to the remeshing pass as its smoothing alpha in
// each round.
void SurfaceOffset::SetSmooth(float fSmooth)
{
    m_fSmooth = fSmooth;
    InvalidateEdit();
}

void SurfaceOffset::SetSoften(float fSoften)
{
    // A radius above 0 switches ApplyEdit to the soft path. With the constant as first argument,
    // std::max returns 0 for NaN as well as for negative values.
    m_fSoften = std::max(0.0f, fSoften);
    InvalidateEdit();
}

void SurfaceOffset::SetConnected(bool bConnected)
{
    m_bConnected = bConnected;
    InvalidateEdit();
}

void SurfaceOffset::SetFixedBoundary(bool bFixed)
{
    m_bFixedBoundary = bFixed;
    InvalidateEdit();
}

void SurfaceOffset::SetPreserveGroups(bool bPreserve)
{
    m_bPreserveGroups = bPreserve;
    InvalidateEdit();
}

// Needs the regions' mean edge lengths, so it belongs after InitializeEditROI; without regions the
// offset and m_fMeanEdgeLength keep their values. The fields are written directly, so neither the
// setters' clamps nor InvalidateEdit run here.
void SurfaceOffset::InitializeParameters()
{
    if (!m_vOffsetROIs.empty()) {
        double dSum = 0.0;
        for (const OffsetROI& oroi : m_vOffsetROIs) {
            dSum += oroi.fMeanEdgeLength;
        }
        // A mean of the regions' means: a small region counts as much as a large one.
        m_fMeanEdgeLength = static_cast<float>(dSum / static_cast<double>(m_vOffsetROIs.size()));
        // Twice the mean edge length in steps of 0.001. Subtracting 0.49 before the ceil makes it
        // round almost to nearest: a mean of 0.0123 gives 24.6 - 0.49 = 24.11, so 0.025, while
        // 0.01202 gives 23.55, so 0.024.
        m_fOffset = static_cast<float>(std::ceil(2.0 * static_cast<double>(m_fMeanEdgeLength) * 1000.0 - 0.49) / 1000.0);
    }
    m_fDensity = 0.5f;
    m_fWallHeightScale = 1.0f;
    m_fSmooth = 0.25f;
    m_bConnected = m_bFixedBoundary = false;
    m_fSoften = 0.0f;
}

int SurfaceOffset::IterationCount(float fOffset, float fMaxStep)
{
    const float fRounds = fMaxStep > 0.0f ? std::fabs(fOffset) / fMaxStep * 1.5f : 0.0f;
    // Compared before the conversion so that huge ratios cannot overflow it.
    if (!(fRounds < static_cast<float>(MaxIterations))) {
        // The negated comparison lets NaN in here too; NaN is the one value that differs from
        // itself, and it gets the minimum.
        return fRounds != fRounds ? MinIterations : MaxIterations;
    }
    return std::min(std::max(static_cast<int>(fRounds), MinIterations), MaxIterations);
}

void SurfaceOffset::ExpandROI(ComponentInfo& /*component*/, ROI& roi)
{
    // The extra ring gives the region's loops triangles on their outer side wherever the surface
    // continues. The walls are joined to that ring, and the soft offset has its fixed border on
    // the ring's outer edge.
    MeshIndexUtil::ExpandByOneRings(Mesh(), roi.sTriangles);
}

void SurfaceOffset::ResizeROIData(unsigned nCount)
{
    m_vOffsetROIs.clear();
    m_vOffsetROIs.resize(nCount);
}

// Sets up what ApplyEdit reads later. The statistics run over the whole ROI mesh, including the
// added ring, and only their mean is kept; it serves as the step length of the solve and as the
// row height of the walls.
bool SurfaceOffset::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    OffsetROI& oroi = m_vOffsetROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    const ROI& roi = m_vROIs[nROI];

    oroi.vLoops = component.vLoops;
    oroi.vOffsetLoops.assign(oroi.vLoops.size(), std::vector<unsigned>());
    // Evaluated before the loop below rewrites the vertex ids, while the loops still carry the ids
    // they have in the component.
    oroi.bOpenPatch = LoopsAreMeshBoundary(oroi.vLoops);
    oroi.sTriangles = ROITrianglesOf(component, roi);
    for (ROILoop& loop : oroi.vLoops) {
        for (unsigned& vID : loop.vLoop) {
            // From here on the loops hold ids of the ROI mesh, which ApplyOffset and BuildWalls
            // use directly on the edit mesh.
            vID = roi.ROIVertexMap.GetNew(vID);
        }
    }
    float fMin = 0.0f, fMax = 0.0f;
    MeshUtils::GetEdgeLengthStatistics(roi.ROIMesh, fMin, fMax, oroi.fMeanEdgeLength);
    return true;
}

// A soft radius takes precedence over m_bConnected. Otherwise an unconnected offset leaves a
// separate copy, a connected open patch becomes a closed shell, and any other connected region is
// replaced by its offset copy plus walls.
bool SurfaceOffset::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    if (m_fSoften > 0.0f) {
        return ApplySoftOffset(eroi.EditMesh, nROI);
    }
    const int nMode = !m_bConnected ? SeparateCopy : m_vOffsetROIs[nROI].bOpenPatch ? ClosedShell : Replacement;
    return ApplyOffset(eroi.EditMesh, nROI, nMode);
}

bool SurfaceOffset::FinalizeEdit(unsigned nROI)
{
    if (m_fSoften > 0.0f || !m_bConnected || !m_bHaveUVs || nROI >= m_vOffsetROIs.size() ||
        m_vOffsetROIs[nROI].bOpenPatch || nROI >= m_vUVROIs.size()) {
        return true;
    }
    // The wall UVs, one line per UV vertex, for whoever reads the debug output.
    const UVLayerMesh& uvs = m_vUVROIs[nROI].UVEditMesh;
    // Neighbouring wall triangles share UV vertices; the set makes each print once.
    std::set<unsigned> sVertices;
    for (unsigned tID : m_vWallTriangles) {
        if (uvs.IsTriangle(tID)) {
            const unsigned* q = uvs.GetTriangle(tID);
            sVertices.insert(q, q + 3);
        }
    }
    for (unsigned uID : sVertices) {
        const Wm4::Vector3f& uv = uvs.GetVertexRef(uID);
        DebugPrintf("SurfaceOffset::FinalizeEdit uv: %f %f %f\n", uv.X(), uv.Y(), uv.Z());
    }
    return true;
}

void SurfaceOffset::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    // The list is filled by the latest ApplyOffset or ApplySoftOffset. It is empty for a connected
    // offset with UVs, where ApplyOffset clears it on purpose.
    vTriangles = m_vOffsetROIs[nROI].vNewTriangles;
}

// A vertex's target is the plain average, over its region triangles, of its position shifted along
// each normal. For an offset of 1 and unit normals (1,0,0) and (0,1,0) it moves by (0.5, 0.5, 0),
// about 0.707, so at creases the target falls short of the offset. Free vertices are brought to
// the distance by the rounds of SolveOffset.
void SurfaceOffset::ComputeOffsetTargets(const VFTriangleMesh& mesh, unsigned nROI,
                                         std::vector<Wm4::Vector3f>& vTargets)
{
    const unsigned nMax = mesh.GetMaxVertexID();
    vTargets.assign(nMax, Wm4::Vector3f::ZERO);
    std::vector<float> vCounts(nMax, 0.0f);
    for (unsigned tID : m_vOffsetROIs[nROI].sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const Wm4::Vector3f n = mesh.GetTriNormal(tID);
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            vTargets[pTri[j]] += mesh.GetVertexRef(pTri[j]) + n * m_fOffset;
            vCounts[pTri[j]] += 1.0f;
        }
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (vCounts[vID] > 0.0f) {
            vTargets[vID] /= vCounts[vID];
        } else {
            // Outside every region triangle: the vertex's own position, so that
            // the pre-move leaves it alone instead of pulling it to the origin.
            vTargets[vID] = mesh.GetVertexRef(vID);
        }
    }
}

bool SurfaceOffset::ApplyOffset(VFTriangleMesh& editMesh, unsigned nROI, int nMode)
{
    OffsetROI& oroi = m_vOffsetROIs[nROI];
    // Has to come before the orientation changes below: the targets follow the triangle normals,
    // and turned triangles would send them to the other side.
    ComputeOffsetTargets(editMesh, nROI, m_vTargets);
    // Walls connect loop vertices to their partners in the copy, so for the connected modes the
    // copy's border is held at its targets even if m_bFixedBoundary is off.
    const bool bFixBorder = m_bFixedBoundary || nMode != SeparateCopy;

    // The copy of the selected triangles, with its targets.
    oroi.offsetMesh.Clear(false);
    const std::vector<unsigned> vTriangles(oroi.sTriangles.begin(), oroi.sTriangles.end());
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    MeshUtils::GetSubMesh(editMesh, oroi.offsetMesh, vTriangles, &vertexMap, &triangleMap, true);
    VFTriangleMesh& copy = oroi.offsetMesh;
    // The targets were computed with edit mesh ids, but SolveOffset indexes them with ids of the
    // copy. They are carried over here, and the swap below makes m_vTargets the copy's table.
    std::vector<Wm4::Vector3f> vCopyTargets(copy.GetMaxVertexID(), Wm4::Vector3f::ZERO);
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        const unsigned c = vertexMap.GetNew(*it);
        if (c != IMesh::InvalidID && c < vCopyTargets.size()) {
            vCopyTargets[c] = m_vTargets[*it];
        }
    }
    m_vTargets.swap(vCopyTargets);
    // The copy's UVs, remeshed along with it.
    const bool bUVs = m_bHaveUVs && nROI < m_vUVROIs.size();
    UVLayerMesh uvCopy;
    uvCopy.SetBaseMesh(&copy);
    std::vector<UVLayerMesh*> vLayers;
    if (bUVs) {
        // triangleMap gives the UV triangles the ids of the copy, so the remeshing can change both
        // together.
        UVLayerMeshUtils::GetSubMeshUV(m_vUVROIs[nROI].UVEditMesh, uvCopy, vTriangles, triangleMap, nullptr);
        vLayers.push_back(&uvCopy);
    }
    // Turns the sheet that would face the wrong way. With a negative offset the copy lies behind
    // the surface and is turned. With a positive one in a closed shell the copy keeps its facing
    // and the original patch is turned, so the two sheets face away from each other. A replacement
    // keeps the facing of the region it stands in for.
    if (m_fOffset < 0.0f && nMode != Replacement) {
        copy.ReverseOrientation(true);
        if (bUVs) {
            uvCopy.ReverseOrientation(false);
        }
    } else if (m_fOffset > 0.0f && nMode == ClosedShell) {
        editMesh.ReverseOrientation(true);
    }
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        // Flags may have come along with the submesh, so they are cleared on each vertex before
        // the border is marked.
        copy.ClearVertexFlag(*it, FixedVertexBit);
        if (bFixBorder && copy.IsBoundaryVertex(*it)) {
            copy.SetVertexFlag(*it, FixedVertexBit);
        }
    }

    // The loop edges of the copy survive the remeshing, so that the offset
    // loops still run along the copy's border when the walls are built.
    std::vector<std::pair<unsigned, unsigned>> vFixedEdges;
    for (const ROILoop& loop : oroi.vLoops) {
        std::vector<unsigned> vMapped;
        for (unsigned vID : loop.vLoop) {
            const unsigned c = vertexMap.GetNew(vID);
            if (c != IMesh::InvalidID && copy.IsVertex(c)) {
                vMapped.push_back(c);
            }
        }
        for (size_t i = 0; i + 1 < vMapped.size(); ++i) {
            const bool bEdge = copy.IsEdge(copy.FindEdge(vMapped[i], vMapped[i + 1]));
            fcASSERT(bEdge);
            if (bEdge) {
                vFixedEdges.emplace_back(vMapped[i], vMapped[i + 1]);
            }
        }
    }

    // False means the run was cancelled. Returning here leaves the copy out of the edit mesh.
    if (!SolveOffset(copy, vLayers, m_fOffset, oroi.fMeanEdgeLength, bFixBorder, vFixedEdges, m_vTargets, 0.0f)) {
        return false;
    }

    // Face groups: kept, or one new group for the whole sheet.
    IDMap groupMap = IdentityMap();
    IDMap group2Map = IdentityMap();
    if (!m_bPreserveGroups) {
        const unsigned g = copy.AllocateGroupID();
        for (auto it = copy.TrianglesBegin(); it != copy.TrianglesEnd(); ++it) {
            copy.SetTriangleGroup(*it, g);
        }
    }
    IDMap appendVertexMap(IDMap::Sparse), appendTriangleMap(IDMap::Sparse);
    if (m_bPreserveGroups) {
        // The identity maps pass the group ids through unchanged, so the copy keeps the groups of
        // the region it was taken from.
        editMesh.InsertMeshAtIDs(copy, appendVertexMap, &appendTriangleMap, nullptr, &groupMap, &group2Map, false);
    } else {
        editMesh.InsertMeshAtIDs(copy, appendVertexMap, &appendTriangleMap, nullptr, nullptr, nullptr, false);
    }
    if (bUVs) {
        IDMap uvVertexMap(IDMap::Sparse);
        IDMap uvGroupMap = IdentityMap();
        // Uses the triangle map filled by the insertion above, so the UV triangles land under the
        // ids their mesh triangles just received. It cannot run before that insertion.
        m_vUVROIs[nROI].UVEditMesh.AppendWithIDMaps(uvCopy, appendTriangleMap, uvVertexMap, nullptr, &uvGroupMap);
    }
    for (size_t k = 0; k < oroi.vLoops.size(); ++k) {
        std::vector<unsigned>& vOut = oroi.vOffsetLoops[k];
        vOut.clear();
        for (unsigned vID : oroi.vLoops[k].vLoop) {
            // Follows a loop vertex through two maps: edit mesh to copy, then copy to its new
            // place in the edit mesh, for example 12 to 3 to 57. A vertex missing from the copy is
            // stored as invalid rather than skipped, so that index k still pairs both loops and
            // BuildWalls can detect it.
            const unsigned c = vertexMap.GetNew(vID);
            vOut.push_back(c == IMesh::InvalidID ? c : appendVertexMap.GetNew(c));
        }
    }
    oroi.vNewTriangles.clear();
    for (auto it = copy.TrianglesBegin(); it != copy.TrianglesEnd(); ++it) {
        oroi.vNewTriangles.push_back(appendTriangleMap.GetNew(*it));
    }
    // The region's triangles go before the walls are built. Each inner edge is then left with the
    // ring's triangle alone, which tells BuildWalls the winding and leaves room for the wall on
    // that edge.
    if (nMode == Replacement) {
        for (unsigned tID : oroi.sTriangles) {
            if (editMesh.IsTriangle(tID)) {
                editMesh.RemoveTriangle(tID);
            }
            if (bUVs && m_vUVROIs[nROI].UVEditMesh.IsTriangle(tID)) {
                m_vUVROIs[nROI].UVEditMesh.RemoveTriangle(tID);
            }
        }
    }
    m_vWallTriangles.clear();
    if (nMode != SeparateCopy) {
        // With UVs the region reports no output triangles: the copy and its
        // walls take the region's place in the texture's layout as they are.
        if (bUVs) {
            oroi.vNewTriangles.clear();
        }
        BuildWalls(editMesh, oroi, nMode, bUVs ? &m_vUVROIs[nROI].UVEditMesh : nullptr);
    }
    // Runs last so that the normals take in the walls and the removed triangles.
    MeshUtils::EstimateNormals(editMesh, 1, false);
    return true;
}

// Rows about one mean edge high, plus one: offset 1 with edge 0.3 and scale 1 gives ceil(3.33) + 1
// = 5, and offset 0 gives 1. A mean edge that is zero, negative or NaN gives 1.
int SurfaceOffset::WallRowCount(float fOffset, float fMeanEdgeLength, float fHeightScale)
{
    if (!(fMeanEdgeLength > 0.0f)) {
        return 1;
    }
    const float fRows = std::ceil(std::fabs(fHeightScale * fOffset) / fMeanEdgeLength) + 1.0f;
    // A far offset against tiny edges would ask for rows without end.
    return fRows < static_cast<float>(MaxWallRows) ? static_cast<int>(fRows) : MaxWallRows;
}

// Joins each inner loop to its offset loop with K rows of quads, two triangles each, in one new
// group for all loops of the region. Vertex k of one loop must match vertex k of the other, as
// ApplyOffset arranges.
void SurfaceOffset::BuildWalls(VFTriangleMesh& editMesh, const OffsetROI& oroi, int nMode, UVLayerMesh* pUVs)
{
    const int K = WallRowCount(m_fOffset, oroi.fMeanEdgeLength, m_fWallHeightScale);
    const unsigned nGroup = editMesh.AllocateGroupID();
    // Whether a triangle of the mesh runs along u -> v.
    auto DirectedIn = [&editMesh](unsigned u, unsigned v) {
        const unsigned eID = editMesh.FindEdge(u, v);
        // An edge that does not exist counts as not directed, so callers can ask about any pair of
        // vertices.
        if (eID == IMesh::InvalidID) {
            return false;
        }
        std::vector<unsigned> vTris;
        editMesh.GetEdgeTriangles(eID, vTris);
        for (unsigned tID : vTris) {
            if (tID == IMesh::InvalidID || !editMesh.IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = editMesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (t[j] == u && t[(j + 1) % 3] == v) {
                    return true;
                }
            }
        }
        return false;
    };
    for (size_t i = 0; i < oroi.vLoops.size(); ++i) {
        const ROILoop& loop = oroi.vLoops[i];
        // In a replacement, a loop that runs along or touches the open boundary of the mesh gets
        // no wall.
        if (nMode == Replacement && (loop.bHasMeshBoundaryEdge || loop.bTouchesMeshBoundary)) {
            continue;
        }
        const std::vector<unsigned>& vInner = loop.vLoop;
        const std::vector<unsigned>& vOuter = oroi.vOffsetLoops[i];
        const size_t n = vInner.size();
        // Loops that do not pair up vertex for vertex, or whose partner vertices are gone, would
        // index out of range or join unrelated points, so the loop is left without a wall.
        if (n < 2 || vOuter.size() != n ||
            std::any_of(vOuter.begin(), vOuter.end(), [&](unsigned v) { return !editMesh.IsVertex(v); })) {
            fcASSERT(false);
            continue;
        }
        // Row r of loop vertex k: row 0 the inner loop, row K the offset loop.
        std::vector<std::vector<unsigned>> vRows(K + 1, std::vector<unsigned>(n));
        vRows[0] = vInner;
        vRows[K] = vOuter;
        for (int r = 1; r < K; ++r) {
            // The end rows reuse existing vertices, so only K - 1 rings are added. With K = 4 the
            // ring r = 1 lies a quarter of the way to the offset loop.
            const float t = static_cast<float>(r) / static_cast<float>(K);
            for (size_t k = 0; k < n; ++k) {
                const Wm4::Vector3f a = editMesh.GetVertexRef(vInner[k]);
                const Wm4::Vector3f b = editMesh.GetVertexRef(vOuter[k]);
                vRows[r][k] = editMesh.AppendVertex(a + (b - a) * t);
            }
        }
        // The walls run against the triangles already on the inner edges.
        bool bFlip = false;
        for (size_t k = 0; k < n; ++k) {
            const unsigned a0 = vInner[k], a1 = vInner[(k + 1) % n];
            // Neighbours in a consistently wound mesh run along their shared edge in opposite
            // directions. Unflipped walls run a0 to a1 on the inner row, so a triangle already
            // running that way calls for the flip. The first edge that has a triangle decides for
            // the whole loop; if none has one, the walls stay unflipped.
            if (DirectedIn(a0, a1)) {
                bFlip = true;
                break;
            }
            if (DirectedIn(a1, a0)) {
                break;
            }
        }
        // A new strip for each loop, so its anchor and its vertex table do not carry over from the
        // previous one.
        WallStripUVs strip;
        if (pUVs != nullptr) {
            strip.Build(editMesh, *pUVs, vInner, vOuter, K, std::fabs(m_fWallHeightScale * m_fOffset));
        }
        for (int r = 0; r < K; ++r) {
            for (size_t k = 0; k < n; ++k) {
                const size_t k1 = (k + 1) % n;
                const unsigned p00 = vRows[r][k], p01 = vRows[r][k1];
                const unsigned p10 = vRows[r + 1][k], p11 = vRows[r + 1][k1];
                // Both triangles share the diagonal from p00 to p11, and flipping swaps the last
                // two corners of each. The UV corners further down must be listed in the same
                // order, or the texture would be attached to the wrong corners.
                const unsigned t0 = bFlip ? editMesh.AppendTriangle(p00, p11, p01) : editMesh.AppendTriangle(p00, p01, p11);
                const unsigned t1 = bFlip ? editMesh.AppendTriangle(p00, p10, p11) : editMesh.AppendTriangle(p00, p11, p10);
                for (unsigned tID : {t0, t1}) {
                    // A triangle the mesh refuses has no id to put in a group, and it gets no UVs
                    // either.
                    if (tID != IMesh::InvalidID) {
                        editMesh.SetTriangleGroup(tID, nGroup);
                        m_vWallTriangles.push_back(tID);
                    }
                }
                if (pUVs != nullptr) {
                    // Column k + 1 of the strip (not column 0) closes the loop,
                    // so the texture runs on round the last quad.
                    const size_t c1 = k + 1;
                    if (t0 != IMesh::InvalidID) {
                        bFlip ? strip.Insert(*pUVs, t0, {r, k}, {r + 1, c1}, {r, c1})
                              : strip.Insert(*pUVs, t0, {r, k}, {r, c1}, {r + 1, c1});
                    }
                    if (t1 != IMesh::InvalidID) {
                        bFlip ? strip.Insert(*pUVs, t1, {r, k}, {r + 1, k}, {r + 1, c1})
                              : strip.Insert(*pUVs, t1, {r, k}, {r + 1, c1}, {r + 1, k});
                    }
                }
            }
        }
    }
}

// Works on the edit mesh itself, ring included, so no copy or wall is needed. The border of the
// ring stays put and the offset grows from 0 there to its full value at m_fSoften along the edges.
bool SurfaceOffset::ApplySoftOffset(VFTriangleMesh& editMesh, unsigned nROI)
{
    OffsetROI& oroi = m_vOffsetROIs[nROI];
    ComputeOffsetTargets(editMesh, nROI, m_vTargets);

    std::vector<unsigned> vSeeds;
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        editMesh.ClearVertexFlag(*it, FixedVertexBit);
        if (editMesh.IsBoundaryVertex(*it)) {
            editMesh.SetVertexFlag(*it, FixedVertexBit);
            vSeeds.push_back(*it);
        }
    }
    // The edge distance to the border is kept in each vertex's aux value, where SolveOffset reads
    // it as the falloff distance. Values above m_fSoften are replaced by FLT_MAX, which stands for
    // the full offset.
    const std::vector<float> vDist = EdgeDistances(editMesh, vSeeds, 2.0f * m_fSoften);
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        const float d = vDist[*it];
        editMesh.SetVertexAux(*it, Wm4::Vector2f(d <= m_fSoften ? d : FLT_MAX, 0.0f));
    }
    std::vector<UVLayerMesh*> vLayers;
    if (m_bHaveUVs && nROI < m_vUVROIs.size()) {
        vLayers.push_back(&m_vUVROIs[nROI].UVEditMesh);
    }
    if (!SolveOffset(editMesh, vLayers, m_fOffset, oroi.fMeanEdgeLength, true, {}, m_vTargets, m_fSoften)) {
        return false;
    }

    // The border of the one-ring stays exactly where the surface has it.
    const ROI& roi = m_vROIs[nROI];
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        // An aux value of 0 marks a seed. Its position is read again from the surface through the
        // old vertex id; a vertex without an old id keeps the position it has.
        if (editMesh.GetVertexAux(*it).X() == 0.0f && editMesh.IsBoundaryVertex(*it)) {
            const unsigned vSurface = roi.ROIVertexMap.GetOld(*it);
            if (vSurface != IMesh::InvalidID && Mesh().IsVertex(vSurface)) {
                editMesh.SetVertex(*it, Mesh().GetVertexRef(vSurface));
            }
        }
    }
    oroi.vNewTriangles.clear();
    // The remeshing ran over the ring as well, so the whole edit mesh is the output, not only the
    // selected triangles.
    for (auto it = editMesh.TrianglesBegin(); it != editMesh.TrianglesEnd(); ++it) {
        oroi.vNewTriangles.push_back(*it);
    }
    MeshUtils::EstimateNormals(editMesh, 1, false);
    return true;
}

// Nearest points are looked up on the original surface, not on the mesh being moved. Each round
// therefore measures the true distance again, and errors of earlier rounds do not add up. The
// arrays are refilled on each call because remeshing changes the id range.
void SurfaceOffset::FindVertexNearestPoints(const VFTriangleMesh& mesh, NearestPoints& out)
{
    out.vPoints.assign(mesh.GetMaxVertexID(), Wm4::Vector3f::ZERO);
    out.vTriangles.assign(mesh.GetMaxVertexID(), 0u);
    IMeshOctree& octree = m_pSurface->GetOctree();
    // A stale octree is rebuilt here, on the calling thread, not inside a block.
    octree.GetBounds();
    NearestPointJob job(mesh, octree, out, false);
    TrivialParallelJobManager trivial;
    (m_pJobManager != nullptr ? static_cast<IParallelJobManager&>(*m_pJobManager) : trivial).RunJob(&job, nullptr);
}

void SurfaceOffset::FindCentroidNearestPoints(const VFTriangleMesh& mesh, NearestPoints& out)
{
    out.vPoints.assign(mesh.GetMaxTriangleID(), Wm4::Vector3f::ZERO);
    out.vTriangles.assign(mesh.GetMaxTriangleID(), 0u);
    IMeshOctree& octree = m_pSurface->GetOctree();
    // As for the vertices, this call brings the octree up to date before the blocks share it.
    octree.GetBounds();
    NearestPointJob job(mesh, octree, out, true);
    TrivialParallelJobManager trivial;
    (m_pJobManager != nullptr ? static_cast<IParallelJobManager&>(*m_pJobManager) : trivial).RunJob(&job, nullptr);
}

// Returns how far to move along vNormal, the surface normal interpolated at q, to bring p to
// fTarget, limited to fMaxStep either way. With target 1 and limit 0.25, a point 0.4 above the
// surface gets 0.6 cut to 0.25; one 0.2 below has signed distance -0.2, so 1.2 is cut to 0.25 as
// well.
float SurfaceOffset::CorrectionStep(const Wm4::Vector3f& p, const Wm4::Vector3f& q, unsigned tNearest, float fTarget,
                                    float fMaxStep, Wm4::Vector3f& vNormal) const
{
    Wm4::Vector3f d = p - q;
    const float fDist = d.Length();
    // A point practically on the surface has no usable direction. The zero vector makes the dot
    // product below 0, so its tiny distance counts as positive.
    d = fDist > 1e-6f ? d / fDist : Wm4::Vector3f::ZERO;
    // Stands in if tNearest is not a triangle of the surface, so that the caller still receives a
    // defined direction.
    vNormal = Wm4::Vector3f::UNIT_Z;
    const VFTriangleMesh& surfaceMesh = Mesh();
    if (surfaceMesh.IsTriangle(tNearest)) {
        Wm4::Vector3f vAxis1, vAxis2;
        surfaceMesh.GetTriInterpolatedFrame(tNearest, q, vAxis1, vAxis2, vNormal);
    }
    const float fSigned = vNormal.Dot(d) >= 0.0f ? fDist : -fDist;
    const float e = fTarget - fSigned;
    return e > 0.0f ? std::min(e, fMaxStep) : -std::min(-e, fMaxStep);
}

// Remeshes the whole sheet once and returns the number of splits and collapses. The refiner is set
// up anew on each call, since the triangle list changes from round to round. The fixed edges must
// exist on entry and are expected to exist afterwards.
size_t SurfaceOffset::RefineRound(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, float fMaxStep,
                                  bool bFixBoundary, const std::vector<std::pair<unsigned, unsigned>>& vFixedEdges)
{
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    std::vector<unsigned> vAll;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vAll.push_back(*it);
    }
    refine.SetROI(vAll, false);
    refine.SetFixedBoundary(bFixBoundary);
    refine.AddUVLayers(vLayers);
    // Group borders restrict the remeshing, so they are preserved only if the mesh has more than
    // one group.
    if (HasGroupBoundary(mesh)) {
        refine.SetPreserveGroupBoundaries(true);
    }
    refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
    // A collapse that left an edge above the range would have it split
    // in the next round into halves below it, collapsed again in the
    // round after: on a whole 200k torus a quarter of the edges churned
    // so in every round and the rounds never settled.
    refine.SetCollapseWithinMaxLength(true);
    // The target length follows the step. At density 0.5 it equals fMaxStep and edges may lie
    // between 0.75 and 1.25 steps; at density 1 the range is 0.375 to 0.625 steps.
    const float L = (1.5f - m_fDensity) * fMaxStep;
    refine.SetEdgeLengthRange(0.75f * L, 1.25f * L);
    refine.SetSmoothingAlpha(m_fSmooth);
    for (const auto& edge : vFixedEdges) {
        fcASSERT(mesh.IsVertex(edge.first));
        fcASSERT(mesh.IsVertex(edge.second));
        fcASSERT(mesh.IsEdge(mesh.FindEdge(edge.first, edge.second)));
        refine.AddConstrainedEdge(edge.first, edge.second);
    }
    // The pass stops early when the run is cancelled.
    size_t nEdits = 0;
    refine.SetEmitEditSignals(true);
    ScopedSignalConnection splits(
        refine.EdgeSplitSignal.Connect([&nEdits](unsigned, unsigned, unsigned) { ++nEdits; }));
    ScopedSignalConnection collapses(refine.EdgeCollapseSignal.Connect([&nEdits](unsigned, unsigned) { ++nEdits; }));
    refine.RefineStep(m_pProgress);
    for (const auto& edge : vFixedEdges) {
        fcASSERT(mesh.IsVertex(edge.first));
        fcASSERT(mesh.IsVertex(edge.second));
        fcASSERT(mesh.IsEdge(mesh.FindEdge(edge.first, edge.second)));
    }
    return nEdits;
}

// Returns false only on a cancel, and the mesh is then left wherever the last completed step put
// it. vTargets serves the pre-move alone; after that the surface itself sets the distance.
bool SurfaceOffset::SolveOffset(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, float fOffset,
                                float fMaxStep, bool bFixBoundary,
                                const std::vector<std::pair<unsigned, unsigned>>& vFixedEdges,
                                const std::vector<Wm4::Vector3f>& vTargets, float fSoften)
{
    // Cancel is looked at between the steps of a round.
    auto Cancelled = [this]() {
        // A pending request is turned into the cancelled state once; later calls find the state
        // already set.
        if (GetCancelState() != 1 && IsCancelRequested()) {
            SetCancelled();
        }
        return GetCancelState() == 1;
    };
    if (Cancelled()) {
        return false;
    }
    // Each round moves a vertex at most one step, and there are at most
    // MaxIterations rounds: a distance of more steps than that (a dense scan
    // offset by millimetres) would stop short of the offset. The step grows
    // so that the rounds always reach it.
    fMaxStep = std::max(fMaxStep, std::fabs(fOffset) * 1.5f / static_cast<float>(MaxIterations));
    // Pre-move: fixed vertices onto their targets (without a falloff), free
    // ones one step towards theirs.
    const float fPreStep = std::min(std::fabs(fOffset), fMaxStep);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        // Vertices beyond the target table have nowhere to go and stay where they are.
        if (vID >= vTargets.size()) {
            continue;
        }
        if (mesh.IsVertexFlagSet(vID, FixedVertexBit)) {
            // With a falloff the fixed vertices are the border that must not move; without one
            // they belong on the offset border, and as the rounds skip them this is their only
            // placement by this function.
            if (fSoften == 0.0f) {
                mesh.SetVertex(vID, vTargets[vID]);
            }
            continue;
        }
        Wm4::Vector3f d = vTargets[vID] - mesh.GetVertexRef(vID);
        const float fLength = d.Length();
        // A vertex whose target is its own position, such as one outside the region, gets a zero
        // direction and does not move.
        d = fLength > 1e-6f ? d / fLength : Wm4::Vector3f::ZERO;
        mesh.SetVertex(vID, mesh.GetVertexRef(vID) + d * fPreStep);
    }

    // The distance wanted at a point, given its falloff distance. With fSoften 2 and a distance of
    // 1, s is 0.5, u is 0.75 and the result is 1 - 0.421875, about 0.58 of the offset. It is 0 at
    // the border and the full offset from fSoften on, and it is flat at both ends, so no crease
    // forms.
    auto TargetDistance = [&](float fSoftDistance) {
        if (fSoften <= 0.0f) {
            return fOffset;
        }
        const float s = std::min(std::max(fSoftDistance, 0.0f), fSoften) / fSoften;
        const float u = 1.0f - s * s;
        return fOffset * (1.0f - u * u * u);
    };

    const int nRounds = IterationCount(fOffset, fMaxStep);
    m_vRoundEdits.clear();
    NearestPoints vertexNearest, centroidNearest;
    for (int r = 0; r < nRounds; ++r) {
        SetRegionProgress(0, r, nRounds, "solving...");
        if (Cancelled()) {
            return false;
        }

        m_vRoundEdits.push_back(RefineRound(mesh, vLayers, fMaxStep, bFixBoundary, vFixedEdges));

        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            // Remeshing can add and remove vertices, so the flags are derived again from the
            // current boundary in each round.
            mesh.ClearVertexFlag(*it, FixedVertexBit);
            if (bFixBoundary && mesh.IsBoundaryVertex(*it)) {
                mesh.SetVertexFlag(*it, FixedVertexBit);
            }
        }

        if (Cancelled()) {
            return false;
        }
        FindVertexNearestPoints(mesh, vertexNearest);
        if (Cancelled()) {
            return false;
        }
        FindCentroidNearestPoints(mesh, centroidNearest);
        if (Cancelled()) {
            return false;
        }

        // Taken after the remeshing, because the sums are indexed by the ids as they are now.
        const unsigned nMax = mesh.GetMaxVertexID();
        std::vector<Wm4::Vector3d> vSums(nMax, Wm4::Vector3d::ZERO);
        std::vector<double> vCounts(nMax, 0.0);
        // Collects moves without applying them. The nearest points belong to the current
        // positions, so moving a vertex before the triangles have been measured would mix old and
        // new geometry.
        auto Accumulate = [&](unsigned vID, const Wm4::Vector3f& n, float fStep) {
            vSums[vID] += Wm4::Vector3d(n.X(), n.Y(), n.Z()) * static_cast<double>(fStep);
            vCounts[vID] += 1.0;
        };
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned vID = *it;
            if (mesh.IsVertexFlagSet(vID, FixedVertexBit)) {
                continue;
            }
            Wm4::Vector3f n;
            const float fStep = CorrectionStep(mesh.GetVertexRef(vID), vertexNearest.vPoints[vID],
                                               vertexNearest.vTriangles[vID],
                                               TargetDistance(mesh.GetVertexAux(vID).X()), fMaxStep, n);
            Accumulate(vID, n, fStep);
        }
        // On a curved surface a triangle's middle lies at another distance than its corners, so
        // centroids are measured too and their correction goes to all three corners. A vertex with
        // six triangles averages seven moves of equal weight, its own and theirs.
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned tID = *it;
            const unsigned* pTri = mesh.GetTriangle(tID);
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(tID, v);
            // Three corners at FLT_MAX overflow the sum to infinity, which TargetDistance cuts
            // back to fSoften. One such corner is already enough to give the triangle the full
            // offset.
            const float fSoft = (mesh.GetVertexAux(pTri[0]).X() + mesh.GetVertexAux(pTri[1]).X() +
                                 mesh.GetVertexAux(pTri[2]).X()) /
                                3.0f;
            Wm4::Vector3f n;
            const float fStep = CorrectionStep((v[0] + v[1] + v[2]) * kThird, centroidNearest.vPoints[tID],
                                               centroidNearest.vTriangles[tID], TargetDistance(fSoft), fMaxStep, n);
            for (int j = 0; j < 3; ++j) {
                Accumulate(pTri[j], n, fStep);
            }
        }
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned vID = *it;
            if (mesh.IsVertexFlagSet(vID, FixedVertexBit) || vCounts[vID] == 0.0) {
                continue;
            }
            // Dividing by the count keeps the move within one step however many triangles meet at
            // the vertex; the bare sum would grow with their number and overshoot.
            const Wm4::Vector3d m = vSums[vID] / vCounts[vID];
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) + Wm4::Vector3f(static_cast<float>(m.X()),
                                                                       static_cast<float>(m.Y()),
                                                                       static_cast<float>(m.Z())));
        }
    }
    return true;
}

}  // namespace xgm
