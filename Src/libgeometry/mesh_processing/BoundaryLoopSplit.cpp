/*
 * Breaks a vertex loop that revisits a vertex into loops without repeats and turns each to follow
 * its triangle winding. SplitLoop uses its output vector as the work list: it cuts the entry at k
 * until no id repeats, orients it, then moves on to the pieces appended behind it.
 */
#include "mesh_processing/BoundaryLoopSplit.h"

#include <algorithm>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace BoundaryLoopSplit {

unsigned FindRepeatedVertex(const std::vector<unsigned>& vLoop)
{
    for (size_t p = 0; p < vLoop.size(); ++p) {
        for (size_t q = p + 1; q < vLoop.size(); ++q) {
            if (vLoop[q] == vLoop[p]) {
                return vLoop[p];
            }
        }
    }
    return IMesh::InvalidID;
}

void SplitAtVertex(const VFTriangleMesh& /*mesh*/, const std::vector<unsigned>& loop, unsigned v,
                   std::vector<unsigned>& loop1, std::vector<unsigned>& loop2)
{
    loop1.clear();
    loop2.clear();
    auto first = std::find(loop.begin(), loop.end(), v);
    auto second = (first == loop.end()) ? loop.end() : std::find(first + 1, loop.end(), v);
    if (second == loop.end()) {
        loop1 = loop;
        return;
    }
    // Cutting {1,2,3,4,2,5} at 2 gives {1,2,5} and {2,3,4}: each part keeps one copy of the
    // vertex, so the sizes still add up.
    loop1.assign(loop.begin(), first);
    loop1.push_back(v);
    loop1.insert(loop1.end(), second + 1, loop.end());
    loop2.push_back(v);
    loop2.insert(loop2.end(), first + 1, second);
    lgASSERT(loop1.size() + loop2.size() == loop.size());
}

bool OrientLoop(const VFTriangleMesh& mesh, std::vector<unsigned>& vLoop)
{
    if (vLoop.size() < 2 || vLoop[0] == vLoop[1] || !mesh.IsVertex(vLoop[0]) || !mesh.IsVertex(vLoop[1])) {
        return false;
    }
    const unsigned eID = mesh.FindEdge(vLoop[0], vLoop[1]);
    if (eID == IMesh::InvalidID) {
        return false;
    }
    unsigned nVerts[2];
    unsigned nTris[2];
    mesh.GetEdge(eID, nVerts, nTris);
    // A boundary edge has a triangle on one side, and either slot may hold it.
    const unsigned tID = (nTris[0] != IMesh::InvalidID) ? nTris[0] : nTris[1];
    if (tID == IMesh::InvalidID) {
        return false;
    }
    const unsigned* pTri = mesh.GetTriangle(tID);
    for (int i = 0; i < 3; ++i) {
        if (pTri[i] != vLoop[0]) {
            continue;
        }
        if (pTri[(i + 1) % 3] == vLoop[1]) {
            return true;
        }
        if (pTri[(i + 2) % 3] == vLoop[1]) {
            std::reverse(vLoop.begin(), vLoop.end());
            return true;
        }
        return false;
    }
    return false;
}

void SplitLoop(const VFTriangleMesh& mesh, std::vector<unsigned>& vLoop, std::vector<std::vector<unsigned>>& vOut)
{
    // Growing vOut may move its elements, so vLoop must not be one of them.
    vOut.emplace_back();
    vOut.back().swap(vLoop);
    // Loops that were already in vOut lie before k and stay untouched.
    size_t k = vOut.size() - 1;
    std::vector<unsigned> loop1;
    std::vector<unsigned> loop2;
    while (k < vOut.size()) {
        const unsigned x = FindRepeatedVertex(vOut[k]);
        if (x == IMesh::InvalidID) {
            OrientLoop(mesh, vOut[k]);
            ++k;
            continue;
        }
        SplitAtVertex(mesh, vOut[k], x, loop1, loop2);
        // k stays put, so the outer part is searched again for further repeats. Both parts are
        // shorter than the loop they came from, so the splitting ends.
        vOut[k].swap(loop1);
        vOut.push_back(loop2);
    }
}

void SplitLoops(const VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vLoops,
                std::vector<std::vector<unsigned>>& vOut)
{
    for (std::vector<unsigned>& vLoop : vLoops) {
        SplitLoop(mesh, vLoop, vOut);
    }
    vLoops.clear();
}

}  // namespace BoundaryLoopSplit

}  // namespace xgm
