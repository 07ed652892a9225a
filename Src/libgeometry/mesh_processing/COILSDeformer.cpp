/*
 * Describes each interior mesh vertex relative to the frames of parent vertices, then rebuilds the
 * surface after the frames along one boundary loop have changed. The calls run SetMesh, Encode,
 * SetBoundaryVertexFrame, Reconstruct. Encoding saves the geometry, orders the vertices by
 * distance from the loop and stores offsets, relative rotations and weights per vertex. Decoding
 * walks the same order, in which parents come before their children, so a changed boundary frame
 * spreads inwards. The first layer holds this shared state, and Reset discards it.
 */
#include "mesh_processing/COILSDeformer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/COILSDeformerSupport.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/RotInvCoordDeformer.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshBVTree.h"

namespace xgm {

namespace {

using coils::FrameFromNormal;
using coils::Now;
using coils::SafeNormalize;

// The clamp on t keeps the nearest point between the ends. For a = (0,0,0), b = (2,0,0) and p =
// (3,1,0), t is 1.5, clamped to 1, and the distance is about 1.41. A segment of zero length is
// measured as the point a.
float PointSegmentDistance(const Wm4::Vector3f& p, const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    Wm4::Vector3f d = b - a;
    float fLen2 = d.SquaredLength();
    float t = (fLen2 > 0.0f) ? (p - a).Dot(d) / fLen2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return (p - (a + t * d)).Length();
}

// 1 - (1 - x^2)^3: 0 at x = 0, rising smoothly to 1 at x = 1.
float SmoothRise(float x)
{
    // x = 0.5 gives q = 0.75 and a result of about 0.578. Above x = 1, q turns negative and the
    // result exceeds 1, so callers pass ratios from 0 to 1.
    float q = 1.0f - x * x;
    return 1.0f - q * q * q;
}

// The frame turned by R, keeping the origin, with the axes re-orthonormalised.
void RotateAxes(Frame3f& frame, const Wm4::Vector3f& vAxis, float fAngle)
{
    if (fAngle == 0.0f)
        return;
    // An axis without a direction defines no rotation, so the frame is then left as it is.
    Wm4::Vector3f a = SafeNormalize(vAxis);
    if (a == Wm4::Vector3f::ZERO)
        return;
    frame.Rotate(Wm4::Matrix3f(a, fAngle), true);
}

}  // namespace

COILSVertexRecord::COILSVertexRecord()
    : nVertex(IMesh::InvalidID),
      bWeightsValid(false),
      nRank(IMesh::InvalidID),
      fBoundaryDistance(0.0f),
      bIsBoundary(false),
      fMaxWeight(0.0f),
      fMinParentDistance(0.0f)
{
}

COILSLayer::COILSLayer() : nMode(3), nLastBoundaryAdjacent(0), fMaxBoundaryDistance(0.0f) {}

COILSLayer::~COILSLayer() = default;

// The negative loop index lets InitializeLayers choose the loop with the most vertices, ~0u leaves
// parent lists uncut, and weight kind 1 with exponent 2 means inverse squared distance.
COILSDeformer::COILSDeformer()
    : m_nBoundaryLoop(-1),
      m_eMode(3),
      m_bGeodesicDistances(false),
      m_bUpwindFilter(false),
      m_eWeightKind(1),
      m_fWeightExponent(2.0f),
      m_fWeightExponent2(2.0f),
      m_bBlendExponent(false),
      m_fWindowFactor(2.1f),
      m_fFalloffFactor(1.0f),
      m_vRotationAngles{0.0f, 0.0f, 0.0f},
      m_fRotationScale(1.0f),
      m_fTwistAngle(0.0f),
      m_bApplyTwistOffsets(false),
      m_fScale(1.0f),
      m_fInteriorScale(1.0f),
      m_fScaleBlend(0.5f),
      m_nMaxParents(~0u),
      m_bDistanceFalloff(true),
      m_bParentWeights(true),
      m_bOptimizeFrames(false),
      m_bPerVertexTwist(true),
      m_fTimeLimit(0.0f),
      m_fUniformTwist(0.0f),
      m_pMesh(nullptr),
      m_fMinEdgeLength(0.0f),
      m_fAvgEdgeLength(0.0f),
      m_bWeightsDirty(false),
      m_Random(RandomSeed),
      m_DistanceCache(false),
      m_PositionSource(nullptr),
      m_OneRingSource(nullptr, false),
      m_pDetailMesh(nullptr),
      m_pBaseMesh(new VFTriangleMesh()),
      m_pBaseTree(new IMeshBVTree(nullptr)),
      m_fMaxReferenceArea(0.0f)
{
    // The deformer is the cache's own calculator: ComputeDistance measures the pairs.
    m_DistanceCache.SetCalculator(this);
    SetClock(Clock());
}

void COILSDeformer::SetClock(Clock clock)
{
    // An empty function is replaced by Now, so m_Clock stays callable after this.
    m_Clock = clock ? std::move(clock) : Clock(&Now);
}

// While a detail mesh is held from mode 4 or 5, setting a mode, even the same one, binds that
// detail mesh again and drops the layers, so Encode has to run before the next Reconstruct.
void COILSDeformer::SetMode(int nMode)
{
    if ((m_eMode == 4 || m_eMode == 5) && m_pDetailMesh != nullptr) {
        // RestoreInitialVertices needs m_vSaved and m_vLayers, which SetMesh clears through Reset,
        // so the base mesh is put back first.
        if (m_pMesh == m_pBaseMesh.get())
            RestoreInitialVertices();
        VFTriangleMesh* pDetail = m_pDetailMesh;
        SetMesh(pDetail);
        m_pDetailMesh = nullptr;
        m_pDetailLayer.reset();
        m_BaseVertexMap.clear();
    }
    m_eMode = nMode;
}

// Outside modes 4 and 5 ids pass through unchanged. The result can go straight to
// SetBoundaryVertexFrame, which ignores InvalidID.
unsigned COILSDeformer::MapBoundaryVertex(unsigned vID)
{
    if (m_eMode != 4 && m_eMode != 5)
        return vID;
    // An unmapped vertex must not drive base vertex 0: it maps to nothing.
    auto it = m_BaseVertexMap.find(vID);
    return it != m_BaseVertexMap.end() ? it->second : IMesh::InvalidID;
}

COILSDeformer::~COILSDeformer() = default;

// Straight-line distance in the mesh's current positions, so a pair measured while the mesh is
// deformed gives a different value from one measured at encoding.
float COILSDeformer::ComputeDistance(unsigned a, unsigned b)
{
    Wm4::Vector3f pa, pb;
    m_pMesh->GetVertex(a, pa);
    m_pMesh->GetVertex(b, pb);
    return (pa - pb).Length();
}

// ---------------------------------------------------------------------------
// Binding and reset

void COILSDeformer::SetMesh(VFTriangleMesh* pMesh)
{
    // Reset sizes the distance cache from m_pMesh, so the pointer is stored before that call. A
    // null mesh clears the state and ends there.
    m_pMesh = pMesh;
    Reset();
    if (m_pMesh == nullptr)
        return;

    m_Bounds = m_pMesh->GetBounds();
    float fMax = 0.0f;
    m_pMesh->GetEdgeLengthStats(m_fMinEdgeLength, fMax, m_fAvgEdgeLength);

    // Scalar set 0 receives the boundary distances that ComputeLayerOrder writes, so it must exist
    // before encoding.
    if (!m_pMesh->HasScalarSet(0))
        m_pMesh->AppendScalarSet();
    m_pMesh->InitializeScalarSet(0);

    // Built from the bottom up, because the later stages hold pointers to the earlier ones: the
    // one-ring cache feeds the two-ring source, whose cache in turn feeds the graph distance
    // solver.
    m_PositionSource = MeshPositionSource(m_pMesh);
    m_OneRingSource = MeshOneRingSource(m_pMesh, false);
    m_OneRingCache.Initialize(&m_OneRingSource);
    m_GeoNbrSource = MeshGeoNbrSource(m_pMesh, &m_OneRingCache, &m_PositionSource);
    m_TwoRingCache.Initialize(&m_GeoNbrSource);
    m_GraphDistances.m_pPositions = &m_PositionSource;
    m_GraphDistances.m_pNeighbours = &m_TwoRingCache;
}

void COILSDeformer::Reset()
{
    // Besides the encoding, this puts exponents, scales and twist back to their starting values.
    // Encode calls it first, so values meant for Reconstruct have to be set after Encode. The
    // mode, window factor and rotation angles are kept.
    m_vSaved.clear();
    m_vLayers.clear();
    m_EncodedSet.clear();
    m_vVertexAreas.clear();
    m_bWeightsDirty = false;

    m_fWeightExponent = m_fWeightExponent2 = 2.0f;
    m_fInteriorScale = 1.0f;
    m_fScaleBlend = 0.5f;
    m_fScale = 1.0f;
    m_fTwistAngle = 0.0f;
    m_fUniformTwist = 0.0f;
    m_vTwistOffsets.clear();
    m_vReferenceAreas.clear();
    m_fMaxReferenceArea = 0.0f;

    // Pairs are keyed by vertex id, so the cache covers every id below the
    // maximum, whichever storage is in use.
    if (m_bParentWeights)
        m_DistanceCache.SetSparse(true);
    m_DistanceCache.Initialize(m_pMesh != nullptr ? m_pMesh->GetMaxVertexID() : 0);

    // Reseeding with the same constant makes repeated encodings draw the same random sequence.
    m_Random.Seed(RandomSeed);
}

void COILSDeformer::InvalidateWeights(bool bDeferred)
{
    // A deferred request only sets the flag, which Reconstruct acts on before it decodes, so
    // several setting changes cost one pass over the records. The parents, offsets and distances
    // stay valid; just the weights are computed again.
    if (bDeferred) {
        m_bWeightsDirty = true;
        return;
    }
    for (auto& pLayer : m_vLayers) {
        for (unsigned vID : pLayer->order)
            pLayer->records[vID].bWeightsValid = false;
    }
    if (m_pDetailLayer != nullptr) {
        // A detail boundary vertex keeps its single parent at weight 1.
        for (unsigned vID : m_pDetailLayer->order)
            m_pDetailLayer->records[vID].bWeightsValid = m_pDetailLayer->records[vID].bIsBoundary;
    }
    m_bWeightsDirty = false;
}

// ---------------------------------------------------------------------------
// Queries

const std::set<unsigned>* COILSDeformer::GetBoundaryVertices() const
{
    // Null means that no layer is encoded. The pointer refers into the layer, so it must not be
    // kept across SetMesh or Encode.
    return m_vLayers.empty() ? nullptr : &m_vLayers[0]->boundarySet;
}

const Frame3f* COILSDeformer::GetInitialBoundaryFrame(unsigned vID) const
{
    // Shared fallback for ids off the boundary, so the caller gets a frame rather than null.
    static const Frame3f s_Identity;
    if (m_vLayers.empty())
        return &s_Identity;
    auto it = m_vLayers[0]->boundaryRecords.find(vID);
    return (it == m_vLayers[0]->boundaryRecords.end()) ? &s_Identity : &it->second.initialFrame;
}

const Frame3f* COILSDeformer::GetVertexFrame(unsigned vID) const
{
    static const Frame3f s_Identity;
    if (m_vLayers.empty() || vID >= m_vLayers[0]->records.size()) {
        lgASSERT(!"GetVertexFrame: no record for the vertex");
        return &s_Identity;
    }
    // For an interior vertex this is the frame built from the mesh normal after Encode, and the
    // rebuilt one once Decode has reached the vertex.
    return &m_vLayers[0]->records[vID].frame;
}

void COILSDeformer::SetBoundaryVertexFrame(unsigned vID, const Wm4::Vector3f& vPosition,
                                           const Wm4::Vector3f& vNormal, const ExtraTriangles* pExtraTriangles)
{
    if (vID == IMesh::InvalidID)
        return;
    if (m_vLayers.empty()) {
        lgASSERT(!"SetBoundaryVertexFrame before Encode");
        return;
    }
    COILSLayer& layer = *m_vLayers[0];
    auto it = layer.boundaryRecords.find(vID);
    if (it == layer.boundaryRecords.end() || vID >= layer.records.size()) {
        lgASSERT(!"SetBoundaryVertexFrame: not a boundary vertex");
        return;
    }
    // Turning the existing frame leaves its rotation about the normal dependent on earlier calls.
    // That does no harm to the weighted decoding, since BoundaryFrame takes the origin and Z axis
    // and derives the tangent axes from the loop neighbours.
    Frame3f& frame = layer.records[vID].frame;
    frame.SetOrigin(vPosition);
    frame.AlignZAxis(vNormal);
    it->second.currentFrame = frame;
    // A null pointer keeps the triangles given by an earlier call.
    if (pExtraTriangles != nullptr)
        it->second.vExtraTriangles = *pExtraTriangles;
}

// ---------------------------------------------------------------------------
// Encoding

bool COILSDeformer::Encode()
{
    double fStart = Now();
    Reset();
    DebugPrintf("[Encode]\n");
    if (m_pMesh == nullptr) {
        lgASSERT(!"Encode without a mesh");
        // As in EncodeLayers without a usable loop, the result is true, so it does not tell
        // whether a layer exists; GetBoundaryVertices does.
        return true;
    }
    bool bResult;
    if (m_eMode == 4)
        bResult = EncodeBaseAndDetail();
    else if (m_eMode == 5)
        bResult = EncodeBaseAndDetailRotInv();
    else
        bResult = EncodeLayers();

    // Boundary vertices are inputs to the reconstruction and are left out of the count.
    int nEncoded = 0;
    for (auto& pLayer : m_vLayers) {
        for (unsigned vID : pLayer->order)
            nEncoded += (pLayer->boundarySet.count(vID) == 0) ? 1 : 0;
    }
    if (m_pDetailLayer != nullptr && m_pDetailMesh != nullptr) {
        for (unsigned vID : m_pDetailLayer->order)
            nEncoded += (m_pDetailLayer->boundarySet.count(vID) == 0) ? 1 : 0;
    }
    DebugPrintf("      %d Encoded points\n", nEncoded);
    DebugPrintf("  Encode time: %6.3f\n", Now() - fStart);
    return bResult;
}

bool COILSDeformer::EncodeLayers()
{
    InitializeLayers();
    // InitializeLayers adds no layer when the requested loop does not exist.
    if (m_vLayers.empty())
        return true;

    const int i = 0;
    COILSLayer& layer = *m_vLayers[i];
    double fStart = Now();
    ComputeLayerOrder(layer);
    double fOrdered = Now();

    // By vertex id, so every id below the maximum has a slot.
    layer.records.assign(m_pMesh->GetMaxVertexID(), COILSVertexRecord());
    // The list gives each boundary record an index, which BoundaryFrame also uses for
    // m_vTwistOffsets. It follows the iteration order of boundaryRecords, not the loop, and its
    // pointers rely on those entries staying in place.
    layer.boundaryList.clear();
    for (auto& entry : layer.boundaryRecords)
        layer.boundaryList.push_back(&entry.second);

    DebugPrintf("    Encoding layer %d with mode %d\n", i, layer.nMode);
    EncodeLayer(layer);
    double fEncoded = Now();

    // InitializeLayers leaves the current frames at their default. Starting them at the encoded
    // frames lets a Reconstruct without new frames, twist, rotation or scale reproduce the encoded
    // positions. SetBoundaryVertexFrame checks the id against records, so these must be sized by
    // now.
    for (auto& entry : layer.boundaryRecords) {
        const Frame3f& f = entry.second.initialFrame;
        SetBoundaryVertexFrame(entry.first, f.GetOrigin(), f.GetZAxis(), nullptr);
    }
    DebugPrintf("      Total time: %6.3f   Order: %6.3f   Encode: %6.3f\n", Now() - fStart, fOrdered - fStart,
                fEncoded - fOrdered);
    return true;
}

void COILSDeformer::InitializeLayers()
{
    const VFTriangleMesh& mesh = *m_pMesh;
    const unsigned nMaxID = mesh.GetMaxVertexID();
    // Indexed by vertex id, with zeros at ids that no vertex uses. RestoreInitialVertices writes
    // these values back before each reconstruction.
    m_vSaved.assign(nMaxID, SavedVertex{Wm4::Vector3f::ZERO, Wm4::Vector3f::ZERO});
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it)
        mesh.GetVertex(*it, m_vSaved[*it].vPosition, &m_vSaved[*it].vNormal);

    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    DebugPrintf("Largest is %d, use is %d\n", -1, m_nBoundaryLoop);

