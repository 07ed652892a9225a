/*
 * Builds and queries a graph over the triangle groups of a surface's mesh: faces are groups of
 * triangles, edges are the curves of mesh edges between two groups, and vertices are mesh vertices
 * where curves must end. Vertices have to be added before edges, because tracing a curve stops at
 * the ones known by then. The Add calls number an element, fill it from the mesh and file it both
 * by its own id and by group or mesh vertex; the Remove calls take it out of both. The surface is
 * held weakly, so calls that need the mesh give an empty result once it is gone. Elements are
 * snapshots: later mesh edits do not reach them.
 */
#include "mesh/surface/PatchTopology.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "base/BinarySerializer.h"
#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/detail/PointBounds.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace xgm {

namespace {

// One marker for a missing triangle, mesh edge, vertex or group.
const uint32_t kInvalid = IMesh::InvalidID;
const char kTag[] = "PatchTopology 1.0";

// An inside-out box: the first point grown into it sets both Min and Max, and until then it
// touches no box of ordinary size.
Wm4::AxisAlignedBox3f EmptyBox()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

bool BoxesTouch(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    for (int i = 0; i < 3; ++i) {
        if (a.Min[i] > b.Max[i] || b.Min[i] > a.Max[i]) {
            return false;
        }
    }
    return true;
}

bool BoxContains(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& v)
{
    for (int i = 0; i < 3; ++i) {
        if (v[i] < box.Min[i] || v[i] > box.Max[i]) {
            return false;
        }
    }
    return true;
}

// Puts the smaller id first, so pairs compare equal whichever way they were met: (7, 3) and (3, 7)
// both become (3, 7). Used for mesh vertices and for groups.
std::pair<uint32_t, uint32_t> OrderedPair(uint32_t a, uint32_t b)
{
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
}

bool PairHolds(const std::pair<uint32_t, uint32_t>& p, uint32_t v)
{
    return p.first == v || p.second == v;
}

// Finds an element by id in one of the id-ordered sets.
template <class T, class Set>
std::shared_ptr<T> FindByID(const Set& elements, uint32_t nID)
{
    // The sets compare elements by nID, so the search needs a probe element carrying the id. For
    // the same reason an element's nID must not change while it is in a set.
    auto pKey = std::make_shared<T>();
    pKey->nID = nID;
    auto found = elements.find(pKey);
    return found == elements.end() ? std::shared_ptr<T>() : *found;
}

}  // namespace

// ---- Elements -------------------------------------------------------------------------

TFace::TFace() : nID(kInvalid), nGroupID(kInvalid), tSeed(kInvalid), Bounds(EmptyBox()) {}

TEdge::TEdge()
    : nID(kInvalid),
      eSeed(kInvalid),
      vSeedVertices(kInvalid, kInvalid),
      vGroups(kInvalid, kInvalid),
      bClosed(false),
      Bounds(EmptyBox())
{
}

// Appends the curve's points in walking order. The stored pairs are sorted by id and carry no
// direction, so it is recovered from the vertex that neighbouring pairs share. The pairs (2, 5),
// (5, 9), (4, 9) give the vertices 2, 5, 9, 4: m pairs make m + 1 points. A closed curve therefore
// ends with its first point again.
void TEdge::GetPolyline(const VFTriangleMesh& mesh, std::vector<Wm4::Vector3f>& vPoints) const
{
    const size_t m = vEdgeVertices.size();
    if (m == 0) {
        return;
    }
    std::vector<uint32_t> vIDs;
    if (m == 1) {
        vIDs.push_back(vEdgeVertices[0].first);
        vIDs.push_back(vEdgeVertices[0].second);
    } else {
        // Each pair except the last gives the end that it does not share with the next pair.
        for (size_t i = 0; i + 1 < m; ++i) {
            const uint32_t vShared = GetSharedVertex(vEdgeVertices[i], vEdgeVertices[i + 1]);
            if (vShared == kInvalid) {
                vIDs.push_back(kInvalid);
            } else {
                vIDs.push_back(vShared == vEdgeVertices[i].first ? vEdgeVertices[i].second : vEdgeVertices[i].first);
            }
        }
        // The last pair has no successor, so it gives both ends: first the one shared with the
        // pair before it, then the far one.
        const uint32_t vLastShared = GetSharedVertex(vEdgeVertices[m - 2], vEdgeVertices[m - 1]);
        vIDs.push_back(vLastShared);
        if (vLastShared == kInvalid) {
            vIDs.push_back(kInvalid);
        } else {
            vIDs.push_back(vLastShared == vEdgeVertices[m - 1].first ? vEdgeVertices[m - 1].second
                                                                     : vEdgeVertices[m - 1].first);
        }
    }
    // A list whose consecutive pairs share no vertex names no vertex at the
    // break; positions are only read for live vertices.
    for (uint32_t vID : vIDs) {
        if (vID != kInvalid && mesh.IsVertex(vID)) {
            vPoints.push_back(mesh.GetVertexRef(vID));
        }
    }
}

