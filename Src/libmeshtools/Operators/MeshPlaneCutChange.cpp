// The change stage of the plane cut: removes the affected triangles, inserts
// the sliced pieces and their caps welded onto the region border, and records
// every step as an undoable entry.

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <map>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/MeshPlaneCutRoutines.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/EdgeWelder.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// The identity map of group ids (Shift 0).
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

// The cut piece's vertex of a region vertex, InvalidID where it has none.
unsigned SliceImage(const std::vector<unsigned>& vSliceMap, unsigned r)
{
    // Callers pass the result of another map's lookup straight in, so a missing id must pass
    // through as missing. An index past the end is treated alike: r = 7 with five entries gives
    // InvalidID.
    return (r != IDMap::InvalidID && r < vSliceMap.size()) ? vSliceMap[r] : IDMap::InvalidID;
}

// Inserts a piece and its UV layer into M (ids of M; groups kept unless a
// group map is given).
void InsertPiece(VFTriangleMesh& M, UVLayerMesh& MUV, const VFTriangleMesh& piece, const UVLayerMesh* pPieceUV,
                 IDMap& vertexMap, IDMap& triangleMap, IDMap* pGroupMap)
{
    IDMap identity = IdentityMap();
    IDMap identity2 = IdentityMap();
    vertexMap.SetMode(IDMap::Dense);
    triangleMap.SetMode(IDMap::Dense);
    // The null fourth argument is the slot where ChangeBuilder::Insert passes its weld map. Here
    // nothing is joined to vertices already in M, so two pieces put in one after the other stay
    // separate until they are welded.
    M.InsertMeshAtIDs(piece, vertexMap, &triangleMap, nullptr, pGroupMap != nullptr ? pGroupMap : &identity,
                      &identity2, false);
    // Has to follow the mesh insertion, because triangleMap is filled there. It gives the UV
    // triangles the ids of their triangles in M, which FindSharedUVVertices relies on when it
    // looks up both by one id.
    if (pPieceUV != nullptr && pPieceUV->GetTriangleCount() > 0) {
        IDMap uvVertexMap(IDMap::Dense);
        IDMap uvGroups = IdentityMap();
        MUV.AppendWithIDMaps(*pPieceUV, triangleMap, uvVertexMap, nullptr, &uvGroups);
    }
}

// Keeps length and order, so position i still means the same corner as in vLoop. A vertex without
// an image becomes InvalidID instead of being dropped.
std::vector<unsigned> MapLoop(const std::vector<unsigned>& vLoop, const IDMap& map)
{
    std::vector<unsigned> v;
    v.reserve(vLoop.size());
    for (unsigned n : vLoop) {
        v.push_back(map.GetNew(n));
    }
    return v;
}

}  // namespace

// Brings the cut up to date, lets the variant for the cut type edit the surface and fill pChange,
// then drops the cached cut. On an early return the surface has not been edited by a variant,
// pbUVChanged holds false and pNewGroups is left as it was.
bool MeshPlaneCut::GetChange(const std::shared_ptr<SurfaceChange>& pChange, bool* pbUVChanged,
                             std::vector<std::pair<int, int>>* pNewGroups)
{
    if (pbUVChanged != nullptr) {
        *pbUVChanged = false;
    }
    if (!pChange || !Validate()) {
        return false;
    }
    m_NewGroups.clear();
    bool bUVChanged = false;
    bool bOK = false;
    switch (m_nCutType) {
        case CutDiscardHalf:
            bOK = GetChange_OneSide(pChange, bUVChanged);
            break;
        case CutKeepBoth:
            bOK = GetChange_TwoSides(pChange, bUVChanged, false);
            break;
        case CutSliceGroups:
            bOK = GetChange_TwoSides(pChange, bUVChanged, true);
            break;
        default:
            bOK = GetChange_RefineAttach(pChange, bUVChanged);
            break;
    }
    // The cached cut names triangles of the surface as it was: the next
    // Validate or GetChange must cut the edited surface afresh. The fields
    // keep describing the edit until then.
    InvalidateAll();
    // Read after InvalidateAll, which therefore must not clear m_NewGroups.
    if (pNewGroups != nullptr) {
        *pNewGroups = m_NewGroups;
    }
    if (pbUVChanged != nullptr) {
        *pbUVChanged = bUVChanged;
    }
    return bOK;
}

