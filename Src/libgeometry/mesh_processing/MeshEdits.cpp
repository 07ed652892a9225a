/*
 * Splits vertices and loop spokes in a triangle mesh, and joins two vertex loops or spans by bands
 * of new triangles. Both bridge paths turn a step count and an end offset into ring parameters,
 * make vertices for each inner ring and join neighbouring rings with up to two triangles per edge;
 * the outermost rings are the caller's own vertices. BridgeSpans walks edges by index and fixes
 * their direction before changing the mesh, while BridgeEdgeLoop follows edge ids from ring to
 * ring and sorts triangles by span. An optional UV mesh receives the band laid flat, under the
 * same triangle ids.
 */
#include "mesh_processing/MeshEdits.h"

#include <map>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

namespace {

// Stands for a missing vertex, edge or triangle, both in results of mesh lookups and in the lists
// built here.
const uint32_t kInvalid = IMesh::InvalidID;
// Lengths up to this count as zero, which keeps the divisions by a length below away from
// coincident points.
const float kMinLength = 1e-6f;
// Vertex flag bit given to both copies of a split vertex.
const unsigned kSplitVertexBit = 1;

// 0, (-1), 1/n ... (n-1)/n, (-2), 1.
std::vector<float> BuildRingParameters(int32_t nSteps, float fEndOffset)
{
    // With nSteps 4 and no offset this gives 0, 0.25, 0.5, 0.75, 1, so four bands. With a positive
    // offset it gives 0, -1, 0.25, 0.5, 0.75, -2, 1, so six bands. With nSteps 1 the middle loop
    // adds nothing. The callers read neighbouring entries as the two sides of a band.
    std::vector<float> vParams;
    vParams.push_back(0.0f);
    if (fEndOffset > 0.0f) {
        vParams.push_back(-1.0f);
    }
    for (int32_t i = 1; i < nSteps; ++i) {
        vParams.push_back(static_cast<float>(i) / static_cast<float>(nSteps));
    }
    if (fEndOffset > 0.0f) {
        vParams.push_back(-2.0f);
    }
    vParams.push_back(1.0f);
    return vParams;
}

// The ring vertex between a and b for parameter t (a weight in (0, 1), or
// the end-offset markers -1 and -2); positions always come from a and b.
uint32_t MakeRingVertex(VFTriangleMesh& mesh, uint32_t a, uint32_t b, float t, float fEndOffset)
{
    const Wm4::Vector3f pA = mesh.GetVertexRef(a);
    const Wm4::Vector3f pB = mesh.GetVertexRef(b);
    const Wm4::Vector3f d = pB - pA;
    float fLength = d.Length();
    Wm4::Vector3f u(0.0f, 0.0f, 0.0f);
    // For coincident ends the direction stays zero and the length is cleared, so the marker rings
    // land on a's position whatever the offset is.
    if (fLength > kMinLength) {
        u = d / fLength;
    } else {
        fLength = 0.0f;
    }
    Wm4::Vector4f cA;
    Wm4::Vector4f cB;
    mesh.GetVertexColor(a, cA);
    mesh.GetVertexColor(b, cB);

    Wm4::Vector3f vPosition;
    Wm4::Vector4f vColor;
    // Exact comparison works because the markers are stored as these same literals, and real
    // weights are never negative. With a and b 10 apart and an offset of 2, marker -1 gives the
    // point 2 from a and marker -2 the point 8 from a, each in the colour of its nearer end.
    if (t == -1.0f) {
        vPosition = pA + u * fEndOffset;
        vColor = cA;
    } else if (t == -2.0f) {
        vPosition = pA + u * (fLength - fEndOffset);
        vColor = cB;
    } else {
        vPosition = pA + d * t;
        // At t = 0.25 each channel is three quarters of a's colour and one quarter of b's,
        // matching the position's weight.
        for (int c = 0; c < 4; ++c) {
            vColor[c] = (1.0f - t) * cA[c] + t * cB[c];
        }
    }
    const uint32_t vNew = mesh.AppendVertex(vPosition);
    mesh.SetVertexColor(vNew, vColor);
    return vNew;
}

// Whether the first triangle of edge x-y (the second when the first slot is
// empty) holds x -> y: 1 or 0; -1 when there is no such edge or triangle.
int EdgeOrientation(const VFTriangleMesh& mesh, uint32_t x, uint32_t y)
{
    // Dead ids and an edge from a vertex to itself are turned away before the edge lookup, so
    // callers may pass loop neighbours unchecked.
    if (x == y || !mesh.IsVertex(x) || !mesh.IsVertex(y)) {
        return -1;
    }
    const uint32_t eID = mesh.FindEdge(x, y);
    if (eID == kInvalid) {
        return -1;
    }
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(eID, nVerts, nTris);
    // A boundary edge has only one triangle; taking whichever slot is filled lets it give a
    // direction too.
    const uint32_t tID = nTris[0] != kInvalid ? nTris[0] : nTris[1];
    if (tID == kInvalid) {
        return -1;
    }
    uint32_t tri[3];
    mesh.GetTriangle(tID, tri);
    return MeshEdits::IsOrientedTriangleEdge(tri, x, y) ? 1 : 0;
}

// Corner triples of the quad between ring edges P[i]-P[i'] and Q[i]-Q[i'],
// in the order t1, t2; bOriented: the triangles along P run P[i] -> P[i'].
void QuadTriangles(bool bOriented, uint32_t pI, uint32_t pJ, uint32_t qI, uint32_t qJ, uint32_t t1[3], uint32_t t2[3])
{
    // Neighbouring triangles must run their common edge in opposite directions. If P's triangles
    // hold pI -> pJ, t1 holds pJ -> pI, and the diagonal pI-qJ is run once each way. The other
    // triangle holds qI -> qJ, so the new ring has the same direction as the old one and the same
    // flag fits the next band. The else branch is the mirror case.
    if (bOriented) {
        t1[0] = pI; t1[1] = qJ; t1[2] = pJ;
        t2[0] = pI; t2[1] = qI; t2[2] = qJ;
    } else {
        t1[0] = pI; t1[1] = pJ; t1[2] = qJ;
        t2[0] = pI; t2[1] = qJ; t2[2] = qI;
    }
}

// The A side and B side of a UV strip: nPairs point pairs at the running
// arc length along the span (closing back to its first vertex), the B side
// at height h.
void BuildUVStrip(const VFTriangleMesh& mesh, VFTriangleMesh& uvMesh, const std::vector<uint32_t>& vA,
                  const std::vector<uint32_t>& vB, float fScale, float fDivisor, size_t nPairs,
                  std::vector<uint32_t>& vUVA, std::vector<uint32_t>& vUVB)
{
    // The vertex list must not be empty, since the walk below takes indices modulo its size.
    // Callers skip empty spans or refuse short ones first.
    const size_t n = vA.size();
    float fHeightSum = 0.0f;
    for (size_t i = 0; i < n && i < vB.size(); ++i) {
        fHeightSum += (mesh.GetVertexRef(vB[i]) - mesh.GetVertexRef(vA[i])).Length();
    }
    // One height serves the whole strip: the summed distances between partners over the caller's
    // divisor, scaled. The B side is therefore a straight line parallel to the A side, even where
    // the real gap varies.
    const float h = fScale * fHeightSum / fDivisor;
    float s = 0.0f;
    for (size_t j = 0; j < nPairs; ++j) {
        if (j > 0) {
            // The modulo lets the pair after the last vertex measure the way back to the first.
            // For a closed square of side 1 with five pairs, s runs 0, 1, 2, 3, 4, and the last
            // pair is a separate copy of the seam.
            s += (mesh.GetVertexRef(vA[j % n]) - mesh.GetVertexRef(vA[(j - 1) % n])).Length();
        }
        vUVA.push_back(uvMesh.AppendVertex(Wm4::Vector3f(fScale * s, 0.0f, 0.0f)));
        vUVB.push_back(uvMesh.AppendVertex(Wm4::Vector3f(fScale * s, h, 0.0f)));
    }
}

// |p - A| / |B - A|, 0 when A and B coincide.
float RingRatio(const VFTriangleMesh& mesh, uint32_t vRing, uint32_t a, uint32_t b)
{
    // Measured from positions instead of taken from the ring parameter, because the offset markers
    // are not weights. A ring point 2 along a gap of 10 gives 0.2, and one at 8 gives 0.8.
    const float fSpan = (mesh.GetVertexRef(b) - mesh.GetVertexRef(a)).Length();
    if (fSpan <= kMinLength) {
        return 0.0f;
    }
    return (mesh.GetVertexRef(vRing) - mesh.GetVertexRef(a)).Length() / fSpan;
}

// Places the ring's flat counterpart at the same fraction between the strip's two sides as the
// ring vertex has between A and B.
uint32_t AppendUVRingPoint(VFTriangleMesh& uvMesh, float fRatio, uint32_t uvA, uint32_t uvB)
{
    const Wm4::Vector3f pA = uvMesh.GetVertexRef(uvA);
    const Wm4::Vector3f pB = uvMesh.GetVertexRef(uvB);
    return uvMesh.AppendVertex(pA + (pB - pA) * fRatio);
}

// Appends the triangle; InvalidID when the mesh refuses it (for instance two
// equal corners where A and B share a vertex).
uint32_t AppendBandTriangle(VFTriangleMesh& mesh, const uint32_t tri[3])
{
    // Where the two rings share a vertex, one triangle of the quad collapses. With pI equal to qI,
    // the triangle holding both is refused and the other alone closes the gap.
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) {
        return kInvalid;
    }
    return mesh.AppendTriangle(tri[0], tri[1], tri[2]);
}

