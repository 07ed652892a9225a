// The pattern generator's graph sources: one per pattern type, each filling a
// new graph from the input surface, the projection target, the pattern frame
// and the settings. A source that is cancelled leaves its partial graph
// invalid; one that finds nothing leaves an empty graph.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "Operators/MakePattern.h"
#include "base/SpatialGraph.h"
#include "geometry/Frame3.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshPointSampler.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Delaunay3.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using NodeHandle = SpatialGraph::NodeHandle;

// Mesh and octree data are in float while graph nodes are in double, so this and its counterpart
// below mark each crossing between the two. Going this way rounds the coordinates.
V3f PatternToFloat(const V3d& v)
{
    return V3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

V3d PatternToDouble(const V3f& v)
{
    return V3d(v.X(), v.Y(), v.Z());
}

// The target's nearest point; the point itself when the target finds none.
V3f PatternProjectOnto(ISpatialTargetQuery& target, const V3f& p)
{
    V3f vNearest = p;
    if (!target.FindNearestPoint(p, vNearest, nullptr, 0.0f)) {
        return p;
    }
    return vNearest;
}

// The frame at the origin whose Z axis is n, its X and Y from the
// perpendicular vectors of n, turned by R.
Frame3f MakeRotatedPatternFrame(const V3f& vOrigin, const V3f& n, const Wm4::Matrix3f& R)
{
    V3f u, w;
    // The perpendicular vectors are derived from n alone, so where X and Y point around n is
    // decided by ComputePerpVectors. The turn by R comes afterwards and acts on the finished
    // frame.
    ComputePerpVectors(n, u, w, true);
    Frame3f frame(vOrigin, u, w, n);
    frame.Rotate(R, true);
    return frame;
}

}  // namespace

// ---- Segment tests -------------------------------------------------------------

bool MakePattern::IsSegmentSteep(const V3d& a, const V3d& b, double dAngle)
{
    // Sorting the ends by height makes d.Y() non-negative, so the angle below falls between 0 and
    // 90 degrees and swapping a and b cannot change the answer.
    const V3d& vLow = a.Y() <= b.Y() ? a : b;
    const V3d& vHigh = a.Y() <= b.Y() ? b : a;
    V3d d = vHigh - vLow;
    const double dLength = d.Length();
    // A segment this short has no usable direction, and dividing by its length could produce
    // infinities or NaN. It counts as not steep.
    if (dLength < 1e-6) {
        return false;
    }
    d /= dLength;
    // Rounding in the normalisation can push the component slightly past 1, where acos returns
    // NaN. The clamp prevents that.
    const double dCos = std::max(-1.0, std::min(1.0, d.Y()));
    const double dDegrees = std::acos(dCos) * 180.0 / 3.14159265358979323846;
    return 90.0 - dAngle > dDegrees;
}

// Samples the segment at nine even steps, from 0.1 to 0.9 of its length, and fails at the first
// sample outside. The ends are left out because callers may pass mesh vertices, which lie on the
// surface itself. On a segment 10 long the samples are 1 apart, so an excursion narrower than that
// can go unseen.
bool MakePattern::IsSegmentInside(const V3d& a, const V3d& b, GSurface& surface)
{
    IMeshOctree& octree = surface.GetOctree();
    for (int i = 1; i <= 9; ++i) {
        const V3d p = a + (i / 10.0) * (b - a);
        if (!octree.IsInside(PatternToFloat(p), 1, IMeshOctree::InsideByAxisCrossingBalance)) {
            return false;
        }
    }
    return true;
}

// Shortens a segment with one end outside so that it stops at the surface. True with both ends
// inside leaves a and b as they were; true with one end inside moves the outer end to the hit
// point. False means there is nothing to keep, and neither end has been changed.
bool MakePattern::ClipSegmentToSurface(V3d& a, V3d& b, GSurface& surface)
{
    IMeshOctree& octree = surface.GetOctree();
    const bool bA = octree.IsInside(PatternToFloat(a), 1, IMeshOctree::InsideByAxisCrossingBalance);
    const bool bB = octree.IsInside(PatternToFloat(b), 1, IMeshOctree::InsideByAxisCrossingBalance);
    if (bA && bB) {
        return true;
    }
    if (!bA && !bB) {
        return false;
    }
    // These are references to the caller's a and b, so the write to vTo at the end changes
    // whichever end lies outside. The ray has to start from the inside end for its hit to be where
    // the segment leaves the solid.
    V3d& vFrom = bA ? a : b;
    V3d& vTo = bA ? b : a;
    V3f vDirection = PatternToFloat(vTo - vFrom);
    // Normalize returns the former length. Two ends that coincide once rounded to float give no
    // direction to cast along, so the segment is rejected.
    if (vDirection.Normalize() <= 0.0f) {
        return false;
    }
    V3f vHit;
    unsigned tHit = 0;
    if (!octree.FindRayIntersection(PatternToFloat(vFrom), vDirection, vHit, tHit)) {
        return false;
    }
    vTo = PatternToDouble(vHit);
    return true;
}

