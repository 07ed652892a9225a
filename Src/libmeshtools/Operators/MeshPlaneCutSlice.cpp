// The cut stage of the plane cut: crossing triangles, the region mesh, the
// exact slice of each kept side and the clean-up of the cut loops.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/MeshPlaneCutRoutines.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerEditMirror.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshPlaneSlicer.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

// Collects the triangles the plane n . p = d crosses (a vertex on the plane
// counts) and those wholly behind it, skipping octree nodes wholly in front.
class IPlaneCutTraversal : public IMeshOctree::ITraversal
{
public:
    // Holds the mesh by reference and the triangle set by pointer, so both must outlive the
    // traversal. A null set admits every triangle the octree offers.
    IPlaneCutTraversal(const VFTriangleMesh& mesh, const Wm4::Vector3f& vNormal, float fConstant,
                       const std::set<unsigned>* pTriangleSet)
        : m_nMode(1), m_Mesh(mesh), m_vNormal(vNormal), m_fConstant(fConstant), m_pTriangleSet(pTriangleSet)
    {
    }

    // The visits only read node bounds and triangles and fill the two result lists.
    bool ChangesNodes() const override { return false; }

    bool VisitNode(IMeshOctree::OctreeNode* pNode, IMeshOctree::OctreeNode* /*pParent*/) override
    {
        const Wm4::AxisAlignedBox3f& box = pNode->Bounds;
        Wm4::Vector3f vNearest;
        // Picks the box corner with the smallest n . p by taking, per axis, the end the normal
        // points away from. For n = (0, 0, -1) that is Max.Z.
        for (int k = 0; k < 3; ++k) {
            vNearest[k] = m_vNormal[k] >= 0.0f ? box.Min[k] : box.Max[k];
        }
        // If even that corner has n . p > d, the whole box is in front and nothing in it can cross
        // or lie behind. A box touching the plane is still entered, because a vertex on the plane
        // counts as crossing.
        return m_vNormal.Dot(vNearest) - m_fConstant <= 0.0f;
    }

    void VisitTriangle(unsigned tID) override
    {
        if (m_pTriangleSet != nullptr && m_pTriangleSet->count(tID) == 0) {
            return;
        }
        const unsigned* t = m_Mesh.GetTriangle(tID);
        float s[3];
        for (int j = 0; j < 3; ++j) {
            s[j] = m_vNormal.Dot(m_Mesh.GetVertexRef(t[j])) - m_fConstant;
        }
        // Signed distances 0.2, -0.1, 0.3 give a product of -0.02, so the triangle crosses; 0,
        // 0.5, 0.5 gives a product of 0 and crosses too. When all three products are positive the
        // signs agree, so the next test only has to tell behind from in front, and triangles in
        // front are dropped.
        if (s[1] * s[0] <= 0.0f || s[2] * s[0] <= 0.0f || s[2] * s[1] <= 0.0f) {
            m_vCrossing.push_back(tID);
        } else if (s[0] < 0.0f && s[1] < 0.0f && s[2] < 0.0f) {
            m_vBelow.push_back(tID);
        }
    }

    int m_nMode;
    const VFTriangleMesh& m_Mesh;
    Wm4::Vector3f m_vNormal;
    float m_fConstant;
    // Both lists are filled in visit order. The caller sorts them and removes repeats before any
    // binary search or set operation.
    std::vector<unsigned> m_vCrossing;
    std::vector<unsigned> m_vBelow;
    const std::set<unsigned>* m_pTriangleSet;
};

// Accepts the ids of an ordered set (nothing without one).
class TriangleSetValidityFunction : public ValidityFunction<unsigned>
{
public:
    explicit TriangleSetValidityFunction(const std::set<unsigned>* pSet) : m_pSet(pSet) {}
    // A null set rejects every id here, whereas a null set in the traversal above lets every
    // triangle through, so the two cannot be swapped without a check.
    bool IsValid(const unsigned& nID) override { return m_pSet != nullptr && m_pSet->count(nID) != 0; }

private:
    const std::set<unsigned>* m_pSet;
};