    int nChosen = -1;
    // An index from 0 up is taken as given. Otherwise the loop with the most vertices wins, the
    // first one on a tie: sizes 5, 8, 8 give index 1.
    if (m_nBoundaryLoop >= 0) {
        nChosen = m_nBoundaryLoop;
    } else {
        for (size_t k = 0; k < vLoops.size(); ++k) {
            if (nChosen < 0 || vLoops[k].size() > vLoops[nChosen].size())
                nChosen = static_cast<int>(k);
        }
    }
    DebugPrintf("Largest is %d, use is %d\n", nChosen, m_nBoundaryLoop);
    // Catches both a mesh without loops and an index past the last loop. With no layer added, the
    // other methods behave as if nothing were encoded.
    if (nChosen < 0 || nChosen >= static_cast<int>(vLoops.size())) {
        lgASSERT(!"COILSDeformer: the mesh has no such boundary loop");
        return;
    }

    auto pLayer = std::make_unique<COILSLayer>();
    COILSLayer& layer = *pLayer;
    layer.nMode = m_eMode;
    layer.vertexBits.assign(nMaxID, false);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        layer.vertexBits[*it] = true;
        layer.vertices.insert(*it);
    }
    layer.boundaryLoop = vLoops[nChosen];

    const std::vector<unsigned>& loop = layer.boundaryLoop;
    const size_t n = loop.size();
    for (size_t j = 0; j < n; ++j) {
        // The loop is closed: with n = 4, j = 3 has index 0 as its next and j = 0 has index 3 as
        // its previous.
        unsigned v = loop[j], vNext = loop[(j + 1) % n], vPrev = loop[(j == 0) ? n - 1 : j - 1];
        const Wm4::Vector3f& p = m_vSaved[v].vPosition;
        const Wm4::Vector3f& m = m_vSaved[v].vNormal;
        COILSBoundaryVertex rec;
        rec.nVertex = v;
        rec.nNext = vNext;
        rec.nPrev = vPrev;
        // The length of both loop edges at the vertex, which AssignParentWeights uses in mode 1:
        // edges of 1 and 2 give 3.
        rec.fAdjacentLength = (m_vSaved[vNext].vPosition - p).Length() + (m_vSaved[vPrev].vPosition - p).Length();
        // X is the direction to the next loop vertex made perpendicular to the normal, Y the
        // normal crossed with that direction, Z the normal. BoundaryFrame must build its axes in
        // the same way, or the stored offsets would turn even with an unchanged boundary.
        Wm4::Vector3f d = SafeNormalize(m_vSaved[vNext].vPosition - p);
        Wm4::Vector3f w = m.Cross(d);
        rec.initialFrame = Frame3f(p, SafeNormalize(w.Cross(m)), SafeNormalize(w), SafeNormalize(m));
        rec.currentFrame = Frame3f();
        // Keyed by id, so a vertex that the loop visits twice keeps the neighbours of its last
        // visit.
        layer.boundaryRecords[v] = rec;
        layer.boundarySet.insert(v);
    }
    m_vLayers.push_back(std::move(pLayer));
}