// Thins the points by keeping every k-th one, in order and starting with the first. The limit sets
// the stride and is not an exact count: 2500 points with a limit of 1000 give k = 2 and keep 1250.
// A limit of 0 turns thinning off.
void MakePattern::DecimatePoints(std::vector<V3d>& vPoints, unsigned nLimit)
{
    if (nLimit == 0 || vPoints.size() < nLimit) {
        return;
    }
    // The early return guarantees at least nLimit points here, so k is 1 or more. A stride of 0
    // would divide by zero in the reserve and never advance the loop.
    const size_t k = vPoints.size() / nLimit;
    std::vector<V3d> vKept;
    vKept.reserve(vPoints.size() / k + 1);
    for (size_t i = 0; i < vPoints.size(); i += k) {
        vKept.push_back(vPoints[i]);
    }
    vPoints.swap(vKept);
}

// ---- Dispatch ------------------------------------------------------------------

void MakePattern::BuildGraphOfType(bool bPreview)
{
    switch (m_nPatternType) {
    case Edges: BuildGraph_Edges(); break;
    case DualEdges: BuildGraph_DualEdges(); break;
    case MeshDelaunayEdges: BuildGraph_MeshDelaunayEdges(); break;
    case MeshDelaunayDualEdges: BuildGraph_MeshDelaunayDualEdges(); break;
    case TiledTubes: BuildGraph_TiledTubes(); break;
    case TiledSpheres: BuildGraph_TiledSpheres(); break;
    case Lattice: BuildGraph_Lattice(); break;
    case RandomVolume: BuildGraph_RandomVolume(bPreview); break;
    case RandomSurface: BuildGraph_RandomSurface(bPreview); break;
    case FaceGroupBorders: BuildGraph_FaceGroupBorders(); break;
    case CustomSegments: BuildGraph_CustomSegments(); break;
    default: break;
    }
}

// ---- Mesh sources --------------------------------------------------------------

void MakePattern::BuildGraph_Edges()
{
    SpatialGraph& graph = *m_pGraph;
    // No surface counts as a finished result: the graph stays empty and is marked valid.
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    if (!m_pProjectionTarget) {
        // The table is indexed by vertex ID, so it is sized by the ID bound and not by the vertex
        // count. IDs the loop does not visit keep NodesEnd().
        std::vector<NodeHandle> vNodes(mesh.GetMaxVertexID(), graph.NodesEnd());
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            vNodes[*it] = graph.AddNode(PatternToDouble(mesh.GetVertexRef(*it)), 0, 1.0);
        }
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            unsigned nV[2], nT[2];
            mesh.GetEdge(*it, nV, nT);
            graph.AddEdge(vNodes[nV[0]], vNodes[nV[1]], 0);
        }
    } else {
        ISpatialTargetQuery& target = *m_pProjectionTarget;
        int nCount = 0;
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            // Cancellation is polled on every tenth edge, before that edge's projections begin.
            // Returning here skips the line that marks the graph valid.
            if (++nCount % 10 == 0 && IsCancelled()) {
                return;
            }
            unsigned nV[2], nT[2];
            mesh.GetEdge(*it, nV, nT);
            const V3f a = PatternProjectOnto(target, mesh.GetVertexRef(nV[0]));
            const V3f b = PatternProjectOnto(target, mesh.GetVertexRef(nV[1]));
            // The piece count is rounded down but is at least 1. With projected ends 10 apart and
            // spacing 3, n is 3 and t takes the values 1/3, 2/3 and 1; an edge shorter than the
            // spacing stays a single piece.
            const int n = std::max(1, static_cast<int>((b - a).Length() / m_fSpacing));
            // Each edge starts its own chain with a new node, even where another edge has already
            // added one for the same vertex.
            NodeHandle hPrevious = graph.AddNode(PatternToDouble(a), 0, 1.0);
            for (int j = 1; j <= n; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n);
                // Interpolation runs along the straight line between the projected ends, which can
                // leave the target where it curves, so each point is projected again.
                const V3f p = PatternProjectOnto(target, (1.0f - t) * a + t * b);
                const NodeHandle hNext = graph.AddNode(PatternToDouble(p), 0, 1.0);
                graph.AddEdge(hPrevious, hNext, 0);
                hPrevious = hNext;
            }
        }
    }
    graph.RemoveIsolatedNodes();
    m_bGraphValid = true;
}