namespace {

bool IsSortedMember(const std::vector<unsigned>& v, unsigned n)
{
    // The vector must be in ascending order; on an unsorted one the answer means nothing.
    return std::binary_search(v.begin(), v.end(), n);
}

}  // namespace

// Turns each curve so that it runs along its boundary edges in the winding of
// the triangles beside them (the direction the caps' fans rely on).
void OrientCurvesAlongBoundary(const VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vCurves)
{
    for (auto& vCurve : vCurves) {
        // Each boundary edge of the curve casts one vote, +1 if its winding agrees with the curve
        // and -1 if not. With one edge for and three against, the sum is -2 and the curve is
        // reversed; a tie leaves it alone.
        int nVotes = 0;
        // The closing edge of a loop has no vote. Writing the bound as i + 1 < size also keeps an
        // empty curve from wrapping below zero.
        for (size_t i = 0; i + 1 < vCurve.size(); ++i) {
            const unsigned eID = mesh.FindEdge(vCurve[i], vCurve[i + 1]);
            if (eID == IMesh::InvalidID) {
                continue;
            }
            unsigned a = 0, b = 0;
            // Edges that are not boundary edges give no orientation and do not count.
            if (mesh.GetOrientedBoundaryEdge(eID, a, b)) {
                nVotes += (a == vCurve[i]) ? 1 : -1;
            }
        }
        if (nVotes < 0) {
            std::reverse(vCurve.begin(), vCurve.end());
        }
    }
}

// ---- The stage ----------------------------------------------------------------------------

