/*
 * Holds the shared state of a remesher and runs its step: the region as ordered triangle and
 * vertex sets, the boundary marks, the constraints and the per-vertex fields the passes read.
 * Initialize binds a mesh, SetROI then derives the region's sets and border, and RefineStep fills
 * a work list from them and hands it to split, collapse, flip and smoothing in that order. Edits
 * come back through the insert and remove helpers, which keep the sets, the id marks and the
 * removed list in agreement. GetROI and UpdateSpatialIndex read the outcome after the step.
 */
#include "mesh_processing/MeshRefinement.h"

#include <algorithm>
#include <cstddef>

#include "base/DebugAssert.h"
#include "base/IdPassMarks.h"
#include "base/ProgressMonitor.h"
#include "geometry/ScalarFunctions.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/RefinementConstraint.h"
#include "mesh_processing/RefinementConstraintBuilders.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

namespace {

constexpr unsigned BoundaryMarkBit = 1;

}  // namespace

// With these defaults a step neither splits nor collapses: a maximum of FLT_MAX and a minimum of 0
// switch those passes off, while flips and smoothing at 0.1 run. Callers turn edge-length control
// on through SetEdgeLengthRange.
MeshRefinement::MeshRefinement()
    : m_pMesh(nullptr),
      m_pDisplace(nullptr),
      m_bHasUVLayers(false),
      m_pChangeTracker(nullptr),
      m_bEmitEditSignals(false),
      m_nBoundaryMode(BoundaryFixed),
      m_bPreserveROIBoundary(true),
      m_bAllowROIGrowth(false),
      m_bMeanValueSmoothing(false),
      m_bTangentialSmoothing(false),
      m_bCollapseWithinMaxLength(false),
      m_bRefuseBorderSlivers(false),
      m_bAngleImprovement(false),
      m_bPreserveGroupBoundaries(false),
      m_bCheckUVEdgesOnCollapse(true),
      m_bPreventNormalFlips(false),
      m_bEnableTipCollapse(true),
      m_bSmoothSplitAtBoundaries(true),
      m_bCreaseCollapse(false),
      m_nCollapseTest(CollapseTestPlainLength),
      m_nSplitInterpolation(1),
      m_fSmoothingAlpha(0.1f),
      m_pDampingUV(nullptr),
      m_pDamping3D(nullptr),
      m_bDampingFromVertexAlpha(false),
      m_pEdgeScaleUV(nullptr),
      m_pEdgeScale3D(nullptr),
      m_bEdgeScaleFromVertexAlpha(false),
      m_bEnableFlips(true),
      m_nFlipMode(0),
      m_fFlipPlanarityTolerance(0.2f),
      m_fMinEdgeLength(0.0f),
      m_fMaxEdgeLength(FLT_MAX),
      m_fCollapseNormalAngle(0.0f),
      m_bRemoveDegenerateBoundaryTris(false),
      m_fDegenerateAspectRatio(1000.0f),
      m_pExternalROISet(nullptr),
      m_bHasConstrainedEdges(false),
      m_pJobManager(nullptr)
{
}

// Defined here because the header only forward declares IParallelJobManager, and the unique_ptr
// member needs the complete type to delete its object.
MeshRefinement::~MeshRefinement() = default;

void MeshRefinement::Initialize(VFTriangleMesh* pMesh, MeshDisplacement* pDisplace)
{
    m_pMesh = pMesh;
    m_pDisplace = pDisplace;
    m_vUVLayers.clear();
    m_bHasUVLayers = false;
    // A front recorded on the previous mesh holds that mesh's triangle ids, so the next step has
    // to start from the whole ROI.
    m_bSplitFrontValid = false;
}

const std::vector<unsigned>& MeshRefinement::GetROI() const
{
    // The set is copied out only when a step has changed it, so repeated calls cost nothing. The
    // reference stays the same vector throughout, and its contents are replaced by the first call
    // after the next step.
    if (m_bResultROIStale) {
        m_vResultROI.assign(m_ROITriangles.begin(), m_ROITriangles.end());
        m_bResultROIStale = false;
    }
    return m_vResultROI;
}

