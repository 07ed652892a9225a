/*
 * Moves the vertices under a volume brush stamp in one of three ways: toward or away from a
 * projection target, by smoothing that treats group borders separately, or by drawing open
 * boundary edges together. Each stamp initialises the region record first, since everything after
 * it relies on the weights, skip bits and proposals being one per vertex. The target and zipper
 * operations collect proposals in vNewPositions and write them with ApplyPositions; the smoothing
 * hands a per-vertex callback to WeightedSmoothingPasses instead. The zipper first groups boundary
 * edges into spans, and may split a single span in two so that its halves can attract each other.
 */
#include "Brushes/GeometryBrushOps3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "Brushes/BrushContext.h"
#include "Brushes/BrushOpSupport.h"
#include "Brushes/BrushROI.h"
#include "Brushes/BrushSettings.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Core/MeshToolsAssert.h"
#include "geometry/Stamp.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "spatial/ViewFrustum.h"

namespace xgm {

namespace {

using namespace brushop;

// The same defaults for all three operations.
void WriteGeometryDefaults(BrushSettings& settings)
{
    WriteCommonDefaults(settings, 0.5f, 5);
    WriteRefinementDefaults(settings, 0.5f, 0.25f);
    settings.fRefineSmoothing = 0.1f;
    settings.bVolumetric = true;
}

// The step limit of Attract and ZipperEdge: r 0.05 s^2.
float StepLimit(const BrushSettings& settings, const ScalarStamp3D& stamp)
{
    // Scales with the brush: radius 2 and strength 0.5 give 2 * 0.05 * 0.25 = 0.025 per stamp at
    // full weight.
    return stamp.GetShapeParameter() * 0.05f * StrengthSquared(settings);
}

// ---- ZipperEdge's spans -------------------------------------------------------------------------

// Boundary vertices joined by boundary edges: their set and, when they form
// a simple path, that path in order (closed when it ends where it began).
struct Span
{
    std::set<unsigned> vertices;
    std::deque<unsigned> chain;
};

// The open boundary edges of the listed triangles, ascending by id.
std::set<unsigned> FindBoundaryEdges(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    // A set, because BuildSpans takes edges out by id while it walks and starts each span at the
    // smallest one left.
    std::set<unsigned> edges;
    for (unsigned tID : vTriangles) {
        // Ids in the list that no longer name a triangle are passed over, as GetTriangle needs a
        // live one.
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nV[3];
        mesh.GetTriangle(tID, nV);
        for (int j = 0; j < 3; ++j) {
            const unsigned eID = mesh.FindEdge(nV[j], nV[(j + 1) % 3]);
            if (eID != IMesh::InvalidID && mesh.IsBoundaryEdge(eID)) {
                edges.insert(eID);
            }
        }
    }
    return edges;
}

// Adds edge (a, b) at whichever end of the chain it continues; clears
// bSimple when it continues neither.
void ExtendChain(std::deque<unsigned>& chain, unsigned a, unsigned b, bool& bSimple)
{
    // Only the two ends are compared, so the caller has to offer edges in an order that keeps
    // touching an end. For a loop 1-2-3, the edges (1,2), (2,3), (3,1) give 1 2, then 1 2 3, then
    // 3 1 2 3: the last edge fits both ends, joins at the front and leaves front equal to back,
    // which marks the chain as closed.
    if (chain.empty()) {
        chain.push_back(a);
        chain.push_back(b);
    } else if (chain.front() == a) {
        chain.push_front(b);
    } else if (chain.front() == b) {
        chain.push_front(a);
    } else if (chain.back() == a) {
        chain.push_back(b);
    } else if (chain.back() == b) {
        chain.push_back(a);
    } else {
        // The edge is left out of the chain, for example a third edge at a vertex already inside
        // it; its ends still belong to the span's vertex set.
        bSimple = false;
    }
}

// Groups the edges into connected spans, each grown depth-first from its
// smallest remaining edge id. Empties the edge set.
std::vector<Span> BuildSpans(const VFTriangleMesh& mesh, std::set<unsigned>& edges, bool& bSimple)
{
    std::vector<Span> vSpans;
    // One flag for all spans together; it tells something about a particular chain only when a
    // single span comes back.
    bSimple = true;
    std::vector<unsigned> vStack;
    while (!edges.empty()) {
        vSpans.emplace_back();
        Span& span = vSpans.back();
        // The last edge pushed is taken first, so the walk follows one direction to its end before
        // it returns to the other side of the starting edge. On a plain path this means each edge
        // popped touches an end of the chain.
        vStack.assign(1, *edges.begin());
        edges.erase(edges.begin());
        while (!vStack.empty()) {
            const unsigned eID = vStack.back();
            vStack.pop_back();
            unsigned nV[2];
            mesh.GetEdgeV(eID, nV);
            span.vertices.insert(nV[0]);
            span.vertices.insert(nV[1]);
            ExtendChain(span.chain, nV[0], nV[1], bSimple);
            for (unsigned vID : nV) {
                IMesh::VtxNbrIterator it;
                it.vID = vID;
                mesh.BeginVtxEdges(it);
                for (unsigned e = mesh.GetNextVtxEdge(it); e != IMesh::InvalidID; e = mesh.GetNextVtxEdge(it)) {
                    // Erasing both tests that the edge is in the set and marks it as taken, so no
                    // edge is stacked twice. Edges outside the set do not connect anything: two
                    // stretches of one boundary that meet only outside the listed triangles become
                    // two spans. Two spans can't share a vertex, since all listed edges at a
                    // vertex are taken together.
                    if (edges.erase(e) != 0) {
                        vStack.push_back(e);
                    }
                }
            }
        }
    }
    return vSpans;
}

void WriteChain(const std::deque<unsigned>& chain)
{
    DebugOutput("[Single span]\n");
    for (unsigned vID : chain) {
        DebugPrintf(" %d ", static_cast<int>(vID));
    }
    DebugOutput("\n");
}

// Splits an open chain at the first vertex whose length along the chain
// exceeds half the chain's length; that vertex belongs to neither half.
// False (and nothing split) for a chain of length zero.
bool SplitChain(const VFTriangleMesh& mesh, const std::deque<unsigned>& chain, std::vector<Span>& vHalves)
{
    // Needs at least one vertex, or m - 1 wraps around; the caller passes four or more.
    const size_t m = chain.size();
    std::vector<float> vLengths(m - 1);
    float fTotal = 0.0f;
    for (size_t j = 0; j + 1 < m; ++j) {
        // vLengths[j] is the edge from chain[j] to chain[j + 1].
        vLengths[j] = (Position(mesh, chain[j + 1]) - Position(mesh, chain[j])).Length();
        fTotal += vLengths[j];
    }
    size_t nSplit = m;
    float fWalked = 0.0f;
    for (size_t j = 0; j < m; ++j) {
        // fWalked is the length from chain[0] to chain[j]. The comparison is strict: five vertices
        // at unit spacing have length 4, the vertex at 2 does not pass, and the split falls on
        // index 3, leaving halves of three and one. It can't fall on index 0, where nothing has
        // been walked yet.
        if (fWalked > fTotal / 2.0f) {
            nSplit = j;
            break;
        }
        if (j + 1 < m) {
            fWalked += vLengths[j];
        }
    }
    // With a total of 0 no walked length exceeds half of it, so no split vertex was found and
    // vHalves is still as the caller passed it.
    if (nSplit == m) {
        fcASSERT(false);
        return false;
    }
    vHalves.assign(2, Span());
    vHalves[0].chain.assign(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(nSplit));
    // The + 1 leaves the split vertex out. Having no span, it gets no step from ProposeZip and
    // acts as the hinge between the halves.
    vHalves[1].chain.assign(chain.begin() + static_cast<std::ptrdiff_t>(nSplit) + 1, chain.end());
    for (Span& half : vHalves) {
        half.vertices.insert(half.chain.begin(), half.chain.end());
    }
    DebugPrintf("SPLIT SPANS - new sizes are %d %d - split VID is %d (orig size is %d)\n",
                static_cast<int>(vHalves[0].chain.size()), static_cast<int>(vHalves[1].chain.size()),
                static_cast<int>(chain[nSplit]), static_cast<int>(m));
    return true;
}

// Proposes, for every non-skipped open-boundary vertex of a span, a step
// toward the nearest vertex of the other spans (the first found on a tie) of
// w_i min(fLimit, half the distance).
void ProposeZip(const VFTriangleMesh& mesh, BrushROI& roi, const std::vector<Span>& vSpans, float fLimit)
{
    // Maps a vertex to its span so that the search below can leave out the vertex's own side,
    // where the nearest vertex would be itself.
    std::map<unsigned, int> spanOf;
    for (size_t k = 0; k < vSpans.size(); ++k) {
        for (unsigned vID : vSpans[k].vertices) {
            spanOf.emplace(vID, static_cast<int>(k));
        }
    }
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        // With bHoldBoundary on, Initialize has set the skip bit of each vertex flagged as
        // boundary, so nothing is proposed at all.
        if (roi.vSkip[i] || !roi.vBoundary[i]) {
            continue;
        }
        const auto found = spanOf.find(roi.vVertices[i]);
        if (found == spanOf.end()) {
            continue;
        }
        // Positions come from the mesh, which doesn't change during this loop, so the proposals
        // don't depend on the order of the vertices.
        const Wm4::Vector3f p = Position(mesh, roi.vVertices[i]);
        float fNearestSqr = FLT_MAX;
        bool bFound = false;
        Wm4::Vector3f vNearest;
        for (size_t k = 0; k < vSpans.size(); ++k) {
            if (static_cast<int>(k) == found->second) {
                continue;
            }
            // A plain search over every vertex of the other spans; the cost grows with the product
            // of region boundary and span sizes. Span vertices with a skip bit still serve as
            // targets.
            for (unsigned vID : vSpans[k].vertices) {
                const Wm4::Vector3f q = Position(mesh, vID);
                const float fSqr = (q - p).SquaredLength();
                if (!bFound || fSqr < fNearestSqr) {
                    bFound = true;
                    fNearestSqr = fSqr;
                    vNearest = q;
                }
            }
        }
        fcASSERT_AS(bFound, "fNearestSqr != std::numeric_limits<float>::max()");
        if (!bFound) {
            continue;
        }
        float fLength;
        Wm4::Vector3f u;
        LengthAndDirection(vNearest - p, fLength, u);
        // Half the distance lets two vertices that are each other's nearest meet in the middle
        // instead of passing. With a limit of 0.025 and full weight, a gap of 0.04 closes with
        // 0.02 from each side, while a gap of 0.2 shrinks by 0.025 from each.
        roi.vNewPositions[i] = p + u * (std::min(fLimit, fLength / 2.0f) * roi.vWeights[i]);
    }
}

}  // namespace

