/*
 * Fills a connected region of a surface with a new patch mesh and bends that patch to meet the
 * surrounding surface. Choosing a region copies it into a cut mesh, generates a fill from it,
 * pairs the fill's boundary loop with the base loop and prepares the deformer of the selected fill
 * type. Work is cached behind three flags, for the cut, the fill and the deformation: setters
 * clear what they outdate, and validation rebuilds only that. The loop pairing is the shared link,
 * with base vertex ids on one side and fill vertex ids on the other. The COILS deformer also
 * stores the scale and twist angle that the RotInvCoord type reads.
 */
#include "mesh_processing/HoleFiller.h"

#include <cmath>

#include "base/DebugAssert.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

namespace {

// The frame weight is used both when the constraints are first set and at every later update, so
// the balance between positions and orientations stays the same from solve to solve.
constexpr float RotInvPositionWeight = 10.0f;
constexpr float RotInvFrameWeight = 50.0f;
constexpr float TwistSearchSeconds = 1.0f;

// The tangent frame of a mesh vertex towards another, at the origin.
Frame3f LoopFrame(const VFTriangleMesh& mesh, unsigned vID, unsigned vToward)
{
    // With the origin at zero, two such frames differ in orientation only. Pointing the first axis
    // reference at the next loop vertex makes the frames of paired base and fill vertices
    // comparable.
    Wm4::Vector3f vAxis1, vAxis2, vNormal;
    mesh.GetVertexFrame(vID, vAxis1, vAxis2, vNormal, vToward);
    return Frame3f(Wm4::Vector3f::ZERO, vAxis1, vAxis2, vNormal);
}

}  // namespace

HoleFiller::HoleFiller()
    : m_pSurface(nullptr),
      m_pBaseMesh(nullptr),
      m_pBasePolygons(nullptr),
      m_nSeedVertex(IMesh::InvalidID),
      m_nFillSeed(IMesh::InvalidID),
      m_nCenterVertex(IMesh::InvalidID),
      m_eFillType(COILS),
      m_bFillValid(false),
      m_fScaleOffset(0.0f),
      m_bCutValid(false),
      m_bDeformed(false),
      m_CutStart(std::chrono::steady_clock::now())
{
}

HoleFiller::~HoleFiller() = default;

// ---------------------------------------------------------------------------
// Settings

void HoleFiller::SetSurface(GSurface* pSurface)
{
    // All three pointers come from the same surface and are replaced together. A null surface
    // leaves them null, and ValidateDeformer and SetCutRegion then return false.
    m_pSurface = pSurface;
    m_pBaseMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    m_pBasePolygons = pSurface != nullptr ? pSurface->GetPolygons() : nullptr;
    m_bFillValid = false;
    m_bDeformed = false;
}

// The seed is a base mesh vertex id that steers both the generation of the fill and the loop
// extraction for pairing, so a change discards the whole fill and not just its deformation.
void HoleFiller::SetSeedVertex(unsigned vID)
{
    m_nSeedVertex = vID;
    m_bFillValid = false;
    m_bDeformed = false;
}

void HoleFiller::SetFillType(HoleFillType eType)
{
    m_eFillType = eType;
    m_bFillValid = false;
    m_bDeformed = false;
    if (eType == RotInvCoord) {
        // The deformer's scale carries the offset; take it out with the offset
        // so that the scale read back stays the one last set.
        m_COILSDeformer.SetScale(m_COILSDeformer.m_fScale - m_fScaleOffset);
        m_fScaleOffset = 0.0f;
    }
}

// Returns the scale as the caller set it. For RotInvCoord with an offset of 1.2 and a set scale of
// 0.5, the deformer holds 1.7 and this returns 0.5; SetScale is the inverse.
float HoleFiller::GetScale() const
{
    const float fScale = m_COILSDeformer.m_fScale;
    return m_eFillType == RotInvCoord ? fScale - m_fScaleOffset : fScale;
}

void HoleFiller::SetScale(float fScale)
{
    // The fill mesh, the pairing and the offset do not depend on the set scale, so only the
    // deformation is marked stale and the next Validate solves again without regenerating.
    m_COILSDeformer.SetScale(m_eFillType == RotInvCoord ? fScale + m_fScaleOffset : fScale);
    m_bDeformed = false;
}

void HoleFiller::InvalidateDeformation()
{
    m_bDeformed = false;
}

// ---------------------------------------------------------------------------
// Computing

double HoleFiller::CutSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_CutStart).count();
}