void MeshRefinement::SetSmoothingAlpha(float fAlpha)
{
    // Values are clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0, which turns smoothing off. The
    // argument order also sends a NaN to 0, since std::max keeps its first argument when the
    // comparison fails.
    m_fSmoothingAlpha = std::min(1.0f, std::max(0.0f, fAlpha));
}

void MeshRefinement::AddUVLayer(UVLayerMesh* pLayer)
{
    m_vUVLayers.push_back(pLayer);
    m_bHasUVLayers = true;
}

void MeshRefinement::AddUVLayers(const std::vector<UVLayerMesh*>& vLayers)
{
    m_vUVLayers.insert(m_vUVLayers.end(), vLayers.begin(), vLayers.end());
    m_bHasUVLayers = true;
}

// ---- Shared state of the passes ----------------------------------------------------------------

bool MeshRefinement::AddTriangleToROI(unsigned tID)
{
    // Passes only grow the ROI while its border may move; a preserved ROI
    // stays as it is even when a caller asks.
    lgASSERT(! m_bPreserveROIBoundary);
    if (m_bPreserveROIBoundary) {
        return false;
    }
    // Only live triangles enter: a dead id in the ROI would reach the result
    // list and every later pass.
    lgASSERT(tID < m_pMesh->GetMaxTriangleID());
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    // The insert doubles as the duplicate test. A true result therefore means the triangle is new,
    // which RefineStep relies on to tell the tracker about each added triangle once.
    if (!m_ROITriangles.insert(tID).second) {
        return false;
    }
    MarkROITriangle(tID);
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        // Only vertices new to the region need their mark made here; those already in it had
        // theirs refreshed at the start of the step or when they joined.
        if (m_ROIVertices.insert(pTri[j]).second) {
            RefreshBoundaryMark(pTri[j]);
        }
    }
    return true;
}

bool MeshRefinement::ROICoversMesh() const
{
    // As many ROI ids as live triangles, all of them live.
    if (m_ROITriangles.size() != m_pMesh->GetTriangleCount()) {
        return false;
    }
    // Equal counts alone prove nothing: with live triangles 0, 1 and 2, a ROI of 0, 1 and a dead 5
    // also has three ids. With every id live as well, the two sets must be the same.
    for (unsigned tID : m_ROITriangles) {
        if (!m_pMesh->IsTriangle(tID)) {
            return false;
        }
    }
    return true;
}

void MeshRefinement::RefreshBoundaryMark(unsigned v)
{
    if (!m_pMesh->IsVertex(v)) {
        return;
    }
    const bool bBoundary = m_pMesh->IsBoundaryVertex(v);
    // An unchanged mark returns before the tracker is touched, so refreshing a whole region
    // records only the vertices whose state really differs.
    if (bBoundary == m_pMesh->IsVertexFlagSet(v, BoundaryMarkBit)) {
        return;
    }
    // The mark is part of the vertex's flag word, which undo and redo give
    // back: the tracker saves the vertex before the mark changes it (a vertex
    // often joins the region here, before the triangles that bring it are
    // reported), with the triangles around it, so that the change's added
    // part holds the marked vertex too.
    if (m_pChangeTracker != nullptr) {
        m_pChangeTracker->MarkVertexTrianglesModified(v);
    }
    if (bBoundary) {
        m_pMesh->SetVertexFlag(v, BoundaryMarkBit);
    } else {
        m_pMesh->ClearVertexFlag(v, BoundaryMarkBit);
    }
}

bool MeshRefinement::HasBoundaryMark(unsigned v) const
{
    return m_pMesh->IsVertex(v) && m_pMesh->IsVertexFlagSet(v, BoundaryMarkBit);
}

