/*
 * Cuts selected triangles out of a surface and turns them into a part with a described rim.
 * SetSurface must come before SetSelection, which extracts the part, finds its boundary loops,
 * picks the longest and decides whether that rim is planar. The rest waits for Validate, called by
 * IsValid and GetPart. A planar rim gets its UVs by projection onto the boundary frame; other rims
 * take UVs and normals from a membrane made by the hole filler. GetPart then hands out the
 * surface, the boundary and the materials the part uses.
 */
#include "Parts/PartMaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "Parts/MeshPart.h"
#include "base/DebugAssert.h"
#include "geometry/Polygon2.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4ApprPlaneFit3.h"

namespace xgm {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The unit vector along v; zero when v is 1e-6 long or shorter.
Wm4::Vector3f UnitOrZero(const Wm4::Vector3f& v)
{
    const float fLength = v.Length();
    return fLength > 1e-6f ? v / fLength : Wm4::Vector3f::ZERO;
}

}  // namespace

PartMaker::PartMaker()
    : m_pSurface(nullptr), m_bPlanar(false), m_nBoundaryLoopIndex(0), m_bValid(false)
{
    // Gives BoundsDiagonal a defined value of 0 before the first selection.
    m_Bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
}

bool PartMaker::SetSurface(GSurface* pSurface)
{
    // Stores the pointer only; the part extracted earlier stays until SetSelection runs. GetPart
    // reads materials through this pointer, so the surface must still exist then.
    m_pSurface = pSurface;
    return true;
}

bool PartMaker::SetSelection(const std::set<unsigned>& triangles)
{
    // Clearing first means a refused call leaves no loops of the previous selection behind, and
    // Validate does nothing without loops.
    m_bValid = false;
    m_bPlanar = false;
    m_vBoundaryLoops.clear();
    m_nBoundaryLoopIndex = 0;
    if (m_pSurface == nullptr) {
        lgASSERT_AS(false, "m_pSurface != NULL");
        return false;
    }
    // Must precede SetUpBoundary, which reads both the extracted part and these bounds.
    m_Bounds = ExtractSelection(*m_pSurface, triangles, m_SelectedTriangles, m_PartSurface, m_PartVertexMap);
    return SetUpBoundary();
}

Wm4::AxisAlignedBox3f PartMaker::ExtractSelection(const GSurface& source, const std::set<unsigned>& triangles,
                                                 BitSet& selected, GSurface& partSurface, IDMap& vertexMap)
{
    const VFTriangleMesh& mesh = *source.GetMesh();
    selected.Resize(mesh.GetMaxTriangleID());
    for (unsigned tID : triangles) {
        // Ids that are not live triangles of the mesh are dropped silently, so a selection may
        // hold stale ones.
        if (mesh.IsTriangle(tID)) {
            selected.Set(tID);
        }
    }
    source.GetSubSurface(partSurface, selected, vertexMap, nullptr);
    partSurface.UpdateSpatialStructures(false, false, false);
    return partSurface.GetMesh()->GetBounds();
}

float PartMaker::BoundsDiagonal() const
{
    return Wm4::Vector3f(m_Bounds.Max[0] - m_Bounds.Min[0], m_Bounds.Max[1] - m_Bounds.Min[1],
                         m_Bounds.Max[2] - m_Bounds.Min[2])
        .Length();
}

