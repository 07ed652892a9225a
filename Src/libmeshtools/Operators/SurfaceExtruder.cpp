#include "Operators/SurfaceExtruder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsRegionRings.h"

namespace xgm {

namespace {

float Clamped(float f, float fMin, float fMax)
{
    // NaN compares false everywhere: it stores the minimum.
    if (!(f >= fMin)) {
        return fMin;
    }
    return f > fMax ? fMax : f;
}

}  // namespace

void SurfaceExtruder::SetOffset(float fOffset)
{
    // A non-finite distance would poison every position; the value is kept.
    if (std::isfinite(fOffset)) {
        m_fOffset = fOffset;
        if (m_pSurface != nullptr && m_pSurface->GetMesh()->GetVertexCount() > 0) {
            Wm4::AxisAlignedBox3f box;
            m_pSurface->GetMesh()->GetBounds(box);
            const Wm4::Vector3f vDiagonal(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
            const float fLimit = MaxOffsetPerBoundsDiagonal * std::max(vDiagonal.Length(), 1e-6f);
            m_fOffset = Clamped(m_fOffset, -fLimit, fLimit);
        }
    }
    InvalidateEdit();
}

void SurfaceExtruder::SetDensity(float fDensity)
{
    m_fDensity = Clamped(fDensity, 0.0f, MaxDensity);
    InvalidateEdit();
}

void SurfaceExtruder::SetHarden(float fHarden)
{
    m_fHarden = Clamped(fHarden, 0.0f, 1.0f);
    InvalidateEdit();
}

void SurfaceExtruder::SetDirectionType(int nType, const Wm4::Vector3f& vDirection)
{
    m_nDirectionType = nType;
    m_vDirection = vDirection;
    InvalidateEdit();
}

void SurfaceExtruder::SetEndType(int nType, const Frame3f& endFrame)
{
    m_nEndType = nType;
    m_EndFrame = endFrame;
    InvalidateEdit();
}

void SurfaceExtruder::SetPreserveGroups(bool bPreserve)
{
    m_bPreserveGroups = bPreserve;
    InvalidateEdit();
}

float SurfaceExtruder::InitializeDefaults()
{
    m_fDensity = 1.0f;
    m_fHarden = 0.0f;
    if (!m_vExtrudeROIs.empty()) {
        double dSum = 0.0;
        for (const ExtrudeROI& x : m_vExtrudeROIs) {
            dSum += x.fMeanEdgeLength;
        }
        m_fMeanEdgeLength = static_cast<float>(dSum / static_cast<double>(m_vExtrudeROIs.size()));
        m_fOffset =
            static_cast<float>(std::ceil(static_cast<double>(m_fMeanEdgeLength) * 2.0 * 1000.0 - 0.49) / 1000.0);
    }
    m_nDirectionType = 2;
    m_nEndType = 0;
    InvalidateEdit();
    return m_fOffset;
}

Wm4::Vector3f SurfaceExtruder::GetRegionCenter(unsigned i) const
{
    return i < m_vExtrudeROIs.size() ? m_vExtrudeROIs[i].vCenterPosition : Wm4::Vector3f::ZERO;
}

Wm4::Vector3f SurfaceExtruder::GetRegionNormal(unsigned i) const
{
    return i < m_vExtrudeROIs.size() ? m_vExtrudeROIs[i].vMeanNormal : Wm4::Vector3f::UNIT_Z;
}

Wm4::Vector3f SurfaceExtruder::GetRegionCenterNormal(unsigned i) const
{
    return i < m_vExtrudeROIs.size() ? m_vExtrudeROIs[i].vCenterNormal : Wm4::Vector3f::UNIT_Z;
}

int SurfaceExtruder::WallRowCount(float fOffset, float fDensity, float fMeanEdgeLength)
{
    if (!(fMeanEdgeLength > 0.0f)) {
        return 1;
    }
    const float fRows = std::ceil(std::fabs(fOffset * fDensity) / fMeanEdgeLength) + 1.0f;
    // A far offset or a large density against tiny edges would ask for rows
    // without end.
    return fRows < static_cast<float>(MaxWallRows) ? static_cast<int>(fRows) : MaxWallRows;
}

float SurfaceExtruder::CreaseDistance(float fOffset, float fHarden, int nRows)
{
    if (fHarden == 0.0f || nRows < 1) {
        return 0.0f;
    }
    const float h = (1.0f - fHarden) * (nRows == 1 ? 0.33f : 0.5f) + fHarden * 0.01f;
    return h * std::fabs(fOffset) / static_cast<float>(nRows);
}

bool SurfaceExtruder::FinalizeEdit(unsigned /*nROI*/)
{
    return true;
}

bool SurfaceExtruder::ValidateComponents(std::string& sError)
{
    const VFTriangleMesh& mesh = Mesh();
    for (const ComponentInfo& component : m_vComponents) {
        for (unsigned tID : component.sTriangles) {
            if (mesh.IsTriangle(tID) && mesh.GetTriangleSecondaryGroup(tID) != IMesh::InvalidID) {
                sError = "Cannot perform extrude on interior surface faces";
                return false;
            }
        }
    }
    return true;
}

void SurfaceExtruder::ExpandROI(ComponentInfo& /*component*/, ROI& roi)
{
    MeshIndexUtil::ExpandByOneRings(Mesh(), roi.sTriangles);
}

void SurfaceExtruder::ResizeROIData(unsigned nCount)
{
    m_vExtrudeROIs.clear();
    m_vExtrudeROIs.resize(nCount);
}

bool SurfaceExtruder::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    ExtrudeROI& x = m_vExtrudeROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    const ROI& roi = m_vROIs[nROI];
    const VFTriangleMesh& mesh = Mesh();

    x.vLoops = component.vLoops;
    x.vNewLoops.assign(x.vLoops.size(), std::vector<unsigned>());
    // A component without boundary loops is a whole closed shell, not an open
    // sheet: it is moved like any cap (there is nothing to wall), never
    // thickened, which would turn the shell itself inside out.
    x.bOpenPatch = !x.vLoops.empty() && LoopsAreMeshBoundary(x.vLoops);

    x.sTriangles = ROITrianglesOf(component, roi);
    x.sTriangles.erase(IMesh::InvalidID);

    // Mean boundary edge length: the last loop's.
    if (x.vLoops.empty()) {
        float fMin = 0.0f, fMax = 0.0f;
        roi.ROIMesh.GetEdgeLengthStats(fMin, fMax, x.fMeanEdgeLength);
    }
    for (ROILoop& loop : x.vLoops) {
        for (unsigned& vID : loop.vLoop) {
            vID = roi.ROIVertexMap.GetNew(vID);
        }
        const size_t n = loop.vLoop.size();
        double dSum = 0.0;
        for (size_t j = 0; j < n; ++j) {
            const unsigned a = loop.vLoop[j], b = loop.vLoop[(j + 1) % n];
            if (roi.ROIMesh.IsVertex(a) && roi.ROIMesh.IsVertex(b)) {
                dSum += (roi.ROIMesh.GetVertexRef(a) - roi.ROIMesh.GetVertexRef(b)).Length();
            }
        }
        x.fMeanEdgeLength = n > 0 ? static_cast<float>(dSum / static_cast<double>(n)) : 0.0f;
    }

    // Area-weighted normal and centroid.
    Wm4::Vector3d vCornerSum = Wm4::Vector3d::ZERO, vNormalSum = Wm4::Vector3d::ZERO;
    double dWeight = 0.0;
    for (unsigned tID : x.sTriangles) {
        if (!roi.ROIMesh.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3d v[3];
        roi.ROIMesh.GetTriVertices(tID, v);
        const Wm4::Vector3d vCross = (v[1] - v[0]).Cross(v[2] - v[0]);
        const double dLength = vCross.Length();
        const double dArea = 0.5 * dLength;
        const Wm4::Vector3d vN = dLength > 0.0 ? vCross / dLength : Wm4::Vector3d::ZERO;
        vNormalSum += vN * dArea;
        vCornerSum += (v[0] + v[1] + v[2]) * dArea;
        dWeight += 3.0 * dArea;
    }
    const double dNormalLength = vNormalSum.Length();
    vNormalSum = dNormalLength > 1e-12 ? vNormalSum / dNormalLength : Wm4::Vector3d::ZERO;
    if (std::fabs(vNormalSum.SquaredLength() - 1.0) > 1e-5) {
        vNormalSum = Wm4::Vector3d::UNIT_Z;
    }
    x.vMeanNormal = Wm4::Vector3f(static_cast<float>(vNormalSum.X()), static_cast<float>(vNormalSum.Y()),
                                  static_cast<float>(vNormalSum.Z()));
    if (dWeight == 0.0) {
        x.vCentroid = Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    } else {
        const Wm4::Vector3d vC = vCornerSum / dWeight;
        x.vCentroid = Wm4::Vector3f(static_cast<float>(vC.X()), static_cast<float>(vC.Y()), static_cast<float>(vC.Z()));
    }

    // The centre vertex. Without exactly one boundary loop of the region's
    // mesh the farthest vertex from the cap's own loops stands in, and
    // without those the first cap vertex.
    x.nCenterVertex = MeshUtils::FindFarthestVertexFromBoundary(roi.ROIMesh);
    if (x.nCenterVertex == IMesh::InvalidID && !x.vLoops.empty()) {
        std::vector<std::vector<unsigned>> vLoops;
        for (const ROILoop& loop : x.vLoops) {
            vLoops.push_back(loop.vLoop);
        }
        x.nCenterVertex = MeshUtils::FindFarthestVertexFromLoops(roi.ROIMesh, vLoops);
    }
    if (x.nCenterVertex == IMesh::InvalidID && !x.sTriangles.empty() &&
        roi.ROIMesh.IsTriangle(*x.sTriangles.begin())) {
        x.nCenterVertex = roi.ROIMesh.GetTriangle(*x.sTriangles.begin())[0];
    }
    if (x.nCenterVertex != IMesh::InvalidID && roi.ROIMesh.IsVertex(x.nCenterVertex)) {
        x.vCenterPosition = roi.ROIMesh.GetVertexRef(x.nCenterVertex);
        roi.ROIMesh.GetNormal(x.nCenterVertex, x.vCenterNormal);
    }

    // Two new group ids per region, counted from the surface's next free id
    // without raising it (the surface stays as it was until the commit).
    x.nWallGroup = mesh.GetNextGroupID() + 2 * nROI;
    x.nSpareGroup = x.nWallGroup + 1;
    return true;
}

Wm4::Vector3f SurfaceExtruder::TriangleDirection(const VFTriangleMesh& mesh, unsigned tID, const ExtrudeROI& x) const
{
    switch (m_nDirectionType) {
    case 2:
        return x.vMeanNormal;
    case 3:
        return m_vDirection;
    case 4:
        return Wm4::Vector3f::UNIT_X;
    case 5:
        return Wm4::Vector3f::UNIT_Y;
    case 6:
        return Wm4::Vector3f::UNIT_Z;
    default:
        return mesh.GetTriNormal(tID);
    }
}

void SurfaceExtruder::MoveCorners(Wm4::Vector3f vCorners[3], const Wm4::Vector3f& vDirection,
                                  const ExtrudeROI& x) const
{
    const float fDirLengthSq = vDirection.SquaredLength();
    // A zero direction has no plane to lay the cap on: it is moved (by nothing).
    if (m_nDirectionType >= 2 && m_nEndType == 1 && fDirLengthSq > 0.0f) {
        const Wm4::Vector3f vOrigin = x.vCentroid + vDirection * m_fOffset;
        for (int j = 0; j < 3; ++j) {
            const float t = (vOrigin - vCorners[j]).Dot(vDirection) / fDirLengthSq;
            vCorners[j] += vDirection * t;
        }
        return;
    }
    for (int j = 0; j < 3; ++j) {
        vCorners[j] += vDirection * m_fOffset;
    }
}

bool SurfaceExtruder::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    ExtrudeROI& x = m_vExtrudeROIs[nROI];
    return x.bOpenPatch ? ApplyClosedShell(eroi.EditMesh, x) : ApplyDetached(eroi.EditMesh, x);
}

bool SurfaceExtruder::ApplyDetached(VFTriangleMesh& mesh, ExtrudeROI& x)
{
    // Loop edges that are open boundary edges of the surface get no wall
    // (there is nothing to join); read before the cap comes off.
    std::vector<std::vector<char>> vInteriorEdges(x.vLoops.size());
    for (size_t k = 0; k < x.vLoops.size(); ++k) {
        const std::vector<unsigned>& vLoop = x.vLoops[k].vLoop;
        for (size_t j = 0; j < vLoop.size(); ++j) {
            const unsigned a = vLoop[j], b = vLoop[(j + 1) % vLoop.size()];
            vInteriorEdges[k].push_back(mesh.IsVertex(a) && mesh.IsVertex(b) && !mesh.IsBoundaryEdge(a, b) ? 1 : 0);
        }
    }

    // The cap comes off the surface: every cap vertex that a triangle outside
    // the cap uses gets a duplicate, and the cap's triangles move onto the
    // duplicates. A cap vertex only the cap uses stays the cap's own. Off
    // the loops such a vertex is where the cap touches other triangles at a
    // vertex alone (another shell's corner): it comes off with the cap, so
    // that the cap does not drag those triangles along.
    const unsigned nFirstMax = mesh.GetMaxVertexID();
    std::vector<unsigned> vDuplicate(nFirstMax, IMesh::InvalidID);
    std::vector<char> vLoopVertex(nFirstMax, 0);
    std::vector<char> vLooked(nFirstMax, 0);
    std::vector<unsigned> vTris;
    auto Detach = [&](unsigned vID) {
        if (vID >= nFirstMax || !mesh.IsVertex(vID) || vLooked[vID] != 0) {
            return;
        }
        vLooked[vID] = 1;
        vTris.clear();
        mesh.GetVertexTriangles(vID, vTris, false);
        const bool bShared =
            std::any_of(vTris.begin(), vTris.end(), [&](unsigned tID) { return x.sTriangles.count(tID) == 0; });
        if (bShared) {
            Wm4::Vector3f vNormal;
            mesh.GetNormal(vID, vNormal);
            vDuplicate[vID] = mesh.AppendVertex(mesh.GetVertexRef(vID), &vNormal);
        }
    };
    for (const ROILoop& loop : x.vLoops) {
        for (unsigned vID : loop.vLoop) {
            if (vID < nFirstMax) {
                vLoopVertex[vID] = 1;
            }
            Detach(vID);
        }
    }
    for (unsigned tID : x.sTriangles) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* t = mesh.GetTriangle(tID);
            const unsigned v[3] = {t[0], t[1], t[2]};
            for (unsigned vID : v) {
                Detach(vID);
            }
        }
    }
    // A duplicated loop vertex -> the vertex it was split from, whose
    // proposals it takes, so that the walls start along the surrounding
    // surface's direction; a vertex that came off elsewhere keeps the
    // proposals of its own cap triangles.
    std::vector<unsigned> vSplitFrom(mesh.GetMaxVertexID(), IMesh::InvalidID);
    for (unsigned vID = 0; vID < vDuplicate.size(); ++vID) {
        if (vDuplicate[vID] != IMesh::InvalidID && vLoopVertex[vID] != 0) {
            vSplitFrom[vDuplicate[vID]] = vID;
        }
    }
    for (unsigned tID : x.sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        unsigned v[3] = {t[0], t[1], t[2]};
        bool bMoved = false;
        for (unsigned& vID : v) {
            if (vID < vDuplicate.size() && vDuplicate[vID] != IMesh::InvalidID) {
                vID = vDuplicate[vID];
                bMoved = true;
            }
        }
        if (bMoved && !mesh.SetTriangle(tID, v[0], v[1], v[2])) {
            return false;
        }
    }

    // Proposals of every triangle, summed per vertex: a duplicated rim vertex
    // takes those of the neighbour ring around the vertex it came from, an
    // inner cap vertex those of its own cap triangles.
    const unsigned nMax = mesh.GetMaxVertexID();
    m_vPositionSums.assign(nMax, Wm4::Vector3f::ZERO);
    m_vPositionCounts.assign(nMax, 0);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const Wm4::Vector3f vDirection = TriangleDirection(mesh, tID, x);
        Wm4::Vector3f vCorners[3];
        mesh.GetTriVertices(tID, vCorners);
        MoveCorners(vCorners, vDirection, x);
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            m_vPositionSums[t[j]] += vCorners[j];
            m_vPositionCounts[t[j]] += 1;
        }
    }
    unsigned nCapGroup = IMesh::InvalidID;
    unsigned nWallGroup = IMesh::InvalidID;
    if (!m_bPreserveGroups) {
        nCapGroup = std::max(x.nWallGroup, mesh.GetNextGroupID());
        nWallGroup = std::max(x.nSpareGroup, nCapGroup + 1);
    }
    std::set<unsigned> sMoved;
    for (unsigned tID : x.sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        if (nCapGroup != IMesh::InvalidID) {
            mesh.SetTriangleGroup(tID, nCapGroup);
        }
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            sMoved.insert(t[j]);
        }
    }
    for (unsigned vID : sMoved) {
        const unsigned u = vSplitFrom[vID] != IMesh::InvalidID ? vSplitFrom[vID] : vID;
        // A vertex that no triangle proposes a place for stays where it is.
        if (m_vPositionCounts[u] > 0) {
            mesh.SetVertex(vID, m_vPositionSums[u] / static_cast<float>(m_vPositionCounts[u]));
        }
    }

    // Walls from every loop to its moved copy.
    const int n = WallRowCount(m_fOffset, m_fDensity, x.fMeanEdgeLength);
    const float e = CreaseDistance(m_fOffset, m_fHarden, n);
    const float fCrease = std::fabs(m_fOffset) > 0.0f ? e / std::fabs(m_fOffset) : 0.0f;
    x.nWallRows = n;
    x.vNewTriangles.clear();
    for (size_t k = 0; k < x.vLoops.size(); ++k) {
        const std::vector<unsigned>& vLoop = x.vLoops[k].vLoop;
        std::vector<unsigned>& vNew = x.vNewLoops[k];
        vNew.clear();
        std::vector<char> vUse(vLoop.size(), 0);
        for (size_t j = 0; j < vLoop.size(); ++j) {
            const unsigned a = vLoop[j], b = vLoop[(j + 1) % vLoop.size()];
            vNew.push_back(a < vDuplicate.size() && vDuplicate[a] != IMesh::InvalidID ? vDuplicate[a] : a);
            const bool bDetached = a < vDuplicate.size() && b < vDuplicate.size() &&
                                   vDuplicate[a] != IMesh::InvalidID && vDuplicate[b] != IMesh::InvalidID;
            vUse[j] = bDetached && vInteriorEdges[k][j] != 0 ? 1 : 0;
        }
        BuildWall(mesh, vLoop, vNew, vUse, n, fCrease, nWallGroup, x.vNewTriangles);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

bool SurfaceExtruder::ApplyClosedShell(VFTriangleMesh& mesh, ExtrudeROI& x)
{
    // The copy is of the patch alone: the edit mesh also holds the ring of
    // triangles around it (those of another shell touching the patch at a
    // vertex), which neither get a copy nor turn over.
    VFTriangleMesh copy(mesh);
    std::vector<unsigned> vOutside;
    for (auto it = copy.TrianglesBegin(); it != copy.TrianglesEnd(); ++it) {
        if (x.sTriangles.count(*it) == 0) {
            vOutside.push_back(*it);
        }
    }
    for (unsigned tID : vOutside) {
        copy.RemoveTriangle(tID);
    }
    const unsigned nMax = mesh.GetMaxVertexID();
    m_vPositionSums.assign(nMax, Wm4::Vector3f::ZERO);
    m_vPositionCounts.assign(nMax, 0);
    for (unsigned tID : x.sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const Wm4::Vector3f vDirection = TriangleDirection(mesh, tID, x);
        Wm4::Vector3f vCorners[3];
        mesh.GetTriVertices(tID, vCorners);
        MoveCorners(vCorners, vDirection, x);
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            m_vPositionSums[t[j]] += vCorners[j];
            m_vPositionCounts[t[j]] += 1;
        }
    }
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (m_vPositionCounts[vID] > 0 && copy.IsVertex(vID)) {
            copy.SetVertex(vID, m_vPositionSums[vID] / static_cast<float>(m_vPositionCounts[vID]));
        }
    }
    // Patch and copy face away from each other.
    if (m_fOffset < 0.0f) {
        copy.ReverseOrientation(true);
    } else {
        for (unsigned tID : x.sTriangles) {
            if (mesh.IsTriangle(tID)) {
                mesh.ReverseTriOrientation(tID);
            }
        }
    }
    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    mesh.InsertMeshAtIDs(copy, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);

    const int n = std::min(WallRowCount(m_fOffset, m_fDensity, x.fMeanEdgeLength), MaxWallRows);
    const float e = CreaseDistance(m_fOffset, m_fHarden, n);
    const float fCrease = std::fabs(m_fOffset) > 0.0f ? e / std::fabs(m_fOffset) : 0.0f;
    x.nWallRows = n;
    x.vNewTriangles.clear();
    for (size_t k = 0; k < x.vLoops.size(); ++k) {
        const std::vector<unsigned>& vLoop = x.vLoops[k].vLoop;
        std::vector<unsigned>& vNew = x.vNewLoops[k];
        vNew.clear();
        for (unsigned vID : vLoop) {
            vNew.push_back(vertexMap.GetNew(vID));
        }
        if (std::find(vNew.begin(), vNew.end(), IMesh::InvalidID) != vNew.end()) {
            return false;
        }
        const std::vector<char> vUse(vLoop.size(), 1);
        BuildWall(mesh, vLoop, vNew, vUse, n, fCrease, x.nWallGroup, x.vNewTriangles);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

void SurfaceExtruder::BuildWall(VFTriangleMesh& mesh, const std::vector<unsigned>& vStart,
                                const std::vector<unsigned>& vEnd, const std::vector<char>& vUseEdge, int nRows,
                                float fCreaseFraction, unsigned nGroup, std::vector<unsigned>& vOut) const
{
    const size_t nLength = vStart.size();
    if (nLength < 2 || vEnd.size() != nLength || vUseEdge.size() != nLength || nRows < 1) {
        return;
    }
    // The ring positions between the two chains, as fractions of the way.
    std::vector<float> vT = {0.0f};
    if (fCreaseFraction > 0.0f) {
        vT.push_back(fCreaseFraction);
    }
    for (int r = 1; r < nRows; ++r) {
        vT.push_back(static_cast<float>(r) / static_cast<float>(nRows));
    }
    if (fCreaseFraction > 0.0f) {
        vT.push_back(1.0f - fCreaseFraction);
    }
    vT.push_back(1.0f);
    const size_t nRings = vT.size();

    // Whether a triangle of the mesh runs along u -> v.
    auto DirectedIn = [&mesh](unsigned u, unsigned v) {
        const unsigned eID = mesh.FindEdge(u, v);
        if (eID == IMesh::InvalidID) {
            return false;
        }
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(eID, vTris);
        for (unsigned tID : vTris) {
            if (tID == IMesh::InvalidID || !mesh.IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (t[j] == u && t[(j + 1) % 3] == v) {
                    return true;
                }
            }
        }
        return false;
    };

    // Ring vertices of every chain position an edge uses.
    std::vector<std::vector<unsigned>> vRings(nLength, std::vector<unsigned>());
    for (size_t k = 0; k < nLength; ++k) {
        const bool bUsed = vUseEdge[k] != 0 || vUseEdge[(k + nLength - 1) % nLength] != 0;
        if (!bUsed) {
            continue;
        }
        const Wm4::Vector3f a = mesh.GetVertexRef(vStart[k]);
        const Wm4::Vector3f b = mesh.GetVertexRef(vEnd[k]);
        vRings[k].resize(nRings);
        vRings[k].front() = vStart[k];
        vRings[k].back() = vEnd[k];
        for (size_t r = 1; r + 1 < nRings; ++r) {
            vRings[k][r] = mesh.AppendVertex(a + (b - a) * vT[r]);
        }
    }
    // The wall is one band running one way all along the chain, against the
    // triangles on its rims. The moved side decides, by a majority of its rim
    // edges: those are the cap's (or the patch copy's) alone, while the side
    // left behind may hold a fin on the same edge or a turned-over triangle,
    // and an edge deciding for itself would turn its piece of the band
    // against its neighbours. Without votes there, the side left behind
    // decides.
    int nFlipEnd = 0, nKeepEnd = 0, nFlipStart = 0, nKeepStart = 0;
    for (size_t k = 0; k < nLength; ++k) {
        if (vUseEdge[k] == 0) {
            continue;
        }
        const size_t k1 = (k + 1) % nLength;
        if (DirectedIn(vEnd[k1], vEnd[k])) {
            ++nFlipEnd;
        } else if (DirectedIn(vEnd[k], vEnd[k1])) {
            ++nKeepEnd;
        }
        if (DirectedIn(vStart[k], vStart[k1])) {
            ++nFlipStart;
        } else if (DirectedIn(vStart[k1], vStart[k])) {
            ++nKeepStart;
        }
    }
    const bool bFlip = nFlipEnd + nKeepEnd > 0 ? nFlipEnd > nKeepEnd : nFlipStart > nKeepStart;
    for (size_t k = 0; k < nLength; ++k) {
        if (vUseEdge[k] == 0) {
            continue;
        }
        const size_t k1 = (k + 1) % nLength;
        const std::vector<unsigned>& A = vRings[k];
        const std::vector<unsigned>& B = vRings[k1];
        // Without a group of their own the walls take the cap's group along the edge.
        unsigned nEdgeGroup = 0;
        const unsigned eEnd = mesh.FindEdge(vEnd[k], vEnd[k1]);
        if (nGroup == IMesh::InvalidID && eEnd != IMesh::InvalidID) {
            std::vector<unsigned> vTris;
            mesh.GetEdgeTriangles(eEnd, vTris);
            for (unsigned tID : vTris) {
                if (tID != IMesh::InvalidID && mesh.IsTriangle(tID)) {
                    nEdgeGroup = mesh.GetTriangleGroup(tID);
                    break;
                }
            }
        }
        for (size_t r = 0; r + 1 < nRings; ++r) {
            const unsigned t0 = bFlip ? mesh.AppendTriangle(B[r], A[r], A[r + 1])
                                      : mesh.AppendTriangle(A[r], B[r], B[r + 1]);
            const unsigned t1 = bFlip ? mesh.AppendTriangle(B[r], A[r + 1], B[r + 1])
                                      : mesh.AppendTriangle(A[r], B[r + 1], A[r + 1]);
            for (unsigned tID : {t0, t1}) {
                if (tID == IMesh::InvalidID) {
                    continue;
                }
                mesh.SetTriangleGroup(tID, nGroup != IMesh::InvalidID ? nGroup : nEdgeGroup);
                vOut.push_back(tID);
            }
        }
    }
}

void SurfaceExtruder::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    const std::set<unsigned>& sCap = m_vExtrudeROIs[nROI].sTriangles;
    vTriangles.insert(vTriangles.begin(), sCap.begin(), sCap.end());
}

}  // namespace xgm