// The pair holds the primary group first and the secondary group second.
void SetEdgeGroups(VFTriangleMesh& mesh, uint32_t tID, const std::pair<int32_t, int32_t>& groups)
{
    mesh.SetTriangleGroup(tID, static_cast<unsigned>(groups.first));
    mesh.SetTriangleSecondaryGroup(tID, static_cast<unsigned>(groups.second));
}

// Mirrors a band triangle into the UV mesh, corner for corner.
void MirrorUVTriangle(VFTriangleMesh& uvMesh, uint32_t tID, const uint32_t tri[3],
                      const std::map<uint32_t, uint32_t>& cornerToUV)
{
    uint32_t uv[3];
    for (int c = 0; c < 3; ++c) {
        // A corner without a UV point drops the UV triangle only; the mesh triangle is already
        // made and stays.
        auto found = cornerToUV.find(tri[c]);
        if (found == cornerToUV.end()) {
            return;
        }
        uv[c] = found->second;
    }
    // Inserting under the mesh triangle's id lets both meshes be addressed by the same triangle
    // id.
    uvMesh.InsertTriangle(tID, uv[0], uv[1], uv[2]);
}

// Bridges two corresponding loops ring by ring for MeshEdits::BridgeEdgeLoop.
// The loops' vertices come split into consecutive spans; with a UV mesh each
// span gets a UV strip of its own, and the span decides which strip and which
// per-span triangle list a quad goes to.
class EdgeLoopBridge
{
public:
    using Spans = std::vector<std::vector<uint32_t>>;

