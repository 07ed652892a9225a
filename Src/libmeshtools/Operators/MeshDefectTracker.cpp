/*
 * Finds defects in a surface's mesh and repairs them by deleting or replacing the triangles around
 * them. FindDefects builds a list of defects and a map from triangle to owning defect; its three
 * searches run in a fixed order, and a later find that touches or neighbours an earlier one is
 * merged into it. TryRepair unlinks a defect and lets it try its own strategies, while
 * TryAutoRepairAll repeats this over the whole list. Repairs edit the shared surface at once and
 * append records to the caller's SurfaceChange. Repairs update the list but not the map, so
 * FindDefects must run again before the map describes the repaired mesh.
 */
#include "Operators/MeshDefectTracker.h"

#include <algorithm>
#include <cmath>

#include "Operators/SurfaceReplacer.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "geometry/GeometryBuffer.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

using Wm4::Vector3f;
using xgm::GSurface;
using xgm::SurfaceChange;
using xgm::VFTriangleMesh;

namespace {

// The inspector's fill types (0 "Minimal Fill", 1 "Flat Fill", 2 "Smooth
// Fill") as the replacer's replace types.
int ReplaceTypeForFill(int nFillType)
{
    // Any value other than 1 or 2 falls back to the minimal fill.
    switch (nFillType) {
    case 1: return xgm::SurfaceReplacer::FlatRemeshedHoles;
    case 2: return xgm::SurfaceReplacer::SmoothFillPatch;
    default: return xgm::SurfaceReplacer::FlatMinimalHoles;
    }
}

// The triangles with a vertex on the loop.
std::set<unsigned> LoopRegion(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    // The region is computed from the mesh as it is now, so it follows earlier edits; loop
    // vertices that no longer exist add nothing. The set removes the duplicates that neighbouring
    // loop vertices produce.
    std::set<unsigned> region;
    std::vector<unsigned> vTris;
    for (unsigned vID : vLoop) {
        vTris.clear();
        if (mesh.IsVertex(vID) && mesh.GetVertexTriangles(vID, vTris, false)) {
            region.insert(vTris.begin(), vTris.end());
        }
    }
    return region;
}

// Each round adds the neighbours of the previous result, so rings build on one another. With zero
// rings the set stays as it is.
void GrowByRings(const VFTriangleMesh& mesh, std::set<unsigned>& triangles, int nRings)
{
    for (int i = 0; i < nRings; ++i) {
        MeshIndexUtil::ExpandByOneRings(mesh, triangles);
    }
}

// The region replaced by the replacer with the fill type's replace type; only
// the last step writes into the surface.
std::shared_ptr<SurfaceChange> ReplaceRegion(GSurface& surface, const std::set<unsigned>& region, int nFillType)
{
    // A null result is an ordinary outcome here: the Repair methods answer it by trying again with
    // a larger region.
    xgm::SurfaceReplacer replacer;
    replacer.Initialize(&surface);
    if (!replacer.SetEditTriangles(region)) {
        return nullptr;
    }
    replacer.SetReplaceType(ReplaceTypeForFill(nFillType));
    if (!replacer.Validate(true)) {
        return nullptr;
    }
    auto pChange = std::make_shared<SurfaceChange>();
    if (!replacer.ComputeSurfaceChange(*pChange)) {
        return nullptr;
    }
    return pChange;
}

// Deletes the triangles from the surface; the record of it.
std::shared_ptr<xgm::MeshChange> RemoveTriangles(GSurface& surface, const std::vector<unsigned>& vTriangles)
{
    // The record must take the triangles and UV data before Apply, because afterwards they are
    // gone from the surface and could not be restored.
    auto pRemove = std::make_shared<xgm::MeshChange>();
    pRemove->SetRemovedTriangles(*surface.GetMesh(), vTriangles, surface.GetPolygons());
    pRemove->CaptureUVLayer(surface);
    pRemove->Apply(surface, true, true, true);
    return pRemove;
}

// Remove R0, then replace the band of R around it (grown by one ring in the
// mesh without R0). Null, with the removal taken back, when the replacement
// fails; null without touching the surface when R adds nothing to R0.
std::shared_ptr<SurfaceChange> RemoveAndReplace(GSurface& surface, const std::set<unsigned>& R0,
                                                const std::set<unsigned>& R, int nFillType)
{
    // R is grown from R0 and contains it, so equal sizes mean equal sets. Then no band would be
    // left to rebuild, and the test has to come before the removal to leave the surface untouched.
    if (R.empty() || R.size() == R0.size()) {
        return nullptr;
    }
    auto pChange = std::make_shared<SurfaceChange>();
    pChange->AddChange(RemoveTriangles(surface, std::vector<unsigned>(R0.begin(), R0.end())));
    // The band is R without R0. With R0 = {4, 5} and R = {3, 4, 5, 6} it is {3, 6}. The ids of R0
    // must stay out, since those triangles have just been deleted.
    std::set<unsigned> band;
    for (unsigned tID : R) {
        if (R0.count(tID) == 0) {
            band.insert(tID);
        }
    }
    GrowByRings(*surface.GetMesh(), band, 1);
    const std::shared_ptr<SurfaceChange> pReplace = ReplaceRegion(surface, band, nFillType);
    if (pReplace == nullptr) {
        // The record holds nothing but the removal at this point, so applying it backwards undoes
        // exactly that step and the caller can try another size.
        pChange->Apply(surface, false, true);
        return nullptr;
    }
    // The replacement was computed on the mesh without R0, so it has to follow the removal in the
    // record.
    pChange->AddChange(pReplace);
    return pChange;
}

// Writes three positions and three normals per triangle, which keeps both arrays in step. Ids that
// a repair has deleted are skipped, so an old defect can still be drawn.
void AppendTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, xgm::GeometryBuffer& buffer)
{
    xgm::GeometryBuffer::TriangleSet& set = buffer.AppendTriangles();
    for (unsigned tID : vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Vector3f vTri[3];
        Vector3f vNormals[3];
        mesh.GetTriVertices(tID, vTri, vNormals);
        set.vPositions.insert(set.vPositions.end(), vTri, vTri + 3);
        set.vNormals.insert(set.vNormals.end(), vNormals, vNormals + 3);
    }
}