bool MeshPlaneCut::ComputePlaneCut_GeometricSlice(bool bBothSides)
{
    // Runs the stage in a fixed order: find the region, copy it out, slice the copy once per kept
    // side, clean and orient the curves, then gather the removed triangles, the bounds and the
    // edge length. The surface's own mesh is only read here; the results go into members.
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const bool bUV = m_pSurface->GetUVLayerCount() > 0;
    UVLayerMesh* pSurfaceUV = bUV ? m_pSurface->GetUVLayer(0, false) : nullptr;
    const Wm4::Vector3f vNormal = m_PlaneFrame.GetZAxis();
    // d = n . origin, so a plane through (3, 4, 5) with normal (0, 0, 1) has d = 5.
    const float fConstant = vNormal.Dot(m_PlaneFrame.GetOrigin());

    // Each of these three calls feeds the next: the border is computed from the crossing
    // triangles, and the extraction uses both. The extraction may still move triangles from the
    // behind list to the crossing list, so neither list is final before it returns.
    FindCrossingTriangles(vNormal, fConstant);
    ComputeRegionBorderVertices();
    ExtractRegionSubMesh(pSurfaceUV);

    // The slicer keeps the side opposite its normal: turn the normal round to
    // keep the side the frame's Z axis points into.
    const Frame3f& f = m_PlaneFrame;
    const Frame3f keepFront(f.GetOrigin(), f.GetAxisX(), f.GetAxisY(), -f.GetZAxis());
    SliceRegion(keepFront, m_refineMesh, &m_refineUV, m_SliceVertexMap, m_Loops, m_Spans, bUV);
    // Closed loops and open spans are cleaned by separate calls, since only a loop has an edge
    // from its last vertex to its first. Both calls invalidate entries in the same vertex map.
    CleanupCutLoops(m_refineMesh, bUV ? &m_refineUV : nullptr, m_Loops, vNormal, fConstant, m_SliceVertexMap, true);
    CleanupCutLoops(m_refineMesh, bUV ? &m_refineUV : nullptr, m_Spans, vNormal, fConstant, m_SliceVertexMap, false);
    // Orientation comes after the clean-up, which removes curve vertices, and before the edge
    // lists below, whose pairs take their direction from the curves.
    OrientCurvesAlongBoundary(m_refineMesh, m_Loops);
    OrientCurvesAlongBoundary(m_refineMesh, m_Spans);

    m_LoopEdges.clear();
    for (const auto& vLoop : m_Loops) {
        for (size_t i = 0; i < vLoop.size(); ++i) {
            // The modulo closes the loop: {7, 9, 12} gives (7, 9), (9, 12), (12, 7).
            m_LoopEdges.emplace_back(static_cast<int>(vLoop[i]), static_cast<int>(vLoop[(i + 1) % vLoop.size()]));
        }
    }
    for (const auto& vSpan : m_Spans) {
        // A span stays open: {7, 9, 12} gives only (7, 9) and (9, 12).
        for (size_t i = 0; i + 1 < vSpan.size(); ++i) {
            m_LoopEdges.emplace_back(static_cast<int>(vSpan[i]), static_cast<int>(vSpan[i + 1]));
        }
    }

    // Cleared even when one side is kept, so that nothing from an earlier two-sided run is left in
    // these members.
    m_SecondSideMesh.Clear(false);
    m_SecondSideUV.Clear(false);
    m_SecondSideVertexMap.clear();
    m_SecondSideLoops.clear();
    m_SecondSideSpans.clear();
    m_SecondSideLoopEdges.clear();
    if (bBothSides) {
        // The unturned frame keeps the side behind the plane. The input is the same region mesh as
        // for the first side, so the extraction is not repeated.
        SliceRegion(m_PlaneFrame, m_SecondSideMesh, &m_SecondSideUV, m_SecondSideVertexMap, m_SecondSideLoops,
                    m_SecondSideSpans, bUV);
        UVLayerMesh* pSecondUV = bUV ? &m_SecondSideUV : nullptr;
        // Negating both the normal and the constant describes the same plane seen from the other
        // side; negating only one would move it, unless the constant is 0.
        CleanupCutLoops(m_SecondSideMesh, pSecondUV, m_SecondSideLoops, -vNormal, -fConstant, m_SecondSideVertexMap,
                        true);
        CleanupCutLoops(m_SecondSideMesh, pSecondUV, m_SecondSideSpans, -vNormal, -fConstant, m_SecondSideVertexMap,
                        false);
        OrientCurvesAlongBoundary(m_SecondSideMesh, m_SecondSideLoops);
        OrientCurvesAlongBoundary(m_SecondSideMesh, m_SecondSideSpans);
        for (const auto& vLoop : m_SecondSideLoops) {
            for (size_t i = 0; i < vLoop.size(); ++i) {
                m_SecondSideLoopEdges.emplace_back(static_cast<int>(vLoop[i]),
                                                   static_cast<int>(vLoop[(i + 1) % vLoop.size()]));
            }
        }
        for (const auto& vSpan : m_SecondSideSpans) {
            for (size_t i = 0; i + 1 < vSpan.size(); ++i) {
                m_SecondSideLoopEdges.emplace_back(static_cast<int>(vSpan[i]), static_cast<int>(vSpan[i + 1]));
            }
        }
    }

    // Indexed by the surface's triangle ids, hence sized by the maximum id. Crossing triangles are
    // marked along with those behind, because the sliced region mesh stands in for them.
    m_RemovedTriangles = BitSet(mesh.GetMaxTriangleID());
    for (unsigned tID : m_CrossingTriangles) {
        m_RemovedTriangles.Set(tID);
    }
    for (unsigned tID : m_BelowTriangles) {
        m_RemovedTriangles.Set(tID);
    }

    m_CutBounds = Wm4::AxisAlignedBox3f();
    // The first point sets the box outright, so the default box's own extents never enter the
    // result.
    bool bHaveBounds = false;
    auto Grow = [&](const Wm4::Vector3f& p) {
        if (!bHaveBounds) {
            m_CutBounds = Wm4::AxisAlignedBox3f(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z());
            bHaveBounds = true;
        } else {
            for (int k = 0; k < 3; ++k) {
                m_CutBounds.Min[k] = std::min(m_CutBounds.Min[k], p[k]);
                m_CutBounds.Max[k] = std::max(m_CutBounds.Max[k], p[k]);
            }
        }
    };
    for (auto it = m_RegionMesh.VerticesBegin(); it != m_RegionMesh.VerticesEnd(); ++it) {
        Grow(m_RegionMesh.GetVertexRef(*it));
    }
    // These triangles are not part of the region mesh, so their vertices have to be added from the
    // surface mesh.
    for (unsigned tID : m_BelowTriangles) {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            Grow(mesh.GetVertexRef(t[j]));
        }
    }

    // A requested length of 0 means automatic: 1.5 times the mean edge length of the region, so a
    // mean of 2.0 gives 3.0. With an empty region the previous value stays, as there are no edges
    // to average.
    if (m_fRequestedEdgeLength != 0.0f) {
        m_fEdgeLength = m_fRequestedEdgeLength;
    } else if (m_RegionMesh.GetTriangleCount() > 0) {
        float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
        m_RegionMesh.GetEdgeLengthStats(fMin, fMax, fAverage);
        m_fEdgeLength = 1.5f * fAverage;
    }
    return true;
}