// ---- The variants -------------------------------------------------------------------------

namespace {

// The steps every variant shares, around what it assembles in M. The UV
// layer loses the triangles taken out whenever the surface has one, also when
// the pieces put back carry no UVs (a cut that keeps only untextured
// triangles of a textured region); bUV says whether the pieces' UVs go in.
class ChangeBuilder
{
public:
    // Call order is Remove, then filling m_M and m_MUV and naming the welds, then Insert. bUV may
    // be true only for a surface with a UV layer, because Insert uses m_pLayer without a null
    // check in that case.
    ChangeBuilder(GSurface& surface, const std::shared_ptr<SurfaceChange>& pChange, bool bUV)
        : m_Surface(surface), m_pChange(pChange), m_Mesh(*surface.GetMesh()), m_bUV(bUV),
          m_pLayer(surface.GetUVLayerCount() > 0 ? surface.GetUVLayer(0, false) : nullptr)
    {
        // The UV mesh is given the address of the builder's own m_M, so a builder should stay
        // where it was constructed and not be copied.
        m_MUV.SetBaseMesh(&m_M);
        m_Weld.SetMode(IDMap::Sparse);
    }

    // Takes the triangles either as a list or as a bit set. The list wins when given; without it
    // pBits must not be null.
    void Remove(const std::vector<unsigned>* pList, const BitSet* pBits)
    {
        // Noted before the removal, since taking out the last triangles could leave the octree
        // empty and Insert would then wrongly skip it.
        m_bUpdateOctree = !m_Surface.GetOctree().IsEmpty();
        auto pRemoved = std::make_shared<MeshChange>();
        if (pList != nullptr) {
            // The triangles and their UVs are recorded while they still exist; Apply below takes
            // them out of the surface.
            pRemoved->SetRemovedTriangles(m_Mesh, *pList, m_Surface.GetPolygons());
            if (m_pLayer != nullptr) {
                pRemoved->SetRemovedUVTriangles(*m_pLayer, *pList);
            }
        } else {
            pRemoved->SetRemovedTriangles(m_Mesh, *pBits, m_Surface.GetPolygons());
            if (m_pLayer != nullptr) {
                pRemoved->SetRemovedUVTriangles(*m_pLayer, *pBits);
            }
        }
        m_pChange->AddChange(pRemoved);
        pRemoved->Apply(m_Surface, true, m_bUpdateOctree, true);
    }

    // Border vertex b of the surface is the M vertex m.
    void Weld(unsigned m, unsigned b)
    {
        // Missing or deleted vertices are ignored, which lets callers pass a map lookup without
        // checking it first.
        if (m != IDMap::InvalidID && m_M.IsVertex(m)) {
            m_Weld.SetMapping(m, b);
        }
    }

    // Moves the assembled M into the surface. The mesh goes first because the UV layer, the octree
    // and the change record all need the triangle ids it hands out.
    void Insert()
    {
        IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
        IDMap groups = IdentityMap();
        IDMap groups2 = IdentityMap();
        // Vertices named in m_Weld land on the existing border vertices; the others become new
        // vertices of the surface.
        m_Mesh.InsertMeshAtIDs(m_M, vertexMap, &triangleMap, &m_Weld, &groups, &groups2, false);
        if (m_bUV && m_MUV.GetTriangleCount() > 0) {
            IDMap uvFixed(IDMap::Sparse);
            // Must run before the append below: it tells outside triangles from the ones just
            // inserted by their presence in the UV layer.
            FindSharedUVVertices(uvFixed);
            IDMap uvVertexMap(IDMap::Sparse);
            IDMap uvGroups = IdentityMap();
            m_pLayer->AppendWithIDMaps(m_MUV, triangleMap, uvVertexMap, &uvFixed, &uvGroups);
        }
        if (m_bUpdateOctree) {
            m_Surface.GetOctree().InsertMappedTriangles(&m_M, triangleMap);
        }
        auto pAdded = std::make_shared<MeshChange>();
        // Unlike the removal, this change is recorded without being applied, as the steps above
        // have already edited the surface.
        pAdded->SetAddedPart(m_M, m_Mesh, vertexMap, triangleMap);
        if (m_pLayer != nullptr) {
            pAdded->SetAddedUVTriangles(*m_pLayer);
        }
        m_pChange->AddChange(pAdded);
    }

