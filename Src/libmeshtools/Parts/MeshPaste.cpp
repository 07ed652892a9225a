/*
 * Pastes a part into a region of a base mesh, placed by the UVs of an expansion map. SetPart
 * derives a working mesh, rim data and deformer from the part; ValidateMeshes then cuts out the
 * region under the scaled rim polygon, joins the part to it in UV space and gives the deformer its
 * rim targets. Validate deforms the joined part and, with a smooth radius above zero, also solves
 * a band of base triangles around it. m_bMeshesValid and m_bResultValid decide how much of this a
 * query repeats. Bind the base before the part, because part groups are numbered from the base.
 */
#include "Parts/MeshPaste.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/selection/MeshSelection.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

constexpr unsigned kInvalid = IMesh::InvalidID;
// Marks a reference scale that nobody has chosen yet; FindPasteRegion then takes the map's current
// size, which makes the first scale ratio 1.
constexpr float kUnsetScale = FLT_MAX;
constexpr float kPi = 3.14159265358979f;

Wm4::AxisAlignedBox3f EmptyBox3()
{
    // The limits are inverted so that the first point grown into the box sets both ends: x = 2
    // gives Min 2 and Max 2.
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    for (int k = 0; k < 3; ++k) {
        box.Min[k] = std::min(box.Min[k], p[k]);
        box.Max[k] = std::max(box.Max[k], p[k]);
    }
}

void GrowBoxByTriangle(Wm4::AxisAlignedBox3f& box, const VFTriangleMesh& mesh, unsigned tID)
{
    Wm4::Vector3f vTri[3];
    mesh.GetTriVertices(tID, vTri);
    for (const Wm4::Vector3f& p : vTri) {
        GrowBox(box, p);
    }
}

// Part id -> merged id -> band id.
unsigned Through(const IDMap& first, const IDMap& second, unsigned nID)
{
    // An id dropped by the first map ends here as kInvalid, so it is never looked up in the
    // second.
    const unsigned nMiddle = first.GetNew(nID);
    return nMiddle == kInvalid ? kInvalid : second.GetNew(nMiddle);
}

}  // namespace

// Nothing is bound yet, so Validate returns false until a base surface, an expansion map and a
// part have been given.
MeshPaste::MeshPaste()
    : m_bOptimize(false),
      m_fTweakRadius(1.0f),
      m_fOffset(0.0f),
      m_nDeformType(0),
      m_fSmoothRadius(0.0f),
      m_bCreateVolume(false),
      m_fBend(2.0f),
      m_fBulge(0.0f),
      m_fScale(1.0f),
      m_fScaleFalloff(0.5f),
      m_bFlip(false),
      m_vDeformerValues{0.0f, 0.0f, 0.0f},
      m_fReferenceScale(kUnsetScale),
      m_fStoredReferenceScale(kUnsetScale),
      m_bLightOptimization(false),
      m_pBaseSurface(nullptr),
      m_pBaseMesh(nullptr),
      m_pBasePolygons(nullptr),
      m_fBaseSize(0.0f),
      m_pExpMap(nullptr),
      m_RegionBox(EmptyBox3()),
      m_BandBox(EmptyBox3()),
      m_nFallbackGroup(kInvalid),
      m_fScaleRatio(1.0f),
      m_UVBox(0, 0, 0, 0),
      m_vUVCentre(Wm4::Vector2f::ZERO),
      m_vInteriorPoint(Wm4::Vector2f::ZERO),
      m_pKeptPart(std::make_unique<GSurface>()),
      m_pWorkingPart(std::make_unique<GSurface>()),
      m_pJoinMesher(std::make_unique<UVJoinMesher>()),
      m_nBandOuterVertex(kInvalid),
      m_bPartSet(false),
      m_bMeshesValid(false),
      m_bResultValid(false),
      m_bBandMode(false),
      m_bBandConstraintsSet(false),
      m_pResultMesh(nullptr)
{
}

MeshPaste::~MeshPaste() = default;

double MeshPaste::Seconds(std::chrono::steady_clock::time_point start) const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MeshPaste::SetJoinMesher(std::unique_ptr<UVJoinMesher> pMesher)
{
    // A null mesher is ignored, which keeps m_pJoinMesher non-null for the code that dereferences
    // it. A new one voids the join, since the joined mesh and its id maps live inside the mesher.
    if (pMesher) {
        m_pJoinMesher = std::move(pMesher);
        ClearMeshesValid();
    }
}

void MeshPaste::ClearMeshesValid()
{
    // The deformed result rests on the join, so it falls with it. Light optimisation goes too and
    // has to be asked for again after any change that comes through here.
    m_bMeshesValid = false;
    m_bResultValid = false;
    m_bLightOptimization = false;
}

// ---- Binding ------------------------------------------------------------------------------

void MeshPaste::SetBaseSurface(GSurface* pSurface, MeshExpMap* pExpMap)
{
    // The surface and the map are held as plain pointers and must outlive their use here. A null
    // surface unbinds the base, and ValidateMeshes then fails early.
    m_pBaseSurface = pSurface;
    m_pBaseMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    m_pBasePolygons = pSurface != nullptr ? pSurface->GetPolygons() : nullptr;
    m_pExpMap = pExpMap;
    // The largest side of the base's bounds is the unit for SetOffset, so an offset means the same
    // on small and large models.
    m_fBaseSize = m_pBaseMesh != nullptr ? BoxMaxDimension(m_pBaseMesh->GetBounds()) : 0.0f;
    m_Mask.SetMesh(m_pBaseMesh);
    m_Projector.SetSourceMesh(m_pBaseMesh);
    // One base group is set aside for pasted triangles whose own group has no entry in m_GroupMap.
    m_nFallbackGroup = m_pBaseMesh != nullptr ? m_pBaseMesh->AllocateGroupID() : kInvalid;
    m_bBandMode = false;
    m_pResultMesh = nullptr;
    ClearMeshesValid();
}

void MeshPaste::SetPart(const GSurface& part, const PartBoundary& boundary)
{
    // The caller may pass the kept part itself, which then needs no copy. Kept part and boundary
    // stay unflipped, so SetFlip can rebuild either orientation from them without mirroring twice.
    if (&part != m_pKeptPart.get()) {
        m_pKeptPart->Copy(part);
    }
    m_KeptBoundary = boundary;
    InitializePart(*m_pKeptPart, m_KeptBoundary, m_bFlip);
}