// Links the centroids of triangles that share an edge. Without a projection target each pair gets
// one straight edge; with one, the centroids are projected and the link between them is split into
// pieces that follow the target.
void MakePattern::BuildGraph_DualEdges()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const auto centroid = [&](unsigned tID) {
        V3f p[3];
        mesh.GetTriVertices(tID, p);
        return (p[0] + p[1] + p[2]) * 0.33333334f;
    };
    std::vector<NodeHandle> vNodes(mesh.GetMaxTriangleID(), graph.NodesEnd());
    const bool bProject = static_cast<bool>(m_pProjectionTarget);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3f c = centroid(*it);
        if (bProject) {
            c = PatternProjectOnto(*m_pProjectionTarget, c);
        }
        vNodes[*it] = graph.AddNode(PatternToDouble(c), 0, 1.0);
        if (!bProject && IsCancelled()) {
            return;
        }
    }
    std::set<std::pair<int, int>> joined;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (IsCancelled()) {
            return;
        }
        // The array form of GetEdge used below has room for two triangles, so edges with more are
        // passed over.
        if (mesh.IsNonManifold(*it)) {
            continue;
        }
        unsigned nV[2], nT[2];
        mesh.GetEdge(*it, nV, nT);
        // A boundary edge has no triangle on one side and so has nothing to link. The ID has to be
        // checked before it indexes vNodes.
        if (nT[0] == VFTriangleMesh::InvalidID || nT[1] == VFTriangleMesh::InvalidID || !mesh.IsTriangle(nT[0]) ||
            !mesh.IsTriangle(nT[1])) {
            continue;
        }
        const NodeHandle hA = vNodes[nT[0]];
        const NodeHandle hB = vNodes[nT[1]];
        if (!bProject) {
            // Two triangles can share more than one edge, so the pair may already be linked.
            if (graph.FindEdge(hA, hB) == graph.EdgesEnd()) {
                graph.AddEdge(hA, hB, 0);
            }
            continue;
        }
        // A split link leaves no direct edge between hA and hB for FindEdge to find, so finished
        // pairs are remembered here. Putting the smaller node ID first makes (7, 3) and (3, 7) the
        // same key.
        const std::pair<int, int> key(std::min(hA->nID, hB->nID), std::max(hA->nID, hB->nID));
        if (!joined.insert(key).second) {
            continue;
        }
        const V3f p = PatternToFloat(hA->vPosition);
        const V3f q = PatternToFloat(hB->vPosition);
        const int n = std::max(1, static_cast<int>((q - p).Length() / m_fSpacing));
        NodeHandle hPrevious = hA;
        for (int i = 1; i <= n; ++i) {
            // The last step reuses the existing node hB, so chains meet at the centroids. New
            // nodes are made for the inner points alone: n = 3 adds two nodes and three edges.
            NodeHandle hNext = hB;
            if (i < n) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                hNext = graph.AddNode(PatternToDouble(PatternProjectOnto(*m_pProjectionTarget, (1.0f - t) * p + t * q)), 0, 1.0);
            }
            graph.AddEdge(hPrevious, hNext, 0);
            hPrevious = hNext;
        }
    }
    graph.RemoveIsolatedNodes();
    m_bGraphValid = true;
}

