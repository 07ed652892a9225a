// libFuzzer target over MeshPolygons::Restore (the polygon block).
//
// The input is the serializer's buffer. It is restored into a table that
// already holds a polygon, against a small fixed mesh, once in break mode 0
// and once in break mode 1 (where the serializer's strict assertions throw
// xgm::BreakToDebugger); nothing may escape Restore in either mode, and both
// modes must agree. The harness then checks:
//  - a restored table names only live triangles and vertices of the mesh,
//    each triangle in one polygon, indexed back to it; its ids are in range;
//    it stores and restores again to the same bytes; the next new id lies
//    above every stored id;
//  - a refused block leaves the cursor where it was and the table exactly as
//    it was, the next new id included;
//  - what restores against the mesh also restores without one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <vector>

#include "FuzzCheck.h"
#include "../support/MeshPolygonsTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

std::vector<unsigned char> StoredBytes(const xgm::MeshPolygons& polygons)
{
    xgm::BinarySerializer s;
    FUZZ_CHECK(polygons.Store(s));
    return s.GetBuffer();
}

// A table with polygon 4 and the next id 5 (set by a restore).
void FillBystander(xgm::MeshPolygons& polygons)
{
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(polytest::BlockWriter("MeshPolygons 1.0", 1).Add(polytest::CellQuad(4, 3)).Bytes()));
    FUZZ_CHECK(polygons.Restore(s));
}

void CheckTable(const xgm::MeshPolygons& polygons, const xgm::VFTriangleMesh& mesh)
{
    std::vector<int> vIDs;
    polygons.GetPolygonIDs(vIDs);
    FUZZ_CHECK(vIDs.size() == polygons.GetPolygonCount());
    std::set<unsigned> triangles;
    for (int pid : vIDs) {
        FUZZ_CHECK(pid >= 1);
        for (unsigned tID : polygons.GetPolygonTriangles(pid)) {
            FUZZ_CHECK(mesh.IsTriangle(tID));
            FUZZ_CHECK(triangles.insert(tID).second);
            FUZZ_CHECK(polygons.GetPolygonID(tID) == pid);
        }
        for (unsigned vID : polygons.GetPolygonVertices(pid)) {
            FUZZ_CHECK(mesh.IsVertex(vID));
        }
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID() + 2; ++tID) {
        FUZZ_CHECK((polygons.GetPolygonID(tID) != xgm::MeshPolygons::InvalidID) == (triangles.count(tID) != 0));
    }
}

using Outcome = FuzzRestoreOutcome;

Outcome RestoreOnce(const uint8_t* pData, size_t nSize, int nBreakMode, bool bFullChecks)
{
    xgm::VFTriangleMesh mesh;
    polytest::BuildFixedMesh(mesh);
    xgm::MeshPolygons polygons;
    FillBystander(polygons);
    const std::vector<unsigned char> before = StoredBytes(polygons);

    lgSetBreakMode(nBreakMode);
    xgm::BinarySerializer s;
    FUZZ_CHECK(s.SetBuffer(pData, nSize));
    bool bRestored = false;
    try {
        bRestored = polygons.Restore(s, &mesh);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Restore let an exception escape in break mode %d: %s\n", nBreakMode, e.what());
        std::abort();
    }
    lgSetBreakMode(0);

    FUZZ_CHECK(s.GetCursor() <= s.GetSize());
    CheckTable(polygons, mesh);
    const Outcome outcome{bRestored, s.GetCursor(), StoredBytes(polygons)};
    if (!bRestored) {
        FUZZ_CHECK(s.GetCursor() == 0);
        FUZZ_CHECK(outcome.stored == before);
        if (bFullChecks) {
            FUZZ_CHECK(polygons.AddPolygon() == 5);
        }
        return outcome;
    }
    FUZZ_CHECK(s.GetCursor() >= 25);
    if (!bFullChecks) {
        return outcome;
    }

    // What was restored stores and restores to the same bytes.
    xgm::MeshPolygons again;
    xgm::BinarySerializer copy;
    FUZZ_CHECK(copy.SetBuffer(outcome.stored));
    FUZZ_CHECK(again.Restore(copy, &mesh));
    FUZZ_CHECK(copy.GetCursor() == copy.GetSize());
    FUZZ_CHECK(StoredBytes(again) == outcome.stored);

    // The mesh only adds checks.
    xgm::MeshPolygons withoutMesh;
    xgm::BinarySerializer plain;
    FUZZ_CHECK(plain.SetBuffer(pData, nSize));
    FUZZ_CHECK(withoutMesh.Restore(plain));
    FUZZ_CHECK(plain.GetCursor() == outcome.nCursor);
    FUZZ_CHECK(StoredBytes(withoutMesh) == outcome.stored);

    // New ids come after the stored ones, and the table takes further edits.
    std::vector<int> vIDs;
    polygons.GetPolygonIDs(vIDs);
    const int nNew = polygons.AddPolygon();
    FUZZ_CHECK(nNew == (vIDs.empty() ? 1 : vIDs.back() == 0x7FFFFFFF ? xgm::MeshPolygons::InvalidID : vIDs.back() + 1));
    polygons.AddUnassignedTriangles(mesh);
    CheckTable(polygons, mesh);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    FuzzCheckBothBreakModes(RestoreOnce, pData, nSize);
    return 0;
}
