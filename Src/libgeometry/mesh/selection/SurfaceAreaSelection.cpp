/*
 * Keeps a set of selected triangle ids in step with the data derived from it: a bit set for
 * membership tests, a box around the selection, a box around what changed, and the display-list
 * flag. Bulk edits build a complete set and hand it to UpdateSelection, while ModifySelection and
 * ToggleTriangleAtPoint edit the set and the bits in place. Both ways mark the display list stale
 * and emit the signal last, so listeners see finished state. The bit set is sized from the mesh's
 * triangle bound when the selection is cleared or rebuilt, so the in-place edits skip ids added to
 * the mesh since then.
 */
#include "mesh/selection/SurfaceAreaSelection.h"

#include <cfloat>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/VectorUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"
#include "spatial/IMeshSpatialDS.h"

namespace {

// An inverted box, each minimum above its maximum, so that the first point given to GrowBox
// becomes both corners: growing it by (1, 2, 3) gives Min = Max = (1, 2, 3).
Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

void GrowBox(Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    // The two tests are independent, not else-if, because the first point put into an empty box
    // has to set the minimum and the maximum of each axis.
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box.Min[k]) {
            box.Min[k] = p[k];
        }
        if (p[k] > box.Max[k]) {
            box.Max[k] = p[k];
        }
    }
}

// One token of the text form: decimal digits only, within 32 bits.
bool ParseID(const std::string& sToken, unsigned& nID)
{
    // 4294967295, the largest 32-bit value, has ten digits. The length limit also keeps the sum
    // below within 64 bits, since ten digits reach 9999999999 at most. Leading zeros count towards
    // the length.
    if (sToken.empty() || sToken.size() > 10) {
        return false;
    }
    uint64_t nValue = 0;
    for (char c : sToken) {
        if (c < '0' || c > '9') {
            return false;
        }
        nValue = nValue * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits can still be too large: 4294967296 passes the length test and is refused here.
    // nID is written only on success.
    if (nValue > UINT32_MAX) {
        return false;
    }
    nID = static_cast<unsigned>(nValue);
    return true;
}

}  // namespace

// ---- Adapters ------------------------------------------------------------------------

namespace xgm {

// Appends to vNeighbours without emptying it. An id that is not a live triangle adds nothing.
void TriangleNeighbourSource::GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const
{
    if (!m_pMesh->IsTriangle(nID)) {
        return;
    }
    unsigned nNbrs[3];
    m_pMesh->GetTriNeighbourTris(nID, nNbrs);
    for (unsigned tNbr : nNbrs) {
        // A side on the mesh boundary has no triangle across it and reads as InvalidID, so a
        // triangle yields zero to three neighbours.
        if (tNbr != IMesh::InvalidID) {
            vNeighbours.push_back(tNbr);
        }
    }
}

unsigned TriangleNeighbourSource::GetMaxID() const
{
    return m_pMesh->GetMaxTriangleID();
}

}  // namespace xgm

bool SAS_SameGroupFilter::IsValid(const unsigned& tA, const unsigned& tB)
{
    return m_pMesh->GetTriangleGroup(tA) == m_pMesh->GetTriangleGroup(tB) &&
           m_pMesh->GetTriangleSecondaryGroup(tA) == m_pMesh->GetTriangleSecondaryGroup(tB);
}

// nID indexes the centroid list without a range check, so it has to be below GetMaxID(). The
// optional second position is left unwritten.
void SurfAreaSelection_FaceVtxSource::GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f*) const
{
    vPosition = (*m_pCentroids)[nID];
}

unsigned SurfAreaSelection_FaceVtxSource::GetMaxID() const
{
    return static_cast<unsigned>(m_pCentroids->size());
}

// The three pointers are owned, and null ones are fine to delete. The centroid vector is destroyed
// after this body has run, so it outlives the position source that reads from it.
GeodesicDistancesInfo::~GeodesicDistancesInfo()
{
    delete m_pSolver;
    delete m_pPositions;
    delete m_pNeighbours;
}