// Keeps the mesh edges where the triangle group changes. All vertices are added as nodes first,
// and those that no border edge uses are removed at the end.
void MakePattern::BuildGraph_FaceGroupBorders()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<NodeHandle> vNodes(mesh.GetMaxVertexID(), graph.NodesEnd());
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vNodes[*it] = graph.AddNode(PatternToDouble(mesh.GetVertexRef(*it)), 0, 1.0);
    }
    if (IsCancelled()) {
        return;
    }
    std::vector<unsigned> vTris;
    const auto isInvalid = [&](unsigned tID) { return tID == VFTriangleMesh::InvalidID || !mesh.IsTriangle(tID); };
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nV[2];
        vTris.clear();
        mesh.GetEdge(*it, nV, vTris);
        // Neighbours in the triangle list are compared in pairs, so an edge listing a single
        // triangle makes no comparison and adds nothing.
        for (size_t i = 0; i + 1 < vTris.size(); ++i) {
            const unsigned a = vTris[i];
            const unsigned b = vTris[i + 1];
            // The validity tests come first so that the group is never looked up for an invalid
            // triangle. An invalid neighbour counts as a border.
            if (isInvalid(a) || isInvalid(b) || mesh.GetTriangleGroup(a) != mesh.GetTriangleGroup(b)) {
                graph.AddEdge(vNodes[nV[0]], vNodes[nV[1]], 0);
            }
        }
    }
    graph.RemoveIsolatedNodes();
    m_bGraphValid = !IsCancelled();
}

// Builds a tetrahedralisation of the mesh vertices, thinned to the point limit. The indices, four
// per tetrahedron, refer to vPoints as returned and not to mesh vertex IDs. False means cancelled;
// too few points gives empty lists and true. Callers must have checked that m_pSurface is set.
bool MakePattern::BuildDelaunay(std::vector<V3d>& vPoints, std::vector<int>& vIndices, std::vector<int>& vAdjacent)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    vPoints.clear();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vPoints.push_back(PatternToDouble(mesh.GetVertexRef(*it)));
    }
    DecimatePoints(vPoints, m_nMaxDelaunayPoints);
    // A tetrahedron needs four points. Callers then see no tetrahedra and go on with the mesh part
    // of their graph.
    if (vPoints.size() < 4) {
        vIndices.clear();
        vAdjacent.clear();
        return !IsCancelled();
    }
    // The callback lets a cancel stop the triangulation while it is running. The flag is read
    // again afterwards, so a cancel that arrives late also discards the result.
    Wm4::Delaunay3<double> delaunay(vPoints, 0.0001, [this]() { return IsCancelled(); });
    if (delaunay.IsCancelled() || IsCancelled()) {
        return false;
    }
    vIndices = delaunay.GetIndices();
    vAdjacent = delaunay.GetAdjacencies();
    return true;
}

// Combines the mesh's own edges with struts through the interior. The struts are edges of the
// vertex tetrahedralisation that are steep enough and stay inside the surface.
void MakePattern::BuildGraph_MeshDelaunayEdges()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<NodeHandle> vNodes(mesh.GetMaxVertexID(), graph.NodesEnd());
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vNodes[*it] = graph.AddNode(PatternToDouble(mesh.GetVertexRef(*it)), 0, 1.0);
        if (IsCancelled()) {
            return;
        }
    }
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nV[2], nT[2];
        mesh.GetEdge(*it, nV, nT);
        graph.AddEdge(vNodes[nV[0]], vNodes[nV[1]], 0);
        if (IsCancelled()) {
            return;
        }
    }
    std::vector<V3d> vPoints;
    std::vector<int> vIndices, vAdjacent;
    if (!BuildDelaunay(vPoints, vIndices, vAdjacent)) {
        return;
    }
    // The six vertex pairs of a tetrahedron, as offsets into its group of four indices.
    static const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}, {3, 1}};
    const size_t nTets = vIndices.size() / 4;
    for (size_t t = 0; t < nTets; ++t) {
        for (const auto& e : kEdges) {
            const V3d& a = vPoints[vIndices[4 * t + e[0]]];
            const V3d& b = vPoints[vIndices[4 * t + e[1]]];
            // The steepness test is plain arithmetic and runs first, which spares the nine octree
            // queries for segments it rejects.
            if (IsSegmentSteep(a, b, 25.0) && IsSegmentInside(a, b, *m_pSurface)) {
                // Strut ends are added by position, because thinning has broken the match between
                // point indices and mesh vertex IDs. They carry 1 where the mesh nodes above carry
                // 0.
                graph.AddEdge(graph.AddNode(a, 1, 1.0), graph.AddNode(b, 1, 1.0), 0);
            }
        }
        if (IsCancelled()) {
            return;
        }
    }
    graph.RemoveIsolatedNodes();
    m_bGraphValid = true;
}