void COILSDeformer::ComputeVertexAreas()
{
    m_vVertexAreas.assign(m_pMesh->GetMaxVertexID(), 0.0f);
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        unsigned tri[3];
        Wm4::Vector3f p[3];
        m_pMesh->GetTriangle(*it, tri);
        m_pMesh->GetTriVertices(*it, p);
        // The whole area goes to each corner, not a third of it. ValidateWeights divides by the
        // sum of the weights, so a common factor has no effect.
        float fArea = TriangleArea<float>(p[0], p[1], p[2]);
        for (unsigned k : tri)
            m_vVertexAreas[k] += fArea;
    }
}

void COILSDeformer::ComputeLayerOrder(COILSLayer& layer)
{
    // Dijkstra's search from the boundary loop over the two-ring graph. The order starts with the
    // boundary vertices and continues with non-decreasing distance, which the sliding window in
    // EncodeLayer depends on.
    lgASSERT(!layer.vertices.empty());
    ComputeVertexAreas();
    const unsigned nMaxID = m_pMesh->GetMaxVertexID();
    layer.order.clear();
    layer.boundaryDistance.assign(nMaxID, 0.0f);

    struct Node
    {
        unsigned nID;
        float fDistance;
        bool bFinished;
    };
    // The id breaks ties. Without it the set would take two nodes at equal distance for the same
    // element and drop one.
    struct NodeOrder
    {
        bool operator()(const Node* a, const Node* b) const
        {
            return a->fDistance < b->fDistance || (a->fDistance == b->fDistance && a->nID < b->nID);
        }
    };
    // Marks a distance not yet found; an ordinary path length compares smaller, so the first path
    // to reach a node is accepted.
    const float fUnset = 1.7014117e38f;
    // Ids without a vertex keep InvalidID as nID and are skipped below.
    std::vector<Node> vNodes(nMaxID, Node{IMesh::InvalidID, fUnset, false});
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it)
        vNodes[*it].nID = *it;

    for (unsigned vID : layer.boundarySet) {
        vNodes[vID].fDistance = 0.0f;
        vNodes[vID].bFinished = true;
        layer.order.push_back(vID);
        layer.boundaryDistance[vID] = 0.0f;
    }

    // The front: unfinished two-ring neighbours of the boundary, measured in a
    // straight line to the closed boundary polyline.
    const std::vector<unsigned>& loop = layer.boundaryLoop;
    std::set<Node*, NodeOrder> queue;
    for (unsigned vID : layer.boundarySet) {
        for (unsigned u : m_TwoRingCache.GetNeighbourList(vID)) {
            Node& node = vNodes[u];
            if (node.bFinished || node.nID == IMesh::InvalidID)
                continue;
            Wm4::Vector3f p;
            m_pMesh->GetVertex(u, p);
            float fMin = FLT_MAX;
            for (size_t j = 0; j < loop.size(); ++j) {
                Wm4::Vector3f a, b;
                m_pMesh->GetVertex(loop[j], a);
                m_pMesh->GetVertex(loop[(j + 1) % loop.size()], b);
                fMin = std::min(fMin, PointSegmentDistance(p, a, b));
            }
            node.fDistance = fMin;
            // Finished already on insertion: the distance is computed once although several
            // boundary vertices may reach the node, and the relaxation below cannot replace it
            // with a path length.
            node.bFinished = true;
            queue.insert(&node);
        }
    }

    layer.fMaxBoundaryDistance = 0.0f;
    // A vertex that no two-ring path links to the boundary never enters the queue. It is then
    // missing from the order, and Reconstruct leaves it at its saved position.
    while (!queue.empty()) {
        Node* pE = *queue.begin();
        queue.erase(queue.begin());
        pE->bFinished = true;
        if (layer.vertices.count(pE->nID) != 0) {
            layer.order.push_back(pE->nID);
            layer.boundaryDistance[pE->nID] = pE->fDistance;
            layer.fMaxBoundaryDistance = std::max(layer.fMaxBoundaryDistance, pE->fDistance);
        }
        Wm4::Vector3f pos;
        m_pMesh->GetVertex(pE->nID, pos);
        for (unsigned j : m_TwoRingCache.GetNeighbourList(pE->nID)) {
            Node& node = vNodes[j];
            if (node.bFinished || node.nID == IMesh::InvalidID)
                continue;
            Wm4::Vector3f pj;
            m_pMesh->GetVertex(j, pj);
            // Path length through pE: a node at 1.0 with a neighbour 0.5 away offers 1.5.
            float c = pE->fDistance + (pj - pos).Length();
            if (c < node.fDistance) {
                // The set sorts by fDistance, so the node must leave it before the value changes.
                // For a node not queued yet, the erase finds nothing.
                queue.erase(&node);
                node.fDistance = c;
                queue.insert(&node);
            }
        }
    }

    // Finds the last position in the order whose one-ring touches the boundary. Decode's quick
    // mode stops after it, once the vertices next to the boundary are in place.
    layer.nLastBoundaryAdjacent = 0;
    for (size_t k = 0; k < layer.order.size(); ++k) {
        for (unsigned u : m_OneRingCache.GetNeighbourList(layer.order[k])) {
            if (layer.boundarySet.count(u) != 0) {
                layer.nLastBoundaryAdjacent = static_cast<unsigned>(k);
                break;
            }
        }
    }

    for (unsigned vID : layer.order)
        m_pMesh->SetScalar(vID, 0, layer.boundaryDistance[vID]);
}

