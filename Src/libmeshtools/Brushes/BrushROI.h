#pragma once
// The region of one brush stamp: the vertices (and triangles) under it, their
// falloff weights, skip and boundary bits, the positions (and colours) at the
// start of the stamp and those the brush operation proposes, and the vertices
// the operation changed. The owning tool keeps one record per stamp of an
// application (two for a mirrored stroke); the brush operations fill and read
// it through the operations below.
//
// Index i always means entry i of vVertices. Every record operation leaves a
// vertex whose skip bit is set alone, unless it says otherwise.
//
// After any initialisation the position, weight and bit vectors (and, for the
// colour form, both colour vectors) have one entry per vertex, the proposals
// equal the originals and vModified is empty.
//
// The merges use the mesh's vertex normals as scratch: nothing may read those
// normals between the start of a merge and the owner's normal update.

#include <memory>
#include <set>
#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class MeshDisplacement;
class ScalarStamp3D;
class ScalarStampUV;
class ScreenBoundsAccumulator;
class VFTriangleMesh;
struct BrushContext;

struct BrushROI
{
    // ---- placement, filled and read by the owning tool ---------------------------
    Wm4::Vector3f vStampCenter = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f vNearestPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    unsigned nNearestTriangle = 0xFFFFFFFFu;

    std::vector<unsigned> vVertices;
    /// The UV of each vertex in the stamp's parameterisation (UV brushing).
    std::vector<Wm4::Vector2f> vUVs;
    std::vector<unsigned> vTriangles;
    std::vector<Wm4::Vector3f> vOrigPositions;
    std::vector<Wm4::Vector3f> vNewPositions;
    /// Stamp falloff per vertex.
    std::vector<float> vWeights;
    /// Set: every operation leaves the vertex alone.
    std::vector<bool> vSkip;
    /// The vertex's cached boundary flag (vertex flag bit 1) at initialisation.
    std::vector<bool> vBoundary;
    std::vector<Wm4::Vector4f> vOrigColors;
    std::vector<Wm4::Vector4f> vNewColors;
    /// The vertices the operation may have changed.
    std::vector<unsigned> vModified;

    // ---- initialisation ------------------------------------------------------------
    // Positions from the mesh (or the displacement's current positions), the
    // weight from the stamp at the position (3-D) or at vUVs[i] (UV forms), the
    // boundary bit from the mesh vertex, skipped when the weight is 0 or when
    // bHoldBoundary and the boundary bit are both set.

    void Initialize(const VFTriangleMesh& mesh, const std::shared_ptr<ScalarStamp3D>& pStamp, bool bHoldBoundary);
    void InitializeUV(const VFTriangleMesh& mesh, const ScalarStampUV& stamp, bool bHoldBoundary);
    void InitializeUVWithColors(const VFTriangleMesh& mesh, const ScalarStampUV& stamp, bool bHoldBoundary);
    void InitializeUVDisplaced(const MeshDisplacement& displace, const ScalarStampUV& stamp, bool bHoldBoundary);

    /// Re-evaluates every weight (skipped vertices too) at the current mesh
    /// position; a vertex with a non-zero weight that is not held loses its
    /// skip bit. Never sets a skip bit.
    void UpdateWeights(const VFTriangleMesh& mesh, const ScalarStamp3D& stamp, bool bHoldBoundary);

    // ---- smoothing ------------------------------------------------------------------

    /// out[i] = c - p for every non-skipped vertex at current position p, c
    /// the mean of its neighbours (boundary vertices: of its neighbours that
    /// the mesh reports on the boundary), p itself without any. Resized to
    /// the vertex count; skipped entries keep what they held.
    void ComputeLaplacians(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vOut) const;
    void ComputeLaplaciansDisplaced(const MeshDisplacement& displace, std::vector<Wm4::Vector3f>& vOut) const;
    /// As ComputeLaplacians, interior vertices toward their normalised
    /// cotangent-weighted one-ring.
    void ComputeCotangentLaplacians(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vOut) const;
    /// vNewPositions[i] = p + fAlpha * w_i * L_i from the current positions.
    void SmoothStep(const VFTriangleMesh& mesh, float fAlpha, std::vector<Wm4::Vector3f>& vScratch);
    void SmoothStepDisplaced(const MeshDisplacement& displace, float fAlpha, std::vector<Wm4::Vector3f>& vScratch);