void MeshPaste::InitializePart(const GSurface& part, const PartBoundary& boundary, bool bFlip)
{
    // 1. Working surface, mirrored about its vertex centroid when flipped.
    m_pWorkingPart->Copy(part);
    VFTriangleMesh& working = *m_pWorkingPart->GetMesh();
    if (bFlip) {
        MeshUtils::Scale(working, Wm4::Vector3f(-1.0f, 1.0f, 1.0f), MeshUtils::GetVertexCentroid(working));
        // Mirroring one axis turns the triangle winding round. Reversing it restores the facing,
        // and the normals are estimated afterwards from the corrected mesh.
        working.ReverseOrientation(false);
        MeshUtils::EstimateNormals(working, 1, false);
    }

    // 2. The copy that is deformed.
    m_Deformer.SetMode(0);  // lets go of a detail mesh held from an earlier part
    // The deformer holds a pointer to m_PartMesh, so it is detached before the copy below
    // overwrites that mesh. SetUpDeformer attaches it again.
    m_Deformer.SetMesh(nullptr);
    m_PartMesh.Copy(working, false);
    m_PartPolygons = m_pWorkingPart->GetPolygons() != nullptr ? *m_pWorkingPart->GetPolygons() : MeshPolygons();

    // 3. Part groups renumbered into the base's numbering.
    m_GroupMap = IDMap(IDMap::Sparse);
    std::set<unsigned> groups;
    FaceGroupUtils::GetGroupIDs(m_PartMesh, groups);
    const std::vector<unsigned> vGroups(groups.begin(), groups.end());
    // The ids come from an ordered set, so the last is the largest and one more is the bound.
    // Groups 0, 4 and 7 give 8; with a base whose next id is 20 the target bound becomes max(20,
    // 8) + 3 + 1 = 24.
    const unsigned nMaxGroup = vGroups.empty() ? 0 : vGroups.back() + 1;
    const unsigned nNextBase = m_pBaseMesh != nullptr ? m_pBaseMesh->GetNextGroupID() : nMaxGroup;
    m_GroupMap.Initialize(nMaxGroup, std::max(nNextBase, nMaxGroup) + static_cast<unsigned>(vGroups.size()) + 1);
    for (unsigned nGroup : vGroups) {
        // Each part group gets a base group of its own, so pasted groups neither merge with each
        // other nor with groups already on the base. Without a base the ids stay as they are.
        const unsigned nBaseGroup = m_pBaseMesh != nullptr ? m_pBaseMesh->AllocateGroupID() : nGroup;
        m_GroupMap.SetMapping(nGroup, nBaseGroup);
    }

    // 4. Working boundary, mirrored with the surface.
    m_WorkingBoundary = boundary;
    if (bFlip && !m_WorkingBoundary.m_vUVs.empty()) {
        Wm4::AxisAlignedBox2f box(m_WorkingBoundary.m_vUVs[0].X(), m_WorkingBoundary.m_vUVs[0].X(),
                                  m_WorkingBoundary.m_vUVs[0].Y(), m_WorkingBoundary.m_vUVs[0].Y());
        m_WorkingBoundary.GetUVBounds(box);
        const float cx = 0.5f * (box.Min[0] + box.Max[0]);
        for (Wm4::Vector2f& uv : m_WorkingBoundary.m_vUVs) {
            // Reflects u about the middle of the rim's box, which leaves the box in place. With u
            // from 0 to 4 the centre is 2, and u = 1 becomes 2 - (1 - 2) = 3. The reflection also
            // reverses the polygon's winding, which step 7 puts right.
            uv.X() = cx - (uv.X() - cx);
        }
        for (Wm4::Vector3f& n : m_WorkingBoundary.m_vNormals) {
            n.X() = -n.X();
        }
    }

    // 5. A point inside the rim's UV polygon.
    const Polygon2f rim(m_WorkingBoundary.m_vUVs);
    // Later the seed that tells the join mesher where the hole is. The box centre would not do,
    // because it can lie outside a concave rim.
    m_vInteriorPoint = rim.IsEmpty() ? Wm4::Vector2f::ZERO : rim.GetInteriorPoint();

    // 6. Rim normals onto the part mesh; the UV box and its centre.
    const size_t nRim = m_WorkingBoundary.m_vLoop.size();
    for (size_t i = 0; i < nRim; ++i) {
        const unsigned vID = m_WorkingBoundary.m_vLoop[i];
        // Loop, normals and UVs are parallel arrays indexed by rim position. A rim vertex with no
        // stored normal, or no longer in the mesh, keeps what it has.
        if (i < m_WorkingBoundary.m_vNormals.size() && m_PartMesh.IsVertex(vID)) {
            Wm4::Vector3f p;
            m_PartMesh.GetVertex(vID, p);
            m_PartMesh.SetVertex(vID, p, &m_WorkingBoundary.m_vNormals[i]);
        }
    }
    for (size_t i = 0; i < m_WorkingBoundary.m_vUVs.size(); ++i) {
        const Wm4::Vector2f& uv = m_WorkingBoundary.m_vUVs[i];
        // The first UV restarts the box, so no extent of an earlier part's rim survives in it.
        if (i == 0) {
            m_UVBox = Wm4::AxisAlignedBox2f(uv.X(), uv.X(), uv.Y(), uv.Y());
        }
        for (int k = 0; k < 2; ++k) {
            m_UVBox.Min[k] = std::min(m_UVBox.Min[k], uv[k]);
            m_UVBox.Max[k] = std::max(m_UVBox.Max[k], uv[k]);
        }
    }
    // The fixed point for all later UV scaling: region polygon, rim UVs and hole seed are scaled
    // about this same centre and so stay concentric.
    m_vUVCentre = Wm4::Vector2f(0.5f * (m_UVBox.Min[0] + m_UVBox.Max[0]), 0.5f * (m_UVBox.Min[1] + m_UVBox.Max[1]));

    // 7. The region polygon: counter-clockwise, 10 % larger than the rim.
    Polygon2f region(m_WorkingBoundary.m_vUVs);
    if (region.GetVertexCount() > 2 && region.IsClockwise()) {
        region.Reverse();
    }
    region.Scale(1.1f, 1.1f, m_vUVCentre);
    m_vRegionPolygon = region.GetVertices();

    // 8. The deformer.
    SetUpDeformer();

    // 9.
    m_fReferenceScale = m_fStoredReferenceScale;
    m_bPartSet = true;
    ClearMeshesValid();
}

