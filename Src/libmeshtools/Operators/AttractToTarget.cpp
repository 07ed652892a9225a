#include "Operators/AttractToTarget.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshAttractor.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/ParallelUtils.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

AttractToTarget::AttractToTarget() = default;

AttractToTarget::~AttractToTarget() = default;

void AttractToTarget::SetTarget(std::shared_ptr<ISpatialTargetQuery> pTarget)
{
    m_pTarget = std::move(pTarget);
    InvalidateEdit();
}

void AttractToTarget::SetDensity(float fDensity)
{
    m_fDensity = std::isnan(fDensity) ? 0.5f : std::min(std::max(fDensity, 0.0f), 1.0f);
    InvalidateEdit();
}

void AttractToTarget::SetSmooth(float fSmooth)
{
    m_fSmooth = fSmooth;
    InvalidateEdit();
}

void AttractToTarget::SetOffset(float fOffset)
{
    m_fOffset = fOffset;
    InvalidateEdit();
}

void AttractToTarget::SetNormalThreshold(float fThreshold)
{
    m_fNormalThreshold = fThreshold;
    InvalidateEdit();
}

void AttractToTarget::SetRefinementMode(int nMode)
{
    m_nRefinementMode = nMode;
    InvalidateEdit();
}

void AttractToTarget::SetPreserveBoundary(bool bPreserve)
{
    m_bPreserveBoundary = bPreserve;
    InvalidateEdit();
}

void AttractToTarget::SetPreserveGroups(bool bPreserve)
{
    m_bPreserveGroups = bPreserve;
    InvalidateEdit();
}

void AttractToTarget::SetFindSharpEdges(bool bFind)
{
    m_bFindSharpEdges = bFind;
    InvalidateEdit();
}

void AttractToTarget::InitializeParameters()
{
    float fSum = 0.0f;
    for (const AttractROI& region : m_vAttractROIs) {
        fSum += region.fMeanEdgeLength;
    }
    m_fMeanEdgeLength = m_vAttractROIs.empty() ? 0.0f : fSum / static_cast<float>(m_vAttractROIs.size());
    m_fDensity = 0.5f;
    m_fSmooth = 0.2f;
    m_fOffset = 0.0f;
    m_fNormalThreshold = 0.5f;
    m_nRefinementMode = 1;
    m_bPreserveBoundary = true;
    m_bPreserveGroups = false;
    m_bFindSharpEdges = false;
    InvalidateEdit();
}

float AttractToTarget::RegionEdgeLength(float fDensity, float fMeanEdgeLength, float fDiagonal)
{
    const float L = TargetEdgeLength(fDensity, fMeanEdgeLength);
    if (fDiagonal > 0.0f && L > CoarseRegionRatio * fDiagonal) {
        return fDiagonal / CoarseRegionDivisions;
    }
    return L;
}

bool AttractToTarget::KeepsBorder(unsigned nROI) const
{
    if (m_bPreserveBoundary || nROI >= m_vROIs.size()) {
        return true;
    }
    // A border with an edge inside the surface is welded to the triangles
    // around the region: moving or remeshing it would tear the surface there.
    const std::vector<ROILoop>& vLoops = m_vROIs[nROI].vLoops;
    if (vLoops.empty()) {
        return true;
    }
    return std::any_of(vLoops.begin(), vLoops.end(), [](const ROILoop& loop) { return loop.bHasInteriorEdge; });
}

void AttractToTarget::ResizeROIData(unsigned nCount)
{
    m_vAttractROIs.clear();
    m_vAttractROIs.resize(nCount);
}

bool AttractToTarget::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    AttractROI& extroi = m_vAttractROIs[nROI];
    extroi.vTriangles.clear();
    for (unsigned tID : m_vComponents[nROI].sTriangles) {
        extroi.vTriangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT_AS(extroi.vTriangles.find(IMesh::InvalidID) == extroi.vTriangles.end(),
                "extroi.vTriangles.find(IMesh::InvalidID) == extroi.vTriangles.end()");
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    roi.ROIMesh.GetEdgeLengthStats(fMin, fMax, fAverage);
    extroi.fMeanEdgeLength = fAverage;
    extroi.pAttractor = std::make_shared<MeshAttractor>();
    return true;
}