void MeshRefinement::GetVertex(unsigned v, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
{
    // Every position the fields and passes ask for through here follows the displacement record
    // when one is bound. Reading m_pMesh directly instead would mix displaced and undisplaced
    // coordinates in one computation.
    if (m_pDisplace != nullptr) {
        m_pDisplace->GetVertex(v, vPosition, pNormal);
    } else {
        m_pMesh->GetVertex(v, vPosition, pNormal);
    }
}

void MeshRefinement::GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3]) const
{
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        GetVertex(pTri[j], vTri[j]);
    }
}

bool MeshRefinement::InROI(unsigned tID) const
{
    if (!m_bROIMarksValid) {
        // The set is ordered, so its last element is the largest id and fixes the array size: a
        // ROI of 2 and 5 gives six entries. The empty set is handled apart because rbegin may not
        // be dereferenced there.
        m_vROIMarks.assign(m_ROITriangles.empty() ? 0 : (size_t)*m_ROITriangles.rbegin() + 1, 0);
        for (unsigned t : m_ROITriangles) {
            m_vROIMarks[t] = 1;
        }
        m_bROIMarksValid = true;
    }
    // Ids past the end of the array are simply outside the region, so a triangle newer than the
    // marks can be asked about without growing them.
    return tID < m_vROIMarks.size() && m_vROIMarks[tID] != 0;
}

void MeshRefinement::InsertROITriangle(unsigned tID)
{
    // New triangles mostly take the largest ids: the end is the likely place.
    m_ROITriangles.insert(m_ROITriangles.end(), tID);
    MarkROITriangle(tID);
}

void MeshRefinement::MarkROITriangle(unsigned tID)
{
    // Nothing is lost by skipping the mark here: the id is already in the set, and InROI builds
    // the marks from the set on its first lookup.
    if (!m_bROIMarksValid) {
        return;
    }
    if (tID >= m_vROIMarks.size()) {
        // Doubling keeps a long run of new ids from resizing each time. With 60 entries, id 100
        // gives max(101, 120) = 120, while id 500 gives 501.
        m_vROIMarks.resize(std::max((size_t)tID + 1, 2 * m_vROIMarks.size()), 0);
    }
    m_vROIMarks[tID] = 1;
}

void MeshRefinement::OnTriangleRemoved(unsigned tID)
{
    // Only triangle records change here; the vertex set keeps its entries, so code that walks it
    // has to test whether each vertex is still live.
    m_ROITriangles.erase(tID);
    if (m_bROIMarksValid && tID < m_vROIMarks.size()) {
        m_vROIMarks[tID] = 0;
    }
    if (m_pExternalROISet != nullptr) {
        m_pExternalROISet->erase(tID);
    }
    m_vRemovedTriangles.push_back(tID);
}

IParallelJobManager* MeshRefinement::JobManager()
{
    // A manager set by the caller wins and is not owned here. The local one is created on first
    // need and kept for later passes.
    if (m_pJobManager != nullptr) {
        return m_pJobManager;
    }
    if (!m_pLocalJobManager) {
        m_pLocalJobManager.reset(new TrivialParallelJobManager());
    }
    return m_pLocalJobManager.get();
}

// ---- Per-vertex fields -------------------------------------------------------------------------

float MeshRefinement::EdgeScale(unsigned v) const
{
    // The sources are tried in a fixed order and the first one present decides alone; they are not
    // multiplied together. An alpha of 0.5 gives scale 0.5 even when a field function is also set.
    if (m_bEdgeScaleFromVertexAlpha) {
        Wm4::Vector4f vColor;
        m_pMesh->GetVertexColor(v, vColor);
        return vColor[3];
    }
    if (m_pEdgeScaleUV != nullptr) {
        // The vertex record's own UV pair (carried along by splits and
        // collapses), not a UV set.
        const Wm4::Vector2f& uv = m_pMesh->GetVertexAux(v);
        return m_pEdgeScaleUV->Evaluate(uv);
    }
    if (m_pEdgeScale3D != nullptr) {
        Wm4::Vector3f vPosition;
        GetVertex(v, vPosition);
        return m_pEdgeScale3D->Evaluate(vPosition);
    }
    return 1.0f;
}