// Combines the surface dual, which joins triangle centroids across mesh edges, with an interior
// dual that joins the centres of neighbouring tetrahedra. Interior links that leave the surface
// are cut where they meet it.
void MakePattern::BuildGraph_MeshDelaunayDualEdges()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<NodeHandle> vTriNodes(mesh.GetMaxTriangleID(), graph.NodesEnd());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3f p[3];
        mesh.GetTriVertices(*it, p);
        vTriNodes[*it] = graph.AddNode(PatternToDouble((p[0] + p[1] + p[2]) * 0.33333334f), 0, 1.0);
        if (IsCancelled()) {
            return;
        }
    }
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nV[2];
        vTris.clear();
        mesh.GetEdge(*it, nV, vTris);
        // The list form of GetEdge also covers edges with more than two triangles, which are
        // linked as a chain: triangles a, b and c give a-b and b-c.
        for (size_t i = 0; i + 1 < vTris.size(); ++i) {
            const unsigned a = vTris[i];
            const unsigned b = vTris[i + 1];
            if (a == VFTriangleMesh::InvalidID || !mesh.IsTriangle(a) || b == VFTriangleMesh::InvalidID ||
                !mesh.IsTriangle(b)) {
                continue;
            }
            if (graph.FindEdge(vTriNodes[a], vTriNodes[b]) == graph.EdgesEnd()) {
                graph.AddEdge(vTriNodes[a], vTriNodes[b], 0);
            }
        }
        if (IsCancelled()) {
            return;
        }
    }
    std::vector<V3d> vPoints;
    std::vector<int> vIndices, vAdjacent;
    if (!BuildDelaunay(vPoints, vIndices, vAdjacent)) {
        return;
    }
    const int nTets = static_cast<int>(vIndices.size() / 4);
    // All the centre nodes are made before any links, since a tetrahedron's neighbour can have a
    // higher index than its own.
    std::vector<NodeHandle> vTetNodes(nTets, graph.NodesEnd());
    std::vector<V3d> vCenters(nTets);
    for (int t = 0; t < nTets; ++t) {
        V3d c(0.0, 0.0, 0.0);
        for (int k = 0; k < 4; ++k) {
            c += vPoints[vIndices[4 * t + k]];
        }
        vCenters[t] = 0.25 * c;
        vTetNodes[t] = graph.AddNode(vCenters[t], 1, 1.0);
    }
    for (int t = 0; t < nTets; ++t) {
        for (int k = 0; k < 4; ++k) {
            const int u = vAdjacent[4 * t + k];
            // A face on the outside of the tetrahedralisation has no neighbour, which shows as a
            // negative index.
            if (u < 0 || u >= nTets) {
                continue;
            }
            // Neighbours list each other, so a pair comes up from both sides. A direct link made
            // on the first visit is found on the second.
            if (graph.FindEdge(vTetNodes[t], vTetNodes[u]) != graph.EdgesEnd()) {
                continue;
            }
            if (IsSegmentInside(vCenters[t], vCenters[u], *m_pSurface)) {
                graph.AddEdge(vTetNodes[t], vTetNodes[u], 1);
                continue;
            }
            // Clipping works on copies, because vCenters is still needed for the comparison below
            // and for later neighbours.
            V3d a = vCenters[t];
            V3d b = vCenters[u];
            if (!ClipSegmentToSurface(a, b, *m_pSurface)) {
                continue;
            }
            // Clipping leaves the inside end alone, so a changed a means that t's centre was
            // outside and the link runs from the hit point to u. Comparing as floats matches the
            // precision of the octree queries.
            if (PatternToFloat(a) != PatternToFloat(vCenters[t])) {
                graph.AddEdge(graph.AddNode(a, 1, 1.0), vTetNodes[u], 1);
            } else {
                graph.AddEdge(vTetNodes[t], graph.AddNode(b, 1, 1.0), 1);
            }
        }
        if (IsCancelled()) {
            return;
        }
    }
    // Centres that gained no link, such as those outside the surface, are dropped before the
    // dangling ends are reconnected.
    graph.RemoveIsolatedNodes();
    graph.RemoveIsolatedEdges();
    graph.ReconnectDanglingNodes(1, 0, true);
    m_bGraphValid = true;
}

// ---- Tiled sources -------------------------------------------------------------