// ---- Attract ---------------------------------------------------------------------------------------

void AttractOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteGeometryDefaults(settings);
}

std::shared_ptr<BrushOperation3D> AttractOp3D::Copy() const
{
    return std::make_shared<AttractOp3D>();
}

void AttractOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                  const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.3f);
}

void AttractOp3D::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                        const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    if (!context.pProjectionTarget) {
        return;
    }
    fcASSERT(context.pMesh != nullptr);
    fcASSERT(pStamp != nullptr);
    if (context.pMesh == nullptr || !pStamp) {
        return;
    }
    VFTriangleMesh& mesh = *context.pMesh;
    ISpatialTargetQuery& target = *context.pProjectionTarget;
    roi.Initialize(mesh, pStamp, settings.bHoldBoundary);
    AddRegionToBounds(mesh, roi, pBounds);
    const float fLimit = StepLimit(settings, *pStamp);
    for (size_t i = 0; i < roi.vVertices.size(); ++i) {
        if (roi.vSkip[i]) {
            continue;
        }
        // After Initialize the proposal still equals the starting position, so p is where the
        // vertex is now.
        const Wm4::Vector3f p = roi.vNewPositions[i];
        Wm4::Vector3f q;
        // Without a nearest point the proposal stays at the starting position and the vertex does
        // not move.
        if (!target.FindNearestPoint(p, q, nullptr, 0.0f)) {
            continue;
        }
        // Inverting only turns the direction; the step is still capped by the distance, so a
        // vertex near the target leaves it slowly. At distance 0.01 with limit 0.025 and weight 1
        // it moves 0.01 away.
        const Wm4::Vector3f d = settings.bInvert ? p - q : q - p;
        float fLength;
        Wm4::Vector3f u;
        LengthAndDirection(d, fLength, u);
        // The cap by fLength stops a vertex at the target instead of overshooting, for weights up
        // to 1. At distance 0.1, limit 0.025 and weight 0.5 the step is 0.0125.
        roi.vNewPositions[i] = p + u * (roi.vWeights[i] * std::min(fLength, fLimit));
    }
    roi.ApplyPositions(mesh);
    FinishRegion(mesh, roi, pBounds);
}