namespace xgm {

// ---- Construction and binding ---------------------------------------------------------

SurfaceAreaSelection::SurfaceAreaSelection()
    : m_pMesh(nullptr),
      m_pPolygons(nullptr),
      m_pSpatial(nullptr),
      m_nDisplayList(-1),
      m_bDisplayListValid(false),
      m_MeshBounds(EmptyBox()),
      m_fAvgEdgeLength(0.0f),
      m_fJoinDistance(0.0f),
      m_bCurveClosed(false),
      m_fDistance(0.0f),
      m_SelectionBounds(EmptyBox()),
      m_ChangedBounds(EmptyBox()),
      m_pGeodesicDistancesInfo(nullptr),
      m_TriangleFilter([](unsigned) { return true; })
{
    // Runs after the initialisers, which it depends on: it reads m_pMesh and deletes
    // m_pGeodesicDistancesInfo, so both have to be null by now.
    ClearSelection();
}

SurfaceAreaSelection::~SurfaceAreaSelection()
{
    ReleaseDisplayList();
    ResetGeodesicDistances();
}

// The pointers are stored first because the two calls after them read the new mesh: one for the
// normals and lengths, the other for the size of the bit set. The triangle filter and the saved
// selection are kept.
void SurfaceAreaSelection::SetMesh(VFTriangleMesh* pMesh, MeshPolygons* pPolygons, IMeshSpatialDS* pSpatial)
{
    m_pMesh = pMesh;
    m_pPolygons = pPolygons;
    m_pSpatial = pSpatial;
    InitializeDerivedData();
    ClearSelection();
}

void SurfaceAreaSelection::InitializeDerivedData()
{
    m_vTriNormals.clear();
    if (m_pMesh == nullptr) {
        m_MeshBounds = EmptyBox();
        m_fAvgEdgeLength = 0.0f;
        m_fJoinDistance = 0.0f;
        return;
    }
    m_pMesh->GetBounds(m_MeshBounds);
    float fMin = 0.0f;
    float fMax = 0.0f;
    m_pMesh->GetEdgeLengthStats(fMin, fMax, m_fAvgEdgeLength);
    // One twentieth of the longest side of the mesh's box: a mesh 40 units long gives 2.
    m_fJoinDistance = 0.05f * BoxMaxDimension<float>(m_MeshBounds);

    // Indexed by triangle id, so it spans the whole id range. Ids without a live triangle keep the
    // zero vector.
    m_vTriNormals.resize(m_pMesh->GetMaxTriangleID(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        Wm4::Vector3f vTri[3];
        m_pMesh->GetTriVertices(*it, vTri);
        m_vTriNormals[*it] = TriangleNormal<float>(vTri[0], vTri[1], vTri[2]);
    }
}

// ---- Shared steps ---------------------------------------------------------------------

void SurfaceAreaSelection::GrowBounds(unsigned tID, bool bSelectionBounds)
{
    // The corners can be read only for a live triangle, so a deleted one leaves both boxes as they
    // are.
    if (m_pMesh == nullptr || !m_pMesh->IsTriangle(tID)) {
        return;
    }
    Wm4::Vector3f vTri[3];
    m_pMesh->GetTriVertices(tID, vTri);
    for (const Wm4::Vector3f& v : vTri) {
        GrowBox(m_ChangedBounds, v);
        if (bSelectionBounds) {
            GrowBox(m_SelectionBounds, v);
        }
    }
}

// Adds to out without emptying it. The bound is applied on the way in and again to the expanded
// result, so callers may use what they get to index the bit set.
void SurfaceAreaSelection::ExpandToPolygons(const std::set<unsigned>& triangles, std::set<unsigned>& out) const
{
    // Ids past the triangle bound cannot be triangles and would address bits
    // beyond the bit set.
    const unsigned nMaxID = m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0;
    // Filled only when the largest id is out of range, which avoids a copy in the usual case. With
    // a bound of 100, {5, 99, 120} is cut to {5, 99}, as lower_bound(100) points at 120.
    std::set<unsigned> inRange;
    const std::set<unsigned>* pSource = &triangles;
    if (!triangles.empty() && *triangles.rbegin() >= nMaxID) {
        inRange.insert(triangles.begin(), triangles.lower_bound(nMaxID));
        pSource = &inRange;
    }
    if (m_pPolygons != nullptr) {
        std::set<unsigned> expanded;
        m_pPolygons->ExpandToPolygons(*pSource, expanded);
        for (unsigned tID : expanded) {
            if (tID < nMaxID) {
                out.insert(tID);
            }
        }
    } else {
        out.insert(pSource->begin(), pSource->end());
    }
}

void SurfaceAreaSelection::EmitChanged(bool bCleared)
{
    m_SelectionChanged.Emit(this, bCleared);
}

// ---- Changing the selection -------------------------------------------------------------

void SurfaceAreaSelection::ClearSelection()
{
    // The saved selection is not touched, so it can still be restored after a clear. The signal
    // comes last, once the set, the bits and the boxes agree.
    m_Selected.clear();
    m_SelectedBits.Resize(m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0);
    m_SelectionBounds = EmptyBox();
    m_ChangedBounds = EmptyBox();
    m_MarkedTriangles.clear();
    m_bCurveClosed = false;
    m_fDistance = 0.0f;
    m_vStroke.clear();
    m_vCurve.clear();
    m_vClosedCurve.clear();
    ResetGeodesicDistances();
    m_bDisplayListValid = false;
    EmitChanged(true);
}

void SurfaceAreaSelection::UpdateSelection(const std::set<unsigned>& triangles, bool bUsePolygons)
{
    const unsigned nMaxID = m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0;
    // Triangles that leave the selection must be redrawn without their
    // highlight, so the changed box takes them in as well (an undo that
    // restores a smaller selection comes through here). The old set is moved
    // aside, not copied.
    std::set<unsigned> previous;
    // There are three cases. With polygons, the expansion is finished before m_Selected changes,
    // so the argument may be m_Selected itself; the two swaps then leave the old set in previous.
    // Without polygons, another set replaces the old one, which moves to previous. When m_Selected
    // itself is passed, clearing it would destroy the input, so only the ids past the bound are
    // cut off.
    if (bUsePolygons && m_pPolygons != nullptr) {
        std::set<unsigned> expanded;
        ExpandToPolygons(triangles, expanded);
        m_Selected.swap(expanded);
        previous.swap(expanded);
    } else if (&triangles != &m_Selected) {
        previous.swap(m_Selected);
        m_Selected.insert(triangles.begin(), triangles.lower_bound(nMaxID));
    } else if (!m_Selected.empty() && *m_Selected.rbegin() >= nMaxID) {
        m_Selected.erase(m_Selected.lower_bound(nMaxID), m_Selected.end());
    }

    // The loop below only sets bits, so this relies on Resize leaving them all clear, even when
    // the size stays the same.
    m_SelectedBits.Resize(nMaxID);
    for (unsigned tID : m_Selected) {
        m_SelectedBits.Set(tID);
        GrowBounds(tID, true);
    }
    // Only triangles that really left the selection count. Going from {1, 2, 3} to {2, 3}, this
    // adds triangle 1. The range test has to come before the bit is read.
    for (unsigned tID : previous) {
        if (tID < nMaxID && !m_SelectedBits.Get(tID)) {
            GrowBounds(tID, false);
        }
    }
    m_MarkedTriangles.clear();
    m_bDisplayListValid = false;
    EmitChanged(false);
}

void SurfaceAreaSelection::Select(const std::set<unsigned>& triangles, int nMode)
{
    if (m_pMesh == nullptr || nMode < 0 || nMode > 2) {
        return;
    }
    if (nMode == 0) {
        // Copied before ClearSelection empties the box. Replacing sends two signals: true from the
        // clear, then false from UpdateSelection.
        const Wm4::AxisAlignedBox3f oldBounds = m_SelectionBounds;
        ClearSelection();
        // The old selection's region has to be redrawn without its highlight.
        m_ChangedBounds = oldBounds;
        std::set<unsigned> accepted;
        for (unsigned tID : triangles) {
            // Liveness is tested first, so the filter is asked only about live triangles.
            if (m_pMesh->IsTriangle(tID) && m_TriangleFilter(tID)) {
                accepted.insert(tID);
            }
        }
        UpdateSelection(accepted, true);
    } else if (nMode == 1) {
        std::set<unsigned> result = m_Selected;
        for (unsigned tID : triangles) {
            if (m_pMesh->IsTriangle(tID) && m_TriangleFilter(tID)) {
                result.insert(tID);
            }
        }
        UpdateSelection(result, true);
    } else {
        std::set<unsigned> result = m_Selected;
        for (unsigned tID : triangles) {
            // The removed triangles lose their highlight: their region changes.
            if (result.erase(tID) != 0) {
                GrowBounds(tID, false);
            }
        }
        UpdateSelection(result, true);
    }
}

// Edits the set and the bits directly, so the work follows the number of triangles passed in, not
// the size of the selection. Removing grows only the changed box; the selection box is not made
// smaller.
bool SurfaceAreaSelection::ModifySelection(const std::set<unsigned>& triangles, bool bAdd)
{
    // The distances are measured from the border of the selection, which this edit is about to
    // move.
    ResetGeodesicDistances();
    std::set<unsigned> polygons;
    ExpandToPolygons(triangles, polygons);
    for (unsigned tID : polygons) {
        if (tID >= m_SelectedBits.size()) {
            continue;  // the mesh grew since the bit set was sized
        }
        if (bAdd) {
            m_Selected.insert(tID);
            m_SelectedBits.Set(tID, true);
            GrowBounds(tID, true);
        } else {
            m_Selected.erase(tID);
            m_SelectedBits.Set(tID, false);
            GrowBounds(tID, false);
        }
    }
    m_bDisplayListValid = false;
    EmitChanged(false);
    return true;
}

// Going through a set drops duplicate ids.
bool SurfaceAreaSelection::ModifySelection(const std::vector<unsigned>& vTriangles, bool bAdd)
{
    return ModifySelection(std::set<unsigned>(vTriangles.begin(), vTriangles.end()), bAdd);
}

bool SurfaceAreaSelection::ToggleTriangleAtPoint(const Wm4::Vector3f& vPoint, bool bAdd)
{
    ResetGeodesicDistances();
    Wm4::Vector3f vNearest;
    unsigned tID = IMesh::InvalidID;
    if (!QueryNearest(vPoint, vNearest, tID) || tID >= m_SelectedBits.size()) {
        return false;
    }
    // Nothing to do when the state is already the wanted one: adding a selected triangle or
    // removing an unselected one. Only the nearest triangle is tested, not the rest of its
    // polygon.
    if (IsSelected(tID) == bAdd) {
        return false;
    }
    std::set<unsigned> polygon;
    ExpandToPolygons(std::set<unsigned>{tID}, polygon);
    for (unsigned t : polygon) {
        if (t >= m_SelectedBits.size()) {
            continue;
        }
        if (bAdd) {
            m_Selected.insert(t);
            m_SelectedBits.Set(t, true);
            GrowBounds(t, true);
        } else {
            m_Selected.erase(t);
            m_SelectedBits.Set(t, false);
            GrowBounds(t, false);
        }
    }
    m_bDisplayListValid = false;
    EmitChanged(false);
    return true;
}

void SurfaceAreaSelection::SaveSelection()
{
    m_SavedSelection = m_Selected;
}

void SurfaceAreaSelection::ClearSavedSelection()
{
    m_SavedSelection.clear();
    ResetGeodesicDistances();
}

// The saved set is passed by reference, so it can be emptied only after the update. Restoring uses
// it up: a second call without a new SaveSelection restores an empty selection.
void SurfaceAreaSelection::RestoreSavedSelection()
{
    UpdateSelection(m_SavedSelection, true);
    m_SavedSelection.clear();
}

void SurfaceAreaSelection::ResetGeodesicDistances()
{
    m_vTriDistances.clear();
    m_vDistanceCandidates.clear();
    m_fDistance = 0.0f;
    // Deleting null is harmless, so this may run when no distances exist. The pointer has to be
    // nulled afterwards because HasGeodesicDistances tests it.
    delete m_pGeodesicDistancesInfo;
    m_pGeodesicDistancesInfo = nullptr;
}

// ---- Queries ----------------------------------------------------------------------------

void SurfaceAreaSelection::GetSelectedTriangles(BitSet& triangles) const
{
    const size_t nMaxID = m_pMesh != nullptr ? m_pMesh->GetMaxTriangleID() : 0;
    // A set that already has the right size keeps its bits, so the selection is added to whatever
    // the caller had marked there.
    if (triangles.size() != nMaxID) {
        triangles.Resize(nMaxID);
    }
    for (unsigned tID : m_Selected) {
        if (tID < nMaxID) {
            triangles.Set(tID);
        }
    }
}

// The selected ids are copied as held, without a liveness check, whereas the unselected ones come
// from a walk over the live triangles.
void SurfaceAreaSelection::GetTriangles(std::vector<unsigned>& vTriangles, bool bSelected) const
{
    vTriangles.clear();
    if (bSelected) {
        vTriangles.assign(m_Selected.begin(), m_Selected.end());
        return;
    }
    if (m_pMesh == nullptr) {
        return;
    }
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        if (!IsSelected(*it)) {
            vTriangles.push_back(*it);
        }
    }
}

void SurfaceAreaSelection::GetTriangles(std::set<unsigned>& triangles, bool bSelected) const
{
    std::vector<unsigned> vTriangles;
    GetTriangles(vTriangles, bSelected);
    triangles.clear();
    triangles.insert(vTriangles.begin(), vTriangles.end());
}

void SurfaceAreaSelection::GetVertices(std::vector<unsigned>& vVertices, bool bSelected) const
{
    vVertices.clear();
    if (m_pMesh == nullptr) {
        return;
    }
    std::vector<unsigned> vTriangles;
    GetTriangles(vTriangles, bSelected);
    // One bit per vertex id keeps shared vertices from being listed twice: triangles (0, 1, 2) and
    // (2, 1, 3) give 0, 1, 2, 3.
    BitSet used(m_pMesh->GetMaxVertexID());
    for (unsigned tID : vTriangles) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = m_pMesh->GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] < used.size() && !used.Get(pTri[j])) {
                used.Set(pTri[j]);
                vVertices.push_back(pTri[j]);
            }
        }
    }
}

