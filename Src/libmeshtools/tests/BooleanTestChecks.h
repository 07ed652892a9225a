#pragma once
// What the boolean tests measure on a result: its signed volume, its
// non-manifold edges, the plain arrays the exact reference takes, and the
// reason the operator gives for a refusal, as the tool names it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BooleanReference.h"
#include "Operators/MeshBoolean.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace booltest {

// The mesh's live vertices and triangles, renumbered from 0.
inline PlainMesh ToPlain(const xgm::VFTriangleMesh& mesh)
{
    PlainMesh out;
    std::vector<int> index(mesh.GetMaxVertexID(), -1);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3f p;
            mesh.GetVertex(v, p);
            index[v] = (int)out.vPositions.size() / 3;
            out.vPositions.insert(out.vPositions.end(), {(double)p[0], (double)p[1], (double)p[2]});
        }
    }
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            const unsigned* pTri = mesh.GetTriangleVertexIDs(t);
            out.vTriangles.insert(out.vTriangles.end(), {index[pTri[0]], index[pTri[1]], index[pTri[2]]});
        }
    }
    return out;
}

inline double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) {
            Wm4::Vector3d v[3];
            mesh.GetTriVertices(t, v);
            dVolume += v[0].Dot(v[1].Cross(v[2])) / 6.0;
        }
    }
    return dVolume;
}

inline int CountNonManifoldEdges(const xgm::VFTriangleMesh& mesh)
{
    int nCount = 0;
    for (unsigned e = 0; e < mesh.GetMaxEdgeID(); ++e) {
        if (mesh.IsEdge(e) && mesh.IsNonManifold(e)) {
            ++nCount;
        }
    }
    return nCount;
}

// The diagonal of the box of the mesh's live vertices.
inline double BoxDiagonal(const xgm::VFTriangleMesh& mesh)
{
    Wm4::Vector3d lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3d p;
            mesh.GetVertex(v, p);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
    }
    return (hi - lo).Length();
}

// The triangles of no area a slicer trips on: two corners at one point, or
// a corner as near the line through the other two as a millionth of the
// mesh's box (a needle or a cap, flat to the float positions' precision).
inline int CountTrianglesOfNoArea(const xgm::VFTriangleMesh& mesh)
{
    const double dBox = BoxDiagonal(mesh);
    int nCount = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(t, v);
        const double dLongest = std::max({(v[1] - v[0]).Length(), (v[2] - v[1]).Length(), (v[0] - v[2]).Length()});
        const double dHeight =
            dLongest > 0.0 ? (v[1] - v[0]).Cross(v[2] - v[0]).Length() / dLongest : 0.0;
        const bool bPoint = v[0] == v[1] || v[1] == v[2] || v[2] == v[0];
        nCount += bPoint || dHeight <= 1e-6 * dBox ? 1 : 0;
    }
    return nCount;
}

// The reason the operator holds for a failure, as the tool names it; empty
// when it holds none.
inline std::string RefusalReason(const xgm::MeshBoolean& op)
{
    if (op.GetInputsCoincide()) {
        return "coincide";
    }
    if (op.GetInputsOnlyTouch()) {
        return "only touch";
    }
    if (op.GetOverlapTooThin()) {
        return "too thin";
    }
    if (op.GetInputsNested()) {
        return "nested";
    }
    if (op.GetInputsApart()) {
        return "apart";
    }
    if (op.GetFacesInOnePlane()) {
        return "faces in one plane";
    }
    if (op.GetResultUnsound()) {
        return "unsound";
    }
    if (op.GetJoinFailed()) {
        return "not joined";
    }
    if (op.GetRefineBudgetExceeded()) {
        return "refinement budget";
    }
    if (op.GetComputationBudgetExceeded()) {
        return "computation budget";
    }
    return std::string();
}

}  // namespace booltest