SameGroupValidityFunction::~SameGroupValidityFunction() = default;

bool SameGroupValidityFunction::IsValid(const unsigned& tA, const unsigned& tB)
{
    return m_pMesh->GetTriangleGroup(tA) == m_pMesh->GetTriangleGroup(tB);
}

// The groups on both sides of a mesh edge, smaller first, as in TEdge::vGroups. A boundary edge
// gives two kInvalid even though it has one triangle; an edge inside group 4 gives (4, 4).
std::pair<uint32_t, uint32_t> GetEdgeGroupPair(const VFTriangleMesh& mesh, uint32_t edgeID)
{
    lgASSERT(!mesh.IsNonManifold(edgeID));
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(edgeID, nVerts, nTris);
    if (nTris[0] == kInvalid || nTris[1] == kInvalid) {
        return std::make_pair(kInvalid, kInvalid);
    }
    return OrderedPair(mesh.GetTriangleGroup(nTris[0]), mesh.GetTriangleGroup(nTris[1]));
}

// The order of the two groups does not matter. A boundary edge separates nothing, so curves never
// run along the rim of the mesh.
bool EdgeSeparatesGroups(const VFTriangleMesh& mesh, uint32_t edgeID, uint32_t nGroupA, uint32_t nGroupB)
{
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(edgeID, nVerts, nTris);
    if (nTris[0] == kInvalid || nTris[1] == kInvalid) {
        return false;
    }
    const uint32_t g0 = mesh.GetTriangleGroup(nTris[0]);
    const uint32_t g1 = mesh.GetTriangleGroup(nTris[1]);
    return (g0 == nGroupA && g1 == nGroupB) || (g0 == nGroupB && g1 == nGroupA);
}

// For two equal pairs both vertices are shared and p.first is returned.
uint32_t GetSharedVertex(const std::pair<uint32_t, uint32_t>& p, const std::pair<uint32_t, uint32_t>& q)
{
    if (PairHolds(q, p.first)) {
        return p.first;
    }
    if (PairHolds(q, p.second)) {
        return p.second;
    }
    return kInvalid;
}

// ---- The graph ----------------------------------------------------------------------------

PatchTopology::PatchTopology(const std::shared_ptr<GSurface>& pSurface)
    : m_pSurface(pSurface),
      m_nNextFaceID(0),
      m_nNextEdgeID(0),
      m_nNextVertexID(0)
{
    Clear();
}

PatchTopology::~PatchTopology() = default;

// Numbering starts again at 0, so an element that a caller still holds from before can have the
// same id as a new one.
void PatchTopology::Clear()
{
    m_nNextFaceID = 0;
    m_nNextEdgeID = 0;
    m_nNextVertexID = 0;
    m_Faces.clear();
    m_GroupToFaceMap.clear();
    m_Edges.clear();
    m_GroupToEdgesMap.clear();
    m_Vertices.clear();
    m_VertexMap.clear();
}

