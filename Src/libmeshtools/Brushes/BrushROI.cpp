/*
 * Carries the region under one stamp through a brush application. Arrays parallel to vVertices are
 * filled with positions, weights, boundary and skip flags; new positions are then proposed,
 * optionally pulled toward a projection target, and written to a mesh or a displacement layer. A
 * smoothing step only proposes, so it reads neighbours that have not moved yet. Where several
 * regions overlap, the merges blend their proposals by weight, borrowing the mesh's normals as
 * scratch space. Writing, restoring and merging all pass over vertices whose skip flag is set.
 */
#include "Brushes/BrushROI.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Brushes/BrushContext.h"
#include "Brushes/BrushOpSupport.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/Stamp.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "spatial/ViewFrustum.h"

namespace xgm {

namespace {

// Vertex flag bit 1 caches whether a vertex lies on the open boundary.
constexpr unsigned kBoundaryFlagBit = 1;
// The merges mark a vertex in its scratch normal with these.
constexpr float kPositionMergeMark = FLT_MAX;
// A unit normal has no component this large, so a stored normal is not mistaken for a mark.
constexpr float kDisplacementMergeMark = 9999.0f;
// Added to every weight in both merges, which keeps the divisor away from zero when a vertex takes
// part with weight 0. It also softens the blend: weights 0 and 1 count as 0.1 and 1.1, so the
// first still has a twelfth of the say.
constexpr float kMergeWeightOffset = 0.1f;

// Recognises the vector that stands for "no neighbour" in a centroid result. Exact comparison is
// right here because the value is assigned, not computed.
bool IsFltMaxVector(const Wm4::Vector3f& v)
{
    return v.X() == FLT_MAX && v.Y() == FLT_MAX && v.Z() == FLT_MAX;
}

// Asks the edge iterator for its first neighbour only; an isolated vertex answers InvalidID at
// once.
bool HasNeighbour(const VFTriangleMesh& mesh, unsigned vID)
{
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    return mesh.GetNextVtxEdge(it) != IMesh::InvalidID;
}

Wm4::Vector3f MeshPosition(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f v;
    mesh.GetVertex(vID, v);
    return v;
}

// The displaced counterpart of MeshPosition. Both have the same shape so that UmbrellaLaplacians
// can take either as its position reader.
Wm4::Vector3f DisplacedPosition(const MeshDisplacement& displace, unsigned vID)
{
    Wm4::Vector3f v;
    displace.GetVertex(vID, v);
    return v;
}

using brushop::LengthAndDirection;

// The umbrella Laplacian of every non-skipped region vertex: the mean of its
// flagged boundary neighbours (boundary vertices) or of its one-ring, less the
// vertex, with positions read from source. Zero where there is no neighbour.
template <class Source, class PositionOf>
void UmbrellaLaplacians(const BrushROI& roi, const Source& source, PositionOf position,
                        std::vector<Wm4::Vector3f>& vOut)
{
    // Entries of skipped vertices are not written below, so a reused buffer still holds old values
    // there. Callers must test vSkip before reading an entry.
    vOut.resize(roi.vVertices.size());
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        if (roi.vSkip[i]) {
            continue;
        }
        const unsigned vID = roi.vVertices[i];
        const Wm4::Vector3f p = position(source, vID);
        // Both centroids answer something other than a neighbour mean when
        // there is none: the Laplacian is then zero.
        Wm4::Vector3f c = roi.vBoundary[i] ? MeshUtils::GetBoundaryNeighbourCentroid(source, vID, false)
                                           : MeshUtils::GetOneRingCentroid(source, vID);
        if (IsFltMaxVector(c)) {
            c = p;
        }
        vOut[i] = c - p;
    }
}

// Sorting brings equal ids together, which std::unique needs because it only removes adjacent
// duplicates: 7, 3, 7 becomes 3, 7.
void SortedUnion(std::vector<unsigned>& vOut)
{
    std::stable_sort(vOut.begin(), vOut.end());
    vOut.erase(std::unique(vOut.begin(), vOut.end()), vOut.end());
}

}  // namespace

// ---- initialisation ----------------------------------------------------------------------