// Gives each interior vertex its parents, the offset and rotation relative to them, and their
// weights. Boundary vertices just take their initial frame, since they have no parents.
bool COILSDeformer::EncodeLayer(COILSLayer& layer)
{
    std::set<unsigned> encoded;
    for (unsigned vID : layer.order) {
        if (layer.boundarySet.count(vID) != 0) {
            encoded.insert(vID);
            m_EncodedSet.insert(vID);
        }
    }
    // Window width for mode 2: an average edge of 0.5 and a factor of 2.1 give 1.05.
    const float a = m_fAvgEdgeLength * m_fWindowFactor;
    DebugPrintf("      Max boundary distance is %6.3f, upwind thresh distance %6.3f  (maxedgelen %6.3f)\n",
                layer.fMaxBoundaryDistance, a, m_fAvgEdgeLength);

    // The ranks are filled in for the whole order first, because the upwind filter asks for the
    // ranks of vertices that the main loop has not reached yet.
    for (size_t k = 0; k < layer.order.size(); ++k)
        layer.records[layer.order[k]].nRank = static_cast<unsigned>(k);

    size_t w = 0;
    double fParentSum = 0.0;
    std::vector<unsigned> vParents;
    std::vector<COILSParent> vCoords;
    for (size_t k = 0; k < layer.order.size(); ++k) {
        const unsigned v = layer.order[k];
        COILSVertexRecord& rec = layer.records[v];
        rec.nVertex = v;
        rec.nRank = static_cast<unsigned>(k);
        rec.fBoundaryDistance = layer.boundaryDistance[v];
        rec.bWeightsValid = false;
        rec.bIsBoundary = layer.boundarySet.count(v) != 0;
        rec.vParents.clear();
        if (rec.bIsBoundary) {
            rec.frame = layer.boundaryRecords[v].initialFrame;
            continue;
        }

        vParents.clear();
        // Mode 0 takes every vertex encoded so far, 1 the whole boundary, 2 a distance window
        // behind the current vertex, and any other value the two-ring neighbours already encoded.
        // Whatever the choice, parents must come earlier in the order, or Decode would read frames
        // it has not rebuilt.
        switch (layer.nMode) {
        case 0:
            vParents.assign(encoded.begin(), encoded.end());
            break;
        case 1:
            vParents.assign(layer.boundarySet.begin(), layer.boundarySet.end());
            break;
        case 2:
            // w carries over from vertex to vertex and only moves forward, as distances do not
            // decrease along the order. With a = 1.05 and v at 2.0, vertices nearer the boundary
            // than 0.95 drop out. The loop stops at v itself at the latest, where the difference
            // is 0.
            while (layer.boundaryDistance[v] - layer.boundaryDistance[layer.order[w]] > a)
                ++w;
            vParents.assign(layer.order.begin() + static_cast<std::ptrdiff_t>(w),
                            layer.order.begin() + static_cast<std::ptrdiff_t>(k));
            std::sort(vParents.begin(), vParents.end());
            break;
        default:
            for (unsigned u : m_TwoRingCache.GetNeighbourList(v)) {
                if (encoded.count(u) != 0)
                    vParents.push_back(u);
            }
            break;
        }

        Wm4::Vector3f p, n;
        m_pMesh->GetVertex(v, p, &n);
        rec.frame = FrameFromNormal(p, n);

        const size_t nOrigSize = vParents.size();
        // Removes interior parents with a one-ring neighbour ranked at or after k. Those that stay
        // have their whole ring rebuilt before v is decoded, the condition under which Decode
        // corrects a normal during its pass. Boundary parents are exempt because their normals are
        // given.
        if (m_bUpwindFilter && layer.nMode == 2) {
            auto itEnd = std::remove_if(vParents.begin(), vParents.end(), [&](unsigned u) {
                if (layer.boundarySet.count(u) != 0)
                    return false;
                for (unsigned r : m_OneRingCache.GetNeighbourList(u)) {
                    if (layer.records[r].nRank >= k)
                        return true;
                }
                return false;
            });
            vParents.erase(itEnd, vParents.end());
        }
        // Encoding goes on with an empty list, and Decode later skips such a vertex.
        if (vParents.empty()) {
            DebugPrintf("Parents set is empty - orig size was %d\n", static_cast<int>(nOrigSize));
            lgASSERT(!"Parents set is empty");
        }
        fParentSum += static_cast<double>(vParents.size());

        float fMinDistance = FLT_MAX;
        ComputeParentCoords(layer, v, vParents, vCoords, fMinDistance);
        rec.fMinParentDistance = fMinDistance;
        // ComputeParentCoords sorts by distance, so the cut keeps the nearest parents, and
        // fMinParentDistance still belongs to the first of them.
        if (vCoords.size() > m_nMaxParents)
            vCoords.resize(m_nMaxParents);
        rec.vParents = vCoords;
        AssignParentWeights(layer, v);

        // Added after its own parents are chosen, so a vertex cannot become its own parent.
        encoded.insert(v);
        m_EncodedSet.insert(v);
    }

    const size_t nInterior = layer.order.size() - layer.boundaryRecords.size();
    DebugPrintf("      Average %3.1f verts in parent set (%d in layer, %d in mesh total)\n",
                nInterior > 0 ? fParentSum / static_cast<double>(nInterior) : 0.0,
                static_cast<int>(layer.order.size()), static_cast<int>(m_pMesh->GetVertexCount()));

    // Computes the weights up front; during decoding they are recomputed only for records that
    // InvalidateWeights has marked.
    for (unsigned v : layer.order)
        ValidateWeights(layer, v, true);
    return true;
}

