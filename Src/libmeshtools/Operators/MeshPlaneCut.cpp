/*
 * Configures a plane cut and runs its cached pipeline: setters lower validity flags, Validate asks
 * ComputeResult to redo whatever is stale, and the cut stage always runs before the fill stage
 * because caps are built on the cut mesh and its loops. Three flags carry the state: cut computed,
 * fills computed and the overall result valid. A stage that fails leaves its flag down, so the
 * next Validate tries it again.
 */
#include "Operators/MeshPlaneCut.h"

#include <cfloat>
#include <chrono>

#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/MeshBoundaryAttach.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Math.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// FLT_MAX is the edge length reported until a computation replaces it.
MeshPlaneCut::MeshPlaneCut() : m_fEdgeLength(FLT_MAX)
{
    m_PlaneFrame.SetFromNormal(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    // Each UV layer is tied to the address of a mesh member of this same object, so the pairs
    // share one lifetime; copying is deleted, which keeps a layer from pointing into another
    // operator.
    m_refineUV.SetBaseMesh(&m_refineMesh);
    m_RegionUV.SetBaseMesh(&m_RegionMesh);
    m_SecondSideUV.SetBaseMesh(&m_SecondSideMesh);
    m_RegionVertexMap.SetMode(IDMap::Sparse);
    m_RegionTriangleMap.SetMode(IDMap::Sparse);
    m_RegionUVVertexMap.SetMode(IDMap::Sparse);
    m_RefineVertexMap.SetMode(IDMap::Sparse);
    m_RefineTriangleMap.SetMode(IDMap::Sparse);
}

// Defined here rather than in the header because the unique_ptr members need the complete attach
// and plane target types to delete them.
MeshPlaneCut::~MeshPlaneCut() = default;

// ---- Setters ------------------------------------------------------------------------------

void MeshPlaneCut::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    m_pSurface = std::move(pSurface);
    m_pProjectionSurface.reset();
    if (m_pSurface && m_pSurface->GetMesh() != nullptr) {
        m_pSurface->GetMesh()->GetBounds(m_SurfaceBounds);
    }
    // Triangle ids belong to the previous surface's mesh, so a restriction has to be set again
    // after the surface.
    m_TriangleSet.clear();
    m_bUseTriangleSet = false;
    InvalidateAll();
}

void MeshPlaneCut::SetTriangleSet(const std::set<unsigned>& triangles)
{
    m_TriangleSet = triangles;
    // The flag, not the set's size, records that a restriction was asked for; an empty set raises
    // it too.
    m_bUseTriangleSet = true;
}

void MeshPlaneCut::SetTriangleSet(const std::vector<unsigned>& vTriangles)
{
    m_TriangleSet = std::set<unsigned>(vTriangles.begin(), vTriangles.end());
    m_bUseTriangleSet = true;
}

void MeshPlaneCut::SetPlane(const Frame3f& frame)
{
    m_PlaneFrame = frame;
    InvalidateAll();
}

void MeshPlaneCut::SetCutType(int nType)
{
    m_nCutType = nType;
    InvalidateAll();
}

void MeshPlaneCut::SetFillType(int nType)
{
    m_nFillType = nType;
    InvalidateFills();
}

void MeshPlaneCut::SetFastMode(bool bFast)
{
    m_bFastMode = bFast;
    InvalidateAll();
}

void MeshPlaneCut::SetProjectionSurface(std::shared_ptr<ISpatialTargetQuery> pProjection)
{
    m_pProjectionSurface = std::move(pProjection);
    InvalidateAll();
}

void MeshPlaneCut::SetEdgeLength(bool bEnable, float fLength)
{
    // Zero stands for the automatic length, so enabling with a length of 0 equals disabling.
    m_fRequestedEdgeLength = bEnable ? fLength : 0.0f;
}

void MeshPlaneCut::Invalidate()
{
    InvalidateAll();
}

void MeshPlaneCut::InvalidateAll()
{
    m_bValid = false;
    m_bCutComputed = false;
    m_bFillsComputed = false;
}

void MeshPlaneCut::InvalidateFills()
{
    // m_bCutComputed stays as it is: going from fill type 1 to 2 raises the fill count by one and
    // leaves the cut count alone.
    m_bValid = false;
    m_bFillsComputed = false;
}

// ---- Queries ------------------------------------------------------------------------------

const BitSet& MeshPlaneCut::GetRemovedTriangles(Wm4::AxisAlignedBox3f& bounds) const
{
    bounds = m_CutBounds;
    return m_RemovedTriangles;
}