bool SurfaceAreaSelection::IsConnected(const VFTriangleMesh* pMesh) const
{
    if (pMesh == nullptr) {
        pMesh = m_pMesh;
    }
    if (m_Selected.empty() || pMesh == nullptr) {
        return false;
    }
    // Count the selected triangles reachable from the smallest one.
    BitSet reached(pMesh->GetMaxTriangleID());
    const unsigned tFirst = *m_Selected.begin();
    if (tFirst < reached.size()) {
        reached.Set(tFirst);
    }
    // Starts at 1 because the first triangle is marked by hand above and the callback counts the
    // ones the flood adds. With {3, 4, 9} selected and only 3 and 4 adjacent, the count ends at 2
    // against a size of 3, so the result is false.
    size_t nReached = 1;
    MeshIndexUtil::FloodFillTriangles(
        tFirst, *pMesh, reached, [this](unsigned, unsigned tTo) { return m_Selected.count(tTo) != 0; },
        [&nReached](unsigned) { ++nReached; });
    return nReached == m_Selected.size();
}

void SurfaceAreaSelection::ExtractSubMesh(VFTriangleMesh& target, bool bSelected) const
{
    // Emptied first, so the target ends up empty when no mesh is bound. It must not be the bound
    // mesh, which would lose its triangles before they are copied.
    target.Clear(false);
    if (m_pMesh == nullptr) {
        return;
    }
    std::vector<unsigned> vTriangles;
    GetTriangles(vTriangles, bSelected);
    MeshUtils::GetSubMesh(*m_pMesh, target, vTriangles, nullptr, nullptr, false);
}