// ---- GroupBoundarySmooth ---------------------------------------------------------------------------

void GroupBoundarySmoothOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteGeometryDefaults(settings);
}

// The coefficient and border vectors are not carried over; ApplyToMesh fills them anew for every
// stamp.
std::shared_ptr<BrushOperation3D> GroupBoundarySmoothOp3D::Copy() const
{
    return std::make_shared<GroupBoundarySmoothOp3D>();
}

void GroupBoundarySmoothOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                              const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.5f);
}

void GroupBoundarySmoothOp3D::ApplyToMesh(VFTriangleMesh& mesh, BrushROI& roi, const BrushSettings& settings,
                                          const std::shared_ptr<ScalarStamp3D>& pStamp,
                                          ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(pStamp != nullptr);
    if (!pStamp) {
        roi.vModified.clear();
        return;
    }
    roi.Initialize(mesh, pStamp, settings.bHoldBoundary);
    AddRegionToBounds(mesh, roi, pBounds);
    // Computed once, before any smoothing, and used by entry index in the callback below; the
    // returned value serves only the check that follows.
    const double fDiv = RobustSmoothOp3D::ComputeAreaCoefficients(mesh, roi, pStamp->GetShapeParameter(), m_vCoefficients);
    fcASSERT_AS(std::isfinite(fDiv), "isfinite(fDiv)");

    const size_t n = roi.vVertices.size();
    // Clears what the previous stamp left, so skipped entries read false and the vector matches
    // this region's size.
    m_vGroupBorder.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!roi.vSkip[i]) {
            m_vGroupBorder[i] = mesh.IsGroupBoundaryVertex(roi.vVertices[i]);
        }
    }

    // The passes of RobustSmooth, so that a region without group borders
    // gets its results exactly.
    WeightedSmoothingPasses(mesh, roi, settings, [&](size_t i, unsigned vID, float& a) {
        if (m_vGroupBorder[i]) {
            // The callback returns the point to smooth toward and scales the blend a in place. On
            // a group border the target uses only group boundary neighbours, and the blend is a
            // tenth of the interior one: a = 0.2 with coefficient 0.5 gives 0.01 here and 0.1
            // inside.
            a = static_cast<float>(a * m_vCoefficients[i]) * 0.1f;
            return MeshUtils::GetGroupBoundaryNeighbourCentroid(mesh, vID);
        }
        a = static_cast<float>(a * m_vCoefficients[i]);
        return MeshUtils::GetMeanValueCentroid(mesh, vID);
    });
    FinishRegion(mesh, roi, pBounds);
}