void BrushROI::ResetVectors(bool bColors)
{
    // Everything is sized from vVertices, so the region's vertex list must be complete before any
    // Initialize call. The UVs are not touched here; the tool fills them beforehand.
    const size_t n = vVertices.size();
    vModified.clear();
    vNewPositions.assign(n, Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    vOrigPositions.assign(n, Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    vWeights.assign(n, 0.0f);
    vSkip.assign(n, false);
    vBoundary.assign(n, false);
    // Without bColors the colour arrays keep their former size and content, which is why the
    // colour writers check their sizes as well.
    if (bColors) {
        vOrigColors.assign(n, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        vNewColors.assign(n, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

float BrushROI::UVWeight(const ScalarStampUV& stamp, size_t i) const
{
    // A vertex without a UV gets weight 0, so it is skipped rather than
    // written from an unset proposal.
    return i < vUVs.size() ? stamp.Evaluate(vUVs[i]) : 0.0f;
}

// Fills one slot of the parallel arrays; every Initialize variant ends here and differs only in
// where position and weight come from.
void BrushROI::InitVertex(size_t i, const VFTriangleMesh& mesh, const Wm4::Vector3f& vPosition, float fWeight,
                          bool bHoldBoundary)
{
    vOrigPositions[i] = vPosition;
    // The proposal starts at the present position, so a vertex for which no move is proposed is
    // written back unchanged instead of landing on the zero vector from ResetVectors.
    vNewPositions[i] = vPosition;
    vWeights[i] = fWeight;
    // Reads the cached flag and does not walk the edges, so UpdateBoundaryFlags must have run on
    // these vertices since the last change of topology.
    const bool bBoundary = mesh.IsVertexFlagSet(vVertices[i], kBoundaryFlagBit);
    vBoundary[i] = bBoundary;
    // With bHoldBoundary a boundary vertex is skipped whatever its weight. The comparison with
    // zero is exact: the faintest non-zero weight still takes part.
    vSkip[i] = fWeight == 0.0f || (bHoldBoundary && bBoundary);
}

// Weights come from evaluating the stamp at each vertex's position in space, so no UVs are needed,
// unlike in the variants below.
void BrushROI::Initialize(const VFTriangleMesh& mesh, const std::shared_ptr<ScalarStamp3D>& pStamp, bool bHoldBoundary)
{
    ResetVectors(false);
    for (size_t i = 0; i < vVertices.size(); ++i) {
        const Wm4::Vector3f vPosition = MeshPosition(mesh, vVertices[i]);
        InitVertex(i, mesh, vPosition, pStamp->Evaluate(vPosition), bHoldBoundary);
    }
}

void BrushROI::InitializeUV(const VFTriangleMesh& mesh, const ScalarStampUV& stamp, bool bHoldBoundary)
{
    fcASSERT(vUVs.size() == vVertices.size());
    ResetVectors(false);
    for (size_t i = 0; i < vVertices.size(); ++i) {
        InitVertex(i, mesh, MeshPosition(mesh, vVertices[i]), UVWeight(stamp, i), bHoldBoundary);
    }
}

void BrushROI::InitializeUVWithColors(const VFTriangleMesh& mesh, const ScalarStampUV& stamp, bool bHoldBoundary)
{
    fcASSERT(vUVs.size() == vVertices.size());
    ResetVectors(true);
    for (size_t i = 0; i < vVertices.size(); ++i) {
        InitVertex(i, mesh, MeshPosition(mesh, vVertices[i]), UVWeight(stamp, i), bHoldBoundary);
        mesh.GetVertexColor(vVertices[i], vOrigColors[i]);
        // Same idea as for positions: an operation that leaves a colour alone writes the old one
        // back.
        vNewColors[i] = vOrigColors[i];
    }
}

// Takes positions from the displacement layer, so that smoothing and restoring work on the
// displaced shape, while the boundary flags are read from the underlying mesh.
void BrushROI::InitializeUVDisplaced(const MeshDisplacement& displace, const ScalarStampUV& stamp, bool bHoldBoundary)
{
    fcASSERT(vUVs.size() == vVertices.size());
    fcASSERT(displace.GetMesh() != nullptr);
    ResetVectors(false);
    if (displace.GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *displace.GetMesh();
    for (size_t i = 0; i < vVertices.size(); ++i) {
        InitVertex(i, mesh, DisplacedPosition(displace, vVertices[i]), UVWeight(stamp, i), bHoldBoundary);
    }
}

// Re-evaluates the stamp at the vertices' current mesh positions, for use after they have moved.
// The boundary flags and the original positions from Initialize are kept.
void BrushROI::UpdateWeights(const VFTriangleMesh& mesh, const ScalarStamp3D& stamp, bool bHoldBoundary)
{
    for (size_t i = 0; i < vVertices.size(); ++i) {
        const float fWeight = stamp.Evaluate(MeshPosition(mesh, vVertices[i]));
        vWeights[i] = fWeight;
        // Skipping is only ever lifted here, never imposed. A vertex that has left the stamp stays
        // in the region with weight 0, so a later restore still reaches it if it was moved
        // earlier; one that has come into reach joins in.
        if (fWeight != 0.0f && !(bHoldBoundary && vBoundary[i])) {
            vSkip[i] = false;
        }
    }
}

// ---- smoothing ---------------------------------------------------------------------------

void BrushROI::ComputeLaplacians(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vOut) const
{
    UmbrellaLaplacians(*this, mesh, MeshPosition, vOut);
}

void BrushROI::ComputeLaplaciansDisplaced(const MeshDisplacement& displace, std::vector<Wm4::Vector3f>& vOut) const
{
    UmbrellaLaplacians(*this, displace, DisplacedPosition, vOut);
}

// As ComputeLaplacians, but interior vertices use cotangent weights, which take the triangles'
// shapes into account, in place of the plain mean.
void BrushROI::ComputeCotangentLaplacians(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vOut) const
{
    vOut.resize(vVertices.size());
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (vSkip[i]) {
            continue;
        }
        const unsigned vID = vVertices[i];
        const Wm4::Vector3f p = MeshPosition(mesh, vID);
        // Starting from the vertex itself makes the Laplacian of an isolated interior vertex zero,
        // as the cotangent centroid is not asked for one.
        Wm4::Vector3f c = p;
        if (vBoundary[i]) {
            c = MeshUtils::GetBoundaryNeighbourCentroid(mesh, vID, false);
        } else if (HasNeighbour(mesh, vID)) {
            c = MeshUtils::GetCotangentCentroid(mesh, vID);
        }
        vOut[i] = c - p;
    }
}

void BrushROI::SmoothStep(const VFTriangleMesh& mesh, float fAlpha, std::vector<Wm4::Vector3f>& vScratch)
{
    // All Laplacians are computed before the first proposal, and the mesh itself is not written,
    // so the result does not depend on the order of the vertices. The caller has to apply the
    // positions before the next step can build on this one.
    ComputeLaplacians(mesh, vScratch);
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            // The product is the fraction of the way to the neighbour mean: with fAlpha 0.5 and
            // weight 0.4 the vertex goes 0.2 of the way.
            vNewPositions[i] = MeshPosition(mesh, vVertices[i]) + (fAlpha * vWeights[i]) * vScratch[i];
        }
    }
}

// The same step on the displaced shape; ApplyPositionsDisplaced is the matching write.
void BrushROI::SmoothStepDisplaced(const MeshDisplacement& displace, float fAlpha, std::vector<Wm4::Vector3f>& vScratch)
{
    ComputeLaplaciansDisplaced(displace, vScratch);
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            vNewPositions[i] = DisplacedPosition(displace, vVertices[i]) + (fAlpha * vWeights[i]) * vScratch[i];
        }
    }
}

// ---- attraction --------------------------------------------------------------------------

bool BrushROI::Attract(const BrushContext& context, const ScalarStamp3D& stamp)
{
    // Written as a negated comparison so that a NaN strength also counts as off. The result tells
    // the caller whether attraction ran, not whether a vertex moved.
    if (!context.pProjectionTarget || !(context.fAttractStrength > 0.0f)) {
        return false;
    }
    AttractToTarget(context, stamp);
    return true;
}

// Works on the proposals and not on the mesh, so it belongs after the operation has formed them
// and before they are written.
void BrushROI::AttractToTarget(const BrushContext& context, const ScalarStamp3D& stamp)
{
    if (!context.pProjectionTarget) {
        return;
    }
    ISpatialTargetQuery& target = *context.pProjectionTarget;
    // Limits the distance that counts, so a vertex far from the target approaches it in bounded
    // steps instead of jumping.
    const float fMaxStep = 0.5f * stamp.GetShapeParameter();
    const float fHalfStrength = 0.5f * context.fAttractStrength;
    // Half the strength, squared: strength 1 gives 0.25 and strength 0.5 gives 0.0625, so low
    // settings act very gently.
    const float fScale = fHalfStrength * fHalfStrength;
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (vSkip[i]) {
            continue;
        }
        Wm4::Vector3f vNearest;
        if (!target.FindNearestPoint(vNewPositions[i], vNearest, nullptr, 0.0f)) {
            // Where the target has no nearest point the proposal stays as the operation made it.
            continue;
        }
        float t;
        Wm4::Vector3f u;
        LengthAndDirection(vNearest - vNewPositions[i], t, u);
        if (t > 0.0f) {
            // With weight 1, strength 1 and a shape parameter of 2, the limit is 1: a vertex 0.4
            // away moves 0.1, and one 4 away moves 0.25 instead of 1.
            vNewPositions[i] += u * (vWeights[i] * fScale * std::min(t, fMaxStep));
        }
    }
}

// ---- writing back ------------------------------------------------------------------------

void BrushROI::ApplyPositions(VFTriangleMesh& mesh) const
{
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            mesh.SetVertex(vVertices[i], vNewPositions[i]);
        }
    }
}