    // Where a welded border vertex keeps a UV vertex of the same UV in the
    // triangles outside the region, M's UV vertex there becomes that one, so
    // that the region border does not turn into a seam.
    void FindSharedUVVertices(IDMap& uvFixed) const
    {
        // Caches, per border vertex of the surface, the UV vertices that its outside triangles
        // use, so the triangles around a vertex are gathered once however many corners of M meet
        // there.
        std::map<unsigned, std::vector<unsigned>> candidates;
        std::vector<unsigned> vTris;
        for (auto it = m_MUV.TrianglesBegin(); it != m_MUV.TrianglesEnd(); ++it) {
            if (!m_M.IsTriangle(*it)) {
                continue;
            }
            const unsigned* tBase = m_M.GetTriangle(*it);
            const unsigned* tUV = m_MUV.GetTriangle(*it);
            for (int j = 0; j < 3; ++j) {
                const unsigned b = m_Weld.GetNew(tBase[j]);
                // Skips corners that are not welded to the surface and UV vertices already settled
                // by an earlier corner.
                if (b == IDMap::InvalidID || !m_Mesh.IsVertex(b) || uvFixed.GetNew(tUV[j]) != IDMap::InvalidID) {
                    continue;
                }
                auto found = candidates.find(b);
                if (found == candidates.end()) {
                    std::vector<unsigned> vUV;
                    vTris.clear();
                    m_Mesh.GetVertexTriangles(b, vTris, false);
                    for (unsigned tID : vTris) {
                        // The pieces are in m_Mesh by now but not yet in the layer, so this test
                        // filters them out along with untextured triangles.
                        if (!m_pLayer->IsTriangle(tID)) {
                            continue;
                        }
                        const unsigned* t = m_Mesh.GetTriangle(tID);
                        for (int k = 0; k < 3; ++k) {
                            if (t[k] == b) {
                                // A border vertex on an existing UV seam has more than one UV
                                // vertex; all are kept as candidates.
                                vUV.push_back(m_pLayer->GetTriangle(tID)[k]);
                            }
                        }
                    }
                    found = candidates.emplace(b, std::move(vUV)).first;
                }
                const Wm4::Vector3f& uv = m_MUV.GetVertexRef(tUV[j]);
                for (unsigned u : found->second) {
                    const Wm4::Vector3f& other = m_pLayer->GetVertexRef(u);
                    // The comparison is exact, on X and Y alone. (0.25, 0.5) joins another (0.25,
                    // 0.5), while (0.25, 0.51) gets a UV vertex of its own and the seam there
                    // remains.
                    if (other.X() == uv.X() && other.Y() == uv.Y()) {
                        uvFixed.SetMapping(tUV[j], u);
                        break;
                    }
                }
            }
        }
    }

    GSurface& m_Surface;
    std::shared_ptr<SurfaceChange> m_pChange;
    VFTriangleMesh& m_Mesh;
    bool m_bUV;
    UVLayerMesh* m_pLayer;
    bool m_bUpdateOctree = false;
    // Collects the pieces and caps, so that the surface receives them in a single insertion and a
    // single change entry.
    VFTriangleMesh m_M;
    UVLayerMesh m_MUV;
    // From vertex ids of m_M to vertex ids of the surface, holding entries for welded border
    // vertices only.
    IDMap m_Weld;
};

}  // namespace