    // The arguments are kept by reference, so they must outlive the bridge. UV work is switched on
    // only when a UV mesh is given and both sides have the same number of spans, since strips pair
    // spans by index.
    EdgeLoopBridge(VFTriangleMesh& mesh, const std::vector<uint32_t>& vA, const std::vector<uint32_t>& vB,
                   const Spans& vASpans, const Spans& vBSpans, VFTriangleMesh* pUVMesh)
        : m_mesh(mesh), m_vA(vA), m_vB(vB), m_vASpans(vASpans), m_vBSpans(vBSpans), m_pUVMesh(pUVMesh),
          m_bUV(pUVMesh != nullptr && vBSpans.size() == vASpans.size()), m_vSpanStart(vASpans.size(), 0),
          m_vUVA(vASpans.size()), m_vUVB(vASpans.size())
    {
        // Running sum of the span sizes: spans of 3, 2 and 4 vertices start at 0, 3 and 5 in the
        // full loop.
        for (size_t s = 1; s < m_vASpans.size(); ++s) {
            m_vSpanStart[s] = m_vSpanStart[s - 1] + m_vASpans[s - 1].size();
        }
    }

    // Where the new triangles go: every one to pAllTriangles, and to the list
    // of its span (span 0 without a UV mesh); their groups per A edge.
    void SetOutputs(std::vector<uint32_t>* pAllTriangles, const std::vector<std::vector<uint32_t>*>& vSpanTriangles,
                    const MeshEdits::EdgeGroupList& vEdgeGroups)
    {
        // Has to run before BridgeRings, because AppendQuad reads the group and span lists through
        // these pointers. Only addresses are stored, so the lists must live until the bridging is
        // done.
        m_pAllTriangles = pAllTriangles;
        m_pSpanTriangles = &vSpanTriangles;
        m_pEdgeGroups = &vEdgeGroups;
    }

    // One UV strip per non-empty span, from its A and B vertices.
    void BuildUVStrips(const std::vector<float>& vUVScales)
    {
        if (!m_bUV) {
            return;
        }
        for (size_t s = 0; s < m_vASpans.size(); ++s) {
            // Spans past the end of the scale list are laid out at scale 1.
            const float fScale = s < vUVScales.size() ? vUVScales[s] : 1.0f;
            const size_t ns = m_vASpans[s].size();
            if (ns == 0) {
                continue;
            }
            // A span of ns vertices gets ns + 1 pairs: every one of its edges, the last included,
            // then finds a point at j and at j + 1.
            BuildUVStrip(m_mesh, *m_pUVMesh, m_vASpans[s], m_vBSpans[s], fScale, static_cast<float>(ns + 1), ns + 1,
                         m_vUVA[s], m_vUVB[s]);
        }
    }

    // Makes a ring of vertices for every inner parameter, and joins each ring
    // to the one before it by a quad on every edge, from A's loop edges to B.
    void BridgeRings(const std::vector<uint32_t>& vAEdges, const std::vector<float>& vParams, float fEndOffset)
    {
        // Edges, ring and UV points always describe the same ring and advance together. Each pass
        // joins ring r to ring r + 1, and the edges handed back by JoinRings are the starting
        // edges of the following pass.
        std::vector<uint32_t> vEdges(vAEdges);
        std::vector<uint32_t> vPrevRing(m_vA);
        Spans vPrevUV = m_vUVA;
        for (size_t r = 0; r + 1 < vParams.size(); ++r) {
            std::vector<uint32_t> vRing;
            Spans vRingUV(m_vASpans.size());
            // The last parameter stands for B itself, so its existing vertices and strip side are
            // used and no ring is made.
            if (r + 2 == vParams.size()) {
                vRing = m_vB;
                vRingUV = m_vUVB;
            } else {
                MakeRing(vParams[r + 1], fEndOffset, vRing, vRingUV);
            }
            vEdges = JoinRings(vEdges, vPrevRing, vRing, vPrevUV, vRingUV);
            vPrevRing.swap(vRing);
            if (m_bUV) {
                vPrevUV = vRingUV;
            }
        }
    }

private:
    // The ring at parameter t between A and B, and its UV points: one per
    // span vertex, then one closing the span's strip.
    void MakeRing(float t, float fEndOffset, std::vector<uint32_t>& vRing, Spans& vRingUV)
    {
        const size_t n = m_vA.size();
        for (size_t i = 0; i < n; ++i) {
            // Each ring is placed from A and B directly and not from the ring before it, so
            // rounding does not build up over many steps.
            vRing.push_back(MakeRingVertex(m_mesh, m_vA[i], m_vB[i], t, fEndOffset));
        }
        if (!m_bUV) {
            return;
        }
        for (size_t s = 0; s < m_vASpans.size(); ++s) {
            const size_t ns = m_vASpans[s].size();
            if (ns == 0) {
                continue;
            }
            // The second condition stops at the end of the loop when the spans list more vertices
            // than A has.
            for (size_t j = 0; j < ns && m_vSpanStart[s] + j < n; ++j) {
                const size_t g = m_vSpanStart[s] + j;
                vRingUV[s].push_back(AppendUVRingPoint(*m_pUVMesh, RingRatio(m_mesh, vRing[g], m_vA[g], m_vB[g]),
                                                       m_vUVA[s][j], m_vUVB[s][j]));
            }
            // The closing point takes its ratio from the span's first vertex but lies between the
            // strip's last pair, at index ns. This keeps the seam at the strip's far end instead
            // of folding it back to the start.
            const size_t g0 = m_vSpanStart[s];
            if (g0 < n && !m_vBSpans[s].empty()) {
                const float fRatio = RingRatio(m_mesh, vRing[g0], m_vASpans[s][0], m_vBSpans[s][0]);
                vRingUV[s].push_back(AppendUVRingPoint(*m_pUVMesh, fRatio, m_vUVA[s][ns], m_vUVB[s][ns]));
            }
        }
    }