void MakePattern::BuildGraph_TiledTubes()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    const V3f o = m_vCenter + m_vTranslation;
    const Frame3f frame = MakeRotatedPatternFrame(o, V3f(0, 0, 1), m_mRotation);
    const V3f X = frame.GetAxisX(), Y = frame.GetAxisY(), Z = frame.GetZAxis();
    // The box starts inverted, with each Min above its Max, so the first vertex sets both. If it
    // is still inverted after the loop, the mesh had no vertices.
    Wm4::AxisAlignedBox3f G(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const V3f d = mesh.GetVertexRef(*it) - o;
        const V3f l(d.Dot(X), d.Dot(Y), d.Dot(Z));
        for (int k = 0; k < 3; ++k) {
            G.Min[k] = std::min(G.Min[k], l[k]);
            G.Max[k] = std::max(G.Max[k], l[k]);
        }
        if (IsCancelled()) {
            return;
        }
    }
    if (G.Min[0] > G.Max[0]) {
        m_bGraphValid = true;
        return;
    }
    const float D = m_fSpacing;
    const float L = 2.0f * D;
    const float fDiagonal = V3f(G.Max[0] - G.Min[0], G.Max[1] - G.Min[1], G.Max[2] - G.Min[2]).Length();
    const float z0 = G.Min[2] - L - fDiagonal;
    std::vector<V3f> vOrigins;
    if (m_nTilingMode == RegularGrid || m_nTilingMode == HexGrid) {
        const bool bHex = m_nTilingMode == HexGrid;
        // Hex rows sit closer together than the columns, and every other row is shifted by half a
        // spacing. With D = 10 the row step is 8.66 and the shift 5, so a tube's nearest
        // neighbours in the next row are also 10 away.
        const float fRowStep = bHex ? D * std::sqrt(3.0f) / 2.0f : D;
        int j = 0;
        for (float v = G.Min[1] - L; v < G.Max[1] + L; v += fRowStep, ++j) {
            const float s = (bHex && j % 2 == 0) ? 0.5f * D : 0.0f;
            for (float u = G.Min[0] - L; u < G.Max[0] + L; u += D) {
                vOrigins.push_back(m_vCenter - (u + s) * X - v * Y + z0 * Z);
            }
            if (IsCancelled()) {
                return;
            }
        }
    }
    std::vector<IMeshOctree::RayHit> vHits;
    for (const V3f& vOrigin : vOrigins) {
        vHits.clear();
        octree.FindAllRayIntersections(vOrigin, Z, vHits, true);
        // A span needs an entry and an exit, so a ray with fewer than two hits adds nothing.
        if (vHits.size() >= 2) {
            if (m_bClipToSurface) {
                // With clipping on, one tube runs from the first hit to the last and extends 2 * D
                // beyond each, ignoring hits in between. This relies on the hits being ordered
                // along the ray.
                const V3f a = vHits.front().vHit - L * Z;
                const V3f b = vHits.back().vHit + L * Z;
                graph.AddEdge(graph.AddNode(PatternToDouble(a), 0, 1.0), graph.AddNode(PatternToDouble(b), 0, 1.0), 0);
            } else {
                // Hits pair up as entry and exit: four hits give the spans 0-1 and 2-3 and leave
                // the gap between them empty. An unpaired last hit is dropped.
                for (size_t i = 0; i + 1 < vHits.size(); i += 2) {
                    graph.AddEdge(graph.AddNode(PatternToDouble(vHits[i].vHit), 0, 1.0),
                                  graph.AddNode(PatternToDouble(vHits[i + 1].vHit), 0, 1.0), 0);
                }
            }
        }
        if (IsCancelled()) {
            return;
        }
    }
    m_bGraphValid = true;
}

