// Painting the face selection: stamps, the three brush queries, the back-face,
// exterior and crease limits and the mirrored stamp.

#include <algorithm>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshExpMap.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

namespace {

// The mesh flag bit the crease-limited flood marks visited triangles with.
const unsigned kCreaseFloodBit = 7;
// Per-vertex brush offset of a vertex the query could not place.
const float kOutsideBrush = 1.0e30f;

}  // namespace

// The pending list is emptied so that stamps queued before this stroke cannot be replayed as part
// of it.
bool FaceSelectionTool::BeginPaintSelection()
{
    m_eCurState = PAINT_SELECTION;
    m_bBrushing = true;
    m_vPendingStamps.clear();
    return true;
}

bool FaceSelectionTool::EndPaintSelection()
{
    fcASSERT(m_eCurState == PAINT_SELECTION && m_bBrushing);
    // The stamps of the last drag steps may still wait for a frame: they are
    // part of what the user painted and belong to this step.
    if (m_eCurState == PAINT_SELECTION) {
        ApplyPendingStamps();
    }
    m_vPendingStamps.clear();
    m_eCurState = IDLE;
    m_bBrushing = false;
    // Recording comes after the pending stamps are applied, so the whole stroke, however many
    // stamps it had, ends up in one recorded change.
    RecordSelectionChange(true);
    NotifyListeners();
    return true;
}

// Makes a stamp current without computing its triangles; ComputeStampROI does that on first
// demand. Clearing m_bStampROIValid is what forces the new query. A triangle the mesh does not
// have is stored all the same, with group 0, and ComputeStampROI refuses it later.
void FaceSelectionTool::SetCurrentStamp(const xgm::Frame3f& frame, unsigned nTriangle)
{
    m_StampFrame = frame;
    m_nStampTriangle = nTriangle;
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    m_nStampGroup = (pMesh != nullptr && pMesh->IsTriangle(nTriangle)) ? pMesh->GetTriangleGroup(nTriangle) : 0;
    m_bStampSet = true;
    m_bStampROIValid = false;
    m_vStampFrames.clear();
}

void FaceSelectionTool::AddStamp(bool bSelect)
{
    if (!m_bApplyImmediately) {
        // Only the frame, the triangle and the direction are queued. Brush size, brush type and
        // limits are read at replay, so they are the ones in force then.
        m_vPendingStamps.push_back(StampRecord{m_StampFrame, m_nStampTriangle, bSelect});
        return;
    }
    // The result has to be checked: a refused stamp leaves m_vStampTriangles as an earlier stamp
    // filled it.
    if (ComputeStampROI()) {
        ApplyStampTriangles(bSelect);
    }
}

void FaceSelectionTool::ApplyStampTriangles(bool bSelect)
{
    if (m_pSelection == nullptr || m_vStampTriangles.empty()) {
        return;
    }
    m_pSelection->ModifySelection(m_vStampTriangles, bSelect);
    // Signals the change for each stamp but records nothing; recording is left to
    // EndPaintSelection.
    m_SelectionChangedSignal.Emit(shared_from_this());
}

// Replays the queued stamps in drawing order, so where selecting and deselecting stamps overlap
// the later one wins. Each goes through SetCurrentStamp, which leaves the last queued stamp as the
// current one.
void FaceSelectionTool::ApplyPendingStamps()
{
    // The queue is moved to a local list because ApplyStampTriangles emits a signal: a listener
    // that adds a stamp then cannot disturb the loop.
    const std::vector<StampRecord> vStamps = std::move(m_vPendingStamps);
    m_vPendingStamps.clear();
    for (const StampRecord& stamp : vStamps) {
        SetCurrentStamp(stamp.frame, stamp.nTriangle);
        if (ComputeStampROI()) {
            ApplyStampTriangles(stamp.bSelect);
        }
    }
}

const std::vector<xgm::Frame3f>& FaceSelectionTool::GetStampFrames()
{
    ComputeStampROI();
    return m_vStampFrames;
}