// Fills the two triangle lists, grows the crossing one by a ring of neighbours and then makes the
// two disjoint. Growing gives the slice and the later collapses and flips some uncut triangles
// around the cut to work in.
void MeshPlaneCut::FindCrossingTriangles(const Wm4::Vector3f& vNormal, float fConstant)
{
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IPlaneCutTraversal traversal(mesh, vNormal, fConstant, m_bUseTriangleSet ? &m_TriangleSet : nullptr);
    m_pSurface->GetOctree().DoTraversal(traversal);
    m_BelowTriangles = std::move(traversal.m_vBelow);
    m_CrossingTriangles = std::move(traversal.m_vCrossing);
    std::sort(m_BelowTriangles.begin(), m_BelowTriangles.end());
    m_BelowTriangles.erase(std::unique(m_BelowTriangles.begin(), m_BelowTriangles.end()), m_BelowTriangles.end());
    std::sort(m_CrossingTriangles.begin(), m_CrossingTriangles.end());
    m_CrossingTriangles.erase(std::unique(m_CrossingTriangles.begin(), m_CrossingTriangles.end()),
                              m_CrossingTriangles.end());

    if (m_bUseTriangleSet) {
        // The same set that limited the traversal limits the growth, so this step adds no triangle
        // from outside it.
        TriangleSetValidityFunction inSet(&m_TriangleSet);
        MeshIndexUtil::ExpandByOneRings(mesh, m_CrossingTriangles, &inSet);
    } else {
        MeshIndexUtil::ExpandByOneRings(mesh, m_CrossingTriangles);
    }
    // The grown region overlaps the triangles behind the plane: those are
    // sliced away with it.
    std::vector<unsigned> vBelowOutside;
    // With {3, 5, 8} behind and {4, 5, 6} in the region, {3, 8} remains, so no triangle is handled
    // both by the slice and as wholly removed.
    std::set_difference(m_BelowTriangles.begin(), m_BelowTriangles.end(), m_CrossingTriangles.begin(),
                        m_CrossingTriangles.end(), std::back_inserter(vBelowOutside));
    m_BelowTriangles.swap(vBelowOutside);
}

// Collects the surface vertices on the rim of the region. It depends on the current crossing list
// and must run again whenever that list changes.
void MeshPlaneCut::ComputeRegionBorderVertices()
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    m_RegionBorderVertices.clear();
    std::vector<unsigned> vEdgeTris;
    for (unsigned tID : m_CrossingTriangles) {
        unsigned nEdges[3];
        if (!mesh.GetTriEdges(tID, nEdges)) {
            continue;
        }
        for (unsigned eID : nEdges) {
            vEdgeTris.clear();
            mesh.GetEdgeTriangles(eID, vEdgeTris);
            int nInList = 0;
            for (unsigned t : vEdgeTris) {
                nInList += (t != IMesh::InvalidID && IsSortedMember(m_CrossingTriangles, t)) ? 1 : 0;
            }
            // Exactly one region triangle on the edge means the region ends there, either against
            // the rest of the surface or at the surface's own boundary. An edge with two or more
            // region triangles is not on the rim.
            if (nInList == 1) {
                unsigned nV[2];
                mesh.GetEdgeV(eID, nV);
                m_RegionBorderVertices.push_back(nV[0]);
                m_RegionBorderVertices.push_back(nV[1]);
            }
        }
    }
    // Neighbouring border edges share vertices, so the raw list holds repeats.
    std::sort(m_RegionBorderVertices.begin(), m_RegionBorderVertices.end());
    m_RegionBorderVertices.erase(std::unique(m_RegionBorderVertices.begin(), m_RegionBorderVertices.end()),
                                 m_RegionBorderVertices.end());
}