bool PartMaker::SetUpBoundary()
{
    const VFTriangleMesh& mesh = *m_PartSurface.GetMesh();
    MeshUtils::FindBoundaryLoops(mesh, m_vBoundaryLoops);
    float fLongest = 0.0f;
    for (size_t i = 0; i < m_vBoundaryLoops.size(); ++i) {
        const float fLength = MeshUtils::GetLoopLength(mesh, m_vBoundaryLoops[i]);
        // The strict comparison keeps the first of several equally long loops.
        if (fLength > fLongest) {
            fLongest = fLength;
            m_nBoundaryLoopIndex = static_cast<unsigned>(i);
        }
    }
    m_bValid = false;
    m_bPlanar = false;
    // A closed part has no rim to describe, so the selection is refused.
    if (m_vBoundaryLoops.empty()) {
        return false;
    }

    const std::vector<unsigned>& vLoop = m_vBoundaryLoops[m_nBoundaryLoopIndex];
    const float fDiagonal = BoundsDiagonal();
    std::vector<Wm4::Vector3f> vPoints;
    std::vector<Wm4::Vector3d> vPointsD;
    Wm4::Vector3d vSum(0, 0, 0);
    for (unsigned vID : vLoop) {
        const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
        vPoints.push_back(p);
        vPointsD.emplace_back(p.X(), p.Y(), p.Z());
        vSum += vPointsD.back();
    }
    const Wm4::Vector3d vCentroidD = vSum / double(vPoints.size());
    const Wm4::Vector3f vCentroid(float(vCentroidD.X()), float(vCentroidD.Y()), float(vCentroidD.Z()));

    // Orthogonal least-squares plane, in double precision.
    const Wm4::Plane3d plane = Wm4::OrthogonalPlaneFit3(int(vPointsD.size()), vPointsD.data());
    double fDeviation = 0.0;
    for (const Wm4::Vector3d& p : vPointsD) {
        // The farthest vertex decides, not the average: a single point off the plane is enough to
        // send the loop to the hole filler.
        fDeviation = std::max(fDeviation, std::fabs(plane.DistanceTo(p)));
    }
    // The tolerance is relative to the part's size, so scaling the part does not change the
    // outcome.
    m_bPlanar = double(PlanarTolerance) * double(fDiagonal) > fDeviation;

    const Wm4::Vector3f vNormal(float(plane.Normal.X()), float(plane.Normal.Y()), float(plane.Normal.Z()));
    // This fitted frame stays for a rim that is not planar, and for a planar one whose chords give
    // no normal.
    m_BoundaryFrame = Frame3f(vCentroid);
    m_BoundaryFrame.SetFromNormal(vNormal);

    if (m_bPlanar) {
        ComputePlanarFrame(vPoints, vCentroid);
    } else {
        std::set<unsigned> allTriangles;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            allTriangles.insert(*it);
        }
        // The whole part is the region given to the filler, and the seed vertex names the loop to
        // fill.
        m_HoleFiller.SetFillType(HoleFiller::Membrane);
        m_HoleFiller.SetSurface(&m_PartSurface);
        m_HoleFiller.SetSeedVertex(vLoop[0]);
        if (!m_HoleFiller.SetCutRegion(allTriangles)) {
            // A refusal is only logged here. UpdateFillSurface later asks the filler whether it is
            // valid, and the part stays invalid if it is not.
            DebugPrintf("[PartMaker::SetSelection] the hole filler refused the part's triangles\n");
        }
    }
    return true;
}

void PartMaker::ComputePlanarFrame(const std::vector<Wm4::Vector3f>& vPoints, const Wm4::Vector3f& vCentroid)
{
    // The normal from two chords of the loop: to the first point clearly away
    // from point 0, and to the point half way round.
    const size_t n = vPoints.size();
    Wm4::Vector3f d1 = Wm4::Vector3f::ZERO;
    for (size_t k = 1; k < n; ++k) {
        const Wm4::Vector3f d = UnitOrZero(vPoints[k] - vPoints[0]);
        // UnitOrZero returns either a unit vector or zero, so this accepts the first point more
        // than 1e-6 away from point 0.
        if (std::fabs(d.Length() - 1.0f) < 1e-4f) {
            d1 = d;
            break;
        }
    }
    // For six points this is point 3. For three it is point 1, normally the one d1 already uses,
    // which makes the cross product below zero.
    const Wm4::Vector3f d2 = UnitOrZero(vPoints[n / 2] - vPoints[0]);
    const Wm4::Vector3f N2 = UnitOrZero(d1.Cross(d2));
    if (N2 == Wm4::Vector3f::ZERO) {
        // The chords are parallel (a three-vertex loop, or points that all
        // coincide): the fitted plane's frame stays.
        return;
    }
    m_BoundaryFrame = Frame3f(vCentroid);
    m_BoundaryFrame.SetFromNormal(N2);

    const float fSnap = float(std::cos(AxisSnapDegrees * std::acos(-1.0) / 180.0));
    const Wm4::Vector3f X = Wm4::Vector3f::UNIT_X, Y = Wm4::Vector3f::UNIT_Y, Z = Wm4::Vector3f::UNIT_Z;
    // The absolute value lets a normal facing either way snap, and the frame then takes the
    // positive axis: a normal near -X also ends up with +X as its third axis.
    if (std::fabs(N2.Dot(X)) > fSnap) {
        m_BoundaryFrame = Frame3f(vCentroid, Y, Z, X);
    } else if (std::fabs(N2.Dot(Y)) > fSnap) {
        m_BoundaryFrame = Frame3f(vCentroid, X, Z, Y);
    } else if (std::fabs(N2.Dot(Z)) > fSnap) {
        m_BoundaryFrame = Frame3f(vCentroid, X, Y, Z);
    }
}

void PartMaker::SetBoundaryLoopIndex(unsigned nIndex)
{
    const size_t nLoops = m_vBoundaryLoops.size();
    // Indices past the end wrap round, so with three loops 4 selects loop 1. The test for no loops
    // avoids a division by zero.
    m_nBoundaryLoopIndex = nLoops == 0 ? 0 : static_cast<unsigned>(nIndex % nLoops);
}