// If a vertex is gone, its neighbours in the loop are joined directly. An empty loop still appends
// a polyline, with no points.
void AppendLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, xgm::GeometryBuffer& buffer)
{
    xgm::GeometryBuffer::Polyline& loop = buffer.AppendLineLoop();
    for (unsigned vID : vLoop) {
        if (mesh.IsVertex(vID)) {
            Vector3f v;
            mesh.GetVertex(vID, v);
            loop.vPoints.push_back(v);
        }
    }
}

// The first triangle's centroid and unit normal (zero when it is gone).
Vector3f& TriangleLocation(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, Vector3f& vPosition,
                           Vector3f* pNormal)
{
    // Both outputs are set before any early return, so the caller never reads leftover values.
    vPosition = Vector3f::ZERO;
    if (pNormal != nullptr) {
        *pNormal = Vector3f::ZERO;
    }
    if (vTriangles.empty() || !mesh.IsTriangle(vTriangles.front())) {
        return vPosition;
    }
    Vector3f vTri[3];
    mesh.GetTriVertices(vTriangles.front(), vTri);
    vPosition = (vTri[0] + vTri[1] + vTri[2]) * 0.33333334f;
    if (pNormal != nullptr) {
        *pNormal = xgm::TriangleNormal<float>(vTri[0], vTri[1], vTri[2]);
    }
    return vPosition;
}

}  // namespace

// ---- BoundaryDefect ------------------------------------------------------------------------

BoundaryDefect::BoundaryDefect(const std::shared_ptr<GSurface>& pSurface, const std::vector<unsigned>& vLoop,
                               int nFillType)
    : m_pSurface(pSurface), m_vLoop(vLoop), m_bAllowRemoval(true), m_nFillType(nFillType)
{
}

BoundaryDefect::~BoundaryDefect() = default;

void BoundaryDefect::Draw(xgm::GeometryBuffer& buffer) const
{
    AppendLoop(*m_pSurface->GetMesh(), m_vLoop, buffer);
}

// The location is the loop's first vertex, not its centre. The returned reference is the caller's
// own vPosition.
Vector3f& BoundaryDefect::GetLocation(Vector3f& vPosition, Vector3f* pNormal) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    vPosition = Vector3f::ZERO;
    if (pNormal != nullptr) {
        *pNormal = Vector3f::ZERO;
    }
    if (!m_vLoop.empty() && mesh.IsVertex(m_vLoop.front())) {
        mesh.GetVertex(m_vLoop.front(), vPosition, pNormal);
    }
    return vPosition;
}