// Repeats copy, check and grow until no border vertex asks for more triangles. Every further round
// adds at least one surface triangle not yet in the region, so the loop must end.
void MeshPlaneCut::ExtractRegionSubMesh(UVLayerMesh* pSurfaceUV)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    m_RegionMesh.Clear(false);
    std::vector<unsigned> vEdges, vTris;
    while (true) {
        m_RegionVertexMap.SetMode(IDMap::Sparse);
        m_RegionTriangleMap.SetMode(IDMap::Sparse);
        m_RegionMesh.Clear(false);
        MeshUtils::GetSubMesh(mesh, m_RegionMesh, m_CrossingTriangles, &m_RegionVertexMap, &m_RegionTriangleMap,
                              false);
        // Where the region touches itself at a border vertex (three or more
        // boundary edges there), take in the rest of the vertex's triangles.
        std::vector<unsigned> vAdd;
        for (unsigned b : m_RegionBorderVertices) {
            // Border vertices carry surface ids while the region mesh numbers its own, so each id
            // goes through the map before the region mesh is asked about it.
            const unsigned r = m_RegionVertexMap.GetNew(b);
            if (r == IDMap::InvalidID || !m_RegionMesh.IsVertex(r)) {
                continue;
            }
            vEdges.clear();
            m_RegionMesh.GetVertexEdges(r, vEdges, false);
            int nBoundary = 0;
            for (unsigned eID : vEdges) {
                nBoundary += m_RegionMesh.IsBoundaryEdge(eID) ? 1 : 0;
            }
            // An ordinary border vertex has two boundary edges; where two fans of triangles meet
            // only at the vertex there are four.
            if (nBoundary < 3) {
                continue;
            }
            vTris.clear();
            mesh.GetVertexTriangles(b, vTris, false);
            for (unsigned t : vTris) {
                // A vertex whose triangles are all in the region already adds nothing, even if it
                // keeps three or more boundary edges, so it cannot keep the loop going.
                if (!IsSortedMember(m_CrossingTriangles, t)) {
                    vAdd.push_back(t);
                }
            }
        }
        if (vAdd.empty()) {
            break;
        }
        m_CrossingTriangles.insert(m_CrossingTriangles.end(), vAdd.begin(), vAdd.end());
        std::sort(m_CrossingTriangles.begin(), m_CrossingTriangles.end());
        m_CrossingTriangles.erase(std::unique(m_CrossingTriangles.begin(), m_CrossingTriangles.end()),
                                  m_CrossingTriangles.end());
        std::vector<unsigned> vBelowOutside;
        // The added triangles may have come from the behind list, so the two lists are made
        // disjoint again.
        std::set_difference(m_BelowTriangles.begin(), m_BelowTriangles.end(), m_CrossingTriangles.begin(),
                            m_CrossingTriangles.end(), std::back_inserter(vBelowOutside));
        m_BelowTriangles.swap(vBelowOutside);
        // The enlarged region has a new rim, and the next round checks the vertices on that.
        ComputeRegionBorderVertices();
    }
    // The UV copy waits until the region has stopped growing, because it relies on the final
    // triangle list and triangle map.
    m_RegionUV.Clear(false);
    if (pSurfaceUV != nullptr) {
        UVLayerMeshUtils::GetSubMeshUV(*pSurfaceUV, m_RegionUV, m_CrossingTriangles, m_RegionTriangleMap,
                                       &m_RegionUVVertexMap);
    }
}