// Writes the vertex into each parent's frame, so that every parent alone can predict its position
// and orientation. Parents without a usable distance are left out, so vOut may be shorter than
// vParents.
void COILSDeformer::ComputeParentCoords(COILSLayer& layer, unsigned vID, const std::vector<unsigned>& vParents,
                                        std::vector<COILSParent>& vOut, float& fMinDistance)
{
    vOut.clear();
    if (m_bGeodesicDistances) {
        GraphDistanceSolver& solver = m_GraphDistances;
        solver.m_vSeeds.clear();
        solver.m_vOrder.clear();
        solver.m_AllowedNodes.clear();
        solver.m_TargetNodes.clear();
        solver.AddSeed(vID, 0.0f);
        // The graph search may only pass through allowed nodes. In mode 1 the parents lie on the
        // boundary and the paths to them cross the interior, so the encoded vertices are allowed
        // and the parents are just targets. In other modes the paths stay among the parents.
        if (layer.nMode == 1) {
            solver.m_AllowedNodes = m_EncodedSet;
            solver.m_TargetNodes.insert(vParents.begin(), vParents.end());
        } else {
            solver.m_AllowedNodes.insert(vParents.begin(), vParents.end());
        }
        solver.m_AllowedNodes.insert(vID);
        solver.Compute();
    }

    const COILSVertexRecord& rec = layer.records[vID];
    const Wm4::Vector3f& p = rec.frame.GetOrigin();
    fMinDistance = FLT_MAX;
    for (unsigned c : vParents) {
        float fDistance;
        if (m_bGeodesicDistances) {
            // The search did not settle this parent, so it has no distance to weight it with.
            if (c >= m_GraphDistances.m_vNodes.size() || !m_GraphDistances.m_vNodes[c].bFrozen)
                continue;
            fDistance = m_GraphDistances.m_vNodes[c].fDistance;
        } else {
            fDistance = m_DistanceCache.GetDistance(vID, c);
        }
        const Frame3f& parentFrame = layer.records[c].frame;
        COILSParent parent;
        parent.nParent = c;
        // For a parent at (1,0,0) with world-aligned axes and a vertex at (3,0,0) the offset is
        // (2,0,0). If the parent later turns 90 degrees about Z, it predicts (1,2,0).
        parent.vOffset = parentFrame.ToFrameV(p - parentFrame.GetOrigin());
        // Parent rotation transposed times vertex rotation. Multiplied by the parent's new
        // rotation in ReconstructVertFrame, it gives the vertex's new one.
        parent.mRelRotation = parentFrame.GetRotation().TransposeTimes(rec.frame.GetRotation());
        parent.fDistance = fDistance;
        parent.fParentWeight = 0.0f;
        parent.fWeight = -1.0f;
        vOut.push_back(parent);
        fMinDistance = std::min(fMinDistance, fDistance);
    }
    // Equal distances are ordered by id, so the result does not depend on the order of vParents.
    std::stable_sort(vOut.begin(), vOut.end(), [](const COILSParent& x, const COILSParent& y) {
        return x.fDistance < y.fDistance || (x.fDistance == y.fDistance && x.nParent < y.nParent);
    });
}