// Adds to the caller's list without clearing it, so triangles of several defects can be gathered
// in one vector.
void BoundaryDefect::GetTriangles(std::vector<unsigned>& vTriangles) const
{
    const std::set<unsigned> region = LoopRegion(*m_pSurface->GetMesh(), m_vLoop);
    vTriangles.insert(vTriangles.end(), region.begin(), region.end());
}

std::shared_ptr<SurfaceChange> BoundaryDefect::MakeReplaceChange(int nRings)
{
    std::set<unsigned> region = LoopRegion(*m_pSurface->GetMesh(), m_vLoop);
    GrowByRings(*m_pSurface->GetMesh(), region, nRings);
    // The region is empty when none of the loop's vertices has a triangle left; there is then
    // nothing to hand to the replacer.
    return region.empty() ? nullptr : ReplaceRegion(*m_pSurface, region, m_nFillType);
}

// The rings widen only the outer set R; the deleted part R0 stays the triangles that touch the
// loop. Zero rings would make both sets equal and always give null, which is why Repair starts
// this variant at one ring.
std::shared_ptr<SurfaceChange> BoundaryDefect::MakeRemoveAndReplaceChange(int nRings)
{
    const std::set<unsigned> R0 = LoopRegion(*m_pSurface->GetMesh(), m_vLoop);
    std::set<unsigned> R = R0;
    GrowByRings(*m_pSurface->GetMesh(), R, nRings);
    return RemoveAndReplace(*m_pSurface, R0, R, m_nFillType);
}

// Tries the least intrusive way first: replacing the loop's region with 0 to 3 extra rings, then
// deleting it and rebuilding the band around it with 1 to 3 rings. The first success ends the
// search, so pChange gains one entry on success and none on failure.
bool BoundaryDefect::Repair(const std::shared_ptr<SurfaceChange>& pChange)
{
    for (int nRings = 0; nRings <= 3; ++nRings) {
        if (std::shared_ptr<SurfaceChange> pRepair = MakeReplaceChange(nRings)) {
            pChange->AddChange(pRepair);
            return true;
        }
    }
    if (m_bAllowRemoval) {
        for (int nRings = 1; nRings <= 3; ++nRings) {
            if (std::shared_ptr<SurfaceChange> pRepair = MakeRemoveAndReplaceChange(nRings)) {
                pChange->AddChange(pRepair);
                return true;
            }
        }
    }
    return false;
}

// ---- NonManifoldDefect -------------------------------------------------------------------------

NonManifoldDefect::NonManifoldDefect(const std::shared_ptr<GSurface>& pSurface,
                                     const std::vector<unsigned>& vTriangles, int nFillType,
                                     const std::vector<unsigned>& vLoop)
    : m_pSurface(pSurface), m_vTriangles(vTriangles), m_vLoop(vLoop), m_nFillType(nFillType)
{
}

// The set delivers its ids in ascending order, so GetLocation reports the triangle with the lowest
// id.
NonManifoldDefect::NonManifoldDefect(const std::shared_ptr<GSurface>& pSurface, const std::set<unsigned>& triangles,
                                     int nFillType, const std::vector<unsigned>& vLoop)
    : m_pSurface(pSurface), m_vTriangles(triangles.begin(), triangles.end()), m_vLoop(vLoop), m_nFillType(nFillType)
{
}

NonManifoldDefect::~NonManifoldDefect() = default;

// The loop is empty for defects built without one, such as merged areas; those show only their
// triangles.
void NonManifoldDefect::Draw(xgm::GeometryBuffer& buffer) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    AppendLoop(mesh, m_vLoop, buffer);
    AppendTriangles(mesh, m_vTriangles, buffer);
}

Vector3f& NonManifoldDefect::GetLocation(Vector3f& vPosition, Vector3f* pNormal) const
{
    return TriangleLocation(*m_pSurface->GetMesh(), m_vTriangles, vPosition, pNormal);
}