bool HoleFiller::SetCutRegion(const std::set<unsigned>& triangles)
{
    DebugPrintf("  [Starting Cut]\n");
    m_CutStart = std::chrono::steady_clock::now();
    if (m_pBaseMesh == nullptr) {
        DebugPrintf("[HoleFiller::SetCutRegion] no surface\n");
        return false;
    }

    SurfaceAreaSelection selection;
    selection.SetMesh(m_pBaseMesh, m_pBasePolygons, &m_pSurface->GetOctree());
    selection.Select(triangles, 0);
    // A rejected selection returns before the cut triangles, the bit set and the cut flag are
    // touched, so the earlier cut stays in force.
    if (!selection.IsConnected(nullptr)) {
        DebugPrintf("[HoleFiller::SetCutRegion] selection is not connected\n");
        return false;
    }

    std::vector<unsigned> vTriangles;
    selection.GetTriangles(vTriangles, true);
    // A fill made for another region does not fit this one.
    if (vTriangles != m_vCutTriangles) {
        m_bFillValid = false;
        m_bDeformed = false;
    }
    m_vCutTriangles.swap(vTriangles);
    // The bit set is indexed by base triangle id and sized to the id range at this moment.
    // UpdateDeformation_COILS uses it to tell cut triangles from the surrounding ones.
    m_CutTriangleSet.Resize(m_pBaseMesh->GetMaxTriangleID());
    selection.GetSelectedTriangles(m_CutTriangleSet);

    // Returns at once when the same region is set again and its fill is still valid; otherwise the
    // whole fill is built here, inside this call.
    m_bCutValid = ValidateDeformer();
    if (!m_bCutValid)
        DebugPrintf("[HoleFiller::SetCutRegion] ValidateDeformer failed\n");
    return m_bCutValid;
}

bool HoleFiller::ExtractCutRegion()
{
    m_CutVertexMap.SetMode(IDMap::Dense);
    m_CutTriangleMap.SetMode(IDMap::Dense);
    m_CutVertexMap.Initialize(0, 0);
    m_CutTriangleMap.Initialize(0, 0);
    MeshUtils::GetSubMesh(*m_pBaseMesh, m_CutMesh, m_vCutTriangles, &m_CutVertexMap, &m_CutTriangleMap, false);
    if (m_pBasePolygons != nullptr)
        m_CutPolygons.CopyWithMaps(*m_pBasePolygons, m_CutTriangleMap, &m_CutVertexMap);
    else
        m_CutPolygons.Clear();

    // The caller's seed is never overwritten; the automatic choice lives in m_nFillSeed and is
    // made anew for each extraction. It needs exactly one boundary loop: with several, the seed
    // stays invalid. Loop entries are cut mesh ids, hence GetOld to get back to a base id.
    m_nFillSeed = m_nSeedVertex;
    if (m_nFillSeed == IMesh::InvalidID) {
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::GetMappedBoundaryLoops(*m_pBaseMesh, m_CutMesh, m_CutVertexMap, vLoops, IMesh::InvalidID);
        if (vLoops.size() == 1 && !vLoops[0].empty())
            m_nFillSeed = m_CutVertexMap.GetOld(vLoops[0][0]);
    }
    return m_CutMesh.GetTriangleCount() > 0;
}

bool HoleFiller::ValidateDeformer()
{
    if (m_bFillValid)
        return true;
    bool bResult = false;
    if (m_pBaseMesh != nullptr && !m_vCutTriangles.empty()) {
        switch (m_eFillType) {
            case COILS: bResult = MakeFill_COILS(); break;
            case RotInvCoord: bResult = MakeFill_RotInvCoord(); break;
            case Membrane: bResult = MakeFill_Membrane(); break;
            default: return false;
        }
    }
    // A failure leaves the flag false, so the next call tries the generation again. Clearing
    // m_bDeformed makes Validate run the deformation once more on the new fill.
    m_bFillValid = bResult;
    m_bDeformed = false;
    if (bResult)
        DebugPrintf("  Cut took %f in total\n", CutSeconds());
    return bResult;
}

void HoleFiller::Validate()
{
    if (!m_bCutValid)
        return;
    // The order of the two tests matters: ValidateDeformer may rebuild the fill and clear
    // m_bDeformed, and testing it afterwards lets the new fill be deformed in the same call.
    // Membrane has no deformation step, yet the flag is still set so that IsValid can succeed.
    if (ValidateDeformer() && !m_bDeformed) {
        UpdateDeformation();
        m_bDeformed = true;
    }
}