void MeshPaste::SetUpDeformer()
{
    // The mesh, loop index and mode have to be in place before Encode, and the settings follow it.
    // Besides InitializePart, SetDeformType comes through here after it has renewed the part mesh.
    m_Deformer.SetMode(0);
    m_Deformer.SetMesh(&m_PartMesh);
    m_Deformer.m_nBoundaryLoop = m_WorkingBoundary.m_nLoopIndex;
    if (m_nDeformType == 1) {
        m_Deformer.SetMode(5);
        // m_bOptimize is overwritten in both branches, here to true and below from the boundary
        // type. A caller's own SetOptimize therefore holds only if it comes after SetPart, SetFlip
        // or SetDeformType.
        m_bOptimize = true;
    } else {
        // A part with exactly LargePartVertices vertices still gets mode 2; one more switches to
        // mode 4.
        m_Deformer.SetMode(m_PartMesh.GetVertexCount() > LargePartVertices ? 4 : 2);
        m_bOptimize = m_WorkingBoundary.m_nType == PartBoundary::Smooth;
    }
    m_Deformer.m_bApplyTwistOffsets = m_bOptimize;
    m_Deformer.Encode();
    HandSettingsToDeformer();
}

void MeshPaste::HandSettingsToDeformer()
{
    // The setters touch the deformer only once a part is set. Values given earlier are kept in
    // members and reach it here.
    m_Deformer.m_bApplyTwistOffsets = m_bOptimize;
    m_Deformer.m_fWeightExponent = m_fBend;
    // The bulge is given in degrees and the deformer takes radians: 90 becomes about 1.571.
    m_Deformer.SetTwistAngle(m_fBulge * kPi / 180.0f);
    m_Deformer.SetInteriorScale(m_fScale);
    m_Deformer.SetScaleBlend(m_fScaleFalloff);
    for (int k = 0; k < 3; ++k) {
        m_Deformer.m_vRotationAngles[k] = m_vDeformerValues[k];
    }
    // The exponent and the angles are written straight into fields, so the weights have to be
    // marked stale by hand. SetBend and SetDeformerValues do the same.
    m_Deformer.InvalidateWeights(true);
}

// ---- Settings -------------------------------------------------------------------------------

void MeshPaste::SetOptimize(bool bOptimize)
{
    m_bOptimize = bOptimize;
    m_Deformer.m_bApplyTwistOffsets = bOptimize;
    // The optimisation pass runs inside JoinPart, so a change has to repeat the join and not just
    // the deformation.
    ClearMeshesValid();
}

void MeshPaste::SetTweakRadius(float fRadius)
{
    m_fTweakRadius = fRadius;
    // The radius scales the region polygon, so the region itself may change.
    ClearMeshesValid();
}

void MeshPaste::SetOffset(float fOffset)
{
    m_fOffset = fOffset;
    // The offset only moves the rim targets, which Validate sets anew on each run; region and join
    // can stay.
    m_bResultValid = false;
}

void MeshPaste::SetDeformType(int nType)
{
    m_nDeformType = nType;
    if (m_bPartSet) {
        // The part mesh starts again from the working surface; groups and rim data stay.
        m_Deformer.SetMode(0);
        m_Deformer.SetMesh(nullptr);
        m_PartMesh.Copy(*m_pWorkingPart->GetMesh(), false);
        // The fresh copy has lost the rim normals that InitializePart wrote, so they are put back
        // before the deformer encodes the mesh. The rim UVs at map scale return with the next
        // FindPasteRegion.
        for (size_t i = 0; i < m_WorkingBoundary.m_vLoop.size() && i < m_WorkingBoundary.m_vNormals.size(); ++i) {
            const unsigned vID = m_WorkingBoundary.m_vLoop[i];
            if (m_PartMesh.IsVertex(vID)) {
                Wm4::Vector3f p;
                m_PartMesh.GetVertex(vID, p);
                m_PartMesh.SetVertex(vID, p, &m_WorkingBoundary.m_vNormals[i]);
            }
        }
        SetUpDeformer();
    }
    ClearMeshesValid();
}

void MeshPaste::SetSmoothRadius(float fRadius)
{
    m_fSmoothRadius = fRadius;
    m_bResultValid = false;
    // The band depends on the radius, so it has to be selected again. Clearing band mode makes
    // ValidateSmoothROI rebuild it, while the join is kept.
    m_bBandMode = false;
}

void MeshPaste::SetBend(float fBend)
{
    m_fBend = fBend;
    if (m_bPartSet) {
        m_Deformer.m_fWeightExponent = fBend;
        m_Deformer.InvalidateWeights(true);
    }
    m_bResultValid = false;
}

void MeshPaste::SetBulge(float fBulge)
{
    m_fBulge = fBulge;
    if (m_bPartSet) {
        m_Deformer.SetTwistAngle(fBulge * kPi / 180.0f);
    }
    m_bResultValid = false;
}

void MeshPaste::SetScale(float fScale)
{
    m_fScale = fScale;
    if (m_bPartSet) {
        m_Deformer.SetInteriorScale(fScale);
    }
    m_bResultValid = false;
}

void MeshPaste::SetScaleFalloff(float fFalloff)
{
    m_fScaleFalloff = fFalloff;
    if (m_bPartSet) {
        m_Deformer.SetScaleBlend(fFalloff);
    }
    m_bResultValid = false;
}

void MeshPaste::SetFlip(bool bFlip)
{
    if (bFlip == m_bFlip) {
        return;
    }
    m_bFlip = bFlip;
    // With no kept triangles there is nothing to mirror yet; the flag is stored and SetPart
    // applies it when a part arrives.
    if (m_pKeptPart->GetMesh()->GetTriangleCount() > 0) {
        InitializePart(*m_pKeptPart, m_KeptBoundary, m_bFlip);
    }
    ClearMeshesValid();
}

void MeshPaste::SetDeformerValues(float a, float b, float c)
{
    m_vDeformerValues[0] = a;
    m_vDeformerValues[1] = b;
    m_vDeformerValues[2] = c;
    if (m_bPartSet) {
        for (int k = 0; k < 3; ++k) {
            m_Deformer.m_vRotationAngles[k] = m_vDeformerValues[k];
        }
        m_Deformer.InvalidateWeights(true);
    }
    m_bResultValid = false;
}

void MeshPaste::SetReferenceScale(float fScale)
{
    // Both copies are set because InitializePart restores the working one from the stored one.
    // Passing FLT_MAX returns to taking the scale from the map.
    m_fReferenceScale = fScale;
    m_fStoredReferenceScale = fScale;
    ClearMeshesValid();
}