void BrushROI::ApplyPositionsDisplaced(MeshDisplacement& displace) const
{
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            displace.SetVertexPosition(vVertices[i], vNewPositions[i]);
        }
    }
}

void BrushROI::ApplyColors(VFTriangleMesh& mesh) const
{
    // The second bound makes this do nothing for a record whose colour arrays were never filled.
    for (size_t i = 0; i < vVertices.size() && i < vNewColors.size(); ++i) {
        if (!vSkip[i]) {
            mesh.SetVertexColor(vVertices[i], vNewColors[i]);
        }
    }
}

void BrushROI::RestoreColors(VFTriangleMesh& mesh) const
{
    for (size_t i = 0; i < vVertices.size() && i < vOrigColors.size(); ++i) {
        if (!vSkip[i]) {
            mesh.SetVertexColor(vVertices[i], vOrigColors[i]);
        }
    }
}

// Puts back what the last Initialize saved. Originals are stored for skipped vertices too, so
// those that UpdateWeights has let in since are restored correctly.
void BrushROI::RestorePositions(VFTriangleMesh& mesh) const
{
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            mesh.SetVertex(vVertices[i], vOrigPositions[i]);
        }
    }
}

void BrushROI::RestorePositionsDisplaced(MeshDisplacement& displace) const
{
    for (size_t i = 0; i < vVertices.size(); ++i) {
        if (!vSkip[i]) {
            displace.SetVertexPosition(vVertices[i], vOrigPositions[i]);
        }
    }
}