// Weights a parent by the loop length or surface area around it, so that a cluster of close
// vertices does not outweigh a few widely spaced ones.
void COILSDeformer::AssignParentWeights(COILSLayer& layer, unsigned vID)
{
    for (COILSParent& parent : layer.records[vID].vParents) {
        if (layer.nMode == 1) {
            auto it = layer.boundaryRecords.find(parent.nParent);
            parent.fParentWeight = (it != layer.boundaryRecords.end()) ? it->second.fAdjacentLength : 0.0f;
        } else {
            parent.fParentWeight = m_vVertexAreas[parent.nParent];
        }
    }
}

// Turns the stored distances into weights that add up to 1. It returns at once while bWeightsValid
// is set, so a changed setting has no effect until InvalidateWeights has cleared the flag.
void COILSDeformer::ValidateWeights(COILSLayer& layer, unsigned vID, bool bFirstLayer)
{
    COILSVertexRecord& rec = layer.records[vID];
    if (rec.bWeightsValid)
        return;
    std::vector<COILSParent>& vParents = rec.vParents;
    const float fBDist = vID < layer.boundaryDistance.size() ? layer.boundaryDistance[vID] : 0.0f;
    const float fMaxBDist = layer.fMaxBoundaryDistance;

    double fSum = 0.0;
    for (COILSParent& parent : vParents) {
        const float d = parent.fDistance;
        float fWeight;
        if (m_eWeightKind == 1) {
            // With exponent 2, distances 1 and 2 give 1 and 0.25, or 0.8 and 0.2 after
            // normalisation if no other factor applies.
            float fPower = 2.0f;
            if (bFirstLayer && layer.nMode != 4) {
                fPower = m_fWeightExponent;
                if (m_bBlendExponent && m_fWeightExponent != m_fWeightExponent2) {
                    // The exponent shifts from the first value at the boundary to the second at
                    // the greatest distance. Halfway between 2 and 4, t is about 0.578 and the
                    // power about 3.16.
                    float t = SmoothRise(fMaxBDist > 0.0f ? fBDist / fMaxBDist : 0.0f);
                    fPower = (1.0f - t) * m_fWeightExponent + t * m_fWeightExponent2;
                }
            }
            fWeight = std::pow(1.0f / d, fPower);
        } else if (m_eWeightKind == 2) {
            // Measured from the nearest parent, which so gets exp(0) = 1. With plain distances,
            // all weights of a far vertex could underflow to 0.
            float e = d - rec.fMinParentDistance;
            fWeight = std::exp(-(e * e * 0.5f * m_fWeightExponent * m_fWeightExponent));
        } else {
            fWeight = 1.0f / static_cast<float>(vParents.size());
        }

        // The detail layer (mode 4) has no boundary distances: no falloff and no parent weights there.
        const bool bDetail = layer.nMode == 4;
        const float fParentBDist = bDetail ? 0.0f : layer.boundaryDistance[parent.nParent];
        if (m_bDistanceFalloff && !bDetail && layer.boundarySet.count(parent.nParent) == 0) {
            // A parent at almost the same boundary distance as the vertex counts for little: no
            // difference gives a factor of 0, half the shortest edge about 0.578, a full one
            // leaves the weight alone. Boundary parents are exempt.
            float h = std::fabs(fBDist - fParentBDist);
            if (h < m_fMinEdgeLength)
                fWeight *= SmoothRise(h / m_fMinEdgeLength);
        }
        if (m_bParentWeights && !bDetail)
            fWeight *= parent.fParentWeight;
        if (layer.nMode == 2) {
            // h is the difference in boundary distance as a fraction of the window. The factor (1
            // - h^2)^3 fades to 0 at the window's edge, so parents do not drop out with a jump: h
            // = 0.5 gives about 0.42.
            float h = std::fabs(fBDist - fParentBDist) / (m_fWindowFactor * m_fAvgEdgeLength * m_fFalloffFactor);
            float l = 1.0f - h * h;
            if (l < 0.0f) {
                fWeight = 0.0f;
            } else {
                float l3 = l * l * l;
                lgASSERT(l3 >= 0.0f && l3 <= 1.0f);
                fWeight *= l3;
            }
        }
        parent.fWeight = fWeight;
        fSum += fWeight;
    }

    // Every parent reproduces the vertex exactly, so any convex combination
    // does. Weights that all vanish (or a parent at distance 0) would turn the
    // normalisation into a division by zero: fall back to the infinite ones,
    // or to equal weights.
    if (!std::isfinite(fSum)) {
        fSum = 0.0;
        for (COILSParent& parent : vParents) {
            // A parent at distance 0 thus takes all the weight. A NaN, as from infinity times a
            // zero parent weight, counts as 0, and if nothing infinite is left the next test makes
            // the weights equal.
            parent.fWeight = std::isinf(parent.fWeight) ? 1.0f : 0.0f;
            fSum += parent.fWeight;
        }
    }
    if (!(fSum > 0.0)) {
        for (COILSParent& parent : vParents)
            parent.fWeight = 1.0f;
        // With no parents the sum stays 0, but the loop below then has nothing to divide.
        fSum = static_cast<double>(vParents.size());
    }
    rec.fMaxWeight = 0.0f;
    for (COILSParent& parent : vParents) {
        parent.fWeight = static_cast<float>(parent.fWeight / fSum);
        rec.fMaxWeight = std::max(rec.fMaxWeight, parent.fWeight);
    }
    rec.bWeightsValid = true;
}