void MeshPaste::SetLightOptimization(bool bLight)
{
    // ClearMeshesValid switches light optimisation off, so it has to run before the new value is
    // stored.
    ClearMeshesValid();
    m_bLightOptimization = bLight;
}

void MeshPaste::Invalidate(bool bPlacementChanged)
{
    // For changes made outside this object. A moved placement repeats region and join; otherwise
    // only the deformation runs again. Unlike ClearMeshesValid, this leaves light optimisation as
    // it is.
    m_bResultValid = false;
    if (bPlacementChanged) {
        m_bMeshesValid = false;
    }
}

// ---- The paste region -----------------------------------------------------------------------

void MeshPaste::AddToRegion(unsigned tID, bool& bUVExpandOK)
{
    // Bits, set and box describe the same triangles and have to change together.
    m_RegionBits.Set(tID);
    m_RegionSet.insert(tID);
    GrowBoxByTriangle(m_RegionBox, *m_pBaseMesh, tID);
    const unsigned* pCorners = m_pBaseMesh->GetTriangle(tID);
    for (int k = 0; k < 3; ++k) {
        Wm4::Vector2f uv;
        // These triangles were not picked by the UV polygon, so the map may have no UV at their
        // corners. The flag is only ever lowered, and a single missing UV makes FindPasteRegion
        // reject the region.
        if (!m_pExpMap->GetVertexUV(pCorners[k], uv, true)) {
            bUVExpandOK = false;
        }
    }
}

void MeshPaste::CloseRegion(bool& bUVExpandOK)
{
    // Fills holes in the region. The outside triangles touching its boundary are split into
    // connected pieces: the largest counts as the real surroundings and the rest are absorbed.
    // Filling one ring can leave a smaller hole behind it, hence the second pass; a hole that
    // outlasts both is caught by the loop count in step 8.
    for (int nPass = 0; nPass < 2; ++nPass) {
        lgASSERT(std::all_of(m_RegionSet.begin(), m_RegionSet.end(), [this](unsigned t) {
            return m_pBaseMesh->GetTriangleSecondaryGroup(t) == kInvalid;
        }));
        std::vector<MeshUtils::ROIBoundaryLoop> vLoops;
        MeshUtils::FindROIBoundaryLoops(*m_pBaseMesh, m_RegionSet, vLoops);

        // The outside ring: the triangles around the loop vertices that are not in the region.
        std::set<unsigned> ring;
        for (const MeshUtils::ROIBoundaryLoop& loop : vLoops) {
            std::set<unsigned> vertices(loop.vLoop.begin(), loop.vLoop.end());
            std::set<unsigned> around;
            MeshIndexUtil::VerticesToTriangles(*m_pBaseMesh, vertices, around);
            for (unsigned tID : around) {
                if (!m_RegionBits.Get(tID)) {
                    ring.insert(tID);
                }
            }
        }
        if (ring.empty()) {
            continue;
        }
        std::vector<std::vector<unsigned>> vComponents;
        MeshUtils::GetConnectedComponents(*m_pBaseMesh, ring, vComponents);
        // One connected piece means the surroundings hang together, so there is no island to
        // absorb.
        if (vComponents.size() <= 1) {
            break;
        }
        size_t nLargest = 0;
        for (size_t i = 1; i < vComponents.size(); ++i) {
            // On equal sizes the earlier piece stays outside. With pieces of 40, 6 and 6
            // triangles, the 40 remain and the 12 others join the region.
            if (vComponents[i].size() > vComponents[nLargest].size()) {
                nLargest = i;
            }
        }
        DebugPrintf("Found %d components, %d is largest (=%d)\n", static_cast<int>(vComponents.size()),
                    static_cast<int>(nLargest), static_cast<int>(vComponents[nLargest].size()));
        for (size_t i = 0; i < vComponents.size(); ++i) {
            if (i == nLargest) {
                continue;
            }
            for (unsigned tID : vComponents[i]) {
                // Triangles with a secondary group never enter the region, which the assertion
                // above relies on. A hole containing them can therefore stay open.
                if (m_pBaseMesh->GetTriangleSecondaryGroup(tID) == kInvalid) {
                    AddToRegion(tID, bUVExpandOK);
                }
            }
        }
    }
}