void NonManifoldDefect::GetTriangles(std::vector<unsigned>& vTriangles) const
{
    vTriangles.insert(vTriangles.end(), m_vTriangles.begin(), m_vTriangles.end());
}

// Unlike in BoundaryDefect, the rings enlarge the part that is deleted, and R is one ring beyond
// it. Zero rings therefore already makes sense: it deletes just the defect's own triangles and
// rebuilds around them.
std::shared_ptr<SurfaceChange> NonManifoldDefect::MakeRemoveAndReplaceChange(int nRings)
{
    std::set<unsigned> R0(m_vTriangles.begin(), m_vTriangles.end());
    GrowByRings(*m_pSurface->GetMesh(), R0, nRings);
    std::set<unsigned> R = R0;
    GrowByRings(*m_pSurface->GetMesh(), R, 1);
    return RemoveAndReplace(*m_pSurface, R0, R, m_nFillType);
}

// Replaces the area in one step, without deleting it first. Repair uses this only under the
// condition tested there.
std::shared_ptr<SurfaceChange> NonManifoldDefect::MakeReplaceChange(int nRings)
{
    std::set<unsigned> region(m_vTriangles.begin(), m_vTriangles.end());
    GrowByRings(*m_pSurface->GetMesh(), region, nRings);
    return region.empty() ? nullptr : ReplaceRegion(*m_pSurface, region, m_nFillType);
}

bool NonManifoldDefect::Repair(const std::shared_ptr<SurfaceChange>& pChange)
{
    // The cast folds two tests into one: -1 becomes a huge unsigned number and fails, so only fill
    // types 0 and 1 pass. The smooth fill, type 2, goes straight to removal below.
    if (m_bBoundaryOnly && static_cast<unsigned>(m_nFillType) <= 1u) {
        for (int nRings = 0; nRings <= 2; ++nRings) {
            if (std::shared_ptr<SurfaceChange> pRepair = MakeReplaceChange(nRings)) {
                pChange->AddChange(pRepair);
                return true;
            }
        }
    }
    // Reached when the direct replacement was not allowed or failed at every size. Each failed
    // attempt puts its removal back, so the next ring count starts from the same mesh.
    for (int nRings = 0; nRings <= 2; ++nRings) {
        if (std::shared_ptr<SurfaceChange> pRepair = MakeRemoveAndReplaceChange(nRings)) {
            pChange->AddChange(pRepair);
            return true;
        }
    }
    return false;
}

// ---- SmallComponentDefect ----------------------------------------------------------------------

SmallComponentDefect::SmallComponentDefect(const std::shared_ptr<GSurface>& pSurface,
                                           const std::vector<unsigned>& vTriangles)
    : m_pSurface(pSurface), m_vTriangles(vTriangles)
{
}

SmallComponentDefect::SmallComponentDefect(const std::shared_ptr<GSurface>& pSurface,
                                           const std::set<unsigned>& triangles)
    : m_pSurface(pSurface), m_vTriangles(triangles.begin(), triangles.end())
{
}

SmallComponentDefect::~SmallComponentDefect() = default;

void SmallComponentDefect::Draw(xgm::GeometryBuffer& buffer) const
{
    AppendTriangles(*m_pSurface->GetMesh(), m_vTriangles, buffer);
}

Vector3f& SmallComponentDefect::GetLocation(Vector3f& vPosition, Vector3f* pNormal) const
{
    return TriangleLocation(*m_pSurface->GetMesh(), m_vTriangles, vPosition, pNormal);
}

// Overwrites the caller's list, where the other two defect types append to it.
void SmallComponentDefect::GetTriangles(std::vector<unsigned>& vTriangles) const
{
    vTriangles = m_vTriangles;
}

// Deletes the whole component with no fill, as a separate piece leaves no hole in the rest of the
// mesh. There is no failure path, so TryRepair always succeeds for this type.
bool SmallComponentDefect::Repair(const std::shared_ptr<SurfaceChange>& pChange)
{
    pChange->AddChange(RemoveTriangles(*m_pSurface, m_vTriangles));
    return true;
}

// ---- MeshDefectTracker -------------------------------------------------------------------------

