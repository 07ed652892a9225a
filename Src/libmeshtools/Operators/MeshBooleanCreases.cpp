// The sharp edges the join rounds off, put back into the welded result.
//
// The join places every vertex of its band on the input surfaces, but it has
// no vertex on their sharp edges: where the band runs over an edge of an input
// (two faces of a box that both inputs' stripped bands covered, or the crease
// where the target meets the tool), a strip of triangles cuts the corner, and
// the result loses a sliver of volume along every such edge. Here each edge of
// the result's band whose two ends lie on input faces of clearly different
// planes and whose middle lies off both inputs is split at the point of the
// crease line of those two planes nearest to it, provided that point lies on
// an input surface itself. The two halves of each triangle at the edge then
// lie in one input plane each; repeated until no edge qualifies, this embeds
// the crease as a chain of edges.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Operators/IntrTrisTest.h"
#include "Operators/MeshBoolean.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

using Wm4::Vector3f;

// Faces whose normals meet at a smaller angle than this (about 20 degrees)
// count as one smooth surface.
const float kSmoothCosine = 0.94f;
// Split positions closer than this fraction to an end of the edge are left alone.
const float kMinSplitFraction = 0.1f;
const int kMaxPasses = 8;

// The nearest point of the inputs to a position, with the normal of the input
// triangle it lies on.
struct InputSample
{
    bool bFound = false;
    float fDistance = 0.0f;
    Vector3f vNormal = Vector3f::ZERO;
    Vector3f vNearest = Vector3f::ZERO;
    int nInput = 0;  // 0: the target, 1: the tool
};

class InputSurfaces
{
public:
    InputSurfaces(IMeshOctree* pTargetOctree, const VFTriangleMesh* pTargetMesh, IMeshOctree* pToolOctree,
                  const VFTriangleMesh* pToolMesh)
        : m_Inputs{{pTargetOctree, pTargetMesh}, {pToolOctree, pToolMesh}}
    {
    }

    // The nearest input point when it lies closer than fWithin; not found
    // when no input comes that near. The tests below ask only whether a
    // point is on the inputs or clearly off them, so a search bounded well
    // beyond their tolerance decides alike and passes over the far input.
    InputSample Sample(const Vector3f& p, float fWithin) const
    {
        InputSample best;
        for (int nInput = 0; nInput < 2; ++nInput) {
            const auto& input = m_Inputs[nInput];
            Vector3f q;
            unsigned tID = IMesh::InvalidID;
            if (input.first == nullptr || !input.first->FindNearestPointWithin(p, fWithin, q, tID) ||
                !input.second->IsTriangle(tID)) {
                continue;
            }
            const float fDistance = (q - p).Length();
            if (!best.bFound || fDistance < best.fDistance) {
                best.bFound = true;
                best.fDistance = fDistance;
                best.vNearest = q;
                best.vNormal = input.second->GetTriNormal(tID);
                best.nInput = nInput;
            }
        }
        return best;
    }

private:
    std::pair<IMeshOctree*, const VFTriangleMesh*> m_Inputs[2];
};

Vector3f TriangleNormal(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return (b - a).Cross(c - a);
}

// The point of the line where the planes (n1, through q1) and (n2, through
// q2) meet that lies nearest to the segment a-b, and the segment's parameter
// of that nearest approach. False when the planes or the segment and the line
// are (nearly) parallel.
bool NearestCreasePoint(const Vector3f& n1, const Vector3f& q1, const Vector3f& n2, const Vector3f& q2,
                        const Vector3f& a, const Vector3f& b, Vector3f& vCrease, float& fSegmentT)
{
    const Vector3f m = (a + b) * 0.5f;
    const float c = n1.Dot(n2);
    const float fDet = 1.0f - c * c;
    if (fDet < 1e-6f) {
        return false;
    }
    // The line point nearest to m: m + alpha n1 + beta n2 on both planes.
    const float r1 = n1.Dot(q1 - m), r2 = n2.Dot(q2 - m);
    const float fAlpha = (r1 - c * r2) / fDet, fBeta = (r2 - c * r1) / fDet;
    const Vector3f x0 = m + n1 * fAlpha + n2 * fBeta;
    Vector3f d = n1.Cross(n2);
    d.Normalize();

    // Nearest approach of a + s u and x0 + r d.
    const Vector3f u = b - a, w = a - x0;
    const float uu = u.Dot(u), ud = u.Dot(d), uw = u.Dot(w), dw = d.Dot(w);
    const float fDen = uu - ud * ud;
    if (!(fDen > 1e-6f * uu)) {
        return false;
    }
    fSegmentT = (ud * dw - uw) / fDen;
    const float r = (uu * dw - ud * uw) / fDen;
    vCrease = x0 + d * r;
    return std::isfinite(fSegmentT) && std::isfinite(r);
}

}  // namespace