bool MeshPaste::FindPasteRegion()
{
    // 1. Scale.
    const float r = m_pExpMap->GetMaxDistance();
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    // The size becomes a divisor and a reference below.
    if (!(r > 0.0f) || !std::isfinite(r)) {
        return false;
    }
    if (m_fReferenceScale == kUnsetScale) {
        m_fReferenceScale = r;
    }
    // Keeps the part's size tied to the map: with a reference of 2, a map grown to 3 gives 1.5 and
    // the rim is laid out half as large again.
    m_fScaleRatio = r / m_fReferenceScale;

    // The map's UVs, in the operator's own set.
    m_MapUVs.Initialize(*m_pBaseMesh);
    m_pExpMap->StoreUVsInMap(m_MapUVs);

    // 2. The region polygon in map UVs.
    Polygon2f polygon(m_vRegionPolygon);
    // The polygon already carries the 10 % margin. At ratio 1.5 and tweak radius 1, a rim point 2
    // from the centre lies at 3.0 and its region point at 3.3, which leaves room for join
    // triangles between them.
    const float fFactor = m_fScaleRatio * m_fTweakRadius;
    polygon.Scale(fFactor, fFactor, m_vUVCentre);
    m_vScaledPolygon = polygon.GetVertices();

    // 3. Mask.
    if (m_vScaledPolygon.size() < 3 ||
        !m_Mask.InitializeFromUVPolygon(m_pBaseMesh, &m_MapUVs, m_vScaledPolygon, false, true) ||
        m_Mask.GetShownTriangleCount() == 0) {
        return false;
    }

    // 4. Region: the marked outside triangles.
    m_RegionBits = BitSet(m_pBaseMesh->GetMaxTriangleID());
    m_RegionSet.clear();
    m_RegionBox = EmptyBox3();
    for (auto it = m_pBaseMesh->BeginTriangles(), itEnd = m_pBaseMesh->EndTriangles(); it != itEnd; ++it) {
        const unsigned tID = *it;
        // Only triangles without a secondary group are taken, although the mask may show others.
        if (m_Mask.IsTriangle(tID) && m_pBaseMesh->GetTriangleSecondaryGroup(tID) == kInvalid) {
            m_RegionBits.Set(tID);
            m_RegionSet.insert(tID);
            GrowBoxByTriangle(m_RegionBox, *m_pBaseMesh, tID);
        }
    }
    if (m_RegionSet.empty()) {
        return false;
    }

    // 5. One ring of outside triangles.
    bool bUVExpandOK = true;
    IsOutsideTriangle outside(m_pBaseMesh);
    std::vector<unsigned> vAdded;
    // The expansion grows a copy, because the additions have to go through AddToRegion to reach
    // the bits, the box and the UV check as well.
    std::set<unsigned> grown = m_RegionSet;
    MeshIndexUtil::ExpandByOneRings(*m_pBaseMesh, grown, &outside, &vAdded);
    for (unsigned tID : vAdded) {
        AddToRegion(tID, bUVExpandOK);
    }

    // 6. Islands.
    CloseRegion(bUVExpandOK);
    std::vector<MeshUtils::ROIBoundaryLoop> vLoops;
    MeshUtils::FindROIBoundaryLoops(*m_pBaseMesh, m_RegionSet, vLoops);

    // 7. The map's UVs again, now with those estimated for the added triangles.
    m_MapUVs.Clear();
    m_pExpMap->StoreUVsInMap(m_MapUVs);

    // 8. One manifold loop with every UV found.
    if (vLoops.size() != 1 || !vLoops[0].bManifold || !bUVExpandOK) {
        DebugPrintf("[MeshPaste::ValidateMeshes] one-ring expansion failed   bUVExpandOK=%s   vROILoops.size()=%d  "
                    "bLoop0Manifold=%s\n",
                    bUVExpandOK ? "true" : "false", static_cast<int>(vLoops.size()),
                    vLoops.empty() ? "xxx" : (vLoops[0].bManifold ? "true" : "false"));
        // Callers get an empty mesh in this case, while the earlier failures leave the null that
        // ValidateMeshes stored.
        m_EmptyMesh.Clear(false);
        m_pResultMesh = &m_EmptyMesh;
        return false;
    }

    // 9. The region as a mesh of its own, with map UVs in its set 0.
    MeshUtils::GetSubMesh(*m_pBaseMesh, m_RegionMesh, m_RegionBits, &m_RegionVertexMap, nullptr, false);
    if (!m_RegionMesh.HasUVSet(0)) {
        m_RegionMesh.AppendUVSet();
    }
    m_RegionMesh.InitializeUVSet(0);
    for (auto it = m_RegionMesh.BeginVertices(), itEnd = m_RegionMesh.EndVertices(); it != itEnd; ++it) {
        Wm4::Vector2f uv;
        // m_RegionVertexMap leads from region ids back to base ids, under which the map's UVs are
        // stored. Vertices without a UV stay unset.
        if (m_MapUVs.GetUV(m_RegionVertexMap.GetOld(*it), uv)) {
            m_RegionMesh.SetUV(*it, 0, uv);
        }
    }
    m_RegionGroups.clear();
    for (auto it = m_RegionMesh.BeginTriangles(), itEnd = m_RegionMesh.EndTriangles(); it != itEnd; ++it) {
        m_RegionGroups.insert(m_RegionMesh.GetTriangleGroup(*it));
    }

    // 10. The part's rim UVs at the map's scale.
    if (!m_PartMesh.HasUVSet(0)) {
        // An existing UV set is not initialised again, so its interior UVs survive and only the
        // rim is overwritten below.
        m_PartMesh.AppendUVSet();
        m_PartMesh.InitializeUVSet(0);
    }
    for (size_t i = 0; i < m_WorkingBoundary.m_vLoop.size() && i < m_WorkingBoundary.m_vUVs.size(); ++i) {
        // Starts from the stored boundary UVs and not from those in the mesh, so repeated runs do
        // not compound the ratio. With centre (1, 1) and ratio 1.5, the point (2, 1) goes to (2.5,
        // 1).
        const Wm4::Vector2f uv = m_vUVCentre + (m_WorkingBoundary.m_vUVs[i] - m_vUVCentre) * m_fScaleRatio;
        m_PartMesh.SetUVAndGrow(m_WorkingBoundary.m_vLoop[i], 0, uv);
    }
    return true;
}

// ---- Join ---------------------------------------------------------------------------------

