#include "Operators/FlatTriangleMend.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "Operators/MeshBoolean.h"

namespace xgm {

namespace {

using Wm4::Vector3f;

// The length of the triangle's shortest edge, worked out in double.
double ShortestEdgeLength(const Vector3f v[3])
{
    double dShortest = std::numeric_limits<double>::max();
    for (int j = 0; j < 3; ++j) {
        const Vector3f& a = v[j];
        const Vector3f& b = v[(j + 1) % 3];
        dShortest = std::min(dShortest, (Wm4::Vector3d(b[0], b[1], b[2]) - Wm4::Vector3d(a[0], a[1], a[2])).Length());
    }
    return dShortest;
}

bool IsFlat(const Vector3f v[3], double dHeight)
{
    return MeshBoolean::TriangleIsFlat(v, dHeight);
}

}  // namespace

FlatTriangleMend::FlatTriangleMend(const VFTriangleMesh& mesh, double dHeight, FlipEdge flip, MergeVertex merge)
    : m_Mesh(mesh), m_dHeight(dHeight), m_Flip(std::move(flip)), m_Merge(std::move(merge))
{
}

void FlatTriangleMend::Run(const IsToMend& isToMend)
{
    m_nMended = 0;
    m_nLeft = 0;
    for (int nPass = 0; nPass < 4; ++nPass) {
        int nPassMended = 0;
        m_nLeft = 0;
        for (unsigned t = 0; t < m_Mesh.GetMaxTriangleID(); ++t) {
            if (!m_Mesh.IsTriangle(t) || !isToMend(t)) {
                continue;
            }
            if (Mend(t)) {
                ++nPassMended;
            } else {
                ++m_nLeft;
            }
        }
        m_nMended += nPassMended;
        if (nPassMended == 0) {
            break;
        }
    }
}

bool FlatTriangleMend::Mend(unsigned t)
{
    const VFTriangleMesh& mesh = m_Mesh;
    const double dHeight = m_dHeight;
    const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
    const unsigned v[3] = {pTri[0], pTri[1], pTri[2]};
    Vector3f p[3];
    for (int j = 0; j < 3; ++j) {
        mesh.GetVertex(v[j], p[j]);
    }
    double dLength[3];
    int nShortest = 0, nLongest = 0;
    for (int j = 0; j < 3; ++j) {
        dLength[j] = (Wm4::Vector3d(p[(j + 1) % 3][0], p[(j + 1) % 3][1], p[(j + 1) % 3][2]) -
                      Wm4::Vector3d(p[j][0], p[j][1], p[j][2]))
                         .Length();
        nShortest = dLength[j] < dLength[nShortest] ? j : nShortest;
        nLongest = dLength[j] > dLength[nLongest] ? j : nLongest;
    }
    // Two corners at (nearly) one point: the edge between them goes.
    if (dLength[nShortest] <= dHeight) {
        const unsigned a = v[nShortest], b = v[(nShortest + 1) % 3];
        return MergeEdge(a, b);
    }
    // A cap: its corner c lies on the far edge a-b. Flipping a-b splits the
    // triangle across it at c, the surface as it was.
    const unsigned a = v[nLongest], b = v[(nLongest + 1) % 3], c = v[(nLongest + 2) % 3];
    const unsigned eID = mesh.FindEdge(a, b);
    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (eID != IMesh::InvalidID && mesh.GetEdgeNbrhood(eID, nbrhood)) {
        const unsigned d = nbrhood.vOpposite[0] == c ? nbrhood.vOpposite[1] : nbrhood.vOpposite[0];
        Vector3f pd;
        mesh.GetVertex(d, pd);
        const Vector3f& pa = p[nLongest];
        const Vector3f& pb = p[(nLongest + 1) % 3];
        const Vector3f& pc = p[(nLongest + 2) % 3];
        // The triangle across a-b runs b-a-d; after the flip c-a-d and c-d-b.
        const Vector3f n = (pa - pb).Cross(pd - pb);
        const Vector3f h0[3] = {pc, pa, pd}, h1[3] = {pc, pd, pb};
        if (d != c && mesh.FindEdge(c, d) == IMesh::InvalidID && !IsFlat(h0, dHeight) && !IsFlat(h1, dHeight) &&
            (pa - pc).Cross(pd - pc).Dot(n) > 0.0f && (pd - pc).Cross(pb - pc).Dot(n) > 0.0f && m_Flip(eID)) {
            return true;
        }
    }
    // Else c goes into the nearer end of a-b, along the line it lies on.
    const bool bNearA =
        (p[(nLongest + 2) % 3] - p[nLongest]).Length() <= (p[(nLongest + 2) % 3] - p[(nLongest + 1) % 3]).Length();
    return bNearA ? (Merge(c, a) || Merge(c, b)) : (Merge(c, b) || Merge(c, a));
}

bool FlatTriangleMend::MergeEdge(unsigned a, unsigned b)
{
    if (Merge(b, a) || Merge(a, b)) {
        return true;
    }
    return RemoveFinBeside(a, b) && (Merge(b, a) || Merge(a, b));
}

bool FlatTriangleMend::RemoveFinBeside(unsigned a, unsigned b)
{
    // a and b at (nearly) one point, a corner across their edge with only
    // three triangles, the third of its neighbours d: its triangles on a-d
    // and on b-d lie back to back (a fin the join folded out of the
    // surface), and the merge of a and b, which would make them twins, is
    // refused. The corner goes into d first, taking the fin with it.
    const unsigned eID = m_Mesh.FindEdge(a, b);
    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (eID == IMesh::InvalidID || !m_Mesh.GetEdgeNbrhood(eID, nbrhood)) {
        return false;
    }
    std::vector<unsigned> vRing;
    for (const unsigned c : nbrhood.vOpposite) {
        if (c == IMesh::InvalidID || !m_Mesh.GetVertexOneRing(c, vRing, false) || vRing.size() != 3) {
            continue;
        }
        for (const unsigned d : vRing) {
            if (d != a && d != b && Merge(c, d)) {
                return true;
            }
        }
    }
    return false;
}

bool FlatTriangleMend::Merge(unsigned vErase, unsigned vKeep) const
{
    return !m_Mesh.IsBoundaryVertex(vErase) && MergeKeepsTrianglesUpright(vErase, vKeep) && m_Merge(vErase, vKeep);
}

bool FlatTriangleMend::MergeKeepsTrianglesUpright(unsigned vErase, unsigned vKeep) const
{
    const VFTriangleMesh& mesh = m_Mesh;
    Vector3f pKeep;
    mesh.GetVertex(vKeep, pKeep);
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vErase, vTris, false);
    for (unsigned t : vTris) {
        const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
        if (pTri[0] == vKeep || pTri[1] == vKeep || pTri[2] == vKeep) {
            continue;
        }
        Vector3f q[3], r[3];
        for (int j = 0; j < 3; ++j) {
            mesh.GetVertex(pTri[j], q[j]);
            r[j] = pTri[j] == vErase ? pKeep : q[j];
        }
        // A triangle flat before has no side to keep; it must not stay flat,
        // unless two of its corners are left at (nearly) one point, which a
        // later merge joins: three corners of the seam within the float
        // positions' precision of one another leave only such merges, each
        // keeping a neighbour flat until the other is made.
        const bool bFlatBefore = IsFlat(q, m_dHeight);
        if (IsFlat(r, m_dHeight)) {
            if (bFlatBefore && ShortestEdgeLength(r) <= m_dHeight) {
                continue;
            }
            return false;
        }
        if (!bFlatBefore && !((r[1] - r[0]).Cross(r[2] - r[0]).Dot((q[1] - q[0]).Cross(q[2] - q[0])) > 0.0f)) {
            return false;
        }
    }
    return true;
}

}  // namespace xgm