// ---- bounds and lists --------------------------------------------------------------------

void AddTrianglesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                          ScreenBoundsAccumulator& bounds)
{
    // A region's vertices are corners of about six of its triangles: each is
    // projected once, in the order the triangles first reach it, which gives
    // the same bounds as adding every corner.
    thread_local std::vector<uint32_t> vSeen;
    // Number of the current call. A vertex counts as seen when its entry equals this number, which
    // spares clearing the whole table each time and lets one table serve different meshes.
    thread_local uint32_t nPass = 0;
    if (vSeen.size() < mesh.GetMaxVertexID()) {
        vSeen.resize(mesh.GetMaxVertexID(), 0);
    }
    // After the counter wraps round, old entries could equal a new number, so the table is cleared
    // once. Numbering resumes at 1 because 0 marks entries never seen.
    if (++nPass == 0) {
        std::fill(vSeen.begin(), vSeen.end(), 0);
        nPass = 1;
    }
    for (unsigned tID : vTriangles) {
        unsigned nVertices[3];
        mesh.GetTriangle(tID, nVertices);
        for (unsigned vID : nVertices) {
            // An id beyond the table cannot be marked, so its point is simply added each time it
            // occurs.
            if (vID < vSeen.size()) {
                if (vSeen[vID] == nPass) {
                    continue;
                }
                vSeen[vID] = nPass;
            }
            bounds.AddPoint(MeshPosition(mesh, vID));
        }
    }
}