void PatchTopology::FillFace(const VFTriangleMesh& mesh, TFace& face, uint32_t tSeed,
                             const std::vector<uint32_t>* pTriangles)
{
    face.tSeed = tSeed;
    // A given list is taken as it is, without checking groups or connection to the seed; dead ids
    // stay in it and are left out only for the bounds.
    if (pTriangles != nullptr) {
        face.vTriangles = *pTriangles;
    } else {
        face.vTriangles.clear();
        // A dead seed leaves the list empty.
        if (mesh.IsTriangle(tSeed)) {
            // Depth-first over edge neighbours of the seed's group, in the
            // order of MeshIndexUtil::FindConnectedTriangles; the marks live in
            // a bit set of the flood's own instead of a mesh flag bit, whose
            // clearing would cost a pass over every triangle record per patch.
            const uint32_t nGroup = mesh.GetTriangleGroup(tSeed);
            BitSet marked(mesh.GetMaxTriangleID());
            marked.Set(tSeed);
            face.vTriangles.push_back(tSeed);
            std::vector<uint32_t> vStack(1, tSeed);
            while (!vStack.empty()) {
                const uint32_t x = vStack.back();
                vStack.pop_back();
                unsigned nNbrs[3];
                mesh.GetTriNeighbourTris(x, nNbrs);
                for (unsigned n : nNbrs) {
                    // A triangle side on the boundary has no neighbour, and the size test keeps
                    // Get and Set within the bits.
                    if (n == kInvalid || n >= marked.size()) {
                        continue;
                    }
                    if (!marked.Get(n) && mesh.GetTriangleGroup(n) == nGroup) {
                        face.vTriangles.push_back(n);
                        vStack.push_back(n);
                    }
                    // Marked after the test, since marking first would make it fail for every
                    // neighbour. Triangles of other groups are marked too, which spares testing
                    // them again from another side.
                    marked.Set(n);
                }
            }
        }
    }
    std::vector<uint32_t> vLive;
    for (uint32_t tID : face.vTriangles) {
        if (mesh.IsTriangle(tID)) {
            vLive.push_back(tID);
        }
    }
    MeshUtils::GetTrianglesBounds(mesh, vLive, face.Bounds);
}