namespace xgm {

// The threshold is a fraction of the total area, about one percent by default. Widening from float
// makes it 0.0099999998, slightly below 0.01.
MeshDefectTracker::MeshDefectTracker() : m_dSmallComponentThreshold(static_cast<double>(0.01f)) {}

MeshDefectTracker::~MeshDefectTracker() = default;

// Listed defects carry their own copy of the fill type, so a change must be passed on to them or
// they would be repaired with the old one. Small components are left out because they are never
// filled.
void MeshDefectTracker::SetRepairType(int nType)
{
    if (nType == m_nRepairType) {
        return;
    }
    m_nRepairType = nType;
    for (const DefectPtr& pDefect : m_listDefects) {
        if (auto* pBoundary = dynamic_cast<BoundaryDefect*>(pDefect.get())) {
            pBoundary->m_nFillType = nType;
        } else if (auto* pNonManifold = dynamic_cast<NonManifoldDefect*>(pDefect.get())) {
            pNonManifold->m_nFillType = nType;
        }
    }
}

// Does not search again: the list keeps reflecting the old threshold until the next FindDefects.
double MeshDefectTracker::SetSmallComponentThreshold(double dThreshold)
{
    const double dPrevious = m_dSmallComponentThreshold;
    if (dThreshold != m_dSmallComponentThreshold) {
        m_dSmallComponentThreshold = dThreshold;
    }
    return dPrevious;
}

void MeshDefectTracker::FindDefects()
{
    // List and map are cleared together, because old map entries would make new finds merge into
    // defects that are no longer listed.
    m_listDefects.clear();
    m_mapT.clear();
    if (m_pSurface != nullptr && m_pSurface->GetMesh() != nullptr) {
        VFTriangleMesh& mesh = *m_pSurface->GetMesh();
        const double dArea = MeshUtils::ComputeArea(mesh);

        // Small components: a zero total area gives NaN ratios, which never count.
        std::vector<std::vector<unsigned>> vComponents;
        MeshUtils::GetConnectedComponents(mesh, vComponents);
        for (const std::vector<unsigned>& vComponent : vComponents) {
            const double dComponentArea = MeshUtils::ComputeArea(mesh, vComponent);
            // With a total area of 200, a component of area 1.5 has the ratio 0.0075 and counts as
            // small at the default threshold; one of area 4 has 0.02 and does not.
            if (m_dSmallComponentThreshold > dComponentArea / dArea) {
                auto pDefect = std::make_shared<SmallComponentDefect>(m_pSurface, vComponent);
                m_listDefects.push_back(pDefect);
                AddToTriangleMap(vComponent, pDefect, true);
            }
        }

        // Boundary loops: a loop through a vertex where two boundary fans meet,
        // or along a non-manifold edge, is a non-manifold area.
        std::vector<std::vector<unsigned>> vLoops;
        MeshUtils::FindBoundaryLoops(mesh, vLoops);
        for (const std::vector<unsigned>& vLoop : vLoops) {
            const std::set<unsigned> region = LoopRegion(mesh, vLoop);
            const std::vector<unsigned> vRegion(region.begin(), region.end());
            // A loop on or next to a known defect gets no entry of its own. The boundary of a
            // small component thus disappears into that component, which is deleted as a whole
            // anyway.
            if (AbsorbIntoNearbyDefects(vRegion, 1)) {
                continue;
            }
            bool bManifold = true;
            const size_t nLoop = vLoop.size();
            // The modulo closes the loop by pairing the last vertex with the first. A missing edge
            // counts as non-manifold too.
            for (size_t k = 0; k < nLoop && bManifold; ++k) {
                const unsigned eID = mesh.FindEdge(vLoop[k], vLoop[(k + 1) % nLoop]);
                bManifold = eID != IMesh::InvalidID && !mesh.IsNonManifold(eID);
            }
            for (size_t k = 0; k < nLoop && bManifold; ++k) {
                // A vertex on a plain boundary has one edge more than triangles, for example 4
                // edges and 3 triangles. Where two fans of 2 triangles meet there are 6 edges and
                // 4 triangles, so the difference of 2 marks the loop as non-manifold.
                const int nEdges = static_cast<int>(mesh.GetEdgeCount(vLoop[k]));
                const int nTriangles = static_cast<int>(mesh.GetTriangleCount(vLoop[k]));
                bManifold = nEdges - nTriangles <= 1;
            }
            DefectPtr pDefect;
            if (bManifold) {
                pDefect = std::make_shared<BoundaryDefect>(m_pSurface, vLoop, m_nRepairType);
            } else {
                pDefect = std::make_shared<NonManifoldDefect>(m_pSurface, vRegion, m_nRepairType, vLoop);
            }
            // The check can be asked for because the absorb test above has just found no owner for
            // any of these triangles.
            AddToTriangleMap(vRegion, pDefect, true);
            m_listDefects.push_back(pDefect);
        }

        // Non-manifold edges: the triangles around both ends, split where no
        // edge joins them.
        std::set<unsigned> around;
        std::vector<unsigned> vTris;
        const unsigned nMaxEdge = mesh.GetMaxEdgeID();
        // Edge ids can have gaps, so each one is tested for existence before it is queried.
        for (unsigned eID = 0; eID < nMaxEdge; ++eID) {
            if (!mesh.IsEdge(eID) || !mesh.IsNonManifold(eID)) {
                continue;
            }
            unsigned nV[2];
            mesh.GetEdgeV(eID, nV);
            // Triangles are collected over all bad edges before any splitting, so neighbouring bad
            // edges end up in one area and not in several overlapping defects.
            for (unsigned vID : nV) {
                vTris.clear();
                mesh.GetVertexTriangles(vID, vTris, false);
                around.insert(vTris.begin(), vTris.end());
            }
        }
        if (!around.empty()) {
            std::vector<std::vector<unsigned>> vAreas;
            MeshUtils::GetConnectedComponents(mesh, around, vAreas);
            for (const std::vector<unsigned>& vArea : vAreas) {
                // An area that lies on or beside a loop or component found earlier joins that
                // defect, which keeps each triangle with one owner.
                if (AbsorbIntoNearbyDefects(vArea, 1)) {
                    continue;
                }
                const std::set<unsigned> area(vArea.begin(), vArea.end());
                auto pDefect = std::make_shared<NonManifoldDefect>(m_pSurface, area, m_nRepairType);
                AddToTriangleMap(area, pDefect, true);
                m_listDefects.push_back(pDefect);
            }
        }
    }
    // Emitted once the list is complete, and also without a surface or defects, so that listeners
    // drop what they showed before.
    m_sigDefectsChanged.Emit();
    DebugPrintf("[MeshDefectTracker::FindDefects] Found %d defects\n", static_cast<int>(m_listDefects.size()));
}

// The map still names defects that were repaired since the last search. TryRepair returns false
// for these, because it looks in the list.
MeshDefectTracker::DefectPtr MeshDefectTracker::FindDefectForTriangle(unsigned tID) const
{
    const auto found = m_mapT.find(tID);
    return found != m_mapT.end() ? found->second : nullptr;
}

bool MeshDefectTracker::TryRepair(const DefectPtr& pGiven, const std::shared_ptr<SurfaceChange>& pChange)
{
    // The caller may pass an entry of the list itself, which the unlink frees.
    const DefectPtr pDefect = pGiven;
    const auto found = std::find(m_listDefects.begin(), m_listDefects.end(), pDefect);
    if (pDefect == nullptr || found == m_listDefects.end()) {
        return false;
    }
    // The copy lets a failed defect return to its old place in the list; appending it again would
    // change the order.
    const DefectList saved = m_listDefects;
    m_listDefects.erase(found);
    if (!pDefect->Repair(pChange)) {
        m_listDefects = saved;
        return false;
    }
    // The signal comes after both the unlink and the repair, so a listener sees a list without
    // this defect.
    m_sigDefectRepaired.Emit(pDefect);
    return true;
}

// Runs passes over the list until one brings no progress, the iteration limit is reached or the
// monitor is cancelled. The result is the number of defects still listed, so 0 means that none is
// left. A limit of 0 or less makes no pass.
uint64_t MeshDefectTracker::TryAutoRepairAll(const std::shared_ptr<SurfaceChange>& pChange, int nMaxIterations,
                                             bool bRecompute, ProgressMonitor* pMonitor)
{
    const int nInitial = static_cast<int>(m_listDefects.size());
    DebugPrintf("[MeshDefectTracker::TryAutoRepairAll] %d initial defects\n", nInitial);
    unsigned nTotal = static_cast<unsigned>(nInitial);
    unsigned nTried = 0;
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(nTotal);
    }
    auto cancelled = [pMonitor] { return pMonitor != nullptr && pMonitor->IsCancelled(); };
    for (int r = 1; r - 1 < nMaxIterations; ++r) {
        DebugPrintf("[MeshDefectTracker::TryAutoRepairAll] starting iteration %d , %d defects remaining\n", r,
                    static_cast<int>(m_listDefects.size()));
        // TryRepair erases entries from the list, so the loop walks a copy. The shared pointers in
        // it keep repaired defects alive until the pass ends.
        const std::vector<DefectPtr> vSnapshot(m_listDefects.begin(), m_listDefects.end());
        const size_t n = vSnapshot.size();
        size_t nFailed = 0;
        for (size_t j = 0; j < n; ++j) {
            if (cancelled()) {
                break;
            }
            // Each attempt writes to a record of its own, which joins the caller's only on
            // success.
            auto pRepair = std::make_shared<SurfaceChange>();
            const bool bRepaired = TryRepair(vSnapshot[j], pRepair);
            DebugPrintf("[MeshDefectTracker::TryAutoRepairAll] defect %d: %s\n", static_cast<int>(j),
                        bRepaired ? "SUCCESS" : "FAILED");
            if (bRepaired) {
                pChange->AddChange(pRepair);
            } else {
                ++nFailed;
            }
            ++nTried;
            if (pMonitor != nullptr) {
                pMonitor->SetCurrentStep(nTried);
                pMonitor->SetTextArgs(static_cast<unsigned>(j), static_cast<unsigned>(n));
                pMonitor->SetText("Trying defect %1 of %2\n");
            }
        }
        // A cancelled run stops between repairs; the caller holds every repair
        // made so far in its change record and may take them back.
        if (cancelled()) {
            break;
        }
        // Counted after the repairs, so this is the number that failed. If 7 of 10 are fixed, it
        // is 3; when the new search then finds 4, the counts differ and another pass follows.
        const size_t nBefore = m_listDefects.size();
        bool bChanged = false;
        if (bRecompute) {
            if (pMonitor != nullptr) {
                pMonitor->SetText("Recomputing Defects...\n");
            }
            FindDefects();
            DebugPrintf("[MeshDefectTracker::TryAutoRepairAll] recomputed defects, had %d, now have %d\n",
                        static_cast<int>(nBefore), static_cast<int>(m_listDefects.size()));
            bChanged = nBefore != m_listDefects.size();
        }
        // The remaining defects are added as work for a possible next pass. With 10 defects at
        // first and 3 left, the step count grows to 13 while 10 steps are done.
        nTotal += static_cast<unsigned>(m_listDefects.size());
        if (pMonitor != nullptr) {
            pMonitor->SetStepCount(nTotal);
            pMonitor->SetCurrentStep(nTried);
        }
        // A mixed pass is worth repeating, since the successful repairs may have changed the
        // surroundings of the failed ones. If all failed or all succeeded, the same list would
        // give nothing new, and only a changed count from the new search keeps the loop going.
        const bool bPartial = nFailed > 0 && nFailed != n;
        if (!bChanged && !bPartial) {
            break;
        }
    }
    const int nLeft = static_cast<int>(m_listDefects.size());
    DebugPrintf("[MeshDefectTracker::TryAutoRepairAll] Fixed %d of %d defects, %d could not be repaired\n",
                nInitial - nLeft, nInitial, nLeft);
    return static_cast<uint64_t>(m_listDefects.size());
}