float MeshRefinement::SmoothingDamping(unsigned v) const
{
    if (m_bDampingFromVertexAlpha) {
        Wm4::Vector4f vColor;
        m_pMesh->GetVertexColor(v, vColor);
        // Alpha is inverted here, unlike in EdgeScale: alpha 0.25 means damping 0.75, and a fully
        // opaque vertex is not damped at all.
        return 1.0f - vColor[3];
    }
    if (m_pDampingUV != nullptr) {
        // The vertex record's own UV pair (carried along by splits and
        // collapses), not a UV set.
        const Wm4::Vector2f& uv = m_pMesh->GetVertexAux(v);
        return m_pDampingUV->Evaluate(uv);
    }
    if (m_pDamping3D != nullptr) {
        Wm4::Vector3f vPosition;
        GetVertex(v, vPosition);
        return m_pDamping3D->Evaluate(vPosition);
    }
    return 0.0f;
}

// ---- Constraints ---------------------------------------------------------------------------------

void MeshRefinement::AddConstraint(std::shared_ptr<RefinementConstraint> pConstraint)
{
    m_vConstraints.push_back(std::move(pConstraint));
}

void MeshRefinement::AddConstrainedEdge(unsigned a, unsigned b)
{
    // The first edge sizes the bits for the whole mesh at once, so later edges between existing
    // vertices need no resize. The second test still grows them for ids beyond that size, or when
    // no mesh is bound yet.
    if (!m_bHasConstrainedEdges && m_pMesh != nullptr && m_ConstrainedVertices.size() < m_pMesh->GetMaxVertexID()) {
        m_ConstrainedVertices.Resize(m_pMesh->GetMaxVertexID());
    }
    const size_t nNeeded = static_cast<size_t>(std::max(a, b)) + 1;
    if (m_ConstrainedVertices.size() < nNeeded) {
        m_ConstrainedVertices.Resize(nNeeded);
    }
    m_ConstrainedVertices.Set(a);
    m_ConstrainedVertices.Set(b);
    // The pair is stored smaller id first, so adding (7, 3) and asking about (3, 7) meet the same
    // entry. IsConstrainedEdge has to build its key the same way.
    m_ConstrainedEdges.insert(std::make_pair(std::min(a, b), std::max(a, b)));
    m_bHasConstrainedEdges = true;
}

bool MeshRefinement::IsOnConstrainedEdge(unsigned v) const
{
    return v < m_ConstrainedVertices.size() && m_ConstrainedVertices.Get(v);
}

bool MeshRefinement::IsConstrainedEdge(unsigned a, unsigned b) const
{
    // The two bit tests reject most pairs before the tree search, but cannot replace it: with
    // edges 1-2 and 3-4 constrained, the pair 2-3 passes both bits and is still no constrained
    // edge.
    return IsOnConstrainedEdge(a) && IsOnConstrainedEdge(b) &&
           m_ConstrainedEdges.count(std::make_pair(std::min(a, b), std::max(a, b))) != 0;
}

bool MeshRefinement::TriangleHasConstrainedEdge(unsigned tID) const
{
    if (!m_pMesh->IsTriangle(tID)) {
        return false;
    }
    const unsigned* pTri = m_pMesh->GetTriangle(tID);
    int nOn = 0;
    for (int j = 0; j < 3; ++j) {
        nOn += IsOnConstrainedEdge(pTri[j]) ? 1 : 0;
    }
    // A constrained edge needs both of its ends flagged, so fewer than two flagged corners rule
    // out all three sides without a set lookup.
    if (nOn < 2) {
        return false;
    }
    for (int j = 0; j < 3; ++j) {
        if (IsConstrainedEdge(pTri[j], pTri[(j + 1) % 3])) {
            return true;
        }
    }
    return false;
}