// The changed box accumulates over successive edits; this starts it afresh without touching the
// selection.
void SurfaceAreaSelection::ResetChangedBounds()
{
    m_ChangedBounds = EmptyBox();
}

bool SurfaceAreaSelection::QueryNearest(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest,
                                        unsigned& tNearest) const
{
    if (m_pSpatial == nullptr || m_pMesh == nullptr) {
        return false;
    }
    // The index may return an id that the mesh no longer has, hence the liveness test. The outputs
    // may have been written even when the result is false.
    return m_pSpatial->FindNearestPoint(vPoint, vNearest, tNearest) && m_pMesh->IsTriangle(tNearest);
}

// No distance limit applies: a point far from the surface is judged by whichever triangle is
// nearest to it.
bool SurfaceAreaSelection::IsPointOnSelection(const Wm4::Vector3f& vPoint) const
{
    Wm4::Vector3f vNearest;
    unsigned tID = IMesh::InvalidID;
    return QueryNearest(vPoint, vNearest, tID) && IsSelected(tID);
}

// ---- Text form ----------------------------------------------------------------------------

bool SurfaceAreaSelection::Store(std::ostream& out) const
{
    if (!out) {
        return false;
    }
    for (unsigned tID : m_Selected) {
        out << tID << '\n';
    }
    // Tested after the writes, so a failure part way through is reported. An empty selection
    // writes nothing and succeeds.
    return static_cast<bool>(out);
}