    // Joins each edge of the previous ring to the matching pair of the ring
    // after it by a quad. The edges of the new ring come back in the same
    // order, InvalidID where an edge was gone or a quad could not be made.
    std::vector<uint32_t> JoinRings(const std::vector<uint32_t>& vEdges, const std::vector<uint32_t>& vPrevRing,
                                    const std::vector<uint32_t>& vRing, const Spans& vPrevUV, const Spans& vRingUV)
    {
        // Maps each vertex of the previous ring to its partner by id, since an edge record gives
        // vertex ids and not positions in the ring.
        std::map<uint32_t, uint32_t> ringMap;
        for (size_t i = 0; i < m_vA.size(); ++i) {
            ringMap[vPrevRing[i]] = vRing[i];
        }
        // The span of the next joined edge and its place in the span.
        size_t nSpan = 0;
        size_t nInSpan = 0;
        std::vector<uint32_t> vNextEdges;
        for (size_t e = 0; e < vEdges.size(); ++e) {
            const uint32_t eID = vEdges[e];
            // A placeholder is pushed for an edge that cannot be joined, so the returned list
            // stays parallel to the given one and index e still picks the group of the original A
            // edge in later rings.
            if (eID == kInvalid || !m_mesh.IsEdge(eID)) {
                vNextEdges.push_back(kInvalid);
                continue;
            }
            unsigned ab[2];
            m_mesh.GetEdgeV(eID, ab);
            const uint32_t a = ab[0];
            const uint32_t b = ab[1];
            auto foundA = ringMap.find(a);
            auto foundB = ringMap.find(b);
            if (foundA == ringMap.end() || foundB == ringMap.end()) {
                vNextEdges.push_back(kInvalid);
                continue;
            }
            const uint32_t qa = foundA->second;
            const uint32_t qb = foundB->second;
            uint32_t t1[3];
            uint32_t t2[3];
            // The direction is asked of the mesh for each edge because the edge record's vertex
            // order need not follow the loop. On inner rings the answer comes from the band
            // triangle appended in the pass before.
            QuadTriangles(EdgeOrientation(m_mesh, a, b) == 1, a, b, qa, qb, t1, t2);

            std::map<uint32_t, uint32_t> cornerToUV;
            if (m_bUV && nSpan < m_vASpans.size()) {
                cornerToUV = QuadUVCorners(nSpan, nInSpan, vPrevRing, a, b, qa, qb, vPrevUV[nSpan], vRingUV[nSpan]);
            }
            AppendQuad(e, m_bUV ? nSpan : 0, t1, t2, cornerToUV);
            // Looked up after the quad is appended, because on an inner ring this edge first comes
            // into being with it. Partners that coincide have no edge between them.
            vNextEdges.push_back(qa != qb ? m_mesh.FindEdge(qa, qb) : kInvalid);

            if (m_bUV && nSpan < m_vASpans.size()) {
                ++nInSpan;
                // The last edge of a span moves the count on to the next strip: with spans of 3
                // and 2, the first three joined edges use strip 0 and the next two strip 1.
                if (nInSpan >= m_vASpans[nSpan].size()) {
                    ++nSpan;
                    nInSpan = 0;
                }
            }
        }
        return vNextEdges;
    }