// Not a plain query: it brings the result up to date first, which can mean a full fill generation
// and solve.
bool HoleFiller::IsValid()
{
    if (m_bCutValid)
        Validate();
    return m_bCutValid && m_bDeformed;
}

// Maps base ids to fill ids for the vertices of the paired boundary loop only; interior fill
// vertices have no base counterpart. Without exactly one loop pair it returns false and leaves the
// map untouched.
bool HoleFiller::GetFillToBaseVertexMap(IDMap& map) const
{
    if (m_vLoopMaps.size() != 1 || m_pBaseMesh == nullptr)
        return false;
    map.Initialize(m_pBaseMesh->GetMaxVertexID(), m_FillMesh.GetMaxVertexID());
    const LoopMap& loopMap = m_vLoopMaps[0];
    for (size_t i = 0; i < loopMap.vLoop1.size() && i < loopMap.vLoop2.size(); ++i)
        map.SetMapping(loopMap.vLoop1[i], loopMap.vLoop2[i]);
    return true;
}

// ---------------------------------------------------------------------------
// The fill types

bool HoleFiller::GenerateFill()
{
    // A failed generation must not leave an earlier fill behind.
    m_FillMesh.Clear(false);
    // The seed is held as a base id, but the generator works on the cut mesh, so it is translated
    // first.
    const unsigned nSeed = m_nFillSeed != IMesh::InvalidID ? m_CutVertexMap.GetNew(m_nFillSeed) : IMesh::InvalidID;
    if (!MakeFillMesh_PlanarGen(m_CutMesh, m_FillMesh, *m_pBaseMesh, m_CutVertexMap, nSeed))
        return false;
    return MakeFillMesh_ParamGen(m_FillMesh, m_FillMesh);
}

// Must run before FlattenFill, which moves the vertices: the frame has to describe the fill as
// generated. When no center is found the frame stays the default one.
void HoleFiller::FindCenter()
{
    m_nCenterVertex = MeshUtils::FindFarthestVertexFromBoundary(m_FillMesh);
    lgASSERT(m_nCenterVertex != IMesh::InvalidID);
    m_CenterFrame = Frame3f();
    if (m_nCenterVertex != IMesh::InvalidID && m_FillMesh.IsVertex(m_nCenterVertex)) {
        Wm4::Vector3f vPosition, vNormal;
        m_FillMesh.GetVertex(m_nCenterVertex, vPosition, &vNormal);
        m_CenterFrame = Frame3f(vPosition);
        m_CenterFrame.AlignZAxis(vNormal);
    }
}

void HoleFiller::ParameterizeFill(bool bScaleToArea)
{
    PlanarParameterization param;
    param.SetMesh(&m_FillMesh);
    param.SetMethod(7);
    param.Compute();
    if (!bScaleToArea)
        return;
    const double fUVArea = MeshUtils::ComputeUVArea(m_FillMesh, 0);
    const double fArea = MeshUtils::ComputeArea(m_FillMesh);
    if (fUVArea > 0.0 && fArea > 0.0) {
        // Area grows with the square of a length, hence the root: a fill of area 4 with a UV area
        // of 1 gives s = 2, and the scaled UV area is 4. A zero area on either side skips the
        // scaling.
        const float s = static_cast<float>(std::sqrt(fArea / fUVArea));
        MeshUtils::ScaleUVs(m_FillMesh, 0, Wm4::Vector2f(s, s), Wm4::Vector2f::ZERO);
    }
}

// Replaces the fill's shape by its UV layout, so ParameterizeFill has to run first. Axes 0 and 2
// are x and z, and the vector passed is their cross product, -y.
void HoleFiller::FlattenFill()
{
    const int nAxes[2] = {0, 2};
    MeshUtils::FlattenToUV(m_FillMesh, Wm4::Vector3f(0.0f, -1.0f, 0.0f), nAxes, nullptr, nullptr, false);
}