// With symmetry on, these are the candidates of the drawn stamp alone, since each query clears the
// list and the mirrored one runs first.
const std::vector<unsigned>& FaceSelectionTool::GetStampCandidateTriangles()
{
    ComputeStampROI();
    return m_vStampCandidates;
}

const std::vector<unsigned>& FaceSelectionTool::GetStampTriangles()
{
    ComputeStampROI();
    return m_vStampTriangles;
}

// Refuses or computes the current stamp. The tests on triangle, camera and exterior run on each
// call, even when the triangles are cached, because their outcome can change while the stamp stays
// the same. The query itself runs once per stamp.
bool FaceSelectionTool::ComputeStampROI()
{
    if (!m_bStampSet) {
        return false;
    }
    xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (pMesh == nullptr || !pMesh->IsTriangle(m_nStampTriangle)) {
        return false;
    }
    if (!m_bAllowBackFaces) {
        if (const std::shared_ptr<xgm::Camera> pCamera = GetCamera()) {
            Wm4::Vector3f d = m_StampFrame.GetOrigin() - pCamera->GetEye();
            d.Normalize();
            // Both vectors are meant as unit length, so a positive dot product means the surface
            // faces away from the eye. The slack of 0.1 still admits normals up to about 6 degrees
            // past edge-on, which keeps the silhouette paintable.
            if (d.Dot(m_StampFrame.GetZAxis()) > 0.1f) {
                return false;
            }
        }
    }
    if (m_bRestrictToExterior && !IsExteriorTriangle(m_nStampTriangle)) {
        return false;
    }
    if (!m_bStampROIValid) {
        m_vStampTriangles.clear();
        m_vStampFrames.clear();
        if (m_bSymmetric) {
            const Wm4::Vector3f& p = m_StampFrame.GetOrigin();
            // Reflection in the plane n.p = d, which needs a unit normal. With n = (1,0,0), d = 1
            // and p = (3,0,0) the signed distance is 2, and the mirror point is (-1,0,0).
            const Wm4::Vector3f vMirror = p - 2.0f * (m_vPlaneNormal.Dot(p) - m_fPlaneD) * m_vPlaneNormal;
            Wm4::Vector3f vNearest;
            unsigned nNearest = xgm::IMesh::InvalidID;
            const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO->GetSurface();
            // The reflected point need not lie on the mesh, so it is moved to the nearest surface
            // point. If none is found, the drawn stamp is applied alone.
            if (pSurface->GetOctree().FindNearestPoint(vMirror, vNearest, nNearest) && pMesh->IsTriangle(nNearest)) {
                Wm4::Vector3f vAxis1, vAxis2, vNormal;
                pMesh->GetTriInterpolatedFrame(nNearest, vNearest, vAxis1, vAxis2, vNormal);
                const xgm::Frame3f mirrored(vNearest, vAxis1, vAxis2, vNormal);
                RunBrushQuery(mirrored, nNearest, m_vStampTriangles);
                m_vStampFrames.push_back(mirrored);
            }
        }
        // Runs last so that the candidates and vertex offsets left behind belong to the drawn
        // stamp. It appends to the mirrored result, so a triangle under both stamps can be listed
        // twice.
        RunBrushQuery(m_StampFrame, m_nStampTriangle, m_vStampTriangles);
        m_vStampFrames.push_back(m_StampFrame);
        m_bStampROIValid = true;
    }
    return true;
}