// Takes out the whole affected region and puts back the kept piece with its caps. The caps are
// joined to the piece inside M; the region's border vertices join the result to the surface.
bool MeshPlaneCut::GetChange_OneSide(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged)
{
    const auto start = std::chrono::steady_clock::now();
    bUVChanged = m_pSurface->GetUVLayerCount() > 0 && m_refineUV.GetTriangleCount() > 0;
    ChangeBuilder builder(*m_pSurface, pChange, bUVChanged);
    builder.Remove(nullptr, &m_RemovedTriangles);

    IDMap cutToM, cutTrisToM;
    InsertPiece(builder.m_M, builder.m_MUV, m_refineMesh, bUVChanged ? &m_refineUV : nullptr, cutToM, cutTrisToM,
                nullptr);
    for (unsigned b : m_RegionBorderVertices) {
        // The border vertex passes through three maps: surface to region, region to cut piece, cut
        // piece to M. For instance surface vertex 40 may be region vertex 7, vertex 3 of the piece
        // and some vertex m of M, and m is then welded to 40. A vertex that went with the
        // discarded half has no image and is skipped.
        const unsigned s = SliceImage(m_SliceVertexMap, m_RegionVertexMap.GetNew(b));
        if (s != IDMap::InvalidID) {
            builder.Weld(cutToM.GetNew(s), b);
        }
    }
    AppendFillSurfaces(builder.m_M, cutToM, m_Loops, m_FillLoops, m_FillSurfaces, 0);
    builder.Insert();
    DebugPrintf("[MeshPlaneCut::GetChange] time was %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

// Works like the one-sided variant, but the piece is the moved band. Its vertex map leads from the
// surface directly to the cut mesh, so no region map is involved.
bool MeshPlaneCut::GetChange_RefineAttach(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged)
{
    const auto start = std::chrono::steady_clock::now();
    bUVChanged = m_pSurface->GetUVLayerCount() > 0 && m_refineUV.GetTriangleCount() > 0;
    ChangeBuilder builder(*m_pSurface, pChange, bUVChanged);
    builder.Remove(nullptr, &m_RemovedTriangles);

    IDMap cutToM, cutTrisToM;
    InsertPiece(builder.m_M, builder.m_MUV, m_refineMesh, bUVChanged ? &m_refineUV : nullptr, cutToM, cutTrisToM,
                nullptr);
    // The outer ring's front is untouched by the attach: it joins the band
    // back onto the rest of the surface.
    for (unsigned b : m_OuterRingFront) {
        const unsigned c = m_RefineVertexMap.GetNew(b);
        if (c != IDMap::InvalidID && m_refineMesh.IsVertex(c)) {
            builder.Weld(cutToM.GetNew(c), b);
        }
    }
    // The last two arguments keep the cap's groups out of m_NewGroups and, for fill types other
    // than fan and grid, put the whole cap into one group.
    AppendFillSurfaces(builder.m_M, cutToM, m_Loops, m_FillLoops, m_FillSurfaces, 0, false, true);
    builder.Insert();
    DebugPrintf("[MeshPlaneCut::GetChange] time was %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

// Replaces only the triangles that cross the plane, with a piece for each side; the triangles
// wholly on either side stay in the surface. When slicing groups, the two pieces are welded
// together again and the second side changes groups. Otherwise they stay apart and each gets caps.
bool MeshPlaneCut::GetChange_TwoSides(const std::shared_ptr<SurfaceChange>& pChange, bool& bUVChanged,
                                      bool bSliceGroups)
{
    const auto start = std::chrono::steady_clock::now();
    bUVChanged = m_pSurface->GetUVLayerCount() > 0 && m_refineUV.GetTriangleCount() > 0;
    ChangeBuilder builder(*m_pSurface, pChange, bUVChanged);
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    builder.Remove(&m_CrossingTriangles, nullptr);

    IDMap firstToM, firstTrisToM, secondToM, secondTrisToM;
    InsertPiece(builder.m_M, builder.m_MUV, m_refineMesh, bUVChanged ? &m_refineUV : nullptr, firstToM, firstTrisToM,
                nullptr);
    IDMap groupMap(IDMap::Sparse);
    if (bSliceGroups) {
        // The second side goes into new face groups, one per group it holds.
        std::set<unsigned> groups;
        for (auto it = m_SecondSideMesh.TrianglesBegin(); it != m_SecondSideMesh.TrianglesEnd(); ++it) {
            groups.insert(m_SecondSideMesh.GetTriangleGroup(*it));
        }
        for (auto it = m_BelowTriangles.begin(); it != m_BelowTriangles.end(); ++it) {
            // Remove has already edited the mesh, so an id in this list is checked before its
            // group is read.
            if (mesh.IsTriangle(*it)) {
                groups.insert(mesh.GetTriangleGroup(*it));
            }
        }
        groupMap.Initialize(0, 0);
        // The set holds a group once, so all triangles of one old group on the second side end up
        // in the same new group. Groups 2 and 5 lead to two allocations, however many triangles
        // carry them.
        for (unsigned g : groups) {
            groupMap.SetMapping(g, mesh.AllocateGroupID());
        }
    }
    InsertPiece(builder.m_M, builder.m_MUV, m_SecondSideMesh, bUVChanged ? &m_SecondSideUV : nullptr, secondToM,
                secondTrisToM, bSliceGroups ? &groupMap : nullptr);

    // A border vertex is welded to one piece. The first is tried before the second, so a vertex
    // with an image in both goes to the first.
    for (unsigned b : m_RegionBorderVertices) {
        const unsigned r = m_RegionVertexMap.GetNew(b);
        const unsigned s1 = SliceImage(m_SliceVertexMap, r);
        if (s1 != IDMap::InvalidID) {
            builder.Weld(firstToM.GetNew(s1), b);
            continue;
        }
        const unsigned s2 = SliceImage(m_SecondSideVertexMap, r);
        if (s2 != IDMap::InvalidID) {
            builder.Weld(secondToM.GetNew(s2), b);
        }
    }

    if (bSliceGroups) {
        // Weld the two halves back together along the cut.
        VFTriangleMesh& M = builder.m_M;
        EdgeWelder welder;
        welder.Initialize(&M);
        welder.SetOptions(true, 5);
        auto WeldCurves = [&](const std::vector<std::vector<unsigned>>& vFirst,
                              const std::vector<std::vector<unsigned>>& vSecond) {
            std::vector<std::vector<unsigned>> vSecondM;
            for (const auto& v : vSecond) {
                vSecondM.push_back(MapLoop(v, secondToM));
            }
            for (const auto& vCurve : vFirst) {
                if (vCurve.empty() || vSecondM.empty()) {
                    continue;
                }
                std::vector<unsigned> vFirstM = MapLoop(vCurve, firstToM);
                // The two lists need not be in the same order, so a partner is found by position:
                // the curve owning the vertex nearest to this start point. With squared distances
                // of 0 and 9 to two candidates, the first is taken.
                const Wm4::Vector3f p0 = M.GetVertexRef(vFirstM[0]);
                float fBest = FLT_MAX;
                size_t nBest = 0;
                for (size_t k = 0; k < vSecondM.size(); ++k) {
                    for (unsigned v : vSecondM[k]) {
                        // A mapped vertex can be missing, or gone after a weld made for an earlier
                        // curve.
                        if (!M.IsVertex(v)) {
                            continue;
                        }
                        const float d = (M.GetVertexRef(v) - p0).SquaredLength();
                        if (d < fBest) {
                            fBest = d;
                            nBest = k;
                        }
                    }
                }
                // Each side's curves run along that side's boundary winding,
                // so the two run opposite ways, as the welder wants them.
                welder.WeldEdgeSpans(vFirstM, vSecondM[nBest], false, false);
            }
        };
        // Closed curves are matched with closed ones and open with open, so a loop is never paired
        // with a span.
        WeldCurves(m_Loops, m_SecondSideLoops);
        WeldCurves(m_Spans, m_SecondSideSpans);

        // The rest of the removed side follows into the new groups.
        auto pGroupChange = std::make_shared<FaceGroupChange>();
        std::vector<GroupSide> vTargets;
        // Runs while the pieces are still in M. It therefore deals with the triangles left in the
        // surface, while the second piece received its new groups on insertion through the same
        // groupMap, so both agree on the ids.
        RemapGroupsBehindPlane(mesh, m_PlaneFrame, groupMap, pGroupChange, vTargets);
        std::set<int> listed;
        for (const GroupSide& g : vTargets) {
            m_NewGroups.emplace_back(g.nGroupID, 0);
            listed.insert(g.nGroupID);
        }
        // Groups that only the second piece carries are new as well.
        std::set<int> pieceGroups;
        for (auto it = m_SecondSideMesh.TrianglesBegin(); it != m_SecondSideMesh.TrianglesEnd(); ++it) {
            // The piece still carries its old group ids, so they are translated before being
            // compared with the listed ones.
            pieceGroups.insert(static_cast<int>(groupMap.GetNew(m_SecondSideMesh.GetTriangleGroup(*it))));
        }
        for (int g : pieceGroups) {
            if (listed.count(g) == 0) {
                m_NewGroups.emplace_back(g, 0);
            }
        }
        std::sort(m_NewGroups.begin(), m_NewGroups.end());
        // Applied and recorded ahead of Insert, so pChange holds the removal, the group change and
        // the addition in that order.
        pGroupChange->Apply(mesh, true);
        pChange->AddChange(pGroupChange);
    } else {
        // The last argument is stored beside the new group ids: 0 for caps on the first piece, 1
        // for caps on the second.
        AppendFillSurfaces(builder.m_M, firstToM, m_Loops, m_FillLoops, m_FillSurfaces, 0);
        AppendFillSurfaces(builder.m_M, secondToM, m_SecondSideLoops, m_SecondSideFillLoops, m_SecondSideFillSurfaces,
                           1);
    }
    builder.Insert();
    DebugPrintf("[MeshPlaneCut::GetChange] time was %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

// Gives the caps fresh group ids according to the fill type and puts them into M along the cut
// loops. The piece must already be in M, since cutToM leads from its loops to M. Without fill
// meshes nothing happens.
void MeshPlaneCut::AppendFillSurfaces(VFTriangleMesh& M, const IDMap& cutToM,
                                      const std::vector<std::vector<unsigned>>& vLoops,
                                      const std::vector<std::vector<unsigned>>& vFillLoops,
                                      std::vector<VFTriangleMesh>& vFills, int nSide, bool bRecordGroups,
                                      bool bSingleGroup)
{
    if (vFills.empty()) {
        return;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    // Joins a cap to M in one of two ways. By default its border vertices are placed on the cut's
    // vertices during insertion; with m_bWeldFills it goes in as a separate part whose border is
    // merged afterwards.
    auto InsertFill = [&](VFTriangleMesh& fill, const std::vector<size_t>& vLoopIndices) {
        IDMap placement(IDMap::Sparse);
        std::vector<unsigned> vJoined;
        for (size_t k : vLoopIndices) {
            // Loops are paired by position, so lists of different length cannot be matched and are
            // passed over. With cut loop {10, 11, 12} and cap loop {0, 1, 2}, cap vertex 0 goes to
            // the image of 10 in M, 1 to that of 11 and 2 to that of 12.
            if (k >= vFillLoops.size() || vFillLoops[k].size() != vLoops[k].size()) {
                continue;
            }
            for (size_t i = 0; i < vLoops[k].size(); ++i) {
                const unsigned m = cutToM.GetNew(vLoops[k][i]);
                if (m != IDMap::InvalidID && fill.IsVertex(vFillLoops[k][i])) {
                    placement.SetMapping(vFillLoops[k][i], m);
                    vJoined.push_back(m);
                }
            }
        }
        IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
        IDMap groups = IdentityMap();
        IDMap groups2 = IdentityMap();
        // The identity maps carry the cap's group ids over unchanged, which is why its groups have
        // to be final before this call.
        M.InsertMeshAtIDs(fill, vertexMap, &triangleMap, m_bWeldFills ? nullptr : &placement, &groups, &groups2,
                          false);
        if (m_bWeldFills) {
            EdgeWelder welder;
            welder.Initialize(&M);
            for (size_t k : vLoopIndices) {
                if (k >= vFillLoops.size() || vFillLoops[k].empty()) {
                    continue;
                }
                std::vector<unsigned> vCut = MapLoop(vLoops[k], cutToM);
                std::vector<unsigned> vFill = MapLoop(vFillLoops[k], vertexMap);
                // The cap's border is listed in the same order as the cut loop, while the welder
                // wants the two running opposite ways: {0, 1, 2} becomes {2, 1, 0}.
                std::reverse(vFill.begin(), vFill.end());
                // Merged, not joined: the cap's border lies exactly on the
                // cut's, and joining coincident edges would only add flat
                // triangles between them.
                const bool bOK = welder.WeldEdgeSpans(vCut, vFill, false, true);
                fcASSERT(bOK);
            }
        }
        // unique removes only neighbouring duplicates, hence the sort. A vertex shared by two
        // loops would otherwise be listed twice.
        std::sort(vJoined.begin(), vJoined.end());
        vJoined.erase(std::unique(vJoined.begin(), vJoined.end()), vJoined.end());
        // Welding can take vertices out of M, so the list is filtered before the normals along the
        // joint are estimated again.
        vJoined.erase(std::remove_if(vJoined.begin(), vJoined.end(), [&](unsigned v) { return !M.IsVertex(v); }),
                      vJoined.end());
        MeshUtils::EstimateNormals(M, vJoined, 1, false);
    };

    // A fan fill has one mesh per loop, so fill k is joined to loop k alone and gets a group of
    // its own. Empty fills are skipped before an id is allocated.
    if (m_nFillType == FillFan) {
        for (size_t k = 0; k < vLoops.size() && k < vFills.size(); ++k) {
            VFTriangleMesh& fill = vFills[k];
            if (fill.GetTriangleCount() == 0) {
                continue;
            }
            const unsigned g = mesh.AllocateGroupID();
            fill.SetAllTriangleGroups(g);
            if (bRecordGroups) {
                m_NewGroups.emplace_back(static_cast<int>(g), nSide);
            }
            InsertFill(fill, {k});
        }
        return;
    }
    // In the other fill types a single mesh, vFills[0], serves all the loops at once.
    std::vector<size_t> vAll;
    for (size_t k = 0; k < vLoops.size(); ++k) {
        vAll.push_back(k);
    }
    if (m_nFillType == FillGrid) {
        if (vFills.size() != 1) {
            (lgASSERT)("Src/libmeshtools/Operators/MeshPlaneCut", __LINE__, "vFillSurfaces.size() == 1");
        }
        VFTriangleMesh& fill = vFills[0];
        if (fill.GetTriangleCount() == 0) {
            return;
        }
        // One new group per group of the grid's regions.
        std::set<unsigned> groups;
        for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
            groups.insert(fill.GetTriangleGroup(*it));
        }
        std::map<unsigned, unsigned> newGroup;
        for (unsigned g : groups) {
            newGroup[g] = mesh.AllocateGroupID();
            if (bRecordGroups) {
                m_NewGroups.emplace_back(static_cast<int>(newGroup[g]), nSide);
            }
        }
        // The ids are gathered first so that groups are not changed during the iteration. Each
        // triangle is then remapped once from its own old group, so a new id that equals another
        // old one is not mapped again.
        std::vector<unsigned> vTris;
        for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
            vTris.push_back(*it);
        }
        for (unsigned tID : vTris) {
            fill.SetTriangleGroup(tID, newGroup[fill.GetTriangleGroup(tID)]);
        }
        InsertFill(fill, vAll);
        return;
    }
    VFTriangleMesh& fill = vFills[0];
    if (fill.GetTriangleCount() == 0) {
        return;
    }
    if (bSingleGroup) {
        const unsigned g = mesh.AllocateGroupID();
        fill.SetAllTriangleGroups(g);
        if (bRecordGroups) {
            m_NewGroups.emplace_back(static_cast<int>(g), nSide);
        }
        InsertFill(fill, vAll);
        return;
    }
    // One new group per edge-connected piece of the cap.
    std::vector<int> vComponent(fill.GetMaxTriangleID(), -1);
    for (auto it = fill.TrianglesBegin(); it != fill.TrianglesEnd(); ++it) {
        if (vComponent[*it] >= 0) {
            continue;
        }
        // Reached once per connected piece, because the loop below marks everything linked to this
        // triangle. If triangles 0 and 1 share an edge and 2 stands alone, 0 and 2 start pieces
        // and two groups result.
        const unsigned g = mesh.AllocateGroupID();
        if (bRecordGroups) {
            m_NewGroups.emplace_back(static_cast<int>(g), nSide);
        }
        std::vector<unsigned> vStack{*it};
        vComponent[*it] = static_cast<int>(g);
        while (!vStack.empty()) {
            const unsigned t = vStack.back();
            vStack.pop_back();
            fill.SetTriangleGroup(t, g);
            unsigned nNbrs[3];
            fill.GetTriNeighbourTris(t, nNbrs);
            for (unsigned n : nNbrs) {
                // A border edge has no neighbour. Marking a triangle when it is pushed, not when
                // it is popped, keeps it from entering the stack twice.
                if (n != IMesh::InvalidID && vComponent[n] < 0) {
                    vComponent[n] = static_cast<int>(g);
                    vStack.push_back(n);
                }
            }
        }
    }
    InsertFill(fill, vAll);
}

}  // namespace xgm