bool HoleFiller::MakeFill_COILS()
{
    if (!ExtractCutRegion())
        return false;
    if (!GenerateFill())
        return false;
    if (!FindFillBoundaryCorrespondence())
        return false;
    FindCenter();
    ParameterizeFill(false);
    // The loop length is measured before flattening, because the UVs are left unscaled here and
    // the flat mesh has an arbitrary size. Scaling back to L restores the boundary length before
    // the deformer encodes the shape.
    const float L = MeshUtils::GetLoopLength(m_FillMesh, m_vLoopMaps[0].vLoop2);
    FlattenFill();
    MeshUtils::ScaleToLoopLength(m_FillMesh, m_vLoopMaps[0].vLoop2, L);

    const auto start = std::chrono::steady_clock::now();
    m_COILSDeformer.SetMesh(&m_FillMesh);
    m_COILSDeformer.SetMode(1);
    // Keeps the twist step running at a bulge angle of 0, so the twist that
    // the search below finds stays applied at every later reconstruction.
    m_COILSDeformer.m_bApplyTwistOffsets = true;
    m_COILSDeformer.Encode();
    // Encoding resets the deformer's scale: no offset is left in it.
    m_fScaleOffset = 0.0f;
    // The boundary frames must be in place before the twist search, which starts from this first
    // reconstruction and is given TwistSearchSeconds as its limit.
    UpdateDeformation_COILS();
    m_COILSDeformer.ReconstructWithFrameOpt(true, TwistSearchSeconds);
    m_COILSDeformer.SetReferenceFrame(m_CenterFrame);
    DebugPrintf("    Initializing deformer took %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

bool HoleFiller::MakeFill_RotInvCoord()
{
    if (!ExtractCutRegion())
        return false;
    // The result is not tested here: generation clears the fill first, so an empty fill shows up
    // as a missing boundary loop in the pairing below, which returns false.
    GenerateFill();
    if (!FindFillBoundaryCorrespondence())
        return false;
    FindCenter();
    ParameterizeFill(true);
    FlattenFill();

    const auto start = std::chrono::steady_clock::now();
    // The deformer receives the mesh after flattening, so the flat layout is its starting shape.
    // The constraints read frames from both the deformer and the flat mesh, which is why they
    // follow.
    m_RotInvDeformer.SetMesh(&m_FillMesh);
    SetUpRotInvConstraints();
    UpdateDeformation_RotInvCoord();
    ScaleOptimization();
    DebugPrintf("    Initializing deformer took %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

bool HoleFiller::MakeFill_Membrane()
{
    if (!ExtractCutRegion())
        return false;
    GenerateFill();
    if (m_FillMesh.GetTriangleCount() == 0) {
        DebugPrintf("FillMesh generation failed\n");
        return false;
    }
    if (!FindFillBoundaryCorrespondence())
        return false;
    // No flattening and no deformer here: the fill keeps the positions the generator gave it, and
    // only the center and the area-scaled UVs are added.
    FindCenter();
    ParameterizeFill(true);
    return true;
}

void HoleFiller::SetUpRotInvConstraints()
{
    const LoopMap& loopMap = m_vLoopMaps[0];
    const size_t n = loopMap.vLoop1.size();
    m_vBoundaryFrames.assign(n, BoundaryFrameRecord());
    for (size_t e = 0; e < n; ++e) {
        // Neighbours wrap around the closed loop. With n = 4, vertex 0 has neighbours 3 and 1, and
        // vertex 3 has 2 and 0. The test for e == 0 avoids an unsigned underflow.
        const size_t eNext = (e + 1) % n, ePrev = (e == 0) ? n - 1 : e - 1;
        const unsigned b = loopMap.vLoop1[e], f = loopMap.vLoop2[e];
        BoundaryFrameRecord& record = m_vBoundaryFrames[e];

        m_RotInvDeformer.SetPositionConstraint(static_cast<int>(f), m_pBaseMesh->GetVertexRef(b),
                                               RotInvPositionWeight);
        const Frame3f fillFrame = LoopFrame(m_FillMesh, f, loopMap.vLoop2[eNext]);
        // Stores the deformer's own frame of the vertex relative to the fill's loop frame.
        // Applying it to the matching base loop frame yields the target orientation, whatever axes
        // the deformer chose for that vertex.
        record.relativeFrame = fillFrame.ToFrame(m_RotInvDeformer.GetVertexFrame(f));
        record.baseFrame = LoopFrame(*m_pBaseMesh, b, loopMap.vLoop1[eNext]);
        Wm4::Vector3f vTangent =
            m_pBaseMesh->GetVertexRef(loopMap.vLoop1[eNext]) - m_pBaseMesh->GetVertexRef(loopMap.vLoop1[ePrev]);
        // A zero tangent marks a vertex whose two loop neighbours coincide;
        // UpdateDeformation_RotInvCoord then leaves out the twist, as there is no axis to turn
        // about.
        if (vTangent.Normalize() < 1e-6f)
            vTangent = Wm4::Vector3f::ZERO;
        record.vTangent = vTangent;
        m_RotInvDeformer.SetFrameConstraint(static_cast<int>(f), record.baseFrame.FromFrame(record.relativeFrame),
                                            RotInvFrameWeight);
    }
}

// Measures how far the surface normals stray from the solved frames, summed over interior
// vertices. With unit vectors a vertex adds 0 when they agree, 1 at a right angle and 2 when
// opposed. It reads the latest solve, so UpdateDeformation_RotInvCoord must have run for the scale
// being judged.
float HoleFiller::FillEnergy()
{
    MeshUtils::EstimateNormals(m_FillMesh, 1, false);
    float fEnergy = 0.0f;
    for (auto it = m_FillMesh.VerticesBegin(); it != m_FillMesh.VerticesEnd(); ++it) {
        if (m_FillMesh.IsBoundaryVertex(*it))
            continue;
        Wm4::Vector3f vNormal;
        m_FillMesh.GetNormal(*it, vNormal);
        fEnergy += 1.0f - vNormal.Dot(m_RotInvDeformer.GetSolvedFrame(*it).GetZAxis());
    }
    return fEnergy;
}

void HoleFiller::ScaleOptimization()
{
    const auto start = std::chrono::steady_clock::now();
    // The scale last set, without the offset of an earlier fill (a new seed or
    // surface keeps it in the deformer's scale).
    const float fSaved = m_COILSDeformer.m_fScale - m_fScaleOffset;
    // The deformer's scale serves as the search variable, since UpdateDeformation_RotInvCoord
    // reads it from there. It is overwritten throughout the loop, so fSaved must be taken before
    // this.
    m_COILSDeformer.SetScale(1.0f);
    UpdateDeformation_RotInvCoord();
    float fCurrent = FillEnergy();
    float s = 1.0f;
    float fStep = 0.1f;
    const float fDelta = 0.001f;
    for (int k = 0; k < 10; ++k) {
        m_COILSDeformer.SetScale(s + fDelta);
        UpdateDeformation_RotInvCoord();
        // A forward difference estimates the slope. From s = 1 with a slope of 0.5 and a step of
        // 0.1, the trial scale is 0.95. Each round costs two solves.
        const float fGradient = (FillEnergy() - fCurrent) / fDelta;
        const float h = s - fGradient * fStep;
        m_COILSDeformer.SetScale(h);
        UpdateDeformation_RotInvCoord();
        const float fNew = FillEnergy();
        DebugPrintf("Step %3d - cur %12.6f   new %12.6f    improvement %12.6f   stepsize %12.6f   scale %6.4f\n", k,
                    fCurrent, fNew, fCurrent / fNew, fStep, s);
        // fCurrent is always the energy at s: both change together or not at all. An accepted
        // trial lengthens the step from 0.1 to 0.125, a rejected one halves it to 0.05. A NaN
        // energy fails the comparison and is rejected.
        if (fCurrent > fNew) {
            fCurrent = fNew;
            s = h;
            fStep *= 1.25f;
        } else {
            fStep *= 0.5f;
        }
    }
    m_fScaleOffset = std::sqrt(s);
    m_COILSDeformer.SetScale(m_fScaleOffset + fSaved);
    UpdateDeformation_RotInvCoord();
    DebugPrintf("       Optimization took %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// ---------------------------------------------------------------------------
// Loop pairing and reshaping

bool HoleFiller::FindFillBoundaryCorrespondence()
{
    m_vLoopMaps.clear();
    std::vector<std::vector<unsigned>> vBaseLoops;
    // These loops arrive in cut mesh ids; the mapping below turns them into base ids, which the
    // pairing with the base mesh and all later users of vLoop1 expect.
    MeshUtils::GetMappedBoundaryLoops(*m_pBaseMesh, m_CutMesh, m_CutVertexMap, vBaseLoops, m_nFillSeed);
    for (std::vector<unsigned>& vLoop : vBaseLoops)
        m_CutVertexMap.MapIDVector(vLoop, false);

    std::vector<std::vector<unsigned>> vFillLoops;
    MeshUtils::FindBoundaryLoops(m_FillMesh, vFillLoops);
    if (vFillLoops.empty()) {
        DebugPrintf("HoleFiller::FindFillBoundaryCorrespondence] No boundary loops on FillMesh\n");
        return false;
    }
    // Pairing has to happen while the fill still lies in the hole, so callers run it before
    // flattening. Exactly one pair is accepted, which is what lets the other methods index
    // m_vLoopMaps[0].
    MeshUtils::GetBoundaryLoopMaps(*m_pBaseMesh, vBaseLoops, m_FillMesh, vFillLoops, m_vLoopMaps,
                                   LoopMatchTolerance);
    DebugPrintf("     Found %d loop maps (%d loops in mesh 1, %d loops in mesh 2)\n",
                static_cast<int>(m_vLoopMaps.size()), static_cast<int>(vBaseLoops.size()),
                static_cast<int>(vFillLoops.size()));
    if (m_vLoopMaps.size() == 1)
        return true;
    DebugPrintf("[HoleFiller::FindFillBoundaryCorrespondence] cannot find loop map\n");
    for (size_t k = 0; k < vBaseLoops.size(); ++k)
        DebugPrintf("BaseLoop %d has %d vertices\n", static_cast<int>(k), static_cast<int>(vBaseLoops[k].size()));
    for (size_t k = 0; k < vFillLoops.size(); ++k)
        DebugPrintf("FillLoop %d has %d vertices\n", static_cast<int>(k), static_cast<int>(vFillLoops[k].size()));
    lgASSERT(m_vLoopMaps.size() == 1);
    return false;
}

void HoleFiller::UpdateDeformation()
{
    if (m_vLoopMaps.size() != 1)
        return;
    switch (m_eFillType) {
        case COILS: UpdateDeformation_COILS(); break;
        case RotInvCoord: UpdateDeformation_RotInvCoord(); break;
        default: break;
    }
}

void HoleFiller::UpdateDeformation_COILS()
{
    const LoopMap& loopMap = m_vLoopMaps[0];
    std::vector<unsigned> vTriangles;
    for (size_t i = 0; i < loopMap.vLoop1.size(); ++i) {
        const unsigned b = loopMap.vLoop1[i];
        IBoundaryDeformer::ExtraTriangles vExtra;
        m_pBaseMesh->GetVertexTriangles(b, vTriangles, false);
        for (unsigned tID : vTriangles) {
            // Only triangles that remain around the hole are handed over, so the removed surface
            // does not influence the boundary. Ids beyond the bit set, from triangles created
            // after the cut, count as remaining.
            if (tID < m_CutTriangleSet.size() && m_CutTriangleSet.Get(tID))
                continue;
            Wm4::Vector3f p[3];
            m_pBaseMesh->GetTriVertices(tID, p);
            vExtra.push_back({p[0], p[1], p[2]});
        }
        Wm4::Vector3f vPosition, vNormal;
        m_pBaseMesh->GetVertex(b, vPosition, &vNormal);
        // The deformer numbers boundary vertices in its own way, so the fill id is translated
        // before its frame is set.
        const unsigned vIndex = m_COILSDeformer.MapBoundaryVertex(loopMap.vLoop2[i]);
        m_COILSDeformer.SetBoundaryVertexFrame(vIndex, vPosition, vNormal, &vExtra);
    }
    m_COILSDeformer.Reconstruct();
}

void HoleFiller::UpdateDeformation_RotInvCoord()
{
    const LoopMap& loopMap = m_vLoopMaps[0];
    const float a = m_COILSDeformer.GetTwistAngle();
    for (size_t i = 0; i < loopMap.vLoop2.size() && i < m_vBoundaryFrames.size(); ++i) {
        const BoundaryFrameRecord& record = m_vBoundaryFrames[i];
        // Starts from the recorded frame each time, so repeated updates with a changing twist
        // angle do not accumulate. An angle of 0 reproduces the constraint made at set-up.
        Frame3f frame = record.baseFrame;
        if (record.vTangent != Wm4::Vector3f::ZERO)
            frame.Rotate(Wm4::Matrix3f(record.vTangent, -a), true);
        m_RotInvDeformer.SetFrameConstraint(static_cast<int>(loopMap.vLoop2[i]), frame.FromFrame(record.relativeFrame),
                                            RotInvFrameWeight);
    }
    m_RotInvDeformer.SetOffsetScale(m_COILSDeformer.m_fScale);
    m_RotInvDeformer.Solve();
    // Position constraints are weighted and need not be met exactly. Copying the base positions
    // onto the loop closes the seam without a gap, and the normals are estimated only afterwards
    // so that they include this move.
    for (size_t i = 0; i < loopMap.vLoop2.size(); ++i) {
        const unsigned f = loopMap.vLoop2[i];
        m_FillMesh.SetVertex(f, m_pBaseMesh->GetVertexRef(loopMap.vLoop1[i]));
    }
    // The solve moves positions only.
    MeshUtils::EstimateNormals(m_FillMesh, 1, false);
}

}  // namespace xgm