// Without a triangle list the face covers the part of the seed's group that is connected to the
// seed. A dead seed still yields a face with an id, but one that has no group and cannot be found
// by group.
std::shared_ptr<TFace> PatchTopology::AddFace(uint32_t tSeed, const std::vector<uint32_t>* pTriangles)
{
    std::shared_ptr<GSurface> pSurface = m_pSurface.lock();
    if (!pSurface || pSurface->GetMesh() == nullptr) {
        return std::shared_ptr<TFace>();
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    lgASSERT(mesh.IsTriangle(tSeed));
    const bool bSeedIsTriangle = mesh.IsTriangle(tSeed);

    auto pFace = std::make_shared<TFace>();
    // Set before the insert below, because m_Faces is ordered by it.
    pFace->nID = m_nNextFaceID++;
    if (bSeedIsTriangle) {
        const uint32_t groupID = mesh.GetTriangleGroup(tSeed);
        // The map has one face per group; another face for the same group would take over the
        // entry.
        lgASSERT(m_GroupToFaceMap.find(groupID) == m_GroupToFaceMap.end());
        pFace->nGroupID = groupID;
    }
    FillFace(mesh, *pFace, tSeed, pTriangles);
    m_Faces.insert(pFace);
    if (bSeedIsTriangle) {
        m_GroupToFaceMap[pFace->nGroupID] = pFace;
    }
    return pFace;
}

// Refills seed, triangles and bounds in place. The id and the group stay, so the face keeps its
// position in m_Faces and in the group map; the new seed should therefore lie in the face's own
// group.
void PatchTopology::InitializeFace(const std::shared_ptr<TFace>& pFace, uint32_t tSeed,
                                   const std::vector<uint32_t>* pTriangles)
{
    std::shared_ptr<GSurface> pSurface = m_pSurface.lock();
    if (!pFace || !pSurface || pSurface->GetMesh() == nullptr) {
        return;
    }
    FillFace(*pSurface->GetMesh(), *pFace, tSeed, pTriangles);
}

// Marks a mesh vertex as an end for curves. Edges added earlier are not traced again, so they may
// run through it.
std::shared_ptr<TVertex> PatchTopology::AddVertex(uint32_t vID)
{
    std::shared_ptr<GSurface> pSurface = m_pSurface.lock();
    if (!pSurface || pSurface->GetMesh() == nullptr) {
        return std::shared_ptr<TVertex>();
    }
    const VFTriangleMesh& mesh = *pSurface->GetMesh();
    const bool bLive = mesh.IsVertex(vID);
    // The text names the surface's mesh the way the surface's callers think of it.
    lgASSERT_AS(bLive, "m_pSurface.lock()->Mesh().IsVertex(vID)");
    lgASSERT(! IsVertex(vID));

    auto pVertex = std::make_shared<TVertex>();
    pVertex->nID = m_nNextVertexID++;
    pVertex->vID = vID;
    if (bLive) {
        pVertex->Position = mesh.GetVertexRef(vID);
    }
    m_Vertices.insert(pVertex);
    m_VertexMap[vID] = pVertex;
    return pVertex;
}

// Traces the whole curve that the seed lies on. Nothing here checks whether an edge already covers
// the seed, so two seeds on one curve make two elements; FindEdgeForMeshEdge tells beforehand.
std::shared_ptr<TEdge> PatchTopology::AddEdge(uint32_t eSeed)
{
    std::shared_ptr<GSurface> pSurface = m_pSurface.lock();
    if (!pSurface || pSurface->GetMesh() == nullptr) {
        return std::shared_ptr<TEdge>();
    }
    auto pEdge = std::make_shared<TEdge>();
    pEdge->nID = m_nNextEdgeID++;
    TraceEdge(*pSurface->GetMesh(), *pEdge, eSeed);
    m_Edges.insert(pEdge);
    // An edge without two groups (a dead or boundary seed) is not filed.
    if (pEdge->vGroups.first != kInvalid && pEdge->vGroups.second != kInvalid) {
        // Filed under both groups, so a search may start from either one.
        m_GroupToEdgesMap[pEdge->vGroups.first].insert(pEdge->nID);
        m_GroupToEdgesMap[pEdge->vGroups.second].insert(pEdge->nID);
    }
    return pEdge;
}

bool PatchTopology::IsCurveEnd(const VFTriangleMesh& mesh, uint32_t vID, uint32_t nGroupA, uint32_t nGroupB) const
{
    if (IsVertex(vID)) {
        return true;
    }
    // Where the two groups meet in a cross (more than two border edges of the
    // pair at the vertex), no walk can tell which way the curve goes on.
    std::vector<unsigned> vRing;
    mesh.GetVertexOneRing(vID, vRing, false);
    // A curve passing through has two border edges at a vertex, so the third one decides and the
    // count stops there. A vertex with a single border edge is not reported as an end; the walk
    // stops there because it finds no way on.
    int nBorderEdges = 0;
    for (unsigned w : vRing) {
        const uint32_t e = mesh.FindEdge(vID, w);
        if (e != kInvalid && EdgeSeparatesGroups(mesh, e, nGroupA, nGroupB) && ++nBorderEdges > 2) {
            return true;
        }
    }
    return false;
}

// Grows the curve from the seed edge in both directions while the mesh edges separate the same two
// groups. Afterwards vEdgeVertices holds the pairs in walking order, MeshEdges the same edges as a
// set for lookup, and Bounds the box around them.
void PatchTopology::TraceEdge(const VFTriangleMesh& mesh, TEdge& edge, uint32_t eSeed) const
{
    lgASSERT(mesh.IsEdge(eSeed));
    const bool bSeedIsEdge = mesh.IsEdge(eSeed);
    edge.eSeed = eSeed;
    // A dead seed leaves the edge without vertices or groups.
    if (!bSeedIsEdge) {
        return;
    }
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(eSeed, nVerts, nTris);
    const uint32_t u0 = nVerts[0];
    const uint32_t u1 = nVerts[1];
    edge.vSeedVertices = OrderedPair(u0, u1);
    if (nTris[0] != kInvalid && nTris[1] != kInvalid) {
        edge.vGroups = OrderedPair(mesh.GetTriangleGroup(nTris[0]), mesh.GetTriangleGroup(nTris[1]));
    }
    TEdge* pEdge = &edge;
    // The seed must lie between two different groups. A seed inside one group fails this, and so
    // does a boundary seed, whose groups are both still kInvalid.
    lgASSERT(pEdge->vGroups.first != pEdge->vGroups.second);
    const uint32_t gA = edge.vGroups.first;
    const uint32_t gB = edge.vGroups.second;

    edge.vEdgeVertices.clear();
    edge.MeshEdges.clear();
    edge.bClosed = false;

    // Directions (next vertex, its edge, the seed end it leaves from).
    struct Direction
    {
        uint32_t w;
        uint32_t k;
        uint32_t from;
    };
    std::vector<Direction> vCurveNbrs;
    std::vector<unsigned> vRing;
    const uint32_t vEnds[2] = {u0, u1};
    for (int nEnd = 0; nEnd < 2; ++nEnd) {
        const uint32_t u = vEnds[nEnd];
        // A seed end that is not a curve end has at most two border edges of the pair, one of them
        // the seed itself. So each end gives at most one direction, which is what the assertions
        // below count.
        if (!IsCurveEnd(mesh, u, gA, gB)) {
            vRing.clear();
            mesh.GetVertexOneRing(u, vRing, false);
            for (unsigned w : vRing) {
                const uint32_t k = mesh.FindEdge(u, w);
                if (k != kInvalid && k != eSeed && EdgeSeparatesGroups(mesh, k, gA, gB)) {
                    vCurveNbrs.push_back(Direction{w, k, u});
                }
            }
        }
        if (nEnd == 0) {
            lgASSERT(vCurveNbrs.size() <= 1);
        } else {
            lgASSERT(vCurveNbrs.size() <= 2);
        }
    }

    // The seed goes in first: during the first walk it is the front pair, by which a return to the
    // start is recognised.
    edge.vEdgeVertices.push_back(edge.vSeedVertices);
    edge.MeshEdges.insert(eSeed);

    for (const Direction& dir : vCurveNbrs) {
        // A branch already walked (more than one direction per end) adds nothing.
        if (edge.MeshEdges.count(dir.k) != 0) {
            continue;
        }
        edge.vEdgeVertices.push_back(OrderedPair(dir.from, dir.w));
        edge.MeshEdges.insert(dir.k);

        // A curve ends at the first patch vertex or crossing it reaches, also
        // when that is the direction's first vertex: a walk that stepped past
        // it would take in the next curve's edges, and where the walk starts
        // would decide which curve owns them.
        bool bClosedNow = false;
        uint32_t c = dir.w;
        uint32_t p = dir.k;
        while (!IsCurveEnd(mesh, c, gA, gB)) {
            bool bStepped = false;
            vRing.clear();
            mesh.GetVertexOneRing(c, vRing, false);
            for (unsigned x : vRing) {
                const uint32_t e = mesh.FindEdge(c, x);
                // Skipping p, the edge the walk arrived by, keeps it from turning back.
                if (e == kInvalid || e == p || !EdgeSeparatesGroups(mesh, e, gA, gB)) {
                    continue;
                }
                const std::pair<uint32_t, uint32_t> pair = OrderedPair(c, x);
                // On a loop 1-2-3-4 with seed (1, 2), the first walk leaves from 1 and adds (1,
                // 4), (3, 4) and (2, 3); from 2 it meets (1, 2) again and closes. The closing pair
                // is not added a second time. If 3 were a patch vertex, both walks would stop
                // there and the edge would stay open, although its two ends are the same vertex.
                if (pair == edge.vEdgeVertices.front()) {
                    bClosedNow = true;
                    break;
                }
                // A cycle of curve edges that holds neither the first pair nor
                // a patch vertex would otherwise be walked forever: an edge
                // already on the curve ends the walk.
                if (edge.MeshEdges.count(e) != 0) {
                    break;
                }
                edge.vEdgeVertices.push_back(pair);
                edge.MeshEdges.insert(e);
                c = x;
                p = e;
                bStepped = true;
                break;
            }
            // No further border edge leaves this vertex, as where the curve runs into the mesh
            // boundary.
            if (!bStepped) {
                break;
            }
        }

        // Turning the list round puts the seed last, so the second walk continues from its other
        // end. With a1, a2 from the first walk and b1, b2 from the second, the list goes from
        // seed, a1, a2 to a2, a1, seed, then a2, a1, seed, b1, b2, and is finally reversed once
        // more.
        std::reverse(edge.vEdgeVertices.begin(), edge.vEdgeVertices.end());
        // A closed walk has already come round to the seed's other end, so the second direction
        // has nothing to add.
        if (bClosedNow) {
            edge.bClosed = true;
            break;
        }
    }

    edge.Bounds = EmptyBox();
    for (const auto& pair : edge.vEdgeVertices) {
        detail::Grow<3>(edge.Bounds, mesh.GetVertexRef(pair.first));
        detail::Grow<3>(edge.Bounds, mesh.GetVertexRef(pair.second));
    }
}

std::shared_ptr<TFace> PatchTopology::FindFace(uint32_t nID) const
{
    return FindByID<TFace>(m_Faces, nID);
}

std::shared_ptr<TEdge> PatchTopology::FindEdge(uint32_t nID) const
{
    return FindByID<TEdge>(m_Edges, nID);
}

// Takes the element's own id; FindVertexForMeshVertex takes the id of the mesh vertex.
std::shared_ptr<TVertex> PatchTopology::FindVertex(uint32_t nID) const
{
    return FindByID<TVertex>(m_Vertices, nID);
}

std::shared_ptr<TFace> PatchTopology::FindFaceForGroup(uint32_t nGroupID) const
{
    auto found = m_GroupToFaceMap.find(nGroupID);
    return found == m_GroupToFaceMap.end() ? std::shared_ptr<TFace>() : found->second;
}

std::shared_ptr<TVertex> PatchTopology::FindVertexForMeshVertex(uint32_t vID) const
{
    auto found = m_VertexMap.find(vID);
    return found == m_VertexMap.end() ? std::shared_ptr<TVertex>() : found->second;
}

// Two groups can meet along several separate curves, so the group pair alone is not enough: the
// mesh edge picks the curve that contains it.
std::shared_ptr<TEdge> PatchTopology::FindEdge(uint32_t nGroupA, uint32_t nGroupB, uint32_t eMeshEdge) const
{
    if (nGroupA == kInvalid || nGroupB == kInvalid || eMeshEdge == kInvalid) {
        return std::shared_ptr<TEdge>();
    }
    const std::pair<uint32_t, uint32_t> groups = OrderedPair(nGroupA, nGroupB);
    auto found = m_GroupToEdgesMap.find(nGroupA);
    if (found == m_GroupToEdgesMap.end()) {
        return std::shared_ptr<TEdge>();
    }
    for (uint32_t nEdgeID : found->second) {
        std::shared_ptr<TEdge> pEdge = FindEdge(nEdgeID);
        // The set found under one group also lists its curves with other neighbours, hence the
        // comparison of the whole pair.
        if (pEdge && pEdge->vGroups == groups && pEdge->MeshEdges.count(eMeshEdge) != 0) {
            return pEdge;
        }
    }
    return std::shared_ptr<TEdge>();
}

std::shared_ptr<TEdge> PatchTopology::FindEdgeForMeshEdge(uint32_t eMeshEdge) const
{
    std::shared_ptr<GSurface> pSurface = m_pSurface.lock();
    if (!pSurface || pSurface->GetMesh() == nullptr || !pSurface->GetMesh()->IsEdge(eMeshEdge)) {
        return std::shared_ptr<TEdge>();
    }
    // The groups are read from the mesh as it is now, but compared with those stored when the
    // curve was traced. After a regrouping the edge may not be found until it is rebuilt.
    const std::pair<uint32_t, uint32_t> groups = GetEdgeGroupPair(*pSurface->GetMesh(), eMeshEdge);
    return FindEdge(groups.first, groups.second, eMeshEdge);
}

// Appends without clearing, and the result looks at the whole vector, so pass an empty one to
// learn whether this pair has edges.
bool PatchTopology::FindEdges(uint32_t nGroupA, uint32_t nGroupB, std::vector<std::shared_ptr<TEdge>>& vEdges) const
{
    auto found = m_GroupToEdgesMap.find(nGroupA);
    if (found == m_GroupToEdgesMap.end()) {
        return false;
    }
    const std::pair<uint32_t, uint32_t> groups = OrderedPair(nGroupA, nGroupB);
    for (uint32_t nEdgeID : found->second) {
        std::shared_ptr<TEdge> pEdge = FindEdge(nEdgeID);
        if (pEdge && pEdge->vGroups == groups) {
            vEdges.push_back(pEdge);
        }
    }
    return !vEdges.empty();
}

// Scans all elements and appends the hits. Vertices are tested by position, but edges and faces
// only by their boxes, so a reported curve or patch may still miss the query box. As the result
// covers everything in the lists, start with empty ones.
bool PatchTopology::FindWithinBounds(const Wm4::AxisAlignedBox3f& box, BoundsQueryResult& result) const
{
    for (const auto& pVertex : m_Vertices) {
        if (BoxContains(box, pVertex->Position)) {
            result.vVertices.push_back(pVertex);
        }
    }
    for (const auto& pEdge : m_Edges) {
        if (BoxesTouch(pEdge->Bounds, box)) {
            result.vEdges.push_back(pEdge);
        }
    }
    for (const auto& pFace : m_Faces) {
        if (BoxesTouch(pFace->Bounds, box)) {
            result.vFaces.push_back(pFace);
        }
    }
    return !result.vVertices.empty() || !result.vEdges.empty() || !result.vFaces.empty();
}

void PatchTopology::GetAllElements(BoundsQueryResult& result) const
{
    result.vVertices.insert(result.vVertices.end(), m_Vertices.begin(), m_Vertices.end());
    result.vEdges.insert(result.vEdges.end(), m_Edges.begin(), m_Edges.end());
    result.vFaces.insert(result.vFaces.end(), m_Faces.begin(), m_Faces.end());
}

// Returns a copy, so a caller can go through it while calling RemoveEdge, which changes the stored
// set.
std::set<uint32_t> PatchTopology::GetGroupEdgeIDs(uint32_t nGroupID) const
{
    auto found = m_GroupToEdgesMap.find(nGroupID);
    return found == m_GroupToEdgesMap.end() ? std::set<uint32_t>() : found->second;
}

bool PatchTopology::RemoveFace(uint32_t nID)
{
    std::shared_ptr<TFace> pFace = FindFace(nID);
    if (!pFace) {
        return false;
    }
    auto found = m_GroupToFaceMap.find(pFace->nGroupID);
    // Erased only when the entry names this very face, because a later face of the same group may
    // have replaced it.
    if (found != m_GroupToFaceMap.end() && found->second == pFace) {
        m_GroupToFaceMap.erase(found);
    }
    m_Faces.erase(pFace);
    return true;
}

bool PatchTopology::RemoveEdge(uint32_t nID)
{
    std::shared_ptr<TEdge> pEdge = FindEdge(nID);
    if (!pEdge) {
        return false;
    }
    for (uint32_t nGroup : {pEdge->vGroups.first, pEdge->vGroups.second}) {
        auto found = m_GroupToEdgesMap.find(nGroup);
        if (found != m_GroupToEdgesMap.end()) {
            found->second.erase(nID);
            // A group's entry goes with its last edge, so no empty sets stay behind in the map.
            if (found->second.empty()) {
                m_GroupToEdgesMap.erase(found);
            }
        }
    }
    m_Edges.erase(pEdge);
    return true;
}

bool PatchTopology::RemoveVertex(uint32_t nID)
{
    std::shared_ptr<TVertex> pVertex = FindVertex(nID);
    if (!pVertex) {
        return false;
    }
    auto found = m_VertexMap.find(pVertex->vID);
    // As with faces, an entry that now names another element for the same mesh vertex is left
    // alone.
    if (found != m_VertexMap.end() && found->second == pVertex) {
        m_VertexMap.erase(found);
    }
    m_Vertices.erase(pVertex);
    return true;
}

bool PatchTopology::Store(BinarySerializer& s) const
{
    // Nothing of the graph itself is stored: the builder recreates it.
    lgASSERT(false);
    bool bOK = s.WriteString(kTag);
    // The write stands to the left of bOK, so it runs even after the tag failed, while the failure
    // is still returned.
    bOK = s.WriteInt(static_cast<int32_t>(m_Faces.size())) && bOK;
    return bOK;
}

bool PatchTopology::Restore(BinarySerializer& s)
{
    lgASSERT(false);
    const char* pString = nullptr;
    uint32_t nLength = 0;
    if (!s.ReadString(pString, nLength)) {
        return false;
    }
    // The stored length counts the terminating zero: 18 for the 17 characters of the tag.
    // Comparing the lengths first keeps memcmp within the string that was read.
    if (nLength != sizeof(kTag) || pString == nullptr || std::memcmp(pString, kTag, sizeof(kTag)) != 0) {
        return false;
    }
    int32_t nCount = 0;
    // The face count is read only to move past it; the graph is left as it was.
    return s.ReadInt(nCount);
}

}  // namespace xgm
