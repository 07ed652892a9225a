// libFuzzer target over GSurface::Restore (the surface archive).
//
// The input is the serializer's buffer. It is restored into a surface that
// already holds a small mesh and a tag, once in break mode 0 and once in break
// mode 1 (where the serializer's strict assertions throw
// xgm::BreakToDebugger); nothing may escape Restore in either mode, and both
// modes must agree. The harness then checks:
//  - a refused block leaves the cursor where it was and the surface exactly
//    as it was;
//  - a restored surface has layers bound to its mesh whose triangles are
//    mesh triangles, polygons naming live elements, stores and restores again
//    to the same bytes, and takes further edits and queries.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "FuzzCheck.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

std::vector<unsigned char> StoredBytes(const xgm::GSurface& surface)
{
    xgm::BinarySerializer s;
    FUZZ_CHECK(surface.Store(s));
    return s.GetBuffer();
}

std::vector<unsigned> TriangleIDs(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

void FillBystander(xgm::GSurface& surface)
{
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    surface.GetTagMap().AddTag(4, 2);
}

void CheckSurface(xgm::GSurface& surface)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    FUZZ_CHECK(mesh.CheckTriangleVertices());
    for (unsigned i = 0; i < surface.GetUVLayerCount(); ++i) {
        const xgm::UVLayerMesh& layer = *surface.GetUVLayer(i, false);
        FUZZ_CHECK(layer.GetBaseMesh() == &mesh);
        for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
            FUZZ_CHECK(mesh.IsTriangle(*it));
        }
    }
    const xgm::MeshPolygons& polygons = *surface.GetPolygons();
    FUZZ_CHECK(polygons.CheckUVIndices(surface.GetUVList().size()));
    std::vector<int> vIDs;
    polygons.GetPolygonIDs(vIDs);
    for (int pid : vIDs) {
        for (unsigned tID : polygons.GetPolygonTriangles(pid)) {
            FUZZ_CHECK(mesh.IsTriangle(tID));
        }
        for (unsigned vID : polygons.GetPolygonVertices(pid)) {
            FUZZ_CHECK(mesh.IsVertex(vID));
        }
    }
}

using Outcome = FuzzRestoreOutcome;

Outcome RestoreOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    xgm::GSurface surface;
    FillBystander(surface);
    const std::vector<unsigned char> before = StoredBytes(surface);

    lgSetBreakMode(nBreakMode);
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = surface.Restore(s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Restore let an exception escape in break mode %d: %s\n", nBreakMode, e.what());
        std::abort();
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(s.GetCursor() <= s.GetSize());
    const Outcome outcome{bRestored, s.GetCursor(), StoredBytes(surface)};
    if (!bRestored) {
        FUZZ_CHECK(s.GetCursor() == 0);
        FUZZ_CHECK(outcome.stored == before);
        FUZZ_CHECK(!surface.GetRestoreError().empty());
        return outcome;
    }
    CheckSurface(surface);
    if (!bFullChecks) {
        return outcome;
    }

    // What was restored stores and restores to the same bytes.
    xgm::GSurface again;
    xgm::BinarySerializer copy;
    FUZZ_CHECK(copy.SetBuffer(outcome.stored));
    FUZZ_CHECK(again.Restore(copy));
    FUZZ_CHECK(copy.GetCursor() == copy.GetSize());
    FUZZ_CHECK(StoredBytes(again) == outcome.stored);

    // The surface takes queries, copies and edits.
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    if (surface.GetOctree().FindNearestPoint(Wm4::Vector3f(0.25f, 0.25f, 1.0f), vNearest, tID)) {
        FUZZ_CHECK(surface.GetMesh()->IsTriangle(tID));
    }
    // A copy keeps every id (the mesh copy leaves vertex and triangle flags
    // behind, so the bytes may differ there).
    xgm::GSurface duplicate(surface);
    FUZZ_CHECK(TriangleIDs(*duplicate.GetMesh()) == TriangleIDs(*surface.GetMesh()));
    FUZZ_CHECK(duplicate.GetMesh()->GetVertexCount() == surface.GetMesh()->GetVertexCount());
    FUZZ_CHECK(duplicate.GetUVLayerCount() == surface.GetUVLayerCount());
    for (unsigned i = 0; i < surface.GetUVLayerCount(); ++i) {
        FUZZ_CHECK(TriangleIDs(*duplicate.GetUVLayer(i, false)) == TriangleIDs(*surface.GetUVLayer(i, false)));
    }
    CheckSurface(duplicate);
    surface.Compact(nullptr, nullptr);
    CheckSurface(surface);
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