// Adds every corner without the seen table, so shared vertices are added repeatedly; this costs
// time but does not widen the bounds.
void AddDisplacedTrianglesToBounds(const MeshDisplacement& displace, const std::vector<unsigned>& vTriangles,
                                   ScreenBoundsAccumulator& bounds)
{
    for (unsigned tID : vTriangles) {
        Wm4::Vector3f vTri[3];
        displace.GetTriVertices(tID, vTri);
        for (const Wm4::Vector3f& v : vTri) {
            bounds.AddPoint(v);
        }
    }
}

void AddVerticesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         const std::vector<bool>& vBits, bool bValue, ScreenBoundsAccumulator& bounds)
{
    for (size_t i = 0; i < vVertices.size() && i < vBits.size(); ++i) {
        // Adds the vertices whose bit equals bValue: passing the skip flags with false covers the
        // vertices that take part. SelectByBit uses the opposite sense.
        if (vBits[i] == bValue) {
            bounds.AddPoint(MeshPosition(mesh, vVertices[i]));
        }
    }
}

void AddVerticesToBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         ScreenBoundsAccumulator& bounds)
{
    for (unsigned vID : vVertices) {
        bounds.AddPoint(MeshPosition(mesh, vID));
    }
}

void AddDisplacedVerticesToBounds(const MeshDisplacement& displace, const std::vector<unsigned>& vVertices,
                                  const std::vector<bool>& vBits, bool bValue, ScreenBoundsAccumulator& bounds)
{
    for (size_t i = 0; i < vVertices.size() && i < vBits.size(); ++i) {
        if (vBits[i] == bValue) {
            bounds.AddPoint(DisplacedPosition(displace, vVertices[i]));
        }
    }
}

void SelectByBit(const std::vector<unsigned>& vIDs, std::vector<unsigned>& vOut, const std::vector<bool>& vBits,
                 bool bValue)
{
    for (size_t i = 0; i < vIDs.size() && i < vBits.size(); ++i) {
        // Keeps the ids whose bit differs from bValue, so the skip flags with true select the
        // non-skipped vertices. For skip flags 0, 1, 0 on ids 5, 6, 8 that gives 5 and 8. Results
        // are appended; vOut is not cleared first.
        if (vBits[i] != bValue) {
            vOut.push_back(vIDs[i]);
        }
    }
}

// Joins the modified lists of all regions into one ascending list in which a vertex touched by
// several stamps appears once. The lists must have been filled by the operations first.
void GetModifiedVertices(const std::vector<BrushROI>& vROIs, std::vector<unsigned>& vOut)
{
    vOut.clear();
    size_t nTotal = 0;
    for (const BrushROI& roi : vROIs) {
        nTotal += roi.vModified.size();
    }
    vOut.reserve(nTotal);
    for (const BrushROI& roi : vROIs) {
        vOut.insert(vOut.end(), roi.vModified.begin(), roi.vModified.end());
    }
    SortedUnion(vOut);
}

// As GetModifiedVertices, but over whole regions, skipped vertices included.
void GetROIVertices(const std::vector<BrushROI>& vROIs, std::vector<unsigned>& vOut)
{
    vOut.clear();
    size_t nTotal = 0;
    for (const BrushROI& roi : vROIs) {
        nTotal += roi.vVertices.size();
    }
    vOut.reserve(nTotal);
    for (const BrushROI& roi : vROIs) {
        vOut.insert(vOut.end(), roi.vVertices.begin(), roi.vVertices.end());
    }
    SortedUnion(vOut);
}

// ---- merges ------------------------------------------------------------------------------