// Builds three families of parallel bars, one per rotated coordinate axis, by casting a grid of
// rays for each. The regular and hex tiling modes give the same square grid here, and other modes
// add no bars.
void MakePattern::BuildGraph_Lattice()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    const V3f o = m_vCenter + m_vTranslation;
    const V3f vDirections[3] = {V3f(0, 0, 1), V3f(1, 0, 0), V3f(0, 1, 0)};
    const float D = m_fSpacing;
    const float R = V3f(m_bounds.Max[0] - m_bounds.Min[0], m_bounds.Max[1] - m_bounds.Min[1],
                        m_bounds.Max[2] - m_bounds.Min[2])
                        .Length();
    const float r = 0.5f * m_fDimension;
    std::vector<IMeshOctree::RayHit> vHits;
    const auto addBar = [&](const V3f& a, const V3f& b) {
        // Bars shorter than half the pattern dimension are dropped. Clipped bars always pass,
        // since r is added at both ends.
        if ((b - a).Length() >= r) {
            graph.AddEdge(graph.AddNode(PatternToDouble(a), 0, 1.0), graph.AddNode(PatternToDouble(b), 0, 1.0), 0);
        }
    };
    for (const V3f& n : vDirections) {
        const Frame3f frame = MakeRotatedPatternFrame(o, n, m_mRotation);
        const V3f X = frame.GetAxisX(), Y = frame.GetAxisY(), Z = frame.GetZAxis();
        float hx = 0.0f, hy = 0.0f;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const V3f d = mesh.GetVertexRef(*it) - o;
            // The largest absolute distance from o on each axis is taken, because the grid is
            // mirrored about o and has to reach the farther side.
            hx = std::max(hx, std::fabs(d.Dot(X)));
            hy = std::max(hy, std::fabs(d.Dot(Y)));
        }
        if (m_nTilingMode != RegularGrid && m_nTilingMode != HexGrid) {
            continue;
        }
        std::vector<V3f> vOrigins;
        // One quadrant is walked and mirrored into the other three, so a ray always passes through
        // o itself. With D = 5 and hx = 12, u takes 0, 5 and 10, which gives five columns from -10
        // to 10.
        for (float w = 0.0f; w < hy; w += D) {
            for (float u = 0.0f; u < hx; u += D) {
                vOrigins.push_back(o + u * X + w * Y - R * Z);
                // On an axis the mirrored origin would equal the original, so these guards stop
                // the same bar being added twice.
                if (w > 0.0f) {
                    vOrigins.push_back(o + u * X - w * Y - R * Z);
                }
                if (u > 0.0f) {
                    vOrigins.push_back(o - u * X + w * Y - R * Z);
                }
                if (u > 0.0f && w > 0.0f) {
                    vOrigins.push_back(o - u * X - w * Y - R * Z);
                }
            }
            if (IsCancelled()) {
                return;
            }
        }
        for (const V3f& vOrigin : vOrigins) {
            vHits.clear();
            octree.FindAllRayIntersections(vOrigin, Z, vHits, true);
            if (vHits.size() >= 2) {
                if (m_bClipToSurface) {
                    addBar(vHits.front().vHit - r * Z, vHits.back().vHit + r * Z);
                } else {
                    for (size_t i = 0; i + 1 < vHits.size(); i += 2) {
                        addBar(vHits[i].vHit, vHits[i + 1].vHit);
                    }
                }
            }
            if (IsCancelled()) {
                return;
            }
        }
    }
    m_bGraphValid = true;
}

// Fills a grid of sphere centres and keeps those in or near the surface. The graph holds nodes
// without edges, so removing isolated nodes, as the edge sources do, would empty it.
void MakePattern::BuildGraph_TiledSpheres()
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        m_bGraphValid = true;
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    const float D = m_fSpacing;
    std::vector<V3f> vPoints;
    if (m_nTilingMode == RegularGrid) {
        const Frame3f frame = MakeRotatedPatternFrame(m_vCenter, V3f(0, 0, 1), m_mRotation);
        const V3f X = frame.GetAxisX(), Y = frame.GetAxisY(), Z = frame.GetZAxis();
        Wm4::AxisAlignedBox3f G(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const V3f d = mesh.GetVertexRef(*it) - m_vCenter;
            const V3f l(d.Dot(X), d.Dot(Y), d.Dot(Z));
            for (int k = 0; k < 3; ++k) {
                G.Min[k] = std::min(G.Min[k], l[k]);
                G.Max[k] = std::max(G.Max[k], l[k]);
            }
        }
        if (G.Min[0] <= G.Max[0]) {
            const V3f& t = m_vTranslation;
            V3f e;
            for (int k = 0; k < 3; ++k) {
                e[k] = G.Max[k] - G.Min[k] + std::fabs(t[k]);
            }
            for (float c = t.Z() - D; c < e.Z() + D; c += D) {
                for (float b = t.Y() - D; b < e.Y() + D; b += D) {
                    for (float a = t.X() - D; a < e.X() + D; a += D) {
                        vPoints.push_back(m_vCenter + (G.Min[0] + a) * X + (G.Min[1] + b) * Y + (G.Min[2] + c) * Z);
                    }
                    if (IsCancelled()) {
                        return;
                    }
                }
            }
        }
    } else if (m_nTilingMode == HexGrid) {
        const float H = 2.0f * D;
        // Rows within a layer are D * sqrt(3) / 2 apart and alternate by half a spacing in x, so
        // nearest centres in adjacent rows are D apart.
        const float K = D * std::sqrt(3.0f) / 2.0f;
        int j = 0;
        for (float z = m_bounds.Min[2] - H; z < m_bounds.Max[2] + H; z += K, ++j) {
            const float sy = j % 2 == 0 ? K : 0.0f;
            int k = 0;
            for (float y = m_bounds.Min[1] - H; y < m_bounds.Max[1] + H; y += K, ++k) {
                const float sx = k % 2 == 0 ? 0.5f * D : 0.0f;
                for (float x = m_bounds.Min[0] - H; x < m_bounds.Max[0] + H; x += D) {
                    vPoints.push_back(V3f(x + sx, y + sy, z));
                }
                if (IsCancelled()) {
                    return;
                }
            }
        }
    }
    for (const V3f& p : vPoints) {
        bool bKeep = octree.IsInside(p, 4, IMeshOctree::InsideByParity);
        // With clipping on, a centre outside the surface is still kept if the surface is closer
        // than m_fDimension. At a dimension of 4, a centre 3 away stays and one exactly 4 away
        // goes. A failed nearest-point query drops it.
        if (!bKeep && m_bClipToSurface) {
            V3f vNearest;
            unsigned tNearest = 0;
            bKeep = octree.FindNearestPoint(p, vNearest, tNearest) && (vNearest - p).Length() < m_fDimension;
        }
        if (bKeep) {
            graph.AddNode(PatternToDouble(p), 0, 1.0);
        }
        if (IsCancelled()) {
            return;
        }
    }
    m_bGraphValid = true;
}