// The local copy keeps the defect alive when the caller passes a list entry by reference. An
// unlisted defect is ignored, and the triangle map is left alone, so MergeDefects has to redirect
// those entries itself.
void MeshDefectTracker::RemoveDefect(const DefectPtr& pGiven)
{
    const DefectPtr pDefect = pGiven;
    const auto found = std::find(m_listDefects.begin(), m_listDefects.end(), pDefect);
    if (found != m_listDefects.end()) {
        m_listDefects.erase(found);
    }
}

// With bCheck the caller asserts that no triangle has an owner yet. The entry is written in either
// case, so a later owner replaces an earlier one.
void MeshDefectTracker::AddToTriangleMap(const std::vector<unsigned>& vTriangles, const DefectPtr& pDefect,
                                         bool bCheck)
{
    for (unsigned tID : vTriangles) {
        if (bCheck) {
            lgASSERT_AS(m_mapT.find(tID) == m_mapT.end(), "m_mapT.find(tID) == m_mapT.end()");
        }
        m_mapT[tID] = pDefect;
    }
}

void MeshDefectTracker::AddToTriangleMap(const std::set<unsigned>& triangles, const DefectPtr& pDefect, bool bCheck)
{
    AddToTriangleMap(std::vector<unsigned>(triangles.begin(), triangles.end()), pDefect, bCheck);
}