void MergeROIPositions(const std::vector<BrushROI>& vROIs, VFTriangleMesh& mesh)
{
    if (vROIs.empty()) {
        return;
    }
    // Accumulate: the scratch normal holds (weight sum, count, mark).
    for (size_t r = 0; r < vROIs.size(); ++r) {
        const BrushROI& roi = vROIs[r];
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (roi.vSkip[i]) {
                continue;
            }
            const unsigned vID = roi.vVertices[i];
            const float c = roi.vWeights[i] + kMergeWeightOffset;
            Wm4::Vector3f vPosition, vNormal;
            mesh.GetVertex(vID, vPosition, &vNormal);
            // The first region always starts a fresh sum, whatever the normal holds. Later regions
            // add to a sum only where they find the mark, and otherwise start one of their own.
            if (r == 0 || vNormal.Z() != kPositionMergeMark) {
                const Wm4::Vector3f vMark(c, 1.0f, kPositionMergeMark);
                mesh.SetVertex(vID, c * roi.vNewPositions[i], &vMark);
            } else {
                const Wm4::Vector3f vSum(vNormal.X() + c, vNormal.Y() + 1.0f, kPositionMergeMark);
                mesh.SetVertex(vID, vPosition + c * roi.vNewPositions[i], &vSum);
            }
        }
    }
    // Finalise each marked vertex once.
    const Wm4::Vector3f vPlaceholder(0.0f, 0.0f, 1.0f);
    for (const BrushROI& roi : vROIs) {
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (roi.vSkip[i]) {
                continue;
            }
            const unsigned vID = roi.vVertices[i];
            Wm4::Vector3f vSum, vNormal;
            mesh.GetVertex(vID, vSum, &vNormal);
            // The placeholder normal written below removes the mark, so a vertex shared by several
            // regions is divided only at its first visit.
            if (vNormal.Z() != kPositionMergeMark) {
                continue;
            }
            const float fWeightSum = vNormal.X();
            fcASSERT_AS(std::isfinite(fWeightSum), "_finite(fWeightSum)");
            const Wm4::Vector3f p = fWeightSum != 0.0f ? vSum / fWeightSum : Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
            // Also turns away the zero-sum fallback, because squaring FLT_MAX overflows to
            // infinity.
            if (std::isfinite(p.SquaredLength())) {
                // The vertex's former normal was lost to the scratch use, so normals must be
                // recomputed after this merge before they are used.
                mesh.SetVertex(vID, p, &vPlaceholder);
            }
        }
    }
}