void PartMaker::Validate()
{
    // A finished result is reused. After a failure m_bValid is still false, so the next call tries
    // again.
    if (m_bValid || m_vBoundaryLoops.empty()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool bFill = UpdateFillSurface();
    DebugPrintf("[PartMaker::Validate] time to update fill surface was %f\n", SecondsSince(start));
    if (!bFill) {
        return;
    }
    const auto boundaryStart = std::chrono::steady_clock::now();
    // The fill has to be updated first, because UpdateBoundaryFromFill reads its mesh and vertex
    // map.
    if (m_bPlanar ? UpdatePlanarBoundary() : UpdateBoundaryFromFill()) {
        DebugPrintf("[PartMaker::Validate] time to update part boundary was %f\n", SecondsSince(boundaryStart));
        m_bValid = true;
    }
}

bool PartMaker::IsValid()
{
    Validate();
    return m_bValid;
}

bool PartMaker::UpdateFillSurface()
{
    if (m_bPlanar) {
        // Projection needs no membrane, so nothing from an earlier fill is kept.
        m_FillSurface.Clear(false);
        return true;
    }
    const unsigned nSeed = m_vBoundaryLoops[m_nBoundaryLoopIndex][0];
    // The seed moves when SetBoundaryLoopIndex has chosen another loop, so that the filler works
    // on the selected one.
    if (nSeed != m_HoleFiller.GetSeedVertex()) {
        m_HoleFiller.SetSeedVertex(nSeed);
    }
    m_HoleFiller.Validate();
    if (!m_HoleFiller.IsValid()) {
        return false;
    }
    m_FillSurface.Copy(m_HoleFiller.GetFillMesh(), false);
    // UpdateBoundaryFromFill reads UV set 0 of this copy, and without it every loop vertex would
    // count as missing.
    MeshUtils::CopyUVs(m_HoleFiller.GetFillMesh(), m_FillSurface, 0, 0, false);
    // The map is later asked with a loop vertex of the part and answers with its partner in the
    // fill.
    if (!m_HoleFiller.GetFillToBaseVertexMap(m_FillVertexMap)) {
        // Without one matched loop there is no pairing to read.
        m_FillVertexMap.Initialize(0, 0);
        DebugPrintf("[PartMaker::Validate] the fill does not match the boundary loop\n");
        return false;
    }
    return true;
}

bool PartMaker::UpdatePlanarBoundary()
{
    const VFTriangleMesh& mesh = *m_PartSurface.GetMesh();
    const std::vector<unsigned>& vLoop = m_vBoundaryLoops[m_nBoundaryLoopIndex];
    // The loop was found on this same mesh, so a mismatch means the loops and the part have gone
    // out of step.
    if (!m_Boundary.SetLoop(mesh, vLoop)) {
        lgDebugBreak();
    }
    const size_t n = vLoop.size();
    m_Boundary.m_vUVs.resize(n);
    m_Boundary.m_vNormals.resize(n);

    Polygon2f uvPoly;
    for (unsigned vID : vLoop) {
        uvPoly.AppendVertex(m_BoundaryFrame.ToPlaneUV(mesh.GetVertexRef(vID), 2));
    }
    if (uvPoly.IsClockwise()) {
        // Mirrors U about the vertex centroid: with a centre of 3, a U of 1 becomes 5. This turns
        // the polygon counter-clockwise without reordering it, so UV k still belongs to loop
        // vertex k.
        const float fCentreU = uvPoly.VertexCentroid().X();
        for (unsigned i = 0; i < uvPoly.GetVertexCount(); ++i) {
            Wm4::Vector2f& uv = uvPoly.GetVertex(i);
            uv = Wm4::Vector2f(2.0f * fCentreU - uv.X(), uv.Y());
        }
        lgASSERT_AS(uvPoly.IsCounterClockwise(), "uvPoly.IsCCW()");
    }
    const Wm4::Vector3f vZ = m_BoundaryFrame.GetZAxis();
    for (size_t k = 0; k < n; ++k) {
        m_Boundary.m_vUVs[k] = uvPoly.GetVertex(static_cast<unsigned>(k));
        m_Boundary.m_vNormals[k] = vZ;
    }

    // How far the part rises above the rim's plane on the Z side.
    float fHeight = 0.0f;
    const Wm4::Vector3f& vOrigin = m_BoundaryFrame.GetOrigin();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        fHeight = std::max(fHeight, vZ.Dot(mesh.GetVertexRef(*it) - vOrigin));
    }
    // A flat rim is judged by the part's relative height; EvaluateType is used only for rims taken
    // from the fill.
    m_Boundary.m_nType = fHeight < HardHeightFraction * BoundsDiagonal() ? PartBoundary::Smooth : PartBoundary::Hard;
    return true;
}