bool AttractToTarget::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    // Nothing to attract to: the region is not edited.
    if (!m_pTarget) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    AttractROI& extroi = m_vAttractROIs[nROI];
    VFTriangleMesh& editMesh = eroi.EditMesh;
    const bool bKeepBorder = KeepsBorder(nROI);

    MeshRefinement refine;
    refine.Initialize(&editMesh, nullptr);
    std::vector<unsigned> vAll;
    MeshIndexUtil::GetAllTriangles(editMesh, vAll);
    refine.SetROI(vAll, false);
    if (m_bPreserveGroups) {
        refine.ConstrainBoundaryEdges(true);
    }
    refine.SetPreserveGroupBoundaries(m_bPreserveGroups);
    refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
    const float D = BoxDimensions(editMesh.GetBounds()).Length();
    const float L = RegionEdgeLength(m_fDensity, extroi.fMeanEdgeLength, D);
    refine.SetEdgeLengthRange(0.75f * L, 1.25f * L);
    refine.SetSmoothingAlpha(m_fSmooth);
    refine.SetFixedBoundary(bKeepBorder);
    refine.SetSplitInterpolation(0);
    MeshRefinement* pRefine = m_nRefinementMode != 0 ? &refine : nullptr;

    if (!extroi.pAttractor) {
        extroi.pAttractor = std::make_shared<MeshAttractor>();
    }
    MeshAttractor& attractor = *extroi.pAttractor;
    attractor.SetMesh(&editMesh);
    attractor.SetTarget(m_pTarget.get());
    attractor.SetOption(bKeepBorder);
    attractor.m_fNormalOffset = m_fOffset;
    if (m_pJobManager != nullptr) {
        attractor.m_pJobManager = m_pJobManager;
    }
    attractor.AttractAtScales(0.05f * D, L, pRefine);
    if (m_bFindSharpEdges) {
        attractor.AttractWithRefinement(L, pRefine, 20);
    }
    // The remeshing that ends each round moves and smooths vertices after
    // their last step: every vertex free to move is put on the target at the
    // offset, so the region ends on the surface it was pulled onto.
    for (int nPass = 0; nPass < 2; ++nPass) {
        attractor.StepVertices(FLT_MAX, false, FLT_MAX);
    }
    ParallelUtils::EstimateNormals(&editMesh, m_pJobManager);

    // A closed region that lies mostly off the target is pulled onto one patch
    // of it from both sides: the sides meet, and the remesher collapses what
    // is left (a sphere beside a target ends as two triangles). What remains
    // encloses nothing and is no surface to keep; the region is not edited.
    extroi.fVolumeBefore = EnclosedVolume(m_vROIs[nROI].ROIMesh);
    extroi.fVolumeAfter = EnclosedVolume(editMesh);
    extroi.nTrianglesAfter = editMesh.GetTriangleCount();
    extroi.bFolded = CollapsedOntoItself(m_vROIs[nROI].ROIMesh, editMesh);
    if (extroi.bFolded) {
        m_sError = "The selected surface folds onto itself when pulled onto the target";
        DebugPrintf("[AttractToTarget::ApplyEdit] region %u folds onto itself on the target: volume %g -> %g, %u "
                    "triangles\n",
                    nROI, extroi.fVolumeBefore, extroi.fVolumeAfter, extroi.nTrianglesAfter);
        return false;
    }

    const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DebugPrintf("[AttractToTarget::ApplyEdit] time was %f\n", fSeconds);
    return true;
}

namespace {

double SignedVolume(const VFTriangleMesh& mesh)
{
    double fSum = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        const Wm4::Vector3d a(p[0].X(), p[0].Y(), p[0].Z()), b(p[1].X(), p[1].Y(), p[1].Z()),
            c(p[2].X(), p[2].Y(), p[2].Z());
        fSum += a.Dot(b.Cross(c));
    }
    return fSum / 6.0;
}

bool HasOpenEdge(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            return true;
        }
    }
    return false;
}

}  // namespace

double AttractToTarget::EnclosedVolume(const VFTriangleMesh& mesh)
{
    return HasOpenEdge(mesh) ? 0.0 : std::fabs(SignedVolume(mesh));
}

bool AttractToTarget::CollapsedOntoItself(const VFTriangleMesh& before, const VFTriangleMesh& after)
{
    if (before.GetTriangleCount() == 0 || HasOpenEdge(before)) {
        return false;
    }
    const double fBefore = std::fabs(SignedVolume(before));
    return after.GetTriangleCount() < 4 || std::fabs(SignedVolume(after)) < MinVolumeRatio * fBefore;
}

bool AttractToTarget::FinalizeEdit(unsigned nROI)
{
    // Moved vertices keep the surface's UVs; only a replaced region needs an
    // island of its own.
    if (!m_bHaveUVs || GetChangeType() == MoveVertices) {
        return true;
    }
    // A new UV island for the moved region, with the surface's texture as it
    // looked there, fitted into a small square at the corner of UV space.
    EditROI& eroi = m_vEditedROIs[nROI];
    UVROI& uvroi = m_vUVROIs[nROI];
    uvroi.pMatImage.reset();
    if (!UVLayerMeshUtils::ComputeLayerUVs(uvroi.UVEditMesh, eroi.EditMesh, 0, 0)) {
        // The layer copied from the region no longer matches the edited
        // triangles: a region that cannot be flattened is left as it was.
        DebugPrintf("[AttractToTarget::FinalizeEdit] region %u could not be parameterized\n", nROI);
        eroi.bEdited = false;
        return false;
    }
    uvroi.UVEditMesh.SetBaseMesh(&eroi.EditMesh);
    MaterialUtils::TransferPatchTexture(*m_pSurface, eroi.EditMesh, uvroi.UVEditMesh, uvroi.pMatImage);
    if (UVLayerMeshUtils::NormalizeToUnitSquare(uvroi.UVEditMesh)) {
        const Wm4::AxisAlignedBox3f box = uvroi.UVEditMesh.GetBounds();
        const float fExtent = std::max(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1]);
        if (fExtent > MaxUVPatchSize) {
            const float fScale = MaxUVPatchSize / fExtent;
            for (auto it = uvroi.UVEditMesh.VerticesBegin(); it != uvroi.UVEditMesh.VerticesEnd(); ++it) {
                uvroi.UVEditMesh.GetVertexRef(*it) *= fScale;
            }
        }
    }
    uvroi.bUVRenumbered = true;
    uvroi.UVEditToNewMap = IDMap(IDMap::Sparse);
    return true;
}

void AttractToTarget::GetOutputTriangles(EditROI& eroi, unsigned /*nROI*/, std::vector<unsigned>& vTriangles)
{
    for (auto it = eroi.EditMesh.TrianglesBegin(); it != eroi.EditMesh.TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
}

}  // namespace xgm