    // The UV point of each corner of the quad on edge a-b, the nInSpan-th
    // edge of span nSpan: local index j runs from the ring vertex at the edge
    // to the one after it. Empty when the strip has no such points.
    std::map<uint32_t, uint32_t> QuadUVCorners(size_t nSpan, size_t nInSpan, const std::vector<uint32_t>& vPrevRing,
                                               uint32_t a, uint32_t b, uint32_t qa, uint32_t qb,
                                               const std::vector<uint32_t>& prevUV,
                                               const std::vector<uint32_t>& nextUV) const
    {
        std::map<uint32_t, uint32_t> cornerToUV;
        const size_t j = nInSpan;
        const size_t g = m_vSpanStart[nSpan] + j;
        // The edge record may name its vertices in either order, so the ring tells which comes
        // first. With a span starting at 3 and j = 1, vertex 4 of the ring is compared: if it is
        // a, then a takes point 1 and b point 2, otherwise the reverse.
        const bool bAFirst = (g < m_vA.size() && vPrevRing[g] == a);
        const size_t ja = bAFirst ? j : j + 1;
        const size_t jb = bAFirst ? j + 1 : j;
        // All four points are needed, as a partly filled map would leave one of the quad's
        // triangles without its UV copy.
        if (ja < prevUV.size() && jb < prevUV.size() && ja < nextUV.size() && jb < nextUV.size()) {
            cornerToUV[a] = prevUV[ja];
            cornerToUV[b] = prevUV[jb];
            cornerToUV[qa] = nextUV[ja];
            cornerToUV[qb] = nextUV[jb];
        }
        return cornerToUV;
    }

    // Appends the quad's two triangles (a refused one is skipped) with the
    // groups of A edge e, to the output lists and, mirrored, to the UV mesh.
    void AppendQuad(size_t e, size_t nList, const uint32_t t1[3], const uint32_t t2[3],
                    const std::map<uint32_t, uint32_t>& cornerToUV)
    {
        for (const uint32_t* tri : {t1, t2}) {
            const uint32_t tID = AppendBandTriangle(m_mesh, tri);
            if (tID == kInvalid) {
                continue;
            }
            // Edges beyond the end of the group list keep whatever group the mesh gives a new
            // triangle.
            if (e < m_pEdgeGroups->size()) {
                SetEdgeGroups(m_mesh, tID, (*m_pEdgeGroups)[e]);
            }
            if (m_pAllTriangles != nullptr) {
                m_pAllTriangles->push_back(tID);
            }
            // A null entry means the caller does not want that span's triangles listed; they still
            // reach the full list.
            if (nList < m_pSpanTriangles->size() && (*m_pSpanTriangles)[nList] != nullptr) {
                (*m_pSpanTriangles)[nList]->push_back(tID);
            }
            if (m_bUV) {
                MirrorUVTriangle(*m_pUVMesh, tID, tri, cornerToUV);
            }
        }
    }

    VFTriangleMesh& m_mesh;
    const std::vector<uint32_t>& m_vA;
    const std::vector<uint32_t>& m_vB;
    const Spans& m_vASpans;
    const Spans& m_vBSpans;
    VFTriangleMesh* m_pUVMesh;
    // Fixed at construction, so strips, ring points and corner maps are either all produced or all
    // skipped.
    const bool m_bUV;
    // Each span's first index into A, and its UV strip's A and B sides.
    std::vector<size_t> m_vSpanStart;
    // Indexed by span; a non-empty span has one point more than vertices on each side, and an
    // empty one has none.
    Spans m_vUVA;
    Spans m_vUVB;
    // Borrowed from the caller and appended to; null when no full list is wanted.
    std::vector<uint32_t>* m_pAllTriangles = nullptr;
    const std::vector<std::vector<uint32_t>*>* m_pSpanTriangles = nullptr;
    const MeshEdits::EdgeGroupList* m_pEdgeGroups = nullptr;
};

}  // namespace

// ---- Parameters -------------------------------------------------------------------------

MeshEdits::BridgeSpansParams::BridgeSpansParams()
    : m_pMesh(nullptr),
      m_pSpanA(nullptr),
      m_pSpanB(nullptr),
      m_bClosed(false),
      m_nSteps(1),
      m_fEndOffset(0.0f),
      m_pNewVertices(nullptr),
      m_pNewTriangles(nullptr),
      m_nGroupID(-1),
      m_pUVMesh(nullptr),
      m_fUVScale(1.0f),
      m_pUVStrips(nullptr),
      m_pEdgeGroups(nullptr)
{
}

// The lists are appended to and not cleared, so several bridges can gather their results in one
// pair. Either may be null.
void MeshEdits::BridgeSpansParams::SetOutputs(std::vector<uint32_t>* pNewVertices,
                                              std::vector<uint32_t>* pNewTriangles)
{
    m_pNewVertices = pNewVertices;
    m_pNewTriangles = pNewTriangles;
}

// The step count must be at least 1 or BridgeSpans refuses the call. A positive offset adds two
// more rings, one near each end, on top of the nSteps - 1 inner ones.
void MeshEdits::BridgeSpansParams::SetSteps(int32_t nSteps, float fEndOffset)
{
    m_nSteps = nSteps;
    m_fEndOffset = fEndOffset;
}

// An edge list, when given, replaces the single id altogether: edges past its end do not fall back
// to nGroupID. An id equal to InvalidID sets no group.
void MeshEdits::BridgeSpansParams::SetGroups(int32_t nGroupID, const EdgeGroupList* pEdgeGroups)
{
    m_nGroupID = nGroupID;
    m_pEdgeGroups = pEdgeGroups;
}

// The strip list receives two entries per bridge, the A side and then the B side, and is used only
// together with a UV mesh.
void MeshEdits::BridgeSpansParams::SetUVMesh(VFTriangleMesh* pUVMesh, float fUVScale,
                                             std::vector<std::vector<uint32_t>>* pUVStrips)
{
    m_pUVMesh = pUVMesh;
    m_fUVScale = fUVScale;
    m_pUVStrips = pUVStrips;
}