bool PartMaker::UpdateBoundaryFromFill()
{
    const VFTriangleMesh& mesh = *m_PartSurface.GetMesh();
    const std::vector<unsigned>& vLoop = m_vBoundaryLoops[m_nBoundaryLoopIndex];
    if (!m_Boundary.SetLoop(mesh, vLoop)) {
        lgDebugBreak();
    }
    const size_t n = vLoop.size();
    m_Boundary.m_vUVs.resize(n);
    m_Boundary.m_vNormals.resize(n);

    const bool bFillUVs = m_FillSurface.HasUVSet(0);
    std::vector<bool> vMissing(n, false);
    for (size_t k = 0; k < n; ++k) {
        // A vertex without a usable partner is only marked here and filled in below, once all the
        // direct values are in place.
        const unsigned f = m_FillVertexMap.GetNew(vLoop[k]);
        Wm4::Vector2f uv;
        // A partner without a UV has nothing to give either.
        if (f == IDMap::InvalidID || !m_FillSurface.IsVertex(f) || !bFillUVs || !m_FillSurface.GetUV(f, 0, uv)) {
            vMissing[k] = true;
            continue;
        }
        m_FillSurface.GetNormal(f, m_Boundary.m_vNormals[k]);
        m_Boundary.m_vUVs[k] = uv;
    }
    if (!CopyFromNearestLoopVertex(mesh, vLoop, vMissing, m_Boundary)) {
        DebugPrintf("[PartMaker::Validate] no boundary vertex of the fill to copy from\n");
        return false;
    }
    // Runs last because it needs a normal for every loop vertex, copied ones included. It compares
    // the membrane's normals with those of the part.
    m_Boundary.EvaluateType(mesh);
    return true;
}

bool PartMaker::CopyFromNearestLoopVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                          const std::vector<bool>& vMissing, PartBoundary& boundary)
{
    const size_t n = vLoop.size();
    for (size_t k = 0; k < n; ++k) {
        if (!vMissing[k]) {
            continue;
        }
        const Wm4::Vector3f& p = mesh.GetVertexRef(vLoop[k]);
        size_t nNearest = n;
        float fNearest = std::numeric_limits<float>::max();
        for (size_t j = 0; j < n; ++j) {
            // Only vertices with values of their own serve as sources, never ones filled in here,
            // so the order of the loop does not matter. With vertices at 0, 1, 2 and 3 on a line
            // and the middle two missing, vertex 1 copies from 0 and vertex 2 from 3.
            if (j == k || vMissing[j]) {
                continue;
            }
            const float fDistance = (mesh.GetVertexRef(vLoop[j]) - p).SquaredLength();
            if (fDistance < fNearest) {
                fNearest = fDistance;
                nNearest = j;
            }
        }
        // The index is still n when no other vertex has a value. With nothing missing the loop
        // never gets here and the function succeeds.
        if (nNearest == n) {
            return false;
        }
        boundary.m_vUVs[k] = boundary.m_vUVs[nNearest];
        boundary.m_vNormals[k] = boundary.m_vNormals[nNearest];
    }
    return true;
}

bool PartMaker::GetPart(MeshPart& part)
{
    Validate();
    // On failure the caller's part has not been touched.
    if (!m_bValid) {
        return false;
    }
    part.m_nPartType = 0;
    part.SetSurface(m_PartSurface);
    part.m_Boundary = m_Boundary;
    // Must follow SetSurface, since it reads the UV layer of the part's own surface and sets the
    // materials there.
    CopyUsedMaterials(*m_pSurface, part.Surface());
    return true;
}

void PartMaker::CopyUsedMaterials(const GSurface& source, GSurface& partSurface)
{
    const std::shared_ptr<MaterialSet> pSourceSet = source.GetMaterialSet();
    // Without a UV layer there are no material ids to collect, and the part surface's material set
    // is left alone.
    if (partSurface.GetUVLayerCount() == 0 || pSourceSet == nullptr) {
        return;
    }
    // A layer triangle's group is the id of the material it shows.
    std::set<unsigned> groups;
    // Only the first layer is read, so a material used solely in another layer is not in the list.
    // The set makes the ids unique and ascending.
    FaceGroupUtils::GetGroupIDs(*partSurface.GetUVLayer(0, false), groups);
    const std::vector<int32_t> vIDs(groups.begin(), groups.end());
    partSurface.SetMaterialSet(pSourceSet->Clone(&vIDs));
}

}  // namespace xgm
