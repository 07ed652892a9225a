// libFuzzer target over VFTriangleMesh::Restore (the mesh record).
//
// The input is the serializer's buffer. It is restored twice into a mesh that
// already holds a small grid: once in break mode 0 and once in break mode 1,
// where the serializer's strict assertions would throw xgm::BreakToDebugger;
// nothing may escape Restore in either mode. The harness then checks:
//  - both modes agree (result, cursor, resulting mesh);
//  - a restored mesh passes a full consistency check (adjacency recomputed
//    from its triangles) and stores and restores again to the same bytes;
//  - a refused record leaves the cursor where it was and the mesh either as it
//    was or empty, consistent, and usable for further edits.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

class CheckedMesh : public xgm::VFTriangleMesh
{
public:
    // The invariants of the mesh, against adjacency recomputed from scratch.
    void CheckConsistency() const
    {
        std::map<unsigned, std::vector<unsigned>> vertexTris;
        std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> sideTris;
        size_t nTriangles = 0;
        for (unsigned tID = 0; tID < GetMaxTriangleID(); ++tID) {
            if (!IsTriangle(tID)) {
                continue;
            }
            ++nTriangles;
            FUZZ_CHECK(m_vTriangles.refCount(tID) == 1);
            const unsigned* t = GetTriangle(tID);
            FUZZ_CHECK(t[0] != t[1] && t[0] != t[2] && t[1] != t[2]);
            for (int j = 0; j < 3; ++j) {
                FUZZ_CHECK(IsVertex(t[j]));
                vertexTris[t[j]].push_back(tID);
                const unsigned a = t[j];
                const unsigned b = t[(j + 1) % 3];
                sideTris[std::make_pair(std::min(a, b), std::max(a, b))].push_back(tID);
            }
        }
        FUZZ_CHECK(nTriangles == GetTriangleCount());

        size_t nVertices = 0;
        std::vector<unsigned> vList;
        for (unsigned vID = 0; vID < GetMaxVertexID(); ++vID) {
            if (!IsVertex(vID)) {
                continue;
            }
            ++nVertices;
            std::vector<unsigned> expected = vertexTris[vID];
            std::sort(expected.begin(), expected.end());
            FUZZ_CHECK(GetVertexTriangles(vID, vList, false));
            std::sort(vList.begin(), vList.end());
            FUZZ_CHECK(vList == expected);
            FUZZ_CHECK(m_vVertices.refCount(vID) == expected.size() + 1);
            FUZZ_CHECK(GetVertexEdges(vID, vList, false));
            for (unsigned eID : vList) {
                FUZZ_CHECK(IsEdge(eID));
                const Edge& e = m_vEdges[eID];
                FUZZ_CHECK(e.nVertices[0] == vID || e.nVertices[1] == vID);
            }
        }
        FUZZ_CHECK(nVertices == GetVertexCount());

        size_t nEdges = 0;
        for (unsigned eID = 0; eID < GetMaxEdgeID(); ++eID) {
            if (!IsEdge(eID)) {
                continue;
            }
            ++nEdges;
            const Edge& e = m_vEdges[eID];
            FUZZ_CHECK(e.nVertices[0] < e.nVertices[1]);
            auto it = sideTris.find(std::make_pair(e.nVertices[0], e.nVertices[1]));
            FUZZ_CHECK(it != sideTris.end());
            std::vector<unsigned> expected = it->second;
            std::sort(expected.begin(), expected.end());
            GetEdgeTriangles(eID, vList);
            vList.erase(std::remove(vList.begin(), vList.end(), InvalidID), vList.end());
            std::sort(vList.begin(), vList.end());
            FUZZ_CHECK(vList == expected);
            FUZZ_CHECK(IsNonManifold(eID) == (expected.size() > 2));
            FUZZ_CHECK(FindEdge(e.nVertices[0], e.nVertices[1]) == eID);
        }
        FUZZ_CHECK(nEdges == sideTris.size() && nEdges == GetEdgeCount());
    }
};

std::vector<unsigned char> StoredBytes(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    FUZZ_CHECK(mesh.Store(s));
    return s.GetBuffer();
}

void BuildBystander(xgm::VFTriangleMesh& mesh)
{
    unsigned ids[9];
    for (unsigned k = 0; k < 9; ++k) {
        ids[k] = mesh.AppendVertex(Wm4::Vector3f(float(k % 3), float(k / 3), 0.0f));
    }
    for (unsigned j = 0; j < 2; ++j) {
        for (unsigned i = 0; i < 2; ++i) {
            const unsigned a = ids[3 * j + i];
            mesh.AppendTriangle(a, a + 1, a + 4);
            mesh.AppendTriangle(a, a + 4, a + 3);
        }
    }
    mesh.RemoveTriangle(2);
}

using Outcome = FuzzRestoreOutcome;

// bFullChecks adds the second round trip and the edits afterwards (run once
// per input: every mesh costs a few fresh storage blocks).
Outcome RestoreOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    lgSetBreakMode(nBreakMode);
    CheckedMesh mesh;
    BuildBystander(mesh);
    const std::vector<unsigned char> before = StoredBytes(mesh);

    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = mesh.Restore(s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Restore let an exception escape in break mode %d: %s\n", nBreakMode, e.what());
        std::abort();
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(s.GetCursor() <= s.GetSize());
    mesh.CheckConsistency();
    Outcome outcome{bRestored, s.GetCursor(), StoredBytes(mesh)};
    if (bRestored) {
        FUZZ_CHECK(s.GetCursor() > 0);
    } else {
        FUZZ_CHECK(s.GetCursor() == 0);
        FUZZ_CHECK(outcome.stored == before || (mesh.GetVertexCount() == 0 && mesh.GetTriangleCount() == 0));
    }
    if (!bFullChecks) {
        return outcome;
    }
    if (bRestored) {
        // What was restored stores and restores to the same bytes.
        CheckedMesh again;
        xgm::BinarySerializer copy;
        FUZZ_CHECK(copy.SetBuffer(outcome.stored));
        FUZZ_CHECK(again.Restore(copy));
        FUZZ_CHECK(copy.GetCursor() == copy.GetSize());
        again.CheckConsistency();
        FUZZ_CHECK(StoredBytes(again) == outcome.stored);
    }

    // Either way the mesh takes further edits.
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    FUZZ_CHECK(mesh.AppendTriangle(a, b, c) != xgm::IMesh::InvalidID);
    mesh.RemoveVertex(a);
    mesh.CheckConsistency();
    return outcome;
}

}  // namespace

// A record may claim ids whose slot tables take up to the restore memory
// ceiling, several times over in one run (two break modes and a second round
// trip), and every slot costs time under the sanitizers: a low ceiling keeps
// each run within libFuzzer's memory limit and about a second.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    xgm::VFTriangleMesh::SetRestoreMemoryCeiling(uint64_t(8) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzCheckBothBreakModes(RestoreOnce, pData, nSize);
    return 0;
}