// ---- Triples -----------------------------------------------------------------------------

uint32_t MeshEdits::GetOtherTriangleVertex(const uint32_t tri[3], uint32_t a, uint32_t b)
{
    // Expects a and b to be two different corners of the triangle. For (4, 7, 9) with a = 9 and b
    // = 4 the third branch returns 7. Only a is checked: when it is no corner, the function
    // asserts and returns InvalidID.
    if (a == tri[0]) {
        return (b == tri[1]) ? tri[2] : tri[1];
    }
    if (a == tri[1]) {
        return (b == tri[0]) ? tri[2] : tri[0];
    }
    if (a == tri[2]) {
        return (b == tri[0]) ? tri[1] : tri[0];
    }
    lgASSERT(false);
    return kInvalid;
}

// Tests the three directed sides, including the one from the last corner back to the first. For
// (4, 7, 9) the pair 9, 4 is true and 4, 9 is false.
bool MeshEdits::IsOrientedTriangleEdge(const uint32_t tri[3], uint32_t a, uint32_t b)
{
    return (tri[0] == a && tri[1] == b) || (tri[1] == a && tri[2] == b) || (tri[2] == a && tri[0] == b);
}

// ---- Vertex split ---------------------------------------------------------------------------

bool MeshEdits::SplitVertices(VFTriangleMesh& mesh, const std::vector<uint32_t>& vVertices,
                              const std::set<uint32_t>& triangles, std::vector<uint32_t>& vNewVertices)
{
    const size_t n = vVertices.size();
    vNewVertices.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The result stays parallel to the input, with InvalidID where the vertex is not live; the
        // later loops skip those places.
        vNewVertices[i] = mesh.IsVertex(vVertices[i]) ? mesh.AppendVertex(vVertices[i], mesh) : kInvalid;
    }
    std::vector<unsigned> vTris;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = vVertices[i];
        const uint32_t w = vNewVertices[i];
        if (w == kInvalid) {
            continue;
        }
        vTris.clear();
        // The triangle ids are gathered into a separate list first, because SetTriangle changes
        // which triangles belong to v while the loop runs.
        mesh.GetVertexTriangles(v, vTris, false);
        for (unsigned tID : vTris) {
            if (triangles.count(tID) == 0) {
                continue;
            }
            uint32_t tri[3];
            // Corners are read afresh for each split vertex, so a triangle holding two of them
            // keeps the first replacement. Splitting 5 to 20 and 6 to 21 turns (5, 6, 8) into (20,
            // 6, 8) and then (20, 21, 8).
            mesh.GetTriangle(tID, tri);
            for (uint32_t& c : tri) {
                if (c == v) {
                    c = w;
                }
            }
            mesh.SetTriangle(tID, tri[0], tri[1], tri[2]);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (vNewVertices[i] == kInvalid) {
            continue;
        }
        mesh.SetVertexFlag(vVertices[i], kSplitVertexBit);
        mesh.SetVertexFlag(vNewVertices[i], kSplitVertexBit);
    }
    return true;
}

// ---- Spokes -----------------------------------------------------------------------------------

bool MeshEdits::SplitLoopSpokes(VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoop, float fDistance,
                                std::vector<uint32_t>* pNewVertices, std::vector<uint32_t>* pNewTriangles)
{
    const size_t n = vLoop.size();
    // The whole loop is checked before anything changes, so a refusal leaves the mesh as it was.
    // The modulo includes the edge from the last vertex back to the first.
    for (size_t i = 0; i < n; ++i) {
        if (mesh.IsBoundaryEdge(vLoop[i], vLoop[(i + 1) % n])) {
            lgASSERT(false);
            return false;
        }
    }

    // A chord between two loop vertices is met from both ends; it is split once.
    std::vector<std::pair<uint32_t, uint32_t>> vSpokes;
    // Spokes are collected before the first split: splitting while walking would put the new
    // vertices into later one-rings and make them spokes as well.
    std::set<std::pair<uint32_t, uint32_t>> seen;
    std::vector<unsigned> vRing;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t c = vLoop[i];
        const uint32_t prev = vLoop[(i + n - 1) % n];
        const uint32_t next = vLoop[(i + 1) % n];
        vRing.clear();
        if (!mesh.IsVertex(c)) {
            continue;
        }
        mesh.GetVertexOneRing(c, vRing, false);
        for (unsigned w : vRing) {
            // Edges along the loop itself are not spokes; only those leaving it, or crossing to a
            // loop vertex further away, are split.
            if (w == prev || w == next) {
                continue;
            }
            // Ordering the ids gives one key for both directions, so a chord 3-9 met from 3 and
            // again from 9 yields (3, 9) twice and is kept once. Its distance is then measured
            // from the end met first.
            const std::pair<uint32_t, uint32_t> key(std::min(c, w), std::max(c, w));
            if (seen.insert(key).second) {
                vSpokes.emplace_back(c, w);
            }
        }
    }

    std::vector<std::pair<uint32_t, Wm4::Vector3f>> vTargets;
    for (const auto& spoke : vSpokes) {
        const Wm4::Vector3f pC = mesh.GetVertexRef(spoke.first);
        const Wm4::Vector3f d = mesh.GetVertexRef(spoke.second) - pC;
        const float fLength = d.Length();
        VFTriangleMesh::EdgeSplitInfo info;
        // A spoke the mesh declines to split is left as it is and reports no vertex or triangle.
        if (!mesh.SplitEdge(spoke.first, spoke.second, &info, false)) {
            continue;
        }
        if (pNewVertices != nullptr) {
            pNewVertices->push_back(info.newV);
        }
        if (pNewTriangles != nullptr) {
            for (size_t k = 0; k < info.newT.size() && k < 2; ++k) {
                pNewTriangles->push_back(info.newT[k]);
            }
        }
        // The new vertex goes fDistance along the spoke from the loop vertex: 2 units out on a
        // spoke of length 10. A spoke without length leaves it on the loop vertex.
        const Wm4::Vector3f vTarget = (fLength <= kMinLength) ? pC : pC + (d / fLength) * fDistance;
        vTargets.emplace_back(info.newV, vTarget);
    }
    // Positions are set after the last split, so all splitting happens on the mesh's unmoved
    // shape.
    for (const auto& target : vTargets) {
        mesh.SetVertex(target.first, target.second);
    }
    return true;
}