bool MeshPaste::JoinPart()
{
    // The times printed in this method all count from here, so each includes the steps before it.
    const auto start = std::chrono::steady_clock::now();

    // 11. Projector over the map's UVs.
    std::vector<unsigned> vVertices;
    std::vector<Wm4::Vector2f> vUVs;
    m_pExpMap->GetUVs(vVertices, vUVs);
    m_Projector.SetData(m_pBaseMesh, vVertices, vUVs);
    if (!m_Projector.Build()) {
        return false;
    }
    DebugPrintf("  MeshCurrentUVs time was %f\n", Seconds(start));

    // 12. Join mesher set-up.
    UVJoinMesher& join = *m_pJoinMesher;
    if (!join.SetRegionMesh(&m_RegionMesh)) {
        return false;
    }
    join.SetPasteLoop(m_WorkingBoundary.m_nLoopIndex);
    join.SetPasteMesh(&m_PartMesh);
    // The identity transform, because FindPasteRegion has already written the rim UVs at the map's
    // scale; a scale here would be applied twice. The seed point below gets the ratio by hand for
    // the same reason.
    join.SetUVTransform(1.0f, Wm4::Vector2f::ZERO);
    join.SetProjector(&m_Projector);
    join.SetHoleSeedPoint(m_vUVCentre + (m_vInteriorPoint - m_vUVCentre) * m_fScaleRatio);

    // 13. Join.
    if (!join.Compute()) {
        // When no triangles are left the result is an empty mesh; any other failure leaves it
        // null.
        if (join.GetStatus() == UVJoinMesher::NoTrianglesLeft) {
            m_EmptyMesh.Clear(false);
            m_pResultMesh = &m_EmptyMesh;
        }
        return false;
    }
    DebugPrintf("  Join Meshing time was %f\n", Seconds(start));

    // 14. Rim positions and normals in the merged mesh.
    const VFTriangleMesh& merged = join.GetJoinedMesh();
    const std::vector<uint32_t>& vLoop = m_WorkingBoundary.m_vLoop;
    std::vector<unsigned> vRimMerged(vLoop.size(), kInvalid);
    std::vector<Wm4::Vector3f> vRimPositions(vLoop.size()), vRimNormals(vLoop.size());
    for (size_t i = 0; i < vLoop.size(); ++i) {
        vRimMerged[i] = join.GetLoopVertexMap().GetNew(vLoop[i]);
        // Each rim vertex needs a target for the deformer, so a single one lost in the join fails
        // the whole paste.
        if (vRimMerged[i] == kInvalid || !merged.IsVertex(vRimMerged[i])) {
            return false;
        }
        merged.GetVertex(vRimMerged[i], vRimPositions[i], &vRimNormals[i]);
    }

    // 15. Deformer frame and scale.
    m_Deformer.SetReferenceFrame(m_pExpMap->GetSeedFrame());
    m_Deformer.SetScale(m_fScaleRatio);

    // 16. Rim targets with the join triangles around each rim vertex.
    const BitSet& pasted = join.GetPastedTriangles();
    std::vector<unsigned> vDeformerIDs(vLoop.size(), kInvalid);
    for (size_t i = 0; i < vLoop.size(); ++i) {
        IBoundaryDeformer::ExtraTriangles vExtra;
        std::set<unsigned> around;
        MeshIndexUtil::VerticesToTriangles(merged, std::set<unsigned>{vRimMerged[i]}, around);
        for (unsigned tID : around) {
            // Only triangles on the base side of the rim are collected. If six meet at a rim
            // vertex and three were pasted, vExtra gets the other three. The size test guards ids
            // beyond the end of the bit set.
            if (tID < pasted.size() && pasted.Get(tID)) {
                continue;
            }
            Wm4::Vector3f vTri[3];
            merged.GetTriVertices(tID, vTri);
            vExtra.push_back({vTri[0], vTri[1], vTri[2]});
        }
        vDeformerIDs[i] = m_Deformer.MapBoundaryVertex(vLoop[i]);
        if (vDeformerIDs[i] == kInvalid) {
            return false;
        }
        m_Deformer.SetBoundaryVertexFrame(vDeformerIDs[i], vRimPositions[i], vRimNormals[i], &vExtra);
    }

    // 17. The rim frames the deformer keeps.
    m_vRimFrames.assign(vLoop.size(), Frame3f());
    for (size_t i = 0; i < vLoop.size(); ++i) {
        // Read after the targets are set and before an offset is applied. ApplyBoundaryOffset
        // starts from these frames each time, so offsets do not add up.
        const Frame3f* pFrame = m_Deformer.GetVertexFrame(vDeformerIDs[i]);
        if (pFrame != nullptr) {
            m_vRimFrames[i] = *pFrame;
        }
    }

    // 18. Optimisation pass.
    if (m_bOptimize) {
        const bool bLight = m_bLightOptimization;
        // Deform type 1 passes false whatever the light setting; for other types the light setting
        // alone decides. It also selects the second argument.
        const bool bFlag = m_nDeformType == 1 ? false : !bLight;
        m_Deformer.ReconstructWithFrameOpt(bFlag, bLight ? 0.2f : 0.3f);
        DebugPrintf("  Cleanup and Decoding time was %f\n", Seconds(start));
    }

    // 19. Face groups of the merged mesh.
    AssignMergedGroups();
    return true;
}

void MeshPaste::AssignMergedGroups()
{
    UVJoinMesher& join = *m_pJoinMesher;
    VFTriangleMesh& merged = join.GetJoinedMesh();
    const BitSet& pasted = join.GetPastedTriangles();
    // A region with one group passes it on directly and spares a nearest-point search for each
    // join triangle.
    const unsigned nRegionGroup = m_RegionGroups.size() == 1 ? *m_RegionGroups.begin() : kInvalid;
    IMeshOctree* pOctree = m_pBaseSurface != nullptr ? &m_pBaseSurface->GetOctree() : nullptr;
    std::vector<unsigned> vTriangles;
    // The ids are gathered first, so the groups are not changed while the mesh is being iterated.
    for (auto it = merged.BeginTriangles(), itEnd = merged.EndTriangles(); it != itEnd; ++it) {
        vTriangles.push_back(*it);
    }
    for (unsigned tID : vTriangles) {
        // Stays 0 when no source applies, for instance if the nearest-point search finds nothing.
        unsigned nGroup = 0;
        const unsigned tPart = join.GetPasteTriangleMap().GetOld(tID);
        // Pasted triangles trace back to their part triangle and take its renumbered group. All
        // others belong to the base side and take the region's single group or that of the nearest
        // base triangle.
        if (tID < pasted.size() && pasted.Get(tID) && tPart != kInvalid && m_PartMesh.IsTriangle(tPart)) {
            nGroup = m_GroupMap.GetNew(m_PartMesh.GetTriangleGroup(tPart));
            if (nGroup == kInvalid) {
                nGroup = m_nFallbackGroup;
            }
        } else if (nRegionGroup != kInvalid) {
            nGroup = nRegionGroup;
        } else if (pOctree != nullptr) {
            Wm4::Vector3f vTri[3];
            merged.GetTriVertices(tID, vTri);
            // Join triangles have no counterpart on the base, so their group is looked up by
            // position, from the centroid.
            const Wm4::Vector3f vCentroid = (vTri[0] + vTri[1] + vTri[2]) / 3.0f;
            Wm4::Vector3f vNearest;
            unsigned tNearest = kInvalid;
            if (pOctree->FindNearestPoint(vCentroid, vNearest, tNearest) && m_pBaseMesh->IsTriangle(tNearest)) {
                nGroup = m_pBaseMesh->GetTriangleGroup(tNearest);
            }
        }
        merged.SetTriangleGroup(tID, nGroup);
    }
}

bool MeshPaste::ValidateMeshes()
{
    if (m_bMeshesValid) {
        return true;
    }
    // Everything derived is dropped first, so a failure below cannot leave a band or result
    // pointer from an earlier placement.
    m_bResultValid = false;
    m_bBandMode = false;
    m_pResultMesh = nullptr;
    if (m_pBaseMesh == nullptr || m_pExpMap == nullptr || !m_bPartSet) {
        return false;
    }
    DebugPrintf("[MeshPaste] ValidateMeshes start\n");
    const auto start = std::chrono::steady_clock::now();
    // The order matters: JoinPart uses the region mesh, scale ratio and rim UVs that
    // FindPasteRegion prepares, and is skipped if that fails.
    if (!FindPasteRegion() || !JoinPart()) {
        return false;
    }
    // 20.
    m_pResultMesh = &m_pJoinMesher->GetJoinedMesh();
    m_bMeshesValid = true;
    m_bBandMode = false;
    DebugPrintf("[MeshPaste] ValidateMeshes time was %f\n", Seconds(start));
    return true;
}