bool MeshRefinement::ClaimedByConstraint(unsigned v) const
{
    for (const auto& pConstraint : m_vConstraints) {
        if (pConstraint->IsConstrainedVertex(v)) {
            return true;
        }
    }
    return false;
}

bool MeshRefinement::IsConstraintCorner(unsigned v) const
{
    unsigned nCount = 0;
    for (const auto& pConstraint : m_vConstraints) {
        // Counts are added across constraints, so a vertex with two pairs in one constraint and
        // one in another reaches 3 and counts as a corner, though neither constraint alone would
        // make it one.
        nCount += pConstraint->GetVertexPairCount(v);
    }
    return nCount >= 3;
}

bool MeshRefinement::FreeForSmoothSplit(unsigned v) const
{
    for (const auto& pConstraint : m_vConstraints) {
        // A constraint that allows smooth splits never holds a vertex back. One that forbids them
        // is enough to refuse, whatever the others say.
        if (!pConstraint->AllowSmoothSplit() && pConstraint->IsConstrainedVertex(v)) {
            return false;
        }
    }
    return true;
}

bool MeshRefinement::EdgeInConstraints(unsigned a, unsigned b) const
{
    for (const auto& pConstraint : m_vConstraints) {
        if (pConstraint->HasEdge(a, b)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<RefinementConstraint> MeshRefinement::BuildCreaseConstraint(const VFTriangleMesh& mesh,
                                                                            float fCosThreshold)
{
    std::vector<RefinementConstraint::EdgePair> vEdges;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        // Interior edges only: a boundary edge is never a crease.
        if (mesh.IsCreaseEdge(*it, fCosThreshold)) {
            unsigned nEdgeV[2];
            mesh.GetEdgeV(*it, nEdgeV);
            vEdges.emplace_back(nEdgeV[0], nEdgeV[1]);
        }
    }
    // Creases keep the linear split rule so that the chain stays straight.
    return std::make_shared<RefinementConstraint>(vEdges, false);
}

void MeshRefinement::ConstrainBoundaryEdges(bool bROIOnly)
{
    // Reported as callers of the remesher read it.
    const MeshRefinement& refine = *this;
    lgASSERT(refine.Mesh() != NULL);
    if (m_pMesh == nullptr) {
        return;
    }
    std::shared_ptr<RefinementConstraint> pConstraint;
    if (bROIOnly) {
        const std::vector<unsigned> vTriangles(m_ROITriangles.begin(), m_ROITriangles.end());
        pConstraint = MakeGroupBoundaryEdgeConstraintSetForTriangles(*m_pMesh, vTriangles, true);
    } else {
        pConstraint = MakeGroupBoundaryEdgeConstraintSet(*m_pMesh, true);
    }
    AddConstraint(pConstraint);
    // Plain centroids would pull the border vertices off their chains.
    m_bMeanValueSmoothing = true;
}

// ---- The region ---------------------------------------------------------------------------------

void MeshRefinement::SetROI(const std::vector<unsigned>& vTriangles, bool bMarkModified)
{
    m_vROI = vTriangles;

    std::vector<unsigned> vVertices;
    vVertices.reserve(vTriangles.size() * 3);
    for (unsigned tID : vTriangles) {
        // Dead ids add no vertices, since their corners cannot be read.
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        vVertices.insert(vVertices.end(), pTri, pTri + 3);
    }
    MeshIndexUtil::SortUniqueIDs(vVertices);

    m_ROIVertices = std::set<unsigned>(vVertices.begin(), vVertices.end());
    m_ROITriangles = std::set<unsigned>(vTriangles.begin(), vTriangles.end());
    // The marks still describe the previous region; InROI rebuilds them from the new set when
    // first asked.
    m_bROIMarksValid = false;
    // The border search below asks about every edge's other end and
    // triangles: marks by id answer without a search, and a new pass clears
    // them without a walk of the mesh (a brush sets a region every step).
    thread_local IdPassMarks inVertices;
    thread_local IdPassMarks inTriangles;
    inVertices.Begin(m_pMesh->GetMaxVertexID());
    for (unsigned v : vVertices) {
        inVertices.Set(v);
    }
    const unsigned nTriangleBound = m_pMesh->GetMaxTriangleID();
    inTriangles.Begin(nTriangleBound);
    for (unsigned tID : vTriangles) {
        if (tID < nTriangleBound) {
            inTriangles.Set(tID);
        }
    }

    if (m_pChangeTracker != nullptr && bMarkModified) {
        for (unsigned tID : vTriangles) {
            m_pChangeTracker->MarkTriangleModified(tID);
        }
    }

    // Border vertices: the ends of every edge with exactly one ROI triangle
    // (and, unless boundary edges may move, of every mesh-boundary edge).
    // Each edge is looked at once, from its smaller end.
    m_ROIBoundaryVertices.clear();
    std::vector<unsigned> vEdges, vEdgeTris;
    for (unsigned v : vVertices) {
        vEdges.clear();
        m_pMesh->GetVertexEdges(v, vEdges, false);
        for (unsigned eID : vEdges) {
            unsigned nEdgeV[2];
            m_pMesh->GetEdgeV(eID, nEdgeV);
            const unsigned w = nEdgeV[0] == v ? nEdgeV[1] : nEdgeV[0];
            // An edge whose other end is outside the vertex set cannot belong to a ROI triangle.
            // Skipping the smaller other end leaves each edge to one of its two visits: edge 4-9
            // is handled at 4 and passed over at 9.
            if (w < v || !inVertices.Has(w)) {
                continue;
            }
            vEdgeTris.clear();
            m_pMesh->GetEdgeTriangles(eID, vEdgeTris);
            int nInROI = 0;
            for (unsigned tID : vEdgeTris) {
                if (tID != IMesh::InvalidID && tID < nTriangleBound && inTriangles.Has(tID)) {
                    ++nInROI;
                }
            }
            const bool bMeshBoundary = m_pMesh->IsBoundaryEdge(eID);
            // With free boundaries, a mesh-boundary edge has one ROI triangle merely because it
            // has one triangle in total, so it must not count as border. In the other modes it
            // counts either way.
            const bool bBorder = m_nBoundaryMode == BoundaryFree ? (nInROI == 1 && !bMeshBoundary)
                                                                 : (nInROI == 1 || bMeshBoundary);
            if (bBorder) {
                m_ROIBoundaryVertices.insert(v);
                m_ROIBoundaryVertices.insert(w);
            }
        }
    }

    // Until a step runs, GetROI returns the caller's list as given, in its order; after a step it
    // is rebuilt from the set in ascending order.
    m_vResultROI = vTriangles;
    m_bResultROIStale = false;
    m_bSplitFrontValid = false;
}

// ---- The spatial index -------------------------------------------------------------------------

void MeshRefinement::UpdateSpatialIndex(IMeshOctree* pOctree, bool bResetDisplaced)
{
    if (pOctree == nullptr) {
        return;
    }
    // The removed list holds every id removed since the start, some of them
    // reused by later triangles: those are in the ROI list and are filed again
    // right after.
    if (bResetDisplaced) {
        pOctree->ResetDisplacedTriangles(m_vRemovedTriangles);
    }
    pOctree->RemoveTriangles(m_vRemovedTriangles);
    // Taken through GetROI rather than the member, so that a list left stale by the last step is
    // rebuilt before it is filed.
    const std::vector<unsigned>& vROI = GetROI();
    pOctree->InsertTriangles(vROI, IMesh::InvalidID);
    if (bResetDisplaced) {
        pOctree->UpdateDisplacedTriangles(vROI);
    }
}

// ---- The step ------------------------------------------------------------------------------------

bool MeshRefinement::SplitFrontState::operator==(const SplitFrontState& o) const
{
    // The length is compared exactly on purpose: a slightly smaller maximum could make edges
    // outside the front long enough to split. Minimum length, flips and smoothing are absent
    // because IsSplitOnlyStep has already required them off.
    return fMaxEdgeLength == o.fMaxEdgeLength && nBoundaryMode == o.nBoundaryMode &&
           nConstrainedEdges == o.nConstrainedEdges && nConstraints == o.nConstraints && nUVLayers == o.nUVLayers &&
           pEdgeScaleUV == o.pEdgeScaleUV && pEdgeScale3D == o.pEdgeScale3D &&
           bEdgeScaleFromVertexAlpha == o.bEdgeScaleFromVertexAlpha && pDisplace == o.pDisplace &&
           nTriangles == o.nTriangles && nMaxVertexID == o.nMaxVertexID && nMaxTriangleID == o.nMaxTriangleID;
}

MeshRefinement::SplitFrontState MeshRefinement::CurrentSplitFrontState() const
{
    SplitFrontState state;
    state.fMaxEdgeLength = m_fMaxEdgeLength;
    state.nBoundaryMode = m_nBoundaryMode;
    state.nConstrainedEdges = m_ConstrainedEdges.size();
    state.nConstraints = m_vConstraints.size();
    state.nUVLayers = m_bHasUVLayers ? m_vUVLayers.size() : 0;
    state.pEdgeScaleUV = m_pEdgeScaleUV;
    state.pEdgeScale3D = m_pEdgeScale3D;
    state.bEdgeScaleFromVertexAlpha = m_bEdgeScaleFromVertexAlpha;
    state.pDisplace = m_pDisplace;
    state.nTriangles = m_pMesh->GetTriangleCount();
    state.nMaxVertexID = m_pMesh->GetMaxVertexID();
    state.nMaxTriangleID = m_pMesh->GetMaxTriangleID();
    return state;
}

bool MeshRefinement::IsSplitOnlyStep() const
{
    // Each condition excludes a pass that could change triangles or positions behind the front's
    // back; a finite maximum is needed because otherwise no split pass runs to record one.
    return m_bPreserveROIBoundary && !m_bRemoveDegenerateBoundaryTris && m_fMaxEdgeLength < FLT_MAX &&
           !(m_fMinEdgeLength > 0.0f) && !m_bEnableFlips && !(m_fSmoothingAlpha > 0.0f);
}

void MeshRefinement::TakeSplitFrontAsWorkList()
{
    std::sort(m_vSplitFront.begin(), m_vSplitFront.end());
    // A triangle may be recorded more than once, and some may have left the region. A front of 9,
    // 4, 9, 6 with 6 outside the ROI becomes the work list 4, 9, the ascending order a full walk
    // of the set would give.
    m_vSplitFront.erase(std::unique(m_vSplitFront.begin(), m_vSplitFront.end()), m_vSplitFront.end());
    m_vWorkList.clear();
    std::vector<unsigned> vVertices;
    vVertices.reserve(m_vSplitFront.size() * 3);
    for (unsigned tID : m_vSplitFront) {
        if (!m_pMesh->IsTriangle(tID) || !InROI(tID)) {
            continue;
        }
        m_vWorkList.push_back(tID);
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        vVertices.insert(vVertices.end(), pTri, pTri + 3);
    }
    // A vertex's boundary state changes only with its triangles, and every
    // triangle a split changed is in the front.
    std::sort(vVertices.begin(), vVertices.end());
    vVertices.erase(std::unique(vVertices.begin(), vVertices.end()), vVertices.end());
    for (unsigned v : vVertices) {
        RefreshBoundaryMark(v);
    }
}

void MeshRefinement::RefineStep(ProgressMonitor* pMonitor)
{
    auto cancelled = [pMonitor]() { return pMonitor != nullptr && pMonitor->IsCancelled(); };
    m_pStepMonitor = pMonitor;

    const bool bSplitOnly = m_bIncrementalSplitSteps && IsSplitOnlyStep();
    const bool bFromFront = bSplitOnly && m_bSplitFrontValid && CurrentSplitFrontState() == m_SplitFrontState;
    // Dropped before any edit, so a step that is cancelled early or runs other passes leaves no
    // front behind. Only a completed split-only step sets it again below.
    m_bSplitFrontValid = false;

    // This has to come before the marks and the work list are made, since it can take triangles
    // out of the ROI and change which vertices lie on a boundary.
    if (m_bRemoveDegenerateBoundaryTris) {
        RemoveDegenerateBoundaryTriangles();
    }

    if (bFromFront) {
        TakeSplitFrontAsWorkList();
    } else {
        for (unsigned v : m_ROIVertices) {
            RefreshBoundaryMark(v);
        }
    }

    bool bCancelled = cancelled();
    if (!bCancelled) {
        if (!bFromFront) {
            // One walk of the tree: assigning its range would walk it twice
            // (once to count).
            m_vWorkList.clear();
            m_vWorkList.reserve(m_ROITriangles.size());
            for (unsigned tID : m_ROITriangles) {
                m_vWorkList.push_back(tID);
            }
        }
        m_nLastSplitPassTriangles = 0;
        m_vSplitFront.clear();
        if (m_fMaxEdgeLength < FLT_MAX) {
            // Counted before the pass, so the figure is the number of triangles it started from,
            // not including those its splits create.
            m_nLastSplitPassTriangles = m_vWorkList.size();
            m_bRecordSplitFront = bSplitOnly;
            SplitPass();
            m_bRecordSplitFront = false;
        }
        bCancelled = cancelled();
        // A cancelled pass may have stopped short: the next step starts over.
        m_bSplitFrontValid = bSplitOnly && !bCancelled;
        if (m_bSplitFrontValid) {
            // Captured after the splits, because they raise the triangle and id counts. The next
            // step compares its starting counts with these, and a difference shows the mesh was
            // changed in between.
            m_SplitFrontState = CurrentSplitFrontState();
        }
    }

    if (!bCancelled) {
        if (m_fMinEdgeLength > 0.0f) {
            CollapsePass();
            // The passes that follow take the work list in ascending id order, which keeps their
            // edits independent of the order the collapses left it in.
            std::sort(m_vWorkList.begin(), m_vWorkList.end());
            if (m_bEnableTipCollapse) {
                TipCollapsePass();
            }
        }
        if (!cancelled() && m_bEnableFlips) {
            FlipPass();
        }
        if (!cancelled() && m_bEnableFlips && m_bAngleImprovement) {
            AngleFlipPass();
        }
        if (!cancelled() && m_fSmoothingAlpha > 0.0f) {
            SmoothPass();
        }
    }

    // A ROI whose border may move grows by one ring each step; one that holds
    // every triangle of the mesh (a patch refined whole) has nothing to grow into.
    if (!m_bPreserveROIBoundary && !ROICoversMesh()) {
        // The loop adds vertices to the set it would be walking, and larger ids would then be
        // visited in the same walk, spreading the region by more than one ring. The copy limits
        // growth to the vertices present at the start.
        const std::vector<unsigned> vSnapshot(m_ROIVertices.begin(), m_ROIVertices.end());
        std::vector<unsigned> vTris;
        for (unsigned v : vSnapshot) {
            // Constrained edges act as a fence: no triangle is pulled in through a vertex on one,
            // though a free neighbouring vertex may still bring it in.
            if (IsOnConstrainedEdge(v) || !m_pMesh->IsVertex(v)) {
                continue;
            }
            vTris.clear();
            m_pMesh->GetVertexTriangles(v, vTris, false);
            for (unsigned tID : vTris) {
                if (AddTriangleToROI(tID) && m_pChangeTracker != nullptr) {
                    m_pChangeTracker->MarkTriangleModified(tID);
                }
            }
        }
    }

    // Set on every path, cancelled steps included, since splits made before the cancel have
    // already changed the set.
    m_bResultROIStale = true;
    m_pStepMonitor = nullptr;
}

}  // namespace xgm