// ---- Bridges -------------------------------------------------------------------------------------

bool MeshEdits::BridgeSpans(const BridgeSpansParams& params)
{
    if (params.m_pMesh == nullptr || params.m_pSpanA == nullptr || params.m_pSpanB == nullptr) {
        return false;
    }
    VFTriangleMesh& mesh = *params.m_pMesh;
    const std::vector<uint32_t>& A = *params.m_pSpanA;
    const std::vector<uint32_t>& B = *params.m_pSpanB;
    const size_t n = A.size();
    if (B.size() != n || n < 2) {
        return false;
    }
    // A closed span of 4 vertices has 4 edges, an open one 3. The modulo on the next index matters
    // only for the closing edge.
    const size_t E = params.m_bClosed ? n : n - 1;
    if (params.m_nSteps < 1) {
        lgASSERT(false);
        return false;
    }
    // Every id is checked before the first append, so a failed call leaves both the mesh and the
    // output lists unchanged.
    for (size_t i = 0; i < n; ++i) {
        if (!mesh.IsVertex(A[i]) || !mesh.IsVertex(B[i])) {
            return false;
        }
    }

    // Orientation bits, all taken before the first change.
    std::vector<bool> vOriented(E, false);
    for (size_t i = 0; i < E; ++i) {
        const size_t iNext = (i + 1) % n;
        // A's own edge decides the direction; B's edge is asked only where A has none with a
        // triangle, and if neither has one the bit stays false. Asking later would let the band's
        // own triangles influence the answer.
        int nBit = EdgeOrientation(mesh, A[i], A[iNext]);
        if (nBit < 0) {
            nBit = EdgeOrientation(mesh, B[i], B[iNext]);
        }
        vOriented[i] = (nBit == 1);
    }

    if (params.m_pNewVertices != nullptr) {
        params.m_pNewVertices->reserve(params.m_pNewVertices->size() + n * (params.m_nSteps - 1));
    }
    if (params.m_pNewTriangles != nullptr) {
        params.m_pNewTriangles->reserve(params.m_pNewTriangles->size() + E * params.m_nSteps * 2);
    }
    const std::vector<float> vParams = BuildRingParameters(params.m_nSteps, params.m_fEndOffset);
    const size_t k = vParams.size();

    VFTriangleMesh* pUV = params.m_pUVMesh;
    std::vector<uint32_t> vUVA;
    std::vector<uint32_t> vUVB;
    if (pUV != nullptr) {
        // E + 1 pairs give one point per vertex on an open span and one extra on a closed one,
        // whose closing edge ends at a point of its own.
        BuildUVStrip(mesh, *pUV, A, B, params.m_fUVScale, static_cast<float>(n), E + 1, vUVA, vUVB);
        if (params.m_pUVStrips != nullptr) {
            params.m_pUVStrips->push_back(vUVA);
            params.m_pUVStrips->push_back(vUVB);
        }
    }

    std::vector<uint32_t> P(A);
    std::vector<uint32_t> PUV(vUVA);
    std::vector<uint32_t> Q;
    std::vector<uint32_t> QUV;
    // Each pass joins ring P to ring Q. Only the last one takes B's existing vertices as Q, so
    // those never appear among the new vertices.
    for (size_t r = 0; r + 1 < k; ++r) {
        if (r + 2 < k) {
            const float t = vParams[r + 1];
            Q.clear();
            for (size_t i = 0; i < n; ++i) {
                Q.push_back(MakeRingVertex(mesh, A[i], B[i], t, params.m_fEndOffset));
                if (params.m_pNewVertices != nullptr) {
                    params.m_pNewVertices->push_back(Q.back());
                }
            }
            if (pUV != nullptr) {
                QUV.clear();
                for (size_t i = 0; i < n; ++i) {
                    QUV.push_back(AppendUVRingPoint(*pUV, RingRatio(mesh, Q[i], A[i], B[i]), vUVA[i], vUVB[i]));
                }
                // The seam's second copy repeats the ratio of vertex 0 but sits between the
                // strip's last pair, at index n.
                if (params.m_bClosed) {
                    QUV.push_back(AppendUVRingPoint(*pUV, RingRatio(mesh, Q[0], A[0], B[0]), vUVA[n], vUVB[n]));
                }
            }
        } else {
            Q = B;
            QUV = vUVB;
        }

        for (size_t i = 0; i < E; ++i) {
            const size_t iNext = (i + 1) % n;
            uint32_t t1[3];
            uint32_t t2[3];
            QuadTriangles(vOriented[i], P[i], P[iNext], Q[i], Q[iNext], t1, t2);
            std::map<uint32_t, uint32_t> cornerToUV;
            if (pUV != nullptr) {
                // UV indices never wrap: the closing edge uses the pair at n.
                cornerToUV[P[i]] = PUV[i];
                // For a closed loop of 4 the last edge joins vertices 3 and 0 but points 3 and 4.
                // Using point 0 would stretch the last quad back across the whole strip.
                cornerToUV[P[iNext]] = PUV[i + 1];
                cornerToUV[Q[i]] = QUV[i];
                cornerToUV[Q[iNext]] = QUV[i + 1];
            }
            for (const uint32_t* tri : {t1, t2}) {
                const uint32_t tID = AppendBandTriangle(mesh, tri);
                if (tID == kInvalid) {
                    continue;
                }
                if (params.m_pEdgeGroups != nullptr && i < params.m_pEdgeGroups->size()) {
                    SetEdgeGroups(mesh, tID, (*params.m_pEdgeGroups)[i]);
                } else if (params.m_pEdgeGroups == nullptr && static_cast<uint32_t>(params.m_nGroupID) != kInvalid) {
                    mesh.SetTriangleGroup(tID, static_cast<unsigned>(params.m_nGroupID));
                }
                if (params.m_pNewTriangles != nullptr) {
                    params.m_pNewTriangles->push_back(tID);
                }
                if (pUV != nullptr) {
                    MirrorUVTriangle(*pUV, tID, tri, cornerToUV);
                }
            }
        }
        // The ring just reached becomes the start of the next band, together with its UV points.
        P = Q;
        PUV = QUV;
    }
    return true;
}