// ---- ZipperEdge ------------------------------------------------------------------------------------

void ZipperEdgeOp3D::GetDefaultSettings(BrushSettings& settings) const
{
    WriteGeometryDefaults(settings);
}

std::shared_ptr<BrushOperation3D> ZipperEdgeOp3D::Copy() const
{
    return std::make_shared<ZipperEdgeOp3D>();
}

void ZipperEdgeOp3D::SetupRefinement(MeshRefinement& refinement, const BrushSettings& settings,
                                     const std::shared_ptr<ScalarStamp3D>& pStamp)
{
    SetScaledEdgeLengthRange(refinement, settings, pStamp->GetShapeParameter(), 0.3f);
}

void ZipperEdgeOp3D::Apply(const BrushContext& context, BrushROI& roi, const BrushSettings& settings,
                           const std::shared_ptr<ScalarStamp3D>& pStamp, ScreenBoundsAccumulator* pBounds)
{
    fcASSERT(context.pMesh != nullptr);
    fcASSERT(pStamp != nullptr);
    if (context.pMesh == nullptr || !pStamp) {
        roi.vModified.clear();
        return;
    }
    VFTriangleMesh& mesh = *context.pMesh;
    roi.Initialize(mesh, pStamp, settings.bHoldBoundary);
    AddRegionToBounds(mesh, roi, pBounds);

    // Searches the record's triangle list, not its vertices, so the tool must have filled
    // vTriangles as well.
    std::set<unsigned> edges = FindBoundaryEdges(mesh, roi.vTriangles);
    bool bSimple = true;
    std::vector<Span> vSpans = BuildSpans(mesh, edges, bSimple);

    // What to zip: two or more spans as they are; a single simple open chain
    // of four or more vertices split in two; nothing otherwise.
    std::vector<Span> vZip;
    // Without any boundary edge there are no spans, neither branch is taken and vZip stays empty.
    if (vSpans.size() == 1 && bSimple) {
        const std::deque<unsigned>& chain = vSpans[0].chain;
        WriteChain(chain);
        // The chain can't be empty: every span starts from an edge, which puts two vertices into
        // it.
        const bool bClosed = chain.front() == chain.back();
        if (!bClosed && chain.size() >= 4) {
            // When the split fails vZip stays empty, so the result needs no test of its own.
            SplitChain(mesh, chain, vZip);
        }
    } else if (vSpans.size() > 1) {
        vZip = std::move(vSpans);
    }
    // The order matters: Attract adjusts the proposals made by ProposeZip, and only then are they
    // written to the mesh. Attract is not run when there is nothing to zip.
    if (!vZip.empty()) {
        ProposeZip(mesh, roi, vZip, StepLimit(settings, *pStamp));
        roi.Attract(context, *pStamp);
        roi.ApplyPositions(mesh);
    }
    // Runs even when nothing was zipped, so each stamp that got past the checks at the top ends
    // the same way.
    FinishRegion(mesh, roi, pBounds);
}

}  // namespace xgm