// Averages the proposals as MergeROIPositions does, then combines the mean with the displacement
// already in the layer according to nMode. Here the sums live in a side table, so the mesh
// positions remain valid as the base and the borrowed normals can be put back.
void MergeROIDisplacements(const std::vector<BrushROI>& vROIs, MeshDisplacement& displace, int nMode,
                           float fMaxDisplacement)
{
    fcASSERT(displace.GetMesh() != nullptr);
    if (vROIs.empty() || displace.GetMesh() == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *displace.GetMesh();

    struct Accumulated
    {
        unsigned vID;
        Wm4::Vector3f vWeightedSum;
        Wm4::Vector3f vSavedNormal;
        float fWeightSum;
    };
    std::vector<Accumulated> vEntries;
    // Only an estimate from the first region's size; the vector grows if more vertices turn up.
    vEntries.reserve(2 * vROIs.size() * vROIs.front().vVertices.size());

    // Accumulate: the scratch normal holds (mark, entry index, mark).
    for (const BrushROI& roi : vROIs) {
        for (size_t i = 0; i < roi.vVertices.size(); ++i) {
            if (roi.vSkip[i]) {
                continue;
            }
            const unsigned vID = roi.vVertices[i];
            const float h = roi.vWeights[i] + kMergeWeightOffset;
            Wm4::Vector3f vPosition, vNormal;
            mesh.GetVertex(vID, vPosition, &vNormal);
            if (vNormal.X() != kDisplacementMergeMark) {
                // The true normal is saved before the mark overwrites it. Vertices met again find
                // their entry through the index in the mark, so each has exactly one entry.
                vEntries.push_back({vID, h * roi.vNewPositions[i], vNormal, h});
                // The index travels as a float, which represents whole numbers exactly up to
                // 16777216.
                const Wm4::Vector3f vMark(kDisplacementMergeMark, static_cast<float>(vEntries.size() - 1),
                                          kDisplacementMergeMark);
                mesh.SetNormal(vID, vMark);
            } else {
                Accumulated& entry = vEntries[static_cast<size_t>(vNormal.Y())];
                entry.vWeightedSum += h * roi.vNewPositions[i];
                entry.fWeightSum += h;
            }
        }
    }

    for (const Accumulated& entry : vEntries) {
        fcASSERT_AS(std::isfinite(entry.fWeightSum), "_finite(bv.fWeightSum)");
        const Wm4::Vector3f a = entry.fWeightSum != 0.0f ? entry.vWeightedSum / entry.fWeightSum
                                                         : Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
        // The displacement is measured from the undisplaced mesh position b: toward c for what the
        // layer holds now, toward a for what the regions propose.
        const Wm4::Vector3f b = MeshPosition(mesh, entry.vID);
        const Wm4::Vector3f c = DisplacedPosition(displace, entry.vID);
        float B, F;
        Wm4::Vector3f vOld, vNew;
        LengthAndDirection(c - b, B, vOld);
        LengthAndDirection(a - b, F, vNew);

        float fLength;
        Wm4::Vector3f vDirection;
        // With no old displacement there is no old direction to blend with, so the proposal is
        // taken as it is. When both are zero the vertex rests on the base.
        if (B == 0.0f) {
            fLength = F;
            vDirection = vNew;
        } else if (F == 0.0f) {
            fLength = B;
            vDirection = vOld;
        } else if (nMode == 1) {
            // Mode 1 adds the new displacement to the old one with a gain that fades as the old
            // length nears the maximum. With M = 10, B = 5 and F = 2, q is 0.5 and k is 0.25, so
            // the length becomes 5.5 and the direction is three parts old to one part new.
            const float M = fMaxDisplacement;
            float k = 0.0f;
            if (M > std::fabs(B)) {
                const float q = (M - std::fabs(B)) / M;
                k = q * q;
            }
            fLength = B + k * F;
            // When the old length has already reached M, k is 0: the old direction is kept and the
            // length is set to M.
            if (!(M > std::fabs(fLength))) {
                fLength = M;
            }
            float fBlendLength;
            LengthAndDirection((1.0f - k) * vOld + k * vNew, fBlendLength, vDirection);
        } else if (B > F) {
            fLength = B;
            vDirection = vOld;
        } else {
            fLength = F;
            vDirection = vNew;
        }
        displace.InitVertex(entry.vID, b + fLength * vDirection, vDirection);
        // Gives back the borrowed normal, which also clears the mark for the next merge.
        mesh.SetNormal(entry.vID, entry.vSavedNormal);
    }
}

// ---- boundary flags and edge statistics -----------------------------------------------------

void UpdateBoundaryFlags(VFTriangleMesh& mesh, const std::set<unsigned>& vertices)
{
    for (unsigned vID : vertices) {
        mesh.UpdateBoundaryFlag(vID);
    }
}

void UpdateBoundaryFlags(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices)
{
    for (unsigned vID : vVertices) {
        mesh.UpdateBoundaryFlag(vID);
    }
}

void GetTriangleEdgeLengthStats(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float& fMin,
                                float& fMax, float& fAverage)
{
    // Starting values that any measured edge replaces; with no triangles fMin and fMax come back
    // as these, so only the average is meaningful as a number then.
    fMin = FLT_MAX;
    fMax = -FLT_MAX;
    double dSum = 0.0;
    unsigned nCount = 0;
    for (unsigned tID : vTriangles) {
        unsigned nVertices[3];
        mesh.GetTriangle(tID, nVertices);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = nVertices[j];
            const unsigned b = nVertices[(j + 1) % 3];
            // Neighbouring triangles of like orientation run their shared edge in opposite
            // directions, so taking only the rising one counts it once. Of triangle (4, 7, 2) the
            // edges 4-7 and 2-4 are measured, while 7-2 is left to the neighbour that runs it as
            // 2-7.
            if (a >= b) {
                continue;
            }
            const float fLength = (MeshPosition(mesh, a) - MeshPosition(mesh, b)).Length();
            fMin = std::min(fMin, fLength);
            fMax = std::max(fMax, fLength);
            dSum += fLength;
            ++nCount;
        }
    }
    // No measured edge gives 0 rather than 0 / 0.
    fAverage = nCount > 0 ? static_cast<float>(dSum / nCount) : 0.0f;
}

}  // namespace xgm