// Vertices are paired by index and the last edge joins back to the first, so both loops must have
// equal length, start at matching vertices and run the same way round.
bool MeshEdits::BridgeLoops(VFTriangleMesh& mesh, const std::vector<uint32_t>& vLoopA,
                            const std::vector<uint32_t>& vLoopB, int32_t nSteps, float fEndOffset,
                            std::vector<uint32_t>* pNewVertices, std::vector<uint32_t>* pNewTriangles,
                            int32_t nGroupID, VFTriangleMesh* pUVMesh, float fUVScale,
                            std::vector<std::vector<uint32_t>>* pUVStrips, const EdgeGroupList* pEdgeGroups)
{
    BridgeSpansParams params;
    params.m_pMesh = &mesh;
    params.m_pSpanA = &vLoopA;
    params.m_pSpanB = &vLoopB;
    params.m_bClosed = true;
    params.SetSteps(nSteps, fEndOffset);
    params.SetOutputs(pNewVertices, pNewTriangles);
    params.SetGroups(nGroupID, pEdgeGroups);
    params.SetUVMesh(pUVMesh, fUVScale, pUVStrips);
    return BridgeSpans(params);
}

// vAEdges must follow the order of vA, edge i joining vertices i and i + 1, and the spans must be
// vA and vB cut into consecutive pieces; span starts and UV places are worked out by counting
// along them.
bool MeshEdits::BridgeEdgeLoop(VFTriangleMesh& mesh, const std::vector<uint32_t>& vA, const std::vector<uint32_t>& vB,
                               const std::vector<uint32_t>& vAEdges,
                               const std::vector<std::vector<uint32_t>>& vASpans,
                               const std::vector<std::vector<uint32_t>>& vBSpans, int32_t nSteps, float fEndOffset,
                               std::vector<uint32_t>* pAllTriangles,
                               std::vector<std::vector<uint32_t>*> vSpanTriangles, VFTriangleMesh* pUVMesh,
                               const std::vector<float>& vUVScales, const EdgeGroupList& vEdgeGroups)
{
    if (pAllTriangles != nullptr) {
        // The step count is held at zero or above here because a negative value multiplied by an
        // unsigned size would ask for an enormous reservation.
        pAllTriangles->reserve(pAllTriangles->size() + vAEdges.size() * (nSteps > 0 ? nSteps : 0) * 2);
    }
    if (nSteps < 1 || vB.size() != vA.size()) {
        return true;
    }
    EdgeLoopBridge bridge(mesh, vA, vB, vASpans, vBSpans, pUVMesh);
    // The bridge keeps the address of this function's own copy of the span list, which is valid
    // because the bridge does not outlive the call.
    bridge.SetOutputs(pAllTriangles, vSpanTriangles, vEdgeGroups);
    // The strips come before the rings, as ring UV points are placed between strip points that
    // must already exist.
    bridge.BuildUVStrips(vUVScales);
    bridge.BridgeRings(vAEdges, BuildRingParameters(nSteps, fEndOffset), fEndOffset);
    return true;
}

}  // namespace xgm