// ---------------------------------------------------------------------------
// Reconstruction

void COILSDeformer::Reconstruct()
{
    if (m_vLayers.empty())
        return;
    double fStart = Now();
    DebugPrintf("[Reconstruct]\n");
    // Starting from the saved shape keeps repeated calls from adding up, and gives vertices that
    // decoding does not reach their original position.
    RestoreInitialVertices();
    COILSLayer& layer = *m_vLayers[0];
    if (layer.pSolver != nullptr) {
        if (m_bOptimizeFrames)
            OptimizeUniformTwist();
        DecodeRotInv(true, true);
    } else {
        // Carries out a deferred request; after that, Decode recomputes each weight as it needs
        // it.
        if (m_bWeightsDirty)
            InvalidateWeights(false);
        if (m_bOptimizeFrames) {
            // The search for boundary twists runs with the fixed twist angle at 0. Both settings
            // are put back afterwards, so the final Decode uses them as they were set.
            const float fTwist = m_fTwistAngle, fInteriorScale = m_fInteriorScale;
            m_fTwistAngle = 0.0f;
            double fOptStart = Now();
            ResetBoundaryTwist();
            OptimizeBoundaryTwist(layer, m_bPerVertexTwist);
            DebugPrintf("  FrameOpt time: %f\n", Now() - fOptStart);
            m_fTwistAngle = fTwist;
            m_fInteriorScale = fInteriorScale;
        }
        Decode(false);
    }
    DebugPrintf("  Total Reconstruct() time: %f\n", Now() - fStart);
}

void COILSDeformer::RestoreInitialVertices()
{
    if (m_vLayers.empty())
        return;
    for (auto it = m_pMesh->VerticesBegin(); it != m_pMesh->VerticesEnd(); ++it) {
        // Vertices whose ids lie beyond the saved range have no stored geometry and are left
        // alone.
        if (*it < m_vSaved.size())
            m_pMesh->SetVertex(*it, m_vSaved[*it].vPosition, &m_vSaved[*it].vNormal);
    }
}

// Builds the frame of boundary record i from its current origin and normal and the current origins
// of its loop neighbours, so moving one vertex also turns the frames beside it. Twist and then
// rotation angles are applied on top, and vNormal receives the normal for the mesh.
Frame3f COILSDeformer::BoundaryFrame(COILSLayer& layer, size_t i, Wm4::Vector3f& vNormal)
{
    const COILSBoundaryVertex& b = *layer.boundaryList[i];
    const Wm4::Vector3f& c = b.currentFrame.GetOrigin();
    Wm4::Vector3f n = b.currentFrame.GetZAxis();
    const Wm4::Vector3f& cNext = layer.boundaryRecords[b.nNext].currentFrame.GetOrigin();
    const Wm4::Vector3f& cPrev = layer.boundaryRecords[b.nPrev].currentFrame.GetOrigin();
    Wm4::Vector3f X = SafeNormalize(cNext - c);
    Wm4::Vector3f Y = SafeNormalize(n.Cross(X));
    X = SafeNormalize(Y.Cross(n));

    if (m_fTwistAngle != 0.0f || m_bApplyTwistOffsets) {
        // The line from the previous to the next neighbour approximates the loop's tangent, so the
        // twist tilts the normal sideways across the boundary.
        Wm4::Vector3f vAxis = SafeNormalize(cNext - cPrev);
        float fAngle = m_fTwistAngle;
        if (m_bApplyTwistOffsets) {
            // Offsets per vertex, indexed like boundaryList, take the place of the uniform twist;
            // an index past their end adds nothing.
            if (m_vTwistOffsets.empty())
                fAngle += m_fUniformTwist;
            else if (i < m_vTwistOffsets.size())
                fAngle += m_vTwistOffsets[i];
        }
        Wm4::Matrix3f R(vAxis, fAngle);
        X = R * X;
        Y = R * Y;
        n = R * n;
    }

    Frame3f frame = layer.records[b.nVertex].frame;
    frame.SetAxes(X, Y, n);
    if (m_fRotationScale != 0.0f) {
        // The order matters: the first two turns use the fixed reference axes, the third the
        // frame's own Z axis as those turns have left it.
        RotateAxes(frame, m_ReferenceFrame.GetAxisX(), m_vRotationAngles[0] * m_fRotationScale);
        RotateAxes(frame, m_ReferenceFrame.GetAxisY(), m_vRotationAngles[1] * m_fRotationScale);
        RotateAxes(frame, frame.GetZAxis(), m_vRotationAngles[2] * m_fRotationScale);
    }
    // The returned normal includes the twist but not the rotation angles. Those change the frame
    // that the children follow, not the normal stored in the mesh.
    vNormal = n;
    return frame;
}

void COILSDeformer::InitializeBoundary(COILSLayer& layer)
{
    for (size_t i = 0; i < layer.boundaryList.size(); ++i) {
        const unsigned vID = layer.boundaryList[i]->nVertex;
        Wm4::Vector3f n;
        const Frame3f frame = BoundaryFrame(layer, i, n);
        // Stored for the children to read as a parent frame. Repeating the call gives the same
        // result, since BoundaryFrame takes just the origin from this record and rebuilds the
        // axes.
        layer.records[vID].frame = frame;
        m_pMesh->SetVertex(vID, frame.GetOrigin(), &n);
    }
}

