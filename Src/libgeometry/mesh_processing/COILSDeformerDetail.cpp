// Modes 4 and 5 of the layered boundary deformer: the reduced base mesh with
// the same boundary loop, the detail layer that carries every patch vertex on
// a few base vertices, and the rotation-invariant decoding of mode 5.

#include "mesh_processing/COILSDeformer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformerSupport.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/MeshUtilsMerge.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/RotInvCoordDeformer.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshBVTree.h"

namespace xgm {

namespace {

using coils::FrameFromNormal;
using coils::Now;

// A detail vertex this close to a base boundary vertex rides on it exactly.
constexpr float DetailBoundaryTolerance = 0.001f;
// Taubin smoothing of the base mesh: passes, pass band, shrink factor.
constexpr int BaseSmoothPasses = 10;
constexpr float BaseSmoothPassBand = 0.1f;
constexpr float BaseSmoothLambda = 0.6307f;
// Mode 5 constraint weights on the boundary.
constexpr float RotInvPositionWeight = 10.0f;
constexpr float RotInvFrameWeight = 50.0f;

// Index of the loop with the most vertices, the first on a tie; -1 for none.
int LargestLoop(const std::vector<std::vector<unsigned>>& vLoops)
{
    int nChosen = -1;
    for (size_t k = 0; k < vLoops.size(); ++k) {
        // Starting from -1 lets the first loop win without a comparison, and the strict test keeps
        // it on a tie: sizes 12, 40, 40 give index 1.
        if (nChosen < 0 || vLoops[k].size() > vLoops[static_cast<size_t>(nChosen)].size())
            nChosen = static_cast<int>(k);
    }
    return nChosen;
}

}  // namespace

// True while the base mesh is the bound mesh and both a main layer and a detail layer exist. The
// pointer comparison matters because a detail mesh can still be held while another mesh is bound,
// and decoding would then read base vertex ids against the wrong mesh.
bool COILSDeformer::HasDetail() const
{
    return m_pDetailMesh != nullptr && m_pDetailLayer != nullptr && m_pMesh == m_pBaseMesh.get() &&
           !m_vLayers.empty();
}

// ---------------------------------------------------------------------------
// Encoding

void COILSDeformer::PrepareBaseMesh()
{
    // Encoding again while the base mesh is bound starts from the patch held,
    // never from the base mesh itself.
    if (m_pMesh == m_pBaseMesh.get() && m_pDetailMesh != nullptr)
        SetMesh(m_pDetailMesh);

    // Recorded before the base mesh is bound below, since GenerateBaseMesh and EncodeDetailLayer
    // reach the patch through this pointer.
    m_pDetailMesh = m_pMesh;
    double fStart = Now();
    GenerateBaseMesh();
    DebugPrintf("    Base mesh generation took %6.3f - reduced from %d to %d\n", Now() - fStart,
                static_cast<int>(m_pDetailMesh->GetMaxVertexID()), static_cast<int>(m_pBaseMesh->GetMaxVertexID()));

    // From here on m_pMesh is the base mesh, which the layer set-up, the one-ring lookups and the
    // detail encoding rely on. The tree is pointed at it after it has been refilled, so its
    // queries return base vertex and triangle ids.
    SetMesh(m_pBaseMesh.get());
    m_pBaseTree->SetMesh(m_pBaseMesh.get());
}

bool COILSDeformer::EncodeBaseAndDetail()
{
    PrepareBaseMesh();
    // The mode is switched to 2 just for EncodeLayers, so the base mesh gets windowed parents, and
    // is set back to 4 before anything else can see it. An early return between the two
    // assignments would leave the object in the wrong mode.
    m_eMode = 2;
    bool bResult = EncodeLayers();
    m_eMode = 4;
    if (m_vLayers.empty())
        return bResult;  // no boundary loop: nothing to carry the detail

    DebugPrintf("    Encoding detail layer...\n");
    double fStart = Now();
    EncodeDetailLayer();
    DebugPrintf("    Encoding detail layer took %6.3f\n", Now() - fStart);
    return bResult;
}

// Prepares the layer by hand instead of going through EncodeLayers, because the solver replaces
// the parent records on the base mesh. The detail layer comes last, as its offsets are taken
// against the frames that EncodeLayerRotInv stores.
bool COILSDeformer::EncodeBaseAndDetailRotInv()
{
    PrepareBaseMesh();
    InitializeLayers();
    if (m_vLayers.empty())
        return true;
    COILSLayer& layer = *m_vLayers[0];
    ComputeLayerOrder(layer);
    layer.records.assign(m_pMesh->GetMaxVertexID(), COILSVertexRecord());
    layer.boundaryList.clear();
    // The list points into the map's own entries. Map nodes do not move on insertion, so the
    // pointers hold until an entry is erased or the map is cleared.
    for (auto& entry : layer.boundaryRecords)
        layer.boundaryList.push_back(&entry.second);

    bool bResult = EncodeLayerRotInv(layer);
    // Gives each boundary vertex its own rest position and normal as the target, so that a
    // Reconstruct made before the caller moves anything starts from the encoded boundary.
    for (auto& entry : layer.boundaryRecords) {
        const Frame3f& f = entry.second.initialFrame;
        SetBoundaryVertexFrame(entry.first, f.GetOrigin(), f.GetZAxis(), nullptr);
    }

    DebugPrintf("    Encoding detail layer...\n");
    double fStart = Now();
    EncodeDetailLayer();
    DebugPrintf("    Encoding detail layer took %6.3f\n", Now() - fStart);
    return bResult;
}

// Reduces a working copy of the detail mesh by repeated merging with a growing distance, smooths
// it, copies it into m_pBaseMesh and then pairs the boundary loops to fill m_BaseVertexMap. The
// detail mesh itself is only read.
void COILSDeformer::GenerateBaseMesh()
{
    const VFTriangleMesh& detail = *m_pDetailMesh;
    m_BaseReport = BaseMeshReport();
    m_BaseReport.nDetailVertices = detail.GetVertexCount();

    // Distances from the largest loop along the two-ring graph.
    GraphDistanceSolver& solver = m_GraphDistances;
    // The solver is a shared member, so seeds, order, node sets and the distance limit left by an
    // earlier computation are cleared before the loop is seeded.
    solver.m_vSeeds.clear();
    solver.m_vOrder.clear();
    solver.m_AllowedNodes.clear();
    solver.m_TargetNodes.clear();
    solver.m_fMaxDistance = 0.0f;
    std::vector<std::vector<unsigned>> vDetailLoops;
    MeshUtils::FindBoundaryLoops(detail, vDetailLoops);
    const int nLoop = LargestLoop(vDetailLoops);
    if (nLoop >= 0) {
        solver.AddSeeds(vDetailLoops[static_cast<size_t>(nLoop)], 0.0f);
        solver.Compute();
    }

    // Weights from 2 on the loop down to 1 at 40 % of the largest distance:
    // edges near the loop merge later.
    const unsigned nMaxID = detail.GetMaxVertexID();
    float fMaxDistance = 0.0f;
    for (const GraphDistanceSolver::GraphNode& node : solver.m_vNodes) {
        // Nodes the solver did not settle are left out, because their unset distance would distort
        // the maximum and with it every ratio below.
        if (node.bFrozen)
            fMaxDistance = std::max(fMaxDistance, node.fDistance);
    }
    std::vector<float> vWeights(nMaxID, 1.0f);
    for (unsigned v = 0; v < nMaxID; ++v) {
        float g = (v < solver.m_vNodes.size()) ? solver.m_vNodes[v].fDistance : solver.m_fUnsetDistance;
        float r = g / fMaxDistance;
        // With a largest distance of 10, a vertex at distance 2 has r = 0.2 and weight 0.2 / 0.4 +
        // 1 = 1.5; one on the loop gets 2, and one beyond 4 gets 1.
        float w = (r > 0.4f) ? 1.0f : (0.4f - r) / 0.4f + 1.0f;
        // When the largest distance is 0, a vertex at distance 0 yields 0 / 0, which is not a
        // number and fails the comparison above; the weight then falls back to 1.
        vWeights[v] = std::isfinite(w) ? w : 1.0f;
    }

    VFTriangleMesh work;
    IDMap vertexMap;
    work.CopyWithMaps(detail, vertexMap, nullptr, true);
    std::vector<float> vWorkWeights(work.GetMaxVertexID(), 1.0f);
    for (unsigned v = 0; v < nMaxID; ++v) {
        if (!detail.IsVertex(v))
            continue;
        // The weights were computed by detail vertex id, but the merge looks them up by the id in
        // the working copy, so they are carried across through the vertex map. The range test
        // skips a vertex that has no valid new id.
        unsigned w = vertexMap.GetNew(v);
        if (w < vWorkWeights.size())
            vWorkWeights[w] = vWeights[v];
    }
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    work.GetEdgeLengthStats(fMin, fMax, fAverage);
    // Starts slightly above the average edge length and grows by a quarter per round: an average
    // of 0.8 gives 1.0, then 1.25, then 1.5625.
    float r = 1.25f * fAverage;
    m_BaseReport.fInitialMergeDistance = r;
    DebugPrintf("   Initial vtx count is %d\n", static_cast<int>(work.GetVertexCount()));

    // Once every edge is short enough to merge (weights are at most 2), a round
    // that changes nothing means nothing ever will: a boundary loop longer
    // than the limit cannot be reduced, and the rounds must end.
    const Wm4::AxisAlignedBox3f bounds = work.GetBounds();
    // Squared diagonal of the bounding box before reduction, used as the upper limit on edge
    // length when deciding whether further rounds can help.
    float fDiagonal2 = 0.0f;
    for (int k = 0; k < 3; ++k)
        fDiagonal2 += (bounds.Max[k] - bounds.Min[k]) * (bounds.Max[k] - bounds.Min[k]);
    // A patch already within the limit skips the loop and becomes a smoothed copy at its own
    // resolution. Otherwise each round repeats steps at one distance before the distance grows,
    // which keeps the merging gradual.
    while (work.GetVertexCount() > MaxBaseVertices) {
        int nSteps = 0;
        bool bChanged = false;
        for (int k = 0; k < 10 && work.GetVertexCount() > MaxBaseVertices; ++k) {
            bool bRemoved = MeshUtils::RemoveValence3Vertices(work, true);
            bool bMerged = MeshUtils::MergeVertices(work, r, &vWorkWeights);
            DebugPrintf("     Reduced vtx count is %d\n", static_cast<int>(work.GetVertexCount()));
            ++nSteps;
            // Another step at the same distance would find nothing either, so the round ends. A
            // round whose third step changes nothing is reported as 3 steps.
            if (!bRemoved && !bMerged)
                break;
            bChanged = true;
        }
        m_BaseReport.vRoundSteps.push_back(nSteps);
        // Compared in squares to avoid a root: for a diagonal of 10 the test passes once r * r
        // reaches 200, that is from r of about 14.15. It is taken before r grows, so it describes
        // the round just finished.
        const bool bAllShort = r * r >= 2.0f * fDiagonal2;
        r *= 1.25f;
        if (!bChanged && bAllShort) {
            DebugPrintf("     Base mesh cannot be reduced below %d vertices\n", static_cast<int>(work.GetVertexCount()));
            break;
        }
    }
    // After at least one round this is 1.25 times the distance last applied, because r grows at
    // the end of each round; without rounds it equals the initial distance.
    m_BaseReport.fFinalMergeDistance = r;

    LaplacianSmoother smoother;
    smoother.SetMesh(&work);
    smoother.SmoothTaubin(BaseSmoothPasses, BaseSmoothPassBand, BaseSmoothLambda);

    // The base mesh object is refilled rather than replaced, so its address stays the same for the
    // pointer comparisons that tell whether the base mesh is bound. Normals are estimated
    // afterwards because smoothing moved the surface.
    VFTriangleMesh& base = *m_pBaseMesh;
    base.Clear(false);
    base.Copy(work, true);
    MeshUtils::EstimateNormals(base, 1, false);
    m_BaseReport.nBaseVertices = base.GetVertexCount();

    // The base boundary lies exactly on the detail boundary: pair the loops.
    std::vector<std::vector<unsigned>> vBaseLoops;
    MeshUtils::FindBoundaryLoops(base, vBaseLoops);
    std::vector<MeshUtils::BoundaryLoopMap> vMaps;
    // The pairing compares positions within 1e-6, so it depends on loop vertices coming through
    // the reduction and smoothing in place. In each map the first loop is the detail side and the
    // second the base side.
    MeshUtils::GetBoundaryLoopMaps(detail, vDetailLoops, base, vBaseLoops, vMaps, 1e-6f);
    const MeshUtils::BoundaryLoopMap* pBest = nullptr;
    for (const MeshUtils::BoundaryLoopMap& map : vMaps) {
        if (!map.vLoop1.empty() && (pBest == nullptr || map.vLoop1.size() > pBest->vLoop1.size()))
            pBest = &map;
    }
    // Cleared before the check, so a failed pairing leaves an empty map rather than vertex ids of
    // an earlier base mesh.
    m_BaseVertexMap.clear();
    if (pBest == nullptr) {
        lgASSERT(!"GenerateBaseMesh: the base mesh boundary matches no detail loop");
        return;
    }
    for (size_t k = 0; k < pBest->vLoop1.size() && k < pBest->vLoop2.size(); ++k) {
        const unsigned d = pBest->vLoop1[k], b = pBest->vLoop2[k];
        m_BaseVertexMap[d] = b;
        Wm4::Vector3f p, n;
        detail.GetVertex(d, p, &n);
        // On the loop the estimated normals give way to those of the detail mesh, so both meshes
        // agree there.
        base.SetNormal(b, n);
    }
}

// Stores ranks and rest frames for the base vertices and sets up the solver with the boundary held
// at rest. No parents are recorded, since the solver moves the interior.
bool COILSDeformer::EncodeLayerRotInv(COILSLayer& layer)
{
    for (unsigned vID : layer.order) {
        if (layer.boundarySet.count(vID) != 0)
            m_EncodedSet.insert(vID);
    }
    DebugPrintf("      Max boundary distance is %6.3f (maxedgelen %6.3f)\n", layer.fMaxBoundaryDistance,
                m_fAvgEdgeLength);
    for (size_t k = 0; k < layer.order.size(); ++k)
        layer.records[layer.order[k]].nRank = static_cast<unsigned>(k);

    layer.pSolver.reset(new RotInvCoordDeformer());
    layer.pSolver->SetMesh(m_pMesh);

    for (unsigned v : layer.order) {
        COILSVertexRecord& rec = layer.records[v];
        rec.nVertex = v;
        rec.fBoundaryDistance = layer.boundaryDistance[v];
        rec.bWeightsValid = false;
        rec.bIsBoundary = layer.boundarySet.count(v) != 0;
        rec.vParents.clear();
        if (rec.bIsBoundary) {
            rec.frame = layer.boundaryRecords[v].initialFrame;
            continue;
        }
        Wm4::Vector3f p, X, Y, Z;
        m_pMesh->GetVertex(v, p);
        // DecodeRotInv rebuilds interior frames with the same call. Detail offsets are stored in
        // these axes, so both places must derive the frame in the same way or the detail would
        // turn even at rest.
        m_pMesh->GetVertexFrame(v, X, Y, Z);
        rec.frame = Frame3f(p, X, Y, Z);
        m_EncodedSet.insert(v);
    }

    RotInvCoordDeformer& solver = *layer.pSolver;
    layer.relativeBoundaryFrames.clear();
    for (unsigned c : layer.boundaryLoop) {
        Wm4::Vector3f p;
        m_pMesh->GetVertex(c, p);
        solver.SetPositionConstraint(static_cast<int>(c), p, RotInvPositionWeight);
        const Frame3f solverFrame = solver.GetVertexFrame(c);
        // The solver's frame at a vertex generally differs from the boundary frame. Storing it
        // relative to the boundary frame at rest lets RotInvFrameConstraint turn any later
        // boundary frame into the matching solver frame; at rest it gives back the solver's own.
        // It must therefore be read before the boundary moves.
        layer.relativeBoundaryFrames[c] = layer.records[c].frame.ToFrame(solverFrame);
        solver.SetFrameConstraint(static_cast<int>(c), RotInvFrameConstraint(layer, c), RotInvFrameWeight);
    }
    solver.Solve();
    return true;
}

Frame3f COILSDeformer::RotInvFrameConstraint(const COILSLayer& layer, unsigned vID) const
{
    auto it = layer.relativeBoundaryFrames.find(vID);
    return it != layer.relativeBoundaryFrames.end() ? layer.records[vID].frame.FromFrame(it->second)
                                                     : layer.records[vID].frame;
}

void COILSDeformer::EncodeDetailLayer()
{
    const VFTriangleMesh& detail = *m_pDetailMesh;
    const VFTriangleMesh& base = *m_pMesh;
    const COILSLayer& main = *m_vLayers[0];
    m_pDetailLayer.reset(new COILSLayer());
    COILSLayer& layer = *m_pDetailLayer;
    // Set to 4 in mode 5 as well, as both modes share this layer.
    layer.nMode = 4;
    const unsigned nMaxID = detail.GetMaxVertexID();
    layer.vertexBits.assign(nMaxID, false);
    layer.records.assign(nMaxID, COILSVertexRecord());

    std::vector<unsigned> vNearest(nMaxID, IMesh::InvalidID);
    for (auto it = detail.VerticesBegin(); it != detail.VerticesEnd(); ++it) {
        const unsigned e = *it;
        layer.vertexBits[e] = true;
        layer.vertices.insert(e);
        Wm4::Vector3f p;
        detail.GetVertex(e, p);
        unsigned b = IMesh::InvalidID;
        // A vertex with no nearest base vertex keeps InvalidID and is never classed as boundary,
        // so the InvalidID is not used as a parent.
        if (!m_pBaseTree->FindNearestVertex(p, b))
            continue;
        vNearest[e] = b;
        // Boundary here means lying on a base boundary vertex, in absolute mesh units: 0.0005 away
        // qualifies, 0.002 does not and is carried by several parents like an interior vertex.
        if ((base.GetVertexRef(b) - p).Length() < DetailBoundaryTolerance && main.boundarySet.count(b) != 0)
            layer.boundarySet.insert(e);
    }
    // Ascending ids (the vertex iteration order may differ).
    layer.order.assign(layer.vertices.begin(), layer.vertices.end());

    double fParentSum = 0.0;
    std::set<unsigned> parents;
    for (unsigned l : layer.order) {
        COILSVertexRecord& rec = layer.records[l];
        rec.nVertex = l;
        rec.bWeightsValid = false;
        rec.bIsBoundary = layer.boundarySet.count(l) != 0;
        rec.vParents.clear();
        Wm4::Vector3f p, n;
        detail.GetVertex(l, p, &n);
        rec.frame = FrameFromNormal(p, n);
        if (rec.bIsBoundary) {
            COILSParent parent;
            parent.nParent = vNearest[l];
            // A single parent with zero offset and full weight makes the vertex take the base
            // position exactly. The weight is marked valid at once, and the weighting pass below
            // passes over boundary records.
            parent.vOffset = Wm4::Vector3f::ZERO;
            parent.mRelRotation = Wm4::Matrix3f::ZERO;
            parent.fDistance = 0.0f;
            parent.fParentWeight = 0.0f;
            parent.fWeight = 1.0f;
            rec.vParents.push_back(parent);
            rec.fMaxWeight = 1.0f;
            rec.bWeightsValid = true;
            continue;
        }

        CollectDetailParents(p, parents);
        if (parents.empty()) {
            lgASSERT(!"EncodeDetailLayer: a detail vertex without parents");
            continue;
        }
        fParentSum += static_cast<double>(parents.size());
        rec.fMinParentDistance = FLT_MAX;
        for (unsigned c : parents) {
            const Frame3f& parentFrame = main.records[c].frame;
            COILSParent parent;
            parent.nParent = c;
            // Stored in the parent's axes so that it turns with the parent. For a parent at (1, 0,
            // 0) whose X axis is (0, 1, 0), a vertex at (1, 2, 0) has offset (2, 0, 0); if that X
            // axis later becomes (1, 0, 0), the vertex lands at (3, 0, 0).
            parent.vOffset = parentFrame.ToFrameV(p - parentFrame.GetOrigin());
            parent.mRelRotation = parentFrame.GetRotation().TransposeTimes(rec.frame.GetRotation());
            parent.fDistance = (p - base.GetVertexRef(c)).Length();
            parent.fParentWeight = 1.0f;
            parent.fWeight = -1.0f;
            rec.vParents.push_back(parent);
            rec.fMinParentDistance = std::min(rec.fMinParentDistance, parent.fDistance);
        }
        std::stable_sort(rec.vParents.begin(), rec.vParents.end(), [](const COILSParent& x, const COILSParent& y) {
            return x.fDistance < y.fDistance || (x.fDistance == y.fDistance && x.nParent < y.nParent);
        });
    }

    const size_t nInterior = nMaxID - std::min<size_t>(nMaxID, layer.boundarySet.size());
    DebugPrintf("      Average %3.1f verts in detail parent set (%d in layer, %d in mesh total)\n",
                nInterior > 0 ? fParentSum / static_cast<double>(nInterior) : 0.0,
                static_cast<int>(layer.order.size()), static_cast<int>(base.GetVertexCount()));

    for (unsigned l : layer.order) {
        if (!layer.records[l].bIsBoundary && !layer.records[l].vParents.empty())
            ValidateWeights(layer, l, false);
    }
}

// Takes the base triangle nearest to the position and unites the one-rings of its corners; the set
// removes shared neighbours. Where every vertex has six neighbours this gives 12 parents: the
// three corners and nine around them. The result is empty when no nearest point is found.
void COILSDeformer::CollectDetailParents(const Wm4::Vector3f& vPosition, std::set<unsigned>& parents)
{
    parents.clear();
    Wm4::Vector3f vNearest;
    unsigned tID = IMesh::InvalidID;
    if (!m_pBaseTree->FindNearestPoint(vPosition, vNearest, tID))
        return;
    unsigned tri[3];
    m_pMesh->GetTriangle(tID, tri);
    for (unsigned c : tri) {
        const std::vector<unsigned>& ring = m_OneRingCache.GetNeighbourList(c);
        parents.insert(ring.begin(), ring.end());
    }
}

// ---------------------------------------------------------------------------
// Decoding

void COILSDeformer::Decode_Detail()
{
    COILSLayer& layer = *m_pDetailLayer;
    const COILSLayer& main = *m_vLayers[0];
    VFTriangleMesh& detail = *m_pDetailMesh;
    for (unsigned l : layer.order) {
        COILSVertexRecord& rec = layer.records[l];
        if (rec.vParents.empty())
            continue;  // nothing to carry it: it keeps its position
        Wm4::Vector3f p = Wm4::Vector3f::ZERO;
        if (rec.bIsBoundary) {
            p = m_pMesh->GetVertexRef(rec.vParents[0].nParent);
        } else {
            ValidateWeights(layer, l, false);
            for (const COILSParent& parent : rec.vParents) {
                const Frame3f& pf = main.records[parent.nParent].frame;
                // Each parent predicts a position and the normalised weights blend them:
                // predictions of 1.0 and 1.4 with weights 0.75 and 0.25 give 1.1. At rest with a
                // scale of 1 the predictions agree, so the encoded position returns. The scale
                // stretches the offset, not the parent's origin.
                p += parent.fWeight * (pf.GetOrigin() + m_fScale * (pf.GetRotation() * parent.vOffset));
            }
        }
        detail.SetVertex(l, p);
    }
    // A separate pass, because a normal depends on neighbouring vertices that must all have their
    // new positions first.
    for (unsigned l : layer.order)
        detail.SetNormal(l, MeshUtils::EstimateNormal(detail, l, 1));
}

void COILSDeformer::DecodeRotInv(bool bDetail, bool bVerbose)
{
    COILSLayer& layer = *m_vLayers[0];
    double fStart = Now();
    // Runs before the constraints are set, as they read the loop's positions from the mesh and its
    // frames from the records.
    InitializeBoundary(layer);
    if (bVerbose) {
        DebugPrintf("  Decoding...\n");
        DebugPrintf("      InitializeBoundary() time: %f\n", Now() - fStart);
    }

    RotInvCoordDeformer& solver = *layer.pSolver;
    for (unsigned c : layer.boundaryLoop) {
        solver.SetPositionConstraint(static_cast<int>(c), m_pMesh->GetVertexRef(c), RotInvPositionWeight);
        solver.SetFrameConstraint(static_cast<int>(c), RotInvFrameConstraint(layer, c), RotInvFrameWeight);
    }
    solver.SetOffsetScale(m_fScale * m_fInteriorScale);
    double fSolveStart = Now();
    if (!solver.Solve())
        lgASSERT(!"DecodeRotInv: the base mesh could not be solved");
    if (bVerbose)
        DebugPrintf("      RotInvCoord.Solve() time: %f\n", Now() - fSolveStart);

    double fFrameStart = Now();
    MeshUtils::EstimateNormals(*m_pMesh, 1, false);
    for (unsigned v : layer.order) {
        // Boundary records keep the frames set from the given boundary; frames taken from the mesh
        // would lose the requested normal and twist.
        if (layer.boundaryRecords.count(v) != 0)
            continue;
        Wm4::Vector3f X, Y, Z;
        m_pMesh->GetVertexFrame(v, X, Y, Z);
        Frame3f& frame = layer.records[v].frame;
        frame.SetOrigin(m_pMesh->GetVertexRef(v));
        frame.SetAxes(X, Y, Z);
    }
    if (bVerbose)
        DebugPrintf("      Frame Computation time: %f\n", Now() - fFrameStart);

    // A caller that needs just the base mesh passes false and saves the cost of rebuilding the
    // whole patch.
    if (bDetail && HasDetail()) {
        double fDetailStart = Now();
        Decode_Detail();
        if (bVerbose)
            DebugPrintf("      Decode_Detail() time: %f\n", Now() - fDetailStart);
    }
    if (bVerbose)
        DebugPrintf("    Decode time: %f\n", Now() - fStart);
}

}  // namespace xgm