bool SurfaceAreaSelection::Restore(std::istream& in)
{
    if (!in) {
        return false;
    }
    // The whole text is read and checked before the selection is touched.
    std::set<unsigned> restored;
    std::string sToken;
    // Extraction splits at any whitespace, so the ids need not be one per line. Duplicates merge
    // in the set.
    while (in >> sToken) {
        unsigned tID = IMesh::InvalidID;
        if (!ParseID(sToken, tID)) {
            return false;
        }
        if (tID != IMesh::InvalidID && m_pMesh != nullptr && m_pMesh->IsTriangle(tID)) {
            restored.insert(tID);
        }
    }
    // The loop normally ends with the fail bit set at the end of the text, so only bad(), a real
    // read error, counts as failure here.
    if (in.bad()) {
        return false;
    }

    ClearSelection();
    UpdateSelection(restored, false);
    // Has to follow ClearSelection, which opens the curve. While the flag is set, new stroke
    // points are ignored.
    m_bCurveClosed = true;
    m_vStroke.clear();
    m_vCurve.clear();
    return true;
}

// Without a bound mesh, an empty mesh is written. The error text is dropped; callers get only the
// success flag.
bool SurfaceAreaSelection::WriteSelectedAsOBJ(std::ostream& out) const
{
    VFTriangleMesh selected;
    if (m_pMesh != nullptr) {
        const std::vector<unsigned> vTriangles(m_Selected.begin(), m_Selected.end());
        MeshUtils::GetSubMesh(*m_pMesh, selected, vTriangles, nullptr, nullptr, false);
    }
    std::string sError;
    return selected.WriteOBJ(out, sError);
}

}  // namespace xgm