// ---- Deformation and band -------------------------------------------------------------------

void MeshPaste::ApplyBoundaryOffset()
{
    // The offset is a fraction of the base's size: 0.02 on a base 50 units across moves the rim by
    // 1 unit.
    const float d = m_fOffset * m_fBaseSize;
    const Wm4::Vector3f vUp = m_pExpMap != nullptr ? m_pExpMap->GetSeedFrame().GetZAxis() : Wm4::Vector3f::UNIT_Z;
    const std::vector<uint32_t>& vLoop = m_WorkingBoundary.m_vLoop;
    for (size_t i = 0; i < vLoop.size() && i < m_vRimFrames.size(); ++i) {
        const unsigned vID = m_Deformer.MapBoundaryVertex(vLoop[i]);
        // The whole rim moves along one direction, the Z axis of the map's seed frame, so it keeps
        // its shape. Normals are passed on unchanged.
        const Wm4::Vector3f p = m_vRimFrames[i].GetOrigin() + vUp * d;
        m_Deformer.SetBoundaryVertexFrame(vID, p, m_vRimFrames[i].GetZAxis(), nullptr);
    }
}

void MeshPaste::ValidateSmoothROI()
{
    // Band mode doubles as the cache flag: a finished band is kept until the radius, base or join
    // changes. Without a valid join there is nothing to append.
    if (m_bBandMode || !m_bMeshesValid) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();

    // 1-2. The triangles within the smooth radius of the region, grown by two rings.
    SurfaceAreaSelection selection;
    selection.SetMesh(m_pBaseMesh, m_pBasePolygons, &m_pBaseSurface->GetOctree());
    selection.Select(m_RegionSet, 0);
    selection.GrowByOneRings(2);
    selection.ResetGeodesicDistances();
    selection.SelectWithinDistance(m_fSmoothRadius, true, true);

    // 3. The band: selected and not in the region.
    m_BandBits = BitSet(m_pBaseMesh->GetMaxTriangleID());
    // Starts from the region's box, so the bounds cover everything that band mode replaces.
    m_BandBox = m_RegionBox;
    for (unsigned tID : selection.GetSelectionSet()) {
        // Region triangles are left out because the merged mesh takes their place in step 6.
        if (tID < m_BandBits.size() && !m_RegionBits.Get(tID) && m_pBaseMesh->IsTriangle(tID)) {
            m_BandBits.Set(tID);
            GrowBoxByTriangle(m_BandBox, *m_pBaseMesh, tID);
        }
    }

    // 4. Band mesh and polygons, with the map's UVs.
    IDMap bandTriangleMap;
    MeshUtils::GetSubMesh(*m_pBaseMesh, m_BandMesh, m_BandBits, &m_BandVertexMap, &bandTriangleMap, false);
    if (m_pBasePolygons != nullptr) {
        m_BandPolygons.CopyWithMaps(*m_pBasePolygons, bandTriangleMap, &m_BandVertexMap);
    } else {
        m_BandPolygons.Clear();
    }
    if (!m_BandMesh.HasUVSet(0)) {
        m_BandMesh.AppendUVSet();
    }
    m_BandMesh.InitializeUVSet(0);
    for (auto it = m_BandMesh.BeginVertices(), itEnd = m_BandMesh.EndVertices(); it != itEnd; ++it) {
        Wm4::Vector2f uv;
        if (m_MapUVs.GetUV(m_BandVertexMap.GetOld(*it), uv)) {
            m_BandMesh.SetUV(*it, 0, uv);
        }
    }

    // 5. A vertex on the band's outer rim.
    m_nBandOuterVertex = kInvalid;
    for (auto it = m_BandMesh.BeginVertices(), itEnd = m_BandMesh.EndVertices(); it != itEnd; ++it) {
        // The band also borders on the region, and those vertices are found in m_RegionVertexMap;
        // a boundary vertex missing there lies on the outer side. This has to precede the append,
        // while each band id still has an entry in m_BandVertexMap. If none is found the id stays
        // invalid.
        if (m_BandMesh.IsBoundaryVertex(*it) && m_RegionVertexMap.GetNew(m_BandVertexMap.GetOld(*it)) == kInvalid) {
            m_nBandOuterVertex = *it;
            break;
        }
    }

    // 6. The merged mesh appended, sharing the region's rim with the band.
    UVJoinMesher& join = *m_pJoinMesher;
    const VFTriangleMesh& merged = join.GetJoinedMesh();
    const unsigned nMergedVertices = merged.GetMaxVertexID();
    IDMap preset(IDMap::Sparse);
    preset.Initialize(nMergedVertices, m_BandMesh.GetMaxVertexID() + nMergedVertices);
    for (auto it = m_RegionMesh.BeginVertices(), itEnd = m_RegionMesh.EndVertices(); it != itEnd; ++it) {
        // Two chains start at each region vertex, one to the merged mesh and one through the base
        // id to the band. Where both succeed the vertex lies on the shared rim. If region vertex 5
        // is merged vertex 3, and its base vertex 120 is band vertex 8, the preset sends 3 to 8
        // and the append reuses that vertex instead of doubling it.
        const unsigned vMerged = join.GetRegionVertexMap().GetNew(*it);
        const unsigned vBand = m_BandVertexMap.GetNew(m_RegionVertexMap.GetOld(*it));
        if (vMerged != kInvalid && vBand != kInvalid) {
            preset.SetMapping(vMerged, vBand);
        }
    }
    IDMap appendVertexMap;
    IDMap sameGroups(IDMap::Shift), sameGroups2(IDMap::Shift);
    m_BandMesh.InsertMeshAtIDs(merged, appendVertexMap, &m_BandMergedTriangleMap, &preset, &sameGroups, &sameGroups2,
                               false);
    m_PartToBandMap = IDMap(IDMap::Sparse);
    m_PartToBandMap.Initialize(m_PartMesh.GetMaxVertexID(), m_BandMesh.GetMaxVertexID());
    for (auto it = m_PartMesh.BeginVertices(), itEnd = m_PartMesh.EndVertices(); it != itEnd; ++it) {
        // Joins the paste and append maps into one direct map, which lets later solves copy
        // deformed part vertices into the band without going through the merged mesh.
        const unsigned vBand = Through(join.GetPasteVertexMap(), appendVertexMap, *it);
        if (vBand != kInvalid) {
            m_PartToBandMap.SetMapping(*it, vBand);
        }
    }
    IDMap partToBandTriangles(IDMap::Sparse);
    partToBandTriangles.Initialize(m_PartMesh.GetMaxTriangleID(), m_BandMesh.GetMaxTriangleID());
    for (auto it = m_PartMesh.BeginTriangles(), itEnd = m_PartMesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned tBand = Through(join.GetPasteTriangleMap(), m_BandMergedTriangleMap, *it);
        if (tBand != kInvalid) {
            partToBandTriangles.SetMapping(*it, tBand);
        }
    }
    m_BandPolygons.AppendWithMaps(m_PartPolygons, m_PartToBandMap, partToBandTriangles, nullptr);

    // 7. What a band-mode commit replaces.
    m_BandBits.OrWith(m_RegionBits);

    // 8.
    DebugPrintf("[MeshPaste] ValidateSmoothROI time was %f\n", Seconds(start));
    // Constraints made for an earlier band refer to its vertex ids, so they must be built anew.
    m_bBandConstraintsSet = false;
    m_bBandMode = true;
}