// Blends from m_fScale at the boundary to m_fScale times the interior scale. With scale 1,
// interior scale 2 and blend 0.5, a vertex at a quarter of the greatest distance gets about 1.578,
// and one beyond half gets 2.
float COILSDeformer::VertexScale(const COILSLayer& layer, unsigned vID) const
{
    const float a = m_fScaleBlend;
    const float c = (layer.fMaxBoundaryDistance > 0.0f) ? layer.boundaryDistance[vID] / layer.fMaxBoundaryDistance
                                                        : 0.0f;
    // The test for a >= 1 also keeps the division below from dividing by zero.
    if (a >= 1.0f || c > 1.0f - a)
        return m_fScale * m_fInteriorScale;
    const float t = SmoothRise(c / (1.0f - a));
    return m_fScale * (t * m_fInteriorScale + (1.0f - t));
}

// Averages the parents' predictions by weight. The weights must be valid and the parents' frames
// already rebuilt, which Decode ensures by following the layer order.
Frame3f COILSDeformer::ReconstructVertFrame(const COILSLayer& layer, unsigned vID) const
{
    const COILSVertexRecord& rec = layer.records[vID];
    const float s = VertexScale(layer, vID);

    Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
    Wm4::Matrix3f M = Wm4::Matrix3f::ZERO;
    for (const COILSParent& parent : rec.vParents) {
        const Frame3f& pf = layer.records[parent.nParent].frame;
        const Wm4::Matrix3f& R = pf.GetRotation();
        // The scale stretches the offset but not the parent's origin, so its effect builds up from
        // parent to child.
        vPosition += parent.fWeight * (pf.GetOrigin() + s * (R * parent.vOffset));
        // A weighted sum of rotations is in general not a rotation, so the axes are
        // orthonormalised before children use the frame.
        M = M + (parent.fWeight * R) * parent.mRelRotation;
    }
    Frame3f frame = rec.frame;
    frame.SetOrigin(vPosition);
    frame.SetAxes(M.GetColumn(0), M.GetColumn(1), M.GetColumn(2));
    frame.Orthonormalize(2);
    return frame;
}

// Replaces the blended normal with one estimated from the mesh, in both the mesh and the record's
// frame. The neighbours must already be in their new places for the estimate to fit the new shape.
void COILSDeformer::FixNormal(COILSLayer& layer, unsigned vID)
{
    Wm4::Vector3f n = MeshUtils::EstimateNormal(*m_pMesh, vID, 1);
    layer.records[vID].frame.AlignZAxis(n);
    m_pMesh->SetNormal(vID, n);
}

// Rebuilds the layer from the boundary inwards in one pass. The boundary frames are set first
// because the first interior vertices depend on them.
void COILSDeformer::Decode(bool bQuick)
{
    COILSLayer& layer = *m_vLayers[0];
    double fStart = Now();
    InitializeBoundary(layer);
    if (!bQuick) {
        DebugPrintf("  Decoding...\n");
        DebugPrintf("      InitializeBoundary() time: %f\n", Now() - fStart);
    }

    const unsigned nMaxID = static_cast<unsigned>(layer.records.size());
    std::vector<bool> decoded(nMaxID, false), normalFixed(nMaxID, false);
    double fValidateTime = 0.0, fFrameTime = 0.0;
    for (size_t i = 0; i < layer.order.size(); ++i) {
        // With the last boundary neighbour at index 40, quick mode returns at 41. The normal pass
        // and the detail are then not run, and vertices further in keep the positions they had.
        if (bQuick && i > layer.nLastBoundaryAdjacent)
            return;
        const unsigned v = layer.order[i];
        COILSVertexRecord& rec = layer.records[v];
        if (rec.bIsBoundary) {
            // Marked as fixed so that the normals written by InitializeBoundary are not replaced
            // by estimates.
            decoded[v] = normalFixed[v] = true;
            continue;
        }
        double t0 = Now();
        ValidateWeights(layer, v, true);
        double t1 = Now();
        fValidateTime += t1 - t0;
        if (rec.vParents.empty()) {
            // Nothing to rebuild it from: it keeps its saved geometry.
            decoded[v] = true;
            continue;
        }
        Frame3f frame = ReconstructVertFrame(layer, v);
        fFrameTime += Now() - t1;
        // Stored before the loop moves on, since later vertices read it as a parent frame.
        rec.frame = frame;
        Wm4::Vector3f n = frame.GetZAxis();
        m_pMesh->SetVertex(v, frame.GetOrigin(), &n);
        decoded[v] = true;

        // Here normals are corrected during the pass, as soon as a vertex and its whole one-ring
        // are rebuilt, so that later vertices hang on parents with the corrected frame. Placing v
        // can complete just the rings near it, so checking its two-ring is enough.
        if (m_bUpwindFilter && layer.nMode == 2) {
            for (unsigned u : m_TwoRingCache.GetNeighbourList(v)) {
                if (!decoded[u] || normalFixed[u])
                    continue;
                bool bAllDecoded = true;
                for (unsigned r : m_OneRingCache.GetNeighbourList(u))
                    bAllDecoded = bAllDecoded && decoded[r];
                if (bAllDecoded) {
                    FixNormal(layer, u);
                    normalFixed[u] = true;
                }
            }
        }
    }
    // The remaining normals wait for the end of the pass, when all positions are final. This
    // includes vertices without parents, whose neighbours may have moved.
    for (unsigned v : layer.order) {
        if (!normalFixed[v]) {
            FixNormal(layer, v);
            normalFixed[v] = true;
        }
    }
    if (bQuick)
        return;
    // The detail is decoded last, when positions and normals of the layer are complete.
    const bool bDetail = HasDetail();
    double fDetailTime = 0.0;
    if (bDetail) {
        double fDetailStart = Now();
        Decode_Detail();
        fDetailTime = Now() - fDetailStart;
    }
    DebugPrintf("      ValidateWeights() accum time: %f\n", fValidateTime);
    DebugPrintf("      ReconstructVertFrame() accum time: %f\n", fFrameTime);
    if (bDetail)
        DebugPrintf("      Decode_Detail() time: %f\n", fDetailTime);
    DebugPrintf("    Decode time: %f\n", Now() - fStart);
}

}  // namespace xgm