// Gathers candidates generously, writes each candidate corner's offset from the brush centre into
// the mesh's per-vertex aux value, then lets FilterStampTriangles decide. The aux values and
// scratch lists are shared between queries, so filtering must finish before the next query starts.
void FaceSelectionTool::RunBrushQuery(const xgm::Frame3f& frame, unsigned nTriangle, std::vector<unsigned>& vAccepted)
{
    xgm::VFTriangleMesh& mesh = *TargetMesh();
    const Wm4::Vector3f& c = frame.GetOrigin();
    // The map reaches beyond the brush so that corners near its rim get real offsets: a brush of 2
    // maps out to 3, while the filter still cuts at 2.
    const float r = (m_eBrushType == GeodesicDiscBrush) ? 1.5f * m_fBrushSize : m_fBrushSize;
    m_vStampCandidates.clear();

    if (m_eBrushType == GeodesicDiscBrush) {
        xgm::MeshExpMap& expMap = m_pTargetSO->GetExpMap();
        expMap.Reset();
        expMap.Compute(frame, nTriangle, r);
        // Taken before the map is extended, so the extra ring supplies offsets for corners without
        // adding candidates of its own.
        expMap.GetUVs(m_vScratchVertices, m_vScratchUVs);
        expMap.ExtendByOneRing();
        expMap.CopyUVsToMesh(mesh);
        MeshIndexUtil::VerticesToTriangles(mesh, m_vScratchVertices, m_vStampCandidates, &m_vScratchTriangles);
        if (std::find(m_vStampCandidates.begin(), m_vStampCandidates.end(), nTriangle) == m_vStampCandidates.end()) {
            m_vStampCandidates.push_back(nTriangle);
        }
        // Every corner of a candidate gets its offset from this map; a corner
        // the map did not reach lies outside.
        MeshIndexUtil::TrianglesToVertices(mesh, m_vStampCandidates, m_vScratchVertices, &m_vScratchTriangles);
        for (unsigned vID : m_vScratchVertices) {
            Wm4::Vector2f uv;
            if (!expMap.GetVertexUV(vID, uv, false)) {
                // Squaring this value overflows a float to infinity, which still compares as
                // outside the brush.
                uv = Wm4::Vector2f(kOutsideBrush, kOutsideBrush);
            }
            mesh.SetVertexAux(vID, uv);
        }
    } else {
        if (m_eBrushType == VolumeBrush) {
            // The box also catches triangles not connected to the stamp, such as the far side of a
            // thin wall. Its corners reach past the radius; the distance test in the filter trims
            // it to a sphere.
            const Wm4::AxisAlignedBox3f box(c.X() - r, c.X() + r, c.Y() - r, c.Y() + r, c.Z() - r, c.Z() + r);
            m_pTargetSO->GetSurface()->GetOctree().CollectTrianglesInBox(box, m_vStampCandidates);
        } else {
            // Depth-first over edge neighbours with a corner strictly inside.
            std::vector<unsigned> vStack{nTriangle};
            std::set<unsigned> visited{nTriangle};
            unsigned nNeighbours[3];
            while (!vStack.empty()) {
                const unsigned tID = vStack.back();
                vStack.pop_back();
                m_vStampCandidates.push_back(tID);
                mesh.GetTriNeighbourTris(tID, nNeighbours);
                for (unsigned nNeighbour : nNeighbours) {
                    if (nNeighbour == xgm::IMesh::InvalidID || visited.count(nNeighbour) != 0) {
                        continue;
                    }
                    const unsigned* pV = mesh.GetTriangle(nNeighbour);
                    bool bNear = false;
                    for (int k = 0; k < 3 && !bNear; ++k) {
                        Wm4::Vector3f p;
                        mesh.GetVertex(pV[k], p);
                        bNear = (p - c).Length() < r;
                    }
                    if (bNear) {
                        // Marked when pushed, not when popped, so a triangle reached from two
                        // neighbours is listed once.
                        visited.insert(nNeighbour);
                        vStack.push_back(nNeighbour);
                    }
                }
            }
        }
        MeshIndexUtil::TrianglesToVertices(mesh, m_vStampCandidates, m_vScratchVertices, &m_vScratchTriangles);
        std::sort(m_vScratchVertices.begin(), m_vScratchVertices.end());
        for (unsigned vID : m_vScratchVertices) {
            Wm4::Vector3f p;
            mesh.GetVertex(vID, p);
            // The distance goes into X with Y zero, so IsVertexInsideBrush can take the length of
            // the pair for all brush types: (5,0) here and (3,4) from the map both give 5.
            mesh.SetVertexAux(vID, Wm4::Vector2f((p - c).Length(), 0.0f));
        }
    }
    FilterStampTriangles(nTriangle, vAccepted);
}

