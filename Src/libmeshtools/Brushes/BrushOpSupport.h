#pragma once
// Small pieces the brush operations share: the sign of an inverted stroke,
// the squared strength, the weighted average normal of a region, the
// smoothing target of a vertex, the region's screen bounds and modified list,
// a move-and-write pass, the default-settings writers and the general
// edge-length rule of SetupRefinement.
//
// Only the brush operation sources include this.

#include <cfloat>
#include <cstdint>

#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace brushop {

constexpr float kDirectionEpsilon = 0.000001f;
// Area-weighted vertex normals.
constexpr int kAreaWeightedNormals = 1;

/// -1 when the stroke inverts, else +1.
inline float InvertSign(const BrushSettings& settings)
{
    return settings.bInvert ? -1.0f : 1.0f;
}

inline float StrengthSquared(const BrushSettings& settings)
{
    return settings.fStrength * settings.fStrength;
}

inline Wm4::Vector3f Position(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f v;
    mesh.GetVertex(vID, v);
    return v;
}

/// Length and unit direction of v; both zero when it is 1e-6 long or shorter.
inline void LengthAndDirection(const Wm4::Vector3f& v, float& fLength, Wm4::Vector3f& vDirection)
{
    fLength = v.Length();
    if (fLength <= kDirectionEpsilon) {
        fLength = 0.0f;
        vDirection = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    } else {
        vDirection = v / fLength;
    }
}

/// v normalised, or the zero vector when it is 1e-6 long or shorter.
inline Wm4::Vector3f SafeNormalized(const Wm4::Vector3f& v)
{
    float fLength;
    Wm4::Vector3f vDirection;
    LengthAndDirection(v, fLength, vDirection);
    return vDirection;
}

/// The normalised sum of w_i n_i over every region vertex, skipped ones too,
/// from the normals stored in the mesh.
inline Wm4::Vector3f AverageNormal(const VFTriangleMesh& mesh, const BrushROI& roi)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(roi.vVertices[i], vPosition, &vNormal);
        vSum += roi.vWeights[i] * vNormal;
    }
    return SafeNormalized(vSum);
}

/// The neighbour mean a smoothing pass pulls a vertex toward: over its
/// flagged boundary neighbours when it carries the boundary bit, over its
/// whole one-ring otherwise; its own position when there is no such
/// neighbour.
inline Wm4::Vector3f SmoothingTarget(const VFTriangleMesh& mesh, const BrushROI& roi, size_t i)
{
    const unsigned vID = roi.vVertices[i];
    const Wm4::Vector3f c = roi.vBoundary[i] ? MeshUtils::GetBoundaryNeighbourCentroid(mesh, vID, true)
                                             : MeshUtils::GetOneRingCentroid(mesh, vID);
    if (c.X() == FLT_MAX && c.Y() == FLT_MAX && c.Z() == FLT_MAX) {
        return Position(mesh, vID);
    }
    return c;
}

/// settings.nIterations smoothing passes, each written at its end: every
/// non-skipped vertex moves to (1 - a) p + a t with a = s^2 w_i. Boundary
/// vertices take t from SmoothingTarget; the others from fnInterior(i, vID, a),
/// which may rescale a.
template <class Interior>
void WeightedSmoothingPasses(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings, Interior fnInterior)
{
    const float s2 = StrengthSquared(settings);
    for (int32_t nPass = 0; nPass < settings.nIterations; ++nPass) {
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (roi.vSkip[i]) {
                continue;
            }
            const unsigned vID = roi.vVertices[i];
            float a = s2 * roi.vWeights[i];
            const Wm4::Vector3f vTarget = roi.vBoundary[i] ? SmoothingTarget(mesh, roi, i) : fnInterior(i, vID, a);
            roi.vNewPositions[i] = (1.0f - a) * Position(mesh, vID) + a * vTarget;
        }
        roi.ApplyPositions(mesh);
    }
}

/// Adds the region's non-skipped vertices to the screen bounds, when given.
inline void AddRegionToBounds(const VFTriangleMesh& mesh, const BrushROI& roi, ScreenBoundsAccumulator* pBounds)
{
    if (pBounds != nullptr) {
        AddVerticesToBounds(mesh, roi.vVertices, roi.vSkip, false, *pBounds);
    }
}

/// Ends a stroke step: the moved region goes to the bounds and its
/// non-skipped vertices become the modified list.
inline void FinishRegion(const VFTriangleMesh& mesh, BrushROI& roi, ScreenBoundsAccumulator* pBounds)
{
    AddRegionToBounds(mesh, roi, pBounds);
    SelectByBit(roi.vVertices, roi.vModified, roi.vSkip, true);
}

/// Proposes p_i + fnStep(i), p_i read from the mesh, for every non-skipped
/// vertex; writes nothing.
template <class Step>
void ProposeMoves(const VFTriangleMesh& mesh, BrushROI& roi, Step fnStep)
{
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        if (!roi.vSkip[i]) {
            roi.vNewPositions[i] = Position(mesh, roi.vVertices[i]) + fnStep(i);
        }
    }
}

/// Proposes p_i + fnStep(i) for every non-skipped vertex, then writes.
template <class Step>
void MoveAndWrite(VFTriangleMesh& mesh, BrushROI& roi, Step fnStep)
{
    ProposeMoves(mesh, roi, fnStep);
    roi.ApplyPositions(mesh);
}

/// Fields every operation writes besides its own column values.
inline void WriteCommonDefaults(BrushSettings& settings, float fStrength, int32_t nIterations)
{
    settings.fStrength = fStrength;
    settings.nIterations = nIterations;
    settings.bHoldBoundary = false;
}

inline void WriteRefinementDefaults(BrushSettings& settings, float fRefinement, float fReduce)
{
    settings.fRefinement = fRefinement;
    settings.fReduce = fReduce;
}

/// Maximum edge length fMax, minimum half of it times fReduce.
inline void SetEdgeLengthRangeBelow(MeshRefinement& refinement, const BrushSettings& settings, float fMax)
{
    refinement.SetEdgeLengthRange(fMax * 0.5f * settings.fReduce, fMax);
}

/// The general rule: maximum (1.5 - fRefinement) r fScale.
inline void SetScaledEdgeLengthRange(MeshRefinement& refinement, const BrushSettings& settings, float fRadius,
                                     float fScale)
{
    SetEdgeLengthRangeBelow(refinement, settings, (1.5f - settings.fRefinement) * fRadius * fScale);
}

}  // namespace brushop
}  // namespace xgm