// Slices the region mesh by the given plane into output, with the cut curves in output's vertex
// ids. Both kept sides go through here with different outputs. pOutputUV must not be null even
// when bUV is false, since it is cleared either way.
bool MeshPlaneCut::SliceRegion(const Frame3f& slicePlane, VFTriangleMesh& output, UVLayerMesh* pOutputUV,
                               std::vector<unsigned>& vVertexMap, std::vector<std::vector<unsigned>>& vLoops,
                               std::vector<std::vector<unsigned>>& vSpans, bool bUV)
{
    output.Clear(false);
    pOutputUV->Clear(false);
    // One entry per region vertex id, invalid until the slicer supplies one. An empty region or a
    // slice without a result therefore leaves every entry invalid.
    vVertexMap.assign(m_RegionMesh.GetMaxVertexID(), IDMap::InvalidID);
    vLoops.clear();
    vSpans.clear();
    if (m_RegionMesh.GetTriangleCount() == 0) {
        return true;
    }
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&m_RegionMesh, bUV ? &m_RegionUV : nullptr);
    slicer.SetPlane(slicePlane);
    if (!slicer.Compute(&output, bUV ? pOutputUV : nullptr)) {
        // Nothing crosses: every region triangle lies behind the plane (the
        // crossing triangles touch it only at vertices that are cut away).
        output.Clear(false);
        pOutputUV->Clear(false);
        return true;
    }
    const std::vector<unsigned>& vMap = slicer.GetVertexMap();
    // Copies only as many entries as both maps have; any left over stay invalid.
    std::copy(vMap.begin(), vMap.begin() + std::min(vMap.size(), vVertexMap.size()), vVertexMap.begin());
    std::vector<std::vector<int>> vIntLoops, vIntPaths;
    slicer.GetLoops(vIntLoops);
    slicer.GetPaths(vIntPaths);
    auto Convert = [&](const std::vector<std::vector<int>>& vIn, std::vector<std::vector<unsigned>>& vOut) {
        for (const auto& vCurve : vIn) {
            std::vector<unsigned> v;
            for (int n : vCurve) {
                // Negative ids and ids of vertices absent from the output are left out, so later
                // mesh queries on the curve are not given them.
                if (n >= 0 && output.IsVertex(static_cast<unsigned>(n))) {
                    v.push_back(static_cast<unsigned>(n));
                }
            }
            // A curve is kept even if all its entries were dropped, so the code that walks these
            // lists has to cope with empty curves.
            vOut.push_back(std::move(v));
        }
    };
    Convert(vIntLoops, vLoops);
    Convert(vIntPaths, vSpans);
    return true;
}

// ---- Loop clean-up ------------------------------------------------------------------------

namespace {

// Collapses the edge a-b, keeping vKeep where it is when bKeepFixed; the UV
// layer follows. False, changing nothing, when the mesh or the layer refuses.
bool CollapseOnto(VFTriangleMesh& mesh, UVLayerMesh* pUVLayer, unsigned vKeep, unsigned vErase, bool bKeepFixed)
{
    const unsigned eID = mesh.FindEdge(vKeep, vErase);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    VFTriangleMesh::EdgeCollapseInfo info;
    // The collapse is set up around vKeep as the surviving vertex. The flags below are set after
    // this call so that it cannot overwrite them.
    mesh.FillCollapseInfo(eID, info, false, vKeep);
    info.bAllowBoundary = true;
    info.bKeepFixed = bKeepFixed;
    if (info.vIncidentTriangles.size() < 2) {
        // A boundary edge: the record names its one triangle and InvalidID.
        info.vIncidentTriangles.resize(2, IMesh::InvalidID);
    }
    std::vector<UVLayerMesh*> vLayers;
    if (pUVLayer != nullptr) {
        vLayers.push_back(pUVLayer);
    }
    // Success also requires that vKeep is the survivor and vErase is gone, because callers go on
    // to remove vErase from their curves or record it as touched.
    return UVLayerEditMirror::CollapseEdge(mesh, vLayers, eID, info) && mesh.IsVertex(vKeep) &&
           !mesh.IsVertex(vErase);
}

// Removes ids no longer in the mesh and keeps the order of the others, so the curve's direction is
// unchanged.
void DropDeadEntries(const VFTriangleMesh& mesh, std::vector<unsigned>& vCurve)
{
    vCurve.erase(std::remove_if(vCurve.begin(), vCurve.end(), [&](unsigned v) { return !mesh.IsVertex(v); }),
                 vCurve.end());
}

}  // namespace