void MeshPaste::SetupSmoothingConstraints()
{
    if (m_bBandConstraintsSet || !m_bBandMode) {
        return;
    }
    // 1. The deformed part in the band.
    m_Deformer.Reconstruct();
    // Runs once per band, so that the band mesh is complete before the solver is attached.
    // SolveBand repeats this copy for later deformations.
    for (auto it = m_PartMesh.BeginVertices(), itEnd = m_PartMesh.EndVertices(); it != itEnd; ++it) {
        const unsigned vBand = m_PartToBandMap.GetNew(*it);
        if (vBand != kInvalid && m_BandMesh.IsVertex(vBand)) {
            Wm4::Vector3f p, n;
            m_PartMesh.GetVertex(*it, p, &n);
            m_BandMesh.SetVertex(vBand, p, &n);
        }
    }

    // 2. Rim, everything outside it, and three rings inside.
    MeshSelection selection(&m_BandMesh);
    for (uint32_t vPart : m_WorkingBoundary.m_vLoop) {
        const unsigned vBand = m_PartToBandMap.GetNew(vPart);
        if (vBand != kInvalid) {
            selection.SelectVertex(vBand);
        }
    }
    // Without an outer vertex only the rim serves as the starting selection.
    if (m_nBandOuterVertex != kInvalid) {
        selection.SelectConnectedVertices(m_nBandOuterVertex);
    }
    selection.GrowVertices(true, 3);

    // 3.
    m_vFixedVertices.assign(selection.m_GrownVertices.begin(), selection.m_GrownVertices.end());
    m_vFreeVertices.assign(selection.m_SelectedVertices.begin(), selection.m_SelectedVertices.end());

    // 4.
    m_ThinPlate.SetMesh(&m_BandMesh);
    m_ThinPlate.SetROI(m_vFreeVertices);
    m_ThinPlate.ConstrainBoundaryRings(10.0f, 3, true);
    m_bBandConstraintsSet = true;
}

bool MeshPaste::SolveBand()
{
    // Brings the latest deformation into the band. The constraint positions below are read from
    // the band mesh, so they have to come after this copy.
    for (auto it = m_PartMesh.BeginVertices(), itEnd = m_PartMesh.EndVertices(); it != itEnd; ++it) {
        const unsigned vBand = m_PartToBandMap.GetNew(*it);
        if (vBand != kInvalid && m_BandMesh.IsVertex(vBand)) {
            Wm4::Vector3f p, n;
            m_PartMesh.GetVertex(*it, p, &n);
            m_BandMesh.SetVertex(vBand, p, &n);
        }
    }
    for (unsigned vID : m_vFixedVertices) {
        if (m_BandMesh.IsVertex(vID)) {
            m_ThinPlate.SetConstraintPosition(vID, m_BandMesh.GetVertexRef(vID));
        }
    }
    try {
        return m_ThinPlate.Solve();
    } catch (const BreakToDebugger&) {
        return false;
    }
}

bool MeshPaste::Validate()
{
    if (m_bResultValid) {
        return true;
    }
    if (!ValidateMeshes()) {
        return false;
    }
    // The band is selected and constrained before the offset is applied. That works because
    // SolveBand refreshes the positions afterwards, so an offset change needs no new constraints.
    const bool bBand = m_fSmoothRadius > 0.0f;
    if (bBand) {
        ValidateSmoothROI();
        SetupSmoothingConstraints();
    }
    // The rim targets follow the offset, and go back onto the surface at 0.
    ApplyBoundaryOffset();
    // Has to follow the rim targets and precede the update of the joined mesh, which takes over
    // the deformed positions.
    m_Deformer.Reconstruct();
    m_pJoinMesher->UpdatePastePositions(true);
    if (bBand && !SolveBand()) {
        // The result stays marked invalid, so the next query tries the solve again while the join
        // and the band are reused.
        return false;
    }
    m_bResultValid = true;
    return true;
}

// ---- Results --------------------------------------------------------------------------------

int MeshPaste::GetStatus()
{
    // Asking for the status does the full computation if anything is stale.
    return Validate() ? StatusValid : StatusInvalid;
}

const VFTriangleMesh* MeshPaste::GetResultMesh(bool* pbValid)
{
    const bool bValid = Validate();
    if (pbValid != nullptr) {
        *pbValid = bValid;
    }
    // The band mesh is handed out only after a successful solve. Otherwise the caller gets the
    // joined mesh, an empty mesh or null, depending on how far the work came, so pbValid should be
    // consulted.
    if (bValid && m_bBandMode) {
        return &m_BandMesh;
    }
    return m_pResultMesh;
}

const BitSet& MeshPaste::GetReplacedTriangles()
{
    // Success is not reported here; GetStatus or GetResultMesh tells whether these bits belong to
    // a valid result. The reference is to a member that a later validation rewrites.
    Validate();
    return m_bBandMode ? m_BandBits : m_RegionBits;
}

Wm4::AxisAlignedBox3f MeshPaste::GetRegionBounds()
{
    // The box encloses the base triangles to be replaced, not the pasted geometry, which may reach
    // beyond it.
    Validate();
    return m_bBandMode ? m_BandBox : m_RegionBox;
}

}  // namespace xgm