// ---- Random sources ------------------------------------------------------------

void MakePattern::BuildGraph_RandomSurface(bool bPreview)
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<unsigned> vTriangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
    const float r = 0.5f * m_fSpacing;
    const unsigned nCap = bPreview ? m_nMaxPreviewNodes : 0;
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.SetTriangles(vTriangles);
    sampler.Initialize(r);
    sampler.AppendRandomSamples(r, 100, m_nRandomSeed, nCap);
    for (const MeshPointSampler::Sample& s : sampler.GetSamples()) {
        graph.AddNode(PatternToDouble(s.vPosition), 0, 1.0);
        if (IsCancelled()) {
            return;
        }
    }
    // A preview that reaches its cap was cut short, so its graph is not marked valid although its
    // nodes are in place.
    m_bGraphValid = sampler.GetSamples().size() != nCap;
}

// Scatters nodes through the volume: the sampler proposes points that pass an octree filter, and
// each sample is then tested again before it becomes a node.
void MakePattern::BuildGraph_RandomVolume(bool bPreview)
{
    SpatialGraph& graph = *m_pGraph;
    if (m_pSurface == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    IMeshOctree& octree = m_pSurface->GetOctree();
    std::vector<unsigned> vTriangles;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
    const float r = 0.5f * m_fSpacing;
    const unsigned nCap = bPreview ? m_nMaxPreviewNodes : 0;
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.SetTriangles(vTriangles);
    sampler.Initialize(r);
    // The filter holds a reference to the octree, which belongs to the surface and outlives the
    // sampling call.
    const MeshPointSampler::PointFilter inOctree = [&octree](const V3f& p) {
        return octree.IsInside(p, 1, IMeshOctree::InsideByAxisCrossingBalance);
    };
    sampler.AppendRandomBoxSamples(r, inOctree, 100, m_nRandomSeed, nCap);
    for (const MeshPointSampler::Sample& s : sampler.GetSamples()) {
        // This second test uses parity where the filter used crossing balance, so a sample can
        // pass one and fail the other. With clipping on, such a sample is kept if it lies within
        // m_fDimension of the surface.
        bool bKeep = octree.IsInside(s.vPosition, 4, IMeshOctree::InsideByParity);
        if (!bKeep && m_bClipToSurface) {
            V3f vNearest;
            unsigned tNearest = 0;
            bKeep = octree.FindNearestPoint(s.vPosition, vNearest, tNearest) &&
                    (vNearest - s.vPosition).Length() < m_fDimension;
        }
        if (bKeep) {
            graph.AddNode(PatternToDouble(s.vPosition), 0, 1.0);
        }
        if (IsCancelled()) {
            return;
        }
    }
    // The cap is compared with the samples drawn and not with the nodes kept, so samples rejected
    // above still count towards it.
    m_bGraphValid = sampler.GetSamples().size() != nCap;
}

}  // namespace xgm