// Improves the triangles along the cut in four steps: collapse short curve edges, flip edges
// beside the curves, pull in close interior vertices, then invalidate map entries. The vertex list
// is built after step 1 because that step erases curve vertices; the flips of step 2 change edges,
// not vertices.
void MeshPlaneCut::CleanupCutLoops(VFTriangleMesh& mesh, UVLayerMesh* pUVLayer,
                                   std::vector<std::vector<unsigned>>& vLoops, const Wm4::Vector3f& vNormal,
                                   float fConstant, std::vector<unsigned>& vVertexMap, bool bClosed)
{
    const float fTolerance = LoopCollapseTolerance;
    std::set<unsigned> touched;

    // 1. Short loop edges.
    for (auto& vLoop : vLoops) {
        size_t i = 0;
        while (vLoop.size() >= 2 && i < vLoop.size()) {
            const bool bLast = i + 1 == vLoop.size();
            if (bLast && !bClosed) {
                break;
            }
            // In a closed loop the last vertex pairs with the first; a span has stopped before
            // this point.
            const size_t j = bLast ? 0 : i + 1;
            const unsigned a = vLoop[i], b = vLoop[j];
            if (a == b) {
                vLoop.erase(vLoop.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            // Only neighbours joined by a mesh edge can be collapsed, so a pair without one is
            // stepped over.
            if (mesh.FindEdge(a, b) == IMesh::InvalidID) {
                lgASSERT_AS(false, "false");
                ++i;
                continue;
            }
            // A closed loop keeps three vertices at least.
            const bool bMayShrink = !bClosed || vLoop.size() > 3;
            // b is merged into a, and a keeps its position, so the surviving vertex does not move
            // off the cut. If the mesh or the UV layer refuses, the loop moves on to the next
            // pair.
            if (bMayShrink && (mesh.GetVertexRef(a) - mesh.GetVertexRef(b)).Length() <= fTolerance &&
                CollapseOnto(mesh, pUVLayer, a, b, true)) {
                touched.insert(a);
                touched.insert(b);
                vLoop.erase(vLoop.begin() + static_cast<std::ptrdiff_t>(j));
                // Removing entry 0 shifts the rest down by one. In {5, 6, 7, 8} at i = 3, vertex 5
                // merges into 8 and leaves {6, 7, 8}; with i = 2 the walk still stands on 8, now
                // paired with 6.
                if (j < i) {
                    --i;
                }
                continue;  // the kept vertex pairs with its new neighbour
            }
            ++i;
        }
        DropDeadEntries(mesh, vLoop);
    }

    // 2. Flips at the loops.
    std::vector<unsigned> vLoopVertices;
    for (const auto& vLoop : vLoops) {
        vLoopVertices.insert(vLoopVertices.end(), vLoop.begin(), vLoop.end());
    }
    // The flip and collapse tests look vertices up by binary search, so this list must be sorted.
    std::sort(vLoopVertices.begin(), vLoopVertices.end());
    vLoopVertices.erase(std::unique(vLoopVertices.begin(), vLoopVertices.end()), vLoopVertices.end());
    const CutPlane plane{vNormal, fConstant};
    std::vector<unsigned> vRing;
    // A flip can make another one worthwhile, hence the repeats. The fixed limit is needed because
    // TryFlipCutEdge also returns true at a UV seam where nothing flips, which would otherwise
    // keep the passes going.
    for (int nPass = 0; nPass < 3; ++nPass) {
        bool bFlipped = false;
        for (const auto& vLoop : vLoops) {
            // A span's last vertex is not used as a centre for flips. The empty check stops size()
            // - 1 from wrapping round to a huge count.
            const size_t nCount = bClosed ? vLoop.size() : (vLoop.empty() ? 0 : vLoop.size() - 1);
            for (size_t i = 0; i < nCount; ++i) {
                const unsigned m = vLoop[i];
                vRing.clear();
                std::vector<unsigned> vEdges;
                // The neighbours are gathered before any flip, since flipping changes the edges at
                // m during the walk.
                mesh.GetVertexEdges(m, vEdges, false);
                for (unsigned eID : vEdges) {
                    unsigned nV[2];
                    mesh.GetEdgeV(eID, nV);
                    vRing.push_back(nV[0] == m ? nV[1] : nV[0]);
                }
                for (unsigned w : vRing) {
                    // An earlier flip in this ring may have removed the edge to w, so it is looked
                    // up again.
                    if (mesh.FindEdge(m, w) != IMesh::InvalidID &&
                        TryFlipCutEdge(mesh, pUVLayer, plane, vLoopVertices, m, w)) {
                        bFlipped = true;
                    }
                }
            }
        }
        if (!bFlipped) {
            break;
        }
    }

    // 3. Interior vertices next to loop vertices.
    for (const auto& vLoop : vLoops) {
        for (unsigned m : vLoop) {
            if (!mesh.IsVertex(m)) {
                continue;
            }
            std::vector<unsigned> vEdges;
            mesh.GetVertexEdges(m, vEdges, false);
            vRing.clear();
            for (unsigned eID : vEdges) {
                unsigned nV[2];
                mesh.GetEdgeV(eID, nV);
                vRing.push_back(nV[0] == m ? nV[1] : nV[0]);
            }
            for (unsigned w : vRing) {
                // An earlier collapse may have erased w. Boundary vertices are left alone because
                // moving one would change the outline of the open mesh.
                if (!mesh.IsVertex(w) || mesh.IsBoundaryVertex(w)) {
                    continue;
                }
                // w merges into m and m stays fixed, so the cut keeps its shape while the thin
                // triangles between the two disappear.
                if ((mesh.GetVertexRef(w) - mesh.GetVertexRef(m)).Length() < fTolerance &&
                    CanCollapseToLoopVertex(mesh, vLoopVertices, w, m) && CollapseOnto(mesh, pUVLayer, m, w, true)) {
                    // Only w is recorded: m keeps both its id and its position, so map entries
                    // naming m still hold.
                    touched.insert(w);
                }
            }
        }
    }
    for (auto& vLoop : vLoops) {
        DropDeadEntries(mesh, vLoop);
    }

    // 4. Map entries of touched vertices are no longer valid.
    if (!touched.empty()) {
        // The entries' values are vertex ids of the sliced mesh, and it is these values, not the
        // indices, that are compared with the touched ids.
        for (unsigned& v : vVertexMap) {
            if (v != IDMap::InvalidID && touched.count(v) != 0) {
                v = IDMap::InvalidID;
            }
        }
    }
}

// Tells whether interior vertex w may merge into cut vertex m without joining m to a further cut
// vertex or turning a triangle over. vLoopVertices must be sorted.
bool MeshPlaneCut::CanCollapseToLoopVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopVertices,
                                           unsigned w, unsigned m)
{
    const unsigned eID = mesh.FindEdge(m, w);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    unsigned nOpposite[2];
    mesh.GetEdgeOpposingVertices(eID, nOpposite);
    // The edge needs a triangle on both sides, so a boundary edge is refused.
    if (nOpposite[0] == IMesh::InvalidID || nOpposite[1] == IMesh::InvalidID) {
        return false;
    }
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(w, vTris, false);
    for (unsigned tID : vTris) {
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const unsigned v = t[j];
            // The two opposite vertices are already joined to m by the edge's own triangles, so
            // the collapse makes no new connection to them, even if they lie on the cut.
            if (v == m || v == w || v == nOpposite[0] || v == nOpposite[1]) {
                continue;
            }
            // Say m is 10 and w also has a triangle with cut vertex 14, which is not an opposite
            // vertex. Merging w into 10 would create an edge 10-14 between two cut vertices, so
            // the collapse is refused.
            if (IsSortedMember(vLoopVertices, v)) {
                return false;
            }
        }
    }
    // The geometric test comes last, with w placed at m's position, which is where CollapseOnto
    // leaves the merged vertex.
    return !MeshUtils::CollapseCreatesFlip(mesh, w, m, mesh.GetVertexRef(m));
}

}  // namespace xgm