bool FaceSelectionTool::IsVertexInsideBrush(unsigned vID) const
{
    const Wm4::Vector2f& uv = TargetMesh()->GetVertexAux(vID);
    return std::sqrt(uv.X() * uv.X() + uv.Y() * uv.Y()) <= m_fBrushSize;
}

// Appends the accepted candidates to vAccepted. A triangle needs all three corners inside the
// brush, except the stamp's own, which is exempt so that a brush smaller than a triangle still
// paints it.
void FaceSelectionTool::FilterStampTriangles(unsigned nStampTriangle, std::vector<unsigned>& vAccepted)
{
    xgm::VFTriangleMesh& mesh = *TargetMesh();
    auto isInside = [this, &mesh](unsigned tID) {
        const unsigned* pV = mesh.GetTriangle(tID);
        return IsVertexInsideBrush(pV[0]) && IsVertexInsideBrush(pV[1]) && IsVertexInsideBrush(pV[2]);
    };
    auto isAllowed = [this](unsigned tID) { return !m_bRestrictToExterior || IsExteriorTriangle(tID); };

    if (m_fCreaseAngleThreshold <= 0.0f) {
        for (unsigned tID : m_vStampCandidates) {
            if (tID != nStampTriangle && mesh.IsTriangle(tID) && isInside(tID) && isAllowed(tID)) {
                vAccepted.push_back(tID);
            }
        }
        // Tested here too because ComputeStampROI checks only the drawn stamp's triangle, not the
        // mirrored one.
        if (isAllowed(nStampTriangle)) {
            vAccepted.push_back(nStampTriangle);
        }
        return;
    }

    const bool bAllocated = mesh.AcquireFlagBit(kCreaseFloodBit);
    fcASSERT(bAllocated);
    if (!bAllocated) {
        return;
    }
    std::set<unsigned> candidates;
    for (unsigned tID : m_vStampCandidates) {
        if (mesh.IsTriangle(tID)) {
            mesh.ClearTriangleFlag(tID, kCreaseFloodBit);
            candidates.insert(tID);
        }
    }
    // Cleared separately, as the stamp's triangle need not be among the candidates.
    mesh.ClearTriangleFlag(nStampTriangle, kCreaseFloodBit);
    // A larger threshold stops the flood at gentler bends: 30 allows normals up to 60 degrees
    // apart (cosine 0.5), 60 only up to 30 degrees (about 0.87).
    const float fLimit = std::cos(std::min(std::max(90.0f - m_fCreaseAngleThreshold, 0.0f), 90.0f) *
                                  static_cast<float>(M_PI) / 180.0f);
    std::vector<unsigned> vStack{nStampTriangle};
    mesh.SetTriangleFlag(nStampTriangle, kCreaseFloodBit);
    unsigned nNeighbours[3];
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        // A rejected triangle keeps its flag and is not expanded, so the flood cannot pass through
        // it. If the stamp's own triangle is not allowed, nothing is accepted.
        if ((tID != nStampTriangle && !isInside(tID)) || !isAllowed(tID)) {
            continue;
        }
        vAccepted.push_back(tID);
        const Wm4::Vector3f vNormal = mesh.GetTriNormal(tID);
        mesh.GetTriNeighbourTris(tID, nNeighbours);
        for (unsigned nNeighbour : nNeighbours) {
            if (nNeighbour == xgm::IMesh::InvalidID || candidates.count(nNeighbour) == 0 ||
                mesh.IsTriangleFlagSet(nNeighbour, kCreaseFloodBit)) {
                continue;
            }
            // Compares neighbours across their shared edge, not with the stamp, so a smoothly
            // curved surface may turn much further in total. A neighbour that fails stays
            // unflagged and can still be entered over another edge.
            if (vNormal.Dot(mesh.GetTriNormal(nNeighbour)) > fLimit) {
                mesh.SetTriangleFlag(nNeighbour, kCreaseFloodBit);
                vStack.push_back(nNeighbour);
            }
        }
    }
    mesh.ReleaseFlagBit(kCreaseFloodBit);
}

}  // namespace fc