bool MeshBoolean::SplitWorkingEdge(unsigned a, unsigned b, float s, const Wm4::Vector3f& vPosition,
                                   bool bAllowBoundary, MeshChangeTracker* pTracker,
                                   VFTriangleMesh::EdgeSplitInfo& info)
{
    VFTriangleMesh& mesh = m_TargetMesh;
    const unsigned eID = mesh.FindEdge(a, b);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    std::vector<unsigned> vEdgeTris;
    mesh.GetEdgeTriangles(eID, vEdgeTris);
    vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
    if (vEdgeTris.empty() || vEdgeTris.size() > 2) {
        return false;
    }

    // The UV corners of a and b in every layer triangle at the edge, read
    // before the split, so that the layers' new corners can be placed at s.
    struct LayerEdge
    {
        int nCount = 0;
        unsigned uvEdges[2] = {IMesh::InvalidID, IMesh::InvalidID};
        std::map<unsigned, std::pair<unsigned, unsigned>> corners;  // base triangle -> UV ids of a, b
    };
    std::vector<LayerEdge> vLayers(m_TargetUVLayers.size());
    for (size_t k = 0; k < m_TargetUVLayers.size(); ++k) {
        const UVLayerMesh& layer = m_TargetUVLayers[k];
        vLayers[k].nCount = layer.GetUVEdges(vEdgeTris[0], vEdgeTris.size() > 1 ? vEdgeTris[1] : IMesh::InvalidID, a,
                                             b, vLayers[k].uvEdges);
        for (unsigned t : vEdgeTris) {
            if (!layer.IsTriangle(t)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            const unsigned* pUV = layer.GetTriangle(t);
            std::pair<unsigned, unsigned> uv(IMesh::InvalidID, IMesh::InvalidID);
            for (int j = 0; j < 3; ++j) {
                uv.first = pTri[j] == a ? pUV[j] : uv.first;
                uv.second = pTri[j] == b ? pUV[j] : uv.second;
            }
            vLayers[k].corners[t] = uv;
        }
    }

    if (pTracker != nullptr) {
        for (unsigned t : vEdgeTris) {
            pTracker->MarkTriangleModified(t);
        }
    }
    if (!mesh.SplitEdge(eID, &info, bAllowBoundary)) {
        return false;
    }
    Wm4::Vector3f vMidpoint, vNormal;
    mesh.GetVertex(info.newV, vMidpoint, &vNormal);
    mesh.SetVertex(info.newV, vPosition, &vNormal);
    for (size_t k = 0; k < m_TargetUVLayers.size(); ++k) {
        UVLayerMesh& layer = m_TargetUVLayers[k];
        layer.SplitEdge(info, vLayers[k].nCount, vLayers[k].uvEdges, nullptr);
        for (size_t i = 0; i < info.origT.size(); ++i) {
            auto it = vLayers[k].corners.find(info.origT[i]);
            if (it == vLayers[k].corners.end() || it->second.first == IMesh::InvalidID ||
                it->second.second == IMesh::InvalidID) {
                continue;
            }
            Wm4::Vector3f uvA, uvB;
            layer.GetVertex(it->second.first, uvA);
            layer.GetVertex(it->second.second, uvB);
            const Wm4::Vector3f uvNew = uvA + (uvB - uvA) * s;
            for (unsigned t : {info.origT[i], i < info.newT.size() ? info.newT[i] : IMesh::InvalidID}) {
                if (t == IMesh::InvalidID || !layer.IsTriangle(t) || !mesh.IsTriangle(t)) {
                    continue;
                }
                const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
                const unsigned* pUV = layer.GetTriangle(t);
                for (int j = 0; j < 3; ++j) {
                    if (pTri[j] == info.newV) {
                        layer.SetVertex(pUV[j], uvNew);
                    }
                }
            }
        }
    }
    return true;
}

void MeshBoolean::RestoreInputCreases(const std::vector<unsigned>& vRegion, MeshChangeTracker* pTracker)
{
    const float L = m_fTargetEdgeLength;
    if (m_pTargetOctreeInput == nullptr || m_pToolOctreeInput == nullptr || !(L > 0.0f) || !std::isfinite(L)) {
        return;
    }
    const InputSurfaces inputs(m_pTargetOctreeInput, m_pTarget->GetMesh(), m_pToolOctreeInput, m_pTool->GetMesh());
    // Band vertices sit on the inputs up to rounding; a corner-cutting edge's
    // middle lies well off them.
    const float fOnSurface = 1e-3f * L;
    const float fOffSurface = 2e-2f * L;
    // The search bounds: twice each tolerance, far above the rounding of the
    // distance taken from the found point.
    const float fOnSearch = 2.0f * fOnSurface;
    const float fOffSearch = 2.0f * fOffSurface;

    VFTriangleMesh& mesh = m_TargetMesh;
    // The region's triangles, sorted and unique at the start of each pass.
    std::vector<unsigned> region;
    for (unsigned t : vRegion) {
        if (mesh.IsTriangle(t)) {
            region.push_back(t);
        }
    }
    // Each vertex's sample, taken once: its slot by vertex id.
    std::vector<InputSample> samples;
    std::vector<unsigned> sampleSlot;
    auto sample = [&](unsigned v) -> InputSample {
        if (v >= sampleSlot.size()) {
            sampleSlot.resize(std::max<size_t>(v + 1, mesh.GetMaxVertexID()), IMesh::InvalidID);
        }
        if (sampleSlot[v] == IMesh::InvalidID) {
            Vector3f p;
            mesh.GetVertex(v, p);
            sampleSlot[v] = static_cast<unsigned>(samples.size());
            samples.push_back(inputs.Sample(p, fOnSearch));
        }
        return samples[sampleSlot[v]];
    };

    std::vector<unsigned> vNewVertices;
    // The result's triangles, for the crossing test of the halves.
    IMeshOctree octree;
    std::vector<unsigned> vNearby;
    // Splits the edge at the crease point when every test passes.
    auto trySplit = [&](unsigned a, unsigned b) {
        const unsigned eID = mesh.FindEdge(a, b);
        if (eID == IMesh::InvalidID || mesh.IsBoundaryEdge(eID)) {
            return false;
        }
        const InputSample sa = sample(a);
        const InputSample sb = sample(b);
        if (!sa.bFound || !sb.bFound || sa.fDistance > fOnSurface || sb.fDistance > fOnSurface ||
            std::fabs(sa.vNormal.Dot(sb.vNormal)) > kSmoothCosine) {
            return false;
        }
        Vector3f pa, pb;
        mesh.GetVertex(a, pa);
        mesh.GetVertex(b, pb);
        // Nothing of the inputs within the bound: the middle is off them.
        const InputSample mid = inputs.Sample((pa + pb) * 0.5f, fOffSearch);
        if (mid.bFound && mid.fDistance < fOffSurface) {
            return false;
        }
        Vector3f vCrease;
        float s = 0.0f;
        if (!NearestCreasePoint(sa.vNormal, sa.vNearest, sb.vNormal, sb.vNearest, pa, pb, vCrease, s) ||
            s < kMinSplitFraction || s > 1.0f - kMinSplitFraction ||
            (vCrease - (pa + (pb - pa) * s)).Length() > (pb - pa).Length()) {
            return false;
        }
        const InputSample onCrease = inputs.Sample(vCrease, fOnSearch);
        if (!onCrease.bFound || onCrease.fDistance > fOnSurface) {
            return false;
        }

        // Neither half of a triangle at the edge may turn over, nor fold back
        // over the input face its end of the edge lies on (more than 120
        // degrees from that face's normal as the result keeps it: a
        // difference turns the tool's inside out). A half laid on that face's
        // plane facing the other way is a sliver lying over its neighbours
        // back to back, which no crossing test sees and the lit view shows as
        // a wedge of the wrong shade.
        auto keptNormal = [this](const InputSample& sample) {
            return sample.nInput == 1 && m_nOperationType == Difference ? -sample.vNormal : sample.vNormal;
        };
        const Vector3f vKeptA = keptNormal(sa), vKeptB = keptNormal(sb);
        std::vector<unsigned> vEdgeTris;
        mesh.GetEdgeTriangles(eID, vEdgeTris);
        vEdgeTris.erase(std::remove(vEdgeTris.begin(), vEdgeTris.end(), IMesh::InvalidID), vEdgeTris.end());
        if (vEdgeTris.size() != 2) {
            return false;
        }
        for (unsigned t : vEdgeTris) {
            Vector3f p[3];
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (int j = 0; j < 3; ++j) {
                mesh.GetVertex(pTri[j], p[j]);
            }
            const Vector3f n = TriangleNormal(p[0], p[1], p[2]);
            for (unsigned vReplaced : {a, b}) {
                Vector3f q[3] = {p[0], p[1], p[2]};
                for (int j = 0; j < 3; ++j) {
                    if (pTri[j] == vReplaced) {
                        q[j] = vCrease;
                    }
                }
                const Vector3f vHalf = TriangleNormal(q[0], q[1], q[2]);
                // The half that keeps b when a is replaced, and a otherwise.
                if (!(vHalf.Dot(n) > 0.0f) ||
                    !(vHalf.Dot(vReplaced == a ? vKeptB : vKeptA) > -0.5f * vHalf.Length())) {
                    return false;
                }
            }
        }

        // Nor may a half cross any other triangle of the result.
        if (!octree.GetMesh()) {
            octree.SetMesh(&mesh);
        }
        for (unsigned t : vEdgeTris) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (unsigned vReplaced : {a, b}) {
                Wm4::Vector3d q[3];
                Vector3f vMin, vMax;
                for (int j = 0; j < 3; ++j) {
                    Vector3f p;
                    mesh.GetVertex(pTri[j], p);
                    p = pTri[j] == vReplaced ? vCrease : p;
                    q[j] = Wm4::Vector3d(p[0], p[1], p[2]);
                    for (int k = 0; k < 3; ++k) {
                        vMin[k] = j == 0 ? p[k] : std::min(vMin[k], p[k]);
                        vMax[k] = j == 0 ? p[k] : std::max(vMax[k], p[k]);
                    }
                }
                const Wm4::AxisAlignedBox3f box(vMin[0], vMax[0], vMin[1], vMax[1], vMin[2], vMax[2]);
                vNearby.clear();
                octree.CollectTrianglesInBox(box, vNearby);
                for (unsigned tOther : vNearby) {
                    const unsigned* pOther = mesh.GetTriangleVertexIDs(tOther);
                    bool bShared = false;
                    for (int i = 0; i < 3; ++i) {
                        for (int j = 0; j < 3; ++j) {
                            bShared = bShared || (pOther[i] == pTri[j] && pTri[j] != vReplaced);
                        }
                    }
                    if (bShared || tOther == vEdgeTris[0] || tOther == vEdgeTris[1]) {
                        continue;
                    }
                    Wm4::Vector3d o[3];
                    mesh.GetTriVertices(tOther, o);
                    if (IntrTrisTest::IntersectTrianglePair(q, o, nullptr)) {
                        return false;
                    }
                }
            }
        }

        octree.RemoveTriangles(vEdgeTris);
        VFTriangleMesh::EdgeSplitInfo info;
        if (!SplitWorkingEdge(a, b, s, vCrease, false, pTracker, info)) {
            octree.InsertTriangles(vEdgeTris);
            return false;
        }
        std::vector<unsigned> vChanged = info.origT;
        for (unsigned t : info.newT) {
            if (t != IMesh::InvalidID) {
                vChanged.push_back(t);
            }
        }
        octree.InsertTriangles(vChanged);
        region.insert(region.end(), vChanged.begin(), vChanged.end());
        vNewVertices.push_back(info.newV);
        return true;
    };

    int nSplits = 0;
    std::vector<std::pair<unsigned, unsigned>> edges;
    for (int nPass = 0; nPass < kMaxPasses; ++nPass) {
        std::sort(region.begin(), region.end());
        region.erase(std::unique(region.begin(), region.end()), region.end());
        // The region's edges, each once, in ascending order.
        edges.clear();
        for (unsigned t : region) {
            if (!mesh.IsTriangle(t)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            for (int j = 0; j < 3; ++j) {
                edges.emplace_back(std::min(pTri[j], pTri[(j + 1) % 3]), std::max(pTri[j], pTri[(j + 1) % 3]));
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        int nPassSplits = 0;
        for (const auto& edge : edges) {
            nPassSplits += trySplit(edge.first, edge.second) ? 1 : 0;
        }
        nSplits += nPassSplits;
        if (nPassSplits == 0) {
            break;
        }
    }
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshBoolean::RestoreInputCreases] %d edges split onto input creases\n", nSplits);
    }
    if (vNewVertices.empty()) {
        return;
    }

    // The normals around the new vertices.
    std::set<unsigned> around;
    std::vector<unsigned> vTris;
    for (unsigned v : vNewVertices) {
        mesh.GetVertexTriangles(v, vTris, false);
        for (unsigned t : vTris) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            around.insert(pTri, pTri + 3);
        }
    }
    const std::vector<unsigned> vVertices(around.begin(), around.end());
    if (pTracker != nullptr) {
        pTracker->MarkVerticesModified(vVertices);
    }
    ParallelUtils::EstimateNormals(&mesh, vVertices, m_pJobManager);
}

}  // namespace xgm