// Looks for owners among the given triangles first and then among those within nRings of them.
// True tells the caller that existing defects have taken the triangles over and that it must not
// create a new one. Several owners are merged into a single defect, joined by the triangles that
// connect them.
bool MeshDefectTracker::AbsorbIntoNearbyDefects(const std::vector<unsigned>& vTriangles, int nRings)
{
    DefectSet owners;
    for (unsigned tID : vTriangles) {
        if (DefectPtr pOwner = FindDefectForTriangle(tID)) {
            owners.insert(pOwner);
        }
    }
    std::set<unsigned> grown;
    if (nRings > 0 && m_pSurface != nullptr) {
        grown.insert(vTriangles.begin(), vTriangles.end());
        GrowByRings(*m_pSurface->GetMesh(), grown, nRings);
        for (unsigned tID : grown) {
            if (DefectPtr pOwner = FindDefectForTriangle(tID)) {
                owners.insert(pOwner);
            }
        }
    }
    if (owners.empty()) {
        return false;
    }
    MergeDefects(owners, &grown);
    return true;
}

void MeshDefectTracker::MergeDefects(const DefectSet& defects, const std::set<unsigned>* pExtraTriangles)
{
    // A lone small component stays as it is and the extra triangles are dropped.
    if (defects.size() == 1 && (*defects.begin())->GetType() == MeshDefect::SmallComponent) {
        return;
    }
    std::set<unsigned> merged;
    bool bAnySmall = false;
    bool bBoundaryOnly = true;
    for (const DefectPtr& pDefect : defects) {
        // A boundary defect stores only its loop, so its triangles are worked out again from the
        // mesh; the other types bring their stored lists.
        if (auto* pBoundary = dynamic_cast<BoundaryDefect*>(pDefect.get())) {
            const std::set<unsigned> region = LoopRegion(*m_pSurface->GetMesh(), pBoundary->m_vLoop);
            merged.insert(region.begin(), region.end());
        } else if (auto* pNonManifold = dynamic_cast<NonManifoldDefect*>(pDefect.get())) {
            merged.insert(pNonManifold->m_vTriangles.begin(), pNonManifold->m_vTriangles.end());
            bBoundaryOnly = bBoundaryOnly && pNonManifold->m_bBoundaryOnly;
        } else if (auto* pSmall = dynamic_cast<SmallComponentDefect*>(pDefect.get())) {
            merged.insert(pSmall->m_vTriangles.begin(), pSmall->m_vTriangles.end());
            bAnySmall = true;
            bBoundaryOnly = false;
        }
        // This changes the tracker's list and not the set being walked, which also keeps the
        // defect alive until the merge is done.
        RemoveDefect(pDefect);
    }
    if (pExtraTriangles != nullptr) {
        merged.insert(pExtraTriangles->begin(), pExtraTriangles->end());
    }
    DefectPtr pMerged;
    // One small component is enough to make the whole merged area a SmallComponentDefect, so its
    // repair deletes every merged triangle and fills nothing.
    if (bAnySmall) {
        pMerged = std::make_shared<SmallComponentDefect>(m_pSurface, merged);
    } else {
        auto pNonManifold = std::make_shared<NonManifoldDefect>(m_pSurface, merged, m_nRepairType);
        // The flag survives only if each absorbed defect is a boundary defect or carries the flag
        // itself. It opens the direct replacement in NonManifoldDefect::Repair.
        pNonManifold->m_bBoundaryOnly = bBoundaryOnly;
        pMerged = pNonManifold;
    }
    // These triangles still map to the absorbed defects, so the ownership check is off and the
    // entries are overwritten. Otherwise a later lookup would return a defect that is no longer
    // listed.
    AddToTriangleMap(merged, pMerged, false);
    m_listDefects.push_back(pMerged);
}

}  // namespace xgm