    // ---- attraction -----------------------------------------------------------------

    /// AttractToTarget when the context has a projection target and an
    /// attract strength above 0; true when it ran.
    bool Attract(const BrushContext& context, const ScalarStamp3D& stamp);
    /// Pulls each proposal toward its nearest target point by
    /// w_i (0.5 strength)^2 min(t, 0.5 radius), t the distance to it.
    void AttractToTarget(const BrushContext& context, const ScalarStamp3D& stamp);

    // ---- writing back ---------------------------------------------------------------

    void ApplyPositions(VFTriangleMesh& mesh) const;
    void ApplyPositionsDisplaced(MeshDisplacement& displace) const;
    void ApplyColors(VFTriangleMesh& mesh) const;
    void RestoreColors(VFTriangleMesh& mesh) const;
    void RestorePositions(VFTriangleMesh& mesh) const;
    void RestorePositionsDisplaced(MeshDisplacement& displace) const;

private:
    // Step 1 of every initialisation: empties vModified and sizes the
    // vectors to the vertex count.
    void ResetVectors(bool bColors);
    // The UV stamp at vUVs[i]; 0 for a vertex without a UV.
    float UVWeight(const ScalarStampUV& stamp, size_t i) const;
    // Step 2 for one vertex.
    void InitVertex(size_t i, const VFTriangleMesh& mesh, const Wm4::Vector3f& vPosition, float fWeight,
                    bool bHoldBoundary);
};

// ---- bounds and lists -------------------------------------------------------------------

void AddTrianglesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                          ScreenBoundsAccumulator& bounds);
void AddDisplacedTrianglesToBounds(const MeshDisplacement& displace, const std::vector<unsigned>& vTriangles,
                                   ScreenBoundsAccumulator& bounds);
/// The listed vertices whose bit equals bValue.
void AddVerticesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         const std::vector<bool>& vBits, bool bValue, ScreenBoundsAccumulator& bounds);
void AddVerticesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         ScreenBoundsAccumulator& bounds);
void AddDisplacedVerticesToBounds(const MeshDisplacement& displace, const std::vector<unsigned>& vVertices,
                                  const std::vector<bool>& vBits, bool bValue, ScreenBoundsAccumulator& bounds);
/// Appends every listed id whose bit differs from bValue.
void SelectByBit(const std::vector<unsigned>& vIDs, std::vector<unsigned>& vOut, const std::vector<bool>& vBits,
                 bool bValue);
/// The union of the records' vModified lists, ascending, without duplicates.
void GetModifiedVertices(const std::vector<BrushROI>& vROIs, std::vector<unsigned>& vOut);
/// The union of the records' vVertices lists, ascending, without duplicates.
void GetROIVertices(const std::vector<BrushROI>& vROIs, std::vector<unsigned>& vOut);

/// Sets every vertex that some record changed to the mean of the records'
/// proposals weighted by weight + 0.1. The mesh must hold the initial
/// positions; the merged vertices' normals are left as (0, 0, 1) for the
/// caller to re-estimate.
void MergeROIPositions(const std::vector<BrushROI>& vROIs, VFTriangleMesh& mesh);
/// Combines the records' proposals (weighted by weight + 0.1) with the
/// displacement already in the layer: mode 1 layers the new displacement on
/// the old one up to fMaxDisplacement, any other mode keeps the longer one
/// (the new one on a tie).
void MergeROIDisplacements(const std::vector<BrushROI>& vROIs, MeshDisplacement& displace, int nMode,
                           float fMaxDisplacement);

/// Refreshes the cached boundary flag of each vertex.
void UpdateBoundaryFlags(VFTriangleMesh& mesh, const std::set<unsigned>& vertices);
void UpdateBoundaryFlags(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices);
/// Edge lengths of the listed triangles, each edge measured once from its
/// smaller-id end. Without an edge: min FLT_MAX, max -FLT_MAX, average 0.
void GetTriangleEdgeLengthStats(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float& fMin,
                                float& fMax, float& fAverage);

}  // namespace xgm