bool MeshPlaneCut::Validate()
{
    if (m_bValid) {
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    if (m_nVerbosity > 0) {
        DebugPrintf("[MeshPlaneCut::Validate]\n");
    }
    const auto computeStart = std::chrono::steady_clock::now();
    // The return value can be ignored, since ComputeResult lowers m_bValid on entry and raises it
    // only at its successful end.
    ComputeResult();
    if (m_nVerbosity > 0) {
        DebugPrintf("  [MeshPlaneCut::Validate] ComputeResult() time: %f\n", SecondsSince(computeStart));
        DebugPrintf("[MeshPlaneCut::Validate] Total Time: %f\n", SecondsSince(start));
    }
    return m_bValid;
}

// ---- The pipeline -------------------------------------------------------------------------

bool MeshPlaneCut::IsGeometricSlice() const
{
    // Any other value, including one outside the enum, takes the refine-and-attach path.
    return m_nCutType == CutDiscardHalf || m_nCutType == CutKeepBoth || m_nCutType == CutSliceGroups;
}

bool MeshPlaneCut::ComputeResult()
{
    m_bValid = false;
    if (!m_pSurface || m_pSurface->GetMesh() == nullptr) {
        return false;
    }
    if (!m_bCutComputed) {
        const auto start = std::chrono::steady_clock::now();
        // Counts attempts, so a cut that fails below is counted as well.
        ++m_nCutComputeCount;
        if (IsGeometricSlice()) {
            // Within this branch the argument is true for types 1 and 4, which need the second
            // side, and false for type 0.
            if (!ComputePlaneCut_GeometricSlice(m_nCutType != CutDiscardHalf)) {
                return false;
            }
            if (m_nVerbosity > 1) {
                DebugPrintf("    [MeshPlaneCut::ComputeResult] ComputePlaneCut_GeometricSlice() time: %f\n",
                            SecondsSince(start));
            }
        } else {
            if (!InitializePlaneCut_RefineAttach()) {
                return false;
            }
            if (m_nVerbosity > 1) {
                DebugPrintf("    [MeshPlaneCut::ComputeResult] InitializePlaneCut_RefineAttach() time: %f\n",
                            SecondsSince(start));
            }
            const auto attachStart = std::chrono::steady_clock::now();
            const bool bOK = m_nCutType == CutProjectBoundary ? ProjectBoundaryToPlane() : DoAttach();
            if (!bOK) {
                return false;
            }
            // The grid cap walks the loops edge by edge.
            m_LoopEdges.clear();
            for (const auto& vLoop : m_Loops) {
                for (size_t i = 0; i < vLoop.size(); ++i) {
                    // The modulo closes the loop: vertices 5, 8, 9 give the edges (5,8), (8,9) and
                    // (9,5).
                    m_LoopEdges.emplace_back(static_cast<int>(vLoop[i]),
                                             static_cast<int>(vLoop[(i + 1) % vLoop.size()]));
                }
            }
            if (m_nVerbosity > 1) {
                DebugPrintf("    [MeshPlaneCut::ComputeResult] DoAttach() time: %f\n", SecondsSince(attachStart));
            }
        }
        // Caps refer to vertices of the cut mesh, so a fresh cut makes earlier fills unusable.
        m_bFillsComputed = false;
        m_bCutComputed = true;
    }
    if (!m_bFillsComputed) {
        const auto start = std::chrono::steady_clock::now();
        ++m_nFillComputeCount;
        // Both sides are emptied whatever the fill type, so caps of an earlier type or a second
        // side no longer cut cannot linger.
        m_FillSurfaces.clear();
        m_SecondSideFillSurfaces.clear();
        m_FillLoops.clear();
        m_SecondSideFillLoops.clear();
        if (m_nFillType == FillGrid) {
            // Slicing into groups welds the two sides back: there is no
            // opening to cap, whatever the fill type.
            if (m_nCutType != CutSliceGroups) {
                ComputeGridFills();
            }
        } else {
            GenerateFillSurfaces(false, m_PlaneFrame, m_refineMesh, m_Loops, m_FillLoops, m_FillSurfaces);
            if (m_nCutType == CutKeepBoth) {
                // The second piece lies on the other side of the plane, so its caps need the
                // opposite normal. Half a turn about the frame's X axis reverses Y and Z together,
                // which keeps the frame right-handed; negating Z alone would mirror it.
                Frame3f flipped = m_PlaneFrame;
                flipped.Rotate(Wm4::Matrix3f(m_PlaneFrame.GetAxisX(), static_cast<float>(Wm4::Math<float>::PI)),
                               true);
                GenerateFillSurfaces(false, flipped, m_SecondSideMesh, m_SecondSideLoops, m_SecondSideFillLoops,
                                     m_SecondSideFillSurfaces);
            }
        }
        if (m_nVerbosity > 1) {
            DebugPrintf("    [MeshPlaneCut::ComputeResult] GenerateFillSurfaces() time: %f\n", SecondsSince(start));
        }
        m_bFillsComputed = true;
    }
    m_bValid = true;
    return true;
}

}  // namespace xgm
